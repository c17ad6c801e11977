// Fixed-width values and arrays through sinks of small blocks: every value
// kind at every offset of a block and across a block's end, at the end of the
// data, after an error and in text form, against bytes set down by hand in
// little-endian order with zero padding.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUStreamSink.h"
#include "stream/LcUWriteStream.h"

namespace
{

class StreamFixedWidth : public ::testing::Test
{
protected:
    void SetUp() override { LcUStream::Initialise(); }
    void TearDown() override { LcUStream::Terminate(); }
};

// A sink that hands out blocks of at most blockSize bytes, each copied to an
// 8-aligned scratch block, so that values fall at every place of a block.
class SmallBlockSink : public LcUStreamSink
{
public:
    explicit SmallBlockSink(int blockSize)
        : m_block_size(blockSize), m_scratch((size_t)blockSize / 8 + 2, 0xeeeeeeeeeeeeeeeeull)
    {}

    int WriteLock(unsigned char **block, int *size) override
    {
        *block = reinterpret_cast<unsigned char *>(m_scratch.data());
        *size = m_block_size;
        return 1;
    }
    int WriteProcess(int count) override
    {
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_scratch.data());
        m_data.insert(m_data.end(), bytes, bytes + count);
        return 1;
    }
    int ReadBegin(const LcUReadStream *) override
    {
        m_read = 0;
        return 1;
    }
    int ReadLock(const unsigned char **block, int *size) override
    {
        int left = (int)m_data.size() - m_read;
        int n = left < m_block_size ? left : m_block_size;
        if (n > 0)
            std::memcpy(m_scratch.data(), m_data.data() + m_read, (size_t)n);
        *block = n > 0 ? reinterpret_cast<const unsigned char *>(m_scratch.data()) : nullptr;
        *size = n;
        return 1;
    }
    int ReadProcess(int count) override
    {
        m_read += count;
        return 1;
    }

    std::vector<unsigned char> m_data;

private:
    int m_block_size;
    // Whole 8-byte words with room to spare, filled with 0xee: a read past
    // a block's end meets those bytes or an earlier block's.
    std::vector<std::uint64_t> m_scratch;
    int m_read = 0;
};

// One kind of fixed-width value: its width, whether the stream is double,
// how a bit pattern is written and read as that kind, and three patterns.
struct FixedKind
{
    const char *name;
    int width;
    int isDouble;
    std::function<void(LcUWriteStream &, std::uint64_t)> write;
    std::function<std::uint64_t(LcUReadStream &)> read;
    std::uint64_t values[3];
};

const FixedKind kKinds[] = {
    {"Nat8",
     1,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteNat8((unsigned char)v); },
     [](LcUReadStream &r) { return (std::uint64_t)r.ReadNat8(); },
     {0xfe, 0x01, 0x80}},
    {"Int8",
     1,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteInt8((signed char)(unsigned char)v); },
     [](LcUReadStream &r) { return (std::uint64_t)(unsigned char)r.ReadInt8(); },
     {0xfd, 0x7f, 0x80}},
    {"Int16",
     2,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteInt16((short)(unsigned short)v); },
     [](LcUReadStream &r) { return (std::uint64_t)(unsigned short)r.ReadInt16(); },
     {0x8ad0, 0x0102, 0xfffe}},
    {"Nat16",
     2,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteNat16((unsigned short)v); },
     [](LcUReadStream &r) { return (std::uint64_t)r.ReadNat16(); },
     {0xbeef, 0x0001, 0x8000}},
    {"Int32",
     4,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteInt32((int)(unsigned)v); },
     [](LcUReadStream &r) { return (std::uint64_t)(unsigned)r.ReadInt32(); },
     {0xfffffffbu, 0x01020304u, 0x80000000u}},
    {"Nat32",
     4,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteNat32((unsigned)v); },
     [](LcUReadStream &r) { return (std::uint64_t)r.ReadNat32(); },
     {0xcafef00du, 0x00000001u, 0xff000000u}},
    {"Nat64",
     8,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteNat64(v); },
     [](LcUReadStream &r) { return r.ReadNat64(); },
     {0xfedcba9876543210ull, 0x0000000000000001ull, 0x8000000000000000ull}},
    {"Single",
     4,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteSingle(std::bit_cast<float>((std::uint32_t)v)); },
     [](LcUReadStream &r) { return (std::uint64_t)std::bit_cast<std::uint32_t>(r.ReadSingle()); },
     {0xbe800000u, 0x3f800000u, 0x7f7fffffu}},
    {"Double",
     8,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteDouble(std::bit_cast<double>(v)); },
     [](LcUReadStream &r) { return std::bit_cast<std::uint64_t>(r.ReadDouble()); },
     {0x3fd5555555555555ull, 0xc004000000000000ull, 0x0000000000000001ull}},
    {"Float in a double stream",
     8,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteFloat(std::bit_cast<double>(v)); },
     [](LcUReadStream &r) { return std::bit_cast<std::uint64_t>(r.ReadFloat()); },
     {0x4004000000000000ull, 0xbff0000000000000ull, 0x3fb999999999999aull}},
    {"Float in a single stream",
     4,
     0,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteFloat((double)std::bit_cast<float>((std::uint32_t)v)); },
     [](LcUReadStream &r) { return (std::uint64_t)std::bit_cast<std::uint32_t>((float)r.ReadFloat()); },
     {0x40200000u, 0xbf800000u, 0x3dcccccdu}},
    {"Boolean",
     4,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteBoolean((int)(unsigned)v); },
     [](LcUReadStream &r) { return (std::uint64_t)(unsigned)r.ReadBoolean(); },
     {1, 0, 0xffffffffu}},
    {"Enum",
     4,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteEnum((unsigned)v); },
     [](LcUReadStream &r) { return (std::uint64_t)r.ReadEnum(); },
     {7, 0x10000u, 0xfffffff0u}},
    {"Bitfield",
     4,
     1,
     [](LcUWriteStream &w, std::uint64_t v) { w.WriteBitfield((unsigned)v); },
     [](LcUReadStream &r) { return (std::uint64_t)r.ReadBitfield(); },
     {0x81, 0x40000000u, 0xa5a5a5a5u}},
};

