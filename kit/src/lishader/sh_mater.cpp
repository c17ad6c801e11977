// Materials: the bundle of shaders that decides how a surface looks, with
// the values derived from them that renderers ask for often (average
// colour, diffuse reflectance, specular transmission, opacity), the
// default material every new material is copied from, the override sets
// that take the place of a material's shaders, and the lists of plug-in
// lights attached to a material.
//
// Every change of a material's shaders advances the shader database's
// change counter; a material whose stamp differs from the counter is
// prepared again before its derived values are read.
#include "lishader.h"
#include "si_aautl.h"
#include "limemman.h"

#include <cstring>
#include <initializer_list>
#include <mutex>

namespace
{

// Returned for null handles and for shader classes that have no slot. Other results used here are
// 0x20000006, when a record or list entry cannot be allocated, and 2, when a light is not attached
// or a control code is not one of the four known ones.
constexpr LtStatus kBad = 0x20000012;

// The pointers go into the diagnostic in the order listed, nulls included, so {nullptr} still
// posts one pointer while an omitted list posts none.
void Post(LtStatus status, LtNat32 message, std::initializer_list<const void *> pointers = {})
{
    LiDiagnosticBegin(status, message, 5);
    for (const void *p : pointers)
        LiDiagnosticGenericPtr(const_cast<void *>(p));
    LiDiagnosticEnd();
}

// Zero stands for both a null shader and a failed enquiry. Callers pass the result straight to
// SlotOfClass or compare it with a class, so zero must stay a value that matches no class.
LtNat32 ClassOf(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0)
        return 0;
    return shaderClass;
}

const char *NameOf(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0)
        return nullptr;
    return name;
}

// Maps a shader class to its index in a material's slots array. The -1 has to be tested before
// indexing, unless the class is already known to be one of the seven listed.
int SlotOfClass(LtNat32 shaderClass)
{
    switch (shaderClass) {
    case kRlColourClass:
        return kRlSlotColour;
    case kRlReflectanceClass:
        return kRlSlotReflectance;
    case kRlTransparencyClass:
        return kRlSlotTransparency;
    case kRlDisplacementClass:
        return kRlSlotDisplacement;
    case kRlTextureSpaceClass:
        return kRlSlotTextureSpace;
    case kRlPipelineClass:
        return kRlSlotPipeline;
    case kRlVertexClass:
        return kRlSlotVertex;
    default:
        return -1;
    }
}

// Override sets have their own slot numbering and accept fewer classes than a material: texture
// space, pipeline and vertex shaders give -1 here, while kRlAllClass has a slot here and none in
// SlotOfClass.
int OverrideSlotOfClass(LtNat32 shaderClass)
{
    switch (shaderClass) {
    case kRlColourClass:
        return kRlOverrideColour;
    case kRlReflectanceClass:
        return kRlOverrideReflectance;
    case kRlTransparencyClass:
        return kRlOverrideTransparency;
    case kRlDisplacementClass:
        return kRlOverrideDisplacement;
    case kRlAllClass:
        return kRlOverrideAll;
    default:
        return -1;
    }
}

LtNat32 OverrideBit(int slot)
{
    switch (slot) {
    case kRlOverrideDisplacement:
        return kRlOverrideBitDisplacement;
    case kRlOverrideColour:
        return kRlOverrideBitColour;
    case kRlOverrideReflectance:
        return kRlOverrideBitReflectance;
    case kRlOverrideTransparency:
        return kRlOverrideBitTransparency;
    default:
        return kRlOverrideBitAll;
    }
}

// A null shader reads as having no flags set. Callers rely on that to treat an empty slot as not
// transparent and not reflecting without a test of their own.
LtNat32 Flag(LtShader shader, LtNat32 word)
{
    LtNat32 flags = 0;
    if (shader)
        LiShaderGetFlags(shader, word, &flags);
    return flags;
}

// The flags a prototype sets through the globals it declares, over the
// four surface shaders.
void RecomputeNeeds(LtMaterial m)
{
    LtShader four[] = {m->slots[kRlSlotColour], m->slots[kRlSlotDisplacement], m->slots[kRlSlotTransparency],
                       m->slots[kRlSlotReflectance]};
    // Both flags start from zero so that a need disappears once the shader that caused it has been
    // replaced.
    m->needsTextureCoordinates = 0;
    m->needsRayTracing = 0;
    for (LtShader s : four) {
        if (RlShaderPrototypeTextureDataFlag(s))
            m->needsTextureCoordinates = 1;
        if (RlShaderPrototypeRayTraceFlag(s))
            m->needsRayTracing = 1;
    }
}

// Takes the slot by reference and nulls it, so a second release of the same slot does nothing.
// Status bits are or-ed in, which lets one caller gather the results of several releases.
void Release(LtShader &slot, LtStatus &status)
{
    if (slot)
        status |= LiShaderDestroy(slot);
    slot = nullptr;
}

