// "plain coverage": a transparency of one coverage value, the alpha of the
// surface; the OpenGL renderer's default transparency.
#include "st_cnstr.h"
#include "sh_pipe.h"

namespace
{

constexpr LtNat32 kCoverage = 0;    // argument, and uniform "Coverage"
constexpr LtNat32 kGpuAlpha = 0x40; // flag set 7: the GPU text writes Alpha

LtStatus Prepare(void *data)
{
    RlStSetReal(data, kRlStUniform, kCoverage, RlStReal(data, kCoverage));
    return 0;
}

LtStatus SetFlags(void *data)
{
    RlStSetFlagSet(data, 7, kGpuAlpha);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kCoverage, &v);
    g->alpha = v.value.d;
    return 0;
}

} // namespace

LtStatus rls_plain_coverage_transparency(void)
{
    static constexpr RlStRange kLimits = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "coverage",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kLimits},
    };
    static const RlStUniform kUniforms[] = {{"Coverage", LtTypeFloat, 0x700}};
    static const char *const kGlobals[] = {"alpha"};
    return RlStConstruct({
        .shaderClass = 0x50003,
        .name = "plain coverage",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 1, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = RlStNothing,
        .gpuText = "   Alpha = Coverage;",
    });
}
