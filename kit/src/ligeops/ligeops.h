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
// actions 0x160001 (triangulate the current primitive list), 0x160002
// (cut the list's primitives where they pass through each other), 0x160003
// (duplicate the sides of its two-sided primitives), process 1
// "Interpenetration".
LI_EXPORT LtStatus LiEntryGeometryOperators(LtNat32 query, LtData *answer);

// Cuts every primitive of the first ring where it passes through a
// primitive of the second, so that the lines where they meet become edges
// (only the first's polygons are cut unless control 0x160003 is set). A
// primitive takes part once: the run marks it done (bit 0 of property 335).
// 16 when either ring holds nothing to cut, 0x40 when interrupted (nothing
// is then marked done; interrupted while the rings are read, nothing is
// cut either).
LI_EXPORT LtStatus LiPrimitiveReferenceIntersect(LtReference *first, LtReference *second);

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
// primitive triangulated (flag 0x80). Mode 0 triangulates; 1 then bisects
// the longest edges to the refinement's triangle count, 2 to its edge
// length; 3 takes the mode from the refinement. The refinement (the
// primitive's own criteria over the module's) may also split long edges
// first and swap diagonals to raise the smallest angle. 0x40 when the user
// interrupted a refinement, 0x40000006 when memory ran out during one: the
// primitive is left in whole triangles either way.
LI_EXPORT LtStatus LiPrimitiveTriangulate(LtPrimitive primitive, LtNat32 mode);
// Meshes the primitive in levels, one per refinement of the ring (given by
// its last element, at least two): the first triangulates, each later one
// refines the mesh the level before left. The primitive's own refinement is
// attached again at the end; 0x40000012 for fewer than two refinements.
LI_EXPORT LtStatus LiPrimitiveHierarchicalTriangulate(LtPrimitive primitive, RlGenericReference *refinements);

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

// ---- Meshing callbacks -------------------------------------------------------
// The four operations the mesher changes a primitive through; a call set to
// none stands for the module's own operation. Call codes 0x160001 insert a
// bridge, 0x160002 split an edge, 0x160003 swap an edge, 0x160004 compute a
// triangle's properties.
struct _LtMeshingCallBacks
{
    LtNat32 flags; // bit 1 << k: call k + 1 set; 0x80000000 destroyed
    LtNat32 references;
    LtFunc calls[4];
};
typedef void *(*LtMeshingInsertBridgeFunc)(LtPrimitive, void *polygon, LtReference *a, LtReference *b);
typedef void *(*LtMeshingEdgeSplitFunc)(LtPrimitive, void *polygon, LtReference *r, void *otherPolygon,
                                        LtReference *link, double t);
typedef LtStatus (*LtMeshingEdgeSwapFunc)(LtPrimitive, void *polygon1, LtReference *r1, void *polygon2,
                                          LtReference *r2);
typedef LtStatus (*LtMeshingTriPropertiesFunc)(LtPrimitive, void *polygon);

LI_EXPORT _LtMeshingCallBacks *LiMeshingCallBacksCreate(void);
LI_EXPORT _LtMeshingCallBacks *LiMeshingCallBacksCopy(_LtMeshingCallBacks *callbacks);
LI_EXPORT LtStatus LiMeshingCallBacksDestroy(_LtMeshingCallBacks *callbacks);
LI_EXPORT LtStatus LiMeshingCallBacksDebug(_LtMeshingCallBacks *callbacks);
LI_EXPORT LtStatus LiMeshingCallBacksSetCall(_LtMeshingCallBacks *callbacks, LtNat32 code, LtFunc function);
LI_EXPORT LtStatus LiMeshingCallBacksGetCall(_LtMeshingCallBacks *callbacks, LtNat32 code, LtFunc *function);
// 1 set, 2 not set, 0 for none or an unknown code.
LI_EXPORT LtNat32 LiMeshingCallBacksCallState(_LtMeshingCallBacks *callbacks, LtNat32 code);

// Cuts the polygon along the diagonal from reference a to reference b: the
// polygon keeps (a, b, ...), a new polygon after it in the ring takes
// (b, a, ...); none on failure (the polygon is left as it was).
LI_EXPORT void *LiMeshingInsertBridge(LtPrimitive primitive, void *polygon, LtReference *a, LtReference *b);
// Makes a vertex at fraction t (0.0001 to 0.9999) of the edge from r to its
// successor and inserts it after r, and after link in the other polygon
// when given; none on failure.
LI_EXPORT void *LiMeshingEdgeSplit(LtPrimitive primitive, void *polygon, LtReference *r, void *otherPolygon,
                                   LtReference *link, double t);
// Exchanges the diagonal of the triangles (r1, s1, t1) and (r2, s2, t2),
// whose shared edge starts at r1 and at r2: they become (t1, r2, s1) and
// (t2, r1, s2).
LI_EXPORT LtStatus LiMeshingEdgeSwap(LtPrimitive primitive, void *polygon1, LtReference *r1, void *polygon2,
                                     LtReference *r2);
LI_EXPORT LtStatus LiMeshingTriProperties(LtPrimitive primitive, void *polygon);

