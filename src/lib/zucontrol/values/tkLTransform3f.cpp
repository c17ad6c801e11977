/*
 * Reads and sets a kernel transform for scripts. Setters go through Write, which takes the lock
 * and fetches the kernel before running the given change; arguments are unwrapped and checked
 * inside that change, ahead of the kernel call, so a refused argument leaves the transform as it
 * was. Rotations are unwrapped through a registered function pointer, which keeps this code free
 * of the rotation wrapper class.
 */
#include "values/tkLTransform3f.h"

#include <atomic>

#include "convert/LcOcomValueConvert.h"
#include "convert/LcOcomFinite.h"
#include "matrix/LcLMatrix4f.h"
#include "vector/LcLVec.h"

namespace
{
// Constant-initialised, so it is ready before any load-time code in another source file runs, and
// no later initialisation can reset a pointer already registered. Being atomic, it may be read
// while another thread stores it.
std::atomic<tkLTransform3f::RotationUnwrap> g_rotation_unwrap{nullptr};

// Returns the argument's own vector, not a copy, so callers use it at once and do not keep it.
// Null is never returned: a failed unwrap throws.
LcLVec3f *UnwrapVector(IDispatch *object)
{
    LcLVec3f *v = tkLVec3f::Unwrap(object, true);
    if (!v)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    LcOcomCheckFinite3(*v);
    return v;
}
} // namespace

void tkLTransform3f::SetRotationUnwrap(RotationUnwrap unwrap)
{
    g_rotation_unwrap.store(unwrap);
}

// An unregistered unwrap and an argument that is no rotation end in the same error. The pointer is
// loaded once, so the test and the call use the same function.
LcLRotation3f *tkLTransform3f::UnwrapRotation(IDispatch *rot)
{
    RotationUnwrap unwrap = g_rotation_unwrap.load();
    LcLRotation3f *r = unwrap ? unwrap(rot, true) : nullptr;
    if (!r)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    LcOcomCheckFinite(*r);
    return r;
}

HRESULT tkLTransform3f::get_Matrix(VARIANT *result)
{
    return Guard([&] {
        // Works on a local copy of the matrix, whose first element's address stands for all
        // sixteen values.
        LcLMatrix4f m = ReadKernel()->GetMatrix();
        if (!MatrixToVariant(&m.GetValue()[0][0], result))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkLTransform3f::SetMatrix(VARIANT Matrix)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcLTransform3f *t = WriteKernel(write);
        // The variant is converted and checked in a local matrix, so a malformed or non-finite one
        // never reaches the transform.
        LcLMatrix4f m;
        if (!VariantToMatrix(&Matrix, &m))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        LcOcomCheckFinite(m);
        t->SetValue(m);
        // Evaluate works on the matrix just stored, so it has to follow SetValue.
        t->Evaluate(LcLVec::GetResop());
        return S_OK;
    });
}

HRESULT tkLTransform3f::Equals(IDispatch *tran, VARIANT_BOOL *result)
{
    return Guard([&] {
        const LcLTransform3f *t = ReadKernel();
        const LcLTransform3f *other = Unwrap(tran, true);
        if (!other)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // The same transform object, not an equal value.
        *result = other == t ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// The shared body of the seven yes-or-no properties: each passes the kernel member function to
// call, so the read guard and the VARIANT_BOOL conversion are written once.
HRESULT tkLTransform3f::Predicate(bool (LcLTransform3f::*test)() const, VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = (ReadKernel()->*test)() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkLTransform3f::GetLinear(VARIANT *)
{
    return Guard([&]() -> HRESULT {
        ReadKernel();
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkLTransform3f::GetTranslation(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        const LcLTransform3f *t = ReadKernel();
        LcLVec3f *value = new (std::nothrow) LcLVec3f(t->GetTranslation());
        tkLVec3f *wrapper = nullptr;
        // A wrapper is only attempted once the vector exists. On either failure the delete covers
        // both cases, as deleting null does nothing.
        if (!value || tkLVec3f::CreateInstance(&wrapper) != S_OK) {
            delete value;
            return E_FAIL;
        }
        // The caller gets an independent copy, owned by its wrapper under the permanent lock;
        // editing it does not move the transform.
        wrapper->Attach(value, GetLockRef().PermanentLockRef(), true);
        *result = static_cast<IDispatch *>(wrapper);
        return S_OK;
    });
}

HRESULT tkLTransform3f::MakeRotation(IDispatch *rot)
{
    return Write([&](LcLTransform3f &t) { t.MakeRotation(*UnwrapRotation(rot)); });
}

HRESULT tkLTransform3f::MakeScale(IDispatch *scale)
{
    return Write([&](LcLTransform3f &t) { t.MakeScale(*UnwrapVector(scale)); });
}

HRESULT tkLTransform3f::MakeUniformScale(double scale)
{
    return Write([&](LcLTransform3f &t) {
        // The test runs inside the change, so a NaN or infinite factor is reported through Guard
        // like the other errors.
        LcOcomCheckFinite(scale);
        t.MakeUniformScale(scale);
    });
}

HRESULT tkLTransform3f::MakeTranslation(IDispatch *trans)
{
    return Write([&](LcLTransform3f &t) { t.MakeTranslation(*UnwrapVector(trans)); });
}

HRESULT tkLTransform3f::MakeTransRot(IDispatch *rot, IDispatch *trans)
{
    return Write([&](LcLTransform3f &t) {
        // A separate statement fixes the order: the translation is checked first, so its error is
        // the one reported when both arguments are bad. Both are checked before SetValue runs.
        const LcLVec3f &v = *UnwrapVector(trans);
        t.SetValue(*UnwrapRotation(rot), v);
    });
}

HRESULT tkLTransform3f::MakeLinear(VARIANT)
{
    return Write([&](LcLTransform3f &) { throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0); });
}

HRESULT tkLTransform3f::MakeIdentity()
{
    // With no argument to refuse, only the lock or the kernel access can fail.
    return Write([&](LcLTransform3f &t) { t.MakeIdentity(); });
}
