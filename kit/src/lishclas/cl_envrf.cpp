// The "environment" reflectance, declared through the standard set's
// table-driven constructor. The environment term is the shading services'
// filtered look-up of the global map in the mirror direction, over a cone
// that widens with the surface's curvature times the angle scale.
#include "cl_envrf.h"

#include "cl_fresn.h"
#include "cl_pattern.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"

// The shading services' filtered look-up of the global environment map
// from "Pw" in the mirror direction of "unitI" about "N"; black without a
// map.
LI_EXPORT void LiAASampleGlobalEnvironment(double *colour, double scale);

namespace
{

// The order is that of the first eight entries in the argument table below; the five entries after
// them are older forms that the code never reads by slot.
enum : LtNat32
{
    kAmbient,
    kDiffuse,
    kSpecular,
    kEnvironment,
    kRoughness,
    kAngleScale,
    kKd,
    kKt,
};
// The first two are positions in kUniforms. kHPoint is the type given to Params0 both where it is
// declared and where Prepare stores it, so the two uses must agree.
constexpr LtNat32 kParams0 = 2, kSpecExp = 3, kHPoint = 31;

// Works out once what each evaluation would otherwise recompute, and fills the uniforms that the
// GPU text reads.
LtStatus Prepare(void *data)
{
    // The exported kd follows the diffuse factor, so other code can ask for it under the common
    // name.
    RlStSetReal(data, kRlStArgument, kKd, RlStReal(data, kDiffuse));
    RlStSetFlagSet(data, 4, 1);
    const double angle = RlStReal(data, kAngleScale);
    // A negative angle scale becomes 0, and so does NaN, because the comparison is false for it.
    RlStSetReal(data, kRlStUniform, kRlEnvironmentAngleScale, angle >= 0 ? angle : 0);
    // The exponent is stored twice: Evaluate reads the first slot, while the second is the uniform
    // declared as SpecExp.
    const double e = RlClHighlightExponent(RlStReal(data, kRoughness));
    RlStSetReal(data, kRlStUniform, kRlEnvironmentExponent, e);
    RlStSetReal(data, kRlStUniform, kSpecExp, e);
    // The order is fixed by the GPU text, which takes ambient, diffuse, specular and environment
    // from x, y, z and w.
    const double params0[4] = {RlStReal(data, kAmbient), RlStReal(data, kDiffuse), RlStReal(data, kSpecular),
                               RlStReal(data, kEnvironment)};
    RlStSetTriple(data, kParams0, kHPoint, params0);
    return 0;
}

// Each factor takes part unless it is exactly 0; only the ambient and
// diffuse light take the surface colour.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double a = RlStReal(data, kAmbient), d = RlStReal(data, kDiffuse), s = RlStReal(data, kSpecular),
                 m = RlStReal(data, kEnvironment);
    // The incoming surface colour is copied first because Co is also where the result goes.
    const double C[3] = {g->Co[0], g->Co[1], g->Co[2]};
    double co[3] = {0, 0, 0}, term[3] = {0, 0, 0};
    if (a != 0) {
        LiAmbientTerm(term);
        for (int i = 0; i < 3; ++i)
            co[i] = a * term[i];
    }
    if (d != 0) {
        // Cleared before each service call, so a service that writes nothing adds nothing instead
        // of repeating the previous term.
        term[0] = term[1] = term[2] = 0;
        LiDiffuseTerm(term);
        for (int i = 0; i < 3; ++i)
            co[i] += d * term[i];
    }
    // Placed between the diffuse and specular terms on purpose. With a = 1, ambient 0.2, d = 0.5,
    // diffuse 0.6 and a colour of 0.5, this gives (0.2 + 0.3) * 0.5 = 0.25; a specular term of 0.4
    // at s = 0.5 then adds its full 0.2, making 0.45.
    for (int i = 0; i < 3; ++i)
        co[i] *= C[i];
    if (s != 0) {
        term[0] = term[1] = term[2] = 0;
        LiSpecularTerm(term, RlStUniformReal(data, kRlEnvironmentExponent));
        for (int i = 0; i < 3; ++i)
            co[i] += s * term[i];
    }
    if (m != 0) {
        term[0] = term[1] = term[2] = 0;
        // Uses the clamped scale from Prepare, so the look-up never receives a negative one.
        LiAASampleGlobalEnvironment(term, RlStUniformReal(data, kRlEnvironmentAngleScale));
        for (int i = 0; i < 3; ++i)
            co[i] += m * term[i];
    }
    for (int i = 0; i < 3; ++i)
        g->Co[i] = co[i];
    return 0;
}

LtStatus SetFlags(void *data)
{
    RlStSetFlagSet(data, 7, 0x10E0022);
    return 0;
}

} // namespace

LtStatus rls_environment_reflectance(void)
{
    // Static because the argument entries are given pointers to these ranges.
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kTen = RlStBetween(0, 10),
                               kFive = RlStBetween(0, 5), kAngleSuggested = RlStBetween(0.1, 2),
                               kEnvSuggested = RlStBetween(0.25, 0.9), kSmooth = RlStBetween(0.001, 0.1);
    const RlStArgument arguments[kRlEnvironmentArgumentCount] = {
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Dictionary, .id = 10007},
        {.kind = RlStKind::Dictionary, .id = 10008},
        {.kind = RlStKind::Dictionary, .id = 10066},
        {.kind = RlStKind::Dictionary, .id = 10005},
        RlClOwn(28, "angle scale", RlClReal(1), &kFive, &kAngleSuggested),
        RlClExported(12, "reflectance kd"),
        RlClExported(13, "reflectance kt"),
        RlClOwn(29, "ambient factor", RlClReal(1), &kUnit),
        RlClOwn(30, "diffuse factor", RlClReal(0.5), &kUnit),
        RlClOwn(31, "specular factor", RlClReal(0.5), &kTen, &kUnit),
        RlClOwn(32, "environment factor", RlClReal(0.3), &kUnit, &kEnvSuggested),
        RlClOwn(33, "roughness", RlClReal(0.1), &kUnit, &kSmooth),
    };
    // Pairs the five dictionary arguments with their older "factor" and "roughness" forms in slots
    // 8 to 12. The angle scale and the two exported values have no older form.
    static const RlStHistory kHistories[] = {{0, 8}, {1, 9}, {2, 10}, {3, 11}, {4, 12}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Params0", kHPoint, 0x700},
        {"SpecExp", LtTypeFloat, 0x1700, 5},
        {"EnvironmentMap", LtTypeGenericPtr, 0x1F00, 6},
    };
    static const char *const kGlobals[] = {"Co"};
    // The GPU text repeats the sum in Evaluate, with only ambient and diffuse multiplied by Co, so
    // a change to one formula has to be made in the other too.
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "environment",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = RlStNothing,
        .gpuText = "   float3 colour = (Params0.x*Ambient + Params0.y*Diffuse) * Co;  colour += "
                   "(Params0.z*Specular);  "
                   "float3 envRGB = EnvMapFunc(EnvironmentMap);  Co = colour + Params0.w*envRGB;",
    });
}