// The sequence of the tests: for k = 0..15, k % 8 marker bytes 0x40 + j,
// then value k % 3 of the kind, so that values start at every offset of a
// block and end at or past its end; then an 8-byte terminator, so that the
// data ends on its last byte.
constexpr int kSteps = 16;
constexpr std::uint64_t kTerminator = 0x0123456789abcdefull;

void WriteSequence(LcUWriteStream &w, const FixedKind &kind)
{
    for (int k = 0; k < kSteps; ++k) {
        for (int j = 0; j < k % 8; ++j)
            w.WriteNat8((unsigned char)(0x40 + j));
        kind.write(w, kind.values[k % 3]);
    }
    w.WriteNat64(kTerminator);
}

// The same sequence set down by hand: each value on a boundary of its width
// after zero padding, least significant byte first.
std::vector<unsigned char> ExpectedBytes(const FixedKind &kind)
{
    std::vector<unsigned char> bytes;
    auto put = [&bytes](std::uint64_t v, int width) {
        while (bytes.size() % (size_t)width != 0)
            bytes.push_back(0);
        for (int b = 0; b < width; ++b)
            bytes.push_back((unsigned char)(v >> (8 * b)));
    };
    for (int k = 0; k < kSteps; ++k) {
        for (int j = 0; j < k % 8; ++j)
            put((std::uint64_t)(0x40 + j), 1);
        put(kind.values[k % 3], kind.width);
    }
    put(kTerminator, 8);
    return bytes;
}

void Configure(LcUStream &stream, const FixedKind &kind, int ascii)
{
    stream.SetAscii(ascii);
    stream.SetDebug(0);
    stream.SetDouble(kind.isDouble);
}

std::vector<unsigned char> WriteInBlocks(const FixedKind &kind, int blockSize, int ascii,
                                         const std::function<void(LcUWriteStream &)> &body)
{
    SmallBlockSink sink(blockSize);
    LcUWriteStream writer(&sink);
    Configure(writer, kind, ascii);
    EXPECT_TRUE(writer.Begin(0, 0));
    body(writer);
    EXPECT_TRUE(writer.End());
    return sink.m_data;
}

// Reads the sequence back and then one value past its end.
void ReadSequence(LcUReadStream &r, const FixedKind &kind)
{
    for (int k = 0; k < kSteps; ++k) {
        for (int j = 0; j < k % 8; ++j)
            ASSERT_EQ(r.ReadNat8(), 0x40 + j) << "step " << k;
        ASSERT_EQ(kind.read(r), kind.values[k % 3]) << "step " << k;
        ASSERT_EQ(r.GetError(), LcUStream::eNO_ERROR) << "step " << k;
    }
    ASSERT_EQ(r.ReadNat64(), kTerminator);
    // Nothing is left: the read yields zero and the error stays.
    EXPECT_EQ(kind.read(r), 0u);
    EXPECT_EQ(r.GetError(), LcUStream::eEND_OF_DATA);
    EXPECT_EQ(r.ReadNat8(), 0);
    EXPECT_EQ(r.GetError(), LcUStream::eEND_OF_DATA);
}

