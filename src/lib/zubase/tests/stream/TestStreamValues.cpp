// Typed streams: every value kind in every form, the exact binary and text
// layouts, the configuration line, and damaged input.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "StreamTestUtil.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamFile.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUStreamFormat.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// gtest builds a fresh fixture for each test, so Initialise and Terminate bracket each body.
// Streams, formats and buffers that are local to a body are destroyed before TearDown calls
// Terminate.
class StreamValues : public ::testing::Test
{
protected:
    void SetUp() override { LcUStream::Initialise(); }
    void TearDown() override { LcUStream::Terminate(); }
};

// The fields are ascii, debug and isDouble, in that order. Six of the eight combinations are
// listed: double precision with all four pairings of form and debug, then single precision in
// binary release and in ascii debug.
const StreamMode kModes[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 0}};

// These tables are shared by WriteEverything, ReadEverything and Rewrite, which take their counts
// from std::size. Adding an element therefore needs no other edit, except that the first four
// entries of kDouble and the first of kInt32 are also used on their own.
const short kInt16[] = {0, 1, -1, SHRT_MIN, SHRT_MAX, 1234, -4321, 7, 8, 9, 10, 11};
const unsigned short kNat16[] = {0, 1, 0xffff, 0x8000, 0x1234};
const int kInt32[] = {0, -1, INT_MIN, INT_MAX, 5, 123456789, -98765, 42};
const unsigned kNat32[] = {0, 1, 0xffffffffu, 0xdeadbeefu, 0x80000000u};
const std::uint64_t kNat64[] = {0, 1, 0xffffffffffffffffull, 0x0123456789abcdefull, 1ull << 63};
const float kSingle[] = {0.0f, 1.0f, -1.5f, 3.14159274f, FLT_MAX, -FLT_MIN, 1e-30f, 123456.789f};
// 4.9406564584124654e-324 is the smallest subnormal double and DBL_MAX the largest finite one, so
// both ends of the range are covered. There is no NaN, because the readers compare with ==, which
// NaN would fail even after a perfect round trip.
const double kDouble[] = {
    0.0, -0.0, 1.0, -2.5, 3.141592653589793, DBL_MAX, DBL_MIN, 4.9406564584124654e-324, 1e300, 0.1};
const unsigned char kNat8[] = {0, 1, 0x7f, 0x80, 0xff, 0x20, 0x0a, '"'};
// The entries cover what a text form has to escape or preserve: quotes, a backslash, a newline,
// outer spaces and a two-byte UTF-8 character. The empty string and the null pointer are separate
// cases and must not read back as each other.
const char *const kStrings[] = {
    "", "plain", "with \"quote\" and \\ backslash", "line\nfeed", "  spaces  ", "caf\xc3\xa9", nullptr};

// Defines the value sequence that ReadEverything and Rewrite consume. A release stream has no type
// tokens to resynchronise on, so a call added, removed or moved here needs the same change in both
// of them.
void WriteEverything(LcUWriteStream &w)
{
    w.WriteNat8(0xfe);
    w.WriteInt8(-3);
    w.WriteInt16(-30000);
    w.WriteNat16(0xbeef);
    w.WriteInt32(-5);
    w.WriteNat32(0xcafef00d);
    w.WriteNat64(0xfedcba9876543210ull);
    w.WriteSingle(-0.25f);
    w.WriteDouble(1.0 / 3.0);
    // WriteFloat follows the precision of the stream, unlike WriteSingle and WriteDouble. 2.5 is
    // exact in both precisions, so the reader can expect the same number in single and double
    // modes.
    w.WriteFloat(2.5);
    w.WriteBoolean(1);
    w.WriteEnum(7);
    w.WriteBitfield(0x81);
    w.WriteTime(-86400);
    for (const char *s : kStrings)
        w.WriteString(s);
    // Three characters and a terminator: one ASCII, one in the Latin-1 range and one, 0x20ac, that
    // needs more than eight bits. ReadEverything expects a length of 3, so the terminator is not
    // counted.
    const unsigned short wide[] = {'W', 0xe9, 0x20ac, 0};
    w.WriteWideString(wide);
    w.WriteWideString(nullptr);
    w.WriteNat8Array(kNat8, std::size(kNat8));
    w.WriteInt16Array(kInt16, std::size(kInt16));
    w.WriteNat16Array(kNat16, std::size(kNat16));
    w.WriteInt32Array(kInt32, std::size(kInt32));
    // Counts of zero and one have text layouts of their own, "[ ]" and a bare value without
    // brackets, so both are written besides the full array.
    w.WriteInt32Array(kInt32, 0);
    w.WriteInt32Array(kInt32, 1);
    w.WriteNat32Array(kNat32, std::size(kNat32));
    w.WriteNat64Array(kNat64, std::size(kNat64));
    w.WriteSingleArray(kSingle, std::size(kSingle));
    w.WriteDoubleArray(kDouble, std::size(kDouble));
    w.WriteFloatArray(kDouble, 4);
    // The fields add up to 3 + 20 + 32 + 1 = 56 bits, which takes two 32-bit words. After the
    // first two fields 23 bits are used, so the 32-bit field has to be split, 9 bits in the first
    // word and 23 in the second.
    w.BeginBits();
    w.WriteBits(5, 3);
    w.WriteBits(0x12345, 20);
    w.WriteBits(0xffffffffu, 32);
    w.WriteBits(1, 1);
    w.EndBits();
    // A plain value after the bit block shows that writer and reader agree on where the block
    // ends.
    w.WriteNat8(1);
}

