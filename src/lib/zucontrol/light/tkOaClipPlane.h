// tkOaClipPlane: one clipping (section) plane for scripts and hosts: its
// enabled flag, the alignment the editing tools interpret, the plane and
// the base distance kept beside it. A plane of a view's set is wrapped in
// place under the lock of the object that handed it out; a standalone plane
// (made by the object factory or by Copy) owns its record under the state's
// permanent lock. The plane is handed out as a live value that writes the
// record in place.
#pragma once

#include "ItkOaClipPlane.h"
#include "clip/LcOaClipPlane.h"
#include "light/tkSubValueSlot.h"
#include "values/tkLBox3f.h"

class tkOaClipPlane : public tkWrapper<tkOaClipPlane, ItkOaClipPlane, LcOaClipPlane>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaClipPlane";
    static constexpr const char *kKernelType = "LcOaClipPlane";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOaClipPlaneTable; }

    tkOaClipPlane() : tkWrapper(Table()) {}

    // A new standalone default plane (disabled, no alignment, normal
    // (0, 1, 0), distance 0) owned by its wrapper under `permanent`; null
    // when it cannot be made.
    static LcAuPtr<IDispatch> NewStandalone(const LcOcomLockRef &permanent);
    // Detaches every wrapper of `plane` and of the plane value inside it:
    // the record is about to be freed.
    static void DetachRecord(LcOaClipPlane *plane);
    // Frees an owned record; the views of its plane are detached first.
    static void DeleteOwned(LcOaClipPlane *plane);

    // Any value is stored as it stands; the kernel names only 0 to 7.
    HRESULT put_Alignment(std::int32_t value) override;
    HRESULT get_Alignment(std::int32_t *result) override;
    HRESULT put_Enabled(VARIANT_BOOL value) override;
    HRESULT get_Enabled(VARIANT_BOOL *result) override;
    // Copies the plane given (which stays independent).
    HRESULT put_Plane(IDispatch *value) override;
    // The live plane of the record.
    HRESULT get_Plane(IDispatch **result) override;
    HRESULT put_BaseDistance(double value) override;
    HRESULT get_BaseDistance(double *result) override;
    // The plane's view follows the wrapper to its new lock.
    HRESULT put_tkLock(std::int32_t value) override;

private:
    tkSubValueSlot<tkLPlane3f> m_plane;
};
