// Segments encoded on worker threads: the multi-chunk holds the bytes one
// thread writes through the filter chain, for every layout, segment size and
// number of workers; a segment that fails to encode fails the chunk with
// what a failed filter gives, and nothing after it reaches the file.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "MultiChunkTestUtil.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "memory/LcUMemory.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The test filter (every byte xor 0x5A), which also offers to encode a
// segment alone; the encoder counts its runs and fails on a marker.
class SegmentXorFilter : public TestXorFilter
{
public:
    struct Encoder : SegmentEncoder
    {
        Result Encode(const unsigned char *data, std::size_t size,
                      std::vector<unsigned char> *out) const override
        {
            ++calls;
            std::string run(reinterpret_cast<const char *>(data), size);
            if (!fail_on.empty() && run.find(fail_on) != std::string::npos)
                return fail_with;
            out->assign(data, data + size);
            for (unsigned char &b : *out)
                b ^= 0x5A;
            return eENCODED;
        }
        mutable std::atomic<int> calls{0};
        std::string fail_on;
        Result fail_with = eFAILED;
    };

    std::shared_ptr<const SegmentEncoder> MakeSegmentEncoder() const override
    {
        return m_offer ? m_encoder : nullptr;
    }

    std::shared_ptr<Encoder> m_encoder = std::make_shared<Encoder>();
    int m_offer = 1;
};

std::string Contents(LcUChunkFileBuffer &file)
{
    return std::string(reinterpret_cast<const char *>(file.GetSink()), (size_t)file.GetFilePtr());
}

// A plain chunk and the multi-chunk through the filter, its segments
// encoded by workers threads.
int WriteDoc(LcUChunkFile *file, const MultiSpec &spec, int workers, SegmentXorFilter *filter, int *error)
{
    LcUWriteChunkStream writer(file);
    writer.SetVersion((LcUChunkStream::Version)spec.version);
    ChunkSpec plain{"plain", MakePayload("plain", 300), 0, ""};
    new TestWriteChunk(&writer, plain, filter);
    TestMultiWriter *multi = new TestMultiWriter(&writer, spec, filter);
    multi->SetWorkers(workers);
    int ok = writer.Write(nullptr);
    *error = writer.GetError();
    return ok;
}

// Writes the sub-streams as TestMultiWriter does, but each through a stream
// of its own into memory, configured as the chunk's, whose bytes are then
// appended.
class AppendingWriter : public LcUMultiWriteChunk
{
public:
    AppendingWriter(LcUWriteChunkStream *container, const MultiSpec &spec, TestXorFilter *filter)
        : LcUMultiWriteChunk(container, "multi"), m_spec(spec)
    {
        ConfigStream()->AddActiveFilter(filter);
        SetSegmentSize(spec.segment);
    }
    int WriteContents(LcUWriteStream *) override
    {
        if (!Begin((int)m_spec.streams.size()))
            return 0;
        for (size_t i = 0; i < m_spec.streams.size(); ++i) {
            LcUStreamBuffer buffer;
            LcUWriteStream stream(&buffer);
            stream.CopyConfig(*ConfigStream());
            stream.ClearActiveFilters();
            const std::string &s = m_spec.streams[i];
            if (!stream.Begin(0, 0))
                return 0;
            if (!s.empty()) {
                stream.WriteInt32((int)s.size());
                stream.WriteNat8Array((const unsigned char *)s.data(), (long)s.size());
            }
            if (!stream.End())
                return 0;
            m_results.push_back(
                AppendStream(buffer.GetAlignedBuffer(), (std::size_t)buffer.GetAlignedSize()));
            if (m_results.back() != (int)i)
                return 0;
        }
        return End();
    }
    std::vector<int> m_results;

private:
    MultiSpec m_spec;
};

class SegmentWorkers : public ::testing::Test
{
protected:
    void SetUp() override { LcUChunkStream::Initialise(); }
    void TearDown() override { LcUChunkStream::Terminate(); }
};

