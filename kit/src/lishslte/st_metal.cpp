// "metal": a highlight only, tinted by the surface colour; what the
// highlight does not take is reported as the diffuse reflectance.
#include "st_refl.h"

namespace
{

// Shades a surface as ambient light plus a highlight, both multiplied by the surface colour.
// Prepare turns the roughness into an exponent and keeps it as state. Evaluate takes that exponent
// from the state and the two factors straight from the arguments, so it depends on an earlier
// Prepare. The GPU text repeats the formula with the factors packed in Params0.
enum : LtNat32
{
    kAmbient,
    kSpecular,
    kRoughness,
    kKd,
};
// State ids are positions in kUniforms, so the two lists change together.
enum : LtNat32
{
    kExponent,
    kWhole,
    kParams0,
    kSpecExp,
};

LtStatus Prepare(void *data)
{
    const double ka = RlStReal(data, kAmbient), ks = RlStReal(data, kSpecular);
    // A specular factor of 0.7 leaves a diffuse reflectance of 0.3.
    RlStSetReal(data, kRlStArgument, kKd, 1 - ks);
    const double e = RlStRoughnessExponent(RlStReal(data, kRoughness));
    const double params[4] = {ka, ks, 0, 0};
    RlStSetReal(data, kRlStUniform, kExponent, e);
    RlStSetInt(data, kWhole, RlStWholeExponent(e));
    RlStSetTriple(data, kParams0, kRlStTypeHPoint, params);
    // The same exponent as kExponent, under the id of the named SpecExp uniform; Evaluate reads
    // the other one.
    RlStSetReal(data, kRlStUniform, kSpecExp, e);
    return 0;
}

LtStatus SetFlags(void *data)
{
    RlStSetFlagSet(data, 7, kRlStGpuCo | kRlStGpuAmbient | kRlStGpuSpecular);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double ka = RlStReal(data, kAmbient), ks = RlStReal(data, kSpecular);
    const LtData e = RlStUniformValue(data, kExponent);
    // The whole-number form goes to the global, while the highlight call below gets the exponent
    // as a real.
    g->specular_power = RlStUniformValue(data, kWhole).value.i32;
    double a[3], s[3];
    RlStAmbient(a);
    RlStSpecular(s, e.value.d);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = (ka * a[i] + ks * s[i]) * g->Co[i];
    return 0;
}

} // namespace

LtStatus rls_metal_reflectance(void)
{
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Clone, .id = 10008, .newId = 24, .fallback = RlDataReal(1.0, LtTypeFloat)},
        {.kind = RlStKind::Clone, .id = 10005, .newId = 25, .fallback = RlDataReal(0.25, LtTypeFloat)},
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        RlStOwn56(26, "ambient factor", 1.0),
        RlStOwn56(27, "specular factor", 1.0),
        RlStOwn56(28, "roughness", 0.25),
    };
    // Positions in the table above: 0, 1 and 2 are joined to the ambient factor, specular factor
    // and roughness at 5, 6 and 7.
    static const RlStHistory kHistories[] = {{0, 5}, {1, 6}, {2, 7}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeInt32, 0x100},
        {"Params0", kRlStTypeHPoint, 0x700},
        {"SpecExp", LtTypeFloat, 0x1700, 5},
    };
    static const char *const kGlobals[] = {"Co", "specular_power"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "metal",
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
        .gpuText = "    Co *= (Params0.x*Ambient + Params0.y*Specular);",
    });
}
