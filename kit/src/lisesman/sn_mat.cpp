// The material and shader entity classes: creation, the slot entities a
// material shows and their binding, prepare for rendering with scaling
// and renderer invalidation, copy, merge, actions, variables and both
// stored forms.
#include "sn_mat.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_kept.h"
#include "sn_evars.h"
#include "sn_icon.h"
#include "sn_notfy.h"
#include "sn_shade.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_thumb.h"
#include "sn_updat.h"
#include "sn_utils.h"
#include "sn_vars.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

// Declared here by hand; both archive writers below call it with a tag code to write a nested
// value, such as the preview image, inside their own element.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// Callers test bit 0x2 of a status for failure. kBadArgument (0x...12) and kNoMemory (0x...06)
// carry that bit; kSkipped does not, so by itself it reports that something was passed over while
// the operation still counts as done.
constexpr LtNat32 kBadArgument = 0x20000012, kNoMemory = 0x20000006, kSkipped = 0x20000000;
// Control bits that come inside a variable or action code. With kAskOnly a callback answers
// whether it handles the code and changes nothing; with kReadOnly the actions that would change
// the entity answer 2.
constexpr LtNat32 kAskOnly = 0x10000, kReadOnly = 0x20000;
// Binds an entity the class has just made (it has no container to leave).
constexpr LtNat32 kBindFresh = 0x20000;
// Slot i holds shaders of class 0x50001 + i, so the low 16 bits of a class are the slot number
// plus one. SlotClass and MaterialSetEntity both count on this.
constexpr LtNat32 kFirstSlotClass = 0x50001;
// Tag codes the material's element holds.
constexpr LtNat32 kImageTag = 18, kImageTagWord = 0x1000012, kShaderTag = 64, kEntityTag = 0x17000A;
// Data object kinds of the entity streams.
constexpr LtNat32 kMaterialObject = 0x100001F, kImageObject = 0x1000025, kWordObject = 2, kRealObject = 4;
// The newest entity data version: what a write at the current kit version
// holds.
constexpr LtNat32 kNewestVersion = 23;
// A scale within this relative distance of 1 scales nothing; a value
// within this relative distance of the old one is no change.
constexpr double kScaleIsOne = 1e-5, kValueUnchanged = 1e-10;

// The index is the slot number used throughout: in the flag shifts, the class numbers, the filter
// flags and the stored forms. Reordering these would change what every one of them means.
const char *const kSlotLiterals[kRlMaterialSlots] = {"$Colour", "$Reflectance", "$Transparency",
                                                     "$Displacement", "$Texture-space"};

// Stays null until RlMaterialClassInitialise has built both classes, and goes back to null at
// termination. The helpers below test it, so they answer "nothing" outside that span.
RlMaterialClassData *g_classes = nullptr;

// What a material update on this thread changed, for the renderer to hear:
// threads that each update materials of their own keep their own.
LtNat32 &ChangeBits()
{
    // Fifteen bits in three groups of five, one bit per slot in each: bit i for another shader
    // index, i + 5 for another description stamp, i + 10 for another scaled value. Slot 3
    // therefore uses bits 3, 8 and 13.
    thread_local LtNat32 bits = 0;
    return bits;
}

LtNat32 SlotClass(int slot)
{
    return kFirstSlotClass + static_cast<LtNat32>(slot);
}

LtNat32 Explicit(int slot)
{
    // The five explicit bits are consecutive, slot 0 lowest. An explicit slot holds an entity that
    // was bound from outside or cannot be derived again, so copying and writing have to carry the
    // entity itself.
    return kRlMatExplicit << slot;
}

LtNat32 Inherit(int slot)
{
    // Laid out like the explicit bits. The bit records what the slot should do; whether its entity
    // really follows an ancestor yet is told by Inherited, and RlMaterialSlotsUpdate brings the
    // two together.
    return kRlMatInherit << slot;
}

const char *SlotName(int slot)
{
    // None before RlMaterialClassStart has duplicated the names. RlMaterialSlotIsRegenerable takes
    // a null name as "do not compare names".
    return g_classes && g_classes->slotNames[slot] ? g_classes->slotNames[slot] : nullptr;
}

LtData Pointer(void *p)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = p;
    return d;
}

LtData Word(LtNat32 type, LtNat32 word)
{
    LtData d{};
    d.type = type;
    d.value.n32 = word;
    return d;
}

// The shader of class c in a kit material (the texture space for slot 4).
LtShader MaterialShader(LtMaterial material, LtNat32 c)
{
    // A kit function that is not there is treated as a material without that shader, so callers
    // need just one null test.
    if (!material)
        return nullptr;
    if (c == SlotClass(4))
        return LiMaterialGetTextureSpace ? LiMaterialGetTextureSpace(material) : nullptr;
    return LiMaterialGetShader ? LiMaterialGetShader(material, c) : nullptr;
}

void DestroyImage(LtImage &image)
{
    if (image)
        LiImageDestroy(image);
    image = nullptr;
}

LtImage DuplicateImage(LtImage image)
{
    return RlImageDuplicate(image);
}

// The tolerance grows with the values, and the added 1 keeps it above zero when both are near 0.
// For 1 and 1 + 1e-10 the limit is about 3e-10, so they count as equal; 1 and 1.001 differ.
bool Differs(double a, double b)
{
    return std::fabs(a - b) >= (std::fabs(a) + std::fabs(b) + 1) * kValueUnchanged;
}

// Records.

RlMaterialEntityData *NewMaterialRecord(LtMaterial material)
{
    // On success the record owns the material. On failure it returns null without touching the
    // material, which the caller must then destroy. The block comes from a free list, so it is
    // constructed in place to clear whatever an earlier record left in it.
    void *block = g_classes ? LiFreeListAllocate(g_classes->materialList) : nullptr;
    if (!block)
        return nullptr;
    auto *d = new (block) RlMaterialEntityData{};
    d->material = material;
    d->scale = 1.0;
    return d;
}

void ReleaseElement(void *&element)
{
    RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(element));
    element = nullptr;
}

// Gives back all that the record owns, then the block itself. It goes on after a failing part and
// returns the statuses joined, so one bad slot entity does not keep the others alive.
LtStatus FreeMaterialRecord(RlMaterialEntityData *d, LtNat32 destroyFlags)
{
    if (!d)
        return 0;
    LtStatus status = 0;
    if (d->material && LiMaterialDestroy)
        status |= LiMaterialDestroy(d->material);
    d->material = nullptr;
    // The kit material is gone by now. Should a slot entity's destruction call back into
    // MaterialSetEntity, this flag keeps that from putting default shaders into it.
    d->flags |= kRlMatInternal;
    // Each pointer is cleared before its entity is destroyed, so a callback during the destruction
    // does not find the entity in the slot any more.
    for (LtEntity &slot : d->slot) {
        LtEntity e = slot;
        slot = nullptr;
        if (e)
            status |= RlEntityDestroy(e, destroyFlags);
    }
    DestroyImage(d->image);
    ReleaseElement(d->element);
    if (g_classes)
        LiFreeListDeallocate(g_classes->materialList, d);
    return status;
}

RlShaderEntityData *NewShaderRecord(LtShaderDesc description, LtImage image)
{
    // On success the record owns the description and the image. Without a block nothing is touched
    // and both remain with the caller.
    void *block = g_classes ? LiFreeListAllocate(g_classes->shaderList) : nullptr;
    if (!block)
        return nullptr;
    auto *d = new (block) RlShaderEntityData{};
    d->description = description;
    d->image = image;
    return d;
}

LtStatus FreeShaderRecord(RlShaderEntityData *d, LtNat32 destroyFlags)
{
    if (!d)
        return 0;
    LtStatus status = 0;
    if (d->description && RlShaderDescDestroy)
        status |= RlShaderDescDestroy(d->description, destroyFlags);
    // The bits of kBadArgument, the failure bit 0x2 among them, are taken out of the result, so
    // trouble with the prepared shader does not make freeing the record fail.
    if (d->prepared)
        status |= RlShaderDestroyWithData(d->prepared) & ~kBadArgument;
    DestroyImage(d->image);
    ReleaseElement(d->element);
    if (g_classes)
        LiFreeListDeallocate(g_classes->shaderList, d);
    return status;
}

// The private record of an entity of the class, none otherwise.
template <typename T>
T *RecordOf(LtEntity e, LtNat32 number)
{
    // The class number is compared before the cast, since the private data is untyped. The number
    // passed must be the one that goes with T, because nothing else ties the two together.
    void *data = nullptr;
    if (!e || RlEntityGetType(e, nullptr) != number || RlEntityGetData(e, &data) != 0)
        return nullptr;
    return static_cast<T *>(data);
}

// The entity a slot entity stands for (variable 6), when it is a shader
// or texture-space entity.
LtEntity Followed(LtEntity e)
{
    LtData d{};
    if (RlEntityGetVariable(e, 6, &d) != 0 || !d.value.ptr)
        return nullptr;
    auto target = static_cast<LtEntity>(d.value.ptr);
    // Other classes answer null here, so callers can ask the result for shader variables without
    // testing its type again.
    const LtNat32 type = RlEntityGetType(target, nullptr);
    return type == kRlShaderClass || type == kRlTextureSpaceClass ? target : nullptr;
}

// The shader a slot entity's description holds.
LtShader DescriptionShader(LtEntity followed)
{
    // A shader entity is asked through its description, which gives the unscaled shader it was
    // made with or edited to. A texture-space entity has no such record in this class, so its
    // variable 0x41 serves instead.
    if (auto *s = RecordOf<RlShaderEntityData>(followed, kRlShaderClass))
        return s->description && RlShaderDescGetShader ? RlShaderDescGetShader(s->description) : nullptr;
    LtData d{};
    return RlEntityGetVariable(followed, 0x41, &d) == 0 ? static_cast<LtShader>(d.value.ptr) : nullptr;
}

// Gives the slot an entity is held in, or -1. Empty slots are passed over, so a null child gives
// -1 and not the first empty slot.
int SlotOf(const RlMaterialEntityData *d, LtEntity child)
{
    for (int i = 0; i < kRlMaterialSlots; ++i)
        if (d->slot[i] && d->slot[i] == child)
            return i;
    return -1;
}

bool FilterHolds(_LtEntityMask *filter, LtNat32 flag)
{
    return RlEntityMaskHasFlags(filter, flag) != 0;
}

// A shader of the default material for a slot, none when it has none.
LtShader DefaultShader(int slot)
{
    return g_classes ? MaterialShader(g_classes->defaultMaterial, SlotClass(slot)) : nullptr;
}

