// The entity bindings of kit primitives: the binding record in property
// 330, binding and unbinding a role under the render queue's edit lock,
// resolving stored paths, the per-frame update that re-applies what bound
// entities changed, the role tables and the property's callbacks.
//
// A role table keeps, per bound entity, a ring of the primitives bound to
// it and an index of each ring node's predecessor, so that binding and
// unbinding one primitive cost the same however many share the entity.
// Entity handles are 64-bit keys (slot and generation), wider than the
// kit hash table's 32-bit keys, so the tables are keyed by the whole
// handle.
#include "sn_prim.h"

#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_lprim.h"
#include "sn_sess.h"
#include "sn_strng.h"
#include "sn_updat.h"

#include "ligeom.h"
#include "liiomgr.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

// Both codes have bit 2 set (0x12 and 0x06 end in it), and that bit is what the "status & 2" tests
// below take as failure. The changed answer 0x8000000 has it clear.
constexpr LtStatus kBad = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kBindingProperty = 330, kMaterialProperty = 271;
constexpr LtNat32 kReferenceClass = 2, kLightClass = 7;
// A primitive inside its own members is walked no deeper than this.
constexpr int kTreeDepthCap = 64;

// The ring is singly linked and circular. For a primitive p on it, before[p]->next is p's own
// node, so p can be unlinked without walking. A lone node is its own predecessor. A primitive
// stands on a ring at most once, because the index has room for one predecessor per primitive.
struct RoleRing
{
    LtReference *ring = nullptr;
    std::unordered_map<LtPrimitive, LtReference *> before;
};
// An entry lives only as long as its ring has a node: RoleTableMove erases it with the last one.
typedef std::unordered_map<LtEntity, RoleRing> RoleTable;

// Both pointers are null while the module is away. Code that uses them must test them first.
struct RadiosityCalls
{
    LtStatus (*set)(LtPrimitive, void *) = nullptr;
    void *(*get)(LtPrimitive) = nullptr;
};

struct Bindings
{
    // Threads that bind roles in sessions of their own at once share the
    // role tables, the record list and the radiosity calls: they take this
    // first.
    std::recursive_mutex lock;
    RlFreeList *records = nullptr;
    // A null table means that the slot is not tracked. Binding still works then, and RoleTableMove
    // simply has nothing to do.
    RoleTable *tables[RlBindSlots] = {};
    _LtEntityMask *trackingMask = reinterpret_cast<_LtEntityMask *>(1);
    // While this is null, changes are still worked out but reported to nobody.
    RlPrimitiveChangeFunc change = nullptr;
    RadiosityCalls radiosity;
};

// Null before RlPrimitiveBindingsInitialise and after RlPrimitiveBindingsTerminate. The helpers in
// this namespace use it untested, so the public functions check it before they call them.
Bindings *g_bind = nullptr;

using BindGuard = std::lock_guard<std::recursive_mutex>;

// These three arrays run in parallel and are indexed by slot, so their entries must keep the order
// of the RlBind slot numbers: material, texture space, radiosity.
constexpr LtNat32 kSlotClass[RlBindSlots] = {3, 13, 16};
constexpr LtNat32 kSlotVariable[RlBindSlots] = {0x42, 0x43, 0x44};
constexpr LtNat32 kSlotBit[RlBindSlots] = {kRlChangeMaterial, kRlChangeTextureSpace, kRlChangeRadiosity};

// Roles 3 and 15 share the material slot. Any other unknown number gives -1, which callers must
// test before indexing an array with it.
int SlotOfRole(LtNat32 role)
{
    switch (role) {
    case 3:
    case 15:
        return RlBindMaterial;
    case 13:
        return RlBindTextureSpace;
    case 16:
        return RlBindRadiosity;
    default:
        return -1;
    }
}

bool MaskHolds(_LtEntityMask *mask, LtNat32 number)
{
    return RlEntityMaskHasFlags(mask, number) != 0;
}

// The strings belong to the session's allocator and have to go back through it. Null is accepted
// because an empty slot in path form holds null.
void FreeString(void *s)
{
    if (s)
        RlSessionStringOps()->free(static_cast<char *>(s));
}

RadiosityCalls Radiosity()
{
    // The radiosity module hands its primitive calls out while it is there.
    BindGuard guard(g_bind->lock);
    // The result is returned by value, so a caller can go on using its copy after the lock is
    // released.
    RadiosityCalls &c = g_bind->radiosity;
    if (LiModuleIsInitialised(6, 0) == 0) {
        if (!c.set) {
            c.set = reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(LiCallBackGet(0x60009));
            c.get = reinterpret_cast<void *(*)(LtPrimitive)>(LiCallBackGet(0x6000A));
        }
    } else {
        // Forgetting the pointers makes the next call look them up anew once the module is back,
        // instead of calling through old ones.
        c = RadiosityCalls{};
    }
    return c;
}

// ---- Role tables ------------------------------------------------------------

void RingInsert(RoleRing &r, LtReference *node)
{
    // The caller has already checked that the primitive is not on this ring. A second node for it
    // would overwrite its predecessor in the index.
    LtPrimitive p = static_cast<LtPrimitive>(node->object);
    if (!r.ring) {
        node->next = node;
        r.ring = node;
        // With one node, head, successor and predecessor are all that node.
        r.before[p] = node;
        return;
    }
    // After the head: the head's successor now follows the new node.
    LtReference *head = r.ring, *second = head->next;
    node->next = second;
    head->next = node;
    r.before[p] = head;
    // For a ring A, B the new node N gives A, N, B: N's predecessor is A and B's becomes N. When A
    // was alone, second is A itself, and A's predecessor correctly becomes N.
    r.before[static_cast<LtPrimitive>(second->object)] = node;
}

