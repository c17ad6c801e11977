// The decal class: records and their four parts, linking by kind, the
// update that builds the render material's "decal" reflectance, chains and
// their splicing, the preview, copies and both stored forms.
//
// The render material's reflectance is the outer "decal" shader, whose
// "decal reflectance" argument is a pointer to the inner one (class flag
// 0x1 makes the inner shader the reflectance itself). A pointer argument
// holds no reference: the record owns the inner shader and destroys it
// before it builds the next one, unless the reflectance is the inner
// shader, whose own "decal reflectance" names the decal material's shader.
//
// Chains go through parts that are decals or stand for one (references).
// Linking refuses a part whose chain reaches back to the decal, a stored
// decal whose parts would do so fails to read, and every walk down a
// chain keeps the records it met, so a cycle that slipped in ends it.
#include "sn_decal.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_icon.h"
#include "sn_kept.h"
#include "sn_mat.h"
#include "sn_notfy.h"
#include "sn_shdes.h"
#include "sn_store.h"
#include "sn_thumb.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include <cstring>
#include <iterator>
#include <unordered_set>
#include <vector>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kFreeListCode = 0x17002C;
constexpr LtNat32 kTag = 0x170022;
constexpr LtNat32 kBodyType = 0x170002;
constexpr LtNat32 kImageTag = 18, kImageByPointer = 0x1000012, kEntityTag = 0x17000A;
constexpr LtNat32 kPreviewObject = 0x1000025, kWordObject = 2;
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;
// The shading module, whose materials a decal renders through.
constexpr LtNat32 kShadingModule = 5;
constexpr LtNat32 kAskOnly = 0x10000, kReadOnly = 0x20000, kCallFlags = 0xF0000;
constexpr LtNat32 kColourClass = 0x50001, kReflectanceClass = 0x50002, kSelectorClass = 0x50003;
// Writing needs entity stream version 3; before version 9 a stream did not
// give the parts their parent.
constexpr LtNat32 kFirstVersion = 3, kParentedVersion = 9;
// Destroy flags: a part let go of, and a record that failed to be made.
constexpr LtNat32 kRelease = 1, kDiscard = 0x40000001;
// Link modes: out of the present container and into the decal; quiet.
constexpr LtNat32 kMove = 0x30000, kInsert = 0x20000, kQuiet = 0x40000000;
// Change bits of an update (the material class's numbering): 0x2 the
// selector, 0x10 the texture space.
constexpr LtNat32 kChangeMask = 0x7FFF, kSelectorChanged = 0x2, kSpaceChanged = 0x10;
// A class flag: every change bit counts as set.
constexpr LtNat32 kClassAllChanged = 0x400;

// Variables (the shared aliases in the comments).
constexpr LtNat32 kRenderShader = 0xF00002;   // 0x41
constexpr LtNat32 kRenderMaterial = 0xF00001; // 0x42
constexpr LtNat32 kPreview = 0x8040;
constexpr LtNat32 kBaseVariable = 0xF08003, kDecalVariable = 0xF08004, kSelectorVariable = 0xF08005,
                  kSpaceVariable = 0xF08006, kFlagsVariable = 0xF0C007;
// What a part answers: a shader, a material, a texture-space shader.
constexpr LtNat32 kHasShader = 0x41, kHasMaterial = 0x42, kHasSpace = 0x43;
// A texture space's shader-index number.
constexpr LtNat32 kSpaceIndex = 0xD08001;
// Texture spaces whose t runs the square selector's way; every other one
// takes the flipped selector.
constexpr LtNat32 kUprightSpaces[] = {71, 980, 1012, 1209};

const char *const kBaseArguments[4] = {"base colour", "base reflectance", "base transparency",
                                       "base displacement"};
const char *const kDecalArguments[4] = {"decal colour", "decal reflectance", "decal transparency",
                                        "decal displacement"};
// The pointer argument: in the outer shader the inner one, in the inner
// shader the decal material's reflectance.
const char *const kPointerArgument = "decal reflectance";

struct ClassState
{
    bool initialised = false;
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    LtShader square = nullptr, flipped = nullptr;
    LtMaterial material = nullptr;
    LtNat32 changeBits = 0;
    bool shadersMissing = true;
    LtNat32 count = 0;
};

ClassState &State()
{
    static ClassState state;
    return state;
}

void DestroyShader(LtShader shader)
{
    if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
}

