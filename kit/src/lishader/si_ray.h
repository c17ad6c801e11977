// The services between the shading state and the renderers: the image's
// pixel geometry and the two eye-ray set-ups, the ray-traced shadow switch,
// the texture-coordinate range of the current sample, and the colour of a
// material over a small patch.
#pragma once

#include "lishader.h"

LI_EXPORT LtStatus RlRayShadeInitialise(void);
LI_EXPORT LtStatus RlRayShadeTerminate(void);
// Control 0x50006: whether lights may use ray-traced shadows.
LI_EXPORT LtStatus RlShadowRaysEnableSet(LtInt32 value);
LI_EXPORT LtInt32 RlShadowRaysEnableGet(void);

// The pixel steps along the image axes and the centre of the window's first
// pixel, from the view's image size, axes and window (nothing changes
// while the view has not given them, or gives an empty image).
// RlShadingImagePixelAxes, RlEyeRaySetUpPerspective and
// RlEyeRaySetUpParallel are declared with the image set-up (sh_image.h).
// The eye-ray set-ups take the shading context, the globals they write and
// the contents record of the globals' vertex data (null for a ray through
// the globals' pixel).
// The eye distance of a pixel ray, which meets nothing on its way.
constexpr double kRlPixelRayDistance = 1e38;

// The s-t range of the current sample (s minimum, s maximum, t minimum,
// t maximum; the extended form also the ranges of t - s and t + s), from the
// anti-aliasing state's range method for the shading under way.
LI_EXPORT LtStatus LiShadingSTRange(double *range);
LI_EXPORT LtStatus LiShadingSTRangeExtended(double *range, double *diagonal);

// The material's colour over a patch of up to four vertices (array of
// vertex records of the primitive); more vertices than four use the first
// four. The colour is written only on success.
LI_EXPORT LtStatus LiShadingEvalPatchColour(LtMaterial material, void *primitive, LtInt32 count,
                                            void **vertices, double *normal, double *colour);
// The most vertices a patch is evaluated over.
constexpr LtInt32 kRlPatchMaxVertices = 4;
