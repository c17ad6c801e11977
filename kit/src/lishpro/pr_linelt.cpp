// The "line goniometric" light over the line light utilities. The render
// data and the goniometric object it reads are filed by the instance data
// (which the render's light aliases share) from prerender to postrender.
#include "pr_lreq.h"
#include "pr_linelt.h"

#include "ligeom.h"
#include "lishaddb.h"
#include "lishpro.h"
#include "pr_area.h"
#include "pr_arealt.h"
#include "pr_gonlt.h"
#include "pr_line.h"
#include "sh_light.h"
#include "si_shadw.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

// Positions in the arguments array that rls_line_goniometric_light builds, handed to Item as
// indices. They are not the argument ids, which run from 23 to 29: kPrimitive is position 1 with
// id 24. Reordering one list without the other makes Item read the wrong argument.
enum : LtNat32
{
    kGonioShader,
    kPrimitive,
    kMinLod,
    kMaxLod,
    kNoise,
    kErrorBound,
    kGonioShaderOlder,
};
// Arguments of the named goniometric light the shadow map takes.
constexpr LtNat32 kModule = 76, kMissingGonio = 1132, kNotBuilt = 1133, kBadPrimitive = 1134;
constexpr LtStatus kWarning = 0x20000000, kNoData = 0x40000012;
// kLock is the index of a uniform; the other three are method slots for LiLightSetMethod.
constexpr LtNat32 kLock = 0, kSamplesSlot = 0, kRefineSlot = 2, kPrimitiveSlot = 18;
constexpr LtNat32 kShadowsControl = 0x50005, kShadowFlagsControl = 0x50007;
constexpr double kTwoPi = 6.283185307179586;

// What one render owns from Prerender until TakeDown. The render data is given the record's
// address, so it is destroyed before the record. The record is null when no goniometric light is
// named.
struct Render
{
    RlLineRenderData *renderData;
    RlGonioLight *record;
};

// Guards the map alone. The objects are built and destroyed outside it, so a sampling thread's
// lookup does not wait for that work.
std::mutex gRenderLock;
std::unordered_map<const void *, Render> &Renders()
{
    // Allocated once and not deleted, so no static destructor can remove the map while a late
    // lookup or release still needs it.
    static auto *filed = new std::unordered_map<const void *, Render>;
    return *filed;
}

// The pointer is used after the lock is dropped, and ownership stays with the map. This relies on
// TakeDown not running while a thread samples, which the counted postrender sees to during a
// render.
RlLineRenderData *Filed(const void *data)
{
    std::lock_guard guard(gRenderLock);
    const auto found = Renders().find(data);
    return found == Renders().end() ? nullptr : found->second.renderData;
}

// The entry leaves the map under the lock and is destroyed after it, so two callers cannot destroy
// the same one. With nothing filed the call does nothing, so Prerender, Postrender and Release can
// each call it without knowing what ran before.
void TakeDown(const void *data)
{
    Render render{};
    {
        std::lock_guard guard(gRenderLock);
        const auto found = Renders().find(data);
        if (found == Renders().end())
            return;
        render = found->second;
        Renders().erase(found);
    }
    LiLightLineGonioRenderDataDestroy(render.renderData);
    if (render.record)
        LiGonioLightFree(render.record);
}

