// A stand-in for the shading module's current light list and light
// shading, for the suites of zurtkit_tests that read it and for the
// radiosity module their programs link: those programs link the material
// stand-in, whose calls the real shading module defines too.
#pragma once

#include "sh_light.h"
#include "sn_light.h"

// The kit's current light list (none at start), which the session views
// unset when they release a light list that is current.
LI_EXPORT LtShaderReference *LiLightListGet(void);
LI_EXPORT LtStatus LiLightListSet(LtShaderReference *list);

// Light shading over the stand-in, which knows no light: no light kinds
// present (flags 0), a light lights no point (irradiance 0x40000012,
// nothing lit), has no power, primitive or generic light (0x40000012).
LI_EXPORT LtStatus LiLightShadingInitialise(LtInt32 ignored, LtNat32 *flags);
LI_EXPORT LtStatus LiLightShadingTerminate(void);
LI_EXPORT LtStatus LiLightIrradianceAtPoint(LtShader light, LtInt32 shadows, void *primitive, void *polygon,
                                            const double *position, const double *normal, double first,
                                            double second, double third, double *colour, LtNat32 *lit);
LI_EXPORT LtStatus LiLightEvaluatePower(LtShader light, double *colour, LtNat32 *word);
LI_EXPORT LtStatus LiLightGetPrimitive(LtShader light, void **primitive);
LI_EXPORT LtStatus LiLightGenericLightInitialise(LtGenericLight light);
LI_EXPORT LtGenericLight LiLightAliasGetLight(LtShader light);
LI_EXPORT LtStatus LiLightIlluminatePoint(LtShader light, LtInt32 shadows, void *primitive, void *polygon,
                                          const double *position, const double *normal, double first,
                                          double second, double third, LtLightSample *samples);
// The shading environment a light is evaluated in: nothing to keep.
LI_EXPORT LtStatus LiShaderPushEnvironment(void);
LI_EXPORT LtStatus LiShaderPopEnvironment(void);

// Shadow tests over the stand-in, which knows no occluder: every segment
// is clear (transmission 1, the filter colour kept).
LI_EXPORT LtStatus LiLightPointToPointHardShadow(void *skip, const double *point, const double *direction,
                                                 LtNat32 first, LtNat32 second, double distance,
                                                 double *transmission);
LI_EXPORT LtStatus LiLightPointToPointTransparentHardShadow(LtNat32 shadowFlags, void *skip,
                                                            const double *point, const double *direction,
                                                            LtNat32 first, LtNat32 second, double distance,
                                                            double *transmission, double *colour);

// Plug-in lights over the stand-in, which shades no image: lights are made,
// referenced and destroyed (a light still referenced is refused), but never
// registered (registering answers 0 and keeps nothing).
struct RlPluginLight;
struct RlPluginLightReference;
LI_EXPORT RlPluginLight *LiShadingPluginLightCreate(void);
LI_EXPORT LtStatus LiShadingPluginLightDestroy(RlPluginLight *light);
LI_EXPORT LtStatus LiShadingPluginLightCallBackSet(RlPluginLight *light, LtNat32 type, LtFunc callback);
LI_EXPORT LtStatus LiShadingPluginLightRegister(RlPluginLight *light);
LI_EXPORT LtStatus LiShadingPluginLightUnregister(RlPluginLight *light);
LI_EXPORT LtStatus LiShadingPluginLightIsRegistered(RlPluginLight *light, LtNat32 *registered);
LI_EXPORT RlPluginLightReference *LiPluginLightReferenceCreate(RlPluginLight *light);
LI_EXPORT LtStatus LiPluginLightReferenceDestroy(RlPluginLightReference *reference, LtNat32 release);