// Clearing one slot: its class bit follows whether the all slot holds a
// shader at that moment.
void OverrideClear(RlOverrideSet &set, int slot, LtStatus &status)
{
    // The all slot is emptied before the class slots, so each nested call finds it null and turns
    // its class bit off. The loop runs over the class slots only; if the range ever took in
    // kRlOverrideAll, the recursion would not end.
    if (slot == kRlOverrideAll) {
        set.classBits &= ~kRlOverrideBitAll;
        Release(set.slots[kRlOverrideAll], status);
        for (int s = kRlOverrideDisplacement; s <= kRlOverrideTransparency; ++s)
            OverrideClear(set, s, status);
        return;
    }
    Release(set.slots[slot], status);
    if (set.slots[kRlOverrideAll])
        set.classBits |= OverrideBit(slot);
    else
        set.classBits &= ~OverrideBit(slot);
}

// Brings the summary fields back in line with the slots after a change. With no shader in the all
// slot the function returns early and mixed keeps its earlier value.
void OverrideRecompute(RlOverrideSet &set, LtMaterial owner)
{
    set.present = 0;
    for (LtShader s : set.slots)
        if (s)
            set.present = 1;
    if (!set.slots[kRlOverrideAll])
        return;
    // For a material, mixed tells whether the all shader sits beside any of the material's own
    // four surface shaders. The global set has no owner, so its own class slots are looked at
    // instead.
    if (owner)
        set.mixed = owner->slots[kRlSlotColour] || owner->slots[kRlSlotDisplacement] ||
                    owner->slots[kRlSlotReflectance] || owner->slots[kRlSlotTransparency];
    else
        set.mixed = set.slots[kRlOverrideColour] || set.slots[kRlOverrideDisplacement] ||
                    set.slots[kRlOverrideReflectance] || set.slots[kRlOverrideTransparency];
}

// Shared by the material and global setters; owner is null for the global set. Setting the all
// class first empties the four class overrides as well, whereas setting one class leaves the
// others and the all shader in place. A null shader fills nothing, so the call then just clears.
LtStatus OverrideSet(RlOverrideSet &set, LtMaterial owner, LtNat32 shaderClass, LtShader shader)
{
    int slot = OverrideSlotOfClass(shaderClass);
    LtStatus status = 0;
    if (slot < 0) {
        Post(kBad, 240, {shader, owner});
        OverrideRecompute(set, owner);
        return kBad;
    }
    OverrideClear(set, slot, status);
    if (slot == kRlOverrideAll)
        set.classBits |= kRlOverrideBitAll;
    if (shader) {
        LiShaderIncrementReferenceCount(shader);
        set.slots[slot] = shader;
        RlShaderChangeCountIncrement();
    }
    OverrideRecompute(set, owner);
    return status;
}

// Gives a zeroed record holding one reference, or null when there is no context, no free list or
// no memory. The stamp is left at zero for the caller to deal with.
_LtMaterial *NewRecord(RlShadingContext *c)
{
    if (!c || !c->materialFreeList)
        return nullptr;
    auto *m = static_cast<_LtMaterial *>(LiFreeListAllocate(c->materialFreeList));
    if (!m)
        return nullptr;
    // Records come from a free list and may carry the bytes of a material released earlier, so the
    // whole record is cleared before the non-zero defaults go in.
    std::memset(m, 0, sizeof(*m));
    m->transparent = 1;
    m->displaces = 1;
    m->averageColour[0] = m->averageColour[1] = m->averageColour[2] = 1;
    m->references = 1;
    // 2 means the patch question has not been answered yet; RlMaterialPrepare turns it into 0 or
    // 1, and LiMaterialSupportsPatchProps prepares the material when it still finds 2.
    m->patchState = 2;
    m->id = c->nextMaterialId++;
    return m;
}

RlPluginLightReference *NewLightReference(RlPluginLight *light, void *data)
{
    auto *r = static_cast<RlPluginLightReference *>(LiAllocate(sizeof(RlPluginLightReference)));
    if (r) {
        *r = {nullptr, light, data};
        // The light counts the reference, so it is not freed while a
        // material still holds it.
        if (light)
            ++light->references;
    }
    return r;
}

// Counterpart of NewLightReference. The count is tested before it is lowered, so it cannot wrap
// below zero. The light itself is not freed here, even when its count reaches zero.
void FreeLightReference(RlPluginLightReference *r)
{
    if (r->light && r->light->references)
        --r->light->references;
    LiDeallocate(r);
}

// Null when the light is null or has no detach callback, so callers test the result before calling
// it.
RlPluginLightDetachFunc DetachOf(const RlPluginLight *light)
{
    return light ? reinterpret_cast<RlPluginLightDetachFunc>(light->callbacks[kRlPluginLightDetach])
                 : nullptr;
}

void FreeLightList(RlPluginLightReference *&list)
{
    while (list) {
        // The next pointer is read before the entry is freed, since the entry's memory is gone
        // afterwards.
        RlPluginLightReference *next = list->next;
        FreeLightReference(list);
        list = next;
    }
}

