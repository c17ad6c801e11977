// Generic light records and their aliases, the method table and the
// preparation for an image, sampling, light contexts and samples from the
// calling thread's pools, visible-sample rings, emitted power, the light's
// primitive, and the photon emitters the photon module answers.
#include "lishader.h"
#include "limemman.h"
#include "si_shadw.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

// The geometry module's unit scaling.
LI_EXPORT LtFloat *LiUnitsLinearScale(LtFloat *value);
// Both scalers are used for their effect on the value behind the pointer: Complete passes a local
// variable and reads it afterwards, ignoring the returned pointer.
LI_EXPORT LtFloat *LiUnitsSquareScale(LtFloat *value);

namespace
{

// Zero means success throughout. Pool destruction ORs statuses together, so a nonzero answer from
// there says that something failed but need not equal any one code.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kBadArgument = 0x40000012,
                   kNoSample = 0x20000102, kNoPhotons = 0x20000082;
constexpr LtNat32 kContextFreeList = 0x50007, kSampleFreeList = 0x50008;
constexpr LtNat32 kContextTag = 171;
// Type 4 sampling asks for at most this many samples of one light per
// point: a light shader that never says "no more" cannot hang a render.
constexpr int kMaxSamplesPerLight = 1 << 16;
// The photon module's callbacks.
constexpr LtNat32 kPhotonCreate = 0x9C040A, kPhotonEmit = 0x9C040B, kPhotonWeight = 0x9C040C,
                  kPhotonDestroy = 0x9C040D;
// Method slots.
enum : LtNat32
{
    // The values are indices into the record's method table and are also what callers hand to
    // LiLightGetMethod and LiLightSetMethod, so they must not be renumbered. Slots from kKindFirst
    // on hold three kind callbacks: 23, 24 and 25, inside the table's 29 entries.
    kPrepare = 0,
    kEnd = 1,
    kNextSample = 2,
    kPower = 3,
    kDestroyShadow = 6,
    kSoftShadow = 7,
    kHardShadow = 8,
    kTransparentSoft = 9,
    kTransparentHard = 10,
    kSecondType1 = 11,
    kSecondType2 = 12,
    kThirdType1 = 13,
    kThirdType2 = 14,
    kFallOff = 15,
    kInverseFallOff = 16,
    kPrimitive = 18,
    kSample = 19,
    kRayData = 20,
    kRayDataCreate = 21,
    kRayDataDestroy = 22,
    kKindFirst = 23,
};

// The records of light shaders on the main shading context.
std::unordered_map<LtShader, LtGenericLight> &Bound()
{
    // Built on first use. The map has no lock of its own, so binding, unbinding and destroying
    // records must not overlap a lookup on another thread.
    static std::unordered_map<LtShader, LtGenericLight> bound;
    return bound;
}

// The table stores every method under one untyped function type. A caller must cast a slot back to
// the exact form it was stored with, for example RlLightPrepareFunc for kPrepare, before calling
// it.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus EmptyKindCallback(void)
{
    return 0;
}

RlLightGroupContext *Pools()
{
    return RlLightGroupContextGet();
}

// Finds the record of a shader in one group by walking the chains through chainLink. In a render
// thread's groups these are the aliases, so the answer is that thread's own copy.
LtGenericLight FindInGroup(LtLightGroup g, LtShader shader)
{
    if (!g)
        return nullptr;
    // Only the four chains of light records are searched. The data chain is a separate list of
    // another type, and its enumerator, 4, would index past chains[4].
    static constexpr int kOrder[] = {kRlChainType2, kRlChainType4, kRlChainType1Word8, kRlChainType1Word16};
    for (int k : kOrder)
        for (LtGenericLight m = g->chains[k]; m; m = m->chainLink)
            if (m->shader == shader)
                return m;
    return nullptr;
}

// Picks the functions Complete will run from the effective type and flags, so those must be
// settled first. Type 2 takes the hard evaluators and anything else the soft ones; effective
// shadow flag 0x1 selects the transparent variant. Light flags 0x2 and 0x10 add the second and
// third function. A chosen slot may be empty, which Complete skips.
void SetShadowFunctions(LtGenericLight l)
{
    const LtNat32 flags = l->state.effectiveLightFlags;
    const bool transparent = (l->state.effectiveShadowFlags & 0x1) != 0;
    if (l->state.effectiveShadowType == 2) {
        l->shadowEvaluator = l->methods[transparent ? kTransparentHard : kHardShadow];
        l->shadowSecond = flags & 0x2 ? l->methods[kSecondType2] : nullptr;
        l->shadowThird = flags & 0x10 ? l->methods[kThirdType2] : nullptr;
    } else {
        l->shadowEvaluator = l->methods[transparent ? kTransparentSoft : kSoftShadow];
        l->shadowSecond = flags & 0x2 ? l->methods[kSecondType1] : nullptr;
        l->shadowThird = flags & 0x10 ? l->methods[kThirdType1] : nullptr;
    }
}

// Loads the state block with the point to be lit before the prepare method sees it. Shadows are
// evaluated only when the light casts them and the caller asks for them. A missing point or normal
// becomes zeros, and noNormal tells a missing normal from a real one. The approximate shadow
// decision belongs to one point and must be cleared here, or the last point's answer would be
// reused.
void StoreEvaluation(LtGenericLight l, LtNat32 shadows, double u, double v, const double *point,
                     const double *normal)
{
    l->state.shadowsInEvaluation = l->castsShadows && shadows ? 1 : 0;
    l->state.parameters[0] = u;
    l->state.parameters[1] = v;
    for (int i = 0; i < 3; ++i) {
        l->state.point[i] = point ? point[i] : 0;
        l->state.normal[i] = normal ? normal[i] : 0;
    }
    l->state.noNormal = normal ? 0 : 1;
    l->state.levelFive = 0;
    l->state.approximateState = 0;
    l->state.approximateTransmission = 0;
}

// Completes one sample: shadows and fall-off; answers whether it is
// visible.
bool Complete(LtGenericLight l, LtLightSample s)
{
    // Without shadow evaluation the factor stays 0, yet the colour is not darkened: the multiplier
    // below is then 1. A 0 here therefore does not by itself mean full shadow.
    s->shadowFactor = 0;
    bool visible = true;
    bool shadowed = false;
    if (l->state.shadowsInEvaluation) {
        shadowed = true;
        s->shadowFactor = 1;
        // Every installed function runs, even after an earlier one has found the sample hidden,
        // since each may also write to the sample. One hidden answer is enough to hide it.
        for (LtFunc f : {l->shadowEvaluator, l->shadowSecond, l->shadowThird}) {
            if (!f)
                continue;
            // Starts at 1, so a function that leaves the word alone counts as seeing the light.
            LtNat32 seen = 1;
            reinterpret_cast<RlLightShadowFunc>(f)(l, &l->state, s, &seen);
            visible = visible && seen;
        }
    }
    // With shadow flag 0x1 the shadow factor is kept in the sample but not multiplied into the
    // colour. Example: colour 0.8, shadow factor 0.25 and fall-off 0.5 give 0.8 * 0.125 = 0.1;
    // with the flag set the result is 0.8 * 0.5 = 0.4.
    const bool scaleByShadow = shadowed && !(l->state.effectiveShadowFlags & 0x1);
    double factor = scaleByShadow ? s->shadowFactor : 1;
    // Fall-off type 1, the default of a new record, means no attenuation. The distances are scaled
    // in local copies so that the sample keeps its model units.
    if (l->fallOffType != 1 && l->fallOff) {
        // The laws work in the session's units, the samples in model units.
        LtFloat distance = s->distance[0], squared = s->distance[1];
        LiUnitsLinearScale(&distance);
        LiUnitsSquareScale(&squared);
        factor *= reinterpret_cast<RlLightFallOffFunc>(l->fallOff)(l->fallOffType, l->fallOffData, distance,
                                                                   squared);
    }
    for (double &c : s->colour)
        c *= factor;
    return visible;
}

LtStatus PhotonsMissing(void)
{
    return kNoPhotons;
}

} // namespace