LtShader PointerArg(LtShader shader, const char *name)
{
    LtData value{};
    if (!shader || !LiShaderGetArg || LiShaderGetArg(shader, name, &value) != 0 ||
        (value.type != LtTypeGenericPtr && value.type != LtTypeShader))
        return nullptr;
    return static_cast<LtShader>(value.value.ptr);
}

// The pointer argument is a reflectance-class shader argument of the
// "decal" prototype: a generic pointer would be refused by its type check,
// leaving the render material on the default reflectance.
LtStatus SetPointerArg(LtShader shader, const char *name, LtShader value)
{
    LtData d{};
    d.type = LtTypeShader;
    d.value.ptr = value;
    return LiShaderSetArg ? LiShaderSetArg(shader, name, &d) : 2;
}

// Puts a shader (none allowed) into a shader argument. The argument names
// the shader without a reference of its own: the shaders are their
// holders' (the base's and the decal material's materials, the selector's
// and the texture space's entities).
LtStatus SetShaderArg(LtShader shader, const char *name, LtShader value)
{
    if (!LiShaderSetArg)
        return 2;
    LtData d{};
    d.type = LtTypeShader;
    d.value.ptr = value;
    return LiShaderSetArg(shader, name, &d);
}

LtStatus SetRealArg(LtShader shader, const char *name, double value)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = value;
    return LiShaderSetArg ? LiShaderSetArg(shader, name, &d) : 2;
}

LtEntity *Field(RlDecalRecord *r, int i)
{
    LtEntity *fields[4] = {&r->base, &r->decal, &r->selector, &r->textureSpace};
    return fields[i];
}

RlDecalRecord *NewRecord()
{
    ClassState &st = State();
    if (!st.initialised || RlEntityClassFind(kRlDecalClass) != st.entityClass)
        return nullptr;
    auto *r = static_cast<RlDecalRecord *>(LiFreeListAllocate(st.records));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    ++st.count;
    return r;
}

// Destroys the inner decal shader the reflectance of the render material
// names, unless the reflectance is the inner shader itself.
void DropInner(RlDecalRecord *r)
{
    if (!r->render)
        return;
    if (r->flags & kRlDecalNoInner) {
        r->flags &= ~kRlDecalNoInner;
        return;
    }
    LtShader reflectance = LiMaterialGetShader ? LiMaterialGetShader(r->render, kReflectanceClass) : nullptr;
    if (LtShader inner = PointerArg(reflectance, kPointerArgument)) {
        SetPointerArg(reflectance, kPointerArgument, nullptr);
        DestroyShader(inner);
    }
}

// Releases the parts (a part that refuses keeps the record, and the
// answer says so), then everything else the record holds.
LtStatus FreeRecord(RlDecalRecord *r, LtNat32 flags)
{
    if (!r)
        return 0;
    for (int i = 0; i < 4; ++i) {
        LtEntity *field = Field(r, i);
        if (LtEntity part = *field) {
            *field = nullptr;
            if (LtStatus status = RlEntityDestroy(part, flags); status & 2) {
                *field = part;
                return status;
            }
        }
    }
    DropInner(r);
    if (r->render && LiMaterialDestroy)
        LiMaterialDestroy(r->render);
    if (r->preview)
        LiImageDestroy(r->preview);
    if (r->element)
        RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(r->element));
    ClassState &st = State();
    --st.count;
    LiFreeListDeallocate(st.records, r);
    return 0;
}

// The decal an entity is or stands for (references followed), and that
// entity; none for any other entity.
RlDecalRecord *DecalOf(LtEntity entity, LtEntity *self = nullptr)
{
    LtData d{};
    if (!entity || RlEntityGetVariable(entity, 6, &d) != 0 || !d.value.ptr)
        return nullptr;
    auto target = static_cast<LtEntity>(d.value.ptr);
    RlEntityNode *n = RlEntityNodeOf(target);
    if (!n || !n->body || n->applicationWord == kRlDestroyedWord || !State().entityClass ||
        n->body->entityClass != State().entityClass)
        return nullptr;
    if (self)
        *self = target;
    return static_cast<RlDecalRecord *>(n->body->privateData);
}

