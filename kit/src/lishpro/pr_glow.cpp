// "glow" (transparency): a soft-edged glowing volume. The coverage runs
// from the centre coverage where the surface faces the viewer to the edge
// coverage at the blend angle, then falls smoothly to nothing at the zero
// angle; an optional 3D turbulence thins it into clouds.
#include "lishpro.h"

#include "sh_pipe.h"
#include "si_noise.h"
#include "si_utils.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr LtNat32 kTransparencyClass = 0x50003;
// Flag word 7 of the GPU code: N, P, Alpha and UnitI.
constexpr LtNat32 kGlowFlags7 = 0x10046;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// These follow the order of the Own entries in rls_glow_transparency, so the two lists must change
// together.
enum : LtNat32
{
    kCentre,
    kEdge,
    kZeroAngle,
    kFalloff,
    kDensity,
    kDetail,
    kScale,
};
// These index kUniforms in rls_glow_transparency: eleven scalars that the CPU code reads, then
// five points that repeat them, with a few arguments, for the GPU text. A new entry needs its
// place in both lists.
enum : LtNat32
{
    kBlendAngle,
    kFrequency,
    kOneMinusDensity,
    kDensitySlot,
    kDensityCopy,
    kZeroRadians,
    kFirstEnd,
    kSecondStart,
    kFirstGain,
    kSecondGain,
    kSecondOffset,
    kParam1,
    kParam2,
    kParam3,
    kParam4,
    kParamOctaves,
};

LtInt32 IntArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

double Slot(void *data, LtNat32 slot)
{
    return RlStUniformReal(data, slot);
}

void SetSlot(void *data, LtNat32 slot, double v)
{
    RlStSetReal(data, kRlStUniform, slot, v);
}

void SetPoint(void *data, LtNat32 slot, double x, double y, double z, double w)
{
    const double p[4] = {x, y, z, w};
    RlStSetTriple(data, slot, kRlStTypeHPoint, p);
}

// The octave weights of the GPU's four-octave turbulence for a detail.
void OctaveWeights(LtInt32 detail, double *w)
{
    static constexpr double kRows[4][4] = {
        {1, 0, 0, 0}, {0.66, 0.33, 0, 0}, {0.571, 0.286, 0.143, 0}, {0.533, 0.267, 0.133, 0.067}};
    // Details 1 to 3 pick their own row, so 2 gives 0.66 and 0.33. Anything else, 0 and 16
    // included, gets the full four octaves.
    const int row = detail >= 1 && detail <= 3 ? detail - 1 : 3;
    std::copy_n(kRows[row], 4, w);
}