// Pools.

LtStatus RlLightPoolCreate(RlLightGroupContext *c)
{
    // Call once per context before any light context, sample or reference is made from it. A
    // second call without a destroy between would overwrite the pointers to the first pools.
    if (!c)
        return kRefused;
    c->contextPool = LiFreeListCreate(kContextFreeList, sizeof(_LtLightContext));
    c->samplePool = LiFreeListCreate(kSampleFreeList, sizeof(_LtLightSample));
    c->generator = LiGenericReferenceGeneratorCreate();
    if (c->contextPool && c->samplePool && c->generator)
        return 0;
    // All three members were assigned before the test, so the destroy releases whichever were made
    // and skips the null ones.
    RlLightPoolDestroy(c);
    return kNoMemory;
}

LtStatus RlLightPoolDestroy(RlLightGroupContext *c)
{
    // Everything drawn from these pools must be out of use by now. The pointers are cleared at the
    // end, so a second call finds nothing to release and returns 0.
    if (!c)
        return 0;
    LtStatus status = 0;
    if (c->contextPool)
        status |= LiFreeListDestroy(c->contextPool);
    if (c->samplePool)
        status |= LiFreeListDestroy(c->samplePool);
    if (c->generator)
        status |= LiGenericReferenceGeneratorDestroy(c->generator);
    c->contextPool = c->samplePool = c->generator = nullptr;
    return status;
}

