#pragma once
// Byte texts (paths, URLs) widened unit by unit to our UTF-16 unit type, for
// the tests that pass ASCII names to the wide interfaces. Kept in its own
// namespace: file/FileTestUtil.h has a W that decodes UTF-8 instead.

#include <string>

namespace basetest
{

inline std::basic_string<unsigned short> Widen(const std::string &s)
{
    std::basic_string<unsigned short> r;
    for (char c : s)
        r += (unsigned short)(unsigned char)c;
    return r;
}

} // namespace basetest
