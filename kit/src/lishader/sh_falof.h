// Light fall-off by distance and the pixel saturation level.
//
// The four fall-off laws (2: 1/(d+1), 3: 1/(d²+1), 4: 1/d, 5: 1/d²; any
// other mode leaves light unchanged) and their inverses, which answer the
// distance at which a light falls to a level. The extended forms take a
// factor k on the distance and a cut-off distance r beyond which light is
// gone. The pixel saturation level is the brightest colour a pixel can
// reach: renderers cut off light rays below it and scale images by it.
#pragma once

#include "lisystem.h"

struct RlShadingContext;
struct _LtPrimitive;
struct _LtShader;

// The answer of a fall-off law where the distance is not above 0 and of an
// inverse where the level is not above 0 or no law applies: "as far as
// anything reaches".
constexpr double kRlFallOffFar = 1e20;

// Fall-off by mode at distance d with squared distance q; the light (or
// its fall-off data) is the caller's and unused by these laws.
LI_EXPORT double LiLightFallOff(LtNat32 mode, void *light, double distance, double squaredDistance);
LI_EXPORT double LiLightInverseFallOff(LtNat32 mode, void *light, double level);
// parameters: (k, cut-off r), or null for no extended fall-off.
LI_EXPORT double LiLightExtendedFallOff(LtNat32 mode, const double *parameters, double distance,
                                        double squaredDistance);
LI_EXPORT double LiLightExtendedInverseFallOff(LtNat32 mode, const double *parameters, double level);

// The saturation level; on failure (1, 1, 1), a diagnostic and the status.
LI_EXPORT LtStatus LiPixelSaturationValue(double *colour);
// The level divided by 256, as light-ray cut-off uses it; on failure 1/256
// in each component and a diagnostic naming this file and line.
LI_EXPORT LtStatus RlPixelSaturationScaled(double *colour);
// The level the inverse tone shaders give for the clamp ceiling (1 when
// clamping is off), divided by 256 when scaled is set.
LI_EXPORT LtStatus RlPixelSaturationFromTone(double *colour, LtNat32 scaled);
// The level estimated from the scene: the brightest light the light list
// gives along two diagonals of the scene box (when there are lights and
// primitives), or the foreground over the background when brighter; the
// box's status when it cannot be had, 0x20000002 when nothing gives one.
LI_EXPORT LtStatus RlPixelSaturationEstimate(double *colour);

// Controls 0x50019 (automatic saturation, an integer) and 0x5001A (the
// fixed saturation colour, three doubles); 2 for another control.
LI_EXPORT LtStatus RlSaturationControlSet(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus RlSaturationControlGet(LtNat32 code, LtData *value);

// The expansion bits a primitive's shading needs for the surface
// parameters "u" and "v": 0x180 when its colour or reflectance shader (or
// a shader under one) reads them, or when its texture space does (only
// 0x80 at shading method 2 unless the displacement or reflectance shader
// needs texture data); 0 when nothing reads them.
LI_EXPORT LtNat32 LiShadingRequiresUVGlobals(_LtPrimitive *primitive);
// Whether a shader reads "u" or "v", itself or through the shader-valued
// arguments of shaders that pass their arguments on (flag word 4, 0x10).
LI_EXPORT LtNat32 RlShaderUsesUVDeep(_LtShader *shader);
