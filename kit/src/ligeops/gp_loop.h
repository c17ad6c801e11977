// The loop triangulator with its chord mode: 1 for the exported call, 0 for
// the triangulation of polygons.
#pragma once

#include "ligeops.h"

#include <array>
#include <vector>

LtStatus RlSegmentLoopTriangulate(LtSegmentLoop loop, LtSegmentEmitFunc emit, LtSegmentFeatureFunc feature,
                                  LtNat32 mode);

// Triangulates a counter-clockwise simple loop of distinct points by its
// split into monotone pieces, in O(n log n): the triangles as places in the
// loop, counter-clockwise, none of zero area. False, and no triangles, for a
// loop it cannot take whole (clockwise, self-crossing or touching, a spike
// turning straight back, points not finite).
bool RlSegmentLoopMonotone(const std::vector<std::array<double, 2>> &xy,
                           std::vector<std::array<size_t, 3>> *triangles);

// The plane axes a polygon of normal n is projected on: u = n x e / |n x e|
// for the coordinate axis e of n's smallest component (ties to the later
// axis as the projection rule orders them), and v = n x u.
void RlPlaneAxes(const double n[3], double u[3], double v[3]);
