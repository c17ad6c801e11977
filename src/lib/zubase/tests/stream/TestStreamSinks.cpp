// Sinks: block sink padding, memory buffers, block chains and block stores.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "StreamTestUtil.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBlockSink.h"
#include "stream/LcUStreamBlockStore.h"
#include "stream/LcUStreamBuffer.h"

namespace {

class StreamSinks : public ::testing::Test
{
protected:
    void SetUp() override { LcUStream::Initialise(); }
    void TearDown() override { LcUStream::Terminate(); }
};

// A block device that records what is written to it.
class RecordingSink : public LcUStreamBlockSink
{
public:
    RecordingSink(int size, int strict) : LcUStreamBlockSink(size, strict) {}
    std::vector<std::vector<unsigned char>> m_writes;

protected:
    int WriteBlock(const unsigned char *data, int size) override
    {
        m_writes.emplace_back(data, data + size);
        return 1;
    }
    int ReadBlock(unsigned char *, int *size) override
    {
        *size = 0;
        return 1;
    }
};

TEST_F(StreamSinks, BlockSinkPadsOnlyWhenStrict)
{
    for (int strict : {1, 0}) {
        RecordingSink sink(4096, strict);
        ASSERT_TRUE(sink.WriteBegin(nullptr));
        unsigned char *block = nullptr;
        int size = 0;
        ASSERT_TRUE(sink.WriteLock(&block, &size));
        ASSERT_EQ(size, 4096);
        std::memset(block, 0xAB, 10);
        ASSERT_TRUE(sink.WriteProcess(10));
        EXPECT_FALSE(sink.WriteProcess(5000));
        ASSERT_TRUE(sink.WriteEnd());
        ASSERT_EQ(sink.m_writes.size(), 1u);
        const std::vector<unsigned char> &written = sink.m_writes[0];
        ASSERT_EQ(written.size(), strict ? 4096u : 10u);
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(written[i], i < 10 ? 0xAB : 0) << i;
    }
}

TEST_F(StreamSinks, BufferCopiesMisalignedDataUnlessToldToUseItInPlace)
{
    alignas(8) unsigned char memory[64];
    for (int i = 0; i < 64; ++i)
        memory[i] = (unsigned char)i;
    unsigned char *odd = memory + 4;

    LcUStreamBuffer copied;
    copied.SetBuffer(odd, 16, LcUStreamBuffer::eHINT_DEFAULT);
    EXPECT_TRUE(copied.IsManagedBuffer());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copied.GetAlignedBuffer()) % 8, 0u);
    EXPECT_EQ(std::memcmp(copied.GetAlignedBuffer(), odd, 16), 0);

    LcUStreamBuffer inPlace;
    inPlace.SetBuffer(odd, 16, LcUStreamBuffer::eHINT_IN_PLACE);
    EXPECT_FALSE(inPlace.IsManagedBuffer());
    ASSERT_TRUE(inPlace.ReadBegin(nullptr));
    const unsigned char *block = nullptr;
    int size = 0;
    ASSERT_TRUE(inPlace.ReadLock(&block, &size));
    EXPECT_EQ(block, memory + 8);
    EXPECT_EQ(size, 12);

    // Aligned data with the default hint is used where it is.
    LcUStreamBuffer aligned;
    aligned.SetBuffer(memory, 16, LcUStreamBuffer::eHINT_DEFAULT);
    EXPECT_EQ(aligned.GetBuffer(), memory);
    // Hint 2 on a piece too short to reach a boundary reads nothing.
    LcUStreamBuffer tiny;
    tiny.SetBuffer(memory + 1, 3, LcUStreamBuffer::eHINT_IN_PLACE);
    ASSERT_TRUE(tiny.ReadBegin(nullptr));
    ASSERT_TRUE(tiny.ReadLock(&block, &size));
    EXPECT_EQ(size, 0);
}

TEST_F(StreamSinks, ManagedBufferGrowsAndKeepsDataContiguous)
{
    std::vector<int> values(40000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (int)(i * 2654435761u);
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    ASSERT_TRUE(writer.Begin(0, 0));
    writer.WriteInt32Array(values.data(), (long)values.size());
    ASSERT_TRUE(writer.End());
    EXPECT_EQ(buffer.GetAlignedSize(), 160000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.GetAlignedBuffer()) % 8, 0u);
    EXPECT_EQ(std::memcmp(buffer.GetAlignedBuffer(), values.data(), 160000), 0);
}

TEST_F(StreamSinks, UnmanagedBufferRefusesToGrow)
{
    alignas(8) unsigned char memory[16];
    LcUStreamBuffer buffer;
    buffer.SetBuffer(memory, 16, LcUStreamBuffer::eHINT_IN_PLACE);
    LcUWriteStream writer(&buffer);
    ASSERT_TRUE(writer.Begin(0, 0));
    unsigned char bytes[17] = {};
    writer.WriteNat8Array(bytes, 17);
    EXPECT_FALSE(writer.End());
    EXPECT_EQ(writer.GetError(), LcUStream::eWRITE_LOCK_FAILED);
}

