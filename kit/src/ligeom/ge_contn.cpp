// Contents: the registry that interns property layouts and contents, the
// layout rule that gives every stored property its offset, the contents
// calls of the kit interface, and the generic access to a property inside
// an entity record.
//
// A layout places 8-byte elements first, then 4-byte, then 2-byte ones,
// each group in index order, and rounds the total up to its largest
// element, so doubles stay aligned without padding between properties.
// Masks are interned per class and contents per mask set: equal sets give
// the identical handle, so a handle comparison is a set comparison and all
// entities of one layout share one pool of fixed-size records.
#include "ge_vars.h"
#include "limemman.h"

#include <cstring>

namespace
{

// Turns sets of property ids into shared handles and uses the offsets behind them to reach data in
// entity records. Ids become bits in four masks, one per entity class; each mask is looked up or
// made as a layout, and the four layouts together are looked up or made as one contents. The
// record calls then allocate from a layout's pool and address properties by its entries. The lists
// and pools live in the registry that the calling thread's context points to, so the registry must
// be initialised before a lookup can succeed. A worker's registry is merged into the main one when
// released.
constexpr LtNat32 kContentsPoolId = 0x20002, kLayoutPoolId = 0x20003, kRecordPoolBase = 0x20004;

// Offsets are signed 16-bit and totals 16-bit: a layout whose properties do
// not all fit that way is refused rather than given truncated offsets.
constexpr LtNat32 kLargestOffset = 0x7FFF, kLargestRecord = 0xFFFF;

// One row per entity class, position 0 to 3 for the classes numbered 1 to 4 in property ids, and
// one bit per property index. Row 3 is the vertices.
typedef LtNat32 MaskSet[4][4];

// Null when the thread has no context or its context no registry; callers pass that on or test it,
// and lookups then answer null.
RlContentsRegistry *Registry()
{
    RlGeomContext *c = RlGeomContextGet();
    return c ? c->registry : nullptr;
}

bool MaskEqual(const LtNat32 *a, const LtNat32 *b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

bool MaskEmpty(const LtNat32 *m)
{
    return !(m[0] | m[1] | m[2] | m[3]);
}

// Index 37, for example, is bit 5 of word 1 (37 / 32 = 1, 37 % 32 = 5).
bool MaskHas(const LtNat32 *m, LtNat32 index)
{
    return (m[index / 32] >> (index % 32)) & 1;
}

// The alignment group of an element size: 8 (doubles and records of them),
// 4 or 2 bytes.
LtNat32 Group(LtNat32 elementSize)
{
    // The largest power is tested first: an element of 24 bytes is divisible by 4 as well, but has
    // to land in the 8-byte group.
    if (elementSize % 8 == 0)
        return 8;
    return elementSize % 4 == 0 ? 4 : 2;
}

// Works in two passes over the same mask: the first adds up the bytes of each group, which fixes
// where the groups start, and the second hands out offsets. Both passes must skip the same
// properties, or the offsets would no longer match the totals. For properties of 24 bytes
// (doubles), 4 bytes and 2 bytes, the groups start at 0, 24 and 28, and the total of 30 is rounded
// up to 32.
LtStatus LayoutCompute(RlContentsRegistry *r, RlLayout *l)
{
    const LtNat32 kindPosition = l->kind - 1;
    LtNat32 totals[3] = {}; // groups 8, 4, 2
    LtNat32 largest = 0, stored = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        if (!MaskHas(l->mask, index))
            continue;
        LtNat32 elementSize = 0, size = 0;
        RlPropertyGetSize(kindPosition, index, &elementSize, &size);
        // A property of size 0 takes no room in the record. Its entry keeps offset -1 and size 0,
        // although its bit stays set in the mask.
        if (!size)
            continue;
        const LtNat32 group = Group(elementSize);
        totals[group == 8 ? 0 : group == 4 ? 1 : 2] += size;
        largest = group > largest ? group : largest;
        ++stored;
    }
    LtNat32 total = totals[0] + totals[1] + totals[2];
    // Rounding to the largest group keeps the next record aligned when records lie back to back in
    // a block: 30 bytes with largest 8 gives (30 / 8 + 1) * 8 = 32.
    if (largest && total % largest)
        total = (total / largest + 1) * largest;
    // This also bounds each single size, so the narrowing to 16 bits in the second pass loses
    // nothing.
    if (total > kLargestRecord)
        return kRlGeomRefused;
    LtNat32 start[3] = {0, totals[0], totals[0] + totals[1]};
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        if (!MaskHas(l->mask, index))
            continue;
        LtNat32 elementSize = 0, size = 0;
        RlPropertyGetSize(kindPosition, index, &elementSize, &size);
        if (!size)
            continue;
        const LtNat32 group = Group(elementSize);
        LtNat32 &at = start[group == 8 ? 0 : group == 4 ? 1 : 2];
        // Only the start of a property has to fit the signed offset; its bytes may run past 0x7FFF
        // as long as the total was accepted.
        if (at > kLargestOffset)
            return kRlGeomRefused;
        l->entries[index] = RlLayoutEntry{static_cast<int16_t>(at), static_cast<uint16_t>(size)};
        at += size;
    }
    l->stored = stored;
    l->recordSize = total;
    // A layout that stores nothing gets no pool, and creating a record from it is refused.
    if (total) {
        // Records too large for a shared block get blocks of their own.
        l->pool = LiFreeListCreate(kRecordPoolBase + r->poolCount, total);
        if (!l->pool)
            l->pool = LiFreeListCreateVariable(kRecordPoolBase + r->poolCount, total, 1);
        if (!l->pool)
            return kRlGeomNoMemory;
        // The count numbers the pools, so it rises only once a pool exists; a refused layout uses
        // up no id.
        ++r->poolCount;
        // Threads that each build primitives of their own take their records
        // from this one list, and a worker's records may be freed by another
        // thread after its pools joined the main registry's: the list keeps
        // its own lock (a nonzero flag would switch it off).
        LiFreeListThreadSafetySet(l->pool, 0);
    }
    return 0;
}

