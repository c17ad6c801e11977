// Primitive reference rings, primitive tags and the tag maps.
//
// A reference ring is a generic reference ring whose nodes name primitives;
// it is known by its last node and visited from that node's successor
// round to it. Tags come from the module's counter. The three tag maps keep,
// for an owner's tag, an inner tree of second keys to tags, so that what one
// owner makes again under the same key gets the tag it had before, while two
// owners of one source give it different tags.
#include "ge_model.h"
#include "limemman.h"

// The deep copy of the primitive model, which copies entity rings too.
LI_EXPORT LtPrimitive LiPrimitiveCopy(LtPrimitive source, LtContents contents);

namespace
{

constexpr LtNat32 kCellPoolId = 0x2000c;
constexpr LtStatus kTagRefused = 18;
constexpr LtStatus kMapMissing = 0x40000002;
constexpr LtStatus kMapNoMemory = 0x40000006;
constexpr LtNat32 kMapCount = 3;
// Primitive flag bit of what expansion made.
constexpr LtNat32 kMadeByExpansion = 0x400;

// A cell holds the inner tree of one owner.
struct Cell
{
    // Maps a second key to a tag. The tag is the pointer value itself, not an address, so this
    // tree is created without a release function.
    RlBinaryTree *inner;
};

// Outer trees from an owner's tag to its Cell, one for each kind of map. Entries are null while
// the maps do not exist.
RlBinaryTree *g_maps[kMapCount] = {};
// Also the mark that the tag maps are initialised: RlPrimitiveTagInitialise and
// LiPrimitiveTagReset both test it.
RlFreeList *g_cells = nullptr;

RlGenericReference *Ring(LtReference *ring)
{
    return reinterpret_cast<RlGenericReference *>(ring);
}

LtReference *Ref(RlGenericReference *ring)
{
    return reinterpret_cast<LtReference *>(ring);
}

// Release function of the outer trees. The inner tree goes first because its pointer lives in the
// cell, which then returns to the pool, so the pool must outlive the maps.
void CellRelease(void *data)
{
    auto *cell = static_cast<Cell *>(data);
    if (!cell)
        return;
    LiBinaryTreeDestroy(cell->inner);
    if (g_cells)
        LiFreeListDeallocate(g_cells, cell);
}

void MapsDestroy()
{
    for (RlBinaryTree *&map : g_maps) {
        if (map)
            LiBinaryTreeDestroy(map);
        map = nullptr;
    }
}

// Makes all the maps or none: a failure part way destroys those already made.
LtStatus MapsCreate()
{
    for (RlBinaryTree *&map : g_maps) {
        map = LiBinaryTreeCreate(CellRelease);
        if (!map) {
            MapsDestroy();
            return kMapNoMemory;
        }
    }
    return 0;
}

// Null for a null primitive or when the record offers no place for a tag. Reading then gives tag
// 0, and TagStore does nothing.
LtNat32 *TagPlace(LtPrimitive p)
{
    return p ? reinterpret_cast<LtNat32 *>(RlModelPlace(p, p->record, LI_PROP_PRIM_TAG)) : nullptr;
}

void TagStore(LtPrimitive p, LtNat32 tag)
{
    if (LtNat32 *w = TagPlace(p))
        *w = tag;
}

void *CopyPrimitive(void *data)
{
    return LiPrimitiveCopy(static_cast<LtPrimitive>(data), nullptr);
}

} // namespace

// ---- References ------------------------------------------------------------------------

LtReference *LiPrimitiveReferenceCreate(LtPrimitive primitive)
{
    return Ref(LiGenericReferenceCreate(primitive));
}

// With destroyPrimitives set, the primitives go before the ring, and their statuses are combined
// by OR. Otherwise the primitives are left alone and just the ring is destroyed.
LtStatus LiPrimitiveReferenceDestroy(LtReference *ring, LtNat32 destroyPrimitives)
{
    RlGenericReference *r = Ring(ring);
    if (!r)
        return 0;
    LtStatus status = 0;
    if (destroyPrimitives) {
        RlGenericReference *n = r->next;
        do {
            if (n->data)
                status |= LiPrimitiveDestroy(static_cast<LtPrimitive>(n->data));
            // Cleared so that the ring does not keep a pointer to a destroyed primitive.
            n->data = nullptr;
            n = n->next;
        } while (n != r->next);
    }
    LiGenericReferenceDestroy(r, nullptr);
    return status;
}

// Without copyPrimitives the new ring names the same primitives as the old one; with it, the nodes
// name deep copies.
LtReference *LiPrimitiveReferenceCopy(LtReference *ring, LtNat32 copyPrimitives)
{
    if (!ring)
        return nullptr;
    if (!copyPrimitives)
        return Ref(LiGenericReferenceCopy(Ring(ring), nullptr));
    return Ref(LiGenericReferenceCopy(Ring(ring), CopyPrimitive));
}

