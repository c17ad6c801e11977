/*
 * Stores and reads the walker's on/off flags and camera mode. The flag properties share two
 * helpers that take the kernel's setter or getter as a member pointer; setters hold a scoped lock
 * and pass it to WriteKernel, getters go through ReadKernel.
 */
#include "view/tkNvViewer.h"

HRESULT tkNvViewer::PutFlag(void (LcNvViewer::*set)(int), VARIANT_BOOL value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        (WriteKernel(write)->*set)(value == VARIANT_TRUE ? 1 : 0);
        return S_OK;
    });
}

HRESULT tkNvViewer::GetFlag(int (LcNvViewer::*is)() const, VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = (ReadKernel()->*is)() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkNvViewer::put_CameraMode(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetCameraMode(static_cast<LcNvViewer::CameraMode>(value));
        return S_OK;
    });
}

HRESULT tkNvViewer::get_CameraMode(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(ReadKernel()->GetCameraMode());
        return S_OK;
    });
}
