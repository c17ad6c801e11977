/*
 * Backs the script-facing selection object and the collection of its paths. Queries go through
 * Read, which checks the kernel selection and then empties it if its scene was replaced; changes
 * do the same under a scoped write lock held until the lambda ends. Members that take a second
 * selection share Ask and Change, which resolve the argument and pass both selections to a small
 * operation. The paths collection keeps a cache of path objects parallel to the selection's own
 * list, so its edits touch the selection first and the cache second. Failures inside the members
 * are mostly thrown as LcOcomErr within Guard.
 */
#include "find/tkOpSelection.h"

#include "find/tkOpFindSpec.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPath.h"

#include "kernelex/LcOpKernelEx.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"

namespace
{
// VARIANT_TRUE is -1, so converting a C++ bool directly would give 1, which a caller comparing
// with VARIANT_TRUE would not take for true.
VARIANT_BOOL Bool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The path behind a script's path argument (505 for anything but a path),
// emptied first when it kept the nodes of a scene that was replaced since.
const LcOaBasePath *PathOf(IDispatch *object)
{
    LcOaBasePath *path = tkOaPath::Unwrap(object, true);
    ItkOaPath3 *itf = nullptr;
    if (path && object->QueryInterface(IID_ItkOaPath3, reinterpret_cast<void **>(&itf)) == S_OK && itf) {
        if (auto *w = dynamic_cast<tkOaPath *>(itf))
            path = tkOaPath::Live(path, w->GetLockRef());
        // The reference was needed only to reach the wrapper's lock. The path itself is borrowed
        // from the caller's object and must not be kept beyond the call.
        itf->Release();
    }
    // Catches both an argument that did not unwrap to a path and a null that came back from Live.
    if (!path)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    return path;
}

// The link of a script's path argument (500 for none, 505 for anything but
// a path); null when the path stands for no link of the model.
const LcOaPathLink *LinkOf(IDispatch *path)
{
    if (!path)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return PathOf(path)->FindLink();
}

// The node of a script's node argument; null for none (505 for anything
// but a node).
const LcOaNode *NodeOf(IDispatch *node)
{
    // A null node is no error here, unlike a null path in LinkOf, so the tail queries answer False
    // for it.
    return node ? tkOaNode::Unwrap(node, true) : nullptr;
}
} // namespace

// The epoch is noted under the same lock that is attached, because Refresh later compares against
// GetLockRef(). A wrapper bound by Attach alone would have no scene noted for this selection.
bool tkOpSelection::AttachSelection(LcOpSelection *selection, const LcOcomLockRef &lock, bool own)
{
    Attach(selection, lock, own);
    m_epoch.Note(lock);
    return true;
}

// Ownership passes only on success: each false return comes before AttachSelection, so the caller
// still has to free the selection, as Copy does. On success the caller receives the new wrapper's
// creation reference in `result`.
bool tkOpSelection::Make(LcOpSelection *selection, const LcOcomLockRef &lock, bool own, IDispatch **result)
{
    tkOpSelection *w = nullptr;
    if (!result || CreateInstance(&w) != S_OK)
        return false;
    w->AttachSelection(selection, lock, own);
    *result = static_cast<ItkOpSelection2 *>(w);
    return true;
}

void tkOpSelection::Refresh()
{
    // Only a selection under the permanent lock outlives the scene its
    // links belong to; every other one answers 513 after a new scene.
    const LcOcomLock *lock = GetLockRef().GetLock();
    if (m_epoch.Moved(GetLockRef()) && GetKernel() && lock && lock->GetType() == LcOcomLock::ePERMANENT)
        GetKernel()->SelectNone();
}

LcOpSelection *tkOpSelection::Argument(IDispatch *object)
{
    return RefreshedArgument<tkOpSelection>(object, IID_ItkOpSelection2);
}

// ReadKernel comes first so that its checks run before Refresh touches anything. Refresh empties
// the selection in place, so the pointer fetched before it is still the one to return.
LcOpSelection *tkOpSelection::Read()
{
    LcOpSelection *s = ReadKernel();
    Refresh();
    return s;
}