// Returns the address of the link that points at the entry, not the entry itself, so it can be
// unlinked without tracking its predecessor. In a list A, B a search for B returns the address of
// A's next field; a search for A returns the list head. Null means the light is not in the list.
RlPluginLightReference **FindLight(RlPluginLightReference **list, RlPluginLight *light)
{
    for (; *list; list = &(*list)->next)
        if ((*list)->light == light)
            return list;
    return nullptr;
}

// Does nothing when the light is not in the list, which lets LiMaterialPluginLightDetach sweep the
// per-class lists without checking each one first.
void RemoveLight(RlPluginLightReference **list, RlPluginLight *light)
{
    if (RlPluginLightReference **at = FindLight(list, light)) {
        RlPluginLightReference *gone = *at;
        *at = gone->next;
        FreeLightReference(gone);
    }
}

// Walks to the terminating null and adds there, so lists keep the order of attachment. If the
// allocation fails, that null is written back and the list stays as it was.
LtStatus AppendLight(RlPluginLightReference **list, RlPluginLight *light, void *data)
{
    while (*list)
        list = &(*list)->next;
    *list = NewLightReference(light, data);
    return *list ? 0 : 0x20000006;
}

// Tears a material down whatever its reference count is, so callers decide first that no one else
// holds it. The record goes back to the free list last, after everything reached through it has
// been released.
LtStatus MaterialRelease(LtMaterial m)
{
    LtStatus status = 0;
    for (LtShader &slot : m->slots)
        Release(slot, status);
    // The detach callbacks run while the lists are still whole, because freeing a reference lowers
    // the light's count. Walking only the main list calls each light once, though it also has an
    // entry in a per-class list. The material's shader slots are already null by this point.
    for (RlPluginLightReference *r = m->pluginLights; r; r = r->next)
        if (RlPluginLightDetachFunc detach = DetachOf(r->light))
            status |= detach(m, r->light);
    FreeLightList(m->pluginLights);
    for (RlPluginLightReference *&list : m->pluginLightsByClass)
        FreeLightList(list);
    OverrideClear(m->overrides, kRlOverrideAll, status);
    RlShadingContext *c = RlShadingContextGet();
    if (c && c->materialFreeList)
        LiFreeListDeallocate(c->materialFreeList, m);
    return status;
}

// The default material, built on first use: four shaders by name, each
// released once so the material holds the only reference. There is one for
// the kit: a render thread that asks first builds it in the record its
// copy came from, under a lock, so threads never make (and leak) their own.
LtMaterial DefaultMaterial()
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return nullptr;
    // The usual path: once this context has the pointer, no lock is taken.
    if (c->defaultMaterial)
        return c->defaultMaterial;
    static std::recursive_mutex building;
    std::lock_guard<std::recursive_mutex> lock(building);
    RlShadingContext *owner = c->copiedFrom ? c->copiedFrom : c;
    if (!owner->defaultMaterial) {
        _LtMaterial *m = NewRecord(owner);
        if (!m)
            return nullptr;
        // The pointer is stored before the shaders are created, so a nested request on the same
        // thread gets this record instead of starting another. The mutex is recursive for the same
        // kind of nesting.
        owner->defaultMaterial = c->defaultMaterial = m;
        static const struct
        {
            LtNat32 shaderClass;
            const char *name;
        } kDefaults[] = {{kRlColourClass, "plain"},
                         {kRlReflectanceClass, "matte"},
                         {kRlTransparencyClass, "none"},
                         {kRlDisplacementClass, "none"}};
        // Each prototype name is set through the ordinary setter, which advances the change
        // counter. The first three calls leave a surface slot empty, so the texture and ray
        // tracing needs are worked out only on the fourth, the displacement shader.
        for (const auto &d : kDefaults)
            LiMaterialSetShaderByPrototype(m, d.shaderClass, d.name);
        if (LtShader displacement = m->slots[kRlSlotDisplacement])
            owner->defaultDisplacementEntry = RlShaderGetEvaluationPair(displacement)[1];
        if (LtShader transparency = m->slots[kRlSlotTransparency])
            owner->defaultTransparencyEntry = RlShaderGetEvaluationPair(transparency)[1];
    }
    // A context that did not build the material still needs these values, so they are copied from
    // the owner on this path whether or not the block above ran.
    c->defaultDisplacementEntry = owner->defaultDisplacementEntry;
    c->defaultTransparencyEntry = owner->defaultTransparencyEntry;
    c->defaultMaterial = owner->defaultMaterial;
    return c->defaultMaterial;
}

LtShader CopyShader(LtShader shader)
{
    return shader ? LiShaderCopy(shader) : nullptr;
}

// The control's shader slot of the default material: 0x50003 names the
// displacement shader and 0x50004 the transparency shader.
LtNat32 ControlClass(LtNat32 code)
{
    switch (code) {
    case 0x50001:
        return kRlColourClass;
    case 0x50002:
        return kRlReflectanceClass;
    case 0x50003:
        return kRlDisplacementClass;
    case 0x50004:
        return kRlTransparencyClass;
    default:
        return 0;
    }
}

} // namespace

LtMaterial RlMaterialDefault(void)
{
    return DefaultMaterial();
}