// Gives the one layout of this class with this mask, making it on first use. Later code compares
// layouts by pointer, which works only because no second layout with an equal mask is ever added
// to a registry's list.
RlLayout *LayoutFind(RlContentsRegistry *r, LtNat32 kindPosition, const LtNat32 *mask)
{
    for (RlLayout *l = r->layouts[kindPosition]; l; l = l->next)
        if (MaskEqual(l->mask, mask))
            return l;
    auto *l = static_cast<RlLayout *>(LiFreeListAllocate(r->layoutPool));
    if (!l)
        return nullptr;
    std::memset(l, 0, sizeof *l);
    l->kind = kindPosition + 1;
    // Offset 0 is a valid place in a record, so the zeroing above is not enough to mark a property
    // as absent: -1 with size 0 does that.
    for (RlLayoutEntry &e : l->entries)
        e = RlLayoutEntry{-1, 0};
    std::memcpy(l->mask, mask, sizeof l->mask);
    // An empty mask skips the computation and yields a layout with record size 0 and no pool. A
    // layout that fails is given back before it is linked, so the list holds only finished ones.
    if (!MaskEmpty(mask) && LayoutCompute(r, l) != 0) {
        if (l->pool)
            LiFreeListDestroy(l->pool);
        LiFreeListDeallocate(r->layoutPool, l);
        return nullptr;
    }
    (r->layoutTails[kindPosition] ? r->layoutTails[kindPosition]->next : r->layouts[kindPosition]) = l;
    r->layoutTails[kindPosition] = l;
    return l;
}

// Comparing pointers is enough within one registry, where equal masks share a layout. Across
// registries the masks themselves must be compared, as MergeInto does.
bool SameLayouts(const _LtContents *c, RlLayout *const *layouts)
{
    for (int k = 0; k < 4; ++k)
        if (c->layouts[k] != layouts[k])
            return false;
    return true;
}

