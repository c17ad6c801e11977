// The entity class registry: class records from one free list, the fixed
// table of built-in classes and the table of registered classes, which
// grows by 16 slots when full and reuses the lowest empty slot.
#include "sn_class.h"

#include "limemman.h"
#include "lisesman.h"
#include "sn_strng.h"
#include "sn_vars.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{

constexpr LtNat32 kClassFreeList = 0x170013;
constexpr LtNat32 kGrowth = 16;
constexpr LtNat32 kInitialStamp = 3;

// Record index of each slot's callback.
constexpr int kRecordIndex[RlClassSlotCount] = {0, 1, 2, 4, 5, 6, 3, 10, 11, 7, 8, 9, 12, 13, 14};

struct Registry
{
    RlFreeList *records = nullptr;
    _LtEntityClass *builtIn[kRlBuiltInClasses] = {};
    _LtEntityClass **registered = nullptr;
    LtNat32 slots = 0;
    LtNat32 *listing = nullptr;
};

Registry *g_registry = nullptr;

char *CopyName(const char *name)
{
    size_t n = std::strlen(name) + 1;
    char *copy = static_cast<char *>(LiAllocate(n));
    if (copy)
        std::memcpy(copy, name, n);
    return copy;
}

void DestroyIcon(_LtEntityClass *c)
{
    if (c->icon)
        LiImageDestroy(c->icon);
    c->icon = nullptr;
}

// Grows the registered table by 16 empty slots (and the listing buffer).
bool Grow(Registry *r)
{
    const LtNat32 slots = r->slots + kGrowth;
    auto **table = static_cast<_LtEntityClass **>(LiAllocate(slots * sizeof(_LtEntityClass *)));
    if (!table)
        return false;
    LtNat32 *listing = nullptr;
    if (r->listing) {
        listing = static_cast<LtNat32 *>(LiAllocate((slots + kRlBuiltInClasses) * sizeof(LtNat32)));
        if (!listing) {
            LiDeallocate(table);
            return false;
        }
        LiDeallocate(r->listing);
        r->listing = listing;
    }
    for (LtNat32 i = 0; i < slots; ++i)
        table[i] = i < r->slots ? r->registered[i] : nullptr;
    LiDeallocate(r->registered);
    r->registered = table;
    r->slots = slots;
    return true;
}

} // namespace

bool RlEntityVariableBadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    if (value && value->type == expected)
        return false;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? static_cast<unsigned>(value->type) : 0u, static_cast<unsigned>(expected),
                   static_cast<unsigned>(code));
    return true;
}

LtFunc RlEntityClassCallback(const _LtEntityClass *c, LtNat32 slot)
{
    return c && slot < RlClassSlotCount ? c->callbacks[kRecordIndex[slot]] : nullptr;
}

LtStatus RlEntityClassesInitialise()
{
    if (g_registry)
        return 0x20000012;
    auto *r = new (std::nothrow) Registry;
    if (!r)
        return 0x20000006;
    r->records = LiFreeListCreate(kClassFreeList, sizeof(_LtEntityClass));
    if (!r->records) {
        delete r;
        return 0x20000006;
    }
    g_registry = r;
    return 0;
}

LtStatus RlEntityClassesTerminate()
{
    Registry *r = g_registry;
    if (!r)
        return 0;
    for (_LtEntityClass *c : r->builtIn)
        if (c)
            RlEntityClassDestroy(c);
    for (LtNat32 i = 0; i < r->slots; ++i)
        if (r->registered[i])
            RlEntityClassDestroy(r->registered[i]);
    LiDeallocate(r->registered);
    LiDeallocate(r->listing);
    LiFreeListDestroy(r->records);
    delete r;
    g_registry = nullptr;
    return 0;
}

_LtEntityClass *RlEntityClassCreate(const char *name, LtNat32 number)
{
    Registry *r = g_registry;
    if (!r || !name || !*name || (number != 0 && number >= kRlBuiltInClasses))
        return nullptr;
    auto *c = static_cast<_LtEntityClass *>(LiFreeListAllocate(r->records));
    if (!c)
        return nullptr;
    std::memset(c, 0, sizeof *c);
    if (!(c->name = CopyName(name))) {
        LiFreeListDeallocate(r->records, c);
        return nullptr;
    }
    c->childClasses = reinterpret_cast<void *>(1);
    c->invalidationStamp = c->lastUpdateStamp = c->lastChangeStamp = kInitialStamp;
    c->archiveTag = -1;
    if (number) {
        if (r->builtIn[number])
            RlEntityClassDestroy(r->builtIn[number]);
        r->builtIn[number] = c;
        c->number = number;
        return c;
    }
    LtNat32 slot = 0;
    while (slot < r->slots && r->registered[slot])
        ++slot;
    if (slot == r->slots && !Grow(r)) {
        LiDeallocate(c->name);
        LiFreeListDeallocate(r->records, c);
        return nullptr;
    }
    r->registered[slot] = c;
    c->number = kRlFirstRegisteredClass + slot;
    return c;
}

