/*
 * Undo records are pushed and popped at the head of a chain of blocks, and a record is located
 * from its end backward by the length in its trailer. Element records go in through PushElement
 * with a write token, and EndWrite puts the object table on top of them, so BeginRead meets that
 * table first; ReadElementHdr and ReadElement then alternate from the newest record to the oldest.
 * PushCompressed deflates another list into one named record, and ReadCompressed inflates such a
 * record into a separate list. m_tail and m_head bound the live records, while m_record_ends
 * caches their ends for LimitSize.
 */
#include "undo/LcOpUndoBlockList.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "action/LcOpModelAction.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "element/LcOpElementCopy.h"
#include "element/LcOpElementList.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaTempPath.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "stream/LcUZFilter.h"
#include "undo/LcOpUndoBlockSink.h"
#include "undo/LcOpUndoReadToken.h"
#include "undo/LcOpUndoRoute.h"
#include "undo/LcOpUndoWriteToken.h"

namespace
{

constexpr int kStart = LcOpUndoBlock::eDATA_START;
constexpr int kLimit = LcOpUndoBlock::eDATA_LIMIT;
constexpr unsigned kDataSize = LcOpUndoBlock::eDATA_SIZE;
// Paths written into undo records carry every feature that finds them again.
constexpr unsigned kUndoPathBits = 64;
// A record key holds the class index in its low 16 bits and the lock type above them: class 3 with
// kLockAbsent (5) gives 0x50003.
constexpr unsigned kKeyClassMask = 0xFFFF;
constexpr int kKeyLockShift = 16;

// The root that stored routes start from: the state's root partition, else
// the token's.
LcOaNode *RouteRoot(LcOpUndoReadToken *token)
{
    const LcOaPartition *root = token->GetState() ? token->GetState()->GetPartition() : nullptr;
    if (!root)
        root = token->GetPartition();
    return const_cast<LcOaPartition *>(root);
}

// The node or fragment of a record whose key was just read: by the child
// indices of its stored route where they all name children, else by the
// path search over the record read again from its start (start to end),
// past its key.
void *ReadRecordTarget(LcOpUndoReadToken *token, unsigned type, LcOpUndoPos start, LcOpUndoPos end)
{
    // The route attempts below consume stream bytes even when they fail, which is why the fallback
    // must read the record from its start again.
    LcUReadStream *stream = token->GetReadStream();
    LcOpUndoRoute::Stored &stored = *token->GetRoute();
    if (type == LcOpPluginEnum::eLOCK_FRAGMENT) {
        if (LcOpUndoRoute::ReadFragRoute(stream, RouteRoot(token), &stored))
            return const_cast<void *>(stored.m_target);
    } else {
        LcOaTempPath &route = stored.m_nodes;
        // Only a fragment record leaves a target in the stored route. Clearing it here keeps
        // PushElement from matching a node's route against a fragment.
        stored.m_target = nullptr;
        if (LcOpUndoRoute::ReadIndexRoute(stream, RouteRoot(token), &route, &stored.m_indices))
            return route.GetNode(route.Size() - 1);
    }
    if (!token->GetSink()->ReadStreamRecord(stream, start, end))
        return nullptr;
    // Skips the key, which the caller has already decoded, so that the implicit path is next in
    // the stream.
    stream->ReadNat32();
    if (type == LcOpPluginEnum::eLOCK_FRAGMENT)
        return token->ReadFragImplicit();
    return token->ReadNodeImplicit();
}

} // namespace

LcOpUndoBlockList::LcOpUndoBlockList() = default;

// Defined here, where LcUZFilter is a complete type, because destroying the m_compressor
// unique_ptr needs its definition.
LcOpUndoBlockList::~LcOpUndoBlockList()
{
    Clear();
}

void LcOpUndoBlockList::DeleteBlocks(LcOpUndoBlock *block)
{
    while (block) {
        // The link is read before the block is freed, since it lives inside that block.
        LcOpUndoBlock *older = block->m_older;
        LcOpUndoBlock::Destroy(block);
        block = older;
    }
}

