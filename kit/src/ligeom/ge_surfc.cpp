// Surface contents: the block layout of each class for a set of surface
// properties, interned per class by mask, and the contents records that
// pair a primitive's layouts, interned by their classes and layouts. Both
// live until the module terminates, so a contents handle stays valid.
#include "ge_surf.h"
#include "limemman.h"

#include <cstring>

namespace
{

// Free-list ids of contents records, layouts and the first block pool.
constexpr LtNat32 kContentsPoolId = 0x20008, kLayoutPoolId = 0x20009, kBlockPoolBase = 0x2000A;
// Offsets are kept in 16 signed bits.
constexpr LtNat32 kLargestOffset = 0x7FFF;

// Turns a set of surface property ids into one shared contents record, so that the record's
// pointer identifies the set. Matching, union and subtraction build a bit mask per class; each
// non-empty mask is resolved to a layout, and the layouts together to a record, reusing what is
// already listed. Equal sets therefore give equal pointers, and callers may compare handles
// instead of contents. The registry owns the records, the layouts and their block pools, and
// exists only between initialisation and termination; outside that span no contents can be made.
struct Registry
{
    RlFreeList *contentsPool;
    RlFreeList *layoutPool;
    _LtSurfContents *contents;
    RlSurfLayout *layouts[kRlSurfClassCount];
    LtNat32 poolCount;
    LtNat32 *matchBuffer;
    LtInt32 matchCapacity;
};

Registry *g_registry = nullptr;

using Masks = LtNat32[kRlSurfClassCount][4];

bool MaskEmpty(const LtNat32 *m)
{
    return !(m[0] | m[1] | m[2] | m[3]);
}

// The mask is four 32-bit words: index 37 is bit 5 of word 1.
bool MaskHas(const LtNat32 *m, LtNat32 index)
{
    return (m[index / 32] >> (index % 32)) & 1;
}

// The alignment group of an element size: 8 (doubles and records of
// them, the three-double types among them), 4 or 2 bytes.
LtNat32 Group(LtNat32 elementSize)
{
    if (elementSize % 8 == 0)
        return 8;
    return elementSize % 4 == 0 ? 4 : 2;
}

LtNat32 GroupSlot(LtNat32 group)
{
    return group == 8 ? 0 : group == 4 ? 1 : 2;
}

// Places the stored properties of the mask: by index within groups of
// element size, larger sizes first; the block size is a multiple of the
// largest element size.
bool LayoutCompute(RlSurfLayout *l)
{
    LtNat32 totals[3] = {}, largest = 0, stored = 0;
    auto declared = [l](LtNat32 index) { return RlSurfPropertyDeclared(l->surfClass * 256 + index); };
    for (LtNat32 index = 0; index < kRlSurfCapacity; ++index) {
        const RlSurfPropertyDecl *d = MaskHas(l->mask, index) ? declared(index) : nullptr;
        if (!d || !d->size)
            continue;
        const LtNat32 group = Group(d->elementSize);
        totals[GroupSlot(group)] += d->size;
        largest = group > largest ? group : largest;
        ++stored;
    }
    LtNat32 total = totals[0] + totals[1] + totals[2];
    // Rounds up so that blocks laid end to end keep their largest elements aligned: 24 bytes of
    // doubles and one 4-byte integer make 28, rounded to 32.
    if (largest && total % largest)
        total = (total / largest + 1) * largest;
    // Each group starts where the larger ones end, so no gaps are needed between groups. With
    // totals of 24, 4 and 2 the groups start at 0, 24 and 28.
    LtNat32 start[3] = {0, totals[0], totals[0] + totals[1]};
    for (LtNat32 index = 0; index < kRlSurfCapacity; ++index) {
        const RlSurfPropertyDecl *d = MaskHas(l->mask, index) ? declared(index) : nullptr;
        if (!d || !d->size)
            continue;
        LtNat32 &at = start[GroupSlot(Group(d->elementSize))];
        // An entry holds its offset in an int16_t, where a larger start would turn negative and
        // read as absent. The whole layout is refused instead.
        if (at > kLargestOffset)
            return false;
        l->entries[index] = RlLayoutEntry{static_cast<int16_t>(at), d->size};
        at += d->size;
    }
    l->stored = stored;
    l->blockSize = total;
    // A layout that stores nothing has block size 0 and no pool, so a null block is normal for it.
    if (total) {
        l->pool = LiFreeListCreate(kBlockPoolBase + g_registry->poolCount, total);
        if (!l->pool)
            return false;
        // The count advances only after a pool is made, which keeps the pool ids consecutive and
        // distinct.
        ++g_registry->poolCount;
    }
    return true;
}

// Returns the one layout for this class and mask, computing it on first request from the
// declarations as they stand then. Null means that memory ran out or the offsets grew too large.
RlSurfLayout *LayoutFind(LtNat32 surfClass, const LtNat32 *mask)
{
    for (RlSurfLayout *l = g_registry->layouts[surfClass - 1]; l; l = l->next)
        if (std::memcmp(l->mask, mask, sizeof l->mask) == 0)
            return l;
    auto *l = static_cast<RlSurfLayout *>(LiFreeListAllocate(g_registry->layoutPool));
    if (!l)
        return nullptr;
    std::memset(l, 0, sizeof *l);
    l->surfClass = surfClass;
    std::memcpy(l->mask, mask, sizeof l->mask);
    // Offset 0 is a valid place, so absence has to be marked before LayoutCompute, which fills in
    // only the properties with storage.
    for (RlLayoutEntry &e : l->entries)
        e = RlLayoutEntry{-1, 0};
    // The record joins the list only once it is complete, so a failed layout can never be found by
    // a later search.
    if (!LayoutCompute(l)) {
        LiFreeListDeallocate(g_registry->layoutPool, l);
        return nullptr;
    }
    l->next = g_registry->layouts[surfClass - 1];
    g_registry->layouts[surfClass - 1] = l;
    return l;
}

// Returns the record for a pair of masks. Two empty masks still give a real record with count 0,
// so null always means failure and never the empty set.
LtSurfContents ContentsFind(const Masks masks)
{
    if (!g_registry)
        return nullptr;
    RlSurfLayout *layouts[kRlSurfClassCount] = {};
    LtNat32 classSet = 0, count = 0;
    for (LtNat32 k = 0; k < kRlSurfClassCount; ++k) {
        if (MaskEmpty(masks[k]))
            continue;
        RlSurfLayout *l = LayoutFind(k + 1, masks[k]);
        if (!l)
            return nullptr;
        // Layouts are packed to the front in class order. With class 2 alone, its layout sits in
        // slot 0, count is 1 and classSet is 2, so a slot number must not be taken for a class.
        layouts[count++] = l;
        classSet |= 1u << k;
    }
    // Unused slots are null on both sides and layouts are themselves shared, so comparing the raw
    // pointers is enough to compare the sets.
    for (_LtSurfContents *c = g_registry->contents; c; c = c->next)
        if (c->classSet == classSet && c->count == count &&
            std::memcmp(c->layouts, layouts, sizeof layouts) == 0)
            return c;
    auto *c = static_cast<_LtSurfContents *>(LiFreeListAllocate(g_registry->contentsPool));
    if (!c)
        return nullptr;
    std::memset(c, 0, sizeof *c);
    std::memcpy(c->layouts, layouts, sizeof layouts);
    c->count = count;
    c->classSet = classSet;
    c->next = g_registry->contents;
    g_registry->contents = c;
    return c;
}

// The masks of a contents; a null contents stands for the empty one. The
// default masks are empty: no surface property is ever a default one.
void MasksOf(LtSurfContents contents, Masks masks)
{
    std::memset(masks, 0, sizeof(Masks));
    if (!contents)
        return;
    for (LtNat32 i = 0; i < contents->count; ++i)
        std::memcpy(masks[contents->layouts[i]->surfClass - 1], contents->layouts[i]->mask, sizeof masks[0]);
}

// Sets (add) or clears the bits of the ids of classes 1 and 2.
void Apply(Masks masks, LtInt32 count, const LtNat32 *ids, bool add)
{
    if (!ids)
        return;
    for (LtInt32 i = 0; i < count; ++i) {
        // Id 517 is 2 x 256 + 5, hence class 2, index 5. Ids of another class, or with an index of
        // 128 or more, are skipped without an error.
        const LtNat32 surfClass = (ids[i] >> 8) & 7, index = ids[i] & 0xFF;
        if (surfClass < 1 || surfClass > kRlSurfClassCount || index >= kRlSurfCapacity)
            continue;
        LtNat32 &word = masks[surfClass - 1][index / 32];
        const LtNat32 bit = 1u << (index % 32);
        word = add ? word | bit : word & ~bit;
    }
}

} // namespace