// Records.

LtGenericLight LiLightGenericLightCreate(LtNat32 type, LtNat32 secondType)
{
    auto *l = static_cast<LtGenericLight>(LiAllocate(sizeof(_LtGenericLight)));
    if (!l)
        return nullptr;
    // The zeroed record has no shader, group, shadow map or flags; only defaults that differ from
    // zero are set below. Shadow flag source 8 means that the flags come from the shading context,
    // and both fall-off slots are filled so that LiLightGenericLightInitialise finds a complete
    // pair.
    std::memset(l, 0, sizeof(*l));
    l->globals = LiShaderGetGlobals();
    l->type = type;
    l->secondType = secondType;
    l->shadowType = 1;
    l->shadowFlagsSource = 8;
    l->fallOffType = 1;
    l->methods[kFallOff] = Fn(LiLightFallOff);
    l->methods[kInverseFallOff] = Fn(LiLightInverseFallOff);
    return l;
}

// Releases an original record with what hangs off it; aliases go through LiLightAliasDestroy
// instead. It returns null so that the caller can clear its pointer in the same statement.
LtGenericLight LiLightGenericLightDestroy(LtGenericLight l)
{
    if (!l)
        return nullptr;
    // Marked before the shadow map method runs, so that method can no longer read the light's kind
    // from type.
    l->type = kRlLightDestroyedMark;
    if (l->shadowMap && l->methods[kDestroyShadow])
        reinterpret_cast<RlLightDestroyShadowFunc>(l->methods[kDestroyShadow])(l);
    // Ray data left behind by a volume shader goes with the light.
    if (l->rayDataRecord)
        LiLightGenericRayDataDestroy(l);
    // The binding is searched by record, not by shader. Left in place, it would make
    // LiLightAliasGetLight return freed memory.
    for (auto it = Bound().begin(); it != Bound().end(); ++it)
        if (it->second == l) {
            Bound().erase(it);
            break;
        }
    LiDeallocate(l);
    return nullptr;
}

// Settles what sampling relies on: defaults for empty method slots, effective shadow settings and
// the chosen shadow and fall-off functions. Run it after the light's own methods and flags are
// set. The shadow and fall-off choices are copies, so changing those slots later has no effect on
// sampling until this runs again.
LtStatus LiLightGenericLightInitialise(LtGenericLight l)
{
    if (!l)
        return kBadArgument;
    LtStatus status = 0;
    // Only empty slots are filled, so methods installed through LiLightSetMethod are kept, also
    // when this runs again.
    auto fill = [&](LtNat32 slot, LtFunc f) {
        if (!l->methods[slot])
            l->methods[slot] = f;
    };
    fill(kSoftShadow, Fn(LiLightEvaluateSoftShadow));
    fill(kHardShadow, Fn(LiLightEvaluateHardShadow));
    fill(kTransparentSoft, Fn(LiLightEvaluateTransparentSoftShadow));
    fill(kTransparentHard, Fn(LiLightEvaluateTransparentHardShadow));
    fill(kSecondType2, Fn(LiLightApproximateHardShadow));
    if (!l->methods[kSample]) {
        switch (l->type) {
        case 1:
            l->methods[kSample] = Fn(RlGenericLightNoSample);
            break;
        case 2:
            l->methods[kSample] = Fn(RlGenericLightSampleOne);
            break;
        case 4:
            l->methods[kSample] = Fn(RlGenericLightSampleMany);
            break;
        // An unknown type still gets a callable sampling method, one that yields nothing, and the
        // rest of the set-up goes on; the status reports the refusal.
        default:
            l->methods[kSample] = Fn(RlGenericLightNoSample);
            status = kRefused;
        }
    }
    if (l->flags & kRlLightUsesRayData) {
        // The three ray data methods are installed as a set, decided by the first slot alone. A
        // light that brings its own integrator keeps its own create and destroy slots as they are.
        if (!l->methods[kRayData]) {
            l->methods[kRayData] = Fn(RlLightRayIntegrate);
            l->methods[kRayDataCreate] = Fn(LiLightGenericRayDataCreate);
            l->methods[kRayDataDestroy] = Fn(LiLightGenericRayDataDestroy);
        }
        l->state.rayData = l->methods[kRayData];
    } else {
        l->state.rayData = nullptr;
    }
    // Without the flag the three slots are cleared, even if something was stored there before.
    if (!(l->flags & kRlLightUsesKindCallbacks)) {
        for (LtNat32 i = 0; i < 3; ++i)
            l->methods[kKindFirst + i] = nullptr;
    } else if (!l->methods[kKindFirst]) {
        for (LtNat32 i = 0; i < 3; ++i)
            l->methods[kKindFirst + i] = Fn(EmptyKindCallback);
        // The shading services that hold a callback triple per light kind
        // (point, spot, goniometric, projector, area) are not built yet:
        // every light keeps the empty callbacks.
    }
    // With no shading context the inherited shadow flags are 0 and ray-traced shadows count as
    // unavailable.
    RlShadingContext *c = RlShadingContextGet();
    const LtNat32 contextShadowFlags = c ? static_cast<LtNat32>(c->shadowFlags) : 0;
    l->state.effectiveShadowType = l->shadowType;
    // The second shadow function reads the light's shadow map: a map that
    // is stale (the light or the scene moved since it was made) counts as
    // none, or the light would shadow with the old depths.
    LtInt32 mapValid = 0;
    LiLightShadowMapGetValid(static_cast<RlShadowMap *>(l->shadowMap), &mapValid);
    // Only bit 0x2 depends on the map. With light flags 0x12 and a stale map the effective flags
    // are 0x10: the second function is dropped and the third still runs.
    l->state.effectiveLightFlags = mapValid ? l->lightFlags : l->lightFlags & ~0x2u;
    // Bit 0x8 of the source word selects the context's flags in place of the light's own;
    // otherwise the source word itself is used.
    l->state.effectiveShadowFlags = l->shadowFlagsSource & 0x8 ? contextShadowFlags : l->shadowFlagsSource;
    l->state.shadowsInEvaluation = l->castsShadows;
    const bool rayShadows = c && c->rayShadowsAllowed && c->rayCoreServices[0];
    // Type 2 needs ray shadows to be allowed and the first ray core service to be present. Only
    // the effective type falls back to 1; shadowType keeps the request, so a later run can honour
    // it.
    if (l->shadowType == 2 && !rayShadows)
        l->state.effectiveShadowType = 1;
    SetShadowFunctions(l);
    // The fall-off law and its inverse are taken as a pair. If either slot is empty, both built-in
    // functions are used, and the data is dropped so that data meant for another law does not
    // reach them.
    if (l->methods[kFallOff] && l->methods[kInverseFallOff]) {
        l->fallOff = l->methods[kFallOff];
        l->inverseFallOff = l->methods[kInverseFallOff];
    } else {
        l->fallOff = Fn(LiLightFallOff);
        l->inverseFallOff = Fn(LiLightInverseFallOff);
        l->fallOffData = nullptr;
    }
    // Methods called with only the state block find their record through this pointer.
    l->state.record = l;
    l->state.initialised = 1;
    for (LtNat32 &w : l->state.perImage)
        w = 0;
    return status;
}

