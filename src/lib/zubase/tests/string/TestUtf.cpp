// UTF-8 and UTF-16 conversions, and the code-page conversions through iconv,
// checked against iconv itself over every scalar value of Unicode.

#include "StringTestUtil.h"

#include <bit>
#include <cerrno>
#include <iconv.h>

#include "platform/LcUSysString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Checks UTF-8, UTF-16 and code-page conversions in both directions, with iconv as reference for
// valid text and tables for malformed text. The helpers build blocks of code points as UTF-32
// bytes, iconv derives the expected encodings, and the library's output is compared byte by byte.
// Units pass through iconv as raw memory, so the encoding names follow the machine's byte order.
// The UTF-8 functions let lone surrogates through as three bytes, while the code-page functions do
// not. The ANSI code page is shared state, so the test that changes it sets it back to UTF-8.
const char *const kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Converts bytes with iconv; false when iconv rejects them.
bool Iconv(const char *from, const char *to, const std::string &in, std::string *out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    // Four output bytes for each input byte, plus 16, leave room for growth; too small an output
    // would come back as an error.
    out->assign(in.size() * 4 + 16, '\0');
    // iconv's signature wants a non-const pointer, though it only reads the input.
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size();
    char *op = out->data();
    size_t ol = out->size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1))
        return false;
    // iconv lowers ol by what it wrote, so the size minus ol is the output length.
    out->resize(out->size() - ol);
    return true;
}

std::string Bytes(const unsigned short *units, size_t n)
{
    return std::string(reinterpret_cast<const char *>(units), n * 2);
}

Wide FromBytes(const std::string &b)
{
    // The extra unit stays zero and terminates the text.
    Wide w(b.size() / 2 + 1, 0);
    std::memcpy(w.data(), b.data(), b.size());
    return w;
}

std::string Utf32(unsigned first, unsigned last)
{
    std::string s;
    for (unsigned c = first; c <= last; ++c) {
        // Surrogates are not scalar values; iconv would reject them and fail the whole block.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // The four bytes go in as they lie in memory, which matches the byte order named by
        // kUtf32.
        s.append(reinterpret_cast<const char *>(&c), 4);
    }
    return s;
}

const char *kUtf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

TEST_F(StringTest, EveryScalarValueRoundTripsAndAgreesWithIconv)
{
    // In blocks, so that a failure names the range.
    for (unsigned first = 1; first <= 0x10FFFF; first += 0x4000) {
        // Blocks start at 1, because U+0000 would end the C string early. The last one starts at
        // 0x10C001, and its end of 0x110000 is clipped to 0x10FFFF.
        unsigned last = std::min(first + 0x3FFF, 0x10FFFFu);
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << first << "..U+" << last);
        std::string utf32 = Utf32(first, last), utf8, utf16;
        ASSERT_TRUE(Iconv(kUtf32, "UTF-8", utf32, &utf8));
        ASSERT_TRUE(Iconv(kUtf32, kUtf16, utf32, &utf16));
        Wide expectedWide = FromBytes(utf16);

        // UTF-8 to UTF-16 and back.
        LcUWideStringBuffer wide;
        ASSERT_EQ(LcUString::UTF8ToWideString(utf8.c_str(), &wide), 1);
        // The length counts units, so a character above U+FFFF counts twice.
        ASSERT_EQ(wide.GetLength(), int(utf16.size() / 2));
        EXPECT_EQ(Bytes(wide.GetString(), size_t(wide.GetLength())), utf16);
        LcUStringBuffer back;
        LcUWideString::ExtractUTF8String(wide, &back);
        EXPECT_EQ(std::string(back.GetString(), size_t(back.GetLength())), utf8);

        // The ANSI code page (UTF-8 here) through iconv.
        LcUWideStringBuffer fromAnsi;
        ASSERT_EQ(LcUString::ExtractWideString(utf8.c_str(), &fromAnsi), 1);
        EXPECT_EQ(Bytes(fromAnsi.GetString(), size_t(fromAnsi.GetLength())), utf16);
        LcUStringBuffer toAnsi;
        // Takes iconv's units instead of the library's, so this direction is judged apart from the
        // decoding above.
        ASSERT_EQ(LcUWideString::ExtractMultiString(expectedWide.data(), &toAnsi), 1);
        EXPECT_EQ(std::string(toAnsi.GetString(), size_t(toAnsi.GetLength())), utf8);
    }
}

// On failure, units holds what was decoded before the first bad sequence; decoding does not resume
// after it.
struct DecodeCase
{
    const char *name;
    const char *bytes;
    int result;
    std::vector<unsigned short> units;
};

