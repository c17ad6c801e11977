// Session view primitive lists: the slotted primitive table, list merges,
// comparison and bounds, and the destruction of primitive trees.
#include "sn_plist.h"

#include "sn_entty.h"
#include "sn_lower.h"
#include "sn_prim.h"

#include "ligeom.h"

#include <algorithm>
#include <vector>

// Weak declarations are null when the geometry module does not supply them, which is why calls are
// preceded by a test.
LI_EXPORT LtNat32 LiPrimitiveGetFlags(LtPrimitive primitive) __attribute__((weak));
LI_EXPORT LtStatus LiPrimitiveSetFlags(LtPrimitive primitive, LtNat32 flags) __attribute__((weak));
// The geometry module's box of a primitive in world space.
LtStatus RlPrimitiveGetWorldBounds(LtPrimitive primitive, double *bounds) __attribute__((weak));

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
// The slot-number table's buckets, and the first number it gives out.
constexpr LtNat32 kSlotBuckets = 11;
// Primitive flags: the visit mark; kinds 9 and 10 (the low four bits) are
// groups, whose members are their property 292.
constexpr LtNat32 kVisited = 0x1000, kKindBits = 0xF;
constexpr LtNat32 kMembersProperty = 292;
// The entity notice a primitive that leaves a list gives.
constexpr LtNat32 kRemovedNotice = 255;

// The table maps a class key to its slot number, stored directly in the record pointer. Numbers
// are given out in rising order from next.
struct SlotNumbers
{
    RlHashTable *table = nullptr;
    LtNat32 next = 0;
    bool initialised = false;
};
SlotNumbers g_slots;

// The nodes of a ring in order (first node first), none for none.
std::vector<LtReference *> Nodes(LtReference *ring)
{
    std::vector<LtReference *> out;
    if (!ring)
        return out;
    // The handle is the last node, so its successor is the first: handle C of a ring A, B, C gives
    // A, B, C. Callers may relink the nodes while walking the result, since it no longer depends
    // on the links.
    LtReference *n = ring->next;
    do {
        out.push_back(n);
        n = n->next;
    } while (n && n != ring->next);
    return out;
}

// Links nodes into one ring in order; the handle is the last node.
LtReference *Ring(const std::vector<LtReference *> &nodes)
{
    if (nodes.empty())
        return nullptr;
    // The remainder links the last node back to the first, and a single node to itself.
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->next = nodes[(i + 1) % nodes.size()];
    return nodes.back();
}

// Frees nodes (one-node rings), never their primitives.
void FreeNodes(const std::vector<LtReference *> &nodes)
{
    for (LtReference *n : nodes) {
        // Closing the node on itself keeps the destroy call from following a link into nodes that
        // are still in use.
        n->next = n;
        if (LiPrimitiveReferenceDestroy)
            LiPrimitiveReferenceDestroy(n, 0);
    }
}

// Destroys a list's references, making no list current when it was.
void DestroyList(LtReference *list)
{
    if (!list)
        return;
    // The kit's current list is cleared before the references are freed, so it does not go on
    // naming a destroyed list.
    if (LiPrimitiveListGet && LiPrimitiveListSet && LiPrimitiveListGet() == list)
        LiPrimitiveListSet(nullptr);
    if (LiPrimitiveReferenceDestroy)
        LiPrimitiveReferenceDestroy(list, 0);
}

bool Holds(const std::vector<LtReference *> &nodes, void *primitive)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](LtReference *n) { return n->object == primitive; });
}

// The non-empty slot before (after) a slot, cyclically; the slot itself
// when it is the only one; capacity when there is none.
LtNat32 Previous(const RlPrimitiveTable *t, LtNat32 slot)
{
    // With capacity 4 and slot 1 the order is 0, 3, 2, 1, so the slot itself comes last. A table
    // of capacity 0 skips the loop and with it the division by zero.
    for (LtNat32 i = 1; i <= t->capacity; ++i) {
        const LtNat32 s = (slot + t->capacity - i) % t->capacity;
        if (t->slots[s])
            return s;
    }
    return t->capacity;
}