LtGenericLight LiLightAliasCreate(LtGenericLight l)
{
    if (!l)
        return nullptr;
    if (l->shader) {
        // Render threads make their aliases of the same lights at once, and
        // a reset writes the shared shader's record.
        static std::mutex resets;
        std::lock_guard<std::mutex> guard(resets);
        // Done before the copy below, so that the alias starts from the record as the reset leaves
        // it.
        LiShaderReset(l->shader);
    }
    auto *alias = static_cast<LtGenericLight>(LiAllocate(sizeof(_LtGenericLight)));
    if (!alias)
        return nullptr;
    // A shallow copy: the methods, shadow map, instance data and fall-off data stay shared with
    // the original, which must outlive the alias.
    std::memcpy(alias, l, sizeof(*alias));
    // The copied link would lead into the original's chain; the alias is to be chained in a group
    // copy of its own thread.
    alias->chainLink = nullptr;
    alias->aliasWord = nullptr;
    // Without this, methods given the alias's state block would reach the shared original and
    // write there from several threads.
    alias->state.record = alias;
    return alias;
}

void LiLightAliasDestroy(LtGenericLight alias)
{
    if (!alias)
        return;
    // Frees only the copy. The shadow map is shared with the original, so its destroy method is
    // not called here.
    alias->aliasWord = nullptr;
    alias->shadowMap = nullptr;
    alias->type = kRlLightDestroyedMark;
    LiDeallocate(alias);
}

LtGenericLight LiLightAliasGetLight(LtShader shader)
{
    if (!shader)
        return nullptr;
    // The calling thread works on copied light state while the task farm
    // says it is farming (callback 0x52000B), or when its light groups are
    // a render thread's copy.
    RlLightGroupContext *c = RlLightGroupContextGet();
    RlShadingContext *shading = RlShadingContextGet();
    auto farming = shading ? reinterpret_cast<int (*)(void)>(shading->farmingQuery) : nullptr;
    if (c && (c->isThreadCopy || (farming && farming() != 0))) {
        // The context's groups are a ring, so the walk ends on returning to its start or on the
        // first hit; the default group is tried last. A shader found in neither gives null, and
        // the main context's records are not consulted as a fallback.
        LtGenericLight found = nullptr;
        RlGenericReference *list = c->groups;
        if (list) {
            RlGenericReference *n = list;
            do {
                found = FindInGroup(static_cast<LtLightGroup>(n->data), shader);
                n = n->next;
            } while (!found && n != list);
        }
        return found ? found : FindInGroup(c->defaultGroup, shader);
    }
    // A record filed with RlGenericLightBind comes before the one the shader itself carries.
    auto it = Bound().find(shader);
    if (it != Bound().end())
        return it->second;
    return static_cast<LtGenericLight>(RlShaderGetLight(shader));
}

