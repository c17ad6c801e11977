// Render light lists: while a session view is updated, a renderer asks the
// scene's light studio for the lights that count for the rendering mode,
// each as a render shader that carries the studio transform, the studio's
// shadow and usage overrides and the intensity scaling; for the shadow
// maps those lights need, made in one batch; for the light groups of
// renderers that take grouped lights; and for the light primitives an
// OpenGL view draws. Nested studios are built first and their lists joined
// in front of the studio's own.
#include "sn_light.h"

#include "liitface.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_notfy.h"
#include "sn_shade.h"

#include <cmath>
#include <unordered_set>
#include <vector>

// Builds, from a tree of light studios, the reference lists a renderer works through.
// RlLightStudioRenderList starts the recursive Build, which settles each studio's overrides, lets
// Prepare ready the lights' render shaders and queue shadow maps, then scales intensities on the
// way back up. The queue is file-wide state, drained once the whole tree is built.
// RlLightStudioGroupList relies on the groups and scaled shaders that such a build leaves in the
// records and changes those shaders in place, so it has to follow a fresh build.
// RlLightStudioPrimitiveList walks the same tree without preparing shaders.
struct _LtDriver;
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);

namespace
{

// All three codes contain bit 2, which is what `status & 2` tests for failure throughout. Because
// that bit survives OR, loops can gather results with `|=` and still notice a single failure.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kNoShader = 0x20000022;
constexpr LtNat32 kStudioClass = 6;
// Render flags handed down while the lists are built.
constexpr LtNat32 kShadows = 0x1, kLightShadows = 0x2, kShadowType2 = 0x4, kLightShadowType = 0x8,
                  kShadowMaps = 0x100, kOpenGLMaps = 0x200, kGroups = 0x10000;
// A scale factor this close to 1 leaves the intensities as they are.
constexpr double kUnitFactor = 1e-10;
// Studio render-state bits.
constexpr LtNat32 kBuilt = 0x1, kBuiltWithGroups = 0x2, kGroupsBuilt = 0x4;
// Nested studios deeper than this are not followed (a chain that loops
// back on itself is stopped earlier by the visited set).
constexpr int kMaxDepth = 64;

// Lights waiting for shadow maps. `entries` and `shaders` grow together in RlLightShadowQueueAdd,
// one node per entry, and have to stay in step: the ring is handed over for the work while the
// entries track its progress.
struct ShadowQueue
{
    std::vector<RlShadowQueueEntry> entries;
    LtShaderReference *shaders = nullptr;
    // Index of the entry whose maps are being made; equal to the entry count once all are done.
    size_t cursor = 0;
    // Share of the whole batch that one light stands for, set just before the maps are made: 4
    // queued lights give 0.25.
    double step = 0.0;
};
// Filled by Prepare while the studio tree is walked and emptied by RlLightStudioRenderList after
// the batch. Being file-wide, it serves one build at a time.
ShadowQueue g_queue;
LtNat32 g_lastGroupingMode = 0;

RlRenderContext *Context()
{
    return RlSessionRenderContext(LiSessionGet());
}

// Usage bits a light must carry to count now. Without a view update the answer is 7, so a light
// needs all three bits; during one, view state bit 0x10 takes precedence over the update kind.
LtNat32 ModeBits(const RlRenderContext *c)
{
    if (!c || !c->updatingView)
        return 7;
    if (c->viewState & 0x10)
        return 5;
    return c->updateKind == 8 ? 2 : 4;
}

// The lights or studios of a studio's list, in chain order.
LtEntityRef Collect(RlLightStudioRecord *r, _LtEntityMask *mask)
{
    LtEntityRef list = nullptr;
    if (r->lights)
        RlEntityListCollect(r->lights, mask, 0x4000001, &list);
    return list;
}

// Takes over the nodes of `from` rather than copying them, so `from` must not be freed or appended
// to separately afterwards. An empty `from` changes nothing, and an empty `to` simply becomes
// `from`.
void AppendShaders(LtShaderReference *&to, LtShaderReference *from)
{
    if (!from)
        return;
    if (!to) {
        to = from;
        return;
    }
    // Two rings joined, each known by its last node as the shading module's
    // reference rings are: the last of `to` leads to the first of `from`,
    // the last of `from` back to the first of `to`, and the joined ring is
    // known by the last of `from`.
    LtShaderReference *firstTo = to->next;
    to->next = from->next;
    from->next = firstTo;
    to = from;
}

// Calls f once per node, starting at the node the ring is known by, which is its last: a ring A,
// B, C is visited as C, A, B. A chain that ends in null is handled as well.
template <typename F>
void EachShader(LtShaderReference *ring, F f)
{
    for (LtShaderReference *n = ring; n;) {
        // Read before f runs, so the walk does not depend on the node after the call.
        LtShaderReference *next = n->next;
        f(n->shader);
        if (next == ring)
            break;
        n = next;
    }
}

void FreeShaderRing(LtShaderReference *ring)
{
    if (ring && LiShaderReferenceDestroy)
        LiShaderReferenceDestroy(ring, 0);
}

// Appends one reference and updates `ring` to the node the ring is now known by. When no node can
// be made the ring stays as it was, so the caller can still use or free it.
LtStatus ShaderReferenceAdd(LtShaderReference *&ring, LtShader shader)
{
    LtShaderReference *node = LiShaderReferenceCreate ? LiShaderReferenceCreate(shader) : nullptr;
    if (!node)
        return kNoMemory;
    ring = LiShaderReferenceAppend(ring, node);
    return 0;
}

// Leaves *value untouched when the argument cannot be read, so callers rely on the return value or
// on a default they set beforehand.
bool ReadReal(LtShader shader, const char *name, double *value)
{
    LtData d{};
    if (!LiShaderGetArg || (LiShaderGetArg(shader, name, &d) & 2))
        return false;
    *value = d.value.d;
    return true;
}

// Whether the shader has the argument at all, found by trying to read it. ApplyArgs uses this to
// avoid setting shadow arguments on shaders that lack them.
bool HasArg(LtShader shader, const char *name)
{
    LtData d{};
    return LiShaderGetArg && !(LiShaderGetArg(shader, name, &d) & 2);
}

void WriteIntensity(LtShader shader, double value)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = value;
    LiShaderSetArg(shader, "intensity", &d);
}

