// The primitive model's internal records and helpers: the primitive record,
// the places of properties in entity records, the links between entities
// (32-bit handle keys in the records), the rings of vertex references, and
// the calls the primitive, polygon, vertex and edge files share. Internal to
// the kit.
#pragma once

#include "ge_vars.h"

#include <cstring>

// The primitive record: its contents, its property record, its flags word,
// a spare word, the handle a tag archive attached, the key naming the
// primitive itself, which answers reads of the primitive's id and stays
// until the primitive goes, and its change stamp (RlPrimitiveGetStamp).
struct _LtPrimitive
{
    LtContents contents;
    void *record;
    LtNat32 flags;
    LtNat32 spare;
    LtNat32 handle;
    LtNat32 selfKey;
    uint64_t stamp;
};

// Gives the primitive a new change stamp: called by every call that changes
// its records (geometry, properties, contents), flags, tag or transform.
void RlPrimitiveChanged(LtPrimitive p);
// A change made through a vertex reference ring, which names no primitive:
// every primitive's stamp moves on.
void RlGeometryChangedUnowned();
// Gives every primitive of a primitive reference ring a new change stamp.
void RlPrimitiveRingChanged(LtReference *ring);

// Entity kind positions (the class minus one).
inline constexpr LtNat32 kRlPrim = 0, kRlPoly = 1, kRlEdge = 2, kRlVert = 3;

// Primitive flag bits the model reads and sets.
enum : LtNat32
{
    kRlPrimTypeMask = 0xF,
    kRlPrimTwoSided = 0x40,
    kRlPrimEdgesBuilt = 0x100,
    kRlPrimOpenLine = 0x800,
    kRlPrimKeep = 0x1000,
    kRlPrimNoShadowCast = 0x4000,
    kRlPrimNoShadowReceive = 0x8000,
    kRlPrimBackDrop = 0x10000,
    kRlPrimBoundsStored = 0x20000,
    // An expansion made the primitive, and it is fresh from one: marks that
    // hold only while that expansion lives, so readers never take them.
    kRlPrimExpansionMarks = 0x400 | 0x40000,
};

inline constexpr LtNat32 kRlTypePolygon = 1, kRlTypeMesh = 3, kRlTypePolyLine = 5, kRlTypePolyLineSet = 6,
                         kRlTypeGroup = 9, kRlTypeInstance = 10;

// Failure for a missing primitive in the attribute calls.
inline constexpr LtStatus kRlPrimMissing = 0x40000000;

// The layout of a class in the primitive's contents.
inline RlLayout *RlModelLayout(LtPrimitive p, LtNat32 kindPosition)
{
    return p ? RlContentsLayout(p->contents, kindPosition) : nullptr;
}

// The place of a property in a record of the primitive, or none when the
// layout does not store it.
inline unsigned char *RlModelPlace(LtPrimitive p, void *record, LtNat32 id)
{
    const int32_t at = p && record ? LiContentsFindOffset(p->contents, id) : -1;
    return at < 0 ? nullptr : static_cast<unsigned char *>(record) + at;
}

inline bool RlModelStores(LtPrimitive p, LtNat32 id)
{
    return p && LiContentsFindOffset(p->contents, id) >= 0;
}

inline double *RlModelDoubles(LtPrimitive p, void *record, LtNat32 id)
{
    return reinterpret_cast<double *>(RlModelPlace(p, record, id));
}

