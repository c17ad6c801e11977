/*
 * Carries a script's calls on a named view through to the kernel view. Setters take a scoped write
 * lock before WriteKernel yields the view, and hold it until the last change is made. The two
 * flags live in the extended kernel, reached through the wrapper's lock, not in this class.
 */
#include "view/tkOpView.h"

#include "kernelex/LcOpKernelEx.h"
#include "view/tkViewPart.h"

namespace
{
// The extended kernel behind a wrapper's lock (500 without one).
LcOpKernelEx *KernelOf(const LcOcomLockRef &lock)
{
    LcOpKernelEx *kernel = LcOpKernelEx::FromState(lock.GetState());
    if (!kernel)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return kernel;
}
} // namespace

tkOpView::~tkOpView()
{
    // Drops only the cache's own reference; a caller still holding the anonymous view keeps that
    // wrapper alive.
    ReleaseViewPart(m_anonview);
}

HRESULT tkOpView::put_anonview(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpView *view = WriteKernel(write);
        const LcOpAnonView *from = tkOpAnonView::Unwrap(value, true);
        if (!from)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Only these two: the rest of the view, its redlines and its
        // captured states stay.
        *view->EditViewPoint() = from->GetViewPoint();
        *view->EditClipPlanes() = from->GetClipPlanes();
        return S_OK;
    });
}

HRESULT tkOpView::get_anonview(IDispatch **result)
{
    // The anonymous view is the view's own base part, so its wrapper never owns it. With no view,
    // null goes down and E_FAIL comes back.
    LcOpView *view = GetKernel();
    return HandOutViewPart(m_anonview, view ? static_cast<LcOpAnonView *>(view) : nullptr, GetLockRef(),
                           result);
}

HRESULT tkOpView::PutFlag(bool hide, VARIANT_BOOL value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpView *view = WriteKernel(write);
        LcOpKernelEx *kernel = KernelOf(GetLockRef());
        int hasHide = 0, hasMaterial = 0;
        // Both flags are written together, so both are read first: setting hide on stored 0, 1
        // writes 1, 1 and keeps material.
        kernel->GetViewSavedAttributeStatus(view, hasHide, hasMaterial);
        (hide ? hasHide : hasMaterial) = value == VARIANT_TRUE ? 1 : 0;
        kernel->SetViewSavedAttributeStatus(view, hasHide, hasMaterial);
        return S_OK;
    });
}

HRESULT tkOpView::GetFlag(bool hide, VARIANT_BOOL *result)
{
    return Guard([&] {
        LcOpView *view = ReadKernel();
        LcOpKernelEx *kernel = KernelOf(GetLockRef());
        int hasHide = 0, hasMaterial = 0;
        kernel->GetViewSavedAttributeStatus(view, hasHide, hasMaterial);
        *result = (hide ? hasHide : hasMaterial) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}
