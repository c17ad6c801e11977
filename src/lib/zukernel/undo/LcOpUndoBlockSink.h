// LcOpUndoBlockSink: the stream sink that writes records straight into an
// undo block list's blocks and reads them back, so that undo records never
// pass through a buffer of their own.
//
// Writing hands out the room from the head to offset 4064 of the current
// block, first padding the head to 8 bytes and changing block when nothing
// is left. EndRecord pads the data to 4 bytes and writes the 8-byte trailer
// (tag, offset size, record length), changing block first when fewer than 8
// bytes remain before offset 4068. Records whose data ends on 8 bytes (the
// element and object-table records, all that a whole-list copy carries)
// never have a trailer past 4064, so a copy, which never carries the word at
// 4064, brings every trailer back in place; a compressed step's trailer may
// end at 4068, and the next record then begins at offset 4 of a new block. A raw sink writes bytes without records (the decompressed copy of
// a list). Reading hands out the bytes between two positions, skipping each
// block's pad word at 4 and the word at 4064 of every block but the last.
#pragma once

#include <cstddef>
#include <vector>

#include "stream/LcUStreamSink.h"
#include "undo/LcOpUndoBlock.h"

class LcOpUndoBlockList;

class LcOpUndoBlockSink : public LcUStreamSink
{
public:
    // A sink that writes records (or, raw, plain bytes) into list.
    LcOpUndoBlockSink(LcOpUndoBlockList *list, int raw);
    // A sink that reads the list's bytes from one position up to another.
    LcOpUndoBlockSink(const LcOpUndoBlockList *list, LcOpUndoPos from, LcOpUndoPos to);
    ~LcOpUndoBlockSink() override;

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteLock(unsigned char **block, int *size) override;
    int WriteProcess(int count) override;
    int WriteEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadLock(const unsigned char **block, int *size) override;
    int ReadProcess(int count) override;

    // Ends the record written since WriteBegin with its trailer; 0 when no
    // block could be had (the record is then taken back out of the list).
    int EndRecord(unsigned tag);
    // Takes the record being written back out of the list.
    void AbortRecord();

    // Records written one after another through one stream, which stays
    // begun from one record to the next and keeps the rest of its block, so
    // that a record's first value goes straight into it. BeginStreamRecord
    // begins the stream for the first record. EndStreamRecord pads the data
    // to 8 bytes, as End does, and writes the trailer through the stream at
    // the same place EndRecord puts it (here, or at offset 8 of a new block
    // when the data ends at 4064), giving the same bytes; 0 when the record
    // could not be ended (it is then taken back out and the stream ended).
    // AbortStreamRecord ends the stream and takes the record back out;
    // CloseStream ends the stream after the last record.
    int BeginStreamRecord(LcUWriteStream *stream);
    int EndStreamRecord(LcUWriteStream *stream, unsigned tag);
    void AbortStreamRecord(LcUWriteStream *stream);
    void CloseStream(LcUWriteStream *stream);
    // Reading again from another range. Inline, with the sink's source, for
    // the reading of each record.
    inline void SetReadRange(LcOpUndoPos from, LcOpUndoPos to);
    // Records read one after another through one stream, which stays begun
    // from one record to the next: ReadStreamRecord sets the range from
    // `from` to `to` and begins the stream on it for the first record,
    // restarts it there for the next (the stream then reads as a newly begun
    // one would, its first block taken); 1 when no error. CloseReadStream
    // ends the stream after the last record.
    int ReadStreamRecord(LcUReadStream *stream, LcOpUndoPos from, LcOpUndoPos to);
    void CloseReadStream(LcUReadStream *stream);

    // The bytes a read from `from` to `to` hands out; 0 when `from` does not
    // lie in the chain of `to`.
    static unsigned CountPayload(LcOpUndoPos from, LcOpUndoPos to);
    // The same for two positions known to lie in one chain, without
    // walking it.
    static unsigned CountPayloadInChain(LcOpUndoPos from, LcOpUndoPos to);

private:
    // Pads the head to 8 bytes and changes block when nothing is left
    // before offset 4064; 0 when no block could be had.
    int MakeRoom();
    int ChangeBlock();
    // Bytes from the record's start to the head's offset.
    unsigned LengthTo(int offset) const;

    LcOpUndoBlockList *m_list = nullptr;
    int m_raw = 0;
    // Writing.
    LcOpUndoPos m_record_start;
    int m_block_changes = 0;
    int m_span_left = 0;
    // A stream has begun writing and not yet ended.
    int m_writing = 0;
    // Reading: the blocks from the first to the last, and where we are.
    std::vector<LcOpUndoBlock *> m_blocks;
    size_t m_read_block = 0;
    int m_read_offset = 0;
    LcOpUndoPos m_read_end;
    int m_read_size = 0;
    // A stream has begun reading records and not yet ended.
    int m_reading = 0;
};
