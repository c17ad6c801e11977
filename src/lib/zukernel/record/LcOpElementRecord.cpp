/*
 * Holds one element's state as a class index plus a copy made by the element, puts it back into a
 * state or an element list, and streams it. Capture fills the two fields and Apply reads them as
 * three cases: no index does nothing, an index without a copy deletes the element, and both
 * together overwrite it. Writing puts the class name first and then the copy, in place or, at
 * format version 32 and below, through WritePacked; ReadContentsImplicit mirrors that choice. From
 * version 5 the archive works through the static functions that Initialise registers, so
 * Initialise has to run before such records are streamed.
 */
#include "record/LcOpElementRecord.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpBlockChain.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "element/LcOpElementCopy.h"
#include "element/LcOpElementList.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "error/LcUComponent.h"
#include "object/LcOaBase.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaTempPath.h"
#include "state/LcOpState.h"
#include "stream/LcUStreamExtData.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "stream/LcUZFilter.h"
#include "string/LcUStringBuffer.h"

namespace
{

LcUComponent s_component;

// The element write context of a stream, or one made for the call.
class WriteContextOf
{
public:
    explicit WriteContextOf(LcUWriteStream *stream)
        : m_context(LcOpElementWriteContext::GetStreamContext(stream))
    {
        // m_own stays null when the stream already has a context, so the destructor deletes only a
        // context made here. The made one gets null in the place where WritePacked passes its
        // partition.
        if (!m_context) {
            m_own = new LcOpElementWriteContext(stream, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr,
                                                nullptr);
            m_context = m_own;
        }
    }
    ~WriteContextOf() { delete m_own; }
    LcOpElementWriteContext *Get() const { return m_context; }

private:
    LcOpElementWriteContext *m_context;
    LcOpElementWriteContext *m_own = nullptr;
};

// Read counterpart of WriteContextOf: a context found on the stream is borrowed, one made here
// dies with this object.
class ReadContextOf
{
public:
    explicit ReadContextOf(LcUReadStream *stream)
        : m_context(LcOpElementReadContext::GetStreamContext(stream))
    {
        if (!m_context) {
            m_own = new LcOpElementReadContext(stream, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr,
                                               nullptr);
            m_context = m_own;
        }
    }
    ~ReadContextOf() { delete m_own; }
    LcOpElementReadContext *Get() const { return m_context; }

private:
    LcOpElementReadContext *m_context;
    LcOpElementReadContext *m_own = nullptr;
};

} // namespace

// Is -1 until Initialise registers the class and again after Terminate. WriteImplicit passes it to
// the archive and ReadImplicit checks objects against it.
int LcOpElementRecord::s_class_id = -1;

LcOpElementRecord::~LcOpElementRecord()
{
    Clear();
}

// A new record starts at count 0, so Unref on one that was never referenced deletes it just as the
// last holder's call does. With two holders the first call takes the count from 2 to 1 and the
// second deletes.
void LcOpElementRecord::Unref()
{
    if (m_ref_count > 1) {
        --m_ref_count;
        return;
    }
    delete this;
}

// Resetting the index as well as the copy matters: an index left behind without a copy would tell
// Apply to delete that element.
void LcOpElementRecord::Clear()
{
    delete m_element_copy;
    m_element_copy = nullptr;
    m_element_index = -1;
}

void LcOpElementRecord::Capture(LcOpState *state, int index)
{
    // No state gives a cleared record, which Apply ignores. That differs from a state without the
    // element, where the index is kept and Apply deletes.
    if (!state) {
        Clear();
        return;
    }
    Capture(state->GetPartition(), state->GetElement(index), index);
}

void LcOpElementRecord::Capture(const LcOaPartition *partition, const LcOpElementList &list, int index)
{
    Capture(partition, list.GetElement(index), index);
}

void LcOpElementRecord::Capture(const LcOaPartition *partition, const LcOpElement *element, int index)
{
    // Clear has to come before the index is set, since it resets the index to -1 and frees the
    // copy of an earlier capture.
    Clear();
    m_element_index = index;
    if (!element)
        return;
    // The element makes an empty copy of its own kind and then fills it, so this class needs no
    // knowledge of the contents.
    m_element_copy = element->CreateCopy();
    if (m_element_copy)
        element->Capture(m_element_copy, partition);
}

