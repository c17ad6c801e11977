// The polygon construction module's internal records: the loop record of a
// polygon's boundary or hole, the loop plane and the merge of a polygon's
// loops into one ring (shared by the incremental construction and the
// one-shot meshes), and the module's controls and creation-contents cache.
// Internal to the kit.
#pragma once

#include "ge_model.h"
#include "lipoly.h"

// One loop of a polygon: its vertex reference ring (head, after the
// extents are found, is the node of its extreme corner), its extents in
// its projection plane, the next loop of the polygon's ring of loops, its
// projection axes (0 x, 1 y, 2 z) and whether its normal's dominant
// component is positive.
struct RlPolygonalLoop
{
    RlGenericReference *head;
    double aMin, aMax, bMin, bMax;
    RlPolygonalLoop *next;
    LtNat32 axisA, axisB;
    LtNat32 orientation;
    LtPrimitive primitive;
};

// The loop-record pool of the module (free-list id 0x30001).
RlPolygonalLoop *RlPolygonalLoopTake(LtPrimitive p, RlGenericReference *ring);
void RlPolygonalLoopRelease(RlPolygonalLoop *loop);

// The plane of a loop: its Newell normal about the centroid becomes the
// polygon normal when it has a length, else the normal an earlier loop of
// the polygon left is used; with neither (or a corner that is not a finite
// point) the loop fails with 2. Then the projection axes and the extents
// are found and the head moves to the extreme corner.
LtStatus RlPolygonalLoopPlane(LtPrimitive p, RlPolygonalLoop *loop, double normal[3]);

// Merges the ring of loops entered at *entry into one ring by bridging
// every hole into the outer loop; *entry becomes the outer loop, whose head
// ring is the merged ring and whose record is the only one left. On a
// failure (0x40000002 no bridge, 0x40000006 no memory) the loops are left
// for the caller to release.
LtStatus RlPolygonalMergeLoops(LtPrimitive p, RlPolygonalLoop **entry);

// Releases every loop record of the ring entered at entry; with rings, the
// loops' reference rings are destroyed too.
void RlPolygonalLoopsDrop(LtPrimitive p, RlPolygonalLoop *entry, bool rings);

// Whether every corner of the ring lies exactly where the next one does.
bool RlPolygonalRingCoincides(LtPrimitive p, RlGenericReference *ring);

// Resets the polygon's plane; a corner that is not a finite point makes it
// degenerate (2) before the plane is tried.
LtStatus RlPolygonalPlaneReset(LtPrimitive p, void *polygon);

// The controls and the cache of creation contents.
struct RlPolygonalControls
{
    double tolerance;
    LtNat32 checkFlags;
    LtNat32 toleranceFlags;
};
RlPolygonalControls *RlPolygonalControlsGet();
// The creation contents of a kind (1 polygon, 3 mesh, 5 polyline, 6
// polyline set) united with extra ids; none outside the module's life.
LtContents RlPolygonalCreationContents(LtNat32 kind, LtNat32 count, const LtNat32 *ids);

// The construction state's lifecycle (the module's initialise and
// terminate steps); the one-shot calls' part of the state lives with them.
LtStatus RlPolygonalStateInitialise();
LtStatus RlPolygonalStateTerminate();
bool RlPolygonalLoopPoolExists();
LtStatus RlPolygonalLoopPoolCreate();
void RlPolygonalLoopPoolDestroy();
