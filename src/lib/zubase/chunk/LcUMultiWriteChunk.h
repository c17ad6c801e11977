// LcUMultiWriteChunk: a chunk whose contents are many independent typed
// sub-streams with a table that lets a reader open any of them by index.
//
// A subclass writes in WriteContents: Begin(count), then one OpenStream /
// CloseStream pair per sub-stream, then End. With a segment size set before
// Begin, the sub-streams' bytes run unfiltered into one filter chain for the
// whole chunk that is flushed after every segment-size logical bytes, so a
// reader can decode only the segments that hold the sub-streams it wants.
// The layout of the leading part, the data and the trailing tables depends on
// the container version (0 to 6). The first failure clears the ok flag and
// every later call fails at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chunk/LcUWriteChunk.h"

class LcUSegmentWriteFile;
class LcUWriteChunkStream;
class LcUWriteStream;

class LcUMultiWriteChunk : public LcUWriteChunk
{
public:
    LcUMultiWriteChunk(LcUWriteChunkStream *container, const char *name);
    ~LcUMultiWriteChunk() override;

    // Only keeps its arguments for Begin; 1.
    int BeginWrite(int writeConfig, int writeExtensions) override;
    // Ends the segments of a write that stopped before End; the ok flag.
    int EndWrite() override;

    // Logical bytes per segment; 0 (default) writes no segments. Set before Begin.
    void SetSegmentSize(std::uint32_t size) { m_segment_size = size; }
    std::uint32_t GetSegmentSize() const { return m_segment_size; }
    // How many threads may encode the segments (see LcUSegmentWriteFile);
    // the file holds the same bytes for any number. Set before Begin.
    void SetWorkers(int workers) { m_workers = workers < 1 ? 1 : workers; }
    int GetWorkers() const { return m_workers; }

    // Writes the leading part; count may be 0 when not known in advance
    // (container versions 5 and 6 then take any number of sub-streams).
    int Begin(int count);
    // Starts the next sub-stream: the chunk's stream, or null.
    LcUWriteStream *OpenStream();
    // Ends the sub-stream: its index, or -1.
    int CloseStream(LcUWriteStream *stream);
    // Whether AppendStream may be used: the chunk writes segments and has
    // not failed.
    int CanAppendStreams() const { return m_ok && m_segment_writer != nullptr; }
    // Adds a sub-stream whose bytes a stream configured as ConfigStream(),
    // without its filters, wrote elsewhere from its Begin(0, 0) to its End:
    // the segments take them as they would take that stream's. Its index,
    // or -1 (also when the chunk writes no segments).
    int AppendStream(const unsigned char *bytes, std::size_t size);
    // Writes the trailing part and fills the tables; the ok flag.
    int End();

    int IsError() const { return !m_ok; }
    int GetNumStreams() const { return (int)m_starts.size(); }
    // Where the sub-stream data stands now: the logical bytes of a segmented
    // chunk, else the chunk file's position. Sub-streams are measured by it.
    std::uint64_t GetDataPosition() const;

private:
    int Fail();
    int WriteNat32(std::uint32_t value);
    int WriteFilePtr(std::uint64_t value);
    int Seek(std::uint64_t pos);
    int Version() const;
    // Tears the segment writer's chain down; 0 when an end failed.
    int EndSegmentWriter();

    int m_declared_count = 0;
    std::vector<std::uint64_t> m_starts;
    int m_ok = 1;
    std::uint64_t m_table_pos = 0;
    std::uint64_t m_data_start = 0;
    std::uint64_t m_segment_table_pos = 0;
    int m_write_config = 0;
    int m_write_extensions = 0;
    std::uint32_t m_segment_size = 0;
    int m_workers = 1;
    LcUSegmentWriteFile *m_segment_writer = nullptr;
};
