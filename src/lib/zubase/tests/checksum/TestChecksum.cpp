// Adler-32 against zlib's adler32, the typed additions, and the checksum sink.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checksum/LcUChecksum.h"
#include "checksum/LcUChecksumSink.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Compares sums from LcUChecksum and LcUChecksumSink with the value zlib gives for the same bytes.
// The fixture starts the stream library before the checksum library and stops them in the opposite
// order around each test. Raw arrays, pieces and typed values go straight into a checksum object.
// The sink test sends one set of WriteSome calls to a memory buffer and to the sink, and the
// buffered bytes then supply the expected sum.
class Checksum : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUStream::Initialise();
        LcUChecksum::Initialise();
    }
    void TearDown() override
    {
        LcUChecksum::Terminate();
        LcUStream::Terminate();
    }
};

// Reference value for the tests; the start value 1 is Adler-32's own, so size 0 gives 1.
unsigned Zlib(const void *data, size_t size)
{
    return (unsigned)adler32_z(1, static_cast<const Bytef *>(data), size);
}

TEST_F(Checksum, EqualsZlibOnEveryLength)
{
    // A fixed seed gives the same bytes and lengths on each run, so a failing length can be
    // reproduced.
    std::mt19937 random(1);
    // Bytes of 0xFF make the two running sums grow as fast as they can, which shows a modulo
    // reduction that comes too late and overflows 32 bits.
    std::vector<unsigned char> randomBytes((size_t)3 << 20), maxBytes((size_t)3 << 20, 0xFF);
    for (unsigned char &b : randomBytes)
        b = (unsigned char)random();
    // zlib reduces its sums after blocks of 5552 bytes, so the lengths sit on both sides of one
    // block (5551 to 5553) and of two (11104, 11105). The small ones cover the empty input and the
    // counts around 8.
    const size_t lengths[] = {0,    1,    2,     7,     8,     9,       5551,
                              5552, 5553, 11104, 11105, 65536, 1000003, (size_t)3 << 20};
    for (const std::vector<unsigned char> *data : {&randomBytes, &maxBytes}) {
        for (size_t n : lengths) {
            SCOPED_TRACE(n);
            EXPECT_EQ(LcUChecksum::Compute(data->data(), (long)n), Zlib(data->data(), n));
        }
    }
    for (int i = 0; i < 50; ++i) {
        size_t n = random() % 40000;
        EXPECT_EQ(LcUChecksum::Compute(randomBytes.data(), (long)n), Zlib(randomBytes.data(), n));
    }
}

TEST_F(Checksum, PiecewiseAndAfterEndEqualsOneShot)
{
    std::mt19937 random(2);
    std::vector<unsigned char> data(200000);
    // Setting the high four bits keeps the bytes in 0xF0 to 0xFF, so the sums stay large while the
    // data still varies.
    for (unsigned char &b : data)
        b = (unsigned char)(0xF0 | random());
    LcUChecksum sum;
    size_t at = 0;
    int round = 0;
    while (at < data.size()) {
        // A piece can have length 0, which must leave the sum unchanged; the last piece is cut to
        // what remains.
        size_t n = std::min<size_t>(data.size() - at, random() % 9000);
        sum.AddNat8Array(data.data() + at, (long)n);
        at += n;
        // End in between reduces but the accumulation goes on.
        if (++round % 3 == 0) {
            EXPECT_EQ(sum.End(), Zlib(data.data(), at));
        }
    }
    EXPECT_EQ(sum.End(), Zlib(data.data(), data.size()));
    // Begin drops the 200000 bytes added so far, so End returns the start value 1.
    sum.Begin();
    EXPECT_EQ(sum.End(), 1u);
}

