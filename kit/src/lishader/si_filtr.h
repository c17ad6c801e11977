// Texture sampling: the nearest texel at the shading point, and filtered
// values over the area of texture space the current sample covers.
//
// The area call does not filter by itself: it dispatches to one of eight
// methods that the anti-aliasing mode flags install in the anti-aliasing
// state's texture-filter table, one pair (pyramid method, area-table
// method) per purpose. Three families exist: the nearest texel; the
// projected footprint (the shading point's texture derivatives projected to
// the screen, then trilinear pyramid filtering or an area-table box
// filter); and the active anti-aliasing context's decomposition of the
// sample's s-t area into rectangles, filtered the same two ways. Area-table
// filters integrate rectangles with the box routines each area-table
// texture carries (installed here when the table is built).
//
// Sampling reads only the texture and the calling thread's shading context,
// shader globals and anti-aliasing state; it takes no lock and allocates
// nothing.
#pragma once

#include "lisystem.h"

struct RlShadingContext;
struct RlTexture;

// A filter method of the texture-filter table: (shading context, values
// out, count 1 or 3, texture), answering a kit status.
typedef LtStatus (*RlTextureSampleFunc)(RlShadingContext *context, double *values, LtInt32 count,
                                        RlTexture *texture);

// The nearest texel, and the filtered value by the method of the active
// anti-aliasing kind. Count 1 answers the first channel, count 3 three
// (a one-channel texture repeats its value); 8-bit texels are scaled by
// 1/255. A null texture zeroes the values and answers 0; an unlinked one
// answers its average colour and 0x20000012; a count other than 1 or 3, or
// null values, answers 0x20000012 with nothing written.
LI_EXPORT LtStatus LiTextureSamplePoint(double *values, LtInt32 count, RlTexture *texture);
LI_EXPORT LtStatus LiTextureSampleArea(double *values, LtInt32 count, RlTexture *texture);

// Fills the current shading context's texture-filter table from its
// anti-aliasing mode flags; answers 0 (0x20000012 without a context or
// anti-aliasing state).
LI_EXPORT LtStatus RlTextureFiltersInstall(void);
// How many screen pixels one unit of s and of t covers, divided by the
// sharpness (lengths a and b along unit dP/ds and dP/dt, texture size); a
// projection at w = 0 or a degenerate screen vector gives 1.0 in both.
LI_EXPORT void RlTextureFootprint(double a, double b, double *footprintS, double *footprintT, double size);
// Installs a new area table's box routines: the fixed-point ones when
// fixedPoint is set, else the double-precision ones.
LI_EXPORT void RlTextureBoxRoutinesInstall(RlTexture *texture, LtInt32 fixedPoint);

// The eight filter methods.
LI_EXPORT LtStatus RlTextureSampleMipNearest(RlShadingContext *context, double *values, LtInt32 count,
                                             RlTexture *texture);
LI_EXPORT LtStatus RlTextureSampleTableNearest(RlShadingContext *context, double *values, LtInt32 count,
                                               RlTexture *texture);
LI_EXPORT LtStatus RlTextureSampleMipFootprint(RlShadingContext *context, double *values, LtInt32 count,
                                               RlTexture *texture);
LI_EXPORT LtStatus RlTextureSampleTableFootprint(RlShadingContext *context, double *values, LtInt32 count,
                                                 RlTexture *texture);
LI_EXPORT LtStatus RlTextureSampleMipContext(RlShadingContext *context, double *values, LtInt32 count,
                                             RlTexture *texture);
LI_EXPORT LtStatus RlTextureSampleTableContext(RlShadingContext *context, double *values, LtInt32 count,
                                               RlTexture *texture);

// The double-precision box routine of an area table over three channels
// (a rectangle inside [0, 1]²), whichever routine the table carries.
LI_EXPORT void RlTextureBoxColourDouble(const RlTexture *texture, const double *rectangle, LtInt32 n,
                                        double *values, double *area);
// Integrates the rectangle (s minimum, s maximum, t minimum, t maximum;
// any position, wrapped by repetition) over an area table with threshold
// n, adding its sums into values (count 1 or 3) and its area into the
// accumulator. A rectangle with a bound that is not finite adds nothing.
LI_EXPORT void RlTextureRectangleIntegrate(RlTexture *texture, const double *rectangle, LtInt32 n,
                                           LtInt32 count, double *values, double *area);