// Mirrors WriteEverything call for call. isDouble must be the precision the stream was written
// with, because it decides what ReadFloatArray is expected to return. The truncation and
// corruption tests also run this on damaged data, so it must stay within bounds when the values
// are wrong.
void ReadEverything(LcUReadStream &r, int isDouble)
{
    EXPECT_EQ(r.ReadNat8(), 0xfe);
    EXPECT_EQ(r.ReadInt8(), -3);
    EXPECT_EQ(r.ReadInt16(), -30000);
    EXPECT_EQ(r.ReadNat16(), 0xbeef);
    EXPECT_EQ(r.ReadInt32(), -5);
    EXPECT_EQ(r.ReadNat32(), 0xcafef00du);
    EXPECT_EQ(r.ReadNat64(), 0xfedcba9876543210ull);
    EXPECT_EQ(r.ReadSingle(), -0.25f);
    // Binary carries the bits of the double, so equality is exact. A value parsed from text is
    // compared with EXPECT_DOUBLE_EQ, which allows a difference of up to 4 units in the last
    // place.
    if (r.IsAscii())
        EXPECT_DOUBLE_EQ(r.ReadDouble(), 1.0 / 3.0);
    else
        EXPECT_EQ(r.ReadDouble(), 1.0 / 3.0);
    EXPECT_EQ(r.ReadFloat(), 2.5);
    EXPECT_EQ(r.ReadBoolean(), 1);
    EXPECT_EQ(r.ReadEnum(), 7u);
    EXPECT_EQ(r.ReadBitfield(), 0x81u);
    EXPECT_EQ(r.ReadTime(), -86400);
    for (const char *s : kStrings) {
        LcUStringBuffer text;
        EXPECT_TRUE(r.ReadString(&text));
        // The null entry of kStrings must come back as a null pointer, not as an empty buffer.
        if (s)
            EXPECT_STREQ(text.GetString(), s);
        else
            EXPECT_EQ(text.GetString(), nullptr);
    }
    LcUWideStringBuffer wide;
    EXPECT_TRUE(r.ReadWideString(&wide));
    // A fatal check, because the next line indexes element 2. With damaged input the string may be
    // shorter or null, and returning here prevents a read outside it.
    ASSERT_EQ(wide.GetLength(), 3);
    EXPECT_EQ(wide.GetString()[2], 0x20ac);
    // The same buffer is reused on purpose of the check below: reading a null string has to
    // replace the three characters it still holds.
    EXPECT_TRUE(r.ReadWideString(&wide));
    EXPECT_EQ(wide.GetString(), nullptr);

    unsigned char n8[std::size(kNat8)];
    r.ReadNat8Array(n8, std::size(n8));
    EXPECT_EQ(0, std::memcmp(n8, kNat8, sizeof(n8)));
    short i16[std::size(kInt16)];
    r.ReadInt16Array(i16, std::size(i16));
    EXPECT_EQ(0, std::memcmp(i16, kInt16, sizeof(i16)));
    unsigned short n16[std::size(kNat16)];
    r.ReadNat16Array(n16, std::size(n16));
    EXPECT_EQ(0, std::memcmp(n16, kNat16, sizeof(n16)));
    int i32[std::size(kInt32)];
    r.ReadInt32Array(i32, std::size(i32));
    EXPECT_EQ(0, std::memcmp(i32, kInt32, sizeof(i32)));
    // An empty array still has to be read, since it takes up space in the text form ("[ ]").
    // Skipping this call would leave the next read looking at the brackets.
    r.ReadInt32Array(i32, 0);
    r.ReadInt32Array(i32, 1);
    EXPECT_EQ(i32[0], kInt32[0]);
    unsigned n32[std::size(kNat32)];
    r.ReadNat32Array(n32, std::size(n32));
    EXPECT_EQ(0, std::memcmp(n32, kNat32, sizeof(n32)));
    std::uint64_t n64[std::size(kNat64)];
    r.ReadNat64Array(n64, std::size(n64));
    EXPECT_EQ(0, std::memcmp(n64, kNat64, sizeof(n64)));
    float single[std::size(kSingle)];
    r.ReadSingleArray(single, std::size(single));
    // Floating-point arrays are compared by value instead of with memcmp, so 0.0 and -0.0 count as
    // equal here.
    for (size_t i = 0; i < std::size(kSingle); ++i)
        EXPECT_EQ(single[i], kSingle[i]) << i;
    double dbl[std::size(kDouble)];
    r.ReadDoubleArray(dbl, std::size(dbl));
    for (size_t i = 0; i < std::size(kDouble); ++i)
        EXPECT_EQ(dbl[i], kDouble[i]) << i;
    double flt[4];
    r.ReadFloatArray(flt, 4);
    // In a single-precision stream each element has passed through a float, so the expected value
    // is narrowed the same way. The four elements are 0, -0, 1 and -2.5.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(flt[i], isDouble ? kDouble[i] : (double)(float)kDouble[i]) << i;
    r.BeginBits();
    EXPECT_EQ(r.ReadBits(3), 5u);
    EXPECT_EQ(r.ReadBits(20), 0x12345u);
    EXPECT_EQ(r.ReadBits(32), 0xffffffffu);
    EXPECT_EQ(r.ReadBits(1), 1u);
    // EndBits returns the number of 32-bit words used: 56 bits round up to 2. The widths passed to
    // ReadBits must match those written, as nothing in the bits marks where a field ends.
    EXPECT_EQ(r.EndBits(), 2);
    EXPECT_EQ(r.ReadNat8(), 1);
}

// Runs each mode twice, once with the configuration line in front and once without it. The third
// argument of WriteBytes and ReadBytes says whether the line is present, and it must be the same
// on both sides.
TEST_F(StreamValues, EveryValueRoundTripsInEveryForm)
{
    for (const StreamMode &mode : kModes) {
        SCOPED_TRACE(testing::Message()
                     << "ascii " << mode.ascii << " debug " << mode.debug << " double " << mode.isDouble);
        int ok = 0;
        std::string bytes = WriteBytes(mode, 1, WriteEverything, &ok);
        ASSERT_TRUE(ok);
        // Starts at -1 so that the later comparison with 0 proves ReadBytes stored a result.
        int error = -1;
        // The reader configures itself from the line.
        EXPECT_TRUE(ReadBytes(
            bytes, {0, 0, 1}, 1, [&](LcUReadStream &r) { ReadEverything(r, mode.isDouble); }, &error));
        EXPECT_EQ(error, 0);
        // And without the line, configured by the caller.
        std::string bare = WriteBytes(mode, 0, WriteEverything);
        EXPECT_TRUE(ReadBytes(
            bare, mode, 0, [&](LcUReadStream &r) { ReadEverything(r, mode.isDouble); }, &error));
        EXPECT_EQ(error, 0);
    }
}

