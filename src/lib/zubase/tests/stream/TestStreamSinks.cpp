// Sinks: block sink padding, memory buffers, block chains and block stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "StreamTestUtil.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBlockSink.h"
#include "stream/LcUStreamBlockStore.h"
#include "stream/LcUStreamBuffer.h"

namespace
{

// These tests drive the sinks beneath the streams, both directly and through LcUWriteStream and
// LcUReadStream. Two small block devices stand in for real ones: one keeps the blocks it is given,
// the other serves bytes from memory and can cut chosen reads short. WriteScripted and
// ReadScripted form a pair that must handle the same values in the same order, and the direct read
// test compares the records they lead to. The remaining tests check memory buffers, then block
// stores and the chains of blocks they hold.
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
        // The bytes are copied, so the record stays valid whatever the sink does with its block
        // afterwards. Each call adds one entry of exactly the size passed, which lets a test see
        // both the number of writes and any padding.
        m_writes.emplace_back(data, data + size);
        return 1;
    }
    int ReadBlock(unsigned char *, int *size) override
    {
        *size = 0;
        return 1;
    }
};

// A block device reading from memory whose reads can come back short where
// a script says (read number -> bytes), and that offers direct reads only
// when asked to, so the same device serves as its own reference.
class ScriptedReadSink : public LcUStreamBlockSink
{
public:
    // Blocks of 64 bytes are small against the arrays in the script, so each array spans several
    // of them.
    ScriptedReadSink(const std::string &bytes, std::map<int, int> shortReads, int direct)
        : LcUStreamBlockSink(64, 0), m_bytes(bytes), m_short_reads(std::move(shortReads)), m_direct(direct)
    {}
    // A size of 0 switches direct reads off, and nothing else about the device changes.
    int GetDirectReadSize() const override { return m_direct ? LcUStreamBlockSink::GetDirectReadSize() : 0; }
    int ReadDirect(unsigned char *data, int size, int *count) override
    {
        int ok = LcUStreamBlockSink::ReadDirect(data, size, count);
        // The count is added whatever the result, so it includes bytes delivered by a call that
        // then failed.
        m_direct_bytes += *count;
        return ok;
    }
    long m_direct_bytes = 0;

protected:
    // This device is only read from, so a write fails.
    int WriteBlock(const unsigned char *, int) override { return 0; }
    // Hands out the smallest of a block, the bytes left and the scripted limit. With {3, 16} the
    // fourth call gives at most 16 bytes instead of 64, and the position moves by what was given,
    // so the fifth call continues there and no byte is lost. Success with size 0 means the end of
    // the data.
    int ReadBlock(unsigned char *data, int *size) override
    {
        int n = (int)std::min<size_t>((size_t)GetBlockSize(), m_bytes.size() - m_pos);
        // Calls are counted from 0 whether or not the script names them. This is the one place
        // where the bytes are handed out, so direct and block reads both follow the same script.
        auto found = m_short_reads.find(m_reads++);
        if (found != m_short_reads.end())
            n = std::min(n, found->second);
        std::memcpy(data, m_bytes.data() + m_pos, (size_t)n);
        m_pos += (size_t)n;
        *size = n;
        return 1;
    }

private:
    std::string m_bytes;
    size_t m_pos = 0;
    int m_reads = 0;
    std::map<int, int> m_short_reads;
    int m_direct;
};

// Everything a reader of the scripted stream saw: each value's bytes in order,
// the error id and the result of End(1).
struct ReadRecord
{
    std::vector<unsigned char> seen;
    int error = 0;
    int ended = 0;
    bool operator==(const ReadRecord &) const = default;
};

// Keeps the raw bytes of the values, so comparing two records is exact to the bit, for doubles
// too. T must be a type that can be copied as plain bytes.
template <typename T>
void Record(std::vector<unsigned char> *seen, const T *values, long count)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(values);
    seen->insert(seen->end(), p, p + count * (long)sizeof(T));
}

void WriteScripted(LcUWriteStream &w)
{
    std::vector<unsigned char> n8(1000);
    std::vector<short> i16(300);
    std::vector<std::uint64_t> n64(100);
    std::vector<double> d(77);
    // The patterns vary so that shifted or repeated data shows up. They wrap where the type is
    // narrow: for i = 7 the byte is 260 - 256 = 4, and for i = 33 the short is 33036 - 65536 =
    // -32500. In the 64-bit values all eight bytes equal i + 1.
    for (size_t i = 0; i < n8.size(); ++i)
        n8[i] = (unsigned char)(i * 37 + 1);
    for (size_t i = 0; i < i16.size(); ++i)
        i16[i] = (short)(i * 1001 + 3);
    for (size_t i = 0; i < n64.size(); ++i)
        n64[i] = 0x0101010101010101ull * (i + 1);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = (double)i / 3.0 + 1.0;
    // A long array first: with a configuration line it starts in the
    // device's first block, right after the line.
    w.WriteNat8Array(n8.data(), (long)n8.size());
    w.WriteInt32(7);
    w.WriteInt32(8);
    w.WriteInt16Array(i16.data(), (long)i16.size());
    // A single byte between the arrays: counting the values alone, 1000 + 4 + 4 + 600 + 1 = 1609
    // bytes come before the 64-bit array, which is not a multiple of its element size.
    w.WriteNat8(9);
    w.WriteNat64Array(n64.data(), (long)n64.size());
    w.WriteDoubleArray(d.data(), (long)d.size());
    w.WriteNat8Array(n8.data(), 500);
    w.WriteInt32(10);
}