// Whether the chain from `start` (the entity, and the parts of every
// decal met on the way) reaches the decal of record `own` or the entity
// `self`. Each decal is visited once, so a cycle below ends the walk.
bool Reaches(LtEntity start, const RlDecalRecord *own, LtEntity self)
{
    std::vector<LtEntity> pending{start};
    std::unordered_set<const RlDecalRecord *> visited;
    while (!pending.empty()) {
        LtEntity e = pending.back();
        pending.pop_back();
        LtData followed{};
        if (self && (e == self || (RlEntityGetVariable(e, 6, &followed) == 0 && followed.value.ptr == self)))
            return true;
        RlDecalRecord *r = DecalOf(e);
        if (!r)
            continue;
        if (r == own)
            return true;
        if (!visited.insert(r).second)
            continue;
        for (int i = 0; i < 4; ++i)
            if (LtEntity part = *Field(r, i))
                pending.push_back(part);
    }
    return false;
}

bool Answers(LtEntity entity, LtNat32 variable)
{
    LtData d{};
    return RlEntityGetVariable(entity, variable | kAskOnly, &d) == 0;
}

// The field an entity goes to by its kind; none for an entity that has
// neither a material nor a shader.
LtEntity *FieldFor(RlDecalRecord *r, LtEntity child)
{
    if (Answers(child, kHasMaterial)) {
        if ((r->flags & kRlDecalLinkDecal) || (r->base && !r->decal))
            return &r->decal;
        return &r->base;
    }
    if (Answers(child, kHasSpace))
        return &r->textureSpace;
    if (Answers(child, kHasShader))
        return &r->selector;
    return nullptr;
}

LtEntity *FieldHolding(RlDecalRecord *r, LtEntity child)
{
    for (int i = 0; i < 4; ++i)
        if (*Field(r, i) && *Field(r, i) == child)
            return Field(r, i);
    return nullptr;
}

// Links an entity into the decal: out of the container that holds it, or
// straight in when it is free-standing.
LtStatus Link(LtEntity child, LtEntity decal, LtNat32 extra)
{
    const LtNat32 mode = RlEntityGetParent(child) ? kMove : kInsert;
    return RlEntitySetEntity(child, decal, nullptr, mode | extra);
}

LtMaterial MaterialOf(LtEntity entity)
{
    LtData d{};
    return RlEntityGetVariable(entity, kHasMaterial, &d) == 0 ? static_cast<LtMaterial>(d.value.ptr)
                                                              : nullptr;
}

LtShader ShaderOf(LtEntity entity)
{
    LtData d{};
    return RlEntityGetVariable(entity, kHasShader, &d) == 0 ? static_cast<LtShader>(d.value.ptr) : nullptr;
}

// Updates a part that has a material and hands back the change bits its
// update collected.
LtNat32 UpdateCollecting(LtEntity part, LtNat32 flags)
{
    ClassState &st = State();
    if (!DecalOf(part)) {
        LtNat32 bits = 0;
        RlMaterialEntityUpdateGetChanges(part, flags, &bits);
        return bits & kChangeMask;
    }
    const LtNat32 saved = st.changeBits & kChangeMask;
    st.changeBits &= ~kChangeMask;
    RlEntityUpdate(part, flags, nullptr);
    const LtNat32 bits = st.changeBits & kChangeMask;
    st.changeBits = (st.changeBits & ~kChangeMask) | saved;
    return bits;
}

bool Upright(LtEntity space)
{
    LtData d{};
    if (RlEntityGetVariable(space, kSpaceIndex, &d) != 0)
        return true;
    for (LtNat32 n : kUprightSpaces)
        if (d.value.n32 == n)
            return true;
    return false;
}

// ---- Slot callbacks -------------------------------------------------------

LtStatus Free(LtEntity, void *data, LtNat32 flags)
{
    return FreeRecord(static_cast<RlDecalRecord *>(data), flags);
}

LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    auto *source = static_cast<RlDecalRecord *>(data);
    *out = nullptr;
    RlDecalRecord *r = NewRecord();
    if (!r)
        return kNoMemory;
    if (!(flags & 0x8))
        for (int i = 0; i < 4; ++i) {
            LtEntity part = *Field(source, i);
            if (!part)
                continue;
            if (!(*Field(r, i) = RlEntityCopy(part, nullptr, 4))) {
                FreeRecord(r, kDiscard);
                return 2;
            }
        }
    if (source->preview)
        r->preview = RlImageDuplicate(source->preview);
    *out = r;
    return 0;
}

