/*
 * Writes and reads an animation's looping flag and smoothing value, the setters under a scoped
 * lock; what it shares with folders comes from the tkGroupViewImpl template.
 */
#include "view/tkOpGroupView.h"

HRESULT tkOpAnimView::put_Looped(VARIANT_BOOL value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetLoop(value == VARIANT_TRUE ? 1 : 0);
        return S_OK;
    });
}

HRESULT tkOpAnimView::get_Looped(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = ReadKernel()->GetLoop() == 1 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpAnimView::put_Smoothing(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // Negative values survive the round trip: -1 is passed on as 4294967295, and get_Smoothing
        // casts that back to -1.
        WriteKernel(write)->SetSmoothing(static_cast<unsigned>(value));
        return S_OK;
    });
}

HRESULT tkOpAnimView::get_Smoothing(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(ReadKernel()->GetSmoothing());
        return S_OK;
    });
}