TEST_F(StreamFixedWidth, ValuesAtEveryOffsetOfSmallBlocksKeepTheirBytes)
{
    for (const FixedKind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<unsigned char> expected = ExpectedBytes(kind);
        for (int writeBlock : {8, 16, 4096}) {
            SCOPED_TRACE(testing::Message() << "write block " << writeBlock);
            std::vector<unsigned char> bytes =
                WriteInBlocks(kind, writeBlock, 0, [&](LcUWriteStream &w) { WriteSequence(w, kind); });
            EXPECT_EQ(bytes, expected);
        }
        for (int readBlock : {8, 16, 24, 4096}) {
            SCOPED_TRACE(testing::Message() << "read block " << readBlock);
            SmallBlockSink sink(readBlock);
            sink.m_data = expected;
            LcUReadStream reader(&sink);
            Configure(reader, kind, 0);
            ASSERT_TRUE(reader.Begin(0, 0));
            ReadSequence(reader, kind);
            EXPECT_FALSE(reader.End(1));
        }
    }
}

// A value that a block's end cuts short is the end of the data, even where
// the block's memory goes on: after a marker byte the value's padding is
// skipped first; without one the value starts its block's second half.
TEST_F(StreamFixedWidth, ValueCutByTheEndOfABlockIsTheEndOfTheData)
{
    for (const FixedKind &kind : kKinds) {
        if (kind.width < 2)
            continue;
        SCOPED_TRACE(kind.name);
        for (int marker : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "marker " << marker);
            std::vector<unsigned char> bytes = WriteInBlocks(kind, 4096, 0, [&](LcUWriteStream &w) {
                if (marker)
                    w.WriteNat8(0x40);
                kind.write(w, kind.values[0]);
                kind.write(w, kind.values[1]);
            });
            // Blocks of width + 1 bytes end one byte into the value after the
            // marker; blocks of one and a half widths end half-way into the
            // second value.
            SmallBlockSink sink(marker ? kind.width + 1 : kind.width + kind.width / 2);
            sink.m_data = bytes;
            LcUReadStream reader(&sink);
            Configure(reader, kind, 0);
            ASSERT_TRUE(reader.Begin(0, 0));
            if (marker)
                EXPECT_EQ(reader.ReadNat8(), 0x40);
            else
                EXPECT_EQ(kind.read(reader), kind.values[0]);
            EXPECT_EQ(kind.read(reader), 0u);
            EXPECT_EQ(reader.GetError(), LcUStream::eEND_OF_DATA);
            EXPECT_EQ(kind.read(reader), 0u);
            EXPECT_EQ(reader.GetError(), LcUStream::eEND_OF_DATA);
            EXPECT_FALSE(reader.End(0));
        }
    }
}

// A read or write while the stream has an error does nothing: the value read
// is zero and nothing is consumed, the value written leaves no byte.
TEST_F(StreamFixedWidth, ValuesAfterAnErrorAreNeitherReadNorWritten)
{
    for (const FixedKind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<unsigned char> expected = WriteInBlocks(kind, 4096, 0, [&](LcUWriteStream &w) {
            w.WriteNat8(0x40);
            kind.write(w, kind.values[0]);
            kind.write(w, kind.values[1]);
        });
        std::vector<unsigned char> written = WriteInBlocks(kind, 4096, 0, [&](LcUWriteStream &w) {
            w.WriteNat8(0x40);
            w.SetError(LcUStream::eWRITE_PROCESS_FAILED);
            kind.write(w, kind.values[2]);
            w.WriteNat8(0x41);
            EXPECT_EQ(w.GetError(), LcUStream::eWRITE_PROCESS_FAILED);
            w.SetError(LcUStream::eNO_ERROR);
            kind.write(w, kind.values[0]);
            kind.write(w, kind.values[1]);
        });
        EXPECT_EQ(written, expected);

        SmallBlockSink sink(4096);
        sink.m_data = expected;
        LcUReadStream reader(&sink);
        Configure(reader, kind, 0);
        ASSERT_TRUE(reader.Begin(0, 0));
        EXPECT_EQ(reader.ReadNat8(), 0x40);
        reader.SetError(LcUStream::eMALFORMED_DATA);
        EXPECT_EQ(kind.read(reader), 0u);
        EXPECT_EQ(reader.ReadNat8(), 0);
        EXPECT_EQ(reader.GetError(), LcUStream::eMALFORMED_DATA);
        reader.SetError(LcUStream::eNO_ERROR);
        EXPECT_EQ(kind.read(reader), kind.values[0]);
        EXPECT_EQ(kind.read(reader), kind.values[1]);
        EXPECT_TRUE(reader.End(1));
    }
}

