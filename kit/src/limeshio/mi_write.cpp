// Integers, data blocks and names in the binary form (4-byte integers,
// least significant byte first; data as it lies in memory) or the text form
// (" %d", two lower-case hexadecimal digits per byte).
#include "mi_vars.h"

#include <charconv>
#include <cstring>

namespace meshio
{

LtStatus Writer::Raw(const void *bytes, LtNat32 length)
{
    afterInt_ = false;
    return st_.write ? st_.write(length, bytes) : 0x20000012;
}

LtStatus Writer::Int(int32_t value)
{
    if (st_.form == kBinary) {
        auto v = static_cast<uint32_t>(value);
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return Raw(b, 4);
    }
    char text[16] = {' '};
    auto [end, ec] = std::to_chars(text + 1, text + sizeof text, value);
    (void)ec;
    LtStatus status = Raw(text, static_cast<LtNat32>(end - text));
    afterInt_ = true;
    return status;
}

LtStatus Writer::Data(const void *bytes, LtNat32 length)
{
    if (st_.form == kBinary)
        return Raw(bytes, length);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // A blank keeps the digits apart from an integer just before them; a
    // token reader passes over it.
    if (afterInt_ && length)
        text.push_back(' ');
    text.reserve(text.size() + 2 * size_t{length});
    const auto *b = static_cast<const unsigned char *>(bytes);
    for (LtNat32 i = 0; i < length; ++i) {
        text.push_back(digits[b[i] >> 4]);
        text.push_back(digits[b[i] & 15]);
    }
    return text.empty() ? 0 : Raw(text.data(), static_cast<LtNat32>(text.size()));
}

LtStatus Writer::Name(const char *name)
{
    if (st_.form == kBinary)
        return Raw(name, static_cast<LtNat32>(std::strlen(name) + 1));
    std::string text = std::string(" ") + name + " ";
    return Raw(text.data(), static_cast<LtNat32>(text.size()));
}

LtStatus Writer::LineFeed()
{
    return st_.form == kText ? Raw("\n", 1) : 0;
}

} // namespace meshio