namespace
{

// The records the shader database had made, by the instance data of their
// light shader: a light's entries are handed the data alone.
std::mutex &MadeLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<const void *, LtGenericLight> &MadeByData()
{
    static std::unordered_map<const void *, LtGenericLight> made;
    return made;
}

} // namespace

// Makes the record from three words: type, second type and third type. When the shader has
// instance data, the record is also filed under it for RlGenericLightOfData; with none, that
// lookup cannot find it.
void *RlGenericLightMake(LtShader shader, const LtNat32 *lightData)
{
    if (!shader || !lightData)
        return nullptr;
    LtGenericLight l = LiLightGenericLightCreate(lightData[0], lightData[1]);
    if (!l)
        return nullptr;
    l->thirdType = lightData[2];
    l->shader = shader;
    // The light shader's own data hangs off the record.
    l->instanceData = RlShaderGetDataFast(shader);
    if (l->instanceData) {
        std::lock_guard<std::mutex> guard(MadeLock());
        MadeByData()[l->instanceData] = l;
    }
    return l;
}

void RlGenericLightRelease(void *light)
{
    auto *l = static_cast<LtGenericLight>(light);
    if (l && l->instanceData) {
        std::lock_guard<std::mutex> guard(MadeLock());
        auto it = MadeByData().find(l->instanceData);
        // A newer record may have been filed under the same data since; its entry must stay, so
        // only an entry that still names this record is erased.
        if (it != MadeByData().end() && it->second == l)
            MadeByData().erase(it);
    }
    // Runs after the entry is gone and the lock released, so no new lookup by data can return the
    // record while it is being freed. A null light passes through harmlessly.
    LiLightGenericLightDestroy(l);
}

void *RlGenericLightOfData(const void *data)
{
    // The lock covers the map alone. The caller must make sure that the record is not released
    // while it uses the answer.
    std::lock_guard<std::mutex> guard(MadeLock());
    auto it = MadeByData().find(data);
    return it == MadeByData().end() ? nullptr : it->second;
}

LtStatus RlGenericLightBind(LtShader shader, LtGenericLight light)
{
    if (!shader || !light)
        return kBadArgument;
    light->shader = shader;
    // Replaces any earlier binding of the shader without destroying the earlier record.
    Bound()[shader] = light;
    return 0;
}

LtStatus RlGenericLightUnbind(LtShader shader)
{
    return Bound().erase(shader) ? 0 : kBadArgument;
}

LtFunc LiLightGetMethod(LtGenericLight l, LtNat32 index)
{
    return l && index < kRlLightMethodCount ? l->methods[index] : nullptr;
}

LtStatus LiLightSetMethod(LtGenericLight l, LtNat32 index, LtFunc function)
{
    if (!l || index >= kRlLightMethodCount)
        return kRefused;
    // A null function empties the slot, which lets the next LiLightGenericLightInitialise put its
    // default there, if the slot has one.
    l->methods[index] = function;
    return 0;
}

void *LiLightGetFallOffData(LtGenericLight l)
{
    return l ? l->fallOffData : nullptr;
}

LtStatus LiLightSetFallOffData(LtGenericLight l, void *data)
{
    if (l)
        l->fallOffData = data;
    return 0;
}

// Sampling.

LtStatus RlGenericLightNoSample(LtGenericLight, LtNat32, double, double, const double *, const double *,
                                LtLightSample *ring)
{
    // The ring is emptied even though nothing is sampled, so a caller that ignores the status does
    // not follow an old pointer.
    if (ring)
        *ring = nullptr;
    return kNoSample;
}

namespace
{

// The opening both sampling methods share: the ring emptied, the point
// stored for the light's evaluation and the light's prepare method called
// for its sample state (none without a prepare method).
LtStatus PrepareSampling(LtGenericLight l, LtNat32 shadows, double u, double v, const double *point,
                         const double *normal, LtLightSample *ring, RlLightSampleState **state)
{
    // The ring is checked and cleared before the light, so a null light also leaves an empty ring.
    if (!ring)
        return kBadArgument;
    *ring = nullptr;
    if (!l)
        return kBadArgument;
    StoreEvaluation(l, shadows, u, v, point, normal);
    // The prepare method receives the state block, not the record. Without one, state stays null
    // and the status is 0, which both callers treat as a light with nothing to give.
    return l->methods[kPrepare] ? reinterpret_cast<RlLightPrepareFunc>(l->methods[kPrepare])(&l->state, state)
                                : 0;
}

} // namespace