// Each value starts at a multiple of its own size. Here the Nat8 is at 0, the Nat32 at 4, the
// Nat64 at 8, the Int16 at 16 and the double at 24, which gives 32 bytes with gaps at 1 to 3 and
// 18 to 23.
TEST_F(StreamValues, BinaryValuesAreAlignedLittleEndianWithZeroPadding)
{
    std::string bytes = WriteBytes({0, 0, 1}, 0, [](LcUWriteStream &w) {
        w.WriteNat8(0x11);
        w.WriteNat32(0x44332211u);
        w.WriteNat64(0x8877665544332211ull);
        w.WriteInt16(-2);
        w.WriteDouble(1.0);
    });
    // -2 appears as fe ff, and 1.0, whose bits are 0x3ff0000000000000, ends in f0 3f. The twelve
    // zeros between them are six bytes of padding and the six low bytes of the double.
    const unsigned char expected[] = {0x11, 0,    0,    0,    0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33,
                                      0x44, 0x55, 0x66, 0x77, 0x88, 0xfe, 0xff, 0,    0,    0,    0,
                                      0,    0,    0,    0,    0,    0,    0,    0,    0xf0, 0x3f};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, sizeof(expected)));

    // Padding that is not zero is malformed.
    std::string bad = bytes;
    // Offset 2 lies in the gap between the Nat8 and the Nat32. The first read still succeeds, and
    // the error arises when the second one steps over the gap, so that read returns 0 instead of
    // 0x44332211.
    bad[2] = 1;
    int error = 0;
    ReadBytes(
        bad, {0, 0, 1}, 0,
        [](LcUReadStream &r) {
            r.ReadNat8();
            EXPECT_EQ(r.ReadNat32(), 0u);
        },
        &error);
    EXPECT_EQ(error, LcUStream::eMALFORMED_DATA);
}

// The line is filled with zero bytes up to a multiple of eight, which keeps the values after it
// aligned as they would be without a line.
TEST_F(StreamValues, ConfigurationLinePadsToEightAndCarriesSyncToken)
{
    std::string release = WriteBytes({0, 0, 1}, 1, [](LcUWriteStream &) {});
    std::string line = "#LcUStream-V1.1 binary double release utf8 linull\n";
    // The release line has 50 characters: (50 + 7) / 8 * 8 = 56, so six zero bytes follow it.
    ASSERT_EQ(release.size(), (line.size() + 7) / 8 * 8);
    EXPECT_EQ(release.substr(0, line.size()), line);
    for (size_t i = line.size(); i < release.size(); ++i)
        EXPECT_EQ(release[i], 0);

    std::string debug = WriteBytes({0, 1, 1}, 1, [](LcUWriteStream &) {});
    std::string debugLine = "#LcUStream-V1.1 binary double debug utf8 linull\n"; // 48 bytes
    // The debug line is two characters shorter and already ends on a multiple of eight. It gets no
    // padding, and the sync bytes start directly at offset 48.
    ASSERT_EQ(debug.size(), 56u);
    EXPECT_EQ(debug.substr(0, 48), debugLine);
    const char sync[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(debug.data() + 48, sync, 8));

    // In text the line gets no zero padding. With debug on, a type name precedes the value, and
    // Sync stands both before the first value and after the last.
    std::string text = WriteBytes({1, 1, 0}, 1, [](LcUWriteStream &w) { w.WriteInt32(5); });
    EXPECT_EQ(text, "#LcUStream-V1.1 ascii single debug utf8 linull\n  Sync\n  Int32\n" +
                        std::string(14, ' ') + "5\n  Sync\n");
}

// Passes all data through unchanged by forwarding each call to its sink, so a test can put a
// filter name into the configuration line without altering the bytes after it. It keeps just the
// pointer to the name, so the string must outlive the filter; the test passes a literal.
class NamedFilter : public LcUStreamFilter
{
public:
    explicit NamedFilter(const char *name) : m_name(name) {}
    const char *GetName() const override { return m_name; }
    int WriteLock(unsigned char **block, int *size) override { return GetSink()->WriteLock(block, size); }
    int WriteProcess(int count) override { return GetSink()->WriteProcess(count); }
    int ReadLock(const unsigned char **block, int *size) override { return GetSink()->ReadLock(block, size); }
    int ReadProcess(int count) override { return GetSink()->ReadProcess(count); }

private:
    const char *m_name;
};