int LcOpElementRecord::Apply(LcOpState *state, LcOpLock *lock)
{
    // Tested before the copy, because a cleared record has no copy either and would otherwise ask
    // for the deletion of element -1.
    if (m_element_index < 0 || !state)
        return 0;
    if (!m_element_copy) {
        state->DeleteElement(m_element_index, lock);
        return 1;
    }
    LcOpElement *element = state->EditElement(m_element_index, lock);
    if (!element)
        return 0;
    return element->Apply(m_element_copy, const_cast<LcOaPartition *>(state->GetPartition()));
}

int LcOpElementRecord::Apply(const LcOaPartition *partition, LcOpElementList *list)
{
    if (m_element_index < 0 || !list)
        return 0;
    if (!m_element_copy) {
        list->DeleteElement(m_element_index);
        return 1;
    }
    // Same cases as the Apply on a state, but the list is changed directly and no lock is
    // involved.
    LcOpElement *element = list->RequireElement(m_element_index);
    if (!element)
        return 0;
    return element->Apply(m_element_copy, const_cast<LcOaPartition *>(partition));
}

void LcOpElementRecord::UpdateModel(LcOpModelAction *action)
{
    // A record shared by several lists is reached several times in one action. Entering it in the
    // action's dictionary lets the first visit through and turns later ones away, so the copy is
    // not updated twice.
    if (!action || !action->GetInstanceDict()->Enter(this, this))
        return;
    if (m_element_copy)
        m_element_copy->UpdateModel(action);
}

void LcOpElementRecord::WriteImplicit(LcUWriteStream *stream) const
{
    WriteImplicit(stream, this);
}

void LcOpElementRecord::WriteImplicit(LcUWriteStream *stream, const LcOpElementRecord *record)
{
    if (!stream)
        return;
    // Below version 5 the contents are written inline, so a shared record is repeated at each use.
    // A null record becomes a null class name, the same bytes as an empty record, and therefore
    // reads back as an empty record and not as null.
    if (stream->GetFormatVersion() < kObjectVersion) {
        if (record)
            record->WriteContentsImplicit(stream);
        else
            stream->WriteString(nullptr);
        return;
    }
    stream->WriteObjectExt(record, s_class_id, nullptr);
}

LcOpElementRecord *LcOpElementRecord::ReadImplicit(LcUReadStream *stream)
{
    if (!stream)
        return nullptr;
    if (stream->GetCurrentReadVersion() >= kObjectVersion) {
        int classId = -1;
        LcUStreamExtData *ext = nullptr;
        void *raw = stream->ReadObjectExt(&classId, &ext);
        // The extension data is not used here, so the reference received with it is given up at
        // once, before any of the returns below.
        if (ext)
            ext->Unref();
        if (!raw)
            return nullptr;
        // The class id is the only evidence of what the untyped pointer refers to, so it is
        // checked before the cast. An object of another class is handed back with its id, so that
        // it can be released as what it is.
        if (classId != s_class_id) {
            stream->SetError(LcUStream::eWRONG_ENTRY);
            LcOaBase::ReleaseRefusedObject(stream, classId, raw);
            return nullptr;
        }
        LcOpElementRecord *record = static_cast<LcOpElementRecord *>(raw);
        if (stream->IsError()) {
            // The stream hands back a record even when reading its contents
            // failed; nothing else holds a new one, and the stream stops here.
            if (record->m_ref_count <= 0)
                delete record;
            return nullptr;
        }
        return record;
    }
    LcOpElementRecord *record = new LcOpElementRecord();
    // The inline form has no archive behind it: the record is new, unreferenced and owned here, so
    // it can be deleted directly on failure. On success the caller gets it with a count of 0.
    if (!record->ReadContentsImplicit(stream)) {
        delete record;
        return nullptr;
    }
    return record;
}

void LcOpElementRecord::WriteContentsImplicit(LcUWriteStream *stream) const
{
    // The class is stored by name, and ReadContentsImplicit looks the index up again, so the index
    // itself never reaches the document. A record without a copy writes a null name, and its index
    // is not kept.
    const LcOpElementClass *c = m_element_copy ? LcOpElement::GetClass(m_element_index) : nullptr;
    if (!c) {
        stream->WriteString(nullptr);
        return;
    }
    stream->WriteString(c->GetName());
    // Version 33 writes the copy in place, version 32 still packs it. The test in
    // ReadContentsImplicit has to stay the exact complement of this one.
    if (stream->GetFormatVersion() > kPackedVersion) {
        WriteContextOf context(stream);
        m_element_copy->WriteContents(context.Get());
        return;
    }
    WritePacked(stream);
}

