/*
 * Presents a clip-plane set to automation callers, with m_items caching one wrapper per plane in
 * the set's order. Readers reach the set through ReadSet; setting members start a scoped write
 * lock and hand it to WriteSet, so the lock is tested before the set is touched. Creating,
 * removing and clearing planes end in Refill, which rebuilds the cache. Wrappers of a plane about
 * to be freed are detached before the set changes, while the plane's address can still be asked
 * for.
 */
#include "light/tkClippingPlaneColl.h"

#include "values/tkLBox3f.h"

LcAuPtr<IDispatch> tkClippingPlaneColl::Make(LcOaClipPlaneSet *set, const LcOcomLockRef &lock, HRESULT *fill)
{
    tkClippingPlaneColl *c = nullptr;
    if (CreateInstance(&c) != S_OK)
        return {};
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(c));
    HRESULT hr = c->Attach(set, lock);
    // A failed fill does not fail Make: the collection is returned all the same, and the caller
    // learns of the failure only by passing `fill`.
    if (fill)
        *fill = hr;
    return held;
}

void *tkClippingPlaneColl::QueryOtherInterface(REFIID iid)
{
    // The caller will use this pointer as an ItkClippingPlaneColl, so ItkClippingPlaneColl2 has to
    // keep that interface's members first and in the same order.
    if (iid == IID_ItkClippingPlaneColl)
        return static_cast<ItkClippingPlaneColl2 *>(this);
    return tkCollImpl::QueryOtherInterface(iid);
}

LcOaClipPlaneSet *tkClippingPlaneColl::ReadSet() const
{
    m_lock.Check(LcOcomLock::eCHECK_READ);
    if (!Set())
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return Set();
}

LcOaClipPlaneSet *tkClippingPlaneColl::WriteSet(const LcOcomScopedLockRef &write) const
{
    // The check is made on the caller's scoped lock, which stays in force until the caller's scope
    // ends, after the set has been changed.
    write.Check(LcOcomLock::eCHECK_WRITE);
    if (!Set())
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return Set();
}

int tkClippingPlaneColl::Position(std::int32_t ndx)
{
    // Index 1 gives position 0 and index 6 gives 5, while 0 and 7 are refused. Callers convert
    // before Edit, because Edit would make a missing plane.
    if (ndx < 1 || ndx > LcOaClipPlaneSet::kMaxPlanes)
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    return ndx - 1;
}

HRESULT tkClippingPlaneColl::Refill()
{
    // FillItems only appends, so without this each surviving plane would be listed twice.
    m_items.clear();
    return FillItems();
}

HRESULT tkClippingPlaneColl::FillItems()
{
    if (!Set())
        return E_FAIL;
    for (int i = 0; i < Set()->Size(); ++i) {
        // The set hands out only the planes it can list.
        LcOaClipPlane *plane = i < LcOaClipPlaneSet::kMaxPlanes ? Set()->Edit(i) : nullptr;
        // Planes cached before a failure stay in m_items; the fill is not rolled back.
        if (!plane)
            return E_FAIL;
        tkOaClipPlane *w = nullptr;
        if (tkOaClipPlane::CreateInstance(&w) != S_OK)
            return E_FAIL;
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(w));
        // The wrapper only views the plane, which stays the set's (false), and shares the
        // collection's lock.
        w->Attach(plane, m_lock, false);
        CacheItem(held.Get());
    }
    return S_OK;
}

HRESULT tkClippingPlaneColl::ClearItems()
{
    if (!Set())
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    // Every plane but the first goes with the reset.
    for (int i = 1; i < Set()->Size(); ++i)
        tkOaClipPlane::DetachRecord(Set()->Edit(i));
    Set()->Clear();
    Refill();
    return S_OK;
}

HRESULT tkClippingPlaneColl::RemoveItem(std::int32_t i)
{
    // The member's write lock is held already and is not taken again: the
    // kernel lock stays held until the member ends. A set changed behind
    // the collection's back may have fewer planes than the cache lists.
    LcOaClipPlaneSet *set = Set();
    if (!set)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    if (i >= set->Size())
        throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
    // Erasing the first plane moves the second into its place and frees
    // the second's record; erasing another frees that one.
    if (i == 0) {
        // Of planes A, B and C, erasing A leaves B's values in A's record. A wrapper held for A
        // stays attached and now shows B, while wrappers of B's old record are cut off here.
        if (set->Size() > 1)
            tkOaClipPlane::DetachRecord(set->Edit(1));
    } else {
        tkOaClipPlane::DetachRecord(set->Edit(i));
    }
    set->Erase(i);
    // Dropping entry i alone would not do for i == 0, where the detached wrapper is the second
    // entry; a refill wraps the records that remain.
    Refill();
    return S_OK;
}

HRESULT tkClippingPlaneColl::CreatePlane(std::int32_t ndx)
{
    return Guard([&] {
        LcOcomScopedLockRef write(m_lock);
        LcOaClipPlaneSet *set = WriteSet(write);
        if (!set->Edit(Position(ndx)))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        Refill();
        return S_OK;
    });
}

HRESULT tkClippingPlaneColl::put_CurrentPlane(std::int32_t ndx)
{
    return Guard([&] {
        LcOcomScopedLockRef write(m_lock);
        LcOaClipPlaneSet *set = WriteSet(write);
        int position = Position(ndx);
        // The plane is made first, so the current position never names a
        // plane the set could not make.
        if (!set->Edit(position))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        set->SetCurrentPlanePos(position);
        return S_OK;
    });
}

HRESULT tkClippingPlaneColl::get_CurrentPlane(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadSet()->GetCurrentPlanePos() + 1;
        return S_OK;
    });
}

HRESULT tkClippingPlaneColl::put_Linked(VARIANT_BOOL value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(m_lock);
        // Only VARIANT_TRUE, which is -1, counts as true; any other value, 1 included, stores 0.
        WriteSet(write)->SetLinked(value == VARIANT_TRUE ? 1 : 0);
        return S_OK;
    });
}

HRESULT tkClippingPlaneColl::get_Linked(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = ReadSet()->IsLinked() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkClippingPlaneColl::SetRange(IDispatch *range)
{
    return Guard([&] {
        LcOcomScopedLockRef write(m_lock);
        LcOaClipPlaneSet *set = WriteSet(write);
        const LcLBox3f *box = tkLBox3f::Unwrap(range, true);
        if (!box)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        set->SetRange(LcLBox3f(box->GetMin(), box->GetMax()));
        return S_OK;
    });
}

HRESULT tkClippingPlaneColl::GetRange(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        const LcOaClipPlaneSet *set = ReadSet();
        if (!result)
            return E_POINTER;
        // The caller gets a copy, so editing it leaves the set's range alone until it is passed
        // back to SetRange.
        const LcLBox3f &range = set->GetRange();
        auto *copy = new (std::nothrow) LcLBox3f(range.GetMin(), range.GetMax());
        tkLBox3f *w = nullptr;
        const LcOcomLockRef &writable = m_lock.WritableLockRef();
        // CreateInstance is tried last, so a failure leaves no wrapper to release, only the copy,
        // which nobody owns until Attach is given true.
        if (!copy || !writable.GetLock() || tkLBox3f::CreateInstance(&w) != S_OK) {
            delete copy;
            return E_FAIL;
        }
        w->Attach(copy, writable, true);
        *result = static_cast<IDispatch *>(w);
        return S_OK;
    });
}