int SetEntity(LtEntity self, void *data, LtEntity child, LtEntity, LtNat32 mode)
{
    auto *r = static_cast<RlDecalRecord *>(data);
    LtEntity *held = FieldHolding(r, child);
    if (mode & 0x1) {
        if (mode & 0x10000)
            return held ? 0 : 1;
        if (mode & 0x20000)
            return FieldFor(r, child) && !Reaches(child, r, self) ? 0 : 1;
        return 1;
    }
    if (mode & 0x10000) {
        if (!held)
            return 1;
        *held = nullptr;
        return 0;
    }
    if (!(mode & 0x20000))
        return 1;
    // A part whose chain leads back here would make the chain endless.
    if (Reaches(child, r, self))
        return 1;
    LtEntity *field = FieldFor(r, child);
    if (!field)
        return 1;
    if (LtEntity old = *field; old && old != child) {
        // Its parent's remove clears the field.
        if (RlEntityDestroy(old, kRelease) & 2)
            return 1;
        *field = nullptr;
    }
    *field = child;
    return 0;
}

int Children(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *r = static_cast<RlDecalRecord *>(data);
    *out = nullptr;
    int count = 0;
    // Each goes to the head of the list: the last field first.
    for (int i = 3; i >= 0; --i)
        if (LtEntity part = *Field(r, i))
            RlEntityChildListAdd(out, part, static_cast<_LtEntityMask *>(filter), flags, &count);
    return count;
}

LtStatus BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    if (value && value->type == expected)
        return 0;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? value->type : 0u, expected, code);
    return kBadArgument;
}

LtEntity *FieldOfVariable(RlDecalRecord *r, LtNat32 plain)
{
    switch (plain) {
    case kBaseVariable:
        return &r->base;
    case kDecalVariable:
        return &r->decal;
    case kSelectorVariable:
        return &r->selector;
    case kSpaceVariable:
        return &r->textureSpace;
    default:
        return nullptr;
    }
}

LtStatus SetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlDecalRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    LtNat32 expected = 0;
    if (plain == kPreview || (plain >= kBaseVariable && plain <= kSpaceVariable))
        expected = LtTypeGenericPtr;
    else if (plain == kFlagsVariable)
        expected = LtTypeBitfield;
    else
        return 2;
    if (code & kAskOnly)
        return 0;
    if (LtStatus status = BadType(value, expected, plain))
        return status;
    if (!r)
        return kBadArgument;
    if (plain == kPreview) {
        if (r->preview && r->preview != value->value.ptr)
            LiImageDestroy(r->preview);
        r->preview = static_cast<LtImage>(value->value.ptr);
        return 0;
    }
    if (plain == kFlagsVariable) {
        // The class's own bits say what the record holds now.
        r->flags = (value->value.n32 & ~kRlDecalTransient) | (r->flags & kRlDecalTransient);
        return 0;
    }
    if (auto part = static_cast<LtEntity>(value->value.ptr)) {
        // The part goes to the field of its kind; only the decal-material
        // variable says which of two materials it is.
        if (plain == kDecalVariable)
            r->flags |= kRlDecalLinkDecal;
        const LtStatus status = Link(part, entity, 0);
        r->flags &= ~kRlDecalLinkDecal;
        return status;
    }
    LtEntity held = *FieldOfVariable(r, plain);
    return held ? RlEntityDestroy(held, kRelease) : 0;
}

LtStatus GetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlDecalRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    const bool known = plain == kRenderShader || plain == kHasShader || plain == kRenderMaterial ||
                       plain == kHasMaterial || plain == kPreview || plain == kFlagsVariable ||
                       (plain >= kBaseVariable && plain <= kSpaceVariable);
    if (!known)
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    if (plain == kRenderShader || plain == kHasShader) {
        *out = LtData{};
        out->type = LtTypeShader;
        out->value.ptr =
            r->render && LiMaterialGetShader ? LiMaterialGetShader(r->render, kReflectanceClass) : nullptr;
    } else if (plain == kRenderMaterial || plain == kHasMaterial) {
        *out = RlDataPointer(r->render);
    } else if (plain == kPreview) {
        *out = RlDataPointer(r->preview);
    } else if (plain == kFlagsVariable) {
        *out = RlDataNat32(r->flags & ~kRlDecalTransient, LtTypeBitfield);
    } else {
        *out = RlDataPointer(*FieldOfVariable(r, plain));
    }
    return 0;
}

