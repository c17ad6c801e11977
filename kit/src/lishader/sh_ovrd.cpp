// Override shaders of eye rays at shading method 3: a material's override
// set (or, without one, the shading context's global set) puts wrappers in
// place of the material's colour, displacement, reflectance and
// transparency stages, and an all-class override in place of the pipeline.
// A wrapper calls the override's second evaluation entry with the
// material's own shader and an inner callback; the inner callback, given a
// shade context, shades that point with the material's own entry and
// stores the result back into the shade context, so an override can sample
// the material wherever it likes (a blur, a pattern of its own) and mix
// the answers.
//
// While an override runs, the anti-aliasing contexts are switched off, so
// the material evaluations it asks for do not disturb the anti-aliasing
// state of the point being shaded.
#include "lishader.h"
#include "si_light.h"
#include "si_aautl.h"
#include "si_contx.h"

#include <cstring>

namespace
{

typedef LtStatus (*InnerFunc)(LtShadeContext context);
typedef LtStatus (*OverrideEntryFunc)(void *data, RlShaderGlobals *globals, LtShader own, InnerFunc inner);

enum Class
{
    kColour,
    kDisplacement,
    kReflectance,
    kTransparency,
    kClassCount
};
constexpr int kStageOf[kClassCount] = {kRlStageColour, kRlStageDisplacement, kRlStageReflectance,
                                       kRlStageTransparency};
constexpr int kMaterialSlotOf[kClassCount] = {kRlSlotColour, kRlSlotDisplacement, kRlSlotReflectance,
                                              kRlSlotTransparency};
constexpr int kOverrideSlotOf[kClassCount] = {kRlOverrideColour, kRlOverrideDisplacement,
                                              kRlOverrideReflectance, kRlOverrideTransparency};
// The all-class override's inner evaluation runs the full stage run when
// the material asks for per-call caching of any single class.
constexpr LtNat32 kSimpleClassBits = 16;

RlShaderGlobals *Globals()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

// Empties the light groups' samples and done marks, so the next light
// term samples the lights at the point now in the globals (a test may
// watch the clearing through its hook).
void ClearGroups(RlShadingContext *c, RlShaderGlobals *g)
{
    if (!c)
        return;
    RlLightGroupsClearEvaluated(c);
    if (c->lightGroupsClear)
        c->lightGroupsClear(g);
}

LtStatus RunOwn(RlShaderGlobals *g, int k)
{
    if (!g->ownEntry[k])
        return 0;
    return reinterpret_cast<RlStageFunc>(g->ownEntry[k])(g->ownPrototype[k], g, g->ownData[k]);
}

// The shade context's point into the globals.
RlShaderGlobals *Enter(LtShadeContext sc)
{
    RlShaderGlobals *g = Globals();
    if (!g || !sc)
        return nullptr;
    RlShadeContextComputePoint(sc);
    RlShadeContextToGlobals(sc, g);
    return g;
}

LtStatus InnerColour(LtShadeContext sc)
{
    RlShaderGlobals *g = Enter(sc);
    if (!g)
        return 0x20000012;
    const LtStatus status = RunOwn(g, kColour);
    std::memcpy(sc->Co, g->Co, sizeof sc->Co);
    return status;
}

LtStatus InnerDisplacement(LtShadeContext sc)
{
    RlShaderGlobals *g = Enter(sc);
    if (!g)
        return 0x20000012;
    const LtStatus status = RunOwn(g, kDisplacement);
    if (g->N)
        std::memcpy(sc->N, g->N, sizeof sc->N);
    return status;
}

LtStatus InnerTransparency(LtShadeContext sc)
{
    RlShaderGlobals *g = Enter(sc);
    if (!g)
        return 0x20000012;
    const LtStatus status = RunOwn(g, kTransparency);
    sc->Alpha = g->alpha;
    sc->alphaValid = 1;
    return status;
}

LtStatus InnerReflectance(LtShadeContext sc)
{
    RlShaderGlobals *g = Enter(sc);
    if (!g)
        return 0x20000012;
    RlShadingContext *c = g->context;
    ClearGroups(c, g);
    LtStatus status = 0;
    if (g->stageEntry[kRlStageDisplacement])
        status |= reinterpret_cast<RlStageFunc>(g->stageEntry[kRlStageDisplacement])(
            g->stagePrototype[kRlStageDisplacement], g, g->stageData[kRlStageDisplacement]);
    status |= RunOwn(g, kReflectance);
    std::memcpy(sc->Co, g->Co, sizeof sc->Co);
    ClearGroups(c, g);
    return status;
}

// The stores both all-class inner evaluations make.
void StoreAll(LtShadeContext sc, RlShaderGlobals *g)
{
    std::memcpy(sc->Co, g->Co, sizeof sc->Co);
    if (g->N)
        std::memcpy(sc->N, g->N, sizeof sc->N);
    sc->Alpha = g->alpha;
    sc->alphaValid = 1;
    ++g->overrideEvaluations;
    ClearGroups(g->context, g);
}

LtStatus InnerAllSimple(LtShadeContext sc)
{
    RlShaderGlobals *g = Enter(sc);
    if (!g)
        return 0x20000012;
    LtStatus status = 0;
    if (g->stageEntry[kRlStagePipeline])
        status = reinterpret_cast<RlStageFunc>(g->stageEntry[kRlStagePipeline])(
            g->stagePrototype[kRlStagePipeline], g, g->stageData[kRlStagePipeline]);
    StoreAll(sc, g);
    return status;
}

LtStatus InnerAllFull(LtShadeContext sc)
{
    RlShaderGlobals *g = Enter(sc);
    if (!g)
        return 0x20000012;
    const LtStatus status = RlPipelineRunFull(g);
    StoreAll(sc, g);
    return status;
}

constexpr InnerFunc kInner[kClassCount] = {InnerColour, InnerDisplacement, InnerReflectance,
                                           InnerTransparency};

// Calls the override's second evaluation entry with the anti-aliasing
// contexts switched off.
LtStatus CallOverride(RlShaderGlobals *g, LtShader override, void *data, LtShader own, InnerFunc inner)
{
    LtFunc entry = override ? RlShaderGetEvaluationPair(override)[1] : nullptr;
    if (!entry)
        return 0;
    RlShadingContext *c = g->context;
    auto *aa = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    const LtInt32 on = aa ? aa->contextsOn : 0;
    if (aa)
        aa->contextsOn = 0;
    const LtStatus status = reinterpret_cast<OverrideEntryFunc>(entry)(data, g, own, inner);
    if (aa)
        aa->contextsOn = on;
    return status;
}

LtStatus Wrapper(RlShaderGlobals *g, void *data, int k, bool keepNormal)
{
    if (!g)
        return 0x20000012;
    double normal[3] = {0, 0, 0};
    double *n = g->N;
    if (keepNormal && n)
        std::memcpy(normal, n, sizeof normal);
    LtShader own = g->material ? g->material->slots[kMaterialSlotOf[k]] : nullptr;
    const LtStatus status = CallOverride(g, g->overrideShader[k], data, own, kInner[k]);
    if (keepNormal && n) {
        g->N = n;
        std::memcpy(n, normal, sizeof normal);
    }
    return status;
}

void *PrivateData(LtShader shader)
{
    LtData value{};
    if (!shader || LiShaderGetArg(shader, "shader private data", &value) != 0)
        return nullptr;
    return value.value.ptr;
}

} // namespace

