// Texture-map derivatives of a primitive's polygon: the polygon's vertex
// ring is read through the primitive model (positions, property 1025, and
// texture coordinates, property 1034, at their offsets in the polygon's
// contents) and handed to the vertex-list routines of si_tmder.
#pragma once

#include "lisystem.h"

struct _LtContents;

// The unit dP/ds and dP/dt of the polygon at normal N, their lengths and
// the flip flag; a status with 0x2000000a set when the polygon has no
// positions or texture coordinates, fewer than three vertices, or
// coordinates that give no derivatives.
LI_EXPORT LtStatus RlPrimitiveTexDerivsCompute(_LtContents *contents, void *polygon, const double normal[3],
                                               double dPds[3], double dPdt[3], double *lengthS,
                                               double *lengthT, LtNat32 *flip);
// The linear map (Gs, Gt) fitted to the polygon's gathered triangle;
// 0x2000000a when s and t are both constant over it.
LI_EXPORT LtStatus RlPrimitiveTexMapCompute(_LtContents *contents, void *polygon, double map[9]);
