// What the sketch styles share with the NPR module's post-process and
// shadow shaders: the vector field the "pencil seed" fills and the "line
// integral convolution" follows, and the numerical helpers of the shaders
// (the Bessel function J1, the streamline convolution of one pixel and the
// brush stamp).
#pragma once

#include "lisystem.h"

// A field of two-dimensional directions, one pair of doubles (x, y) per
// pixel of the view's sub-image, row by row. It carries its size, so a
// shader given a field of another size than its image reads and writes
// only the cells the field has.
struct RlNPRVectorField
{
    LtNat32 width, height;
    double *cells;
};

// A field of width x height zero directions; none when it cannot be
// allocated or a side is 0.
LI_EXPORT RlNPRVectorField *LiNPRVectorFieldCreate(LtNat32 width, LtNat32 height);
LI_EXPORT void LiNPRVectorFieldDestroy(RlNPRVectorField *field);

// The Bessel function of the first kind of order one.
LI_EXPORT double RlNPRBesselJ1(double x);

// Convolves the colour image (three doubles per pixel, W per row) along the
// streamline of the field (two doubles per cell, W per row) through the
// point (x, y). 1 with the colour, 0 when no usable weight was gathered.
// The object array is passed on, not read.
LI_EXPORT LtInt32 RlNPRStreamlineConvolve(const double *field, void *objects, const double *image, double x,
                                          double y, LtNat32 W, LtNat32 H, double length, LtNat32 iterations,
                                          double *colour);

// A coverage brush: width x height values, row by row, placed with its
// origin on the stamped point.
struct RlNPRBrush
{
    LtInt32 width, height, xOrigin, yOrigin;
    const double *coverage;
};

// Stamps the brush at (x, y) into the RGBA picture (four doubles a pixel,
// `width` per row), blending from the source picture of the same layout.
// The mask, the depth buffer and the coverage buffer (one double a pixel)
// are each optional.
LI_EXPORT void RlNPRBrushStamp(double *destination, const double *mask, double *depth, double *coverage,
                               double depthValue, LtInt32 x, LtInt32 y, LtInt32 width, LtInt32 height,
                               const RlNPRBrush *brush, double opacity, double alphaValue,
                               const double *source, double fade);
