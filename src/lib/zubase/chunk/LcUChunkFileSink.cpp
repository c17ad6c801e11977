// Chunk file sink: moves the blocks of typed streams to and from the chunk
// file, confining reads to the current read range.
#include "chunk/LcUChunkFileSink.h"

#include "chunk/LcUChunkFile.h"
#include "chunk/LcUProgress.h"

LcUChunkFileSink::LcUChunkFileSink(LcUChunkFile *file) : LcUStreamBlockSink(kBlockSize, 0), m_file(file) {}

LcUChunkFileSink::~LcUChunkFileSink() = default;

int LcUChunkFileSink::WriteBlock(const unsigned char *data, int size)
{
    if (!m_file || size < 0)
        return 0;
    return m_file->Write(data, (std::uint32_t)size) ? 1 : 0;
}

int LcUChunkFileSink::WriteFlush()
{
    int count = 0;
    unsigned char *pending = FlushProcessedBlock(&count);
    if (!pending)
        return 1;
    if (!m_file || !m_file->Write(pending, (std::uint32_t)count)) {
        PostWarning("LcUChunkFileSink::WriteFlush: Write %d bytes failed", count);
        return 0;
    }
    return 1;
}

int LcUChunkFileSink::ReadBlock(unsigned char *data, int *size)
{
    *size = 0;
    if (m_cancelled || !m_file)
        return 0;
    if (m_remaining == 0)
        return 1;
    std::uint32_t want =
        m_remaining < (std::uint64_t)kBlockSize ? (std::uint32_t)m_remaining : (std::uint32_t)kBlockSize;
    std::uint32_t got = m_file->Read(data, want);
    if (got > want)
        got = want;
    // A file shorter than the range ends the data early; the stream then
    // reports the missing bytes as its own error.
    m_remaining = got ? m_remaining - got : 0;
    *size = (int)got;
    if (m_progress && m_total != 0) {
        double fraction =
            (double)(m_total - m_remaining) / (double)m_total * m_progress_scale + m_progress_start;
        if (!m_progress->Progress(fraction))
            m_cancelled = 1;
    }
    return !m_cancelled;
}
