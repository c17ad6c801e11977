// Surface properties: typed values an application attaches to face edges
// (class 1) and face loops (class 2), entities the kit does not model but
// the application keeps beside a primitive (the edges and loops of the
// faces of a boundary representation, for instance).
//
// Declarations work as those of ordinary properties, two classes instead
// of four. A set of surface properties (a surface contents) lays out one
// block per class; the blocks (surface objects) belong to the
// application's entities, and when a primitive's surface contents changes
// the kit tells each class's change handler, which converts its entities'
// blocks. Tables, layouts and contents are module-wide and used from one
// thread at a time.
#pragma once

#include "ge_vars.h"

#include <cstdint>

struct _LtSurfContents;
typedef _LtSurfContents *LtSurfContents;

// The two classes, and the ids: class x 256 + index.
inline constexpr LtNat32 kRlSurfFaceEdge = 1, kRlSurfFaceLoop = 2, kRlSurfClassCount = 2;
inline constexpr LtNat32 kRlSurfCapacity = 128;
// The primitive property holding a primitive's surface contents; the
// application declares it (LtGenericPtr, count 1).
inline constexpr LtNat32 kRlSurfContentsProperty = 303;

// Callback forms.
typedef LtStatus (*RlSurfInitFunc)(LtPrimitive primitive, void *entity, LtNat32 index);
typedef LtStatus (*RlSurfDestroyFunc)(LtPrimitive primitive, void *entity);
typedef LtStatus (*RlSurfGetFunc)(LtPrimitive primitive, void *block, LtData *out, LtNat32 index);
typedef LtStatus (*RlSurfChangeFunc)(LtPrimitive primitive, void *entity, void *block, LtNat32 id,
                                     LtSurfContents old, LtNat32 removed);

// One declaration: id, whether in use, the default flag (never set), the
// stored name, type, count, byte size, element size, its own mask bit and
// the six callbacks.
struct RlSurfPropertyDecl
{
    LtNat32 id;
    LtNat32 inUse;
    LtNat32 isDefault;
    char *name;
    LtNat32 type;
    LtNat32 count;
    uint16_t size;
    uint16_t elementSize;
    LtNat32 ownMask[4];
    LtFunc init, copy, destroy, get, spare, change;
};

// The layout of one class's block for one mask: offset -1 when a property
// is absent or has no storage.
struct RlSurfLayout
{
    RlSurfLayout *next;
    LtNat32 surfClass;
    LtNat32 stored;
    RlLayoutEntry entries[kRlSurfCapacity];
    LtNat32 mask[4];
    LtNat32 blockSize;
    RlFreeList *pool;
};

struct _LtSurfContents
{
    _LtSurfContents *next;
    RlSurfLayout *layouts[kRlSurfClassCount];
    LtNat32 count;
    LtNat32 classSet;
};

LI_EXPORT LtNat32 LiFaceEdgeDeclareSurfProperty(const char *name, LtNat32 type, LtInt32 count);
LI_EXPORT LtNat32 LiFaceLoopDeclareSurfProperty(const char *name, LtNat32 type, LtInt32 count);
LI_EXPORT LtStatus LiSurfPropertySetCallBack(LtNat32 id, LtNat32 code, LtFunc function);
LI_EXPORT LtStatus LiSurfPropertyEnquire(LtNat32 id, const char **name, LtNat32 *type, LtInt32 *count,
                                         LtInt32 *size);

LI_EXPORT LtSurfContents LiSurfContentsMatch(LtInt32 count, const LtNat32 *ids);
LI_EXPORT LtSurfContents LiSurfContentsUnion(LtSurfContents contents, LtInt32 count, const LtNat32 *ids);
LI_EXPORT LtSurfContents LiSurfContentsSubtract(LtSurfContents contents, LtInt32 count, const LtNat32 *ids);
LI_EXPORT int32_t LiSurfContentsFindOffset(LtSurfContents contents, LtNat32 id);
LI_EXPORT LtStatus LiSurfPropertiesMatch(LtSurfContents contents, LtInt32 *count, LtNat32 **ids);
LI_EXPORT LtStatus LiSurfContentsDebug(LtSurfContents contents);

// The module's steps.
LI_EXPORT LtStatus RlSurfPropertyTablesInitialise();
LI_EXPORT LtStatus RlSurfPropertyTablesTerminate();
LI_EXPORT LtStatus RlSurfContentsInitialise();
LI_EXPORT LtStatus RlSurfContentsTerminate();

// The declaration of a declared id, or none; and the layout of a class in
// a surface contents, or none.
const RlSurfPropertyDecl *RlSurfPropertyDeclared(LtNat32 id);
RlSurfLayout *RlSurfContentsLayout(LtSurfContents contents, LtNat32 surfClass);
// The object as a surface contents of the registry, or none when it is no
// such record (property 303 holds whatever an application put there).
LtSurfContents RlSurfContentsKnown(void *object);

// A primitive's surface contents (primitive property 303) and the
// application's blocks.
LI_EXPORT LtStatus LiPrimitiveSetSurfContents(LtPrimitive primitive, LtSurfContents contents);
LI_EXPORT LtSurfContents LiPrimitiveGetSurfContents(LtPrimitive primitive);
LI_EXPORT LtStatus LiSurfObjCreate(LtPrimitive primitive, void *entity, void **block, LtNat32 classId,
                                   LtSurfContents old);
LI_EXPORT LtStatus LiSurfObjDestroy(LtPrimitive primitive, void **block, LtNat32 classId);
LI_EXPORT LtStatus LiSurfObjGetEntityProperty(LtPrimitive primitive, void *block, LtNat32 id, LtData *out);
LI_EXPORT LtStatus LiSurfObjSetEntityProperty(LtPrimitive primitive, void *entity, void **block, LtNat32 id,
                                              LtData *value);
LI_EXPORT LtStatus LiSurfObjResetSurfProperty(LtPrimitive primitive, void *entity, LtNat32 id);
LI_EXPORT LtStatus LiSurfObjDestroyEntityProperty(LtPrimitive primitive, LtNat32 id, LtNat32 notifyOnly);
LI_EXPORT LtStatus LiSurfObjDebugSurfProperty(void);
// Puts a new surface contents in place on a primitive and tells the
// change handlers (with an entity and its block pointer when given).
LtStatus RlSurfContentsChange(LtPrimitive primitive, void *entity, void **block, LtSurfContents contents,
                              LtNat32 id);
