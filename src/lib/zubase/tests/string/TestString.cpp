// The 8-bit and UTF-16 value classes and the raw-pointer operations.

#include "StringTestUtil.h"

#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Compares, searches, cuts, hashes and converts strings through the raw-pointer functions and the
// value classes, in 8-bit and UTF-16 form. Where a table drives both forms, its 8-bit text is
// turned into UTF-16 with SetFromUTF8String, so one expected value serves both. The StringTest
// fixture initialises LcUString before a test body and terminates it afterwards. Several tables
// hold a null row beside an empty one, because the two are different values here.
struct OrderCase
{
    const char *a;
    const char *b;
    int equal;
    int strcmp;
};

TEST_F(StringTest, EqualAndStrcmpKeepNullApartFromEmpty)
{
    // Null sorts before the empty text, and a prefix sorts before the longer text. The order is
    // exactly -1, 0 or 1. For the last row 0xC3 is 195 against 122 for 'z', giving 1; read as a
    // signed char it would be -61 and give -1.
    const OrderCase cases[] = {
        {nullptr, nullptr, 1, 0}, {nullptr, "", 0, -1},  {"", nullptr, 0, 1},     {"", "", 1, 0},
        {"abc", "abc", 1, 0},     {"abc", "abd", 0, -1}, {"abd", "abc", 0, 1},    {"ab", "abc", 0, -1},
        {"abc", "ab", 0, 1},      {"a", "A", 0, 1},      {"\xC3\xA9", "z", 0, 1}, // bytes compare unsigned
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(LcUString::Equal(c.a, c.b), c.equal);
        EXPECT_EQ(LcUString::Strcmp(c.a, c.b), c.strcmp);
        LcUString a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.equal == 1);
        EXPECT_EQ(a != b, c.equal == 0);
        // The UTF-16 forms follow the same rules.
        LcUWideString wa, wb;
        // The same signs hold after conversion: U+00E9 is the single unit 233, still above 'z' at
        // 122.
        wa.SetFromUTF8String(c.a);
        wb.SetFromUTF8String(c.b);
        EXPECT_EQ(LcUWideString::Equal(wa, wb), c.equal);
        EXPECT_EQ(LcUWideString::Strcmp(wa, wb), c.strcmp);
    }
}

TEST_F(StringTest, StricmpIgnoresCase)
{
    EXPECT_EQ(LcUString::Stricmp("Hello", "hELLO"), 0);
    // Case is folded before ordering: 'a' comes before 'b', so -1. Plain byte order would put 'B'
    // (66) before 'a' (97) and give 1.
    EXPECT_EQ(LcUString::Stricmp("apple", "Banana"), -1);
    EXPECT_EQ(LcUString::Stricmp("Banana", "apple"), 1);
    EXPECT_EQ(LcUString::Stricmp(nullptr, ""), -1);
    EXPECT_EQ(LcUString::Stricmp("", ""), 0);
    Wide a = W(u"Hello"), b = W(u"hELLO"), c = W(u"world");
    EXPECT_EQ(LcUWideString::Stricmp(a.data(), b.data()), 0);
    EXPECT_EQ(LcUWideString::Stricmp(a.data(), c.data()), -1);
    EXPECT_EQ(LcUWideString::Stricmp(nullptr, a.data()), -1);
}

TEST_F(StringTest, SearchAndAffixes)
{
    const char *text = "a/b/c";
    EXPECT_EQ(LcUString::FindLastChar(text, '/'), text + 3);
    // Searching for 0 finds the terminator, as strrchr does.
    EXPECT_EQ(LcUString::FindLastChar(text, 0), text + 5);
    EXPECT_EQ(LcUString::FindLastChar(text, 'x'), nullptr);
    EXPECT_EQ(LcUString::FindLastChar(nullptr, '/'), nullptr);
    EXPECT_EQ(LcUString::Find(text, "b/"), text + 2);
    // An empty pattern matches nothing, unlike strstr, which would return the start of the text.
    EXPECT_EQ(LcUString::Find(text, ""), nullptr);
    EXPECT_EQ(LcUString::Find(text, nullptr), nullptr);
    EXPECT_EQ(LcUString::Find("ab", "abc"), nullptr);
    const char *aab = "aab";
    // The first 'a' starts a match that fails at the second; the search must resume at index 1,
    // not after the failed part.
    EXPECT_EQ(LcUString::Find(aab, "ab"), aab + 1);

    // An empty or null affix counts as no match. For "a" with "ab" the lengths decide first: a
    // suffix test would otherwise begin before the text.
    struct AffixCase
    {
        const char *text;
        const char *affix;
        int prefix;
        int suffix;
    } cases[] = {
        {"name.tkd", "name", 1, 0}, {"name.tkd", ".tkd", 0, 1}, {"name.tkd", "", 0, 0}, {"", "", 0, 0},
        {nullptr, "a", 0, 0},       {"a", "ab", 0, 0},          {"ab", "ab", 1, 1},     {"ab", nullptr, 0, 0},
    };
    for (const AffixCase &c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " / " + (c.affix ? c.affix : "(null)"));
        EXPECT_EQ(LcUString::HasPrefix(c.text, c.affix), c.prefix);
        EXPECT_EQ(LcUString::HasSuffix(c.text, c.affix), c.suffix);
    }

    Wide w = W(u"a/b/c"), slash = W(u"/"), bc = W(u"b/c");
    EXPECT_EQ(LcUWideString::FindLastChar(w.data(), '/'), w.data() + 3);
    EXPECT_EQ(LcUWideString::Find(w.data(), bc.data()), w.data() + 2);
    EXPECT_EQ(LcUWideString::HasSuffix(w.data(), bc.data()), 1);
    EXPECT_EQ(LcUWideString::HasPrefix(w.data(), slash.data()), 0);
}

