// Memory-buffer sink: one contiguous piece of memory whose data begins at the
// first 8-byte boundary; a managed buffer grows on the C heap while written.
#include "stream/LcUStreamBuffer.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
unsigned char *AlignUp(unsigned char *p)
{
    return reinterpret_cast<unsigned char *>((reinterpret_cast<std::uintptr_t>(p) + 7) & ~std::uintptr_t(7));
}

unsigned char *AlignDown(unsigned char *p)
{
    return reinterpret_cast<unsigned char *>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(7));
}

int IsAligned(const unsigned char *p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 7) == 0;
}

const int kInitialSize = 65536;
} // namespace

LcUStreamBuffer::LcUStreamBuffer() = default;

LcUStreamBuffer::~LcUStreamBuffer()
{
    Release();
}

LcUStreamBuffer::LcUStreamBuffer(const LcUStreamBuffer &other) : LcUStreamSink()
{
    *this = other;
}

LcUStreamBuffer &LcUStreamBuffer::operator=(const LcUStreamBuffer &other)
{
    if (this == &other)
        return *this;
    Release();
    if (other.m_start) {
        unsigned char *aligned = other.GetAlignedBuffer();
        int size = other.m_end > aligned ? (int)(other.m_end - aligned) : 0;
        SetBuffer(aligned, size, eHINT_COPY);
        if (m_start && other.m_cursor >= aligned)
            m_cursor = GetAlignedBuffer() + (other.m_cursor - aligned);
    }
    return *this;
}

void LcUStreamBuffer::Release()
{
    if (m_managed)
        std::free(m_start);
    m_start = m_end = m_cursor = nullptr;
    m_managed = 0;
}

void LcUStreamBuffer::SetBuffer(unsigned char *data, int size, Hint hint)
{
    Release();
    if (!data || size < 0)
        return;
    if ((IsAligned(data) && hint != eHINT_COPY) || hint == eHINT_IN_PLACE) {
        m_start = data;
        m_end = data + size;
        m_cursor = AlignUp(data);
        if (m_cursor > m_end)
            m_cursor = m_end;
        return;
    }
    unsigned char *copy = static_cast<unsigned char *>(std::malloc((size_t)size + 7));
    if (!copy)
        return;
    m_start = copy;
    m_managed = 1;
    m_cursor = AlignUp(copy);
    if (size > 0)
        std::memcpy(m_cursor, data, (size_t)size);
    m_end = m_cursor + size;
}

unsigned char *LcUStreamBuffer::GetAlignedBuffer() const
{
    if (!m_start)
        return nullptr;
    unsigned char *aligned = AlignUp(m_start);
    return aligned > m_end ? m_end : aligned;
}

int LcUStreamBuffer::GetAlignedSize() const
{
    return m_start ? (int)(m_end - GetAlignedBuffer()) : 0;
}

int LcUStreamBuffer::GetAlignedUsed() const
{
    return m_start ? (int)(m_cursor - GetAlignedBuffer()) : 0;
}

unsigned char *LcUStreamBuffer::ClaimBuffer()
{
    m_managed = 0;
    return m_start;
}

int LcUStreamBuffer::WriteBegin(const LcUWriteStream *)
{
    if (!m_start) {
        m_start = static_cast<unsigned char *>(std::malloc(kInitialSize));
        if (!m_start)
            return 0;
        m_managed = 1;
        m_end = m_start + kInitialSize;
    }
    m_cursor = GetAlignedBuffer();
    m_end = AlignDown(m_end);
    if (m_end < m_cursor)
        m_end = m_cursor;
    return 1;
}

int LcUStreamBuffer::WriteLock(unsigned char **block, int *size)
{
    if (!m_start)
        return 0;
    if (m_cursor >= m_end) {
        if (!m_managed)
            return 0;
        size_t oldSize = (size_t)(m_end - m_start);
        size_t oldOffset = (size_t)(GetAlignedBuffer() - m_start);
        size_t used = (size_t)(m_cursor - GetAlignedBuffer());
        // Sizes stay within what an int can describe.
        size_t limit = (size_t)INT_MAX - 8;
        size_t newSize = oldSize * 2;
        unsigned char *grown = nullptr;
        if (newSize > oldSize && newSize <= limit)
            grown = static_cast<unsigned char *>(std::realloc(m_start, newSize));
        if (!grown) {
            newSize = oldSize + kInitialSize;
            if (newSize > limit)
                return 0;
            grown = static_cast<unsigned char *>(std::realloc(m_start, newSize));
            if (!grown)
                return 0;
        }
        unsigned char *aligned = AlignUp(grown);
        size_t newOffset = (size_t)(aligned - grown);
        if (newOffset != oldOffset)
            std::memmove(aligned, grown + oldOffset, used);
        m_start = grown;
        m_cursor = aligned + used;
        m_end = AlignDown(grown + newSize);
    }
    *block = m_cursor;
    *size = (int)(m_end - m_cursor);
    return 1;
}

int LcUStreamBuffer::WriteProcess(int count)
{
    if (!m_start || count < 0 || count > (int)(m_end - m_cursor))
        return 0;
    m_cursor += count;
    return 1;
}

int LcUStreamBuffer::WriteEnd()
{
    if (m_managed && m_cursor < m_end) {
        if (m_cursor == GetAlignedBuffer())
            Release();
        else
            m_end = m_cursor;
    }
    return 1;
}

int LcUStreamBuffer::ReadBegin(const LcUReadStream *)
{
    m_cursor = GetAlignedBuffer();
    return 1;
}

int LcUStreamBuffer::ReadLock(const unsigned char **block, int *size)
{
    if (!m_cursor || m_cursor >= m_end) {
        *block = nullptr;
        *size = 0;
        return 1;
    }
    *block = m_cursor;
    *size = (int)(m_end - m_cursor);
    return 1;
}

int LcUStreamBuffer::ReadProcess(int count)
{
    if (count == 0)
        return 1;
    if (!m_cursor || count < 0 || count > (int)(m_end - m_cursor))
        return 0;
    m_cursor += count;
    return 1;
}
