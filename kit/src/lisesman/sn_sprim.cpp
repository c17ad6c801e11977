// Session primitive lists: setting the model and extra primitives (action
// 0xC08007), binding the primitives of either list to an entity (action
// 0xC08008), the model bounds computed from the model primitives, and
// what a session that goes gives back of both lists.
#include "sn_sprim.h"

#include "sn_api.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_lower.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_vars.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kAccessRefused = 0x20000402, kNoMemory = 0x20000006;
// Flags of action 0xC08007: the mode (add, remove; neither replaces), the
// list chosen, a shallow copy of the given list, ownership (a deep copy
// for a primitive entity), and a list of entities instead of primitives.
constexpr LtNat32 kAdd = 0x1, kRemove = 0x2, kModes = kAdd | kRemove;
constexpr LtNat32 kModel = 0x4, kExtra = 0x8, kShallowCopy = 0x10, kOwn = 0x20, kEntities = 0x40;
// Ids 1 to 254 are reserved; 255 says the argument is a primitive entity.
constexpr LtNat32 kFirstReservedId = 1, kLastReservedId = 254, kPrimitiveEntityId = 255;
constexpr LtNat32 kPrimitiveClass = 10;
constexpr LtNat32 kEntityPrimitive = 0xA00002, kEntityGeometryId = 0xA08005;
// Told to the entities on the ring of model primitives that the session
// destroys.
constexpr LtNat32 kRingDestroyed = 8;
// The mark of an entity's own primitive that keeps it from being destroyed.
constexpr LtNat32 kEntityKeptFlag = 0x1000;

bool HaveReferences()
{
    return LiPrimitiveReferenceCreate && LiPrimitiveReferenceAppend && LiPrimitiveReferenceDestroy &&
           LiPrimitiveReferenceCopy && LiPrimitiveDestroy;
}

// The primitives of a ring, in ring order.
std::vector<LtPrimitive> PrimitivesOf(const LtReference *ring)
{
    std::vector<LtPrimitive> out;
    for (const LtReference *n = ring ? ring->next : nullptr; n; n = n->next) {
        out.push_back(static_cast<LtPrimitive>(n->object));
        if (n == ring)
            break;
    }
    return out;
}

// The primitives of a list, to ask whether it holds one in constant time:
// lists grow with the model.
using PrimitiveSet = std::unordered_set<LtPrimitive>;

PrimitiveSet SetOf(const std::vector<LtPrimitive> &primitives)
{
    return PrimitiveSet(primitives.begin(), primitives.end());
}

// Gives a list up: it stops being the kit's current primitive list; with
// its primitives, the entities on the ring hear that they go and every
// primitive the kept list does not hold is destroyed once; with its
// references, the ring itself is freed.
void Release(LtReference *list, bool references, bool primitives, const LtReference *kept)
{
    if (!list)
        return;
    if (LiPrimitiveListGet && LiPrimitiveListSet && LiPrimitiveListGet() == list)
        LiPrimitiveListSet(nullptr);
    if (!HaveReferences() || !(references || primitives))
        return;
    if (primitives) {
        RlPrimitiveRingNotify(list, kRingDestroyed);
        const PrimitiveSet keep = SetOf(PrimitivesOf(kept));
        PrimitiveSet gone;
        for (LtPrimitive p : PrimitivesOf(list))
            if (p && !keep.count(p) && gone.insert(p).second)
                LiPrimitiveDestroy(p);
    }
    LiPrimitiveReferenceDestroy(list, 0);
}

// A list the action made from its argument: the references are the
// session's, and so are the primitives of a deep copy.
struct Given
{
    LtReference *list = nullptr;
    bool made = false, copiedPrimitives = false;

    void Free()
    {
        if (made && list)
            LiPrimitiveReferenceDestroy(list, copiedPrimitives ? 1 : 0);
        list = nullptr;
    }
};

// One of the two slots: its list, whether the session made its references
// and whether it owns its primitives (and with them the references). Mode
// flag 0x20 says whether primitives the slot lets go are destroyed.
struct Slot
{
    void **list;
    bool *references;
    bool owned;

    bool OwnReferences() const { return *references || owned; }
};

LtReference *NewRing(const std::vector<LtPrimitive> &primitives, bool *ok)
{
    LtReference *ring = nullptr;
    *ok = true;
    for (LtPrimitive p : primitives) {
        LtReference *node = LiPrimitiveReferenceCreate(p);
        if (!node) {
            LiPrimitiveReferenceDestroy(ring, 0);
            *ok = false;
            return nullptr;
        }
        ring = LiPrimitiveReferenceAppend(ring, node);
    }
    return ring;
}