LtStatus RlGenericLightSampleOne(LtGenericLight l, LtNat32 shadows, double u, double v, const double *point,
                                 const double *normal, LtLightSample *ring)
{
    RlLightSampleState *state = nullptr;
    const LtStatus status = PrepareSampling(l, shadows, u, v, point, normal, ring, &state);
    // The returned status is that of the prepare method. A hidden sample therefore gives an empty
    // ring together with a successful status, so callers must test the ring as well.
    if (state && state->samples) {
        const bool visible = Complete(l, state->samples);
        // The end method runs for hidden samples too, but not when prepare gave no sample. The
        // state is read again after it, so it must leave the state and its sample usable.
        if (l->methods[kEnd])
            reinterpret_cast<RlLightEndFunc>(l->methods[kEnd])(&l->state, state);
        if (visible)
            *ring = state->samples;
    }
    return status;
}

LtStatus RlGenericLightSampleMany(LtGenericLight l, LtNat32 shadows, double u, double v, const double *point,
                                  const double *normal, LtLightSample *ring)
{
    RlLightSampleState *state = nullptr;
    const LtStatus status = PrepareSampling(l, shadows, u, v, point, normal, ring, &state);
    if (!state)
        return status;
    // A prepare method may deliver the whole chain itself; the next-sample method is asked only
    // when it left the chain empty.
    if (!state->samples && l->methods[kNextSample]) {
        // Points at the link to be written next: first the head in the state, then the chain word
        // of the newest sample. Samples thus stay in the order they were made.
        LtLightSample *tail = &state->samples;
        for (int i = 0; i < kMaxSamplesPerLight; ++i) {
            LtLightSample made = nullptr;
            // Starts at 0, so a method that does not set it ends the loop after its one sample.
            LtNat32 more = 0;
            reinterpret_cast<RlLightNextSampleFunc>(l->methods[kNextSample])(&l->state, state, &made, &more);
            if (!made)
                break;
            *tail = made;
            tail = &made->chain;
            if (!more)
                break;
        }
    }
    // Third type 1 completes each sample and returns the visible ones as a ring. Other values
    // return the untouched chain: its first sample, linked through chain, with no shadows or
    // fall-off applied. Example: with A, B and C made and B hidden, the ring handle is C, C leads
    // to A and A back to C, while the chain still runs A, B, C. Appending changes only the visible
    // link, so the walk along chain is not disturbed.
    if (l->thirdType == 1) {
        LtLightSample visible = nullptr;
        for (LtLightSample s = state->samples; s; s = s->chain)
            if (Complete(l, s))
                visible = LiLightSampleVisibleAppend(visible, s);
        *ring = visible;
    } else {
        *ring = state->samples;
    }
    // Called whenever prepare gave a state, even with no samples. The ring was stored beforehand,
    // so the end method must not release samples that it contains.
    if (l->methods[kEnd])
        reinterpret_cast<RlLightEndFunc>(l->methods[kEnd])(&l->state, state);
    return status;
}

// Contexts and samples.

LtStatus LiLightContextFill(LtGenericLight light, LtNat32 first, LtNat32 second, const double *point,
                            const double *direction, LtNat32 shadows, LtLightContext c)
{
    // Refilling a used context keeps some old values: the shadow type and flags change only when
    // shadows are asked for and a light is given, and a null point leaves the former point. A null
    // direction, by contrast, is written as zeros and noted in noDirection.
    if (!c)
        return 0;
    c->light = light;
    c->shadows = shadows;
    if (shadows && light) {
        c->shadowType = light->shadowType;
        c->lightFlags = light->lightFlags;
        RlShadingContext *sc = RlShadingContextGet();
        // Without a shading context the light's source word is copied as it stands, bit 0x8
        // included.
        c->shadowFlags = light->shadowFlagsSource & 0x8 && sc ? static_cast<LtNat32>(sc->shadowFlags)
                                                              : light->shadowFlagsSource;
    }
    c->words[0] = first;
    c->words[1] = second;
    if (point)
        for (int i = 0; i < 3; ++i)
            c->point[i] = point[i];
    for (int i = 0; i < 3; ++i)
        c->direction[i] = direction ? direction[i] : 0;
    c->noDirection = direction ? 0 : 1;
    c->reserved = -1.0;
    return 0;
}

