// The streamline walker behind RlNPRStreamlineConvolve, for a field and an
// image whose rows may differ in length from the walked W x H window.
#pragma once

#include "lisystem.h"

LtInt32 RlNPRStreamlineWalk(const double *field, LtNat32 fieldStride, const double *image,
                            LtNat32 imageStride, double x, double y, LtNat32 W, LtNat32 H, double length,
                            LtNat32 iterations, double *colour);
