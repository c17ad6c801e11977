// The stored forms of primitive entities and of primitive bindings: the
// entity stream (the class's write and read slots), the "PrimitiveEntity"
// archive element and the "PrimEntities" element of property 330.
//
// A reader never trusts what it is given: the kind and the geometry id are
// checked against each other, and a failed read gives back everything it
// made before it returns the status.
#include "sn_prim.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_updat.h"

#include <cstring>

// Turns primitive entity records and primitive bindings into stored data and back, in two
// independent forms: a versioned binary stream and archive elements. Both forms start from the
// same packed word of flags and kind plus a geometry id, followed by the kind's own data, the role
// entities and the transform. The stream reader has to ask for the same items in the same order
// and under the same version limits as the stream writer, because nothing in the stream names
// them. The archive side works through handlers that RlPrimitiveStoredFormsRegister installs, and
// its end handlers pick child values by tag code and group. Ownership passes to the new record
// item by item, which is why the failure paths differ according to how far a read has come.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

RlPrimitiveEntity *RlPrimitiveRecordCreate(LtNat32 kind, void *kindData);
void RlPrimitiveRecordDiscard(RlPrimitiveEntity *r, LtNat32 flags);
RlPrimitiveBinding *RlPrimitiveBindingCreate();
void RlPrimitiveBindingDiscard(RlPrimitiveBinding *b);
const char *RlPrimitiveBindingPath(const RlPrimitiveBinding *b, int slot);

namespace
{

// Both codes have bit 0x2 set, so the `status & 2` tests throughout the file see them as failures;
// a status without that bit lets the work go on.
constexpr LtStatus kBad = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kBodyType = 0x170002;
constexpr LtNat32 kPrimitiveTag = 0x170024, kBindingsTag = 0x170072, kEntityTag = 0x17000A,
                  kDirectoryTag = 0x17006D, kGeometryTag = 0x20001, kRingTag = 0x20002,
                  kTransformTag = 0xF0001;
constexpr LtNat32 kShared = 0x1000000;
// Geometry and rings are stored under these object kinds from body version 6 on, and under the two
// older kinds below it. Writer and reader must choose by the same limit.
constexpr LtNat32 kGeometryKind = 0x3020001, kRingKind = 0x3020002, kTransformKind = 0x10F0001;
constexpr LtNat32 kOldGeometryKind = 0x1000023, kOldRingKind = 0x1000021;

// Ties the id to the kind in both directions. Kind 1 needs an id from 1 to 252; the other kinds
// need one outside that range. So kind 1 with id 252 passes, kind 2 with id 0 passes, and kind 2
// with id 5 is refused.
bool GeometryIdFits(LtNat32 kind, LtNat32 id)
{
    const bool marker = id >= 1 && id <= kRlPrimitiveMarkerLast;
    return kind == kRlPrimitiveMarker ? marker : !marker;
}

// The transform is stored where the transforms module declared its data
// kind; without the module neither side stores it.
bool TransformsStored()
{
    return RlObjectTypeFind(kTransformKind) != nullptr;
}

// Kind data sit in a kit-wide owner count; a copy taken by reading raises it.
LtStatus ShareKindData(RlPrimitiveEntity *r, LtNat32 code)
{
    // Nothing is counted for a record without kind data or for an object kind whose flags lack
    // 0x10.
    if (!r->kindData || !(LiObjectGetFlags(code) & 0x10))
        return 0;
    // The reference function is a weak symbol, so its address is tested before the call; it is
    // null when the module that defines it is not linked in.
    if (r->kind == kRlPrimitiveGeometry && RlGeometryObjectReference)
        RlGeometryObjectReference(r->kindData, 1);
    return 0;
}

// Wraps a ring in a small block with an owner count of 1. The ring pointer must stay the first
// member, because the write functions reach the ring by reading kindData as a pointer to a ring
// pointer. A null result means either no ring or no memory, so a caller that cares has to check
// the ring it passed in.
void *RingOwner(LtReference *ring)
{
    struct Owned
    {
        LtReference *ring;
        LtNat32 owners;
    };
    if (!ring)
        return nullptr;
    auto *o = static_cast<Owned *>(LiAllocate(sizeof(Owned)));
    if (o)
        *o = Owned{ring, 1};
    return o;
}

} // namespace