// Finds the node through its predecessor, unlinks it, repairs the index entry of the node that
// followed it and frees it. A primitive that is not on the ring is ignored.
void RingRemove(RoleRing &r, LtPrimitive p)
{
    auto it = r.before.find(p);
    if (it == r.before.end())
        return;
    LtReference *previous = it->second, *node = previous->next;
    r.before.erase(it);
    // A node that is its own predecessor was the last one, so the ring becomes empty and the
    // caller drops the entry.
    if (node == previous) {
        r.ring = nullptr;
    } else {
        previous->next = node->next;
        // Taking B from a ring A, B leaves A linked to itself, and this line then makes A its own
        // predecessor.
        r.before[static_cast<LtPrimitive>(node->next->object)] = previous;
        if (r.ring == node)
            r.ring = node->next;
    }
    // DestroyTable hands whole rings to the same destroy call, so the node is closed on itself
    // first to give up this one alone.
    node->next = node;
    LiPrimitiveReferenceDestroy(node, 0);
}

// Moves a primitive from one entity's ring to another's. A null "from" only adds and a null "to"
// only removes. Without a table for the slot this succeeds and does nothing. The mutex is
// recursive, so a thread that already holds it may call this.
LtStatus RoleTableMove(int slot, LtPrimitive p, LtEntity from, LtEntity to)
{
    BindGuard guard(g_bind->lock);
    RoleTable *table = g_bind->tables[slot];
    if (!table)
        return 0;
    if (from) {
        auto it = table->find(from);
        if (it != table->end()) {
            RingRemove(it->second, p);
            // Dropping the empty ring's entry keeps the rule that a stored entry has a head.
            if (!it->second.ring)
                table->erase(it);
        }
    }
    if (to) {
        // The node is made before the table is indexed, because indexing creates the entry and a
        // failed allocation would otherwise leave one without a ring.
        LtReference *node = LiPrimitiveReferenceCreate(p);
        if (!node)
            return kNoMemory;
        RoleRing &r = (*table)[to];
        // Adding a primitive twice counts as success: the spare node is freed and the ring keeps
        // the first one.
        if (r.before.count(p)) {
            node->next = node;
            LiPrimitiveReferenceDestroy(node, 0);
            return 0;
        }
        RingInsert(r, node);
    }
    return 0;
}

void DestroyTable(RoleTable *table)
{
    if (!table)
        return;
    // The map holds bare node pointers, so the rings have to be freed before the table that leads
    // to them is deleted.
    for (auto &[entity, r] : *table)
        if (r.ring)
            LiPrimitiveReferenceDestroy(r.ring, 0);
    delete table;
}

// ---- The record in property 330 ---------------------------------------------

// The place of the property's value: the key of the primitive's binding
// record, 0 for none.
void *Place(LtPrimitive p)
{
    // Null covers a null primitive, a primitive without property 330 and a failed read alike. A
    // place that is returned may still hold key 0, so BindingAt decides whether there is a record.
    if (!p || !LiPrimitiveGetProperty ||
        LiContentsFindOffset(LiPrimitiveGetContents(p), kBindingProperty) < 0)
        return nullptr;
    LtData value{};
    if (LiPrimitiveGetProperty(p, kBindingProperty, &value) != 0 || !value.value.ptr)
        return nullptr;
    return value.value.ptr;
}

RlPrimitiveBinding *BindingAt(const void *place)
{
    return place ? static_cast<RlPrimitiveBinding *>(RlGeomKeyObjectAt(place, kRlKeyGeneric)) : nullptr;
}

// Attaches a record to the primitive, or detaches with null. The value written is the record's
// pointer, whereas Place reads back the location of its key. It neither counts shares nor frees a
// former record: that is up to the caller.
LtStatus StoreRecord(LtPrimitive p, RlPrimitiveBinding *record)
{
    LtContents c = LiPrimitiveGetContents(p);
    if (LiContentsFindOffset(c, kBindingProperty) < 0) {
        // The property must be among the primitive's contents before it can be set, so the
        // contents are widened first. Any failure to widen is answered as lack of memory.
        LtContents wider = LiContentsUnion(c, 1, &kBindingProperty);
        if (!wider || LiPrimitiveSetContents(p, wider) != 0)
            return kNoMemory;
    }
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = record;
    return LiPrimitiveSetProperty(p, kBindingProperty, &value);
}

// A new record has one share and empty slots. In a slot, state 0 means that the value is a path
// string owned by the record, and any other state means that it is an entity handle. A null value
// means empty in either state, so code tests the value before it trusts the state.
RlPrimitiveBinding *NewBinding()
{
    BindGuard guard(g_bind->lock);
    auto *b = static_cast<RlPrimitiveBinding *>(LiFreeListAllocate(g_bind->records));
    if (b) {
        *b = RlPrimitiveBinding{};
        b->shares = 1;
    }
    return b;
}