TEST_F(StringTest, UTF8DecodingTable)
{
    // For F0 9F 98 80 the code point is 0x1F600. Less 0x10000 that is 0xF600; its upper ten bits,
    // 0x3D, give D83D and its lower ten, 0x200, give DE00. Surrogates written as three bytes each
    // are accepted, so a pair can also arrive unit by unit.
    const DecodeCase cases[] = {
        {"ascii", "abc", 1, {'a', 'b', 'c'}},
        {"two bytes", "\xC3\xA9", 1, {0xE9}},
        {"three bytes", "\xE2\x82\xAC", 1, {0x20AC}},
        {"four bytes become a pair", "\xF0\x9F\x98\x80", 1, {0xD83D, 0xDE00}},
        {"highest scalar", "\xF4\x8F\xBF\xBF", 1, {0xDBFF, 0xDFFF}},
        {"noncharacter U+FFFF", "\xEF\xBF\xBF", 1, {0xFFFF}},
        {"surrogate as three bytes", "\xED\xA0\x80", 1, {0xD800}},
        {"pair written unit by unit", "\xED\xA0\xBD\xED\xB8\x80", 1, {0xD83D, 0xDE00}},
        {"overlong NUL", "\xC0\x80", 0, {}},
        {"overlong slash", "x\xC1\xAF", 0, {'x'}},
        {"overlong three bytes", "\xE0\x80\xAF", 0, {}},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0, {}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, {}},
        {"lead F5", "a\xF5\x80\x80\x80", 0, {'a'}},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", 0, {}},
        {"six-byte lead", "\xFC\x84\x80\x80\x80\x80", 0, {}},
        {"byte FF", "\xFF", 0, {}},
        {"continuation as lead", "ab\x80", 0, {'a', 'b'}},
        {"truncated at end", "ab\xE2\x82", 0, {'a', 'b'}},
        {"truncated four bytes", "\xF0\x9F\x98", 0, {}},
        {"bad continuation", "\xC3(", 0, {}},
        {"good then bad", "\xC3\xA9\xE2(\xAC", 0, {0xE9}},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        LcUWideStringBuffer out;
        EXPECT_EQ(LcUString::UTF8ToWideString(c.bytes, &out), c.result);
        EXPECT_EQ(Units(out.GetString()), c.units);
        EXPECT_EQ(out.GetLength(), int(c.units.size()));
    }
    LcUWideStringBuffer out;
    // A null text converts successfully to null and an empty one to empty; only a missing output
    // is a failure.
    EXPECT_EQ(LcUString::UTF8ToWideString(nullptr, &out), 1);
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(LcUString::UTF8ToWideString("", &out), 1);
    EXPECT_FALSE(out.IsNull());
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(LcUString::UTF8ToWideString("a", nullptr), 0);
}

TEST_F(StringTest, TruncatedInputAtTheEndOfItsAllocationIsNotOverread)
{
    // Each prefix of a multi-byte text, in storage of exactly its size.
    const std::string full = "\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9";
    for (size_t n = 0; n <= full.size(); ++n) {
        // With no spare bytes behind the terminator, a decoder that trusts the lead byte's length
        // would read outside the allocation, where a memory checker can see it.
        std::unique_ptr<char[]> exact(new char[n + 1]);
        std::memcpy(exact.get(), full.data(), n);
        exact[n] = 0;
        LcUWideStringBuffer out;
        // The characters take 4, 3 and 2 bytes, so only prefixes of 0, 4, 7 and 9 bytes end on a
        // boundary.
        int complete = n == 0 || n == 4 || n == 7 || n == 9;
        EXPECT_EQ(LcUString::UTF8ToWideString(exact.get(), &out), complete) << n;
        LcUWideStringBuffer ansi;
        EXPECT_EQ(LcUString::ExtractWideString(exact.get(), &ansi), complete) << n;
    }
}

struct EncodeCase
{
    const char *name;
    std::vector<unsigned short> units;
    std::string bytes;
};

TEST_F(StringTest, UTF8EncodingTable)
{
    // The lone high surrogate's bytes are split into two literals, because an 'a' straight after
    // \x80 would be read as another hex digit.
    const EncodeCase cases[] = {
        {"ascii", {'a', 'b'}, "ab"},
        {"two bytes", {0xE9}, "\xC3\xA9"},
        {"three bytes", {0x20AC}, "\xE2\x82\xAC"},
        {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"lone high surrogate",
         {0xD800, 'a'},
         "\xED\xA0\x80"
         "a"},
        {"lone low surrogate", {0xDC00}, "\xED\xB0\x80"},
        {"reversed pair", {0xDE00, 0xD83D}, "\xED\xB8\x80\xED\xA0\xBD"},
        {"high at the end", {'x', 0xDBFF}, "x\xED\xAF\xBF"},
    };
    for (const EncodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        Wide w(c.units);
        w.push_back(0);
        LcUStringBuffer out("previous text");
        LcUWideString::ExtractUTF8String(w.data(), &out);
        EXPECT_EQ(std::string(out.GetString()), c.bytes);
        // Whatever the encoder writes, the decoder reads back unchanged.
        LcUWideStringBuffer back;
        // This holds for the lone and reversed surrogates too, since the decoder takes their
        // three-byte forms.
        EXPECT_EQ(LcUString::UTF8ToWideString(out, &back), 1);
        EXPECT_EQ(Units(back.GetString()), c.units);
    }
    LcUStringBuffer out("x");
    LcUWideString::ExtractUTF8String(nullptr, &out);
    EXPECT_TRUE(out.IsNull());
}

