// Setting the shading context up for one image and for each thread that
// shades it: the shading method, per-image values of the shader globals,
// resets of the image's shaders, light shading, the thread events, the
// plug-in lights and reflectance classes, and the ray-trace services.
#pragma once

#include "lisystem.h"

struct RlShadingContext;

LI_EXPORT LtStatus LiShadingSetMethod(LtInt32 method);
LI_EXPORT LtStatus LiShadingInitialiseImage(LtInt32 method);
LI_EXPORT LtStatus LiShadingTerminateImage(LtInt32 ignored);
LI_EXPORT LtStatus LiShadingInitialiseThread(LtInt32 ignored);
LI_EXPORT LtStatus LiShadingTerminateThread(LtInt32 ignored);
LI_EXPORT LtStatus RlRayTraceServicesBind(void);
// The defaults of the trace and ray-traced shadow services.
LI_EXPORT LtStatus RlRayTraceNoHit(void *ray, LtNat32 *answer);
LI_EXPORT double RlRayShadowNone(void *ray);
// The secondary-ray function when no ray-trace core is present: a miss,
// black.
LI_EXPORT LtStatus RlRayTraceMiss(double *colour, LtInt32 kind, const double *origin, const double *direction,
                                  double weight);
LI_EXPORT LtStatus RlShadingManagerInitialise(void);
LI_EXPORT LtStatus RlShadingManagerTerminate(void);

// Places of the ray-trace services in the shading context's table.
enum RlRayTraceService
{
    kRlRayThreadBegin,
    kRlRayThreadEnd,
    kRlRayTrace,
    kRlRayShadow,
    kRlRayShadowSecond,
    kRlRayCoreSixth,
    kRlRayCoreSeventh
};
typedef LtStatus (*RlRayThreadFunc)(void);

// The services of light shading, anti-aliasing, pixel saturation, plug-in
// lights, reflectance classes and the reflectance-term choice that an image
// pass calls.
LI_EXPORT LtStatus LiLightShadingBegin(LtInt32 mode, LtNat32 *word);
LI_EXPORT LtStatus LiLightShadingEnd(void);
LI_EXPORT LtStatus LiLightShadingThreadBegin(LtNat32 *flags);
LI_EXPORT LtStatus LiLightShadingThreadEnd(void);
LI_EXPORT void RlAAModeApply(void);
LI_EXPORT void RlShadingImagePixelAxes(void);
LI_EXPORT LtStatus LiPixelSaturationValue(double *colour);
LI_EXPORT LtStatus RlPluginLightsImageBegin(void);
LI_EXPORT LtStatus RlPluginLightsImageEnd(void);
LI_EXPORT LtStatus RlReflectanceClassesThreadBegin(void);
LI_EXPORT LtStatus RlReflectanceClassesThreadEnd(void);
LI_EXPORT LtStatus RlReflectanceTermCallbackChoose(RlShadingContext *context);
// The eye-ray set-up of a perspective and of a parallel view.
LI_EXPORT LtStatus RlEyeRaySetUpPerspective(RlShadingContext *context, struct RlShaderGlobals *globals,
                                            void *primitive);
LI_EXPORT LtStatus RlEyeRaySetUpParallel(RlShadingContext *context, struct RlShaderGlobals *globals,
                                         void *primitive);