// Frees the path strings and the record. Entities are not owned by it, and role table entries are
// left alone, so whoever frees a record with tracked entities must take the primitive off their
// rings first.
void FreeBinding(RlPrimitiveBinding *b)
{
    BindGuard guard(g_bind->lock);
    for (int s = 0; s < RlBindSlots; ++s)
        if (b->state[s] == 0)
            FreeString(b->value[s]);
    LiFreeListDeallocate(g_bind->records, b);
}

// ---- Applying a role to the primitive ------------------------------------

LtStatus Apply(LtPrimitive p, int slot, void *object, bool *changed)
{
    // When the primitive already has the object, or the setter is absent, nothing is written and
    // changed stays as it was. Otherwise changed is raised before the setter runs, so a caller has
    // to look at the status before it believes the flag.
    switch (slot) {
    case RlBindMaterial:
        if (!LiPrimitiveSetMaterial || LiPrimitiveGetMaterial(p) == object)
            return 0;
        *changed = true;
        return LiPrimitiveSetMaterial(p, static_cast<LtMaterial>(object));
    case RlBindTextureSpace:
        if (!LiPrimitiveSetTextureSpace || LiPrimitiveGetTextureSpace(p) == object)
            return 0;
        *changed = true;
        return LiPrimitiveSetTextureSpace(p, static_cast<LtShader>(object));
    default: {
        const RadiosityCalls c = Radiosity();
        // Without a get call there is nothing to compare with, so the object is set again each
        // time.
        if (!c.set || (c.get && c.get(p) == object))
            return 0;
        *changed = true;
        return c.set(p, object);
    }
    }
}

// Takes the role's object off the primitive. A material goes by narrowing the contents by property
// 271, while texture space and radiosity are set to null. A primitive that has nothing to lose
// answers 0 and leaves changed alone.
LtStatus Remove(LtPrimitive p, int slot, bool *changed)
{
    switch (slot) {
    case RlBindMaterial: {
        LtContents c = LiPrimitiveGetContents(p);
        if (LiContentsFindOffset(c, kMaterialProperty) < 0 || !LiContentsSubtract)
            return 0;
        LtContents narrower = LiContentsSubtract(c, 1, &kMaterialProperty);
        if (!narrower || LiPrimitiveSetContents(p, narrower) != 0)
            return kNoMemory;
        *changed = true;
        return 0;
    }
    case RlBindTextureSpace:
        if (!LiPrimitiveGetTextureSpace || !LiPrimitiveGetTextureSpace(p))
            return 0;
        *changed = true;
        return LiPrimitiveSetTextureSpace(p, nullptr);
    default: {
        const RadiosityCalls c = Radiosity();
        // Both calls are needed here: get tells whether there is anything to take off, and set
        // takes it off.
        if (!c.set || !c.get || !c.get(p))
            return 0;
        *changed = true;
        return c.set(p, nullptr);
    }
    }
}

// Binds the entity (or none) in one slot. A failure leaves the binding as
// it was and is returned.
LtStatus Handle(LtPrimitive p, int slot, LtEntity entity, RlPrimitiveBinding **record, bool track,
                LtNat32 *change)
{
    // The entity is first asked for its object, the object is applied to the primitive, and only
    // then is the binding recorded. A new record is handed back through the record argument
    // without being attached, so the caller must store or free it.
    bool changed = false;
    RlPrimitiveBinding *b = *record;
    if (entity) {
        LtData out{};
        if (LtStatus s = RlEntityGetVariable(entity, kSlotVariable[slot], &out); s & 2)
            return s;
        if (LtStatus s = Apply(p, slot, out.value.ptr, &changed); s & 2)
            return s;
        // The record is made only after the object was accepted, so an entity that refuses its
        // role costs no record.
        if (!b && !(b = *record = NewBinding()))
            return kNoMemory;
        // A slot in path form was never entered in a role table, so it has no old entity to be
        // moved from.
        const LtEntity old = b->state[slot] ? static_cast<LtEntity>(b->value[slot]) : nullptr;
        // Binding the same entity again leaves the state alone, and with it the update stamp
        // already seen.
        if (old != entity || b->state[slot] == 0) {
            if (track)
                if (LtStatus s = RoleTableMove(slot, p, old, entity); s & 2)
                    return s;
            if (b->state[slot] == 0)
                FreeString(b->value[slot]);
            b->value[slot] = entity;
            // State 3 marks an entity that has not been stamped yet. RlPrimitiveBindingResolve
            // reads a state below 4 as a first change.
            b->state[slot] = 3;
        }
    } else {
        if (LtStatus s = Remove(p, slot, &changed); s & 2)
            return s;
        // The slot holds either a path, which is freed, or an entity, whose ring the primitive
        // leaves. With no record or an empty slot there is nothing to undo.
        if (b && b->value[slot]) {
            if (b->state[slot] == 0)
                FreeString(b->value[slot]);
            else if (track)
                RoleTableMove(slot, p, static_cast<LtEntity>(b->value[slot]), nullptr);
            b->value[slot] = nullptr;
            b->state[slot] = 3;
        }
    }
    if (changed)
        *change |= kSlotBit[slot];
    return 0;
}

// The slot an entity fills: the first role it answers when asked.
int SlotOfEntity(LtEntity entity)
{
    LtData out{};
    for (int slot = 0; slot < RlBindSlots; ++slot)
        if (RlEntityGetVariable(entity, kSlotVariable[slot] | 0x10000, &out) == 0)
            return slot;
    return -1;
}