// The slot lists are chained into one ring, and combined is the last node of the first filled
// slot's list, or null when the table is empty. It has to be called after Cut or Splice, which
// leave combined alone.
void Recombine(RlPrimitiveTable *t)
{
    t->combined = nullptr;
    for (LtNat32 s = 0; s < t->capacity && !t->combined; ++s)
        t->combined = t->slots[s];
}

// Cuts a slot's list out of the ring: its predecessor's last node links
// to what followed the list, the list closes on itself.
void Cut(RlPrimitiveTable *t, LtNat32 slot)
{
    LtReference *list = t->slots[slot];
    const LtNat32 p = Previous(t, slot);
    // Take A = a1, a2 and B = b1, b2 in one ring, so a2 links to b1 and b2 to a1. Swapping the two
    // links closes a2 on a1 and b2 on b1. If the slot is its own predecessor, its list is already
    // closed.
    if (p != slot && p < t->capacity)
        std::swap(t->slots[p]->next, list->next);
    t->slots[slot] = nullptr;
}

// Splices a list in before the next non-empty slot's list, that is after
// the previous non-empty slot's.
void Splice(RlPrimitiveTable *t, LtNat32 slot, LtReference *list)
{
    const LtNat32 p = Previous(t, slot);
    // The same swap as in Cut joins two closed rings: the previous list's end now leads into the
    // new list, whose end leads to what followed. The slot must be empty and the list not null. In
    // an empty table the list stays a ring of its own.
    if (p < t->capacity)
        std::swap(t->slots[p]->next, list->next);
    t->slots[slot] = list;
}

// Enlarges the table in fixed steps until the slot fits. The table's own fields change only after
// the allocation succeeded.
LtStatus Grow(RlPrimitiveTable *t, LtNat32 slot)
{
    LtNat32 capacity = t->capacity;
    while (capacity <= slot) {
        // Stops before the addition would wrap past the largest 32-bit number and make the
        // capacity small again.
        if (capacity > ~LtNat32(0) - kRlPrimitiveTableGrowth)
            return kNoMemory;
        capacity += kRlPrimitiveTableGrowth;
    }
    auto *grown = static_cast<LtReference **>(
        LiReallocate(t->slots, static_cast<size_t>(capacity) * sizeof(LtReference *)));
    if (!grown)
        return kNoMemory;
    // The added entries have no defined content, and a stray value would be taken for a list.
    std::fill(grown + t->capacity, grown + capacity, nullptr);
    t->slots = grown;
    t->capacity = capacity;
    return 0;
}

// Either destroys the node's primitive or sends the removal notice for it. The node itself is left
// for the caller to free.
void TellRemoved(LtReference *node, bool destroy)
{
    if (destroy) {
        if (node->object && LiPrimitiveDestroy)
            LiPrimitiveDestroy(static_cast<LtPrimitive>(node->object));
        node->object = nullptr;
        return;
    }
    // The node is made a ring of one for the call, so the notice reaches its primitive alone, and
    // the link is put back afterwards.
    LtReference *next = node->next;
    node->next = node;
    RlPrimitiveRingNotify(node, kRemovedNotice);
    node->next = next;
}

// Collects a primitive and, for groups, its members, marking each.
void Collect(LtPrimitive p, std::vector<LtPrimitive> &out)
{
    if (!p || !LiPrimitiveGetFlags || !LiPrimitiveSetFlags)
        return;
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    if (flags & kVisited)
        return;
    // Marking before the descent ends the walk for a group that contains itself and collects a
    // primitive reached twice only once. The marks stay on until DestroyCollected clears them, so
    // the two must be used as a pair.
    LiPrimitiveSetFlags(p, flags | kVisited);
    out.push_back(p);
    const LtNat32 kind = flags & kKindBits;
    // The property's place holds the key of the member ring.
    LtData members{};
    if ((kind == 9 || kind == 10) && LiPrimitiveGetProperty &&
        LiPrimitiveGetProperty(p, kMembersProperty, &members) == 0 && members.value.ptr)
        for (LtReference *n :
             Nodes(static_cast<LtReference *>(RlGeomKeyObjectAt(members.value.ptr, kRlKeyReferenceRing))))
            Collect(static_cast<LtPrimitive>(n->object), out);
}