// The decal-material source: the decal-material part, or down a chain of
// decals without base the first entity that is no such decal. The decals
// passed give their selector and texture space where the record has
// none. A chain that comes back to a decal it met has no source.
LtEntity DecalSource(RlDecalRecord *r, LtEntity *selector, LtEntity *space)
{
    LtEntity source = r->decal;
    std::unordered_set<const RlDecalRecord *> visited{r};
    for (RlDecalRecord *d = DecalOf(source); d && !d->base; d = DecalOf(source)) {
        if (!visited.insert(d).second)
            return nullptr;
        if (!*selector)
            *selector = d->selector;
        if (!*space)
            *space = d->textureSpace;
        source = d->decal;
    }
    return source;
}

// Sets the base, decal, selector and texture-space arguments of the inner
// shader (and of the outer one, when there is one) and collects the change
// bits of the parts it updates.
LtStatus FillArguments(RlDecalRecord *r, LtShader inner, LtShader outer, LtNat32 flags)
{
    ClassState &st = State();
    LtStatus status = 0;
    LtMaterial base = nullptr;
    if (r->base) {
        if (DecalOf(r->base)) {
            // A base decal's own changes reach the renderer through its
            // own material.
            const LtNat32 saved = st.changeBits & kChangeMask;
            RlEntityUpdate(r->base, flags, nullptr);
            st.changeBits = (st.changeBits & ~kChangeMask) | saved;
        } else {
            st.changeBits |= UpdateCollecting(r->base, flags);
        }
        base = MaterialOf(r->base);
    }
    for (LtNat32 i = 0; i < 4; ++i) {
        LtShader s = base && LiMaterialGetShader ? LiMaterialGetShader(base, kColourClass + i) : nullptr;
        status |= SetShaderArg(inner, kBaseArguments[i], s);
        if (outer)
            status |= SetShaderArg(outer, kBaseArguments[i], s);
    }

    LtEntity selector = r->selector, space = r->textureSpace;
    LtEntity source = DecalSource(r, &selector, &space);
    LtMaterial decal = nullptr;
    if (source) {
        st.changeBits |= UpdateCollecting(source, flags);
        decal = MaterialOf(source);
    }
    for (LtNat32 i = 0; i < 4; ++i) {
        LtShader s = decal && LiMaterialGetShader ? LiMaterialGetShader(decal, kColourClass + i) : nullptr;
        status |=
            i == 1 ? SetPointerArg(inner, kDecalArguments[i], s) : SetShaderArg(inner, kDecalArguments[i], s);
    }

    LtShader selectorShader = nullptr;
    if (selector) {
        LtNat32 result = 0;
        RlEntityUpdate(selector, flags, &result);
        if (result & 0x6)
            st.changeBits |= kSelectorChanged;
        selectorShader = ShaderOf(selector);
    }
    status |= SetShaderArg(inner, "selector", selectorShader);

    if (space) {
        LtNat32 result = 0;
        RlEntityUpdate(space, flags, &result);
        if (result & 0x6)
            st.changeBits |= kSpaceChanged;
        LtShader spaceShader = ShaderOf(space);
        if (outer) {
            status |= SetShaderArg(outer, "decal texture space", spaceShader);
            status |= SetShaderArg(outer, "selector", Upright(space) ? st.square : st.flipped);
        } else {
            status |= SetShaderArg(inner, "decal texture space", spaceShader);
        }
    } else {
        status |= SetShaderArg(inner, "decal texture space", nullptr);
        if (outer)
            status |= SetShaderArg(outer, "selector", st.square);
    }
    return status;
}