// Holds the render queue's edit lock for a scope. If the queue's lock function is absent or
// answers other than 0, the scope goes on without it, and held keeps the destructor from unlocking
// what was not locked.
struct EditLock
{
    EditLock() : held(RlRenderQueueLockForEdit && RlRenderQueueLockForEdit(8) == 0) {}
    ~EditLock()
    {
        if (held)
            RlRenderQueueUnlockForEdit();
    }
    bool held;
};

} // namespace

LtProceduralClass RlPrimitiveEntityProcedural();
_LtEntityClass *RlPrimitiveEntityClass();

// Null when the primitive has no binding record. The record can be shared by several primitives,
// as PropertyCopy makes them.
RlPrimitiveBinding *RlPrimitiveBindingOf(LtPrimitive primitive)
{
    return BindingAt(Place(primitive));
}

// Binds or unbinds through the record in property 330. With an entity, the slot comes from the
// entity and the role argument is ignored; the role only chooses the slot to clear when the entity
// is null.
LtStatus RlPrimitiveSetEntityRole(LtPrimitive primitive, LtNat32 role, LtEntity entity, int track)
{
    if (!g_bind || !primitive)
        return kBad;
    const int slot = entity ? SlotOfEntity(entity) : SlotOfRole(role);
    if (slot < 0)
        return kBad;
    RlPrimitiveBinding *record = BindingAt(Place(primitive));
    // Remembers whether the record is already attached. One that Handle makes still has to be
    // stored below, or freed if anything fails.
    const bool had = record != nullptr;
    EditLock lock;
    LtNat32 change = 0;
    // The handler's failure is the answer: a caller binding an entity that
    // cannot give its material, texture space or refinement learns that
    // nothing was bound.
    LtStatus status = Handle(primitive, slot, entity, &record, track != 0, &change);
    if (status & 2) {
        if (!had && record)
            FreeBinding(record);
        return status;
    }
    if (!had && record)
        if (LtStatus s = StoreRecord(primitive, record); s & 2) {
            // Handle has already put the primitive on the entity's ring, so that entry is taken
            // back before the unattached record is freed.
            if (track && entity)
                RoleTableMove(slot, primitive, entity, nullptr);
            record->value[slot] = nullptr;
            FreeBinding(record);
            return s;
        }
    // The lock object is still in scope here, so a callback runs before the edit lock is released.
    if (change && g_bind->change)
        g_bind->change(primitive, change);
    return 0;
}

// Chooses between three ways. A primitive with an entity of its own takes the role as an entity
// bound under that entity. A light entity is given the primitive as a variable. Anything else goes
// into the tracked record of property 330.
LtStatus RlPrimitiveSetEntity(_LtPrimitive *primitive, LtNat32 role, LtEntity entity)
{
    if (!g_bind || !primitive)
        return kBad;
    // Unbinding, with a null entity, needs no access check.
    if (entity && RlEntityCheckAccess(entity, 1, 0x20000) != 1)
        return 0x20000402;
    if (RlPrimitiveEntity *r = RlPrimitiveEntityRecordOf(primitive); r && r->entity) {
        LtEntity bound = entity;
        // An entity that is not yet a reference is bound through a new one, unless the primitive's
        // record takes roles directly.
        if (entity && !(r->flags & kRlPrimitiveDirectRoles) && !RlEntityIsOfType(entity, kReferenceClass)) {
            bound = RlReferenceEntityCreate(nullptr, nullptr, entity);
            if (!bound)
                return kNoMemory;
        }
        // Clearing a role here destroys the entity held in that role's field. An unknown role or
        // an empty field is answered with 0.
        if (!bound) {
            const int slot = SlotOfRole(role);
            LtEntity *field = slot == RlBindMaterial       ? &r->material
                              : slot == RlBindTextureSpace ? &r->textureSpace
                              : slot == RlBindRadiosity    ? &r->radiosity
                                                           : nullptr;
            return field && *field ? RlEntityDestroy(*field, 1) : 0;
        }
        LtStatus s = RlPrimitiveBindUnder(bound, r->entity);
        // On failure only the reference made above is destroyed, never the entity the caller
        // passed in.
        if ((s & 2) && bound != entity)
            RlEntityDestroy(bound, 0);
        return s;
    }
    if (entity && RlEntityIsOfType(entity, kLightClass)) {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = primitive;
        return RlEntitySetVariable(entity, 0x708003, &value);
    }
    return RlPrimitiveSetEntityRole(primitive, role, entity, 1);
}

