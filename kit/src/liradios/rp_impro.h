// Mesh improvement: swaps the diagonals of flat convex quadrilaterals of
// meshed entities that follow the brightness of their vertices badly, and
// the triangle helpers it measures with.
#pragma once

#include "liradios.h"

// (a - b) x (c - b), made unit length when longer than 0.00001.
void RlRadiosityTriangleNormal(double *out, const double *a, const double *b, const double *c);
// Twice the area over the square of the longest edge: sqrt(3)/2 for an
// equilateral triangle, 0 for a degenerate one.
double RlRadiosityTriangleShape(const double *a, const double *b, const double *c);
// Sweeps every entity (primitive null) or the entities of one primitive
// until a sweep swaps nothing, or once with the single-pass switch; sets
// the mesh-improved mark. Message 872 and 0x40000012 for a primitive that
// owns no entity; an overlay's or a swap's failure ends the pass with it.
LtStatus RlRadiosityImprovePass(_LtPrimitive *primitive);