// A new contents record over interned layouts, listed in r; its vertex plan
// is built when vertices store anything.
_LtContents *ContentsCreate(RlContentsRegistry *r, RlLayout *const *layouts)
{
    auto *c = static_cast<_LtContents *>(LiFreeListAllocate(r->contentsPool));
    if (!c)
        return nullptr;
    std::memset(c, 0, sizeof *c);
    // The contents only point at the layouts; several contents can share one layout and so its
    // record pool.
    std::memcpy(c->layouts, layouts, sizeof c->layouts);
    if (layouts[3]->recordSize) {
        c->plan = RlVertexInterpolationPlanGet(layouts[3], nullptr);
        // The record is given back before an id is taken or the list touched, so a failure here
        // leaves the registry's contents list unchanged.
        if (!c->plan) {
            LiFreeListDeallocate(r->contentsPool, c);
            return nullptr;
        }
    }
    // Ids start at 1, which leaves 0 to mean no contents in LiContentsGetId.
    c->id = r->nextId++;
    (r->contentsTail ? r->contentsTail->next : r->contents) = c;
    r->contentsTail = c;
    return c;
}

// Null is the answer for a missing registry, for one whose pools are gone, and for a failed layout
// or allocation. Layouts made before a later class fails stay in the registry, where the next
// lookup finds them.
LtContents ContentsFind(RlContentsRegistry *r, const MaskSet masks)
{
    if (!r || !r->layoutPool)
        return nullptr;
    RlLayout *layouts[4];
    for (LtNat32 k = 0; k < 4; ++k)
        if (!(layouts[k] = LayoutFind(r, k, masks[k])))
            return nullptr;
    // The default is tried before the list is walked, as a shortcut for the set that operations
    // start from.
    if (r->defaultContents && SameLayouts(r->defaultContents, layouts))
        return r->defaultContents;
    for (_LtContents *c = r->contents; c; c = c->next)
        if (SameLayouts(c, layouts))
            return c;
    return ContentsCreate(r, layouts);
}

// Null contents count as the empty set here; falling back to the default is left to BaseMasks.
void MasksOf(LtContents contents, MaskSet masks)
{
    for (int k = 0; k < 4; ++k) {
        if (contents)
            std::memcpy(masks[k], contents->layouts[k]->mask, sizeof masks[k]);
        else
            std::memset(masks[k], 0, sizeof masks[k]);
    }
}

// The base of a set operation: the contents given, else the default, else
// nothing.
void BaseMasks(LtContents contents, MaskSet masks)
{
    RlContentsRegistry *r = Registry();
    MasksOf(contents ? contents : r ? r->defaultContents : nullptr, masks);
}

bool IsInList(const _LtContents *list, const _LtContents *c)
{
    for (; list; list = list->next)
        if (list == c)
            return true;
    return false;
}

// Only forgets the lists and restarts the numbering; it frees nothing. Run ListFree first when the
// lists may hold entries. The contents and layout pools are left to the caller.
void ListReset(RlContentsRegistry *r)
{
    r->contents = r->contentsTail = nullptr;
    for (int k = 0; k < 4; ++k)
        r->layouts[k] = r->layoutTails[k] = nullptr;
    r->defaultContents = nullptr;
    r->nextId = 1;
    r->poolCount = 0;
}

// Needs the contents and layout pools still alive, since the entries go back into them. Each next
// pointer is read before its entry is given back.
void ListFree(RlContentsRegistry *r)
{
    for (int k = 0; k < 4; ++k) {
        for (RlLayout *l = r->layouts[k]; l;) {
            RlLayout *next = l->next;
            if (l->pool)
                LiFreeListDestroy(l->pool);
            LiFreeListDeallocate(r->layoutPool, l);
            l = next;
        }
    }
    for (_LtContents *c = r->contents; c;) {
        _LtContents *next = c->next;
        LiFreeListDeallocate(r->contentsPool, c);
        c = next;
    }
}