// The names and their numbers survive a Clear, as does the compressor, so a name added again later
// gets the number it had before.
void LcOpUndoBlockList::Clear()
{
    DeleteBlocks(m_current);
    m_current = nullptr;
    m_head = LcOpUndoPos();
    m_tail = LcOpUndoPos();
    m_record_ends.clear();
    // A list without records has a complete, empty set of ends, so noting can start again even
    // after raw bytes made the ends unknown.
    m_record_ends_known = 1;
}

unsigned LcOpUndoBlockList::GetSize() const
{
    if (!m_current)
        return 0;
    // Counts by the difference of the two blocks' serials, without walking the chain. Trailers
    // between head and tail are part of the payload.
    return LcOpUndoBlockSink::CountPayloadInChain(m_tail, m_head);
}

int LcOpUndoBlockList::GetNumBlocks() const
{
    int n = 0;
    for (const LcOpUndoBlock *b = m_current; b; b = b->m_older)
        ++n;
    return n;
}

int LcOpUndoBlockList::CopyLastRecordData(std::vector<unsigned char> *out) const
{
    LcOpUndoPos start, dataEnd;
    out->clear();
    if (!FindLastRecord(&start) || !FindLastRecordData(&dataEnd))
        return 0;
    LcOpUndoBlockSink sink(this, start, dataEnd);
    const unsigned char *block = nullptr;
    int size = 0;
    // At the end of the range ReadLock still returns 1 but with size 0, so the size is what ends
    // the loop.
    while (sink.ReadLock(&block, &size) && size > 0) {
        out->insert(out->end(), block, block + size);
        sink.ReadProcess(size);
    }
    return 1;
}

int LcOpUndoBlockList::GetNumRecords() const
{
    int n = 0;
    LcOpUndoPos pos = m_head;
    while (m_current && pos != m_tail) {
        // Offset 4 of a block and offset 4068 of the older one are the same place in the data. A
        // trailer that ended the older block has its length word there, so the position is moved
        // back before that word is read.
        if (pos.m_offset == kStart && pos.m_block->m_older)
            pos = LcOpUndoPos{pos.m_block->m_older, kLimit};
        LcOpUndoPos start;
        if (!FindRecordStart(pos, &start))
            break;
        ++n;
        pos = start;
    }
    return n;
}

// The length counts data-area bytes, 4 up to 4068 in each block, including pad words and the
// trailer. It is taken from the word just before end, so end must be at offset 8 or beyond.
inline int LcOpUndoBlockList::FindRecordStart(LcOpUndoPos end, LcOpUndoPos *start)
{
    if (!end.m_block || end.m_offset < LcOpUndoBlock::eDATA_BEGIN)
        return 0;
    unsigned length = end.m_block->ReadWord(end.m_offset - 4);
    unsigned here = (unsigned)(end.m_offset - kStart);
    // With end at 104, 100 bytes of this block lie before it: a length of 60 puts the start at 44
    // in the same block. A length of exactly 100 gives offset 4, not 4068 of the older block.
    if (length <= here) {
        *start = LcOpUndoPos{end.m_block, end.m_offset - (int)length};
        return 1;
    }
    // The part in end's block is taken off first, then whole blocks. With end at 104 and length
    // 5000, 4900 remain; one full block leaves 836, so the record starts at 4068 - 836 = 3232 two
    // blocks back.
    length -= here;
    LcOpUndoBlock *block = end.m_block->m_older;
    while (block && length > kDataSize) {
        length -= kDataSize;
        block = block->m_older;
    }
    if (!block)
        return 0;
    *start = LcOpUndoPos{block, kLimit - (int)length};
    return 1;
}

// A list can own a block and still hold no records: dropping the last one leaves m_head equal to
// m_tail. Both cases return 0.
inline int LcOpUndoBlockList::FindLastRecord(LcOpUndoPos *start) const
{
    if (!m_current || m_head == m_tail)
        return 0;
    return FindRecordStart(m_head, start);
}

// The trailer is a 2-byte tag, the 2-byte offset size and the 4-byte length. The first trailer a
// block can hold stands at 8 and ends at 16, so an earlier end yields zeros.
LcOpUndoBlockList::Trailer LcOpUndoBlockList::ReadTrailer(LcOpUndoPos end) const
{
    Trailer t{0, 0, 0};
    if (!end.m_block || end.m_offset < 16)
        return t;
    const unsigned char *bytes = end.m_block->At(end.m_offset - 8);
    unsigned short tag, offsetSize;
    std::memcpy(&tag, bytes, 2);
    std::memcpy(&offsetSize, bytes + 2, 2);
    std::memcpy(&t.m_length, bytes + 4, 4);
    t.m_tag = tag;
    t.m_offset_size = offsetSize;
    return t;
}

