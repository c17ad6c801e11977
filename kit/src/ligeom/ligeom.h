// The geometry module (module 2, "ligeom"): its entry and controls, the
// unit table, the property declarations of primitives, polygons, edges and
// vertices, and the contents that lay those properties out in entity
// records.
//
// A property id is its entity class times 256 plus its index (0 to 127):
// class 1 primitive, 2 polygon, 3 edge, 4 vertex. A contents is an
// interned set of four layouts, one per class; a layout gives every
// stored property a fixed offset in the class's record, doubles first,
// then 4-byte and 2-byte values, each group in index order. Equal property
// sets always give the same contents handle, so handles compare as sets.
//
// Records keep 32-bit sizes for pointer-typed properties: such a property
// holds a 32-bit handle key of a stated kind from the module's key table,
// never an address, and 0 is none.
#pragma once

#include "lisystem.h"

#include <cstring>

struct _LtContents;
typedef _LtContents *LtContents;
struct _LtPrimitive;
typedef _LtPrimitive *LtPrimitive;

// The interpolate function of a vertex layout: writes into dest the
// weighted combination of count source vertices, laid out by
// sourceContents (none: by the primitive's own contents).
typedef LtStatus (*LtVertexInterpolateFunc)(LtPrimitive primitive, LtContents sourceContents, LtNat32 count,
                                            void *const *sources, const double *weights, void *dest);

inline constexpr LtNat32 kLiGeometryModule = 2;

// The module's entry. Its controls (code, type): 0x20001 expansion contents
// (11), 0x20002 plane tolerance (4), 0x20003 normal tolerance (4), 0x20004
// unit scale (3), 0x20005 current unit (5), 0x20006 crease angle in degrees
// (4, kept within 0 to 180), 0x20007 normal-generation flags (39), 0x20008
// reverse mirrored copies (6), 0x20009 expansion flags (39), 0x2000A and
// 0x2000B below (6), 0x2000C write contents (11), 0x2000D a flag word for
// other modules (39), 0x2000E archive-write flags (39), 0x20040 a second
// unit choice (5, 9 for none). Its callbacks: 0x20001 LiPropertyEnquire,
// 0x20002 the expansion test and 0x204C4 the procedural update hook (both
// settable), 0x20400 + n the module's interface functions.
LI_EXPORT LtStatus LiEntryGeometry(LtNat32 query, LtData *answer);
enum : LtNat32
{
    LI_CONTROL_GROUP_PRIMITIVE_TAG_SHARE = 0x2000A,
    LI_CONTROL_CONTRACT_GEOMETRY = 0x2000B,
};

// Property ids the module declares.
enum : LtNat32
{
    LI_PROP_PRIM_CONTENTS = 257,
    LI_PROP_PRIM_FLAGS = 258,
    LI_PROP_PRIM_ID = 260,
    LI_PROP_PRIM_NEXT = 261,
    LI_PROP_PRIM_POLYS = 262,
    LI_PROP_PRIM_PARENT = 263,
    LI_PROP_PRIM_NPOLYS = 265,
    LI_PROP_PRIM_VERTS = 266,
    LI_PROP_PRIM_BOUNDS = 267,
    LI_PROP_PRIM_EDGES = 268,
    LI_PROP_PRIM_NVERTS = 269,
    LI_PROP_PRIM_NEDGES = 270,
    LI_PROP_PRIM_MATERIAL = 271,
    LI_PROP_PRIM_TEXSPACE = 272,
    LI_PROP_PRIM_TRANSFORM = 291,
    LI_PROP_PRIM_PREFS = 292,
    LI_PROP_PRIM_NPREFS = 293,
    LI_PROP_PRIM_PROCCLASS = 295,
    LI_PROP_PRIM_PROCDATA = 296,
    LI_PROP_PRIM_RETAINED = 297,
    LI_PROP_PRIM_LINE_WIDTH = 299,
    LI_PROP_PRIM_ANCESTORS = 324,
    LI_PROP_PRIM_TAG = 325,
    LI_PROP_PRIM_INTERNAL_FLAGS = 335,

    LI_PROP_POLY_PRIM = 513,
    LI_PROP_POLY_VREFS = 514,
    LI_PROP_POLY_VREFSCLIP = 515,
    LI_PROP_POLY_NEXT = 516,
    LI_PROP_POLY_NVERTS = 517,
    LI_PROP_POLY_PLANE = 518,
    LI_PROP_POLY_PLANEPTR = 519,
    LI_PROP_POLY_PREV = 520,
    LI_PROP_POLY_AREA = 521,
    LI_PROP_POLY_CENTRE = 522,
    LI_PROP_POLY_FLAGS = 523,
    LI_PROP_POLY_EDGES = 529,
    LI_PROP_POLY_SQRTAREA = 533,
    LI_PROP_POLY_ANGLE = 534,

    LI_PROP_EDGE_NEXT = 769,
    LI_PROP_EDGE_FLAGS = 770,
    LI_PROP_EDGE_VREFS = 771,
    LI_PROP_EDGE_POLYS = 772,
    LI_PROP_EDGE_LENGTH = 773,
    LI_PROP_EDGE_CENTRE = 774,
    LI_PROP_EDGE_EDGES = 775,
    LI_PROP_EDGE_VREFSCLIP = 776,