// Merges a worker's contents into the main registry (see
// LiContentsThreadMerge).
LtStatus MergeInto(RlContentsRegistry *r, LtContents *out, LtContents contents)
{
    // Nothing to merge counts as success, and out is not written.
    if (!contents)
        return 0;
    // Only a registry with a main one behind it, a worker's, can merge.
    if (!r || !r->main)
        return 0x40000000;
    RlContentsRegistry *m = r->main;
    // Contents already known to the main registry are handed back as they are, and no records need
    // to move.
    if (IsInList(m->contents, contents) || contents == m->defaultContents) {
        if (out)
            *out = contents;
        return 0;
    }
    _LtContents *found = nullptr;
    for (_LtContents *c = m->contents; c && !found; c = c->next) {
        bool same = true;
        // Masks are compared instead of layout pointers, because the two registries each made
        // layouts of their own.
        for (int k = 0; k < 4 && same; ++k)
            same = MaskEqual(c->layouts[k]->mask, contents->layouts[k]->mask);
        if (same)
            found = c;
    }
    if (!found) {
        RlLayout *layouts[4];
        // Layouts the main registry already has are reused, so only unknown masks make new ones
        // there. The failure code has bit 2 set, which callers testing status & 2 take as an
        // error.
        for (LtNat32 k = 0; k < 4; ++k)
            if (!(layouts[k] = LayoutFind(m, k, contents->layouts[k]->mask)))
                return 0x40000006;
        if (!(found = ContentsCreate(m, layouts)))
            return 0x40000006;
    }
    // With out given this is only a translation to the main handle: the worker's records stay in
    // the worker's pools. Pools are joined only when out is null, as RlContentsThreadRelease calls
    // it.
    if (out) {
        *out = found;
        return 0;
    }
    LtStatus status = 0;
    for (int k = 0; k < 4; ++k) {
        RlLayout *from = contents->layouts[k], *to = found->layouts[k];
        // A class that stores nothing has no pool and is passed over. A failed append does not
        // stop the other classes; the statuses are ORed together.
        if (from != to && from->pool && to->pool)
            status |= LiFreeListAppend(to->pool, from->pool);
    }
    return status;
}

} // namespace

RlLayout *RlContentsLayout(LtContents contents, LtNat32 kindPosition)
{
    return contents && kindPosition < 4 ? contents->layouts[kindPosition] : nullptr;
}

// Sets the bits of the ids when operation is nonzero and clears them otherwise. Bits 8 to 10 of an
// id hold the class and the low 8 bits the index: 0x403 is class 4, index 3, so bit 3 of
// masks[3][0]. Ids outside these ranges are skipped without an error, a repeated id changes
// nothing more, and a null list leaves the masks as they were.
void RlContentsMaskApply(LtNat32 masks[4][4], LtNat32 count, const LtNat32 *ids, int operation)
{
    for (LtNat32 i = 0; ids && i < count; ++i) {
        const LtNat32 kind = (ids[i] >> 8) & 7, index = ids[i] & 0xFF;
        if (kind < 1 || kind > 4 || index >= kRlPropertyCapacity)
            continue;
        LtNat32 &word = masks[kind - 1][index / 32];
        if (operation)
            word |= 1u << (index % 32);
        else
            word &= ~(1u << (index % 32));
    }
}

LtContents RlContentsFind(const LtNat32 masks[4][4])
{
    return ContentsFind(Registry(), masks);
}

// Adds only the vertex properties of other; the remaining classes come from contents alone. Null
// for either counts as empty, not as the default.
LtContents RlContentsAddVertexLayout(LtContents contents, LtContents other)
{
    MaskSet masks, extra;
    MasksOf(contents, masks);
    MasksOf(other, extra);
    for (int w = 0; w < 4; ++w)
        masks[3][w] |= extra[3][w];
    return RlContentsFind(masks);
}