void LcOpElementRecord::WritePacked(LcUWriteStream *stream) const
{
    // The partition path goes to the document's stream, ahead of the blocks and outside the
    // compressed data, so ReadPacked can find the partition before it unpacks anything.
    LcOpElementWriteContext *outer = LcOpElementWriteContext::GetStreamContext(stream);
    LcOaPartition *partition = outer ? outer->GetPartition() : nullptr;
    if (!partition) {
        // The old form names its partition: without one it cannot be written.
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOaTempPath path;
    path.Push(partition);
    path.WriteContentsImplicit(stream, LcOaBasePath::RedundantBitsForVersion(stream));

    LcUStreamBlockBuffer buffer;
    LcUZFilter filter(kZFilterBufferSize);
    LcUWriteStream packed(&buffer);
    packed.SetFormat(LcOaBase::GetStreamFormat());
    packed.SetFormatVersion(stream->GetFormatVersion());
    packed.AddActiveFilter(&filter);
    // The packed copy belongs to the same document: paths and objects in it
    // use the document's path link map, names and proxies.
    LcOaBase::SetBaseStreamContext(&packed, LcOaBase::GetBaseStreamContext(stream));
    if (!packed.Begin(0, 0)) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    {
        LcOpElementWriteContext context(&packed, LcOpElementRWContext::eACTION_TKF, nullptr, partition,
                                        nullptr);
        m_element_copy->WriteContents(&context);
    }
    // The blocks are taken from the buffer only after End has closed the packed stream; taken
    // earlier, they could lack data still held in the filter.
    if (!packed.End()) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOpBlockChain chain;
    chain.TakeFrom(&buffer);
    chain.Write(stream);
}

int LcOpElementRecord::ReadContentsImplicit(LcUReadStream *stream)
{
    Clear();
    LcUStringBuffer name;
    if (!stream->ReadString(&name) || stream->IsError())
        return 0;
    // A null name is a valid empty record, so this is success with index -1 and no copy.
    if (name.IsNull())
        return 1;
    // A class name that is not registered here is an error for the whole stream, because the
    // length of the contents that follow is not known.
    int index = LcOpElement::FindElement(name.GetString());
    if (index < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    m_element_index = index;
    if (stream->GetCurrentReadVersion() <= kPackedVersion)
        return ReadPacked(stream, index);
    LcOpElementCopy *copy = LcOpElement::GetClass(index)->CreateElementCopy();
    if (!copy) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    {
        ReadContextOf context(stream);
        copy->ReadContents(context.Get());
    }
    // The copy is attached only after the error check, so the record never holds half-read
    // contents.
    if (stream->IsError()) {
        delete copy;
        return 0;
    }
    m_element_copy = copy;
    return 1;
}

int LcOpElementRecord::ReadPacked(LcUReadStream *stream, int index)
{
    LcOpElementReadContext *outer = LcOpElementReadContext::GetStreamContext(stream);
    LcOaPartition *root = outer ? outer->GetPartition() : nullptr;
    LcOaTempPath path;
    LcOaBasePath::ImplicitMatch match =
        outer ? outer->ReadPathImplicit(root, &path) : path.ReadContentsImplicit(root, stream, 0);
    LcOpBlockChain chain;
    // The blocks are read before the path result is judged. If the partition is not found, the
    // stream has still moved past this record, and the return without SetError lets a list go on
    // with the next one.
    int listed = chain.Read(stream);
    if (!listed || stream->IsError() || match == LcOaBasePath::ImplicitNone ||
        match == LcOaBasePath::ImplicitNull || path.IsEmpty())
        return 0;
    LcOaNode *tail = path.GetTail();
    // The type test has to precede the cast below, since a path can end in a node that is not a
    // partition.
    if (!tail || !tail->IsOfType(LcOaPartition::GetClassType()))
        return 0;
    LcOaPartition *partition = static_cast<LcOaPartition *>(tail);
    LcOpElementCopy *copy = LcOpElement::GetClass(index)->CreateElementCopy();
    if (!copy) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }

    LcUStreamBlockBuffer buffer;
    // The buffer works on blocks lent by the chain. The chain is declared first and so is
    // destroyed last, after the packed stream, the filter and the buffer.
    chain.LendTo(&buffer);
    LcUZFilter filter(kZFilterBufferSize);
    // Caps the inflated size at 64 << 20, which is 67,108,864 bytes, however small the packed
    // blocks are. It is set before Begin, so it holds from the first read.
    filter.SetReadLimit(kMaxPackedInflate);
    LcUReadStream packed(&buffer);
    packed.SetFormat(LcOaBase::GetStreamFormat());
    packed.SetFormatVersion(stream->GetFormatVersion());
    packed.AddActiveFilter(&filter);
    LcOaBase::SetBaseStreamContext(&packed, LcOaBase::GetBaseStreamContext(stream));
    int ok = packed.Begin(0, 0);
    if (ok) {
        // Begin takes the read version from the format; the copy was written
        // at the document's version.
        packed.SetCurrentReadVersion(stream->GetCurrentReadVersion());
        {
            LcOpElementReadContext context(&packed, LcOpElementRWContext::eACTION_TKF, nullptr, partition,
                                           nullptr);
            // The paths of the copy are paths of this read.
            if (outer)
                context.ShareImplicitChildNames(*outer);
            copy->ReadContents(&context);
        }
        ok = !packed.IsError();
        // End stands on the left of && so that it runs even after a read error; swapped, a failed
        // read would skip it.
        ok = packed.End(0) && ok;
    }
    if (!ok) {
        delete copy;
        return 0;
    }
    m_element_copy = copy;
    return 1;
}

int LcOpElementRecord::WriteRecord(LcUWriteStream *stream, int, const void *object)
{
    // Returns 1 whatever happens; a failure in writing shows as the stream's error state.
    static_cast<const LcOpElementRecord *>(object)->WriteContentsImplicit(stream);
    return 1;
}

// Creation and reading are separate callbacks: the archive gets an empty record here and has it
// filled by ReadRecord.
void *LcOpElementRecord::CreateRecord(LcUReadStream *, int)
{
    return new LcOpElementRecord();
}

int LcOpElementRecord::ReadRecord(LcUReadStream *stream, int, void *object)
{
    return static_cast<LcOpElementRecord *>(object)->ReadContentsImplicit(stream);
}

void LcOpElementRecord::ReleaseRecord(void *object)
{
    // Deletes the record only while nobody has referenced it; otherwise the last Unref does so.
    LcOpElementRecord *record = static_cast<LcOpElementRecord *>(object);
    if (record->m_ref_count <= 0)
        delete record;
}

int LcOpElementRecord::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpElementRecord", __FILE__);
    if (!start.IsFirst())
        return 0;
    // The element and base components are started before the class is registered with LcOaBase,
    // and Terminate undoes the steps in reverse. Later calls return 0 at the check above without
    // registering again.
    LcOpElement::Initialise();
    LcOaBase::Initialise();
    s_class_id =
        LcOaBase::RegisterPersistentClass("LcOpElementRecord", &WriteRecord, &CreateRecord, &ReadRecord, 0);
    LcOaBase::SetReleaseFunction(s_class_id, &ReleaseRecord);
    return 1;
}