void ScaleIntensity(LtShader shader, double w)
{
    double v = 0.0;
    if (ReadReal(shader, "intensity", &v))
        WriteIntensity(shader, v * w);
}

// ---- One light -----------------------------------------------------------------

// Shadows, resolution and intensity onto one light shader; flags none
// leaves the shadows alone, accumulator none the intensity.
void ApplyArgs(LtShader shader, LtNat32 index, LtNat32 *flags, int32_t resolution, double *accumulator,
               LtTransform transform)
{
    // The transform goes on first and independently of the flags, so a shader without any shadow
    // arguments is still moved.
    if (transform)
        RlLightTransformArguments(shader, index, transform);
    if (flags) {
        // The reference writes back into the caller's flags: after this call they describe this
        // one light, and Prepare reads them to decide whether a map is needed.
        LtNat32 &f = *flags;
        LtData d{};
        // A shader without a shadow switch cannot ask for a map, whatever the studio says.
        if (!HasArg(shader, "shadows")) {
            f &= ~kShadowMaps;
        } else {
            // No studio decided, so the light's own switch does. With flags 0x10A and shadows on
            // in the light, f becomes 0x109: the undecided bit 0x2 gives way to 0x1.
            if (f & kLightShadows) {
                LiShaderGetArg(shader, "shadows", &d);
                f = (f & ~(kLightShadows | kShadows)) | (d.value.n32 ? kShadows : 0);
            } else {
                d = LtData{};
                d.type = LtTypeBoolean;
                d.value.n32 = (f & kShadows) ? 1 : 0;
                LiShaderSetArg(shader, "shadows", &d);
            }
            // Tested only after the switch is settled, since the branch above may just have turned
            // kShadows on or off.
            if (!(f & kShadows)) {
                f &= ~kShadowMaps;
            } else if (!HasArg(shader, "shadow type")) {
                // Works like the switch: the light's own type replaces the undecided bit, so 0x109
                // with type 2 becomes 0x105, and with any other type 0x101. A type decided by a
                // studio is written to the shader instead, as 2 or 1.
                f &= ~(kShadowType2 | kLightShadowType);
            } else if (f & kLightShadowType) {
                d = LtData{};
                LiShaderGetArg(shader, "shadow type", &d);
                f = (f & ~(kLightShadowType | kShadowType2)) | (d.value.n32 == 2 ? kShadowType2 : 0);
            } else {
                d = LtData{};
                d.type = LtTypeEnum;
                d.value.n32 = (f & kShadowType2) ? 2 : 1;
                LiShaderSetArg(shader, "shadow type", &d);
            }
            // Without a resolution argument no map is requested. A negative resolution means that
            // no studio overrides it, so the shader's value is left alone here.
            if (!HasArg(shader, "shadow resolution")) {
                f &= ~kShadowMaps;
            } else if (resolution >= 0) {
                d = LtData{};
                d.type = LtTypeInt32;
                d.value.i32 = resolution;
                LiShaderSetArg(shader, "shadow resolution", &d);
            }
        }
    }
    double value = 0.0;
    // The sign of the accumulator chooses the action: positive multiplies the intensity, negative
    // asks for it and receives the value in return, and zero leaves it alone. A shader without an
    // intensity leaves a negative accumulator negative, which Build takes as "cannot be scaled".
    if (accumulator && *accumulator != 0.0 && ReadReal(shader, "intensity", &value)) {
        if (*accumulator > 0.0)
            WriteIntensity(shader, value * *accumulator);
        else
            *accumulator = value;
    }
}

// The shader held in an argument of another shader, or null when the argument cannot be read;
// callers skip null.
LtShader Inner(LtShader shader, const char *name)
{
    LtData d{};
    if (!LiShaderGetArg || (LiShaderGetArg(shader, name, &d) & 2))
        return nullptr;
    return static_cast<LtShader>(d.value.ptr);
}

// The arguments the settings change, taken again from the description's
// shader: a render shader kept from an earlier build would otherwise be
// scaled, moved and overridden once more by every build.
void RefreshArguments(LtShader render, LtShader source, LtNat32 index)
{
    // With one shader serving as both source and target there is no untouched copy to read from,
    // so nothing is refreshed.
    if (!render || !source || render == source)
        return;
    LtNat32 shaderClass = 0, entryFlags = 0, count = 0;
    const uint16_t *numbers = nullptr;
    if (RlShaderEnquireByIndex && RlShaderQueryArgByIndex && RlShaderSetArgByIndex &&
        !(RlShaderEnquireByIndex(index, &shaderClass, &entryFlags, &count, &numbers) & 2)) {
        // Copied before the loop, so that the queries and sets inside it cannot disturb the list
        // being walked.
        std::vector<uint16_t> own(numbers, numbers + count);
        for (uint16_t n : own) {
            LtData v{};
            if (!(RlShaderQueryArgByIndex(source, n, 0x170002, 0, &v) & 2))
                RlShaderSetArgByIndex(render, n, 0, &v);
        }
    }
    // These are set by name besides the numbered arguments, because ApplyArgs, ScaleIntensity and
    // the grouping code change them on the render shader between builds.
    for (const char *name : {"intensity", "colour", "shadows", "shadow type", "shadow resolution"}) {
        LtData v{};
        if (LiShaderGetArg && !(LiShaderGetArg(source, name, &v) & 2))
            LiShaderSetArg(render, name, &v);
    }
}

