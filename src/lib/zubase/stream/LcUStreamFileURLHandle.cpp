// File URL sink: a typed stream's blocks to and from a file URL handle.
#include "stream/LcUStreamFileURLHandle.h"

#include "fileurl/LcUFileURL.h"

// Moves blocks between the block sink base and a file URL handle with waiting reads and writes.
// The base supplies the blocks, and m_pos, shared by both directions, moves on after a transfer
// succeeds, so a failed one leaves it in place.
LcUStreamFileURLHandle::LcUStreamFileURLHandle(LcUFileURL *url, LcUFileURLHandle *handle)
    : LcUStreamBlockSink(kBlockSize, 0), m_url(url), m_handle(handle)
{}

LcUStreamFileURLHandle::~LcUStreamFileURLHandle() = default;

int LcUStreamFileURLHandle::WriteBlock(const unsigned char *data, int size)
{
    if (!m_url || !m_handle || size < 0)
        return 0;
    if (m_url->Write(m_handle, LcUFileURL::eWAIT, m_pos, data, (std::uint32_t)size, nullptr) !=
        LcUFileURL::eDONE)
        return 0;
    m_pos += (std::uint64_t)size;
    return 1;
}

int LcUStreamFileURLHandle::WriteFlush()
{
    int count = 0;
    unsigned char *pending = FlushProcessedBlock(&count);
    return pending ? WriteBlock(pending, count) : 1;
}

int LcUStreamFileURLHandle::ReadBlock(unsigned char *data, int *size)
{
    *size = 0;
    if (!m_url || !m_handle)
        return 0;
    std::uint64_t limit = m_read_limit ? m_read_limit : LcUFileURL::GetFileSize(m_handle);
    if (m_pos >= limit)
        return 1;
    std::uint64_t left = limit - m_pos;
    // With a limit of 100000 and m_pos at 65536, count is 34464; the next call finds m_pos at the
    // limit and succeeds with a size of 0, the end of the data.
    std::uint32_t count = left < (std::uint64_t)kBlockSize ? (std::uint32_t)left : (std::uint32_t)kBlockSize;
    if (m_url->Read(m_handle, LcUFileURL::eWAIT, m_pos, data, count, nullptr) != LcUFileURL::eDONE)
        return 0;
    m_pos += count;
    *size = (int)count;
    return 1;
}