// A text stream in small blocks writes and reads the same values; its words
// are pinned for one value of each width.
TEST_F(StreamFixedWidth, TextStreamsInSmallBlocksKeepTheirValues)
{
    for (const FixedKind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::vector<unsigned char> large =
            WriteInBlocks(kind, 4096, 1, [&](LcUWriteStream &w) { WriteSequence(w, kind); });
        std::vector<unsigned char> small =
            WriteInBlocks(kind, 8, 1, [&](LcUWriteStream &w) { WriteSequence(w, kind); });
        EXPECT_EQ(small, large);
        SmallBlockSink sink(8);
        sink.m_data = small;
        LcUReadStream reader(&sink);
        Configure(reader, kind, 1);
        ASSERT_TRUE(reader.Begin(0, 0));
        for (int k = 0; k < kSteps; ++k) {
            for (int j = 0; j < k % 8; ++j)
                ASSERT_EQ(reader.ReadNat8(), 0x40 + j) << "step " << k;
            ASSERT_EQ(kind.read(reader), kind.values[k % 3]) << "step " << k;
        }
        EXPECT_EQ(reader.ReadNat64(), kTerminator);
        EXPECT_EQ(reader.GetError(), LcUStream::eNO_ERROR);
        EXPECT_TRUE(reader.End(1));
    }
    const FixedKind &int32 = kKinds[4];
    std::vector<unsigned char> text = WriteInBlocks(int32, 8, 1, [](LcUWriteStream &w) {
        w.WriteNat8(0xa5);
        w.WriteInt32(-5);
        w.WriteNat64(kTerminator);
    });
    // Each value on a line: the indent of two, a blank, then a blank and the
    // value right-aligned in its field (Nat8: two hex digits, Int32: eleven
    // characters, Nat64: sixteen hex digits, no leading zeros).
    EXPECT_EQ(std::string(text.begin(), text.end()), "    a5\n"
                                                     "             -5\n"
                                                     "     123456789abcdef\n");
}

// One kind of fixed-width array: how count values of the kind's patterns
// are written and read.
struct ArrayKind
{
    const char *name;
    int width;
    int isDouble;
    std::function<void(LcUWriteStream &, const std::uint64_t *, long)> write;
    std::function<int(LcUReadStream &, std::uint64_t *, long)> read;
};

template <typename T, typename Bits>
std::vector<T> Typed(const std::uint64_t *values, long count)
{
    std::vector<T> typed((size_t)count);
    for (long i = 0; i < count; ++i)
        typed[(size_t)i] = std::bit_cast<T>((Bits)values[i]);
    return typed;
}

template <typename T, typename Bits>
void Untyped(const std::vector<T> &typed, std::uint64_t *values)
{
    for (size_t i = 0; i < typed.size(); ++i)
        values[i] = (std::uint64_t)std::bit_cast<Bits>(typed[i]);
}

template <typename T, typename Bits, void (LcUWriteStream::*Write)(const T *, long),
          int (LcUReadStream::*Read)(T *, long)>
ArrayKind MakeArrayKind(const char *name, int isDouble)
{
    return {name, (int)sizeof(T), isDouble,
            [](LcUWriteStream &w, const std::uint64_t *values, long count) {
                std::vector<T> typed = Typed<T, Bits>(values, count);
                (w.*Write)(typed.data(), count);
            },
            [](LcUReadStream &r, std::uint64_t *values, long count) {
                std::vector<T> typed((size_t)count, (T)1);
                int ok = (r.*Read)(typed.data(), count);
                Untyped<T, Bits>(typed, values);
                return ok;
            }};
}

// A single stream's float array holds singles converted from doubles.
ArrayKind SingleFloatArrayKind()
{
    return {"FloatArray in a single stream", 4, 0,
            [](LcUWriteStream &w, const std::uint64_t *values, long count) {
                std::vector<double> doubles((size_t)count);
                for (long i = 0; i < count; ++i)
                    doubles[(size_t)i] = (double)std::bit_cast<float>((std::uint32_t)values[i]);
                w.WriteFloatArray(doubles.data(), count);
            },
            [](LcUReadStream &r, std::uint64_t *values, long count) {
                std::vector<double> doubles((size_t)count, 1.0);
                int ok = r.ReadFloatArray(doubles.data(), count);
                for (long i = 0; i < count; ++i)
                    values[i] = (std::uint64_t)std::bit_cast<std::uint32_t>((float)doubles[(size_t)i]);
                return ok;
            }};
}

