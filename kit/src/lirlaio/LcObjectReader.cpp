/*
 * Turns the element events of an archive into objects. The format reader calls BeginElement,
 * Content and EndElement; open elements are frames stacked under m_top, and a value handed up goes
 * to the parent's ring, or to m_result for the outermost element. Objects shared by number are
 * held in m_shared and found through m_slots and m_far. Start or StartCopy comes first, then Run,
 * TakeResult and Stop; a copy sends the events to a writer instead. The static element calls reach
 * the running reader through t_reading.
 */
#include "LcObjectReader.h"
#include "LcBinReader.h"
#include "LcBinWriter.h"
#include "LcDataSource.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "LcTxtReader.h"
#include "LcTxtWriter.h"
#include "LcUnknownElement.h"

#include <algorithm>
#include <new>

namespace
{

// How far beyond twice the entries a number still gets a slot: the slots
// never hold more than a few words per entry however the numbers run.
constexpr size_t kSlotReach = 4096;

void PostNotKept(LtStatus severity, LcTagIntBase *tag)
{
    LiDiagnosticBegin(severity, 1341, 150);
    LiDiagnosticString(tag && tag->Name() ? tag->Name() : "");
    LiDiagnosticEnd();
}

// Frames are built by placement new in kit memory, so they are destroyed by hand and not with
// delete. The attribute set and the ring go with the frame unless they were moved out and their
// pointers cleared.
void DestroyFrame(LcElementFrame *frame)
{
    delete frame->attributes;
    delete frame->values;
    frame->~LcElementFrame();
    LiDeallocate(frame);
}

// Reaches the reader that owns a frame's stack from the element API.
thread_local LcObjectReader *t_reading = nullptr;

} // namespace

LcObjectReader::~LcObjectReader()
{
    Stop();
}

LtStatus LcObjectReader::Start(LcDataSource *source)
{
    if (m_reader || !source)
        return 0x20000012;
    m_result = RlArchiveValue{};
    if (source->TextForm())
        m_reader = new LcTxtReader(source, this);
    else
        m_reader = new LcBinReader(source, this);
    // A text source needs the caller's parser: without one nothing reads.
    auto *text = dynamic_cast<LcTxtReader *>(m_reader);
    // The cast gives null for the binary reader, so the parser is asked for only with text
    // sources.
    if (!m_reader || !m_reader->Usable() || (text && !text->ParserReady())) {
        delete m_reader;
        m_reader = nullptr;
        return 0x20000006;
    }
    m_source = source;
    return 0;
}

LtStatus LcObjectReader::StartCopy(LcDataSource *from, LcDataSource *to,
                                   const RlArchiveBinaryOptions &options)
{
    if (m_reader || !from || !to)
        return 0x20000012;
    if (to->TextForm())
        m_copy = new LcTxtWriter(to);
    else
        m_copy = new LcBinWriter(to, options);
    // The writer stands in for this object as the handler, so a copy opens no frames and produces
    // no result.
    if (m_copy && from->TextForm())
        m_reader = new LcTxtReader(from, m_copy, m_copy);
    else
        m_reader = m_copy ? new LcBinReader(from, m_copy, m_copy) : nullptr;
    if (!m_reader) {
        delete m_copy;
        m_copy = nullptr;
        return 0x20000006;
    }
    if (auto *text = dynamic_cast<LcTxtReader *>(m_reader); text && !text->ParserReady()) {
        delete m_reader;
        m_reader = nullptr;
        delete m_copy;
        m_copy = nullptr;
        return 0x20000006;
    }
    m_source = from;
    // A failure here leaves the reader and the writer in place until Stop frees them.
    return m_copy->WriteHeader();
}

LtStatus LcObjectReader::Run(LcDataSourceAddress *address)
{
    if (!m_reader)
        return 0x20000012;
    // The header is read on the first run, and again whenever an address is given.
    if (!m_headerRead || address) {
        if (LtStatus header = m_reader->ReadHeader(address))
            return header;
        m_headerRead = true;
    }
    // A tag's read operation may run another reader on this thread, so the outer one is remembered
    // and put back rather than cleared.
    LcObjectReader *outer = t_reading;
    t_reading = this;
    LtStatus status = m_reader->ReadElements();
    // Frames still open (a failed or cut-short stream) are ended, innermost
    // first, so every value they hold is freed or handed up.
    if (m_top)
        status |= EndAll();
    t_reading = outer;
    return status;
}