    LI_PROP_VERT_WORLD = 1025,
    LI_PROP_VERT_NEXT = 1026,
    LI_PROP_VERT_SCREEN = 1027,
    LI_PROP_VERT_COLOUR = 1028,
    LI_PROP_VERT_COVERT = 1029,
    LI_PROP_VERT_NORMAL = 1030,
    LI_PROP_VERT_PARAMETRICCOORDS = 1031,
    LI_PROP_VERT_PARAMETRICCHANGE = 1032,
    LI_PROP_VERT_PARAMETRICDERIVS = 1033,
    LI_PROP_VERT_TEXCOORDS = 1034,
    LI_PROP_VERT_TRANSPARENCY = 1035,
    LI_PROP_VERT_FLAGS = 1036,
    LI_PROP_VERT_PARAMETRICDERIVS2 = 1043,
    LI_PROP_VERT_GAUSSIAN_CURVATURE = 1044,
    LI_PROP_VERT_MEAN_CURVATURE = 1045,
    LI_PROP_VERT_ABSOLUTE_CURVATURE = 1046,
    LI_PROP_VERT_MINIMUM_CURVATURE = 1047,
    LI_PROP_VERT_MAXIMUM_CURVATURE = 1048,
};

// ---- Units -----------------------------------------------------------------
// Codes 0 inches, 1 feet, 2 yards, 3 miles, 4 millimetres, 5 centimetres,
// 6 metres (the current unit), 7 kilometres, 33 application defined; 9
// stands for the current unit in LiUnitsGetArg.
LI_EXPORT LtFloat *LiUnitsLinearScale(LtFloat *value);
LI_EXPORT LtFloat *LiUnitsInverseLinearScale(LtFloat *value);
LI_EXPORT LtFloat *LiUnitsSquareScale(LtFloat *value);
LI_EXPORT LtFloat *LiUnitsInverseSquareScale(LtFloat *value);
// Sets out to an LtFloat holding the unit's length factor (which 0) or its
// inverse (which 1); any other which leaves out as it was.
LI_EXPORT LtStatus LiUnitsGetArg(LtNat32 unit, LtNat32 which, LtNat32 spare, LtData *out);

// ---- Property declarations -------------------------------------------------
// The name is "module:name:number"; the number, when given, is the index
// (its low eight bits), else the kind's next automatic index is taken.
// Answers the new id, or 0 when the declaration is refused (with a
// diagnostic of module 2: 358 type, 359 count, 519 index or name, 520 in
// use).
LI_EXPORT LtNat32 LiPrimitiveDeclareProperty(const char *name, LtNat32 type, LtNat32 count);
LI_EXPORT LtNat32 LiPolygonDeclareProperty(const char *name, LtNat32 type, LtNat32 count);
LI_EXPORT LtNat32 LiEdgeDeclareProperty(const char *name, LtNat32 type, LtNat32 count);
LI_EXPORT LtNat32 LiVertexDeclareProperty(const char *name, LtNat32 type, LtNat32 count);
// Installs a callback of a declared property; 2 for an undeclared id.
LI_EXPORT LtStatus LiPropertySetCallBack(LtNat32 id, LtNat32 code, LtFunc function);
// The declaration's name, type, element count and byte size; 2 (and an
// empty name, zeros) for an undeclared id.
LI_EXPORT LtStatus LiPropertyEnquire(LtNat32 id, const char **name, LtNat32 *type, LtNat32 *count,
                                     LtNat32 *size);

// ---- Contents ----------------------------------------------------------------
LI_EXPORT LtContents LiContentsMatch(LtNat32 count, const LtNat32 *ids);
LI_EXPORT LtContents LiContentsUnion(LtContents contents, LtNat32 count, const LtNat32 *ids);
LI_EXPORT LtContents LiContentsSubtract(LtContents contents, LtNat32 count, const LtNat32 *ids);
LI_EXPORT LtContents LiContentsUnionContents(LtContents a, LtContents b, LtNat32 which);
LI_EXPORT int LiContentsIsSubset(LtContents a, LtContents b, LtNat32 which);
LI_EXPORT int32_t LiContentsFindOffset(LtContents contents, LtNat32 id);
LI_EXPORT LtStatus LiContentsSetDefault(LtContents contents);
LI_EXPORT LtContents LiContentsGetDefault(void);
LI_EXPORT LtNat32 LiContentsGetEntitySize(LtContents contents, LtNat32 which);
LI_EXPORT LtVertexInterpolateFunc LiContentsGetVertexInterpolateFunc(LtContents contents);
LI_EXPORT LtNat32 LiContentsGetId(LtContents contents);
// Lists the stored properties' ids class by class, by index within a
// class, in a buffer of the calling thread's that stays valid until its
// next call.
LI_EXPORT LtStatus LiPropertiesMatch(LtContents contents, LtNat32 *count, const LtNat32 **ids);
LI_EXPORT LtStatus LiContentsThreadMerge(LtContents *out, LtContents contents);
LI_EXPORT LtStatus LiContentsDebug(LtContents contents);

