// LcOaPartitionPropsWriteChunk: the multi-chunk "LcOaPartitionProps" of a
// paged document, which carries the property attributes of a partition's
// nodes apart from the graph so that a reader loads them only when asked.
//
// The nodes are taken in the partition's canonical order; their property
// attributes go into sub-streams, a sub-stream being closed at the first
// node boundary after more than 64 KB, so that a node never straddles two
// and one lookup reads one sub-stream. The attribute count of each
// sub-stream is kept for the logical hierarchy, which stores them. Chunk
// files before container version 5 declare the number of sub-streams first:
// there all properties go into one.
#pragma once

#include <cstdint>
#include <vector>

#include "chunk/LcUMultiWriteChunk.h"

class LcOaPartition;

class LcOaPartitionPropsWriteChunk : public LcUMultiWriteChunk
{
public:
    // Bytes after which a sub-stream is closed at the next node boundary.
    static constexpr std::uint64_t kSubStreamSize = 0x10000;

    LcOaPartitionPropsWriteChunk(LcUWriteChunkStream *container, LcOaPartition *partition);
    ~LcOaPartitionPropsWriteChunk() override;

    static const char *GetClassNameA() { return "LcOaPartitionProps"; }

    // Writes the sub-streams; 0 when the container failed or a node holds
    // a placeholder for a property that could not be read (writing it would
    // lose the property).
    int WriteContents(LcUWriteStream *stream) override;
    std::uint64_t EstimateSize() override { return 0; }

    // The attribute count of every closed sub-stream.
    const std::vector<std::uint32_t> &GetStreamCounts() const { return m_counts; }

private:
    // Whether a node of the partition's canonical walk holds a property.
    int HasPropAttributes() const;
    // Closes the open sub-stream and records its count; 0 on failure.
    int CloseSubStream();

    std::uint32_t m_open_count = 0;
    LcUWriteStream *m_open = nullptr;
    std::uint64_t m_open_start = 0;
    LcOaPartition *m_partition;
    std::vector<std::uint32_t> m_counts;
};
