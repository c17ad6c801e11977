#include "undo/LcOpUndoBlockSink.h"

#include <algorithm>
#include <cstring>

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "undo/LcOpUndoBlockList.h"

namespace
{

constexpr int kStart = LcOpUndoBlock::eDATA_START;
constexpr int kBegin = LcOpUndoBlock::eDATA_BEGIN;
constexpr int kEnd = LcOpUndoBlock::eDATA_END;
constexpr int kLimit = LcOpUndoBlock::eDATA_LIMIT;
constexpr int kTrailerSize = 8;

} // namespace

LcOpUndoBlockSink::LcOpUndoBlockSink(LcOpUndoBlockList *list, int raw) : m_list(list), m_raw(raw) {}

LcOpUndoBlockSink::LcOpUndoBlockSink(const LcOpUndoBlockList *list, LcOpUndoPos from, LcOpUndoPos to)
    : m_list(const_cast<LcOpUndoBlockList *>(list))
{
    SetReadRange(from, to);
}

LcOpUndoBlockSink::~LcOpUndoBlockSink() = default;

int LcOpUndoBlockSink::WriteBegin(const LcUWriteStream *)
{
    if (!m_list->m_current) {
        LcOpUndoBlock *first = LcOpUndoBlock::Create(nullptr);
        if (!first)
            return 0;
        m_list->m_current = first;
        m_list->m_head = LcOpUndoPos{first, kStart};
        m_list->m_tail = m_list->m_head;
    }
    m_record_start = m_list->m_head;
    m_block_changes = 0;
    m_span_left = 0;
    m_writing = 1;
    // Plain bytes carry no record ends the list could note.
    if (m_raw)
        m_list->ForgetRecordEnds();
    return 1;
}

int LcOpUndoBlockSink::ChangeBlock()
{
    LcOpUndoBlock *block = LcOpUndoBlock::Create(m_list->m_current);
    if (!block)
        return 0;
    m_list->m_current = block;
    m_list->m_head = LcOpUndoPos{block, kBegin};
    ++m_block_changes;
    return 1;
}

int LcOpUndoBlockSink::MakeRoom()
{
    LcOpUndoPos &head = m_list->m_head;
    // A trailer that ends the block: its last word stays, the next bytes go
    // to a new block.
    if (head.m_offset >= kLimit)
        return ChangeBlock();
    // Pad bytes up to the next 8-byte boundary are zeros.
    int aligned = (head.m_offset + 7) & ~7;
    std::memset(head.m_block->At(head.m_offset), 0, (size_t)(aligned - head.m_offset));
    head.m_offset = aligned;
    if (head.m_offset >= kEnd) {
        // The word at 4064 is never data: a pad word.
        head.m_block->WriteWord(kEnd, 0);
        return ChangeBlock();
    }
    return 1;
}

int LcOpUndoBlockSink::WriteLock(unsigned char **block, int *size)
{
    if (!m_list->m_current || !MakeRoom())
        return 0;
    LcOpUndoPos &head = m_list->m_head;
    m_span_left = kEnd - head.m_offset;
    *block = head.m_block->At(head.m_offset);
    *size = m_span_left;
    return 1;
}

int LcOpUndoBlockSink::WriteProcess(int count)
{
    if (count < 0 || count > m_span_left)
        return 0;
    m_list->m_head.m_offset += count;
    m_span_left -= count;
    return 1;
}

int LcOpUndoBlockSink::WriteEnd()
{
    m_writing = 0;
    return 1;
}

int LcOpUndoBlockSink::BeginStreamRecord(LcUWriteStream *stream)
{
    if (!m_writing) {
        stream->SetError(LcUStream::eNO_ERROR);
        return stream->Begin(0, 0);
    }
    m_record_start = m_list->m_head;
    m_block_changes = 0;
    return 1;
}

