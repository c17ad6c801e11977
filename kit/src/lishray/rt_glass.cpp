// The "glass" reflectance: a specular solid whose refracted ray is traced
// with the transmission factor times the surface colour, and whose
// reflection is traced with the mirror factor, or with the transmission
// factor where the refracted ray does not exist (total internal
// reflection), inside the solid too.
#include "lishray.h"

#include "rt_common.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_fres.h"

#include <algorithm>

namespace
{

constexpr LtNat32 kGlassGpuFlags = 0x000E0060;
// The index of an instance whose "refraction" is below 1 (or not a number).
constexpr double kDefaultIndex = 1.59144;

// Works out the values that Evaluate and the GPU text take ready-made. Evaluate reads the index
// and the exponent only from the uniforms stored here, so an index out of range has to be replaced
// in this step.
LtStatus Prepare(void *data)
{
    RlStSetReal(data, kRlStArgument, kRlGlassKt, RlStReal(data, kRlGlassTransmission));
    RlStSetReal(data, kRlStArgument, kRlGlassKd, 1 - RlStReal(data, kRlGlassSpecular));
    const double e = RlClHighlightExponent(RlStReal(data, kRlGlassRoughness));
    // The one exponent goes into two uniforms, and Evaluate reads the first of them. Roughness
    // 0.25 gives 4, and very small roughnesses stop at 10000.
    RlStSetReal(data, kRlStUniform, kRlGlassExponent, e);
    RlStSetReal(data, kRlStUniform, kRlGlassSpecExp, e);
    const double n = RlStReal(data, kRlGlassRefraction);
    // A NaN fails "n >= 1" and so takes the default as well; the test "n < 1" would let it
    // through.
    RlStSetReal(data, kRlStUniform, kRlGlassIndex, n >= 1 ? n : kDefaultIndex);
    // The GPU text takes x as the highlight's weight, y as the diffuse weight and z as alpha, so
    // transmission 0.75 gives an alpha of 0.25.
    const double params0[4] = {RlStReal(data, kRlGlassSpecular), RlStReal(data, kRlGlassMirror),
                               1 - RlStReal(data, kRlGlassTransmission), 0};
    RlStSetTriple(data, kRlGlassParams0, kRlStTypeHPoint, params0);
    return 0;
}

// Sums the highlight, the refracted ray and the reflected ray in c and writes "Co" only at the
// end. The normals are reversed at the start and restored at the end, so a return added in between
// would leave them turned.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double s = RlStReal(data, kRlGlassSpecular), t = RlStReal(data, kRlGlassTransmission),
                 m = RlStReal(data, kRlGlassMirror), n = RlStUniformReal(data, kRlGlassIndex),
                 e = RlStUniformReal(data, kRlGlassExponent);
    LiClampNormal(g->N, g->Ng, g->unitI);
    // Inside a solid the normals face the other way until the end.
    LiReverseNormals();
    const bool inside = g->inside_solid != 0;
    const double base[3] = {g->Co[0], g->Co[1], g->Co[2]};
    double c[3] = {0, 0, 0};
    LiSpecularSolidTerm(c, n, e);
    for (int i = 0; i < 3; ++i)
        c[i] *= s * (inside ? base[i] : 1);
    // Inside, the mirror factor is dropped, so a reflection can only come from the failed
    // refraction below. With transmission 0 that branch is skipped and no ray leaves at all.
    double r = inside ? 0 : m;
    if (t > 0) {
        double T[3] = {0, 0, 0};
        if (LiRefract(T, g->unitI, g->N, n)) {
            const double w[3] = {t * base[0], t * base[1], t * base[2]};
            double traced[3] = {0, 0, 0};
            // The ray carries one weight for three channels, so it takes the largest: transmission
            // 0.9 over (1, 0.5, 0) gives w = (0.9, 0.45, 0) and weight 0.9. The result is still
            // scaled by each channel's own w.
            LiRayTraceRefracted(traced, g->Pw, T, std::max({w[0], w[1], w[2]}));
            for (int i = 0; i < 3; ++i)
                c[i] += w[i] * traced[i];
        } else {
            // Replaces the mirror factor instead of adding to it, and the reflection below is then
            // weighed by t alone, without the surface colour.
            r = t;
        }
    }
    if (r > 0) {
        double R[3] = {0, 0, 0}, traced[3] = {0, 0, 0};
        LiReflect(R, g->unitI, g->N);
        LiRayTraceReflected(traced, g->Pw, R, r);
        for (int i = 0; i < 3; ++i)
            c[i] += r * traced[i];
    }
    for (int i = 0; i < 3; ++i)
        g->Co[i] = c[i];
    LiReverseNormals();
    return 0;
}

const char *const kGlobals[] = {"Co", "Pw", "Ng", "N", "unitI", "inside_solid", "raytrace"};

} // namespace

LtStatus rls_glass_reflectance(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kTen = RlStBetween(0, 10),
                               kIndex = RlStBetween(1, 4), kIndexSuggested = RlStBetween(1, 2.5),
                               kMirrorSuggested = RlStBetween(0.1, 0.8), kSmooth = RlStBetween(0.001, 0.1);
    const RlStArgument arguments[kRlGlassArgumentCount] = {
        {.kind = RlStKind::Dictionary, .id = 10008},
        {.kind = RlStKind::Dictionary, .id = 10010},
        RlClCloned(10009, 25, 0.1),
        {.kind = RlStKind::Dictionary, .id = 10005},
        RlClOwn(27, "refraction", RlClReal(kDefaultIndex), &kIndex, &kIndexSuggested),
        RlClExported(12, "reflectance kd"),
        RlClExported(13, "reflectance kt"),
        RlClOwn(28, "specular factor", RlClReal(0.5), &kTen, &kUnit),
        RlClOwn(29, "transmission factor", RlClReal(0.9), &kUnit),
        RlClOwn(30, "mirror factor", RlClReal(0.1), &kUnit, &kMirrorSuggested),
        RlClOwn(31, "roughness", RlClReal(0.1), &kUnit, &kSmooth),
    };
    // Read as positions in the argument list, the pairs tie the first four entries to the last
    // four, so reordering the arguments means changing these numbers too.
    static const RlStHistory kHistories[] = {{0, 7}, {1, 8}, {2, 9}, {3, 10}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Params0", kRlStTypeHPoint, 0x700},
        {"SpecExp", LtTypeFloat, 0x1700, 5},
    };
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "glass",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = RL_RT_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = RlRtSetFlags<kGlassGpuFlags>,
        .release = RlStNothing,
        .gpuText =
            "   float3 colour = (Params0.y*Diffuse) * Co;  Co = colour + (Params0.x*Specular);  Alpha = "
            "Params0.z;",
    });
}