const ArrayKind kArrayKinds[] = {
    MakeArrayKind<unsigned char, std::uint8_t, &LcUWriteStream::WriteNat8Array,
                  &LcUReadStream::ReadNat8Array>("Nat8Array", 1),
    MakeArrayKind<signed char, std::uint8_t, &LcUWriteStream::WriteInt8Array, &LcUReadStream::ReadInt8Array>(
        "Int8Array", 1),
    MakeArrayKind<short, std::uint16_t, &LcUWriteStream::WriteInt16Array, &LcUReadStream::ReadInt16Array>(
        "Int16Array", 1),
    MakeArrayKind<unsigned short, std::uint16_t, &LcUWriteStream::WriteNat16Array,
                  &LcUReadStream::ReadNat16Array>("Nat16Array", 1),
    MakeArrayKind<int, std::uint32_t, &LcUWriteStream::WriteInt32Array, &LcUReadStream::ReadInt32Array>(
        "Int32Array", 1),
    MakeArrayKind<unsigned, std::uint32_t, &LcUWriteStream::WriteNat32Array, &LcUReadStream::ReadNat32Array>(
        "Nat32Array", 1),
    MakeArrayKind<std::uint64_t, std::uint64_t, &LcUWriteStream::WriteNat64Array,
                  &LcUReadStream::ReadNat64Array>("Nat64Array", 1),
    MakeArrayKind<float, std::uint32_t, &LcUWriteStream::WriteSingleArray, &LcUReadStream::ReadSingleArray>(
        "SingleArray", 1),
    MakeArrayKind<double, std::uint64_t, &LcUWriteStream::WriteDoubleArray, &LcUReadStream::ReadDoubleArray>(
        "DoubleArray", 1),
    MakeArrayKind<double, std::uint64_t, &LcUWriteStream::WriteFloatArray, &LcUReadStream::ReadFloatArray>(
        "FloatArray in a double stream", 1),
    SingleFloatArrayKind(),
};

// The patterns of element i of an array of the given width: distinct bytes
// that are valid numbers as singles and doubles (a sign bit never set with
// an all-ones exponent).
std::uint64_t ElementBits(int width, int i)
{
    std::uint64_t v = 0;
    for (int b = 0; b < width; ++b)
        v |= (std::uint64_t)((0x11 * (i % 13) + 3 * b + 1) & 0x3f) << (8 * b);
    return v;
}

TEST_F(StreamFixedWidth, ArraysAcrossSmallBlocksKeepTheirBytes)
{
    for (const ArrayKind &kind : kArrayKinds) {
        SCOPED_TRACE(kind.name);
        // For k = 0..11: k % 8 marker bytes, then an array of k % 6 elements
        // (none, one, and runs longer than a block); then the terminator.
        std::vector<unsigned char> expected;
        auto put = [&expected](std::uint64_t v, int width) {
            while (expected.size() % (size_t)width != 0)
                expected.push_back(0);
            for (int b = 0; b < width; ++b)
                expected.push_back((unsigned char)(v >> (8 * b)));
        };
        std::vector<std::vector<std::uint64_t>> arrays;
        for (int k = 0; k < 12; ++k) {
            for (int j = 0; j < k % 8; ++j)
                put((std::uint64_t)(0x40 + j), 1);
            std::vector<std::uint64_t> values;
            for (int i = 0; i < (k % 6) * 3; ++i)
                values.push_back(ElementBits(kind.width, k + i));
            for (std::uint64_t v : values)
                put(v, kind.width);
            arrays.push_back(values);
        }
        put(kTerminator, 8);

        FixedKind config{kind.name, kind.width, kind.isDouble, nullptr, nullptr, {}};
        auto body = [&](LcUWriteStream &w) {
            for (int k = 0; k < 12; ++k) {
                for (int j = 0; j < k % 8; ++j)
                    w.WriteNat8((unsigned char)(0x40 + j));
                kind.write(w, arrays[(size_t)k].data(), (long)arrays[(size_t)k].size());
            }
            w.WriteNat64(kTerminator);
        };
        for (int writeBlock : {8, 16, 4096}) {
            SCOPED_TRACE(testing::Message() << "write block " << writeBlock);
            EXPECT_EQ(WriteInBlocks(config, writeBlock, 0, body), expected);
        }
        for (int readBlock : {8, 24, 4096}) {
            SCOPED_TRACE(testing::Message() << "read block " << readBlock);
            SmallBlockSink sink(readBlock);
            sink.m_data = expected;
            LcUReadStream reader(&sink);
            Configure(reader, config, 0);
            ASSERT_TRUE(reader.Begin(0, 0));
            for (int k = 0; k < 12; ++k) {
                for (int j = 0; j < k % 8; ++j)
                    ASSERT_EQ(reader.ReadNat8(), 0x40 + j) << "step " << k;
                std::vector<std::uint64_t> got(arrays[(size_t)k].size());
                ASSERT_TRUE(kind.read(reader, got.data(), (long)got.size())) << "step " << k;
                ASSERT_EQ(got, arrays[(size_t)k]) << "step " << k;
            }
            ASSERT_EQ(reader.ReadNat64(), kTerminator);
            // Past the end: zeros and the end of the data.
            std::vector<std::uint64_t> past(2, 9);
            EXPECT_FALSE(kind.read(reader, past.data(), 2));
            EXPECT_EQ(past, std::vector<std::uint64_t>(2, 0));
            EXPECT_EQ(reader.GetError(), LcUStream::eEND_OF_DATA);
            EXPECT_FALSE(reader.End(0));
        }
        // After an error an array reads as zeros and consumes nothing.
        SmallBlockSink sink(4096);
        sink.m_data = expected;
        LcUReadStream reader(&sink);
        Configure(reader, config, 0);
        ASSERT_TRUE(reader.Begin(0, 0));
        EXPECT_EQ(reader.ReadNat8(), 0x40);
        reader.SetError(LcUStream::eMALFORMED_DATA);
        std::vector<std::uint64_t> none(3, 9);
        EXPECT_FALSE(kind.read(reader, none.data(), 3));
        EXPECT_EQ(none, std::vector<std::uint64_t>(3, 0));
        EXPECT_EQ(reader.GetError(), LcUStream::eMALFORMED_DATA);
        reader.SetError(LcUStream::eNO_ERROR);
        std::vector<std::uint64_t> first(arrays[1].size());
        EXPECT_TRUE(kind.read(reader, first.data(), (long)first.size()));
        EXPECT_EQ(first, arrays[1]);
        reader.End(0);
    }
}

