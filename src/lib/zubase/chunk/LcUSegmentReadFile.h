// LcUSegmentReadFile: the segment file of a segmented multi-chunk. Each
// segment k of the chunk decodes alone, from its physical start in the
// container, into [k*S, (k+1)*S) of the segment file; the chunk stream then
// reads sub-streams from the segment file at their logical offsets.
//
// While it exists the chunk's filters belong to it: they decode segments,
// reading from the container sink. Destroying it gives them back.
#pragma once

#include <cstdint>
#include <vector>

#include "chunk/LcUChunkCopyFile.h"
#include "container/LcUBitArray.h"

class LcUProgress;
class LcUStreamFilter;
class LcUStreamSink;

class LcUSegmentReadFile : public LcUChunkCopyFile
{
public:
    LcUSegmentReadFile(LcUChunkStream *container, LcUReadStream *stream, std::uint32_t segmentSize);
    ~LcUSegmentReadFile() override;

    // dataStart: physical start of segment 0; sizes: physical size of each
    // segment. Creates the segment file of S*m bytes and moves the filters.
    int Setup(std::uint64_t dataStart, const std::vector<std::uint32_t> &sizes);

    std::uint32_t GetSegmentSize() const { return m_segment_size; }
    int GetNumSegments() const { return m_num_segments; }
    std::uint64_t GetSegmentStart(int k) const { return m_table[k]; }
    std::uint64_t GetSegmentEnd(int k) const { return m_table[k + 1]; }

    // The filters segments are decoded through, in their order.
    const std::vector<LcUStreamFilter *> &GetFilters() const { return m_filters; }

    LcUBitArray &Converted() { return m_converted; }
    LcUBitArray &Requested() { return m_requested; }

    // Decodes segment k; 0 done, 1 would block (only without wait), 2 failed.
    int Convert(int k, int wait);
    // Ends an active decoding chain; 0 when an end failed.
    int EndChain();
    int IsChainActive() const { return m_head != nullptr; }
    // The reader's progress, given back to the container after each segment
    // (segments decode without progress of their own).
    void SetReaderProgress(LcUProgress *progress, double start, double scale)
    {
        m_progress = progress;
        m_progress_start = start;
        m_progress_scale = scale;
    }

private:
    int BeginChain();

    std::uint32_t m_segment_size;
    int m_num_segments = 0;
    std::uint64_t *m_table = nullptr;
    LcUBitArray m_converted;
    LcUBitArray m_requested;
    std::vector<LcUStreamFilter *> m_filters;
    int m_filters_moved = 0;
    LcUStreamSink *m_head = nullptr;
    LcUProgress *m_progress = nullptr;
    double m_progress_start = 0.0;
    double m_progress_scale = 1.0;
};