// Order in the stream: packed word, geometry id, kind data, material, texture space, radiosity
// from version 10, transform from version 12. RlPrimitiveEntityRead repeats this order, so a
// change here needs the same change there.
LtStatus RlPrimitiveEntityWrite(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlPrimitiveEntity *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    const LtNat32 v = LiDataObjectGetVersion(s, kBodyType);
    if (!r || v < 1)
        return kBad;
    // The low 16 bits carry the flags and the bits above them the kind less one. A ring (kind 3)
    // with flag 0x1 becomes 0x20001, and the reader gets back (0x20001 >> 16) + 1 = 3. Flags above
    // the low 16 bits are not stored.
    LtNat32 first = (r->flags & 0xFFFF) | ((r->kind - 1) << 16), id = r->geometryId;
    LtStatus status = LiDataObjectWrite(2, &first, s);
    status |= LiDataObjectWrite(2, &id, s);
    if (status & 2)
        return status;
    void *kindData = r->kindData;
    // The stream takes the bare ring, not the owner block around it, so the pointer is unwrapped
    // here; a ring entity without kind data writes a null ring.
    LtReference *ring =
        r->kind == kRlPrimitiveRing && kindData ? *static_cast<LtReference **>(kindData) : nullptr;
    // What is stored for the kind depends on the version. A marker writes nothing, since its
    // number is the geometry id. A group's children are written from version 6 on, and a ring from
    // version 3 on. Where no branch runs, the status of the two words above is kept.
    if (v >= 6) {
        if (r->kind == kRlPrimitiveGeometry)
            status = LiDataObjectWrite(kGeometryKind, &kindData, s);
        else if (r->kind == kRlPrimitiveRing)
            status = LiDataObjectWrite(kRingKind, &ring, s);
        else if (r->kind == kRlPrimitiveGroup)
            status = RlEntityListWrite(static_cast<RlEntityList *>(kindData), stream);
    } else if (r->kind == kRlPrimitiveGeometry) {
        status = LiDataObjectWrite(kOldGeometryKind, &kindData, s);
    } else if (r->kind == kRlPrimitiveRing && v >= 3) {
        status = LiDataObjectWrite(kOldRingKind, &ring, s);
    }
    if (status & 2)
        return status;
    status = RlEntityRefWrite(r->material, stream) | RlEntityRefWrite(r->textureSpace, stream);
    if (v >= 10)
        status |= RlEntityRefWrite(r->radiosity, stream);
    // The transform comes last and is left out after a failed reference write.
    if (v >= 12 && !(status & 2) && TransformsStored()) {
        LtTransform t = r->transform;
        status |= LiDataObjectWrite(kTransformKind, &t, s);
    }
    return status;
}

