// Feeds arbitrary bytes to the readers of /proc and cgroup memory texts.

#include <cstddef>
#include <cstdint>

#include "paging/LcUPageSysMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    uint64_t value = 0;
    LcUPageSysMemory::ParseSizeField(text, size, "VmRSS:", &value);
    LcUPageSysMemory::ParseProcessPrivate(text, size, &value);
    LcUPageSysMemory::ParseMemoryLimit(text, size, &value);
    LcUPageSysMemory::AddressSpace usage;
    LcUPageSysMemory::ParseAddressSpace(text, size, 1ull << 32, 1ull << 47, &usage);
    return 0;
}
