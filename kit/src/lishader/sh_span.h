// Placing a sample point inside a polygon of shade contexts in world space
// and in image space, and interpolating their vertex data there.
#pragma once

#include "lishader.h"

// The world position of a shade context (the shade contexts' own module
// answers it).
LI_EXPORT LtStatus LiShadeContextGetPw(LtShadeContext context, double *pw);

// 1 when the shade context's sample point, placed over the ring's extent in
// the plane of its first member's geometric normal, lies inside the ring of
// world positions; the vertex is then interpolated and the geometric normal
// taken from the first member. 0 otherwise, the shade context unchanged.
LI_EXPORT LtNat32 LiShadeContextPointInWorldPolygon(LtShadeContext context, LtShadeContextReference *ring);

// The same over the ring members' image coordinates (Xo, Yo), with the shade
// context's own (Xo, Yo) as the point.
LI_EXPORT LtNat32 RlShadeContextInterpolateOffsetPolygon(LtShadeContext context,
                                                         LtShadeContextReference *ring);

// The scan-line axes of a normal: the dominant axis is z when |z| is at
// least |x| and |y|, else y when |y| > |x|, else x; the first axis follows it
// in the cycle x, y, z and the second follows the first.
LI_EXPORT void RlScanLineAxes(const double *normal, int *first, int *second);