LtStatus DestroyCollected(std::vector<LtPrimitive> &collected)
{
    LtStatus status = 0;
    // The marks are cleared in a pass of their own, while the collected primitives all still
    // exist. Flag calls need no test here, because Collect gathers nothing without them.
    for (LtPrimitive p : collected)
        LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) & ~kVisited);
    for (LtPrimitive p : collected) {
        LtReference *ref = LiPrimitiveReferenceCreate ? LiPrimitiveReferenceCreate(p) : nullptr;
        // If no reference can be made, the primitive is destroyed directly. With no way to destroy
        // it, the status gets the failure bit 2.
        status |=
            ref ? LiPrimitiveReferenceDestroy(ref, 1) : (LiPrimitiveDestroy ? LiPrimitiveDestroy(p) : 2);
    }
    return status;
}

} // namespace

// Overwrites the table without freeing what it held, so it must not be used on one that still has
// lists. Capacity 0 is allowed: the array is then made by the first RlPrimitiveTableSet.
LtStatus RlPrimitiveTableInitialise(RlPrimitiveTable *table, LtNat32 capacity)
{
    if (!table)
        return kRefused;
    *table = RlPrimitiveTable{};
    if (capacity == 0)
        return 0;
    table->slots =
        static_cast<LtReference **>(LiAllocate(static_cast<size_t>(capacity) * sizeof(LtReference *)));
    if (!table->slots)
        return kNoMemory;
    std::fill(table->slots, table->slots + capacity, nullptr);
    table->capacity = capacity;
    return 0;
}

LtStatus RlPrimitiveTableDestroy(RlPrimitiveTable *table)
{
    if (!table)
        return kRefused;
    for (LtNat32 s = 0; s < table->capacity; ++s)
        if (table->slots[s]) {
            LtReference *list = table->slots[s];
            // Cutting first closes the list on itself, so that freeing it does not run on into the
            // lists of the later slots.
            Cut(table, s);
            DestroyList(list);
        }
    LiDeallocate(table->slots);
    *table = RlPrimitiveTable{};
    return 0;
}

// Gives the same key the same slot number until the lists are terminated. The answer 0 stands for
// failure.
LtNat32 RlPrimitiveTableSlotFor(LtNat32 key)
{
    if (!g_slots.initialised || !g_slots.table)
        return 0;
    if (void *known = LiHashTableExtractRecord(g_slots.table, key))
        return static_cast<LtNat32>(reinterpret_cast<uintptr_t>(known));
    const LtNat32 slot = g_slots.next;
    if (LiHashTableStoreRecord(g_slots.table, key, reinterpret_cast<void *>(uintptr_t{slot})) != 0)
        return 0;
    // The counter moves on only after the number was stored, so a failed store does not use one
    // up.
    ++g_slots.next;
    return slot;
}

// On success the table owns the list and has freed the one it replaces; a null list empties the
// slot. If the table cannot grow, the status is returned with the table unchanged and the list
// still the caller's.
LtStatus RlPrimitiveTableSet(RlPrimitiveTable *table, LtNat32 slot, LtReference *list, int *changed)
{
    if (!table)
        return kRefused;
    if (slot >= table->capacity)
        if (LtStatus status = Grow(table, slot); status != 0)
            return status;
    if (LtReference *old = table->slots[slot]) {
        // The old list has to be cut out before it is compared, since otherwise its walk would
        // take in the other slots' nodes.
        Cut(table, slot);
        if (changed)
            *changed = RlPrimitiveListEqual(old, list) ? 0 : 1;
        DestroyList(old);
        if (!list) {
            if (slot == 0)
                table->listId = 0;
            Recombine(table);
            return 0;
        }
    } else {
        if (changed)
            *changed = list ? 1 : 0;
        if (!list)
            return 0;
    }
    Splice(table, slot, list);
    // The list id goes with the content of slot 0, so new content there resets it.
    if (slot == 0)
        table->listId = 0;
    Recombine(table);
    return 0;
}

// Hands the slot's list to the caller as a closed ring, to be freed or placed elsewhere. An empty
// slot or one beyond the capacity gives null.
LtReference *RlPrimitiveTableTake(RlPrimitiveTable *table, LtNat32 slot)
{
    if (!table || slot >= table->capacity || !table->slots[slot])
        return nullptr;
    LtReference *list = table->slots[slot];
    Cut(table, slot);
    if (slot == 0)
        table->listId = 0;
    Recombine(table);
    return list;
}

