// A chunk file writer that lets a chunk's filter work on a thread of its
// own: only a plain chunk written through that one filter is offered it; a
// cipher behind the filter, a multi-chunk, a chunk without filters and a
// writer not told to are written on one thread, and the filter is told
// again once its chunk is written. A chunk that may be written beside the
// later ones is, from container version 6, on a thread of its own while the
// later chunks go into a temporary file: the file holds the bytes of one
// thread, reads back, a failure of either side is reported as one thread
// reports it, and a cancel while that chunk is still written once the later
// ones are done cancels the write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MultiChunkTestUtil.h"
#include "ScopedEnv.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUProgress.h"

namespace
{

// The test filter keeping whether it was offered a thread at each begin of
// writing, and the last offer it was given.
class OfferedXorFilter : public TestXorFilter
{
public:
    void SetWriteThread(int on) override { m_offer = on; }
    int WriteBegin(const LcUWriteStream *stream) override
    {
        m_begins.push_back(m_offer);
        return TestXorFilter::WriteBegin(stream);
    }
    int m_offer = 0;
    std::vector<int> m_begins;
};

enum class Kind
{
    ePLAIN,
    eENCIPHERED,
    eMULTI,
};

struct Case
{
    const char *name;
    Kind kind;
    int threads;
    int offered;
};

TEST(ChunkWriteThreads, OnlyAPlainChunkThroughOneFilterIsOfferedAThread)
{
    const Case cases[] = {
        {"plain chunk", Kind::ePLAIN, 1, 1},
        {"plain chunk, writer not told to", Kind::ePLAIN, 0, 0},
        {"enciphered chunk", Kind::eENCIPHERED, 1, 0},
        {"multi-chunk", Kind::eMULTI, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OfferedXorFilter filter;
        LcUChunkFileBuffer file;
        {
            LcUWriteChunkStream writer(&file);
            writer.SetVersion(LcUChunkStream::eVERSION_6);
            writer.SetWriteThreads(c.threads);
            EXPECT_EQ(writer.GetWriteThreads(), c.threads);
            // A chunk without filters before it: nothing to offer.
            ChunkSpec bare{"bare", MakePayload("bare", 3000), 0, ""};
            new TestWriteChunk(&writer, bare, &filter);
            if (c.kind == Kind::eMULTI) {
                MultiSpec spec;
                spec.filtered = 1;
                spec.streams = MakeStreams(6, 20000);
                new TestMultiWriter(&writer, spec, &filter);
            } else {
                ChunkSpec spec{"plain", MakePayload("plain", 200000), 1,
                               c.kind == Kind::eENCIPHERED ? "a key" : ""};
                new TestWriteChunk(&writer, spec, &filter);
            }
            ASSERT_TRUE(writer.Write(nullptr));
        }
        ASSERT_FALSE(filter.m_begins.empty());
        for (int offered : filter.m_begins)
            EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(filter.m_offer, 0);
    }
}

// A segmented multi-chunk that may be written beside the later chunks,
// keeping the thread it was written on; with fail set it gives up after its
// first sub-streams.
class BesideMulti : public TestMultiWriter
{
public:
    BesideMulti(LcUWriteChunkStream *container, const MultiSpec &spec, TestXorFilter *filter, int fail)
        : TestMultiWriter(container, spec, filter), m_fail(fail)
    {}
    int CanWriteBeside() const override { return 1; }
    int WriteContents(LcUWriteStream *stream) override
    {
        m_thread = std::this_thread::get_id();
        if (!m_fail)
            return TestMultiWriter::WriteContents(stream);
        Begin(0);
        for (int i = 0; i < 3; ++i) {
            LcUWriteStream *sub = OpenStream();
            if (!sub)
                return 0;
            sub->WriteInt32(i);
            CloseStream(sub);
        }
        return 0;
    }
    int m_fail;
    std::thread::id m_thread;
};

// A plain chunk whose contents cannot be written.
class FailingChunk : public LcUWriteChunk
{
public:
    explicit FailingChunk(LcUWriteChunkStream *container) : LcUWriteChunk(container, "failing") {}
    int WriteContents(LcUWriteStream *stream) override
    {
        stream->WriteInt32(7);
        return 0;
    }
};

struct BesideResult
{
    int ok = 0;
    int error = 0;
    // The index of the chunk reported as failed; -1 for none.
    int error_chunk = -1;
    int beside_thread = 0;
};

const MultiSpec &BesideSpec()
{
    static const MultiSpec spec = [] {
        MultiSpec s;
        s.filtered = 1;
        s.segment = 65536;
        s.streams = MakeStreams(40, 9000);
        return s;
    }();
    return spec;
}

// A lead chunk, the chunk that may be written beside, then a plain chunk of
// many blocks through a filter, an enciphered one, a multi-chunk of
// sub-streams measured by the file and, with failLater, a chunk that fails.
// Each chunk has its filter of its own.
BesideResult WriteBesideDoc(LcUChunkFileBuffer *file, int version, int threads, int failBeside, int failLater)
{
    TestXorFilter filters[4];
    LcUWriteChunkStream writer(file);
    writer.SetVersion((LcUChunkStream::Version)version);
    writer.SetWriteThreads(threads);
    new TestWriteChunk(&writer, ChunkSpec{"lead", MakePayload("lead", 500), 0, ""}, &filters[0]);
    BesideMulti *beside = new BesideMulti(&writer, BesideSpec(), &filters[1], failBeside);
    new TestWriteChunk(&writer, ChunkSpec{"plain", MakePayload("plain", 300000), 1, ""}, &filters[2]);
    new TestWriteChunk(&writer, ChunkSpec{"sealed", MakePayload("sealed", 20000), 0, "a key"}, &filters[3]);
    MultiSpec late;
    late.version = version;
    late.streams = MakeStreams(12, 3000);
    new TestMultiWriter(&writer, late, &filters[3]);
    if (failLater)
        new FailingChunk(&writer);
    BesideResult result;
    result.ok = writer.Write(nullptr);
    result.error = writer.GetError();
    for (int i = 0; i < writer.GetNumChunks(); ++i)
        if (writer.GetErrorChunk() == writer.GetChunk(i))
            result.error_chunk = i;
    result.beside_thread = beside->m_thread != std::this_thread::get_id();
    return result;
}

TEST(ChunkWriteThreads, AChunkWrittenBesideTheLaterOnesLeavesTheBytesOfOneThread)
{
    struct Case
    {
        const char *name;
        int version;
        int threads;
        int beside_thread;
        // The scratch folder the later chunks go to; null keeps $TMPDIR.
        const char *tmpdir;
    };
    const std::string missing = "/nonexistent-" + std::to_string(getpid()) + "/scratch";
    const Case cases[] = {
        {"version 6 with threads", 6, 1, 1, nullptr},
        {"version 6, writer not told to", 6, 0, 0, nullptr},
        // Version 5 stores where the later multi-chunk's tables are.
        {"version 5 with threads", 5, 1, 0, nullptr},
        // No scratch file can be made: the chunks are written one after
        // the other, as by one thread.
        {"version 6 with threads, no scratch folder", 6, 1, 0, missing.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcUChunkFileBuffer one;
        ASSERT_EQ(WriteBesideDoc(&one, c.version, 0, 0, 0).ok, 1);
        LcUChunkFileBuffer many;
        BesideResult result;
        {
            // Only the write: the reader below needs a scratch file too.
            std::optional<ScopedEnv> tmpdir;
            if (c.tmpdir)
                tmpdir.emplace("TMPDIR", c.tmpdir);
            result = WriteBesideDoc(&many, c.version, c.threads, 0, 0);
        }
        ASSERT_EQ(result.ok, 1);
        EXPECT_EQ(result.beside_thread, c.beside_thread);
        ASSERT_EQ(many.GetFilePtr(), one.GetFilePtr());
        EXPECT_TRUE(BufferBytes(many, many.GetFilePtr()) == BufferBytes(one, one.GetFilePtr()));

        // The chunk written beside and the first one after it read back.
        TestMultiDocReader reader(&many, BesideSpec());
        ASSERT_EQ(reader.ReadContents(), 1) << reader.GetError();
        ASSERT_EQ(reader.ReadAllChunks(nullptr), 1) << reader.GetError();
        int plain = reader.FindChunk("plain");
        ASSERT_GE(plain, 0);
        EXPECT_TRUE(static_cast<TestReadChunk *>(reader.GetChunk(plain))->m_payload ==
                    MakePayload("plain", 300000));
        ASSERT_NE(reader.Multi(), nullptr);
        EXPECT_TRUE(reader.Multi()->m_read == BesideSpec().streams);
    }
}

TEST(ChunkWriteThreads, AFailureBesideOrAfterIsReportedAsOneThreadReportsIt)
{
    struct Case
    {
        const char *name;
        int fail_beside;
        int fail_later;
        int error_chunk;
    };
    const Case cases[] = {
        {"the chunk written beside fails", 1, 0, 1},
        {"a later chunk fails", 0, 1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int threads : {0, 1}) {
            SCOPED_TRACE(threads);
            LcUChunkFileBuffer file;
            const BesideResult result = WriteBesideDoc(&file, 6, threads, c.fail_beside, c.fail_later);
            EXPECT_EQ(result.ok, 0);
            EXPECT_EQ(result.error, (int)LcUChunkStream::eCHUNK_ERROR);
            EXPECT_EQ(result.error_chunk, c.error_chunk);
        }
    }
}

// The user cancels once the later chunks are written, while the chunk
// beside them still waits; the chunk goes on only once cancelled (or after
// a long wait, should the cancel never be asked for).
struct CancelWhileBeside
{
    std::atomic<int> later_done{0};
    std::atomic<int> cancelled{0};
};

class WaitingBeside : public TestMultiWriter
{
public:
    WaitingBeside(LcUWriteChunkStream *container, TestXorFilter *filter, CancelWhileBeside *state)
        : TestMultiWriter(container, BesideSpec(), filter), m_state(state)
    {}
    int CanWriteBeside() const override { return 1; }
    int WriteContents(LcUWriteStream *stream) override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_state->cancelled.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return TestMultiWriter::WriteContents(stream);
    }

private:
    CancelWhileBeside *m_state;
};

class LastChunk : public TestWriteChunk
{
public:
    LastChunk(LcUWriteChunkStream *container, TestXorFilter *filter, CancelWhileBeside *state)
        : TestWriteChunk(container, ChunkSpec{"last", MakePayload("last", 5000), 1, ""}, filter),
          m_state(state)
    {}
    int EndWrite() override
    {
        int ended = TestWriteChunk::EndWrite();
        m_state->later_done.store(1);
        return ended;
    }

private:
    CancelWhileBeside *m_state;
};

class CancelOnceLaterDone : public LcUProgress
{
public:
    explicit CancelOnceLaterDone(CancelWhileBeside *state) : m_state(state) {}
    int Progress(double) override
    {
        if (!m_state->later_done.load())
            return 1;
        m_state->cancelled.store(1);
        return 0;
    }

private:
    CancelWhileBeside *m_state;
};

TEST(ChunkWriteThreads, ACancelWhileTheChunkBesideIsStillWrittenCancelsTheWrite)
{
    CancelWhileBeside state;
    TestXorFilter filters[2];
    LcUChunkFileBuffer file;
    LcUWriteChunkStream writer(&file);
    writer.SetVersion(LcUChunkStream::eVERSION_6);
    writer.SetWriteThreads(1);
    new WaitingBeside(&writer, &filters[0], &state);
    new LastChunk(&writer, &filters[1], &state);
    CancelOnceLaterDone progress(&state);
    EXPECT_EQ(writer.Write(&progress), 0);
    EXPECT_EQ(writer.GetError(), LcUChunkStream::eCANCELLED);
    EXPECT_EQ(state.cancelled.load(), 1);
}

} // namespace
