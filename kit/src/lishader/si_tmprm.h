// Texture-map derivatives of a primitive's polygon: the polygon's vertex
// ring is read through the primitive model (positions, property 1025, and
// texture coordinates, property 1034, at their offsets in the polygon's
// contents) and handed to the vertex-list routines of si_tmder.
#pragma once

#include "lisystem.h"

struct _LtContents;
struct _LtPrimitive;
struct RlGenericReference;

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

// One texture derivative as the OpenGL renderer's tangent frames take it:
// the unit direction in which the position moves as the coordinate grows,
// the distance per unit of the coordinate, and (for a polygon) whether
// dP/ds x dP/dt faces against the normal.
struct RlTexDerivsRecord
{
    double direction[3];
    double length;
    LtInt32 flip;
};

// The derivatives of the primitive's polygon at normal N (through
// RlPrimitiveTexDerivsCompute), with the flip flag in both records; 2 for
// a missing argument or primitive model.
LI_EXPORT LtStatus RlPrimitiveTexDerivsGet(_LtPrimitive *primitive, void *polygon, const double normal[3],
                                           RlTexDerivsRecord *dPds, RlTexDerivsRecord *dPdt);
// The derivatives at the first vertex of the triangle of a vertex ring's
// first three vertices (from the ring node given), their positions and
// (s, t) read at the byte offsets in the vertex records, into
// derivatives[0] (s) and derivatives[1] (t); valid becomes 1 when they
// were made. A negative offset answers 0x20000012; fewer than three
// vertices answer 0 with valid 0.
LI_EXPORT LtStatus RlVertexRingTexDerivs(RlGenericReference *first, const double normal[3],
                                         int32_t positionOffset, int32_t textureOffset,
                                         RlTexDerivsRecord *derivatives, LtInt32 *valid);
// dP/ds and dP/dt (each its unit direction times its length) of a triangle
// of three positions (9 doubles) and three (s, t) pairs (6 doubles), in its
// own plane, written to out[0] and out[1]; 2 when an input is missing,
// 0x2000000a when the triangle gives no derivatives.
LI_EXPORT LtStatus RlTriangleTexDerivs(const double *positions, const double *texCoords, double **out);
