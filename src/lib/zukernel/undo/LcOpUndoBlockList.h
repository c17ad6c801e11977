// LcOpUndoBlockList: an in-memory stack of variable-length records in a
// chain of fixed-size blocks (LcOpUndoBlock). The review kernel keeps three:
// the current undo context, into which the prior state of every element a
// write lock is about to change is recorded; the undo stack; and the redo
// stack. When an undoable operation ends, its whole context is compressed
// into one named record on the undo stack (on the redo stack while an undo
// is replayed). Undo decompresses the top record into a scratch list and
// reads the element records back, newest first. The stacks trim their
// oldest records to keep the undo buffer within its size.
//
// Records are written and read through typed streams over a sink that works
// on the blocks themselves; each ends with an 8-byte trailer whose last word
// is the record's length, so records are only ever taken from the head.
// Writing the same bytes into an empty list always gives the same layout,
// which is what lets a decompressed copy be read like its source.
//
// Positions are (block, offset) pairs; offsets are those of the 4072-byte
// image of a block. Decompression is bounded by what deflate can produce
// from the record's bytes, so a damaged record cannot inflate without end.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "element/LcOpElementRWContext.h"
#include "state/LcOpPluginEnum.h"
#include "undo/LcOpUndoBlock.h"
#include "undo/LcOpUndoRoute.h"

class LcOpElement;
class LcOpElementClass;
class LcOpElementList;
class LcOpState;
class LcOpUndoReadToken;
class LcOpUndoWriteToken;
class LcUZFilter;

class LcOpUndoBlockList
{
public:
    // The key's lock type of an element that did not exist before.
    static constexpr unsigned kLockAbsent = 5;
    // The compressed records' filter buffer, and the runs of the copy.
    static constexpr int kZFilterBufferSize = 65536;
    static constexpr int kCopyRunWords = 256;
    // The deflate level of a step: zlib's fastest. A step is compressed
    // while the user waits for the edit, and the item records of a large
    // edit are alike enough that the fastest level keeps most of the gain.
    static constexpr int kZLevel = 1;
    // Deflate never expands data by more than this factor: a compressed
    // record that claims more is damaged.
    static constexpr long long kMaxInflateRatio = 1032;

    LcOpUndoBlockList();
    ~LcOpUndoBlockList();
    LcOpUndoBlockList(const LcOpUndoBlockList &) = delete;
    LcOpUndoBlockList &operator=(const LcOpUndoBlockList &) = delete;

    int IsEmpty() const { return m_current == nullptr; }
    // The bytes a read of the whole list hands out; 0 when empty.
    unsigned GetSize() const;
    // Trims the oldest records; the payload size kept.
    unsigned LimitSize(unsigned max);
    void Clear();
    // Removes the last record; a list left without records is cleared.
    void Pop();

    LcOpUndoWriteToken *BeginWrite(LcOpState *state, LcOpElementRWContext::Action action);
    // One element record; 1, or 0 on failure (nothing is then added).
    int PushElement(LcOpUndoWriteToken *token, const LcOpElementClass *elementClass,
                    const LcOpElement *element, LcOpPluginEnum::LockType lockType, void *target);
    // The route a replay just read for the item it restores, kept by the
    // replay's read (none outside a replay): a fragment record of the item
    // it names is written from it, with the same bytes, where it can be
    // copied (LcOpUndoRoute::WriteFragRoute).
    void SetKnownRoute(const LcOpUndoRoute::Stored *route) { m_known_route = route; }
    // The object-table record; deletes the token.
    int EndWrite(LcOpUndoWriteToken *token);

    // A read token, after taking the object-table record off the list;
    // none when there is no such record.
    LcOpUndoReadToken *BeginRead(LcOpState *state, LcOpElementRWContext::Action action);
    int CanRead(LcOpUndoReadToken *token) const;
    const LcOpElementClass *ReadElementHdr(LcOpUndoReadToken *token, void **target,
                                           LcOpPluginEnum::LockType *lockType);
    int ReadElement(LcOpUndoReadToken *token, LcOpElementList *list, const LcOpElementClass *elementClass,
                    void *target, LcOpPluginEnum::LockType lockType);
    void EndRead(LcOpUndoReadToken *token);

    // The compressed copy of source as one record named name; 1 or 0.
    int PushCompressed(LcOpState *state, const LcOpUndoBlockList *source, const char *name);
    // Decompresses the last record into destination; this list is left as
    // it was. On failure destination holds no list of records: clear it.
    int ReadCompressed(LcOpState *state, LcOpUndoBlockList *destination) const;
    // The name of the last record; only for a list that is not empty.
    const char *GetHeadName() const;

    // For tests and statistics.
    // The last record's data bytes as a read hands them out; 0 when none.
    int CopyLastRecordData(std::vector<unsigned char> *out) const;
    int GetNumBlocks() const;
    int GetNumRecords() const;
    LcOpUndoPos GetHead() const { return m_head; }
    LcOpUndoPos GetTail() const { return m_tail; }

private:
    friend class LcOpUndoBlockSink;
    friend class LcOpUndoWriteToken;
    friend class LcOpUndoReadToken;

    struct Trailer
    {
        unsigned m_tag;
        unsigned m_offset_size;
        unsigned m_length;
    };

    unsigned AddName(const char *name);
    const char *GetName(unsigned number) const;
    unsigned GetOffsetData() const;
    unsigned GetOffsetSize() const;
    // Frees a block and every older one.
    static void DeleteBlocks(LcOpUndoBlock *block);
    // The start of the record that ends at end (the word before end is its
    // length); 0 when the chain runs out. Inline, with the list's source, as
    // a replay asks it for every record, and so are FindLastRecord and
    // DropLastRecordAt.
    static inline int FindRecordStart(LcOpUndoPos end, LcOpUndoPos *start);
    inline int FindLastRecord(LcOpUndoPos *start) const;
    Trailer ReadTrailer(LcOpUndoPos end) const;
    // The end of the last record's data: the head less its offset size.
    int FindLastRecordData(LcOpUndoPos *dataEnd) const;
    void DropLastRecord();
    // The same for a last record known to start at start.
    inline void DropLastRecordAt(LcOpUndoPos start);
    // Moves the head back to pos, freeing every block newer than pos's.
    void TruncateTo(LcOpUndoPos pos);
    // The record ends, oldest first, that trimming walks from the tail: noted
    // as records are ended, dropped with them, and found again from the
    // trailers once plain bytes were written.
    void NoteRecordEnd();
    void ForgetRecordEnds();
    int FindRecordEnds();

    LcOpUndoBlock *m_current = nullptr;
    LcOpUndoPos m_head;
    LcOpUndoPos m_tail;
    std::deque<LcOpUndoPos> m_record_ends;
    int m_record_ends_known = 1;
    std::unordered_map<std::string, unsigned> m_name_dict;
    std::vector<std::string> m_names;
    // The deflater of PushCompressed, made at its first record and kept,
    // with its block and reset deflate state, for the next ones.
    std::unique_ptr<LcUZFilter> m_compressor;
    const LcOpUndoRoute::Stored *m_known_route = nullptr;
};