// A sink of one block of 32 bytes that takes what is written in parts: each
// WriteProcess counts on from where the last one stopped, and the next lock
// hands out what is left.
class PartsSink : public LcUStreamSink
{
public:
    PartsSink() : m_words(4, 0xeeeeeeeeeeeeeeeeull) {}

    int WriteLock(unsigned char **block, int *size) override
    {
        ++m_locks;
        *block = Bytes() + m_used;
        *size = 32 - m_used;
        return m_used < 32;
    }
    int WriteProcess(int count) override
    {
        if (count < 0 || m_used + count > 32)
            return 0;
        m_used += count;
        m_parts.push_back(count);
        return 1;
    }
    int ReadLock(const unsigned char **block, int *size) override
    {
        *block = nullptr;
        *size = 0;
        return 1;
    }
    int ReadProcess(int) override { return 1; }

    unsigned char *Bytes() { return reinterpret_cast<unsigned char *>(m_words.data()); }
    std::vector<unsigned long long> m_words;
    int m_used = 0;
    int m_locks = 0;
    std::vector<int> m_parts;
};

TEST_F(StreamFixedWidth, CommitHandsOverEachPartPaddedAndKeepsTheBlock)
{
    PartsSink sink;
    LcUWriteStream writer(&sink);
    EXPECT_EQ(writer.Commit(), 0) << "a stream not begun";
    ASSERT_TRUE(writer.Begin(0, 0));
    writer.WriteNat8(0x11);
    ASSERT_EQ(writer.Commit(), 1);
    writer.WriteNat16(0x2233);
    writer.WriteNat32(0x44556677u);
    ASSERT_EQ(writer.Commit(), 1);
    ASSERT_EQ(writer.Commit(), 1) << "nothing new: an empty part";
    writer.WriteNat64(0x8899aabbccddeeffull);
    ASSERT_EQ(writer.End(), 1);
    // Each part on 8 bytes with zero padding; one lock for all of them.
    EXPECT_EQ(sink.m_parts, (std::vector<int>{8, 8, 0, 8}));
    EXPECT_EQ(sink.m_locks, 1);
    const unsigned char expected[24] = {0x11, 0,    0,    0,    0,    0,    0,    0,
                                        0x33, 0x22, 0,    0,    0x77, 0x66, 0x55, 0x44,
                                        0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88};
    EXPECT_EQ(std::memcmp(sink.Bytes(), expected, sizeof expected), 0);

    // A full block: the next value takes a new lock, which this sink refuses.
    ASSERT_TRUE(writer.Begin(0, 0));
    writer.WriteNat32(1);
    EXPECT_EQ(writer.Commit(), 1);
    writer.WriteNat32(2);
    EXPECT_EQ(writer.GetError(), LcUStream::eWRITE_LOCK_FAILED);
    EXPECT_EQ(writer.Commit(), 0) << "after an error";
    EXPECT_EQ(writer.End(), 0);
}

