/*
 * Holds a selection set's content as paths or as a search, and the number of conditions in
 * m_find_spec decides which of the two applies. For a search, m_selection is a cache guarded by
 * m_cache_valid: setters, reads and validation mark it stale, and GetSelection refills it on
 * demand, even on a const object. The static notification methods filter by kind of change, and
 * their member counterparts then decide whether this particular search is affected. The write and
 * read methods mirror each other, so a change to one layout needs the same change on the other
 * side.
 */
#include "selection/LcOpImplicitSelection.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpUserPropertyEvent.h"
#include "kernelex/LcOpKernelEx.h"
#include "search/LcOpFind.h"
#include "state/LcOpState.h"
#include "state/LcOpUserPropertyData.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpSelectionTreeInterfaceWatcher.h"
#include "tree/LcOpSelectionTreePlugin.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUString.h"
#include "string/LcUWideLiteral.h"
#include "watcher/LcOpStateWatcher.h"
#include "xml/LcUXMLStream.h"

namespace
{

// The parts whose change invalidates every search: the model, and node
// data that conditions read.
constexpr unsigned kInvalidateParts = 0x30020000;

// The element of node-attribute overrides; conditions read what it holds.
constexpr const char *kNodeAttribsClass = "LcOpShadNodeAttribsElement";

// The kernel's event raised when user-defined properties change.
constexpr const char *kUserPropertyEvent = "LcOpUserPropertyEvent";

// The root of the tree of selection sets: a search scoped by it depends on
// other sets.
constexpr const char *kSelectionSetTreeRoot = "lcop_selection_set_tree";

// The extended kernel's watcher of the selection trees, when the state has
// one.
const LcOpSelectionTreeInterfaceWatcher *TreeWatcher(const LcOpState *state)
{
    // The cast gives null for a null state or one that is not an extended kernel, so callers must
    // test the result.
    const LcOpKernelEx *kernel = dynamic_cast<const LcOpKernelEx *>(state);
    return kernel ? kernel->GetSelectionTreeInterfaceWatcher() : nullptr;
}

// From this format version the old layout tells explicit and search apart.
constexpr int kKindVersion = 5;

constexpr LcUWideLiteral kFindSpecElement(u"findspec");

// These values are written to streams as the kind tag, so changing them would make stored contents
// unreadable.
enum Kind : unsigned
{
    eEXPLICIT = 0,
    eSEARCH = 1
};

} // namespace

LcOpSelection *LcOpImplicitSelection::EditExplicitSelection()
{
    // Without clearing the conditions, IsImplicit would stay true and the edited paths would count
    // as a search's cache.
    m_find_spec.Clear();
    return &m_selection;
}

void LcOpImplicitSelection::SetExplicitSelection(const LcOpSelection &selection)
{
    m_find_spec.Clear();
    m_selection = selection;
}

LcOpFindSpec *LcOpImplicitSelection::EditImplicitFindSpec()
{
    // The cache is marked stale once, when the pointer is handed out. An edit made through a kept
    // pointer after a later GetSelection goes unnoticed unless InvalidateCache is called.
    m_cache_valid = 0;
    return &m_find_spec;
}

void LcOpImplicitSelection::SetImplicitFindSpec(const LcOpFindSpec &spec)
{
    m_find_spec = spec;
    m_cache_valid = 0;
}

void LcOpImplicitSelection::SetImplicitFindSpec(const LcOpFindSpec &spec, const LcOpSelection &result)
{
    m_find_spec = spec;
    m_selection = result;
    m_cache_valid = 1;
}

const LcOpSelection &LcOpImplicitSelection::GetSelection(LcOpState *state) const
{
    if (!IsImplicit() || m_cache_valid || !state)
        return m_selection;
    m_selection.SelectNone();
    // Set before the search runs, so that an InvalidateCache arriving meanwhile is not overwritten
    // afterwards. A nested call on this object also returns the paths found so far instead of
    // starting a second search.
    m_cache_valid = 1;
    state->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr);
    state->BeginSubProgress(1.0, nullptr);
    LcOpFind find(state, &m_find_spec);
    LcOpFind::Result result = find.FindAll(&m_selection);
    state->EndSubProgress();
    // A cancel counts whether the search reports it or the state does, and the state is asked
    // while its progress is still open.
    if (result == LcOpFind::eCANCELLED || state->WasProgressCanceled())
        m_cache_valid = 0;
    state->EndProgress();
    return m_selection;
}

bool LcOpImplicitSelection::operator==(const LcOpImplicitSelection &other) const
{
    if (IsImplicit() != other.IsImplicit())
        return false;
    // The caches are left out of the comparison, so two equal searches match even when one has run
    // and the other has not.
    return IsImplicit() ? m_find_spec == other.m_find_spec : m_selection == other.m_selection;
}

