// Small polygon meshes of the real primitive model for the tests, and what
// the tests read of them: the vertex, polygon and edge rings in order, a
// polygon's corners, and the place of a property in one of its records.
#pragma once

#include "ligeom.h"
#include "limeshio.h"

#include <array>
#include <vector>

// A polygon mesh (flags 3) with the given positions and faces (vertex
// indices), under contents holding the mesh rings, counts, bounds, plane,
// position and normal and the given ids; its edges built when asked.
LtPrimitive TestMeshCreate(const std::vector<std::array<double, 3>> &positions,
                           const std::vector<std::vector<int>> &faces, const std::vector<LtNat32> &extra = {},
                           bool edges = false);
// The records of the primitive's rings, from each ring's entry.
std::vector<void *> TestVertices(LtPrimitive primitive);
std::vector<void *> TestPolygons(LtPrimitive primitive);
std::vector<void *> TestEdges(LtPrimitive primitive);
// The vertices a polygon's ring names, in corner order.
std::vector<void *> TestPolygonVertices(LtPrimitive primitive, void *polygon);
// The place of a property in a record of the primitive (the primitive's
// own record for none), or none when its contents do not hold it.
unsigned char *TestPlace(LtPrimitive primitive, void *record, LtNat32 id);
// A vertex's position (LI_PROP_VERT_WORLD).
std::array<double, 3> TestPosition(LtPrimitive primitive, void *vertex);
// A declared property's callback by its code (1 copy, 2 initialise, 3
// spare, 4 get, 5 release, 28 stream read, 32 stream write, 36 archive
// read, 40 archive write), or none.
LtFunc TestPropertyCallBack(LtNat32 id, LtNat32 code);
// What a procedural's class answers to its expand callback (3) with the
// primitive's data: the ring, the caller's.
LtReference *TestProceduralExpand(LtPrimitive procedural);
// The member ring an instance or group holds (property 292), its own.
LtReference *TestInstanceMembers(LtPrimitive instance);