LtStatus LcObjectReader::EndAll()
{
    LtStatus status = 0;
    // EndElement does nothing while m_done is set, so the loop below would never empty the stack;
    // the flag is lowered for its duration and then restored.
    bool done = m_done;
    m_done = false;
    while (m_top)
        status |= EndElement(-1);
    m_done = done;
    return status;
}

void LcObjectReader::ReleaseShared()
{
    // Each entry leaves the stack before its value is freed, so that what
    // the freeing does never meets it.
    while (!m_shared.empty()) {
        SharedEntry entry = m_shared.back();
        m_shared.pop_back();
        // The source also knows the object by its number and must forget it before the value is
        // freed.
        if (m_source)
            m_source->StoreObject(entry.number, nullptr);
        LcValueRing::FreeValue(entry.record);
    }
    m_shared.shrink_to_fit();
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_far.clear();
}

// Takes back the shared objects entered since the table had mark entries, newest first.
void LcObjectReader::Withdraw(size_t mark)
{
    while (m_shared.size() > mark) {
        const size_t place = m_shared.size();
        SharedEntry entry = m_shared.back();
        m_shared.pop_back();
        // A number may have been entered twice, and only the entry the lookup names may clear it.
        // If places 7 and 9 both carry number 5, the lookup says 9: removing place 9 clears it,
        // and removing place 7 then leaves the lookup alone.
        if (Find(entry.number) == place) {
            Place(entry.number, 0);
            if (m_source)
                m_source->StoreObject(entry.number, nullptr);
        }
        LcValueRing::FreeValue(entry.record);
    }
}

// Answers the place in m_shared counted from 1, so that 0 can mean the number is not entered.
LtNat32 LcObjectReader::Find(LtNat32 number) const
{
    if (number < m_slots.size() && m_slots[number])
        return m_slots[number];
    // An empty slot does not settle it: the number may have gone into the map before the slots
    // grew far enough to cover it.
    if (m_far.empty())
        return 0;
    auto at = m_far.find(number);
    return at == m_far.end() ? 0 : at->second;
}

void LcObjectReader::Place(LtNat32 number, LtNat32 at)
{
    // Small numbers get a direct slot and distant ones go to the map, so one huge number cannot
    // force a huge array. With 10 entries the limit is 2 * 10 + 4096 = 4116: number 4000 grows the
    // slots, while 5000 goes to m_far. Clearing a number never grows them.
    if (number >= m_slots.size() && at && number <= 2 * m_shared.size() + kSlotReach)
        m_slots.resize(std::max<size_t>(size_t{number} + 1, 2 * m_slots.size()), 0);
    if (number < m_slots.size()) {
        m_slots[number] = at;
        // Once the slots cover the number, its older map entry goes, or Find would still meet it
        // after the slot is cleared.
        if (!m_far.empty())
            m_far.erase(number);
    } else if (at) {
        m_far[number] = at;
    } else {
        m_far.erase(number);
    }
}

LtStatus LcObjectReader::Stop()
{
    if (!m_reader)
        return 0x20000000;
    // Frames are dropped here without calling the end-read of their tags; Run has normally ended
    // them already.
    while (m_top) {
        LcElementFrame *frame = m_top;
        m_top = frame->parent;
        DestroyFrame(frame);
    }
    // Needs m_source, so it has to come before that is cleared.
    ReleaseShared();
    LcValueRing::FreeValue(m_result);
    delete m_reader;
    m_reader = nullptr;
    delete m_copy;
    m_copy = nullptr;
    m_source = nullptr;
    return 0;
}

RlArchiveValue LcObjectReader::TakeResult()
{
    RlArchiveValue result = m_result;
    // The value now belongs to the caller; emptying the record keeps Stop and a later outermost
    // element from freeing it.
    m_result = RlArchiveValue{};
    return result;
}

LtStatus LcObjectReader::HeaderInfo(const RlElementHeader &header)
{
    // Kept for the next element: BeginElement takes the group from it and clears it once the frame
    // is set up.
    m_header = header;
    return 0;
}