// Both selections are refreshed before `test` sees them, this one by Read and the other by
// Argument, so links of a replaced scene are not compared. `test` gets this selection first and
// the argument second; the order matters for containment.
template <class Test>
HRESULT tkOpSelection::Ask(IDispatch *sel, VARIANT_BOOL *result, Test test)
{
    return Guard([&] {
        LcOpSelection *s = Read();
        *result = Bool(test(*s, *Argument(sel)));
        return S_OK;
    });
}

// The write lock is taken before the kernel is fetched and lasts until `op` has finished. A bad
// argument throws before `op` runs. A script may pass this same object as `sel`, so `op` can
// receive one selection as both target and argument.
template <class Op>
HRESULT tkOpSelection::Change(IDispatch *sel, Op op)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpSelection *s = WriteKernel(write);
        Refresh();
        const LcOpSelection &a = *Argument(sel);
        op(s, a);
        return S_OK;
    });
}

HRESULT tkOpSelection::Paths(IDispatch **result)
{
    LcOpSelection *s = GetKernel();
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!s)
        return E_FAIL;
    // Run for its checks alone: a selection that may no longer be read is reported with its own
    // error code instead of the E_FAIL used below.
    HRESULT checked = Guard([&] {
        Read();
        return S_OK;
    });
    if (checked != S_OK)
        return checked;
    tkSelectionPathsColl *coll = nullptr;
    if (tkSelectionPathsColl::CreateInstance(&coll) != S_OK)
        return E_FAIL;
    // The owner is set before Attach so that the collection already holds the wrapper, and through
    // it an owned selection, when it starts to use the selection.
    coll->SetOwner(this);
    *result = static_cast<ItkSelectionPathsColl *>(coll);
    return coll->Attach(s, GetLockRef()) == S_OK ? S_OK : E_FAIL;
}

HRESULT tkOpSelection::SelectAll()
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpSelection *s = WriteKernel(write);
        Refresh();
        LcOpState *state = GetLockRef().GetState();
        const LcOaPartition *root = state ? state->GetPartition() : nullptr;
        // Tested before SelectNone, so a review without a root link fails without losing the
        // selection it had.
        if (!root || !root->GetRootLink())
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        s->SelectNone();
        // Everything is selected through one path, the root's, which stands for all that lies
        // below it; afterwards the paths collection lists one item, not one for each node.
        s->AddPath(root->GetRootLink());
        return S_OK;
    });
}

HRESULT tkOpSelection::SelectNone()
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SelectNone();
        Refresh();
        return S_OK;
    });
}

HRESULT tkOpSelection::Invert()
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpSelection *s = WriteKernel(write);
        Refresh();
        // Inversion is an operation of the extended kernel. A null state or one of another type
        // gives null from the cast and is refused before the selection is inverted.
        auto *kernel = dynamic_cast<LcOpKernelEx *>(GetLockRef().GetState());
        if (!kernel)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        kernel->InvertSelection(s);
        return S_OK;
    });
}

HRESULT tkOpSelection::IsDisjoint(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Bool(Read()->IsDisjoint());
        return S_OK;
    });
}

HRESULT tkOpSelection::IsPathContained(IDispatch *path, VARIANT_BOOL *result)
{
    return Guard([&] {
        LcOpSelection *s = Read();
        const LcOaPathLink *link = LinkOf(path);
        *result = Bool(link && s->IsContained(link));
        return S_OK;
    });
}

HRESULT tkOpSelection::IsSelectionContained(IDispatch *sel, VARIANT_BOOL *result)
{
    return Ask(sel, result, [](const LcOpSelection &s, const LcOpSelection &a) {
        return tkSelectionOps::IsContained(s, a);
    });
}

HRESULT tkOpSelection::IsAnyContained(IDispatch *sel, VARIANT_BOOL *result)
{
    return Ask(sel, result, [](const LcOpSelection &s, const LcOpSelection &a) {
        return tkSelectionOps::IsAnyContained(s, a);
    });
}

