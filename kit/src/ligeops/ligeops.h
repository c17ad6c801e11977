// The geometry operators module (module 22, "ligeops"): the planar loop
// triangulator (segments and segment loops cut into triangles by an ear
// clipper that prefers well-shaped ears whose circumcircle is empty) and the
// triangulation of polygonal primitives in place.
//
// Statuses: 0x40000012 refuses a missing or unsuitable argument or an
// unknown action; 0x40000006 reports exhausted memory; 0x40000002 marks a
// polygon that could not be triangulated (it stays as it was).
#pragma once

#include "ligeom.h"

inline constexpr LtNat32 kLiGeometryOperatorsModule = 22;

// The module's entry. Controls 0x160001 to 0x160011 (0x160004 is none),
// actions 0x160001 (triangulate the current primitive list), process 1
// "Interpenetration".
LI_EXPORT LtStatus LiEntryGeometryOperators(LtNat32 query, LtData *answer);

// One point of a loop: its plane coordinates and the caller's datum.
struct _LtSegment
{
    double x;
    double y;
    void *data;
    _LtSegment *next;
};
typedef _LtSegment *LtSegment;

// A closed ring of segments from first round to first again. Flag 0x800:
// the loop does not own its segments.
struct _LtSegmentLoop
{
    LtNat32 flags;
    LtSegment first;
    LtSegment last;
    void *user;
};
typedef _LtSegmentLoop *LtSegmentLoop;

typedef void (*LtSegmentFreeFunc)(void *data);
// Receives each triangle, counter-clockwise for a counter-clockwise loop.
typedef void (*LtSegmentEmitFunc)(void *data0, void *data1, void *data2);
// Nonzero marks a point as a feature point.
typedef LtInt32 (*LtSegmentFeatureFunc)(void *data);

LI_EXPORT LtSegment LiSegmentCreate(const double *xy, void *data, LtSegment next);
LI_EXPORT LtStatus LiSegmentDestroy(LtSegment segment, LtSegmentFreeFunc freeData);
LI_EXPORT LtSegmentLoop LiSegmentLoopCreate(LtNat32 flags, LtSegment first, LtSegment last, void *user);
LI_EXPORT LtStatus LiSegmentLoopDestroy(LtSegmentLoop loop, LtSegmentFreeFunc freeData);
// 0 (also when the loop ends without further triangles), 0x40000012 for no
// loop or a ring that does not close, 0x40000006 without memory.
LI_EXPORT LtStatus LiSegmentLoopTriangulate(LtSegmentLoop loop, LtSegmentEmitFunc emit,
                                            LtSegmentFeatureFunc feature);

// Replaces every polygon of more than three corners of a polygon or mesh
// primitive by triangles, in its place in the polygon ring, and marks the
// primitive triangulated (flag 0x80). Mode 0 and 3 triangulate; the
// refinement modes are not offered (0x40000012).
LI_EXPORT LtStatus LiPrimitiveTriangulate(LtPrimitive primitive, LtNat32 mode);

// Triangle meshes: strips of a triangulated primitive (kind 3 or 4), held
// in its property 314 and shared by its copies. Flags 1 for a strip of the
// default or alternative grower, 2 for the simple grower; bit 0x10 set
// when the strip's first triangle, as stored, runs against the winding of
// the triangle it started from (a drawing then sends the first corner
// twice).
struct _LtTriMesh;
struct _LtTriStrip;
// Builds and attaches the primitive's mesh (replacing the one it had); 0 or
// the failing statuses OR'ed. A primitive of another kind: 0, no change.
LI_EXPORT LtStatus LiPrimitiveTriMesh(LtPrimitive primitive);
LI_EXPORT _LtTriStrip *LiTriMeshGetTriStrip(_LtTriMesh *mesh);
LI_EXPORT _LtTriStrip *LiTriStripGetNext(_LtTriStrip *strip);
// The strip's first vertex reference; the ring runs on to it again.
LI_EXPORT LtReference *LiTriStripGetFirstVertex(_LtTriStrip *strip);
LI_EXPORT LtNat32 LiTriStripGetPolygonDirection(_LtTriStrip *strip);
LI_EXPORT LtNat32 LiTriStripGetFlags(_LtTriStrip *strip);
// The primitive's triangle mesh, or none.
LI_EXPORT _LtTriMesh *LiPrimitiveGetTriMesh(LtPrimitive primitive);
