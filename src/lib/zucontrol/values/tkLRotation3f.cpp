/*
 * Wraps a kernel rotation, taking an axis and angle in and giving them back separately. While the
 * library loads, it also hands its unwrap function to the transform class, which thereby accepts
 * rotations without including this class.
 */
#include "values/tkLRotation3f.h"

#include "convert/LcOcomFinite.h"
#include "values/tkLTransform3f.h"
#include "values/tkLVec3f.h"

namespace
{
// Registered as the library loads, so that scripts can hand rotations to
// transforms without any set-up of their host.
const bool g_registered = [] {
    tkLRotation3f::RegisterUnwrap();
    return true;
}();
} // namespace

// Calling this again stores the same function pointer, so repeats are harmless.
void tkLRotation3f::RegisterUnwrap()
{
    (void)g_registered;
    tkLTransform3f::SetRotationUnwrap(&tkLRotation3f::Unwrap);
}

HRESULT tkLRotation3f::CreateStandalone(const LcOcomLockRef &permanent, tkLRotation3f **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The four numbers are the quaternion's x, y, z and w; w = 1 with a zero vector part means no
    // turn. The value must be deleted here if no wrapper can be made to own it.
    LcLRotation3f *value = new (std::nothrow) LcLRotation3f(0.0, 0.0, 0.0, 1.0);
    if (!value)
        return E_OUTOFMEMORY;
    HRESULT hr = CreateInstance(out);
    if (hr != S_OK) {
        delete value;
        return hr;
    }
    (*out)->Attach(value, permanent, true);
    return S_OK;
}

HRESULT tkLRotation3f::SetValue(IDispatch *axis, double angle)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcLRotation3f *r = WriteKernel(write);
        // A missing axis is no unit vector either.
        const LcLUnitVec3f *a = tkLUnitVec3f::Unwrap(axis, true);
        if (!a)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Both checks precede the store, so a refused axis or angle leaves the rotation unchanged.
        LcOcomCheckFinite3(*a);
        LcOcomCheckFinite(angle);
        r->SetValue(*a, angle);
        return S_OK;
    });
}

HRESULT tkLRotation3f::get_angle(double *result)
{
    return Guard([&] {
        // GetValue returns the angle and also writes an axis, which is not needed here.
        LcLUnitVec3f axis;
        *result = ReadKernel()->GetValue(&axis);
        return S_OK;
    });
}

HRESULT tkLRotation3f::GetAxis(IDispatch **result)
{
    return Guard([&] {
        const LcLRotation3f *r = ReadKernel();
        *result = nullptr;
        LcLUnitVec3f *axis = new (std::nothrow) LcLUnitVec3f();
        tkLUnitVec3f *w = nullptr;
        // If the allocation failed, no wrapper is created, and deleting the null pointer does
        // nothing.
        if (!axis || tkLUnitVec3f::CreateInstance(&w) != S_OK) {
            delete axis;
            return E_FAIL;
        }
        r->GetValue(axis);
        // From here the wrapper owns the axis, a copy that does not follow later changes of the
        // rotation.
        w->Attach(axis, GetLockRef().PermanentLockRef(), true);
        *result = static_cast<ItkLUnitVec3f *>(w);
        return S_OK;
    });
}