LtStatus RlSurfContentsInitialise()
{
    if (g_registry)
        return kRlGeomRefused;
    auto *r = static_cast<Registry *>(LiAllocate(sizeof(Registry)));
    if (!r)
        return kRlGeomNoMemory;
    std::memset(r, 0, sizeof *r);
    r->contentsPool = LiFreeListCreate(kContentsPoolId, sizeof(_LtSurfContents));
    r->layoutPool = LiFreeListCreate(kLayoutPoolId, sizeof(RlSurfLayout));
    // Set before the pools are checked, because RlSurfContentsTerminate works on g_registry and
    // must release whichever pool was made.
    g_registry = r;
    if (!r->contentsPool || !r->layoutPool) {
        RlSurfContentsTerminate();
        return kRlGeomNoMemory;
    }
    return 0;
}

LtStatus RlSurfContentsTerminate()
{
    Registry *r = g_registry;
    if (!r)
        return 0;
    // Block pools are reached through the layouts, whose memory belongs to the layout pool, so
    // they have to go before that pool does.
    for (RlSurfLayout *list : r->layouts)
        for (RlSurfLayout *l = list; l; l = l->next)
            if (l->pool)
                LiFreeListDestroy(l->pool);
    if (r->contentsPool)
        LiFreeListDestroy(r->contentsPool);
    if (r->layoutPool)
        LiFreeListDestroy(r->layoutPool);
    LiDeallocate(r->matchBuffer);
    LiDeallocate(r);
    g_registry = nullptr;
    return 0;
}

