#include "PinholeView.h"

#include <cmath>

struct _LtView;

PinholeView &TheView()
{
    static PinholeView view;
    return view;
}

void PinholeLookDown(const std::array<double, 3> &eye, double fieldOfView, LtNat32 width, LtNat32 height)
{
    PinholeView &v = TheView();
    v.size = {width, height};
    v.eye = eye;
    v.direction = {0, 0, -1};
    v.projection = 2;
    const double h = 2 * std::tan(fieldOfView * M_PI / 360), w = h * width / height;
    // X runs along +x, Y down the image (-y); the plane is one unit below
    // the eye.
    v.planeVectors = {w, 0, 0, 0, -h, 0};
    v.planeOrigin = {eye[0] - w / 2, eye[1] + h / 2, eye[2] - 1};
}

LI_EXPORT LtStatus LiViewParamGet(LtNat32 parameter, LtData *result);
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);

LtStatus LiViewParamGet(LtNat32 parameter, LtData *result)
{
    PinholeView &v = TheView();
    void *at = nullptr;
    switch (parameter) {
    case 4:
        at = v.eye.data();
        break;
    case 6:
        at = v.matrices.data();
        break;
    case 11:
        at = &v.projection;
        break;
    case 12:
        at = v.size.data();
        break;
    case 14:
        at = v.planeVectors.data();
        break;
    case 15:
        at = v.planeOrigin.data();
        break;
    case 19:
        at = v.direction.data();
        break;
    case 20:
        at = &v.nearDistance;
        break;
    case 21:
        at = &v.farDistance;
        break;
    default:
        return 0x20000012;
    }
    result->type = LtTypeGenericPtr;
    result->value.ptr = at;
    return 0;
}

LtStatus LiViewEvaluate(_LtView *)
{
    ++TheView().evaluations;
    return TheView().evaluate;
}
