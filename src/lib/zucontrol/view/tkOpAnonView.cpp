/*
 * Hands out a view's viewpoint and section planes and cuts them loose before the view is freed.
 * The viewpoint wrapper is cached in m_viewpoint, while each ClippingPlanes call builds a
 * collection that also watches the plane set. DetachParts detaches the viewpoint's wrappers, tells
 * the watching collections that the set is going, then detaches the single planes. It still reads
 * the view, so DeleteOwned runs it before the delete.
 */
#include "view/tkOpAnonView.h"

#include "convert/LcOcomFinite.h"
#include "light/tkClippingPlaneColl.h"
#include "view/tkContainerWatch.h"
#include "view/tkViewPart.h"

namespace
{
// The planes of a view, as the lights' collection lists them, letting go of
// them when the view goes.
class tkViewPlanesColl : public tkClippingPlaneColl, public tkContainerWatch
{
public:
    HRESULT Bind(LcOaClipPlaneSet *set, const LcOcomLockRef &lock)
    {
        // Watches before filling, so a collection whose fill fails is still told when the set
        // goes.
        Watch(set);
        return Attach(set, lock);
    }

protected:
    void ContainerGone() override
    {
        // A copy, so that Attach is not handed a reference to the very member it may overwrite.
        LcOcomLockRef keep(m_lock);
        Attach(nullptr, keep);
    }
};
} // namespace

LcOpAnonView *tkOpAnonView::NewView()
{
    // The view's own allocator answers null when it has no memory.
    return new LcOpAnonView;
}

void tkOpAnonView::DetachParts(LcOpAnonView *view)
{
    if (!view)
        return;
    tkNvViewPoint::DetachParts(view->EditViewPoint());
    DetachAll(view->EditViewPoint(), nullptr);
    LcOaClipPlaneSet *planes = view->EditClipPlanes();
    tkContainerWatch::Gone(planes);
    // Bounded by kMaxPlanes as well as by Size, so a larger count cannot lead past the last plane.
    for (int i = 0; i < planes->Size() && i < LcOaClipPlaneSet::kMaxPlanes; ++i)
        tkOaClipPlane::DetachRecord(planes->Edit(i));
}

LcAuPtr<IDispatch> tkOpAnonView::MakePlanes(LcOpAnonView *view, const LcOcomLockRef &lock, HRESULT *fill)
{
    auto *planes = new (std::nothrow) tkViewPlanesColl;
    if (!planes)
        return {};
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkClippingPlaneColl2 *>(planes));
    // A failed fill does not drop the collection: it is returned all the same, with the code in
    // fill.
    HRESULT hr = planes->Bind(view->EditClipPlanes(), lock);
    if (fill)
        *fill = hr;
    return held;
}

void tkOpAnonView::DeleteOwned(LcOpAnonView *view)
{
    DetachParts(view);
    delete view;
}

tkOpAnonView::~tkOpAnonView()
{
    ReleaseViewPart(m_viewpoint);
}

HRESULT tkOpAnonView::put_ViewPoint(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpAnonView *view = WriteKernel(write);
        const LcNvViewPoint *vp = tkNvViewPoint::Unwrap(value, true);
        if (!vp)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Checked before the assignment, so a viewpoint with a non-finite number leaves the view
        // as it was.
        LcOcomCheckFinite(*vp);
        // Exactly the parts present in the argument, with its values.
        *view->EditViewPoint() = *vp;
        return S_OK;
    });
}

HRESULT tkOpAnonView::get_ViewPoint(IDispatch **result)
{
    LcOpAnonView *view = GetKernel();
    return HandOutViewPart(m_viewpoint, view ? view->EditViewPoint() : nullptr, GetLockRef(), result);
}

HRESULT tkOpAnonView::ClippingPlanes(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        LcOpAnonView *view = ReadKernel();
        *result = nullptr;
        HRESULT fill = S_OK;
        LcAuPtr<IDispatch> planes = MakePlanes(view, GetLockRef(), &fill);
        if (!planes)
            return E_OUTOFMEMORY;
        *result = planes.Detach();
        return fill;
    });
}

HRESULT tkOpAnonView::Copy(VARIANT *result)
{
    return Guard([&] {
        const LcOpAnonView *view = ReadKernel();
        VariantInit(result);
        LcOpAnonView *copy = new LcOpAnonView(*view);
        tkOpAnonView *wrapper = nullptr;
        if (!copy || CreateInstance(&wrapper) != S_OK) {
            // Nothing owns the copy until Attach, so it is freed by hand; deleting null does
            // nothing.
            delete copy;
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        wrapper->Attach(copy, GetLockRef().PermanentLockRef(), true);
        result->vt = VT_UNKNOWN;
        result->punkVal = static_cast<ItkOpAnonView *>(wrapper);
        return S_OK;
    });
}