LtStatus RlOverrideColourStage(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return Wrapper(g, data, kColour, true);
}

LtStatus RlOverrideDisplacementStage(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return Wrapper(g, data, kDisplacement, false);
}

LtStatus RlOverrideReflectanceStage(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return Wrapper(g, data, kReflectance, false);
}

LtStatus RlOverrideTransparencyStage(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return Wrapper(g, data, kTransparency, true);
}

LtStatus RlOverrideAllStage(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g || !g->context)
        return 0x20000012;
    RlShadingContext *c = g->context;
    const LtNat32 bits = g->material ? g->material->overrides.classBits : 0;
    InnerFunc inner = InnerAllSimple;
    if (bits > kSimpleClassBits) {
        for (LtNat32 &valid : c->cacheValid)
            valid = 0;
        inner = InnerAllFull;
    }
    g->overrideEvaluations = 0;
    const LtStatus status = CallOverride(g, g->allOverride, data, nullptr, inner);
    if (g->overrideEvaluations > 0)
        return static_cast<LtStatus>(g->overrideEvaluations);
    if (g->stageEntry[kRlStagePipeline])
        return status | reinterpret_cast<RlStageFunc>(g->stageEntry[kRlStagePipeline])(
                            g->stagePrototype[kRlStagePipeline], g, g->stageData[kRlStagePipeline]);
    return status;
}

void RlOverrideStagesLoad(RlShadingContext *c, RlShaderGlobals *g, LtMaterial m)
{
    g->allOverride = nullptr;
    g->allEntry = nullptr;
    g->allData = nullptr;
    for (int k = 0; k < kClassCount; ++k) {
        g->overrideShader[k] = nullptr;
        g->ownEntry[k] = nullptr;
        g->ownData[k] = nullptr;
        g->ownPrototype[k] = nullptr;
    }
    if (g->sample_type != 5)
        return;
    const RlOverrideSet *set = m->overrides.present       ? &m->overrides
                               : c->globalShaders.present ? &c->globalShaders
                                                          : nullptr;
    if (!set)
        return;
    const bool global = set == &c->globalShaders;
    if (LtShader all = set->slots[kRlOverrideAll]) {
        g->allOverride = all;
        g->allEntry = reinterpret_cast<LtFunc>(RlOverrideAllStage);
        g->allData = PrivateData(all);
    }
    static const RlStageFunc kWrappers[kClassCount] = {RlOverrideColourStage, RlOverrideDisplacementStage,
                                                       RlOverrideReflectanceStage,
                                                       RlOverrideTransparencyStage};
    for (int k = 0; k < kClassCount; ++k) {
        const int stage = kStageOf[k];
        LtShader own = m->slots[kMaterialSlotOf[k]];
        LtShader override = set->slots[kOverrideSlotOf[k]];
        LtFunc *pair = own ? RlShaderGetEvaluationPair(own) : nullptr;
        // The global set stands in only for a shader whose two evaluation
        // entries are one function; a distinct second entry is kept.
        const bool applies = override && (!global || !pair || pair[0] == pair[1]);
        if (applies) {
            g->overrideShader[k] = override;
            g->ownEntry[k] = pair ? pair[0] : nullptr;
            g->ownData[k] = own ? RlShaderGetDataFast(own) : nullptr;
            g->ownPrototype[k] = own ? RlShaderGetShaderPrototypeFast(own) : nullptr;
            g->stageEntry[stage] = reinterpret_cast<LtFunc>(kWrappers[k]);
            g->stageData[stage] = PrivateData(override);
            g->stagePrototype[stage] = nullptr;
        } else {
            const int entry = g->allEntry ? 0 : 1;
            g->stageEntry[stage] = pair ? pair[entry] : nullptr;
            g->stageData[stage] = own ? RlShaderGetDataFast(own) : nullptr;
            g->stagePrototype[stage] = own ? RlShaderGetShaderPrototypeFast(own) : nullptr;
        }
    }
}
