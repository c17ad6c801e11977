// Feeds arbitrary bytes to the crash-dump reader: it must refuse or print,
// never crash.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "error/LcUError.h"

namespace
{

void Sink(const char *text, void *user)
{
    *static_cast<size_t *>(user) += strlen(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t printed = 0;
    LcUError::ReadDumpMemory(data, size, Sink, &printed);
    return 0;
}