TEST_F(StringTest, AnsiConversionFailuresLeaveTheirText)
{
    // The surrogate ED A0 80 is refused here, though UTF8ToWideString accepts it.
    const char *invalid[] = {"\xFF", "ab\xE2\x82", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
    for (const char *text : invalid) {
        LcUWideStringBuffer out;
        EXPECT_EQ(LcUString::ExtractWideString(text, &out), 0);
        EXPECT_EQ(Units(out.GetString()), Units(W(u"MBSTOWCS CONVERSION FAILED!")));
        // Measuring validates as well: bad input gives -1, not a size.
        EXPECT_EQ(LcUSysString::MultiByteToWideChar(text, nullptr, 0), -1);
    }
    // Wide to ANSI: what the code page cannot hold becomes '?'.
    Wide lone = WUnits({'a', 0xD800, 'b'});
    LcUStringBuffer out;
    // Substitution still counts as success, so the result does not tell the caller that a unit was
    // lost.
    EXPECT_EQ(LcUWideString::ExtractMultiString(lone.data(), &out), 1);
    EXPECT_STREQ(out, "a?b");

    LcUWideStringBuffer w;
    EXPECT_EQ(LcUString::ExtractWideString(nullptr, &w), 1);
    EXPECT_TRUE(w.IsNull());
    EXPECT_EQ(LcUString::ExtractWideString("", &w), 1);
    EXPECT_FALSE(w.IsNull());
    EXPECT_EQ(w.GetLength(), 0);
}

TEST_F(StringTest, SysStringMeasuresAndRefusesShortOutput)
{
    const char *text = "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80";
    // A null output only measures. The letters and the space are 5 units, the last character is a
    // pair, and the terminator makes 8.
    int n = LcUSysString::MultiByteToWideChar(text, nullptr, 0);
    EXPECT_EQ(n, 8); // 6 units, a pair and the terminator
    // The non-zero fill shows whether the terminator is really written.
    std::vector<unsigned short> out(size_t(n), 0xAAAA);
    EXPECT_EQ(LcUSysString::MultiByteToWideChar(text, out.data(), n), n);
    EXPECT_EQ(out[size_t(n) - 1], 0);
    // One unit short is refused, not cut. The text in out is read again below, so it must survive
    // this call.
    EXPECT_EQ(LcUSysString::MultiByteToWideChar(text, out.data(), n - 1), -1);

    int m = LcUSysString::WideCharToMultiByte(out.data(), nullptr, 0);
    // The bytes are 2 + 2 + 2 + 1 + 4 = 11, and the terminator makes 12.
    EXPECT_EQ(m, int(std::strlen(text)) + 1);
    std::vector<char> bytes(static_cast<size_t>(m), 0);
    EXPECT_EQ(LcUSysString::WideCharToMultiByte(out.data(), bytes.data(), m), m);
    EXPECT_STREQ(bytes.data(), text);
    EXPECT_EQ(LcUSysString::WideCharToMultiByte(out.data(), bytes.data(), m - 1), -1);
}

TEST_F(StringTest, NamedCodePageGoesThroughIconv)
{
    unsigned short out[8];
    // The count includes the terminator: three characters give 4.
    EXPECT_EQ(LcUSysString::CodePageToWideChar("ISO-8859-1", "\xE9t\xE9", out, 8), 4);
    EXPECT_EQ(Units(out), Units(W(u"été")));
    char bytes[8];
    Wide euro = W(u"€é");
    // ISO-8859-1 has no euro sign, so it becomes one '?'; with é and the terminator that is 3.
    EXPECT_EQ(LcUSysString::WideCharToCodePage("ISO-8859-1", euro.data(), bytes, 8), 3);
    EXPECT_STREQ(bytes, "?\xE9");
    EXPECT_EQ(LcUSysString::CodePageToWideChar("NO-SUCH-CODE-PAGE", "a", out, 8), -1);

    // A failed change must leave the former code page in force.
    EXPECT_EQ(LcUSysString::SetAnsiCodePage("NO-SUCH-CODE-PAGE"), 0);
    EXPECT_STREQ(LcUSysString::GetAnsiCodePage(), "UTF-8");
    ASSERT_EQ(LcUSysString::SetAnsiCodePage("ISO-8859-1"), 1);
    LcUWideStringBuffer w;
    EXPECT_EQ(LcUString::ExtractWideString("\xE9", &w), 1);
    EXPECT_EQ(Units(w.GetString()), Units(W(u"é")));
    LcUStringBuffer back;
    EXPECT_EQ(LcUWideString::ExtractMultiString(w, &back), 1);
    EXPECT_STREQ(back, "\xE9");
    // The setting is not tied to the fixture's objects; left at ISO-8859-1, it would change the
    // result of tests that expect UTF-8 as the ANSI code page.
    ASSERT_EQ(LcUSysString::SetAnsiCodePage("UTF-8"), 1);
}

} // namespace
