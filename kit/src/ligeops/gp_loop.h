// The loop triangulator with its chord mode: 1 for the exported call, 0 for
// the triangulation of polygons.
#pragma once

#include "ligeops.h"

LtStatus RlSegmentLoopTriangulate(LtSegmentLoop loop, LtSegmentEmitFunc emit, LtSegmentFeatureFunc feature,
                                  LtNat32 mode);

// The plane axes a polygon of normal n is projected on: u = n x e / |n x e|
// for the coordinate axis e of n's smallest component (ties to the later
// axis as the projection rule orders them), and v = n x u.
void RlPlaneAxes(const double n[3], double u[3], double v[3]);