// The kind of object a link property's keys name; 0 for a property that is
// not one of the model's links.
LtNat32 RlModelLinkKind(LtNat32 id);
// The object the link's slot (0 or 1) names, or none.
void *RlModelLink(LtPrimitive p, void *record, LtNat32 id, LtNat32 slot = 0);
// Replaces the link's key in its slot by a new key of object (none: 0); the
// old key is removed. False when the layout lacks the property or no key
// could be had.
bool RlModelSetLink(LtPrimitive p, void *record, LtNat32 id, void *object, LtNat32 slot = 0);
// The same on a link's place (its slot's four bytes) holding keys of kind.
bool RlModelSetLinkAt(unsigned char *place, LtNat32 kind, void *object);
// The kind of key a pointer-typed property holds: its link kind, else a
// generic one.
LtNat32 RlModelKeyKind(LtNat32 id);
// Sets a property of an entity record (the primitive's own: class 0). A
// pointer-typed property's value names the object: the place gets a key of
// its own naming it (none for a null object), and the key it held goes.
// Any other value's bytes are copied. A property the layout lacks widens
// the contents first; record then names the entity's new record.
LtStatus RlModelSetValue(LtPrimitive p, LtNat32 kindPosition, void **record, LtNat32 id, const LtData *value);
// Removes the keys of every link and pointer-typed property the record
// holds.
void RlModelDropLinks(LtPrimitive p, LtNat32 kindPosition, void *record);
// Runs the destroy hooks of the record's stored properties, removes its link
// keys and gives the record back to its layout's pool.
LtStatus RlModelRecordRelease(LtPrimitive p, LtNat32 kindPosition, void *record);

// The entry of a ring of entities (primitive property first) and the next
// entity (class property next); a layout without the next property has one
// entity in its ring.
void *RlModelFirst(LtPrimitive p, LtNat32 firstId);
void *RlModelNext(LtPrimitive p, void *entity, LtNat32 nextId);
// The entities of a ring in order, at most limit of them (a damaged ring
// that never comes round again stops there).
LtNat32 RlModelRingCount(LtPrimitive p, LtNat32 firstId, LtNat32 nextId);

// A vertex reference ring is a ring of generic references known by its last
// node; its corners run from the node after the handle round to the handle.
inline RlGenericReference *RlRing(LtReference *ring)
{
    return reinterpret_cast<RlGenericReference *>(ring);
}
LtNat32 RlRingCount(RlGenericReference *ring);

// The polygon's vertex reference ring (vrefs), or none.
RlGenericReference *RlPolygonRing(LtPrimitive p, void *polygon);
// The plane a polygon's plane property reads (stored, pointed at or computed).
bool RlPolygonPlaneRead(LtPrimitive p, void *polygon, double plane[4]);

// Vertex copies for splitting: a new vertex with the source's values whose
// covert names the source's covert; not linked into the ring.
void *RlVertexCopy(LtPrimitive p, void *vertex);
// Inserts the vertex into the primitive's vertex ring after the entry (as
// the entry when the ring is empty); 2 when the contents hold no ring.
LtStatus RlVertexRingInsert(LtPrimitive p, void *vertex);
// Inserts the polygon into the primitive's polygon ring after `after`, a
// polygon of the ring (after the entry when null), or as the entry when the
// ring is empty: passing the polygon made before keeps the ring in the
// order made. A layout without next links holds its entry alone; 2 for a
// second polygon there and when the contents hold no ring.
LtStatus RlPolygonRingInsert(LtPrimitive p, void *polygon, void *after);
LtStatus RlVertexNormalsGenerate(LtPrimitive p);

// Called when a contents change has moved the primitive's vertices to new
// records, before the old ones go: a holder of vertex addresses outside the
// primitive's own records (a triangle mesh's strips) asks moved for each
// address's new record. At most four hooks; adding one twice keeps one.
typedef void *(*RlVertexMovedFunc)(void *context, void *vertex);
typedef void (*RlVertexMoveFunc)(LtPrimitive p, RlVertexMovedFunc moved, void *context);
LtStatus RlVertexMoveHookAdd(RlVertexMoveFunc hook);

// While a primitive is read from an object stream: claims a vertex
// reference ring read for it for a holder other than a polygon (a triangle
// strip), so that the read keeps it; false when the ring is not one made by
// this read or is held already. A read that fails after the claim frees
// the ring with the read's others: the take-back hooks (at most four;
// adding one twice keeps one) run first, so that the holder lets go of it.
bool RlPrimitiveReadClaimRing(RlGenericReference *ring);
typedef void (*RlPrimitiveTakeBackFunc)(LtPrimitive p);
LtStatus RlPrimitiveTakeBackHookAdd(RlPrimitiveTakeBackFunc hook);