int LcOpElementRecord::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOaBase::UnregisterPersistentClass(s_class_id);
    s_class_id = -1;
    LcOaBase::Terminate();
    LcOpElement::Terminate();
    return 1;
}

int LcOpElementRecord::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOpElementRecordList::WriteContentsImplicit(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    // Null entries are written too, so the number of records matches the count in front of them.
    for (int i = 0; i < Size(); ++i)
        LcOpElementRecord::WriteImplicit(stream, (*this)[i]);
}

int LcOpElementRecordList::ReadContentsImplicit(LcUReadStream *stream)
{
    Clear();
    int count = stream->ReadInt32();
    if (stream->IsError())
        return 0;
    if (count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    // The count comes from the document, so it does not decide the allocation alone: a count of
    // 1,000,000 reserves 128 places, and the list grows as records really arrive.
    Reserve(count < kMaxReserve ? count : kMaxReserve);
    // One context for the whole list (the stream's, else one made here), so
    // the paths of every record share its list of child names.
    ReadContextOf context(stream);
    int all = 1;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOpElementRecord *record = LcOpElementRecord::ReadImplicit(stream);
        // A record that fails without a stream error is left out and turns the result to 0, while
        // the rest are still read. A stream error ends the loop.
        if (!record) {
            all = 0;
            continue;
        }
        PushBack(record);
    }
    return all && !stream->IsError();
}

void LcOpElementRecordList::UpdateModel(LcOpModelAction *action)
{
    for (int i = Size() - 1; i >= 0; --i)
        if ((*this)[i])
            (*this)[i]->UpdateModel(action);
}
