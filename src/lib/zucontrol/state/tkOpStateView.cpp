// The state object's view, override and editing members that need no review
// object of their own: undo steps, zooming and viewing all, interactive
// mode, and the reset-all overrides (which pass no selection, meaning every
// item).
#include <cmath>

#include "kernelex/LcOpKernelEx.h"
#include "navigation/LcNvNavBase.h"
#include "driver/LcNvNavigator.h"
#include "state/tkOpState.h"
#include "values/tkLBox3f.h"
#include "viewer/LcOaViewer.h"

namespace
{

// The state's viewer; 500 when it has none.
LcOaViewer *ViewerOf(LcOpState *state)
{
    // GetViewer hands out a const viewer, but StartInteractive, EndInteractive and the navigation
    // lookup go through this pointer as non-const, so the const is dropped here once for all
    // callers.
    auto *viewer = const_cast<LcOaViewer *>(state->GetViewer());
    if (!viewer)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return viewer;
}

// The navigation of the state's viewer; 500 when there is none.
LcNvNavBase *NavigationOf(LcOpState *state)
{
    // Goes through ViewerOf, so a state without a viewer throws there and never reaches a null
    // dereference; a viewer without a navigator ends in the same error.
    LcNvNavBase *navigation = ViewerOf(state)->GetNavigator();
    if (!navigation)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return navigation;
}

} // namespace

HRESULT tkOpState::BeginEdit(BSTR name)
{
    return Write([&] {
        // SysStringLen answers 0 for a null BSTR as well as for an empty one, so both open the
        // edit with a null name instead of an empty string.
        if (SysStringLen(name) == 0) {
            GetState()->BeginEdit(nullptr);
        } else {
            // The narrowed text is kept in a local so that the pointer from c_str() stays valid
            // until BeginEdit returns.
            const std::string narrow = LcAuNarrowBstr(name);
            GetState()->BeginEdit(narrow.c_str());
        }
        return S_OK;
    });
}

HRESULT tkOpState::EndEdit()
{
    return Write([&] {
        GetState()->EndEdit();
        return S_OK;
    });
}

HRESULT tkOpState::SavedView2NdxArray(IDispatch *, VARIANT *result)
{
    // The return type is spelled out because the body only throws; deduction would make the lambda
    // return void instead of HRESULT.
    return Read([&]() -> HRESULT {
        // Set before the throw, so the caller gets an empty VARIANT it can clear even though the
        // call fails.
        VariantInit(result);
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOpState::NdxArray2Node(VARIANT, IDispatch **result)
{
    return Read([&]() -> HRESULT {
        *result = nullptr;
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOpState::Node2NdxArray(IDispatch *, VARIANT *result)
{
    return Read([&]() -> HRESULT {
        VariantInit(result);
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOpState::ZoomInCurViewOnCurSel()
{
    return Write([&] {
        LcOpKernelEx *kernel = GetKernelEx();
        kernel->ZoomInCurViewOnSel(kernel->GetSelection());
        return S_OK;
    });
}

HRESULT tkOpState::OverrideResetAll()
{
    return Write([&] {
        GetKernelEx()->OverrideMaterialReset(nullptr);
        return S_OK;
    });
}

HRESULT tkOpState::HiddenItemsResetAll()
{
    return Write([&] {
        GetKernelEx()->HiddenItemsResetAll();
        return S_OK;
    });
}

HRESULT tkOpState::RequiredItemsResetAll()
{
    return Write([&] {
        GetKernelEx()->RequiredItemsResetAll();
        return S_OK;
    });
}

HRESULT tkOpState::OverrideTransformResetAll()
{
    return Write([&] {
        GetKernelEx()->OverrideTransformResetAll();
        return S_OK;
    });
}

HRESULT tkOpState::OverrideURLResetAll()
{
    return Write([&] {
        GetKernelEx()->OverrideHyperlinksReset(nullptr);
        return S_OK;
    });
}

HRESULT tkOpState::ViewAll()
{
    return Read([&] {
        NavigationOf(GetState())->ViewAll();
        return S_OK;
    });
}

HRESULT tkOpState::StopMovement()
{
    return Read([&] {
        NavigationOf(GetState())->KillAnimation();
        return S_OK;
    });
}

HRESULT tkOpState::ZoomInCurViewOnBoundingBox(IDispatch *box, double factor)
{
    return Write([&] {
        // Box and factor are both checked before the kernel is called, so a refused call leaves
        // the view as it was. Only NaN and the infinities are refused as factors; zero and
        // negative values are passed on.
        const LcLBox3f *bounds = tkLBox3f::Unwrap(box, true);
        if (!bounds)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // A factor that is no number would put the camera nowhere.
        if (!std::isfinite(factor))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        GetKernelEx()->ZoomInCurViewOnBoundingBox(*bounds, factor);
        return S_OK;
    });
}

HRESULT tkOpState::StartInteractive()
{
    return Write([&] {
        // The viewer is looked up inside the lambda, so the throw for a missing one happens within
        // Write and not outside it.
        ViewerOf(GetState())->StartInteractive();
        return S_OK;
    });
}

HRESULT tkOpState::EndInteractive()
{
    return Write([&] {
        ViewerOf(GetState())->EndInteractive();
        return S_OK;
    });
}
