// The state object's member that renders a view into a picture.
#include "picture/tkPicture.h"
#include "state/tkOpState.h"
#include "view/tkOpAnonView.h"

namespace
{
// A given optional argument as a 32-bit integer; `fallback` when it was
// left out or does not convert.
std::int32_t OptionalInt(const VARIANT &v, std::int32_t fallback)
{
    if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND)
        return fallback;
    LcAuVariant converted;
    if (VariantChangeType(&converted, &v, 0, VT_I4) != S_OK)
        return fallback;
    return converted.lVal;
}
} // namespace

HRESULT tkOpState::CreatePicture(IDispatch *anonview, VARIANT ovNumPasses, VARIANT ovWidth, VARIANT ovHeight,
                                 VARIANT, VARIANT *result)
{
    return Read([&]() -> HRESULT {
        VariantInit(result);
        const LcOpAnonView *view = tkOpAnonView::Unwrap(anonview, true);
        if (!view)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Copied: drawing must not depend on a live view changing under it.
        const LcOpAnonView copy(*view);
        RenderViewPicture(GetKernelEx(), OptionalInt(ovNumPasses, 1), OptionalInt(ovWidth, 0),
                          OptionalInt(ovHeight, 0), copy, result);
        return S_OK;
    });
}