// A sink that reads one of several parts, each in one 8-aligned block: the
// part is chosen from outside, as a record sink sets its next range.
class PartsReadSink : public LcUStreamSink
{
public:
    explicit PartsReadSink(std::vector<std::vector<unsigned char>> parts) : m_parts(std::move(parts))
    {
        for (const std::vector<unsigned char> &part : m_parts)
            m_words.emplace_back((part.size() + 7) / 8 + 1, 0);
        for (size_t i = 0; i < m_parts.size(); ++i)
            if (!m_parts[i].empty())
                std::memcpy(m_words[i].data(), m_parts[i].data(), m_parts[i].size());
    }

    void SetPart(size_t part)
    {
        m_part = part;
        m_used = 0;
    }
    int WriteLock(unsigned char **, int *) override { return 0; }
    int WriteProcess(int) override { return 0; }
    int ReadLock(const unsigned char **block, int *size) override
    {
        ++m_locks;
        *block = reinterpret_cast<const unsigned char *>(m_words[m_part].data()) + m_used;
        *size = (int)m_parts[m_part].size() - m_used;
        return 1;
    }
    int ReadProcess(int count) override
    {
        if (count < 0 || m_used + count > (int)m_parts[m_part].size())
            return 0;
        m_used += count;
        return 1;
    }

    std::vector<std::vector<unsigned char>> m_parts;
    std::vector<std::vector<unsigned long long>> m_words;
    size_t m_part = 0;
    int m_used = 0;
    int m_locks = 0;
};

// Part 0: a byte, then a word on its 4-byte boundary; part 1: a 64-bit
// value; part 2: a word cut short; part 3: nothing; part 4: a word behind
// non-zero padding.
std::vector<std::vector<unsigned char>> FiveParts()
{
    return {{0x11, 0, 0, 0, 0x77, 0x66, 0x55, 0x44},
            {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88},
            {1, 2},
            {},
            {0x22, 9, 9, 9, 1, 0, 0, 0}};
}

class PassFilter : public LcUStreamFilter
{
public:
    const char *GetName() const override { return "pass"; }
    int WriteLock(unsigned char **block, int *size) override { return GetSink()->WriteLock(block, size); }
    int WriteProcess(int count) override { return GetSink()->WriteProcess(count); }
    int ReadLock(const unsigned char **block, int *size) override { return GetSink()->ReadLock(block, size); }
    int ReadProcess(int count) override { return GetSink()->ReadProcess(count); }
};

TEST_F(StreamFixedWidth, RestartReadsTheNextPartAsANewlyBegunStreamWould)
{
    PartsReadSink sink(FiveParts());
    LcUReadStream reader(&sink);
    EXPECT_EQ(reader.Restart(), 0) << "a stream not begun";
    EXPECT_EQ(reader.GetError(), LcUStream::eREAD_BEGIN_FAILED);
    ASSERT_TRUE(reader.Begin(0, 0));
    EXPECT_EQ(reader.ReadNat8(), 0x11);
    EXPECT_EQ(reader.ReadNat32(), 0x44556677u);
    EXPECT_EQ(sink.m_locks, 1);

    sink.SetPart(1);
    ASSERT_EQ(reader.Restart(), 1);
    EXPECT_EQ(sink.m_locks, 2) << "the part's first block is taken at once";
    EXPECT_EQ(reader.ReadNat64(), 0x8899aabbccddeeffull);
    EXPECT_EQ(sink.m_used, 0) << "what was read of a part is never handed back";
    reader.ReadNat8();
    EXPECT_EQ(reader.GetError(), LcUStream::eEND_OF_DATA);

    // Each part's failure is its own; the next part reads as if none came
    // before it.
    sink.SetPart(2);
    ASSERT_EQ(reader.Restart(), 1);
    EXPECT_EQ(reader.ReadNat32(), 0u);
    EXPECT_EQ(reader.GetError(), LcUStream::eEND_OF_DATA);
    sink.SetPart(3);
    ASSERT_EQ(reader.Restart(), 1) << "an empty part is no error until it is read";
    EXPECT_EQ(reader.ReadInt16(), 0);
    EXPECT_EQ(reader.GetError(), LcUStream::eEND_OF_DATA);
    sink.SetPart(4);
    ASSERT_EQ(reader.Restart(), 1);
    EXPECT_EQ(reader.ReadNat8(), 0x22);
    EXPECT_EQ(reader.ReadNat32(), 0u);
    EXPECT_EQ(reader.GetError(), LcUStream::eMALFORMED_DATA);
    sink.SetPart(0);
    ASSERT_EQ(reader.Restart(), 1);
    EXPECT_EQ(reader.ReadNat8(), 0x11);
    EXPECT_EQ(reader.ReadNat32(), 0x44556677u);
    EXPECT_EQ(reader.End(1), 1) << "the part ends on its 8-byte boundary";

    // A filter's state cannot be restarted: the stream refuses.
    PassFilter filter;
    reader.AddActiveFilter(&filter);
    sink.SetPart(1);
    ASSERT_TRUE(reader.Begin(0, 0));
    EXPECT_EQ(reader.Restart(), 0);
    EXPECT_EQ(reader.GetError(), LcUStream::eREAD_BEGIN_FAILED);
    reader.End(0);
    reader.ClearActiveFilters();
}