int LcOpUndoBlockSink::EndStreamRecord(LcUWriteStream *stream, unsigned tag)
{
    if (!m_writing)
        return 0;
    if (!stream->Commit()) {
        AbortStreamRecord(stream);
        return 0;
    }
    // The data ends on 8 bytes: the trailer follows it straight away while
    // it ends by 4064; else the stream takes a new block, which writes the
    // pad word at 4064, and the trailer opens it.
    unsigned dataLength = LengthTo(m_list->m_head.m_offset);
    stream->WriteNat64(0);
    if (!stream->Commit()) {
        AbortStreamRecord(stream);
        return 0;
    }
    LcOpUndoPos &head = m_list->m_head;
    unsigned length = LengthTo(head.m_offset);
    unsigned char *trailer = head.m_block->At(head.m_offset - kTrailerSize);
    unsigned short tag16 = (unsigned short)tag;
    unsigned short offsetSize = (unsigned short)(length - dataLength);
    std::memcpy(trailer, &tag16, 2);
    std::memcpy(trailer + 2, &offsetSize, 2);
    std::memcpy(trailer + 4, &length, 4);
    m_list->NoteRecordEnd();
    return 1;
}

void LcOpUndoBlockSink::AbortStreamRecord(LcUWriteStream *stream)
{
    CloseStream(stream);
    AbortRecord();
}

void LcOpUndoBlockSink::CloseStream(LcUWriteStream *stream)
{
    if (m_writing)
        stream->End();
    m_writing = 0;
}

unsigned LcOpUndoBlockSink::LengthTo(int offset) const
{
    if (m_block_changes == 0)
        return (unsigned)(offset - m_record_start.m_offset);
    return (unsigned)(kLimit - m_record_start.m_offset) +
           (unsigned)LcOpUndoBlock::eDATA_SIZE * (m_block_changes - 1) + (unsigned)(offset - kStart);
}

int LcOpUndoBlockSink::EndRecord(unsigned tag)
{
    if (m_raw || !m_list->m_current)
        return 0;
    LcOpUndoPos &head = m_list->m_head;
    unsigned dataLength = LengthTo(head.m_offset);
    // The trailer stands on a 4-byte boundary.
    int aligned = (head.m_offset + 3) & ~3;
    std::memset(head.m_block->At(head.m_offset), 0, (size_t)(aligned - head.m_offset));
    head.m_offset = aligned;
    // The trailer stays in this block while 8 bytes remain before 4068.
    if (head.m_offset + kTrailerSize > kLimit && !MakeRoom()) {
        AbortRecord();
        return 0;
    }
    unsigned length = LengthTo(head.m_offset + kTrailerSize);
    unsigned char *trailer = head.m_block->At(head.m_offset);
    unsigned short tag16 = (unsigned short)tag;
    unsigned short offsetSize = (unsigned short)(length - dataLength);
    std::memcpy(trailer, &tag16, 2);
    std::memcpy(trailer + 2, &offsetSize, 2);
    std::memcpy(trailer + 4, &length, 4);
    head.m_offset += kTrailerSize;
    m_list->NoteRecordEnd();
    return 1;
}

void LcOpUndoBlockSink::AbortRecord()
{
    if (m_list->m_current)
        m_list->TruncateTo(m_record_start);
}

inline void LcOpUndoBlockSink::SetReadRange(LcOpUndoPos from, LcOpUndoPos to)
{
    if (to.m_block && from.m_block == to.m_block) {
        // Most records lie in one block: the list of one keeps its place.
        if (m_blocks.size() == 1)
            m_blocks[0] = to.m_block;
        else
            m_blocks.assign(1, to.m_block);
    } else {
        m_blocks.clear();
        for (LcOpUndoBlock *b = to.m_block; b; b = b->m_older) {
            m_blocks.push_back(b);
            if (b == from.m_block)
                break;
        }
        if (m_blocks.empty() || m_blocks.back() != from.m_block) {
            // The start is not in the chain: nothing to read.
            m_blocks.clear();
        }
        std::reverse(m_blocks.begin(), m_blocks.end());
    }
    m_read_block = 0;
    // A record begins on 8 bytes: the range starts there. Reads that stop
    // within a block go on from exactly where they stopped.
    m_read_offset = from.m_offset < kBegin ? kBegin : (from.m_offset + 7) & ~7;
    m_read_end = to;
    m_read_size = 0;
}