LtStatus RlMaterialInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    c->materialInitWord = 1;
    // An existing free list is kept, so calling this again does not lose the list that live
    // materials were allocated from.
    if (!c->materialFreeList)
        c->materialFreeList = LiFreeListCreate(0x50002, sizeof(_LtMaterial));
    return c->materialFreeList ? 0 : 0x20000006;
}

LtStatus RlMaterialTerminate(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return 0;
    LtStatus status = 0;
    // The default material goes first, because MaterialRelease hands its record back to the free
    // list destroyed below. MaterialRelease is called directly since
    // LiMaterialDecrementReferenceCount ignores the default material.
    if (c->defaultMaterial) {
        status |= MaterialRelease(c->defaultMaterial);
        c->defaultMaterial = nullptr;
    }
    if (c->materialFreeList)
        LiFreeListDestroy(c->materialFreeList);
    c->materialFreeList = nullptr;
    return status;
}

LtMaterial LiMaterialCreate(void)
{
    return LiMaterialCopy(nullptr);
}

// A null source means the default material, which is how LiMaterialCreate works. Shaders are
// duplicated with LiShaderCopy instead of shared, so later changes to the source's slots do not
// reach the copy. The copy gets its own id and a reference count of 1.
LtMaterial LiMaterialCopy(LtMaterial from)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!from)
        from = DefaultMaterial();
    if (!from)
        return nullptr;
    // NewRecord gives null when there is no context, so past the check below c can be used without
    // another test.
    _LtMaterial *m = NewRecord(c);
    if (!m)
        return nullptr;
    m->transparent = from->transparent;
    m->displaces = from->displaces;
    m->hasTextureSpace = from->hasTextureSpace;
    m->needsTextureCoordinates = from->needsTextureCoordinates;
    m->needsRayTracing = from->needsRayTracing;
    m->genericPtr = from->genericPtr;
    m->applicationWord = from->applicationWord;
    m->overrides.classBits = from->overrides.classBits;
    for (int slot : {kRlSlotColour, kRlSlotReflectance, kRlSlotDisplacement, kRlSlotTransparency,
                     kRlSlotTextureSpace, kRlSlotVertex})
        m->slots[slot] = CopyShader(from->slots[slot]);
    // A pipeline shader that is the context's own is not duplicated; the copy's slot then stays
    // null from the cleared record.
    if (from->slots[kRlSlotPipeline] && from->slots[kRlSlotPipeline] != c->pipelineShader)
        m->slots[kRlSlotPipeline] = CopyShader(from->slots[kRlSlotPipeline]);
    for (int slot = 0; slot < 5; ++slot)
        m->overrides.slots[slot] = CopyShader(from->overrides.slots[slot]);
    // The present flag is derived from what was actually copied, so an override whose copy came
    // back null does not count.
    for (LtShader s : m->overrides.slots)
        if (s)
            m->overrides.present = 1;
    for (RlPluginLightReference *r = from->pluginLights; r; r = r->next)
        if (AppendLight(&m->pluginLights, r->light, r->data) != 0)
            break;
    // A per-class list that cannot be copied leaves it and the lists after
    // it empty; the copy is still returned.
    bool failed = false;
    for (LtNat32 k = 0; k < kRlReflectanceClassCount && !failed; ++k)
        for (RlPluginLightReference *r = from->pluginLightsByClass[k]; r && !failed; r = r->next)
            if (AppendLight(&m->pluginLightsByClass[k], r->light, r->data) != 0) {
                FreeLightList(m->pluginLightsByClass[k]);
                failed = true;
            }
    // One behind the counter, so the stamp cannot match and the first RlMaterialPrepare does its
    // work: with the counter at 40 the stamp is 39. Until then the derived values are those of
    // NewRecord, such as an average colour of 1, 1, 1.
    m->stamp = RlShaderChangeCountGet() - 1;
    return m;
}

// Gives up one reference; the material goes away only if that was the last. A call on the default
// material also returns 0 and changes nothing.
LtStatus LiMaterialDestroy(LtMaterial m)
{
    if (!m) {
        Post(kBad, 237, {nullptr});
        return kBad;
    }
    LiMaterialDecrementReferenceCount(m);
    return 0;
}

// The default material is not counted, so both counting calls return 0 for it and leave it alone.
LtNat32 LiMaterialIncrementReferenceCount(LtMaterial m)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!m || (c && m == c->defaultMaterial))
        return 0;
    return ++m->references;
}

LtNat32 LiMaterialDecrementReferenceCount(LtMaterial m)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!m || (c && m == c->defaultMaterial))
        return 0;
    // With two references the first call returns 1 and the second releases the material and
    // returns 0. A result of 0 can also mean a null or default material, so it does not prove that
    // something was freed.
    if (m->references > 1)
        return --m->references;
    MaterialRelease(m);
    return 0;
}