// Fills a block buffer with n bytes through its sink interface.
void FillBlockBuffer(LcUStreamBlockBuffer &buffer, int n)
{
    LcUWriteStream writer(&buffer);
    ASSERT_TRUE(writer.Begin(0, 0));
    std::vector<unsigned char> bytes((size_t)n);
    for (int i = 0; i < n; ++i)
        bytes[(size_t)i] = (unsigned char)(i * 7);
    writer.WriteNat8Array(bytes.data(), n);
    ASSERT_TRUE(writer.End());
}

TEST_F(StreamSinks, BlockStoreKeepsFullBlocksAndExactTail)
{
    struct Case
    {
        int bytes, blocks, tail;
    } cases[] = {{4064, 1, 0}, {5000, 1, 936}, {0, 0, 0}, {8128, 2, 0}, {96, 0, 96}};
    for (const Case &c : cases) {
        LcUStreamBlockBuffer buffer;
        FillBlockBuffer(buffer, c.bytes);
        EXPECT_EQ(buffer.GetBufferUsed(), c.bytes);
        LcUStreamBlockStore store;
        store.ClaimBuffer(&buffer);
        int blocks = 0;
        for (LcUStreamBlock *b = store.GetHead(); b; b = b->GetNext())
            ++blocks;
        EXPECT_EQ(blocks, c.blocks) << c.bytes;
        EXPECT_EQ(store.GetTailLength(), c.tail) << c.bytes;
        EXPECT_EQ(store.IsEmpty(), c.bytes == 0);

        // Reading through a block buffer gives back exactly the bytes.
        LcUStreamBlockBuffer reading;
        store.BeginReadBuffer(&reading);
        EXPECT_EQ(reading.GetBufferUsed(), c.bytes);
        LcUReadStream reader(&reading);
        ASSERT_TRUE(reader.Begin(0, 0));
        std::vector<unsigned char> back((size_t)c.bytes);
        reader.ReadNat8Array(back.data(), c.bytes);
        EXPECT_TRUE(reader.End(1));
        for (int i = 0; i < c.bytes; ++i)
            ASSERT_EQ(back[(size_t)i], (unsigned char)(i * 7));
        store.EndReadBuffer(&reading);

        // Persisted and restored, and copied, the store keeps its shape.
        LcUStreamBlockStore restored;
        std::string bytes = WriteBytes({0, 0, 1}, 0, [&](LcUWriteStream &w) { store.WriteContents(&w); });
        EXPECT_TRUE(ReadBytes(bytes, {0, 0, 1}, 0, [&](LcUReadStream &r) { EXPECT_TRUE(restored.ReadContents(&r)); }));
        LcUStreamBlockStore copy(restored);
        EXPECT_EQ(copy.GetTailLength(), c.tail);
        LcUStreamBlockBuffer a, b;
        store.BeginReadBuffer(&a);
        copy.BeginReadBuffer(&b);
        EXPECT_TRUE(a.EqualData(b));
        store.EndReadBuffer(&a);
        copy.EndReadBuffer(&b);
    }
}

TEST_F(StreamSinks, BlockStoreRejectsBadLengthsAndHugeCounts)
{
    struct Case
    {
        int blocks, tail;
        int error;
    } cases[] = {{0, 4064, LcUStream::ePARSE_ERROR},
                 {0, -1, LcUStream::ePARSE_ERROR},
                 {-5, 0, LcUStream::ePARSE_ERROR},
                 {0x7fffffff, 0, LcUStream::eEND_OF_DATA}};
    for (const Case &c : cases) {
        std::string bytes = WriteBytes({0, 0, 1}, 0, [&](LcUWriteStream &w) {
            w.WriteInt32(c.blocks);
            w.WriteInt32(c.tail);
        });
        int error = 0;
        LcUStreamBlockStore store;
        ReadBytes(bytes, {0, 0, 1}, 0, [&](LcUReadStream &r) { EXPECT_FALSE(store.ReadContents(&r)); }, &error);
        EXPECT_EQ(error, c.error) << c.blocks << " " << c.tail;
        EXPECT_EQ(store.GetTailLength(), 0);
    }
}

TEST_F(StreamSinks, BlockChainsFreeAndCopySafely)
{
    LcUStreamBlock *head = new LcUStreamBlock(nullptr);
    LcUStreamBlock *tail = head;
    for (int i = 0; i < 10000; ++i) {
        LcUStreamBlock *next = new LcUStreamBlock(nullptr);
        tail->SetNext(next);
        tail = next;
    }
    delete head;

    // Assigning a block copies its data, never its successor.
    LcUStreamBlock a(new LcUStreamBlock(nullptr)), b(nullptr);
    a.EditData()[0] = 42;
    b = a;
    EXPECT_EQ(b.GetData()[0], 42);
    EXPECT_EQ(b.GetNext(), nullptr);
    EXPECT_EQ(b.GetData(), b.EditData());
}

} // namespace
