// Growable buffers: storage reuse, editing, replacing, trimming, formatting
// and the number texts.

#include "StringTestUtil.h"

#include <cinttypes>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "memory/LcUMemory.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "TkTestCommaLocale.h"

namespace
{

// Drives the growable buffers through storage growth, raw editing, appending, replacing, trimming,
// formatting and number reading. Raw editing is a sequence: BeginEditBuffer hands out the storage,
// the caller writes to it, and EndEditBuffer settles the length and terminator. Number texts come
// in two families: the C forms keep the decimal point whatever the thread locale is, while the
// localized forms follow it. The trim, float and integer tables send their rows through both the
// 8-bit and the UTF-16 class and expect matching results.
TEST_F(StringTest, BufferStorageGrowsToBestBlockSizesAndIsReused)
{
    LcUStringBuffer b;
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(b.GetCapacity(), 0);
    b.SetString("abc");
    EXPECT_EQ(b.GetLength(), 3);
    // Capacity counts the terminator: three characters need 4, which is then rounded up to the
    // allocator's block size.
    EXPECT_EQ(b.GetCapacity(), int(LcUMemory::GetBestBlockSize(4)));
    const char *storage = b.GetString();
    b.SetString("x");
    EXPECT_EQ(b.GetString(), storage); // shorter text: same storage
    b.Reserve(600);
    // Reserve takes a count without the terminator, so 600 asks for 601. The text has to survive
    // the move to larger storage.
    EXPECT_EQ(b.GetCapacity(), int(LcUMemory::GetBestBlockSize(601)));
    EXPECT_STREQ(b, "x");
    int capacity = b.GetCapacity();
    b.SetString("");
    EXPECT_EQ(b.GetCapacity(), capacity); // never shrinks
    b.Reserve(-5);
    EXPECT_EQ(b.GetCapacity(), capacity);
    // Null gives the storage back, whereas "" above kept it. A pointer from GetString does not
    // outlive this call.
    b.SetString(nullptr);
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(b.GetCapacity(), 0);
    EXPECT_EQ(b.GetLength(), 0);
    b.Reserve(-1); // no storage and a negative count: stays null
    EXPECT_TRUE(b.IsNull());

    LcUWideStringBuffer w;
    w.Reserve(10);
    // Capacity is in units, not bytes: 10 units and a terminator are 22 bytes, and the block size
    // is halved again.
    EXPECT_EQ(w.GetCapacity(), int(LcUMemory::GetBestBlockSize(22) / 2));
    EXPECT_EQ(w.GetLength(), 0);
    // Reserving on a null buffer also writes a terminator, so the result is an empty text that can
    // be read.
    EXPECT_EQ(w[0], 0);
}

TEST_F(StringTest, EditBufferAndSetAt)
{
    LcUStringBuffer b;
    char *p = b.BeginEditBuffer(8);
    ASSERT_NE(p, nullptr);
    // Six bytes take the terminator along; EndEditBuffer without a length relies on it to find the
    // end.
    std::memcpy(p, "hello", 6);
    b.EndEditBuffer();
    EXPECT_EQ(b.GetLength(), 5);
    // An explicit length cuts the text there and terminates it, whatever follows in the storage.
    b.EndEditBuffer(2);
    EXPECT_STREQ(b, "he");
    // No terminator anywhere in the storage: the last unit becomes one.
    p = b.BeginEditBuffer();
    // With each unit filled, only the capacity can stop the search for the end, and the last 'z'
    // is given up for the terminator.
    std::memset(p, 'z', size_t(b.GetCapacity()));
    b.EndEditBuffer(-1);
    EXPECT_EQ(b.GetLength(), b.GetCapacity() - 1);
    // A length beyond the storage is clamped.
    b.EndEditBuffer(b.GetCapacity() + 50);
    EXPECT_EQ(b.GetLength(), b.GetCapacity() - 1);

    b.SetString("abcdef");
    b.SetAt(1, 'B');
    EXPECT_STREQ(b, "aBcdef");
    // Writing a zero inside the text shortens it: index 3 becomes the end, and the length must
    // follow.
    b.SetAt(3, 0);
    EXPECT_EQ(b.GetLength(), 3);
    b.SetAt(10, 'x'); // outside the text: ignored
    b.SetAt(-1, 'x');
    EXPECT_STREQ(b, "aBc");
}

TEST_F(StringTest, AppendIncludingOwnText)
{
    LcUStringBuffer b;
    // Appending null to a null buffer does not turn it into an empty text.
    b.Append(nullptr);
    EXPECT_TRUE(b.IsNull());
    b.Append("ab");
    b.Append("");
    b.Append("cd");
    EXPECT_STREQ(b, "abcd");
    // Own text, across a reallocation.
    for (int i = 0; i < 8; ++i)
        b.Append(b.GetString());
    // Eight doublings of 4 characters give 4 * 2^8 = 1024. The appended pointer lies in the
    // buffer's own storage, so growing must not lose the source before it is copied.
    EXPECT_EQ(b.GetLength(), 4 * 256);
    EXPECT_EQ(std::string(b.GetString(), 8), "abcdabcd");

    LcUWideStringBuffer w;
    Wide x = W(u"x€");
    w.Append(x.data());
    w.Append(w.GetString());
    EXPECT_EQ(Units(w.GetString()), Units(W(u"x€x€")));
}

TEST_F(StringTest, ReplaceTable)
{
    // With all set to 0 only the first match is replaced; the result tells whether anything was.
    // Inserted text is not searched again, so "aaa" with "a" to "aa" ends at six letters. Matches
    // do not overlap: "aaaa" holds "aa" twice. A null replacement deletes, and a null or empty
    // pattern changes nothing.
    struct Case
    {
        const char *text, *pattern, *replacement;
        int all;
        int result;
        const char *expected;
    } cases[] = {
        {"a.b.c", ".", "::", 1, 1, "a::b::c"}, {"a.b.c", ".", "::", 0, 1, "a::b.c"},
        {"aaa", "a", "aa", 1, 1, "aaaaaa"},    {"aaaa", "aa", "b", 1, 1, "bb"},
        {"abcabc", "bc", nullptr, 1, 1, "aa"}, {"abc", "", "x", 1, 0, "abc"},
        {"abc", nullptr, "x", 1, 0, "abc"},    {"abc", "z", "x", 1, 0, "abc"},
        {"abc", "abc", "", 1, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.text << " " << (c.pattern ? c.pattern : "(null)") << " all=" << c.all);
        LcUStringBuffer b(c.text);
        EXPECT_EQ(b.Replace(c.pattern, c.replacement, c.all), c.result);
        EXPECT_STREQ(b, c.expected);
        // The stored length is checked apart from the text, since a replacement can shorten or
        // lengthen it.
        EXPECT_EQ(b.GetLength(), int(std::strlen(c.expected)));
    }
    Wide text = W(u"a→b→c"), arrow = W(u"→"), to = W(u"::");
    LcUWideStringBuffer w(text.data());
    EXPECT_EQ(w.Replace(arrow.data(), to.data(), 1), 1);
    EXPECT_EQ(Units(w.GetString()), Units(W(u"a::b::c")));
}

TEST_F(StringTest, TrimTable)
{
    // A right trim leaves the first character even if it is a space, so "   " becomes " ".
    // Trimming both sides still gives "".
    struct Case
    {
        const char *text;
        const char *left, *right, *both;
    } cases[] = {
        {"   ", "", " ", ""}, {" a ", "a ", " a", "a"}, {"\t\r\nx\f\v", "x\f\v", "\t\r\nx", "x"},
        {" ", "", " ", ""},   {"x", "x", "x", "x"},     {"", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        // Trimming works in place, so each variant needs a fresh copy of the text.
        LcUStringBuffer l(c.text), r(c.text), b(c.text);
        l.TrimLeftUTF8();
        r.TrimRightUTF8();
        b.TrimUTF8();
        EXPECT_STREQ(l, c.left);
        EXPECT_STREQ(r, c.right);
        EXPECT_STREQ(b, c.both);
        LcUStringBuffer m(c.text);
        m.TrimMBCS();
        EXPECT_STREQ(m, c.both);
        // Widening byte by byte is enough because the table is plain ASCII.
        Wide wt(c.text, c.text + std::strlen(c.text));
        wt.push_back(0);
        LcUWideStringBuffer w(wt.data());
        w.TrimRight();
        EXPECT_EQ(w.GetLength(), int(std::strlen(c.right)));
    }
    // The UTF-8 trim never takes a byte of a multi-byte sequence for white space.
    LcUStringBuffer nbsp("\xC2\xA0x\xC2\xA0");
    // U+00A0 is the bytes C2 A0. The byte A0 alone is a no-break space in Latin-1, and taking it
    // off would leave half a character.
    nbsp.TrimUTF8();
    EXPECT_STREQ(nbsp, "\xC2\xA0x\xC2\xA0");
    EXPECT_EQ(LcUStringBuffer::IsSpaceUTF8('\xA0'), 0);
    EXPECT_EQ(LcUStringBuffer::IsSpaceUTF8('\v'), 1);
}

TEST_F(StringTest, FormatKeepsTheWholeOutput)
{
    LcUStringBuffer b;
    std::string longText(1000, 'q');
    // The parts add up to 1 + 1000 + 1 + 2 + 1 = 1005; the terminator makes the 1006 asked of the
    // capacity below.
    EXPECT_EQ(b.Format("<%s|%d>", longText.c_str(), 42), 1005);
    EXPECT_EQ(std::string(b), "<" + longText + "|42>");
    EXPECT_GE(b.GetCapacity(), 1006);
    // Empty output is an empty text, not null; only the null format below gives null.
    b.Format("%s", "");
    EXPECT_FALSE(b.IsNull());
    EXPECT_EQ(b.GetLength(), 0);
    // 2.25 is exact in binary, so this is a tie that rounds to the even 2.2, then zeros pad it to
    // five characters.
    b.Format("%" PRId64 " %05.1f", int64_t(-1234567890123), 2.25);
    EXPECT_STREQ(b, "-1234567890123 002.2");
    b.Format(nullptr);
    EXPECT_TRUE(b.IsNull());
}

// With extend set, a non-zero value too small for the given decimals gets more places, up to that
// many significant digits: 0.000123 with 2 gives 0.00012 instead of 0.00. Trailing zeros are
// dropped from such an extension (0.0005), but not from an ordinary result (12.50).
struct FloatCase
{
    double value;
    int decimals;
    int extend;
    const char *expected;
};

TEST_F(StringTest, FormatLocalizedFloatTable)
{
    const FloatCase cases[] = {
        {0.000123, 2, 1, "0.00012"}, {0.0005, 2, 1, "0.0005"}, {12.5, 2, 1, "12.50"},
        {0.000123, 2, 0, "0.00"},    {0.0, 2, 1, "0.00"},      {-0.00042, 1, 1, "-0.0004"},
        {2e-6, 2, 1, "0.000002"},    {3.0, 0, 1, "3"},
    };
    for (const FloatCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.decimals << " " << c.extend);
        LcUStringBuffer b;
        b.FormatLocalizedFloat(c.value, c.decimals, c.extend);
        EXPECT_STREQ(b, c.expected);
        LcUWideStringBuffer w;
        w.FormatLocalizedFloat(c.value, c.decimals, c.extend);
        LcUStringBuffer back;
        LcUWideString::ExtractUTF8String(w, &back);
        EXPECT_STREQ(back, c.expected);
    }
}

TEST_F(StringTest, CFloatTextsIgnoreTheThreadLocale)
{
    LcUStringBuffer b;
    // The last argument is a width as in printf: 8 puts four spaces before "3.14", and -6 puts two
    // after it.
    b.FormatCFloat(3.14159, 2, 8);
    EXPECT_STREQ(b, "    3.14");
    b.FormatCFloat(3.14159, 2, -6);
    EXPECT_STREQ(b, "3.14  ");
    double v = 0;
    // The C reader takes the leading number and accepts what follows it; the localized readers
    // further down refuse trailing text.
    EXPECT_EQ(LcUStringBuffer::ReadCFloat("1.5x", &v), 1);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(LcUStringBuffer::ReadCFloat("", &v), 0);
    EXPECT_EQ(LcUStringBuffer::ReadCFloat("  -2.5e3", &v), 1);
    EXPECT_EQ(v, -2500.0);
    Wide w = W(u" 1.25€");
    EXPECT_EQ(LcUWideStringBuffer::ReadCFloat(w.data(), &v), 1);
    EXPECT_EQ(v, 1.25);

    // The results are gathered inside the block and checked after it, once comma has been
    // destroyed.
    int ok = 0;
    std::string localized;
    {
        TkTestCommaLocale comma;
        // GTEST_SKIP returns from the test, so the checks after the block do not run on such a
        // machine; those above already have.
        if (!comma.IsActive())
            GTEST_SKIP() << "no locale with a decimal comma on this machine";
        b.FormatCFloat(3.14159, 2, 8);
        LcUWideStringBuffer wb;
        wb.FormatCFloat(3.14159, 2, 8);
        ok = LcUStringBuffer::ReadCFloat("1.5", &v);
        b.FormatLocalizedFloat(1.5, 1, 0);
        localized = b.GetString();
        // Written again so that the check below covers a C format that comes after a localized
        // one.
        b.FormatCFloat(3.14159, 2, 8);
    }
    EXPECT_STREQ(b, "    3.14");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(localized, "1,5");
}

TEST_F(StringTest, ReadLocalizedNumbersTable)
{
    // The result and the stored value are separate: "42abc" is refused but still stores 42, and an
    // overflow is refused with the nearest int limit stored. Spaces on either side are accepted.
    // Zero is accepted from "0" but not from "-0".
    struct Case
    {
        const char *text;
        int result;
        int value; // for the integer reader, when the text reaches strtol
    } ints[] = {
        {"  42 ", 1, 42},
        {"42abc", 0, 42},
        {"", 0, -7},
        {"   ", 0, -7},
        {"-0", 0, 0},
        {"0", 1, 0},
        {"+17", 1, 17},
        {"x", 0, 0},
        {"2147483647", 1, 2147483647},
        {"2147483648", 0, 2147483647},
        {"-99999999999", 0, INT_MIN},
    };
    for (const Case &c : ints) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        // Blank texts must leave the caller's variable alone, which this start value shows.
        int v = -7;
        EXPECT_EQ(LcUStringBuffer::ReadLocalizedInt(c.text, &v), c.result);
        EXPECT_EQ(v, c.value);
        Wide w(c.text, c.text + std::strlen(c.text));
        w.push_back(0);
        int wv = -7;
        EXPECT_EQ(LcUWideStringBuffer::ReadLocalizedInt(w.data(), &wv), c.result);
        EXPECT_EQ(wv, c.value);
    }
    // ".5" is a number, but a zero value is accepted only as "0.0" here, not as ".0" or "-0".
    // Trailing text is refused with the value already stored.
    struct FCase
    {
        const char *text;
        int result;
        double value;
    } floats[] = {
        {".5", 1, 0.5}, {".0", 0, 0.0}, {"-0", 0, 0.0}, {"0.0", 1, 0.0}, {" 2.5 ", 1, 2.5}, {"2.5kg", 0, 2.5},
    };
    for (const FCase &c : floats) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(LcUStringBuffer::ReadLocalizedFloat(c.text, &v), c.result);
        // Negative zero compares equal to 0.0, so this holds for "-0" whichever sign is stored.
        EXPECT_EQ(v, c.value);
        Wide w(c.text, c.text + std::strlen(c.text));
        w.push_back(0);
        double wv = -1;
        EXPECT_EQ(LcUWideStringBuffer::ReadLocalizedFloat(w.data(), &wv), c.result);
        EXPECT_EQ(wv, c.value);
    }
    double d;
    EXPECT_EQ(LcUStringBuffer::ReadLocalizedFloat(nullptr, &d), 0);
}

TEST_F(StringTest, BufferFindFromStartIsBounded)
{
    LcUStringBuffer b("abcabc");
    EXPECT_EQ(b.Find("bc"), b.GetString() + 1);
    // The start index skips the match at 1 and finds the one at 4; the result points into the
    // buffer, not at an offset from the start index. An index at or past the length, or below
    // zero, gives null.
    EXPECT_EQ(b.Find("bc", 2), b.GetString() + 4);
    EXPECT_EQ(b.Find("bc", 6), nullptr);
    EXPECT_EQ(b.Find("bc", 100), nullptr);
    EXPECT_EQ(b.Find("bc", -1), nullptr);
}

} // namespace
