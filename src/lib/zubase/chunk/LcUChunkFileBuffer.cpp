// Chunk file in memory: a growable memory-manager area with 32-bit positions.
#include "chunk/LcUChunkFileBuffer.h"

#include <cstring>

#include "memory/LcUMemory.h"

namespace
{
constexpr unsigned kAlignment = 8;
}

LcUChunkFileBuffer::~LcUChunkFileBuffer()
{
    if (m_data)
        LcUMemory::Dealloc(m_data, m_size, kAlignment);
}

int LcUChunkFileBuffer::SetFilePtr(std::uint64_t pos)
{
    if ((pos >> 32) != 0 || pos > m_size)
        return 0;
    m_pos = pos;
    return 1;
}

// Grows the area to at least wanted bytes. Sequential writes double the
// area, so writing a large document costs linear, not quadratic, copying.
int LcUChunkFileBuffer::Grow(std::uint32_t wanted)
{
    if (wanted <= m_size)
        return 1;
    std::uint32_t target = wanted;
    if (m_size > 0 && m_size <= 0x7fffffffu && m_size * 2 > target)
        target = m_size * 2;
    unsigned size = m_size;
    void *p = LcUMemory::Expand(m_data, size, target, kAlignment);
    if (!p && target != wanted)
        p = LcUMemory::Expand(m_data, size, wanted, kAlignment);
    if (!p)
        return 0;
    m_data = static_cast<std::uint8_t *>(p);
    m_size = size;
    return 1;
}

int LcUChunkFileBuffer::Write(const std::uint8_t *data, std::uint32_t len)
{
    if ((m_pos >> 32) != 0)
        return 0;
    std::uint64_t end = m_pos + len;
    if ((end >> 32) != 0)
        return 0;
    if (len == 0)
        return 1;
    if (end > m_size && !Grow((std::uint32_t)end))
        return 0;
    std::memcpy(m_data + m_pos, data, len);
    m_pos = end;
    return 1;
}

std::uint32_t LcUChunkFileBuffer::Read(std::uint8_t *data, std::uint32_t len)
{
    if (m_pos >= m_size)
        return 0;
    std::uint64_t left = m_size - m_pos;
    std::uint32_t n = left < len ? (std::uint32_t)left : len;
    if (n)
        std::memcpy(data, m_data + m_pos, n);
    m_pos += n;
    return n;
}

int LcUChunkFileBuffer::Reserve(std::uint32_t n)
{
    if (m_pos != 0)
        return 0;
    return Grow(n);
}

int LcUChunkFileBuffer::Assign(const std::uint8_t *data, std::uint32_t size)
{
    if (m_data) {
        LcUMemory::Dealloc(m_data, m_size, kAlignment);
        m_data = nullptr;
        m_size = 0;
    }
    m_pos = 0;
    if (size == 0)
        return 1;
    // The exact size: a reader must not see bytes past the document.
    void *p = LcUMemory::Alloc(size, kAlignment);
    if (!p)
        return 0;
    m_data = static_cast<std::uint8_t *>(p);
    m_size = size;
    std::memcpy(m_data, data, size);
    return 1;
}