int LcOpUndoBlockSink::ReadStreamRecord(LcUReadStream *stream, LcOpUndoPos from, LcOpUndoPos to)
{
    SetReadRange(from, to);
    if (m_reading) {
        // A range within one block is handed out whole by the first lock:
        // the stream takes it at once rather than asking for it.
        if (m_blocks.size() == 1 && m_read_offset < to.m_offset) {
            m_read_size = to.m_offset - m_read_offset;
            return stream->RestartOn(to.m_block->At(m_read_offset), m_read_size);
        }
        return stream->Restart();
    }
    stream->SetError(LcUStream::eNO_ERROR);
    if (!stream->Begin(0, 0))
        return 0;
    m_reading = 1;
    return 1;
}

void LcOpUndoBlockSink::CloseReadStream(LcUReadStream *stream)
{
    if (m_reading)
        stream->End(0);
    m_reading = 0;
}

int LcOpUndoBlockSink::ReadBegin(const LcUReadStream *)
{
    return 1;
}

int LcOpUndoBlockSink::ReadLock(const unsigned char **block, int *size)
{
    *block = nullptr;
    *size = 0;
    while (m_read_block < m_blocks.size()) {
        LcOpUndoBlock *b = m_blocks[m_read_block];
        int last = b == m_read_end.m_block;
        int end = last ? m_read_end.m_offset : kEnd;
        // Past the pad word of a block start.
        if (m_read_offset < kBegin)
            m_read_offset = kBegin;
        if (m_read_offset < end) {
            m_read_size = end - m_read_offset;
            *block = b->At(m_read_offset);
            *size = m_read_size;
            return 1;
        }
        if (last)
            return 1;
        ++m_read_block;
        m_read_offset = kBegin;
    }
    return 1;
}

int LcOpUndoBlockSink::ReadProcess(int count)
{
    if (count < 0 || count > m_read_size)
        return 0;
    m_read_offset += count;
    m_read_size -= count;
    return 1;
}

namespace
{

// The bytes a read hands out from fromOffset in one block to toOffset in the
// blocks-th block of the chain from there: each block from 8 (the first
// from its offset rounded up to 8) up to 4064, the last up to toOffset.
unsigned PayloadOver(int fromOffset, int toOffset, unsigned long long blocks)
{
    int offset = fromOffset < kBegin ? kBegin : (fromOffset + 7) & ~7;
    if (blocks == 1)
        return toOffset > offset ? (unsigned)(toOffset - offset) : 0u;
    unsigned long long total = kEnd > offset ? (unsigned long long)(kEnd - offset) : 0ull;
    total += (blocks - 2) * (unsigned long long)(kEnd - kBegin);
    if (toOffset > kBegin)
        total += (unsigned long long)(toOffset - kBegin);
    return (unsigned)total;
}

} // namespace

unsigned LcOpUndoBlockSink::CountPayload(LcOpUndoPos from, LcOpUndoPos to)
{
    if (!from.m_block || !to.m_block)
        return 0;
    unsigned long long blocks = 1;
    const LcOpUndoBlock *b = to.m_block;
    for (; b && b != from.m_block; b = b->m_older)
        ++blocks;
    return b ? PayloadOver(from.m_offset, to.m_offset, blocks) : 0u;
}

unsigned LcOpUndoBlockSink::CountPayloadInChain(LcOpUndoPos from, LcOpUndoPos to)
{
    if (!from.m_block || !to.m_block || to.m_block->m_serial < from.m_block->m_serial)
        return 0;
    return PayloadOver(from.m_offset, to.m_offset, to.m_block->m_serial - from.m_block->m_serial + 1);
}
