/*
 * Routes each property of a viewpoint through two shared paths. Setters go through Put, which
 * takes the lock and passes the writable kernel to a small lambda that unwraps, checks and stores
 * the value. Getters go through ReadPart, which refuses an absent part before anything is read or
 * handed out. Camera and world up vector are cached views and the walker settings a fresh one, all
 * pointing into the viewpoint, so DetachParts has to run before it is freed.
 */
#include "view/tkNvViewPoint.h"

#include "convert/LcOcomFinite.h"
#include "view/tkNvViewer.h"
#include "view/tkViewPart.h"

namespace
{
// The world up vector is handed out for editing in place; the viewpoint
// itself only gives it out read-only.
LcLUnitVec3f *EditWorldUp(LcNvViewPoint *viewpoint)
{
    // Writes through this pointer bypass SetWorldUpVector and land directly in the viewpoint's own
    // vector.
    return const_cast<LcLUnitVec3f *>(&viewpoint->GetWorldUpVector());
}
} // namespace

HRESULT tkNvViewPoint::CreateStandalone(const LcOcomLockRef &permanent, tkNvViewPoint **out)
{
    return CreateStandaloneValue(permanent, out);
}

// Works from the inside out: first the camera's position and rotation, then the camera, the walker
// settings and the world up vector. All of them lie within the viewpoint's reach and must be let
// go while it still exists. Null is accepted and does nothing.
void tkNvViewPoint::DetachParts(LcNvViewPoint *viewpoint)
{
    if (!viewpoint)
        return;
    tkNvCamera::DetachParts(viewpoint->EditCamera());
    DetachAll(viewpoint->EditCamera(), nullptr);
    DetachAll(viewpoint->EditViewer(), nullptr);
    DetachAll(EditWorldUp(viewpoint), nullptr);
}

void tkNvViewPoint::DeleteOwned(LcNvViewPoint *viewpoint)
{
    DetachParts(viewpoint);
    delete viewpoint;
}

tkNvViewPoint::~tkNvViewPoint()
{
    // Only the two cached wrappers are released; get_Viewer keeps none, so there is nothing to
    // release for it.
    ReleaseViewPart(m_world_up);
    ReleaseViewPart(m_camera);
}

// Throws when the part is absent, so it may only be called inside a Guard. The part flag must
// match the getter used on the result, as nothing else ties the two together.
const LcNvViewPoint *tkNvViewPoint::ReadPart(unsigned part) const
{
    const LcNvViewPoint *viewpoint = ReadKernel();
    if (!viewpoint->HasPart(part))
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    return viewpoint;
}

// Runs `set` while the write lock is held and inside Guard, so a lambda may throw to refuse its
// value. For example, put_LinearSpeed with NaN takes the lock, raises in the finite check and
// never reaches SetLinearSpeed.
template <class Set>
HRESULT tkNvViewPoint::Put(Set &&set)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        set(WriteKernel(write));
        return S_OK;
    });
}

// Shared by the properties that are plain doubles: `get` is called on the viewpoint only after
// ReadPart has found `part` present.
HRESULT tkNvViewPoint::GetDouble(unsigned part, double (LcNvViewPoint::*get)() const, double *result)
{
    return Guard([&] {
        *result = (ReadPart(part)->*get)();
        return S_OK;
    });
}

HRESULT tkNvViewPoint::put_Lighting(std::int32_t value)
{
    // The integer is cast as it is, with no range test, and get_Lighting converts the stored value
    // back.
    return Put([&](LcNvViewPoint *vp) { vp->SetLighting(static_cast<LcNvViewPoint::Lighting>(value)); });
}

HRESULT tkNvViewPoint::get_Lighting(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadPart(LcNvViewPoint::eLIGHTING)->GetLighting();
        return S_OK;
    });
}

HRESULT tkNvViewPoint::put_Paradigm(std::int32_t value)
{
    return Put([&](LcNvViewPoint *vp) { vp->SetParadigm(static_cast<LcNvViewPoint::Paradigm>(value)); });
}

HRESULT tkNvViewPoint::get_Paradigm(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadPart(LcNvViewPoint::ePARADIGM)->GetParadigm();
        return S_OK;
    });
}

HRESULT tkNvViewPoint::put_RenderStyle(std::int32_t value)
{
    return Put(
        [&](LcNvViewPoint *vp) { vp->SetRenderStyle(static_cast<LcNvViewPoint::RenderStyle>(value)); });
}

HRESULT tkNvViewPoint::get_RenderStyle(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadPart(LcNvViewPoint::eRENDER_STYLE)->GetRenderStyle();
        return S_OK;
    });
}

