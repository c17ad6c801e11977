// The light list of the shading module and light shading: the list in
// force (an application's, or the default one holding the eye light),
// preparing every light for an image and for each render thread, on-demand
// evaluation of a light group's lights for the point being shaded,
// illuminating a point with one light, irradiance, and turning a light's
// photometric intensity into a colour.
//
// The list words live in the shading context (lightPool); every render
// thread works on its own copy of that record and of the light groups, so
// nothing here takes a lock.
#pragma once

#include "lishader.h"

// The module's steps.
LI_EXPORT LtStatus RlLightListInitialise(void);
LI_EXPORT LtStatus RlLightListStart(void);
LI_EXPORT LtStatus RlLightListTerminate(void);

// The light list. Get answers the application's list, or null while the
// default list (or none) is in force; Current answers the list in force,
// whichever it is, and Count the lights the last successful set accepted.
LI_EXPORT LtStatus LiLightListSet(LtShaderReference *list);
LI_EXPORT LtShaderReference *LiLightListGet(void);
LI_EXPORT LtShaderReference *RlLightListCurrent(void);
LI_EXPORT LtNat32 RlLightListCount(void);
// The eye light made at start (null when it could not be made).
LI_EXPORT LtShader RlLightListEyeLight(void);

// Light shading over an image and a render thread; the flags word gets
// 0x1, 0x2 and 0x4 for the kinds present and 0x10000 when a light needs
// the ray-traced shadow service.
LI_EXPORT LtStatus LiLightShadingBegin(LtInt32 ignored, LtNat32 *flags);
LI_EXPORT LtStatus LiLightShadingEnd(void);
LI_EXPORT LtStatus LiLightShadingThreadBegin(LtNat32 *flags);
LI_EXPORT LtStatus LiLightShadingThreadEnd(void);
LI_EXPORT LtStatus LiLightShadingInitialise(LtInt32 ignored, LtNat32 *flags);
LI_EXPORT LtStatus LiLightShadingTerminate(void);

// Per point: forgetting what the groups evaluated, and evaluating the
// kinds of a mask for one group; the samples gather in the group's
// visible-sample list.
LI_EXPORT LtStatus RlLightGroupsClearEvaluated(RlShadingContext *context);
LI_EXPORT LtStatus RlLightGroupIlluminate(RlShadingContext *context, LtLightGroup group, LtNat32 mask);
LI_EXPORT LtStatus LiShadingInitialiseLights(void);
LI_EXPORT LtStatus LiShadingInitialiseLightsFromLightGroup(LtLightGroup group, LtNat32 mask);
LI_EXPORT void *LiShadingTerminateLights(void);
LI_EXPORT LtStatus LiShadingGetVisibleSamples(LtNat32 *count);

// One light at one point.
LI_EXPORT LtStatus LiLightIlluminatePoint(LtShader light, LtInt32 shadows, void *primitive, void *polygon,
                                          const double *position, const double *normal, double first,
                                          double second, double third, LtLightSample *samples);
LI_EXPORT LtStatus LiLightIrradianceAtPoint(LtShader light, LtInt32 shadows, void *primitive, void *polygon,
                                            const double *position, const double *normal, double first,
                                            double second, double third, double *colour, LtNat32 *lit);
LI_EXPORT LtStatus LiShadingInitLightsShadingPoint(LtShader light, const double *position,
                                                   const double *normal, LtNat32 ignored);
LI_EXPORT void LiShadingInitialisePoint(const double *position, const double *normal);
LI_EXPORT void LiLightGetIntensity(LtShader light, LtNat32 *on, double *intensity, double *colour);

// Photometric intensity to colour. Units codes: 0 no conversion; for point
// lights 1 to 4 (candela, kilocandela, lumen and kilolumen over the solid
// angle); for distant lights 5, 6 and 8 (lux, kilolux, foot-candle).
LI_EXPORT LtStatus LiLightPointEvaluateColour(const double *colour, double intensity, double kelvin,
                                              double solidAngle, LtNat32 units, double *out);
LI_EXPORT LtStatus LiLightDistantEvaluateColour(const double *colour, double intensity, double kelvin,
                                                LtNat32 units, double *out);