// Moves a slot's list and, for slot 0, the list id with it. With no target the list is destroyed.
// An empty source slot empties the target's slot too.
LtStatus RlPrimitiveTableMove(RlPrimitiveTable *from, RlPrimitiveTable *to, LtNat32 slot)
{
    if (!from || from == to)
        return kRefused;
    // Taking slot 0 resets the id, so it is read beforehand, both for the target and for putting
    // things back after a failure.
    const LtNat32 id = from->listId;
    LtReference *list = RlPrimitiveTableTake(from, slot);
    if (!to) {
        DestroyList(list);
        return 0;
    }
    if (LtStatus status = RlPrimitiveTableSet(to, slot, list, nullptr); status != 0) {
        // The list goes back where it was.
        RlPrimitiveTableSet(from, slot, list, nullptr);
        from->listId = id;
        return status;
    }
    if (slot == 0) {
        to->listId = id;
        from->listId = 0;
    }
    return 0;
}

// Lists are equal when they name the same primitives in the same order. Two empty lists are equal.
int RlPrimitiveListEqual(LtReference *a, LtReference *b)
{
    if (!a || !b)
        return !a && !b ? 1 : 0;
    const std::vector<LtReference *> x = Nodes(a), y = Nodes(b);
    if (x.size() != y.size())
        return 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i]->object != y[i]->object)
            return 0;
    return 1;
}

// The update's nodes are taken over in every outcome, refusals included, so the caller must not
// use or free them afterwards. With list A, B and update B, C, adding gives A, B, C, removing
// gives A, and toggling gives A, C.
LtStatus RlPrimitiveListUpdate(LtReference **list, LtNat32 mode, LtReference *update, LtEntity owner,
                               int *changed)
{
    int dummy = 0;
    int &change = changed ? *changed : dummy;
    change = 0;
    const LtNat32 merge = mode & ~kRlListDestroyRemoved;
    if (!list || merge > kRlListToggle) {
        DestroyList(update);
        return kRefused;
    }
    const bool destroy = mode & kRlListDestroyRemoved;
    std::vector<LtReference *> have = Nodes(*list), given = Nodes(update);
    if (merge == kRlListReplace) {
        // Equal lists count as no change: the old references are freed, the new ones take their
        // place and no notice is sent.
        if (RlPrimitiveListEqual(*list, update)) {
            DestroyList(*list);
            *list = update;
            return 0;
        }
        // When removed primitives are to be destroyed, those that the new list also holds are
        // passed over, so they survive the exchange. Without destruction the whole old list gets
        // the notice.
        for (LtReference *n : have)
            if (!destroy || !Holds(given, n->object))
                TellRemoved(n, destroy);
        DestroyList(Ring(have));
        *list = update;
        change = !have.empty() || !given.empty();
        return 0;
    }
    // An empty list can take the update whole. Removal is left out, because there the absent
    // primitives still have to be looked at below.
    if (have.empty() && !given.empty() && merge != kRlListRemove) {
        *list = update;
        change = 1;
        return 0;
    }
    std::vector<LtReference *> dropped;
    bool appended = false;
    for (LtReference *n : given) {
        auto at =
            std::find_if(have.begin(), have.end(), [&](LtReference *h) { return h->object == n->object; });
        const bool present = at != have.end();
        if (merge == kRlListAdd) {
            if (present) {
                dropped.push_back(n);
            } else {
                have.push_back(n);
                appended = true;
            }
            continue;
        }
        if (present) {
            // The node is saved before the erase, which makes the iterator invalid.
            LtReference *gone = *at;
            have.erase(at);
            TellRemoved(gone, destroy);
            dropped.push_back(gone);
            dropped.push_back(n);
            change = 1;
            continue;
        }
        if (merge == kRlListToggle) {
            have.push_back(n);
            change = 1;
            continue;
        }
        // An absent primitive whose entity the owner made goes with it.
        LtEntity e = owner ? RlPrimitiveGetEntity(static_cast<LtPrimitive>(n->object), 0) : nullptr;
        if (e && RlEntityGetParent(e) == owner) {
            RlEntityDestroy(e, 1);
            change = 1;
        }
        dropped.push_back(n);
    }
    if (merge == kRlListAdd) {
        change = appended ? 1 : 0;
        *list = Ring(have);
        // Dropped nodes are freed only after the remaining ones have been linked into a new ring.
        FreeNodes(dropped);
        // Adding only primitives that are already present is answered as refused, although the
        // list is intact and the update is used up.
        return appended ? 0 : kRefused;
    }
    *list = Ring(have);
    FreeNodes(dropped);
    return 0;
}