unsigned LcOpUndoBlockList::GetOffsetData() const
{
    return m_current ? ReadTrailer(m_head).m_tag : 0;
}

unsigned LcOpUndoBlockList::GetOffsetSize() const
{
    return m_current ? ReadTrailer(m_head).m_offset_size : 0;
}

int LcOpUndoBlockList::FindLastRecordData(LcOpUndoPos *dataEnd) const
{
    LcOpUndoPos start;
    if (!FindLastRecord(&start))
        return 0;
    // The offset size is the distance from the end of the data to the end of the record: any
    // padding, a skipped block end and the trailer itself.
    int back = (int)GetOffsetSize();
    LcOpUndoPos end = m_head;
    // The data ends in this block, or the block changed after it: then it
    // ends in the older block, before the pad word at 4064.
    if (end.m_offset - back >= kStart) {
        end.m_offset -= back;
    } else {
        // Data that ended at 4064 has its trailer at 8 to 16 of the next block and an offset size
        // of 16. Twelve of those bytes lie in the newer block, the other 4 lead back to 4068 - 4 =
        // 4064.
        back -= end.m_offset - kStart;
        if (!end.m_block->m_older)
            return 0;
        end = LcOpUndoPos{end.m_block->m_older, kLimit - back};
    }
    *dataEnd = end;
    return 1;
}

// The position's block must belong to this chain: if it isn't found, every block has been freed on
// the way and the list ends up cleared.
void LcOpUndoBlockList::TruncateTo(LcOpUndoPos pos)
{
    while (m_current && m_current != pos.m_block) {
        LcOpUndoBlock *older = m_current->m_older;
        LcOpUndoBlock::Destroy(m_current);
        m_current = older;
    }
    if (!m_current) {
        Clear();
        return;
    }
    m_head = pos;
}

void LcOpUndoBlockList::DropLastRecord()
{
    LcOpUndoPos start;
    if (FindLastRecord(&start))
        DropLastRecordAt(start);
}

// Takes the record off without looking up its start again. The record's bytes may be freed here,
// so the callers finish reading them first.
inline void LcOpUndoBlockList::DropLastRecordAt(LcOpUndoPos start)
{
    // Moving to the older block's 4068 lets TruncateTo free the block that held nothing but this
    // record's beginning, and puts the head right behind the previous trailer. A start equal to
    // the tail stays as it is, so that m_head == m_tail still marks the list as having no records.
    if (start.m_offset == kStart && start.m_block->m_older && start != m_tail)
        start = LcOpUndoPos{start.m_block->m_older, kLimit};
    // The deque is empty while the ends are unknown, so there is nothing to pop then.
    if (!m_record_ends.empty())
        m_record_ends.pop_back();
    TruncateTo(start);
}

void LcOpUndoBlockList::Pop()
{
    DropLastRecord();
    // DropLastRecord keeps the first block, and IsEmpty looks only at m_current; clearing makes
    // the list report itself empty.
    if (m_current && m_head == m_tail)
        Clear();
}

unsigned LcOpUndoBlockList::LimitSize(unsigned max)
{
    unsigned total = GetSize();
    if (total <= max)
        return total;
    // If the lengths can't be followed back to the tail, nothing is trimmed and the current size
    // is returned.
    if (!FindRecordEnds())
        return total;
    // Records leave from the oldest on until the rest fits. A record that
    // begins a block after a trailer that ended the older one at 4068
    // starts at offset 4 of its block, where the kept list then begins.
    size_t dropped = 0;
    LcOpUndoPos first = m_tail;
    while (total > max) {
        // The entry at index dropped is the end of the oldest record to keep, and its start
        // becomes the new tail: with three records and dropped at 1, the list would begin at the
        // second. When even the newest record alone exceeds max, no entry is left and the whole
        // list is cleared.
        if (++dropped >= m_record_ends.size() || !FindRecordStart(m_record_ends[dropped], &first)) {
            Clear();
            return 0;
        }
        total = LcOpUndoBlockSink::CountPayloadInChain(first, m_head);
    }
    // The new tail's block becomes the oldest of the chain. Its serial isn't reset, which does no
    // harm because sizes use only differences of serials.
    DeleteBlocks(first.m_block->m_older);
    first.m_block->m_older = nullptr;
    m_tail = first;
    // Removes as many ends as records left, so the front entry is again the end of the oldest
    // record.
    m_record_ends.erase(m_record_ends.begin(), m_record_ends.begin() + (std::ptrdiff_t)dropped);
    return total;
}