LtStatus RlEdgesBuild(LtPrimitive p);
LtStatus RlEdgesReattach(LtPrimitive p);
LtStatus RlEdgesInitialise();
void RlEdgesTerminate();

// The hooks of the built-in primitive, polygon and edge properties.
LtStatus RlPrimitiveHooksSet();
LtStatus RlPolygonHooksSet();
LtStatus RlEdgeHooksSet();

// The view module: polyline bounds are widened by the line width on the
// current view's image, and thick lines become ribbons facing its eye.
struct _LtView;
typedef _LtView *LtView;
LI_EXPORT LtStatus LiViewEvaluate(LtView view);
LI_EXPORT LtStatus LiViewParamGet(LtNat32 parameter, LtData *result);
LI_EXPORT LtStatus LiViewProjectWorldToScreen(const double *world, double *screen);
LI_EXPORT LtStatus LiViewProjectScreenToWorld(const double *screen, double *world);

// The normal-generation settings (geometry controls 0x20006, 0x20007 and
// 0x20003).
void RlGeomNormalSettings(double *creaseAngle, LtNat32 *flags, double *tolerance);
void RlGeomNormalSettingsSet(double creaseAngle, LtNat32 flags);

// ---- Procedural classes, groups, instances, tags and expansion -------------------
// The primitive tag counter (the next tag to give) and the expansion mark,
// under which new primitives get no tag of their own.
#include <atomic>
std::atomic<LtNat32> &RlPrimitiveTagCounter();
bool RlPrimitiveExpansionMark();
void RlPrimitiveExpansionMarkSet(bool on);
// Asks a procedural primitive's class for its current bounds (code 4).
LtStatus RlProceduralBoundsAsk(LtPrimitive primitive);

// Polyline ribbons: the polyline's segments widened on the screen of the
// current view into a mesh of quadrilaterals (expansion flags: 2 asks for a
// ribbon, 0x20 names the line as the ribbon's parent, 0x10000 builds the
// ribbon's edges). None without flag 2, for a primitive that is no polyline
// or has no vertices; otherwise a one-node ring whose data is the ribbon,
// or null when no quadrilateral was made or a record could not be had.
LtReference *RlPolylineRibbonCreate(LtPrimitive polyline, LtContents contents, LtNat32 flags);

// Transformed copies. The copy of a polygonal primitive or polyline placed
// by the transform given (which the copy then holds) or its own: none when
// neither is there (with expansion flag 0x10000 the primitive itself is
// brought up to the contents asked for); a one-node ring of the copy; a ring
// with an empty node, and 0x20000006 in the status word control 0x10007
// names, when the copy cannot be made.
LtReference *RlPolygonalCopyTransformed(LtPrimitive primitive, LtContents contents, LtNat32 flags,
                                        LtNat32 primitiveFlags, struct _LtTransform *transform);
// Places a primitive's vertices and normals by the transform; with geometry
// control 0x20008 on and a mirroring transform its polygons are turned round
// (RlPolygonalReverse). Its bounds and polygon planes are reset.
LtStatus RlPolygonalPlace(LtPrimitive primitive, struct _LtTransform *transform);
// Turns every polygon of three or more corners round (its vertex reference
// ring reversed in place) and re-attaches the edges to the turned rings.
LtStatus RlPolygonalReverse(LtPrimitive primitive);
// Sets a primitive's ancestor information (LI_PROP_PRIM_ANCESTORS): a ring
// it owns (flag 0x800000 set) or a value it does not (flag cleared); an
// owned ring it held before goes.
LtStatus RlPrimitiveSetSourceReference(LtPrimitive primitive, void *value, LtNat32 owned);