// Brings the light's render shader up to date, then applies the settings to the shader that
// carries them, which for some indices is an inner one. The order matters: the refresh restores
// the description's values, and running it after ApplyArgs would wipe out the overrides.
LtStatus ApplySettings(RlLightRecord *lr, LtNat32 *flags, int32_t resolution, double *accumulator,
                       LtTransform transform)
{
    LtNat32 result = 0;
    if (!lr->description || !RlShaderDescPrepare)
        return kNoShader;
    LtStatus status = RlShaderDescPrepare(lr->description, &lr->renderShader, &result);
    if (status & 2)
        return status;
    if (!lr->renderShader)
        return kNoShader;
    LtShader s = lr->renderShader;
    // The description service may be present only in part.
    const LtNat32 index = RlShaderDescGetIndex ? RlShaderDescGetIndex(lr->description) : 0;
    RefreshArguments(s, RlShaderDescGetShader ? RlShaderDescGetShader(lr->description) : nullptr, index);
    switch (index) {
    case 920:
        if (LtShader inner = Inner(s, "goniometric shader"))
            ApplyArgs(inner, 587, flags, resolution, accumulator, transform);
        break;
    case 925:
        if (LtShader inner = Inner(s, "area shader"))
            ApplyArgs(inner, 587, flags, resolution, accumulator, transform);
        break;
    // Two inner shaders share the work. The sky gets no flags, so its shadows stay alone, and the
    // area gets no accumulator, so only the sky's intensity is reported or scaled.
    case 928:
        if (LtShader sky = Inner(s, "sky shader"))
            ApplyArgs(sky, 615, nullptr, resolution, accumulator, transform);
        if (LtShader area = Inner(s, "area shader"))
            ApplyArgs(area, 573, flags, resolution, nullptr, transform);
        break;
    default:
        ApplyArgs(s, index, flags, resolution, accumulator, transform);
    }
    return 0;
}

// Gives the light a group holding only its render shader, with neutral intensity 1 and white. The
// group is kept in the record and reused by later builds, so it has to be created after
// ApplySettings has made the render shader.
LtStatus GroupOfOne(RlLightRecord *lr)
{
    if (lr->group)
        return 0;
    if (!LiLightGroupCreate || !(lr->group = LiLightGroupCreate()))
        return kNoMemory;
    LtShaderReference *one = nullptr;
    if (LtStatus status = ShaderReferenceAdd(one, lr->renderShader); status & 2)
        return status;
    LiLightGroupAddLights(lr->group, one);
    // The ring only served to hand over the light, so it is released here.
    FreeShaderRing(one);
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = 1.0;
    LiLightGroupSetArg(lr->group, 0, &d);
    d = LtData{};
    d.type = LtTypeColour;
    d.value.v[0] = d.value.v[1] = d.value.v[2] = 1.0;
    return LiLightGroupSetArg(lr->group, 1, &d);
}

// Readies one light: places it, applies the overrides, adds its group of one when groups are
// wanted, and requests a shadow map if one is still due. `flags` is passed by value, so what
// ApplyArgs narrows for this light does not leak to the next one in Build.
LtStatus Prepare(RlLightStudioRecord *r, LtEntity light, LtNat32 flags, int32_t resolution,
                 double *accumulator, LtNat32 stamp, LtTransform lightTransform)
{
    auto *lr = RlLightDataOf<RlLightRecord>(light);
    if (!lr)
        return 0;
    LtTransform own =
        lr->primitive && LiPrimitiveGetTransform ? LiPrimitiveGetTransform(lr->primitive) : nullptr;
    LtTransform t = nullptr;
    // The studio's transform is joined with the light's own unless the light is marked as standing
    // in world space, which then uses its own alone. Both are worked on as copies, because `t` is
    // destroyed after use.
    if (lightTransform && !(lr->flags & kRlLightWorld)) {
        t = LiTransformCopy(lightTransform);
        if (t && own)
            LiTransformConcatenate(t, own);
    } else if (own) {
        t = LiTransformCopy(own);
    }
    // A zero accumulator tells ApplyArgs to leave the intensity alone, which is how an unscaled
    // light escapes both measuring and scaling there.
    double none = 0.0;
    LtStatus status =
        ApplySettings(lr, &flags, resolution, (lr->flags & kRlLightUnscaled) ? &none : accumulator, t);
    if (t)
        LiTransformDestroy(t);
    if (status & 2)
        return status;
    LtShader shader = lr->renderShader;
    if (flags & kGroups) {
        if ((status = GroupOfOne(lr)) & 2)
            return status;
        LtLightGroupReference *node = LiLightGroupReferenceCreate(lr->group);
        if (!node)
            return kNoMemory;
        r->groupReferences = LiLightGroupReferenceAppend(r->groupReferences, node);
    }
    RlRenderContext *c = Context();
    if (lightTransform && c && c->change)
        c->change(shader, 7);
    // Checked after the settings, since ApplyArgs may have cleared the bit for a light without
    // shadows or without a resolution argument.
    if (!(flags & kShadowMaps))
        return 0;
    // When the ray-tracing core is absent, shadow type 2 or an overriding resolution of 0 gets a
    // map only if the shader's "shadow acceleration" is 2. Maps made by the OpenGL driver are
    // exempt from this test.
    if (((flags & kShadowType2) || resolution == 0) && !(flags & kOpenGLMaps) &&
        RlLightRayTraceCoreAbsent()) {
        LtData d{};
        if (!LiShaderGetArg || (LiShaderGetArg(shader, "shadow acceleration", &d) & 2) || d.value.n32 != 2)
            return 0;
    }
    if (resolution < 1) {
        LtData d{};
        d.type = LtTypeInt32;
        d.value.i32 = 256;
        LiShaderSetArg(shader, "shadow resolution", &d);
    }
    const LtNat32 index = RlShaderDescGetIndex ? RlShaderDescGetIndex(lr->description) : 0;
    if (!(flags & kOpenGLMaps)) {
        // The light was already met in this update, so its shadow is kept if still valid and
        // queued again only if not. The stamp is 0 outside a view update and never matches, so
        // such a build always takes the path below.
        if (lr->shadowStamp && lr->shadowStamp == stamp) {
            if (LiShaderReset)
                LiShaderReset(shader);
            LtInt32 valid = 0;
            RlShadowMap *map = RlLightShadowMapOf ? RlLightShadowMapOf(shader) : nullptr;
            if (LiLightShadowMapGetValid && !(LiLightShadowMapGetValid(map, &valid) & 2) && valid)
                return 0;
            return RlLightShadowQueueAdd(light, shader, index);
        }
        if (c && c->change)
            c->change(shader, 7);
        if (LiLightDestroyShadow)
            LiLightDestroyShadow(shader);
        // Recorded before queueing, so that meeting the light again in the same update does not
        // throw its shadow away.
        lr->shadowStamp = stamp;
        return RlLightShadowQueueAdd(light, shader, index);
    }
    // Here the context makes the map at once instead of through the queue. A new or zero stamp
    // forces it; otherwise the context is asked only when it cannot confirm that the map is valid
    // for this view.
    const bool differ = lr->shadowStamp != stamp || lr->shadowStamp == 0;
    if (differ) {
        if (LiLightDestroyShadow)
            LiLightDestroyShadow(shader);
        lr->shadowStamp = stamp;
    }
    if (c && c->shadowMap && (differ || !(c->shadowValid && c->shadowValid(shader, c->updatingView))))
        return c->shadowMap(shader, c->updatingView);
    return 0;
}