LtData Item(void *data, LtNat32 index)
{
    // The status of the read is dropped, so v starts zeroed: a read that writes nothing gives a
    // null pointer or 0.
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

_LtPrimitive *Primitive(void *data)
{
    return static_cast<_LtPrimitive *>(Item(data, kPrimitive).value.ptr);
}

LtShader GonioShader(void *data)
{
    const LtData v = Item(data, kGonioShader);
    return v.type == LtTypeShader ? static_cast<LtShader>(v.value.ptr) : nullptr;
}

// The named light when it is a "goniometric" light.
LtGenericLight GonioLight(void *data)
{
    return RlProNamedLight(GonioShader(data), "goniometric");
}

void Report(LtStatus status, LtNat32 message, void *argument)
{
    LiDiagnosticBegin(status, message, kModule);
    LiDiagnosticGenericPtr(argument);
    LiDiagnosticEnd();
}

// The shadow settings from the named light, or the kit's own without one;
// the primitive validated.
LtStatus BindShadows(void *data, bool report)
{
    LtGenericLight l = RlStLightOfData(data).record;
    if (!l)
        return kNoData;
    LtGenericLight gonio = GonioLight(data);
    if (gonio) {
        l->castsShadows = gonio->castsShadows;
        l->shadowType = gonio->shadowType;
        l->shadowFlagsSource = gonio->shadowFlagsSource;
        l->lightFlags = gonio->lightFlags;
        l->fallOffType = gonio->fallOffType;
        // Bit 0 alone is taken over: flags 0x6 with a named light's 0x9 become 0x7, and this
        // light's other bits stay.
        l->flags = (l->flags & ~0x1u) | (gonio->flags & 0x1u);
    }
    // Validation comes after the copying, so the record has the named light's settings even when
    // the primitive is refused.
    const LtStatus valid = LiLineGonioValidatePrimitive(Primitive(data));
    // Prepare asks for these warnings and Prerender does not, so they are not repeated at each
    // render. A missing goniometric light is no failure: the settings then come from the controls
    // below.
    if (report && !gonio)
        Report(kWarning, kMissingGonio, l->shader);
    if (report && valid != 0)
        Report(kWarning, kBadPrimitive, Primitive(data));
    if (valid != 0)
        return valid;
    if (gonio)
        return 0;
    LtData shadows{}, flags{};
    // Both controls are read whatever the first answers. The fields below are set even when a read
    // fails, but the nonzero status then keeps Prerender from building anything.
    const LtStatus status =
        LiControlGet(kShadowsControl, &shadows) | LiControlGet(kShadowFlagsControl, &flags);
    l->castsShadows = shadows.value.n32 ? 1 : 0;
    l->shadowFlagsSource = flags.value.n32;
    l->lightFlags = 0;
    l->shadowType = 2;
    l->fallOffType = 1;
    l->flags &= ~0x1u;
    return status;
}

LtStatus Prepare(void *data)
{
    // The primitive is told not to cast shadows, so that the luminaire does not block its own
    // light.
    if (_LtPrimitive *p = Primitive(data))
        LiPrimitiveSetShadowCast(p, 0);
    if (BindShadows(data, true) != 0) {
        LtGenericLight l = RlStLightOfData(data).record;
        Report(kWarning, kNotBuilt, l ? l->shader : nullptr);
    }
    return 0;
}

LtStatus Prerender(void *data)
{
    // RlProRenderBegin runs this again for a thread that begins twice while it alone holds the
    // instance. The earlier objects must go first, or filing the new ones would leak them.
    TakeDown(data);
    if (BindShadows(data, false) != 0)
        return 0;
    // Not null here, since BindShadows answers kNoData when there is no record.
    LtGenericLight l = RlStLightOfData(data).record;
    RlLineRenderData *renderData = LiLightLineGonioRenderDataCreate();
    if (!renderData) {
        Report(kRlProNoMemory, kNotBuilt, l->shader);
        return 0;
    }
    // The distribution comes from an object of this light's own, so that
    // it is there whatever order the lights are prerendered in.
    LtGenericLight gonio = GonioLight(data);
    RlGonioLight *record = gonio ? RlGonioLightMakeRenderObject(gonio->instanceData) : nullptr;
    LtStatus status = 0;
    const LtData values[] = {RlDataPointer(record), RlDataPointer(Primitive(data))};
    // The statuses are ORed, so every argument is set and one failure is enough to drop the render
    // data below. After two different failures the reported status has the bits of both.
    status |= LiLightLineGonioRenderDataSetArg(renderData, kRlLineArgGonio, &values[0]);
    status |= LiLightLineGonioRenderDataSetArg(renderData, kRlLineArgPrimitive, &values[1]);
    static constexpr struct
    {
        LtNat32 argument, index;
    } kOrder[] = {{kRlLineArgMinLod, kMinLod},
                  {kRlLineArgMaxLod, kMaxLod},
                  {kRlLineArgNoise, kNoise},
                  {kRlLineArgErrorBound, kErrorBound}};
    for (const auto &o : kOrder) {
        const LtData v = Item(data, o.index);
        status |= LiLightLineGonioRenderDataSetArg(renderData, o.argument, &v);
    }
    status |= LiLightLineGonioRenderDataPrerender(renderData, l);
    if (status != 0) {
        Report(status, kNotBuilt, l->shader);
        // Nothing is filed yet, so TakeDown could not find these two; they are destroyed here in
        // its order. The light then has no samples, as Samples answers kNoData.
        LiLightLineGonioRenderDataDestroy(renderData);
        if (record)
            LiGonioLightFree(record);
        return 0;
    }
    std::lock_guard guard(gRenderLock);
    // Filing is the last step, so Filed cannot hand out render data that is half built.
    Renders()[data] = {renderData, record};
    return 0;
}

LtStatus Postrender(void *data)
{
    TakeDown(data);
    return 0;
}

LtStatus Samples(_LtLightContext *request, _LtLightSample **slot)
{
    if (!request || !slot)
        return kRlProBadArgument;
    RlLineRenderData *renderData = request->light ? Filed(request->light->instanceData) : nullptr;
    if (!renderData) {
        *slot = nullptr;
        return kNoData;
    }
    // A first word of 0 means more to do, and RlProLightSamples then calls Refine. It is cleared
    // before the call so that the initialising can still change it.
    request->words[0] = 0;
    return LiLightLineGonioSamplesInitialise(request, slot, renderData);
}

LtStatus Refine(_LtLightContext *request, _LtLightSample **slot)
{
    RlLineRenderData *renderData = request && request->light ? Filed(request->light->instanceData) : nullptr;
    return LiLightLineGonioRefineSolution(request, slot, renderData);
}

// The samples entry the kit calls, over the state block or a light
// context.
LtStatus SamplesEntry(void *first, RlLightSampleState **second)
{
    // The shared argument stays at its default of true because all threads sample the one filed
    // render data: points are taken one at a time under a lock, and the samples are copied for the
    // calling thread.
    return RlProLightSamples(first, second, Samples, Refine);
}

LtStatus Power(LtGenericLight l, double *colour, LtNat32 *word)
{
    if (!l)
        return RlStLightNoPower(colour, word, 0);
    if (word)
        *word = 0;
    // Any shader in the argument is asked for its power; the name is not tested as GonioLight
    // does. The word it returns is discarded, and the caller's stays 0.
    if (LtShader gonio = GonioShader(l->instanceData)) {
        LtNat32 ignored = 0;
        return LiLightEvaluatePower(gonio, colour, &ignored);
    }
    // With no shader named, the power is a flat 2 pi, about 6.283, in each channel, whatever the
    // primitive.
    for (int i = 0; i < 3; ++i)
        colour[i] = kTwoPi;
    return 0;
}

// An area map over the primitive with the named light's shadow settings.
LtStatus CreateShadow(LtGenericLight l)
{
    void *data = l->instanceData;
    LtGenericLight gonio = GonioLight(data);
    // Sampling works without a named light, but a shadow map does not: its resolution and sampling
    // settings are read from that light's shader.
    if (!gonio)
        return kNoData;
    RlShadowMap *map = nullptr;
    const LtStatus status = LiLightLineGonioShadowMapCreate(nullptr, gonio->shader, Primitive(data), &map);
    if (!map)
        return status;
    // The old map goes once a new one exists, so a failed creation leaves it in place. A map whose
    // sampling settings failed is still kept, and the status tells of it.
    if (l->shadowMap)
        LiLightShadowMapDestroy(static_cast<RlShadowMap *>(l->shadowMap));
    l->shadowMap = map;
    return status;
}

LtStatus DestroyShadow(LtGenericLight l)
{
    if (l->shadowMap)
        LiLightShadowMapDestroy(static_cast<RlShadowMap *>(l->shadowMap));
    // Cleared so that a second call, or a later CreateShadow, does not destroy the same map again.
    l->shadowMap = nullptr;
    return 0;
}

LtStatus GetPrimitive(LtGenericLight l, void **primitive)
{
    if (primitive)
        *primitive = l ? Primitive(l->instanceData) : nullptr;
    return 0;
}

LtStatus SetMethods(void *data)
{
    LtStatus status = 0;
    if (LtGenericLight l = RlStLightOfData(data).record) {
        // The casts hide the signatures from the compiler, so each function must match by hand
        // what its slot is called with.
        status |= LiLightSetMethod(l, kSamplesSlot, reinterpret_cast<LtFunc>(SamplesEntry));
        status |= LiLightSetMethod(l, kRefineSlot, reinterpret_cast<LtFunc>(Refine));
        status |= LiLightSetMethod(l, kRlStPower, reinterpret_cast<LtFunc>(Power));
        status |= LiLightSetMethod(l, kRlStShadowCreate, reinterpret_cast<LtFunc>(CreateShadow));
        status |= LiLightSetMethod(l, kRlStShadowDestroy, reinterpret_cast<LtFunc>(DestroyShadow));
        status |= LiLightSetMethod(l, kPrimitiveSlot, reinterpret_cast<LtFunc>(GetPrimitive));
    }
    // A copied or read document's shader argument is never taken over.
    LtData none{};
    none.type = LtTypeShader;
    RlShaderDataSetItem(data, kRlStArgument, kGonioShader, &none);
    LtData lock{};
    RlShaderDataGetItem(data, kRlStUniform, kLock, &lock);
    // A lock is made when the uniform holds none, so running this again on the same data does not
    // leak one. Release destroys it.
    if (!lock.value.ptr) {
        void *made = LiThreadLockCreate();
        if (!made)
            return status | kRlProNoMemory;
        const LtData v = RlDataPointer(made);
        RlShaderDataSetItem(data, kRlStUniform, kLock, &v);
    }
    return status;
}

LtStatus Release(void *data)
{
    // A render may not have reached its postrender, so whatever it left is taken down here.
    TakeDown(data);
    LtData lock{};
    RlShaderDataGetItem(data, kRlStUniform, kLock, &lock);
    if (lock.value.ptr)
        LiThreadLockDestroy(lock.value.ptr);
    const LtData none = RlDataPointer(nullptr);
    // Clearing the uniform keeps a second release from destroying the lock twice, and lets
    // SetMethods make a new one.
    RlShaderDataSetItem(data, kRlStUniform, kLock, &none);
    return 0;
}

// Fills in what the version 5.6 arguments share. It sets no type, so the primitive, whose fallback
// is empty, gets its type afterwards.
RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits = nullptr,
                 const RlStRange *second = nullptr)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = kRlVersion56,
            .limits = limits,
            .second = second};
}

} // namespace