// Sets a slot (mode 0, or 0x1 while it is empty) to the given list; adds
// to it (0x1) the primitives it does not hold yet; or takes out of it
// (0x2) every reference to a primitive of the given list, destroying those
// primitives when the mode holds 0x20. A list the slot was given whole is
// its own; for adding and taking out the given list is only read, so a
// list the action made is freed after. A slot whose references are not
// the session's is never changed in place: it gets its own copy.
LtStatus SlotSet(const Slot &slot, LtNat32 mode, Given &given, bool *changed)
{
    *changed = false;
    const LtNat32 op = mode & kModes;
    if (op == kModes) {
        given.Free();
        return kRefused;
    }
    auto *old = static_cast<LtReference *>(*slot.list);
    if (op == 0 || (op == kAdd && !old)) {
        if (given.list == old)
            return 0;
        Release(old, slot.OwnReferences(), mode & kOwn, given.list);
        *slot.list = given.list;
        *slot.references = given.made;
        *changed = true;
        return 0;
    }
    if (!old) {
        given.Free();
        return 0;
    }
    const std::vector<LtPrimitive> held = PrimitivesOf(old), asked = PrimitivesOf(given.list);
    const PrimitiveSet heldSet = SetOf(held), askedSet = SetOf(asked);
    LtStatus status = 0;
    if (op == kAdd) {
        std::vector<LtPrimitive> fresh;
        PrimitiveSet taken;
        for (LtPrimitive p : asked)
            if (!heldSet.count(p) && taken.insert(p).second)
                fresh.push_back(p);
        // Copies made for the slot would have nobody to free them.
        if (given.copiedPrimitives && !(mode & kOwn)) {
            given.Free();
            return kRefused;
        }
        if (!fresh.empty()) {
            LtReference *ring = slot.OwnReferences() ? old : LiPrimitiveReferenceCopy(old, 0);
            bool ok = ring != nullptr;
            LtReference *added = ok ? NewRing(fresh, &ok) : nullptr;
            if (!ok) {
                if (ring != old)
                    LiPrimitiveReferenceDestroy(ring, 0);
                given.Free();
                return kNoMemory;
            }
            // Appending a ring's first node brings the whole ring along.
            *slot.list = LiPrimitiveReferenceAppend(ring, added);
            *slot.references = true;
            *changed = true;
        }
        // The copies now belong to the slot; only the given references go.
        given.copiedPrimitives = false;
    } else {
        std::vector<LtPrimitive> kept, removed;
        for (LtPrimitive p : held)
            (askedSet.count(p) ? removed : kept).push_back(p);
        if (!removed.empty()) {
            bool ok = true;
            LtReference *ring = NewRing(kept, &ok);
            if (!ok) {
                status = kNoMemory;
            } else {
                if (slot.OwnReferences())
                    LiPrimitiveReferenceDestroy(old, 0);
                if (mode & kOwn) {
                    PrimitiveSet gone;
                    for (LtPrimitive p : removed)
                        if (p && gone.insert(p).second)
                            LiPrimitiveDestroy(p);
                }
                *slot.list = ring;
                *slot.references = ring != nullptr;
                *changed = true;
            }
        }
    }
    given.Free();
    return status;
}

// Flag 0x40: entities of the list under the session's default container
// of primitives are destroyed (flag 0x2), every other one is bound into
// the session (flag 0x1).
LtStatus SetEntities(RlSessionRecord *r, LtNat32 flags, LtEntityRef list)
{
    LtEntity container = RlSessionGetDefaultEntity(r, kPrimitiveClass, false);
    LtStatus status = 0;
    for (LtEntityRef n = list; n; n = n->next) {
        LtEntity e = n->entity;
        if (!e || RlEntityIsDestroyed(e)) {
            status |= kRefused;
            continue;
        }
        if (container && RlEntityGetParent(e) == container) {
            if (flags & kRemove)
                status |= RlEntityDestroy(e, 1);
        } else if (flags & kAdd) {
            status |= RlEntitySetEntity(e, r->entity, nullptr, 0x30000);
        }
    }
    return status;
}

// Id 255: a new reference to a primitive entity's primitive (a deep copy
// with flag 0x20), and the entity's geometry id as the list's id.
LtStatus FromPrimitiveEntity(LtEntity entity, LtNat32 flags, Given &given, LtNat32 *id)
{
    LtData primitive{}, geometryId{};
    if (LtStatus s = RlEntityGetVariable(entity, kEntityPrimitive, &primitive); s & 2)
        return s;
    if (LtStatus s = RlEntityGetVariable(entity, kEntityGeometryId, &geometryId); s & 2)
        return s;
    if (!primitive.value.ptr)
        return kRefused;
    LtReference *list = LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(primitive.value.ptr));
    if (!list)
        return kNoMemory;
    if (flags & kOwn) {
        LtReference *copy = LiPrimitiveReferenceCopy(list, 1);
        LiPrimitiveReferenceDestroy(list, 0);
        if (!copy)
            return kNoMemory;
        // A copy takes the entity primitive's flags, its mark against being
        // destroyed too; the session destroys its own copy, so the mark goes.
        for (LtPrimitive p : PrimitivesOf(copy))
            LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) & ~kEntityKeptFlag);
        list = copy;
        given.copiedPrimitives = true;
    }
    given.list = list;
    given.made = true;
    *id = geometryId.value.n32;
    return 0;
}

} // namespace

