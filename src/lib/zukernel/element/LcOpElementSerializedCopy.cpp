#include "element/LcOpElementSerializedCopy.h"

#include "archive/LcOaArchive.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"

namespace
{

constexpr int kBlockData = LcUStreamBlock::eDATA_SIZE;

} // namespace

LcOpElementSerializedCopy::~LcOpElementSerializedCopy()
{
    Clear();
}

void LcOpElementSerializedCopy::Clear()
{
    // A block owns its successor: deleting the first frees the chain.
    delete m_first;
    m_first = nullptr;
    m_last = nullptr;
    m_last_length = 0;
}

int LcOpElementSerializedCopy::GetNumBlocks() const
{
    int n = 0;
    for (const LcUStreamBlock *b = m_first; b; b = b->GetNext())
        ++n;
    return n;
}

void LcOpElementSerializedCopy::Capture(const LcOaPartition *partition, const LcOpElement *element)
{
    Clear();
    if (!element)
        return;
    LcUStreamBlockBuffer buffer;
    LcOaArchive archive(&buffer);
    archive.SetAscii(0);
    archive.SetCompressed(0);
    LcOpElementWriteContext context(&archive, LcOpElementRWContext::eACTION_TKF, nullptr,
                                    const_cast<LcOaPartition *>(partition), nullptr);
    if (!archive.BeginWrite(0))
        return;
    element->WriteContents(&context, nullptr);
    if (!archive.EndWrite())
        return;
    int length = buffer.GetTailUsed();
    LcUStreamBlock *last = nullptr;
    LcUStreamBlock *first = buffer.ClaimBuffer(&last);
    if (first && length <= 0) {
        // An empty tail block carries nothing: drop it from the chain.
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

int LcOpElementSerializedCopy::Apply(LcOaPartition *partition, LcOpElement *element) const
{
    if (!element)
        return 0;
    LcUStreamBlockBuffer buffer;
    buffer.SetReadBuffer(m_first, m_last, m_last_length);
    LcOaArchive archive(&buffer);
    LcOpElementReadContext context(archive.GetReadStream(), LcOpElementRWContext::eACTION_TKF, nullptr,
                                   partition, nullptr);
    if (!archive.BeginRead(0))
        return 0;
    element->ReadContents(&context, nullptr);
    return archive.EndRead(1);
}

void LcOpElementSerializedCopy::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    for (const LcUStreamBlock *b = m_first; b; b = b->GetNext()) {
        int length = b == m_last ? m_last_length : kBlockData;
        stream->WriteInt32(length);
        stream->WriteNat8Array(b->GetData(), length);
    }
    stream->WriteInt32(-1);
}

void LcOpElementSerializedCopy::ReadContents(LcOpElementReadContext *context)
{
    Clear();
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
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
            return;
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
}

unsigned LcOpElementSerializedCopy::EstimateWriteSize(LcOpElementWriteContext *, void *) const
{
    unsigned size = 0;
    for (const LcUStreamBlock *b = m_first; b; b = b->GetNext())
        size += b == m_last ? (unsigned)m_last_length : (unsigned)kBlockData;
    return size;
}
