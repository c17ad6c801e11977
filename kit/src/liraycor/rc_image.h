// The services of the view and shading modules the image passes call,
// declared with their definitions' signatures, and the multithread
// service.
#pragma once

#include "limultit.h"
#include "lisystem.h"

struct _LtView;
struct _LtShader;

LI_EXPORT _LtView *LiViewGet(void);
LI_EXPORT LtStatus LiViewSet(_LtView *view);
LI_EXPORT _LtView *LiViewCopy(_LtView *view);
LI_EXPORT LtStatus LiViewDestroy(_LtView *view);
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);
LI_EXPORT LtStatus LiViewParamGet(LtNat32 parameter, LtData *result);
LI_EXPORT LtStatus LiViewScaleImage(_LtView *view, LtNat32 factor);
LI_EXPORT LtStatus LiViewGetResolution(_LtView *view, LtNat32 *width, LtNat32 *height, double *aspect);
LI_EXPORT LtStatus LiViewSetSubImage(_LtView *view, const LtNat32 *rectangle);
LI_EXPORT LtStatus LiViewGetSubImage(_LtView *view, LtNat32 *rectangle);

LI_EXPORT LtStatus LiShadingInitialiseImage(LtInt32 method);
LI_EXPORT LtStatus LiShadingTerminateImage(LtInt32 ignored);
LI_EXPORT LtStatus LiShadingInitialiseThread(LtInt32 ignored);
LI_EXPORT LtStatus LiShadingTerminateThread(LtInt32 ignored);
LI_EXPORT double RlShadingGetOpaqueDepth(void);
LI_EXPORT void RlShadingStartJitter(LtNat32 sample);

LI_EXPORT _LtShader *LiBackgroundGet(void);
LI_EXPORT _LtShader *LiForegroundGet(void);
LI_EXPORT LtStatus LiShaderGetEntry(_LtShader *shader, LtNat32 code, LtData *out);

// Image passes stop with this bit set in the render status word when the
// driver reports an interrupt.
inline constexpr LtNat32 kRlRayImageInterruptBit = 0x40;

struct RlRayTraceContext;

// The evaluated view a pass casts through: projection, image-plane spans
// (horizontal, then vertical, covering the whole resolution) and origin,
// eye, view direction, hither, yon and view axis.
struct RlRayCamera
{
    bool perspective = true;
    double span[6] = {0, 0, 0, 0, 0, 0};
    double planeOrigin[3] = {0, 0, 0};
    double eye[3] = {0, 0, 0};
    double direction[3] = {0, 0, 1};
    double hither = 0, yon = 0;
    double axis[3] = {0, 0, 1};
};
// Reads the current evaluated view; false when a parameter is missing.
bool RlRayTraceCameraRead(RlRayCamera *camera);

// The standard renderer's pixel writer (none: the pass writes the output
// format itself): writes one colour at the line position and answers the
// position after it.
typedef void *(*RlRayPixelWriter)(void *destination, const double colour[3]);
void *RlRayTracePixelWrite(RlRayTraceContext *c, RlRayPixelWriter writer, void *at, const double colour[3]);