// ---- Registry lifecycle --------------------------------------------------------------

LtStatus RlContentsInitialise()
{
    RlGeomContext *c = RlGeomContextGet();
    if (!c)
        return kRlGeomRefused;
    RlContentsRegistry *r = &c->own;
    ListReset(r);
    // No main registry behind it marks this one as the main registry itself, so MergeInto and
    // RlContentsThreadRelease do nothing with it.
    r->main = nullptr;
    c->registry = r;
    LiDeallocate(c->matchBuffer);
    c->matchBuffer = nullptr;
    c->matchCapacity = 0;
    r->contentsPool = LiFreeListCreate(kContentsPoolId, sizeof(_LtContents));
    r->layoutPool = LiFreeListCreate(kLayoutPoolId, sizeof(RlLayout));
    LtStatus status = r->contentsPool && r->layoutPool ? 0 : kRlGeomNoMemory;
    // The properties must be declared before the default masks are read and laid out, because
    // sizes come from the declarations. Bit 2 of a status means failure and ends the loop; other
    // bits are carried along to the caller.
    for (LtNat32 kind = 1; kind <= 4 && !(status & 2); ++kind)
        status |= RlPropertyDeclareBuiltIns(kind);
    if (!(status & 2)) {
        MaskSet masks;
        RlPropertyGetDefaultMasks(masks);
        LtContents d = ContentsFind(r, masks);
        if (!d)
            status |= kRlGeomNoMemory;
        r->defaultContents = d;
    }
    // Undoes everything made so far and clears the pool pointers, so that later lookups in this
    // registry answer null.
    if (status & 2) {
        ListFree(r);
        LiFreeListDestroy(r->contentsPool);
        LiFreeListDestroy(r->layoutPool);
        ListReset(r);
        r->contentsPool = r->layoutPool = nullptr;
    }
    return status;
}

LtStatus RlContentsTerminate()
{
    RlGeomContext *c = RlGeomContextGet();
    if (!c)
        return 0;
    RlContentsRegistry *r = &c->own;
    LiDeallocate(c->matchBuffer);
    c->matchBuffer = nullptr;
    c->matchCapacity = 0;
    // The order matters: the entries return to their pools first, then the pools go, and only then
    // are the pointers cleared.
    ListFree(r);
    LiFreeListDestroy(r->contentsPool);
    LiFreeListDestroy(r->layoutPool);
    ListReset(r);
    r->contentsPool = r->layoutPool = nullptr;
    return 0;
}

// Does nothing for a registry without a main one, so the main registry cannot be torn down through
// this call. Records still in use survive the worker, because their memory now belongs to the main
// pools.
LtStatus RlContentsThreadRelease(RlContentsRegistry *r)
{
    if (!r || !r->main)
        return 0;
    // The merge moves the worker's records into the main pools, so the
    // worker's pools are empty when they are destroyed below.
    LtStatus status = 0;
    for (_LtContents *c = r->contents; c; c = c->next)
        status |= MergeInto(r, nullptr, c);
    ListFree(r);
    LiFreeListDestroy(r->contentsPool);
    LiFreeListDestroy(r->layoutPool);
    ListReset(r);
    r->contentsPool = r->layoutPool = nullptr;
    return status;
}

// ---- Kit interface ---------------------------------------------------------------------

LtContents LiContentsMatch(LtNat32 count, const LtNat32 *ids)
{
    RlContentsRegistry *r = Registry();
    MaskSet masks;
    // The match always starts from the default, so the result holds the default's properties as
    // well as the ids given.
    MasksOf(r ? r->defaultContents : nullptr, masks);
    RlContentsMaskApply(masks, count, ids, 1);
    return ContentsFind(r, masks);
}