// ---- A studio ----------------------------------------------------------------

void Resolve(const RlLightStudioRecord *r, LtNat32 &flags, int32_t &resolution, int64_t &usage)
{
    const LtNat32 sf = r->flags;
    if (flags & kLightShadows) {
        if (sf & kRlStudioShadowsOn)
            flags = (flags | kShadows) & ~kLightShadows;
        else if (sf & kRlStudioShadowsOff)
            flags &= ~kLightShadows;
    }
    if (flags & kLightShadowType) {
        if (sf & kRlStudioShadowType2)
            flags = (flags | kShadowType2) & ~kLightShadowType;
        else if (sf & kRlStudioShadowType1)
            flags &= ~kLightShadowType;
    }
    // Shadows neither on nor left to the light mean no map can be needed, so the request is
    // dropped for the whole studio.
    if (!(flags & (kShadows | kLightShadows)))
        flags &= ~kShadowMaps;
    if (resolution < 0 && (sf & kRlStudioResolution))
        resolution = static_cast<int32_t>(r->shadowResolution);
    if (usage == -1 && (sf & kRlStudioUsage))
        usage = r->usage;
}

// The pointer is cleared along with the group, so the next SetGroup creates a new one instead of
// touching a destroyed group.
void DestroyStudioGroup(RlLightStudioRecord *r)
{
    if (r->group && LiLightGroupDestroy)
        LiLightGroupDestroy(r->group);
    r->group = nullptr;
}

// Creates or updates the studio's own group and puts the scale factor in argument 0, where
// GroupIntensity later finds it.
LtStatus SetGroup(RlLightStudioRecord *r, LtShaderReference *lights, double w)
{
    if (!LiLightGroupCreate)
        return kNoMemory;
    if (!r->group) {
        if (!(r->group = LiLightGroupCreate()))
            return kNoMemory;
        LiLightGroupAddLights(r->group, lights);
    } else {
        std::vector<LtShader> now, wanted;
        EachShader(LiLightGroupGetLights(r->group), [&](LtShader s) { now.push_back(s); });
        EachShader(lights, [&](LtShader s) { wanted.push_back(s); });
        // The comparison is by order as well as content; a group whose lights are unchanged is not
        // refilled.
        if (now != wanted) {
            LiLightGroupAddLights(r->group, nullptr);
            LiLightGroupAddLights(r->group, lights);
        }
    }
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = w;
    LtStatus status = LiLightGroupSetArg(r->group, 0, &d);
    // A group without its factor would mislead the grouping code, so it is dropped on failure.
    if (status & 2)
        DestroyStudioGroup(r);
    return status;
}

// State of one walk over the studio tree. Use a fresh one for each walk: studios in `visited` are
// skipped, so a studio reachable by two paths contributes once, where it is first met, and a loop
// ends.
struct Walk
{
    std::unordered_set<RlLightStudioRecord *> visited;
    int depth = 0;
};