// Takes out the nodes whose primitives also stand in the other list. That list is not altered, and
// the primitives get neither a notice nor destruction.
LtStatus RlPrimitiveListRemoveShared(LtReference **list, LtReference *other, int *removed)
{
    if (removed)
        *removed = 0;
    if (!list)
        return kRefused;
    const std::vector<LtReference *> others = Nodes(other);
    std::vector<LtReference *> kept, gone;
    for (LtReference *n : Nodes(*list))
        (Holds(others, n->object) ? gone : kept).push_back(n);
    *list = Ring(kept);
    FreeNodes(gone);
    if (removed)
        *removed = gone.empty() ? 0 : 1;
    return 0;
}

LtStatus RlPrimitiveListGetBounds(LtReference *list, double box[6])
{
    if (!list || !box)
        return kRefused;
    // The first primitive with bounds fills the box and later ones widen it: x ranges 0 to 1 and
    // -2 to 0.5 give -2 to 1. Without any, the box is never written and the answer is refused.
    bool any = false;
    for (LtReference *n : Nodes(list)) {
        double b[6];
        if (!RlPrimitiveGetWorldBounds ||
            RlPrimitiveGetWorldBounds(static_cast<LtPrimitive>(n->object), b) != 0)
            continue;
        // Boxes are (minimum, maximum) pairs per axis.
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = any ? std::min(box[2 * a], b[2 * a]) : b[2 * a];
            box[2 * a + 1] = any ? std::max(box[2 * a + 1], b[2 * a + 1]) : b[2 * a + 1];
        }
        any = true;
    }
    return any ? 0 : kRefused;
}

// The bounds of an entity's primitive ring are its primitives' world
// bounds, united: one answer for the session's entities and its lists.
LtStatus RlPrimitiveEntityGetBounds(LtReference *ring, double *bounds)
{
    return RlPrimitiveListGetBounds(ring, bounds);
}

LtStatus RlPrimitiveTreeDestroy(LtPrimitive primitive)
{
    if (!primitive)
        return 0;
    std::vector<LtPrimitive> collected;
    Collect(primitive, collected);
    return DestroyCollected(collected);
}

LtStatus RlPrimitiveListDestroyTrees(LtReference *list)
{
    std::vector<LtPrimitive> collected;
    const std::vector<LtReference *> nodes = Nodes(list);
    // The trees share one set of marks, so a primitive that stands in two of them is collected and
    // destroyed once.
    for (LtReference *n : nodes)
        Collect(static_cast<LtPrimitive>(n->object), collected);
    // The nodes let go of their primitives before the list is freed, since collected now holds
    // those that are to be destroyed.
    for (LtReference *n : nodes)
        n->object = nullptr;
    DestroyList(list);
    return DestroyCollected(collected);
}

LtStatus RlPrimitiveListsInitialise()
{
    if (g_slots.initialised)
        return kRefused;
    g_slots.table = LiHashTableCreate(kSlotBuckets);
    if (!g_slots.table)
        return kNoMemory;
    g_slots.next = kRlPrimitiveFirstClassSlot;
    // Set only after the table exists, so a failed start can be repeated.
    g_slots.initialised = true;
    return 0;
}

LtStatus RlPrimitiveListsStart()
{
    return g_slots.initialised ? 0 : kRefused;
}

LtStatus RlPrimitiveListsPurge()
{
    return g_slots.initialised ? 0 : kRefused;
}

LtStatus RlPrimitiveListsTerminate()
{
    if (!g_slots.initialised)
        return kRefused;
    LiHashTableDestroy(g_slots.table);
    // The reset forgets the numbers given out and allows a new initialisation, which starts
    // counting from the first number again.
    g_slots = SlotNumbers{};
    return 0;
}