LtStatus LcObjectReader::SharedObject(LtNat32, LtNat32 number, LcDataSource *source)
{
    if (!m_top)
        return 0x20000012;
    // The number arrives before its element begins, so it waits on the parent. BeginElement copies
    // it to the child as ownNumber, and the first value handed up uses it.
    m_top->pendingReference = number;
    m_top->source = source;
    return 0;
}

// Adds a record for an object read earlier to the open element's ring. A null value means the
// object is to be found here by the number in the header.
LtStatus LcObjectReader::BackReference(void *value, int32_t code, const RlElementHeader &header)
{
    if (!m_top)
        return 0x20000012;
    bool tableOwned = false;
    if (!value) {
        if (const LtNat32 at = Find(header.reference)) {
            SharedEntry *entry = &m_shared[at - 1];
            LcTagIntBase *tag = RlArchiveTagFind(static_cast<LtNat32>(entry->record.code));
            value = tag ? tag->ValueShare(&entry->record) : nullptr;
            // A tag that shares by hold gives the record a share of its own to free. For other
            // tags the table stays the sole owner, and the flag marks the record accordingly.
            tableOwned = value && tag && !tag->SharesByHold();
            // The code stored with the object replaces the one the reference gave.
            code = entry->record.code;
        } else {
            // The element of that number is open around this reference
            // (a ring that leads back): resolved once it is read.
            for (LcElementFrame *f = m_top; f; f = f->parent)
                if (f->ownNumber == int64_t(header.reference))
                    return AppendForward(code, header);
        }
        // A number whose object was never entered (it lay in a skipped
        // element, or its element handed nothing up) refers to nothing.
        if (!value)
            return 0;
    }
    if (!m_top->values && !(m_top->values = new LcValueRing))
        return 0x20000006;
    RlArchiveValue record;
    record.code = code;
    record.value = value;
    record.group = header.group;
    record.flags = RlArchiveValue::kFromReference | (tableOwned ? RlArchiveValue::kTableOwned : 0);
    // The number the reference gave, so that the element reading it can
    // tell which record it named.
    record.number = header.reference;
    if (!m_top->values->Append(record)) {
        // The record never reached a ring, so nothing else would release the share it took.
        LcValueRing::FreeValue(record);
        return 0x20000006;
    }
    return 0;
}

// Leaves a record with a number but no value; Resolve turns it into the object once that element
// has been entered.
LtStatus LcObjectReader::AppendForward(int32_t code, const RlElementHeader &header)
{
    if (!m_top->values && !(m_top->values = new LcValueRing))
        return 0x20000006;
    RlArchiveValue record;
    record.code = code;
    record.group = header.group;
    record.flags = RlArchiveValue::kFromReference | RlArchiveValue::kForward;
    record.number = header.reference;
    return m_top->values->Append(record) ? 0 : 0x20000006;
}

LtStatus LcObjectReader::ReferenceAhead(int32_t code, const RlElementHeader &header)
{
    if (!m_top)
        return 0x20000012;
    // An element read already is referred back to.
    if (Find(header.reference))
        return BackReference(nullptr, code, header);
    return AppendForward(code, header);
}

LtStatus LcObjectReader::Content(LtData *value)
{
    if (!m_top || !value)
        return 2;
    // Content is kept as attribute number 0, in a set made here when the element began without
    // one.
    if (!m_top->attributes && !(m_top->attributes = new LcTagAttributes))
        return 0x20000006;
    return m_top->attributes->Set(0, *value, true);
}