// Gives the entity of a slot, turning a stored path into an entity on first success. Through
// change it also tells whether the entity moved on since the last look: 0 for no, 2 for the first
// time, 1 for later times. Without a change pointer the entity is not updated.
LtEntity RlPrimitiveBindingResolve(LtEntity start, LtNat32 slot, LtPrimitive primitive, LtNat32 *change)
{
    if (change)
        *change = 0;
    RlPrimitiveBinding *b = g_bind && slot < RlBindSlots ? RlPrimitiveBindingOf(primitive) : nullptr;
    if (!b || !b->value[slot])
        return nullptr;
    if (b->state[slot] == 0) {
        const char *path = static_cast<const char *>(b->value[slot]);
        // The path is tried from the top first and from start only if that finds nothing.
        LtEntity found = RlEntityFindByPath(nullptr, path);
        if (!found && start)
            found = RlEntityFindByPath(start, path);
        // The path stays in the slot, so a later call tries again when the entity may exist.
        if (!found)
            return nullptr;
        // Both searches are done with the string by now. Value and state change together, since
        // the state says how the value is to be freed.
        FreeString(b->value[slot]);
        b->value[slot] = found;
        b->state[slot] = 3;
        // From here on the slot is tracked like one bound directly.
        RoleTableMove(int(slot), primitive, nullptr, found);
    }
    LtEntity entity = static_cast<LtEntity>(b->value[slot]);
    if (change) {
        const LtNat32 seen = b->state[slot];
        const LtNat32 stamp = RlEntityUpdate(entity, 0, nullptr);
        // With state 3 and a stamp of 10, change is 2 and the state becomes 10. The next call sees
        // 10 again and reports 0, and a stamp of 12 then reports 1.
        if (stamp > seen) {
            *change = seen < 4 ? 2 : 1;
            b->state[slot] = stamp;
        } else if (stamp == 0) {
            *change = seen < 4 ? 2 : 1;
        }
    }
    return entity;
}

// A primitive with an entity of its own answers from its record, and other numbers there look for
// an ancestor of that type. For the rest, roles 0 and 7 ask the light code, and the remaining
// roles read the binding without updating the entity.
LtEntity RlPrimitiveGetEntity(_LtPrimitive *primitive, LtNat32 role)
{
    if (!g_bind || !primitive)
        return nullptr;
    if (RlPrimitiveEntity *r = RlPrimitiveEntityRecordOf(primitive); r && r->entity) {
        switch (role) {
        case 0:
        case 10:
            return r->entity;
        case 3:
        case 15:
            return r->material;
        case 13:
            return r->textureSpace;
        case 16:
            return r->radiosity;
        default:
            return RlEntityFindAncestorOfType(r->entity, role);
        }
    }
    if (role == 0 || role == kLightClass)
        return RlLightPrimitiveGetEntity(primitive);
    const int slot = SlotOfRole(role);
    return slot < 0 ? nullptr
                    : RlPrimitiveBindingResolve(nullptr, static_cast<LtNat32>(slot), primitive, nullptr);
}

namespace
{

// Gathers the change bits of one primitive, re-applies objects where needed, and reports the bits
// that the caller wants through the callback.
LtNat32 UpdateBindings(LtPrimitive p, _LtEntityMask *mask, LtNat32 wanted, RlPrimitiveEntity **entityRecord)
{
    LtNat32 bits = 0;
    RlPrimitiveEntity *r = RlPrimitiveEntityRecordOf(p);
    if (entityRecord)
        *entityRecord = r;
    if (r) {
        // From here on the work and the report are for the primitive that the entity record names,
        // which may differ from the one passed in.
        if (r->primitive)
            p = r->primitive;
        if (r->pending & kRlPendingTransform)
            bits |= kRlChangeTransform;
        if (r->pending & kRlPendingRoles)
            bits |= kRlChangeRoles;
        // Pending bits are used up by this read, even if wanted filters them out of the answer
        // below.
        r->pending &= ~(kRlPendingTransform | kRlPendingRoles);
    }
    if (RlPrimitiveBinding *b = RlPrimitiveBindingOf(p))
        for (LtNat32 slot = 0; slot < RlBindSlots; ++slot) {
            if (!MaskHolds(mask, kSlotClass[slot]) || !b->value[slot])
                continue;
            // Skipped before the binding is resolved, so the entity's stamp is not used up while
            // there is no module to take the object.
            if (slot == RlBindRadiosity && !Radiosity().set)
                continue;
            LtNat32 change = 0;
            LtEntity e = RlPrimitiveBindingResolve(nullptr, slot, p, &change);
            // A path that names no entity reports its bit on every update
            // (the material slot keeps what it has).
            if (!e) {
                if (slot != RlBindMaterial)
                    bits |= kSlotBit[slot];
                continue;
            }
            if (!change)
                continue;
            // A plain material entity stamped 10 and later 12 gives change 1: no bit and no new
            // object. Texture space and radiosity report their bit in that case, but likewise
            // fetch the object again only for a first change or a reference.
            if (slot != RlBindMaterial || change == 2 || RlEntityIsOfType(e, kReferenceClass))
                bits |= kSlotBit[slot];
            if (change == 2 || RlEntityIsOfType(e, kReferenceClass)) {
                LtData out{};
                bool changed = false;
                if (RlEntityGetVariable(e, kSlotVariable[slot], &out) == 0)
                    Apply(p, static_cast<int>(slot), out.value.ptr, &changed);
            }
        }
    bits &= wanted;
    if (bits && g_bind->change)
        g_bind->change(p, bits);
    return bits;
}

} // namespace

// Returns 0x8000000 when at least one wanted bit was found, otherwise 0.
LtStatus RlPrimitiveBindingUpdate(LtPrimitive primitive, _LtEntityMask *mask, LtNat32 wanted)
{
    if (!g_bind || !primitive)
        return 0;
    RlPrimitiveEntity *r = nullptr;
    if (!UpdateBindings(primitive, mask, wanted, &r))
        return 0;
    // A group's change is a change of the group above it.
    if (r && r->kind == kRlPrimitiveGroup && r->entity) {
        // Only the next group up is told, and only its role changes are wanted. UpdateBindings
        // does not climb further by itself.
        LtEntity parent = RlEntityGetParent(r->entity);
        LtData above{};
        if (parent && RlEntityIsOfType(parent, 10) && RlEntityGetVariable(parent, 0xA00002, &above) == 0 &&
            above.value.ptr)
            UpdateBindings(static_cast<LtPrimitive>(above.value.ptr), kRlEveryClass, kRlChangeRoles, nullptr);
    }
    return 0x8000000;
}

