// The zlib filter deflating on a thread of its own: the next sink gets the
// bytes, and the calls, that it gets from the filter deflating on the
// writing thread, for every level, strategy, dictionary, block count and
// number of zlib streams, and the thread never starts for a short stream.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "ZFilterTestSupport.h"
#include "stream/LcUZFilter.h"

namespace
{

using zfiltertest::Bytes;

Bytes Payload(size_t n, unsigned seed)
{
    return zfiltertest::Payload(n, seed, "cable tray bay 7 ");
}

using zfiltertest::LoggingSink;

struct Written
{
    Bytes bytes;
    std::string log;
    int ok = 1;
    // Whether the last zlib stream was deflated on the thread.
    int threaded = 0;
};

// The payloads, one zlib stream each, written in blocks of the filter's
// size the way a stream writes them, then ended.
Written WriteMembers(int threaded, int level, int strategy, const Bytes &dictionary,
                     const std::vector<Bytes> &members, int sinkBlock = 1000, int failAfter = -1)
{
    LcUZFilter filter(4096, level);
    filter.SetStrategy(strategy);
    if (!dictionary.empty())
        filter.SetDictionary(dictionary.data(), (int)dictionary.size());
    filter.SetWriteThread(threaded);
    LoggingSink sink(sinkBlock, failAfter);
    Written out;
    out.ok = filter.WriteBegin(nullptr);
    filter.SetSink(&sink);
    for (const Bytes &member : members) {
        size_t at = 0;
        while (out.ok && at < member.size()) {
            unsigned char *block = nullptr;
            int size = 0;
            out.ok = filter.WriteLock(&block, &size);
            if (!out.ok)
                break;
            const int n = (int)std::min<size_t>((size_t)size, member.size() - at);
            std::copy(member.begin() + (long)at, member.begin() + (long)at + n, block);
            out.ok = filter.WriteProcess(n);
            at += (size_t)n;
        }
        out.threaded = filter.IsDeflatingOnThread();
        out.ok = out.ok && filter.WriteFlush();
    }
    filter.SetSink(nullptr);
    out.ok = filter.WriteEnd() && out.ok;
    out.bytes = sink.m_bytes;
    out.log = sink.m_log;
    return out;
}

TEST(ZFilterWriteThread, TheNextSinkGetsTheSameBytesInTheSameCalls)
{
    const Bytes dictionary = Payload(5000, 9);
    struct Case
    {
        int level;
        int strategy;
        int withDictionary;
        std::vector<size_t> members;
    };
    // Sizes around the filter's 4096-byte block: one block, one byte more,
    // many blocks, and several zlib streams, short and long, one after the
    // other in one write.
    const Case cases[] = {
        {-1, LcUZFilter::eDEFAULT_STRATEGY, 0, {4097}},
        {-1, LcUZFilter::eDEFAULT_STRATEGY, 0, {300000}},
        {1, LcUZFilter::eDEFAULT_STRATEGY, 0, {8192, 1, 123457, 4096, 70000}},
        {9, LcUZFilter::eFILTERED, 0, {200001}},
        {6, LcUZFilter::eHUFFMAN_ONLY, 1, {50000, 3, 90000}},
        {6, LcUZFilter::eRLE, 1, {65536}},
        {-1, LcUZFilter::eDEFAULT_STRATEGY, 1, {1, 100000, 0, 40000}},
    };
    unsigned seed = 1;
    for (const Case &c : cases) {
        std::vector<Bytes> members;
        for (size_t size : c.members)
            members.push_back(Payload(size, seed++));
        const Bytes dict = c.withDictionary ? dictionary : Bytes();
        const Written one = WriteMembers(0, c.level, c.strategy, dict, members);
        const Written two = WriteMembers(1, c.level, c.strategy, dict, members);
        ASSERT_TRUE(one.ok);
        ASSERT_TRUE(two.ok);
        EXPECT_EQ(one.threaded, 0);
        EXPECT_EQ(two.threaded, c.members.back() > 4096 ? 1 : 0) << c.members.back();
        EXPECT_EQ(two.bytes, one.bytes) << "level " << c.level << " strategy " << c.strategy;
        EXPECT_EQ(two.log, one.log) << "level " << c.level << " strategy " << c.strategy;
    }
}

TEST(ZFilterWriteThread, ShortStreamsAndLevelZeroStartNoThread)
{
    const std::vector<Bytes> shortMembers = {Payload(4096, 3), Payload(10, 4)};
    Written shortOnes = WriteMembers(1, -1, LcUZFilter::eDEFAULT_STRATEGY, Bytes(), shortMembers);
    EXPECT_TRUE(shortOnes.ok);
    EXPECT_EQ(shortOnes.threaded, 0);
    const std::vector<Bytes> longMember = {Payload(100000, 5)};
    const Written stored = WriteMembers(1, 0, LcUZFilter::eDEFAULT_STRATEGY, Bytes(), longMember);
    const Written storedHere = WriteMembers(0, 0, LcUZFilter::eDEFAULT_STRATEGY, Bytes(), longMember);
    EXPECT_TRUE(stored.ok);
    EXPECT_EQ(stored.threaded, 0);
    EXPECT_EQ(stored.bytes, storedHere.bytes);
}

TEST(ZFilterWriteThread, ATypedStreamWritesTheSameBytesAndReadsThemBack)
{
    const Bytes payload = Payload(250000, 11);
    std::string written[2];
    for (int threaded = 0; threaded < 2; ++threaded) {
        LcUZFilter filter;
        filter.SetWriteThread(threaded);
        LcUStreamBuffer buffer;
        LcUWriteStream writer(&buffer);
        writer.AddActiveFilter(&filter);
        ASSERT_TRUE(writer.Begin(0, 0));
        writer.WriteInt32((int)payload.size());
        writer.WriteNat8Array(payload.data(), (long)payload.size());
        EXPECT_EQ(filter.IsDeflatingOnThread(), threaded);
        ASSERT_TRUE(writer.End());
        EXPECT_EQ(filter.IsDeflatingOnThread(), 0);
        written[threaded].assign(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                                 (size_t)buffer.GetAlignedSize());
    }
    EXPECT_EQ(written[1], written[0]);

    LcUStreamBuffer stored;
    stored.SetBuffer(reinterpret_cast<unsigned char *>(written[1].data()), (int)written[1].size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcUZFilter inflater;
    LcUReadStream reader(&stored);
    reader.AddActiveFilter(&inflater);
    ASSERT_TRUE(reader.Begin(0, 0));
    ASSERT_EQ(reader.ReadInt32(), (int)payload.size());
    Bytes read(payload.size());
    reader.ReadNat8Array(read.data(), (long)read.size());
    EXPECT_TRUE(reader.End(1));
    EXPECT_EQ(read, payload);
}

TEST(ZFilterWriteThread, ASinkFailingWhileBytesAreHandedOnFailsTheWrite)
{
    // The sink refuses once 2000 deflated bytes reached it: the block
    // written then, or the flush, reports it, and the end reports the
    // bytes that never reached the sink.
    const std::vector<Bytes> member = {Payload(400000, 13)};
    const Written failed = WriteMembers(1, -1, LcUZFilter::eDEFAULT_STRATEGY, Bytes(), member, 1000, 2000);
    EXPECT_EQ(failed.ok, 0);
    const Written failedHere =
        WriteMembers(0, -1, LcUZFilter::eDEFAULT_STRATEGY, Bytes(), member, 1000, 2000);
    EXPECT_EQ(failedHere.ok, 0);
}

} // namespace
