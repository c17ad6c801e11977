// "eroded" (a surface eaten away where a 3D noise of the object-space
// position rises above a coverage level) and "base" (the arriving
// transmitted colour passed on) transparencies.
#include "lishlite.h"

#include "lt_kit.h"
#include "si_noise.h"

namespace
{

// These number the entries of the arguments table in rls_eroded_transparency from 0, so the two
// must change together.
enum : LtNat32
{
    kScale,
    kCoverage,
    kFuzz,
};

LtStatus ErodedPrepare(void *data)
{
    const double scale = RlStReal(data, kScale);
    // A scale under 0.0001 in size, of either sign or 0, becomes the frequency 1e4, the same as 1
    // / 0.0001, so k stays finite.
    const double k = std::fabs(scale) >= 0.0001 ? 1 / scale : 1e4;
    const double coverage = RlStReal(data, kCoverage), fuzz = RlStReal(data, kFuzz);
    // The fuzz band is centred on the coverage: 0.5 with a fuzz of 0.1 gives a ramp from 0.45 to
    // 0.55.
    const double lo = coverage - fuzz / 2, hi = coverage + fuzz / 2;
    RlLtSetSlot(data, 0, k);
    RlLtSetSlot(data, 1, lo);
    RlLtSetSlot(data, 2, hi);
    // The GPU text reads the same three numbers as Param.x, Param.y and Param.z; the fourth
    // component is filler.
    RlLtSetPointSlot(data, 3, k, lo, hi, 0);
    return 0;
}

// Reads the slots ErodedPrepare filled, so prepare has to run first. Without a position, alpha
// keeps its arriving value.
LtStatus ErodedEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g->P)
        return 0;
    const double k = RlLtSlot(data, 0);
    const double q[3] = {g->P[0] * k, g->P[1] * k, g->P[2] * k};
    // Noise below the band leaves alpha at 1 and noise above it gives 0, a hole.
    g->alpha = 1 - LiSmoothStep(RlLtSlot(data, 1), RlLtSlot(data, 2), LiNoise3(q));
    return 0;
}

LtStatus ErodedFlags(void *data)
{
    // The GPU code reads P and writes Alpha.
    RlStSetFlagSet(data, 7, 0x44);
    return 0;
}

// This repeats ErodedEvaluate's formula, so a change to one belongs in the other too.
constexpr const char *kErodedGpu = R"(    float3 sample_point = P * Param.x;
    float val = rld_noise3(sample_point);
    Alpha = 1.0 - smoothstep(Param.y, Param.z, val);
)";

LtStatus BaseEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    // With no arriving transmission, To is left as it was.
    if (g->Ti)
        for (int i = 0; i < 3; ++i)
            g->To[i] = g->Ti[i];
    return 0;
}

} // namespace

LtStatus rls_eroded_transparency(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "coverage", RlLtReal(0.5), &kUnit),
        RlLtOwn(25, "fuzz", RlLtReal(0.1), &kUnit),
        RlLtOwn(26, "scale", RlLtReal(1.0), &kAtLeast0),
    };
    // The pair holds positions in the arguments table: entry 0, the current scale, and entry 3,
    // the "scale" row with its own id.
    static const RlStHistory kHistories[] = {{0, 3}};
    // The order is the slot order: three private numbers for slots 0 to 2, then the GPU's Param in
    // slot 3.
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Unnamed", LtTypeFloat, kRlLtPrivate},
                                            {"Param", kRlStTypeHPoint, kRlLtGpu}};
    static const char *const kGlobals[] = {"P", "alpha"};
    static const char *const kLibraries[] = {"RLD noise"};
    return RlStConstruct({
        .shaderClass = kRlLtTransparencyClass,
        .name = "eroded",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {2, 1, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = ErodedEvaluate,
        .prepare = ErodedPrepare,
        .setFlags = ErodedFlags,
        .release = RlStNothing,
        .gpuText = kErodedGpu,
        .gpuLibraries = kLibraries,
    });
}

LtStatus rls_base_transparency(void)
{
    static const char *const kGlobals[] = {"Ti", "To"};
    return RlStConstruct({
        .shaderClass = kRlLtTransparencyClass,
        .name = "base",
        .version = kRlVersion56,
        .globals = kGlobals,
        .defaultFlags = {0, 2, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = BaseEvaluate,
        .prepare = RlStNothing,
    });
}