namespace
{

LtStatus UpdateRing(LtReference *ring, _LtEntityMask *mask, LtNat32 flags, int depth);

// Updates the primitive and then, if flag 0x20000 is set, what lies under it. It alternates with
// UpdateRing, which passes the depth back in, so a primitive at depth 64 is still updated but not
// entered.
LtStatus UpdateTree(LtPrimitive p, _LtEntityMask *mask, LtNat32 flags, int depth)
{
    LtStatus status = RlPrimitiveBindingUpdate(p, mask, flags);
    if (!(flags & 0x20000) || depth >= kTreeDepthCap)
        return status;
    const LtNat32 type = LiPrimitiveGetFlags(p) & 0xF;
    // Types 9 and 10 are groups, whose property 292 holds the key of their member ring.
    if (type == 9 || type == 10) {
        LtData v{};
        if (LiPrimitiveGetProperty(p, 292, &v) == 0 && v.value.ptr)
            status |=
                UpdateRing(static_cast<LtReference *>(RlGeomKeyObjectAt(v.value.ptr, kRlKeyReferenceRing)),
                           mask, flags, depth + 1);
    } else if (RlPrimitiveEntity *r = RlPrimitiveEntityRecordOf(p)) {
        LtReference *ring = nullptr;
        // A marker keeps a number in kindData, not an address, so it is converted and looked up. A
        // ring primitive keeps a pointer to the ring's head there.
        if (r->kind == kRlPrimitiveMarker)
            ring = RlPrimitiveMarkerGeometry(static_cast<LtNat32>(reinterpret_cast<uintptr_t>(r->kindData)));
        else if (r->kind == kRlPrimitiveGeometry && RlGeometryObjectRing && r->kindData)
            ring = RlGeometryObjectRing(r->kindData);
        else if (r->kind == kRlPrimitiveRing && r->kindData)
            ring = *static_cast<LtReference **>(r->kindData);
        // A kind without geometry leaves ring null, and UpdateRing answers that with 0.
        status |= UpdateRing(ring, mask, flags, depth + 1);
    }
    return status;
}

LtStatus UpdateRing(LtReference *ring, _LtEntityMask *mask, LtNat32 flags, int depth)
{
    LtStatus status = 0;
    LtReference *n = ring;
    do {
        if (!n)
            break;
        if (n->object)
            status |= UpdateTree(static_cast<LtPrimitive>(n->object), mask, flags, depth);
        // The link is read after the member's update, so an update must not free the node it was
        // reached through.
        n = n->next;
    } while (n != ring);
    return status;
}

} // namespace

LtStatus RlPrimitiveUpdateTree(LtPrimitive primitive, _LtEntityMask *mask, LtNat32 flags)
{
    if (!primitive)
        return 0;
    // Of the statuses gathered below, only the changed bit is passed on, so failures do not show
    // in the answer.
    return UpdateTree(primitive, mask, flags, 0) & 0x8000000;
}

// Calls the change callback for the ring's primitives and unites the answers. The next link is
// read after the call, so the callback must leave the node in place.
LtStatus RlPrimitiveRingNotify(LtReference *ring, LtNat32 bits)
{
    if (!ring)
        return kBad;
    if (!g_bind || !g_bind->change)
        return 0;
    LtStatus status = 0;
    LtReference *n = ring;
    do {
        status |= g_bind->change(static_cast<LtPrimitive>(n->object), bits);
        n = n->next;
    } while (n && n != ring);
    return status;
}

LtStatus RlPrimitiveSetChangeCallback(RlPrimitiveChangeFunc callback)
{
    if (!g_bind)
        return kBad;
    g_bind->change = callback;
    return 0;
}

// Mode 0 makes the set of tables match the mask, adding and dropping as needed. The other modes
// touch only slots in the mask: 1 creates a missing table, 2 drops it, 3 replaces it. A new table
// starts empty, and existing bindings are not entered in it.
LtStatus RlPrimitiveRoleTablesSet(_LtEntityMask *mask, LtNat32 mode)
{
    if (!g_bind)
        return kBad;
    BindGuard guard(g_bind->lock);
    LtStatus status = 0;
    for (int slot = 0; slot < RlBindSlots; ++slot) {
        RoleTable *&table = g_bind->tables[slot];
        const bool wanted = MaskHolds(mask, kSlotClass[slot]);
        if (mode == 0) {
            if (!wanted && table) {
                DestroyTable(table);
                table = nullptr;
            } else if (wanted && !table && !(table = new (std::nothrow) RoleTable)) {
                // A failed allocation is noted, and the remaining slots are still handled.
                status |= kNoMemory;
            }
            continue;
        }
        if (!wanted)
            continue;
        if (mode == 3 && table) {
            for (auto &[entity, r] : *table)
                if (r.ring)
                    LiPrimitiveReferenceDestroy(r.ring, 0);
            table->clear();
        }
        // Mode 3 has both bits, so it drops the table here and gets a new one below.
        if ((mode & 2) && table) {
            DestroyTable(table);
            table = nullptr;
        }
        if ((mode & 1) && !table && !(table = new (std::nothrow) RoleTable))
            status |= kNoMemory;
    }
    if (mode == 0)
        g_bind->trackingMask = mask;
    return status;
}