LtStatus RlPrimitiveEntityRead(LtEntity entity, void *stream, void **data)
{
    auto *s = static_cast<RlObjectStream *>(stream);
    *data = nullptr;
    const LtNat32 v = LiDataObjectGetVersion(s, kBodyType);
    LtNat32 first = 0, id = 0;
    LtStatus status = LiDataObjectRead(2, &first, s);
    if (status & 2)
        return status;
    if ((status = LiDataObjectRead(2, &id, s)) & 2)
        return status;
    // Undoes the writer's packing: 0x30001 gives kind 4 with flag 0x1. The shifted value is at
    // most 0xFFFF, so adding one cannot wrap round to 0, and the range check below catches any
    // kind above 4.
    const LtNat32 kind = (first >> 16) + 1;
    if (v < 3)
        ++id;
    // Checked before a record exists, so a refusal here has nothing to give back.
    if (kind < kRlPrimitiveMarker || kind > kRlPrimitiveGroup || !GeometryIdFits(kind, id))
        return kBad;
    // For a marker the number itself is carried in the pointer value; it does not point to memory
    // and must not be dereferenced.
    RlPrimitiveEntity *r = RlPrimitiveRecordCreate(
        kind, kind == kRlPrimitiveMarker ? reinterpret_cast<void *>(uintptr_t(id)) : nullptr);
    if (!r)
        return kNoMemory;
    r->entity = entity;
    r->flags = first & 0xFFFF;
    r->geometryId = id;
    // The entities read so far belong to the tree being read, which frees
    // them when the read fails: the record lets go of them first.
    auto fail = [r](LtStatus st) {
        // Clears the three roles and empties a group's list before the discard, so that the
        // discard does not reach entities that belong to the tree. The loop ends if a removal is
        // refused, since the same first entity would otherwise come back for ever.
        r->material = r->textureSpace = r->radiosity = nullptr;
        if (r->kind == kRlPrimitiveGroup && r->kindData) {
            auto *list = static_cast<RlEntityList *>(r->kindData);
            while (LtEntity e = RlEntityListFirst(list))
                if (RlEntityListRemove(list, e) != 0)
                    break;
        }
        RlPrimitiveRecordDiscard(r, 0x40000001);
        return st;
    };
    if (kind == kRlPrimitiveGeometry || (kind == kRlPrimitiveRing && v >= 3)) {
        // The object kind must be the one the writer used for this version, for example
        // kOldRingKind for a ring in a version 4 stream.
        const LtNat32 code = kind == kRlPrimitiveGeometry ? (v >= 6 ? kGeometryKind : kOldGeometryKind)
                                                          : (v >= 6 ? kRingKind : kOldRingKind);
        void *object = nullptr;
        if ((status = LiDataObjectRead(code, &object, s)) & 2)
            return fail(status);
        if (kind == kRlPrimitiveRing) {
            r->kindData = RingOwner(static_cast<LtReference *>(object));
            // RingOwner also answers null for a null ring, so only a ring that was read but could
            // not be wrapped counts as out of memory.
            if (object && !r->kindData)
                return fail(kNoMemory);
        } else {
            r->kindData = object;
            ShareKindData(r, code);
        }
    } else if (kind == kRlPrimitiveGroup && v >= 6) {
        RlEntityList *list = nullptr;
        if ((status = RlEntityListRead(stream, &list)) & 2)
            return fail(status);
        r->kindData = list;
    }
    // A group from a stream below version 6, or one stored without a list, gets a new list here,
    // so that later code finds a list to add children to.
    if (kind == kRlPrimitiveGroup && !r->kindData)
        r->kindData = RlEntityListCreate(0, RlEntityMaskForFlag(10));
    // The references are read one at a time and the first failure ends the read, as nothing after
    // a failed item can be located in the stream.
    if (((status = RlEntityRefRead(&r->material, stream)) & 2) ||
        ((status = RlEntityRefRead(&r->textureSpace, stream)) & 2))
        return fail(status);
    if (v >= 10 && ((status = RlEntityRefRead(&r->radiosity, stream)) & 2))
        return fail(status);
    if (v >= 12 && TransformsStored()) {
        LtTransform t = nullptr;
        if ((status = LiDataObjectRead(kTransformKind, &t, s)) & 2)
            return fail(status);
        r->transform = t;
    }
    // A switched-off entity stays off: its flag is in the record and the
    // entity's inactive mark is stored with its body.
    *data = r;
    return 0;
}

namespace
{

// ---- "PrimitiveEntity" ------------------------------------------------------

LtStatus PrimitiveTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    // The archive hands over the entity's node; the record is the private data of its body.
    // Without one the handler refuses before anything has been written.
    auto *n = static_cast<RlEntityNode *>(value);
    auto *r = n && n->body ? static_cast<RlPrimitiveEntity *>(n->body->privateData) : nullptr;
    if (!r)
        return kBad;
    LtData first{}, id{};
    first.type = LtTypeBitfield;
    first.value.n32 = (r->flags & 0xFFFF) | ((r->kind - 1) << 16);
    id.type = LtTypeNat32;
    id.value.n32 = r->geometryId;
    // The attributes are filled in before the element is begun, because the begin call is what
    // takes them.
    LtStatus status =
        RlArchiveAttributeSet(attributes, 1, &first, 0) | RlArchiveAttributeSet(attributes, 2, &id, 0);
    status |= RlArchiveWriterBeginElement(writer, kPrimitiveTag, attributes);
    if (status & 2)
        return status;
    // The kind data become a child element in group 0. A marker has none, its number being in
    // attribute 2.
    if (r->kind == kRlPrimitiveGeometry)
        status |= RlArchiveWriteByTagCode(kGeometryTag | kShared, writer, 0, 0, r->kindData);
    else if (r->kind == kRlPrimitiveRing)
        status |= RlArchiveWriteByTagCode(kRingTag | kShared, writer, 0, 0,
                                          r->kindData ? *static_cast<LtReference **>(r->kindData) : nullptr);
    else if (r->kind == kRlPrimitiveGroup)
        status |= RlArchiveWriteByTagCode(kDirectoryTag | kShared, writer, 0, 0, r->kindData);
    if (r->transform && !(status & 2))
        status |= RlArchiveWriteByTagCode(kTransformTag | kShared, writer, 0, 0, r->transform);
    const LtEntity roles[3] = {r->material, r->textureSpace, r->radiosity};
    // The group number tells the roles apart on reading: 0 material, 1 texture space, 2 radiosity.
    // A role whose entity is marked borrowed is passed on as null instead of as its node.
    for (LtNat32 group = 0; group < 3 && !(status & 2); ++group)
        if (roles[group]) {
            RlEntityNode *role = RlEntityNodeOf(roles[group]);
            if (role && role->body && (role->body->flags & kRlFlagBorrowed))
                role = nullptr;
            status |= RlArchiveWriteByTagCode(kEntityTag | kShared, writer, group, 0, role);
        }
    // The element is closed even when a child failed, so that every element begun here is also
    // ended.
    return status | RlArchiveWriterEndElement(writer, kPrimitiveTag);
}