// Null contents stand for the default. Nothing is changed in place: the widened set is looked up
// and may be a handle that already exists.
LtContents LiContentsUnion(LtContents contents, LtNat32 count, const LtNat32 *ids)
{
    MaskSet masks;
    BaseMasks(contents, masks);
    RlContentsMaskApply(masks, count, ids, 1);
    return RlContentsFind(masks);
}

LtContents LiContentsSubtract(LtContents contents, LtNat32 count, const LtNat32 *ids)
{
    MaskSet masks;
    BaseMasks(contents, masks);
    RlContentsMaskApply(masks, count, ids, 0);
    return RlContentsFind(masks);
}

// Bit k of which selects the class at position k, so 8 merges only vertex properties and 15 all
// four classes. Classes not selected keep the set of a.
LtContents LiContentsUnionContents(LtContents a, LtContents b, LtNat32 which)
{
    // Only a union of all classes can treat null as the empty set and return the other side. For a
    // partial union both contents are required.
    if (which == 15) {
        if (!a)
            return b;
        if (!b || a == b)
            return a;
    }
    if (!a || !b)
        return nullptr;
    MaskSet masks, other;
    MasksOf(a, masks);
    MasksOf(b, other);
    for (int k = 0; k < 4; ++k)
        if (which & (1u << k))
            for (int w = 0; w < 4; ++w)
                masks[k][w] |= other[k][w];
    return RlContentsFind(masks);
}

// Null a counts as empty and is a subset of anything, while null b contains nothing, even when a
// stores nothing. Comparing masks instead of handles lets the two come from different registries.
int LiContentsIsSubset(LtContents a, LtContents b, LtNat32 which)
{
    if (!a)
        return 1;
    if (!b)
        return 0;
    for (int k = 0; k < 4; ++k)
        if (which & (1u << k))
            for (int w = 0; w < 4; ++w)
                if (a->layouts[k]->mask[w] & ~b->layouts[k]->mask[w])
                    return 0;
    return 1;
}

// Answers -1 both for an id out of range and for a property that the contents do not store, so
// callers must test for it before adding the offset to a record.
int32_t LiContentsFindOffset(LtContents contents, LtNat32 id)
{
    const LtNat32 kind = (id >> 8) & 7, index = id & 0xFF;
    if (!contents || kind < 1 || kind > 4 || index >= kRlPropertyCapacity)
        return -1;
    return contents->layouts[kind - 1]->entries[index].offset;
}

// Null is accepted and makes later set operations start from the empty set. Without a registry the
// call has no effect but still answers 0.
LtStatus LiContentsSetDefault(LtContents contents)
{
    if (RlContentsRegistry *r = Registry())
        r->defaultContents = contents;
    return 0;
}

LtContents LiContentsGetDefault(void)
{
    RlContentsRegistry *r = Registry();
    return r ? r->defaultContents : nullptr;
}

// Sums the padded record sizes of the classes selected in which, using the same bits as
// LiContentsUnionContents.
LtNat32 LiContentsGetEntitySize(LtContents contents, LtNat32 which)
{
    if (!contents)
        return 0;
    LtNat32 size = 0;
    for (int k = 0; k < 4; ++k)
        if (which & (1u << k))
            size += contents->layouts[k]->recordSize;
    return size;
}

LtVertexInterpolateFunc LiContentsGetVertexInterpolateFunc(LtContents contents)
{
    // Contents whose vertices store nothing have no plan and use the general function, as do null
    // contents.
    return contents && contents->plan ? contents->plan->interpolate : LiVertexInterpolate;
}

LtNat32 LiContentsGetId(LtContents contents)
{
    return contents ? contents->id : 0;
}

