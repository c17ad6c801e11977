/*
 * Holds its bytes in one block: writes append at m_length and reads advance m_position, which
 * never passes m_length. Growing may move the block, so a pointer from Data is good only until the
 * next Write.
 */
#include "LcGrowBuffer.h"

#include <cstring>

LcGrowBuffer::LcGrowBuffer(LtNat32 initialSize, LtNat32 growthStep)
    : m_initialSize(initialSize ? initialSize : 4096), m_growthStep(growthStep ? growthStep : 2048)
{}

LcGrowBuffer::~LcGrowBuffer()
{
    FreeData();
}

void LcGrowBuffer::FreeData()
{
    LiDeallocate(m_data);
    m_data = nullptr;
    m_length = m_capacity = m_position = 0;
}

LtStatus LcGrowBuffer::Write(const void *bytes, LtNat32 length)
{
    if (!length)
        return 0;
    if (!bytes)
        return 0x20000012;
    // Summed in 64 bits, since 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32.
    uint64_t needed = uint64_t(m_length) + length;
    if (needed > 0xFFFFFFFFu)
        return 0x40000006;
    // Grows early, before the spare room falls to the growth step. With both sizes 1024, a first
    // write of 10 bytes allocates 1024 and a second one, at 20 + 1024, grows that to 2058.
    if (!m_data || needed + m_growthStep >= m_capacity) {
        uint64_t capacity = m_data ? uint64_t(m_capacity) + m_initialSize + length : m_initialSize;
        // A first write of 3000 bytes with both sizes 1024 gets 4024.
        if (capacity < needed)
            capacity = needed + m_growthStep;
        if (capacity > 0xFFFFFFFFu)
            capacity = 0xFFFFFFFFu;
        auto *grown = static_cast<unsigned char *>(LiReallocate(m_data, capacity));
        if (!grown)
            return 0x40000006;
        m_data = grown;
        m_capacity = static_cast<LtNat32>(capacity);
    }
    std::memcpy(m_data + m_length, bytes, length);
    m_length += length;
    return 0;
}

LtStatus LcGrowBuffer::Read(void *bytes, LtNat32 length)
{
    if (length && m_position >= m_length)
        return 0x20000000;
    LtNat32 n = length < m_length - m_position ? length : m_length - m_position;
    if (bytes && n)
        std::memcpy(bytes, m_data + m_position, n);
    // The position also advances for a null buffer, which makes that a skip.
    m_position += n;
    return 0;
}

LtStatus LcGrowBuffer::Attach(const void *data, LtNat32 length)
{
    if (m_data)
        return 0x20000012;
    // An empty attachment still gets a block, because a non-null m_data is what marks the buffer
    // as filled.
    auto *copy = static_cast<unsigned char *>(LiAllocate(length ? length : 1));
    if (!copy)
        return 0x40000006;
    if (length)
        std::memcpy(copy, data, length);
    m_data = copy;
    m_length = m_capacity = length;
    m_position = 0;
    return 0;
}

// Forgets the block without freeing it: the caller must have fetched it with Data first and owns
// it afterwards.
LtStatus LcGrowBuffer::Detach()
{
    if (!m_data)
        return 2;
    m_data = nullptr;
    m_length = m_capacity = m_position = 0;
    return 0;
}

LtStatus LcGrowBuffer::SetReadPosition(uint64_t position)
{
    if (position > m_length) {
        m_position = m_length;
        return 0x20000000;
    }
    m_position = static_cast<LtNat32>(position);
    return 0;
}