// Builds one studio after its nested ones. A negative *accumulator on entry asks for the summed
// intensity, returned after this studio's scale; a positive one is applied to each light as a
// factor. Scalable lights and the rest come back as two rings owned by the caller, because outer
// studios go on scaling the first and must not touch the second.
LtStatus Build(LtEntity, RlLightStudioRecord *r, LtNat32 flags, int32_t resolution, double *accumulator,
               LtNat32 stamp, int64_t usage, LtNat32 mode, LtShaderReference **scalable,
               LtShaderReference **other, Walk &walk)
{
    *scalable = *other = nullptr;
    double total = 0.0;
    // Kept aside because *accumulator is overwritten further down, while every light and nested
    // studio must start from the original request.
    const double caller = *accumulator;
    Resolve(r, flags, resolution, usage);
    LtStatus status = 0;
    walk.visited.insert(r);
    ++walk.depth;
    LtEntityRef nested = walk.depth < kMaxDepth ? Collect(r, RlLightStudioMask()) : nullptr;
    for (LtEntityRef n = nested; n && !(status & 2); n = n->next) {
        auto *nr = RlLightDataOf<RlLightStudioRecord>(n->entity);
        if (!nr || walk.visited.count(nr))
            continue;
        double a = caller;
        LtShaderReference *ns = nullptr, *no = nullptr;
        status |= Build(n->entity, nr, flags, resolution, &a, stamp, usage, mode, &ns, &no, walk);
        // `a` is a meaningful sum only if the nested studio returned scalable lights.
        if (ns)
            total += a;
        AppendShaders(*scalable, ns);
        AppendShaders(*other, no);
    }
    RlEntityRefListFree(nested);
    --walk.depth;
    // Done after the nested studios are built, so each of them answers for itself whether it wants
    // OpenGL maps.
    if (!(r->flags & kRlStudioOpenGLMaps) && (flags & kOpenGLMaps))
        flags &= ~(kShadowMaps | kOpenGLMaps);
    if (r->layout)
        LiTransformDestroy(r->layout);
    r->layout = RlOrientationGetTransform(&r->orientation, nullptr, nullptr);
    // The lights of a baked studio get no studio transform, though the layout is still computed
    // and kept.
    LtTransform lightTransform = r->baked ? nullptr : r->layout;
    // References from the previous build are dropped before Prepare appends this build's, or
    // lights would be listed twice and counted twice by CountGroups.
    if (r->groupReferences && LiLightGroupReferenceDestroy)
        LiLightGroupReferenceDestroy(r->groupReferences, 0);
    r->groupReferences = nullptr;
    LtEntityRef lights = nullptr;
    // An undecided usage of -1 turns into 0xFFFFFFFF in the cast, which the filter reads as "each
    // light's own usage".
    const int count = RlLightStudioFilterLights(r, static_cast<LtNat32>(usage), mode, &lights);
    LtShaderReference *ownScalable = nullptr, *ownOther = nullptr;
    double sum = 0.0;
    for (LtEntityRef l = lights; l && !(status & 2); l = l->next) {
        // A fresh copy per light, since ApplyArgs may replace it with that light's intensity.
        double a = caller;
        status |= Prepare(r, l->entity, flags, resolution, &a, stamp, lightTransform);
        auto *lr = RlLightDataOf<RlLightRecord>(l->entity);
        if ((status & 2) || !lr || !lr->renderShader)
            continue;
        // A light the studio does not scale is never scalable.
        if (a >= 0.0 && !(lr->flags & kRlLightUnscaled)) {
            sum += a;
            status |= ShaderReferenceAdd(ownScalable, lr->renderShader);
        } else {
            status |= ShaderReferenceAdd(ownOther, lr->renderShader);
        }
    }
    RlEntityRefListFree(lights);
    if (caller < 0.0)
        *accumulator = sum;
    // No light passed the filter, so a group left from an earlier build would be stale.
    if (count <= 0) {
        DestroyStudioGroup(r);
        if (caller < 0.0)
            *accumulator = 0.0;
    }
    if (ownScalable)
        total += *accumulator;
    double w = 1.0;
    if (ownScalable || *scalable) {
        const double s = r->intensityScale;
        // Zero, negative and tiny scales leave the intensities unchanged. Written as !(s > 0.0),
        // the test catches NaN too.
        if (!(s > 0.0) || s < kUnitFactor) {
            w = 1.0;
        } else if (r->flags & kRlStudioNormalise) {
            // Normalising makes the studio's total equal to s: lights of 300 and 200 with s = 1000
            // give w = 2, hence 600 and 400. A total near zero would make the division blow up, so
            // w stays 1.
            w = total < kUnitFactor ? 1.0 : s / total;
            total = s;
        } else {
            w = s;
            total *= s;
        }
    }
    // The group is set before the rings are joined; afterwards the ring would also contain the
    // nested studios' lights, which have groups of their own.
    if (ownScalable) {
        if (flags & kGroups)
            status |= SetGroup(r, ownScalable, w);
        AppendShaders(*scalable, ownScalable);
    } else {
        DestroyStudioGroup(r);
    }
    // Runs over the joined ring, so nested lights already scaled by their own studio are
    // multiplied again: 100 under an inner factor 3 and an outer factor 2 ends at 600.
    if (std::fabs(w - 1.0) >= kUnitFactor)
        EachShader(*scalable, [w](LtShader s) { ScaleIntensity(s, w); });
    AppendShaders(*other, ownOther);
    if (caller < 0.0)
        *accumulator = total;
    return status;
}

// Counts studios that hold group references and the references in them, nested studios included.
// Each reference was added by Prepare for one light, so the second count is the number of lights.
void CountGroups(RlLightStudioRecord *r, LtNat32 &lights, LtNat32 &groups, Walk &walk)
{
    walk.visited.insert(r);
    LtEntityRef nested = Collect(r, RlLightStudioMask());
    for (LtEntityRef n = nested; n; n = n->next)
        if (auto *nr = RlLightDataOf<RlLightStudioRecord>(n->entity); nr && !walk.visited.count(nr))
            CountGroups(nr, lights, groups, walk);
    RlEntityRefListFree(nested);
    if (!r->groupReferences)
        return;
    ++groups;
    for (LtLightGroupReference *g = r->groupReferences; g;) {
        ++lights;
        g = g->next == r->groupReferences ? nullptr : g->next;
    }
}

template <typename F>
void EachGroup(LtLightGroupReference *ring, F f)
{
    for (LtLightGroupReference *g = ring; g;) {
        LtLightGroupReference *next = g->next;
        f(g->group);
        if (next == ring)
            break;
        g = next;
    }
}

// Falls back to 1.0 when the argument cannot be read, so the callers then see nothing to divide
// out.
double GroupIntensity(LtLightGroup g)
{
    LtData d{};
    return LiLightGroupGetArg(g, 0, &d) & 2 ? 1.0 : d.value.d;
}

