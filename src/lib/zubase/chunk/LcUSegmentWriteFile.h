// LcUSegmentWriteFile: the file a segmented multi-chunk's sub-streams write
// into. It takes their unfiltered bytes, feeds them to one filter chain for
// the whole chunk that ends in the container, and flushes that chain after
// every segment-size logical bytes, recording each segment's physical size,
// so that every segment decodes alone from its physical start.
//
// Its position is the logical byte count; it cannot seek or be read.
//
// With more than one worker and a chain of one filter that can encode a
// segment alone (LcUStreamFilter::MakeSegmentEncoder), the segments are
// encoded on worker threads instead, a few ahead of the one being written,
// and written in order through the same sink calls: the bytes in the file
// are the same as one thread's. Only the writing thread touches the chain,
// the sinks and the file.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "chunk/LcUChunkFile.h"
#include "chunk/LcUChunkFileSink.h"
#include "container/LcUInt32Vector.h"
#include "stream/LcUStreamFilter.h"

class LcUChunkStream;
class LcUWorkerPool;
class LcUStreamSink;
class LcUWriteStream;

class LcUSegmentWriteFile : public LcUChunkFile
{
public:
    // stream: the chunk's stream, whose sink leads to the container; file:
    // the container's real file.
    LcUSegmentWriteFile(LcUChunkStream *container, LcUWriteStream *stream, LcUChunkFile *file,
                        std::uint32_t segmentSize);
    ~LcUSegmentWriteFile() override;
    LcUSegmentWriteFile(const LcUSegmentWriteFile &) = delete;
    LcUSegmentWriteFile &operator=(const LcUSegmentWriteFile &) = delete;

    // How many threads may encode segments; 1 (the default) encodes them on
    // the writing thread through the chain. Set before Start.
    void SetWorkers(int workers) { m_workers = workers < 1 ? 1 : workers; }
    int GetWorkers() const { return m_workers; }
    // Whether Start chose to encode on workers.
    int IsParallel() const { return m_parallel; }

    // Begins the container sink and the stream's filters, links them, and
    // makes the stream write into this file's sink with no filters of its
    // own. 0 on failure (the stream is left as it was).
    int Start();
    // Passes a partly filled block on, flushes, records a partial last
    // segment, ends the chain and gives the filters and the container sink
    // back to the stream. 0 when anything failed (the stream is restored).
    int Finish();

    std::uint64_t GetFilePtr() override { return m_logical; }
    int SetFilePtr(std::uint64_t) override { return 0; }
    int Write(const std::uint8_t *data, std::uint32_t len) override;
    std::uint32_t Read(std::uint8_t *, std::uint32_t) override { return 0; }

    // Physical size of each finished segment.
    const LcUInt32Vector &GetSegmentSizes() const { return m_sizes; }
    int GetNumSegments() const { return m_sizes.Size(); }

private:
    struct Job;

    int PassBlock();
    int EndSegment();
    // Parallel encoding: the segment gathered so far goes to the workers
    // (or is encoded here when it is the only one); finished segments at
    // the head of the queue are written.
    int SubmitSegment(int last);
    int WriteFinished(int wait);
    int WriteEncoded(Job &job);
    // Stops the workers; segments not written are dropped.
    void StopWorkers();

    LcUChunkFileSink m_sink;
    LcUChunkStream *m_container;
    LcUWriteStream *m_stream;
    LcUChunkFile *m_file;
    std::uint32_t m_segment_size;
    LcUStreamSink *m_end_sink = nullptr;
    LcUStreamSink *m_head = nullptr;
    LcUStreamFilter **m_filters = nullptr;
    int m_num_filters = 0;
    int m_started = 0;
    unsigned char *m_block = nullptr;
    int m_block_size = 0;
    int m_block_free = 0;
    std::uint32_t m_segment_free = 0;
    std::uint64_t m_logical = 0;
    std::uint64_t m_segment_start = 0;
    LcUInt32Vector m_sizes;

    int m_workers = 1;
    int m_parallel = 0;
    int m_failed = 0;
    std::shared_ptr<const LcUStreamFilter::SegmentEncoder> m_encoder;
    std::vector<unsigned char> m_gathered;
    // Segments handed to the workers, in file order.
    std::deque<std::shared_ptr<Job>> m_in_flight;
    std::unique_ptr<LcUWorkerPool> m_pool;
};
