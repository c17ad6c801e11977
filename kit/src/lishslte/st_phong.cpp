// "phong": "plastic" with a Phong highlight of a given exponent, floored
// at 1 for shading; the GPU takes the exponent as it was given.
#include "st_hilit.h"

namespace
{

// Runs on the shared highlight entries and adds the choice of exponent. Prepare hands them two
// exponents, one for shading and one as given; Evaluate passes phong_power as the global member to
// use and RlStPhong as the highlight function. Prepare has to come first, since the exponents are
// handed over there.
LtStatus Prepare(void *data)
{
    const double given = RlStReal(data, kRlStHiExponentSource);
    // An exponent of 0.4 shades as 1 and goes on as 0.4; one of 10 is 10 in both places. A NaN
    // fails the test and shades as 1.
    return RlStHighlightPrepare(data, given > 1 ? given : 1.0, given);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    return RlStHighlightEvaluate(g, data, &RlShaderGlobals::phong_power, RlStPhong);
}

} // namespace

LtStatus rls_phong_reflectance(void)
{
    // The limits start at 0, not 1, because the floor is applied in Prepare and the argument keeps
    // the value it was given.
    static constexpr RlStRange kExponentLimits = RlStAtLeast(0), kExponentSecond = RlStBetween(0, 100);
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Clone, .id = 10007, .newId = 24, .fallback = RlDataReal(0.75, LtTypeFloat)},
        {.kind = RlStKind::Dictionary, .id = 10008},
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "exponent",
         .fallback = RlDataReal(10.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kExponentLimits,
         .second = &kExponentSecond},
        RlStSpecularColour(),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        RlStOwn56(28, "ambient factor", 1.0),
        RlStOwn56(29, "diffuse factor", 0.75),
        RlStOwn56(30, "specular factor", 0.5),
    };
    // Positions in the table above: 0, 1 and 2 are joined to the ambient, diffuse and specular
    // factors at 7, 8 and 9.
    static const RlStHistory kHistories[] = {{0, 7}, {1, 8}, {2, 9}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},     {"Unnamed", LtTypeInt32, 0x100},
        {"Unnamed", LtTypeColour, 0x100},    {"Params", kRlStTypeHPoint, 0x700},
        {"SpecExp", LtTypeFloat, 0x1700, 5}, {"SpecularColour", LtTypeColour, 0x700},
    };
    static const char *const kGlobals[] = {"Co", "phong_power"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "phong",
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
