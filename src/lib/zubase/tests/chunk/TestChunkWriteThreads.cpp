// A chunk file writer that lets a chunk's filter work on a thread of its
// own: only a plain chunk written through that one filter is offered it; a
// cipher behind the filter, a multi-chunk, a chunk without filters and a
// writer not told to are written on one thread, and the filter is told
// again once its chunk is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MultiChunkTestUtil.h"
#include "chunk/LcUChunkFileBuffer.h"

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

} // namespace
