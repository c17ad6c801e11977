// The zlib filter inflating on a thread of its own ahead of the reader: the
// reader gets the blocks, and the failure at the same block, that it gets
// from the filter inflating on the reading thread, for sound data in one
// zlib stream or several, padding, a dictionary, and for data damaged,
// cut short, over the read limit or failed by the next sink at several
// places; the next sink is called only from the reading thread and is left
// where it is left without the thread; and a short read starts no thread.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "ZFilterTestSupport.h"
#include "stream/LcUZFilter.h"

namespace
{

using zfiltertest::Bytes;

// A read-only sink over bytes handing out blocks of `piece` bytes (the
// rest of a block when part of it was processed). It can fail the lock of
// its block `failLock` and refuse the process that completes its block
// `refuseBlock`, and it notes any call from another thread than the one
// that made it.
class ThreadCheckingSink : public LcUStreamSink
{
public:
    ThreadCheckingSink(const Bytes &bytes, int piece, int failLock, int refuseBlock)
        : m_bytes(bytes), m_piece(piece), m_fail_lock(failLock), m_refuse_block(refuseBlock),
          m_owner(std::this_thread::get_id())
    {}

    int WriteLock(unsigned char **, int *) override { return 0; }
    int WriteProcess(int) override { return 0; }
    int ReadLock(const unsigned char **block, int *size) override
    {
        Note();
        const size_t index = m_pos / (size_t)m_piece;
        if ((int)index == m_fail_lock)
            return 0;
        const size_t end = std::min(m_bytes.size(), (index + 1) * (size_t)m_piece);
        m_locked = (int)(end - m_pos);
        *block = m_locked > 0 ? m_bytes.data() + m_pos : nullptr;
        *size = m_locked;
        return 1;
    }
    int ReadProcess(int count) override
    {
        Note();
        if (count < 0 || count > m_locked)
            return 0;
        const size_t blockEnd = (size_t)(m_refuse_block + 1) * (size_t)m_piece;
        if (m_refuse_block >= 0 && m_pos < blockEnd && m_pos + (size_t)count >= blockEnd)
            return 0;
        m_pos += (size_t)count;
        m_locked -= count;
        return 1;
    }

    size_t Position() const { return m_pos; }
    int CallsFromOtherThreads() const { return m_foreign; }

private:
    void Note()
    {
        if (std::this_thread::get_id() != m_owner)
            ++m_foreign;
    }

    const Bytes &m_bytes;
    int m_piece;
    int m_fail_lock;
    int m_refuse_block;
    std::thread::id m_owner;
    size_t m_pos = 0;
    int m_locked = 0;
    int m_foreign = 0;
};

Bytes Compress(const Bytes &plain, const Bytes &dictionary = {})
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 6), Z_OK);
    if (!dictionary.empty()) {
        EXPECT_EQ(deflateSetDictionary(&z, dictionary.data(), (uInt)dictionary.size()), Z_OK);
    }
    Bytes out(deflateBound(&z, (uLong)plain.size()) + 16);
    z.next_in = const_cast<unsigned char *>(plain.data());
    z.avail_in = (uInt)plain.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

struct Read
{
    Bytes bytes;
    // The size of every block handed out, the lock that failed (-1 for
    // none) and whether the data ended.
    std::vector<int> locks;
    int failed_at = -1;
    int ended = 0;
    size_t sink_position = 0;
    int foreign_calls = 0;
    int threaded = 0;
};

struct Settings
{
    Bytes dictionary;
    long long limit = 0;
    int piece = 777;
    int fail_lock = -1;
    int refuse_block = -1;
};