HRESULT tkOpSelection::IsContentsIntersected(IDispatch *sel, VARIANT_BOOL *result)
{
    return Ask(sel, result, [](const LcOpSelection &s, const LcOpSelection &a) {
        return tkSelectionOps::IsContentsIntersected(s, a);
    });
}

HRESULT tkOpSelection::IsTailContained(IDispatch *tail, VARIANT_BOOL *result)
{
    return Guard([&] {
        LcOpSelection *s = Read();
        const LcOaNode *node = NodeOf(tail);
        *result = Bool(node && s->IsTailContained(node));
        return S_OK;
    });
}

HRESULT tkOpSelection::IsSelectionSelected(IDispatch *sel, VARIANT_BOOL *result)
{
    return Ask(sel, result, [](const LcOpSelection &s, const LcOpSelection &a) {
        return tkSelectionOps::IsSelectionSelected(s, a);
    });
}

HRESULT tkOpSelection::IsPathSelected(IDispatch *path, VARIANT_BOOL *result)
{
    return Guard([&] {
        LcOpSelection *s = Read();
        const LcOaPathLink *link = LinkOf(path);
        *result = Bool(link && s->IsPathSelected(link));
        return S_OK;
    });
}

HRESULT tkOpSelection::IsTailSelected(IDispatch *tail, VARIANT_BOOL *result)
{
    return Guard([&] {
        LcOpSelection *s = Read();
        const LcOaNode *node = NodeOf(tail);
        *result = Bool(node && s->IsTailSelected(node));
        return S_OK;
    });
}

HRESULT tkOpSelection::IsNoneSelected(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Bool(Read()->IsNoneSelected());
        return S_OK;
    });
}

HRESULT tkOpSelection::IsAllSelected(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = Bool(Read()->IsAllSelected());
        return S_OK;
    });
}

// The two unions call the kernel selection directly; the intersections and subtractions go through
// tkSelectionOps, which works on hash sets.
HRESULT tkOpSelection::UniteSelection(IDispatch *sel)
{
    return Change(sel, [](LcOpSelection *s, const LcOpSelection &a) { s->UniteSelection(a); });
}

HRESULT tkOpSelection::IntersectSelection(IDispatch *sel)
{
    return Change(sel,
                  [](LcOpSelection *s, const LcOpSelection &a) { tkSelectionOps::IntersectSelection(s, a); });
}

HRESULT tkOpSelection::SubtractSelection(IDispatch *sel)
{
    return Change(sel,
                  [](LcOpSelection *s, const LcOpSelection &a) { tkSelectionOps::SubtractSelection(s, a); });
}

HRESULT tkOpSelection::UniteContents(IDispatch *sel)
{
    return Change(sel, [](LcOpSelection *s, const LcOpSelection &a) { s->UniteContents(a); });
}

HRESULT tkOpSelection::IntersectContents(IDispatch *sel)
{
    return Change(sel,
                  [](LcOpSelection *s, const LcOpSelection &a) { tkSelectionOps::IntersectContents(s, a); });
}

HRESULT tkOpSelection::SubtractContents(IDispatch *sel)
{
    return Change(sel,
                  [](LcOpSelection *s, const LcOpSelection &a) { tkSelectionOps::SubtractContents(s, a); });
}