// Reads back what WriteScripted wrote, in the same order. The reads are not checked one by one:
// after an error the rest still runs, and since the arrays start out zeroed, what a failed read
// leaves in them is compared too. If Begin fails, only the error is filled in and directBytes is
// left untouched.
ReadRecord ReadScripted(const std::string &bytes, const StreamMode &mode, int readConfig,
                        const std::map<int, int> &shortReads, int direct, long *directBytes = nullptr)
{
    ScriptedReadSink sink(bytes, shortReads, direct);
    LcUReadStream r(&sink);
    ApplyMode(r, mode);
    ReadRecord record;
    if (!r.Begin(readConfig, 0)) {
        record.error = r.GetError();
        return record;
    }
    std::vector<unsigned char> &seen = record.seen;
    std::vector<unsigned char> n8(1000);
    r.ReadNat8Array(n8.data(), (long)n8.size());
    Record(&seen, n8.data(), (long)n8.size());
    int v = r.ReadInt32();
    Record(&seen, &v, 1);
    v = r.ReadInt32();
    Record(&seen, &v, 1);
    std::vector<short> i16(300);
    r.ReadInt16Array(i16.data(), (long)i16.size());
    Record(&seen, i16.data(), (long)i16.size());
    unsigned char b = r.ReadNat8();
    Record(&seen, &b, 1);
    std::vector<std::uint64_t> n64(100);
    r.ReadNat64Array(n64.data(), (long)n64.size());
    Record(&seen, n64.data(), (long)n64.size());
    std::vector<double> d(77);
    r.ReadDoubleArray(d.data(), (long)d.size());
    Record(&seen, d.data(), (long)d.size());
    // The last byte array is taken through the callback instead. It appends each piece it is
    // handed, so the record does not depend on how the 500 bytes are divided up.
    r.ReadNat8ArrayInPlace(
        500,
        [](const unsigned char *bytes, long size, void *to) {
            static_cast<std::vector<unsigned char> *>(to)->insert(
                static_cast<std::vector<unsigned char> *>(to)->end(), bytes, bytes + size);
        },
        &seen);
    v = r.ReadInt32();
    Record(&seen, &v, 1);
    // End comes before GetError, so an error that only End finds is in the record as well.
    record.ended = r.End(1);
    record.error = r.GetError();
    if (directBytes)
        *directBytes = sink.m_direct_bytes;
    return record;
}

// Long arrays go from a block device straight into the caller's arrays; that
// must not change a single value, error or end, whatever the device's short
// reads and wherever the configuration line leaves the device's own block:
// the same device with direct reads turned off is the reference.
TEST_F(StreamSinks, DirectReadsSeeWhatBlockReadsSee)
{
    const std::map<int, int> kScripts[] = {
        {},                // whole blocks to the end
        {{0, 40}},         // a short first block
        {{3, 16}},         // a short block on a value boundary
        {{4, 10}},         // a short block that cuts a value
        {{6, 0}},          // the device ends early
        {{2, 63}, {9, 5}}, // two odd short blocks
    };
    for (const StreamMode &mode : {StreamMode{0, 0, 1}, StreamMode{0, 1, 1}}) {
        for (int config : {0, 1}) {
            std::string bytes = WriteBytes(mode, config, WriteScripted);
            // This run, with whole blocks and no direct reads, has to be free of errors; otherwise
            // the comparisons below could agree on a broken stream.
            ReadRecord written = ReadScripted(bytes, mode, config, {}, 0);
            ASSERT_EQ(written.error, 0);
            for (size_t s = 0; s < std::size(kScripts); ++s) {
                SCOPED_TRACE(testing::Message()
                             << "debug " << mode.debug << " config " << config << " script " << s);
                long directBytes = 0;
                ReadRecord reference = ReadScripted(bytes, mode, config, kScripts[s], 0);
                ReadRecord direct = ReadScripted(bytes, mode, config, kScripts[s], 1, &directBytes);
                EXPECT_EQ(direct.error, reference.error);
                EXPECT_EQ(direct.ended, reference.ended);
                EXPECT_TRUE(direct.seen == reference.seen);
                if (s == 0) {
                    EXPECT_TRUE(direct.seen == written.seen);
                    // The arrays are long enough to be read directly.
                    EXPECT_GT(directBytes, 1000);
                }
            }
        }
    }
}

