// The "default" pipeline shader: displacement, then transparency deciding
// how much of the surface shows, then colour, reflectance and foreground,
// inside the frame both built-in pipelines share.
#include "si_spipe.h"

namespace
{

constexpr LtNat32 kDefaultVersion = 0x07010300;

LtStatus Empty(void *)
{
    return 0;
}

void Scale(double *v, double by)
{
    for (int i = 0; i < 3; ++i)
        v[i] *= by;
}

void Zero(double *v)
{
    v[0] = v[1] = v[2] = 0;
}

} // namespace

LtStatus RlDefaultPipelineShade(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // Returning here precedes RlPipelineFrameBegin, so no frame is left without its matching end.
    if (!g || !g->context)
        return 0;
    RlPipelineFrame frame;
    RlPipelineFrameBegin(g, &frame);
    LiPipelineExecuteDisplacement(g);
    // Alpha 1 and a zero To are the defaults: a transparency stage that writes neither leaves the
    // surface fully opaque.
    g->alpha = 1.0;
    Zero(g->To);
    if (g->stageEntry[kRlStageTransparency]) {
        LiPipelineExecuteTransparency(g);
        if (g->alpha >= 1.0) {
            RlPipelineSurfaceAndForeground(g);
        } else if (g->alpha > 0) {
            // The surface is shaded at full strength first and weighted afterwards: with alpha
            // 0.25, a Co of (0.8, 0.4, 0) becomes (0.2, 0.1, 0), and To shrinks by the same
            // factor.
            RlPipelineSurfaceAndForeground(g);
            Scale(g->Co, g->alpha);
            Scale(g->To, g->alpha);
        } else {
            // Nothing of the surface shows: whatever the foreground writes
            // is cleared again.
            Zero(g->Co);
            Zero(g->To);
            // The foreground stage is called directly, so surface shading is skipped. Only Co is
            // cleared after it; what it leaves in To stays. A NaN alpha also ends up in this
            // branch, as it fails both comparisons.
            if (auto foreground = reinterpret_cast<RlStageFunc>(g->stageEntry[kRlStageForeground]))
                foreground(g->stagePrototype[kRlStageForeground], g, g->stageData[kRlStageForeground]);
            Zero(g->Co);
        }
    } else {
        // Ti is a pointer that may be null, and zeroing writes through it.
        if (g->Ti)
            Zero(g->Ti);
        Zero(g->To);
        RlPipelineSurfaceAndForeground(g);
    }
    // Every branch above falls through to here with the same frame that was begun.
    RlPipelineFrameEnd(g, &frame);
    return 0;
}

LtStatus rls_default_pipeline(void)
{
    static const LtNat32 kFlags[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
    const LtFunc shade = reinterpret_cast<LtFunc>(RlDefaultPipelineShade);
    const RlBuiltInEntry entries[] = {{2, shade}, {3, shade}, {4, reinterpret_cast<LtFunc>(Empty)}};
    return RlBuiltInPrototypeRegister({.shaderClass = kRlPipelineClass,
                                       .name = "default",
                                       .version = kDefaultVersion,
                                       .defaultFlags = kFlags,
                                       .entries = entries,
                                       .entryCount = sizeof entries / sizeof entries[0]});
}
