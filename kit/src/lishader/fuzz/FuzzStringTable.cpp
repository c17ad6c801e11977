// Random bytes as a string-table block: the checked reader must refuse it
// or answer strings that lie inside it, each ending in its zero; an
// accepted block registered again from its strings must give the same
// bytes. Nothing may crash, read out of bounds or leak.
#include "limemman.h"
#include "si_stab.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    return LiSystemStart() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        return 0;
    // The block in its own allocation, so reading past it is caught.
    std::vector<uint8_t> block(data, data + size);
    RlStringTableView view{};
    if (RlStringTableBlockRead(block.data(), block.size(), &view) != 0) {
        if (view.count != 0 || view.name || view.block)
            std::abort();
        return 0;
    }
    std::vector<const char *> strings;
    for (LtNat32 i = 0; i < view.count; ++i) {
        const char *s = RlStringTableViewString(&view, i);
        const auto *at = reinterpret_cast<const uint8_t *>(s);
        if (!s || at < block.data() || at + std::strlen(s) >= block.data() + block.size())
            std::abort();
        strings.push_back(s);
    }
    if (LiStringTableCreate(view.name, view.count, strings.data()) != 0)
        std::abort();
    const void *written = nullptr;
    size_t writtenSize = 0;
    // The reader accepts link words other than 0; the writer writes 0.
    if (RlStringTableFind(view.name, &written, &writtenSize) != 0 || writtenSize != size ||
        std::memcmp(static_cast<const uint8_t *>(written) + 4, block.data() + 4, size - 4) != 0)
        std::abort();
    RlStringTableTerminate();
    return 0;
}
