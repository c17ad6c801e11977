// LcUSegmentWriteFile: cuts a multi-chunk's sub-stream bytes into segments
// that each pass through the chunk's filter chain on their own.
#include "chunk/LcUSegmentWriteFile.h"

#include <algorithm>
#include <cstring>

#include "chunk/LcUChunkStream.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUWriteStream.h"

LcUSegmentWriteFile::LcUSegmentWriteFile(LcUChunkStream *container, LcUWriteStream *stream,
                                         LcUChunkFile *file, std::uint32_t segmentSize)
    : m_sink(this), m_container(container), m_stream(stream), m_file(file), m_segment_size(segmentSize)
{}

LcUSegmentWriteFile::~LcUSegmentWriteFile()
{
    // A writer abandoned after a failure still gives the stream back what it took.
    if (m_started)
        Finish();
    delete[] m_filters;
}

int LcUSegmentWriteFile::Start()
{
    if (m_started || !m_container || !m_stream || !m_file || m_segment_size == 0)
        return 0;
    m_num_filters = m_stream->GetNumActiveFilters();
    m_filters = new LcUStreamFilter *[(size_t)(m_num_filters > 0 ? m_num_filters : 1)];
    for (int i = 0; i < m_num_filters; ++i)
        m_filters[i] = m_stream->GetActiveFilter(i);
    // The stream's own sink: the container, or a progress filter ahead of it.
    m_end_sink = m_stream->GetSink();
    if (!m_end_sink || !m_end_sink->WriteBegin(m_stream))
        return 0;
    for (int i = 0; i < m_num_filters; ++i) {
        if (!m_filters[i] || !m_filters[i]->WriteBegin(m_stream)) {
            for (int j = 0; j < i; ++j)
                m_filters[j]->WriteEnd();
            m_end_sink->WriteEnd();
            return 0;
        }
    }
    for (int i = 0; i < m_num_filters; ++i)
        m_filters[i]->SetSink(i + 1 < m_num_filters ? static_cast<LcUStreamSink *>(m_filters[i + 1])
                                                    : m_end_sink);
    m_head = m_num_filters > 0 ? static_cast<LcUStreamSink *>(m_filters[0]) : m_end_sink;
    m_stream->SetSink(&m_sink);
    m_stream->ClearActiveFilters();
    m_started = 1;
    m_block = nullptr;
    m_block_free = 0;
    m_segment_free = m_segment_size;
    m_logical = 0;
    m_segment_start = m_file->GetFilePtr();
    m_sizes.Clear();
    return 1;
}

int LcUSegmentWriteFile::PassBlock()
{
    int used = m_block_size - m_block_free;
    m_block = nullptr;
    m_block_free = 0;
    return used > 0 ? m_head->WriteProcess(used) : 1;
}

int LcUSegmentWriteFile::EndSegment()
{
    if (!m_head->WriteFlush())
        return 0;
    std::uint64_t pos = m_file->GetFilePtr();
    if (pos < m_segment_start || pos - m_segment_start > 0xffffffffu)
        return 0;
    m_sizes.PushBack((int)(std::uint32_t)(pos - m_segment_start));
    m_segment_start = pos;
    m_segment_free = m_segment_size;
    return 1;
}

int LcUSegmentWriteFile::Write(const std::uint8_t *data, std::uint32_t len)
{
    if (!m_started)
        return 0;
    while (len > 0) {
        if (!m_block) {
            int size = 0;
            if (!m_head->WriteLock(&m_block, &size) || !m_block || size <= 0) {
                m_block = nullptr;
                return 0;
            }
            m_block_size = size;
            m_block_free = size;
        }
        std::uint32_t n = std::min<std::uint32_t>({(std::uint32_t)m_block_free, len, m_segment_free});
        std::memcpy(m_block + (m_block_size - m_block_free), data, n);
        m_block_free -= (int)n;
        m_segment_free -= n;
        m_logical += n;
        data += n;
        len -= n;
        if (m_block_free == 0 || m_segment_free == 0) {
            if (!PassBlock())
                return 0;
        }
        if (m_segment_free == 0 && !EndSegment())
            return 0;
    }
    return 1;
}

int LcUSegmentWriteFile::Finish()
{
    if (!m_started)
        return 0;
    int ok = 1;
    if (m_block && !PassBlock())
        ok = 0;
    // A partial last segment: flush it and record its size.
    if (ok && m_segment_free < m_segment_size && !EndSegment())
        ok = 0;
    for (int i = 0; i < m_num_filters; ++i)
        m_filters[i]->SetSink(nullptr);
    for (int i = 0; i < m_num_filters; ++i) {
        if (!m_filters[i]->WriteEnd())
            ok = 0;
        m_stream->AddActiveFilter(m_filters[i]);
    }
    if (!m_end_sink->WriteEnd())
        ok = 0;
    m_stream->SetSink(m_end_sink);
    m_head = nullptr;
    m_started = 0;
    return ok;
}