// The list goes into the calling thread's own buffer: render threads list
// properties at once, and one shared buffer would be rewritten under a
// reader.
LtStatus LiPropertiesMatch(LtContents contents, LtNat32 *count, const LtNat32 **ids)
{
    // Both outputs are cleared before any check, so a caller that ignores the status sees an empty
    // list.
    if (count)
        *count = 0;
    if (ids)
        *ids = nullptr;
    RlGeomContext *context = RlGeomContextGet();
    if (!context || !count || !ids)
        return kRlGeomRefused;
    if (!contents)
        contents = context->registry ? context->registry->defaultContents : nullptr;
    if (!contents)
        return 0;
    LtNat32 needed = 0;
    for (RlLayout *l : contents->layouts)
        needed += l->stored;
    // The buffer only grows and is reused by the next call on this thread, so a returned list is
    // valid only until then.
    if (needed > context->matchCapacity) {
        LiDeallocate(context->matchBuffer);
        // Capacity drops to 0 before the allocation, so that after a failure the next call does
        // not write through the null buffer.
        context->matchCapacity = 0;
        context->matchBuffer = static_cast<LtNat32 *>(LiAllocate(needed * sizeof(LtNat32)));
        if (!context->matchBuffer)
            return kRlGeomNoMemory;
        context->matchCapacity = needed;
    }
    LtNat32 n = 0;
    for (LtNat32 k = 0; k < 4; ++k)
        for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
            if (contents->layouts[k]->entries[index].size)
                context->matchBuffer[n++] = (k + 1) * 256 + index;
    *count = n;
    *ids = context->matchBuffer;
    return 0;
}

LtStatus LiContentsThreadMerge(LtContents *out, LtContents contents)
{
    return MergeInto(Registry(), out, contents);
}

LtStatus LiContentsDebug(LtContents)
{
    return 0;
}

// ---- Entity records ---------------------------------------------------------------------

LtStatus RlEntityRecordCreate(LtPrimitive primitive, LtNat32 kindPosition, RlLayout *layout, void **record)
{
    if (record)
        *record = nullptr;
    if (!record || !layout || kindPosition > 3)
        return kRlGeomRefused;
    if (!layout->pool)
        return kRlGeomRefused;
    void *r = LiFreeListAllocate(layout->pool);
    if (!r)
        return kRlGeomNoMemory;
    // Pool memory can hold the bytes of an earlier record, so it is cleared before the property
    // initialisers see it.
    std::memset(r, 0, layout->recordSize);
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (layout->entries[index].size)
            status |= RlPropertyCallInit(kindPosition, index, primitive, r);
    *record = r;
    // The record is handed out even when an initialiser reported a failure, so the caller has to
    // look at both and destroy the record.
    return status;
}

// The layout must match the one the record was created with, as it decides which properties are
// destroyed and which pool takes the memory back. The record is returned even if a property's
// destroy call fails.
LtStatus RlEntityRecordDestroy(LtPrimitive primitive, LtNat32 kindPosition, RlLayout *layout, void *record)
{
    if (!layout || !record || kindPosition > 3 || !layout->pool)
        return kRlGeomRefused;
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (layout->entries[index].size)
            status |= RlPropertyCallDestroy(kindPosition, index, primitive, record);
    return status | LiFreeListDeallocate(layout->pool, record);
}

// A stored property is answered with a pointer into the record, not a copy, so it is valid only as
// long as the record stays in place. Anything else is passed to the property's own get call.
LtStatus RlEntityGetProperty(RlLayout *layout, LtPrimitive primitive, void *record, LtNat32 id, LtData *value)
{
    const LtNat32 kind = (id >> 8) & 7, index = id & 0xFF;
    if (kind < 1 || kind > 4 || !value)
        return kRlGeomRefused;
    if (index >= kRlPropertyCapacity)
        return kRlGeomRefused;
    if (layout && record && layout->kind == kind && layout->entries[index].size) {
        value->type = LtTypeGenericPtr;
        value->value.ptr = static_cast<unsigned char *>(record) + layout->entries[index].offset;
        return 0;
    }
    return RlPropertyCallGet(kind - 1, index, primitive, record, value);
}

