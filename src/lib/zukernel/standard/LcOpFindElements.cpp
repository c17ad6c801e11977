// The selection sets and find specification elements: their stream forms
// by format version, copies, combining and the sets' cache watcher.

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaBasePath.h"
#include "pathset/LcOaPathMap.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

// From this format version the sets and the find are written in their own
// forms; below it in the third-version layout.
constexpr int kOwnFormVersion = 36;

// Whether the old layout's paths carry the version's redundant features:
// for documents and records (and writes of no stated purpose), not for
// undo or copies.
int OldFormFlag(const LcOpElementRWContext *context)
{
    LcOpElementRWContext::Action action = context->GetAction();
    return action == LcOpElementRWContext::eACTION_NONE || action == LcOpElementRWContext::eACTION_TKF;
}

// With a nonzero flag the stream's version decides the feature bits; otherwise 64 is passed
// whatever the version. The old layout needs the map ahead of the contents, as both readers take
// it first.
void WritePathMap(LcOaPathMap *map, LcUWriteStream *stream, int flag)
{
    map->WriteContentsImplicit(stream, flag ? LcOaBasePath::RedundantBitsForVersion(stream) : 64);
}

// Tells the state's selection sets what changed.
class SetsCacheWatcher : public LcOpStateWatcher
{
public:
    explicit SetsCacheWatcher(LcOpState *state)
        : LcOpStateWatcher(state, LcOpImplicitSelection::GetInvalidateParts())
    {}

    // A change reported by parts alone brings no detail to filter on, so the whole cache is
    // dropped.
    void Notify(unsigned, Access) override
    {
        // Looked up at each notification instead of being stored, so the watcher keeps no pointer
        // that could go stale. A state without the element has nothing to invalidate.
        if (const LcOpSelectionSetsElement *e = LcOpSelectionSetsElement::Get(GetState()))
            e->Get().InvalidateCache();
    }
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override
    {
        const LcOpSelectionSetsElement *e = LcOpSelectionSetsElement::Get(GetState());
        // The cheap question comes first: a change that cannot affect an implicit selection leaves
        // the cache alone. Otherwise the same details go on to the sets.
        if (e && LcOpImplicitSelection::CanNotifyElementInvalidate(GetState(), elementClass, parts, access))
            e->Get().InvalidateCache(GetState(), elementClass, parts, access);
    }
    void NotifyEvent(const LcOpStateEvent *event, Access access) override
    {
        const LcOpSelectionSetsElement *e = LcOpSelectionSetsElement::Get(GetState());
        if (e && LcOpImplicitSelection::CanNotifyEventInvalidate(GetState(), event, access))
            e->Get().InvalidateCache(GetState(), event, access);
    }
};

} // namespace

// Returns a new watcher as a raw pointer, after LcOpImplicitSelection has added its watches to it.
LcOpStateWatcher *LcOpSelectionSetsElement::CreateStateWatcherInternal(LcOpState *state)
{
    SetsCacheWatcher *watcher = new SetsCacheWatcher(state);
    LcOpImplicitSelection::AddWatch(watcher);
    return watcher;
}

void LcOpSelectionSetsElement::CopyFrom(const LcOpElement *other)
{
    if (other && other != this && other->GetTypeData() == GetTypeData())
        m_sets = static_cast<const LcOpSelectionSetsElement *>(other)->m_sets;
}

// Moves the other element's sets over by pointer and leaves that element empty. Names are not
// compared, so equal names end up side by side; MergeContents is the one that joins them.
void LcOpSelectionSetsElement::AppendContents(LcOpElement *other, const unsigned short *)
{
    // Appending to itself must be refused: the loop would grow the very list it runs over.
    if (!other || other == this || other->GetTypeData() != GetTypeData())
        return;
    LcOpSelectionSetList &from = static_cast<LcOpSelectionSetsElement *>(other)->m_sets;
    for (int i = 0; i < from.Size(); ++i)
        if (!m_sets.PushBackOwn(from[i]))
            delete from[i];
    // Each pointer now belongs to m_sets or is deleted, so the source list has to forget them
    // without deleting them.
    from.ClearAndTakeOwn();
}

