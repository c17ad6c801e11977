// The "area goniometric" and "area sky" lights: the surface of an "area"
// light emitting with the distribution of a "goniometric" light or the
// radiance of a "sky" light. Each names both lights by shader arguments
// and holds no geometry or shadow settings of its own.
//
// Its render data is its own, built at prerender from the area light's
// arguments, with a goniometric object or sky render data of its own made
// from the named light's arguments: nothing it emits with is shared, so
// the area light keeps its plain emission, the lights may be prerendered
// and postrendered in any order, and a light destroyed early frees nothing
// the other still reads.
#include "limemman.h"
#include "lishpro.h"
#include "pr_lreq.h"
#include "pr_area.h"
#include "pr_arealt.h"
#include "pr_gonlt.h"
#include "pr_sky.h"
#include "pr_skylt.h"
#include "sh_light.h"
#include "si_shadw.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

enum : LtNat32
{
    kAreaShader,
    kSourceShader,
    kSourceShaderOlder,
    kAreaShaderOlder,
};
// The uniform holding the instance's private block.
constexpr LtNat32 kBlock = 0;
constexpr LtNat32 kModule = 76;
constexpr LtStatus kWarning = 0x20000000, kNotBound = 0x40000012;

// What tells the two lights apart: the light they emit like, its
// diagnostics, and how its emission is made, sampled and measured.
struct Family
{
    const char *source;
    LtNat32 missingSource, missingArea, notPrepared;
    bool sky;
};
constexpr Family kGonio{"goniometric", 1060, 1061, 1062, false};
constexpr Family kSky{"sky", 1070, 1071, 1072, true};
constexpr LtNat32 kSamplesSlot = 0, kRefineSlot = 2, kPrimitiveSlot = 18;

// What one render holds: the render data, and the goniometric object or
// sky render data its type data refers to.
struct Render
{
    RlAreaRenderData *renderData;
    RlGonioLight *record;
    RlSkyRenderData *sky;
};

std::mutex gRenderLock;
std::unordered_map<const void *, Render> &Renders()
{
    static auto *filed = new std::unordered_map<const void *, Render>;
    return *filed;
}

RlAreaRenderData *Filed(const void *data)
{
    std::lock_guard guard(gRenderLock);
    const auto found = Renders().find(data);
    return found == Renders().end() ? nullptr : found->second.renderData;
}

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
    LtData v{};
    if (LiLightAreaRenderDataGetArg(render.renderData, kRlAreaArgTypeData, &v) == 0 && v.value.ptr) {
        auto *typeData = static_cast<RlAreaTypeData *>(v.value.ptr);
        if (typeData->kind == 2)
            LiLightAreaSkyTypeDataDestroy(typeData);
        else
            LiLightAreaGonioTypeDataDestroy(typeData);
        const LtData none = RlDataPointer(nullptr);
        LiLightAreaRenderDataSetArg(render.renderData, kRlAreaArgTypeData, &none);
    }
    LiLightAreaRenderDataDestroy(render.renderData);
    if (render.record)
        LiGonioLightFree(render.record);
    if (render.sky)
        LiLightSkyRenderDataDestroy(render.sky);
}

LtShader Shader(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.type == LtTypeShader ? static_cast<LtShader>(v.value.ptr) : nullptr;
}

LtGenericLight AreaLight(void *data)
{
    return RlProNamedLight(Shader(data, kAreaShader), "area");
}

LtGenericLight SourceLight(void *data, const Family &f)
{
    return RlProNamedLight(Shader(data, kSourceShader), f.source);
}

void ClearShaders(void *data)
{
    LtData none{};
    none.type = LtTypeShader;
    for (LtNat32 i : {kAreaShader, kSourceShader})
        RlShaderDataSetItem(data, kRlStArgument, i, &none);
}

void Report(LtNat32 message, LtGenericLight l)
{
    LiDiagnosticBegin(kWarning, message, kModule);
    LiDiagnosticGenericPtr(l ? l->shader : nullptr);
    LiDiagnosticEnd();
}

// The step prepare and prerender share: the area light's shadow and
// fall-off settings copied onto this light's record.
LtStatus Bind(void *data, bool warn, const Family &f)
{
    LtGenericLight l = RlStLightOfData(data).record;
    if (warn && !Shader(data, kSourceShader))
        Report(f.missingSource, l);
    LtGenericLight area = AreaLight(data);
    if (l && area) {
        LiLightAreaGonioBindParameters(l, area);
        return 0;
    }
    Report(f.missingArea, l);
    return kNotBound;
}

template <const Family &F>
LtStatus Prepare(void *data)
{
    if (Bind(data, true, F) != 0)
        Report(F.notPrepared, RlStLightOfData(data).record);
    return 0;
}

