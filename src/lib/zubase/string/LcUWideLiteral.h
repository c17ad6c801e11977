#pragma once
// LcUWideLiteral: a UTF-16 text of our unit type made from a u"…" literal at
// compile time, for the places that need a constant wide text:
//
//     static constexpr LcUWideLiteral kName(u"Name");
//     buffer.SetString(kName);
//
// (A char16_t array must not be read through an unsigned short pointer, so
// the units are copied into an array of our own type.)

#include <cstddef>

template <std::size_t N>
class LcUWideLiteral
{
public:
    constexpr LcUWideLiteral(const char16_t (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            m_units[i] = static_cast<unsigned short>(text[i]);
    }

    constexpr const unsigned short *Get() const { return m_units; }
    constexpr operator const unsigned short *() const { return m_units; }
    // Units before the terminator.
    constexpr int GetLength() const { return static_cast<int>(N - 1); }

private:
    unsigned short m_units[N] = {};
};