LtReference *LiPrimitiveReferenceAppend(LtReference *ring, LtReference *other)
{
    return Ref(LiGenericReferenceAppend(Ring(ring), Ring(other)));
}

LtReference *LiPrimitiveReferenceRemove(LtReference *ring, LtReference **removed)
{
    RlGenericReference *node = nullptr;
    RlGenericReference *rest = LiGenericReferenceRemove(Ring(ring), &node);
    if (removed)
        *removed = Ref(node);
    return Ref(rest);
}

// Joins the expansions of the ring's primitives in ring order and leaves the source ring in place.
// The result is meant to be given back with LiPrimitiveReferenceContract, which can tell made
// primitives from originals by their flag.
LtReference *LiPrimitiveReferenceExpand(LtReference *ring, LtNat32 flags)
{
    RlGenericReference *r = Ring(ring);
    if (!r)
        return nullptr;
    LtReference *out = nullptr;
    RlGenericReference *n = r->next;
    do {
        auto *p = static_cast<LtPrimitive>(n->data);
        LtReference *part = p ? LiPrimitiveExpand(p, nullptr, flags) : nullptr;
        // A primitive that yields no expansion, or an empty node, is represented by a node naming
        // the original, so its position is kept.
        if (!part)
            part = LiPrimitiveReferenceCreate(p);
        if (!part) {
            // Gives back the parts gathered so far. On the first node out is still null, which the
            // contract loop accepts.
            LiPrimitiveReferenceContract(out);
            return nullptr;
        }
        out = LiPrimitiveReferenceAppend(out, part);
        n = n->next;
    } while (n != r->next);
    return out;
}

// Consumes the ring, node by node, until nothing remains. In a ring of three where one primitive
// has the expansion flag, three nodes are destroyed but one primitive is contracted; the originals
// survive.
LtStatus LiPrimitiveReferenceContract(LtReference *ring)
{
    RlGenericReference *r = Ring(ring);
    while (r) {
        RlGenericReference *node = nullptr;
        r = LiGenericReferenceRemove(r, &node);
        auto *p = static_cast<LtPrimitive>(node->data);
        if (p && (p->flags & kMadeByExpansion))
            LiPrimitiveContract(p);
        LiGenericReferenceDestroy(node, nullptr);
    }
    return 0;
}

// Giving back retained results belongs to the expansion entry.
LI_EXPORT LtStatus LiPrimitiveContractRetained(LtPrimitive primitive);

// Unlike LiPrimitiveReferenceContract, this keeps the ring and its nodes, and hands over the
// primitives without testing the expansion flag.
LtStatus LiPrimitiveReferenceContractRetained(LtReference *ring)
{
    RlGenericReference *r = Ring(ring);
    if (!r)
        return 0;
    LtStatus status = 0;
    RlGenericReference *n = r->next;
    do {
        status |= LiPrimitiveContractRetained(static_cast<LtPrimitive>(n->data));
        n = n->next;
    } while (n != r->next);
    return status;
}

LtReference *LiPrimitiveReferenceDebug(LtReference *)
{
    return nullptr;
}

LtReference *LiPrimitiveListCreate(LtNat32 count, LtPrimitive *primitives)
{
    return Ref(LiGenericListCreate(count, reinterpret_cast<void **>(primitives)));
}

// ---- Tags ----------------------------------------------------------------------------------

LtNat32 LiPrimitiveGetTag(LtPrimitive primitive)
{
    const LtNat32 *w = TagPlace(primitive);
    return w ? *w : 0;
}

// Tag 0 is refused because it stands for "no tag" throughout, including as an owner or key in the
// maps.
LtStatus LiPrimitiveSetTag(LtPrimitive primitive, LtNat32 tag)
{
    if (!primitive || tag == 0)
        return kTagRefused;
    TagStore(primitive, tag);
    RlPrimitiveChanged(primitive);
    return 0;
}

// Answers the counter's value before the increment, so the first tag after a reset is 1.
LtNat32 LiPrimitiveTagGenerate(void)
{
    return RlPrimitiveTagCounter().fetch_add(1);
}

// The seed is itself the next tag given: after a seed of 500 come 500 and 501. The maps keep the
// tags they already hold.
LtStatus LiPrimitiveTagSetSeed(LtNat32 seed)
{
    if (seed == 0)
        return kTagRefused;
    RlPrimitiveTagCounter() = seed;
    return 0;
}

// The maps go along with the counter, since tags remembered from before would clash with those
// numbered again from 1. They are made anew only if the module is initialised.
LtStatus LiPrimitiveTagReset(void)
{
    MapsDestroy();
    const LtStatus status = g_cells ? MapsCreate() : 0;
    RlPrimitiveTagCounter() = 1;
    return status;
}