void LcOpUndoBlockList::NoteRecordEnd()
{
    if (m_record_ends_known)
        m_record_ends.push_back(m_head);
}

// Called when a raw write begins, as the trailers then arrive as plain bytes that pass by
// NoteRecordEnd.
void LcOpUndoBlockList::ForgetRecordEnds()
{
    m_record_ends.clear();
    m_record_ends_known = 0;
}

int LcOpUndoBlockList::FindRecordEnds()
{
    if (m_record_ends_known)
        return 1;
    // From the head back to the tail through the records' lengths.
    std::deque<LcOpUndoPos> ends;
    LcOpUndoPos pos = m_head;
    while (m_current && pos != m_tail) {
        if (pos.m_offset == kStart && pos.m_block->m_older)
            pos = LcOpUndoPos{pos.m_block->m_older, kLimit};
        LcOpUndoPos start;
        if (!FindRecordStart(pos, &start))
            return 0;
        // The walk goes from newest to oldest, so pushing at the front yields oldest first. The
        // ends collect in a local deque, and a walk that fails leaves the members untouched.
        ends.push_front(pos);
        pos = start;
    }
    m_record_ends.swap(ends);
    m_record_ends_known = 1;
    return 1;
}

// Equal names share one number, and a null name counts as the empty one. Numbers are indices into
// m_names, whose entries are never removed, so a number stored in a trailer keeps its meaning.
unsigned LcOpUndoBlockList::AddName(const char *name)
{
    std::string key = name ? name : "";
    auto found = m_name_dict.find(key);
    if (found != m_name_dict.end())
        return found->second;
    unsigned number = (unsigned)m_names.size();
    m_names.push_back(key);
    m_name_dict.emplace(key, number);
    return number;
}

const char *LcOpUndoBlockList::GetName(unsigned number) const
{
    return number < m_names.size() ? m_names[number].c_str() : nullptr;
}

const char *LcOpUndoBlockList::GetHeadName() const
{
    if (IsEmpty())
        return nullptr;
    // PushCompressed stores the name's number as the record's tag, and GetOffsetData reads that
    // tag back from the head's trailer.
    return GetName(GetOffsetData());
}

LcOpUndoWriteToken *LcOpUndoBlockList::BeginWrite(LcOpState *state, LcOpElementRWContext::Action action)
{
    return new LcOpUndoWriteToken(this, state, action);
}

