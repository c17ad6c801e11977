// "plastic": a diffuse body with a highlight whose size follows the
// roughness, white or tinted by the specular colour. The factors and the
// roughness moved into the shared dictionary at 6.0; the 5.6 definitions
// stay at the end of the list, linked by histories, so that data written
// under 5.6 reaches the current arguments.
#include "st_hilit.h"

namespace
{

LtStatus Prepare(void *data)
{
    const double e = RlStRoughnessExponent(RlStReal(data, kRlStHiExponentSource));
    return RlStHighlightPrepare(data, e, e);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return RlStHighlightEvaluate(g, data, &RlShaderGlobals::specular_power, RlStSpecular);
}

} // namespace

LtStatus rls_plastic_reflectance(void)
{
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Clone, .id = 10007, .newId = 24, .fallback = RlDataReal(0.75, LtTypeFloat)},
        {.kind = RlStKind::Dictionary, .id = 10008},
        {.kind = RlStKind::Dictionary, .id = 10005},
        RlStSpecularColour(),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        RlStOwn56(28, "ambient factor", 1.0),
        RlStOwn56(29, "diffuse factor", 0.75),
        RlStOwn56(30, "specular factor", 0.5),
        RlStOwn56(31, "roughness", 0.1),
    };
    static const RlStHistory kHistories[] = {{0, 7}, {1, 8}, {2, 9}, {3, 10}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},     {"Unnamed", LtTypeInt32, 0x100},
        {"Unnamed", LtTypeColour, 0x100},    {"Params", kRlStTypeHPoint, 0x700},
        {"SpecExp", LtTypeFloat, 0x1700, 5}, {"SpecularColour", LtTypeColour, 0x700},
    };
    static const char *const kGlobals[] = {"Co", "specular_power"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "plastic",
        .version = kRlVersion56,
        .arguments = kArguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = RlStHighlightSetFlags,
        .release = RlStNothing,
        .gpuText = "   float3 colour = (Params.x*Ambient + Params.y*Diffuse) * Co;  Co = colour + "
                   "(Params.z*Specular*SpecularColour);",
    });
}