LtStatus Update(LtEntity, void *data, LtNat32 flags, LtNat32 *result)
{
    auto *r = static_cast<RlDecalRecord *>(data);
    ClassState &st = State();
    LtNat32 ignored = 0;
    LtNat32 &answer = result ? *result : ignored;
    answer = 1;
    if (!r)
        return kBadArgument;
    st.changeBits &= ~kChangeMask;
    LtShader inner = LiShaderCreate ? LiShaderCreate(kReflectanceClass, "decal") : nullptr;
    if (!inner)
        return kNoMemory;
    if (r->render)
        DropInner(r);
    else if (!(r->render = st.material && LiMaterialCopy ? LiMaterialCopy(st.material) : nullptr)) {
        DestroyShader(inner);
        return kNoMemory;
    }
    LtShader outer = nullptr;
    if (r->flags & kRlDecalSingleLayer) {
        LtStatus status = LiMaterialSetShader ? LiMaterialSetShader(r->render, inner) : 2;
        DestroyShader(inner);
        if (status & 2)
            return status;
        // From here on the reflectance names shaders the record does not own.
        r->flags |= kRlDecalNoInner;
    } else {
        outer = LiShaderCreate(kReflectanceClass, "decal");
        LtStatus status = outer ? SetPointerArg(outer, kPointerArgument, inner) : kNoMemory;
        if (!(status & 2))
            status = LiMaterialSetShader ? LiMaterialSetShader(r->render, outer) : 2;
        DestroyShader(outer);
        if (status & 2) {
            DestroyShader(inner);
            return status;
        }
    }
    const LtStatus status = FillArguments(r, inner, outer, flags);
    LtNat32 bits = st.changeBits & kChangeMask;
    if (st.entityClass->flags & kClassAllChanged)
        bits = kChangeMask;
    if (bits) {
        LtNat32 handed = (bits & kSpaceChanged) ? kSpaceChanged : 0;
        if (bits & ~kSpaceChanged)
            handed |= 0x2;
        RlMaterialEntityNotifyRenderer(r->render, handed);
    }
    if (!(status & 2))
        answer = 4;
    return status;
}

// Renders the preview through a material entity made on a copy of the
// render material for the purpose.
LtStatus Preview(RlDecalRecord *r)
{
    if (!r->render || !LiMaterialCopy)
        return 2;
    LtMaterial copy = LiMaterialCopy(r->render);
    LtEntity shown = copy ? RlMaterialEntityCreate("Decal material", copy) : nullptr;
    if (copy && LiMaterialDestroy)
        LiMaterialDestroy(copy);
    if (!shown)
        return 2;
    LtStatus status = kNoMemory;
    if (g_snState && (g_snState->optionFlags & 0x1))
        status = RlMaterialEntityIconRender(shown, &r->preview);
    else
        status = RlThumbnailRender(shown, 1, &r->preview);
    RlEntityDestroy(shown, kDiscard);
    return status;
}

LtStatus Action(LtEntity, void *data, LtNat32 code, LtData *)
{
    if ((code & 0x8FFF) != 0x8001)
        return 2;
    if (code & kReadOnly)
        return 2;
    if (code & kAskOnly)
        return 0;
    auto *r = static_cast<RlDecalRecord *>(data);
    return r ? Preview(r) : kBadArgument;
}

LtStatus Debug(void *, LtNat32)
{
    return 0;
}

// Takes the parts a stored decal hands over. A damaged store can name
// parts the decal cannot own: the decal itself or one of its containers,
// an entity another container holds, a part named twice, or one whose
// chain leads back to the decal. Those are dropped and the read fails.
// Parts of streams that did not store their parent get the decal.
LtStatus TakeParts(LtEntity self, RlDecalRecord *r, bool giveParent)
{
    LtStatus status = 0;
    for (int i = 0; i < 4; ++i) {
        LtEntity *field = Field(r, i);
        LtEntity part = *field;
        if (!part)
            continue;
        LtEntity parent = RlEntityGetParent(part);
        bool foreign = parent && parent != self;
        for (int j = 0; j < i && !foreign; ++j)
            foreign = *Field(r, j) == part;
        for (LtEntity a = self; a && !foreign; a = RlEntityGetParent(a))
            foreign = a == part;
        foreign = foreign || Reaches(part, r, self);
        if (foreign) {
            *field = nullptr;
            status = kBadArgument;
        } else if (giveParent && !parent && self) {
            RlEntitySetParent(part, self);
        }
    }
    return status;
}

LtStatus Write(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlDecalRecord *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    if (!r || !RlArchiveWriteVersionInRange(kFirstVersion, 0))
        return kBadArgument;
    LtStatus status = 0;
    for (int i = 0; i < 4; ++i)
        status |= RlEntityRefWrite(*Field(r, i), stream);
    status |= LiDataObjectWrite(kPreviewObject, &r->preview, s);
    LtNat32 flags = r->flags & ~kRlDecalTransient;
    return status | LiDataObjectWrite(kWordObject, &flags, s);
}

