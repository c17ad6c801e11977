#pragma once
// Helpers of the string tests: UTF-16 texts from u"…" literals, and a fixture
// that starts the string component for each test.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <string>
#include <string_view>
#include <vector>

#include "string/LcUString.h"

// A terminated UTF-16 text of our unit type.
typedef std::vector<unsigned short> Wide;

inline Wide W(std::u16string_view s)
{
    Wide w(s.begin(), s.end());
    w.push_back(0);
    return w;
}

inline Wide WUnits(std::initializer_list<unsigned short> units)
{
    Wide w(units);
    w.push_back(0);
    return w;
}

// The units of a terminated text, without the terminator (for comparisons).
inline std::vector<unsigned short> Units(const unsigned short *s)
{
    std::vector<unsigned short> v;
    if (s)
        for (; *s; ++s)
            v.push_back(*s);
    return v;
}

inline std::vector<unsigned short> Units(const Wide &w)
{
    return Units(w.data());
}

class StringTest : public ::testing::Test
{
protected:
    void SetUp() override { LcUString::Initialise(); }
    void TearDown() override { LcUString::Terminate(); }
};