// Each typed addition against zlib over the little-endian bytes it must feed.
TEST_F(Checksum, TypedAdditionsFeedLittleEndianImages)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*add)(LcUChecksum &);
        // The bytes the addition must feed, lowest byte first for numbers.
        std::vector<unsigned char> bytes;
    };
    // Time feeds its low 32 bits: 2^32+5 gives 5, 0, 0, 0. A null string feeds one zero byte and
    // an empty string none; the sums tell them apart, as a single zero byte gives 0x00010001 and
    // no bytes give 1.
    const Case cases[] = {
        {"Int32(1)", [](LcUChecksum &s) { s.AddInt32(1); }, {1, 0, 0, 0}},
        {"Nat8", [](LcUChecksum &s) { s.AddNat8(0xAB); }, {0xAB}},
        {"Int16(-2)", [](LcUChecksum &s) { s.AddInt16(-2); }, {0xFE, 0xFF}},
        {"Nat16", [](LcUChecksum &s) { s.AddNat16(0x1234); }, {0x34, 0x12}},
        {"Nat32", [](LcUChecksum &s) { s.AddNat32(0x01020304); }, {4, 3, 2, 1}},
        {"Boolean", [](LcUChecksum &s) { s.AddBoolean(1); }, {1, 0, 0, 0}},
        {"Enum", [](LcUChecksum &s) { s.AddEnum(0x80000000u); }, {0, 0, 0, 0x80}},
        {"Bitfield", [](LcUChecksum &s) { s.AddBitfield(0xFF); }, {0xFF, 0, 0, 0}},
        {"Time(-1)", [](LcUChecksum &s) { s.AddTime(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"Time(2^32+5)", [](LcUChecksum &s) { s.AddTime((long)((1LL << 32) + 5)); }, {5, 0, 0, 0}},
        {"Single", [](LcUChecksum &s) { s.AddSingle(-2.0f); }, {0, 0, 0, 0xC0}},
        {"Double", [](LcUChecksum &s) { s.AddDouble(1.5); }, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"Float", [](LcUChecksum &s) { s.AddFloat(1.5); }, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"Nat64", [](LcUChecksum &s) { s.AddNat64(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"String(\"\")", [](LcUChecksum &s) { s.AddString(""); }, {}},
        {"String(null)", [](LcUChecksum &s) { s.AddString(nullptr); }, {0}},
        {"String(ab)", [](LcUChecksum &s) { s.AddString("ab"); }, {'a', 'b'}},
        {"WideString(null)", [](LcUChecksum &s) { s.AddWideString(nullptr); }, {0}},
        {"WideString",
         [](LcUChecksum &s) {
             // The closing 0 ends the string and is not fed: 0x20AC gives 0xAC, 0x20 and nothing
             // follows.
             const unsigned short w[] = {0x41, 0x20AC, 0};
             s.AddWideString(w);
         },
         {0x41, 0, 0xAC, 0x20}},
        {"Int16Array",
         [](LcUChecksum &s) {
             const short v[] = {1, -1};
             s.AddInt16Array(v, 2);
         },
         {1, 0, 0xFF, 0xFF}},
        {"Nat32Array",
         [](LcUChecksum &s) {
             const unsigned v[] = {0x11223344, 5};
             s.AddNat32Array(v, 2);
         },
         {0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0}},
        {"FloatArray",
         [](LcUChecksum &s) {
             const double v[] = {1.5};
             s.AddFloatArray(v, 1);
         },
         {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"Nat64Array(-1 count)",
         [](LcUChecksum &s) {
             // A negative count must feed nothing, so the sum stays that of an empty input even
             // though the array holds an element.
             const uint64_t v[] = {1};
             s.AddNat64Array(v, -1);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcUChecksum sum;
        c.add(sum);
        EXPECT_EQ(sum.End(), Zlib(c.bytes.data(), c.bytes.size()));
    }
}

// Both streams of the sink test must get identical calls, or their bytes could not be compared.
// The array alone is 24000 bytes in binary mode.
void WriteSome(LcUWriteStream &w)
{
    std::vector<double> v(3000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (double)i * 0.1;
    w.WriteInt32(42);
    w.WriteString("checksummed");
    w.WriteDoubleArray(v.data(), (long)v.size());
}

TEST_F(Checksum, SinkChecksumsEveryByteTheStreamWrites)
{
    for (int ascii : {0, 1}) {
        SCOPED_TRACE(ascii);
        LcUStreamBuffer buffer;
        LcUWriteStream plain(&buffer);
        plain.SetAscii(ascii);
        ASSERT_TRUE(plain.Begin(1, 0));
        WriteSome(plain);
        ASSERT_TRUE(plain.End());

        // A sink that has received nothing reports 0, not Adler-32's start value 1.
        LcUChecksumSink sink;
        EXPECT_EQ(sink.GetChecksum(), 0u);
        // The second round reuses the sink and expects the same sum, so a new Begin has to restart
        // the checksum instead of continuing it.
        for (int round = 0; round < 2; ++round) {
            LcUWriteStream w(&sink);
            w.SetAscii(ascii);
            ASSERT_TRUE(w.Begin(1, 0));
            WriteSome(w);
            ASSERT_TRUE(w.End());
            // The expected sum runs over the aligned size, so it includes whatever the stream adds
            // to reach that size.
            EXPECT_EQ(sink.GetChecksum(), Zlib(buffer.GetAlignedBuffer(), (size_t)buffer.GetAlignedSize()));
        }
        // The sink takes data but cannot give it back, so both read calls fail and a read stream
        // on top of it cannot begin.
        EXPECT_FALSE(sink.ReadBegin(nullptr));
        EXPECT_FALSE(sink.ReadEnd());
        LcUReadStream reader(&sink);
        EXPECT_FALSE(reader.Begin(1, 0));
    }
}

} // namespace