int LcOpUndoBlockList::PushElement(LcOpUndoWriteToken *token, const LcOpElementClass *elementClass,
                                   const LcOpElement *element, LcOpPluginEnum::LockType lockType,
                                   void *target)
{
    if (!token || !elementClass || elementClass->GetIndex() < 0)
        return 0;
    unsigned type = (unsigned)lockType;
    // A null element records that the element did not exist, which only makes sense for a lock on
    // the whole element. Such a record is just its key, and reading it back deletes the element.
    if (!element) {
        if (lockType != LcOpPluginEnum::eLOCK_ELEMENT)
            return 0;
        type = kLockAbsent;
    }
    LcUWriteStream *stream = token->GetWriteStream();
    LcOpUndoBlockSink *sink = token->GetSink();
    if (!sink->BeginStreamRecord(stream))
        return 0;
    stream->WriteNat32((type << kKeyLockShift) | ((unsigned)elementClass->GetIndex() & kKeyClassMask));
    if (type == LcOpPluginEnum::eLOCK_NODE)
        token->WriteNodeImplicit(static_cast<LcOaNode *>(target));
    else if (type == LcOpPluginEnum::eLOCK_FRAGMENT) {
        auto *fragment = static_cast<LcOaFragment *>(target);
        // The known route serves only if it names this very fragment and can be copied; otherwise
        // the token writes the path in full.
        const LcOpUndoRoute::Stored *known = m_known_route;
        if (!known || !fragment || known->m_target != fragment ||
            !LcOpUndoRoute::WriteFragRoute(stream, fragment, *known))
            token->WriteFragImplicit(fragment);
    }
    if (element) {
        LcOaPathLinkMap *map = token->GetPathLinkMap();
        if (map) {
            map->Reset(token->GetPartition() ? token->GetPartition()->GetFirstInstance() : nullptr);
        }
        // UpdateModel runs with this action before anything of the element is written, because the
        // link map must precede the element's contents in the stream: ReadElement reads the map
        // first and the contents after it.
        LcOpModelAction prepare(map, token, target);
        unsigned copyFlags = LcOpPluginEnum::eELEMENT_SHADOW | LcOpPluginEnum::eELEMENT_COPY;
        // Copying needs both flags and no target. The captured copy then takes the element's place
        // for the model update and the write, and is deleted straight after.
        if (!target && (elementClass->GetFlags() & copyFlags) == copyFlags) {
            LcOpElementCopy *copy = element->CreateCopy();
            if (copy) {
                element->Capture(copy, token->GetPartition());
                copy->UpdateModel(&prepare);
                if (map)
                    map->WriteContentsImplicit(stream, kUndoPathBits);
                copy->WriteContents(token);
                delete copy;
            } else {
                // Marking the stream as failed sends a missing copy through the same abort below
                // as any write error.
                stream->SetError(LcUStream::ePARSE_ERROR);
            }
        } else {
            const_cast<LcOpElement *>(element)->UpdateModel(&prepare);
            if (map)
                map->WriteContentsImplicit(stream, kUndoPathBits);
            element->WriteContents(token, target);
        }
    }
    if (stream->IsError()) {
        // The abort ends the stream and moves the head back to the record's start, so a
        // half-written record never stays on the list. The next record begins the stream anew.
        sink->AbortStreamRecord(stream);
        return 0;
    }
    return sink->EndStreamRecord(stream, 0);
}

int LcOpUndoBlockList::EndWrite(LcOpUndoWriteToken *token)
{
    if (!token)
        return 0;
    LcUWriteStream *stream = token->GetWriteStream();
    LcOpUndoBlockSink *sink = token->GetSink();
    int ok = sink->BeginStreamRecord(stream);
    if (ok) {
        // The object table is written last so that it lies at the head, where BeginRead finds it
        // before the element records that depend on the token.
        token->WriteObjects();
        if (stream->IsError()) {
            sink->AbortStreamRecord(stream);
            ok = 0;
        } else {
            ok = sink->EndStreamRecord(stream, 0);
        }
    }
    // The stream is ended while its token still exists. After an abort it is already closed, and
    // this call does nothing.
    sink->CloseStream(stream);
    delete token;
    return ok;
}

LcOpUndoReadToken *LcOpUndoBlockList::BeginRead(LcOpState *state, LcOpElementRWContext::Action action)
{
    LcOpUndoPos start;
    if (!FindLastRecord(&start))
        return nullptr;
    LcOpUndoReadToken *token = new LcOpUndoReadToken(this, state, action);
    // The stream begun here reads every record of the context.
    if (token->GetSink()->ReadStreamRecord(token->GetReadStream(), start, m_head))
        token->ReadObjects();
    // The table record leaves the list only after it has been read, since its bytes lie in blocks
    // this may free. It goes even if reading it failed, which uncovers the newest element record.
    DropLastRecordAt(start);
    return token;
}

int LcOpUndoBlockList::CanRead(LcOpUndoReadToken *) const
{
    return m_current && m_head != m_tail;
}