// Works out everything that doesn't depend on the point, so RlGlowCoverage and the GPU text share
// the same constants. With a zero angle of 0 or less the scalar slots are not refreshed, and
// RlGlowCoverage returns 0 before reading them.
LtStatus GlowPrepare(void *data)
{
    const double zero = RlStReal(data, kZeroAngle);
    if (zero > 0) {
        const double Z = std::clamp(zero, 0.0, 90.0) * kRadiansPerDegree;
        const double f = RlStReal(data, kFalloff);
        // The falloff sets how much of the range fades to nothing. A zero angle of 90 degrees with
        // falloff 0.5 puts the blend angle R at 45 degrees; falloff 0 puts it at the zero angle
        // itself, and falloff 1 at 0.
        const double R = Z * (1 - f);
        SetSlot(data, kBlendAngle, R);
        const double scale = RlStReal(data, kScale);
        // Scale becomes a frequency, so 0.5 gives 2. Below 0.0001 it is held at 10000, the
        // reciprocal of that limit, which avoids dividing by zero.
        SetSlot(data, kFrequency, std::fabs(scale) >= 0.0001 ? 1 / scale : 10000);
        const double d = std::clamp(RlStReal(data, kDensity), 0.0, 1.0);
        SetSlot(data, kOneMinusDensity, 1 - d);
        SetSlot(data, kDensitySlot, d);
        SetSlot(data, kDensityCopy, d);
        SetSlot(data, kZeroRadians, Z);
        if (R > 0) {
            // The step ends a tenth past R, so the curve is still rising where the two ranges
            // meet. The gain then brings it to exactly 1 at R: the usual cubic gives about 0.977
            // at R / E = 1 / 1.1, hence a gain of about 1.024.
            const double E = 1.1 * R;
            SetSlot(data, kFirstEnd, E);
            SetSlot(data, kFirstGain, 1 / LiSmoothStep(0, E, R));
        } else {
            // With R at 0 no angle falls below the blend angle, so these values only fill the
            // slots.
            SetSlot(data, kFirstEnd, 1.0);
            SetSlot(data, kFirstGain, 0);
        }
        if (f >= 1) {
            SetSlot(data, kSecondStart, 0);
            SetSlot(data, kSecondGain, 1.0);
            SetSlot(data, kSecondOffset, 0);
        } else {
            // Mirrors the first range: the step starts a tenth of the range before R, and its
            // value there, T, is subtracted and scaled out so the blend runs from 0 at R to 1 at
            // Z. For Z at 90 and R at 45 degrees, O is 40.5 degrees, T about 0.023 and the gain
            // about 1.024.
            const double O = R - (Z - R) * 0.1, T = LiSmoothStep(O, Z, R);
            SetSlot(data, kSecondStart, O);
            SetSlot(data, kSecondOffset, T);
            // A blend that starts at its end has nothing to scale.
            SetSlot(data, kSecondGain, T < 1 ? 1 / (1 - T) : 0);
        }
    }
    // The component order is a contract with kGlowGpu, which reads Param1.x as the blend angle,
    // Param1.y as the frequency, and so on. Moving a value here means changing the text too.
    SetPoint(data, kParam1, Slot(data, kBlendAngle), Slot(data, kFrequency), Slot(data, kOneMinusDensity),
             Slot(data, kDensitySlot));
    SetPoint(data, kParam2, Slot(data, kDensityCopy), Slot(data, kZeroRadians), Slot(data, kFirstEnd),
             Slot(data, kSecondStart));
    SetPoint(data, kParam3, Slot(data, kFirstGain), Slot(data, kSecondGain), Slot(data, kSecondOffset),
             RlStReal(data, kEdge));
    SetPoint(data, kParam4, RlStReal(data, kFalloff), RlStReal(data, kCentre), 0, 0);
    double w[4];
    OctaveWeights(IntArgument(data, kDetail), w);
    SetPoint(data, kParamOctaves, w[0], w[1], w[2], w[3]);
    return 0;
}

LtStatus GlowFlags(void *data)
{
    RlStSetFlagSet(data, 7, kGlowFlags7);
    return 0;
}

} // namespace

// Coverage for one point, from the cosine between normal and view direction. GlowPrepare must have
// filled the slots first; a null point just leaves out the turbulence.
double RlGlowCoverage(void *data, double cosine, const double *point)
{
    if (!data || !(RlStReal(data, kZeroAngle) > 0))
        return 0;
    // The sign is dropped, so both sides of a surface glow alike. The negated test then turns a
    // NaN, or a cosine rounded slightly above 1, into 1, where acos would otherwise return NaN.
    double c = std::fabs(cosine);
    if (!(c <= 1))
        c = 1;
    const double a = std::acos(c);
    const double R = Slot(data, kBlendAngle), centre = RlStReal(data, kCentre), edge = RlStReal(data, kEdge);
    double alpha;
    if (a < R) {
        const double b = LiSmoothStep(0, Slot(data, kFirstEnd), a) * Slot(data, kFirstGain);
        // With centre 0.8 and edge 0.2, b = 0.5 gives 0.5; at the blend angle b reaches 1 and the
        // edge coverage is met.
        alpha = (1 - b) * centre + b * edge;
    } else if (RlStReal(data, kFalloff) >= 1) {
        alpha = 0;
    } else {
        // Beyond the zero angle the step stays at 1, so b is (1 - T) / (1 - T) = 1 and the
        // coverage 0, as long as T is below 1.
        const double b = (LiSmoothStep(Slot(data, kSecondStart), Slot(data, kZeroRadians), a) -
                          Slot(data, kSecondOffset)) *
                         Slot(data, kSecondGain);
        alpha = (1 - b) * edge;
    }
    const double d = Slot(data, kDensitySlot);
    if (d > 0 && alpha > 0 && point) {
        const double k = Slot(data, kFrequency);
        const double p[3] = {point[0] * k, point[1] * k, point[2] * k};
        // The turbulence's octaves within the detail's limits.
        double t = LiTurbulence3(p, std::clamp(IntArgument(data, kDetail), 0, 16));
        // Also catches NaN, and keeps the factor below from dropping under 1 - d.
        if (!(t >= 0))
            t = 0;
        // Density decides how far the noise may thin the glow: d = 0.25 and t = 0.4 give a factor
        // of 0.75 + 0.1 = 0.85.
        alpha *= (1 - d) + d * t;
    }
    return alpha;
}

