// Model states: snapshots of what decides a rendered image (view,
// foreground and background, tone shaders, lights and light groups, the
// material, texture space and geometry of every primitive, chosen kit
// controls), stored once per render pass and compared with the previous
// pass so a renderer learns what changed.
//
// Three levels: a state holds class instances (one per class id), a class
// instance holds objects keyed by object id, an object holds one opaque
// item. Every level has five callbacks (store, update, enquire, compare,
// destroy). This machinery knows nothing of views or materials: the ten
// built-in classes take the callbacks that copy and compare scene data from
// the shading services (RlModelStateClassCallbacks), and keep the defaults
// here for the kinds those do not supply.
#pragma once

#include "lisystem.h"

struct _LtModelState;
struct _LtModelStateClass;
struct _LtModelStateObject;
typedef _LtModelState *LtModelState;
typedef _LtModelStateClass *LtModelStateClass;
typedef _LtModelStateObject *LtModelStateObject;

// Callback kinds.
constexpr LtNat32 kRlModelStateStore = 0x50000, kRlModelStateUpdate = 0x50001, kRlModelStateEnquire = 0x50002,
                  kRlModelStateCompare = 0x50003, kRlModelStateDestroy = 0x50004;
// Record statuses.
constexpr LtNat32 kRlModelStateCreated = 0x50001, kRlModelStateStored = 0x50002,
                  kRlModelStateStoreFailed = 0x50003;
// Compare answers (type LtEnum) and selectors.
constexpr LtNat32 kRlModelStateSame = 0x50000, kRlModelStateDifferent = 0x50001,
                  kRlModelStateNotComparable = 0x50005;
constexpr LtNat32 kRlSelectFull = 0x50000, kRlSelectSecondOnly = 0x50001, kRlSelectFirstOnly = 0x50002,
                  kRlSelectChanged = 0x50003, kRlSelectMembership = 0x50004, kRlSelectCommon = 0x50005;
// The built-in classes.
constexpr LtNat32 kRlClassMaterials = 0x50001, kRlClassGeometry = 0x50002, kRlClassToneShaders = 0x50003,
                  kRlClassLights = 0x50004, kRlClassLightGroups = 0x50005, kRlClassView = 0x50006,
                  kRlClassForeground = 0x50007, kRlClassBackground = 0x50008, kRlClassControls = 0x50009,
                  kRlClassTextureSpaces = 0x5000A;
// The tree refuses key 0, so object id 0 is filed under this key.
constexpr LtNat32 kRlModelStateKeyOfIdZero = 2000000000;

// Callback forms; the first argument is the object, class instance or
// state the callback belongs to.
typedef LtStatus (*RlModelStateStoreFunc)(void *record, LtNat32 mode, const LtData *data);
typedef LtStatus (*RlModelStateUpdateFunc)(void *record, LtNat32 classId, LtNat32 objectId, void *argument);
typedef LtStatus (*RlModelStateEnquireFunc)(void *record, LtNat32 classId, LtNat32 objectId, void *argument,
                                            LtData *result);
typedef LtStatus (*RlModelStateCompareFunc)(void *first, void *second, LtNat32 classId, LtNat32 objectId,
                                            const LtData *selector, LtData *result);
typedef LtStatus (*RlModelStateDestroyFunc)(void *record);

struct RlModelStateCallbacks
{
    LtFunc store, update, enquire, compare, destroy;
};

struct _LtModelState
{
    LtNat32 id;
    LtNat32 status;
    RlGenericReference *changes;
    RlModelStateCallbacks *callbacks;
    RlGenericReference *classes;
};

struct _LtModelStateClass
{
    LtNat32 classId;
    LtNat32 instanceId;
    LtNat32 status;
    RlModelStateCallbacks *callbacks;
    void *classPrivate;
    RlBinaryTree *objects;
    LtModelState owner;
};

struct _LtModelStateObject
{
    LtNat32 id;
    LtNat32 classId;
    LtNat32 status;
    RlModelStateCallbacks *callbacks;
    void *item;
    LtModelStateClass owner;
};

// The callbacks of the built-in classes, from the shading services: the
// callback of one kind (0x50000 to 0x50004) at class level (objectLevel 0)
// or object level (1), or none. Weak: without the services every class
// keeps the defaults.
LI_EXPORT LtFunc RlModelStateClassCallbacks(LtNat32 classId, int objectLevel, LtNat32 kind);
// What the memory estimate adds for an object beyond its record and its
// class's object size: the copies its item keeps (a material copy's filled
// slots and plug-in light references, a geometry item's texture-space
// copy, a light group's nested state), 0 for an item the shading services
// did not make. Weak, as above.
LI_EXPORT LtNat32 RlModelStateItemMemory(LtModelStateObject object);
// Brackets a full store: the render primitives' list is taken before (the
// call holds one use of it and answers the list) and released after.
struct LtReference;
LI_EXPORT LtReference *LiRenderPrimitiveListGet(void);
LI_EXPORT LtStatus LiRenderPrimitiveListRelease(void);

LI_EXPORT LtStatus RlModelStateInitialise(void);
LI_EXPORT LtStatus RlModelStateTerminate(void);
// The default class destroy callback (a class instance): takes every
// object out of the tree, runs its destroy callback and frees it.
LI_EXPORT LtStatus RlModelStateClassPurge(void *instance);
// The light group whose lights the LIGHT GROUPS store is snapshotting.
LI_EXPORT void **RlModelStateLightGroupWord(void);

