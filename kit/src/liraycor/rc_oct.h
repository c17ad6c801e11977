// The ray-trace core's octree: a lazily refined index over the polygons of
// the traced primitives. The build only records primitive boxes in one
// root leaf; a ray that reaches a leaf holding too much splits it, and a
// deferred primitive is tessellated when a ray first reaches a leaf it
// overlaps, so all refinement is paid for by the rays that need it. The
// walk is front to back in integer arithmetic over cells whose faces come
// from split tables shared exactly between neighbours. Memory is counted in
// nominal node sizes against a working budget; a query that exceeds it
// rebuilds the octree once. For a farmed pass the main thread refines the
// tree to the end instead and lends it to the workers, which trace it
// read-only with query stamps of their own. Internal to the kit.
#pragma once

#include "rc_vars.h"

// The deepest grid the octree takes: 2^20 cells per axis (deeper split
// tables would not fit in memory, and the walk's integer positions keep
// ten bits below the finest cell).
inline constexpr LtNat32 kRlOctreeMostDepth = 20;

// Builds the index from the state's primitive list (none: an empty index).
LtStatus RlOctreeBuild(RlRayTraceState *state);
// Frees the tree, the item store, the primitive records, the outside list
// and the scratch handles; the root becomes absent. With tables true the
// split tables go too.
void RlOctreeFree(RlRayTraceState *state, bool tables);
// Turns the polygons into items: their handles are appended to the handle
// array (grown as needed).
LtStatus RlOctreeItemsAdd(RlRayTraceState *state, const RlRayPolygon *polygons, LtNat32 polygonCount,
                          const RlRayPrimitive *primitive, RlRayPrimitiveRecord *record,
                          RlRayHandle **handles, LtNat32 *count, LtNat32 *capacity);
// Refines the whole octree as rays reaching every leaf would: leaves split
// until final, every deferred primitive tessellated, repeated until a walk
// over the tree changes nothing. Afterwards no query changes the tree, so
// other threads may trace it read-only. Answers 0, or kRlRayNoMemory when
// an allocation failed (the tree stays valid and lazily refinable).
// The splits below the top levels run on up to helpers threads, each over
// its own subtrees.
LtStatus RlOctreeRefineAll(RlRayTraceState *state, LtNat32 helpers);
// Makes the state trace the fully refined octree of the master state
// read-only, with stamps of its own; whatever the state held is freed
// first. Freeing the state later only lets the borrowed tree go.
LtStatus RlOctreeShare(RlRayTraceState *state, const RlRayTraceState *master);
// The nearest hit along the query's segment (0: none). Builds the octree
// first when none exists; a memory failure rebuilds it once.
RlRayHandle RlOctreeIntersect(RlRayQuery *query);

// Starts an octree for the list (as the first initialise of a pass does):
// the working budget from the controls, memory in use and finished lines
// 0, then the build. Nothing happens while tracing is disabled or the
// core's status word is set; answers the status word.
LtStatus RlRayTraceOctreeInitialise(RlRayTraceState *state, const RlRayPrimitiveList *list);
// Frees the octree and its split tables.
void RlRayTraceOctreeTerminate(RlRayTraceState *state);

// Fills a query for a visibility ray: the ray face filter, a new stamp.
void RlRayQueryInit(RlRayQuery *query, RlRayTraceState *state, const double origin[3],
                    const double direction[3], double nearDistance, double farDistance);