// Looks at the head record without removing it; ReadElement takes it off. A null return means no
// record, a damaged key, an unknown lock type or a target that can't be found. For eLOCK_PARTS
// *target isn't written, so the caller should set it beforehand.
const LcOpElementClass *LcOpUndoBlockList::ReadElementHdr(LcOpUndoReadToken *token, void **target,
                                                          LcOpPluginEnum::LockType *lockType)
{
    LcOpUndoPos start;
    if (!token)
        return nullptr;
    token->CloseRecord();
    // Forgets the previous record's fragment, so a stale route can't match while this record is
    // handled.
    token->GetRoute()->m_target = nullptr;
    if (!FindLastRecord(&start))
        return nullptr;
    LcUReadStream *stream = token->GetReadStream();
    if (!token->GetSink()->ReadStreamRecord(stream, start, m_head))
        return nullptr;
    unsigned key = stream->ReadNat32();
    unsigned number = key & kKeyClassMask;
    unsigned type = key >> kKeyLockShift;
    // A number past the registered classes has no class.
    const LcOpElementClass *c = stream->IsError() ? nullptr : LcOpElement::GetClass((int)number);
    if (c) {
        if (lockType)
            *lockType = (LcOpPluginEnum::LockType)type;
        switch (type) {
        case LcOpPluginEnum::eLOCK_PARTS:
            break;
        case LcOpPluginEnum::eLOCK_NODE:
        case LcOpPluginEnum::eLOCK_FRAGMENT: {
            void *object = ReadRecordTarget(token, type, start, m_head);
            if (target)
                *target = object;
            if (!object)
                c = nullptr;
            break;
        }
        case LcOpPluginEnum::eLOCK_ELEMENT:
        case kLockAbsent:
            // Whole-element and absent records have no node or fragment, so the class object
            // itself is handed out as the target.
            if (target)
                *target = const_cast<LcOpElementClass *>(c);
            break;
        default:
            c = nullptr;
            break;
        }
    }
    // The contents are read from where the header ends.
    if (c)
        token->SetRecord(start, m_head);
    return c;
}

int LcOpUndoBlockList::ReadElement(LcOpUndoReadToken *token, LcOpElementList *list,
                                   const LcOpElementClass *elementClass, void *target,
                                   LcOpPluginEnum::LockType lockType)
{
    LcOpUndoPos start;
    // Only the record whose header was just read.
    if (!token || !list || !elementClass || !token->GetRecordStart(m_head, &start))
        return 0;
    token->CloseRecord();
    LcUReadStream *stream = token->GetReadStream();
    if ((unsigned)lockType == kLockAbsent) {
        // The element did not exist when the record was made, so restoring that state removes it.
        list->DeleteElement(elementClass->GetIndex());
    } else {
        LcOpElement *element = list->RequireElement(elementClass->GetIndex());
        if (!element)
            return 0;
        // The map is present in the record only if the writing token had one, so the reading token
        // must match it in this, or the contents are read from the wrong place.
        if (LcOaPathLinkMap *map = token->GetPathLinkMap()) {
            // Reading the map's contents starts every read number afresh, and
            // reading never looks at the numbers entered for writing: only the
            // root is set here.
            map->SetRoot(token->GetPartition() ? token->GetPartition()->GetFirstInstance() : nullptr);
            // The maps of all the elements of one undo read share its list of
            // child names.
            map->ReadContentsImplicit(stream, 0, token->GetImplicitChildNames());
        }
        element->ReadContents(token, target);
    }
    // On a failed read the record stays at the head; only a complete one is dropped.
    if (stream->IsError())
        return 0;
    DropLastRecordAt(start);
    return 1;
}

void LcOpUndoBlockList::EndRead(LcOpUndoReadToken *token)
{
    delete token;
}

