// Normals of displaced surfaces from a height function.
#pragma once

#include "lishader.h"

// A relief height at a point (3D) or at texture coordinates (2D), with the
// caller's data.
typedef double (*RlHeightFunction3D)(const double *point, void *data);
typedef double (*RlHeightFunction2D)(double s, double t, void *data);

// The shading normal of the relief at the point: finite differences along
// two tangents of the current normal, a fiftieth of a pixel long (between
// 0.0001 and 0.01); answers normal.
LI_EXPORT double *LiCalculateNormal3D(double *normal, const double *point, RlHeightFunction3D height,
                                      void *data);
// The same along the texture axes at (s, t), 0.01 apart; the current
// normal itself where the relief is flat.
LI_EXPORT double *LiCalculateNormal2D(double *normal, double s, double t, RlHeightFunction2D height,
                                      void *data);
