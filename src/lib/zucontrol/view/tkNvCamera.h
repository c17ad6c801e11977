// tkNvCamera: a camera for scripts and hosts — projection, position,
// rotation, aspect ratio and height field — usually the camera of a
// viewpoint, edited in place under the viewpoint's lock, or a standalone
// camera that owns its value under the state's permanent lock.
//
// Its position and rotation are handed out as live values (one cached
// wrapper each, handed out again while it still refers to that part); the
// view and up directions as new standalone vectors that do not follow the
// camera. Setting the projection does not touch this camera: it switches
// the view that the state's viewer navigates, which converts the height
// field as the navigator does for the user.
#pragma once

#include "ItkNvCamera.h"
#include "camera/LcNvCamera.h"
#include "values/tkLRotation3f.h"
#include "values/tkLVec3f.h"

class tkNvCamera : public tkWrapper<tkNvCamera, ItkNvCamera, LcNvCamera>
{
public:
    static constexpr const char16_t *kObjectName = u"tkNvCamera";
    static constexpr const char *kKernelType = "LcNvCamera";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkNvCameraTable; }

    tkNvCamera() : tkWrapper(Table()) {}

    // A new standalone default camera owned under `permanent` (what the
    // state's object factory hands out).
    static HRESULT CreateStandalone(const LcOcomLockRef &permanent, tkNvCamera **out);
    // Detaches every wrapper of the camera's position and rotation (the
    // camera's storage is about to go).
    static void DetachParts(LcNvCamera *camera);
    // Frees an owned camera after detaching the views of its parts.
    static void DeleteOwned(LcNvCamera *camera);

    HRESULT put_Projection(std::int32_t value) override;
    HRESULT get_Projection(std::int32_t *result) override;
    HRESULT put_Position(IDispatch *value) override;
    HRESULT get_Position(IDispatch **result) override;
    HRESULT put_Rotation(IDispatch *value) override;
    HRESULT get_Rotation(IDispatch **result) override;
    HRESULT put_AspectRatio(double value) override;
    HRESULT get_AspectRatio(double *result) override;
    HRESULT put_HeightField(double value) override;
    HRESULT get_HeightField(double *result) override;
    HRESULT GetViewDir(IDispatch **result) override;
    HRESULT GetUpVector(IDispatch **result) override;
    HRESULT PointAt(IDispatch *pos) override;
    HRESULT AlignUp(IDispatch *vec) override;

private:
    ~tkNvCamera() override;
    // A new standalone vector wrapper holding `value` (500 when none can be
    // made).
    HRESULT NewVector(const LcLVec3f &value, IDispatch **result);

    tkLPos3f *m_position = nullptr;
    tkLRotation3f *m_rotation = nullptr;
};