// The default material's shader of a slot put into a kit material; for
// the texture space without a default, the material's own is cleared.
LtStatus PutDefault(LtMaterial material, int slot)
{
    // Without a default, slots 0 to 3 answer a failure and leave the material as it is.
    // DefaultMaterialCreate puts no texture space in, so for slot 4 the clearing branch is the
    // ordinary one.
    LtShader s = DefaultShader(slot);
    if (s)
        return LiMaterialSetShader ? LiMaterialSetShader(material, s) : 2;
    if (slot == 4)
        return LiMaterialSetTextureSpace ? LiMaterialSetTextureSpace(material, nullptr) : 2;
    return 0x20000022;
}

// Session values a slot update sets and puts back.
class SlotUpdateScope
{
public:
    // Remembers the session's access override and sets 0x3FF while the object lives; the
    // destructor puts the old value back on each way out of the update. Copying is deleted because
    // a copy's destructor would put it back a second time.
    SlotUpdateScope() : m_access(g_snState ? RlSessionAccessOverride() : 0)
    {
        if (g_snState)
            RlSessionAccessOverride() = 0x3FF;
    }
    ~SlotUpdateScope()
    {
        if (g_snState)
            RlSessionAccessOverride() = m_access;
    }
    SlotUpdateScope(const SlotUpdateScope &) = delete;
    SlotUpdateScope &operator=(const SlotUpdateScope &) = delete;

private:
    LtNat32 m_access;
};

LtEntity MakeSlotEntity(int slot, LtShader shader)
{
    if (slot == 4)
        return RlTextureSpaceEntityCreate(SlotName(slot), shader);
    return RlShaderEntityCreate(SlotName(slot), shader);
}

// Whether a slot entity follows another material's slot entity (a
// reference an inheriting slot took on, flagged as such).
bool Inherited(LtEntity e)
{
    LtData own{};
    // Both must hold: the variable can be read and bit 0x80000 is set in it. An entity that cannot
    // answer counts as one of the material's own.
    return RlEntityGetVariable(e, 0x8009 | 0x80000, &own) == 0 && (own.value.n32 & 0x80000);
}

// Turns a slot entity that follows another material's back into a
// stand-alone copy of what it followed.
LtStatus StandAlone(LtEntity e)
{
    // Assigning null gives up the link while the entity itself stays in its slot. Action 0x800C
    // with 0 then tells the entity that inheritance is off, the counterpart of the 1 that
    // InheritSlot sends.
    const LtStatus status = RlEntityAssign(e, nullptr, 0);
    if (!(status & 2)) {
        LtData arguments[2] = {Pointer(nullptr), Word(LtTypeNat32, 0)};
        RlEntityAction(e, 0x800C, arguments);
    }
    return status;
}

// Makes the slot follow the nearest ancestor material's slot entity
// through a reference; replace is the entity that takes it on, or none.
void InheritSlot(LtEntity entity, RlMaterialEntityData *d, int slot, LtEntity replace)
{
    // Variables 0x300004 to 0x300008 are a material's slot entities, so slot 2 asks the ancestor
    // for 0x300006. Without an ancestor, or with that slot empty there, nothing changes: an
    // existing entity stays and an empty slot stays empty.
    LtEntity ancestor = RlEntityFindAncestorOfType(entity, kRlMaterialClass);
    LtData got{};
    if (!ancestor || RlEntityGetVariable(ancestor, 0x300004 + static_cast<LtNat32>(slot), &got) != 0 ||
        !got.value.ptr)
        return;
    LtEntity reference =
        RlReferenceEntityCreate(SlotName(slot), nullptr, static_cast<LtEntity>(got.value.ptr));
    if (!reference)
        return;
    // An existing slot entity takes on the reference's content and so remains the same entity for
    // whoever holds it. With an empty slot the reference itself is bound, and MaterialSetEntity
    // stores it in the slot of its shader class.
    LtStatus status = replace ? RlEntityAssign(replace, reference, 0x30000)
                              : RlEntitySetEntity(reference, entity, nullptr, kBindFresh);
    // After an assignment the temporary reference has done its work, whether the assignment
    // succeeded or not. A bound reference belongs to the material and is destroyed below only when
    // the binding failed.
    if (replace)
        RlEntityDestroy(reference, 0x40000001);
    if (status & 2) {
        if (!replace)
            RlEntityDestroy(reference, 0x40000001);
        return;
    }
    d->flags |= Inherit(slot);
    if (replace) {
        LtData arguments[2] = {Pointer(nullptr), Word(LtTypeNat32, 1)};
        RlEntityAction(replace, 0x800C, arguments);
    }
}

// Folds the shaders of the slots that are not explicit into a copy of the
// kit material; none is made (and 0 returned) when every slot is explicit
// or empty. First marks explicit every derived slot that cannot be rebuilt.
LtStatus FoldSlots(RlMaterialEntityData *d, LtMaterial *folded)
{
    *folded = nullptr;
    // The marks stay in the record after the call. MaterialCopy and both writers read the flags
    // afterwards, so a slot that cannot be derived again is carried as an entity and not reduced
    // to its shader.
    for (int i = 0; i < kRlMaterialSlots; ++i)
        if (d->slot[i] && !(d->flags & Explicit(i)) && !RlMaterialSlotIsRegenerable(d->slot[i], nullptr))
            d->flags |= Explicit(i);
    for (int i = 0; i < kRlMaterialSlots; ++i) {
        if (!d->slot[i] || (d->flags & Explicit(i)))
            continue;
        LtEntity followed = Followed(d->slot[i]);
        LtShader shader = followed ? DescriptionShader(followed) : nullptr;
        LtShader copy = shader && LiShaderCopy ? LiShaderCopy(shader) : nullptr;
        // A slot that follows nothing usable, or whose shader cannot be copied, keeps what the kit
        // material already has for that class.
        if (!copy)
            continue;
        // The material is copied when the first shader to fold turns up. The entity's own
        // material, which may hold scaled shaders from the last update, is left as it is, and the
        // caller destroys the copy or takes it over.
        if (!*folded && !(*folded = LiMaterialCopy ? LiMaterialCopy(d->material) : nullptr)) {
            LiShaderDestroy(copy);
            return kNoMemory;
        }
        // Our copy is given back right after it is set. The same pairing is used wherever this
        // class puts a shader it holds into a kit material.
        LiMaterialSetShader(*folded, copy);
        LiShaderDestroy(copy);
    }
    return 0;
}

// The explicit bits a write stores: an explicit slot entity that can be
// rebuilt under its slot name is derived after all.
void RecheckExplicit(RlMaterialEntityData *d)
{
    for (int i = 0; i < kRlMaterialSlots; ++i) {
        if (!(d->flags & Explicit(i)))
            continue;
        RlSessionTrace(nullptr, "Save material (%s) shader: %d\n", kSlotLiterals[i], i);
        // Here the name has to match as well, since the slot would be made again under its
        // standard name. FoldSlots passes no name and so accepts a renamed entity.
        if (d->slot[i] && RlMaterialSlotIsRegenerable(d->slot[i], SlotName(i))) {
            RlSessionTrace(nullptr, "   ... but can regenerate!\n");
            // Clears the mark in the live record, not just for this write. The slot is then stored
            // as a plain shader, which is why the writers call this before FoldSlots.
            d->flags &= ~Explicit(i);
        }
    }
}

// Material callbacks.

LtStatus MaterialFree(LtEntity, void *data, LtNat32 flags)
{
    return FreeMaterialRecord(static_cast<RlMaterialEntityData *>(data), flags);
}

LtStatus MaterialCopy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    auto *src = static_cast<RlMaterialEntityData *>(data);
    *out = nullptr;
    LtMaterial folded = nullptr;
    // Has to come first: it may add explicit marks to the source, and both the flags and the
    // choice of slots to copy below depend on them.
    if (LtStatus status = FoldSlots(src, &folded); status & 2)
        return status;
    // A folded material is already a separate copy, so the new record takes it over; a second copy
    // is made only when nothing was folded.
    LtMaterial material = folded ? folded : (LiMaterialCopy ? LiMaterialCopy(src->material) : nullptr);
    if (!material)
        return kNoMemory;
    RlMaterialEntityData *d = NewMaterialRecord(material);
    if (!d) {
        LiMaterialDestroy(material);
        return kNoMemory;
    }
    // The updating and internal marks describe a call in progress on the source. Copied, they
    // would leave the new material ignoring slot updates.
    d->flags = src->flags & ~(kRlMatUpdating | kRlMatInternal);
    d->scale = src->scale;
    d->image = DuplicateImage(src->image);
    if (!(flags & 0x8))
        for (int i = 0; i < kRlMaterialSlots; ++i) {
            // Derived slots stay empty in the copy. RlMaterialSlotsUpdate makes them again from
            // the kit material, which has their shaders folded in.
            if (!src->slot[i] || !(src->flags & Explicit(i)))
                continue;
            // An inheriting slot is copied with flags 0, any other explicit one with 4. With bit
            // 0x20 the inheriting slot is left empty; its inherit mark is copied, so the next slot
            // update looks for an ancestor in the copy's own place.
            if (src->flags & Inherit(i))
                d->slot[i] = (flags & 0x20) ? nullptr : RlEntityCopy(src->slot[i], nullptr, 0);
            else
                d->slot[i] = RlEntityCopy(src->slot[i], nullptr, 4);
        }
    *out = d;
    return 0;
}

LtStatus MaterialMerge(LtEntity entity, void *data, LtEntity, void *otherData, _LtEntityMask *mask,
                       LtNat32 flags)
{
    auto *d = static_cast<RlMaterialEntityData *>(data);
    auto *o = static_cast<RlMaterialEntityData *>(otherData);
    // With both materials marked internal, MaterialSetEntity lets derived slot entities leave as
    // well, and puts no default shaders in where one was taken out.
    d->flags |= kRlMatInternal;
    o->flags |= kRlMatInternal;
    d->scale = o->scale;
    LtStatus status = 0;
    // Stops at the first child that fails to merge, with the slots before it already merged. The
    // marks are taken off again on both materials in either case.
    for (int i = 0; i < kRlMaterialSlots && !(status & 2); ++i)
        if (o->slot[i])
            status = RlEntityMergeChild(entity, o->slot[i], mask, flags);
    d->flags &= ~kRlMatInternal;
    o->flags &= ~kRlMatInternal;
    return status;
}