// Unbinds the primitives bound to an entity that is going away. The class number is read as a
// role, and one that names no slot is ignored.
LtStatus RlPrimitiveRoleEntityDestroyed(LtEntity entity, LtNat32 entityClass)
{
    const int slot = g_bind ? SlotOfRole(entityClass) : -1;
    if (slot < 0)
        return 0;
    // The ring leaves the table under the lock; the primitives on it are
    // unbound after, each through the table again.
    LtReference *ring = nullptr;
    {
        BindGuard guard(g_bind->lock);
        RoleTable *table = g_bind->tables[slot];
        if (!table)
            return 0;
        auto it = table->find(entity);
        if (it == table->end())
            return 0;
        ring = it->second.ring;
        table->erase(it);
    }
    LtReference *n = ring;
    do {
        if (!n)
            break;
        // The entity has no entry any more, so unbinding finds nothing to remove in the table and
        // leaves the ring being walked here intact.
        RlPrimitiveSetEntityRole(static_cast<LtPrimitive>(n->object), entityClass, nullptr, 1);
        n = n->next;
    } while (n != ring);
    if (ring)
        LiPrimitiveReferenceDestroy(ring, 0);
    return 0;
}

LtStatus RlTrackedEntityForget(LtEntity entity, LtNat32 number)
{
    return RlPrimitiveRoleEntityDestroyed(entity, number);
}

// Returns the live head of the ring, not a copy. The lock ends with the call, so the ring may be
// used only until a primitive is next bound to or unbound from this entity.
LtReference *RlPrimitiveRoleRing(LtNat32 slot, LtEntity entity)
{
    if (!g_bind || slot >= RlBindSlots)
        return nullptr;
    BindGuard guard(g_bind->lock);
    if (!g_bind->tables[slot])
        return nullptr;
    auto it = g_bind->tables[slot]->find(entity);
    return it == g_bind->tables[slot]->end() ? nullptr : it->second.ring;
}

bool RlPrimitiveRoleTableExists(LtNat32 slot)
{
    if (!g_bind || slot >= RlBindSlots)
        return false;
    BindGuard guard(g_bind->lock);
    return g_bind->tables[slot] != nullptr;
}

_LtEntityMask *RlPrimitiveTrackingMask()
{
    // The value is the one that a new Bindings starts with, so callers get the same answer before
    // and after initialisation.
    if (!g_bind)
        return reinterpret_cast<_LtEntityMask *>(1);
    BindGuard guard(g_bind->lock);
    return g_bind->trackingMask;
}

// ---- Property 330 callbacks -------------------------------------------------

namespace
{

// The copy shares the record instead of getting its own. The count rises only after the store
// succeeded: from 1 to 2 for a first copy, after which PropertyFree on one of the two leaves the
// record to the other.
LtStatus PropertyCopy(LtPrimitive from, LtPrimitive to)
{
    RlPrimitiveBinding *b = RlPrimitiveBindingOf(from);
    if (!b)
        return 0;
    if (LtStatus s = StoreRecord(to, b); s & 2)
        return s;
    ++b->shares;
    return 0;
}

LtStatus PropertyClear(LtPrimitive p)
{
    // A primitive without the property is left as it is, because StoreRecord would widen its
    // contents just to store nothing.
    return Place(p) ? StoreRecord(p, nullptr) : 0;
}

LtStatus PropertyPrint(LtPrimitive)
{
    return 0;
}

LtStatus PropertyDefault(LtPrimitive, LtData *out)
{
    // A static zero serves as the place of the default, reading as key 0 for no record. It is
    // shared and constant, so nothing may write through the pointer.
    static const LtNat32 kNone = 0;
    out->type = LtTypeGenericPtr;
    out->value.ptr = const_cast<LtNat32 *>(&kNone);
    return 0;
}

LtStatus PropertyFree(LtPrimitive p)
{
    void *place = Place(p);
    RlPrimitiveBinding *b = BindingAt(place);
    if (!b)
        return 0;
    // The key goes with the record it names.
    RlGeomKeyRemove(RlGeomKeyAt(place));
    // Zeroing the place makes a later read find no record.
    std::memset(place, 0, sizeof(LtNat32));
    if (b->shares > 1) {
        --b->shares;
        return 0;
    }
    // The last holder leaves the entities' rings before the record that names them is freed. Slots
    // in path form are skipped, as they were never on a ring.
    for (int s = 0; s < RlBindSlots; ++s)
        if (b->state[s] && b->value[s])
            RoleTableMove(s, p, static_cast<LtEntity>(b->value[s]), nullptr);
    FreeBinding(b);
    return 0;
}

// The path a bound entity is stored under: a reference with a parent is
// stored by the link's own path.
const char *PathOf(const RlPrimitiveBinding *b, int slot)
{
    if (b->state[slot] == 0)
        return static_cast<const char *>(b->value[slot]);
    LtEntity e = static_cast<LtEntity>(b->value[slot]);
    LtData out{};
    const LtNat32 code = RlEntityIsOfType(e, kReferenceClass) && RlEntityGetParent(e) ? 0x80008 : 8;
    return RlEntityGetVariable(e, code, &out) == 0 ? out.value.str : nullptr;
}

// Writes one word with a bit per filled slot, then the paths in slot order. Material and radiosity
// give bits 0 and 2, so the word is 5 and two paths follow. A primitive without a record writes
// the word 0 alone.
LtStatus PropertyStreamWrite(LtPrimitive p, void *stream)
{
    RlPrimitiveBinding *b = RlPrimitiveBindingOf(p);
    LtNat32 mask = 0;
    for (int s = 0; b && s < RlBindSlots; ++s)
        if (b->value[s])
            mask |= 1u << s;
    LtObject word{};
    word.kind = 2;
    word.value.n32 = mask;
    LtStatus status = LiObjectWrite(stream, &word);
    for (int s = 0; s < RlBindSlots && !(status & 2); ++s)
        if (mask & (1u << s))
            status |= RlSessionDataObjectWrite(PathOf(b, s), stream);
    return status;
}

LtStatus PropertyStreamRead(LtPrimitive p, void *stream)
{
    LtObject word{};
    if (LtStatus s = LiObjectReadSpecific(stream, 2, &word); s & 2)
        return s;
    const LtNat32 mask = word.value.n32;
    if (mask == 0)
        return 0;
    // Three slots use bits 0 to 2, so a word above 7 names slots that do not exist and is refused
    // before any path is read.
    if (mask > 7)
        return kBad;
    // Its states are 0, which is the form that the paths read below need. They become entities
    // later, in RlPrimitiveBindingResolve.
    RlPrimitiveBinding *b = NewBinding();
    if (!b)
        return kNoMemory;
    for (int s = 0; s < RlBindSlots; ++s) {
        if (!(mask & (1u << s)))
            continue;
        char *path = nullptr;
        if (LtStatus st = RlSessionDataObjectRead(&path, stream); st & 2) {
            // This path is not in the record yet, so it is freed here. FreeBinding takes care of
            // the ones read before it.
            FreeString(path);
            FreeBinding(b);
            return st;
        }
        b->value[s] = path;
    }
    if (LtStatus st = StoreRecord(p, b); st & 2) {
        FreeBinding(b);
        return st;
    }
    return 0;
}

// The value is taken as a finished record and attached as it is, with the share count that it came
// with.
LtStatus PropertyArchiveRead(LtPrimitive p, void *value)
{
    return StoreRecord(p, static_cast<RlPrimitiveBinding *>(value));
}

} // namespace