LtStatus RlEntityClassDestroy(_LtEntityClass *c)
{
    Registry *r = g_registry;
    if (!r || !c)
        return 0x20000012;
    if (c->number < kRlBuiltInClasses && r->builtIn[c->number] == c)
        r->builtIn[c->number] = nullptr;
    else if (c->number >= kRlFirstRegisteredClass && c->number - kRlFirstRegisteredClass < r->slots &&
             r->registered[c->number - kRlFirstRegisteredClass] == c)
        r->registered[c->number - kRlFirstRegisteredClass] = nullptr;
    else
        return 0x20000012;
    LiDeallocate(c->name);
    DestroyIcon(c);
    if (c->privateList)
        LiFreeListDestroy(c->privateList);
    LiFreeListDeallocate(r->records, c);
    return 0;
}

LtStatus RlEntityClassSetCallBack(_LtEntityClass *c, LtNat32 slot, LtFunc function)
{
    if (!c || slot >= RlClassSlotCount)
        return 0x20000012;
    c->callbacks[kRecordIndex[slot]] = function;
    return 0;
}

LtStatus RlEntityClassSetAttribute(_LtEntityClass *c, LtNat32 attribute, const LtData *value)
{
    if (!c || !value)
        return 0x20000012;
    switch (attribute) {
    case 1:
        DestroyIcon(c);
        if (value->value.ptr)
            c->icon = RlImageDuplicate(static_cast<LtImage>(value->value.ptr));
        return 0;
    case 2:
        c->childClasses = value->value.ptr;
        return 0;
    case 3:
        RlFlagsUpdate(&c->flags, value->value.n32);
        return 0;
    case 4:
        c->invalidationStamp = c->lastChangeStamp = value->value.n32;
        return 0;
    case 32:
        c->privateList = static_cast<RlFreeList *>(value->value.ptr);
        return 0;
    default:
        return 0x20000012;
    }
}

LtStatus RlEntityClassGetAttribute(_LtEntityClass *c, LtNat32 attribute, LtData *value)
{
    if (!c || !value)
        return 0x20000012;
    auto word = [value](LtNat32 type, LtNat32 v) {
        value->type = type;
        value->value.n32 = v;
        return LtStatus(0);
    };
    switch (attribute) {
    case 0: {
        const char *name = RlSessionStringConvert(c->name, RlEncodingNarrow, RlEncodingCurrent);
        size_t bytes = 0;
        const RlStringOps *ops = RlSessionStringOps();
        int characters = name ? ops->length(name, &bytes) : -1;
        char *scratch = characters >= 0 ? RlSessionScratchBuffer(static_cast<size_t>(characters)) : nullptr;
        if (!scratch)
            return 0x20000006;
        std::memcpy(scratch, name, bytes);
        value->type = LtTypeString;
        value->value.str = scratch;
        return 0;
    }
    case 1:
        value->type = LtTypeGenericPtr;
        value->value.ptr = c->icon;
        return 0;
    case 2:
        value->type = LtTypeGenericPtr;
        value->value.ptr = c->childClasses;
        return 0;
    case 3:
        return word(LtTypeBitfield, c->flags);
    case 4:
        return word(LtTypeNat32, c->invalidationStamp);
    case 5:
        return word(LtTypeNat32,
                    std::atomic_ref<LtNat32>(c->lastUpdateStamp).load(std::memory_order_relaxed));
    case 6:
        return word(LtTypeNat32, c->lastChangeStamp);
    default:
        return 0x20000012;
    }
}

LtStatus RlEntityClassSetArchiveTag(_LtEntityClass *c, int32_t tag)
{
    if (!c)
        return 0x20000012;
    c->archiveTag = tag;
    return 0;
}

_LtEntityClass *RlEntityClassFind(LtNat32 number)
{
    Registry *r = g_registry;
    if (!r)
        return nullptr;
    if (number < kRlBuiltInClasses)
        return r->builtIn[number];
    if (number >= kRlFirstRegisteredClass && number - kRlFirstRegisteredClass < r->slots)
        return r->registered[number - kRlFirstRegisteredClass];
    return nullptr;
}