// Gathers groups at three levels of detail: mode 0 pours all lights into `single`, mode 1 gives
// one group per studio, and mode 2 one per light. `single` is used by mode 0 alone and is null
// otherwise.
LtStatus CollectGroups(RlLightStudioRecord *r, LtNat32 mode, LtLightGroup single, LtLightGroupReference **out,
                       Walk &walk)
{
    walk.visited.insert(r);
    LtStatus status = 0;
    LtEntityRef nested = Collect(r, RlLightStudioMask());
    for (LtEntityRef n = nested; n; n = n->next)
        if (auto *nr = RlLightDataOf<RlLightStudioRecord>(n->entity); nr && !walk.visited.count(nr))
            status |= CollectGroups(nr, mode, single, out, walk);
    RlEntityRefListFree(nested);
    if (!r->groupReferences)
        return status;
    if (mode == 0) {
        LtShaderReference *all = nullptr;
        // The lights already in `single` are collected first, because it is emptied and refilled
        // for each studio and would otherwise lose those gathered earlier.
        EachShader(LiLightGroupGetLights(single), [&](LtShader s) { status |= ShaderReferenceAdd(all, s); });
        EachGroup(r->groupReferences, [&](LtLightGroup g) {
            EachShader(LiLightGroupGetLights(g), [&](LtShader s) { status |= ShaderReferenceAdd(all, s); });
        });
        LiLightGroupAddLights(single, nullptr);
        LiLightGroupAddLights(single, all);
        FreeShaderRing(all);
    } else if (mode == 1) {
        if (r->group) {
            const double factor = GroupIntensity(r->group);
            // Build has already multiplied the shaders by the factor that the group also carries.
            // Dividing it out keeps it from counting twice: 300 scaled by 2 to 600 goes back to
            // 300 under a group of 2. Zero is excluded to avoid dividing by it.
            if (std::fabs(factor - 1.0) >= kUnitFactor && factor != 0.0)
                EachGroup(r->groupReferences, [&](LtLightGroup g) {
                    EachShader(LiLightGroupGetLights(g),
                               [&](LtShader s) { ScaleIntensity(s, 1.0 / factor); });
                });
            LtLightGroupReference *node = LiLightGroupReferenceCreate(r->group);
            if (!node)
                return kNoMemory;
            *out = LiLightGroupReferenceAppend(*out, node);
        }
    } else {
        EachGroup(r->groupReferences, [&](LtLightGroup g) {
            if (LtLightGroupReference *node = LiLightGroupReferenceCreate(g))
                *out = LiLightGroupReferenceAppend(*out, node);
            else
                status |= kNoMemory;
        });
    }
    return status;
}

// Collects primitives from nested studios first, then from this one, using the same light filter
// as the render list.
void CollectPrimitives(RlLightStudioRecord *r, int64_t usage, LtNat32 mode, LtReference **out, Walk &walk)
{
    walk.visited.insert(r);
    LtEntityRef nested = Collect(r, RlLightStudioMask());
    for (LtEntityRef n = nested; n; n = n->next)
        if (auto *nr = RlLightDataOf<RlLightStudioRecord>(n->entity); nr && !walk.visited.count(nr))
            CollectPrimitives(nr, usage, mode, out, walk);
    RlEntityRefListFree(nested);
    // Only the usage is wanted from Resolve here; empty flags keep the shadow settings out of
    // play.
    LtNat32 flags = 0;
    int32_t resolution = -1;
    Resolve(r, flags, resolution, usage);
    // Comes after the nested walk, so a studio showing none of its own lights still lets nested
    // ones show theirs. "Show all" overrides both this setting and a light's own hidden flag.
    if ((r->flags & kRlStudioShowNone) && !(r->flags & kRlStudioShowAll))
        return;
    LtEntityRef lights = nullptr;
    RlLightStudioFilterLights(r, static_cast<LtNat32>(usage), mode, &lights);
    for (LtEntityRef l = lights; l; l = l->next) {
        auto *lr = RlLightDataOf<RlLightRecord>(l->entity);
        if (!lr || (!(r->flags & kRlStudioShowAll) && (lr->flags & kRlLightHidden)))
            continue;
        LtData p{};
        if ((RlEntityGetVariable(l->entity, 0x708003, &p) & 2) || !p.value.ptr || !LiPrimitiveReferenceCreate)
            continue;
        if (LtReference *node = LiPrimitiveReferenceCreate(static_cast<LtPrimitive>(p.value.ptr)))
            *out = LiPrimitiveReferenceAppend(*out, node);
    }
    RlEntityRefListFree(lights);
}

} // namespace

// Builds a new list of the studio's lights that count for `mode` and returns their number; the
// caller frees the list with RlEntityRefListFree. Usage 0 selects nothing, and 0xFFFFFFFF lets
// each light's own usage decide.
int RlLightStudioFilterLights(RlLightStudioRecord *r, LtNat32 usage, LtNat32 mode, LtEntityRef *out)
{
    *out = nullptr;
    if (!r || usage == 0)
        return 0;
    LtEntityRef lights = Collect(r, RlLightMask());
    int count = 0;
    for (LtEntityRef l = lights; l; l = l->next) {
        auto *lr = RlLightDataOf<RlLightRecord>(l->entity);
        if (!lr)
            continue;
        // In a solo studio only lights marked solo pass, and their off flag is not consulted;
        // otherwise lights that are off are left out.
        if ((r->flags & kRlStudioSolo) ? !(lr->flags & kRlLightSolo) : (lr->flags & kRlLightOff))
            continue;
        const LtNat32 decides = usage == 0xFFFFFFFFu ? lr->usage : usage;
        // All bits of the mode must be present, not just one: mode 5 with usage 4 gives 4, which
        // is not 5, so the light is skipped.
        if ((mode & decides) != mode)
            continue;
        *out = RlEntityRefAllocate(l->entity, *out);
        ++count;
    }
    RlEntityRefListFree(lights);
    return count;
}