// RestartOn with the block the sink's lock answers reads each part as
// Restart does, without asking the sink again, and hands back what it read
// of the block as for a block it took itself.
TEST_F(StreamFixedWidth, RestartOnTakesTheBlockHandedOutAsThePartsFirst)
{
    PartsReadSink sink(FiveParts());
    LcUReadStream reader(&sink);
    const unsigned char *block = nullptr;
    int size = 0;
    sink.ReadLock(&block, &size);
    EXPECT_EQ(reader.RestartOn(block, size), 0) << "a stream not begun";
    EXPECT_EQ(reader.GetError(), LcUStream::eREAD_BEGIN_FAILED);
    ASSERT_TRUE(reader.Begin(0, 0));
    EXPECT_EQ(reader.ReadNat8(), 0x11);

    // Each part: the value read first, the error it ends with.
    struct Step
    {
        size_t m_part;
        int m_nat8_first;
        unsigned m_nat32;
        LcUStream::ErrorId m_error;
    };
    const Step steps[] = {
        {1, 0, 0u, LcUStream::eEND_OF_DATA},       {2, 0, 0u, LcUStream::eEND_OF_DATA},
        {3, 0, 0u, LcUStream::eEND_OF_DATA},       {4, 1, 0u, LcUStream::eMALFORMED_DATA},
        {0, 1, 0x44556677u, LcUStream::eNO_ERROR},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.m_part);
        sink.SetPart(step.m_part);
        const unsigned char *first = nullptr;
        int firstSize = 0;
        sink.ReadLock(&first, &firstSize);
        const int asked = sink.m_locks;
        ASSERT_EQ(reader.RestartOn(first, firstSize), 1) << "an empty part is no error until it is read";
        EXPECT_EQ(sink.m_locks, asked) << "the block given is not asked for again";
        if (step.m_part == 1) {
            EXPECT_EQ(reader.ReadNat64(), 0x8899aabbccddeeffull);
            reader.ReadNat8();
        } else {
            if (step.m_nat8_first) {
                EXPECT_EQ(reader.ReadNat8(), step.m_part == 4 ? 0x22 : 0x11);
            }
            EXPECT_EQ(reader.ReadNat32(), step.m_nat32);
        }
        EXPECT_EQ(reader.GetError(), step.m_error);
    }
    EXPECT_EQ(reader.End(1), 1) << "the part ends on its 8-byte boundary";

    // What the stream read of a given block goes back through ReadProcess
    // when it moves on: here past the part's end, which the sink refuses.
    ASSERT_TRUE(reader.Begin(0, 0));
    sink.SetPart(1);
    sink.ReadLock(&block, &size);
    ASSERT_EQ(reader.RestartOn(block, size), 1);
    EXPECT_EQ(reader.ReadNat64(), 0x8899aabbccddeeffull);
    EXPECT_EQ(sink.m_used, 0);
    reader.ReadNat8();
    EXPECT_EQ(sink.m_used, 8) << "the block read through is handed back";
    EXPECT_EQ(reader.GetError(), LcUStream::eEND_OF_DATA);

    // A block off its 8-byte alignment, and a lock that failed.
    sink.SetPart(0);
    sink.ReadLock(&block, &size);
    EXPECT_EQ(reader.RestartOn(block + 4, 4), 0);
    EXPECT_EQ(reader.GetError(), LcUStream::eNOT_ALIGNED);
    EXPECT_EQ(reader.RestartOn(block, -1), 0);
    EXPECT_EQ(reader.GetError(), LcUStream::eREAD_LOCK_FAILED);
    reader.End(0);

    // A filter's state cannot be restarted: the stream refuses.
    PassFilter filter;
    reader.AddActiveFilter(&filter);
    ASSERT_TRUE(reader.Begin(0, 0));
    EXPECT_EQ(reader.RestartOn(block, size), 0);
    EXPECT_EQ(reader.GetError(), LcUStream::eREAD_BEGIN_FAILED);
    reader.End(0);
    reader.ClearActiveFilters();
}

} // namespace
