/*
 * Presents the attachment points of a URL definition as live views, each cached item being a
 * wrapper set on the address of a point inside the definition. Filling enters the collection in a
 * process-wide registry keyed by definition, through which DefGone empties the collections when
 * their definition goes. Since views hold addresses, whatever clears or moves the points has to
 * detach or re-attach the views as well.
 */
#include "collection/tkLPos3fColl.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "hyperlink/LcOaURLDef.h"

namespace
{
// The collections over each definition.
struct PointCollRegistry
{
    // Guards byDef; Forget does not take it, so its callers must already hold it.
    std::mutex lock;
    std::map<const LcOaURLDef *, std::vector<tkLPos3fColl *>> byDef;

    static PointCollRegistry &Get()
    {
        static PointCollRegistry r;
        return r;
    }
    void Forget(tkLPos3fColl *coll)
    {
        for (auto it = byDef.begin(); it != byDef.end();) {
            auto &list = it->second;
            list.erase(std::remove(list.begin(), list.end(), coll), list.end());
            // A definition left with no collections loses its entry; erase gives the next valid
            // iterator, so the walk can go on.
            it = list.empty() ? byDef.erase(it) : std::next(it);
        }
    }
};

LcLPos3f *PointAt(LcOaURLDef *def, int i)
{
    // The definition hands its points out read-only; the views edit them in
    // place as the owner's live values.
    return const_cast<LcLPos3f *>(&def->GetAttachmentPoint(i));
}
} // namespace

// Leaves the registry so that a later DefGone does not reach a destroyed collection.
tkLPos3fColl::~tkLPos3fColl()
{
    PointCollRegistry &r = PointCollRegistry::Get();
    std::lock_guard<std::mutex> hold(r.lock);
    r.Forget(this);
}

void tkLPos3fColl::DefGone(const LcOaURLDef *def)
{
    std::vector<tkLPos3fColl *> colls;
    {
        PointCollRegistry &r = PointCollRegistry::Get();
        std::lock_guard<std::mutex> hold(r.lock);
        auto it = r.byDef.find(def);
        if (it == r.byDef.end())
            return;
        // The list is copied out and its entry erased under the mutex, but the collections are
        // emptied after it is released, so no cached wrapper is let go while it is held.
        colls = it->second;
        r.byDef.erase(it);
    }
    for (tkLPos3fColl *c : colls) {
        c->m_container = nullptr;
        c->m_items.clear();
    }
}

LcAuPtr<IDispatch> tkLPos3fColl::MakeView(int i) const
{
    tkLPos3f *w = nullptr;
    if (tkLPos3f::CreateInstance(&w) != S_OK)
        return {};
    w->Attach(PointAt(Def(), i), m_lock, false);
    // Takes over the reference CreateInstance gave; CacheItem later adds the cache's own.
    return LcAuPtr<IDispatch>::Adopt(static_cast<ItkLPos3f *>(w));
}

HRESULT tkLPos3fColl::FillItems()
{
    if (!Def())
        return E_FAIL;
    {
        PointCollRegistry &r = PointCollRegistry::Get();
        std::lock_guard<std::mutex> hold(r.lock);
        // Attaching again may name the same or another definition, so the old entry goes first and
        // the collection is listed once, under the current one.
        r.Forget(this);
        r.byDef[Def()].push_back(this);
    }
    for (int i = 0; i < Def()->GetNumAttachmentPoints(); ++i) {
        LcAuPtr<IDispatch> view = MakeView(i);
        if (!view)
            return E_FAIL;
        CacheItem(view.Get());
    }
    return S_OK;
}

HRESULT tkLPos3fColl::ClearItems()
{
    if (!Def())
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    // The points go with their storage: every view of them is detached
    // first, so none is left on freed memory.
    for (int i = 0; i < Def()->GetNumAttachmentPoints(); ++i)
        tkWrapperCore::DetachAll(PointAt(Def(), i), nullptr);
    Def()->ClearAttachmentPoints();
    m_items.clear();
    return S_OK;
}

HRESULT tkLPos3fColl::AddItem(IUnknown *object)
{
    if (!Def())
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    IDispatch *dispatch = nullptr;
    if (!object || object->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch)) != S_OK)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(dispatch);
    // Copied by value before the add, as the object may itself be a view of a point whose storage
    // the add moves.
    const LcLPos3f point = *tkLPos3f::Unwrap(dispatch, true);

    // Adding may move the points: the views of the old places follow them,
    // and any other wrapper of an old place is detached.
    int count = Def()->GetNumAttachmentPoints();
    // Old addresses by index. If adding to 3 points moves the storage, entries 0 to 2 differ from
    // the new addresses and each view is carried over; if nothing moved, the loop below changes
    // nothing.
    std::vector<LcLPos3f *> before;
    for (int i = 0; i < count; ++i)
        before.push_back(PointAt(Def(), i));
    Def()->AddAttachmentPoint(point);
    for (int i = 0; i < count; ++i) {
        LcLPos3f *now = PointAt(Def(), i);
        if (now == before[static_cast<std::size_t>(i)])
            continue;
        if (static_cast<std::size_t>(i) < m_items.size() &&
            m_items[static_cast<std::size_t>(i)].vt == VT_DISPATCH) {
            auto *view = dynamic_cast<tkLPos3f *>(m_items[static_cast<std::size_t>(i)].pdispVal);
            // Only a view still on the old address is moved, and it keeps the lock it already had.
            if (view && view->GetKernel() == before[static_cast<std::size_t>(i)]) {
                LcOcomLockRef lock(view->GetLockRef());
                view->Attach(now, lock, false);
            }
        }
        // Comes after the re-attach, so the collection's own view has already left the old address
        // and stays attached.
        tkWrapperCore::DetachAll(before[static_cast<std::size_t>(i)], nullptr);
    }

    // The new point is at index count only if exactly one was added.
    if (Def()->GetNumAttachmentPoints() != count + 1)
        return E_FAIL;
    LcAuPtr<IDispatch> view = MakeView(count);
    if (!view)
        return E_FAIL;
    CacheItem(view.Get());
    return S_OK;
}
