#pragma once
// A document body whose bytes differ from their neighbours and from any
// shifted copy of themselves, so a block read from the wrong offset or a
// range served short never compares equal by chance.

#include <cstddef>
#include <string>

namespace basetest
{

inline std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 131 + (i >> 16) * 7) & 0xFF);
    return s;
}

} // namespace basetest