// ---- Vertex interpolation ------------------------------------------------------
// The general interpolator: linear, nearest, normalised and custom
// properties of the primitive's vertex layout.
LI_EXPORT LtStatus LiVertexInterpolate(LtPrimitive primitive, LtContents sourceContents, LtNat32 count,
                                       void *const *sources, const double *weights, void *dest);

// ---- Handle keys ---------------------------------------------------------------
// Pointer-typed properties hold 32-bit keys: a slot of the module's key
// table and that slot's generation, so a key of a freed object is found
// stale instead of pointing at freed memory. Each key keeps the kind of
// object it was made for, and a lookup of another kind finds nothing. The
// table is the kit's, so every module that writes such a property stores
// and reads keys through these calls.
enum : LtNat32
{
    kRlKeyPrimitive = 1,
    kRlKeyPolygon = 2,
    kRlKeyEdge = 3,
    kRlKeyVertex = 4,
    kRlKeyReferenceRing = 5,
    kRlKeyGeneric = 6,
};
// A new key for the object (0 for none, or when the table is full or not
// made); the object it names, or none when the key is stale, 0 or of
// another kind; whether a live key was removed.
LI_EXPORT LtNat32 RlGeomKeyAdd(void *object, LtNat32 kind);
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind);
LI_EXPORT bool RlGeomKeyRemove(LtNat32 key);

// The key a property's place holds, and the object it names.
inline LtNat32 RlGeomKeyAt(const void *place)
{
    LtNat32 key = 0;
    std::memcpy(&key, place, sizeof key);
    return key;
}
inline void *RlGeomKeyObjectAt(const void *place, LtNat32 kind)
{
    return RlGeomKeyFind(RlGeomKeyAt(place), kind);
}
// Stores a new key of the object (0 for none) in the place; answers it.
inline LtNat32 RlGeomKeyStore(void *place, void *object, LtNat32 kind)
{
    const LtNat32 key = object ? RlGeomKeyAdd(object, kind) : 0;
    std::memcpy(place, &key, sizeof key);
    return key;
}

// The primitive model's services the module relies on; weak, since that
// model is another part of the kit.
#define GE_WEAK __attribute__((weak))
LI_EXPORT LtContents LiPrimitiveGetContents(LtPrimitive primitive) GE_WEAK;
LI_EXPORT LtNat32 LiPrimitiveGetFlags(LtPrimitive primitive) GE_WEAK;
#undef GE_WEAK

// ---- Primitives, polygons, vertices and edges ------------------------------------
// A primitive owns rings of vertices, polygons and edges and a property
// record laid out by its contents. Vertex, polygon and edge handles are the
// addresses of their records; a contents change moves the records (the keys
// naming them follow), so a handle held across a call that can widen the
// contents must be taken again from the rings. Vertex and edge reference
// rings are rings of generic references known by their last node.
struct LtReference;
typedef double LtBounds[6];

// Points a live key at another object (the record an entity moved to).
LI_EXPORT bool RlGeomKeyRebind(LtNat32 key, void *object);

enum : LtNat32
{
    LI_PRIM_TYPE_PLAIN = 0,
    LI_PRIM_TYPE_POLYGON = 1,
    LI_PRIM_TYPE_MESH = 3,
    LI_PRIM_TYPE_POLYLINE = 5,
    LI_PRIM_TYPE_POLYLINE_SET = 6,
    LI_PRIM_TYPE_GROUP = 9,
    LI_PRIM_TYPE_INSTANCE = 10,
    LI_PRIM_TYPE_SURFACE = 12,
    LI_PRIM_TYPE_PROCEDURAL = 15,
};