// Answers 0 for yes or done and 1 for a refusal. Mode bit 0x1 only asks; 0x10000 means the child
// leaves and 0x20000 that it comes in. Asking and doing are separate calls, so the doing branches
// check again what they rely on.
int MaterialSetEntity(LtEntity, void *data, LtEntity child, LtEntity, LtNat32 mode)
{
    auto *d = static_cast<RlMaterialEntityData *>(data);
    const int slot = SlotOf(d, child);
    if (mode & 0x1) {
        if (mode & 0x10000) {
            if (slot < 0)
                return 1;
            // A derived entity may not be taken out by itself, since the next slot update would
            // make it again. Explicit ones may leave, and so may any during the class's own
            // operations.
            return (d->flags & kRlMatInternal) || (d->flags & Explicit(slot)) ? 0 : 1;
        }
        if (mode & 0x20000) {
            // The question is answered from the type alone. The shader class, which picks the
            // slot, is looked at when the child is really bound, so a yes here can still end in a
            // refusal.
            const LtNat32 type = RlEntityGetType(child, nullptr);
            return type == kRlShaderClass || type == kRlTextureSpaceClass ? 0 : 1;
        }
        return 1;
    }
    if (mode & 0x10000) {
        if (slot < 0)
            return 1;
        d->slot[slot] = nullptr;
        d->flags &= ~Explicit(slot);
        const bool internal = d->flags & kRlMatInternal;
        // An inherited shader does not belong to this material. When the entity leaves, the
        // default takes its place in the kit material, unless the class is itself moving entities
        // about.
        if (d->flags & Inherit(slot)) {
            if (!internal)
                PutDefault(d->material, slot);
            d->flags &= ~Inherit(slot);
        }
        if (slot == 4 && !internal && LiMaterialSetTextureSpace)
            LiMaterialSetTextureSpace(d->material, nullptr);
        return 0;
    }
    if (mode & 0x20000) {
        // The low 16 bits of the class give the slot: class 0x50003 gives 3 and so slot 2. An
        // entity without a shader class answers 0 and is refused, like anything above 5.
        const LtNat32 n = RlEntityGetShaderClass(child) & 0xFFFF;
        if (n < 1 || n > 5)
            return 1;
        const int target = static_cast<int>(n) - 1;
        // The new child replaces the one in its slot. The old entity is marked explicit and
        // internal for the moment, so that the question whether it may leave is answered with yes
        // even when it was derived.
        if (LtEntity old = d->slot[target]) {
            d->flags |= kRlMatInternal;
            const LtNat32 hadExplicit = d->flags & Explicit(target);
            d->flags |= Explicit(target);
            LtStatus status = RlEntityDestroy(old, 0x80000000);
            // Leaving clears the slot's explicit mark, so the mark is restored from the value
            // saved before. If the destruction failed, the old entity keeps its slot and the new
            // one is refused.
            d->flags = (d->flags & ~(kRlMatInternal | Explicit(target))) | hadExplicit;
            if (status & 2)
                return 1;
            d->slot[target] = nullptr;
        }
        d->slot[target] = child;
        // A child bound from outside makes the slot explicit. One bound by RlMaterialSlotsUpdate
        // comes in with the updating mark set and stays derived, which lets it be dropped and made
        // again.
        if (!(d->flags & kRlMatUpdating))
            d->flags |= Explicit(target);
        return 0;
    }
    return 1;
}

int MaterialChildren(LtEntity entity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *d = static_cast<RlMaterialEntityData *>(data);
    auto *mask = static_cast<_LtEntityMask *>(filter);
    *out = nullptr;
    // Listing normally creates or relinks the slot entities the filter asks for first. With
    // 0x2000000 the caller gets just those that exist, without changing the material. The update's
    // status is not used, so existing entities are listed even when it was refused.
    if (!(flags & 0x2000000))
        RlMaterialSlotsUpdate(entity, d, mask);
    int count = 0;
    // Offered from the texture space down to the colour slot; each goes to
    // the head of the list.
    for (int i = kRlMaterialSlots - 1; i >= 0; --i)
        if (d->slot[i] && FilterHolds(mask, g_classes ? g_classes->maskFlags[i] : 0))
            RlEntityChildListAdd(out, d->slot[i], mask, flags, &count);
    return count;
}

// Traces the type given and the one expected, with a missing value shown as type 0, and gives the
// status both set-variable callbacks return.
LtStatus BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   static_cast<unsigned>(value ? value->type : 0), static_cast<unsigned>(expected),
                   static_cast<unsigned>(code));
    return kBadArgument;
}

LtStatus MaterialSetVariable(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    auto *d = static_cast<RlMaterialEntityData *>(data);
    // Takes the control bits 16 to 19 out, so 0x318002, the ask form, is recognised as 0x308002.
    const LtNat32 id = code & ~LtNat32(0xF0000);
    LtNat32 expected = 0;
    if (id == 0x8040)
        expected = LtTypeGenericPtr;
    else if (id == 0x308002)
        expected = LtTypeDouble;
    else
        return 2;
    // Answered before the value is looked at, so a caller that only asks may pass none.
    if (code & kAskOnly)
        return 0;
    if (!value || value->type != expected)
        return BadType(value, expected, code);
    if (id == 0x8040) {
        // The record takes the image over and destroys the one it had. Setting the image it
        // already holds must not destroy it, hence the comparison.
        if (d->image != value->value.ptr)
            DestroyImage(d->image);
        d->image = static_cast<LtImage>(value->value.ptr);
        return 0;
    }
    // The mark makes the next update compare scaled arguments even if no slot entity changed. A
    // difference within the tolerance is still stored, but causes no comparison.
    if (Differs(d->scale, value->value.d))
        d->flags |= kRlMatScaleChanged;
    d->scale = value->value.d;
    return 0;
}

LtStatus MaterialGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    // Pointers are answered as the record holds them, not duplicated. Slot entities are also
    // answered as they stand, so a slot that has not been updated yet gives a null pointer with
    // status 0.
    auto *d = static_cast<RlMaterialEntityData *>(data);
    const LtNat32 id = code & ~LtNat32(0xF0000);
    LtData answer{};
    if (id == 0x42 || id == 0x300001)
        answer = Pointer(d->material);
    else if (id == 0x8040)
        answer = Pointer(d->image);
    else if (id >= 0x300004 && id <= 0x300008)
        answer = Pointer(d->slot[id - 0x300004]);
    else if (id == 0x308002) {
        answer.type = LtTypeDouble;
        answer.value.d = d->scale;
    } else if (id == 0x308003)
        answer = Word(LtTypeBitfield, ((d->flags & kRlMatWrapped) ? 0x10000u : 0u) |
                                          ((d->flags & kRlMatScaling) ? 0x20000u : 0u));
    else
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!out)
        return kBadArgument;
    *out = answer;
    return 0;
}

// Prepares slot i into a shader for the kit material (see the class's
// header for the scaling rule).
LtStatus SlotPrepare(RlMaterialEntityData *d, int i, double x, LtShader *shader, bool *copied, LtNat32 *bits)
{
    *shader = nullptr;
    *copied = false;
    *bits = 0;
    // Each slot keeps what the last update saw: the entity watched, its shader index, description
    // stamp and scaled value. Comparing with these yields the change bits.
    RlMaterialSlotTracker &t = d->tracker[i];
    // Another entity in the slot starts the watch afresh. With the old stamp kept, the new entity
    // could look unchanged.
    if (t.watch.entity != d->slot[i]) {
        t.watch.entity = d->slot[i];
        t.watch.lastStamp = 0;
    }
    int changed = 0;
    RlEntityCheckChanged(&t.watch, &changed);
    LtData prepared{};
    if (LtStatus status = RlEntityGetVariable(d->slot[i], 0x41, &prepared); status & 2)
        return status;
    LtShader out = static_cast<LtShader>(prepared.value.ptr);
    // Not a failure: the null shader tells MaterialUpdate to use the default material's shader for
    // slots 0 to 3. A shader of the wrong class, below, is passed over the same way.
    if (!out)
        return 0;
    LtEntity followed = Followed(d->slot[i]);
    if (!followed)
        return kBadArgument;
    LtData classVar{};
    if (RlEntityGetVariable(followed, 0x47, &classVar) & 2)
        return kBadArgument;
    if (classVar.value.n32 != SlotClass(i))
        return 0;
    LtData indexVar{};
    RlEntityGetVariable(followed, 0x8045, &indexVar);
    const LtNat32 n = indexVar.value.n32 & 0xFFFF;
    LtData entryFlags{};
    // An index that cannot be looked up has no entry flags, so its shader is used as it is,
    // unscaled.
    if (!RlShaderIndexQuery || (RlShaderIndexQuery(n, 0x170023, &entryFlags) & 2))
        entryFlags.value.n32 = 0;
    // Entry flag 0x40 makes the slot explicit whatever bound it, so its entity is kept when the
    // material is copied or written.
    if (entryFlags.value.n32 & 0x40)
        d->flags |= Explicit(i);
    *shader = out;
    // The scale argument: 0 none, 1 one, 2 several.
    int scaleArguments = 0;
    LtNat32 scaleIndex = 0;
    double scaled = 0;
    LtNat32 c = 0, f = 0, count = 0;
    const uint16_t *arguments = nullptr;
    // Entry flag 0x8 says that the shader has scale arguments; without it the argument list is not
    // read at all.
    if ((entryFlags.value.n32 & 0x8) && RlShaderEnquireByIndex &&
        !(RlShaderEnquireByIndex(n, &c, &f, &count, &arguments) & 2))
        for (LtNat32 a = 0; a < count && arguments; ++a) {
            LtData af{};
            if (!RlShaderQueryArgByIndex ||
                (RlShaderQueryArgByIndex(out, arguments[a], 0x17000A, 0, &af) & 2) || !(af.value.n32 & 0x8))
                continue;
            // Counts up to "several" and stops there: the first argument takes it from 0 to 1 and
            // is remembered, the second to 2, and a third goes to 3 for a moment and is set back
            // to 2.
            if (scaleArguments++ == 0)
                scaleIndex = arguments[a];
            else
                scaleArguments = 2;
            // An argument with flag 0x40 counts as a scale argument, but its value is left alone.
            if (af.value.n32 & 0x40)
                continue;
            // Set even when no scale applies, so variable 0x308003 can tell that the material has
            // something to scale. An x of 0 is how MaterialUpdate says that the scale is as good
            // as 1 or not usable.
            d->flags |= kRlMatScaling;
            if (x <= 0)
                continue;
            // The prepared shader belongs to the slot entity and is used again next time. Scaling
            // it in place would add up: 2 at scale 3 would give 6, then 18. One copy serves every
            // argument, and the caller destroys it.
            if (!*copied) {
                LtShader copy = LiShaderCopy ? LiShaderCopy(out) : nullptr;
                if (!copy)
                    return kNoMemory;
                *shader = copy;
                *copied = true;
            }
            LtData v{};
            if (RlShaderQueryArgByIndex(*shader, arguments[a], 0x170002, 0, &v) & 2)
                continue;
            // Integer arguments are read as signed integers, others as reals, but the product is
            // set as a real either way: an integer 3 at scale 2.5 becomes 7.5.
            const double product = (v.type == LtTypeInt32 ? double(int32_t(v.value.n32)) : v.value.d) * x;
            LtData set{};
            set.type = LtTypeFloat;
            set.value.d = product;
            if (RlShaderSetArgByIndex)
                RlShaderSetArgByIndex(*shader, arguments[a], 0, &set);
            if (arguments[a] == scaleIndex)
                scaled = product;
        }
    // Without a change of the entity or the scale no bits are raised, and the tracked values stay
    // as the last comparison left them.
    if (changed || (d->flags & kRlMatScaleChanged)) {
        if (n != t.index) {
            *bits |= 1u << i;
            t.index = static_cast<uint16_t>(n);
        }
        auto *s = RecordOf<RlShaderEntityData>(followed, kRlShaderClass);
        // Texture spaces have no description record here, so their stamp is 0 and the stamp bit
        // tells of changes in shader entities.
        const LtNat32 stamp =
            s && s->description && RlShaderDescGetStamp ? RlShaderDescGetStamp(s->description) : 0;
        if (stamp != t.stamp) {
            *bits |= 1u << (i + 5);
            t.stamp = stamp;
        }
        // One tracked value can follow just one argument. With several, the slot is reported as
        // changed on each comparison; with none, the value is reset so that a later scale argument
        // is compared with 0.
        if (scaleArguments != 1) {
            t.value = 0.0;
            if (scaleArguments == 2)
                *bits |= 1u << i;
        } else {
            double value = scaled;
            LtData v{};
            // Nothing was scaled, so the argument's plain value is read instead. Going from scale
            // 1 to 2 with an argument of 5 then compares 5 with 10 and raises the bit.
            if (value == 0 && RlShaderQueryArgByIndex &&
                !(RlShaderQueryArgByIndex(*shader, scaleIndex, 0x170002, 0, &v) & 2))
                value = v.value.d;
            if (Differs(t.value, value)) {
                t.value = value;
                *bits |= 1u << (i + 10);
            }
        }
    }
    return 0;
}