TEST_F(StreamSinks, BlockSinkPadsOnlyWhenStrict)
{
    for (int strict : {1, 0}) {
        RecordingSink sink(4096, strict);
        ASSERT_TRUE(sink.WriteBegin(nullptr));
        unsigned char *block = nullptr;
        int size = 0;
        ASSERT_TRUE(sink.WriteLock(&block, &size));
        ASSERT_EQ(size, 4096);
        // Only the first 10 bytes are set, so the zeros expected after them in the strict case
        // must come from the sink.
        std::memset(block, 0xAB, 10);
        ASSERT_TRUE(sink.WriteProcess(10));
        // More than the 4096 bytes of the block cannot be accepted. The refusal must leave the
        // sink usable: WriteEnd still succeeds and exactly one block is written, of 4096 bytes
        // when strict and of 10 otherwise.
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
    // The array is aligned to 8, so this address is certain to lie 4 bytes past a boundary.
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
    // In place, reading starts at the next 8-byte boundary. From memory + 4 that skips 4 bytes,
    // which leaves 16 - 4 = 12.
    EXPECT_EQ(block, memory + 8);
    EXPECT_EQ(size, 12);

    // Aligned data with the default hint is used where it is.
    LcUStreamBuffer aligned;
    aligned.SetBuffer(memory, 16, LcUStreamBuffer::eHINT_DEFAULT);
    EXPECT_EQ(aligned.GetBuffer(), memory);
    // Hint 2 on a piece too short to reach a boundary reads nothing.
    LcUStreamBuffer tiny;
    // The next boundary is memory + 8, 7 bytes on, but there are only 3. ReadLock still succeeds
    // and reports size 0.
    tiny.SetBuffer(memory + 1, 3, LcUStreamBuffer::eHINT_IN_PLACE);
    ASSERT_TRUE(tiny.ReadBegin(nullptr));
    ASSERT_TRUE(tiny.ReadLock(&block, &size));
    EXPECT_EQ(size, 0);
}

TEST_F(StreamSinks, ManagedBufferGrowsAndKeepsDataContiguous)
{
    std::vector<int> values(40000);
    // The cast keeps the low 32 bits, which scatters the values, so a part of the data lost or
    // misplaced while the buffer grows would not go unnoticed.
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
    // One byte more than the memory holds. The write call returns nothing to check, so the failure
    // is seen through End and GetError.
    writer.WriteNat8Array(bytes, 17);
    EXPECT_FALSE(writer.End());
    EXPECT_EQ(writer.GetError(), LcUStream::eWRITE_LOCK_FAILED);
}

// Fills a block buffer with n bytes through its sink interface.
void FillBlockBuffer(LcUStreamBlockBuffer &buffer, int n)
{
    LcUWriteStream writer(&buffer);
    // A failed assertion in a helper leaves only the helper, not the test that called it; the
    // test's own check of GetBufferUsed then shows a short buffer.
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
        // The chain holds full blocks only. The tail is not part of it, so 96 bytes give a count
        // of 0.
        for (LcUStreamBlock *b = store.GetHead(); b; b = b->GetNext())
            ++blocks;
        EXPECT_EQ(blocks, c.blocks) << c.bytes;
        EXPECT_EQ(store.GetTailLength(), c.tail) << c.bytes;
        EXPECT_EQ(store.IsEmpty(), c.bytes == 0);

        // Reading through a block buffer gives back exactly the bytes.
        LcUStreamBlockBuffer reading;
        // Each BeginReadBuffer is matched by an EndReadBuffer on the same store and buffer, once
        // the reading is over.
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
        EXPECT_TRUE(ReadBytes(bytes, {0, 0, 1}, 0,
                              [&](LcUReadStream &r) { EXPECT_TRUE(restored.ReadContents(&r)); }));
        // The copy is made from the restored store, so the one comparison with the original below
        // covers both persisting and copying.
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
        // The contents start with the block count and the tail length. A tail of 4064 would be a
        // full block, so it must be below that, and neither number may be negative. The huge count
        // is a legal number and fails only because no blocks follow it.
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
        ReadBytes(
            bytes, {0, 0, 1}, 0, [&](LcUReadStream &r) { EXPECT_FALSE(store.ReadContents(&r)); }, &error);
        EXPECT_EQ(error, c.error) << c.blocks << " " << c.tail;
        // A failed read must not leave the rejected length in the store.
        EXPECT_EQ(store.GetTailLength(), 0);
    }
}

TEST_F(StreamSinks, BlockChainsFreeAndCopySafely)
{
    // A block owns its successor, so deleting the head frees all 10001 blocks, and tail must not
    // be used afterwards. The chain is long so that a destructor calling itself once per block
    // would need as many nested calls.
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