// Joins sets by name and empties the other element. With A and B here and B and C coming in, the
// result is A, B and C, where B gets the comments of both and, if both are explicit, the union of
// their selections.
void LcOpSelectionSetsElement::MergeContents(LcOpElement *other, const unsigned short *)
{
    if (!other || other == this || other->GetTypeData() != GetTypeData())
        return;
    LcOpSelectionSetList &from = static_cast<LcOpSelectionSetsElement *>(other)->m_sets;
    for (int i = 0; i < from.Size(); ++i) {
        LcOpSelectionSet *incoming = from[i];
        LcOpSelectionSet *same = nullptr;
        // The size is read afresh for each incoming set, so one pushed earlier in the outer loop
        // also counts: two incoming sets sharing a new name become one.
        for (int j = 0; j < m_sets.Size() && !same; ++j)
            if (LcUWideString::Equal(m_sets[j]->m_name, incoming->m_name))
                same = m_sets[j];
        if (!same) {
            if (!m_sets.PushBackOwn(incoming))
                delete incoming;
            continue;
        }
        // Only two explicit selections can be united. If either is implicit, the existing content
        // stays as it is and only the comments are merged.
        if (!same->m_content.IsImplicit() && !incoming->m_content.IsImplicit()) {
            same->m_content.EditImplicitFindSpec()->Clear();
            incoming->m_content.EditImplicitFindSpec()->Clear();
            same->m_content.EditExplicitSelection()->UniteSelection(
                incoming->m_content.GetExplicitSelection());
        }
        // Has to come before the delete, since it works on the incoming set's own comment list.
        same->m_comments.Merge(&incoming->m_comments);
        delete incoming;
    }
    from.ClearAndTakeOwn();
}

void LcOpSelectionSetsElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context->GetStream();
    if (stream->GetFormatVersion() >= kOwnFormVersion) {
        m_sets.WriteContents(stream);
        return;
    }
    int flag = OldFormFlag(context);
    LcOaPathMap map;
    // Every path must be in the map before the map is written, because the sets that follow are
    // written against it.
    m_sets.AddWritePathTK3(&map, stream, context->GetState());
    WritePathMap(&map, stream, flag);
    m_sets.WriteContentsTK3(stream, flag, &map);
}

void LcOpSelectionSetsElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context->GetStream();
    if (stream->GetCurrentReadVersion() >= kOwnFormVersion) {
        m_sets.ReadContents(stream, 0);
        return;
    }
    LcOaPathMap map;
    map.ReadContentsImplicit(context->GetPartition(), stream, 0);
    // Without a map the sets cannot be read, so the list ends up empty instead of keeping its
    // earlier sets.
    if (stream->IsError()) {
        m_sets.Clear();
        return;
    }
    m_sets.ReadContentsTK3(stream, context->GetPartition(), 0, &map);
}

void LcOpSelectionSetsElement::UpdateModel(LcOpModelAction *action)
{
    m_sets.UpdateModel(action);
}

const unsigned short *LcOpFindSpecElement::ClassUserName()
{
    // Static, so the returned pointer stays valid after the call.
    static constexpr LcUWideLiteral kUserName(u"LcOpFindSpecElement");
    return kUserName;
}

void LcOpFindSpecElement::CopyFrom(const LcOpElement *other)
{
    if (other && other != this && other->GetTypeData() == GetTypeData())
        m_spec = static_cast<const LcOpFindSpecElement *>(other)->m_spec;
}

void LcOpFindSpecElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context->GetStream();
    if (stream->GetFormatVersion() >= kOwnFormVersion) {
        m_spec.WriteContents(stream);
        return;
    }
    int flag = OldFormFlag(context);
    LcOaPathMap map;
    // Same order as for the sets: collect the paths, write the map, then the specification that
    // relies on it.
    m_spec.AddWritePathTK3(&map);
    WritePathMap(&map, stream, flag);
    m_spec.WriteImplicitTK3(stream, flag, &map);
}

void LcOpFindSpecElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context->GetStream();
    if (stream->GetCurrentReadVersion() >= kOwnFormVersion) {
        m_spec.ReadContents(stream, 0);
        return;
    }
    LcOaPathMap map;
    map.ReadContentsImplicit(context->GetPartition(), stream, 0);
    // Unlike the sets, the specification keeps what it held when the map cannot be read.
    if (stream->IsError())
        return;
    m_spec.ReadImplicitTK3(stream, context->GetPartition(), 0, &map);
}

void LcOpFindSpecElement::UpdateModel(LcOpModelAction *action)
{
    m_spec.UpdateModel(action);
}