LtStatus LiMaterialSetShader(LtMaterial m, LtShader shader)
{
    if (!m) {
        Post(kBad, 238, {m});
        return kBad;
    }
    int slot = SlotOfClass(ClassOf(shader));
    if (!shader || slot < 0) {
        Post(kBad, 240, {shader, m});
        return kBad;
    }
    // Setting the shader already in the slot returns before the counter moves, so no material is
    // prepared again for it.
    if (m->slots[slot] == shader)
        return 0;
    // The new shader gains its reference before the old one loses its own,
    // so a shader held only here survives being set again.
    LiShaderIncrementReferenceCount(shader);
    LtStatus status = 0;
    Release(m->slots[slot], status);
    m->slots[slot] = shader;
    if (slot == kRlSlotTextureSpace)
        m->hasTextureSpace = 1;
    RlShaderChangeCountIncrement();
    // The needs are worked out only once all four surface slots are filled, since RecomputeNeeds
    // asks the prototype of each of them.
    if (m->slots[kRlSlotColour] && m->slots[kRlSlotDisplacement] && m->slots[kRlSlotTransparency] &&
        m->slots[kRlSlotReflectance])
        RecomputeNeeds(m);
    return status;
}

LtStatus LiMaterialSetShaderByPrototype(LtMaterial m, LtNat32 shaderClass, const char *name)
{
    LtShader shader = LiShaderCreate(shaderClass, name);
    if (!shader)
        return kBad;
    LtStatus status = LiMaterialSetShader(m, shader);
    // The slot took its own reference in LiMaterialSetShader, so the one from creation is dropped
    // here. If the set failed, this same call disposes of the shader.
    LiShaderDestroy(shader);
    return status;
}

LtShader LiMaterialGetShader(LtMaterial m, LtNat32 shaderClass)
{
    if (!m) {
        Post(kBad, 239, {nullptr});
        return nullptr;
    }
    int slot = SlotOfClass(shaderClass);
    if (slot < 0) {
        LiDiagnosticBegin(kBad, 241, 5);
        LiDiagnosticInt32(static_cast<LtInt32>(shaderClass));
        LiDiagnosticGenericPtr(m);
        LiDiagnosticEnd();
        return nullptr;
    }
    return m->slots[slot];
}

LtStatus LiMaterialSetTextureSpace(LtMaterial m, LtShader space)
{
    if (!m)
        return kBad;
    if (m->slots[kRlSlotTextureSpace] == space)
        return 0;
    // The early return above has ruled out the shader already held, so the old one can be released
    // before the new one gains its reference.
    LtStatus status = 0;
    Release(m->slots[kRlSlotTextureSpace], status);
    RlShaderChangeCountIncrement();
    if (!space) {
        m->hasTextureSpace = 0;
        return status;
    }
    if (ClassOf(space) != kRlTextureSpaceClass) {
        m->hasTextureSpace = 0;
        return kBad;
    }
    LiShaderIncrementReferenceCount(space);
    m->slots[kRlSlotTextureSpace] = space;
    m->hasTextureSpace = 1;
    return status;
}

LtShader LiMaterialGetTextureSpace(LtMaterial m)
{
    return m ? m->slots[kRlSlotTextureSpace] : nullptr;
}

LtStatus LiMaterialSetColour(LtMaterial m, const double *colour)
{
    if (!m || !colour)
        return kBad;
    LtData value{};
    value.type = LtTypeColour;
    value.value.v[0] = colour[0];
    value.value.v[1] = colour[1];
    value.value.v[2] = colour[2];
    return LiShaderSetArg(m->slots[kRlSlotColour], "colour", &value);
}

namespace
{

// Reads a named value that the shader provides, widening single precision to double. Zero is
// returned for a missing shader, a failed call and an unknown name alike, so a caller cannot tell
// these from a real zero.
double PredefinedReal(LtShader shader, const char *name)
{
    if (!shader)
        return 0;
    LtData out{};
    int found = 0;
    if (LiShaderGetPredefinedArg(shader, name, &out, &found) != 0 || !found)
        return 0;
    return out.type == LtTypeSingle ? out.value.single : out.value.d;
}

} // namespace

double LiMaterialDiffuseReflectance(LtMaterial m)
{
    LtShader r = m ? m->slots[kRlSlotReflectance] : nullptr;
    if (!r)
        return 0;
    // The shader is reset before its value is read, so a call to this function changes the
    // shader's state and is not a plain getter.
    LiShaderReset(r);
    return PredefinedReal(r, "reflectance kd");
}

double LiMaterialSpecularTransmission(LtMaterial m)
{
    LtShader r = m ? m->slots[kRlSlotReflectance] : nullptr;
    if (!r)
        return 0;
    LiShaderReset(r);
    return PredefinedReal(r, "reflectance kt");
}