LtStatus Read(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    auto *s = static_cast<RlObjectStream *>(stream);
    const LtNat32 version = LiDataObjectGetVersion(s, kBodyType);
    RlDecalRecord *r = NewRecord();
    if (!r)
        return kNoMemory;
    LtStatus status = 0;
    for (int i = 0; i < 4 && !(status & 2); ++i)
        status |= RlEntityRefRead(Field(r, i), stream);
    if (!(status & 2))
        status |= LiDataObjectRead(kPreviewObject, &r->preview, s);
    LtNat32 flags = 0;
    if (!(status & 2))
        status |= LiDataObjectRead(kWordObject, &flags, s);
    r->flags = flags & ~kRlDecalTransient;
    // Always: what the record cannot own must not be freed with it.
    status |= TakeParts(entity, r, version < kParentedVersion);
    if (status & 2) {
        FreeRecord(r, kDiscard);
        return status;
    }
    *data = r;
    return status & ~LtNat32(kObjectSkipped);
}

// ---- Archive form ---------------------------------------------------------

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *r = n && n->body ? static_cast<RlDecalRecord *>(n->body->privateData) : nullptr;
    if (!r)
        return kBadArgument;
    const LtData flags = RlDataNat32(r->flags & ~kRlDecalTransient, LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kTag, attributes);
    if (!(status & 2) && r->preview)
        status |= RlArchiveWriteByTagCode(kImageByPointer, writer, 0, 0, r->preview);
    for (int i = 0; i < 4 && !(status & 2); ++i)
        status |= RlEntityElementWrite(*Field(r, i), writer);
    if (status & 2)
        return status;
    return RlArchiveWriterEndElement(writer, kTag);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    RlDecalRecord *r = NewRecord();
    if (!r)
        return kNoMemory;
    int next = 0;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            RlArchiveValue &value = v->record;
            if (value.code == -1)
                continue;
            const LtNat32 code = static_cast<LtNat32>(value.code) & 0xFFFFFF;
            if (code == kImageTag) {
                if (r->preview)
                    LiImageDestroy(r->preview);
                r->preview = static_cast<LtImage>(value.value);
            } else if (code == kEntityTag) {
                LtEntity e = RlEntityOfElementValue(code, value.value);
                // A part beyond the fourth has no place: it goes, so that
                // it does not outlive its decal.
                if (next >= 4) {
                    if (e)
                        RlEntityDestroy(e, kDiscard);
                } else {
                    *Field(r, next++) = e;
                }
            } else {
                continue;
            }
            value = RlArchiveValue{};
        }
    if (LtData *flags = RlArchiveElementGetAttribute(element, 1, 1); flags && flags->type == LtTypeBitfield)
        r->flags = flags->value.n32 & ~kRlDecalTransient;
    LtStatus answer = TakeParts(RlEntityBeingRead(), r, false);
    if (!(answer & 2))
        answer = RlArchiveElementReturnValue(element, r);
    if (answer) {
        FreeRecord(r, kDiscard);
        return answer | 2;
    }
    return 0;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    FreeRecord(static_cast<RlDecalRecord *>(record->value), kDiscard);
    record->value = nullptr;
}

