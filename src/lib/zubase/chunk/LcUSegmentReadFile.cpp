// LcUSegmentReadFile: decodes single segments of a segmented multi-chunk
// into the segment file.
#include "chunk/LcUSegmentReadFile.h"

#include <algorithm>

#include "chunk/LcUChunkStream.h"
#include "fileurl/LcUFileURL.h"
#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamFilter.h"

// Decodes the segments of a chunk one at a time through the chunk's own filters and writes each at
// its logical offset in the segment file. Setup builds the table of physical starts and takes the
// filters from the stream; Convert then accepts segments in any order. The first Convert starts
// the filter chain, which stays active for later segments until EndChain. Convert moves the source
// file's pointer and sets the container's read range on each run. It does not mark the segment in
// Converted(), which is left to the caller.
LcUSegmentReadFile::LcUSegmentReadFile(LcUChunkStream *container, LcUReadStream *stream,
                                       std::uint32_t segmentSize)
    : LcUChunkCopyFile(container, stream), m_segment_size(segmentSize)
{}

LcUSegmentReadFile::~LcUSegmentReadFile()
{
    // The chain must end before the filters go back, so that the stream receives them detached
    // from each other. The stream and the container therefore have to outlive this object.
    EndChain();
    if (m_table)
        LcUMemory::Dealloc(m_table, (unsigned)(sizeof(std::uint64_t) * (size_t)(m_num_segments + 1)), 8);
    if (m_filters_moved) {
        for (LcUStreamFilter *filter : m_filters)
            m_stream->AddActiveFilter(filter);
    }
}

int LcUSegmentReadFile::Setup(std::uint64_t dataStart, const std::vector<std::uint32_t> &sizes)
{
    // A non-null m_table means Setup has already run, and a second call is refused. The upper
    // bound keeps the table's byte count within unsigned: 0x4000000 entries of 8 bytes are
    // 0x20000000.
    if (m_table || m_segment_size == 0 || sizes.empty() || sizes.size() > 0x3ffffffu)
        return 0;
    int count = (int)sizes.size();
    m_table = static_cast<std::uint64_t *>(
        LcUMemory::Alloc((unsigned)(sizeof(std::uint64_t) * (size_t)(count + 1)), 8));
    if (!m_table)
        return 0;
    m_num_segments = count;
    // One entry more than there are segments, so that m_table[k + 1] is the end of segment k for
    // the last one too. A dataStart of 1000 with sizes 40 and 60 gives 1000, 1040, 1100.
    std::uint64_t pos = dataStart;
    for (int k = 0; k < count; ++k) {
        m_table[k] = pos;
        pos += sizes[(size_t)k];
    }
    m_table[count] = pos;
    m_converted = LcUBitArray(count);
    m_requested = LcUBitArray(count);
    m_converted.ClearAll();
    m_requested.ClearAll();
    if (!Create((std::uint64_t)m_segment_size * (std::uint64_t)count))
        return 0;
    // The filters move only after everything that can fail, so a failed Setup leaves the stream
    // with its filters and the destructor has none to return.
    for (int i = 0; i < m_stream->GetNumActiveFilters(); ++i)
        m_filters.push_back(m_stream->GetActiveFilter(i));
    m_stream->ClearActiveFilters();
    m_filters_moved = 1;
    return 1;
}

int LcUSegmentReadFile::BeginChain()
{
    int count = (int)m_filters.size();
    if (!m_container->ReadBegin(m_stream))
        return 0;
    for (int i = 0; i < count; ++i) {
        // When one filter cannot begin, those begun before it and the container are ended again.
        // m_head stays null, so the chain still counts as inactive.
        if (!m_filters[(size_t)i] || !m_filters[(size_t)i]->ReadBegin(m_stream)) {
            for (int j = 0; j < i; ++j)
                m_filters[(size_t)j]->ReadEnd();
            m_container->ReadEnd();
            return 0;
        }
    }
    // Reading pulls from the front: filter 0 reads from filter 1, and the last one from the
    // container. Without filters the container itself is the head, and segments are copied as they
    // are stored.
    for (int i = 0; i < count; ++i)
        m_filters[(size_t)i]->SetSink(i + 1 < count ? static_cast<LcUStreamSink *>(m_filters[(size_t)i + 1])
                                                    : static_cast<LcUStreamSink *>(m_container));
    m_head = count > 0 ? static_cast<LcUStreamSink *>(m_filters[0]) : m_container;
    return 1;
}