bool Wrapped(LtShader shader)
{
    LtNat32 flags = 0;
    if (!LiShaderGetFlags || LiShaderGetFlags(shader, 0, &flags) != 0)
        return false;
    // Flag value 1 settles it. For 3 the name decides, and comparing 7 characters accepts any name
    // that starts with "wrapped"; other flag values are not wrapped.
    if (flags == 1)
        return true;
    const char *name = flags == 3 ? RlSessionShaderGetName(shader, nullptr) : nullptr;
    return name && std::strncmp(name, "wrapped", 7) == 0;
}

LtStatus MaterialUpdate(LtEntity entity, void *data, LtNat32, LtNat32 *result)
{
    auto *d = static_cast<RlMaterialEntityData *>(data);
    LtNat32 ignored = 0;
    LtNat32 &r = result ? *result : ignored;
    // x is the scale to apply, or 0 for none. The limit is (|scale| + 2) * 1e-5, so 1.00002 lies
    // within about 3e-5 and gives 0, while 1.0001 is applied. Zero and negative scales give 0 too.
    const double x =
        d->scale > 0 && std::fabs(d->scale - 1) >= (std::fabs(d->scale) + 2) * kScaleIsOne ? d->scale : 0;
    // The result stays 1 when the update fails before its slots are ready. It becomes 4 once they
    // are, and drops to 2 if one of slots 0 to 3 is empty; an empty texture space does not count.
    r = 1;
    // Both marks are worked out anew from the shaders met below, so a shader that is gone does not
    // leave its mark behind.
    d->flags &= ~(kRlMatScaling | kRlMatWrapped);
    if (g_classes)
        ChangeBits() &= ~LtNat32(0x7FFF);
    if (LtStatus status = RlMaterialSlotsUpdate(entity, d, kRlEveryClass); status & 2)
        return status;
    r = 4;
    for (int i = 0; i < kRlMaterialSlots; ++i) {
        if (!d->slot[i]) {
            if (i < 4)
                r = 2;
            continue;
        }
        // Remembers whether an earlier slot scaled or was wrapped. The texture space comes last in
        // the order, and the branch below needs to know what the others found.
        const LtNat32 before = d->flags & (kRlMatScaling | kRlMatWrapped);
        LtShader shader = nullptr;
        bool copied = false;
        LtNat32 bits = 0;
        if (LtStatus status = SlotPrepare(d, i, x, &shader, &copied, &bits); status & 2)
            return status;
        if (i < 4) {
            if (!shader)
                shader = DefaultShader(i);
            else if (!(d->flags & kRlMatWrapped) && Wrapped(shader))
                d->flags |= kRlMatWrapped;
        } else if (!before) {
            // Scale arguments in the texture space alone do not make the material a scaling one.
            // The mark stays when an earlier slot scales or is wrapped.
            d->flags &= ~kRlMatScaling;
        }
        // A texture-space slot that yields no shader leaves the kit material's texture space as it
        // was, since there is no default to fall back on here.
        if (shader && LiMaterialSetShader)
            LiMaterialSetShader(d->material, shader);
        // The scaled copy was made for this slot alone and is given back once the material has it.
        // The slot entity's own prepared shader and a default shader must not be destroyed here.
        if (copied)
            LiShaderDestroy(shader);
        if (g_classes)
            ChangeBits() |= bits;
    }
    // Cleared after the last slot has been compared. A failure on the way returns earlier and
    // keeps the mark, so the next update compares the scale again.
    d->flags &= ~kRlMatScaleChanged;
    // The renderer hears once, with the bits of all slots together, and only after every shader is
    // in the material.
    if (g_classes && (ChangeBits() & 0x7FFF))
        RlMaterialEntityNotifyRenderer(d->material, ChangeBits());
    return 0;
}

LtStatus MaterialAction(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    auto *d = static_cast<RlMaterialEntityData *>(data);
    // Drops the control bits and keeps the action number: 0x8001 renders the preview image, 0x800C
    // turns slot inheritance on or off, and 0x800F is handed to the slot entities.
    const LtNat32 number = code & 0x8FFF;
    if (number == 0x8001) {
        if (code & kReadOnly)
            return 2;
        if (code & kAskOnly)
            return 0;
        // An option of the session picks one of two ways to render the preview; both put it into
        // the record's image.
        if (g_snState && (g_snState->optionFlags & 0x1))
            return RlMaterialEntityIconRender(entity, &d->image);
        return RlThumbnailRender(entity, 1, &d->image);
    }
    if (number == 0x800C) {
        if (code & kReadOnly)
            return 2;
        if (code & kAskOnly)
            return 0;
        if (!arguments)
            return kBadArgument;
        // Argument 0 may name one slot entity and argument 1 holds the bits: 0x1 for on, and
        // 0x10000 shifted by the slot number to choose slots. A named entity replaces the chosen
        // slots with its own, so slot 2 becomes 0x40000.
        auto given = static_cast<LtEntity>(arguments[0].value.ptr);
        LtNat32 bits = arguments[1].value.n32;
        if (given) {
            const int slot = SlotOf(d, given);
            if (slot < 0)
                return kBadArgument;
            bits = (bits & ~LtNat32(0x1F0000)) | (0x10000u << slot);
        }
        LtStatus status = 0;
        for (int i = 0; i < kRlMaterialSlots; ++i) {
            if (!(bits & (0x10000u << i)))
                continue;
            if (bits & 0x1) {
                if (d->flags & Inherit(i))
                    continue;
                // Turning inheritance on marks the slot and puts the default shader in for the
                // time being. The ancestor is looked up later, by RlMaterialSlotsUpdate, so this
                // works on a material that has no parent yet.
                status |= PutDefault(d->material, i);
                d->flags |= Inherit(i);
            } else if (d->flags & Inherit(i)) {
                // A slot that found no material to follow kept its own
                // entity, which has nothing to give back.
                if (d->slot[i] && Inherited(d->slot[i]))
                    status |= StandAlone(d->slot[i]);
                d->flags &= ~Inherit(i);
            }
        }
        return status;
    }
    if (number == 0x800F) {
        if (code & kAskOnly)
            return 0;
        // One slot entity that carries the action out is enough for success; empty slots and
        // refusals are passed over. The texture space is not asked.
        bool any = false;
        for (int i = 0; i < 4; ++i)
            if (d->slot[i] && RlEntityAction(d->slot[i], 0x800F, arguments) == 0)
                any = true;
        return any ? 0 : kBadArgument;
    }
    return 2;
}

LtNat32 StreamVersion(RlObjectStream *stream)
{
    return LiDataObjectGetVersion(stream, 0x170002);
}

LtNat32 WriteVersion()
{
    // An archive version of 0 means that none was chosen, and the newest layout, 23, is written.
    const LtNat32 v = RlEntityArchiveVersion();
    return v ? v : kNewestVersion;
}

// Writes with the object module's control 0x700008 set to 1 and put back
// afterwards when it could be read and set.
template <typename F>
LtStatus WithSharedShaders(F write)
{
    LtData before{}, on = Word(LtTypeBoolean, 1);
    // Counted as saved only when the old value was read and the new one set. The write runs in
    // either case, and the control is put back only if it was really changed.
    const bool saved = LiControlGet(0x700008, &before) == 0 && LiControlSet(0x700008, &on) == 0;
    LtStatus status = write();
    if (saved)
        LiControlSet(0x700008, &before);
    return status;
}

LtStatus MaterialWrite(LtEntity, void *data, void *stream)
{
    auto *d = static_cast<RlMaterialEntityData *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    const LtNat32 v = WriteVersion();
    if (v < 1)
        return kBadArgument;
    // The order matters: first the marks that are no longer needed are taken off, then the slots
    // left as derived are folded into the material that is written.
    RecheckExplicit(d);
    LtMaterial folded = nullptr;
    LtStatus status = FoldSlots(d, &folded);
    LtMaterial material = folded ? folded : d->material;
    // Up to version 12 the kit material is stored whole. From 14 each slot is stored for itself,
    // as an entity or as a shader, in slot order.
    if (v <= 12)
        status |= WithSharedShaders([&] { return LiDataObjectWrite(kMaterialObject, &material, s); });
    status |= LiDataObjectWrite(kImageObject, &d->image, s);
    // The flags have to precede the slots, since the reader learns from them what follows for each
    // slot.
    if (v >= 3)
        status |= LiDataObjectWrite(kWordObject, &d->flags, s);
    if (v >= 4)
        status |= LiDataObjectWrite(kRealObject, &d->scale, s);
    if (v >= 14) {
        for (int i = 0; i < kRlMaterialSlots; ++i) {
            // An inheriting slot stores nothing but its flag. The reader tests the same bit and so
            // does not look for data that is not there.
            if (d->flags & Inherit(i))
                continue;
            if (d->flags & Explicit(i)) {
                status |= RlEntityRefWrite(d->slot[i], s);
            } else {
                LtShader shader = MaterialShader(material, SlotClass(i));
                status |= WithSharedShaders([&] { return RlShaderWriteDataObject(shader, s); });
            }
        }
    } else if (v >= 3) {
        for (int i = 0; i < 4; ++i)
            if ((d->flags & Explicit(i)) && !(d->flags & Inherit(i)))
                status |= RlEntityRefWrite(d->slot[i], s);
        // Versions 7 to 9 hold a texture-space entity even for a derived slot, so one is written
        // there in any case unless the slot inherits. From 10 it is written only when explicit.
        // MaterialRead makes the same distinction.
        if (v >= 7 && !(d->flags & Inherit(4)) && ((d->flags & Explicit(4)) || v <= 9))
            status |= RlEntityRefWrite(d->slot[4], s);
    }
    if (folded)
        LiMaterialDestroy(folded);
    return status;
}