LtStatus RlEntitySetProperty(RlLayout *layout, LtPrimitive primitive, void **record, LtNat32 id,
                             const LtData *value)
{
    const LtNat32 kind = (id >> 8) & 7, index = id & 0xFF;
    if (!value || !value->value.ptr || !record)
        return 2;
    if (kind < 1 || kind > 4 || index >= kRlPropertyCapacity || !layout)
        return kRlGeomRefused;
    // The value holds a pointer to the bytes, and as many are read from it as the layout stores
    // for this property.
    if (layout->kind == kind && layout->entries[index].size && *record) {
        std::memcpy(static_cast<unsigned char *>(*record) + layout->entries[index].offset, value->value.ptr,
                    layout->entries[index].size);
        return 0;
    }
    if (!LiPrimitiveGetContents)
        return kRlGeomRefused;
    // The property is not stored yet, so the primitive moves to contents that include it. Other
    // entities' records can be affected too, as the change is made for the primitive's contents.
    LtContents widened = LiContentsUnion(LiPrimitiveGetContents(primitive), 1, &id);
    if (!widened)
        return kRlGeomNoMemory;
    void *moved = nullptr;
    LtStatus status = RlPrimitiveContentsChange(primitive, *record, widened, &moved);
    // On failure the caller's record pointer keeps its old value.
    if (status & 2)
        return status;
    *record = moved;
    // The offset must come from the widened layout. The caller's layout pointer still names the
    // old one and has to be fetched again before the new record is used with it.
    RlLayout *now = widened->layouts[kind - 1];
    if (!moved || !now->entries[index].size)
        return kRlGeomRefused;
    std::memcpy(static_cast<unsigned char *>(moved) + now->entries[index].offset, value->value.ptr,
                now->entries[index].size);
    return 0;
}

// Runs the initialisers again on a live record: for one property when id is given, for all stored
// ones when id is 0. An id of another class or one not stored is no error and changes nothing.
LtStatus RlEntityResetProperty(RlLayout *layout, LtPrimitive primitive, void *record, LtNat32 id)
{
    if (!layout || !record)
        return kRlGeomRefused;
    const LtNat32 kindPosition = layout->kind - 1;
    if (id) {
        const LtNat32 index = id & 0xFF;
        if (((id >> 8) & 7) != layout->kind || index >= kRlPropertyCapacity || !layout->entries[index].size)
            return 0;
        return RlPropertyCallInit(kindPosition, index, primitive, record);
    }
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index)
        if (layout->entries[index].size)
            status |= RlPropertyCallInit(kindPosition, index, primitive, record);
    return status;
}

LtStatus RlEntityCopyProperties(LtNat32 kindPosition, LtPrimitive sourcePrimitive,
                                LtPrimitive targetPrimitive, RlLayout *sourceLayout, const void *sourceRecord,
                                RlLayout *targetLayout, void *targetRecord)
{
    if (!sourceLayout || !targetLayout || !sourceRecord || !targetRecord || kindPosition > 3)
        return kRlGeomRefused;
    LtStatus status = 0;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        // Each side uses its own offset, since the same property can sit elsewhere in another
        // layout. Properties that only one side stores are skipped, so the target keeps its own
        // values for them.
        const RlLayoutEntry &from = sourceLayout->entries[index], &to = targetLayout->entries[index];
        if (!from.size || !to.size)
            continue;
        const RlPropertyDecl *d = RlPropertyDeclaration(kindPosition, index);
        // A property that declares a copy call is copied through it, as its raw bytes may not be
        // enough; the others are plain bytes.
        if (d && d->copy)
            status |= RlPropertyCallCopy(kindPosition, index, sourcePrimitive,
                                         const_cast<void *>(sourceRecord), targetPrimitive, targetRecord);
        else
            std::memcpy(static_cast<unsigned char *>(targetRecord) + to.offset,
                        static_cast<const unsigned char *>(sourceRecord) + from.offset, from.size);
    }
    return status;
}