TEST_F(SegmentWorkers, WorkersWriteTheBytesOfOneThreadAndTheyReadBack)
{
    for (int version = 3; version <= 6; ++version)
        for (std::uint32_t segment : {96u, 1000u, 65536u})
            for (const char *key : {"", "multi-key"}) {
                MultiSpec spec;
                spec.version = version;
                spec.segment = segment;
                spec.filtered = 1;
                spec.key = key;
                spec.streams = MakeStreams(40, 300);
                SCOPED_TRACE("version " + std::to_string(version) + " segment " + std::to_string(segment) +
                             " key " + key);
                SegmentXorFilter serialFilter;
                LcUChunkFileBuffer one;
                int error = -1;
                ASSERT_TRUE(WriteDoc(&one, spec, 1, &serialFilter, &error));
                // One thread never asks for the encoder.
                EXPECT_EQ(serialFilter.m_encoder->calls.load(), 0);
                const std::string expected = Contents(one);

                for (int workers : {2, 7, 32}) {
                    for (int offer : {1, 0}) {
                        SCOPED_TRACE("workers " + std::to_string(workers) + " offer " +
                                     std::to_string(offer));
                        SegmentXorFilter filter;
                        filter.m_offer = offer;
                        LcUChunkFileBuffer file;
                        ASSERT_TRUE(WriteDoc(&file, spec, workers, &filter, &error));
                        EXPECT_EQ(error, LcUChunkStream::eNO_ERROR);
                        EXPECT_TRUE(Contents(file) == expected);

                        file.SetFilePtr(0);
                        TestMultiDocReader reader(&file, spec);
                        ASSERT_TRUE(reader.ReadContents());
                        TestMultiReader *multi = reader.Multi();
                        ASSERT_TRUE(multi->ReadMultiChunkContents());
                        ASSERT_EQ(multi->GetNumStreams(), (int)spec.streams.size());
                        for (int i = 0; i < multi->GetNumStreams(); ++i) {
                            std::string read;
                            EXPECT_TRUE(multi->ReadSub(i, &read)) << i;
                            EXPECT_EQ(read, spec.streams[(size_t)i]) << i;
                        }
                        // Without a key the chain is the one filter: every
                        // segment went through the encoder, once. A key adds
                        // the cipher to the chain, which one thread runs.
                        const int expectedCalls = offer && !*key ? multi->GetNumSegments() : 0;
                        EXPECT_EQ(filter.m_encoder->calls.load(), expectedCalls);
                        // 65,536 bytes hold the chunk in one segment, encoded
                        // on the writing thread; the others cut it in many.
                        EXPECT_EQ(multi->GetNumSegments() > 1, segment < 65536u);
                    }
                }
            }
}

TEST_F(SegmentWorkers, ASegmentThatFailsToEncodeFailsTheChunk)
{
    MultiSpec spec;
    spec.version = 6;
    spec.segment = 256;
    spec.filtered = 1;
    spec.streams = MakeStreams(30, 200);
    // Sub-stream 20 holds a run no other holds; the segments after it are
    // many more than the workers keep in flight.
    spec.streams[20] = std::string(3000, '#');
    struct Case
    {
        int workers;
        SegmentXorFilter::SegmentEncoder::Result result;
        int memoryFailures;
    };
    for (const Case &c : {Case{4, SegmentXorFilter::SegmentEncoder::eFAILED, 0},
                          Case{4, SegmentXorFilter::SegmentEncoder::eOUT_OF_MEMORY, 1},
                          Case{64, SegmentXorFilter::SegmentEncoder::eFAILED, 0}}) {
        SCOPED_TRACE("workers " + std::to_string(c.workers) + " result " + std::to_string((int)c.result));
        SegmentXorFilter filter;
        filter.m_encoder->fail_on = "################";
        filter.m_encoder->fail_with = c.result;
        const std::uint64_t failuresBefore = LcUMemory::GetFailedAllocations();
        LcUChunkFileBuffer file;
        int error = -1;
        EXPECT_FALSE(WriteDoc(&file, spec, c.workers, &filter, &error));
        EXPECT_EQ(error, LcUChunkStream::eCHUNK_ERROR);
        EXPECT_EQ(LcUMemory::GetFailedAllocations() - failuresBefore, (std::uint64_t)c.memoryFailures);
        // Nothing of the failed segment or of any after it was written: the
        // file ends before the marker's sub-stream.
        const std::string bytes = Contents(file);
        std::string xored(16, (char)('#' ^ 0x5A));
        EXPECT_EQ(bytes.find(xored), std::string::npos);
    }
}

TEST_F(SegmentWorkers, AppendedSubStreamsAreTheSubStreamsTheChunkWouldWrite)
{
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        MultiSpec spec;
        spec.version = 6;
        spec.segment = 200;
        spec.filtered = 1;
        spec.streams = MakeStreams(25, 90);
        SegmentXorFilter plainFilter;
        LcUChunkFileBuffer plain;
        int error = -1;
        ASSERT_TRUE(WriteDoc(&plain, spec, workers, &plainFilter, &error));

        SegmentXorFilter filter;
        LcUChunkFileBuffer appended;
        LcUWriteChunkStream writer(&appended);
        writer.SetVersion((LcUChunkStream::Version)spec.version);
        ChunkSpec first{"plain", MakePayload("plain", 300), 0, ""};
        new TestWriteChunk(&writer, first, &filter);
        AppendingWriter *multi = new AppendingWriter(&writer, spec, &filter);
        multi->SetWorkers(workers);
        ASSERT_TRUE(writer.Write(nullptr));
        EXPECT_EQ(multi->m_results.size(), spec.streams.size());
        EXPECT_TRUE(Contents(appended) == Contents(plain));
    }
}

TEST_F(SegmentWorkers, AChunkWithoutSegmentsRefusesAppendedSubStreams)
{
    MultiSpec spec;
    spec.version = 6;
    spec.segment = 0;
    spec.streams = MakeStreams(3, 40);
    SegmentXorFilter filter;
    LcUChunkFileBuffer file;
    LcUWriteChunkStream writer(&file);
    writer.SetVersion((LcUChunkStream::Version)spec.version);
    AppendingWriter *multi = new AppendingWriter(&writer, spec, &filter);
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_EQ(writer.GetError(), LcUChunkStream::eCHUNK_ERROR);
    EXPECT_EQ(multi->m_results, std::vector<int>{-1});
    EXPECT_FALSE(multi->CanAppendStreams());
}

} // namespace
