// The "dielectric" and "conductor" reflectances, declared through the
// standard set's table-driven constructor. Both trace their mirror rays
// (and the dielectric its refracted ray) through the shading module's ray
// requests, and weigh them with the shading services' Fresnel forms.
#include "cl_fresn.h"

#include "cl_pattern.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_fres.h"

#include <algorithm>
#include <cmath>

namespace
{

// Shades a clear solid, which has an inside and an outside, and an opaque metal. For each,
// preparation turns the arguments into private values that evaluation and the GPU text read.
// Evaluation takes the surface colour from Co, sums light terms and traced rays in a local colour,
// and replaces Co at the end. The normals are shared state: the dielectric reverses them near the
// start and again before it returns. Slot enums, argument tables and histories are tied together
// by position.
constexpr double kDefaultIndex = 1.59144;
// The GPU globals the two fragments set: Co, Ambient, Diffuse, Specular;
// the dielectric adds its opacity, the conductor its environment map.
constexpr LtNat32 kDielectricGpuFlags = 0xE0060, kConductorGpuFlags = 0x10E0022;

// Argument and private slots of the dielectric.
enum : LtNat32
{
    // The order is that of the argument table in rls_dielectric_reflectance. Its last six entries,
    // slots 9 to 14, have no names here; kHistories ties them to slots 0 to 5.
    kDAmbient,
    kDDiffuse,
    kDSpecular,
    kDTransmission,
    kDMirror,
    kDRoughness,
    kDRefraction,
    kDKd,
    kDKt,
};
// These follow the order of the dielectric's kUniforms. The first two serve evaluation, the other
// three are the named values for the GPU side.
enum : LtNat32
{
    kDExponent,
    kDIndex,
    kDParams0,
    kDParams1,
    kDSpecExp,
};
// Argument and private slots of the conductor.
enum : LtNat32
{
    kCAmbient,
    kCDiffuse,
    kCSpecular,
    kCMirror,
    kCRoughness,
    kCRefraction,
    // Refraction and absorption take three slots each, red, green, blue: 5 to 7 and 8 to 10, which
    // puts kCKd at 11. PrepareConductor adds the channel number to the base slot.
    kCAbsorption = kCRefraction + 3,
    kCKd = kCAbsorption + 3,
    kCKt,
};
// The conductor's table has a sixth entry, EnvironmentMap, without a name here, because the C++
// evaluation does not use it.
enum : LtNat32
{
    kCExponent,
    kCIndex,
    kCExtinction,
    kCParams0,
    kCSpecExp,
};

// Type code of Params0 and Params1. An array stored with it has four entries, where one stored as
// a colour has three.
constexpr LtNat32 kHPoint = 31;

void Scale(double *c, double k)
{
    for (int i = 0; i < 3; ++i)
        c[i] *= k;
}

// Publishes the diffuse and transmission factors through the exported kd and kt arguments, then
// derives the private values. The exponent is stored twice, once for evaluation and once under the
// name SpecExp.
LtStatus PrepareDielectric(void *data)
{
    RlStSetReal(data, kRlStArgument, kDKd, RlStReal(data, kDDiffuse));
    RlStSetReal(data, kRlStArgument, kDKt, RlStReal(data, kDTransmission));
    const double e = RlClHighlightExponent(RlStReal(data, kDRoughness));
    RlStSetReal(data, kRlStUniform, kDExponent, e);
    // An index below 1 (or not a number) is replaced by the default, not
    // clamped.
    const double n = RlStReal(data, kDRefraction);
    RlStSetReal(data, kRlStUniform, kDIndex, n >= 1 ? n : kDefaultIndex);
    const double params0[4] = {RlStReal(data, kDAmbient), RlStReal(data, kDDiffuse),
                               RlStReal(data, kDSpecular), RlStReal(data, kDMirror)};
    // The order fixes what the GPU text reads: x is ambient, y diffuse, z specular and w mirror.
    RlStSetTriple(data, kDParams0, kHPoint, params0);
    LtData params1{};
    // The record is read, changed and written back, so the components after the first keep their
    // values. The first is the opacity: a transmission of 0.9 gives 0.1.
    RlShaderDataGetItem(data, kRlStUniform, kDParams1, &params1);
    params1.type = kHPoint;
    params1.value.v[0] = 1 - RlStReal(data, kDTransmission);
    RlShaderDataSetItem(data, kRlStUniform, kDParams1, &params1);
    RlStSetReal(data, kRlStUniform, kDSpecExp, e);
    return 0;
}

LtStatus EvaluateDielectric(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double a = RlStReal(data, kDAmbient), d = RlStReal(data, kDDiffuse), s = RlStReal(data, kDSpecular),
                 t = RlStReal(data, kDTransmission), m = RlStReal(data, kDMirror);
    const double n = RlStUniformReal(data, kDIndex), e = RlStUniformReal(data, kDExponent);
    LiClampNormal(g->N, g->Ng, g->unitI);
    // Paired with the call before the return. An early return in between would leave the normals
    // reversed for the code that runs next.
    LiReverseNormals();
    const bool inside = g->inside_solid != 0;
    double C[3] = {g->Co[0], g->Co[1], g->Co[2]};
    double co[3] = {0, 0, 0}, term[3] = {0, 0, 0};
    // Ambient and diffuse light reach only rays that travel inside.
    if (inside) {
        if (a > 0) {
            LiAmbientTerm(term);
            for (int i = 0; i < 3; ++i)
                co[i] = a * term[i];
        }
        if (d > 0) {
            term[0] = term[1] = term[2] = 0;
            LiDiffuseTerm(term);
            for (int i = 0; i < 3; ++i)
                co[i] += d * term[i];
        }
        for (int i = 0; i < 3; ++i)
            co[i] *= C[i];
    }
    term[0] = term[1] = term[2] = 0;
    // The highlight is added on both sides of the surface, but takes the surface colour only when
    // the ray travels inside; from outside it stays untinted.
    LiSpecularSolidFresnelTerm(term, n, e);
    for (int i = 0; i < 3; ++i)
        co[i] += s * term[i] * (inside ? C[i] : 1);

    // These values stand when there is no refracted ray: on a result other than 1 the mirror ray
    // is traced from either side, with the full mirror factor.
    double kr = 1, R[3] = {0, 0, 0}, T[3] = {0, 0, 0};
    double q = m;
    bool traceMirror = true;
    if (LiFresnelSolidReflect(&kr, R, T, n) == 1) {
        // What is not reflected passes through, tinted by the surface colour. With kr 0.04,
        // transmission 0.9 and colour (1, 0.5, 0.5) the weights are (0.864, 0.432, 0.432). The ray
        // request takes a single weight, so it gets the largest, while the result is scaled per
        // channel.
        double W[3] = {(1 - kr) * t * C[0], (1 - kr) * t * C[1], (1 - kr) * t * C[2]};
        const double w = std::max({W[0], W[1], W[2]});
        double traced[3] = {0, 0, 0};
        LiRayTraceRefracted(traced, g->Pw, T, w);
        for (int i = 0; i < 3; ++i)
            co[i] += W[i] * traced[i];
        // A ray leaving the solid gets no mirror term.
        traceMirror = !inside;
        // From outside, kr 0.04 and a mirror factor of 0.9 give 0.036. A weight of 0 skips the
        // trace below.
        q = kr * m;
    }
    if (traceMirror && q > 0) {
        double traced[3] = {0, 0, 0};
        LiRayTraceReflected(traced, g->Pw, R, q);
        for (int i = 0; i < 3; ++i)
            co[i] += q * traced[i];
    }
    // Co is replaced, not added to; the surface colour it held is already worked into the terms.
    for (int i = 0; i < 3; ++i)
        g->Co[i] = co[i];
    LiReverseNormals();
    return 0;
}

// Fills the exported kd, gathers the per-channel indices into two colours so that evaluation can
// fetch each with one read, and stores the exponent both for evaluation and as SpecExp.
LtStatus PrepareConductor(void *data)
{
    RlStSetReal(data, kRlStArgument, kCKd, RlStReal(data, kCDiffuse));
    double n[3], k[3];
    for (LtNat32 i = 0; i < 3; ++i) {
        n[i] = RlStReal(data, kCRefraction + i);
        k[i] = RlStReal(data, kCAbsorption + i);
    }
    RlStSetTriple(data, kCIndex, LtTypeColour, n);
    RlStSetTriple(data, kCExtinction, LtTypeColour, k);
    const double e = RlClHighlightExponent(RlStReal(data, kCRoughness));
    RlStSetReal(data, kRlStUniform, kCExponent, e);
    const double params0[4] = {RlStReal(data, kCAmbient), RlStReal(data, kCDiffuse),
                               RlStReal(data, kCSpecular), RlStReal(data, kCMirror)};
    RlStSetTriple(data, kCParams0, kHPoint, params0);
    RlStSetReal(data, kRlStUniform, kCSpecExp, e);
    return 0;
}

// Unlike the dielectric, this makes no difference between inside and outside and leaves the
// normals unreversed. A term whose factor is 0 is skipped, which for the mirror also saves a
// traced ray.
LtStatus EvaluateConductor(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double a = RlStReal(data, kCAmbient), d = RlStReal(data, kCDiffuse), s = RlStReal(data, kCSpecular),
                 m = RlStReal(data, kCMirror), e = RlStUniformReal(data, kCExponent);
    double n[3], k[3];
    RlStUniformTriple(data, kCIndex, n);
    RlStUniformTriple(data, kCExtinction, k);
    LiClampNormal(g->N, g->Ng, g->unitI);
    const double C[3] = {g->Co[0], g->Co[1], g->Co[2]};
    double co[3] = {0, 0, 0}, term[3] = {0, 0, 0};
    if (a > 0) {
        LiAmbientTerm(term);
        for (int i = 0; i < 3; ++i)
            co[i] += a * term[i];
    }
    if (d > 0) {
        term[0] = term[1] = term[2] = 0;
        LiDiffuseTerm(term);
        for (int i = 0; i < 3; ++i)
            co[i] += d * term[i];
    }
    // This must come before the highlight and mirror are added, as it multiplies everything
    // gathered so far.
    for (int i = 0; i < 3; ++i)
        co[i] *= C[i];
    // The highlight and the mirror take the metal's colour, not the
    // surface colour.
    if (s > 0) {
        term[0] = term[1] = term[2] = 0;
        LiSpecularFresnelTerm(term, n, k, e);
        for (int i = 0; i < 3; ++i)
            co[i] += s * term[i];
    }
    if (m > 0) {
        double F[3] = {0, 0, 0}, R[3] = {0, 0, 0};
        LiFresnelReflect(F, R, n, k);
        // Scaling before the maximum is taken puts the mirror factor into the ray's weight too. F
        // of (0.95, 0.8, 0.6) with a factor of 0.8 becomes (0.76, 0.64, 0.48), and the ray is
        // requested with 0.76.
        Scale(F, m);
        const double w = std::max({F[0], F[1], F[2]});
        double traced[3] = {0, 0, 0};
        LiRayTraceReflected(traced, g->Pw, R, w);
        for (int i = 0; i < 3; ++i)
            co[i] += F[i] * traced[i];
    }
    for (int i = 0; i < 3; ++i)
        g->Co[i] = co[i];
    return 0;
}

// The callback receives only the instance data, so the flags that differ between the two shaders
// come in as a template argument.
template <LtNat32 Flags>
LtStatus SetFlags(void *data)
{
    RlStSetFlagSet(data, 7, Flags);
    return 0;
}

// Default flags common to both shaders; the GPU flags are set separately by SetFlags.
constexpr LtNat32 kFlags[8] = {3, 0, 4, 0x440023, 0, 1, 0, 0};
// The dielectric lists inside_solid in addition, because its evaluation branches on it.
const char *const kDielectricGlobals[] = {"Co", "Pw", "Ng", "N", "unitI", "inside_solid", "raytrace"};
const char *const kConductorGlobals[] = {"Co", "Pw", "Ng", "N", "unitI", "raytrace"};

} // namespace

