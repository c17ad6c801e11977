// "matte": diffuse only, the reflectance of the kit's default material.
#include "st_refl.h"

namespace
{

// Shades a surface as ambient plus diffuse light, each times its factor, and multiplies the sum
// into the surface colour. The formula stands twice, in Evaluate and in the GPU text, and the two
// have to agree. Evaluate reads the factors from the arguments, the GPU text from the Params0 that
// Prepare packs.
enum : LtNat32
{
    kAmbient,
    kDiffuse,
    kKd,
};
constexpr LtNat32 kParams0 = 0;

LtStatus Prepare(void *data)
{
    const double ka = RlStReal(data, kAmbient), kd = RlStReal(data, kDiffuse);
    RlStSetReal(data, kRlStArgument, kKd, kd);
    const double params[4] = {ka, kd, 0, 0};
    RlStSetTriple(data, kParams0, kRlStTypeHPoint, params);
    return 0;
}

LtStatus SetFlags(void *data)
{
    RlStSetFlagSet(data, 7, kRlStGpuCo | kRlStGpuAmbient | kRlStGpuDiffuse);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double ka = RlStReal(data, kAmbient), kd = RlStReal(data, kDiffuse);
    double a[3], d[3];
    RlStAmbient(a);
    RlStDiffuse(d);
    // Co is both input and output: with ka 1, kd 0.75, ambient 0.2, diffuse 0.8 and Co 0.5, a
    // channel becomes (0.2 + 0.6) * 0.5 = 0.4.
    for (int i = 0; i < 3; ++i)
        g->Co[i] = (ka * a[i] + kd * d[i]) * g->Co[i];
    return 0;
}

} // namespace

LtStatus rls_matte_reflectance(void)
{
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Clone, .id = 10007, .newId = 24, .fallback = RlDataReal(1.0, LtTypeFloat)},
        RlStReflectanceKd(),
        RlStReflectanceKt(),
        RlStOwn56(25, "ambient factor", 1.0),
        RlStOwn56(26, "diffuse factor", 1.0),
    };
    // Each pair joins two positions of the table above, 0 with 4 for ambient and 1 with 5 for
    // diffuse, so a moved row changes these numbers too.
    static const RlStHistory kHistories[] = {{0, 4}, {1, 5}};
    static const RlStUniform kUniforms[] = {{"Params0", kRlStTypeHPoint, 0x700}};
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "matte",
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
        .gpuText = "   Co *= (Params0.x*Ambient + Params0.y*Diffuse);",
    });
}