LtStatus MaterialRead(LtEntity, void *stream, void **out)
{
    auto *s = static_cast<RlObjectStream *>(stream);
    *out = nullptr;
    const LtNat32 v = StreamVersion(s);
    LtMaterial material = nullptr;
    // Older streams begin with the whole material. Newer ones do not, so an empty material is made
    // and filled from the slot shaders further down.
    if (v < 13) {
        LtStatus status = LiDataObjectRead(kMaterialObject, &material, s);
        // A material read part of the way is destroyed here. The failure bit is added because the
        // status alone may look fine when no material came out.
        if ((status & 2) || !material) {
            if (material)
                LiMaterialDestroy(material);
            return (status | 2) | kSkipped;
        }
    } else if (!(material = LiMaterialCreate ? LiMaterialCreate() : nullptr)) {
        return kNoMemory;
    }
    RlMaterialEntityData *d = NewMaterialRecord(material);
    if (!d) {
        LiMaterialDestroy(material);
        return kNoMemory;
    }
    // From here on the record owns the material and whatever is read into it, so each failure
    // frees everything through the record.
    auto fail = [&](LtStatus status) {
        FreeMaterialRecord(d, 0x40000001);
        return status;
    };
    LtStatus status = LiDataObjectRead(kImageObject, &d->image, s);
    if (status & 2)
        return fail(status);
    // The first two versions end after the image: no flags, the scale left at 1 and no slot
    // entities.
    if (v <= 2) {
        *out = d;
        return status;
    }
    status |= LiDataObjectRead(kWordObject, &d->flags, s);
    if (!(status & 2) && v > 3)
        status |= LiDataObjectRead(kRealObject, &d->scale, s);
    if (status & 2)
        return fail(status);
    // MaterialWrite stores the flag word as it stands. These two marks belong to a call in
    // progress, and left set they would stop the slots from ever being updated.
    d->flags &= ~(kRlMatUpdating | kRlMatInternal);
    for (int i = 0; i < kRlMaterialSlots; ++i) {
        if (d->flags & Inherit(i))
            continue;
        // Streams up to version 6 have no texture space at all, and it is the last slot, so the
        // loop can end.
        if (i == 4 && v <= 6)
            break;
        LtStatus slotStatus = 0;
        // In these versions the entity is there whatever the flag says, and the explicit mark
        // follows from whether one was read.
        if (i == 4 && v >= 7 && v <= 9) {
            slotStatus = RlEntityRefRead(&d->slot[4], s);
            if (d->slot[4])
                d->flags |= Explicit(4);
        } else if (d->flags & Explicit(i)) {
            slotStatus = RlEntityRefRead(&d->slot[i], s);
        } else if (v > 12) {
            LtShader shader = nullptr;
            slotStatus = RlShaderReadDataObject(&shader, s);
            // The shader goes into the kit material and the slot stays empty;
            // RlMaterialSlotsUpdate makes the slot entity from it when it is wanted.
            if (shader) {
                LiMaterialSetShader(d->material, shader);
                LiShaderDestroy(shader);
            }
        }
        if (slotStatus & 2)
            return fail(slotStatus | kSkipped);
        status |= slotStatus;
    }
    *out = d;
    return status;
}

LtStatus MaterialDebug(void *data, LtNat32 flags)
{
    auto *d = static_cast<RlMaterialEntityData *>(data);
    RlSessionTrace(nullptr, "Flags: 0x%08x\n", static_cast<unsigned>(d->flags));
    RlSessionTrace(nullptr, "Scale: %g\n", d->scale);
    // 0x1000000 is taken off before the flags go to the slot entities, so it does not reach
    // further down, while 0x2000000 is passed on as it is. Without either the slots get 1.
    const LtNat32 slotFlags = (flags & 0x1000000)   ? flags & ~LtNat32(0x1000000)
                              : (flags & 0x2000000) ? flags
                                                    : 1;
    for (LtEntity e : d->slot)
        if (e)
            RlEntityDebug(e, slotFlags);
    return 0;
}

// Archive form of the material.

LtStatus MaterialTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *d = n && n->body ? static_cast<RlMaterialEntityData *>(n->body->privateData) : nullptr;
    if (!d)
        return kBadArgument;
    RecheckExplicit(d);
    LtMaterial folded = nullptr;
    LtStatus status = FoldSlots(d, &folded);
    LtMaterial material = folded ? folded : d->material;
    // The archive form leaves the two in-progress marks out when writing; the stream form takes
    // them off when reading.
    LtData flags = Word(LtTypeBitfield, d->flags & ~LtNat32(kRlMatUpdating | kRlMatInternal));
    LtData scale{};
    scale.type = LtTypeFloat;
    scale.value.d = d->scale;
    // The attributes have to be complete before the element begins, as they are passed along with
    // its start.
    status |= RlArchiveAttributeSet(attributes, 2, &flags, 0);
    status |= RlArchiveAttributeSet(attributes, 1, &scale, 0);
    status |= RlArchiveWriterBeginElement(writer, kRlMaterialTag, attributes);
    if (d->image)
        status |= RlArchiveWriteByTagCode(kImageTagWord, writer, 0, 0, d->image);
    for (int i = 0; i < kRlMaterialSlots; ++i) {
        if (d->flags & Inherit(i))
            continue;
        // Explicit entities are written in slot order and without a slot number. MaterialTagEnd
        // hands them out in the same order, so the order is part of the format.
        if (d->flags & Explicit(i)) {
            status |= RlArchiveTagFind(kEntityTag) ? RlEntityElementWrite(d->slot[i], writer) : 2;
            continue;
        }
        LtShader shader = MaterialShader(material, SlotClass(i));
        LtNat32 c = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        // A shader named "none", or one that cannot be asked for its name, is left out, and
        // nothing is put into that slot on reading.
        if (!shader || !LiShaderEnquire || LiShaderEnquire(shader, &c, &name, &count, &names) != 0 || !name ||
            std::strcmp(name, "none") == 0)
            continue;
        status |=
            RlArchiveTagFind(kShaderTag) ? RlArchiveWriteByTagCode(kShaderTag, writer, 0, 0, shader) : 2;
    }
    status |= RlArchiveWriterEndElement(writer, kRlMaterialTag);
    if (folded)
        LiMaterialDestroy(folded);
    return status;
}

LtStatus MaterialTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    // A fresh record starts with no flags and scale 1, which is what remains when an attribute is
    // missing from the element.
    LtMaterial material = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    RlMaterialEntityData *d = material ? NewMaterialRecord(material) : nullptr;
    if (!d) {
        if (material)
            LiMaterialDestroy(material);
        return kNoMemory;
    }
    if (LtData *flags = RlArchiveElementGetAttribute(element, 2, 1))
        d->flags = flags->value.n32 & ~LtNat32(kRlMatUpdating | kRlMatInternal);
    if (LtData *scale = RlArchiveElementGetAttribute(element, 1, 1))
        d->scale = scale->value.d;
    int next = 0;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            // The low 24 bits hold the tag number. A code of -1 marks a record without a value and
            // is tested on the full code.
            const LtNat32 code = static_cast<LtNat32>(v->record.code) & 0xFFFFFF;
            if (v->record.code == -1 || !v->record.value)
                continue;
            // The first image is taken; a second one falls through the branches and stays with the
            // ring.
            if (code == kImageTag && !d->image) {
                d->image = RlArchiveImageTake(v->record);
                continue;
            } else if (code == kShaderTag) {
                auto shader = static_cast<LtShader>(v->record.value);
                LiMaterialSetShader(d->material, shader);
                LiShaderDestroy(shader);
            } else if (LtEntity e = RlEntityOfElementValue(code, v->record.value)) {
                // Entities go to the explicit slots in turn. With slots 1 and 3 explicit and none
                // inheriting, the first goes to 1, the second to 3, and a third is destroyed. The
                // flags must therefore have been read before.
                while (next < kRlMaterialSlots && !(d->flags & Explicit(next)))
                    ++next;
                // An entity beyond the last explicit slot has no place: it
                // is dropped, so that it does not outlive its material.
                if (next >= kRlMaterialSlots)
                    RlEntityDestroy(e, 0x40000001);
                else
                    d->slot[next++] = e;
            } else {
                continue;
            }
            // What was taken now has another owner. Emptying the record keeps the ring from giving
            // the value back a second time; values not taken are left in it.
            v->record = RlArchiveValue{};
        }
    // If the element does not accept the record, nobody else knows of it, so it is freed here with
    // everything it took.
    if (RlArchiveElementReturnValue(element, d) != 0) {
        FreeMaterialRecord(d, 0x40000001);
        return 2;
    }
    return 0;
}

void MaterialTagFree(RlArchiveValue *record)
{
    // For a record that was returned by an element but taken by nobody. Clearing the value keeps
    // it from being freed again.
    FreeMaterialRecord(static_cast<RlMaterialEntityData *>(record->value), 0x40000001);
    record->value = nullptr;
}

// Shader callbacks.

LtStatus ShaderFree(LtEntity, void *data, LtNat32 flags)
{
    return FreeShaderRecord(static_cast<RlShaderEntityData *>(data), flags);
}

LtStatus ShaderCopy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    auto *src = static_cast<RlShaderEntityData *>(data);
    *out = nullptr;
    LtShaderDesc copy = nullptr;
    if (!RlShaderDescCopy)
        return kBadArgument;
    if (LtStatus status = RlShaderDescCopy(src->description, flags, &copy); status & 2)
        return status;
    // The prepared shader is not carried over. The copy has none until its own first ShaderUpdate
    // makes one.
    RlShaderEntityData *d = NewShaderRecord(copy, DuplicateImage(src->image));
    if (!d) {
        RlShaderDescDestroy(copy, 0x40000001);
        return kNoMemory;
    }
    *out = d;
    return 0;
}

LtStatus ShaderMerge(LtEntity, void *, LtEntity, void *, void *, LtNat32)
{
    // Shader entities do not merge: any attempt is answered with the failure bit.
    return 2;
}