TEST_F(StringTest, ExtractSubString)
{
    // The end is exclusive, and a range outside the text gives "" instead of being clipped: 0..4
    // on three characters is refused, 0..3 is the whole text.
    struct Case
    {
        const char *text;
        int start, end;
        const char *expected; // null: a null result
    } cases[] = {
        {"abc", 1, 3, "bc"}, {"abc", 0, 4, ""},    {"abc", 2, 2, ""},
        {"abc", -1, 2, ""},  {"abc", 0, 3, "abc"}, {nullptr, 0, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "(null)") << " " << c.start << ".." << c.end);
        // The old content makes a result that was not written visible.
        LcUStringBuffer out("old");
        LcUString::ExtractSubString(c.text, c.start, c.end, &out);
        EXPECT_TRUE(LcUString::Equal(out, c.expected));

        LcUWideString wide;
        wide.SetFromUTF8String(c.text);
        LcUWideStringBuffer wout;
        wide.ExtractSubString(c.start, c.end, &wout);
        LcUStringBuffer back;
        LcUWideString::ExtractUTF8String(wout, &back);
        EXPECT_TRUE(LcUString::Equal(back, c.expected));
    }
    // A buffer may extract into itself.
    LcUStringBuffer self("path/name.ext");
    // Source and destination share storage here: characters 5 to 8 have to reach the front before
    // the terminator is set.
    self.ExtractSubString(5, 9, &self);
    EXPECT_STREQ(self, "name");
    EXPECT_EQ(self.GetLength(), 4);
}

TEST_F(StringTest, HashIsFiveTimesPlusSignedByte)
{
    EXPECT_EQ(LcUString::Hash(nullptr), 0u);
    EXPECT_EQ(LcUString::Hash(""), 0u);
    // From 0, each step is h * 5 + c: 97 * 5 + 98 = 583.
    EXPECT_EQ(LcUString::Hash("ab"), 583u);
    EXPECT_EQ(LcUString::Hash("\xE9"), (unsigned int)-23);
    EXPECT_EQ(LcUString::Hash("a\xE9"), 5u * 97u + (unsigned int)-23);
    Wide w = WUnits({0xE9});
    // A UTF-16 unit is unsigned, so é adds 233 here but -23 as a Latin-1 byte; the two forms agree
    // for ASCII only.
    EXPECT_EQ(LcUWideString::Hash(w.data()), 0xE9u);
    Wide ab = W(u"ab");
    EXPECT_EQ(LcUWideString::Hash(ab.data()), 583u);
}

TEST_F(StringTest, CaseChangesLeaveMultiByteSequencesAlone)
{
    LcUString s("Grüße ABC");
    s.LowerCase();
    EXPECT_STREQ(s, "grüße abc");
    s.UpperCase();
    // Only the ASCII letters change; ü and ß keep their bytes.
    EXPECT_STREQ(s, "GRüßE ABC");
    Wide w = W(u"MiXeD");
    LcUWideString::LowerCase(w.data());
    EXPECT_EQ(Units(w), Units(W(u"mixed")));
}

TEST_F(StringTest, ValueClassesCopyAndOwn)
{
    LcUString a("text");
    LcUString b(a);
    EXPECT_NE(a.GetString(), b.GetString());
    EXPECT_TRUE(a == b);
    b = "other";
    EXPECT_STREQ(a, "text");
    // Setting from a pointer into the object's own text.
    a.SetString(a.GetString() + 2);
    EXPECT_STREQ(a, "xt");
    a.SetString(nullptr);
    EXPECT_TRUE(a.IsNull());
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetLength(), 0);
    a = "";
    EXPECT_FALSE(a.IsNull());
    EXPECT_TRUE(a.IsEmpty());
    a.Swap(b);
    EXPECT_STREQ(a, "other");
    EXPECT_STREQ(b, "");

    // n units without looking for a terminator inside them.
    Wide w = WUnits({'a', 0, 'b'});
    // The count is trusted over the terminator, so the zero at index 1 is copied and another is
    // added at index 3.
    LcUWideString n(w.data(), 3);
    EXPECT_EQ(n[0], 'a');
    EXPECT_EQ(n[1], 0);
    EXPECT_EQ(n[2], 'b');
    EXPECT_EQ(n[3], 0);
    // Copying goes by the terminator again and stops after 'a'.
    LcUWideString m(n);
    EXPECT_EQ(m.GetLength(), 1);
}

TEST_F(StringTest, SetFromMultiAndUTF8)
{
    LcUWideString w;
    EXPECT_EQ(w.SetFromMultiString("Gr\xC3\xBC\xC3\x9F"), 1);
    EXPECT_EQ(Units(w), Units(W(u"Grüß")));
    EXPECT_EQ(w.SetFromMultiString(nullptr), 1);
    EXPECT_TRUE(w.IsNull());
    // The two conversions fail differently: this one replaces the text with a message, while the
    // UTF-8 one keeps what it decoded before the bad sequence.
    EXPECT_EQ(w.SetFromMultiString("bad \xFF"), 0);
    EXPECT_EQ(Units(w), Units(W(u"MBSTOWCS CONVERSION FAILED!")));
    EXPECT_EQ(w.SetFromUTF8String("ab\xE2\x82"), 0);
    EXPECT_EQ(Units(w), Units(W(u"ab")));
}

} // namespace
