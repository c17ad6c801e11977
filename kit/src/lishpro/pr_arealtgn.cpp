// The "area goniometric" light: the surface of an "area" light emitting
// with the distribution of a "goniometric" light. It names both lights by
// shader arguments and holds no geometry or shadow settings of its own.
//
// Its render data is its own, built at prerender from the area light's
// arguments, with a goniometric object of its own made from the
// goniometric light's: nothing it emits with is shared, so the area light
// keeps its plain emission, the lights may be prerendered and
// postrendered in any order, and a light destroyed early frees nothing the
// other still reads.
#include "limemman.h"
#include "lishpro.h"
#include "pr_area.h"
#include "pr_arealt.h"
#include "pr_gonlt.h"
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
    kGonioShader,
    kGonioShaderOlder,
    kAreaShaderOlder,
};
// The uniform holding the instance's private block.
constexpr LtNat32 kBlock = 0;
constexpr LtNat32 kModule = 76;
constexpr LtStatus kWarning = 0x20000000, kNotBound = 0x40000012;
constexpr LtNat32 kMissingGonio = 1060, kMissingArea = 1061, kNotPrepared = 1062;
constexpr LtNat32 kSamplesSlot = 0, kRefineSlot = 2, kPrimitiveSlot = 18;

// What one render holds: the render data and the goniometric object its
// type data refers to.
struct Render
{
    RlAreaRenderData *renderData;
    RlGonioLight *record;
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
        LiLightAreaGonioTypeDataDestroy(static_cast<RlAreaTypeData *>(v.value.ptr));
        const LtData none = RlDataPointer(nullptr);
        LiLightAreaRenderDataSetArg(render.renderData, kRlAreaArgTypeData, &none);
    }
    LiLightAreaRenderDataDestroy(render.renderData);
    if (render.record)
        LiGonioLightFree(render.record);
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

LtGenericLight GonioLight(void *data)
{
    return RlProNamedLight(Shader(data, kGonioShader), "goniometric");
}

void ClearShaders(void *data)
{
    LtData none{};
    none.type = LtTypeShader;
    for (LtNat32 i : {kAreaShader, kGonioShader})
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
LtStatus Bind(void *data, bool warn)
{
    LtGenericLight l = RlStLightOfData(data).record;
    if (warn && !Shader(data, kGonioShader))
        Report(kMissingGonio, l);
    LtGenericLight area = AreaLight(data);
    if (l && area) {
        LiLightAreaGonioBindParameters(l, area);
        return 0;
    }
    Report(kMissingArea, l);
    return kNotBound;
}

LtStatus Prepare(void *data)
{
    if (Bind(data, true) != 0)
        Report(kNotPrepared, RlStLightOfData(data).record);
    return 0;
}

LtStatus Prerender(void *data)
{
    TakeDown(data);
    LtGenericLight area = AreaLight(data);
    if (!area)
        return 0;
    if (Bind(data, false) != 0)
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
    // Without a goniometric light the surface emits diffusely.
    LtGenericLight gonio = GonioLight(data);
    RlGonioLight *record = gonio ? RlGonioLightMakeRenderObject(gonio->instanceData) : nullptr;
    RlAreaTypeData *typeData = LiLightAreaGonioTypeDataCreate(area, record);
    const LtData v = RlDataPointer(typeData);
    if (!typeData || LiLightAreaRenderDataSetArg(renderData, kRlAreaArgTypeData, &v) != 0) {
        if (typeData)
            LiLightAreaGonioTypeDataDestroy(typeData);
        if (record)
            LiGonioLightFree(record);
        LiLightAreaRenderDataDestroy(renderData);
        LiDiagnosticBegin(kRlProNoMemory, 910, kModule);
        LiDiagnosticGenericPtr(l);
        LiDiagnosticEnd();
        return 0;
    }
    LiLightAreaGonioRenderDataPrerender(renderData);
    std::lock_guard guard(gRenderLock);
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
    request->words[0] = 0;
    RlAreaRenderData *renderData = request->light ? Filed(request->light->instanceData) : nullptr;
    LtData v{};
    if (!renderData || LiLightAreaRenderDataGetArg(renderData, kRlAreaArgTypeData, &v) != 0 || !v.value.ptr) {
        *slot = nullptr;
        return kNotBound;
    }
    return LiLightAreaGonioSamplesInitialise(request, slot, renderData);
}

LtStatus Refine(_LtLightContext *request, _LtLightSample **slot)
{
    RlAreaRenderData *renderData = request && request->light ? Filed(request->light->instanceData) : nullptr;
    return LiLightAreaRefineSolution(request, slot, renderData);
}

// The record as the area utilities read it: the render data in its data
// word.
_LtGenericLight View(LtGenericLight l)
{
    _LtGenericLight view = *l;
    view.instanceData = Filed(l->instanceData);
    return view;
}

LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, 0);
    if (mark)
        *mark = 0;
    _LtGenericLight view = View(l);
    return LiLightAreaEvaluatePower(&view, colour);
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

LtStatus SetMethods(void *data)
{
    LtStatus status = 0;
    if (LtGenericLight l = RlStLightOfData(data).record) {
        status |= LiLightSetMethod(l, kSamplesSlot, reinterpret_cast<LtFunc>(Samples));
        status |= LiLightSetMethod(l, kRefineSlot, reinterpret_cast<LtFunc>(Refine));
        status |= LiLightSetMethod(l, kRlStPower, reinterpret_cast<LtFunc>(Power));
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

LtStatus rls_area_goniometric_light(void)
{
    const RlStArgument arguments[] = {
        ShaderArgument(23, "area shader", true),
        ShaderArgument(24, "goniometric shader", true),
        ShaderArgument(26, "goniometric shader", false),
        ShaderArgument(25, "area shader", false),
    };
    static const RlStHistory kHistories[] = {{kAreaShader, kAreaShaderOlder},
                                             {kGonioShader, kGonioShaderOlder}};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "area goniometric",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = {0, 0, 4, 0x440023, 16, 0, 0, 0},
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = Release,
        .lightData = kRlStAreaData,
        .prerender = Prerender,
        .postrender = Postrender,
    });
}