int ShaderSetEntity(LtEntity, void *data, LtEntity child, LtEntity, LtNat32 mode)
{
    auto *d = static_cast<RlShaderEntityData *>(data);
    // The description tells which of its arguments would take this child, in the low 16 bits; 0
    // means none. Only shader entities are considered, so others are refused without asking it.
    const LtNat32 match = RlEntityGetType(child, nullptr) == kRlShaderClass && RlShaderDescMatchEntity
                              ? RlShaderDescMatchEntity(d->description, child) & 0xFFFF
                              : 0;
    if (mode & 0x1) {
        if (mode & 0x10000)
            return 0;
        if (mode & 0x20000)
            return match ? 0 : 1;
        return 1;
    }
    // Argument number 0 with the child means that it leaves: the caller knows the entity but not
    // which argument holds it. Coming in uses the number matched above.
    if (mode & 0x10000)
        return RlShaderDescSetArgEntity && RlShaderDescSetArgEntity(d->description, 0, child) == 0 ? 0 : 1;
    if (mode & 0x20000)
        return match && RlShaderDescSetArgEntity(d->description, match, child) == 0 ? 0 : 1;
    return 1;
}

int ShaderChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *d = static_cast<RlShaderEntityData *>(data);
    *out = nullptr;
    return RlShaderDescGetArgEntities
               ? RlShaderDescGetArgEntities(d->description, static_cast<_LtEntityMask *>(filter), flags, out)
               : 0;
}

LtStatus ShaderSetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *d = static_cast<RlShaderEntityData *>(data);
    // The control bits are dropped as for materials. The index and the edit bits each go by two
    // codes, 0x8045 or 0x408002 and 0x8046 or 0x408004, with the same effect.
    const LtNat32 id = code & ~LtNat32(0xF0000);
    LtNat32 expected = 0;
    if (id == 0x8040)
        expected = LtTypeGenericPtr;
    else if (id == 0x8045 || id == 0x408002)
        expected = LtTypeNat32;
    else if (id == 0x8046 || id == 0x408004)
        expected = LtTypeBitfield;
    else
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!value || value->type != expected)
        return BadType(value, expected, code);
    if (id == 0x8040) {
        if (d->image != value->value.ptr)
            DestroyImage(d->image);
        d->image = static_cast<LtImage>(value->value.ptr);
        return 0;
    }
    // Both changes are passed to the description together with the entity. The prepared shader is
    // not touched here; ShaderUpdate brings it up to date.
    if (id == 0x8045 || id == 0x408002)
        return RlShaderDescSetIndex ? RlShaderDescSetIndex(entity, d->description, value->value.n32) : 2;
    return RlShaderDescEdit ? RlShaderDescEdit(entity, d->description, value->value.n32) : 2;
}

LtStatus ShaderGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *d = static_cast<RlShaderEntityData *>(data);
    const LtNat32 id = code & ~LtNat32(0xF0000);
    LtData answer{};
    // The prepared shader, which is null before the first successful ShaderUpdate. SlotPrepare
    // asks for it through this variable.
    if (id == 0x41 || id == 0x400001) {
        answer.type = 52;
        answer.value.ptr = d->prepared;
    } else if (id == 0x47 || id == 0x400003)
        answer = Word(LtTypeBitfield, RlShaderDescGetClass ? RlShaderDescGetClass(d->description) : 0);
    else if (id == 0x8040)
        answer = Pointer(d->image);
    else if (id == 0x8045 || id == 0x408002)
        answer = Word(LtTypeNat32, RlShaderDescGetIndex ? RlShaderDescGetIndex(d->description) & 0xFFFF : 0);
    else if (id == 0x8046 || id == 0x408004)
        answer = Word(LtTypeBitfield, RlShaderDescEditState ? RlShaderDescEditState(d->description) : 0);
    else
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!out)
        return kBadArgument;
    *out = answer;
    return 0;
}

// Callbacks are fetched as untyped pointers and cast to these two types. The signatures have to
// agree with what the renderer installs, as the compiler cannot check the casts.
typedef LtStatus (*ShaderInvalidateFunc)(LtShader shader, LtNat32 what);
typedef LtStatus (*MaterialInvalidateFunc)(LtMaterial material, LtNat32 bits);

// The "$Comp material" that shader previews are rendered through: plain
// colour, matte reflectance, no transparency or displacement (a copy of
// the default material when those cannot be had). Made on first use.
LtEntity CompositeMaterial()
{
    if (!g_classes)
        return nullptr;
    // The handle lives in a block of its own, created empty. If making the entity fails, the block
    // stays with null in it and the next preview tries again.
    if (!g_classes->composite) {
        g_classes->composite = static_cast<LtEntity *>(LiAllocate(sizeof(LtEntity)));
        if (!g_classes->composite)
            return nullptr;
        *g_classes->composite = nullptr;
    }
    LtEntity &composite = *g_classes->composite;
    if (composite)
        return composite;
    LtMaterial material = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    LtStatus status = material && LiMaterialSetShaderByPrototype ? 0 : 2;
    const std::pair<LtNat32, const char *> kShaders[4] = {{kRlShaderColour, "plain"},
                                                          {kRlShaderReflectance, "matte"},
                                                          {kRlShaderTransparency, "none"},
                                                          {kRlShaderDisplacement, "none"}};
    // Stops at the first prototype that cannot be set. The half-made material is then dropped, and
    // the null passed below makes RlMaterialEntityCreate build the entity from the default
    // material.
    for (const auto &[shaderClass, prototype] : kShaders)
        if (!(status & 2))
            status |= LiMaterialSetShaderByPrototype(material, shaderClass, prototype);
    if ((status & 2) && material) {
        LiMaterialDestroy(material);
        material = nullptr;
    }
    composite = RlMaterialEntityCreate("$Comp material", material);
    // The entity took a reference of its own, so the one from the creation is given back.
    if (material)
        LiMaterialDestroy(material);
    return composite;
}

bool RendererBound()
{
    // Callback 0x6F0001 being set is taken as the sign that a renderer is there to be told of
    // changes.
    return LiCallBackGet(0x6F0001) != nullptr;
}

LtStatus ShaderUpdate(LtEntity, void *data, LtNat32, LtNat32 *result)
{
    auto *d = static_cast<RlShaderEntityData *>(data);
    LtNat32 ignored = 0;
    LtNat32 &r = result ? *result : ignored;
    r = 1;
    if (!RlShaderDescPrepare)
        return 2;
    LtStatus status = RlShaderDescPrepare(d->description, &d->prepared, &r);
    // Only a successful preparation that reports 4 is passed on, and only with a renderer bound.
    // Other results leave the renderer's view of the shader as it is.
    if (!(status & 2) && r == 4 && RendererBound())
        if (auto invalidate = reinterpret_cast<ShaderInvalidateFunc>(LiCallBackGet(0x6F000E)))
            invalidate(d->prepared, 7);
    return status;
}

LtStatus ShaderAction(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    auto *d = static_cast<RlShaderEntityData *>(data);
    const LtNat32 number = code & 0x8FFF;
    if (number == 0x8001) {
        if (code & kReadOnly)
            return 2;
        if (code & kAskOnly)
            return 0;
        LtEntity composite = CompositeMaterial();
        if (!composite)
            return kNoMemory;
        const LtNat32 c = RlShaderDescGetClass ? RlShaderDescGetClass(d->description) : 0;
        // Only the four classes 0x50001 to 0x50004 can be previewed; a texture space has nothing
        // to show by itself.
        if (c < kFirstSlotClass || c > kFirstSlotClass + 3)
            return kBadArgument;
        // The shader takes its class's slot of the composite material,
        // whose preview is this shader's.
        LtEntity reference = RlReferenceEntityCreate("$Component ref", nullptr, entity);
        if (!reference)
            return kNoMemory;
        // The reference stands in for the shader entity, which can so stay where it is.
        // MaterialSetEntity destroys the slot entity that the composite held for this class and
        // puts the reference in.
        LtStatus status = RlEntitySetEntity(reference, composite, nullptr, 0x40030000);
        if (!(status & 2))
            status = RlMaterialEntityIconRender(composite, &d->image);
        // Destroyed whether or not the rendering worked, so that the shared composite material
        // does not go on pointing at this shader entity.
        RlEntityDestroy(reference, 0x40000001);
        return status;
    }
    // Every other action concerns the shader's arguments or state and is left to the description.
    return RlShaderDescAction ? RlShaderDescAction(entity, d->description, code, arguments) : 2;
}

LtStatus ShaderWrite(LtEntity, void *data, void *stream)
{
    auto *d = static_cast<RlShaderEntityData *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    const LtNat32 v = WriteVersion();
    if (v < 1)
        return kBadArgument;
    // The first two versions hold the bare shader, without a preview image. Later ones hold the
    // description and then the image, in the order in which ShaderRead takes them.
    if (v <= 2)
        return RlShaderWriteDataObject(
            RlShaderDescGetShader ? RlShaderDescGetShader(d->description) : nullptr, s);
    LtStatus status = RlShaderDescWrite ? RlShaderDescWrite(d->description, s) : 2;
    return status | LiDataObjectWrite(kImageObject, &d->image, s);
}

LtStatus ShaderRead(LtEntity entity, void *stream, void **out)
{
    auto *s = static_cast<RlObjectStream *>(stream);
    *out = nullptr;
    LtShaderDesc description = nullptr;
    if (!RlShaderDescRead)
        return 2;
    if (LtStatus status = RlShaderDescRead(entity, s, &description); status & 2)
        return status;
    LtImage image = nullptr;
    if (LiDataObjectRead(kImageObject, &image, s) & 2) {
        // A preview read part of the way is the reader's to give back.
        RlShaderDescDestroy(description, 0x40000001);
        DestroyImage(image);
        return kNoMemory;
    }
    // Takes both over. Until it succeeds they belong to this function, which is why each failure
    // above and below gives them back one by one.
    RlShaderEntityData *d = NewShaderRecord(description, image);
    if (!d) {
        RlShaderDescDestroy(description, 0x40000001);
        DestroyImage(image);
        return kNoMemory;
    }
    *out = d;
    return 0;
}

LtStatus ShaderDebug(void *data, LtNat32 flags)
{
    auto *d = static_cast<RlShaderEntityData *>(data);
    return RlShaderDescDebugPrint ? RlShaderDescDebugPrint(d->description, flags) : 0;
}

LtStatus ShaderTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *d = n && n->body ? static_cast<RlShaderEntityData *>(n->body->privateData) : nullptr;
    if (!d)
        return kBadArgument;
    LtStatus status = RlArchiveWriterBeginElement(writer, kRlShaderEntityTag, attributes);
    if (d->image)
        status |= RlArchiveWriteByTagCode(kImageTagWord, writer, 0, 0, d->image);
    status |= RlArchiveWriteByTagCode(kRlShaderDescTag, writer, 0, 0, d->description);
    return status | RlArchiveWriterEndElement(writer, kRlShaderEntityTag);
}

