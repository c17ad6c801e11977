// Texts the image file formats store: a title cut to a field's length
// without splitting a UTF-8 character.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// The first bytes of text, at most most of them, ending on a character
// boundary: continuation bytes (10xxxxxx) at the cut go with the
// character they belong to.
inline std::string RlImageCutUtf8(const char *text, size_t most)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length <= most)
        return std::string(text ? text : "", length);
    size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text, cut);
}
