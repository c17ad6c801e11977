/*
 * Lets scripts read and change a kernel box and a kernel plane through wrappers. Changes take a
 * scoped write lock and then fetch the kernel object through it, while plain reads use ReadKernel.
 * Box corners are views into the box's own memory, so their lifetime is tied to the box by
 * detaching and by the corner cache; a plane's normal is copied out instead.
 */
#include "values/tkLBox3f.h"

#include <cmath>

// The corners are members of the box, so a position wrapper still bound to one would point into
// freed memory after the delete.
void tkLBox3f::DeleteOwned(LcLBox3f *box)
{
    DetachAll(&box->EditMin(), nullptr);
    DetachAll(&box->EditMax(), nullptr);
    delete box;
}

// Drops the cache's own reference to each corner; a script that still holds a corner keeps its
// wrapper alive.
tkLBox3f::~tkLBox3f()
{
    for (int i = 1; i >= 0; --i) {
        if (m_corner[i])
            static_cast<IDispatch *>(m_corner[i])->Release();
    }
}

HRESULT tkLBox3f::PutCorner(int which, IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcLBox3f *box = WriteKernel(write);
        LcLPos3f *pos = tkLPos3f::Unwrap(value, true);
        if (!pos)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // The value is copied, so later changes to the argument do not reach the box. A refused
        // argument throws before this point and leaves the corner as it was.
        Corner(box, which) = *pos;
        return S_OK;
    });
}

// Any exception becomes E_FAIL here, since this method does not run inside Guard.
HRESULT tkLBox3f::GetCorner(int which, IDispatch **result)
{
    try {
        LcLBox3f *box = GetKernel();
        tkLPos3f *cached = m_corner[which];
        bool reuse = false;
        if (cached && box) {
            // The cached position still answers for this corner while its
            // lock lets its handle be read and it is bound to the corner.
            LcOcomLock *lock = cached->GetLockRef().GetLock();
            reuse = lock && lock->IsValid() && cached->GetKernel() == &Corner(box, which);
        }
        if (!reuse) {
            if (!box)
                return E_FAIL;
            tkLPos3f *fresh = nullptr;
            if (tkLPos3f::CreateInstance(&fresh) != S_OK)
                return E_FAIL;
            // The view is attached as not owned and under the box's own lock, because its memory
            // belongs to the box.
            fresh->Attach(&Corner(box, which), GetLockRef(), false);
            // The old position is released only once its replacement is attached, so a failed
            // creation leaves the cache usable.
            if (cached)
                static_cast<IDispatch *>(cached)->Release();
            m_corner[which] = fresh;
        }
        // The cache keeps one reference and the caller gets another. With a null result the call
        // merely refreshes the cache.
        if (result) {
            *result = static_cast<IDispatch *>(m_corner[which]);
            (*result)->AddRef();
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT tkLBox3f::Equals(IDispatch *arg, VARIANT_BOOL *result)
{
    return Guard([&] {
        const LcLBox3f *box = ReadKernel();
        const LcLBox3f *other = Unwrap(arg, true);
        if (!other)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        const LcLPos3f &a0 = box->GetMin(), &a1 = box->GetMax(), &b0 = other->GetMin(), &b1 = other->GetMax();
        bool same = true;
        // The comparison is exact, with no tolerance: 0.0 equals -0.0, and a NaN in any component
        // makes the boxes unequal, even a box and itself.
        for (int i = 0; i < 3; ++i)
            same = same && a0[i] == b0[i] && a1[i] == b1[i];
        *result = same ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkLBox3f::get_IsEmpty(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = ReadKernel()->IsEmpty() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkLBox3f::MakeEmpty()
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->MakeEmpty();
        return S_OK;
    });
}

HRESULT tkLPlane3f::SetValue(IDispatch *unit_vec, double distance)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcLPlane3f *plane = WriteKernel(write);
        LcLUnitVec3f *normal = tkLUnitVec3f::Unwrap(unit_vec, true);
        if (!normal)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Unwrapping comes first, so an object that is no unit vector leaves both normal and
        // distance unchanged.
        plane->EditNormal().SetUnitValue((*normal)[0], (*normal)[1], (*normal)[2]);
        plane->SetDistance(distance);
        return S_OK;
    });
}

HRESULT tkLPlane3f::GetNormal(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        LcLPlane3f *plane = WriteKernel(write);
        const LcLUnitVec3f &n = plane->GetNormal();
        LcLUnitVec3f *value = new (std::nothrow) LcLUnitVec3f;
        if (!value)
            return E_FAIL;
        value->SetUnitValue(n[0], n[1], n[2]);
        tkLUnitVec3f *wrapper = nullptr;
        if (tkLUnitVec3f::CreateInstance(&wrapper) != S_OK) {
            // Until Attach takes ownership, the new vector must be freed by hand.
            delete value;
            return E_FAIL;
        }
        // The copy is owned by its wrapper under the permanent lock, so it does not depend on the
        // plane's own lock.
        wrapper->Attach(value, GetLockRef().PermanentLockRef(), true);
        *result = static_cast<IDispatch *>(wrapper);
        return S_OK;
    });
}

HRESULT tkLPlane3f::distance(std::int32_t *result)
{
    return Guard([&] {
        // For example 2.9 gives 2 and -2.9 gives -2. As truncation precedes the range test,
        // 2147483647.5 still passes as 2147483647, while 2147483648.0 is refused.
        double d = std::trunc(ReadKernel()->GetDistance());
        // Truncation toward zero; a value the integer cannot hold (NaN
        // included) is refused rather than converted out of range.
        if (!(d >= -2147483648.0 && d <= 2147483647.0))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        *result = static_cast<std::int32_t>(d);
        return S_OK;
    });
}
