/*
 * Reads and writes a kernel camera through the wrapper's Guard, which encloses nearly every
 * access. Setters take the lock, obtain the kernel for writing and check their input before they
 * store it; plain getters go through ReadKernel. Position and rotation are handed out as cached
 * views into the camera's own storage, so they have to be detached before that storage is freed.
 * The projection setter is the exception, as it acts on the viewer's navigator.
 */
#include "view/tkNvCamera.h"

#include "convert/LcOcomFinite.h"
#include "driver/LcNvNavigator.h"
#include "state/LcOpState.h"
#include "view/tkViewPart.h"
#include "viewer/LcOaViewer.h"

namespace
{
// Puts `before` back and raises 508 when `camera` is no longer finite.
void KeepFinite(LcNvCamera *camera, const LcNvCamera &before)
{
    // Meant to run right after a change, with `before` copied ahead of it. The error is rethrown,
    // so the caller still learns that the change was refused.
    try {
        LcOcomCheckFinite(*camera);
    } catch (const LcOcomErr &) {
        *camera = before;
        throw;
    }
}
} // namespace

HRESULT tkNvCamera::CreateStandalone(const LcOcomLockRef &permanent, tkNvCamera **out)
{
    return CreateStandaloneValue(permanent, out);
}

// Position and rotation lie inside the camera, so wrappers of them would point into freed memory
// once it is deleted. Wrappers of the camera itself are left alone here;
// tkNvViewPoint::DetachParts handles those separately.
void tkNvCamera::DetachParts(LcNvCamera *camera)
{
    if (!camera)
        return;
    DetachAll(camera->EditPosition(), nullptr);
    DetachAll(camera->EditRotation(), nullptr);
}

void tkNvCamera::DeleteOwned(LcNvCamera *camera)
{
    DetachParts(camera);
    delete camera;
}

tkNvCamera::~tkNvCamera()
{
    ReleaseViewPart(m_rotation);
    ReleaseViewPart(m_position);
}

HRESULT tkNvCamera::put_Projection(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // The returned kernel is not used, since the change goes to the navigator. A later
        // get_Projection reads this camera's stored value, so it need not answer what was set
        // here.
        WriteKernel(write);
        // The navigated view of the state's viewer changes, not this camera:
        // a review without a viewer has no such view.
        LcOpState *state = GetLockRef().GetState();
        // A missing state, viewer or navigator ends in the same error: each step passes null on to
        // the next.
        const LcOaViewer *viewer = state ? state->GetViewer() : nullptr;
        LcNvNavigator *navigator = viewer ? viewer->GetNavigator() : nullptr;
        if (!navigator)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        // The integer is cast without a range test, so the navigator receives whatever number the
        // caller gave.
        navigator->ChangeProjection(static_cast<LcNvCamera::Projection>(value));
        return S_OK;
    });
}

HRESULT tkNvCamera::get_Projection(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(ReadKernel()->GetProjection());
        return S_OK;
    });
}

HRESULT tkNvCamera::put_Position(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcNvCamera *camera = WriteKernel(write);
        const LcLPos3f *pos = tkLPos3f::Unwrap(value, true);
        if (!pos)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Checked before the first write, so a refused position leaves the camera as it was.
        LcOcomCheckFinite3(*pos);
        camera->EditPosition()->SetValue((*pos)[0], (*pos)[1], (*pos)[2]);
        return S_OK;
    });
}

HRESULT tkNvCamera::get_Position(IDispatch **result)
{
    // Without a kernel a null part is passed on, and HandOutViewPart decides the answer; the
    // camera is not dereferenced here.
    LcNvCamera *camera = GetKernel();
    return HandOutViewPart(m_position, camera ? camera->EditPosition() : nullptr, GetLockRef(), result);
}

HRESULT tkNvCamera::put_Rotation(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcNvCamera *camera = WriteKernel(write);
        const LcLRotation3f *rotation = tkLRotation3f::Unwrap(value, true);
        if (!rotation)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        LcOcomCheckFinite(*rotation);
        // The four components as they are: no normalisation.
        const double *q = rotation->GetValue();
        // Writes into the camera's existing rotation, so a view handed out earlier by get_Rotation
        // shows the new components.
        camera->EditRotation()->SetValue(q[0], q[1], q[2], q[3]);
        return S_OK;
    });
}

HRESULT tkNvCamera::get_Rotation(IDispatch **result)
{
    LcNvCamera *camera = GetKernel();
    return HandOutViewPart(m_rotation, camera ? camera->EditRotation() : nullptr, GetLockRef(), result);
}

HRESULT tkNvCamera::put_AspectRatio(double value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // NaN or an infinity raises here, before the kernel is fetched for writing, and the stored
        // ratio stays.
        LcOcomCheckFinite(value);
        WriteKernel(write)->SetAspectRatio(value);
        return S_OK;
    });
}

HRESULT tkNvCamera::get_AspectRatio(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->GetAspectRatio();
        return S_OK;
    });
}

HRESULT tkNvCamera::put_HeightField(double value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOcomCheckFinite(value);
        WriteKernel(write)->SetHeightField(value);
        return S_OK;
    });
}

HRESULT tkNvCamera::get_HeightField(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->GetHeightField();
        return S_OK;
    });
}

// Throws or returns a failure code, so it has to run inside the caller's Guard, as in GetViewDir
// and GetUpVector. The result is set to null first and stays null on either failure.
HRESULT tkNvCamera::NewVector(const LcLVec3f &value, IDispatch **result)
{
    *result = nullptr;
    LcLVec3f *vector = new (std::nothrow) LcLVec3f(value);
    if (!vector)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    tkLVec3f *wrapper = nullptr;
    if (tkLVec3f::CreateInstance(&wrapper) != S_OK) {
        // No wrapper owns the vector yet, so it must be freed here.
        delete vector;
        return E_FAIL;
    }
    // The last argument hands the vector over to the wrapper, where the views of comments and
    // walker settings pass false.
    wrapper->Attach(vector, GetLockRef().PermanentLockRef(), true);
    *result = static_cast<ItkLVec3f *>(wrapper);
    return S_OK;
}

HRESULT tkNvCamera::GetViewDir(IDispatch **result)
{
    return Guard([&] { return NewVector(ReadKernel()->ViewDir(), result); });
}

HRESULT tkNvCamera::GetUpVector(IDispatch **result)
{
    return Guard([&] { return NewVector(ReadKernel()->UpVector(), result); });
}

HRESULT tkNvCamera::PointAt(IDispatch *pos)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcNvCamera *camera = WriteKernel(write);
        const LcLPos3f *target = tkLPos3f::Unwrap(pos, true);
        if (!target)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        LcOcomCheckFinite3(*target);
        // Far-apart points may still turn the camera into numbers it cannot
        // hold: it is then left as it was.
        const LcNvCamera before = *camera;
        // The finite check on the target covers only the input; the result is checked afterwards
        // against the copy just taken.
        camera->PointAt(*target);
        KeepFinite(camera, before);
        return S_OK;
    });
}

HRESULT tkNvCamera::AlignUp(IDispatch *vec)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcNvCamera *camera = WriteKernel(write);
        const LcLVec3f *up = tkLVec3f::Unwrap(vec, true);
        if (!up)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        LcOcomCheckFinite3(*up);
        // A full copy, so that a refused alignment restores the whole camera and not just its
        // rotation.
        const LcNvCamera before = *camera;
        camera->AlignUp(*up);
        KeepFinite(camera, before);
        return S_OK;
    });
}
