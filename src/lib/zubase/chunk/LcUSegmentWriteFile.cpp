// LcUSegmentWriteFile: cuts a multi-chunk's sub-stream bytes into segments
// that each pass through the chunk's filter chain on their own.
#include "chunk/LcUSegmentWriteFile.h"

#include <algorithm>
#include <cstring>

#include "chunk/LcUChunkStream.h"
#include "memory/LcUMemory.h"
#include "platform/LcUWorkerPool.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUWriteStream.h"

// One segment on its way through a worker: its logical bytes, the encoder
// holding the settings in force where it began, and what came out.
struct LcUSegmentWriteFile::Job : LcUWorkerPool::Task
{
    std::vector<unsigned char> input;
    std::shared_ptr<const LcUStreamFilter::SegmentEncoder> encoder;
    std::vector<unsigned char> output;
    LcUStreamFilter::SegmentEncoder::Result result = LcUStreamFilter::SegmentEncoder::eFAILED;

    void Run() override { result = encoder->Encode(input.data(), input.size(), &output); }
};

LcUSegmentWriteFile::LcUSegmentWriteFile(LcUChunkStream *container, LcUWriteStream *stream,
                                         LcUChunkFile *file, std::uint32_t segmentSize)
    : m_sink(this), m_container(container), m_stream(stream), m_file(file), m_segment_size(segmentSize)
{}

LcUSegmentWriteFile::~LcUSegmentWriteFile()
{
    // A writer abandoned after a failure still gives the stream back what it took.
    if (m_started)
        Finish();
    StopWorkers();
    delete[] m_filters;
}

void LcUSegmentWriteFile::StopWorkers()
{
    if (m_pool)
        m_pool->Stop();
    m_pool.reset();
    m_in_flight.clear();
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
    // The first segment takes the filter's settings of now, as its first
    // zlib stream would.
    m_encoder = m_workers > 1 && m_num_filters == 1 ? m_filters[0]->MakeSegmentEncoder() : nullptr;
    m_parallel = m_encoder ? 1 : 0;
    m_failed = 0;
    m_gathered.clear();
    if (m_parallel)
        m_gathered.reserve(m_segment_size);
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

int LcUSegmentWriteFile::WriteEncoded(Job &job)
{
    using Encoder = LcUStreamFilter::SegmentEncoder;
    if (job.result != Encoder::eENCODED) {
        // zlib's want of memory counts as the memory manager's own failures.
        if (job.result == Encoder::eOUT_OF_MEMORY)
            LcUMemory::ReportExternalAllocFailure();
        return 0;
    }
    // The calls the filter makes: full blocks, the last one partly filled,
    // then the flush.
    const unsigned char *bytes = job.output.data();
    std::size_t left = job.output.size();
    while (left > 0) {
        unsigned char *block = nullptr;
        int size = 0;
        if (!m_end_sink->WriteLock(&block, &size) || !block || size <= 0)
            return 0;
        std::size_t n = std::min<std::size_t>(left, (std::size_t)size);
        std::memcpy(block, bytes, n);
        if (!m_end_sink->WriteProcess((int)n))
            return 0;
        bytes += n;
        left -= n;
    }
    if (!m_end_sink->WriteFlush())
        return 0;
    std::uint64_t pos = m_file->GetFilePtr();
    if (pos < m_segment_start || pos - m_segment_start > 0xffffffffu)
        return 0;
    m_sizes.PushBack((int)(std::uint32_t)(pos - m_segment_start));
    m_segment_start = pos;
    // Its memory goes now rather than with the queue.
    job.input = std::vector<unsigned char>();
    job.output = std::vector<unsigned char>();
    return 1;
}

int LcUSegmentWriteFile::WriteFinished(int wait)
{
    // Enough segments ahead to keep every worker busy while one is written,
    // few enough that memory stays a few segments per worker.
    const std::size_t limit = (std::size_t)m_workers * 2 + 2;
    while (!m_in_flight.empty()) {
        Job &job = *m_in_flight.front();
        if (wait || m_in_flight.size() > limit)
            m_pool->Wait(job);
        else if (!m_pool->IsDone(job))
            return 1;
        if (!WriteEncoded(job))
            return 0;
        m_in_flight.pop_front();
    }
    return 1;
}

int LcUSegmentWriteFile::SubmitSegment(int last)
{
    auto job = std::make_shared<Job>();
    job->input.swap(m_gathered);
    job->encoder = m_encoder;
    m_segment_free = m_segment_size;
    if (!last) {
        // The next segment takes the settings of now, as the next zlib
        // stream would at the flush.
        m_encoder = m_filters[0]->MakeSegmentEncoder();
        if (!m_encoder)
            return 0;
        m_gathered.reserve(m_segment_size);
    }
    if (!m_pool && last) {
        // A chunk of one segment is encoded here.
        job->Run();
        return WriteEncoded(*job);
    }
    if (!m_pool)
        m_pool = std::make_unique<LcUWorkerPool>(m_workers);
    if (!m_pool->Add(job)) {
        // No thread could start: this thread does the work.
        if (!WriteFinished(1))
            return 0;
        job->Run();
        return WriteEncoded(*job);
    }
    m_in_flight.push_back(std::move(job));
    return WriteFinished(0);
}

int LcUSegmentWriteFile::Write(const std::uint8_t *data, std::uint32_t len)
{
    if (!m_started || m_failed)
        return 0;
    if (m_parallel) {
        while (len > 0) {
            std::uint32_t n = std::min(len, m_segment_free);
            m_gathered.insert(m_gathered.end(), data, data + n);
            m_segment_free -= n;
            m_logical += n;
            data += n;
            len -= n;
            if (m_segment_free == 0 && !SubmitSegment(0)) {
                m_failed = 1;
                return 0;
            }
        }
        return 1;
    }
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
    if (m_parallel) {
        // A partial last segment, then every segment still on its way; after
        // a failure nothing more reaches the file.
        ok = !m_failed;
        if (ok && m_segment_free < m_segment_size && !SubmitSegment(1))
            ok = 0;
        if (ok && !WriteFinished(1))
            ok = 0;
        StopWorkers();
        m_gathered = std::vector<unsigned char>();
        m_encoder.reset();
        m_parallel = 0;
    }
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