// The attribute set is taken over on every path: it is deleted when the element is not opened, and
// otherwise belongs to the frame.
LtStatus LcObjectReader::BeginElement(LtNat32 codeWord, LcTagAttributes *attributes)
{
    if (m_done || (m_top && (m_top->flags & LcElementFrame::kSkip))) {
        delete attributes;
        return 0;
    }
    LcTagIntBase *tag = RlArchiveTagFind(codeWord);
    if (!tag) {
        delete attributes;
        return 0;
    }
    void *block = LiAllocate(sizeof(LcElementFrame));
    if (!block) {
        delete attributes;
        return 0x20000006;
    }
    auto *frame = new (block) LcElementFrame;
    frame->tag = tag;
    frame->attributes = attributes;
    frame->parent = m_top;
    // A skipping parent was turned away above, so a stop asked for on the parent is what matters
    // here: it reaches the child and ends the reading below.
    frame->flags = m_top ? m_top->flags : 0;
    frame->group = m_header.group;
    frame->source = m_source;
    frame->ownNumber = m_top ? m_top->pendingReference : -1;
    frame->sharedMark = m_shared.size();
    if (m_top)
        m_top->childStart = m_top->values ? m_top->values->Last() : nullptr;
    m_top = frame;
    ++m_depth;
    LtStatus status = 0;
    if (codeWord & LcTagIntBase::kSkip) {
        frame->flags |= LcElementFrame::kSkip;
        m_reader->SetFlags(LcReader::kSkipBelow);
    }
    // A raw tag has no read operations; its attributes and children stay in the frame for
    // GatherKept.
    if (!tag->Raw()) {
        LcObjectReader *outer = t_reading;
        t_reading = this;
        LtStatus begun = tag->ReadBegin(frame);
        t_reading = outer;
        // A begin-read that fails turns into a skip of the children and is not returned as an
        // error; the end-read still runs.
        if (begun != 0)
            frame->flags |= LcElementFrame::kSkip;
        if (frame->flags & LcElementFrame::kSkip)
            m_reader->SetFlags(LcReader::kSkipBelow);
    }
    if (frame->flags & LcElementFrame::kStop) {
        // Each open element ends as if the stream ended here.
        while (m_top)
            status |= EndElement(-1);
        // Set only after the loop, because EndElement ignores calls once it is set. The loop has
        // also destroyed frame, which must not be used from here on.
        m_done = true;
        m_reader->SetFlags(LcReader::kStop);
        status &= ~LtStatus(0x20000000);
    }
    m_header = RlElementHeader{};
    return status;
}

// Collects what the tag left unused into an unknown element. A raw element goes in whole and
// becomes the value handed up; for other tags only learned attributes and untaken child values go
// in, attached to the value the element itself returned.
void LcObjectReader::GatherKept(LcElementFrame *frame)
{
    LcTagIntBase *tag = frame->tag;
    const bool keep = LcTagManager::KeepUnknown();
    LcUnknownElement *kept = nullptr;
    if (tag->Raw()) {
        kept = RlArchiveUnknownElementCreate();
        if (!kept)
            return;
        kept->code = static_cast<int32_t>(tag->Code());
        kept->attributes = frame->attributes;
        // Ownership moved to the kept element, so DestroyFrame must not delete the set too.
        frame->attributes = nullptr;
        if (!keep) {
            RlArchiveUnknownElementRelease(kept);
            PostNotKept(0x8000000, tag);
            return;
        }
        if (ReturnValue(frame, kept->code, kept) != 0) {
            RlArchiveUnknownElementRelease(kept);
            return;
        }
    } else {
        // Every attribute whose declaration was learned from the archive is
        // kept, whatever the order the set is walked in.
        LcTagAttributes *learned = nullptr;
        if (frame->attributes) {
            // The numbers are gathered before anything is extracted, since the set has only one
            // iteration position and removing during the walk would upset it.
            LtNat32 numbers[256];
            LtNat32 count = 0;
            for (LcElement *e = frame->attributes->First(); e; e = frame->attributes->Next()) {
                LcTagArg *arg = tag->Arg(e->Code());
                if (arg && arg->Learned())
                    numbers[count++] = e->Code();
            }
            for (LtNat32 i = 0; i < count; ++i) {
                if (!learned && !(learned = new LcTagAttributes))
                    break;
                LcTagAttrValue *moved = frame->attributes->Extract(numbers[i]);
                if (moved && learned->Add(moved) != 0)
                    delete moved;
            }
        }
        bool untaken = false;
        // A code of -1 marks an empty record, so any other code is a child value the tag did not
        // take.
        for (LcValueRing::Node *n = frame->values ? frame->values->Head() : nullptr; n && !untaken;
             n = n->next)
            untaken = n->record.code != -1;
        if (!learned && !untaken)
            return;
        kept = RlArchiveUnknownElementCreate();
        if (!kept) {
            delete learned;
            return;
        }
        kept->code = static_cast<int32_t>(tag->Code());
        kept->attributes = learned;
        if (!keep) {
            RlArchiveUnknownElementRelease(kept);
            PostNotKept(0x8000000, tag);
            return;
        }
        LcUnknownElement *given = kept;
        // Without a value of its own in the parent's ring the element has nothing to attach the
        // data to, and the loss is reported with the other severity.
        if (!frame->ownValue || tag->PreservedExchange(&frame->ownValue->record, 1, &given) != 0) {
            PostNotKept(0x20000000, tag);
            RlArchiveUnknownElementRelease(kept);
            return;
        }
    }
    for (LcValueRing::Node *n = frame->values ? frame->values->Head() : nullptr; n; n = n->next)
        if (n->record.code != -1 && kept->Push(n->record) == 0)
            n->record = RlArchiveValue{};
}

