// The ray-trace core's geometric tests: a point against a polygon in one
// of three axis projections, a polygon against an axis-aligned cell, the
// face filters that queries install, and the test of one ray against the
// items of a leaf. Internal to the kit.
#pragma once

#include "rc_vars.h"

// The fixed tolerance of the overlap tests and of the parallel test.
inline constexpr double kRlGeomTolerance = 1e-12;

// Point in polygon (1 inside or on the boundary, 0 outside) in the
// projection the kind code names (codes 0 and 4 answer 0); tolerance is the
// squared edge distance counted as on the edge.
int RlPolygonContainsPointByKind(LtNat32 kind, const double point[3], const RlRayPolygon *polygon,
                                 double tolerance);
int RlTriangleContainsPoint(int u, int v, const double point[3], const RlRayPolygon *polygon,
                            double tolerance);
int RlPolygonContainsPoint(int u, int v, const double point[3], const RlRayPolygon *polygon,
                           double tolerance);

// Polygon against cell (box: min x, max x, min y, max y, min z, max z):
// 2 disjoint, 1 or 3 overlapping.
int RlPolygonBoxOverlapByKind(LtNat32 kind, const double box[6], const RlRayPolygon *polygon);

// The kind code of a polygon: its projection from the plane normal, bit 2
// unless the ring has exactly three vertices.
LtNat32 RlRayPolygonKind(const RlRayPolygon *polygon);

// Face filters: non-zero skips the polygon. Rays skip polygons facing away
// from their origin; shadow rays skip every polygon of a primitive that
// casts no shadow and the front faces of one-sided ones.
int RlRayFaceFilter(const RlRayQuery *query, const RlRayPrimitive *primitive, const RlRayPolygon *polygon,
                    double nd);
int RlShadowFaceFilter(const RlRayQuery *query, const RlRayPrimitive *primitive, const RlRayPolygon *polygon,
                       double nd);

// Tests the ray against the handles in array order, keeping the nearest
// accepted hit in the query and the state; answers the number of hits
// accepted. The query's end cell is moved to the hit's cell after a hit.
LtNat32 RlOctreeLeafTest(RlRayQuery *query, const RlRayHandle *handles, LtNat32 count);
