// The session manager (kit module 23): its entry and public functions.
#pragma once

#include "lisystem.h"

LI_EXPORT LtStatus LiEntrySessionManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiSessionManagerInitialise(LtNat32 flags);
LI_EXPORT LtStatus LiSessionManagerTerminate(void);
LI_EXPORT int LiApplicationGetThreadID(void);
LI_EXPORT LtStatus LiSesmanAssert(const char *text1, int number, const char *text2);

// Entity classes.
struct _LtEntityClass;
LI_EXPORT _LtEntityClass *LiEntityClassCreate(const char *name);
LI_EXPORT LtStatus LiEntityClassDestroy(_LtEntityClass *entityClass);
LI_EXPORT LtStatus LiEntityClassSetCallBack(_LtEntityClass *entityClass, LtNat32 slot, LtFunc function);
LI_EXPORT LtStatus LiEntityClassSetAttribute(_LtEntityClass *entityClass, LtNat32 attribute,
                                             const LtData *value);
LI_EXPORT LtStatus LiEntityClassGetAttribute(_LtEntityClass *entityClass, LtNat32 attribute, LtData *value);
LI_EXPORT LtNat32 LiEntityClassGetType(_LtEntityClass *entityClass);

// Entities: a handle names one node of the entity tree.
typedef struct _LtEntity *LtEntity;
struct _LtEntityRef
{
    LtEntity entity;
    _LtEntityRef *next;
};
typedef _LtEntityRef *LtEntityRef;
LI_EXPORT LtEntity LiEntityCreate(const char *name, _LtEntityClass *entityClass, void *data);
LI_EXPORT LtEntity LiEntityCopy(LtEntity entity, const char *name);
LI_EXPORT LtEntity LiEntityCreateCopy(const char *name, LtEntity entity, LtNat32 flags);
LI_EXPORT LtEntity LiEntityLink(LtEntity entity, const char *name);
LI_EXPORT LtStatus LiEntityAssign(LtEntity destination, LtEntity source, LtNat32 flags);
LI_EXPORT LtStatus LiEntityDestroy(LtEntity entity);
LI_EXPORT int LiEntityIsLeaf(LtEntity entity);
LI_EXPORT int LiEntityIsType(LtEntity entity, LtNat32 number);
LI_EXPORT LtNat32 LiEntityGetType(LtEntity entity, LtNat32 *linkType);
LI_EXPORT LtStatus LiEntityDebug(LtEntity entity, LtNat32 flags);
LI_EXPORT LtStatus LiEntityRefDestroy(LtEntityRef list);

// The entity tree: binding into containers, children, find and merge. A
// type filter is an entity mask, or none or the value 5 for every class.
struct _LtEntityMask;
typedef int (*LtEntityFindFunc)(LtEntity entity, _LtEntityMask *filter, void *data);
LI_EXPORT LtStatus LiEntitySetEntity(LtEntity container, LtEntity entity, LtEntity sibling, LtNat32 flags);
LI_EXPORT int LiEntityGetChildren(LtEntity entity, _LtEntityMask *filter, LtNat32 flags, LtEntityRef *list);
LI_EXPORT int LiEntityFind(LtEntity start, const char *path, _LtEntityMask *filter, LtEntityFindFunc callback,
                           LtNat32 depth, LtNat32 flags, LtNat32 maximum, LtEntityRef *list);
LI_EXPORT LtStatus LiEntitySetVariable(LtEntity entity, LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiEntityGetVariable(LtEntity entity, LtNat32 code, LtData *out);
LI_EXPORT LtStatus LiEntitySetUserData(LtEntity entity, const char *key, LtNat32 flags, const LtData *value);
LI_EXPORT LtStatus LiEntityGetUserData(LtEntity entity, const char *key, LtNat32 flags, LtData *out);
LI_EXPORT LtNat32 LiEntityUpdate(LtEntity entity, LtNat32 flags);
LI_EXPORT LtStatus LiEntityPurge(LtEntity entity, LtNat32 flags);
LI_EXPORT LtEntity LiEntityMerge(LtEntity destination, LtEntity source, _LtEntityMask *mask, LtNat32 flags);

// Sends a session notification (kind, message number, typed arguments) to
// the session's message handler, or the session manager's; the handler's
// answer, 5 when the call is refused.
LI_EXPORT LtStatus LiSessionNotify(LtEntity session, LtNat32 kind, LtNat32 number, LtData *response,
                                   LtNat32 count, const LtData *arguments);

// Sessions: created with a name or a file name or neither ("Untitled [n]"),
// found by name, made current (the kit controls and callbacks a session
// overrides follow it), and asked for.
LI_EXPORT LtEntity LiEntityCreateSession(const char *name, const char *fileName);
LI_EXPORT LtEntity LiSessionLookup(const char *name);
LI_EXPORT LtStatus LiSessionSet(LtEntity session);
LI_EXPORT LtEntity LiSessionGet(void);

// Bakes the material of an entity into a new image (the caller's) and two
// texture repeat scales: mode 0 renders the material, 1 its average colour.
struct _LtImage;
LI_EXPORT LtStatus LiRLAMaterialToLower(LtEntity entity, LtNat32 mode, _LtImage **image, double *uScale,
                                        double *vScale);