double RlClHighlightExponent(double roughness)
{
    const double r = std::fabs(roughness);
    return r >= 0.0001 ? 1 / r : 10000;
}

LtStatus rls_dielectric_reflectance(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kTen = RlStBetween(0, 10),
                               kIndex = RlStBetween(1, 4), kIndexSuggested = RlStBetween(1, 2.5),
                               kSmooth = RlStBetween(0.001, 0.1);
    // The first nine entries must keep the order of the slot enum. The six from "ambient factor"
    // on pair with slots 0 to 5 through kHistories, so moving one means changing its row there.
    const RlStArgument arguments[kRlDielectricArgumentCount] = {
        RlClCloned(10006, 23, 0.0),
        RlClCloned(10007, 24, 0.0),
        RlClCloned(10008, 25, 0.9),
        {.kind = RlStKind::Dictionary, .id = 10010},
        RlClCloned(10009, 27, 0.9),
        {.kind = RlStKind::Dictionary, .id = 10005},
        RlClOwn(29, "refraction", RlClReal(kDefaultIndex), &kIndex, &kIndexSuggested),
        RlClExported(12, "reflectance kd"),
        RlClExported(13, "reflectance kt"),
        RlClOwn(30, "ambient factor", RlClReal(0), &kUnit),
        RlClOwn(31, "diffuse factor", RlClReal(0), &kUnit),
        RlClOwn(32, "specular factor", RlClReal(0.9), &kTen, &kUnit),
        RlClOwn(33, "transmission factor", RlClReal(0.9), &kUnit),
        RlClOwn(34, "mirror factor", RlClReal(0.9), &kUnit),
        RlClOwn(35, "roughness", RlClReal(0.1), &kUnit, &kSmooth),
    };
    static const RlStHistory kHistories[] = {{0, 9}, {1, 10}, {2, 11}, {3, 12}, {4, 13}, {5, 14}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},     {"Params0", kHPoint, 0x700},
        {"Params1", kHPoint, 0x700},     {"SpecExp", LtTypeFloat, 0x1700, 5},
    };
    // The GPU text traces no rays. The mirror factor is added to the diffuse one instead, so
    // diffuse 0 and mirror 0.9 weigh Diffuse by 0.9, and transmission shows through Alpha.
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "dielectric",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kDielectricGlobals,
        .defaultFlags = {kFlags[0], kFlags[1], kFlags[2], kFlags[3], kFlags[4], kFlags[5], kFlags[6],
                         kFlags[7]},
        .evaluate = EvaluateDielectric,
        .prepare = PrepareDielectric,
        .setFlags = SetFlags<kDielectricGpuFlags>,
        .release = RlStNothing,
        .gpuText =
            "   float3 colour = (Params0.x*Ambient + (Params0.y + Params0.w)*Diffuse) * Co;  Co = colour + "
            "(Params0.z*Specular);  Alpha = Params1.x;",
    });
}