// The copy is owned by its new wrapper and sits under the permanent lock, so it outlives a scene
// change; Refresh then empties it instead of the wrapper becoming invalid.
HRESULT tkOpSelection::Copy(VARIANT *result)
{
    return Guard([&] {
        LcOpSelection *s = Read();
        // The variant is treated as a pure out value: whatever it held is overwritten, not
        // released.
        VariantInit(result);
        auto *copy = new (std::nothrow) LcOpSelection(*s);
        IDispatch *made = nullptr;
        if (!copy || !Make(copy, GetLockRef().PermanentLockRef(), true, &made)) {
            delete copy;
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        result->vt = VT_UNKNOWN;
        // The variant takes over the reference that Make returned, so there is no AddRef here and
        // the caller's VariantClear releases it.
        result->punkVal = made;
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// The paths collection

void tkSelectionPathsColl::SetOwner(tkOpSelection *owner)
{
    // The new owner is referenced before the old one is released; with the same owner passed
    // twice, the reverse order could drop its last reference in between.
    if (owner)
        static_cast<ItkOpSelection2 *>(owner)->AddRef();
    if (m_owner)
        static_cast<ItkOpSelection2 *>(m_owner)->Release();
    m_owner = owner;
}

tkSelectionPathsColl::~tkSelectionPathsColl()
{
    // The cached paths go while the owner is still held; SetOwner(nullptr) then gives up the
    // reference that may be its last.
    m_items.clear();
    SetOwner(nullptr);
}

// Every change starts here. It throws when the collection has no selection or when the owner now
// wraps a different one or none, and otherwise lets the owner drop stale links before the
// selection is used.
LcOpSelection *tkSelectionPathsColl::Live()
{
    if (!Selection() || (m_owner && m_owner->GetKernel() != Selection()))
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    if (m_owner)
        m_owner->Refresh();
    return Selection();
}

bool tkSelectionPathsColl::CachePath(const LcOaPathLink *link)
{
    IDispatch *path = nullptr;
    if (!tkMakePathObject(link, m_lock, &path))
        return false;
    // Adopt takes over the creation reference and releases it on return, so the cached item cannot
    // depend on that reference.
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(path);
    CacheItem(path);
    return true;
}

// Builds a path object that owns its path, always under the read-only form of `lock`, and fills it
// from the link. `result` is written only on success and then carries a reference the caller must
// release.
bool tkMakePathObject(const LcOaPathLink *link, const LcOcomLockRef &lock, IDispatch **result)
{
    const LcOcomLockRef &readOnly = lock.ReadOnlyLockRef();
    if (!link || !result || !readOnly.GetLock())
        return false;
    tkOaPath *w = tkOaPath::MakeOwned(readOnly);
    if (!w)
        return false;
    link->MakePath(w->GetKernel());
    *result = static_cast<ItkOaPath3 *>(w);
    return true;
}

HRESULT tkSelectionPathsColl::FillItems()
{
    LcOpSelection *s = Selection();
    if (!s)
        return E_FAIL;
    // Item i of the cache is path i of the selection. RemoveItem relies on this match when it
    // erases by position.
    for (int i = 0; i < s->GetNumPaths(); ++i)
        if (!CachePath(s->GetPath(i)))
            return E_FAIL;
    return S_OK;
}

HRESULT tkSelectionPathsColl::ClearItems()
{
    Live()->SelectNone();
    m_items.clear();
    return S_OK;
}

HRESULT tkSelectionPathsColl::RemoveItem(std::int32_t position)
{
    LcOpSelection *s = Live();
    // Another wrapper may have changed the selection since the cache was
    // made: the position is checked against the selection itself.
    if (position < 0 || position >= s->GetNumPaths())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    s->RemovePath(static_cast<int>(position));
    // The cache can be shorter than the selection. With 5 paths and 3 cached items, position 4
    // removes the fifth path and leaves the cache alone; position 1 is erased from both.
    if (static_cast<std::size_t>(position) < m_items.size())
        m_items.erase(m_items.begin() + position);
    return S_OK;
}

HRESULT tkSelectionPathsColl::AddItem(IUnknown *object)
{
    LcOpSelection *s = Live();
    IDispatch *dispatch = nullptr;
    if (!object || object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch)) != S_OK)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    // Adopted at once, so the reference from QueryInterface is released even when PathOf throws.
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(dispatch);
    const LcOaBasePath *path = PathOf(dispatch);
    // A path already selected, or one that stands for no link, adds
    // nothing; a new one is the selection's last path and the cache's.
    int before = s->GetNumPaths();
    s->AddPath(path->FindLink());
    if (s->GetNumPaths() == before)
        return S_OK;
    // The old count is the new path's index: with 3 paths before and 4 after, the added one is
    // GetPath(3).
    return CachePath(s->GetPath(before)) ? S_OK : E_FAIL;
}
