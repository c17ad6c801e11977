// Entity records: the node a handle names and the body of content that
// links share, the handle table behind the handles, and the operations
// that create, link, copy, assign, resolve and destroy entities. Internal
// to the kit.
//
// A handle is a key into the handle table (a slot and that slot's
// generation), never a pointer: once a node is freed its slot's generation
// moves on, so a call with the old handle finds no entity and answers as
// for a destroyed one instead of reading freed memory.
#pragma once

#include "lisesman.h"
#include "sn_class.h"

struct RlEntityBody;

struct RlEntityNode
{
    LtEntity handle;
    RlEntityNode *parent;
    RlEntityNode *nextSibling;
    RlEntityNode *previousSibling;
    char *name;
    RlEntityBody *body;
    LtNat32 applicationWord;
    void *retainedElement;
};

// One cell of a body's node list, newest first.
struct RlEntityNodeCell
{
    RlEntityNode *node;
    RlEntityNodeCell *next;
};

struct RlEntityBody
{
    _LtEntityClass *entityClass;
    void *privateData;
    void *userData;
    RlEntityNodeCell *nodes;
    LtNat32 updateState;
    LtNat32 owner;
    LtNat32 flags;
    uint16_t id;
    uint16_t referrers;
    void *retainedElement;
};

constexpr LtNat32 kRlDestroyedWord = 0xDEAD;
// Body flags.
constexpr LtNat32 kRlFlagFollowing = 0x2000;
constexpr LtNat32 kRlFlagHeaderOnly = 0x8000;
constexpr LtNat32 kRlFlagBorrowed = 0x80000;

// Class callbacks as the tree calls them.
typedef LtStatus (*RlClassFreeFunc)(LtEntity entity, void *data, LtNat32 mode);
typedef LtStatus (*RlClassCopyFunc)(LtEntity source, void *sourceData, LtEntity copy, LtNat32 flags,
                                    void **newData);
typedef LtEntity (*RlClassLinkTargetFunc)(LtEntity entity, void *data);
typedef int (*RlClassChildrenFunc)(LtEntity entity, void *data, void *filter, LtNat32 flags,
                                   LtEntityRef *out);
typedef LtStatus (*RlClassGetVariableFunc)(LtEntity entity, void *data, LtNat32 code, LtData *out);
typedef LtStatus (*RlClassDebugFunc)(void *data, LtNat32 flags);

LtStatus RlEntityRecordsInitialise();
LtStatus RlEntityRecordsStart();
LtStatus RlEntityRecordsPurge();
LtStatus RlEntityRecordsTerminate();