// Copies the payload of source, trailers included, as a word count in bytes followed by the words.
// The name is registered before the copy, so it keeps its number even if the copy fails.
int LcOpUndoBlockList::PushCompressed(LcOpState *, const LcOpUndoBlockList *source, const char *name)
{
    if (!source)
        return 0;
    unsigned size = source->GetSize();
    unsigned number = AddName(name);
    LcOpUndoBlockSink readSink(source, source->m_tail, source->m_head);
    LcUReadStream reader(&readSink);
    if (!reader.Begin(0, 0))
        return 0;
    LcOpUndoBlockSink writeSink(this, 0);
    // One deflater for every record this list takes: a step is compressed
    // while the user waits, and setting up a deflate state and its block
    // for each one costs as much as deflating a small step.
    if (!m_compressor) {
        m_compressor = std::make_unique<LcUZFilter>(kZFilterBufferSize, kZLevel);
        m_compressor->SetKeepWriteState(1);
    }
    // The filter belongs to the list and outlives the local writer, which gives it up through
    // ClearActiveFilters before returning.
    LcUZFilter &filter = *m_compressor;
    LcUWriteStream writer(&writeSink);
    writer.AddActiveFilter(&filter);
    if (!writer.Begin(0, 0)) {
        reader.End(0);
        return 0;
    }
    writer.WriteNat32(size);
    unsigned words[kCopyRunWords];
    unsigned left = size / 4;
    // Copies in runs of at most 256 words: a size of 1100 bytes is 275 words, moved as 256 and
    // then 19.
    while (left > 0 && !reader.IsError() && !writer.IsError()) {
        unsigned run = left < (unsigned)kCopyRunWords ? left : (unsigned)kCopyRunWords;
        reader.ReadNat32Array(words, run);
        writer.WriteNat32Array(words, run);
        left -= run;
    }
    int readOk = reader.End(0) && !reader.IsError();
    // Ending the writer pushes out what the filter still holds, so it has to come before EndRecord
    // places the trailer behind the data.
    int writeOk = writer.End() && !writer.IsError();
    writer.ClearActiveFilters();
    if (!readOk || !writeOk) {
        writeSink.AbortRecord();
        return 0;
    }
    return writeSink.EndRecord(number);
}

int LcOpUndoBlockList::ReadCompressed(LcOpState *, LcOpUndoBlockList *destination) const
{
    // A list can't be inflated into itself: clearing the destination would free the record being
    // read.
    if (!destination || destination == this)
        return 0;
    LcOpUndoPos start, dataEnd;
    if (!FindLastRecord(&start) || !FindLastRecordData(&dataEnd))
        return 0;
    unsigned compressed = LcOpUndoBlockSink::CountPayload(start, dataEnd);
    // For 100 compressed bytes the limit is 1032 * 100 + 65536 = 168736. It bounds both the
    // filter's output and the size the record claims.
    long long limit = kMaxInflateRatio * (long long)compressed + kZFilterBufferSize;
    LcOpUndoBlockSink readSink(this, start, dataEnd);
    LcUZFilter filter(kZFilterBufferSize);
    filter.SetReadLimit(limit);
    LcUReadStream reader(&readSink);
    reader.AddActiveFilter(&filter);
    if (!reader.Begin(0, 0))
        return 0;
    unsigned size = reader.ReadNat32();
    // The size is checked before destination is touched, so a record rejected here leaves the
    // destination's old contents in place.
    if (reader.IsError() || size % 4 || (long long)size > limit) {
        reader.End(0);
        reader.ClearActiveFilters();
        return 0;
    }
    destination->Clear();
    // A raw sink adds no trailers of its own, as the copied bytes already contain them; the record
    // ends are recovered from those when trimming needs them.
    LcOpUndoBlockSink writeSink(destination, 1);
    LcUWriteStream writer(&writeSink);
    int ok = writer.Begin(0, 0);
    unsigned words[kCopyRunWords];
    unsigned left = size / 4;
    while (ok && left > 0 && !reader.IsError() && !writer.IsError()) {
        unsigned run = left < (unsigned)kCopyRunWords ? left : (unsigned)kCopyRunWords;
        reader.ReadNat32Array(words, run);
        writer.WriteNat32Array(words, run);
        left -= run;
    }
    // Each End call stands first in its expression, so it runs even when an earlier step failed.
    ok = reader.End(0) && !reader.IsError() && ok;
    ok = writer.End() && !writer.IsError() && ok;
    reader.ClearActiveFilters();
    if (!ok)
        return 0;
    // The writer ends on an 8-byte boundary: a word of padding beyond the
    // copied bytes is taken back.
    if (destination->m_current && destination->GetSize() == size + 4 && destination->m_head.m_offset >= 12 &&
        destination->m_head.m_block->ReadWord(destination->m_head.m_offset - 4) == 0)
        destination->m_head.m_offset -= 4;
    if (destination->GetSize() != size)
        return 0;
    // Beginning the writer has already created a block, so an empty source needs this Clear for
    // destination to count as empty.
    if (size == 0)
        destination->Clear();
    return 1;
}
