// Block store: full 4064-byte blocks plus an exact-size copy of a partly
// filled tail; lends its chain to a block buffer and persists itself.
#include "stream/LcUStreamBlockStore.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"

namespace
{
const int kData = LcUStreamBlock::eDATA_SIZE;

LcUStreamBlock *LastBlock(LcUStreamBlock *block)
{
    while (block && block->GetNext())
        block = block->GetNext();
    return block;
}
} // namespace

LcUStreamBlockStore::LcUStreamBlockStore() = default;

LcUStreamBlockStore::~LcUStreamBlockStore()
{
    Clear();
}

LcUStreamBlockStore::LcUStreamBlockStore(const LcUStreamBlockStore &other)
{
    *this = other;
}

LcUStreamBlockStore &LcUStreamBlockStore::operator=(const LcUStreamBlockStore &other)
{
    if (this == &other)
        return *this;
    Clear();
    LcUStreamBlock *tail = nullptr;
    for (LcUStreamBlock *b = other.m_head; b && b != other.m_read_tail; b = b->GetNext()) {
        LcUStreamBlock *copy = new LcUStreamBlock(nullptr);
        *copy = *b;
        if (tail)
            tail->SetNext(copy);
        else
            m_head = copy;
        tail = copy;
    }
    if (other.m_tail_bytes && other.m_tail_length > 0) {
        m_tail_bytes = static_cast<unsigned char *>(std::malloc((size_t)other.m_tail_length));
        if (m_tail_bytes) {
            std::memcpy(m_tail_bytes, other.m_tail_bytes, (size_t)other.m_tail_length);
            m_tail_length = other.m_tail_length;
        }
    }
    return *this;
}

void LcUStreamBlockStore::Clear()
{
    delete m_head; // the read tail, when appended, goes with the chain
    if (m_read_tail && !m_head)
        delete m_read_tail;
    m_head = nullptr;
    m_read_tail = nullptr;
    std::free(m_tail_bytes);
    m_tail_bytes = nullptr;
    m_tail_length = 0;
}

void LcUStreamBlockStore::ClaimBuffer(LcUStreamBlockBuffer *buffer)
{
    Clear();
    if (!buffer)
        return;
    int used = buffer->GetTailUsed();
    LcUStreamBlock *tail = nullptr;
    LcUStreamBlock *head = buffer->ClaimBuffer(&tail);
    if (!head)
        return;
    if (used >= kData || !tail) {
        m_head = head;
        return;
    }
    if (used > 0) {
        m_tail_bytes = static_cast<unsigned char *>(std::malloc((size_t)used));
        if (m_tail_bytes) {
            std::memcpy(m_tail_bytes, tail->GetData(), (size_t)used);
            m_tail_length = used;
        }
    }
    if (head == tail) {
        delete head;
        return;
    }
    LcUStreamBlock *before = head;
    while (before->GetNext() != tail)
        before = before->GetNext();
    before->SetNext(nullptr);
    m_head = head;
}

void LcUStreamBlockStore::BeginReadBuffer(LcUStreamBlockBuffer *buffer)
{
    EndReadBuffer(nullptr);
    if (!buffer)
        return;
    if (m_tail_bytes && m_tail_length > 0) {
        m_read_tail = new LcUStreamBlock(nullptr);
        std::memcpy(m_read_tail->EditData(), m_tail_bytes, (size_t)m_tail_length);
        LcUStreamBlock *last = LastBlock(m_head);
        if (last)
            last->SetNext(m_read_tail);
        buffer->SetReadBuffer(m_head ? m_head : m_read_tail, m_read_tail, m_tail_length);
    } else if (m_head) {
        buffer->SetReadBuffer(m_head, LastBlock(m_head), kData);
    } else {
        buffer->SetReadBuffer(nullptr, nullptr, 0);
    }
}

void LcUStreamBlockStore::EndReadBuffer(LcUStreamBlockBuffer *buffer)
{
    if (m_read_tail) {
        if (m_head) {
            LcUStreamBlock *before = m_head;
            while (before->GetNext() && before->GetNext() != m_read_tail)
                before = before->GetNext();
            before->SetNext(nullptr); // frees the appended block
        } else {
            delete m_read_tail;
        }
        m_read_tail = nullptr;
    }
    if (buffer)
        buffer->SetReadBuffer(nullptr, nullptr, 0);
}

int LcUStreamBlockStore::WriteContents(LcUWriteStream *stream) const
{
    int blocks = 0;
    for (LcUStreamBlock *b = m_head; b && b != m_read_tail; b = b->GetNext())
        ++blocks;
    stream->WriteInt32(blocks);
    for (LcUStreamBlock *b = m_head; b && b != m_read_tail; b = b->GetNext())
        stream->WriteInt8Array(reinterpret_cast<const signed char *>(b->GetData()), kData);
    stream->WriteInt32(m_tail_length);
    if (m_tail_length > 0)
        stream->WriteInt8Array(reinterpret_cast<const signed char *>(m_tail_bytes), m_tail_length);
    return !stream->IsError();
}

int LcUStreamBlockStore::ReadContents(LcUReadStream *stream)
{
    Clear();
    int blocks = stream->ReadInt32();
    if (blocks < 0 && !stream->IsError())
        stream->SetError(LcUStream::ePARSE_ERROR);
    // Blocks are made one at a time as their bytes arrive, so a huge count
    // in damaged data costs no more memory than the data holds.
    LcUStreamBlock *tail = nullptr;
    for (int i = 0; i < blocks && !stream->IsError(); ++i) {
        LcUStreamBlock *block = new (std::nothrow) LcUStreamBlock(nullptr);
        if (!block) {
            stream->SetError(LcUStream::eEND_OF_DATA);
            break;
        }
        stream->ReadInt8Array(reinterpret_cast<signed char *>(block->EditData()), kData);
        if (stream->IsError()) {
            delete block;
            break;
        }
        if (tail)
            tail->SetNext(block);
        else
            m_head = block;
        tail = block;
    }
    int length = stream->ReadInt32();
    if (length < 0 || length >= kData) {
        if (!stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
        length = 0;
    }
    if (length > 0 && !stream->IsError()) {
        m_tail_bytes = static_cast<unsigned char *>(std::malloc((size_t)length));
        if (m_tail_bytes) {
            stream->ReadInt8Array(reinterpret_cast<signed char *>(m_tail_bytes), length);
            m_tail_length = length;
        }
    }
    return !stream->IsError();
}
