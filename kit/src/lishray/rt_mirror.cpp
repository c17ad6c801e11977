// The "mirror" reflectance: ambient, diffuse and a highlight as plastic
// has them, plus the reflection traced about the shading normal and
// weighed by the mirror factor.
#include "lishray.h"

#include "rt_common.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_fres.h"

namespace
{

constexpr LtNat32 kMirrorGpuFlags = 0x010E0022;

// Stores the diffuse factor as "reflectance kd". "reflectance kt" is not written here and keeps
// its declared value, which an instance reports as 0.
LtStatus Prepare(void *data)
{
    RlStSetReal(data, kRlStArgument, kRlMirrorKd, RlStReal(data, kRlMirrorDiffuse));
    // Evaluate reads the exponent from the first of the two uniforms; both have to hold the same
    // figure. Roughness 0.0625 gives 16.
    const double e = RlClHighlightExponent(RlStReal(data, kRlMirrorRoughness));
    RlStSetReal(data, kRlStUniform, kRlMirrorExponent, e);
    RlStSetReal(data, kRlStUniform, kRlMirrorSpecExp, e);
    // The order is fixed by the GPU text, which takes x, y and z as the ambient, diffuse and
    // highlight weights and w as the weight of the environment map.
    const double params0[4] = {RlStReal(data, kRlMirrorAmbient), RlStReal(data, kRlMirrorDiffuse),
                               RlStReal(data, kRlMirrorSpecular), RlStReal(data, kRlMirrorMirror)};
    RlStSetTriple(data, kRlMirrorParams0, kRlStTypeHPoint, params0);
    return 0;
}

// Builds the colour in c in two stages, first what the surface colour tints and then what it does
// not. A factor of 0 skips its term or ray altogether, so a mirror with four zero factors asks for
// nothing and ends black.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double a = RlStReal(data, kRlMirrorAmbient), d = RlStReal(data, kRlMirrorDiffuse),
                 s = RlStReal(data, kRlMirrorSpecular), m = RlStReal(data, kRlMirrorMirror),
                 e = RlStUniformReal(data, kRlMirrorExponent);
    LiClampNormal(g->N, g->Ng, g->unitI);
    const double base[3] = {g->Co[0], g->Co[1], g->Co[2]};
    double c[3] = {0, 0, 0}, term[3] = {0, 0, 0};
    if (a > 0) {
        LiAmbientTerm(term);
        for (int i = 0; i < 3; ++i)
            c[i] = a * term[i];
    }
    if (d > 0) {
        // Cleared so that nothing of the ambient answer can carry over into the diffuse sum.
        term[0] = term[1] = term[2] = 0;
        LiDiffuseTerm(term);
        for (int i = 0; i < 3; ++i)
            c[i] += d * term[i];
    }
    // This has to stand between the diffuse and the highlight steps: the highlight and the
    // reflection are added afterwards and so keep their own colour. Ambient 0.1 plus diffuse 0.04
    // over a base of 0.5 gives 0.07, and a highlight of 0.012 then makes 0.082.
    for (int i = 0; i < 3; ++i)
        c[i] *= base[i];
    if (s > 0) {
        term[0] = term[1] = term[2] = 0;
        LiSpecularTerm(term, e);
        for (int i = 0; i < 3; ++i)
            c[i] += s * term[i];
    }
    if (m > 0) {
        double R[3] = {0, 0, 0}, traced[3] = {0, 0, 0};
        LiReflect(R, g->unitI, g->N);
        // The factor is used twice: as the weight handed to the tracer and again in the sum below,
        // since the traced colour comes back unweighed.
        LiRayTraceReflected(traced, g->Pw, R, m);
        for (int i = 0; i < 3; ++i)
            c[i] += m * traced[i];
    }
    for (int i = 0; i < 3; ++i)
        g->Co[i] = c[i];
    return 0;
}

// Names the globals Evaluate uses; unlike glass it does not look at "inside_solid", so a hit from
// inside is shaded in the same way.
const char *const kGlobals[] = {"Co", "Pw", "Ng", "N", "unitI", "raytrace"};

} // namespace

LtStatus rls_mirror_reflectance(void)
{
    // The arguments hold pointers to these ranges, so they are static and outlive the call.
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kTen = RlStBetween(0, 10),
                               kMirrorSuggested = RlStBetween(0.1, 0.8), kSmooth = RlStBetween(0.001, 0.1);
    const RlStArgument arguments[kRlMirrorArgumentCount] = {
        RlClCloned(10006, 23, 0.1),
        RlClCloned(10007, 24, 0.1),
        RlClCloned(10008, 25, 0.8),
        {.kind = RlStKind::Dictionary, .id = 10009},
        RlClCloned(10005, 27, 0.0625),
        RlClExported(12, "reflectance kd"),
        RlClExported(13, "reflectance kt"),
        RlClOwn(28, "ambient factor", RlClReal(0.1), &kUnit),
        RlClOwn(29, "diffuse factor", RlClReal(0.1), &kUnit),
        RlClOwn(30, "specular factor", RlClReal(0.8), &kTen, &kUnit),
        RlClOwn(31, "mirror factor", RlClReal(0.8), &kUnit, &kMirrorSuggested),
        RlClOwn(32, "roughness", RlClReal(0.0625), &kUnit, &kSmooth),
    };
    // Read as positions in the argument list, these tie the first five entries to the module's own
    // five factors, entries 7 to 11. The two exported reflectances at 5 and 6 have no pair.
    static const RlStHistory kHistories[] = {{0, 7}, {1, 8}, {2, 9}, {3, 10}, {4, 11}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},
        {"Params0", kRlStTypeHPoint, 0x700},
        {"SpecExp", LtTypeFloat, 0x1700, 5},
        {"EnvironmentMap", LtTypeGenericPtr, 0x1F00, 6},
    };
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "mirror",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = RL_RT_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = RlRtSetFlags<kMirrorGpuFlags>,
        .release = RlStNothing,
        .gpuText = "   float3 colour = (Params0.x*Ambient + Params0.y*Diffuse) * Co;  colour += "
                   "(Params0.z*Specular);  float3 envCoords = reflect(UnitI, N);  float3 envRGB = "
                   "EnvMapFunc(EnvironmentMap);  Co = colour + Params0.w*envRGB;",
    });
}