template <const Family &F>
LtStatus Prerender(void *data)
{
    TakeDown(data);
    LtGenericLight area = AreaLight(data);
    if (!area)
        return 0;
    if (Bind(data, false, F) != 0)
        return 0;
    LtGenericLight l = RlStLightOfData(data).record;
    LtStatus status = 0;
    RlAreaRenderData *renderData = RlAreaLightBuild(area->instanceData, l, &status);
    if (!renderData) {
        if (status != 0x20000012) {
            LiDiagnosticBegin(status, 910, kModule);
            LiDiagnosticGenericPtr(l);
            LiDiagnosticEnd();
        }
        return 0;
    }
    // Without the named light the surface emits diffusely.
    LtGenericLight source = SourceLight(data, F);
    RlGonioLight *record = nullptr;
    RlSkyRenderData *sky = nullptr;
    RlAreaTypeData *typeData = nullptr;
    if (F.sky) {
        LtStatus built = 0;
        sky = source ? RlSkyLightBuild(source->instanceData, &built) : nullptr;
        typeData = LiLightAreaSkyTypeDataCreate(area, sky);
    } else {
        record = source ? RlGonioLightMakeRenderObject(source->instanceData) : nullptr;
        typeData = LiLightAreaGonioTypeDataCreate(area, record);
    }
    const LtData v = RlDataPointer(typeData);
    if (!typeData || LiLightAreaRenderDataSetArg(renderData, kRlAreaArgTypeData, &v) != 0) {
        if (typeData)
            LiLightAreaTypeDataDestroy(typeData);
        if (record)
            LiGonioLightFree(record);
        if (sky)
            LiLightSkyRenderDataDestroy(sky);
        LiLightAreaRenderDataDestroy(renderData);
        LiDiagnosticBegin(kRlProNoMemory, 910, kModule);
        LiDiagnosticGenericPtr(l);
        LiDiagnosticEnd();
        return 0;
    }
    if (!F.sky)
        LiLightAreaGonioRenderDataPrerender(renderData);
    std::lock_guard guard(gRenderLock);
    Renders()[data] = {renderData, record, sky};
    return 0;
}

LtStatus Postrender(void *data)
{
    TakeDown(data);
    return 0;
}

template <const Family &F>
LtStatus Samples(_LtLightContext *request, _LtLightSample **slot)
{
    if (!request || !slot)
        return kRlProBadArgument;
    request->words[0] = 0;
    RlAreaRenderData *renderData = request->light ? Filed(request->light->instanceData) : nullptr;
    LtData v{};
    if (!renderData || LiLightAreaRenderDataGetArg(renderData, kRlAreaArgTypeData, &v) != 0 || !v.value.ptr) {
        *slot = nullptr;
        return kNotBound;
    }
    return F.sky ? LiLightAreaSkySamplesInitialise(request, slot, renderData)
                 : LiLightAreaGonioSamplesInitialise(request, slot, renderData);
}

LtStatus Refine(_LtLightContext *request, _LtLightSample **slot)
{
    RlAreaRenderData *renderData = request && request->light ? Filed(request->light->instanceData) : nullptr;
    return LiLightAreaRefineSolution(request, slot, renderData);
}

// The samples entry the kit calls, over the state block or a light
// context.
template <const Family &F>
LtStatus SamplesEntry(void *first, RlLightSampleState **second)
{
    return RlProLightSamples(first, second, Samples<F>, Refine);
}

// The record as the area utilities read it: the render data in its data
// word.
_LtGenericLight View(LtGenericLight l)
{
    _LtGenericLight view = *l;
    view.instanceData = Filed(l->instanceData);
    return view;
}

// The goniometric kind gives the area's power; the sky kind its own sky's
// (word 1), none (0x40000002) without a sky light.
template <const Family &F>
LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, F.sky ? 1 : 0);
    if (mark)
        *mark = F.sky ? 1 : 0;
    if (!F.sky) {
        _LtGenericLight view = View(l);
        return LiLightAreaEvaluatePower(&view, colour);
    }
    const RlSkyRenderData *sky = nullptr;
    bool named = false;
    {
        std::lock_guard guard(gRenderLock);
        const auto found = Renders().find(l->instanceData);
        sky = found == Renders().end() ? nullptr : found->second.sky;
    }
    named = SourceLight(l->instanceData, F) != nullptr;
    for (int i = 0; i < 3; ++i)
        colour[i] = sky ? sky->totalPower[i] : 0;
    return named ? 0 : 0x40000002;
}

