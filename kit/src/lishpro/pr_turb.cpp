// "turbulent" (colour): solid 3D turbulence at the shaded point, pushed
// apart around its middle by a contrast, scaled by an amplitude and
// multiplied into a colour.
#include "lishpro.h"

#include "sh_pipe.h"
#include "si_noise.h"
#include "st_cnstr.h"

#include <cmath>

namespace
{

// Computes a turbulence colour twice over from one prepare step: as an evaluation in C++ and as a
// GPU text. TurbulentPrepare turns the arguments into uniforms, the plain ones for
// TurbulentEvaluate and Param0 to Param3 for the GPU text. It must run again after an argument
// changes, or frequency, bias and octaves stay old. A change to the formula has to be made in both
// forms to keep them alike.
constexpr LtNat32 kColourClass = 0x50001;
// Flag word 7 of the GPU code: P and Co.
constexpr LtNat32 kTurbulentFlags7 = 0x24;
// Turns a natural logarithm into an exponent of one half: ln(b) times this is ln(b) / ln(0.5), so
// 0.5 raised to it gives b back.
constexpr double kMinusInverseLn2 = -1.442695041;
// Far above the detail's limits: a document's value past them is cut
// here, so no turbulence loops for long.
constexpr LtNat32 kMostOctaves = 32;

enum : LtNat32
{
    kScale,
    kColour,
    kDetail,
    kAmplitude,
    kContrast,
};
enum : LtNat32
{
    // Positions in kUniforms; the two lists must change together.
    kOctaves,
    kFrequency,
    kBias,
    kLogBias,
    kLogOneMinusBias,
    kParam0,
    kParam1,
    kParam2,
    kParam3,
};

LtNat32 Nat(void *data, LtNat32 index, LtNat32 kind)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.n32;
}

void SetPoint(void *data, LtNat32 slot, double x, double y, double z, double w)
{
    // Four numbers go through the triple setter here, and the HPoint type passed along marks the
    // value as having a fourth.
    const double p[4] = {x, y, z, w};
    RlStSetTriple(data, slot, kRlStTypeHPoint, p);
}

LtStatus TurbulentPrepare(void *data)
{
    const LtNat32 detail = Nat(data, kDetail, kRlStArgument);
    // Detail 0 still gives one octave; without this, octaves - 1 below would wrap around and index
    // far outside the weights.
    const LtNat32 octaves = detail == 0 ? 1 : detail;
    const LtData n = RlDataNat32(octaves);
    RlShaderDataSetItem(data, kRlStUniform, kOctaves, &n);
    const double scale = RlStReal(data, kScale);
    // Scale 2 gives frequency 0.5. Zero, tiny, negative and not-a-number scales all fail the test
    // and take the fixed upper frequency, so there is no division by zero.
    const double k = scale > 1e-6 ? 1 / scale : 1000000;
    RlStSetReal(data, kRlStUniform, kFrequency, k);
    const double c = RlStReal(data, kContrast);
    // More contrast means a smaller bias: 0 gives 0.5, which leaves the turbulence unchanged, and
    // 0.5 gives 0.25. A negative or not-a-number contrast counts as none.
    const double b = c > 1 ? 0.001 : c >= 0 ? (1 - c) * 0.5 : 0.5;
    RlStSetReal(data, kRlStUniform, kBias, b);
    const double lb = std::log(b), l1b = std::log(1 - b);
    RlStSetReal(data, kRlStUniform, kLogBias, lb);
    RlStSetReal(data, kRlStUniform, kLogOneMinusBias, l1b);
    // Packed as the GPU text reads it: frequency, amplitude, bias and the exponent below one half;
    // Param1.x is the exponent from one half up. These are finished exponents, while the log
    // uniforms are still to be multiplied by kMinusInverseLn2. Bias 0.25 gives 2 and about 0.415.
    SetPoint(data, kParam0, k, RlStReal(data, kAmplitude), b, lb * kMinusInverseLn2);
    SetPoint(data, kParam1, l1b * kMinusInverseLn2, 0, 0, 0);
    double colour[3];
    RlStColour(data, kColour, colour);
    RlStSetTriple(data, kParam2, LtTypeColour, colour);
    static constexpr double kRows[4][4] = {
        {1, 0, 0, 0}, {0.66, 0.33, 0, 0}, {0.571, 0.286, 0.143, 0}, {0.533, 0.267, 0.133, 0.067}};
    // One row per octave count, each weight about half the one before. Detail 2 takes {0.66,
    // 0.33}; from four octaves on the last row serves, as Param3 has room for four weights.
    const double *w = kRows[octaves <= 3 ? octaves - 1 : 3];
    SetPoint(data, kParam3, w[0], w[1], w[2], w[3]);
    return 0;
}

