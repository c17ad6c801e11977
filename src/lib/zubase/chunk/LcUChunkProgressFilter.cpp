// Chunk progress filter: counts the bytes of a chunk-file write and reports
// them, passing every operation on to the element it wraps.
#include "chunk/LcUChunkProgressFilter.h"

#include "chunk/LcUProgress.h"

LcUChunkProgressFilter::~LcUChunkProgressFilter() = default;

void LcUChunkProgressFilter::Start(LcUProgress *progress, double total)
{
    m_progress = progress;
    m_total = total;
    m_written = 0.0;
    m_cancelled = 0;
}

void LcUChunkProgressFilter::Wrap(LcUStreamSink *element, int wrapsSink)
{
    m_wrapped = element;
    m_wraps_sink = wrapsSink;
}

// The wrapped element, its onward link kept equal to this filter's own.
LcUStreamSink *LcUChunkProgressFilter::Target()
{
    // The link is set again at every operation, so a SetSink on this filter after Wrap still
    // reaches the wrapped filter. The cast holds only while m_wraps_sink is 0, as a plain sink is
    // no LcUStreamFilter.
    if (m_wrapped && !m_wraps_sink)
        static_cast<LcUStreamFilter *>(m_wrapped)->SetSink(GetSink());
    return m_wrapped;
}

const char *LcUChunkProgressFilter::GetName() const
{
    if (m_wrapped && !m_wraps_sink)
        return static_cast<const LcUStreamFilter *>(m_wrapped)->GetName();
    return "";
}

int LcUChunkProgressFilter::WriteBegin(const LcUWriteStream *stream)
{
    LcUStreamSink *target = Target();
    return target && target->WriteBegin(stream);
}

int LcUChunkProgressFilter::WriteLock(unsigned char **block, int *size)
{
    LcUStreamSink *target = Target();
    return target && target->WriteLock(block, size);
}

int LcUChunkProgressFilter::Report()
{
    // A cancel is final until Start: the progress is not asked again and every later report gives
    // 0.
    if (m_cancelled)
        return 0;
    if (!m_progress)
        return 1;
    double fraction;
    if (m_total > 0.0) {
        fraction = m_written / m_total;
        // More bytes than expected stay at the end of the scale: 150 written of 100 gives 1.0, not
        // 1.5.
        if (fraction > 1.0)
            fraction = 1.0;
    } else {
        // Without a total there is nothing to divide by, so the fraction jumps from 0 to 1 with
        // the first bytes.
        fraction = m_written > 0.0 ? 1.0 : 0.0;
    }
    if (!m_progress->Progress(fraction)) {
        m_cancelled = 1;
        return 0;
    }
    return 1;
}

int LcUChunkProgressFilter::Poll()
{
    return Report();
}

int LcUChunkProgressFilter::WriteProcess(int count)
{
    // The report comes before count is added: with a total of 200 and two calls of 100, the
    // progress sees 0.0 and then 0.5. After a cancel the bytes do not reach the wrapped element.
    if (!Report())
        return 0;
    m_written += count;
    LcUStreamSink *target = Target();
    return target && target->WriteProcess(count);
}

int LcUChunkProgressFilter::WriteFlush()
{
    LcUStreamSink *target = Target();
    return target && target->WriteFlush();
}

int LcUChunkProgressFilter::WriteEnd()
{
    LcUStreamSink *target = Target();
    return target && target->WriteEnd();
}

int LcUChunkProgressFilter::ReadLock(const unsigned char **block, int *size)
{
    LcUStreamSink *target = Target();
    return target && target->ReadLock(block, size);
}

int LcUChunkProgressFilter::ReadProcess(int count)
{
    LcUStreamSink *target = Target();
    return target && target->ReadProcess(count);
}
