// Primitive entities and the entity bindings of kit primitives.
//
// A primitive entity (class 10) puts kit geometry into the entity tree: a
// built-in marker shape, a geometry object, a ring of kit primitives or a
// group of other primitive entities. Its kit primitive is a procedural
// primitive that the renderer expands into an instance of that geometry
// with the entity's material, texture space, radiosity refinement and
// transform.
//
// Any kit primitive may take its material, texture space and radiosity
// refinement from entities of the session tree instead: the binding record
// in its property 330 holds, per role, the bound entity or, until it is
// resolved, the entity's path. Optional role tables map each bound entity
// back to the primitives that use it, so that destroying an entity unbinds
// it everywhere. Internal to the kit.
#pragma once

#include "LcTagIntShader.h"
#include "limeshio.h"
#include "lisesman.h"
#include "sn_api.h"

typedef struct _LtTransform *LtTransform;
typedef struct _LtProceduralClass *LtProceduralClass;

// Kinds of primitive entity.
constexpr LtNat32 kRlPrimitiveMarker = 1, kRlPrimitiveGeometry = 2, kRlPrimitiveRing = 3,
                  kRlPrimitiveGroup = 4;
// The highest marker number a geometry id may carry.
constexpr LtNat32 kRlPrimitiveMarkerLast = 252;
// Entries of the marker cache: numbers 0 to 49.
constexpr LtNat32 kRlPrimitiveMarkerCache = 50;

// Primitive flags of the entity: switched off; roles bound without a
// reference entity.
constexpr LtNat32 kRlPrimitiveOff = 0x1, kRlPrimitiveDirectRoles = 0x2;
// Pending changes taken by the next binding update.
constexpr LtNat32 kRlPendingTransform = 0x10000, kRlPendingRoles = 0x20000;
// Change bits given to the render queue's change callback.
constexpr LtNat32 kRlChangeMaterial = 0x01, kRlChangeTextureSpace = 0x02, kRlChangeTransform = 0x04,
                  kRlChangeRoles = 0x08, kRlChangeRadiosity = 0x10;

// The record a primitive entity and every procedural primitive made from
// it share.
struct RlPrimitiveEntity
{
    LtPrimitive primitive;
    LtEntity entity;
    LtEntity material, textureSpace, radiosity;
    LtTransform transform;
    LtNat32 kind;
    // Kind 1 the marker number, 2 a geometry object, 3 a primitive ring,
    // 4 an entity child list.
    void *kindData;
    LtNat32 references;
    LtNat32 geometryId;
    LtNat32 flags;
    LtNat32 pending;
};

// Slots of a binding record.
enum RlBindingSlot
{
    RlBindMaterial = 0,
    RlBindTextureSpace = 1,
    RlBindRadiosity = 2,
    RlBindSlots = 3
};

// The value of property 330: per slot the bound entity (state 3 or the
// entity's update stamp last seen, 4 and above) or, in state 0, a stored
// path (a session string); shared by copies of a primitive.
struct RlPrimitiveBinding
{
    void *value[RlBindSlots];
    LtNat32 state[RlBindSlots];
    LtNat32 shares;
};

typedef LtStatus (*RlPrimitiveChangeFunc)(LtPrimitive primitive, LtNat32 bits);

// Lifecycle of the class.
LtStatus RlPrimitiveClassInitialise();
LtStatus RlPrimitiveClassStart();
LtStatus RlPrimitiveClassPurge();
LtStatus RlPrimitiveClassTerminate();

LI_EXPORT LtEntity RlPrimitiveEntityCreate(const char *name, LtNat32 kind, LtPrimitiveCell *data);
LtStatus RlPrimitiveEntityRelease(RlPrimitiveEntity *record, LtNat32 flags);
LtReference *RlPrimitiveMarkerGeometry(LtNat32 marker);
// Forgets a marker's cached geometry, destroying its primitives; the next
// request builds it again. The preview scenes' markers (20 to 22) hold
// copies of the scenes' primitives and go when the scenes go.
void RlPrimitiveMarkerForget(LtNat32 marker);
LtPrimitive RlPrimitiveMarkerCreate(LtNat32 marker);
LtStatus RlPrimitiveEntityGetBoundsOfKind(RlPrimitiveEntity *record, double *bounds);
// Binds a child under a primitive entity, out of its present container;
// extra request bits (8: after the last child) go with it.
LtStatus RlPrimitiveBindUnder(LtEntity child, LtEntity container, LtNat32 extra = 0);
LtStatus RlPrimitiveMaterialName(LtPrimitive primitive, void *unused, char **text);
// The change callback of the render queue (none removes it).
LtStatus RlPrimitiveSetChangeCallback(RlPrimitiveChangeFunc callback);

// The record of an entity primitive (a procedural primitive of the class's
// own procedural class), none for any other primitive.
RlPrimitiveEntity *RlPrimitiveEntityRecordOf(LtPrimitive primitive);