// Writes one stream that names a format and a filter, then opens it with readers that know both,
// or one of them. In these cases an unlisted filter is an error even without strict, while an
// unlisted format is an error just when strict is set.
TEST_F(StreamValues, ConfigurationLineSelectsFormatFiltersAndEncoding)
{
    LcUStreamFormat format("abc:3", 0);
    NamedFilter filter("liblowfish");
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(&format);
    writer.AddActiveFilter(&filter);
    EXPECT_STREQ(writer.GetConfig().GetString(),
                 "#LcUStream-V1.1 binary double release utf8 abc:3 liblowfish\n");
    // The encoding is part of the line, so it has to be set before Begin writes it. With eMULTI
    // the word C takes the place that utf8 had in the check above.
    writer.SetWideStringEncoding(LcUStream::eMULTI);
    ASSERT_TRUE(writer.Begin(1, 0));
    writer.WriteInt32(77);
    ASSERT_TRUE(writer.End());
    std::string bytes(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                      (size_t)buffer.GetAlignedSize());
    EXPECT_NE(bytes.find(" C abc:3 liblowfish\n"), std::string::npos);

    struct Case
    {
        int listFormat, listFilter, strict;
        // An error of 0 means that Begin succeeds. The second row fails although strict is 0,
        // because the filter is unknown; the last two rows differ in strict alone and show that it
        // decides about the unknown format.
        int error;
    } cases[] = {{1, 1, 0, 0},
                 {1, 0, 0, LcUStream::eUNKNOWN_CONFIG},
                 {0, 1, 0, 0},
                 {0, 1, 1, LcUStream::eUNKNOWN_CONFIG}};
    // A format set by the caller beforehand. It makes visible whether Begin replaced the reader's
    // format or left it alone.
    LcUStreamFormat kept("kept", 0);
    for (const Case &c : cases) {
        LcUStreamBuffer in;
        in.SetBuffer(reinterpret_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
        LcUReadStream reader(&in);
        reader.SetFormat(&kept);
        if (c.listFormat)
            reader.AddAvailableFormat(&format);
        if (c.listFilter)
            reader.AddAvailableFilter(&filter);
        int begun = reader.Begin(1, c.strict);
        EXPECT_EQ(reader.GetError(), c.error);
        if (!c.error) {
            ASSERT_TRUE(begun);
            // If the name in the line matches no listed format and strict is off, the reader keeps
            // the format it was given. The value is still read correctly, since the Int32 does not
            // depend on the format.
            EXPECT_EQ(reader.GetFormat(), c.listFormat ? &format : &kept);
            EXPECT_EQ(reader.GetWideStringEncoding(), LcUStream::eMULTI);
            EXPECT_EQ(reader.GetNumActiveFilters(), 1);
            EXPECT_EQ(reader.ReadInt32(), 77);
            EXPECT_TRUE(reader.End(1));
        } else {
            EXPECT_FALSE(begun);
        }
    }

    // "linull" sets no format.
    std::string none = WriteBytes({0, 0, 1}, 1, [](LcUWriteStream &) {});
    LcUStreamBuffer in;
    in.SetBuffer(reinterpret_cast<unsigned char *>(none.data()), (int)none.size(),
                 LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&in);
    // A format is set first so that the null result below must come from Begin clearing it, and
    // not from the reader having had none. The strict flag does not object, as naming no format is
    // not an unknown format.
    reader.SetFormat(&kept);
    ASSERT_TRUE(reader.Begin(1, 1));
    EXPECT_EQ(reader.GetFormat(), nullptr);
    EXPECT_TRUE(reader.End(1));
}

// The stream names model:1, but the reader lists just model:2. The callback claims the old name,
// so even a strict Begin succeeds: the reader selects the current format and reports the version
// of the data, 1, instead of the format's own version, 2.
TEST_F(StreamValues, EarlierVersionCallbackRecognisesOldNames)
{
    LcUStreamFormat old("model:1", 0);
    LcUStreamFormat current("model:2", 0);
    current.SetVersion(2);
    // Returning 0 declines a name, and *version is set only when the name is accepted. The lambda
    // captures nothing, which lets it convert to a plain function pointer.
    current.SetEarlierVersionCB([](const LcUStreamFormat *, const char *name, int *version) {
        if (std::strcmp(name, "model:1") != 0)
            return 0;
        *version = 1;
        return 1;
    });
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(&old);
    ASSERT_TRUE(writer.Begin(1, 0));
    ASSERT_TRUE(writer.End());
    LcUReadStream reader(&buffer);
    reader.AddAvailableFormat(&current);
    ASSERT_TRUE(reader.Begin(1, 1));
    EXPECT_EQ(reader.GetFormat(), &current);
    EXPECT_EQ(reader.GetCurrentReadVersion(), 1);
    EXPECT_TRUE(reader.End(1));
}

// Fixes the exact text of single values and arrays, in release mode and without a configuration
// line, so the strings hold nothing but the values. Any change of column width or line breaking
// shows up here.
TEST_F(StreamValues, TextLayoutOfArraysAndFloats)
{
    auto text = [](const std::function<void(LcUWriteStream &)> &body) {
        return WriteBytes({1, 0, 1}, 0, body);
    };
    const int v[] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(text([&](LcUWriteStream &w) { w.WriteInt32Array(v, 0); }), "  [ ]\n");
    EXPECT_EQ(text([&](LcUWriteStream &w) { w.WriteInt32Array(v, 1); }), std::string(14, ' ') + "1\n");
    // A row holds six Int32 elements, each 12 columns wide. With exactly six, the closing bracket
    // stays on the same row.
    EXPECT_EQ(text([&](LcUWriteStream &w) { w.WriteInt32Array(v, 6); }),
              "  [           1           2           3           4           5           6 ]\n");
    // The seventh element starts a new row, indented by three columns so that it lines up under
    // the first, and the bracket then moves to a row of its own. A lone value uses the same
    // indent: 3 + 12 columns, or 14 spaces and one digit.
    EXPECT_EQ(text([&](LcUWriteStream &w) { w.WriteInt32Array(v, 7); }),
              "  [           1           2           3           4           5           6\n"
              "              7\n  ]\n");
    // Unsigned values are written in hexadecimal without a prefix, so 0xa appears as a.
    EXPECT_EQ(text([](LcUWriteStream &w) { w.WriteNat8(0xa); }), "     a\n");
    EXPECT_EQ(text([](LcUWriteStream &w) { w.WriteNat64(0xabcull); }), std::string(17, ' ') + "abc\n");
    // Null is a bare word without quotes, which keeps it distinct from quoted text, the empty
    // string included.
    EXPECT_EQ(text([](LcUWriteStream &w) { w.WriteString(nullptr); }), "  linull\n");
    EXPECT_EQ(text([](LcUWriteStream &w) { w.WriteString("a\"b\\"); }), "  \"a\\\"b\\\\\"\n");
    // 17 significant digits identify a double uniquely, which is why 0.1 shows its rounding in the
    // last place.
    EXPECT_EQ(text([](LcUWriteStream &w) { w.WriteDouble(0.1); }), "    0.10000000000000001\n");
    EXPECT_EQ(text([](LcUWriteStream &w) { w.WriteSingle(0.5f); }), std::string(11, ' ') + "0.5\n");
    // A digit count below the range is raised to 1, and 2.75 then rounds to 3. The column shrinks
    // with the digits and is six wider than their count: 1 digit gives 7 columns here, and 17
    // digits give 23 below.
    EXPECT_EQ(text([](LcUWriteStream &w) {
                  w.SetSingleDigits(0);
                  EXPECT_EQ(w.GetSingleDigits(), 1);
                  w.WriteSingle(2.75f);
              }),
              "      3\n");
    // 40 digits are cut to 17. With the zero threshold at 1e-9, the smaller 1e-12 is written as 0,
    // and NaN is written as 0 too.
    EXPECT_EQ(text([](LcUWriteStream &w) {
                  w.SetDoubleDigits(40);
                  EXPECT_EQ(w.GetDoubleDigits(), 17);
                  w.SetDoubleZero(1e-9);
                  w.WriteDouble(1e-12);
                  w.WriteDouble(std::nan(""));
              }),
              std::string(22, ' ') + "0\n" + std::string(22, ' ') + "0\n");
}

// The first field goes into the highest bits of the word. 5 in three bits is 101, which makes the
// word 0xa0000000, and stored little-endian its last byte is a0.
TEST_F(StreamValues, BitsFillWordsFromTheTop)
{
    int words = 0;
    std::string bytes = WriteBytes({0, 0, 1}, 0, [&](LcUWriteStream &w) {
        w.BeginBits();
        w.WriteBits(5, 3);
        words = w.EndBits();
    });
    EXPECT_EQ(words, 1);
    const unsigned char expected[] = {0, 0, 0, 0xa0};
    // The one word takes four bytes, and the finished stream is eight bytes long.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, 4));
}

TEST_F(StreamValues, NullAndEmptyStringsStayApart)
{
    // The reader is given an all-zero mode for each stream, so it depends on the configuration
    // line for the real one.
    for (const StreamMode &mode : kModes) {
        std::string bytes = WriteBytes(mode, 1, [](LcUWriteStream &w) {
            w.WriteString(nullptr);
            w.WriteString("");
        });
        EXPECT_TRUE(ReadBytes(bytes, {}, 1, [](LcUReadStream &r) {
            LcUStringBuffer a, b;
            r.ReadString(&a);
            r.ReadString(&b);
            EXPECT_EQ(a.GetString(), nullptr);
            // Fatal, so that a null pointer does not reach the string comparison after it.
            ASSERT_NE(b.GetString(), nullptr);
            EXPECT_STREQ(b.GetString(), "");
        }));
    }
}

TEST_F(StreamValues, BadStringLengthsAreParseErrors)
{
    // A binary string begins with its length as an Int32, so a lone Int32 can pose as the start of
    // a string. 16777217 is 2^24 + 1, just past the limit: 16777216, used further down, is
    // accepted as a length and fails later for want of data.
    for (int length : {-2, 16777217, INT_MIN}) {
        std::string bytes = WriteBytes({0, 0, 1}, 0, [&](LcUWriteStream &w) { w.WriteInt32(length); });
        int error = 0;
        ReadBytes(
            bytes, {0, 0, 1}, 0,
            [](LcUReadStream &r) {
                LcUStringBuffer s;
                EXPECT_FALSE(r.ReadString(&s));
                EXPECT_EQ(s.GetString(), nullptr);
            },
            &error);
        EXPECT_EQ(error, LcUStream::ePARSE_ERROR) << length;
    }
    // A length the data cannot hold ends the data, without reserving it all.
    std::string bytes = WriteBytes({0, 0, 1}, 0, [&](LcUWriteStream &w) {
        w.WriteInt32(16777216);
        w.WriteInt32(1);
    });
    int error = 0;
    ReadBytes(
        bytes, {0, 0, 1}, 0,
        [](LcUReadStream &r) {
            LcUStringBuffer s;
            r.ReadString(&s);
        },
        &error);
    EXPECT_EQ(error, LcUStream::eEND_OF_DATA);
}

// The stream holds exactly one Nat64, so the second read is already past the end. From then on
// reads return zeros, and the first error id stays in place.
TEST_F(StreamValues, ErrorsAreStickyAndReadsYieldZeros)
{
    std::string bytes = WriteBytes({0, 0, 1}, 0, [](LcUWriteStream &w) { w.WriteNat64(9); });
    int error = 0;
    ReadBytes(
        bytes, {0, 0, 1}, 0,
        [](LcUReadStream &r) {
            EXPECT_EQ(r.ReadNat64(), 9u);
            EXPECT_EQ(r.ReadInt32(), 0);
            EXPECT_EQ(r.GetError(), LcUStream::eEND_OF_DATA);
            // Starts with nonzero elements so that the zero sum proves that the failed read
            // overwrote all three.
            double d[3] = {1, 2, 3};
            r.ReadDoubleArray(d, 3);
            EXPECT_EQ(d[0] + d[1] + d[2], 0.0);
            EXPECT_EQ(r.ReadSingle(), 0.0f);
            EXPECT_EQ(r.GetError(), LcUStream::eEND_OF_DATA);
        },
        &error);
    EXPECT_EQ(error, LcUStream::eEND_OF_DATA);
}

// In a debug stream each value is preceded by its type, and an array also by its count, in both
// binary and text. Reading an Int32 as a Nat32 is therefore refused, although both are 32 bits
// wide.
TEST_F(StreamValues, DebugTokensAreChecked)
{
    for (int ascii : {0, 1}) {
        std::string bytes = WriteBytes({ascii, 1, 1}, 1, [](LcUWriteStream &w) {
            w.WriteInt32(1);
            const short s[2] = {1, 2};
            w.WriteInt16Array(s, 2);
        });
        int error = 0;
        ReadBytes(
            bytes, {}, 1, [](LcUReadStream &r) { r.ReadNat32(); }, &error);
        EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
        ReadBytes(
            bytes, {}, 1,
            [](LcUReadStream &r) {
                r.ReadInt32();
                // Three elements are requested where two were written. The Int32 before the array
                // is read correctly, so it is the array read that causes the error.
                short s[3];
                r.ReadInt16Array(s, 3);
            },
            &error);
        EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
    }
}

// The second Int32 is left unread, and a text reader reports such leftovers when it ends. Passing
// 0 as the last argument of ReadBytes turns that check off, and the same data and calls then
// succeed.
TEST_F(StreamValues, TextReaderThatStopsEarlyFailsAtEnd)
{
    std::string bytes = WriteBytes({1, 0, 1}, 1, [](LcUWriteStream &w) {
        w.WriteInt32(1);
        w.WriteInt32(2);
    });
    int error = 0;
    EXPECT_FALSE(ReadBytes(
        bytes, {}, 1, [](LcUReadStream &r) { r.ReadInt32(); }, &error));
    EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
    EXPECT_TRUE(ReadBytes(
        bytes, {}, 1, [](LcUReadStream &r) { r.ReadInt32(); }, &error, 0));
}

// Times are stored in a 64-bit field and keep every bit of the value: times
// past January 2038 and before December 1901 do not wrap.
TEST_F(StreamValues, TimesKeepAllSixtyFourBits)
{
    // The values bracket both limits of a 32-bit time and go on to the limits of long itself. The
    // table needs a 64-bit long, since several of the constants do not fit in 32 bits.
    const long kTimes[] = {0L,
                           -86400L,
                           2147483647L,   // the last second a 32-bit time holds
                           2147483648L,   // one second later, January 2038
                           2179019648L,   // a day in 2039
                           -2147483649L,  // December 1901
                           -2208988800L,  // 1 January 1900
                           253402300799L, // 31 December 9999
                           LONG_MIN,
                           LONG_MAX};
    for (const StreamMode &mode : kModes) {
        SCOPED_TRACE(testing::Message() << "ascii " << mode.ascii << " debug " << mode.debug);
        std::string bytes = WriteBytes(mode, 1, [&](LcUWriteStream &w) {
            for (long t : kTimes)
                w.WriteTime(t);
        });
        int error = -1;
        EXPECT_TRUE(ReadBytes(
            bytes, {}, 1,
            [&](LcUReadStream &r) {
                for (long t : kTimes)
                    EXPECT_EQ(r.ReadTime(), t);
            },
            &error));
        EXPECT_EQ(error, 0);
    }
    // The field is the Nat64 of the value, so other readers see the same number.
    std::string bytes = WriteBytes({0, 0, 1}, 0, [](LcUWriteStream &w) { w.WriteTime(2179019648L); });
    ASSERT_EQ(bytes.size(), 8u);
    // 2179019648 is 0x81e13380, stored lowest byte first. Bit 31 is set, so a signed 32-bit field
    // would turn it negative. The explicit length of 8 is needed because the literal contains zero
    // bytes, at which the string would otherwise end.
    EXPECT_EQ(bytes, std::string("\x80\x33\xe1\x81\x00\x00\x00\x00", 8));
    std::string text = WriteBytes({1, 0, 1}, 0, [](LcUWriteStream &w) { w.WriteTime(-1L); });
    // As a Nat64, -1 is sixteen hexadecimal f digits, with no minus sign.
    EXPECT_EQ(text, "    ffffffffffffffff\n");
}

// A text value that does not fit its type is bad data, never a value cut to
// the type's width; the extremes of each type still read back.
TEST_F(StreamValues, TextValuesOutsideTheirTypeAreParseErrors)
{
    using Reader = std::function<long long(LcUReadStream &)>;
    const Reader nat8 = [](LcUReadStream &r) { return (long long)r.ReadNat8(); };
    const Reader int8 = [](LcUReadStream &r) { return (long long)r.ReadInt8(); };
    const Reader int16 = [](LcUReadStream &r) { return (long long)r.ReadInt16(); };
    const Reader nat16 = [](LcUReadStream &r) { return (long long)r.ReadNat16(); };
    const Reader int32 = [](LcUReadStream &r) { return (long long)r.ReadInt32(); };
    const Reader nat32 = [](LcUReadStream &r) { return (long long)r.ReadNat32(); };
    const Reader nat64 = [](LcUReadStream &r) { return (long long)r.ReadNat64(); };
    const Reader enumeration = [](LcUReadStream &r) { return (long long)r.ReadEnum(); };
    // The elements start at 5 and the sum is expected to be 0 on failure. A bad second element
    // must therefore clear the valid first one too, and neither may keep its old value.
    const Reader int16Array = [](LcUReadStream &r) {
        short v[2] = {5, 5};
        r.ReadInt16Array(v, 2);
        return (long long)v[0] + v[1];
    };
    const Reader nat8Array = [](LcUReadStream &r) {
        unsigned char v[2] = {5, 5};
        r.ReadNat8Array(v, 2);
        return (long long)v[0] + v[1];
    };
    struct Case
    {
        // Used for the trace message alone. The stream is release text, so no type name is written
        // in front of the value.
        const char *type;
        const char *text;
        const Reader *read;
        int error;
        long long value;
    };
    // Int16 and Int32 are parsed as decimal and the other scalar types, Int8 included, as
    // hexadecimal, so Int8 80 is -128. Many bad entries lie just past a limit: Nat8 100 is 256,
    // and 17 hexadecimal digits starting with 1 make 2^64. Cut to 8 bits, 1ffff would pass as ff,
    // which is why the error is checked as well as the value.
    const Case kCases[] = {
        {"Nat8", "ff", &nat8, 0, 0xff},
        {"Nat8", "100", &nat8, LcUStream::ePARSE_ERROR, 0},
        {"Nat8", "1ffff", &nat8, LcUStream::ePARSE_ERROR, 0},
        {"Int8", "80", &int8, 0, -128},
        {"Int8", "180", &int8, LcUStream::ePARSE_ERROR, 0},
        {"Int16", "32767", &int16, 0, 32767},
        {"Int16", "-32768", &int16, 0, -32768},
        {"Int16", "32768", &int16, LcUStream::ePARSE_ERROR, 0},
        {"Int16", "-32769", &int16, LcUStream::ePARSE_ERROR, 0},
        {"Int16", "99999", &int16, LcUStream::ePARSE_ERROR, 0},
        {"Nat16", "ffff", &nat16, 0, 0xffff},
        {"Nat16", "10000", &nat16, LcUStream::ePARSE_ERROR, 0},
        {"Int32", "2147483647", &int32, 0, 2147483647LL},
        {"Int32", "-2147483648", &int32, 0, -2147483648LL},
        {"Int32", "2147483648", &int32, LcUStream::ePARSE_ERROR, 0},
        {"Int32", "-2147483649", &int32, LcUStream::ePARSE_ERROR, 0},
        {"Nat32", "ffffffff", &nat32, 0, 0xffffffffLL},
        {"Nat32", "100000000", &nat32, LcUStream::ePARSE_ERROR, 0},
        {"Enum", "100000000", &enumeration, LcUStream::ePARSE_ERROR, 0},
        {"Nat64", "7fffffffffffffff", &nat64, 0, LLONG_MAX},
        {"Nat64", "10000000000000000", &nat64, LcUStream::ePARSE_ERROR, 0},
        {"Int16Array", "[ 1 -40000 ]", &int16Array, LcUStream::ePARSE_ERROR, 0},
        {"Nat8Array", "[ 1 fff ]", &nat8Array, LcUStream::ePARSE_ERROR, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.type << " \"" << c.text << "\"");
        std::string bytes = std::string("  ") + c.text + "\n";
        // Starts at -1, so a failing row also proves that the read returned 0.
        long long value = -1;
        int error = -1;
        int ok = ReadBytes(
            bytes, {1, 0, 1}, 0, [&](LcUReadStream &r) { value = (*c.read)(r); }, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ok, c.error == 0);
        EXPECT_EQ(value, c.value);
    }
}

// There are eight slots, and a ninth request returns -1. A released slot is the next one handed
// out. The test expects all eight to be free when it starts, and releases them at the end because
// they belong to the LcUStream class, not to one stream.
TEST_F(StreamValues, UserDataSlotsAreHandedOutLowestFirst)
{
    std::vector<int> got;
    for (int i = 0; i < 9; ++i)
        got.push_back(LcUStream::RegisterUserData());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, -1}));
    LcUStream::UnregisterUserData(3);
    EXPECT_EQ(LcUStream::RegisterUserData(), 3);
    for (int i = 0; i < 8; ++i)
        LcUStream::UnregisterUserData(i);
}