namespace
{

LtStatus GlowEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // A missing normal counts as facing the viewer, which gives the centre coverage.
    const double cosine = g->N ? g->N[0] * g->unitI[0] + g->N[1] * g->unitI[1] + g->N[2] * g->unitI[2] : 1.0;
    g->alpha = RlGlowCoverage(data, cosine, g->P);
    return 0;
}

// The same formula as RlGlowCoverage, fed from the packed points, so a change to one must be made
// in the other. The noise differs by design of its inputs: four weighted octaves here, up to 16 on
// the CPU.
constexpr const char *kGlowGpu = R"(    float c = min(abs(dot(N, UnitI)), 1.0);
    float a = acos(c);
    if (a < Param1.x) {
        float index = Param3.x * smoothstep(0.0, Param2.z, a);
        Alpha = Param3.w * index + Param4.y * (1.0 - index);
    } else if (Param4.x < 1.0) {
        float index = (smoothstep(Param2.w, Param2.y, a) - Param3.z) * Param3.y;
        Alpha = Param3.w * (1.0 - index);
    } else {
        Alpha = 0.0;
    }
    if (Param2.x > 0.0 && Alpha > 0.0)
        Alpha *= Param1.z + Param1.w * max(0.0, rld_turbulence3(P * Param1.y, ParamOctaves));
)";

const char *const kGlowLibraries[] = {"RLD noise3"};

LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = kRlVersion56,
            .limits = limits};
}

} // namespace

LtStatus rls_glow_transparency(void)
{
    // Static because each argument keeps a pointer to its limits rather than a copy.
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kAngle = RlStBetween(0, 90),
                               kDetailLimits = RlStBetween(1, 16), kAtLeast0 = RlStAtLeast(0);
    const RlStArgument arguments[] = {
        Own(23, "centre coverage", RlDataReal(0.5, LtTypeFloat), &kUnit),
        Own(24, "edge coverage", RlDataReal(0.0, LtTypeFloat), &kUnit),
        Own(25, "zero angle", RlDataReal(90.0, LtTypeFloat), &kAngle),
        Own(26, "edge falloff", RlDataReal(0.0, LtTypeFloat), &kUnit),
        Own(27, "noise density", RlDataReal(0.0, LtTypeFloat), &kUnit),
        Own(28, "detail", Int(2), &kDetailLimits),
        {.kind = RlStKind::Dictionary, .id = 10001, .version = kRlVersion60},
        Own(30, "scale", RlDataReal(1.0, LtTypeFloat), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{6, 7}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100},    {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},    {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},    {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},    {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},    {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},    {"Param1", kRlStTypeHPoint, 0x700},
        {"Param2", kRlStTypeHPoint, 0x700}, {"Param3", kRlStTypeHPoint, 0x700},
        {"Param4", kRlStTypeHPoint, 0x700}, {"ParamOctaves", kRlStTypeHPoint, 0x700},
    };
    static const char *const kGlobals[] = {"P", "N", "unitI", "alpha"};
    return RlStConstruct({
        .shaderClass = kTransparencyClass,
        .name = "glow",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 1, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = GlowEvaluate,
        .prepare = GlowPrepare,
        .setFlags = GlowFlags,
        .release = RlStNothing,
        .gpuText = kGlowGpu,
        .gpuLibraries = kGlowLibraries,
    });
}
