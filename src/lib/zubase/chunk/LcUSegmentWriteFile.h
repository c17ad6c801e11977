// LcUSegmentWriteFile: the file a segmented multi-chunk's sub-streams write
// into. It takes their unfiltered bytes, feeds them to one filter chain for
// the whole chunk that ends in the container, and flushes that chain after
// every segment-size logical bytes, recording each segment's physical size,
// so that every segment decodes alone from its physical start.
//
// Its position is the logical byte count; it cannot seek or be read.
#pragma once

#include <cstdint>

#include "chunk/LcUChunkFile.h"
#include "chunk/LcUChunkFileSink.h"
#include "container/LcUInt32Vector.h"

class LcUChunkStream;
class LcUStreamFilter;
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
    int PassBlock();
    int EndSegment();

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
};