TEST_F(StreamValues, FindEntryReturnsTheLowestIndex)
{
    LcUStreamFormat format("f", 0);
    // Creates entries 0 to 2. Entry 0 is never filled in, so it has no name, matches a null search
    // and still has the parent value that means none was set.
    format.SetNumEntries(3);
    format.SetEntry(1, nullptr, nullptr, nullptr, "same", -1);
    format.SetEntry(2, nullptr, nullptr, nullptr, "same", -1);
    EXPECT_EQ(format.FindEntry("same"), 1);
    EXPECT_EQ(format.FindEntry(nullptr), 0); // the unnamed entry
    EXPECT_EQ(format.FindEntry("other"), -1);
    EXPECT_EQ(format.GetEntry(0).m_parent, LcUStreamFormatEntry::ePARENT_NOT_SET);
}

// Reads in binary mode so that the bytes arrive unconverted. A file that cannot be opened gives an
// empty string, not an error, which is why the caller checks that the result is not empty before
// comparing two files.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads every value of a stream written by WriteEverything and writes it again.
void Rewrite(LcUReadStream &r, LcUWriteStream &w)
{
    w.WriteNat8(r.ReadNat8());
    w.WriteInt8(r.ReadInt8());
    w.WriteInt16(r.ReadInt16());
    w.WriteNat16(r.ReadNat16());
    w.WriteInt32(r.ReadInt32());
    w.WriteNat32(r.ReadNat32());
    w.WriteNat64(r.ReadNat64());
    w.WriteSingle(r.ReadSingle());
    w.WriteDouble(r.ReadDouble());
    w.WriteFloat(r.ReadFloat());
    w.WriteBoolean(r.ReadBoolean());
    w.WriteEnum(r.ReadEnum());
    w.WriteBitfield(r.ReadBitfield());
    w.WriteTime(r.ReadTime());
    for (size_t i = 0; i < std::size(kStrings); ++i) {
        LcUStringBuffer s;
        r.ReadString(&s);
        // A null string leaves GetString null, and passing that on writes a null again instead of
        // an empty string.
        w.WriteString(s.GetString());
    }
    for (int i = 0; i < 2; ++i) {
        LcUWideStringBuffer s;
        r.ReadWideString(&s);
        w.WriteWideString(s.GetString());
    }
    std::vector<unsigned char> n8(std::size(kNat8));
    r.ReadNat8Array(n8.data(), (long)n8.size());
    w.WriteNat8Array(n8.data(), (long)n8.size());
    std::vector<short> i16(std::size(kInt16));
    r.ReadInt16Array(i16.data(), (long)i16.size());
    w.WriteInt16Array(i16.data(), (long)i16.size());
    std::vector<unsigned short> n16(std::size(kNat16));
    r.ReadNat16Array(n16.data(), (long)n16.size());
    w.WriteNat16Array(n16.data(), (long)n16.size());
    // Repeats the three Int32 arrays of WriteEverything: full, empty and one element. The vector
    // has its full size each time, so its data pointer is usable for a count of zero as well.
    for (long count : {(long)std::size(kInt32), 0L, 1L}) {
        std::vector<int> i32(std::size(kInt32));
        r.ReadInt32Array(i32.data(), count);
        w.WriteInt32Array(i32.data(), count);
    }
    std::vector<unsigned> n32(std::size(kNat32));
    r.ReadNat32Array(n32.data(), (long)n32.size());
    w.WriteNat32Array(n32.data(), (long)n32.size());
    std::vector<std::uint64_t> n64(std::size(kNat64));
    r.ReadNat64Array(n64.data(), (long)n64.size());
    w.WriteNat64Array(n64.data(), (long)n64.size());
    std::vector<float> single(std::size(kSingle));
    r.ReadSingleArray(single.data(), (long)single.size());
    w.WriteSingleArray(single.data(), (long)single.size());
    std::vector<double> dbl(std::size(kDouble));
    r.ReadDoubleArray(dbl.data(), (long)dbl.size());
    w.WriteDoubleArray(dbl.data(), (long)dbl.size());
    r.ReadFloatArray(dbl.data(), 4);
    w.WriteFloatArray(dbl.data(), 4);
    r.BeginBits();
    w.BeginBits();
    // The widths are those of WriteEverything. They have to be repeated here because the stream
    // does not store them.
    for (int n : {3, 20, 32, 1})
        w.WriteBits(r.ReadBits(n), n);
    r.EndBits();
    w.EndBits();
    w.WriteNat8(r.ReadNat8());
}