LtStatus TurbulentFlags(void *data)
{
    RlStSetFlagSet(data, 7, kTurbulentFlags7);
    return 0;
}

} // namespace

// Raises t to a power that pushes it away from the middle. With bias 0.25, 0.4 becomes 0.4^2 =
// 0.16 and 0.7 becomes about 0.86, while 0 and 1 stay put. The two halves do not meet at 0.5: just
// below it the result nears 0.25, at it 0.75.
double RlTurbulentContrast(double t, double bias, double logBias, double logOneMinusBias)
{
    // Exact comparison works because zero contrast yields precisely 0.5 in the prepare step.
    if (bias == 0.5)
        return t;
    // No power of a negative (or not a number) turbulence: none.
    if (!(t >= 0))
        return 0;
    return std::pow(t, (t < 0.5 ? logBias : logOneMinusBias) * kMinusInverseLn2);
}

namespace
{

LtStatus TurbulentEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // Without a point, Co keeps the value it came with and the call still succeeds.
    if (!g->P)
        return 0;
    const double k = RlStUniformReal(data, kFrequency);
    const double p[3] = {g->P[0] * k, g->P[1] * k, g->P[2] * k};
    LtNat32 octaves = Nat(data, kOctaves, kRlStUniform);
    // The cut also keeps a huge unsigned count from turning negative in the cast below.
    if (octaves > kMostOctaves)
        octaves = kMostOctaves;
    double t = LiTurbulence3(p, static_cast<LtInt32>(octaves));
    t = RlTurbulentContrast(t, RlStUniformReal(data, kBias), RlStUniformReal(data, kLogBias),
                            RlStUniformReal(data, kLogOneMinusBias));
    const double amplitude = RlStReal(data, kAmplitude);
    double colour[3];
    RlStColour(data, kColour, colour);
    // Co is overwritten, not multiplied as in a reflectance. A contrasted t of 0.16 with amplitude
    // 0.5 and white gives 0.08.
    for (int i = 0; i < 3; ++i)
        g->Co[i] = t * amplitude * colour[i];
    return 0;
}

// The same steps as TurbulentEvaluate and RlTurbulentContrast. The Param names must match those in
// kUniforms.
constexpr const char *kTurbulentGpu = R"(    float turbulence = rld_turbulence3(Param0.x * P, Param3);
    float density = Param0.z == 0.5 ? turbulence
                  : (turbulence < 0.5 ? pow(turbulence, Param0.w) : pow(turbulence, Param1.x));
    Co = density * Param0.y * Param2;
)";

const char *const kTurbulentLibraries[] = {"RLD noise3"};

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    return d;
}

} // namespace

LtStatus rls_turbulent_colour(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kDetailLimits = RlStBetween(0, 25), kDetailSuggested = RlStBetween(0, 8);
    // The first five entries follow the argument enum. The own "scale" stands last, at position 5,
    // although its id is the lowest of the own ones.
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10001, .version = kRlVersion60},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "colour",
         .fallback = Colour(1, 1, 1),
         .version = kRlVersion56,
         .limits = &kAtLeast0,
         .second = &kUnit},
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "detail",
         .fallback = RlDataNat32(2),
         .version = kRlVersion56,
         .limits = &kDetailLimits,
         .second = &kDetailSuggested},
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "amplitude",
         .fallback = RlDataReal(0.5, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kUnit},
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "contrast",
         .fallback = RlDataReal(0.5, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kUnit},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "scale",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56,
         .limits = &kAtLeast0},
    };
    // Joins slot 0, which the code reads as the scale, to the own "scale" at position 5.
    static const RlStHistory kHistories[] = {{0, 5}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeNat32, 0x100},    {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},    {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},    {"Param0", kRlStTypeHPoint, 0x700},
        {"Param1", kRlStTypeHPoint, 0x700}, {"Param2", LtTypeColour, 0x700},
        {"Param3", kRlStTypeHPoint, 0x700},
    };
    static const char *const kGlobals[] = {"P", "Co"};
    return RlStConstruct({
        .shaderClass = kColourClass,
        .name = "turbulent",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {2, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = TurbulentEvaluate,
        .prepare = TurbulentPrepare,
        .setFlags = TurbulentFlags,
        .release = RlStNothing,
        .gpuText = kTurbulentGpu,
        .gpuLibraries = kTurbulentLibraries,
    });
}