_LtEntityClass *RlEntityClassFindByName(const char *name)
{
    Registry *r = g_registry;
    if (!r || !name)
        return nullptr;
    for (LtNat32 i = 1; i < kRlBuiltInClasses; ++i)
        if (r->builtIn[i] && std::strcmp(r->builtIn[i]->name, name) == 0)
            return r->builtIn[i];
    for (LtNat32 i = 0; i < r->slots; ++i)
        if (r->registered[i] && std::strcmp(r->registered[i]->name, name) == 0)
            return r->registered[i];
    return nullptr;
}

const char *RlEntityClassGetName(LtNat32 number)
{
    _LtEntityClass *c = RlEntityClassFind(number);
    return c ? RlSessionStringConvert(c->name, RlEncodingNarrow, RlEncodingCurrent) : nullptr;
}

LtStatus RlEntityClassSetIconByName(const char *name, LtImage image)
{
    _LtEntityClass *c = RlEntityClassFindByName(name);
    if (!c || !image)
        return 0x20000012;
    DestroyIcon(c);
    c->icon = image;
    return 0;
}

LtNat32 RlEntityClassListByFlags(LtNat32 mask, LtNat32 **out)
{
    Registry *r = g_registry;
    if (out)
        *out = nullptr;
    if (!r || !out)
        return 0;
    if (!r->listing) {
        r->listing = static_cast<LtNat32 *>(LiAllocate((r->slots + kRlBuiltInClasses) * sizeof(LtNat32)));
        if (!r->listing)
            return 0;
    }
    LtNat32 count = 0;
    for (LtNat32 i = 1; i < kRlBuiltInClasses; ++i)
        if (r->builtIn[i] && (r->builtIn[i]->flags & mask) == mask)
            r->listing[count++] = i;
    for (LtNat32 i = 0; i < r->slots; ++i)
        if (r->registered[i] && (r->registered[i]->flags & mask) == mask)
            r->listing[count++] = kRlFirstRegisteredClass + i;
    *out = r->listing;
    return count;
}

LtNat32 RlEntityClassRegisteredSlots()
{
    return g_registry ? g_registry->slots : 0;
}

_LtEntityClass *LiEntityClassCreate(const char *name)
{
    RlSessionFuncScope lock(0x170701);
    return lock ? RlEntityClassCreate(name, 0) : nullptr;
}

LtStatus LiEntityClassDestroy(_LtEntityClass *entityClass)
{
    RlSessionFuncScope lock(0x170702);
    return lock ? RlEntityClassDestroy(entityClass) : 0x40000082;
}

LtStatus LiEntityClassSetAttribute(_LtEntityClass *entityClass, LtNat32 attribute, const LtData *value)
{
    RlSessionFuncScope lock(0x170703);
    return lock ? RlEntityClassSetAttribute(entityClass, attribute, value) : 0x40000082;
}

LtStatus LiEntityClassGetAttribute(_LtEntityClass *entityClass, LtNat32 attribute, LtData *value)
{
    RlSessionFuncScope lock(0x170704);
    return lock ? RlEntityClassGetAttribute(entityClass, attribute, value) : 0x40000082;
}

LtNat32 LiEntityClassGetType(_LtEntityClass *entityClass)
{
    RlSessionFuncScope lock(0x170705);
    return lock && entityClass ? entityClass->number : 0;
}

LtStatus LiEntityClassSetCallBack(_LtEntityClass *entityClass, LtNat32 slot, LtFunc function)
{
    RlSessionFuncScope lock(0x170706);
    return lock ? RlEntityClassSetCallBack(entityClass, slot, function) : 0x40000082;
}

_LtEntityClass *RlEntityClassMake(const char *name, LtNat32 number, const RlClassSlot *slots, size_t count,
                                  LtNat32 tag, LtNat32 freeListCode, size_t recordSize, RlFreeList **records)
{
    *records = LiFreeListCreate(freeListCode, recordSize);
    _LtEntityClass *c = *records ? RlEntityClassCreate(name, number) : nullptr;
    if (!c) {
        if (*records)
            LiFreeListDestroy(*records);
        *records = nullptr;
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i)
        RlEntityClassSetCallBack(c, slots[i].slot, slots[i].function);
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(tag));
    LtData list{};
    list.type = LtTypeGenericPtr;
    list.value.ptr = *records;
    RlEntityClassSetAttribute(c, 32, &list);
    return c;
}
