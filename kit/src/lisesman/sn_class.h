// Entity classes: the class record with its fifteen callbacks, the table of
// built-in classes (numbers 1 to 24) and the growable table of registered
// classes (numbers from 512). Internal to the kit.
#pragma once

#include "liiomgr.h"
#include "lisystem.h"

enum RlEntityClassSlot
{
    RlClassFree = 0,
    RlClassDefaultEntity = 1,
    RlClassCopy = 2,
    RlClassMerge = 3,
    RlClassChildOperation = 4,
    RlClassChildren = 5,
    RlClassLinkTarget = 6,
    RlClassSetVariable = 7,
    RlClassGetVariable = 8,
    RlClassUpdate = 9,
    RlClassPurge = 10,
    RlClassAction = 11,
    RlClassWrite = 12,
    RlClassRead = 13,
    RlClassDebug = 14,
    RlClassSlotCount = 15
};

constexpr LtNat32 kRlBuiltInClasses = 25;
constexpr LtNat32 kRlFirstRegisteredClass = 512;

struct _LtEntityClass
{
    char *name;
    LtImage icon;
    void *childClasses;
    RlFreeList *privateList;
    LtNat32 flags;
    LtNat32 invalidationStamp;
    LtNat32 lastUpdateStamp;
    LtNat32 lastChangeStamp;
    // The callbacks in record order: slots 0, 1, 2, 6, 3, 4, 5, 9, 10, 11,
    // 7, 8, 12, 13, 14; Callback() finds one by slot.
    LtFunc callbacks[RlClassSlotCount];
    LtNat32 number;
    int32_t archiveTag;
};
typedef _LtEntityClass *LtEntityClass;

// Every class's check of a value given to its set-variable callback: true,
// with the session trace "LiEntitySetVariable(): Bad type ...", when the
// value is missing or not of the expected kit type.
bool RlEntityVariableBadType(const LtData *value, LtNat32 expected, LtNat32 code);

// The callback of a slot, none when the class has none.
LtFunc RlEntityClassCallback(const _LtEntityClass *c, LtNat32 slot);

LtStatus RlEntityClassesInitialise();
LtStatus RlEntityClassesTerminate();
_LtEntityClass *RlEntityClassCreate(const char *name, LtNat32 number);
LtStatus RlEntityClassDestroy(_LtEntityClass *c);
LtStatus RlEntityClassSetCallBack(_LtEntityClass *c, LtNat32 slot, LtFunc function);
LtStatus RlEntityClassSetAttribute(_LtEntityClass *c, LtNat32 attribute, const LtData *value);
LtStatus RlEntityClassGetAttribute(_LtEntityClass *c, LtNat32 attribute, LtData *value);
LtStatus RlEntityClassSetArchiveTag(_LtEntityClass *c, int32_t tag);
const char *RlEntityClassGetName(LtNat32 number);
LtStatus RlEntityClassSetIconByName(const char *name, LtImage image);
LtNat32 RlEntityClassListByFlags(LtNat32 mask, LtNat32 **out);
_LtEntityClass *RlEntityClassFind(LtNat32 number);
_LtEntityClass *RlEntityClassFindByName(const char *name);
// Slots of the registered table (for tests of its growth).
LtNat32 RlEntityClassRegisteredSlots();

// The kit's images (the driver module's).
LI_EXPORT LtStatus LiImageDup(LtImage image, LtImage *out);
LI_EXPORT LtStatus LiImageDestroy(LtImage image);
// A copy of an image with its pixels; none without an image or when the
// copy fails.
inline LtImage RlImageDuplicate(LtImage image)
{
    LtImage copy = nullptr;
    return image && LiImageDup(image, &copy) == 0 ? copy : nullptr;
}

// A class made with its callbacks, archive tag and a free list of records
// of the given size, which the class owns (attribute 32); none, with
// nothing left behind, when memory runs out.
struct RlClassSlot
{
    LtNat32 slot;
    LtFunc function;
};
_LtEntityClass *RlEntityClassMake(const char *name, LtNat32 number, const RlClassSlot *slots, size_t count,
                                  LtNat32 tag, LtNat32 freeListCode, size_t recordSize, RlFreeList **records);
