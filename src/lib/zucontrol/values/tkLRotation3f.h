// tkLRotation3f: a 3D rotation for scripts and hosts, held as a unit
// quaternion and shown as an axis and an angle in radians. A standalone
// rotation owns its value under the state's permanent lock; a view edits a
// rotation inside another object (a camera's) under that object's lock.
//
// Transform values take rotation arguments through this class's unwrap,
// which it registers with them when the library loads (RegisterUnwrap).
#pragma once

#include "ItkLRotation3f.h"
#include "rotation/LcLRotation3f.h"
#include "wrapper/tkWrapper.h"

class tkLRotation3f : public tkWrapper<tkLRotation3f, ItkLRotation3f, LcLRotation3f>
{
public:
    static constexpr const char16_t *kObjectName = u"tkLRotation3f";
    static constexpr const char *kKernelType = "LcLRotation3f";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkLRotation3fTable; }

    tkLRotation3f() : tkWrapper(Table()) {}

    // A new standalone rotation, the identity, owned under `permanent`
    // (what the state's object factory hands out).
    static HRESULT CreateStandalone(const LcOcomLockRef &permanent, tkLRotation3f **out);
    // Makes transform values accept rotation arguments of this class.
    static void RegisterUnwrap();

    HRESULT SetValue(IDispatch *axis, double angle) override;
    HRESULT get_angle(double *result) override;
    HRESULT GetAxis(IDispatch **result) override;
};
