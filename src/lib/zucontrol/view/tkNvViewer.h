// tkNvViewer: the walker settings of a viewpoint for scripts and hosts —
// gravity, collision detection, auto-crouch and camera mode. A viewpoint
// hands out a new one over its own record on every call (edited in place
// under the viewpoint's lock); a copy owns its record under the state's
// permanent lock. The flags are stored whatever the paradigm; whether a
// paradigm lets them act is asked of the viewpoint.
#pragma once

#include "ItkNvViewer.h"
#include "viewpoint/LcNvViewer.h"
#include "wrapper/tkWrapper.h"

class tkNvViewer : public tkWrapper<tkNvViewer, ItkNvViewer, LcNvViewer>
{
public:
    static constexpr const char16_t *kObjectName = u"tkNvViewer";
    static constexpr const char *kKernelType = "LcNvViewer";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkNvViewerTable; }

    tkNvViewer() : tkWrapper(Table()) {}

    // Flags are set only by VARIANT_TRUE; 1 and every other value clear them.
    HRESULT put_Gravity(VARIANT_BOOL value) override { return PutFlag(&LcNvViewer::SetGravity, value); }
    HRESULT get_Gravity(VARIANT_BOOL *result) override { return GetFlag(&LcNvViewer::IsGravity, result); }
    HRESULT put_CollisionDetection(VARIANT_BOOL value) override
    {
        return PutFlag(&LcNvViewer::SetCollisionDetection, value);
    }
    HRESULT get_CollisionDetection(VARIANT_BOOL *result) override
    {
        return GetFlag(&LcNvViewer::IsCollisionDetection, result);
    }
    HRESULT put_AutoCrouch(VARIANT_BOOL value) override { return PutFlag(&LcNvViewer::SetAutoCrouch, value); }
    HRESULT get_AutoCrouch(VARIANT_BOOL *result) override
    {
        return GetFlag(&LcNvViewer::IsAutoCrouch, result);
    }
    // Any value is stored and read back unchanged.
    HRESULT put_CameraMode(std::int32_t value) override;
    HRESULT get_CameraMode(std::int32_t *result) override;

private:
    HRESULT PutFlag(void (LcNvViewer::*set)(int), VARIANT_BOOL value);
    HRESULT GetFlag(int (LcNvViewer::*is)() const, VARIANT_BOOL *result);
};