void LcOpImplicitSelection::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    if (!IsImplicit()) {
        m_selection.UpdateModel(action);
        return;
    }
    m_find_spec.UpdateModel(action);
    // Other actions leave the cached paths and their validity alone; cached paths are not updated
    // through the action.
    if (action->GetType() == LcOpModelAction::eVALIDATE) {
        m_selection.SelectNone();
        m_cache_valid = 0;
    }
}

unsigned LcOpImplicitSelection::GetInvalidateParts()
{
    return kInvalidateParts;
}

unsigned LcOpImplicitSelection::IsNotifyInvalidate(unsigned parts, LcOpPluginEnum::Access)
{
    // Returns the relevant bits, not a plain 1: parts 0x10020001 gives 0x10020000, and parts 0x1
    // gives 0.
    return parts & kInvalidateParts;
}

void LcOpImplicitSelection::AddWatch(LcOpStateWatcher *watcher)
{
    if (!watcher)
        return;
    // A state that is not a kernel simply adds no watch here, and the remaining watches are still
    // tried.
    if (const LcOpKernel *kernel = dynamic_cast<const LcOpKernel *>(watcher->GetState()))
        watcher->AddWatch(kernel->GetUserPropertyEvent());
    if (const LcOpSelectionTreeInterfaceWatcher *trees = TreeWatcher(watcher->GetState()))
        watcher->AddWatch(trees->GetEvent());
    // A negative index means that the element class was not found, so there is nothing to watch.
    int index = LcOpElement::FindElement(kNodeAttribsClass);
    if (index >= 0)
        watcher->AddWatch(LcOpElement::GetClass(index));
}

int LcOpImplicitSelection::CanNotifyElementInvalidate(LcOpState *, const LcOpElementClass *elementClass,
                                                      unsigned, LcOpPluginEnum::Access)
{
    return elementClass && LcUString::Equal(elementClass->GetName(), kNodeAttribsClass);
}

int LcOpImplicitSelection::IsNotifyElementInvalidate(LcOpState *state, const LcOpElementClass *elementClass,
                                                     unsigned parts, LcOpPluginEnum::Access access) const
{
    // Explicit paths do not depend on the element, and a stale cache has nothing left to
    // invalidate.
    if (!IsImplicit() || !m_cache_valid || !CanNotifyElementInvalidate(state, elementClass, parts, access))
        return 0;
    // The overrides change the item category's data.
    LcOpUserPropertyData data(nullptr, "LcOaNode");
    // A search whose conditions do not depend on this category keeps its cache and is spared
    // another run.
    return m_find_spec.GetConditions().DependsOn(data);
}

int LcOpImplicitSelection::CanNotifyEventInvalidate(LcOpState *, const LcOpStateEvent *event,
                                                    LcOpPluginEnum::Access)
{
    return event && (LcUString::Equal(event->GetName(), kUserPropertyEvent) ||
                     LcUString::Equal(event->GetName(), LcOpSelectionTreeInterfaceWatcher::kEventName));
}

int LcOpImplicitSelection::IsNotifyEventInvalidate(LcOpState *state, const LcOpStateEvent *event,
                                                   LcOpPluginEnum::Access access) const
{
    if (!IsImplicit() || !m_cache_valid || !CanNotifyEventInvalidate(state, event, access))
        return 0;
    if (LcUString::Equal(event->GetName(), kUserPropertyEvent)) {
        // The cast relies on the name compared just above, so an event carrying this name must be
        // of this type.
        const LcOpUserPropertyEvent *change = static_cast<const LcOpUserPropertyEvent *>(event);
        return m_find_spec.GetConditions().DependsOn(change->GetData());
    }
    // A selection tree changed: it concerns a search scoped by a tree item
    // of that tree, or by another set.
    const LcOpFindSelectionLocator &locator = m_find_spec.GetSelection().GetLocator();
    // A search without a locator, or over everything, is not scoped by a tree item, so a tree
    // change cannot alter its scope.
    if (locator.IsEmpty() || locator.IsSelectAll())
        return 0;
    // Tested before the changed tree is looked up, so a search scoped by other sets is invalidated
    // by an event from whichever tree.
    if (locator.HasRoot(kSelectionSetTreeRoot))
        return 1;
    const LcOpSelectionTreeInterfaceWatcher *trees = TreeWatcher(state);
    const LcOpSelectionTreeInterface *tree = trees ? trees->GetEventInterface() : nullptr;
    // When the changed tree cannot be determined, the search is taken as affected: a needless
    // rerun costs time, whereas a kept cache could be wrong.
    if (!tree)
        return 1;
    // The locator's root is compared with the name of the plugin that created the tree. A tree
    // without a creator, or with an unnamed one, matches no locator.
    if (const LcOpSelectionTreePlugin *creator = tree->GetCreator())
        return creator->GetName() && locator.HasRoot(creator->GetName()) ? 1 : 0;
    return 0;
}