LtStatus ShaderTagEnd(LcElementFrame *element, LtStatus status)
{
    // An element that has already failed builds nothing; its values are left to the ring.
    if (status & 2)
        return status;
    LtImage image = nullptr;
    LtShaderDesc description = nullptr;
    bool seenDescription = false;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            const LtNat32 code = static_cast<LtNat32>(v->record.code) & 0xFFFFFF;
            if (v->record.code == -1)
                continue;
            if (code == kImageTag && !image && v->record.value) {
                image = RlArchiveImageTake(v->record);
            } else if (code == kRlShaderDescTag) {
                // Only the first description counts. A further one stays in the ring and is
                // reported through kSkipped, which does not fail the element.
                if (seenDescription) {
                    status |= kSkipped;
                    continue;
                }
                seenDescription = true;
                description = static_cast<LtShaderDesc>(v->record.value);
                // A description element that produced nothing is a failure, not a missing part.
                // The status keeps that bit, and the test below ends the element.
                if (!description)
                    status |= 2;
                v->record = RlArchiveValue{};
            }
        }
    // A shader entity cannot do without a description, while the image may be missing. An image
    // already taken has to be destroyed here, since the ring no longer holds it.
    if (!description) {
        DestroyImage(image);
        return status | 2;
    }
    RlShaderEntityData *d = NewShaderRecord(description, image);
    if (!d) {
        RlShaderDescDestroy(description, 0x40000001);
        DestroyImage(image);
        return kNoMemory;
    }
    if (RlArchiveElementReturnValue(element, d) != 0) {
        FreeShaderRecord(d, 0x40000001);
        return 2;
    }
    return status;
}

void ShaderTagFree(RlArchiveValue *record)
{
    FreeShaderRecord(static_cast<RlShaderEntityData *>(record->value), 0x40000001);
    record->value = nullptr;
}

LtStatus RegisterTags()
{
    // Finding the material's tag counts as both being registered, so a repeated call does nothing.
    if (RlArchiveTagFind(kRlMaterialTag))
        return 0;
    LcTagIntBase *material = RlArchiveUserTagRegister(
        kRlMaterialTag, "MaterialEntity", nullptr, MaterialTagEnd, MaterialTagWrite, MaterialTagFree, nullptr,
        RlKeptElementExchange<RlMaterialEntityData>, nullptr);
    LcTagIntBase *shader =
        RlArchiveUserTagRegister(kRlShaderEntityTag, "ShaderEntity", nullptr, ShaderTagEnd, ShaderTagWrite,
                                 ShaderTagFree, nullptr, RlKeptElementExchange<RlShaderEntityData>, nullptr);
    if (!material || !shader)
        return kNoMemory;
    // These numbers are the ones MaterialTagWrite sets and MaterialTagEnd asks for: 1 for the
    // scale, 2 for the flags.
    return RlArchiveUserTagAddArg(material, 1, "scale", LtTypeFloat) |
           RlArchiveUserTagAddArg(material, 2, "mat_flags", LtTypeBitfield);
}

// The default material: white "plain", "plastic" with the kit's factors,
// no transparency and no displacement. Built from what the shader
// database has; a missing prototype leaves that part empty.
LtMaterial DefaultMaterialCreate()
{
    LtMaterial m = LiMaterialCreate ? LiMaterialCreate() : nullptr;
    if (!m)
        return nullptr;
    // No status is checked along the way: each part that can be had is set, and a material is
    // returned even if it is partly empty. No texture space is set, which PutDefault relies on for
    // slot 4.
    if (LiMaterialSetShaderByPrototype)
        LiMaterialSetShaderByPrototype(m, SlotClass(0), "plain");
    const double white[3] = {1, 1, 1};
    if (LiMaterialSetColour)
        LiMaterialSetColour(m, white);
    if (LtShader plastic = LiShaderCreate ? LiShaderCreate(SlotClass(1), "plastic") : nullptr) {
        const struct
        {
            const char *name;
            double value;
        } factors[] = {
            {"ambient factor", 1.0}, {"diffuse factor", 0.75}, {"specular factor", 0.5}, {"roughness", 0.01}};
        for (const auto &f : factors) {
            LtData d{};
            d.type = LtTypeFloat;
            d.value.d = f.value;
            LiShaderSetArg(plastic, f.name, &d);
        }
        LtData colour{};
        colour.type = LtTypeColour;
        colour.value.v[0] = colour.value.v[1] = colour.value.v[2] = 1;
        LiShaderSetArg(plastic, "specular colour", &colour);
        LiMaterialSetShader(m, plastic);
        // The material has the shader now, and the creator's hold on it ends here.
        LiShaderDestroy(plastic);
    }
    if (LiMaterialSetShaderByPrototype) {
        LiMaterialSetShaderByPrototype(m, SlotClass(2), "none");
        LiMaterialSetShaderByPrototype(m, SlotClass(3), "none");
    }
    return m;
}

_LtEntityClass *MakeClass(const char *name, LtNat32 number, const LtNat32 *slots, int count,
                          const LtFunc *functions, LtNat32 tag, RlFreeList *list)
{
    _LtEntityClass *c = RlEntityClassCreate(name, number);
    if (!c)
        return nullptr;
    // slots and functions run in parallel, so both must have count entries in the same order.
    for (int i = 0; i < count; ++i)
        RlEntityClassSetCallBack(c, slots[i], functions[i]);
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(tag));
    LtData d = Pointer(list);
    // With this attribute the class takes the free list over, and destroying the class destroys
    // the list. Before this point the list is still the caller's.
    RlEntityClassSetAttribute(c, 32, &d);
    return c;
}

template <typename F>
LtFunc Fn(F f)
{
    // Drops the signature so that the callbacks fit one table. A function put at the wrong place
    // would compile and then be called with the wrong arguments.
    return reinterpret_cast<LtFunc>(f);
}

// The one instance that the session's module steps at the end use; g_classes points to it once it
// has been initialised.
RlMaterialClassData g_state{};

} // namespace

RlMaterialClassData *RlMaterialClasses()
{
    return g_classes;
}

LtStatus RlMaterialClassInitialise(RlMaterialClassData *data)
{
    // An existing free list means that the data is in use, so a second initialisation without a
    // termination is refused and does not leak the first.
    if (!data || data->materialList)
        return kBadArgument;
    *data = RlMaterialClassData{};
    // The callback numbers for the two tables below, position by position: the sixth function,
    // which sets a variable, goes to 7, and the update in eighth place to 9. A new callback needs
    // its entry in all three.
    static const LtNat32 kSlots[] = {0, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14};
    const LtFunc material[] = {Fn(MaterialFree),        Fn(MaterialCopy),     Fn(MaterialMerge),
                               Fn(MaterialSetEntity),   Fn(MaterialChildren), Fn(MaterialSetVariable),
                               Fn(MaterialGetVariable), Fn(MaterialUpdate),   Fn(MaterialAction),
                               Fn(MaterialWrite),       Fn(MaterialRead),     Fn(MaterialDebug)};
    const LtFunc shader[] = {Fn(ShaderFree),        Fn(ShaderCopy),     Fn(ShaderMerge),
                             Fn(ShaderSetEntity),   Fn(ShaderChildren), Fn(ShaderSetVariable),
                             Fn(ShaderGetVariable), Fn(ShaderUpdate),   Fn(ShaderAction),
                             Fn(ShaderWrite),       Fn(ShaderRead),     Fn(ShaderDebug)};
    data->materialList = LiFreeListCreate(0x170021, sizeof(RlMaterialEntityData));
    data->shaderList = LiFreeListCreate(0x17002A, sizeof(RlShaderEntityData));
    // Either list may have been made without the other. The one that exists is destroyed and the
    // data cleared, so initialising can be tried again.
    if (!data->materialList || !data->shaderList) {
        if (data->materialList)
            LiFreeListDestroy(data->materialList);
        if (data->shaderList)
            LiFreeListDestroy(data->shaderList);
        *data = RlMaterialClassData{};
        return kNoMemory;
    }
    data->materialClass =
        MakeClass("material", kRlMaterialClass, kSlots, 12, material, kRlMaterialTag, data->materialList);
    data->shaderClass =
        MakeClass("shader", kRlShaderClass, kSlots, 12, shader, kRlShaderEntityTag, data->shaderList);
    if (!data->materialClass || !data->shaderClass) {
        // A class that exists owns its free list already.
        if (!data->materialClass)
            LiFreeListDestroy(data->materialList);
        if (!data->shaderClass)
            LiFreeListDestroy(data->shaderList);
        if (data->materialClass)
            RlEntityClassDestroy(data->materialClass);
        if (data->shaderClass)
            RlEntityClassDestroy(data->shaderClass);
        *data = RlMaterialClassData{};
        return kNoMemory;
    }
    // The filter flags of the slots in slot order. They go into the mask of entities a material
    // may contain, and are kept in maskFlags, where listing and updating test each slot against
    // the caller's filter.
    const LtNat32 flags[kRlMaterialSlots] = {192, 193, 194, 195, kRlTextureSpaceClass};
    LtData mask = Pointer(RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, kRlMaterialSlots, flags));
    RlEntityClassSetAttribute(data->materialClass, 2, &mask);
    const LtNat32 shaderFlag = kRlShaderClass;
    mask = Pointer(RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, 1, &shaderFlag));
    RlEntityClassSetAttribute(data->shaderClass, 2, &mask);
    LtData classFlags = Word(LtTypeBitfield, 0x40000002);
    RlEntityClassSetAttribute(data->materialClass, 3, &classFlags);
    std::memcpy(data->maskFlags, flags, sizeof flags);
    // Published only once both classes exist, so a failed initialisation leaves the helpers
    // answering "nothing". The default material follows, since it is looked up through this
    // pointer.
    g_classes = data;
    data->defaultMaterial = DefaultMaterialCreate();
    // The tags are registered here only when module 150 is already initialised; without it the
    // classes work and just lack their archive form.
    return LiModuleIsInitialised(150, 0) == 0 ? RegisterTags() : 0;
}

LtStatus RlMaterialClassStart(RlMaterialClassData *data)
{
    // Needs an initialised record. Names already there are kept, so calling it again adds only
    // what is missing and leaks nothing.
    if (!data || !data->materialList)
        return kBadArgument;
    for (int i = 0; i < kRlMaterialSlots; ++i)
        if (!data->slotNames[i])
            data->slotNames[i] = RlSessionStringDuplicate(kSlotLiterals[i]);
    return 0;
}

LtStatus RlMaterialClassPurge(RlMaterialClassData *data)
{
    if (!data || !data->materialList)
        return kBadArgument;
    // Returns unused blocks of both lists; records in use and the classes themselves stay.
    return LiFreeListPurge(data->materialList) | LiFreeListPurge(data->shaderList);
}