// Runs when the element is complete and builds the record from its attributes and child values. A
// value that the record takes has its entry cleared, so that the element no longer holds it;
// whatever is not taken stays with the element.
LtStatus PrimitiveTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtData *first = RlArchiveElementGetAttribute(element, 1, 1);
    LtData *id = RlArchiveElementGetAttribute(element, 2, 1);
    if (!first)
        return 2;
    const LtNat32 kind = (first->value.n32 >> 16) + 1;
    // A missing id counts as 0. That suits the other three kinds but makes a marker fail the check
    // below.
    const LtNat32 geometryId = id ? id->value.n32 : 0;
    if (kind < kRlPrimitiveMarker || kind > kRlPrimitiveGroup || !GeometryIdFits(kind, geometryId))
        return kBad;
    RlPrimitiveEntity *r = RlPrimitiveRecordCreate(
        kind, kind == kRlPrimitiveMarker ? reinterpret_cast<void *>(uintptr_t(geometryId)) : nullptr);
    if (!r)
        return kNoMemory;
    r->flags = first->value.n32 & 0xFFFF;
    r->geometryId = geometryId;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            const LtNat32 code = static_cast<LtNat32>(v->record.code);
            const uint8_t group = v->record.group;
            LtEntity *place = nullptr;
            if (code == kEntityTag)
                place = group == 0   ? &r->material
                        : group == 1 ? &r->textureSpace
                        : group == 2 ? &r->radiosity
                                     : nullptr;
            // The first value for a role wins; a second one for the same role finds the place
            // filled and is left in the ring.
            if (place && !*place) {
                *place = RlEntityOfElementValue(code, v->record.value);
                v->record = RlArchiveValue{};
            } else if (group == 0 && code == kDirectoryTag && kind == kRlPrimitiveGroup && !r->kindData) {
                r->kindData = v->record.value;
                v->record = RlArchiveValue{};
            } else if (group == 0 && code == kGeometryTag && kind == kRlPrimitiveGeometry && !r->kindData) {
                r->kindData = v->record.value;
                // A shared value has another holder as well, so the record adds its own reference;
                // an unshared one simply changes hands.
                if ((v->record.flags & RlArchiveValue::kShared) && RlGeometryObjectReference)
                    RlGeometryObjectReference(r->kindData, 1);
                v->record = RlArchiveValue{};
            } else if (group == 0 && code == kRingTag && kind == kRlPrimitiveRing && !r->kindData) {
                // The entry is cleared only once the ring has its owner block; otherwise the
                // element keeps the ring.
                if ((r->kindData = RingOwner(static_cast<LtReference *>(v->record.value))))
                    v->record = RlArchiveValue{};
            } else if (group == 0 && code == kTransformTag && !r->transform) {
                r->transform = static_cast<LtTransform>(v->record.value);
                v->record = RlArchiveValue{};
            }
        }
    if (kind == kRlPrimitiveGroup && !r->kindData)
        r->kindData = RlEntityListCreate(0, RlEntityMaskForFlag(10));
    // The entity being read takes the record as its data; a switched-off
    // entity stays off (its inactive mark is stored with its body).
    r->entity = RlEntityBeingRead();
    // Any nonzero answer means the record was not taken, so it is still this function's to
    // discard.
    if (RlArchiveElementReturnValue(element, r) != 0) {
        RlPrimitiveRecordDiscard(r, 0x40000001);
        return 2;
    }
    return 0;
}

