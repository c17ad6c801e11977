#include "element/LcOpBlockChain.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"

namespace
{

constexpr int kBlockData = LcUStreamBlock::eDATA_SIZE;

} // namespace

void LcOpBlockChain::Clear()
{
    // A block owns its successor: deleting the first frees the chain.
    delete m_first;
    m_first = nullptr;
    m_last = nullptr;
    m_last_length = 0;
}

int LcOpBlockChain::GetNumBlocks() const
{
    int n = 0;
    for (const LcUStreamBlock *b = m_first; b; b = b->GetNext())
        ++n;
    return n;
}

unsigned LcOpBlockChain::GetSize() const
{
    unsigned size = 0;
    for (const LcUStreamBlock *b = m_first; b; b = b->GetNext())
        size += b == m_last ? (unsigned)m_last_length : (unsigned)kBlockData;
    return size;
}

void LcOpBlockChain::TakeFrom(LcUStreamBlockBuffer *buffer)
{
    Clear();
    int length = buffer->GetTailUsed();
    LcUStreamBlock *last = nullptr;
    LcUStreamBlock *first = buffer->ClaimBuffer(&last);
    if (first && length <= 0) {
        LcUStreamBlock *before = nullptr;
        for (LcUStreamBlock *b = first; b && b != last; b = b->GetNext())
            before = b;
        if (before) {
            before->SetNext(nullptr);
            last = before;
            length = kBlockData;
        } else {
            delete first;
            first = last = nullptr;
            length = 0;
        }
    }
    m_first = first;
    m_last = last;
    m_last_length = length;
}

void LcOpBlockChain::LendTo(LcUStreamBlockBuffer *buffer) const
{
    buffer->SetReadBuffer(m_first, m_last, m_last_length);
}

void LcOpBlockChain::Write(LcUWriteStream *stream) const
{
    for (const LcUStreamBlock *b = m_first; b; b = b->GetNext()) {
        int length = b == m_last ? m_last_length : kBlockData;
        stream->WriteInt32(length);
        stream->WriteNat8Array(b->GetData(), length);
    }
    stream->WriteInt32(-1);
}

int LcOpBlockChain::Read(LcUReadStream *stream)
{
    Clear();
    int previous = kBlockData;
    while (!stream->IsError()) {
        int length = stream->ReadInt32();
        if (stream->IsError())
            break;
        if (length < -1 || length > kBlockData || (length > 0 && previous < kBlockData)) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        if (length <= 0)
            return 1;
        LcUStreamBlock *block = new LcUStreamBlock();
        if (!stream->ReadNat8Array(block->EditData(), length)) {
            delete block;
            break;
        }
        if (m_last)
            m_last->SetNext(block);
        else
            m_first = block;
        m_last = block;
        m_last_length = length;
        previous = length;
    }
    Clear();
    return 0;
}