LI_EXPORT LtModelState LiModelStateCreate(void);
LI_EXPORT LtStatus LiModelStateDestroy(LtModelState state);
LI_EXPORT LtStatus LiModelStateStore(LtModelState state, LtNat32 mode, const LtData *data);
LI_EXPORT LtStatus LiModelStateUpdate(LtModelState state, LtNat32 classId, LtNat32 objectId, void *argument);
LI_EXPORT LtStatus LiModelStateCompare(LtModelState first, LtModelState second, LtNat32 classId,
                                       LtNat32 objectId, const LtData *selector, LtData *result);
LI_EXPORT LtStatus LiModelStateEnquire(LtModelState state, LtNat32 classId, LtNat32 objectId, void *argument,
                                       LtData *result);
LI_EXPORT LtStatus LiModelStateSetId(LtModelState state, LtNat32 id);
LI_EXPORT LtNat32 LiModelStateGetId(LtModelState state);
LI_EXPORT LtNat32 LiModelStateMemory(LtModelState state);
LI_EXPORT LtStatus LiModelStateGetCallBack(LtModelState state, LtNat32 kind, LtFunc *callback);
LI_EXPORT LtStatus LiModelStateSetCallBack(LtModelState state, LtNat32 kind, LtFunc callback);
LI_EXPORT LtStatus LiModelStateAddClass(LtModelState state, LtModelStateClass instance);
LI_EXPORT LtStatus LiModelStateRemoveClass(LtModelState state, LtModelStateClass instance);
LI_EXPORT LtModelStateClass LiModelStateGetClass(LtModelState state, LtNat32 classId);
LI_EXPORT LtModelStateClass LiModelStateGetFirstClass(LtModelState state);
LI_EXPORT LtModelStateClass LiModelStateGetNextClass(LtModelState state, LtModelStateClass instance);

LI_EXPORT LtStatus LiModelStateClassCreate(LtNat32 classId);
LI_EXPORT LtStatus LiModelStateClassDestroy(LtNat32 classId);
LI_EXPORT void LiModelStateClassSetObjectSize(LtNat32 classId, LtNat32 size);
LI_EXPORT LtNat32 LiModelStateClassGetObjectSize(LtNat32 classId);
LI_EXPORT LtStatus LiModelStateClassGetCallBack(LtNat32 classId, LtNat32 kind, LtFunc *callback);
LI_EXPORT LtStatus LiModelStateClassSetCallBack(LtNat32 classId, LtNat32 kind, LtFunc callback);
LI_EXPORT LtStatus LiModelStateObjectGetCallBack(LtNat32 classId, LtNat32 kind, LtFunc *callback);
LI_EXPORT LtStatus LiModelStateObjectSetCallBack(LtNat32 classId, LtNat32 kind, LtFunc callback);

LI_EXPORT LtModelStateClass LiModelStateClassCreateInstance(LtModelState state, LtNat32 classId);
LI_EXPORT LtStatus LiModelStateClassDestroyInstance(LtModelStateClass instance);
LI_EXPORT LtStatus LiModelStateClassSetId(LtModelStateClass instance, LtNat32 id);
LI_EXPORT LtNat32 LiModelStateClassGetId(LtModelStateClass instance);
LI_EXPORT LtStatus LiModelStateClassSetInstanceId(LtModelStateClass instance, LtNat32 id);
LI_EXPORT LtNat32 LiModelStateClassGetInstanceId(LtModelStateClass instance);
LI_EXPORT LtStatus LiModelStateClassAddObject(LtModelStateClass instance, LtModelStateObject object);
LI_EXPORT LtStatus LiModelStateClassRemoveObject(LtModelStateClass instance, LtModelStateObject object);
LI_EXPORT LtModelStateObject LiModelStateClassGetObject(LtModelStateClass instance, LtNat32 objectId);
LI_EXPORT LtModelStateObject LiModelStateClassGetFirstObject(LtModelStateClass instance);
LI_EXPORT LtModelStateObject LiModelStateClassGetNextObject(LtModelStateClass instance,
                                                            LtModelStateObject object);

LI_EXPORT LtModelStateObject LiModelStateObjectCreateInstance(LtModelStateClass instance, LtNat32 objectId);
LI_EXPORT LtStatus LiModelStateObjectDestroyInstance(LtModelStateObject object);
LI_EXPORT LtStatus LiModelStateObjectSetId(LtModelStateObject object, LtNat32 id);
LI_EXPORT LtNat32 LiModelStateObjectGetId(LtModelStateObject object);
LI_EXPORT LtStatus LiModelStateObjectSetClassId(LtModelStateObject object, LtNat32 id);
LI_EXPORT LtNat32 LiModelStateObjectGetClassId(LtModelStateObject object);
LI_EXPORT LtStatus LiModelStateObjectSetItem(LtModelStateObject object, void *item);
LI_EXPORT LtStatus LiModelStateObjectGetItem(LtModelStateObject object, void **item);

// The state-id counter, the built-in classes' item free lists (by
// identifier 0x5000D to 0x50015) and the MATERIALS compare's answer buffer
// of fourteen words.
LI_EXPORT LtNat32 *RlModelStateIdCounter(void);
LI_EXPORT RlFreeList *RlModelStateItemList(LtNat32 id);
LI_EXPORT LtNat32 *RlModelStateAnswerBuffer(void);