LtStatus LiLightContextCreate(LtGenericLight light, LtLightContext *out)
{
    if (!out)
        return kBadArgument;
    *out = nullptr;
    RlLightGroupContext *p = Pools();
    auto *c = static_cast<LtLightContext>(p && p->contextPool ? LiFreeListAllocate(p->contextPool) : nullptr);
    if (!c)
        return kNoMemory;
    // A block from the free list may hold old contents, and LiLightContextFill does not write
    // every field, so it is cleared first.
    std::memset(c, 0, sizeof(*c));
    c->tag = kContextTag;
    static const double kOrigin[3] = {0, 0, 0};
    LiLightContextFill(light, 0, 0, kOrigin, nullptr, 0, c);
    *out = c;
    return 0;
}

LtLightContext LiLightContextDestroy(LtLightContext c)
{
    RlLightGroupContext *p = Pools();
    // The block goes to the calling thread's pool, so destroy a context on the thread that created
    // it. The null result lets the caller clear its pointer.
    if (c && p && p->contextPool)
        LiFreeListDeallocate(p->contextPool, c);
    return nullptr;
}

LtLightSample LiLightSampleCreate(void)
{
    RlLightGroupContext *p = Pools();
    auto *s = static_cast<LtLightSample>(p && p->samplePool ? LiFreeListAllocate(p->samplePool) : nullptr);
    if (!s)
        return nullptr;
    std::memset(s, 0, sizeof(*s));
    // A sample on its own is a ring of one. Appending and removing rely on this link never being
    // null.
    s->visible = s;
    // Both factors start at -1; Complete later overwrites the shadow factor with a value of its
    // own.
    s->shadowFactor = s->secondFactor = -1.0;
    return s;
}

LtLightSample LiLightSampleCopy(LtLightSample sample)
{
    if (!sample)
        return nullptr;
    LtLightSample s = LiLightSampleCreate();
    if (!s)
        return nullptr;
    *s = *sample;
    // The assignment copied every field, links included. The bookkeeping words and both links
    // belong to the source, so the copy gets none of them and starts as a ring of one.
    for (void *&w : s->bookkeeping)
        w = nullptr;
    s->visible = s;
    s->chain = nullptr;
    return s;
}

LtStatus LiLightSampleDestroy(LtLightSample sample)
{
    RlLightGroupContext *p = Pools();
    // Nothing is unlinked here: take the sample out of its ring and chain first, on the thread
    // that created it.
    if (sample && p && p->samplePool)
        LiFreeListDeallocate(p->samplePool, sample);
    return 0;
}

// The handle is the last sample, and its visible link leads to the first. Swapping the two links
// joins the rings: appending C to A, B with handle B makes B lead to C and C to A, and C is the
// new handle. If the added sample already heads a ring, that whole ring is joined.
LtLightSample LiLightSampleVisibleAppend(LtLightSample ring, LtLightSample sample)
{
    if (!sample)
        return ring;
    if (ring) {
        LtLightSample after = ring->visible;
        ring->visible = sample->visible;
        sample->visible = after;
    }
    return sample;
}

// Takes out the oldest sample, the one after the handle. From A, B, C with handle C it gives A,
// and C then leads to B. The handle changes only when the last sample goes, and then becomes null.
LtLightSample LiLightSampleVisibleRemove(LtLightSample ring, LtLightSample *sample)
{
    if (sample)
        *sample = nullptr;
    if (!ring)
        return nullptr;
    LtLightSample after = ring->visible;
    if (after == ring) {
        if (sample)
            *sample = ring;
        return nullptr;
    }
    ring->visible = after->visible;
    // The removed sample becomes a ring of one again, so it can be appended elsewhere.
    after->visible = after;
    if (sample)
        *sample = after;
    return ring;
}

LtLightSample LiLightSampleVisibleListCreate(LtNat32 count, LtLightSample *samples)
{
    // Null entries are skipped and the rest keep their order, so the last non-null sample is the
    // handle. A null array or one with no samples gives null.
    LtLightSample ring = nullptr;
    for (LtNat32 i = 0; samples && i < count; ++i)
        if (samples[i])
            ring = LiLightSampleVisibleAppend(ring, samples[i]);
    return ring;
}

RlGenericReference *LiLightSampleReferenceCreate(LtLightSample sample)
{
    RlLightGroupContext *p = Pools();
    return p && p->generator ? LiGenericReferenceGeneratorAllocate(sample, p->generator) : nullptr;
}

LtStatus LiLightSampleReferenceDestroy(RlGenericReference *list, LtNat32 destroySamples)
{
    RlLightGroupContext *p = Pools();
    if (!list || !p || !p->generator)
        return 0;
    const LtReleaseFunc release = [](void *s) { LiLightSampleDestroy(static_cast<LtLightSample>(s)); };
    // With destroySamples zero only the references go back to the generator and the samples live
    // on. Both come from per-thread pools, so call this on the thread that made them.
    return LiGenericReferenceGeneratorDeallocate(list, destroySamples ? release : nullptr, p->generator);
}

