// The polygon construction module (module 3, "lipoly"): a polygonal
// primitive built incrementally from vertices under keys of the caller's
// choosing, fed into polygons one by one, as strips or as separate
// triangles, with holes merged into their outer boundary so that every
// polygon of the result has a single vertex ring; and one-shot calls that
// build a whole polygon, polyline or mesh from arrays.
//
// One construction is open at a time per process. Every call but
// LiPrimitiveBeginPolygonal answers 0x40000002 once a failure was counted
// (the construction is poisoned until it ends) or when no construction is
// open; a call out of order is refused with 0x20000000 and changes nothing.
#pragma once

#include "ligeom.h"

#include <cstdint>

typedef void *LtGenericPtr;
typedef LtNat32 LtBitfield;
typedef double LtPoint[3];
typedef double LtVector[3];

inline constexpr LtNat32 kLiPolygonsModule = 3;

// The module's entry. Controls (code, type): 0x30001 the one-shot calls'
// coincidence tolerance (3, initially 1e-15), 0x30002 the check flags (39:
// 2 drops loops, 4 polygons, all of whose corners coincide), 0x30003 the
// tolerance flags (39: 1 drops degenerate loops and polygons without
// counting a failure). Callbacks 0x30400 to 0x3040F hand out the
// interface functions.
LI_EXPORT LtStatus LiEntryPolygons(LtNat32 query, LtData *answer);

// ---- Incremental construction --------------------------------------------------
// Types: 0 polygons (a mesh; polygons and loops closed by calls), 1 a single
// polygon, 2 a triangle strip, 3 a quadrilateral strip, 4 separate
// triangles (each a mesh).
LI_EXPORT LtStatus LiPrimitiveBeginPolygonal(LtNat32 type);
LI_EXPORT LtStatus LiPolygonalSetProperties(LtNat32 count, LtNat32 ids[]);
LI_EXPORT LtStatus LiPolygonalBeginAddVertices(void);
LI_EXPORT LtStatus LiPolygonalEndAddVertices(void);
LI_EXPORT LtStatus LiPolygonalAddNewVertex(LtGenericPtr key, LtPoint *position, LtVector *normal);
LI_EXPORT LtStatus LiPolygonalAddVertexRef(LtGenericPtr key);
LI_EXPORT LtStatus LiPolygonalAddVertexData(LtGenericPtr key, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiPolygonalSetCovert(LtGenericPtr key, LtGenericPtr covertKey);
LI_EXPORT LtStatus LiPolygonalBeginPolygon(void);
LI_EXPORT LtStatus LiPolygonalEndPolygon(void);
LI_EXPORT LtStatus LiPolygonalBeginLoop(void);
LI_EXPORT LtStatus LiPolygonalEndLoop(void);
LI_EXPORT LtStatus LiPolygonalBeginEdges(void);
LI_EXPORT LtStatus LiPolygonalSetEdgeFlag(LtGenericPtr key1, LtGenericPtr key2, LtBitfield flags);
LI_EXPORT LtStatus LiPolygonalEndEdges(void);
// Ends the construction: the finished primitive, owned by the caller, or
// none when a failure was counted or nothing usable was made.
LI_EXPORT LtPrimitive LiPrimitiveEndPolygonal(void);

// ---- One-shot creation ---------------------------------------------------------
// Vertex data: count vertex property ids and, for each, a pointer to its
// values for every vertex, packed in vertex order (each vertex takes the
// property's declared byte size). Positions come from LI_PROP_VERT_WORLD;
// without it every corner sits at the origin and the call yields none.
// Each answers the new primitive, owned by the caller, or none.
LI_EXPORT LtPrimitive LiPrimitiveCreatePolygon(LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                                               const double *const *data);
LI_EXPORT LtPrimitive LiPrimitiveCreatePolyLine(LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                                                const double *const *data);
// counts[i] corners of line i; indices lists each corner's vertex index.
LI_EXPORT LtPrimitive LiPrimitiveCreatePolyLineSet(LtNat32 lineCount, const LtNat32 *counts,
                                                   const LtNat32 *indices, LtNat32 count, const LtNat32 *ids,
                                                   const double *const *data);
// loops[f] loops in face f (none: one each), counts the corners of each
// loop face after face, indices each corner's vertex index; the vertex
// arrays describe vertices 0 to the largest index.
LI_EXPORT LtPrimitive LiPrimitiveCreateMesh(LtNat32 faceCount, const LtNat32 *loops, const LtNat32 *counts,
                                            const LtNat32 *indices, LtNat32 count, const LtNat32 *ids,
                                            const double *const *data);

// The check flags of this thread's constructions set apart from control
// 0x30002 (on), or the control's again (off): a module building primitives
// on worker threads checks its own way without changing the setting every
// thread shares.
void RlPolygonalCheckFlagsOverride(bool on, LtNat32 flags);
