// The zlib filter keeping its block and deflate state from one stream to the
// next: every stream it writes after the first holds the bytes a fresh
// filter of the same settings writes, whatever came before (other sizes,
// strategies, dictionaries, several zlib streams, a thread), and a stream
// that did not end cleanly, or a read, leaves nothing held.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "stream/LcUStreamSink.h"
#include "ZFilterTestSupport.h"
#include "stream/LcUZFilter.h"

namespace
{

using zfiltertest::Bytes;

Bytes Payload(size_t n, unsigned seed)
{
    return zfiltertest::Payload(n, seed, "valve 12 on rack B ");
}

using zfiltertest::LoggingSink;

// One stream through filter: each member written in blocks of the
// filter's size and flushed (the last one left unflushed when unflushed is
// set), then ended. ok is 0 when any call failed.
struct Written
{
    Bytes bytes;
    int ok = 1;
};

Written WriteStream(LcUZFilter *filter, const std::vector<Bytes> &members, int failAfter = -1,
                    int unflushed = 0)
{
    LoggingSink sink(1000, failAfter);
    Written out;
    out.ok = filter->WriteBegin(nullptr);
    filter->SetSink(&sink);
    for (size_t m = 0; m < members.size(); ++m) {
        const Bytes &member = members[m];
        size_t at = 0;
        while (out.ok && at < member.size()) {
            unsigned char *block = nullptr;
            int size = 0;
            out.ok = filter->WriteLock(&block, &size);
            if (!out.ok)
                break;
            const int n = (int)std::min<size_t>((size_t)size, member.size() - at);
            std::copy(member.begin() + (long)at, member.begin() + (long)at + n, block);
            out.ok = filter->WriteProcess(n);
            at += (size_t)n;
        }
        if (!(unflushed && m + 1 == members.size()))
            out.ok = out.ok && filter->WriteFlush();
    }
    filter->SetSink(nullptr);
    out.ok = filter->WriteEnd() && out.ok;
    out.bytes = sink.m_bytes;
    return out;
}

struct Settings
{
    int strategy = LcUZFilter::eDEFAULT_STRATEGY;
    Bytes dictionary;
    int thread = 0;
};

void Apply(LcUZFilter *filter, const Settings &settings)
{
    filter->SetStrategy(settings.strategy);
    if (settings.dictionary.empty())
        filter->ClearDictionary();
    else
        filter->SetDictionary(settings.dictionary.data(), (int)settings.dictionary.size());
    filter->SetWriteThread(settings.thread);
}

// What a fresh filter of the same buffer size, level and settings writes.
Bytes Fresh(int level, const Settings &settings, const std::vector<Bytes> &members)
{
    LcUZFilter filter(4096, level);
    Apply(&filter, settings);
    return WriteStream(&filter, members).bytes;
}

} // namespace

TEST(ZFilterKeptState, EveryStreamWritesWhatAFreshFilterWrites)
{
    const Bytes dictionary = Payload(3000, 99);
    const struct
    {
        const char *name;
        Settings settings;
        std::vector<Bytes> members;
    } streams[] = {
        {"one short stream", {}, {Payload(300, 1)}},
        {"the same bytes again", {}, {Payload(300, 1)}},
        {"several blocks", {}, {Payload(20000, 2)}},
        {"nothing written", {}, {}},
        {"after nothing", {}, {Payload(5000, 3)}},
        {"three zlib streams", {}, {Payload(7000, 4), Payload(10, 5), Payload(9000, 6)}},
        {"huffman only", {LcUZFilter::eHUFFMAN_ONLY, {}, 0}, {Payload(6000, 7)}},
        {"back to the default", {}, {Payload(6000, 7)}},
        {"with a dictionary", {LcUZFilter::eDEFAULT_STRATEGY, dictionary, 0}, {Payload(4000, 8)}},
        {"dictionary taken back", {}, {Payload(4000, 8)}},
        {"on the thread", {LcUZFilter::eRLE, {}, 1}, {Payload(50000, 9), Payload(30000, 10)}},
        {"after the thread", {}, {Payload(50000, 11)}},
        {"an empty zlib stream between", {}, {Payload(100, 12), Bytes(), Payload(100, 13)}},
    };
    for (int level : {1, 6}) {
        LcUZFilter kept(4096, level);
        kept.SetKeepWriteState(1);
        EXPECT_EQ(kept.GetKeepWriteState(), 1);
        EXPECT_FALSE(kept.IsHoldingWriteState());
        for (const auto &s : streams) {
            SCOPED_TRACE(std::string(s.name) + " level " + std::to_string(level));
            Apply(&kept, s.settings);
            const Written written = WriteStream(&kept, s.members);
            EXPECT_EQ(written.ok, 1);
            EXPECT_EQ(written.bytes, Fresh(level, s.settings, s.members));
            EXPECT_TRUE(kept.IsHoldingWriteState());
        }
    }
}

TEST(ZFilterKeptState, AStreamThatDidNotEndCleanlyOrAReadLeavesNothingHeld)
{
    const std::vector<Bytes> member = {Payload(12000, 21)};
    const Bytes expected = Fresh(1, Settings(), member);
    LcUZFilter kept(4096, 1);
    kept.SetKeepWriteState(1);

    // Bytes after the last flush never reached the sink: the end says so.
    Written lost = WriteStream(&kept, {Payload(3000, 22), Payload(2000, 23)}, -1, 1);
    EXPECT_EQ(lost.ok, 0);
    EXPECT_FALSE(kept.IsHoldingWriteState());
    EXPECT_EQ(WriteStream(&kept, member).bytes, expected);
    EXPECT_TRUE(kept.IsHoldingWriteState());

    // The sink refused some of the deflated bytes.
    Written refused = WriteStream(&kept, member, 500);
    EXPECT_EQ(refused.ok, 0);
    EXPECT_FALSE(kept.IsHoldingWriteState());
    EXPECT_EQ(WriteStream(&kept, member).bytes, expected);

    // A read takes the filter over; writing after it starts afresh.
    ASSERT_TRUE(kept.ReadBegin(nullptr));
    EXPECT_FALSE(kept.IsHoldingWriteState());
    kept.ReadEnd();
    const Written after = WriteStream(&kept, member);
    EXPECT_EQ(after.ok, 1);
    EXPECT_EQ(after.bytes, expected);

    // Without the setting nothing is held after a clean end.
    LcUZFilter plain(4096, 1);
    EXPECT_EQ(WriteStream(&plain, member).bytes, expected);
    EXPECT_FALSE(plain.IsHoldingWriteState());
}