namespace
{

// LiMaterialSupportsPatchProps tests the same bit as a literal 0x800, so the two have to change
// together.
constexpr LtNat32 kPatchPropertyMode = 0x800;

// Patch-property mode: the colour shader of a material being prepared runs
// at entry level 3 with the patch anti-aliasing context active, over a
// unit patch of four corners, so a shader that reads patch properties
// answers whether it supports them. The entry level and the active kind
// are put back afterwards.
constexpr double kPatchNormal = 0.57736;

void RunOverUnitPatch(RlShadingContext *c, RlShaderGlobals *g, LtShader colour)
{
    auto *aa = static_cast<RlAAState *>(c->aaState);
    const LtInt32 level = c->entryLevel;
    const LtInt32 kind = aa ? aa->activeKind : 0;
    // The kind is switched before RlAAContextGetActive is called below, so that the lookup is made
    // with the patch kind in force.
    if (aa)
        aa->activeKind = kRlAAKindPatch;
    g->prim = nullptr;
    g->transform = nullptr;
    // s and t equal each corner's x and y: the third corner has s = 1, t = 1 and position (1, 1,
    // 0). The arrays are static because the context is given their addresses, which stay valid
    // after this function returns.
    static const double s[4] = {0, 0, 1, 1}, t[4] = {0, 1, 1, 0};
    static const double corners[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    constexpr double a = kPatchNormal;
    static const double normals[12] = {-a, -a, a, -a, a, a, a, a, a, a, -a, a};
    if (LiAAContext *patch = RlAAContextGetActive(c)) {
        const LtData count = RlDataNat32(4, static_cast<LtTypeCode>(2));
        LtData sValues = RlDataPointer(s), tValues = RlDataPointer(t), positions = RlDataPointer(corners),
               normalValues = RlDataPointer(normals);
        sValues.type = tValues.type = 14;
        const LtData *arguments[] = {&count, &sValues, &tValues, &positions, &normalValues};
        // The five arguments take indices 3 to 7 in this order: count, s, t, positions, normals.
        for (LtNat32 i = 0; i < 5; ++i)
            LiAAContextSTSetArg(patch, 3 + i, arguments[i]);
    }
    c->entryLevel = 3;
    LiShaderExecute(colour);
    c->entryLevel = level;
    if (aa)
        aa->activeKind = kind;
}

} // namespace

LtNat32 RlMaterialNeedsTextureCoordinates(LtMaterial m)
{
    return RlShaderPrototypeTextureDataFlag(m->slots[kRlSlotColour]) ||
           RlShaderPrototypeTextureDataFlag(m->slots[kRlSlotDisplacement]) ||
           RlShaderPrototypeTextureDataFlag(m->slots[kRlSlotTransparency]) ||
           RlShaderPrototypeTextureDataFlag(m->slots[kRlSlotReflectance]);
}

// Brings the derived fields up to date and returns at once when the stamp matches the counter. The
// order is: reset the shaders, run the colour shader on pushed globals for the average colour,
// then read the flags and values that depend on the other shaders.
LtStatus RlMaterialPrepare(LtMaterial m)
{
    if (m->stamp == RlShaderChangeCountGet())
        return 0;
    LtStatus status = 0;
    for (int slot : {kRlSlotColour, kRlSlotReflectance, kRlSlotTransparency, kRlSlotDisplacement}) {
        if (m->slots[slot])
            status |= LiShaderReset(m->slots[slot]);
        // Leaves before the globals are pushed, so there is nothing to pop. The stamp is not
        // updated, so the next call tries again.
        if (status & 0x2)
            return status;
    }
    if (m->slots[kRlSlotTextureSpace])
        status |= LiShaderReset(m->slots[kRlSlotTextureSpace]);
    for (int slot : {kRlOverrideAll, kRlOverrideColour, kRlOverrideDisplacement, kRlOverrideReflectance,
                     kRlOverrideTransparency})
        if (m->overrides.slots[slot])
            status |= LiShaderReset(m->overrides.slots[slot]);
    RlShadingContext *c = RlShadingContextGet();
    status |= RlShaderGlobalsPush(c);
    RlShaderGlobals *g = c ? c->shaderGlobals : nullptr;
    if (g) {
        RlShaderGlobalsDefaults(c, g);
        // The preparation run shades no pixel of the image. The pixel
        // position the last pass left behind would otherwise reach shaders
        // that record per pixel, and the image would depend on which pass
        // ran before it.
        g->xp = g->yp = -1;
        if (c->modeFlags & kPatchPropertyMode)
            RunOverUnitPatch(c, g, m->slots[kRlSlotColour]);
        else
            LiShaderExecute(m->slots[kRlSlotColour]);
        // The result is read from the globals before the pop, which ends the use of the pushed
        // set. Without globals this block is skipped and the average colour keeps its earlier
        // value.
        for (int i = 0; i < 3; ++i)
            m->averageColour[i] = g->Co[i];
        status |= RlShaderGlobalsPop(c);
    }
    m->diffuseReflectance = LiMaterialDiffuseReflectance(m);
    if (LtShader r = m->slots[kRlSlotReflectance]) {
        m->reflects = Flag(r, 1) != 0;
        m->specularTransmission = LiMaterialSpecularTransmission(m);
        // Any positive kt counts as transmitting; a shader that does not provide the value reads
        // as zero and so does not.
        m->transmits = m->specularTransmission > 0;
    } else {
        m->reflects = 0;
        m->specularTransmission = 0;
        m->transmits = 0;
    }
    m->transparent = Flag(m->slots[kRlSlotTransparency], 1) != 0;
    // Whether shading wants texture coordinates, and so whether the
    // material's texture space takes part, is settled here rather than
    // when a render thread loads the stages: threads only read it.
    m->needsTextureCoordinates = RlMaterialNeedsTextureCoordinates(m);
    // Narrower than the setters' meaning: they set the flag whenever a texture space is held,
    // while after preparation it also requires that a surface shader wants texture coordinates.
    m->hasTextureSpace = m->slots[kRlSlotTextureSpace] != nullptr && m->needsTextureCoordinates;
    m->patchState = 0;
    if (LtShader colour = m->slots[kRlSlotColour]) {
        // If no prototype has this name the lookup is null and only the flag test decides, so a
        // null prototype never counts as a match.
        LtShaderPrototype wrapped = LiShaderPrototypeFindFromName(kRlColourClass, "wrapped image");
        if ((wrapped && LiShaderGetShaderPrototype(colour) == wrapped) || (Flag(colour, 4) & 0x1))
            m->patchState = 1;
    }
    // Stamped last, so counter changes made during the preparation itself do not make the material
    // look stale at once.
    m->stamp = RlShaderChangeCountGet();
    return status;
}

// Despite the name this does not force anything: a material whose stamp is current is left as it
// is.
LtStatus LiMaterialReset(LtMaterial m)
{
    if (!m) {
        Post(kBad, 299, {nullptr});
        return kBad;
    }
    return RlMaterialPrepare(m);
}

LtStatus LiMaterialGetAverageColour(LtMaterial m, double *colour)
{
    if (!m) {
        Post(kBad, 300, {nullptr});
        if (colour)
            colour[0] = colour[1] = colour[2] = 0;
        return kBad;
    }
    // The colour is copied out whatever the status says. If the preparation stopped early, the
    // caller gets the last computed value, or 1, 1, 1 for a material never prepared.
    LtStatus status = RlMaterialPrepare(m);
    if (colour)
        for (int i = 0; i < 3; ++i)
            colour[i] = m->averageColour[i];
    return status;
}

// Reads the shader flags directly instead of the prepared fields, so no preparation is triggered.
// Empty slots give no flags, so a material lacking both shaders counts as opaque, while a null
// material does not.
LtNat32 LiMaterialIsOpaque(LtMaterial m)
{
    if (!m)
        return 0;
    return Flag(m->slots[kRlSlotTransparency], 1) == 0 && Flag(m->slots[kRlSlotReflectance], 1) == 0;
}

LtNat32 LiMaterialSupportsPatchProps(LtMaterial m)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!m || !c || !(c->modeFlags & 0x800))
        return 0;
    if (m->patchState == 2)
        RlMaterialPrepare(m);
    return m->patchState == 1;
}

