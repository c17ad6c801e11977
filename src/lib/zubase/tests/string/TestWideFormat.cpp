// Formatting with UTF-16 formats.

#include "StringTestUtil.h"

#include <cinttypes>

#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Tests formatting into an LcUWideStringBuffer from UTF-16 formats. Utf8 turns the result into a
// std::string, so expectations are plain UTF-8 literals and a null buffer shows as "(null)". The
// tests cover conversion results, rejected formats and output of 5001 units.
std::string Utf8(const LcUWideStringBuffer &w)
{
    LcUStringBuffer b;
    LcUWideString::ExtractUTF8String(w, &b);
    return b.IsNull() ? std::string("(null)") : std::string(b.GetString());
}

TEST_F(StringTest, WideFormatTable)
{
    Wide name = W(u"Größe 😀");
    LcUWideStringBuffer b;
    b.Format(W(u"%s=%d").data(), name.data(), 42);
    EXPECT_EQ(Utf8(b), "Größe 😀=42");
    // Wide and 8-bit arguments mix in one call: %ls reads UTF-16, while %hs and %S read 8-bit
    // text, with "über" decoded as UTF-8.
    b.Format(W(u"%ls|%hs|%S").data(), name.data(), "über", "8bit");
    EXPECT_EQ(Utf8(b), "Größe 😀|über|8bit");
    b.Format(W(u"[%8s][%-4s][%.2s]").data(), W(u"ab").data(), W(u"c").data(), W(u"xyz").data());
    EXPECT_EQ(Utf8(b), "[      ab][c   ][xy]");
    b.Format(W(u"%5.2f|%-6d|%06.1f|%x|%X|%o|%u").data(), 3.14159, 42, -2.5, 255u, 255u, 8u, 7u);
    EXPECT_EQ(Utf8(b), " 3.14|42    |-002.5|ff|FF|10|7");
    // %hhd keeps only the low 8 bits: 300 - 256 = 44.
    b.Format(W(u"%I64d %lld %zu %hhd").data(), (long long)-5000000000, 7LL, size_t(9), 300);
    EXPECT_EQ(Utf8(b), "-5000000000 7 9 44");
    // Each * takes an int ahead of its value, so 5, 1 prints 1 in width 5. 2.25 is an exact tie
    // and rounds to the even digit, 2.2.
    b.Format(W(u"%*d|%-*d|%.*f").data(), 5, 1, 3, 2, 1, 2.25);
    EXPECT_EQ(Utf8(b), "    1|2  |2.2");
    b.Format(W(u"%c%c%%%C").data(), 'a', 0x20AC, 'z');
    EXPECT_EQ(Utf8(b), "a€%z");
    b.Format(W(u"%s|%hs").data(), (const unsigned short *)nullptr, (const char *)nullptr);
    EXPECT_EQ(Utf8(b), "(null)|(null)");
    b.Format(W(u"%g %e").data(), 0.5, 1e10);
    EXPECT_EQ(Utf8(b), "0.5 1.000000e+10");
}

TEST_F(StringTest, WideFormatRefusesWhatItCannotRead)
{
    LcUWideStringBuffer b(W(u"before").data());
    int count = 0;
    // Refusing %n discards the whole result, including the %d already readable before it. The
    // buffer ends up empty but not null, and count is not written.
    EXPECT_EQ(b.Format(W(u"%d%n").data(), 1, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(b.IsNull());
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.Format(W(u"%q").data()), -1);
    EXPECT_EQ(b.Format(W(u"trailing %").data()), -1);
    EXPECT_EQ(b.Format(nullptr), 0);
    EXPECT_TRUE(b.IsNull());
}

TEST_F(StringTest, WideFormatGrowsForLongOutput)
{
    std::u16string longText(5000, u'w');
    Wide text = W(longText);
    LcUWideStringBuffer b;
    EXPECT_EQ(b.Format(W(u"%s!").data(), text.data()), 5001);
    EXPECT_EQ(b.GetLength(), 5001);
    // Indexes 0 to 4999 hold the w's, so the '!' is at 5000 and the terminator at 5001.
    EXPECT_EQ(b[5000], '!');
    EXPECT_EQ(b[5001], 0);
}

} // namespace