TEST_F(StreamValues, FileWrittenReadAndWrittenAgainIsByteIdentical)
{
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/tkstreamXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string first = std::string(dir) + "/first.bin";
    std::string second = std::string(dir) + "/second.bin";
    std::string copied = std::string(dir) + "/copied.bin";
    for (const StreamMode &mode : kModes) {
        SCOPED_TRACE(testing::Message() << "ascii " << mode.ascii << " debug " << mode.debug);
        {
            LcUStreamFile file(first.c_str());
            LcUWriteStream w(&file);
            ApplyMode(w, mode);
            ASSERT_TRUE(w.Begin(1, 0));
            WriteEverything(w);
            ASSERT_TRUE(w.End());
        }
        {
            LcUStreamFile in(first.c_str());
            LcUStreamFile out(second.c_str());
            LcUReadStream r(&in);
            ASSERT_TRUE(r.Begin(1, 0));
            LcUWriteStream w(&out);
            // CopyConfig has to come after r.Begin, which learns the mode from the configuration
            // line, and before w.Begin, which writes the line of the new file. No mode is set by
            // hand here, so equal files also prove that the mode was carried over.
            w.CopyConfig(r);
            ASSERT_TRUE(w.Begin(1, 0));
            Rewrite(r, w);
            EXPECT_TRUE(r.End(1));
            ASSERT_TRUE(w.End());
        }
        std::string a = ReadFile(first);
        // Two unreadable files would both give empty strings and compare equal, so the content is
        // checked first.
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, ReadFile(second));
        if (mode.debug) {
            // Without knowing the values, a debug stream copies token by token.
            LcUStreamFile in(first.c_str());
            LcUStreamFile out(copied.c_str());
            LcUReadStream r(&in);
            ASSERT_TRUE(r.Begin(1, 0));
            LcUWriteStream w(&out);
            w.CopyConfig(r);
            ASSERT_TRUE(w.Begin(1, 0));
            // The type and count tokens of a debug stream say how large each item is, which is
            // what makes a copy without Rewrite possible. Release streams lack them, hence the
            // condition on the mode.
            EXPECT_TRUE(r.CopyDebugToEnd(&w));
            ASSERT_TRUE(w.End());
            EXPECT_EQ(a, ReadFile(copied));
        }
    }
    // rmdir removes only an empty directory, so the three files have to go first.
    std::remove(first.c_str());
    std::remove(second.c_str());
    std::remove(copied.c_str());
    rmdir(dir);
}