// Reads everything the filter hands out, 1000 bytes at most per process
// (so a block is often taken in two), the thread on or off.
Read ReadAll(const Bytes &data, int thread, const Settings &s)
{
    LcUZFilter filter(4096);
    if (!s.dictionary.empty())
        filter.SetDictionary(s.dictionary.data(), (int)s.dictionary.size());
    filter.SetReadLimit(s.limit);
    filter.SetReadThread(thread);
    ThreadCheckingSink sink(data, s.piece, s.fail_lock, s.refuse_block);
    Read read;
    EXPECT_EQ(filter.ReadBegin(nullptr), 1);
    filter.SetSink(&sink);
    for (int i = 0; i < 100000; ++i) {
        const unsigned char *block = nullptr;
        int size = 0;
        if (!filter.ReadLock(&block, &size)) {
            read.failed_at = (int)read.locks.size();
            break;
        }
        if (filter.IsInflatingOnThread())
            read.threaded = 1;
        if (!block || size == 0) {
            read.ended = 1;
            break;
        }
        read.locks.push_back(size);
        const int n = std::min(size, 1000);
        read.bytes.insert(read.bytes.end(), block, block + n);
        EXPECT_EQ(filter.ReadProcess(n), 1);
    }
    filter.ReadEnd();
    filter.SetSink(nullptr);
    read.sink_position = sink.Position();
    read.foreign_calls = sink.CallsFromOtherThreads();
    return read;
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

TEST(ZFilterReadThread, TheReaderGetsTheBlocksAndFailuresItGetsWithoutTheThread)
{
    const Bytes plain = zfiltertest::Payload(150000, 7, "pipe rack level 3 ");
    const Bytes second = zfiltertest::Payload(4096 * 9, 8, "valve ");
    const Bytes dictionary = zfiltertest::Payload(3000, 9, "pipe rack level 3 ");
    const Bytes one = Compress(plain);
    const Bytes joined = Joined({Compress(plain), Compress(second), Compress(plain)});
    const Bytes padded = Joined({one, Bytes(40, 0)});
    const Bytes withDictionary = Compress(plain, dictionary);
    ASSERT_GT(one.size(), 20000u) << "the input spans many of the sink's blocks";

    auto damaged = [](Bytes bytes, size_t at) {
        bytes[at] ^= 0x41;
        return bytes;
    };
    auto cut = [](const Bytes &bytes, size_t at) { return Bytes(bytes.begin(), bytes.begin() + (long)at); };
    Settings plainSettings;
    Settings dictionarySettings;
    dictionarySettings.dictionary = dictionary;
    Settings otherDictionary;
    otherDictionary.dictionary = second;
    Settings limited;
    limited.limit = 100000;
    Settings wholeInput;
    wholeInput.piece = 1 << 30;
    auto failingLock = [](int block) {
        Settings s;
        s.fail_lock = block;
        return s;
    };
    auto refusing = [](int block) {
        Settings s;
        s.refuse_block = block;
        return s;
    };

    const struct
    {
        std::string what;
        Bytes data;
        Settings settings;
        bool sound;
        // Whether the data go on past the first block (only then does a
        // thread start).
        bool threads;
    } cases[] = {
        {"one zlib stream", one, plainSettings, true, true},
        {"one zlib stream, input whole", one, wholeInput, true, true},
        {"three zlib streams, one ending at a block's end", joined, plainSettings, true, true},
        {"zero padding after the data", padded, plainSettings, true, true},
        {"a preset dictionary", withDictionary, dictionarySettings, true, true},
        {"another dictionary than the one asked for", withDictionary, otherDictionary, false, false},
        {"no dictionary held", withDictionary, plainSettings, false, false},
        {"over the read limit", one, limited, false, true},
        {"damaged in the header", damaged(one, 1), plainSettings, false, false},
        {"damaged a third in", damaged(one, one.size() / 3), plainSettings, false, true},
        {"damaged two thirds in", damaged(one, one.size() * 2 / 3), plainSettings, false, true},
        {"damaged in the checksum", damaged(one, one.size() - 2), plainSettings, false, true},
        {"damaged in the second stream", damaged(joined, one.size() + 30), plainSettings, false, true},
        {"cut a third in", cut(one, one.size() / 3), plainSettings, false, true},
        {"cut at an input block's end", cut(one, 777 * 11), plainSettings, false, true},
        {"cut in the checksum", cut(one, one.size() - 1), plainSettings, false, true},
        {"cut between two streams", cut(joined, one.size()), plainSettings, true, true},
        {"the sink failing its 9th lock", one, failingLock(9), false, true},
        {"the sink failing the lock of the checksum's block", one, failingLock((int)((one.size() - 1) / 777)),
         false, true},
        {"the sink refusing its 5th block", one, refusing(5), false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Read without = ReadAll(c.data, 0, c.settings);
        const Read with = ReadAll(c.data, 1, c.settings);
        EXPECT_EQ(without.threaded, 0);
        EXPECT_EQ(with.threaded, (int)c.threads);
        EXPECT_EQ(with.foreign_calls, 0);
        EXPECT_EQ(with.locks, without.locks);
        EXPECT_EQ(with.failed_at, without.failed_at);
        EXPECT_EQ(with.ended, without.ended);
        EXPECT_TRUE(with.bytes == without.bytes);
        EXPECT_EQ(with.sink_position, without.sink_position);
        EXPECT_EQ(without.ended, c.sound);
        EXPECT_EQ(without.failed_at >= 0, !c.sound);
        if (c.sound) {
            EXPECT_GE(without.locks.size(), 30u);
        }
    }
}

TEST(ZFilterReadThread, AShortReadOrOneStoppedEarlyEndsCleanly)
{
    // Data of one block end in the first fill: no thread.
    const Bytes small = zfiltertest::Payload(3000, 3, "flange ");
    const Read read = ReadAll(Compress(small), 1, Settings());
    EXPECT_EQ(read.threaded, 0);
    EXPECT_EQ(read.ended, 1);
    EXPECT_TRUE(read.bytes == small);

    // A reader that stops after two blocks, with the thread ahead of it or
    // waiting for input, ends the read; the filter reads again after it.
    const Bytes plain = zfiltertest::Payload(400000, 4, "girder ");
    const Bytes data = Compress(plain);
    LcUZFilter filter(4096);
    filter.SetReadThread(1);
    for (int round = 0; round < 3; ++round) {
        ThreadCheckingSink sink(data, 501, -1, -1);
        ASSERT_EQ(filter.ReadBegin(nullptr), 1);
        filter.SetSink(&sink);
        Bytes got;
        for (int i = 0; i < 2 + round * 40; ++i) {
            const unsigned char *block = nullptr;
            int size = 0;
            ASSERT_EQ(filter.ReadLock(&block, &size), 1);
            ASSERT_GT(size, 0);
            got.insert(got.end(), block, block + size);
            ASSERT_EQ(filter.ReadProcess(size), 1);
        }
        EXPECT_TRUE(filter.IsInflatingOnThread());
        EXPECT_TRUE(Bytes(plain.begin(), plain.begin() + (long)got.size()) == got);
        EXPECT_EQ(filter.ReadEnd(), 1);
        EXPECT_FALSE(filter.IsInflatingOnThread());
        EXPECT_EQ(sink.CallsFromOtherThreads(), 0);
        filter.SetSink(nullptr);
    }
}

TEST(ZFilterReadThread, ATypedStreamReadsWhatWasWrittenThroughIt)
{
    // Values of every width across many of the filter's blocks, written by
    // a typed stream and read back through the filter on its thread.
    LcUStreamBuffer buffer;
    LcUZFilter writing(4096);
    {
        LcUWriteStream out(&buffer);
        out.AddActiveFilter(&writing);
        ASSERT_EQ(out.Begin(0, 0), 1);
        for (int i = 0; i < 30000; ++i) {
            out.WriteInt32(i * 7);
            out.WriteDouble(i * 0.25);
        }
        ASSERT_EQ(out.End(), 1);
    }
    LcUStreamBuffer copy;
    copy.SetBuffer(buffer.GetAlignedBuffer(), buffer.GetAlignedSize(), LcUStreamBuffer::eHINT_COPY);
    LcUZFilter reading(4096);
    reading.SetReadThread(1);
    LcUReadStream in(&copy);
    in.AddActiveFilter(&reading);
    ASSERT_EQ(in.Begin(0, 0), 1);
    int wrong = 0;
    for (int i = 0; i < 30000; ++i) {
        wrong += in.ReadInt32() != i * 7;
        wrong += in.ReadDouble() != i * 0.25;
        if (i == 20000) {
            EXPECT_TRUE(reading.IsInflatingOnThread());
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(in.End(1), 1);
}