// Returns 0 with an empty list for an entity that is not a studio, and -1 for a studio without a
// record. It applies the studio's stored usage directly, without the override handling of Resolve.
int RlLightStudioCollectLights(LtEntity entity, LtEntityRef *out)
{
    *out = nullptr;
    LtData self{};
    if (RlEntityGetVariable(entity, 6, &self) == 0 && self.value.ptr)
        entity = static_cast<LtEntity>(self.value.ptr);
    if (!RlEntityIsOfType(entity, kStudioClass))
        return 0;
    auto *r = RlLightDataOf<RlLightStudioRecord>(entity);
    if (!r)
        return -1;
    return RlLightStudioFilterLights(r, r->usage, ModeBits(Context()), out);
}

// Number of maps to expect for a light, used for progress weights. A negative sample count is read
// as 0, and a light with 0 maps is not queued.
LtNat32 RlLightShadowMapCount(LtShader shader, LtNat32 index)
{
    switch (index) {
    case 107:
    case 573:
    case 587:
    case 920:
    case 925:
    case 928:
        return 6;
    case 1565:
    case 1589: {
        LtData d{};
        if (!LiShaderGetArg || (LiShaderGetArg(shader, "number of samples", &d) & 2))
            return 0;
        return d.type == LtTypeInt32 && d.value.i32 < 0 ? 0 : d.value.n32;
    }
    default:
        return 1;
    }
}

LtStatus RlLightShadowQueueAdd(LtEntity light, LtShader shader, LtNat32 index)
{
    const LtNat32 maps = RlLightShadowMapCount(shader, index);
    if (maps == 0)
        return 0;
    // Room is made before the shader reference is added, so the push_back below needs no
    // allocation and cannot leave the ring one node ahead of the entries.
    if (g_queue.entries.size() == g_queue.entries.capacity())
        g_queue.entries.reserve(g_queue.entries.size() + 8);
    if (LtStatus status = ShaderReferenceAdd(g_queue.shaders, shader); status & 2)
        return status;
    // The weight splits a light's share evenly over its maps, so 6 maps weigh 1/6 each.
    g_queue.entries.push_back({light, shader, maps, 1.0 / maps});
    return 0;
}

// Resets the cursor and step along with the contents, and ends the life of any entry pointer
// handed out by the functions below.
void RlLightShadowQueueClear()
{
    FreeShaderRing(g_queue.shaders);
    g_queue = ShadowQueue{};
}

LtNat32 RlShadowQueueCount()
{
    return static_cast<LtNat32>(g_queue.entries.size());
}

// The pointer is valid only until the next add or clear, as either may release the storage behind
// it.
const RlShadowQueueEntry *RlShadowQueueEntries()
{
    return g_queue.entries.data();
}

// The entry being worked on, or null when the queue is finished. The fraction is one map's share
// of the batch: with 4 lights and 6 maps for this one, 0.25 / 6, about 0.042.
const RlShadowQueueEntry *RlShadowQueueCurrent(double *fraction)
{
    if (g_queue.cursor >= g_queue.entries.size())
        return nullptr;
    const RlShadowQueueEntry &e = g_queue.entries[g_queue.cursor];
    if (fraction)
        *fraction = g_queue.step * e.weight;
    return &e;
}

// Counts down the current light's maps and moves on to the next light when none remain. Calls past
// the end of the queue do nothing.
void RlShadowQueueMapDone()
{
    if (g_queue.cursor >= g_queue.entries.size())
        return;
    RlShadowQueueEntry &e = g_queue.entries[g_queue.cursor];
    if (e.maps > 0)
        --e.maps;
    if (e.maps == 0)
        ++g_queue.cursor;
}

LtStatus RlLightStudioRenderList(LtEntity entity, RlLightStudioRecord *r, LtData *out)
{
    if (!r || !out)
        return kRefused;
    RlRenderContext *c = Context();
    LtNat32 flags = 0, stamp = 0;
    const LtNat32 mode = ModeBits(c);
    if (c && c->updatingView) {
        const LtNat32 caps = c->capabilities;
        if (caps & 0x3) {
            // 0xA leaves shadows and shadow type open for the studio or light to decide; 0x30A
            // adds the request for maps made through the context, and 0x10A below the request for
            // queued ones.
            flags = c->shadowMap ? 0x30A : 0xA;
            if (c->shadowMap) {
                LtData one{};
                one.type = LtTypeEnum;
                one.value.n32 = 1;
                LiControlSet(0x6F001A, &one);
                LiControlSet(0x6F001B, &one);
            }
        } else {
            flags = (caps & 0x20) ? 0xA : 0x10A;
        }
        if (caps & 0x40)
            flags |= kGroups;
        // Identifies this update, so Prepare can tell a light met twice in it from one left over
        // from an earlier update. Outside a view update it stays 0.
        stamp = c->updateNumber;
    }
    // Negative, so Build measures intensities rather than applying a factor.
    double accumulator = -1.0;
    LtShaderReference *scalable = nullptr, *other = nullptr;
    Walk walk;
    LtStatus status = Build(entity, r, flags, -1, &accumulator, stamp, -1, mode, &scalable, &other, walk);
    // The distinction matters only for scaling, which is finished, so the renderer receives a
    // single ring.
    AppendShaders(scalable, other);
    if (!g_queue.entries.empty()) {
        // The progress reports let the application repaint its windows,
        // which leaves a window's driver current; the render that asked
        // for the lights (an export into a file driver) goes on through
        // the driver it had, or it draws its picture into the window.
        _LtDriver *const current = LiDriverGet();
        LtStatus opened = RlProgressBegin(nullptr, 0x170800, 0, 619, nullptr, 0);
        if (opened & 2) {
            status |= opened;
        } else {
            g_queue.cursor = 0;
            // Set before the maps are made, because RlShadowQueueCurrent works out progress from
            // cursor and step.
            g_queue.step = 1.0 / static_cast<double>(g_queue.entries.size());
            LtStatus made = LiLightListCreateShadows ? LiLightListCreateShadows(g_queue.shaders) : 0;
            // Has to wait until the batch call returns, as that call is given the queue's ring.
            RlLightShadowQueueClear();
            RlProgressEnd(nullptr, 0x170800);
            // A failure without bit 0x40 is reported to the session, and it fails the list only if
            // the notification answers 3; otherwise rendering goes on with the lights at hand.
            if ((made & 2) && !(made & 0x40)) {
                LtData arguments[2] = {};
                arguments[0].type = LtTypeString;
                arguments[0].value.str = RlEntityGetName(entity);
                arguments[1].type = LtTypeGenericPtr;
                arguments[1].value.ptr = entity;
                LtData answer{};
                const LtStatus told = LiSessionNotify(nullptr, 4, 800, &answer, 2, arguments);
                if (told == 3)
                    status |= made;
            }
        }
        if (current && LiDriverGet() != current)
            LiDriverSet(current);
    }
    // RlLightStudioGroupList checks the second bit, so groups can be asked for only after a
    // successful build that made them.
    if (!(status & 2))
        r->renderState |= kBuilt | ((flags & kGroups) ? kBuiltWithGroups : 0);
    out->type = LtTypeGenericPtr;
    out->value.ptr = scalable;
    if (status & 2) {
        FreeShaderRing(scalable);
        out->value.ptr = nullptr;
    }
    return status;
}