void PrimitiveTagFree(RlArchiveValue *record)
{
    // Only a record that no entity took is left to free.
    auto *r = static_cast<RlPrimitiveEntity *>(record->value);
    record->value = nullptr;
    RlPrimitiveRecordDiscard(r, 0x40000001);
}

// ---- "PrimEntities" ---------------------------------------------------------

LtStatus BindingsTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    // Writes the stored paths as attributes, slot 0 as attribute 1 up to slot 2 as attribute 3. A
    // slot without a path leaves its attribute out, and a null binding gives an element without
    // attributes.
    auto *b = static_cast<RlPrimitiveBinding *>(value);
    for (int slot = 0; b && slot < RlBindSlots; ++slot)
        if (const char *path = RlPrimitiveBindingPath(b, slot))
            if (LtStatus s = RlArchiveAttributeSetString(attributes, static_cast<LtNat32>(slot + 1), path);
                s & 2)
                return s;
    return RlArchiveWriterBeginElement(writer, kBindingsTag, attributes) |
           RlArchiveWriterEndElement(writer, kBindingsTag);
}

// Rebuilds a binding from up to three paths. Entities are not looked up here: the slots keep path
// strings, which RlPrimitiveBindingResolve is there to turn into entities.
LtStatus BindingsTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    char *paths[RlBindSlots] = {};
    bool any = false;
    for (int slot = 0; slot < RlBindSlots; ++slot) {
        if (RlArchiveElementGetString(&paths[slot], element, static_cast<LtNat32>(slot + 1)) != 0)
            paths[slot] = nullptr;
        any = any || paths[slot];
    }
    // An element without any path makes no binding, and null is returned as its value.
    RlPrimitiveBinding *b = any ? RlPrimitiveBindingCreate() : nullptr;
    if (any && !b) {
        // Until a binding holds them the strings belong to this function, so they are freed here
        // one by one.
        for (char *p : paths)
            if (p)
                RlSessionStringOps()->free(p);
        return kNoMemory;
    }
    // The binding takes over the strings. The states are not set here, so this relies on a new
    // binding having state 0, the state that marks a stored path.
    for (int slot = 0; b && slot < RlBindSlots; ++slot)
        b->value[slot] = paths[slot];
    if (RlArchiveElementReturnValue(element, b) != 0) {
        RlPrimitiveBindingDiscard(b);
        return 2;
    }
    return 0;
}

void BindingsTagFree(RlArchiveValue *record)
{
    RlPrimitiveBindingDiscard(static_cast<RlPrimitiveBinding *>(record->value));
    record->value = nullptr;
}

} // namespace

LtStatus RlPrimitiveBindingsArchiveWrite(LtPrimitive p, LcWriter *writer)
{
    return RlArchiveWriteByTagCode(kBindingsTag, writer, 0, 0, RlPrimitiveBindingOf(p));
}

LtStatus RlPrimitiveStoredFormsRegister()
{
    // Each tag is looked up first, so calling this again does not register it twice. The argument
    // numbers must match those the write and end handlers use: 1 and 2 here, 1 to 3 for the
    // bindings.
    LcTagIntBase *primitive = RlArchiveTagFind(kPrimitiveTag);
    if (!primitive) {
        primitive = RlArchiveUserTagRegister(kPrimitiveTag, "PrimitiveEntity", nullptr, PrimitiveTagEnd,
                                             PrimitiveTagWrite, PrimitiveTagFree, nullptr, nullptr, nullptr);
        if (!primitive || (RlArchiveUserTagAddArg(primitive, 1, "prim_flags", LtTypeBitfield) |
                           RlArchiveUserTagAddArg(primitive, 2, "geom_id", LtTypeNat32)) &
                              2)
            return kNoMemory;
    }
    if (!RlArchiveTagFind(kBindingsTag)) {
        LcTagIntBase *bindings =
            RlArchiveUserTagRegisterEx(kBindingsTag, "PrimEntities", 0x07040000, nullptr, BindingsTagEnd,
                                       BindingsTagWrite, BindingsTagFree, nullptr, nullptr, nullptr);
        if (!bindings || (RlArchiveUserTagAddArg(bindings, 1, "material", LtTypeString) |
                          RlArchiveUserTagAddArg(bindings, 2, "tex_space", LtTypeString) |
                          RlArchiveUserTagAddArg(bindings, 3, "radiosity_ref", LtTypeString)) &
                             2)
            return kNoMemory;
    }
    return 0;
}
