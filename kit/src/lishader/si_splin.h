// Cubic splines through a row of knots, over scalars, colours and points:
// the curve runs from knot 1 (parameter 0) to knot n - 2 (parameter 1),
// the first and last knots only shaping its ends.
#pragma once

#include "lishader.h"

// 1 and the value; 0 with nothing written when n < 4 or x is outside
// [0, 1].
LI_EXPORT LtInt32 LiSplineFloat(double *value, double x, LtInt32 n, const double *knots);
// The same per channel of colour knots (three doubles each).
LI_EXPORT LtInt32 LiSplineColour(double *colour, double x, LtInt32 n, const double *knots);
// The same per coordinate of point knots (three doubles each).
LI_EXPORT LtInt32 LiSplinePoint(double *point, double x, LtInt32 n, const double *knots);