// A fresh map made by the area light's own method with its settings, its
// current map set aside and given back.
LtStatus CreateShadow(LtGenericLight l)
{
    LtGenericLight area = AreaLight(l->instanceData);
    if (!area)
        return kNotBound;
    auto create = reinterpret_cast<LtStatus (*)(LtGenericLight)>(area->methods[kRlStShadowCreate]);
    if (!create)
        return kNotBound;
    void *kept = area->shadowMap;
    area->shadowMap = nullptr;
    const LtStatus status = create(area);
    void *fresh = area->shadowMap;
    area->shadowMap = kept;
    if (status != 0)
        return status;
    if (l->shadowMap)
        LiLightShadowMapDestroy(static_cast<RlShadowMap *>(l->shadowMap));
    l->shadowMap = fresh;
    return 0;
}

LtStatus DestroyShadow(LtGenericLight l)
{
    if (!Shader(l->instanceData, kAreaShader))
        return kNotBound;
    if (l->shadowMap)
        LiLightShadowMapDestroy(static_cast<RlShadowMap *>(l->shadowMap));
    l->shadowMap = nullptr;
    return 0;
}

LtStatus GetPrimitive(LtGenericLight l, void **primitive)
{
    if (!primitive)
        return kRlProBadArgument;
    _LtGenericLight view{};
    if (l)
        view = View(l);
    *primitive = l ? LiLightAreaGonioGetPrimitive(&view) : nullptr;
    return 0;
}

template <const Family &F>
LtStatus SetMethods(void *data)
{
    LtStatus status = 0;
    if (LtGenericLight l = RlStLightOfData(data).record) {
        status |= LiLightSetMethod(l, kSamplesSlot, reinterpret_cast<LtFunc>(SamplesEntry<F>));
        status |= LiLightSetMethod(l, kRefineSlot, reinterpret_cast<LtFunc>(Refine));
        status |= LiLightSetMethod(l, kRlStPower, reinterpret_cast<LtFunc>(Power<F>));
        status |= LiLightSetMethod(l, kRlStShadowCreate, reinterpret_cast<LtFunc>(CreateShadow));
        status |= LiLightSetMethod(l, kRlStShadowDestroy, reinterpret_cast<LtFunc>(DestroyShadow));
        status |= LiLightSetMethod(l, kPrimitiveSlot, reinterpret_cast<LtFunc>(GetPrimitive));
    }
    // Shader arguments name instances of one session: a copied or read
    // document's are never taken over.
    ClearShaders(data);
    LtData block{};
    RlShaderDataGetItem(data, kRlStUniform, kBlock, &block);
    if (!block.value.ptr) {
        void *word = LiAllocate(sizeof(LtNat32));
        if (!word)
            return status | kRlProNoMemory;
        *static_cast<LtNat32 *>(word) = 0;
        const LtData v = RlDataPointer(word);
        RlShaderDataSetItem(data, kRlStUniform, kBlock, &v);
    }
    return status;
}

LtStatus Release(void *data)
{
    TakeDown(data);
    LtData block{};
    RlShaderDataGetItem(data, kRlStUniform, kBlock, &block);
    if (block.value.ptr)
        LiDeallocate(block.value.ptr);
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kBlock, &none);
    ClearShaders(data);
    return 0;
}

RlStArgument ShaderArgument(LtNat32 id, const char *name, bool current)
{
    static constexpr LtNat32 kLightClass[] = {kRlStLightClass};
    RlStArgument a{.kind = RlStKind::Own,
                   .id = id,
                   .name = name,
                   .type = LtTypeShader,
                   .version = current ? kRlVersion60 : kRlVersion56};
    if (current)
        a.limitValues = kLightClass;
    return a;
}

} // namespace

RlAreaRenderData *RlAreaGoniometricLightRenderData(const _LtGenericLight *light)
{
    return light ? Filed(light->instanceData) : nullptr;
}

namespace
{

template <const Family &F>
LtStatus Construct(const char *name, const char *sourceArgument)
{
    const RlStArgument arguments[] = {
        ShaderArgument(23, "area shader", true),
        ShaderArgument(24, sourceArgument, true),
        ShaderArgument(26, sourceArgument, false),
        ShaderArgument(25, "area shader", false),
    };
    static const RlStHistory kHistories[] = {{kAreaShader, kAreaShaderOlder},
                                             {kSourceShader, kSourceShaderOlder}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = {0, 0, 4, 0x440023, 16, 0, 0, 0},
        .prepare = Prepare<F>,
        .setFlags = SetMethods<F>,
        .release = RlProOnRelease<Release>,
        .lightData = kRlStAreaData,
        .prerender = RlProOnFirstPrerender<Prerender<F>>,
        .postrender = RlProOnLastPostrender<Postrender>,
    });
}

} // namespace

LtStatus rls_area_goniometric_light(void)
{
    return Construct<kGonio>("area goniometric", "goniometric shader");
}

LtStatus rls_area_sky_light(void)
{
    return Construct<kSky>("area sky", "sky shader");
}