RlSurfLayout *RlSurfContentsLayout(LtSurfContents contents, LtNat32 surfClass)
{
    if (!contents)
        return nullptr;
    for (LtNat32 i = 0; i < contents->count; ++i)
        if (contents->layouts[i]->surfClass == surfClass)
            return contents->layouts[i];
    return nullptr;
}

// Only compares addresses with the listed records and never reads through the pointer, so an
// object of any other kind can be passed.
LtSurfContents RlSurfContentsKnown(void *object)
{
    auto *found = static_cast<_LtSurfContents *>(object);
    if (!found || !g_registry)
        return nullptr;
    for (_LtSurfContents *c = g_registry->contents; c; c = c->next)
        if (c == found)
            return c;
    return nullptr;
}

LtSurfContents LiSurfContentsMatch(LtInt32 count, const LtNat32 *ids)
{
    Masks masks;
    MasksOf(nullptr, masks);
    Apply(masks, count, ids, true);
    return ContentsFind(masks);
}

LtSurfContents LiSurfContentsUnion(LtSurfContents contents, LtInt32 count, const LtNat32 *ids)
{
    Masks masks;
    MasksOf(contents, masks);
    Apply(masks, count, ids, true);
    return ContentsFind(masks);
}

// Taking away a class's last property empties its mask, and the class then has no layout in the
// result.
LtSurfContents LiSurfContentsSubtract(LtSurfContents contents, LtInt32 count, const LtNat32 *ids)
{
    Masks masks;
    MasksOf(contents, masks);
    Apply(masks, count, ids, false);
    return ContentsFind(masks);
}

// Answers -1 alike for a null contents, a class it lacks, an index out of range and a property
// without storage.
int32_t LiSurfContentsFindOffset(LtSurfContents contents, LtNat32 id)
{
    const LtNat32 index = id & 0xFF;
    RlSurfLayout *l = RlSurfContentsLayout(contents, (id >> 8) & 7);
    return l && index < kRlSurfCapacity ? l->entries[index].offset : -1;
}

// Lists the ids with storage, ascending. The array belongs to the registry and is reused, so
// callers must not free it and should copy it before the next call.
LtStatus LiSurfPropertiesMatch(LtSurfContents contents, LtInt32 *count, LtNat32 **ids)
{
    if (!count || !ids)
        return kRlGeomRefused;
    *count = 0;
    *ids = nullptr;
    if (!contents || !g_registry)
        return 0;
    LtInt32 stored = 0;
    for (LtNat32 i = 0; i < contents->count; ++i)
        stored += static_cast<LtInt32>(contents->layouts[i]->stored);
    // The buffer only grows. Its old values are not carried over, since the loop below rewrites
    // the list from the start.
    if (stored > g_registry->matchCapacity) {
        auto *grown = static_cast<LtNat32 *>(LiAllocate(static_cast<size_t>(stored) * sizeof(LtNat32)));
        if (!grown)
            return kRlGeomNoMemory;
        LiDeallocate(g_registry->matchBuffer);
        g_registry->matchBuffer = grown;
        g_registry->matchCapacity = stored;
    }
    LtInt32 n = 0;
    for (LtNat32 i = 0; i < contents->count; ++i) {
        const RlSurfLayout *l = contents->layouts[i];
        for (LtNat32 index = 0; index < kRlSurfCapacity; ++index)
            if (l->entries[index].offset >= 0)
                g_registry->matchBuffer[n++] = l->surfClass * 256 + index;
    }
    *count = n;
    *ids = n ? g_registry->matchBuffer : nullptr;
    return 0;
}

LtStatus LiSurfContentsDebug(LtSurfContents)
{
    return 0;
}