LtStatus rls_conductor_reflectance(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kIndex = RlStBetween(0, 4),
                               kTen = RlStBetween(0, 10);
    // Wraps a plain number as an argument default. The absorption entries leave out the second
    // range and so declare limits without a suggested range.
    auto own = [](LtNat32 id, const char *name, double fallback, const RlStRange *limits,
                  const RlStRange *second = nullptr) {
        return RlClOwn(id, name, RlClReal(fallback), limits, second);
    };
    const RlStArgument arguments[kRlConductorArgumentCount] = {
        RlClCloned(10006, 23, 0.1),
        RlClCloned(10007, 24, 0.1),
        RlClCloned(10008, 25, 0.8),
        {.kind = RlStKind::Dictionary, .id = 10009},
        {.kind = RlStKind::Dictionary, .id = 10005},
        own(28, "refraction red", 0.13764, &kIndex, &kIndex),
        own(29, "refraction green", 0.128079, &kIndex, &kIndex),
        own(30, "refraction blue", 0.156556, &kIndex, &kIndex),
        own(31, "absorption red", 3.75633, &kTen),
        own(32, "absorption green", 4.37743, &kTen),
        own(33, "absorption blue", 2.3437, &kTen),
        RlClExported(12, "reflectance kd"),
        RlClExported(13, "reflectance kt"),
        own(34, "ambient factor", 0.1, &kUnit, &kUnit),
        own(35, "diffuse factor", 0.1, &kUnit, &kUnit),
        own(36, "specular factor", 0.8, &kUnit, &kUnit),
        own(37, "mirror factor", 0.8, &kUnit, &kUnit),
        own(38, "roughness", 0.1, &kUnit, &kUnit),
    };
    static const RlStHistory kHistories[] = {{0, 13}, {1, 14}, {2, 15}, {3, 16}, {4, 17}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},     {"Unnamed", LtTypeColour, 0x100},
        {"Unnamed", LtTypeColour, 0x100},    {"Params0", kHPoint, 0x700},
        {"SpecExp", LtTypeFloat, 0x1700, 5}, {"EnvironmentMap", LtTypeGenericPtr, 0x1F00, 6},
    };
    // The GPU text reads the environment map in the mirror direction where evaluation traces a
    // ray. It weighs that by the mirror factor alone; the refraction and absorption values play no
    // part in its own arithmetic.
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "conductor",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kConductorGlobals,
        .defaultFlags = {kFlags[0], kFlags[1], kFlags[2], kFlags[3], kFlags[4], kFlags[5], kFlags[6],
                         kFlags[7]},
        .evaluate = EvaluateConductor,
        .prepare = PrepareConductor,
        .setFlags = SetFlags<kConductorGpuFlags>,
        .release = RlStNothing,
        .gpuText = "   float3 colour = (Params0.x*Ambient + Params0.y*Diffuse) * Co;  colour += "
                   "(Params0.z*Specular);  float3 envCoords = reflect(UnitI, N);  float3 envRGB = "
                   "EnvMapFunc(EnvironmentMap);  Co = colour + Params0.w*envRGB;",
    });
}
