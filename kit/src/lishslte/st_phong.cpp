// "phong": "plastic" with a Phong highlight of a given exponent, floored
// at 1 for shading; the GPU takes the exponent as it was given.
#include "st_refl.h"

namespace
{

enum : LtNat32
{
    kAmbient,
    kDiffuse,
    kSpecular,
    kExponentArgument,
    kSpecularColour,
    kKd,
};
enum : LtNat32
{
    kExponent,
    kWhole,
    kHighlight,
    kParams,
    kSpecExp,
    kSpecularColourUniform,
};

LtStatus Prepare(void *data)
{
    const double ka = RlStReal(data, kAmbient), kd = RlStReal(data, kDiffuse), ks = RlStReal(data, kSpecular);
    RlStSetReal(data, kRlStArgument, kKd, kd);
    const double given = RlStReal(data, kExponentArgument);
    const double e = given > 1 ? given : 1.0;
    double colour[3], highlight[3];
    RlStColour(data, kSpecularColour, colour);
    for (int i = 0; i < 3; ++i)
        highlight[i] = ks * colour[i];
    const double params[4] = {ka, kd, ks, 0};
    RlStSetReal(data, kRlStUniform, kExponent, e);
    RlStSetInt(data, kWhole, RlStWholeExponent(e));
    RlStSetTriple(data, kHighlight, LtTypeColour, highlight);
    RlStSetTriple(data, kParams, kRlStTypeHPoint, params);
    RlStSetReal(data, kRlStUniform, kSpecExp, given);
    RlStSetTriple(data, kSpecularColourUniform, LtTypeColour, colour);
    return 0;
}

LtStatus SetFlags(void *data)
{
    RlStSetFlagSet(data, 7, kRlStGpuCo | kRlStGpuAmbient | kRlStGpuDiffuse | kRlStGpuSpecular);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double ka = RlStReal(data, kAmbient), kd = RlStReal(data, kDiffuse);
    const LtData e = RlStUniformValue(data, kExponent), highlight = RlStUniformValue(data, kHighlight);
    g->phong_power = RlStUniformValue(data, kWhole).value.i32;
    double a[3], d[3], p[3];
    RlStAmbient(a);
    RlStDiffuse(d);
    RlStPhong(p, e.value.d);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = (ka * a[i] + kd * d[i]) * g->Co[i] + p[i] * highlight.value.v[i];
    return 0;
}

} // namespace

LtStatus rls_phong_reflectance(void)
{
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
        .setFlags = SetFlags,
        .release = RlStNothing,
        .gpuText = "   float3 colour = (Params.x*Ambient + Params.y*Diffuse) * Co;  Co = colour + "
                   "(Params.z*Specular*SpecularColour);",
    });
}
