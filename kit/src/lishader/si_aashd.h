// Anti-aliasing in the light loop: while the lights of a shading point
// are evaluated, a shadow test may run shaders on an occluder. The sampler
// of the light-loop slot remembers the shading point when the loop began
// and the context active then (the outer context), answers each query by
// asking the outer context with the shader globals set back to that point,
// and moves the answer along the light's direction onto the surface being
// shaded. With mode bit 0x400 clear the loop has no world-space footprint.
//
// It lives on the footprint record of the screen-sample sampler; its area
// polygon is the record's ring of shade contexts on the projected corners
// (si_aaply), and the saved point includes the displacement entry in force
// then.
#pragma once

#include "lisystem.h"

struct LiAAContext;
struct RlShadingContext;

LI_EXPORT LtStatus RlAALightLoopConfigure(LiAAContext *context);
LI_EXPORT LtStatus RlAALightLoopUpdate(RlShadingContext *shading, LiAAContext *context, LtNat32 event,
                                       void *data, LtInt32 kind);
LI_EXPORT LtStatus RlAALightSTAreaPoly(LiAAContext *context, LtInt32 code, LtInt32 *count, double **vertices);
LI_EXPORT LtStatus RlAALightDecomposedArea(LiAAContext *context, LtInt32 mode, double threshold,
                                           LtInt32 clamp, LtInt32 *count, double **boxes);
LI_EXPORT LtStatus RlAALightCoordsPw(LiAAContext *context, LtInt32 *count, double **points);
LI_EXPORT LtStatus RlAALightCoordsP(LiAAContext *context, LtInt32 *count, double **points);
LI_EXPORT LtStatus RlAALightCoordsPwN(LiAAContext *context, LtInt32 *count, double **points,
                                      double **normals);
// Re-expresses the globals' s and t derivatives (and filter scales) on the
// saved tangent plane as seen from the shadow test's light.
LI_EXPORT void RlAALightProjectDerivatives(LiAAContext *context);