// Power, primitive, photons.

LtStatus LiLightEvaluatePower(LtShader shader, double *colour, LtNat32 *word)
{
    if (!colour)
        return kBadArgument;
    // Cleared before the lookup, so an unknown shader or a light without a power method leaves
    // black; the latter still returns 0.
    colour[0] = colour[1] = colour[2] = 0;
    LtGenericLight l = LiLightAliasGetLight(shader);
    if (!l)
        return kBadArgument;
    LtStatus status = 0;
    if (l->methods[kPower])
        status = reinterpret_cast<RlLightPowerFunc>(l->methods[kPower])(l, colour, word);
    // The group's tint applies only when it differs from the default. Example: power 10, 10, 10
    // with scaled colour 0.5, 1, 2 gives 5, 10, 20.
    if (l->group && l->group->nonDefault)
        for (int i = 0; i < 3; ++i)
            colour[i] *= l->group->scaledColour[i];
    return status;
}

LtStatus LiLightGetPrimitive(LtShader shader, void **primitive)
{
    if (primitive)
        *primitive = nullptr;
    if (!shader || !primitive)
        return kBadArgument;
    LtGenericLight l = LiLightAliasGetLight(shader);
    // A light without a primitive method is no error: the status is 0 and the primitive stays
    // null, so the pointer must be tested.
    if (!l || !l->methods[kPrimitive])
        return 0;
    return reinterpret_cast<RlLightPrimitiveFunc>(l->methods[kPrimitive])(l, primitive);
}

LtStatus LiPhotonEmittersCreate(LtNat32 a, LtNat32 b, LtNat32 c, void **emitters)
{
    typedef LtStatus (*Create)(LtNat32, LtNat32, LtNat32, void **);
    // The callback is looked up on every call, so the photon module may register after this code
    // is first used. Without it the output is cleared and the status is kNoPhotons.
    if (LtFunc f = LiCallBackGet(kPhotonCreate))
        return reinterpret_cast<Create>(f)(a, b, c, emitters);
    if (emitters)
        *emitters = nullptr;
    return PhotonsMissing();
}

LtStatus LiPhotonEmitterEmit(void *emitters, LtNat32 word, double *position, double *direction, double *power)
{
    typedef LtStatus (*Emit)(void *, LtNat32, double *, double *, double *);
    if (LtFunc f = LiCallBackGet(kPhotonEmit))
        return reinterpret_cast<Emit>(f)(emitters, word, position, direction, power);
    // Without the module the outputs still get defined values: the origin, the x direction and
    // unit power. Any of the three pointers may be null.
    static const double kPosition[3] = {0, 0, 0}, kDirection[3] = {1, 0, 0}, kPower[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        if (position)
            position[i] = kPosition[i];
        if (direction)
            direction[i] = kDirection[i];
        if (power)
            power[i] = kPower[i];
    }
    return PhotonsMissing();
}

LtStatus LiPhotonEmitterWeight(void *emitters, LtNat32 word, double *weight)
{
    typedef LtStatus (*Weight)(void *, LtNat32, double *);
    if (LtFunc f = LiCallBackGet(kPhotonWeight))
        return reinterpret_cast<Weight>(f)(emitters, word, weight);
    if (weight)
        *weight = 1.0;
    return PhotonsMissing();
}

LtStatus LiPhotonEmittersDestroy(void *emitters)
{
    typedef LtStatus (*Destroy)(void *);
    if (LtFunc f = LiCallBackGet(kPhotonDestroy))
        return reinterpret_cast<Destroy>(f)(emitters);
    // With no module, destroying nothing succeeds, while a non-null handle reports kNoPhotons and
    // is left alone.
    return emitters ? PhotonsMissing() : 0;
}

RlGenericReference *LiLightSampleReferenceAppend(RlGenericReference *list, RlGenericReference *other)
{
    return LiGenericReferenceAppend(list, other);
}

RlGenericReference *LiLightSampleReferenceRemove(RlGenericReference *list, RlGenericReference **removed)
{
    return LiGenericReferenceRemove(list, removed);
}

RlGenericReference *LiLightSampleListCreate(LtNat32 count, LtLightSample *samples)
{
    RlLightGroupContext *p = Pools();
    // The references belong to the calling thread's generator, so give them back on this thread
    // through LiLightSampleReferenceDestroy.
    if (!p || !p->generator)
        return nullptr;
    return LiGenericGeneratorListCreate(count, reinterpret_cast<void **>(samples), p->generator);
}
