// The scan line through a point of a primitive's polygon: the nearest
// polygon edge on each side of the point, and the four bilinear weights
// that blend the two edges' vertices into the vertex data at the point.
// Ray hits and picks interpolate vertex data with them.
#pragma once

#include "lishader.h"

struct _LtPrimitive;

// The nearest polygon edge below and above the point along the second axis
// of the scan line, each by its two vertices (null where none was found),
// with the edge weights that place the crossing between them and the
// crossing's coordinate on the second axis.
struct RlPolygonSpan
{
    int inside;
    int foundBelow, foundAbove;
    void *below[2], *above[2];
    double belowWeights[2], aboveWeights[2];
    double belowAt, aboveAt;
};

// The scan-line search over the polygon's corner ring (world positions),
// the scan line running along the first axis through the point and the
// crossings measured on the second (axes 0, 1, 2 for x, y, z). Answers 0
// when an edge was found on both sides; 2 when not (the span says which
// side was found), or when the polygon has no corners with positions;
// 0x20000012 for a missing primitive, point or span or an axis out of
// range, or the same axis twice.
LI_EXPORT LtStatus RlPolygonSpanAtPointAxes(_LtPrimitive *primitive, void *polygon, const double *point,
                                            int first, int second, RlPolygonSpan *span);
// The same with the axes the scan-line rule gives for the normal.
LI_EXPORT LtStatus RlPolygonSpanAtPoint(_LtPrimitive *primitive, void *polygon, const double *point,
                                        const double *normal, RlPolygonSpan *span);
// The four vertices and weights that interpolate vertex data at the point:
// the low edge's two vertices, then the high edge's. A side without an
// edge uses the polygon's first vertex twice with weights 1 and 0 times its
// span weight. Without a polygon (or corners) the vertices are null and
// every weight 0.5, and the answer is 2; 0x20000012 for a missing point,
// normal or output.
LI_EXPORT LtStatus RlPolygonInterpolationWeights(_LtPrimitive *primitive, void *polygon, const double *point,
                                                 const double *normal, void *vertices[4], double weights[4]);