LtStatus RegisterTag()
{
    if (RlArchiveTagFind(kTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kTag, "DecalEntity", nullptr, TagEnd, TagWrite, TagFree,
                                                 nullptr, RlKeptElementExchange<RlDecalRecord>, nullptr);
    if (!tag)
        return kNoMemory;
    return RlArchiveUserTagAddArg(tag, 1, "decal_flags", LtTypeBitfield);
}

bool PrototypeExists(LtNat32 shaderClass, const char *name)
{
    return LiShaderPrototypeFindFromName && LiShaderPrototypeFindFromName(shaderClass, name);
}

// A "wrapped square" selector without fuzz; the flipped one covers t from
// -1 to 0.
LtShader MakeSelector(bool flipped)
{
    LtShader s = LiShaderCreate ? LiShaderCreate(kSelectorClass, "wrapped square") : nullptr;
    if (!s)
        return nullptr;
    SetRealArg(s, "s fuzz", 0.0);
    SetRealArg(s, "t fuzz", 0.0);
    if (flipped) {
        SetRealArg(s, "t max", 0.0);
        SetRealArg(s, "t min", -1.0);
    }
    return s;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

LtEntity RlDecalEntityCreate(const char *name, LtEntity first, LtEntity second, LtEntity third,
                             LtEntity fourth)
{
    ClassState &st = State();
    if (!st.initialised || st.shadersMissing)
        return nullptr;
    RlDecalRecord *r = NewRecord();
    if (!r)
        return nullptr;
    LtEntity entity = RlEntityCreate(name, st.entityClass, r);
    if (!entity) {
        FreeRecord(r, kDiscard);
        return nullptr;
    }
    const LtEntity given[4] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i) {
        if (!given[i])
            continue;
        if (i == 1)
            r->flags |= kRlDecalLinkDecal;
        Link(given[i], entity, kQuiet);
        r->flags &= ~kRlDecalLinkDecal;
    }
    return entity;
}

LtStatus RlDecalEntityRemove(LtEntity entity)
{
    RlDecalRecord *r = DecalOf(entity);
    if (!r)
        return kBadArgument;
    LtData up{};
    if (RlEntityGetVariable(entity, 2, &up) != 0 || !up.value.ptr)
        return 2;
    auto parent = static_cast<LtEntity>(up.value.ptr);
    if (RlDecalRecord *above = DecalOf(parent)) {
        // The replacement's link releases the removed decal.
        const bool asBase = above->base && DecalOf(above->base) == r;
        const LtData part = RlDataPointer(asBase ? r->base : r->decal);
        return RlEntitySetVariable(parent, asBase ? kBaseVariable : kDecalVariable, &part);
    }
    LtEntity kept = nullptr;
    if (DecalOf(r->base))
        kept = r->base;
    else if (!r->base && DecalOf(r->decal))
        kept = r->decal;
    if (!kept)
        return 2;
    if (LtStatus status = RlEntitySetEntity(kept, parent, nullptr, kMove); status & 2)
        return status;
    return RlEntityDestroy(entity, kRelease);
}

LtStatus RlDecalClassInitialise()
{
    ClassState &st = State();
    if (st.initialised)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free)},
        {RlClassCopy, Fn(Copy)},
        {RlClassChildOperation, Fn(SetEntity)},
        {RlClassChildren, Fn(Children)},
        {RlClassSetVariable, Fn(SetVariable)},
        {RlClassGetVariable, Fn(GetVariable)},
        {RlClassUpdate, Fn(Update)},
        {RlClassAction, Fn(Action)},
        {RlClassWrite, Fn(Write)},
        {RlClassRead, Fn(Read)},
        {RlClassDebug, Fn(Debug)},
    };
    RlFreeList *list = nullptr;
    _LtEntityClass *c = RlEntityClassMake("decal", kRlDecalClass, slots, std::size(slots), kTag,
                                          kFreeListCode, sizeof(RlDecalRecord), &list);
    if (!c)
        return kNoMemory;
    // A decal counts as a material and as a texture space.
    const LtNat32 kinds[] = {3, 194, 13};
    LtData mask = RlDataPointer(RlEntityMaskApply(kRlMaskNone, kRlMaskUnion, 3, kinds));
    RlEntityClassSetAttribute(c, 2, &mask);
    // The update walks the parts itself.
    LtData classFlags = RlDataNat32(0x2, LtTypeBitfield);
    RlEntityClassSetAttribute(c, 3, &classFlags);
    st.entityClass = c;
    st.records = list;
    st.count = 0;
    st.changeBits = 0;
    if (PrototypeExists(kSelectorClass, "wrapped square")) {
        st.square = MakeSelector(false);
        st.flipped = MakeSelector(true);
    }
    st.shadersMissing = !PrototypeExists(kReflectanceClass, "decal") || !st.square || !st.flipped;
    // Without the shading module there is nothing to build decals from;
    // with it, a template that cannot be made is a lack of memory. A
    // program may hold the module's functions without having started it.
    if (LiMaterialCreate && LiModuleIsInitialised(kShadingModule, 0) == 0) {
        if (!(st.material = LiMaterialCreate())) {
            st.initialised = true;
            return kNoMemory;
        }
        if (LiMaterialSetShaderByPrototype)
            LiMaterialSetShaderByPrototype(st.material, kReflectanceClass, "constant");
    } else {
        st.shadersMissing = true;
    }
    st.initialised = true;
    return RegisterTag();
}

LtStatus RlDecalClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // A class registered over this one took the free list with it.
    if (RlEntityClassFind(kRlDecalClass) != st.entityClass)
        return 0;
    return LiFreeListPurge(st.records);
}

LtStatus RlDecalClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    DestroyShader(st.square);
    DestroyShader(st.flipped);
    if (st.material && LiMaterialDestroy)
        LiMaterialDestroy(st.material);
    st.square = st.flipped = nullptr;
    st.material = nullptr;
    st.shadersMissing = true;
    st.initialised = false;
    return 0;
}

LtNat32 RlDecalRecordCount()
{
    return State().count;
}
