// The viewer's camera as a kit view configuration and back: the pinhole,
// the clipping distances and the resolution the kit renders the module's
// session with, so that the kit sees the model as the viewer shows it.
#include "util/LcOwUtil.h"

#include "liview.h"

#include "camera/LcNvCamera.h"
#include "driver/LcNvNavigator.h"
#include "matrix/LcLMatrix3f.h"
#include "vector/LcLVec.h"
#include "vector/LcLVecTypes.h"
#include "viewer/LcOaViewer.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;
// The kit's projections of a pinhole.
constexpr LtNat32 kKitParallel = 1, kKitPerspective = 2;
// The kit's error status for a missing argument.
constexpr LtStatus kBadArgument = 0x40000012;

void ToArray(const LcLBaseVec3f &v, double *out)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

} // namespace

LtStatus LcOwUtil::ConvertView(const LcOaViewer *viewer, _LtView *config, int useWorldUp)
{
    if (!viewer || !viewer->GetNavigator())
        return kBadArgument;
    int width = 0, height = 0;
    viewer->GetWindowSize(&width, &height);
    const LcNvNavBase *navigator = viewer->GetNavigator();
    return ConvertView(navigator->GetViewPoint(), width, height, config, useWorldUp);
}

LtStatus LcOwUtil::ConvertView(const LcNvViewPoint &viewpoint, int width, int height, _LtView *config,
                               int useWorldUp)
{
    const LcLUnitVec3f *up = nullptr;
    if (useWorldUp && (viewpoint.GetParts() & LcNvViewPoint::eWORLD_UP_VECTOR))
        up = &viewpoint.GetWorldUpVector();
    return ConvertView(viewpoint.GetRenderCamera(), width, height, config, up);
}

LtStatus LcOwUtil::ConvertView(const LcNvCamera &camera, int width, int height, _LtView *config,
                               const LcLUnitVec3f *up)
{
    LcLPos3f eye = camera.GetPosition();
    const LcLVec3f direction = camera.ViewDir();
    double nearDistance = camera.GetNear();
    const double farDistance = camera.GetFar();

    LtNat32 projection = kKitPerspective;
    double value = camera.GetHeightField() * kRadiansToDegrees;
    if (camera.GetProjection() == LcNvCamera::eORTHOGRAPHIC) {
        projection = kKitParallel;
        value = camera.GetHeightField();
        // The kit clips at the eye: a view that reaches behind the camera
        // starts from an eye moved back by that distance instead.
        if (nearDistance < 0.0) {
            eye = eye + direction * nearDistance;
            nearDistance = 0.0;
        }
    }
    // The kit measures the angle or height across the smaller side.
    if (width < height)
        value *= double(width) / double(height);

    const LcLPos3f target = eye + direction;
    LcLVec3f upVector;
    if (up && up->Cross(direction).Length2() > LcLVec::GetResnor())
        upVector = up->Vec();
    else
        upVector = LcLUnitVec3f(camera.UpVector()).Vec();

    double e[3], t[3], u[3];
    ToArray(eye, e);
    ToArray(target, t);
    ToArray(upVector, u);
    LtStatus status = LiViewSetPinhole(config, e, t, u, projection, value);
    status |= LiViewSetClipping(config, nearDistance, farDistance);
    // A negative size is no size (the kit refuses it) rather than a huge one.
    status |=
        LiViewSetResolution(config, LtNat32(width > 0 ? width : 0), LtNat32(height > 0 ? height : 0), 1.0);
    return status;
}

LtStatus LcOwUtil::ConvertView(_LtView *config, LcNvCamera *camera, int *width, int *height)
{
    if (!camera)
        return kBadArgument;
    LtStatus status = LiViewEvaluate(config);
    double e[3], t[3], u[3], value = 0.0;
    LtNat32 projection = 0, w = 0, h = 0;
    double aspect = 1.0, nearDistance = 0.0, farDistance = 0.0;
    status |= LiViewGetPinhole(config, e, t, u, &projection, &value);
    status |= LiViewGetResolution(config, &w, &h, &aspect);
    status |= LiViewGetClipping(config, &nearDistance, &farDistance);
    if (status != 0)
        return status;

    const LcLPos3f eye(e);
    LcLVec3f direction = LcLPos3f(t) - eye;
    direction.Normalize();
    const LcLVec3f back = -direction;
    LcLVec3f up(u);
    up.Normalize();
    LcLVec3f side = up.Cross(back);
    side.Normalize();
    LcLVec3f trueUp = back.Cross(side);
    trueUp.Normalize();
    const LcLMatrix3f axes(side[0], side[1], side[2], trueUp[0], trueUp[1], trueUp[2], back[0], back[1],
                           back[2]);
    camera->SetRotation(axes.ConvertRotation());

    if (w < h && w > 0)
        value *= double(h) / double(w);
    if (projection == kKitPerspective) {
        camera->SetProjection(LcNvCamera::ePERSPECTIVE);
        camera->SetHeightField(value * kDegreesToRadians);
    } else {
        camera->SetProjection(LcNvCamera::eORTHOGRAPHIC);
        camera->SetHeightField(value);
    }
    camera->SetAspectRatio(h > 0 ? double(w) / double(h) : 1.0);
    camera->SetPosition(eye);
    camera->SetNear(nearDistance);
    camera->SetFar(farDistance);
    if (width)
        *width = int(w);
    if (height)
        *height = int(h);
    return 0;
}