void LcOpImplicitSelection::WriteContents(LcUWriteStream *stream) const
{
    if (IsImplicit()) {
        // The kind goes first, because ReadContents chooses the reader of what follows by it.
        stream->WriteEnum(eSEARCH);
        m_find_spec.WriteContents(stream);
    } else {
        stream->WriteEnum(eEXPLICIT);
        m_selection.WriteContents(stream);
    }
}

void LcOpImplicitSelection::ReadContents(LcUReadStream *stream, unsigned version)
{
    unsigned kind = stream->ReadEnum();
    // After a failed read the kind means nothing, so the content is left as it was.
    if (stream->IsError())
        return;
    if (kind == eEXPLICIT) {
        m_selection.ReadContents(stream, version);
        m_find_spec.Clear();
    } else if (kind == eSEARCH) {
        m_find_spec.ReadContents(stream, version);
        m_selection.SelectNone();
        // The stream holds no result for a search, so the first GetSelection with a state has to
        // run it.
        m_cache_valid = 0;
    } else {
        // An unknown kind changes neither the paths nor the search; the error on the stream is the
        // only sign.
        stream->SetError(LcUStream::ePARSE_ERROR);
    }
}

void LcOpImplicitSelection::SerialiseContentsXML(LcUXMLStream *stream)
{
    // Writing skips this, so saving a search does not cost it a valid cache.
    if (!stream->IsWriting()) {
        // The paths of the search read are not known yet.
        m_selection.SelectNone();
        m_cache_valid = 0;
    }
    stream->ChildElement(kFindSpecElement, LcOpFindSpec::elementCallback, &m_find_spec);
}

void LcOpImplicitSelection::AddWritePathTK3(LcOaPathMap *map, LcUWriteStream *stream, LcOpState *state) const
{
    // The branches must match those of WriteContentsTK3, so that the map receives the paths that
    // are written later. For an old format, a search completed here fills the cache, and the write
    // can reuse it.
    if (stream->GetFormatVersion() < kKindVersion) {
        if (state)
            GetSelection(state).AddWritePathTK3(map);
        else if (!IsImplicit() || m_cache_valid)
            m_selection.AddWritePathTK3(map);
    } else if (IsImplicit()) {
        m_find_spec.AddWritePathTK3(map);
    } else {
        m_selection.AddWritePathTK3(map);
    }
}

void LcOpImplicitSelection::WriteContentsAsSelection(LcUWriteStream *stream, int useRedundantBits,
                                                     const LcOaPathMap *map, LcOpState *state) const
{
    // Plain paths: without a state a search whose cache is stale has none
    // to give.
    if (state)
        GetSelection(state).WriteImplicitTK3(stream, useRedundantBits, map);
    else if (IsImplicit() && !m_cache_valid)
        LcOpSelection().WriteImplicitTK3(stream, useRedundantBits, map);
    else
        m_selection.WriteImplicitTK3(stream, useRedundantBits, map);
}

void LcOpImplicitSelection::ReadContentsAsSelection(LcUReadStream *stream, LcOaPartition *partition,
                                                    unsigned version, const LcOaPathMap *map)
{
    m_selection.ReadImplicitTK3(stream, partition, version, map);
    // The old layout yields paths alone, so a search held before the read must go, or those paths
    // would pass for its cache.
    m_find_spec.Clear();
}

void LcOpImplicitSelection::WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits,
                                             const LcOaPathMap *map, LcOpState *state) const
{
    // Format 4 gets bare paths with no kind tag, even for a search; format 5 gets tag 1 followed
    // by the find specification.
    if (stream->GetFormatVersion() < kKindVersion) {
        WriteContentsAsSelection(stream, useRedundantBits, map, state);
    } else if (IsImplicit()) {
        stream->WriteEnum(eSEARCH);
        m_find_spec.WriteImplicitTK3(stream, useRedundantBits, map);
    } else {
        stream->WriteEnum(eEXPLICIT);
        m_selection.WriteImplicitTK3(stream, useRedundantBits, map);
    }
}

void LcOpImplicitSelection::ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                                            const LcOaPathMap *map)
{
    // The layout is chosen by the stream's own read version; the version argument is merely handed
    // on to the nested readers.
    if (stream->GetCurrentReadVersion() < kKindVersion) {
        ReadContentsAsSelection(stream, partition, version, map);
        return;
    }
    unsigned kind = stream->ReadEnum();
    if (stream->IsError())
        return;
    if (kind == eEXPLICIT) {
        m_selection.ReadImplicitTK3(stream, partition, version, map);
        m_find_spec.Clear();
    } else if (kind == eSEARCH) {
        m_find_spec.ReadImplicitTK3(stream, partition, version, map);
        // The old paths belong to the content just replaced. Dropping them keeps GetSelection
        // without a state from returning them for the new search.
        m_selection.SelectNone();
        m_cache_valid = 0;
    } else {
        stream->SetError(LcUStream::ePARSE_ERROR);
    }
}
