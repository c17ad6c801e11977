// The mesher's calls inside the module: the triangulation of a primitive's
// polygons that the meshing passes run after, and the subdivision its
// benchmark and tests run with either choice of the longest edge.
#pragma once

#include "ligeops.h"

#include <vector>

// The polygons of the primitive's ring after a triangulation, in ring
// order, each with the position of the polygon it was cut from.
struct RlTriangleSources
{
    std::vector<void *> polygons;
    std::vector<LtNat32> sources;
};

// Replaces every polygon of more than three corners by triangles at its
// place in the ring (the flags are left alone); 0 or the polygons'
// statuses OR'ed.
LtStatus RlPolygonsTriangulate(LtPrimitive p, RlTriangleSources *sources);

// Bisects the longest edges of a triangulated primitive through the module's
// own operations until it has count faces. The longest edge comes from a
// heap, or with scan set from a walk of every edge per bisection (the
// reference the heap is measured and checked against).
LtStatus RlMeshingSubdivideToCount(LtPrimitive p, LtNat32 count, bool scan);
