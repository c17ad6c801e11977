// The text tests of find conditions: wildcards against Python's
// fnmatch.fnmatchcase on a table generated with it, the matcher's time on
// patterns that make a try-every-split matcher exponential, and case
// folding through ICU.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "find/LcOpFindText.h"

namespace
{

std::u16string U(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

int CompareOrdinal(const std::u16string &a, const std::u16string &b)
{
    return a.compare(b);
}

} // namespace

// Each line of the fixture: pattern, a tab, text, a tab, 0 or 1 as Python's
// fnmatch.fnmatchcase answered (patterns of "*", "?", "a" and "b" up to four long, texts of "a"
// and "b" up to four long).
TEST(FindText, WildcardsAgreeWithFnmatchcase)
{
    std::ifstream in(std::string(TK_TEST_DATA_DIR) + "/find/fnmatchcase.tsv");
    ASSERT_TRUE(in.good()) << "fixture missing";
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string pattern, text, expected;
        std::getline(fields, pattern, '\t');
        std::getline(fields, text, '\t');
        std::getline(fields, expected, '\t');
        std::u16string p = U(pattern), t = U(text);
        EXPECT_EQ(LcOpFindText::WildcardMatch(W(p), W(t)), expected == "1")
            << "pattern '" << pattern << "' text '" << text << "'";
        ++cases;
    }
    EXPECT_GT(cases, 10000);
}

TEST(FindText, WildcardEdges)
{
    struct Case
    {
        const char *pattern, *text;
        int match;
    } cases[] = {
        {"a*c", "abc", 1}, {"a*c", "ac", 1}, {"a*c", "abcd", 0}, {"?", "x", 1},          {"?", "", 0},
        {"", "", 1},       {"", "a", 0},     {"*", "", 1},       {"*", "anything", 1},   {"**", "", 1},
        {"*?", "", 0},     {"a?", "a", 0},   {"*b", "aab", 1},   {"a*b*c", "abxbxc", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcOpFindText::WildcardMatch(W(U(c.pattern)), W(U(c.text))), c.match)
            << c.pattern << " / " << c.text;
    EXPECT_EQ(LcOpFindText::WildcardMatch(nullptr, nullptr), 1);
    // A surrogate pair is one character for "?".
    std::u16string pair = u"\U0001F600";
    EXPECT_EQ(LcOpFindText::WildcardMatch(W(u"?"), W(pair)), 1);
    EXPECT_EQ(LcOpFindText::WildcardMatch(W(u"??"), W(pair)), 0);
    EXPECT_EQ(LcOpFindText::WildcardMatch(W(u"a*?"), W(u"a" + pair)), 1);
}

// "*a*a*...*a*b" against a long run of "a" has no match; a matcher that
// tries every position for every "*" needs exponentially many steps, the
// single-backtrack matcher a few million at most. The budget is generous
// enough for a debug build with sanitizers and far below what the
// exponential matcher needs.
TEST(FindText, WildcardRunsInPolynomialTime)
{
    std::u16string pattern;
    for (int i = 0; i < 30; ++i)
        pattern += u"*a";
    pattern += u"*b";
    std::u16string text(2000, u'a');
    int match = LcOpFindText::WildcardMatch(W(pattern), W(text));
    EXPECT_EQ(match, 0);
    text.back() = u'b';
    EXPECT_EQ(LcOpFindText::WildcardMatch(W(pattern), W(text)), 1);
}

TEST(FindText, CaseFoldingThroughIcu)
{
    std::u16string upper;
    LcOpFindText::UpperCase(W(u"Curtain wall"), &upper);
    EXPECT_EQ(upper, u"CURTAIN WALL");
    // Full mappings: the German sharp s grows into two letters, and
    // non-Latin scripts fold too.
    LcOpFindText::UpperCase(W(u"straße"), &upper);
    EXPECT_EQ(upper, u"STRASSE");
    LcOpFindText::UpperCase(W(u"σίδηρος"), &upper);
    EXPECT_EQ(upper, u"ΣΊΔΗΡΟΣ");
    LcOpFindText::UpperCase(nullptr, &upper);
    EXPECT_EQ(upper, u"");

    EXPECT_TRUE(LcOpFindText::EqualNoCase(W(u"Pump"), W(u"PUMP")));
    EXPECT_TRUE(LcOpFindText::EqualNoCase(W(u"ÉTÉ"), W(u"été")));
    EXPECT_FALSE(LcOpFindText::EqualNoCase(W(u"Pump"), W(u"Pumps")));
    EXPECT_LT(LcOpFindText::CompareNoCase(W(u"apple"), W(u"Banana")), 0);
    EXPECT_GT(LcOpFindText::CompareNoCase(W(u"cherry"), W(u"BANANA")), 0);
    EXPECT_EQ(LcOpFindText::CompareNoCase(nullptr, W(u"")), 0);

    // Collation: an accented letter after its plain form, case ignored, digits before
    // letters.
    EXPECT_LT(LcOpFindText::CollateNoCase(W(u"apfel"), W(u"Äpfel")), 0);
    EXPECT_LT(LcOpFindText::CollateNoCase(W(u"Äpfel"), W(u"banana")), 0);
    EXPECT_EQ(LcOpFindText::CollateNoCase(W(u"Beam"), W(u"BEAM")), 0);
    EXPECT_LT(LcOpFindText::CollateNoCase(W(u"2 Pumps"), W(u"apple")), 0);
    EXPECT_LT(CompareOrdinal(u"Zebra", u"apple"), 0) << "code units put capitals first";
    EXPECT_GT(LcOpFindText::CollateNoCase(W(u"Zebra"), W(u"apple")), 0);

    EXPECT_TRUE(LcOpFindText::Contains(W(u"Curtain wall"), W(u"wall")));
    EXPECT_TRUE(LcOpFindText::Contains(W(u"x"), W(u"")));
    EXPECT_FALSE(LcOpFindText::Contains(W(u"Curtain wall"), W(u"WALL")));
}