// Bindings.
LI_EXPORT LtStatus RlPrimitiveSetEntity(_LtPrimitive *primitive, LtNat32 role, LtEntity entity);
LI_EXPORT LtEntity RlPrimitiveGetEntity(_LtPrimitive *primitive, LtNat32 role);
LtStatus RlPrimitiveSetEntityRole(LtPrimitive primitive, LtNat32 role, LtEntity entity, int track);
LtStatus RlPrimitiveBindingUpdate(LtPrimitive primitive, _LtEntityMask *mask, LtNat32 wanted);
LtStatus RlPrimitiveUpdateTree(LtPrimitive primitive, _LtEntityMask *mask, LtNat32 flags);
LtStatus RlPrimitiveRingNotify(LtReference *ring, LtNat32 bits);
LtStatus RlPrimitiveRoleTablesSet(_LtEntityMask *mask, LtNat32 mode);
LtStatus RlPrimitiveRoleEntityDestroyed(LtEntity entity, LtNat32 entityClass);
LtEntity RlPrimitiveBindingResolve(LtEntity start, LtNat32 slot, LtPrimitive primitive, LtNat32 *change);
// The binding record of a primitive, none without one.
RlPrimitiveBinding *RlPrimitiveBindingOf(LtPrimitive primitive);
// The primitives a role table holds for an entity (slot as above), in ring
// order; for tests and the debug listing.
LtReference *RlPrimitiveRoleRing(LtNat32 slot, LtEntity entity);
// Whether the role table of a slot exists.
bool RlPrimitiveRoleTableExists(LtNat32 slot);

// The session manager's hook when an entity of class 3, 13, 15 or 16 goes.
LI_EXPORT LtStatus RlTrackedEntityForget(LtEntity entity, LtNat32 number);

// Services of the kit's primitive model, transforms and render queue, there
// when those modules are linked in.
#define SP_WEAK __attribute__((weak))
LI_EXPORT LtContents LiContentsSubtract(LtContents contents, LtNat32 count, const LtNat32 *ids) SP_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetContents(LtPrimitive primitive, LtContents contents) SP_WEAK;
LI_EXPORT LtStatus LiPrimitiveGetProperty(LtPrimitive primitive, LtNat32 id, LtData *value) SP_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetProperty(LtPrimitive primitive, LtNat32 id, const LtData *value) SP_WEAK;
LI_EXPORT LtNat32 LiPrimitiveDeclareProperty(const char *name, LtNat32 type, LtNat32 flags) SP_WEAK;
LI_EXPORT LtStatus LiPropertySetCallBack(LtNat32 id, LtNat32 number, LtFunc function) SP_WEAK;
// A polygon of vertexCount vertices with count properties: ids[i] names
// one, data[i] holds its values for every vertex, one after the other.
LI_EXPORT LtPrimitive LiPrimitiveCreatePolygon(LtNat32 vertexCount, LtNat32 count, const LtNat32 *ids,
                                               const double *const *data) SP_WEAK;
// A mesh of faceCount faces: loops[f] loops in face f (none: one each),
// counts the corners of each loop, indices each corner's vertex; the
// vertices' values as for a polygon.
LI_EXPORT LtPrimitive LiPrimitiveCreateMesh(LtNat32 faceCount, const LtNat32 *loops, const LtNat32 *counts,
                                            const LtNat32 *indices, LtNat32 count, const LtNat32 *ids,
                                            const double *const *data) SP_WEAK;
LI_EXPORT LtPrimitive LiPrimitiveCreateInstance(LtReference *ring) SP_WEAK;
LI_EXPORT LtPrimitive LiPrimitiveCreateProcedural(LtProceduralClass procedural, void *data) SP_WEAK;
LI_EXPORT LtProceduralClass LiProceduralClassCreate() SP_WEAK;
LI_EXPORT LtStatus LiProceduralClassSetCallBack(LtProceduralClass procedural, LtNat32 number,
                                                LtFunc function) SP_WEAK;
LI_EXPORT LtStatus LiProceduralClassDestroy(LtProceduralClass procedural) SP_WEAK;
LI_EXPORT LtStatus LiPrimitiveExpandUpdate(LtPrimitive procedural, LtPrimitive expanded,
                                           LtNat32 flag) SP_WEAK;
LI_EXPORT LtStatus LiPrimitiveExpandUpdateProcedural(LtPrimitive procedural, LtPrimitive expanded,
                                                     void *ordinal, LtNat32 flag) SP_WEAK;
LI_EXPORT LtMaterial LiPrimitiveGetMaterial(LtPrimitive primitive) SP_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetMaterial(LtPrimitive primitive, LtMaterial material) SP_WEAK;
LI_EXPORT LtShader LiPrimitiveGetTextureSpace(LtPrimitive primitive) SP_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetTextureSpace(LtPrimitive primitive, LtShader space) SP_WEAK;
LI_EXPORT LtPrimitive LiPrimitiveCopy(LtPrimitive primitive, LtContents contents) SP_WEAK;
LI_EXPORT LtReference *LiPrimitiveReferenceCopy(LtReference *ring, LtNat32 copyPrimitives) SP_WEAK;
// The union of the world bounds of the ring's primitives (0x20000012 for
// no ring or none with bounds).
LI_EXPORT LtStatus RlPrimitiveEntityGetBounds(LtReference *ring, double *bounds);
// The geometry object of kind 2: a primitive reference ring with an owner
// count, and its bounds through its own transform.
LI_EXPORT LtStatus RlGeometryObjectReference(void *geometry, int delta) SP_WEAK;
LI_EXPORT LtReference *RlGeometryObjectRing(void *geometry) SP_WEAK;
#undef SP_WEAK
