// The C-locale number forms and the strict text conversions of XML documents.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "document/LcXText.h"

// Checks the conversions between numbers and text and between UTF-16 and UTF-8. Doubles are
// formatted and parsed back bit for bit, chosen number texts are accepted or refused, and wide
// texts go to UTF-8 and return unchanged. Parsers and converters report success as 1 and refusal
// as 0, and results are compared only after a success.
TEST(XText, DoublesRoundTripBitExact)
{
    // The fixed seed gives the same sequence on each run, so a failing value can be reproduced.
    std::mt19937_64 random(20240611);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.1,
                                  1.0 / 3.0,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  4.9406564584124654e-324,
                                  2.2250738585072009e-308,
                                  1e23,
                                  9007199254740993.0};
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        double value;
        // Raw bits reach the whole exponent range, subnormals included, which a uniform
        // distribution would hardly touch. Infinities and NaNs are dropped below.
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            values.push_back(value);
    }
    for (double value : values) {
        std::string text;
        LcXText::FormatDouble(value, &text);
        double back = 1.0;
        ASSERT_EQ(1, LcXText::ParseDouble(text, &back)) << text;
        // Comparing bytes tells -0.0 from 0.0, which == treats as equal.
        ASSERT_EQ(0, std::memcmp(&value, &back, sizeof value)) << text;
    }
}

TEST(XText, NumberTexts)
{
    // Outer blanks, a leading plus and a bare point on either side of the digits pass. A text
    // beyond the range of double, such as 1e400, is refused and not turned into infinity, although
    // a written INF is accepted.
    struct Case
    {
        const char *text;
        int ok;
        double value;
    } doubles[] = {
        {"1", 1, 1.0},        {"+2.5", 1, 2.5},       {" -3e2 ", 1, -300.0},
        {"INF", 1, HUGE_VAL}, {"-INF", 1, -HUGE_VAL}, {"inf", 1, HUGE_VAL},
        {".5", 1, 0.5},       {"5.", 1, 5.0},         {"", 0, 0},
        {" ", 0, 0},          {"1,5", 0, 0},          {"0x1p3", 0, 0},
        {"1e", 0, 0},         {"--1", 0, 0},          {"+-1", 0, 0},
        {"1 2", 0, 0},        {"nan(123)", 0, 0},     {"1e400", 0, 0},
    };
    for (const Case &c : doubles) {
        double value = 0.0;
        EXPECT_EQ(c.ok, LcXText::ParseDouble(c.text, &value)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
    double nan = 0.0;
    // NaN stays out of the table because it never equals itself.
    EXPECT_EQ(1, LcXText::ParseDouble("NaN", &nan));
    EXPECT_TRUE(std::isnan(nan));

    int i = 0;
    EXPECT_EQ(1, LcXText::ParseInt32("-2147483648", &i));
    EXPECT_EQ(INT32_MIN, i);
    EXPECT_EQ(0, LcXText::ParseInt32("2147483648", &i));
    EXPECT_EQ(0, LcXText::ParseInt32("12a", &i));
    std::uint64_t n = 0;
    EXPECT_EQ(1, LcXText::ParseNat64("18446744073709551615", &n));
    EXPECT_EQ(UINT64_MAX, n);
    // A negative text must fail and not wrap round to 18446744073709551615.
    EXPECT_EQ(0, LcXText::ParseNat64("-1", &n));
    unsigned u = 0;
    EXPECT_EQ(0, LcXText::ParseNat32("+-1", &u));
}

TEST(XText, TextsXMLCannotHoldAreRefused)
{
    // U+1F600 takes two wide units and becomes four bytes. The lone surrogates are built from
    // char16_t values because a universal character name cannot denote one.
    struct Case
    {
        std::u16string text;
        int ok;
        const char *utf8;
    } cases[] = {
        {u"plain", 1, "plain"},
        {u"\t\n\r", 1, "\t\n\r"},
        {u"\u00E9\u20AC", 1, "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", 1, "\xF0\x9F\x98\x80"},
        {u"\x01", 0, ""},
        {u"\xFFFE", 0, ""},
        {std::u16string(1, char16_t(0xD800)), 0, ""},
        {std::u16string(1, char16_t(0xDC00)) + u"a", 0, ""},
    };
    for (const Case &c : cases) {
        std::vector<unsigned short> units(c.text.begin(), c.text.end());
        units.push_back(0);
        std::string out;
        EXPECT_EQ(c.ok, LcXText::WideToXML(units.data(), &out));
        if (c.ok) {
            EXPECT_EQ(c.utf8, out);
            EXPECT_EQ(1, LcXText::CheckXMLText(out.data(), out.size()));
            std::vector<unsigned short> back;
            ASSERT_EQ(1, LcXText::XMLToWide(out.data(), out.size(), &back));
            // The units include the closing zero, so XMLToWide has to append one too.
            EXPECT_EQ(units, back);
        }
    }
    // In order: an overlong zero, an encoded surrogate, a code point above U+10FFFF, a sequence
    // cut short and a control character.
    const char *bad[] = {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x7F\x01"};
    for (const char *text : bad)
        EXPECT_EQ(0, LcXText::CheckXMLText(text, std::strlen(text))) << text;
}