LtStatus LiMaterialSetGenericPtr(LtMaterial m, void *pointer)
{
    if (!m)
        return kBad;
    m->genericPtr = pointer;
    return 0;
}

void *LiMaterialGetGenericPtr(LtMaterial m)
{
    return m ? m->genericPtr : nullptr;
}

LtStatus LiMaterialSetId(LtMaterial m, LtNat32 id)
{
    if (!m)
        return kBad;
    m->id = id;
    return 0;
}

LtNat32 LiMaterialGetId(LtMaterial m)
{
    return m ? m->id : 0;
}

// The context's hook comes first; the registered callback is used only without a hook, with a
// non-null context and with the module initialised. If neither applies, the result is 0 with *out
// left null, so callers must test the pointer as well as the status.
LtStatus LiMaterialGetName(void *context, LtMaterial m, const char **out)
{
    if (out)
        *out = nullptr;
    if (!m || !out)
        return kBad;
    typedef LtStatus (*NameFunc)(void *, LtMaterial, const char **);
    RlShadingContext *c = RlShadingContextGet();
    if (c && c->materialNameHook)
        return reinterpret_cast<NameFunc>(c->materialNameHook)(context, m, out);
    if (context && LiModuleIsInitialised(23, 0))
        if (LtFunc entity = LiCallBackGet(0x170001))
            return reinterpret_cast<NameFunc>(entity)(context, m, out);
    return 0;
}

// Keeps two lists in step: one of all attached lights and one per reflectance class. A light is
// attached once per material, so attaching it with index 1 and then with index 2 leaves it under 1
// and still returns 0.
LtStatus LiMaterialPluginLightAttach(LtMaterial m, RlPluginLight *light, LtNat32 index)
{
    if (!m || !light || index >= kRlReflectanceClassCount)
        return kBad;
    if (FindLight(&m->pluginLights, light))
        return 0;
    if (AppendLight(&m->pluginLights, light, nullptr) != 0)
        return 0x20000006;
    if (AppendLight(&m->pluginLightsByClass[index], light, nullptr) != 0) {
        // Undoes the first append, so a failure leaves the light in neither list.
        RemoveLight(&m->pluginLights, light);
        return 0x20000006;
    }
    return 0;
}