// Opening is attempted in Begin, not in the constructor, so the failure appears as an error id
// there. Reading and writing have separate ids, and End on a writer that never began also returns
// false.
TEST_F(StreamValues, MissingFileFailsToBegin)
{
    LcUStreamFile file("/nonexistent-dir/none.bin");
    LcUReadStream r(&file);
    EXPECT_FALSE(r.Begin(1, 0));
    EXPECT_EQ(r.GetError(), LcUStream::eREAD_BEGIN_FAILED);
    LcUWriteStream w(&file);
    EXPECT_FALSE(w.Begin(1, 0));
    EXPECT_EQ(w.GetError(), LcUStream::eWRITE_BEGIN_FAILED);
    EXPECT_FALSE(w.End());
}

// Every truncation and every single-byte corruption of a stream ends in an
// error id or in values, never in a crash or a hang.
TEST_F(StreamValues, TruncatedAndCorruptedStreamsFailCleanly)
{
    // All three modes are double precision, which matches the 1 that readAll passes to
    // ReadEverything.
    for (const StreamMode &mode : {StreamMode{0, 0, 1}, StreamMode{0, 1, 1}, StreamMode{1, 1, 1}}) {
        std::string bytes = WriteBytes(mode, 1, WriteEverything);
        auto readAll = [](LcUReadStream &r) { ReadEverything(r, 1); };
        // Starts with an empty stream and stays below the full size, so at least one byte is
        // missing each time. Early cuts fall inside the configuration line, later ones among the
        // values.
        for (size_t cut = 0; cut < bytes.size(); cut += (mode.ascii ? 7 : 3)) {
            int error = 0;
            int ok = 1;
            // The values read are wrong, which the expectations would
            // report: count only that a truncated stream always fails.
            testing::TestPartResultArray results;
            {
                testing::ScopedFakeTestPartResultReporter quiet(
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
                ok = ReadBytes(bytes.substr(0, cut), {}, 1, readAll, &error);
            }
            EXPECT_FALSE(ok) << cut;
            EXPECT_NE(error, 0) << cut;
        }
        for (size_t at = 0; at < bytes.size(); ++at) {
            std::string bad = bytes;
            // XOR with a nonzero constant changes the byte whatever it was: a newline, 0x0a,
            // becomes 0x50, the letter P.
            bad[at] = (char)(bad[at] ^ 0x5a);
            testing::TestPartResultArray results;
            testing::ScopedFakeTestPartResultReporter quiet(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            // No result is checked, because a changed byte may produce just a different value and
            // no error. What this loop requires is that each read returns.
            ReadBytes(bad, {}, 1, readAll);
        }
    }
}

} // namespace
