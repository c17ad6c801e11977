// The geometry selection module (module 16, "liselect"): intersection
// records and their reference rings, rays cast over the current primitive
// list, and the primitives under a pixel.
//
// An intersection holds the primitive hit, the hit point, the normal there,
// the distance t along the ray (in direction lengths) and one application
// value (a type code and 48 bytes). A ring of intersections a cast answers
// is handed out by its nearest node: following the next links gives hits of
// non-decreasing t and comes back to the nearest.
#pragma once

#include "ligeom.h"
#include "lisystem.h"

struct _LtIntersection;
typedef _LtIntersection *LtIntersection;

// Hit callback: the intersection, copies of the ray origin and direction,
// the primitive hit and a vertex interpolated at the hit point, which the
// callback keeps or destroys (LiVertexDestroy). Its answer is ignored.
typedef LtStatus (*LtIntersectionHitFunc)(LtIntersection intersection, const LtFloat *origin,
                                          const LtFloat *direction, LtPrimitive primitive, void *vertex);
// Release callback, called when the intersection is destroyed.
typedef LtStatus (*LtIntersectionReleaseFunc)(LtIntersection intersection);

inline constexpr LtNat32 kLiGeometrySelectionModule = 16;

LI_EXPORT LtStatus LiEntryGeometrySelection(LtNat32 query, LtData *answer);

// Items of Get/SetData: 0 primitive, 1 point (type 42), 2 application value,
// 3 normal (type 8), 4 point (type 9), 5 distance (type 3), 6 normal (type 43).
LI_EXPORT LtIntersection LiIntersectionCreate(void);
LI_EXPORT LtStatus LiIntersectionDestroy(LtIntersection intersection);
LI_EXPORT LtStatus LiIntersectionGetData(LtIntersection intersection, LtNat32 item, LtData *out);
LI_EXPORT LtStatus LiIntersectionSetData(LtIntersection intersection, LtNat32 item, const LtData *value);

// Casts the ray over t in [0, 1e20]; out gets the ring of hits sorted by t
// (none when nothing is hit).
LI_EXPORT LtStatus LiIntersectionPickRay(const LtFloat *origin, const LtFloat *direction, LtNat32 flags,
                                         LtReference **out);
// Tests each intersection's primitive of the ring against the ray again and
// calls hit for every accepted hit; answers 0.
LI_EXPORT LtStatus LiIntersectionProcess(const LtFloat *origin, const LtFloat *direction, LtReference *ring,
                                         LtIntersectionHitFunc hit, LtIntersectionReleaseFunc release);

LI_EXPORT LtReference *LiIntersectionReferenceCreate(LtIntersection intersection);
LI_EXPORT LtStatus LiIntersectionReferenceDestroy(LtReference *ring, LtNat32 destroyIntersections);
LI_EXPORT LtReference *LiIntersectionReferenceAppend(LtReference *ring, LtReference *other);
LI_EXPORT LtReference *LiIntersectionReferenceRemove(LtReference *ring, LtReference **node);

// The primitives under the pixel (x, y) of the current view, as a ring of
// primitive references (known by its last node) whose first node is the
// nearest; none when nothing is hit, without a primitive list, when the
// view cannot be evaluated, or when memory fails.
LI_EXPORT LtReference *LiPrimitivePick(LtNat32 x, LtNat32 y);

// The primitives of the list inside the view region (x0, y0, x1, y1 as the
// view module takes a viewport), or with mode bit 0x2 crossing it; mode bit
// 0x1 looks at the projected boxes only. near and far set the clipping
// when far > near, keep it when far < near, and make it automatic when
// they are equal within (|near| + |far| + 1) 1e-5. out gets a ring of
// primitive references (none when nothing is selected).
LI_EXPORT LtStatus RlPrimitivePickRegion(const double *region, double nearDistance, double farDistance,
                                         LtNat32 mode, LtReference **out);

// Interrupt bit the poll callback's answer sets in the kit's interrupt word.
inline constexpr LtStatus kLiSelectInterrupted = 0x40;
