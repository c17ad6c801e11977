#include "view/tkOpAnonView.h"

#include "light/tkClippingPlaneColl.h"
#include "view/tkViewPart.h"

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
    for (int i = 0; i < planes->Size() && i < LcOaClipPlaneSet::kMaxPlanes; ++i)
        tkOaClipPlane::DetachRecord(planes->Edit(i));
}

void tkOpAnonView::DeleteOwned(LcOpAnonView *view)
{
    DetachParts(view);
    delete view;
}

tkOpAnonView::~tkOpAnonView()
{
    if (GetOwn() && GetKernel())
        ReleasePlanes();
    m_planes.clear();
    ReleaseViewPart(m_viewpoint);
}

void tkOpAnonView::ReleasePlanes()
{
    for (LcAuPtr<IDispatch> &held : m_planes) {
        auto *planes = static_cast<tkClippingPlaneColl *>(static_cast<ItkClippingPlaneColl2 *>(held.Get()));
        LcOcomLockRef lock(planes->GetLockRef());
        planes->Attach(nullptr, lock);
    }
    m_planes.clear();
}

bool tkOpAnonView::Attach(LcOpAnonView *view, const LcOcomLockRef &lock, bool own)
{
    if (GetOwn() && GetKernel() && GetKernel() != view)
        ReleasePlanes();
    return tkWrapper::Attach(view, lock, own);
}

void tkOpAnonView::PreAttach(LcOpAnonView *view)
{
    if (GetOwn() && GetKernel() && GetKernel() != view)
        ReleasePlanes();
}

HRESULT tkOpAnonView::tkInvalidate()
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        if (GetOwn() && GetKernel())
            ReleasePlanes();
        return tkWrapper::tkInvalidate();
    });
}

HRESULT tkOpAnonView::put_ViewPoint(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpAnonView *view = WriteKernel(write);
        const LcNvViewPoint *vp = tkNvViewPoint::Unwrap(value, true);
        if (!vp)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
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
        LcAuPtr<IDispatch> planes = tkClippingPlaneColl::Make(view->EditClipPlanes(), GetLockRef(), &fill);
        if (!planes)
            return E_OUTOFMEMORY;
        if (GetOwn()) {
            // Collections only this view still holds are let go first, so
            // that asking again and again does not pile them up.
            std::erase_if(m_planes, [](const LcAuPtr<IDispatch> &held) {
                held->AddRef();
                return held->Release() == 1;
            });
            m_planes.push_back(planes);
        }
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
            delete copy;
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        wrapper->Attach(copy, GetLockRef().PermanentLockRef(), true);
        result->vt = VT_UNKNOWN;
        result->punkVal = static_cast<ItkOpAnonView *>(wrapper);
        return S_OK;
    });
}
