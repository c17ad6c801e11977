// Block sink: one block of memory-manager memory, filled in place by the
// stream and handed to the device one whole block at a time.
#include "stream/LcUStreamBlockSink.h"

#include <cstring>

LcUStreamBlockSink::LcUStreamBlockSink(int blockSize, int strict)
    : m_block_size(blockSize > 0 ? blockSize : 65536), m_strict(strict)
{}

LcUStreamBlockSink::~LcUStreamBlockSink()
{
    FreeBlock();
}

// A copy takes the settings, never the block of the original.
LcUStreamBlockSink::LcUStreamBlockSink(const LcUStreamBlockSink &other)
    : LcUStreamSink(), m_block_size(other.m_block_size), m_strict(other.m_strict)
{}

LcUStreamBlockSink &LcUStreamBlockSink::operator=(const LcUStreamBlockSink &other)
{
    if (this != &other) {
        FreeBlock();
        m_block_size = other.m_block_size;
        m_strict = other.m_strict;
    }
    return *this;
}

void LcUStreamBlockSink::FreeBlock()
{
    if (m_block) {
        // From the destructor this reaches the base class's release: a
        // subclass with its own allocator frees its block in its destructor.
        DeallocBlock(m_block, m_block_size);
        m_block = nullptr;
    }
    m_cursor = nullptr;
    m_read_count = 0;
    m_direct_end = 0;
}

int LcUStreamBlockSink::WriteBegin(const LcUWriteStream *)
{
    if (!m_block) {
        m_block = AllocBlock(m_block_size);
        if (!m_block)
            return 0;
    }
    m_cursor = m_block;
    m_read_count = 0;
    return 1;
}

int LcUStreamBlockSink::WriteLock(unsigned char **block, int *size)
{
    if (!m_block)
        return 0;
    *block = m_cursor;
    *size = (int)(m_block + m_block_size - m_cursor);
    return 1;
}

int LcUStreamBlockSink::WriteProcess(int count)
{
    if (!m_block || count < 0 || count > (int)(m_block + m_block_size - m_cursor))
        return 0;
    m_cursor += count;
    if (m_cursor == m_block + m_block_size) {
        if (!WriteBlock(m_block, m_block_size))
            return 0;
        m_cursor = m_block;
    }
    return 1;
}

int LcUStreamBlockSink::WriteEnd()
{
    if (!m_block)
        return 1;
    int pending = (int)(m_cursor - m_block);
    if (pending > 0) {
        int ok;
        if (m_strict && pending < m_block_size) {
            std::memset(m_cursor, 0, (size_t)(m_block_size - pending));
            ok = WriteBlock(m_block, m_block_size);
        } else {
            ok = WriteBlock(m_block, pending);
        }
        if (!ok)
            return 0;
    }
    DeallocBlock(m_block, m_block_size);
    m_block = nullptr;
    m_cursor = nullptr;
    return 1;
}

int LcUStreamBlockSink::ReadBegin(const LcUReadStream *)
{
    if (!m_block) {
        m_block = AllocBlock(m_block_size);
        if (!m_block)
            return 0;
    }
    m_cursor = m_block;
    m_read_count = 0;
    m_direct_end = 0;
    return 1;
}

int LcUStreamBlockSink::ReadLock(const unsigned char **block, int *size)
{
    if (!m_block)
        return 0;
    if (m_cursor >= m_block + m_read_count) {
        int count = 0;
        if (m_direct_end)
            m_direct_end = 0;
        else if (!ReadBlock(m_block, &count))
            return 0;
        // A device never hands back more than one block.
        if (count < 0 || count > m_block_size)
            return 0;
        m_cursor = m_block;
        m_read_count = count;
        if (count == 0) {
            *block = nullptr;
            *size = 0;
            return 1;
        }
    }
    *block = m_cursor;
    *size = (int)(m_block + m_read_count - m_cursor);
    return 1;
}

int LcUStreamBlockSink::ReadProcess(int count)
{
    if (!m_block || count < 0 || count > (int)(m_block + m_read_count - m_cursor))
        return 0;
    m_cursor += count;
    return 1;
}

// The device reads whole blocks into the caller's memory exactly as it would
// into the sink's block, so the bytes, their order, the ends of short reads
// and anything a subclass does per block (a read range, progress) stay the
// same; a read shorter than a block ends the run.
int LcUStreamBlockSink::ReadDirect(unsigned char *data, int size, int *count)
{
    *count = 0;
    if (!m_block)
        return 0;
    // What is left of the sink's own block, or an end the device reported
    // during the last direct read, goes first, through ReadLock.
    if (m_cursor < m_block + m_read_count || m_direct_end)
        return 1;
    int done = 0;
    while (size - done >= m_block_size) {
        int n = 0;
        int ok = ReadBlock(data + done, &n);
        if (!ok || n < 0 || n > m_block_size) {
            *count = done;
            return 0;
        }
        done += n;
        // An empty read is the end of the data: the next ReadLock hands it to
        // the stream as the empty block it would have been.
        if (n == 0)
            m_direct_end = 1;
        if (n < m_block_size)
            break;
    }
    m_cursor = m_block;
    m_read_count = 0;
    *count = done;
    return 1;
}

unsigned char *LcUStreamBlockSink::FlushProcessedBlock(int *count)
{
    if (!m_block) {
        *count = 0;
        return nullptr;
    }
    *count = (int)(m_cursor - m_block);
    m_cursor = m_block;
    return *count > 0 ? m_block : nullptr;
}