LtStatus RlPrimitiveBindingsArchiveWrite(LtPrimitive p, LcWriter *writer);

LtStatus RlPrimitiveBindingsInitialise()
{
    if (g_bind)
        return kBad;
    g_bind = new Bindings;
    g_bind->records = LiFreeListCreate(0x170044, sizeof(RlPrimitiveBinding));
    // Undoing the allocation leaves g_bind null, so initialisation can be tried again.
    if (!g_bind->records) {
        delete g_bind;
        g_bind = nullptr;
        return kNoMemory;
    }
    if (!LiPrimitiveDeclareProperty)
        return 0;
    char name[64];
    std::snprintf(name, sizeof name, "lisesman:%s:%d", "entities", 330);
    const LtNat32 id = LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1);
    // The code above addresses the property by the fixed number 330, so callbacks are installed
    // only if the kit gave exactly that number.
    if (id != kBindingProperty || !LiPropertySetCallBack)
        return id ? 0 : kNoMemory;
    // The casts hide the real signatures, so a function must stay paired with the callback number
    // whose arguments it takes.
    const std::pair<LtNat32, LtFunc> callbacks[] = {
        {1, reinterpret_cast<LtFunc>(PropertyCopy)},
        {2, reinterpret_cast<LtFunc>(PropertyClear)},
        {3, reinterpret_cast<LtFunc>(PropertyPrint)},
        {4, reinterpret_cast<LtFunc>(PropertyDefault)},
        {5, reinterpret_cast<LtFunc>(PropertyFree)},
        {28, reinterpret_cast<LtFunc>(PropertyStreamRead)},
        {32, reinterpret_cast<LtFunc>(PropertyStreamWrite)},
        {36, reinterpret_cast<LtFunc>(PropertyArchiveRead)},
        {40, reinterpret_cast<LtFunc>(RlPrimitiveBindingsArchiveWrite)},
    };
    for (const auto &[number, f] : callbacks)
        LiPropertySetCallBack(id, number, f);
    return 0;
}

// PropertyFree works through g_bind, so primitives that still carry a record have to be gone
// before this runs.
void RlPrimitiveBindingsTerminate()
{
    if (!g_bind)
        return;
    for (RoleTable *t : g_bind->tables)
        DestroyTable(t);
    LiFreeListDestroy(g_bind->records);
    delete g_bind;
    g_bind = nullptr;
}

// The caller owns the record, with its one share, until it is attached to a primitive or given to
// RlPrimitiveBindingDiscard.
RlPrimitiveBinding *RlPrimitiveBindingCreate()
{
    return g_bind ? NewBinding() : nullptr;
}

void RlPrimitiveBindingDiscard(RlPrimitiveBinding *b)
{
    if (b && g_bind)
        FreeBinding(b);
}

const char *RlPrimitiveBindingPath(const RlPrimitiveBinding *b, int slot)
{
    // For an unresolved slot the result is the record's own string, so it must not be freed and
    // ends with the record.
    return b && b->value[slot] ? PathOf(b, slot) : nullptr;
}