LtStatus LcObjectReader::EndElement(int32_t code)
{
    if (m_done || !m_top)
        return m_top ? 0 : 2;
    LcElementFrame *frame = m_top;
    LcElementFrame *parent = frame->parent;
    LtStatus status = 0;
    // A code that does not match is reported as 2, but the innermost element is ended all the
    // same.
    if (code != -1 && static_cast<LtNat32>(code) != frame->tag->Code())
        status = 2;
    const bool parentSkips = parent && (parent->flags & LcElementFrame::kSkip);
    LtStatus ended = 0;
    if (!frame->tag->Raw() && !parentSkips) {
        LcObjectReader *outer = t_reading;
        t_reading = this;
        ended = frame->tag->ReadEnd(frame, frame->status);
        t_reading = outer;
        // The parent learns of a failed child only through this status, which its own end-read is
        // given.
        if (parent)
            parent->status |= ended;
    }
    if (ended & 2) {
        // A failed element takes back what it handed up, and the shared
        // objects entered while it was read: a later reference to one of
        // them finds nothing rather than what the failure freed.
        Withdraw(frame->sharedMark);
        if (parent && parent->values)
            parent->values->FreeValues(parent->childStart);
        else if (!parent) {
            // The outermost value lies in no ring, so it is wrapped in a record to be freed under
            // its code.
            RlArchiveValue result;
            result.code = frame->resultCode;
            result.value = frame->resultValue;
            LcValueRing::FreeValue(result);
            frame->resultValue = nullptr;
        }
        frame->ownValue = nullptr;
    } else if (!(frame->flags & LcElementFrame::kStop) && !parentSkips) {
        GatherKept(frame);
    }
    // Frees whatever child values neither the tag nor GatherKept took.
    if (frame->values)
        frame->values->FreeValues();
    m_top = parent;
    --m_depth;
    if (!m_top) {
        LcValueRing::FreeValue(m_result);
        if (!(ended & 2)) {
            // An outermost element of tag 7 that handed nothing up gives code 7 with a null value.
            m_result.code =
                frame->resultCode == -1 ? static_cast<int32_t>(frame->tag->Code()) : frame->resultCode;
            m_result.value = frame->resultValue;
        }
    } else if (!(m_top->flags & LcElementFrame::kSkip)) {
        // The skip belonged to the element just ended, and its siblings are to be read again.
        m_reader->ClearFlags(LcReader::kSkipBelow);
    }
    DestroyFrame(frame);
    // What the end-read answered went to the parent's element status; the
    // format reader reads on.
    return status;
}

// Enters what the tag's ValueShare answers, not the record's own value. When there is no tag or no
// share, nothing is entered and the answer is still 0, so callers compare the table's size before
// and after.
LtStatus LcObjectReader::Enter(const RlArchiveValue &record, LtNat32 number, LcDataSource *source)
{
    // Places are 32-bit and counted from 1, which sets this limit.
    if (m_shared.size() >= 0xFFFFFFFFu)
        return 0x20000006;
    LcTagIntBase *tag = RlArchiveTagFind(static_cast<LtNat32>(record.code));
    RlArchiveValue given = record;
    SharedEntry entry{record, number};
    entry.record.value = tag ? tag->ValueShare(&given) : nullptr;
    if (!entry.record.value)
        return 0;
    m_shared.push_back(entry);
    Place(number, static_cast<LtNat32>(m_shared.size()));
    // The object counter of the source moves only when the source accepted the object.
    if (source && source->StoreObject(number, entry.record.value) == 0)
        ++source->ObjectCounter();
    return 0;
}

