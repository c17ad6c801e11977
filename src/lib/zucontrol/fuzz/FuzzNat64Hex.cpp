// Any text reads as a 64-bit hexadecimal number exactly as the C library's
// "%llX" scanning reads it, or is refused exactly when that reads nothing;
// the number formatted again reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "attribute/tkOaValueAttributes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The scanner stops at a NUL as a C string does.
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.substr(0, text.find('\0'));
    std::uint64_t mine = 0;
    const bool read = tkOaNat64Attribute::ParseHex(text, &mine);
    unsigned long long theirs = 0;
    const bool scanned = std::sscanf(text.c_str(), "%llX", &theirs) == 1;
    if (read != scanned || (read && mine != theirs))
        std::abort();
    if (read) {
        std::uint64_t again = 0;
        if (!tkOaNat64Attribute::ParseHex(tkOaNat64Attribute::FormatHex(mine), &again) || again != mine)
            std::abort();
    }
    return 0;
}