// Gives target the tag remembered for (owner's tag, key). With the counter at 40, owner 7 with key
// 3 gets 40, owner 8 with key 3 gets 41, and owner 7 asking again with key 3 gets 40. An untagged
// owner or a zero key is refused.
LtStatus RlPrimitiveTagMapUpdate(LtPrimitive owner, LtPrimitive target, LtNat32 map, LtNat32 key)
{
    const LtNat32 ownerTag = LiPrimitiveGetTag(owner);
    if (!owner || ownerTag == 0 || key == 0 || map >= kMapCount || !g_maps[map])
        return kMapMissing;
    void *found = nullptr;
    LiBinaryTreeGetData(g_maps[map], ownerTag, &found);
    auto *cell = static_cast<Cell *>(found);
    if (!cell) {
        cell = static_cast<Cell *>(LiFreeListAllocate(g_cells));
        if (!cell)
            return kMapNoMemory;
        cell->inner = LiBinaryTreeCreate(nullptr);
        const LtNat32 tag = cell->inner ? RlPrimitiveTagCounter().fetch_add(1) : 0;
        // The inner tree is filled before the cell enters the map, so the map never holds a
        // half-made cell. On failure the map does not own the cell, so it is released by hand; the
        // tag number taken is simply skipped.
        if (!cell->inner ||
            (LiBinaryTreeInsert(cell->inner, key, reinterpret_cast<void *>(uintptr_t(tag))) & 2) ||
            (LiBinaryTreeInsert(g_maps[map], ownerTag, cell) & 2)) {
            // Nothing stays entered: the cell and its tree go.
            if (cell->inner)
                LiBinaryTreeDestroy(cell->inner);
            LiFreeListDeallocate(g_cells, cell);
            return kMapNoMemory;
        }
        TagStore(target, tag);
        return 0;
    }
    LiBinaryTreeGetData(cell->inner, key, &found);
    LtNat32 tag = LtNat32(reinterpret_cast<uintptr_t>(found));
    if (tag == 0) {
        tag = RlPrimitiveTagCounter().fetch_add(1);
        if (LiBinaryTreeInsert(cell->inner, key, reinterpret_cast<void *>(uintptr_t(tag))) & 2)
            return kMapNoMemory;
    }
    TagStore(target, tag);
    return 0;
}

// The key is the tag target carries on entry, which is then overwritten. A target arriving with
// tag 12 is looked up under 12; a second call on it would look under its new tag instead. An
// untagged target is refused.
LtStatus RlPrimitiveTagMapExpand(LtPrimitive owner, LtPrimitive target)
{
    if (!target)
        return kMapMissing;
    return RlPrimitiveTagMapUpdate(owner, target, kRlTagMapExpand, LiPrimitiveGetTag(target));
}

// Works like RlPrimitiveTagMapExpand but in a map of its own, so the same owner and source tag are
// remembered separately for copies and expansions.
LtStatus RlPrimitiveTagMapCopy(LtPrimitive owner, LtPrimitive target)
{
    if (!target)
        return kMapMissing;
    return RlPrimitiveTagMapUpdate(owner, target, kRlTagMapCopy, LiPrimitiveGetTag(target));
}

// Forgetting drops everything the owner's procedural keys were given, so a
// procedural primitive that rebuilds its results from scratch numbers them
// afresh.
LtStatus RlPrimitiveTagMapProcedural(LtPrimitive owner, LtPrimitive target, LtNat32 key, LtNat32 forget)
{
    // Pass forget for the first result of a rebuild only: on later ones it would also drop the
    // entries just made. The counter is not turned back, so the new tags differ from the forgotten
    // ones.
    if (forget && owner && g_maps[kRlTagMapProcedural]) {
        void *found = nullptr;
        LiBinaryTreeGetData(g_maps[kRlTagMapProcedural], LiPrimitiveGetTag(owner), &found);
        if (found)
            LiBinaryTreeRemove(g_maps[kRlTagMapProcedural], LiPrimitiveGetTag(owner));
    }
    return RlPrimitiveTagMapUpdate(owner, target, kRlTagMapProcedural, key);
}

// A repeated call changes nothing and succeeds. If the maps cannot be made the pool is given back
// too, so a later call starts afresh.
LtStatus RlPrimitiveTagInitialise(void)
{
    if (g_cells)
        return 0;
    g_cells = LiFreeListCreate(kCellPoolId, sizeof(Cell));
    if (!g_cells)
        return kMapNoMemory;
    if (MapsCreate() != 0) {
        LiFreeListDestroy(g_cells);
        g_cells = nullptr;
        return kMapNoMemory;
    }
    return 0;
}

LtStatus RlPrimitiveTagTerminate(void)
{
    // The maps must go before the pool, because CellRelease returns their cells to it.
    MapsDestroy();
    LtStatus status = g_cells ? LiFreeListDestroy(g_cells) : 0;
    g_cells = nullptr;
    return status;
}
