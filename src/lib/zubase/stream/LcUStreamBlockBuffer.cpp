// Block-chain sink: grows in 4064-byte blocks and never moves data.
#include "stream/LcUStreamBlockBuffer.h"

#include <cstring>
#include <new>

#include "stream/LcUStreamBlock.h"

namespace
{
// Stores stream data in a linked chain of blocks and reads it back from the start. Writing and
// reading both work in two steps: a lock call gives out a pointer and the room or data left there,
// and a process call moves the position on by the bytes actually used. Every block before the tail
// counts as full, so m_tail_used alone describes the fill. The m_owns flag decides whether
// FreeChain deletes the chain or merely forgets it.
const int kData = LcUStreamBlock::eDATA_SIZE;
}

LcUStreamBlockBuffer::LcUStreamBlockBuffer() = default;

LcUStreamBlockBuffer::~LcUStreamBlockBuffer()
{
    FreeChain();
}

void LcUStreamBlockBuffer::FreeChain()
{
    // Deleting the head is enough, because each block destroys its successors.
    if (m_owns)
        delete m_head;
    m_head = m_tail = nullptr;
    m_tail_used = 0;
    m_read_block = nullptr;
    m_read_offset = 0;
    m_owns = 0;
}

// Hands the chain to the caller, who must see to its deletion. The fill of the tail is reset here,
// so a caller that needs it must ask GetBufferUsed first.
LcUStreamBlock *LcUStreamBlockBuffer::ClaimBuffer(LcUStreamBlock **tail)
{
    LcUStreamBlock *head = m_head;
    if (tail)
        *tail = m_tail;
    m_owns = 0;
    m_head = m_tail = nullptr;
    m_tail_used = 0;
    m_read_block = nullptr;
    m_read_offset = 0;
    return head;
}

void LcUStreamBlockBuffer::SetReadBuffer(LcUStreamBlock *head, LcUStreamBlock *tail, int tailUsed)
{
    // Deletes a chain this buffer still owns, so the new head must not be part of it. The new
    // chain is only borrowed, as FreeChain leaves m_owns at 0.
    FreeChain();
    m_head = head;
    m_tail = head ? tail : nullptr;
    m_tail_used = head ? (tailUsed < 0 ? 0 : tailUsed > kData ? kData : tailUsed) : 0;
    m_read_block = m_head;
    m_read_offset = 0;
}

int LcUStreamBlockBuffer::GetBufferUsed() const
{
    if (!m_head)
        return 0;
    int used = 0;
    // Three blocks with 100 bytes in the tail give 2 * 4064 + 100 = 8228.
    for (LcUStreamBlock *b = m_head; b && b != m_tail; b = b->GetNext())
        used += kData;
    return used + m_tail_used;
}

int LcUStreamBlockBuffer::EqualData(const LcUStreamBlockBuffer &other) const
{
    if (GetBufferUsed() != other.GetBufferUsed())
        return 0;
    const LcUStreamBlock *a = m_head;
    const LcUStreamBlock *b = other.m_head;
    int left = GetBufferUsed();
    while (left > 0 && a && b) {
        // Only used bytes are compared, not the rest of the tail: 5000 bytes are checked as 4064
        // and then 936.
        int n = left < kData ? left : kData;
        if (std::memcmp(a->GetData(), b->GetData(), (size_t)n) != 0)
            return 0;
        left -= n;
        a = a->GetNext();
        b = b->GetNext();
    }
    return left <= 0;
}

int LcUStreamBlockBuffer::WriteBegin(const LcUWriteStream *)
{
    FreeChain();
    // Marked full so that the first WriteLock adds a block.
    m_tail_used = kData;
    m_owns = 1;
    return 1;
}

int LcUStreamBlockBuffer::WriteLock(unsigned char **block, int *size)
{
    if (!m_tail || m_tail_used >= kData) {
        LcUStreamBlock *added = new (std::nothrow) LcUStreamBlock(nullptr);
        if (!added)
            return 0;
        if (m_tail)
            m_tail->SetNext(added);
        else
            m_head = added;
        m_tail = added;
        m_tail_used = 0;
        // ClaimBuffer clears the flag, so a write after it without a new WriteBegin must take
        // ownership of the chain it starts.
        m_owns = 1;
    }
    *block = m_tail->EditData() + m_tail_used;
    *size = kData - m_tail_used;
    return 1;
}

int LcUStreamBlockBuffer::WriteProcess(int count)
{
    // The bytes must fit the block last locked; a count never carries over into another block.
    if (count < 0 || (count > 0 && !m_tail) || m_tail_used + count > kData)
        return 0;
    m_tail_used += count;
    return 1;
}

// Rewinds to the head without changing the data, so the same chain can be read repeatedly.
int LcUStreamBlockBuffer::ReadBegin(const LcUReadStream *)
{
    m_read_block = m_head;
    m_read_offset = 0;
    return 1;
}

int LcUStreamBlockBuffer::ReadLock(const unsigned char **block, int *size)
{
    while (m_read_block) {
        int limit = m_read_block == m_tail ? m_tail_used : kData;
        if (m_read_offset < limit) {
            *block = m_read_block->GetData() + m_read_offset;
            *size = limit - m_read_offset;
            return 1;
        }
        // An empty tail (or a block read to its end) gives nothing more here.
        m_read_block = m_read_block == m_tail ? nullptr : m_read_block->GetNext();
        m_read_offset = 0;
    }
    *block = nullptr;
    *size = 0;
    // The end of the data is a success with a null block and size 0, not a failure.
    return 1;
}

int LcUStreamBlockBuffer::ReadProcess(int count)
{
    if (count == 0)
        return 1;
    if (!m_read_block || count < 0)
        return 0;
    int limit = m_read_block == m_tail ? m_tail_used : kData;
    if (m_read_offset + count > limit)
        return 0;
    m_read_offset += count;
    // Moving on as soon as a block is used up ends reading after the tail, where m_read_block
    // becomes null and only a count of 0 is still accepted.
    if (m_read_offset == limit) {
        m_read_block = m_read_block == m_tail ? nullptr : m_read_block->GetNext();
        m_read_offset = 0;
    }
    return 1;
}
