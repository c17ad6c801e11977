/*
 * Reads and writes one clip-plane record that the wrapper either owns or merely views. The setters
 * of its values start a scoped write lock and reach the record through WriteKernel, and the plain
 * getters go through ReadKernel. The plane itself is handed out as a live view kept in the m_plane
 * slot, which has to follow the wrapper whenever its lock changes.
 */
#include "light/tkOaClipPlane.h"

LcAuPtr<IDispatch> tkOaClipPlane::NewStandalone(const LcOcomLockRef &permanent)
{
    auto *record = new (std::nothrow) LcOaClipPlane;
    tkOaClipPlane *w = nullptr;
    if (!record || CreateInstance(&w) != S_OK) {
        // Covers both failures: with no record the delete does nothing, and with no wrapper it
        // frees the record nobody owns yet.
        delete record;
        return {};
    }
    w->Attach(record, permanent, true);
    return LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(w));
}

void tkOaClipPlane::DetachRecord(LcOaClipPlane *plane)
{
    if (!plane)
        return;
    // The plane value has its own address and its own wrappers, so detaching the record alone
    // would leave views from get_Plane on freed memory.
    DetachAll(&plane->m_plane, nullptr);
    DetachAll(plane, nullptr);
}

void tkOaClipPlane::DeleteOwned(LcOaClipPlane *plane)
{
    if (plane)
        DetachAll(&plane->m_plane, nullptr);
    delete plane;
}

HRESULT tkOaClipPlane::put_Alignment(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->m_alignment = static_cast<LcOaClipPlane::Alignment>(static_cast<unsigned>(value));
        return S_OK;
    });
}

HRESULT tkOaClipPlane::get_Alignment(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(static_cast<unsigned>(ReadKernel()->m_alignment));
        return S_OK;
    });
}

HRESULT tkOaClipPlane::put_Enabled(VARIANT_BOOL value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->m_enabled = value == VARIANT_TRUE ? 1 : 0;
        return S_OK;
    });
}

HRESULT tkOaClipPlane::get_Enabled(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_enabled ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOaClipPlane::put_Plane(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOaClipPlane *record = WriteKernel(write);
        const LcLPlane3f *plane = tkLPlane3f::Unwrap(value, true);
        if (!plane)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        record->m_plane.SetValue(*plane);
        return S_OK;
    });
}

HRESULT tkOaClipPlane::get_Plane(IDispatch **result)
{
    LcOaClipPlane *record = GetKernel();
    // The address of the inner plane is formed only from a record that exists; otherwise the slot
    // receives null and settles the result.
    return m_plane.Get(record ? &record->m_plane : nullptr, GetLockRef(), result);
}

HRESULT tkOaClipPlane::put_BaseDistance(double value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->m_distance = value;
        return S_OK;
    });
}

HRESULT tkOaClipPlane::get_BaseDistance(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_distance;
        return S_OK;
    });
}

HRESULT tkOaClipPlane::put_tkLock(std::int32_t value)
{
    HRESULT hr = tkWrapper::put_tkLock(value);
    // The view moves only when the change succeeded; a refused lock leaves it where it was.
    if (hr == S_OK)
        m_plane.FollowLock(GetLockRef());
    return hr;
}