LtStatus LiLightLineGonioShadowMapCreate(void *, _LtShader *shader, void *primitive, RlShadowMap **map)
{
    if (!map)
        return kNoData;
    *map = nullptr;
    // The value member read below must fit the argument: resolution and quality are whole numbers,
    // softness and tolerance reals.
    LtData resolution{}, softness{}, quality{}, tolerance{};
    static constexpr const char *kNames[] = {"shadow resolution", "shadow softness", "shadow quality",
                                             "shadow tolerance"};
    LtData *const values[] = {&resolution, &softness, &quality, &tolerance};
    for (int i = 0; i < 4; ++i)
        if (LtStatus status = LiShaderGetArg(shader, kNames[i], values[i]))
            return status;
    if (LtStatus status = LiLightAreaShadowMapCreate(resolution.value.i32, primitive, map);
        status != 0 || !*map)
        return status;
    // A failure here leaves the new map in *map, so the caller owns it even when the status is not
    // 0.
    return LiLightShadowMapSetSampling(*map, 0.01, quality.value.i32, softness.value.d, tolerance.value.d);
}

RlLineRenderData *RlLineLightRenderData(const _LtGenericLight *light)
{
    return light ? Filed(light->instanceData) : nullptr;
}

LtStatus rls_line_goniometric_light(void)
{
    static constexpr RlStRange kLower = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kMinLodSecond = RlStBetween(0.2, 0.6), kMaxLodSecond = RlStBetween(0.5, 1),
                               kErrorSecond = RlStBetween(0.01, 2);
    static constexpr LtNat32 kLightClass[] = {kRlStLightClass};
    RlStArgument gonio{.kind = RlStKind::Own,
                       .id = 23,
                       .name = "goniometric shader",
                       .type = LtTypeShader,
                       .version = kRlVersion60};
    gonio.limitValues = kLightClass;
    RlStArgument primitive = Own(24, "primitive", LtData{});
    primitive.type = LtTypeGenericPtr;
    RlStArgument older{.kind = RlStKind::Own,
                       .id = 29,
                       .name = "goniometric shader",
                       .type = LtTypeShader,
                       .version = kRlVersion56};
    // The order must follow the enum of argument positions at the top.
    const RlStArgument arguments[kRlLineLightArgumentCount] = {
        gonio,
        primitive,
        Own(25, "min lod", RlDataReal(0, LtTypeFloat), &kLower, &kMinLodSecond),
        Own(26, "max lod", RlDataReal(1, LtTypeFloat), &kLower, &kMaxLodSecond),
        Own(27, "noise factor", RlDataReal(0, LtTypeFloat), &kUnit),
        Own(28, "error bound", RlDataReal(1, LtTypeFloat), &kLower, &kErrorSecond),
        older,
    };
    // Pairs two positions that share the name "goniometric shader": id 23 of version 6.0 and id 29
    // of version 5.6.
    static const RlStHistory kHistories[] = {{kGonioShader, kGonioShaderOlder}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
    // The render entries go through the thread-counting wrappers: the first thread to begin builds
    // the objects, the others share them, and the last to end takes them down.
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "line goniometric",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = {0, 0, 4, 0x440023, 16, 0, 0, 0},
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = RlProOnRelease<Release>,
        .lightData = kRlStSkyData,
        .prerender = RlProOnFirstPrerender<Prerender>,
        .postrender = RlProOnLastPostrender<Postrender>,
    });
}