int LcUSegmentReadFile::EndChain()
{
    if (!m_head)
        return 1;
    int ok = 1;
    // All sinks are detached before the first ReadEnd. A failed end does not stop the loop, so
    // each filter and the container get their call, and m_head is cleared in any case.
    for (LcUStreamFilter *filter : m_filters)
        filter->SetSink(nullptr);
    for (LcUStreamFilter *filter : m_filters)
        if (!filter->ReadEnd())
            ok = 0;
    if (!m_container->ReadEnd())
        ok = 0;
    m_head = nullptr;
    return ok;
}

int LcUSegmentReadFile::Convert(int k, int wait)
{
    if (k < 0 || k >= m_num_segments || !m_file)
        return 2;
    std::uint64_t physStart = m_table[k];
    std::uint64_t physSize = m_table[k + 1] - m_table[k];
    // The offset counts decoded bytes: with a segment size of 65536, segment 2 starts at 131072,
    // whatever the stored sizes of segments 0 and 1.
    std::uint64_t logical = (std::uint64_t)k * m_segment_size;
    LcUChunkFile *source = m_container->GetFile();
    if (!source)
        return 2;
    // Both sides are tested before anything is moved or begun, so a return of 1 leaves the state
    // as it was and the call can be repeated. An empty segment needs no source bytes and skips the
    // first test.
    if (!wait) {
        LcUFileURLHandle *handle = nullptr;
        LcUFileURL *url = source->GetFileURL(&handle);
        if (url && physSize > 0 &&
            url->TestReadNoWait(handle, physStart,
                                (std::uint32_t)std::min<std::uint64_t>(physSize, 0xffffffffu)) ==
                LcUFileURL::eWOULD_BLOCK)
            return 1;
        if (m_url && m_url->TestWrite(m_url_handle, logical, m_segment_size) == LcUFileURL::eWOULD_BLOCK)
            return 1;
    }
    if (!m_head && !BeginChain())
        return 2;
    if (!m_file->SetFilePtr(logical) || !source->SetFilePtr(physStart))
        return 2;
    // The decoding reports no progress of its own.
    m_container->SetProgress(nullptr);
    // The range makes the container report its end where the segment's stored bytes end; the loops
    // below rely on that to see an empty block.
    m_container->SetReadRange(physSize);
    // Every element starts afresh, the container sink too: bytes it read
    // ahead for the previous segment must not leak into this one.
    int ok = 1;
    for (LcUStreamFilter *filter : m_filters)
        if (!filter->ReadBegin(nullptr))
            ok = 0;
    if (ok && !m_container->ReadBegin(nullptr))
        ok = 0;
    int result = ok ? 0 : 2;
    std::uint64_t moved = 0;
    int last = k == m_num_segments - 1;
    while (result == 0 && moved < m_segment_size) {
        const unsigned char *block = nullptr;
        int size = 0;
        if (!m_head->ReadLock(&block, &size) || size < 0) {
            result = 2;
            break;
        }
        // Running out of data early is allowed only for the last segment, which may be shorter
        // than the segment size.
        if (!block || size == 0) {
            if (!last)
                result = 2;
            break;
        }
        // A block may hold more than the segment still needs. Only the n bytes written are
        // consumed, and the remainder is left to the loop below.
        std::uint32_t n = (std::uint32_t)std::min<std::uint64_t>((std::uint64_t)size, m_segment_size - moved);
        if (!m_file->Write(block, n) || !m_head->ReadProcess((int)n))
            result = 2;
        moved += n;
    }
    // A segment never holds more than S logical bytes: the rest of the data
    // belongs to no sub-stream. It is decoded to its end all the same, so
    // that the filters check what they hold (a deflate stream's checksum
    // comes last): damage after the bytes taken would otherwise pass for
    // sound bytes.
    while (result == 0) {
        const unsigned char *block = nullptr;
        int size = 0;
        if (!m_head->ReadLock(&block, &size) || size < 0) {
            result = 2;
            break;
        }
        if (!block || size == 0)
            break;
        if (!m_head->ReadProcess(size))
            result = 2;
    }
    m_container->SetProgress(m_progress, m_progress_start, m_progress_scale);
    // Writing the segment moved the file's pointer, so it returns to m_pos, where the reader of
    // the segment file continues. Progress and pointer are restored after a failed decoding too.
    if (!m_file->SetFilePtr(m_pos))
        result = 2;
    return result;
}