LI_EXPORT LtPrimitive LiPrimitiveCreate(LtContents contents, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive);
LI_EXPORT LtContents LiPrimTypeGetDefaultContents(LtNat32 type);
LI_EXPORT LtStatus LiPrimitiveDebug(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveSetContents(LtPrimitive primitive, LtContents contents);
LI_EXPORT LtStatus LiPrimitiveSetProperty(LtPrimitive primitive, LtNat32 id, const LtData *value);
LI_EXPORT LtStatus LiPrimitiveGetProperty(LtPrimitive primitive, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiPrimitiveResetProperty(LtPrimitive primitive, LtNat32 id);
LI_EXPORT LtStatus LiPrimitiveSetFlags(LtPrimitive primitive, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveSetSidedness(LtPrimitive primitive, LtNat32 twoSided);
LI_EXPORT LtStatus LiPrimitiveSetShadowCast(LtPrimitive primitive, LtNat32 casts);
LI_EXPORT LtStatus LiPrimitiveSetShadowReceive(LtPrimitive primitive, LtNat32 receives);
LI_EXPORT LtStatus LiPrimitiveSetBackDrop(LtPrimitive primitive, LtNat32 backdrop);
LI_EXPORT LtNat32 LiPrimitiveGetSidedness(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveGetShadowCast(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveGetShadowReceive(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveGetBackDrop(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveGetBounds(LtPrimitive primitive, double *bounds);
LI_EXPORT LtStatus LiPrimitiveSetBounds(LtPrimitive primitive, const double *bounds);
LI_EXPORT LtStatus LiBoundsSet(const double *bounds);
LI_EXPORT LtStatus LiBoundsReset(void);
// The scene box: the one set, else that of the current geometry's
// primitives in world space (0x20000012 when there is none).
LI_EXPORT LtStatus LiBoundsGet(double *bounds);
// A primitive's box placed by its transform (flag 0x200).
LtStatus RlPrimitiveGetWorldBounds(LtPrimitive primitive, double *bounds);
// The primitive's own property record (class 1).
LI_EXPORT void *RlPrimitiveRecord(LtPrimitive primitive);
// The primitive's change stamp: it moves on with every call of this module
// that changes the primitive's polygons, vertices, edges, properties,
// contents, flags, tag or transform, and with every edit of a vertex
// reference ring (which names no primitive). Stamps never repeat, and a
// primitive made later has a later one, so an equal stamp read of the same
// address means the same primitive, unchanged. Bookkeeping the module
// keeps on a primitive (its internal marks and retained expansions)
// changes no stamp. 0 for none.
LI_EXPORT uint64_t RlPrimitiveGetStamp(LtPrimitive primitive);
LtStatus RlPrimitiveFlagsApply(LtPrimitive primitive, LtNat32 bits, int set);
LtStatus RlPrimitiveSetMarks(LtPrimitive primitive, LtNat32 marks);
LtNat32 RlPrimitiveGetMarks(LtPrimitive primitive);
LtNat32 RlPrimitiveCountPolygonVertices(LtPrimitive primitive);
// Keeps, in module words, where the edge builder's properties lie in the
// primitive's records (polygon vrefs, next, edges, flags; edge next, vrefs,
// polys, edges, flags; vertex next, screen, covert, normal); 0.
LtStatus RlPrimitiveCacheEdgeOffsets(LtPrimitive primitive);
// The tagged archive's element a primitive keeps (none: null). Setting
// another gives the one kept before back to the archive's release; the
// primitive's destroy gives back the one it keeps.
void *RlPrimitiveArchiveHandleGet(LtPrimitive primitive);
LtStatus RlPrimitiveArchiveHandleSet(LtPrimitive primitive, void *element);
// Computes the box of the primitive's vertices into out (left as it was
// for a primitive without vertices).
LtStatus RlPrimitiveComputeBounds(LtPrimitive primitive, double *out);
// Module initialisation and termination of the model: the primitive pool,
// the hooks of the built-in properties, the edge builder's overflow list,
// the cached type contents and the scene bounds.
LtStatus RlPrimitiveInitialise(void);
LtStatus RlPrimitiveTerminate(void);
LtStatus RlBoundsInitialise(void);

LI_EXPORT void *LiPolygonCreate(LtPrimitive primitive);
// A copy of the polygon in the same primitive, in no ring: its properties
// copied (links naming the same records); none for a null argument or
// when no record can be had.
LI_EXPORT void *LiPolygonCopy(LtPrimitive primitive, void *polygon);
LI_EXPORT LtStatus LiPolygonDestroy(LtPrimitive primitive, void *polygon);
LI_EXPORT LtStatus LiPolygonSetProperty(LtPrimitive primitive, void *polygon, LtNat32 id,
                                        const LtData *value);
LI_EXPORT LtStatus LiPolygonGetProperty(LtPrimitive primitive, void *polygon, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiPolygonResetProperty(LtPrimitive primitive, void *polygon, LtNat32 id);
LI_EXPORT LtStatus LiPolygonDebug(LtPrimitive primitive, void *polygon);

LI_EXPORT void *LiVertexCreate(LtPrimitive primitive);
// A copy of the vertex in the same primitive, in no ring: its properties
// copied (links naming the same records); none for a null argument or
// when no record can be had.
LI_EXPORT void *LiVertexCopy(LtPrimitive primitive, void *vertex);
LI_EXPORT LtStatus LiVertexDestroy(LtPrimitive primitive, void *vertex);
LI_EXPORT LtStatus LiVertexSetProperty(LtPrimitive primitive, void *vertex, LtNat32 id, const LtData *value);
LI_EXPORT LtStatus LiVertexGetProperty(LtPrimitive primitive, void *vertex, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiVertexResetProperty(LtPrimitive primitive, void *vertex, LtNat32 id);
LI_EXPORT LtStatus LiVertexAssign(LtPrimitive primitive, void *dest, void *source);
LI_EXPORT LtStatus LiVertexIncrement(LtPrimitive primitive, void *vertex, double delta, void *increment);
LI_EXPORT LtStatus LiVertexDebug(LtPrimitive primitive, void *vertex);
LI_EXPORT LtReference *LiVertexReferenceCreate(void *vertex);
LI_EXPORT LtStatus LiVertexReferenceDestroy(LtPrimitive primitive, LtReference *ring,
                                            LtBoolean destroyVertices);
LI_EXPORT LtReference *LiVertexReferenceAppend(LtReference *ring, LtReference *ring2);
LI_EXPORT LtReference *LiVertexReferenceRemove(LtReference *ring, LtReference **node);

LI_EXPORT void *LiEdgeCreate(LtPrimitive primitive);
// A copy of the edge in the same primitive, in no ring: its properties
// copied (links naming the same records); none for a null argument or
// when no record can be had.
LI_EXPORT void *LiEdgeCopy(LtPrimitive primitive, void *edge);
LI_EXPORT LtStatus LiEdgeDestroy(LtPrimitive primitive, void *edge);
LI_EXPORT LtStatus LiEdgeSetProperty(LtPrimitive primitive, void *edge, LtNat32 id, const LtData *value);
LI_EXPORT LtStatus LiEdgeGetProperty(LtPrimitive primitive, void *edge, LtNat32 id, LtData *value);
LI_EXPORT LtStatus LiEdgeResetProperty(LtPrimitive primitive, void *edge, LtNat32 id);
LI_EXPORT LtStatus LiEdgeDebug(LtPrimitive primitive, void *edge);
LI_EXPORT LtReference *LiEdgeReferenceCreate(void *edge);
LI_EXPORT LtStatus LiEdgeReferenceDestroy(LtPrimitive primitive, LtReference *ring, LtBoolean destroyEdges);

// ---- Primitives in object streams ----------------------------------------------
// One primitive written to, or read from, a stream the IO manager has open
// (module 149's object calls with the object stream's value calls).
LI_EXPORT LtStatus LiPrimitiveWrite(LtPrimitive primitive, void *stream);
LI_EXPORT LtPrimitive LiPrimitiveRead(void *stream);

// ---- Primitive references and tags ---------------------------------------------------
// Primitive reference rings are generic reference rings (known by their
// last node) whose nodes name primitives. Every primitive carries a tag from
// the module's counter; expansion keeps the tags of what it makes stable
// through tag maps keyed by the owner's tag.
LI_EXPORT LtReference *LiPrimitiveReferenceCreate(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32 destroyPrimitives);
LI_EXPORT LtReference *LiPrimitiveReferenceCopy(LtReference *ring, LtNat32 copyPrimitives);
LI_EXPORT LtReference *LiPrimitiveReferenceAppend(LtReference *ring, LtReference *other);
LI_EXPORT LtReference *LiPrimitiveReferenceRemove(LtReference *ring, LtReference **removed);
LI_EXPORT LtReference *LiPrimitiveReferenceExpand(LtReference *ring, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveReferenceContract(LtReference *ring);
LI_EXPORT LtStatus LiPrimitiveReferenceContractRetained(LtReference *ring);
LI_EXPORT LtReference *LiPrimitiveReferenceDebug(LtReference *ring);
LI_EXPORT LtReference *LiPrimitiveListCreate(LtNat32 count, LtPrimitive *primitives);
LI_EXPORT LtNat32 LiPrimitiveGetTag(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveSetTag(LtPrimitive primitive, LtNat32 tag);
LI_EXPORT LtNat32 LiPrimitiveTagGenerate(void);
LI_EXPORT LtStatus LiPrimitiveTagSetSeed(LtNat32 seed);
LI_EXPORT LtStatus LiPrimitiveTagReset(void);
// The tag maps: map 1 (expansion of an instance), map 2 (copies for a
// group), map 3 (procedural keys). Each gives target the tag kept for
// (owner's tag, key), making one from the counter the first time.
enum : LtNat32
{
    kRlTagMapExpand = 0,
    kRlTagMapCopy = 1,
    kRlTagMapProcedural = 2,
};
LtStatus RlPrimitiveTagMapUpdate(LtPrimitive owner, LtPrimitive target, LtNat32 map, LtNat32 key);
LtStatus RlPrimitiveTagMapExpand(LtPrimitive owner, LtPrimitive target);
LtStatus RlPrimitiveTagMapCopy(LtPrimitive owner, LtPrimitive target);
LtStatus RlPrimitiveTagMapProcedural(LtPrimitive owner, LtPrimitive target, LtNat32 key, LtNat32 forget);
LtStatus RlPrimitiveTagInitialise(void);
LtStatus RlPrimitiveTagTerminate(void);

// ---- Procedural classes, groups and instances ------------------------------------------
// A procedural class holds callbacks for codes 1 to 11: 1 initialise
// (primitive, data), 2 release (primitive, data), 3 expand (primitive,
// data, contents, flags) answering a primitive reference ring, 4 bounds
// (primitive, data), 5 copy (source, data) answering the copy's data word,
// 6 spare, 7 to 11 the stream and archive forms.
struct _LtProceduralClass;
typedef _LtProceduralClass *LtProceduralClass;
LI_EXPORT LtProceduralClass LiProceduralClassCreate(void);
LI_EXPORT LtStatus LiProceduralClassDestroy(LtProceduralClass procedural);
LI_EXPORT LtStatus LiProceduralClassSetName(LtProceduralClass procedural, const char *name);
LI_EXPORT const char *LiProceduralClassGetName(LtProceduralClass procedural);
LI_EXPORT LtStatus LiProceduralClassSetCallBack(LtProceduralClass procedural, LtNat32 code, LtFunc callback);
// The class callback of a code (1 to 11), none for another code or class.
LtFunc RlProceduralClassCallBack(LtProceduralClass procedural, LtNat32 code);
// The newest class of the name, none when no class has it.
LtProceduralClass RlProceduralClassFind(const char *name);
LI_EXPORT LtPrimitive LiPrimitiveCreateProcedural(LtProceduralClass procedural, void *data);
LI_EXPORT LtPrimitive LiPrimitiveCreateGroup(LtReference *ring);
LI_EXPORT LtPrimitive LiPrimitiveCreateInstance(LtReference *ring);
// A procedural primitive's class and data word.
LtProceduralClass RlProceduralClassOf(LtPrimitive primitive);
void *RlProceduralDataOf(LtPrimitive primitive);
LtStatus RlProceduralClassListInitialise(void);
LtStatus RlProceduralClassPoolInitialise(void);
LtStatus RlProceduralClassPoolTerminate(void);

// ---- Expansion of groups, instances and procedural primitives -------------------------
// Expansion flags: 0x4 recursive, 0x10 retain, 0x20 parents, 0x400/0x800
// an instance's material handed down / overriding, 0x1000/0x2000 the same
// for texture spaces, 0x8000 ancestors, 0x40000 flatten, 0x80000 shadow
// bits handed down. What expansion makes carries primitive flag 0x400 and
// goes when contracted.
LI_EXPORT LtReference *LiPrimitiveExpand(LtPrimitive primitive, LtContents contents, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveContract(LtPrimitive primitive);
// A ring of base primitives: a polygon or mesh without a transform stands
// for itself, a group is refused, an instance's results take its tag, others
// are expanded recursively. Refusal and an empty result post (0x20000000,
// 1178) naming the primitive and answer none. The list form joins the base
// expansions of a ring's primitives, head first.
LI_EXPORT LtReference *LiPrimitiveExpandBase(LtPrimitive primitive, LtContents contents, LtNat32 flags);
LI_EXPORT LtReference *LiPrimitiveListExpandBase(LtReference *ring, LtContents contents, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveExpandUpdate(LtPrimitive source, LtPrimitive result, LtNat32 made);
LI_EXPORT LtStatus LiPrimitiveExpandUpdateProcedural(LtPrimitive source, LtPrimitive result, void *key,
                                                     LtNat32 replace);
struct _LtTransform;
// A copy of a primitive without vertices, polygons or edges (groups,
// instances, procedural and plain primitives): its own properties, a copy
// of its member ring, the class's copy of a procedural data word. None for a
// primitive with rings of entities, or when memory fails.
LtPrimitive RlPrimitiveCopyRecord(LtPrimitive source);
// The deep copy: a new primitive of the source's type and flags (without
// 0x2000) with new vertices, polygons and edges in the same ring orders,
// laid out by contents (none: the source's). None when memory fails, with
// nothing of the copy left; the source is never written.
LI_EXPORT LtPrimitive LiPrimitiveCopy(LtPrimitive source, LtContents contents);
// The copy of the source's own properties only (no vertices, polygons or
// edges), and a deep copy whose vertices and normals are placed by t.
LtPrimitive RlPrimitiveCopyOwn(LtPrimitive source);
LtPrimitive RlPrimitiveCopyPlaced(LtPrimitive source, _LtTransform *t);
// A primitive's transform (none without one) and setting it: the primitive
// holds a reference of its own until it is contracted or the module ends.
struct _LtTransform;
LtStatus RlPrimitiveTransformSet(LtPrimitive primitive, _LtTransform *transform);
_LtTransform *RlPrimitiveTransformOf(LtPrimitive primitive);
LtStatus RlExpansionTerminate(void);
// Expansion with flag 0x10 keeps its results on the primitive (flag 0x2000)
// with a use count; each contraction gives one use back, and the last, with
// geometry control 0x2000B on, frees what expansion made.
LI_EXPORT LtStatus LiPrimitiveContractRetained(LtPrimitive primitive);
LtStatus RlRetainedDestroy(LtPrimitive primitive);
// Ancestors: with expansion flag 0x8000 a result owns a ring (flag
// 0x800000) of its parent and the parent's ancestors, an instance's copies
// with the member right after the instance; the ring's last node names the
// root. The ring itself (copy 0) or a copy of it; none without one.
LI_EXPORT LtReference *LiPrimitiveGetAncestors(LtPrimitive primitive, LtNat32 copy);
// 0x40000012 when either is none or primitive owns no ancestor ring.
LI_EXPORT LtStatus LiPrimitiveIsAncestor(LtPrimitive candidate, LtPrimitive primitive, LtNat32 *result);
LI_EXPORT LtPrimitive LiPrimitiveGetRootParent(LtPrimitive primitive);
LtStatus RlAncestorsDestroy(LtPrimitive primitive);

// ---- Geometry state, elements, queries, results and subscribers ------------------------
// A null state argument means the current state unless said otherwise.
struct _LtGeometryState;
struct _LtGeometryElement;
struct _LtGeometryQuery;
struct _LtQueryResult;
struct _LtSubscriber;
LI_EXPORT _LtGeometryState *LiGeometryStateCreate(void);
LI_EXPORT LtStatus LiGeometryStateDestroy(_LtGeometryState *state);
LI_EXPORT LtStatus LiGeometryStateSet(_LtGeometryState *state);
LI_EXPORT _LtGeometryState *LiGeometryStateGet(void);
LI_EXPORT LtStatus LiGeometryStateQuery(_LtGeometryState *state, LtNat32 queryClass, void *argument,
                                        _LtQueryResult **result);
LI_EXPORT LtStatus LiGeometryStateQueryClear(_LtGeometryState *state, LtNat32 queryClass, void *argument,
                                             void *extra);
LI_EXPORT LtStatus LiGeometryStateAddElement(_LtGeometryState *state, LtNat32 table, LtNat32 key,
                                             _LtGeometryElement *element);
LI_EXPORT LtStatus LiGeometryStateRemoveElement(_LtGeometryState *state, LtNat32 table, LtNat32 key);
LI_EXPORT LtStatus LiGeometryStateGetElement(_LtGeometryState *state, LtNat32 table, LtNat32 key,
                                             _LtGeometryElement **element);
LI_EXPORT LtStatus LiGeometryStateSetInputList(_LtGeometryState *state, LtReference *ring);
LI_EXPORT LtStatus LiGeometryStateGetInputList(_LtGeometryState *state, LtReference **ring);
LI_EXPORT LtStatus LiGeometryStateElementSetData(_LtGeometryState *state, LtNat32 key, void *data);
LI_EXPORT LtStatus LiGeometryStateSetContext(_LtGeometryState *state, LtNat32 context);
LI_EXPORT LtStatus LiGeometryStateGetContext(_LtGeometryState *state, LtNat32 *context);
// Releases a state: destroying passes no force; the module's end forces.
LtStatus RlGeometryStateRelease(_LtGeometryState *state, LtNat32 force);
LtStatus RlGeometryStateInitialise(void);
LtStatus RlGeometryStateTerminate(void);
LtStatus RlPrimitiveListInitialise(void);

LI_EXPORT _LtGeometryElement *LiGeometryElementCreate(void);
LI_EXPORT LtStatus LiGeometryElementDestroy(_LtGeometryElement *element);
LI_EXPORT LtStatus LiGeometryElementQuery(_LtGeometryElement *element, LtNat32 queryClass, void *argument,
                                          _LtQueryResult **result);
LI_EXPORT LtStatus LiGeometryElementQueryClear(_LtGeometryElement *element, LtNat32 queryClass,
                                               void *argument, void *extra);
LI_EXPORT LtStatus LiGeometryElementAddQuery(_LtGeometryElement *element, _LtGeometryQuery *query);
LI_EXPORT LtStatus LiGeometryElementGetQuery(_LtGeometryElement *element, LtNat32 queryClass,
                                             _LtGeometryQuery **query);
LI_EXPORT LtStatus LiGeometryElementSetData(_LtGeometryElement *element, void *data);
LI_EXPORT LtStatus LiGeometryElementNotifyChange(_LtGeometryElement *element, LtNat32 flag, void *data,
                                                 LtNat32 *stop);

LI_EXPORT LtStatus LiGeometryQueryDefinitionCreate(LtNat32 queryClass);
LI_EXPORT LtStatus LiGeometryQueryDefinitionDestroy(LtNat32 queryClass);
LI_EXPORT LtStatus LiGeometryQuerySetCallBack(LtNat32 queryClass, LtNat32 slot, LtFunc function);
LI_EXPORT LtStatus LiGeometryQueryGetCallBack(LtNat32 queryClass, LtNat32 slot, LtFunc *function);
LI_EXPORT _LtGeometryQuery *LiGeometryQueryCreate(void);
LI_EXPORT LtStatus LiGeometryQuerySetClass(_LtGeometryQuery *query, LtNat32 queryClass);
LI_EXPORT LtStatus LiGeometryQueryDestroy(_LtGeometryQuery *query);
LI_EXPORT LtStatus LiGeometryQueryAddDependent(_LtGeometryQuery *query, _LtGeometryQuery *dependent);
LI_EXPORT LtStatus LiGeometryQueryRemoveDependent(_LtGeometryQuery *query, _LtGeometryQuery *dependent);
LI_EXPORT LtStatus LiGeometryQueryExecute(_LtGeometryQuery *query, void *argument, _LtQueryResult *result);
LI_EXPORT LtStatus LiGeometryQueryClear(_LtGeometryQuery *query, void *argument, void *extra);
LI_EXPORT LtStatus LiGeometryQueryGetResult(_LtGeometryQuery *query, void *argument, _LtQueryResult **result);
LI_EXPORT LtStatus LiGeometryQueryAddResult(_LtGeometryQuery *query, _LtQueryResult *result, void *argument);
LI_EXPORT LtStatus LiGeometryQueryNotifyChange(void *notifier, _LtGeometryQuery *query, LtNat32 flag,
                                               void *data, LtNat32 *stop);

LI_EXPORT _LtQueryResult *LiQueryResultCreate(void);
LI_EXPORT LtStatus LiQueryResultDestroy(_LtQueryResult *result);
LI_EXPORT LtStatus LiQueryResultGetResult(_LtQueryResult *result, void **value);
LI_EXPORT LtStatus LiQueryResultSetResult(_LtQueryResult *result, void *value);
LI_EXPORT LtStatus LiQueryResultGetFlags(_LtQueryResult *result, LtNat32 *flags);
LI_EXPORT LtStatus LiQueryResultSetFlags(_LtQueryResult *result, LtNat32 flags);
LI_EXPORT LtStatus LiQueryResultAddDependent(_LtQueryResult *result, _LtQueryResult *dependent);
LI_EXPORT LtStatus LiQueryResultAddSubscriber(_LtQueryResult *result, _LtSubscriber *subscriber);
LI_EXPORT LtStatus LiQueryResultRemoveDependent(_LtQueryResult *result, _LtQueryResult *dependent);
LI_EXPORT LtStatus LiQueryResultRemoveSubscriber(_LtQueryResult *result, _LtSubscriber *subscriber);
LI_EXPORT LtStatus LiQueryResultNotifyChange(void *notifier, _LtGeometryQuery *query, _LtQueryResult *result,
                                             LtNat32 flag, void *data, LtNat32 *stop);
// A subscriber's function: (subscriber, notifier, query, result, 0, data,
// out stop), set by its owner.
LI_EXPORT _LtSubscriber *LiSubscriberCreate(void);
LI_EXPORT LtStatus LiSubscriberDestroy(_LtSubscriber *subscriber);
LtStatus RlSubscriberSetFunction(_LtSubscriber *subscriber, LtFunc function);
LI_EXPORT LtStatus LiSubscriberNotifyChange(_LtSubscriber *subscriber, void *notifier,
                                            _LtGeometryQuery *query, _LtQueryResult *result, LtNat32 flag,
                                            void *data, LtNat32 *stop);

// Element data, element queries and persistence of a state answer 256 and
// do nothing; the debug listings answer none.
LI_EXPORT LtStatus LiGeometryStateElementGetData(void);
LI_EXPORT LtStatus LiGeometryStateElementQuery(void);
LI_EXPORT LtStatus LiGeometryStateElementQueryClear(void);
LI_EXPORT LtStatus LiGeometryStateWrite(void);
LI_EXPORT LtStatus LiGeometryStateRead(void);
LI_EXPORT void *LiGeometryStateDebug(void);
LI_EXPORT void *LiGeometryElementDebug(void);
LI_EXPORT void *LiGeometryQueryDebug(void);
LI_EXPORT void *LiQueryResultDebug(void);
LI_EXPORT void *LiSubscriberDebug(void);

// Primitive lists over the current geometry state: the input list, and the
// render list of the query class the state's context selects (1: class 3,
// 6: class 4, 7: class 5, else 2), each call holding one use.
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *ring);
LI_EXPORT LtReference *LiPrimitiveListGet(void);
LI_EXPORT LtReference *LiRenderPrimitiveListGet(void);
LI_EXPORT LtStatus LiRenderPrimitiveListRelease(void);

// ---- Proxy primitives -------------------------------------------------------------------
// A proxy is a procedural primitive of the built-in class
// "RLD:PROCEDURAL_PROXY" standing for primitives kept in its data (or at an
// archive bookmark until its first expansion). Wrapping gives a new proxy
// (flag 0x10000000) holding the primitive; the questions and the fetches
// answer only for the proxy class itself, and the fetches load on need
// and answer a ring of the caller's own. Taking the primitives leaves the
// proxy without them, so that releasing it no longer destroys them.
LI_EXPORT LtPrimitive RlProxyWrap(LtPrimitive primitive);
LI_EXPORT LtBoolean RlProxyIs(LtPrimitive primitive);
LI_EXPORT LtReference *RlProxyGetPrimitives(LtPrimitive primitive);
LI_EXPORT LtReference *RlProxyTakePrimitives(LtPrimitive proxy);
// The proxy class while the module lives (its callbacks 9 and 10 serve
// the primitive reader, 11 the writer), none outside.
LtProceduralClass RlProxyClass();
LtStatus RlProxyClassInitialise();
LtStatus RlProxyClassTerminate();
// The primitive writer's proxy path. With archive-write flag 4 a top-level
// primitive is written as a proxy standing for it (diagnostics 1385 and
// 1386 around it), and a proxy with its loaded primitive remembered; write
// is the writer's record writer, called for what goes in the primitive's
// place. handled says whether this path wrote anything; when not, the
// caller writes the primitive itself (nested, flag 4 clear, or the
// primitive being wrapped met again inside its proxy's record).
typedef LtStatus (*RlProxyRecordWriter)(LtPrimitive primitive, void *writer);
LtStatus RlProxyArchiveWritePrimitive(LtPrimitive primitive, LtBoolean nested, RlProxyRecordWriter write,
                                      void *writer, LtBoolean *handled);
// The primitive archive counts entities and array values in 32 bits: n as
// such a count, or kRlArchiveCountTooLarge for one that does not fit, which
// fails the record being written instead of cutting the count short.
constexpr LtStatus kRlArchiveCountTooLarge = 0x20000002;
LtStatus RlPrimitiveArchiveCount(size_t n, LtNat32 *count);

// ---- Records in use ---------------------------------------------------------------------
// Primitives and geometry states made and not yet destroyed (0 while the
// module is down), for the checks of callers that must give back what they
// make.
LtNat32 RlPrimitivesInUse(void);
LtNat32 RlGeometryStatesInUse(void);