// The node a handle names, none for a freed or unknown handle.
RlEntityNode *RlEntityNodeOf(LtEntity entity);
bool RlEntityIsDestroyed(LtEntity entity);
LtEntity RlEntityCreate(const char *name, _LtEntityClass *entityClass, void *data);
// A free-standing entity with the given modes (0: the defaults), of a class
// or, where a neighbouring class is not there, of none; the body is freed
// when no node can be made.
LtEntity RlEntityCreateWithModes(const char *name, _LtEntityClass *entityClass, void *data, LtNat32 modes);
RlEntityBody *RlEntityBodyCreate(_LtEntityClass *entityClass, void *data, LtNat32 modes);
LtEntity RlEntityNodeCreate(const char *name, RlEntityBody *body, RlEntityNode *parent);
// For readers of stored trees, which learn a node's body after the node:
// a node without name and body, its joining a body, the freeing of a node
// that never got one, and the freeing of a body no node holds.
LtEntity RlEntityNodeCreateBare();
LtStatus RlEntityNodeJoinBody(LtEntity entity, RlEntityBody *body);
void RlEntityNodeDiscard(LtEntity entity);
void RlEntityBodyFree(RlEntityBody *body);
LtEntity RlEntityResolveLink(LtEntity start, LtEntity entity, int follow, LtNat32 *newest);
LtEntity RlEntityCopy(LtEntity entity, const char *name, LtNat32 flags);
LtStatus RlEntityAssign(LtEntity destination, LtEntity source, LtNat32 flags);
LtStatus RlEntityDestroy(LtEntity entity, LtNat32 flags);
int RlEntityIsLeaf(LtEntity entity);
int RlEntityIsOfType(LtEntity entity, LtNat32 number);
LtNat32 RlEntityGetType(LtEntity entity, LtNat32 *linkType);
const char *RlEntityGetName(LtEntity entity);
// The name text shown in notifications, in name buffer 0, 1 or 2.
const char *RlEntityNameText(LtEntity entity, int buffer);
// Tells the application that `call` was refused on an entity that holds
// only its header.
void RlEntityTellHeaderOnly(LtEntity entity, const char *call);
LtEntity RlEntityGetParent(LtEntity entity);
// Puts a free-standing node under a container (the binding's own bookkeeping
// comes with the tree's binding); 0x20000012 for a destroyed node.
LtStatus RlEntitySetParent(LtEntity entity, LtEntity parent);
LtStatus RlEntityGetData(LtEntity entity, void **data);
LtStatus RlEntitySetObjectData(LtEntity entity, void *data);
LtStatus RlEntitySetClass(LtEntity entity, LtNat32 number, void *data);
LtNat32 RlEntityTestFlags(LtEntity entity, LtNat32 mask);
LtEntity RlEntityFindAncestorOfType(LtEntity entity, LtNat32 number);
LtStatus RlEntityAddReferrer(LtEntity entity);
LtStatus RlEntityRemoveReferrer(LtEntity entity);
int RlEntityHasReferrers(LtEntity entity);
LtEntityRef RlEntityRefAllocate(LtEntity entity, LtEntityRef next);
LtStatus RlEntityRefListFree(LtEntityRef list);
LtStatus RlEntityRefListDestroy(LtEntityRef list, LtNat32 flags);
LtStatus RlEntityDebug(LtEntity entity, LtNat32 flags);
// 1 when every child of the entity is a directory (or a link to one) and
// one of them names an entity class, else 0.
int RlEntityHasClassDirectories(LtEntity entity);
// The tree's change stamp (3 at initialise) and its state flags (0x200:
// changes are not marked); the flags change by RlFlagsUpdate.
LtNat32 RlEntityTreeChangeStamp();
LtStatus RlEntityTreeSetChangeStamp(LtNat32 stamp);
// Takes the next change stamp, which no other caller (on any thread) is
// given, and moves the counter onto it.
LtNat32 RlEntityTreeChangeStampTake();
// Gives back a stamp taken but not used: the counter goes back to the one
// before it, unless a later stamp was taken meanwhile.
void RlEntityTreeChangeStampGiveBack(LtNat32 stamp);
LtNat32 RlEntityTreeStateFlags();
// Moves on whenever a node's parent is set outside the tree's binding.
LtNat32 RlEntityTreeParentStamp();
// The tree's root directory "$Root", none before the tree started.
LtEntity RlEntityTreeRoot();
void RlEntityTreeUpdateStateFlags(LtNat32 value);
// Entities held by the handle table (for tests of freeing).
LtNat32 RlEntityLiveCount();

// Services of neighbouring components, there when those components are
// linked in: the render queue's counted edit lock, the reference class and
// the user-data lists.
LI_EXPORT LtStatus RlRenderQueueLockForEdit(LtNat32 flags) __attribute__((weak));
LI_EXPORT LtStatus RlRenderQueueUnlockForEdit(void) __attribute__((weak));
LI_EXPORT LtEntity RlReferenceEntityCreate(const char *name, const char *path, LtEntity target);
LI_EXPORT LtStatus RlReferencesOnTargetDestroyed(LtEntity entity, const char *name, LtNat32 cause);
LI_EXPORT LtStatus RlReferenceSetEntity(void *record, LtEntity entity);
LI_EXPORT LtStatus RlTrackedEntityForget(LtEntity entity, LtNat32 number);