LtNat32 RlSessionNextPrimitiveListId()
{
    if (!g_snState)
        return 0x80000000u;
    const LtNat32 id = g_snState->primitiveListSerial;
    g_snState->primitiveListSerial = id == 0xFFFFFFFFu ? 0x80000000u : id + 1;
    return id;
}

LtStatus RlSessionSetPrimitiveList(RlSessionRecord *r, LtNat32 flags, LtNat32 id, void *argument)
{
    const bool model = flags & kModel;
    if (!r || (!model && !(flags & kExtra)))
        return kRefused;
    if (id >= kFirstReservedId && id <= kLastReservedId)
        return kRefused;
    if (!HaveReferences())
        return kRefused;
    Given given;
    if (id == kPrimitiveEntityId) {
        if (LtStatus s = FromPrimitiveEntity(static_cast<LtEntity>(argument), flags, given, &id); s & 2)
            return s;
    } else if (flags & kEntities) {
        return SetEntities(r, flags, static_cast<LtEntityRef>(argument));
    } else {
        given.list = static_cast<LtReference *>(argument);
        if ((flags & kShallowCopy) && given.list) {
            if (!(given.list = LiPrimitiveReferenceCopy(given.list, 0)))
                return kNoMemory;
            given.made = true;
        }
    }
    const bool owned = r->flags & kRlSessionModelOwned;
    LtNat32 mode = flags & kModes;
    // Owned model primitives the slot lets go are destroyed, unless the
    // caller takes them back (0x2 with 0x20).
    if (model && owned && (flags & (kRemove | kOwn)) != (kRemove | kOwn))
        mode |= kOwn;
    // The extra list's references are always the session's.
    bool extraReferences = true;
    const Slot slot = model ? Slot{&r->modelPrimitives, &r->modelReferencesOwned, owned}
                            : Slot{&r->extraPrimitives, &extraReferences, false};
    const bool wasEmpty = *slot.list == nullptr;
    // Nothing frees the primitives of the extra list: copies would be lost.
    if (!model && given.copiedPrimitives) {
        given.Free();
        return kRefused;
    }
    bool changed = false;
    if (LtStatus s = SlotSet(slot, mode, given, &changed); s & 2)
        return s;
    if (changed)
        (model ? r->modelPrimitivesId : r->extraPrimitivesId) = id ? id : RlSessionNextPrimitiveListId();
    if (model && (wasEmpty || (flags & kModes) == 0)) {
        if (flags & kOwn)
            r->flags |= kRlSessionModelOwned;
        else
            r->flags &= ~kRlSessionModelOwned;
        // New model primitives leave no extra primitives behind.
        Release(static_cast<LtReference *>(r->extraPrimitives), true, false, nullptr);
        r->extraPrimitives = nullptr;
        r->extraPrimitivesId = 0;
    }
    r->flags &= ~kRlSessionBoundsValid;
    return 0;
}

LtStatus RlSessionBindPrimitives(RlSessionRecord *r, LtNat32 entityClass, LtEntity entity, LtNat32 flags)
{
    if (!r)
        return kRefused;
    const bool given = entity != nullptr;
    if (!given) {
        auto it = r->currentEntities.find(entityClass);
        entity = it == r->currentEntities.end() ? nullptr : it->second;
        if (!entity)
            return kRefused;
    }
    const auto *list =
        static_cast<const LtReference *>((flags & kModel) ? r->modelPrimitives : r->extraPrimitives);
    if (!list)
        return 0;
    if (given && RlEntityCheckAccess(entity, 1, 0x20000) != 1)
        return kAccessRefused;
    LtStatus status = 0;
    for (LtPrimitive p : PrimitivesOf(list))
        status |= LiPrimitiveSetEntity(p, entityClass, entity);
    return status;
}

LtStatus RlSessionModelBounds(RlSessionRecord *r)
{
    if (!r)
        return kRefused;
    if (r->flags & kRlSessionBoundsValid)
        return 0;
    double bounds[6] = {};
    const LtStatus status =
        RlPrimitiveEntityGetBounds(static_cast<LtReference *>(r->modelPrimitives), bounds);
    if (status & 2)
        return status;
    std::memcpy(r->bounds, bounds, sizeof bounds);
    r->flags |= kRlSessionBoundsValid;
    return 0;
}

void RlSessionReleasePrimitiveLists(RlSessionRecord *r)
{
    if (!r)
        return;
    Release(static_cast<LtReference *>(r->extraPrimitives), true, false, nullptr);
    r->extraPrimitives = nullptr;
    r->extraPrimitivesId = 0;
    const bool owned = r->flags & kRlSessionModelOwned;
    Release(static_cast<LtReference *>(r->modelPrimitives), r->modelReferencesOwned || owned, owned, nullptr);
    r->modelPrimitives = nullptr;
    r->modelPrimitivesId = 0;
    r->modelReferencesOwned = false;
    r->flags &= ~kRlSessionModelOwned;
    Release(static_cast<LtReference *>(r->selection), true, false, nullptr);
    r->selection = nullptr;
}
