// The shadow-map pass of the ray-trace core and the shadow steps of the
// shading module: shadows on by default, and while the pass runs, surfaces
// less opaque than the threshold leave no depth.
#include "sh_tone.h"
#include "si_shadw.h"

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

} // namespace

LtStatus RlShadowInitialise(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c)
        return kBad;
    c->shadowsEnabled = 1;
    c->shadowFlags = 0;
    LiShadowBoundsReset();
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