// ---- Meshing refinements -----------------------------------------------------
// Criteria: 0 triangle count (LtNat32), 1 maximum edge length (a double
// above 1e-6), 2 pre-split (LtBoolean), 3 edge-swap mode (enumeration:
// LI_EDGE_SWAP_NONE 0, ALL 1, NEW 2), 4 meshing callbacks (LtGenericPtr),
// 5 mode (0 plain, 1 to a count, 2 to a length), 6 renumber (LtBoolean),
// 7 orientation rule (0 to 2). Setting a criterion marks it set (bit
// 1 << criterion of the flags).
struct _LtMeshingRefinement
{
    LtNat32 flags; // set bits; 0x10000 pre-split, 0x20000 renumber, 0x80000000 destroyed
    LtNat32 references;
    LtNat32 count;
    double length;
    LtNat32 swap;
    LtNat32 criterion7;
    _LtMeshingCallBacks *callbacks;
    LtNat32 mode;
};
LI_EXPORT _LtMeshingRefinement *LiMeshingRefinementCreate(void);
LI_EXPORT _LtMeshingRefinement *LiMeshingRefinementCopy(_LtMeshingRefinement *refinement);
LI_EXPORT LtStatus LiMeshingRefinementDestroy(_LtMeshingRefinement *refinement);
LI_EXPORT LtStatus LiMeshingRefinementDebug(_LtMeshingRefinement *refinement);
LI_EXPORT LtStatus LiMeshingRefinementSetCriterion(_LtMeshingRefinement *refinement, LtNat32 criterion,
                                                   const LtData *value);
LI_EXPORT LtStatus LiMeshingRefinementUnSetCriterion(_LtMeshingRefinement *refinement, LtNat32 criterion);
LI_EXPORT LtStatus LiMeshingRefinementGetCriterion(_LtMeshingRefinement *refinement, LtNat32 criterion,
                                                   LtData *value);
// 1 set, 2 not set, 0 for none or a criterion outside 0 to 7.
LI_EXPORT LtNat32 LiMeshingRefinementCriterionState(_LtMeshingRefinement *refinement, LtNat32 criterion);
// A polygon or mesh primitive's own refinement (none allowed); a group
// passes it to every member. 0x40000012 for other kinds.
LI_EXPORT LtStatus LiPrimitiveSetMeshingRefinement(LtPrimitive primitive, _LtMeshingRefinement *refinement);
LI_EXPORT _LtMeshingRefinement *LiPrimitiveGetMeshingRefinement(LtPrimitive primitive);

// ---- Mesh simplification -------------------------------------------------------
// Merges the polygons of a polygon mesh (kind 3) that lie in one plane
// (within the angle of control 0x160011) across removable edges (edge flag
// 0x10), from the polygons that have a kept edge (flag 2) or a crease, and
// removes the vertices that only continue a straight outline. With copy
// nonzero a copy is simplified and the primitive is left alone. The
// simplified primitive, or none (diagnostics 1138 to 1141).
LI_EXPORT LtPrimitive LiPrimitiveSimplifyMesh(LtPrimitive primitive, LtNat32 copy);
// Simplifies every primitive of the ring in order: a new ring of the
// results, or none; failures are counted in diagnostic 1142 (some result)
// or 1143 (none), a missing ring posts 1144.
LI_EXPORT LtReference *LiPrimitiveReferenceSimplifyMesh(LtReference *reference, LtNat32 copy);

// ---- Duplicated sides ----------------------------------------------------------
// Turns a polygonal primitive (kinds 1 to 4) into a one-sided mesh holding,
// after each of its polygons, a copy facing the other way over copied
// vertices with turned normals. A one-sided primitive is duplicated too,
// after diagnostic 1323; other kinds are left alone. 0, or 0x20000006 when
// a copy cannot be made (the primitive is then as it was).
LI_EXPORT LtStatus LiPrimitiveDuplicateSides(LtPrimitive primitive);
// The same for each primitive of the ring that is two-sided, or for every
// one when all is nonzero; the statuses OR'ed.
LI_EXPORT LtStatus LiPrimitiveReferenceDuplicateSides(LtReference *reference, LtNat32 all);

// ---- Consistent orientation, parts and reversal ---------------------------------
// Polygons sharing an edge made to run along it in opposite directions,
// from the primitive's first polygon (or, with criterion 7 of its meshing
// refinement at 1, by its vertex normals); each connected part that the
// first polygon's does not reach is moved into a new primitive with its own
// vertices. The primitive and its parts in a new reference ring, each
// marked consistent (flag 0x1000000); a marked primitive comes back alone,
// unchanged. None for kinds other than 3 and 4.
LI_EXPORT LtReference *LiPrimitiveConsistentParts(LtPrimitive primitive);
// The same over a ring, results appended in ring order; failures counted in
// diagnostic 1117.
LI_EXPORT LtReference *LiPrimitiveReferenceConsistentParts(LtReference *reference);
// Makes the primitive consistent and turns it so that the polygon keeps its
// facing (keep nonzero) or faces the other way (keep 0). 0x40000012 for a
// missing argument, another kind or a polygon not in the primitive;
// 0x40000002 when the primitive has more than one part.
LI_EXPORT LtStatus LiPrimitiveConsistentPolygon(LtPrimitive primitive, void *polygon, LtNat32 keep);
// Turns every polygon (planes negated, rings reversed) and vertex normal of
// a polygonal primitive round, its edges following; a surface toggles bit
// 0x400 of its property 279. 0x40000102 for other kinds.
LI_EXPORT LtStatus LiPrimitiveReverse(LtPrimitive primitive);
// The same over a ring; failures counted in diagnostic 1115.
LI_EXPORT LtStatus LiPrimitiveReferenceReverse(LtReference *reference);