LtStatus LcObjectReader::EnterShared(LcElementFrame *parent, LcValueRing::Node *node)
{
    const size_t before = m_shared.size();
    if (LtStatus status = Enter(node->record, static_cast<LtNat32>(parent->pendingReference), parent->source))
        return status;
    if (m_shared.size() == before)
        return 0;
    // A tag that shares by handing out the same object leaves it to the
    // table alone; the element's record must not free it as well.
    LcTagIntBase *tag = RlArchiveTagFind(static_cast<LtNat32>(node->record.code));
    if (tag && !tag->SharesByHold())
        node->record.flags |= RlArchiveValue::kTableOwned;
    node->record.flags |= RlArchiveValue::kShared;
    return 0;
}

LtStatus LcObjectReader::ShareNow(LcElementFrame *element, int32_t code, void *value)
{
    if (!element || !t_reading || !value)
        return 0x20000012;
    LcElementFrame *parent = element->parent;
    // Only a numbered element with a parent qualifies, and only while its number is still waiting
    // there; once a value has been entered or handed up under it, the answer is 0x20000000.
    if (!parent || element->ownNumber == -1 || parent->pendingReference != element->ownNumber ||
        element->enteredEarly)
        return 0x20000000;
    RlArchiveValue record;
    record.code = code;
    record.value = value;
    record.group = element->group;
    const size_t before = t_reading->m_shared.size();
    if (LtStatus status = t_reading->Enter(record, static_cast<LtNat32>(element->ownNumber), parent->source))
        return status;
    if (t_reading->m_shared.size() == before)
        return 0x20000000;
    // Clearing the number keeps ReturnValue from entering the object a second time, and
    // enteredEarly lets it recognise the value.
    parent->pendingReference = -1;
    element->enteredEarly = value;
    return 0;
}

void *LcObjectReader::Resolve(const RlArchiveValue *record)
{
    if (!record || record->code == -1)
        return nullptr;
    if (!(record->flags & RlArchiveValue::kForward))
        return record->value;
    if (!t_reading)
        return nullptr;
    // The object must be of the tag the reference names: a damaged archive
    // may number an element of another tag.
    const LtNat32 at = t_reading->Find(record->number);
    // The place counts from 1, hence the index at - 1.
    if (!at || t_reading->m_shared[at - 1].record.code != record->code)
        return nullptr;
    return t_reading->m_shared[at - 1].record.value;
}

LtStatus LcObjectReader::ReturnValue(LcElementFrame *element, int32_t code, void *value)
{
    if (!element)
        return 0x20000012;
    LcElementFrame *parent = element->parent;
    if (!parent) {
        // There is no ring above the outermost element, so the value waits in the frame until
        // EndElement moves it to m_result.
        element->resultCode = code;
        element->resultValue = value;
        return 0;
    }
    if (!parent->values && !(parent->values = new LcValueRing))
        return 0x20000006;
    RlArchiveValue record;
    record.code = code;
    record.value = value;
    record.group = element->group;
    LcValueRing::Node *node = parent->values->Append(record);
    if (!node)
        return 0x20000006;
    // When an element hands up several values, the last one is where GatherKept attaches the data
    // it keeps.
    element->ownValue = node;
    LtStatus status = 0;
    if (element->enteredEarly && element->enteredEarly == value) {
        // Entered when the element began: the table holds it already.
        LcTagIntBase *tag = RlArchiveTagFind(static_cast<LtNat32>(code));
        if (tag && !tag->SharesByHold())
            node->record.flags |= RlArchiveValue::kTableOwned;
        node->record.flags |= RlArchiveValue::kShared;
    } else if (parent->pendingReference != -1) {
        if (t_reading)
            status = t_reading->EnterShared(parent, node);
        // A number serves one value: anything the element hands up after this is not entered as
        // shared.
        parent->pendingReference = -1;
    }
    return status;
}
