// The shadow-map pass of the ray-trace core and the shadow steps of the
// shading module: shadows on by default, and while the pass runs, surfaces
// less opaque than the threshold leave no depth.
#include "sh_tone.h"
#include "si_shadw.h"
#include "si_spipe.h"

namespace
{

constexpr LtStatus kBad = 0x20000012;
constexpr LtNat32 kShadowPass = 0x880064;
// The depth a surface that lets the light through records.
constexpr double kNoOccluder = 1e38;

// The hook the pass displaced, put back when it ends.
thread_local LtFunc t_displacedHook = nullptr;

LtStatus OpacityTest(RlShaderGlobals *g, RlShadingContext *c, LtNat32 flags)
{
    if (g && c && g->alpha < c->shadowMapOpacityThreshold) {
        g->alpha = 0;
        if (c->shadowState[1])
            *static_cast<double *>(c->shadowState[1]) = kNoOccluder;
        return 0;
    }
    auto former = reinterpret_cast<RlEmptyPixelHookFunc>(t_displacedHook);
    return former && former != OpacityTest ? former(g, c, flags) : 0;
}

LtStatus Nothing(void *)
{
    return 0;
}

constexpr LtNat32 kShadowPipelineVersion = 0x7030300;

} // namespace

LtStatus RlShadowMapPipelineShade(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    if (!g || !g->context)
        return 0;
    RlPipelineFrame frame;
    RlPipelineFrameBegin(g, &frame);
    // Only how much light passes through matters: no colour, reflectance,
    // displacement or foreground; the pass's opacity test reads alpha.
    g->alpha = 1.0;
    g->To[0] = g->To[1] = g->To[2] = 0;
    if (g->stageEntry[kRlStageTransparency]) {
        LiPipelineExecuteTransparency(g);
        if (g->alpha > 0 && g->alpha < 1)
            for (double &t : g->To)
                t *= g->alpha;
    } else {
        if (g->Ti)
            g->Ti[0] = g->Ti[1] = g->Ti[2] = 0;
    }
    RlPipelineFrameEnd(g, &frame);
    return 0;
}

LtStatus RlShadowMapPipelineRegister(void)
{
    static const LtNat32 kFlags[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
    const LtFunc shade = reinterpret_cast<LtFunc>(RlShadowMapPipelineShade);
    const RlBuiltInEntry entries[] = {{2, shade}, {3, shade}, {4, reinterpret_cast<LtFunc>(Nothing)}};
    return RlBuiltInPrototypeRegister({.shaderClass = kRlPipelineClass,
                                       .name = "shadow map",
                                       .version = kShadowPipelineVersion,
                                       .defaultFlags = kFlags,
                                       .entries = entries,
                                       .entryCount = sizeof entries / sizeof entries[0]});
}

LtStatus RlShadowInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    c->shadowsEnabled = 1;
    c->shadowFlags = 0;
    LiShadowBoundsReset();
    // The pass can still run without its pipeline; a failed registration
    // does not fail the module.
    RlShadowMapPipelineRegister();
    return 0;
}

LtStatus RlShadowTerminate(void)
{
    return 0;
}

LtStatus RlShadowMapPassExecute(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    const LtFunc formerHook = c->emptyPixelShadeHook;
    const LtFunc outerDisplaced = t_displacedHook;
    t_displacedHook = formerHook;
    c->emptyPixelShadeHook = reinterpret_cast<LtFunc>(OpacityTest);
    const LtShader formerPipeline = c->pipelineShader;
    LtStatus status = RlPipelineShaderSet(c->shadowMapPipelineShader);
    if (status == 0)
        status = LiExecute(kShadowPass);
    if (formerPipeline)
        status |= RlPipelineShaderSet(formerPipeline);
    c->emptyPixelShadeHook = formerHook;
    t_displacedHook = outerDisplaced;
    return status;
}