// Turns the groups left by the last build into a list suited to the number of lights. It returns
// success with a null list when no view is being updated or the renderer takes no groups, and
// refuses when no build with groups has succeeded.
LtStatus RlLightStudioGroupList(LtEntity, RlLightStudioRecord *r, LtData *out)
{
    if (!r || !out)
        return kRefused;
    out->type = LtTypeGenericPtr;
    out->value.ptr = nullptr;
    RlRenderContext *c = Context();
    if (!c || !c->updatingView || !(c->capabilities & 0x40))
        return 0;
    if (!(r->renderState & kBuiltWithGroups))
        return kRefused;
    LtNat32 lights = 0, groups = 0;
    Walk counting;
    CountGroups(r, lights, groups, counting);
    // Few lights keep a group each; more than 6 are grouped by studio, and with more than 6
    // studios as well all share one. So 6 lights give mode 2, 7 lights in 2 studios mode 1, and 7
    // lights in 7 studios mode 0.
    const LtNat32 mode = lights > 6 && groups > 6 ? 0 : lights > 6 ? 1 : 2;
    g_lastGroupingMode = mode;
    LtLightGroupReference *result = nullptr;
    LtStatus status = 0;
    if (mode == 0) {
        if (!r->group) {
            if (!LiLightGroupCreate || !(r->group = LiLightGroupCreate()))
                return kNoMemory;
            if (std::fabs(r->intensityScale) >= kUnitFactor) {
                LtData d{};
                d.type = LtTypeFloat;
                d.value.d = r->intensityScale;
                LiLightGroupSetArg(r->group, 0, &d);
            }
        }
        // Emptied first because CollectGroups keeps whatever the group already holds and would add
        // the same lights again.
        LiLightGroupAddLights(r->group, nullptr);
        Walk walk;
        status |= CollectGroups(r, 0, r->group, &result, walk);
        const double factor = GroupIntensity(r->group);
        if (std::fabs(factor - 1.0) >= kUnitFactor && factor != 0.0)
            EachShader(LiLightGroupGetLights(r->group), [&](LtShader s) { ScaleIntensity(s, 1.0 / factor); });
        if (LtLightGroupReference *node = LiLightGroupReferenceCreate(r->group))
            result = LiLightGroupReferenceAppend(result, node);
        else
            status |= kNoMemory;
    } else {
        Walk walk;
        status |= CollectGroups(r, mode, nullptr, &result, walk);
    }
    // Moves intensity and colour from the shader onto its group and leaves 1 and white behind, so
    // that they are not applied twice. The next build restores the shader through
    // RefreshArguments.
    if (mode == 2 && !(status & 2))
        EachGroup(result, [&](LtLightGroup g) {
            EachShader(LiLightGroupGetLights(g), [&](LtShader s) {
                LtData d{};
                if (!(LiShaderGetArg(s, "intensity", &d) & 2)) {
                    LiLightGroupSetArg(g, 0, &d);
                    WriteIntensity(s, 1.0);
                }
                d = LtData{};
                if (!(LiShaderGetArg(s, "colour", &d) & 2)) {
                    LiLightGroupSetArg(g, 1, &d);
                    LtData white{};
                    white.type = LtTypeColour;
                    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1.0;
                    LiShaderSetArg(s, "colour", &white);
                }
            });
        });
    if (status & 2) {
        if (result)
            LiLightGroupReferenceDestroy(result, 0);
        return status;
    }
    r->renderState |= kGroupsBuilt;
    out->value.ptr = result;
    return 0;
}

LtStatus RlLightStudioPrimitiveList(LtEntity, RlLightStudioRecord *r, LtData *out)
{
    if (!r || !out)
        return kRefused;
    LtReference *list = nullptr;
    Walk walk;
    CollectPrimitives(r, -1, ModeBits(Context()), &list, walk);
    out->type = LtTypeGenericPtr;
    out->value.ptr = list;
    return 0;
}

// The mode chosen by the last group list that got as far as choosing one; 0 before that, which is
// also a valid mode.
LtNat32 RlLightStudioLastGroupingMode()
{
    return g_lastGroupingMode;
}