HRESULT tkNvViewPoint::put_Camera(IDispatch *value)
{
    return Put([&](LcNvViewPoint *vp) {
        const LcNvCamera *camera = tkNvCamera::Unwrap(value, true);
        if (!camera)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Covers the whole camera before it is stored, since a camera can come from any wrapper
        // the caller passes.
        LcOcomCheckFinite(*camera);
        vp->SetCamera(*camera);
    });
}

HRESULT tkNvViewPoint::get_Camera(IDispatch **result)
{
    return Guard([&] {
        // ReadPart comes first, so an absent camera raises the error and no view of it is made.
        // The cast is needed because the view edits the camera in place while ReadPart gives
        // read-only access.
        LcNvViewPoint *vp = const_cast<LcNvViewPoint *>(ReadPart(LcNvViewPoint::eCAMERA));
        return HandOutViewPart(m_camera, vp->EditCamera(), GetLockRef(), result);
    });
}

HRESULT tkNvViewPoint::put_LinearSpeed(double value)
{
    return Put([&](LcNvViewPoint *vp) {
        LcOcomCheckFinite(value);
        vp->SetLinearSpeed(value);
    });
}

HRESULT tkNvViewPoint::get_LinearSpeed(double *result)
{
    return GetDouble(LcNvViewPoint::eLINEAR_SPEED, &LcNvViewPoint::GetLinearSpeed, result);
}

HRESULT tkNvViewPoint::put_AngularSpeed(double value)
{
    return Put([&](LcNvViewPoint *vp) {
        LcOcomCheckFinite(value);
        vp->SetAngularSpeed(value);
    });
}

HRESULT tkNvViewPoint::get_AngularSpeed(double *result)
{
    return GetDouble(LcNvViewPoint::eANGULAR_SPEED, &LcNvViewPoint::GetAngularSpeed, result);
}

HRESULT tkNvViewPoint::put_WorldUpVector(IDispatch *value)
{
    return Put([&](LcNvViewPoint *vp) {
        const LcLUnitVec3f *up = tkLUnitVec3f::Unwrap(value, true);
        if (!up)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Raises before SetWorldUpVector, so a refused vector leaves the stored one and its
        // presence unchanged.
        LcOcomCheckFinite3(*up);
        vp->SetWorldUpVector(*up);
    });
}

HRESULT tkNvViewPoint::get_WorldUpVector(IDispatch **result)
{
    return Guard([&] {
        // The cached view writes into the viewpoint itself, hence the cast; presence is tested on
        // every call, even when a wrapper is already cached.
        LcNvViewPoint *vp = const_cast<LcNvViewPoint *>(ReadPart(LcNvViewPoint::eWORLD_UP_VECTOR));
        return HandOutViewPart(m_world_up, EditWorldUp(vp), GetLockRef(), result);
    });
}

HRESULT tkNvViewPoint::put_FocalDistance(double value)
{
    return Put([&](LcNvViewPoint *vp) {
        LcOcomCheckFinite(value);
        vp->SetFocalDistance(value);
    });
}

HRESULT tkNvViewPoint::get_FocalDistance(double *result)
{
    return GetDouble(LcNvViewPoint::eFOCAL_DISTANCE, &LcNvViewPoint::GetFocalDistance, result);
}

HRESULT tkNvViewPoint::put_Viewer(IDispatch *value)
{
    return Put([&](LcNvViewPoint *vp) {
        const LcNvViewer *viewer = tkNvViewer::Unwrap(value, true);
        if (!viewer)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // Passes the walker settings themselves, not the wrapper, so the caller's object does not
        // become the viewpoint's view of them.
        vp->SetViewer(*viewer);
    });
}

HRESULT tkNvViewPoint::get_Viewer(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        LcNvViewPoint *vp = const_cast<LcNvViewPoint *>(ReadPart(LcNvViewPoint::eVIEWER));
        *result = nullptr;
        tkNvViewer *viewer = nullptr;
        // Nothing is cached: two calls give two wrappers over the same settings, and a change
        // through one shows in the other.
        if (tkNvViewer::CreateInstance(&viewer) != S_OK)
            return E_FAIL;
        // Passing false leaves the settings owned by the viewpoint; DetachParts cuts this wrapper
        // off through the address of the settings, as no member remembers it.
        viewer->Attach(vp->EditViewer(), GetLockRef(), false);
        *result = static_cast<ItkNvViewer *>(viewer);
        return S_OK;
    });
}

// Reads through ReadKernel and not ReadPart, so a missing paradigm gives an answer here where
// get_Paradigm raises an error.
HRESULT tkNvViewPoint::IsParadigmCollisionDetectionAllowed(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = ReadKernel()->IsParadigmCollisionDetectionAllowed() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// Skips the presence test in the same way, leaving the kernel to answer for a viewpoint without a
// paradigm.
HRESULT tkNvViewPoint::IsParadigmGravityAllowed(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = ReadKernel()->IsParadigmGravityAllowed() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}