// The index has to be the one given at attachment, or kRlEveryReflectanceClass to search every
// class list; with another index the per-class entry stays. A light that is not attached returns 0
// without its callback being run.
LtStatus LiMaterialPluginLightDetach(LtMaterial m, RlPluginLight *light, LtNat32 index)
{
    if (!m || !light)
        return kBad;
    if (!FindLight(&m->pluginLights, light))
        return 0;
    RlPluginLightDetachFunc detach = DetachOf(light);
    // The callback runs before the references go, while the material's hold still counts on the
    // light.
    LtStatus status = detach ? detach(m, light) : 0;
    RemoveLight(&m->pluginLights, light);
    if (index == kRlEveryReflectanceClass) {
        for (RlPluginLightReference *&list : m->pluginLightsByClass)
            RemoveLight(&list, light);
    } else if (index < kRlReflectanceClassCount) {
        RemoveLight(&m->pluginLightsByClass[index], light);
    }
    return status;
}

LtStatus LiMaterialPluginLightIsAttached(LtMaterial m, RlPluginLight *light, LtNat32 *out)
{
    if (!m || !light)
        return kBad;
    if (out)
        *out = FindLight(&m->pluginLights, light) ? 1 : 0;
    return 0;
}

RlPluginLightReference *LiMaterialPluginLightListGet(LtMaterial m)
{
    return m ? m->pluginLights : nullptr;
}

LtStatus LiMaterialPluginLightSetData(LtMaterial m, RlPluginLight *light, void *data)
{
    if (!m || !light)
        return kBad;
    RlPluginLightReference **all = FindLight(&m->pluginLights, light);
    if (!all)
        return 2;
    (*all)->data = data;
    // The data pointer is stored in both entries for the light. Attaching puts a light in a single
    // class list, so the search stops at the first match; 2 is returned if only the main list had
    // it.
    for (RlPluginLightReference *&list : m->pluginLightsByClass)
        if (RlPluginLightReference **at = FindLight(&list, light)) {
            (*at)->data = data;
            return 0;
        }
    return 2;
}

LtStatus LiMaterialPluginLightGetData(LtMaterial m, RlPluginLight *light, void **out)
{
    if (!m || !light || !out)
        return kBad;
    RlPluginLightReference **all = FindLight(&m->pluginLights, light);
    if (!all)
        return 2;
    *out = (*all)->data;
    return 0;
}

// Replaces one of the default material's shaders by prototype name. Materials copied earlier hold
// their own shader copies and are not affected; later copies pick up the new one.
LtStatus RlMaterialControlSet(LtNat32 code, const LtData *value)
{
    LtNat32 shaderClass = ControlClass(code);
    if (!shaderClass)
        return 2;
    LtMaterial m = DefaultMaterial();
    // A known code with a missing or non-string value is accepted and ignored, as is a name that
    // LiShaderCreate cannot make a shader for: the old shader stays and the result is still 0.
    if (!m || !value || value->type != LtTypeString || !value->value.str)
        return 0;
    if (LtShader shader = LiShaderCreate(shaderClass, value->value.str)) {
        LiMaterialSetShader(m, shader);
        LiShaderDestroy(shader);
    }
    return 0;
}

LtStatus RlMaterialControlGet(LtNat32 code, LtData *value)
{
    LtNat32 shaderClass = ControlClass(code);
    if (!shaderClass)
        return 2;
    LtMaterial m = DefaultMaterial();
    if (value)
        *value = RlDataText(m ? NameOf(m->slots[SlotOfClass(shaderClass)]) : nullptr);
    return 0;
}

LtShader RlMaterialOverrideGet(LtMaterial m, LtNat32 shaderClass)
{
    if (!m) {
        Post(kBad, 239, {nullptr});
        return nullptr;
    }
    int slot = OverrideSlotOfClass(shaderClass);
    if (slot < 0) {
        LiDiagnosticBegin(kBad, 241, 5);
        LiDiagnosticInt32(static_cast<LtInt32>(shaderClass));
        LiDiagnosticGenericPtr(m);
        LiDiagnosticEnd();
        return nullptr;
    }
    return m->overrides.slots[slot];
}

LtStatus RlMaterialOverrideSet(LtMaterial m, LtNat32 shaderClass, LtShader shader)
{
    if (!m) {
        Post(kBad, 238, {nullptr});
        return kBad;
    }
    return OverrideSet(m->overrides, m, shaderClass, shader);
}

// Unlike RlMaterialOverrideGet, an unknown class returns null without posting a diagnostic, and no
// reference is added for the caller.
LtShader RlGlobalOverrideGet(LtNat32 shaderClass)
{
    RlShadingContext *c = RlShadingContextGet();
    int slot = OverrideSlotOfClass(shaderClass);
    return c && slot >= 0 ? c->globalShaders.slots[slot] : nullptr;
}

LtStatus RlGlobalOverrideSet(LtNat32 shaderClass, LtShader shader)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    return OverrideSet(c->globalShaders, nullptr, shaderClass, shader);
}