LtStatus RlMaterialClassTerminate(RlMaterialClassData *data)
{
    if (!data || !data->materialList)
        return kBadArgument;
    if (data->defaultMaterial && LiMaterialDestroy)
        LiMaterialDestroy(data->defaultMaterial);
    RlMaterialIconSceneDestroy(data->iconScene);
    data->iconScene = nullptr;
    // The composite entity has to go while g_classes and the free lists are still in place, since
    // freeing its record gives the block back to them.
    if (data->composite) {
        if (*data->composite)
            RlEntityDestroy(*data->composite, 0x40000001);
        LiDeallocate(data->composite);
    }
    for (char *&name : data->slotNames) {
        // Freed with the session's string functions, as the names were made by the session's
        // string duplication.
        if (name)
            RlSessionStringOps()->free(name);
        name = nullptr;
    }
    // The registry destroys the class records and their free lists.
    *data = RlMaterialClassData{};
    if (g_classes == data)
        g_classes = nullptr;
    return 0;
}

LtStatus RlMaterialClassesInitialise()
{
    return RlMaterialClassInitialise(&g_state);
}

LtStatus RlMaterialClassesStart()
{
    return RlMaterialClassStart(&g_state);
}

LtStatus RlMaterialClassesPurge()
{
    return RlMaterialClassPurge(&g_state);
}

LtStatus RlMaterialClassesTerminate()
{
    return RlMaterialClassTerminate(&g_state);
}

LtEntity RlMaterialEntityCreate(const char *name, LtMaterial material)
{
    if (!g_classes || !g_classes->materialClass)
        return nullptr;
    LtMaterial m = nullptr;
    if (material) {
        // The entity takes a reference of its own; the increment answers the
        // new count (0 for the default material, which is never freed).
        if (!LiMaterialIncrementReferenceCount)
            return nullptr;
        LiMaterialIncrementReferenceCount(material);
        m = material;
    } else {
        // Without a material the entity gets a copy of the default, so that changing it does not
        // change the default for others. An empty material serves when there is no default to
        // copy.
        m = g_classes->defaultMaterial && LiMaterialCopy ? LiMaterialCopy(g_classes->defaultMaterial)
                                                         : (LiMaterialCreate ? LiMaterialCreate() : nullptr);
    }
    if (!m)
        return nullptr;
    RlMaterialEntityData *d = NewMaterialRecord(m);
    if (!d) {
        LiMaterialDestroy(m);
        return nullptr;
    }
    LtEntity e = RlEntityCreate(name, g_classes->materialClass, d);
    // Frees the record and with it the reference or copy obtained above, so the caller's own
    // reference is unaffected.
    if (!e)
        FreeMaterialRecord(d, 0x40000001);
    return e;
}

LtEntity RlShaderEntityCreate(const char *name, LtShader shader)
{
    // Takes the shader over in every case: on success the description has it, and on a failure it
    // is given back here. A caller must not destroy it after the call.
    if (!shader)
        return nullptr;
    LtShaderDesc description = g_classes && g_classes->shaderClass && RlShaderDescCreate
                                   ? RlShaderDescCreate(shader, RlShaderGetIndex(shader))
                                   : nullptr;
    if (!description) {
        LiShaderDestroy(shader);
        return nullptr;
    }
    RlShaderEntityData *d = NewShaderRecord(description, nullptr);
    LtEntity e = d ? RlEntityCreate(name, g_classes->shaderClass, d) : nullptr;
    if (!e) {
        if (d) {
            // The description is taken out of the record first, because it is destroyed separately
            // below. That also covers the case in which no record could be made.
            d->description = nullptr;
            FreeShaderRecord(d, 0);
        }
        RlShaderDescDestroy(description, 0x40000001);
    }
    return e;
}

LtNat32 RlEntityGetShaderClass(LtEntity entity)
{
    LtData d{};
    // 71 is 0x47, the variable ShaderGetVariable answers with the shader's class. A failure gives
    // 0, which MaterialSetEntity refuses as a slot.
    return RlEntityGetVariable(entity, 71, &d) == 0 ? d.value.n32 : 0;
}

LtStatus RlMaterialEntityUpdateGetChanges(LtEntity entity, LtNat32 update, LtNat32 *bits)
{
    if (!g_classes)
        return kBadArgument;
    // The bits are shared by all updates on a thread. They are set aside and put back afterwards,
    // so an update asked for in the middle of another does not lose what the outer one has
    // gathered.
    const LtNat32 previous = ChangeBits() & 0x7FFF;
    ChangeBits() &= ~LtNat32(0x7FFF);
    // MaterialUpdate fills the bits while it runs. If no update takes place they stay 0, and the
    // caller sees no change.
    RlEntityUpdate(entity, update, nullptr);
    if (bits)
        *bits = ChangeBits() & 0x7FFF;
    ChangeBits() = (ChangeBits() & ~LtNat32(0x7FFF)) | previous;
    return 0;
}

LtStatus RlMaterialEntityNotifyRenderer(LtMaterial material, LtNat32 bits)
{
    if (!RendererBound())
        return 0;
    // Indexed by change bit. Another index in slot 1 is bit 1 and gives 0x8; its stamp (bit 6) and
    // scaled value (bit 11) both give 0x100. Several changes can thus end in one renderer bit.
    static const LtNat32 kRendererBits[15] = {0x1,   0x8,  0x2,   0x10,  0x4,   0x20,  0x100, 0x40,
                                              0x200, 0x80, 0x400, 0x100, 0x800, 0x200, 0x80};
    LtNat32 mapped = 0;
    for (int i = 0; i < 15; ++i)
        if (bits & (1u << i))
            mapped |= kRendererBits[i];
    // Without any of the 15 known bits there is nothing to tell, and the call is refused. Having
    // no renderer was answered with 0 before, so that is not an error.
    if (!mapped)
        return kBadArgument;
    auto invalidate = reinterpret_cast<MaterialInvalidateFunc>(LiCallBackGet(0x6F0024));
    return invalidate ? invalidate(material, mapped) : 0;
}

bool RlMaterialSlotIsRegenerable(LtEntity slot, const char *name)
{
    // Regenerable means that the entity could be thrown away and made again from the kit
    // material's shader without losing anything. Each test below looks for something that would be
    // lost; an answer that cannot be had counts as a no.
    if (name) {
        const char *own = RlEntityGetName(slot);
        if (!own || !*own || RlSessionStringOps()->equal(own, name) == 0)
            return false;
    }
    LtNat32 linkType = 0;
    const LtNat32 type = RlEntityGetType(slot, &linkType);
    // A link to another entity holds more than a shader does, so it is kept, and so is an entity
    // of any other class.
    if (linkType != 0 || (type != kRlShaderClass && type != kRlTextureSpaceClass))
        return false;
    void *data = nullptr;
    if (RlEntityGetData(slot, &data) != 0 || !data)
        return false;
    if (type == kRlShaderClass) {
        auto *s = static_cast<RlShaderEntityData *>(data);
        LtEntityRef list = nullptr;
        // Entities attached to shader arguments cannot be rebuilt from the shader alone. The list
        // is freed on both ways out, as it was made just for the count.
        if (!s->description || (RlShaderDescGetArgEntities &&
                                RlShaderDescGetArgEntities(s->description, kRlEveryClass, 0, &list) > 0)) {
            RlEntityRefListFree(list);
            return false;
        }
        RlEntityRefListFree(list);
    }
    // Variable 15 must be 0 and variable 11 at most 1; a larger value in either keeps the entity.
    LtData referrers{}, bound{}, flags{};
    if (RlEntityGetVariable(slot, 15, &referrers) != 0 || referrers.value.n32 != 0)
        return false;
    if (RlEntityGetVariable(slot, 11, &bound) != 0 || bound.value.n32 > 1)
        return false;
    if (RlEntityGetVariable(slot, 0x8009, &flags) != 0)
        return false;
    // Bit 0x20000 has to be set and 0x80000, 0x800 and 0x200 clear: 0x20000 passes, while 0x20800
    // and 0x0 do not.
    return (flags.value.n32 & 0x20000) && !(flags.value.n32 & (0x80000 | 0x800 | 0x200));
}

LtStatus RlMaterialSlotsUpdate(LtEntity entity, RlMaterialEntityData *d, _LtEntityMask *filter)
{
    // Creating and binding slot entities can lead back here for the same material. The inner call
    // returns at once and leaves the work to the outer one.
    if (!d || (d->flags & kRlMatUpdating))
        return 0;
    LtData rights{};
    // The slots change only when bit 0x2 of variable 10 is set for the material; otherwise the
    // failure bit is returned before anything is touched.
    if (RlEntityGetVariable(entity, 10, &rights) != 0 || !(rights.value.n32 & 0x2))
        return 2;
    SlotUpdateScope scope;
    const LtNat32 internal = d->flags & kRlMatInternal;
    // Updating makes MaterialSetEntity take the new children as derived, and internal lets old
    // ones go without default shaders. The former internal mark is restored at the end, as the
    // caller may be inside such an operation.
    d->flags |= kRlMatUpdating | kRlMatInternal;
    for (int i = 0; i < kRlMaterialSlots; ++i) {
        if (!FilterHolds(filter, g_classes ? g_classes->maskFlags[i] : 0))
            continue;
        // What the flag wants is compared with what the slot has. Agreement leaves the entity
        // alone; otherwise it is turned into a stand-alone copy or made to follow the ancestor. An
        // empty slot gets a reference or an entity made from the kit material.
        const bool wanted = d->flags & Inherit(i);
        if (LtEntity e = d->slot[i]) {
            LtData own{};
            if (RlEntityGetVariable(e, 0x8009 | 0x80000, &own) != 0)
                continue;
            const bool inherited = own.value.n32 & 0x80000;
            if (wanted == inherited)
                continue;
            if (inherited) {
                StandAlone(e);
            } else {
                InheritSlot(entity, d, i, e);
            }
        } else if (wanted) {
            InheritSlot(entity, d, i, nullptr);
        } else if (LtShader shader = MaterialShader(d->material, SlotClass(i))) {
            // The slot entity works on a copy, so editing it leaves the shader in the kit material
            // alone until the next MaterialUpdate puts the result there.
            LtShader copy = LiShaderCopy ? LiShaderCopy(shader) : nullptr;
            LtEntity made = copy ? MakeSlotEntity(i, copy) : nullptr;
            // A shader entity takes the copy it is given (and destroys it
            // when it cannot be made); a texture-space entity holds a
            // duplicate of it, so the copy is given back whether or not the
            // entity was made.
            if (copy && i == 4)
                LiShaderDestroy(copy);
            // Binding runs through MaterialSetEntity, which stores the entity in its slot. If that
            // is refused nobody holds the entity, so it is destroyed and the slot stays empty.
            if (made && (RlEntitySetEntity(made, entity, nullptr, kBindFresh) & 2))
                RlEntityDestroy(made, 0x40000001);
        }
    }
    d->flags = (d->flags & ~LtNat32(kRlMatUpdating | kRlMatInternal)) | internal;
    return 0;
}
