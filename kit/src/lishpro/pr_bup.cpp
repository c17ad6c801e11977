// "brighten up" (tone): maps a colour's luminance, normalised between a
// minimum and a maximum world luminance, through 1 - (1 - L^p)^q and keeps
// its chromaticity; "shift" places the middle of the input range and
// "brightness" lifts the result. It has the inverse map and an automatic
// set-up that reads the two luminances from a set-up shader's analysis.
#include "lishpro.h"

#include "licolour.h"
#include "lishader.h"
#include "lishaddb.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>

namespace
{

// Turns two user controls and a pair of world luminance limits into curve exponents, then applies
// the curve or its inverse to the current colour in place. AutoSetup may first overwrite the two
// luminance arguments, Prepare derives the six uniforms from the arguments, and ToneMap and
// ToneInverse read both sets. Each mapping splits the colour into luminance and chromaticity,
// sends the luminance alone through the curve and joins the two again. A changed argument
// therefore needs another Prepare before the uniforms agree with it.
constexpr LtNat32 kToneClass = 0x5000C, kPostProcessClass = 0x440001;
constexpr double kMinusInverseLn2 = -1.442695040889;

// These are positions in the arguments table of rls_brighten_up_tone, so the two orders must stay
// the same.
enum : LtNat32
{
    kBrightness,
    kShift,
    kMaxLuminance,
    kMinLuminance,
    kSetupName,
    kSetupShader,
    kOldSetupShader,
};
// Positions in the kUniforms table of the constructor. Prepare fills all six, and the stored
// inverses spare the two curve functions a division per colour.
enum : LtNat32
{
    kP,
    kQ,
    kInverseP,
    kInverseQ,
    kRange,
    kInverseRange,
};

// The cast in AutoSetup hides any mismatch, so this must be the signature of the function that the
// set-up shader hands out.
typedef LtStatus (*ToneParameterGet)(LtShader shader, const char *name, LtData *out);

LtData Item(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

LtStatus Prepare(void *data)
{
    // A control at 0 would give an exponent of 0 with an infinite inverse, and one at 1 would take
    // the logarithm of 0, so both are held just inside the interval.
    const double s = std::clamp(RlStReal(data, kShift), 0.0001, 0.9999);
    const double b = std::clamp(RlStReal(data, kBrightness), 0.0001, 0.9999);
    // p is -log2(1 - shift), so the middle of the range, L = 0.5, gives L^p = 1 - shift. With
    // shift 0.5, p is 1; brightness 0.8 gives q = 2.32, and the middle maps to 1 - 0.5^2.32 = 0.8.
    const double p = std::log(1 - s) * kMinusInverseLn2, q = std::log(1 - b) * kMinusInverseLn2;
    RlStSetReal(data, kRlStUniform, kP, p);
    RlStSetReal(data, kRlStUniform, kQ, q);
    RlStSetReal(data, kRlStUniform, kInverseP, 1 / p);
    RlStSetReal(data, kRlStUniform, kInverseQ, 1 / q);
    double range = RlStReal(data, kMaxLuminance) - RlStReal(data, kMinLuminance);
    // An empty, reversed or NaN range becomes 0 to 1. The arguments themselves are rewritten
    // because both mappings read the limits from there, not from the uniforms.
    if (!(range > 0)) {
        RlStSetReal(data, kRlStArgument, kMinLuminance, 0.0);
        RlStSetReal(data, kRlStArgument, kMaxLuminance, 1.0);
        range = 1.0;
    }
    RlStSetReal(data, kRlStUniform, kRange, range);
    RlStSetReal(data, kRlStUniform, kInverseRange, 1 / range);
    return 0;
}

// The colour's XYZ and chromaticity; false when it has none.
bool Chromaticity(const double *C, double *Y, double *x, double *y, bool absoluteSum)
{
    // White (1, 1, 1) gives X = 0.952, Y = 1 and Z = 1.088, so S = 3.04, x = 0.313 and y = 0.329.
    const double X = 0.478 * C[0] + 0.299 * C[1] + 0.175 * C[2];
    *Y = 0.263 * C[0] + 0.655 * C[1] + 0.082 * C[2];
    const double Z = 0.02 * C[0] + 0.16 * C[1] + 0.908 * C[2];
    const double S = X + Y[0] + Z;
    // ToneMap refuses a sum that is not positive, while ToneInverse also lets a clearly negative
    // one through. The negated tests make NaN fail too.
    if (absoluteSum ? !(std::fabs(S) >= 1e-6) : !(S > 1e-6))
        return false;
    *x = X / S, *y = *Y / S;
    // WithLuminance divides by y, so a value near 0 has to be refused here.
    return std::fabs(*y) >= 1e-6;
}

void WithLuminance(double W, double x, double y, double *C)
{
    const double X = W * x / y, Z = W * (1 - x - y) / y;
    C[0] = 2.739 * X - 1.145 * W - 0.424 * Z;
    C[1] = -1.119 * X + 2.029 * W + 0.033 * Z;
    C[2] = 0.138 * X - 0.333 * W + 1.105 * Z;
    if (C[0] < 0 || C[1] < 0 || C[2] < 0)
        LiColourClipNonNegative(C);
}

LtStatus ToneMap(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double *C = g->Co, Y, x, y;
    const double lo = RlStReal(data, kMinLuminance), hi = RlStReal(data, kMaxLuminance);
    // Luminance under the minimum turns black, which also keeps a negative base out of the power
    // in RlBrightenUpCurve.
    if (!Chromaticity(C, &Y, &x, &y, false) || !(Y >= lo)) {
        C[0] = C[1] = C[2] = 0;
        return 0;
    }
    WithLuminance(RlBrightenUpCurve(Y, lo, hi, RlStUniformReal(data, kInverseRange),
                                    RlStUniformReal(data, kP), RlStUniformReal(data, kQ)),
                  x, y, C);
    return 0;
}

LtStatus ToneInverse(void *data)
{
    // The inverse is not handed the globals, so it fetches the current ones; without them it
    // leaves everything alone and still returns 0.
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g || !data)
        return 0;
    double *C = g->Co, Y, x, y;
    if (!Chromaticity(C, &Y, &x, &y, true)) {
        C[0] = C[1] = C[2] = 0;
        return 0;
    }
    WithLuminance(RlBrightenUpInverse(Y, RlStReal(data, kMinLuminance), RlStReal(data, kMaxLuminance),
                                      RlStUniformReal(data, kRange), RlStUniformReal(data, kInverseP),
                                      RlStUniformReal(data, kInverseQ)),
                  x, y, C);
    return 0;
}

// Returns 0 on every path: a limit for which no usable answer comes back keeps its present
// argument value.
LtStatus AutoSetup(void *data)
{
    RlShaderAutoSetup *buffer = LiShaderAutoSetupGet();
    auto setup = static_cast<LtShader>(Item(data, kSetupShader).value.ptr);
    bool made = false;
    if (!setup) {
        const LtData name = Item(data, kSetupName);
        if (name.type == LtTypeString && name.value.str)
            setup = LiShaderCreate(kPostProcessClass, name.value.str);
        if (!setup)
            return 0;
        // Only a shader created here is destroyed at the end; one supplied as an argument is left
        // alone.
        made = true;
        LiShaderAutoSetup(setup, buffer);
    }
    if (buffer && LiShaderAutoSetupSetBuffer(buffer) == 0) {
        LiShaderAutoSetupPostProcess(setup);
        LtData get{};
        int found = 0;
        if (LiShaderGetPredefinedArg(setup, "tone parameter get", &get, &found) == 0 && found &&
            get.value.func) {
            auto answer = reinterpret_cast<ToneParameterGet>(get.value.func);
            LtData v{};
            if (answer(setup, "max world luminance", &v) == 0 && std::isfinite(v.value.d))
                RlStSetReal(data, kRlStArgument, kMaxLuminance, v.value.d);
            // Cleared so that the second query cannot pick up the maximum. Each limit is accepted
            // or refused independently of the other.
            v = {};
            if (answer(setup, "min world luminance", &v) == 0 && std::isfinite(v.value.d))
                RlStSetReal(data, kRlStArgument, kMinLuminance, v.value.d);
        }
    }
    if (buffer)
        LiShaderAutoSetupResetBuffer(buffer);
    if (made)
        LiShaderDestroy(setup);
    return 0;
}

} // namespace

double RlBrightenUpCurve(double Y, double lo, double hi, double inverseRange, double p, double q)
{
    if (Y > hi)
        return 1;
    // The product can round to just above 1, and then 1 - L^p would be negative and its power NaN.
    const double L = std::min((Y - lo) * inverseRange, 1.0);
    return 1 - std::pow(1 - std::pow(L, p), q);
}

// Undoes the curve's steps in reverse: for 0.8 with q 2.32, 0.2^(1/2.32) = 0.5, then 1 - 0.5 =
// 0.5, and with p 1, lo 0 and range 4 the world luminance is 2 again.
double RlBrightenUpInverse(double Y, double lo, double hi, double range, double inverseP, double inverseQ)
{
    if (Y > 1)
        return hi;
    // A display luminance below 0 has no power to take: the minimum.
    if (!(Y >= 0))
        return lo;
    return lo + range * std::pow(1 - std::pow(1 - Y, inverseQ), inverseP);
}

LtStatus rls_brighten_up_tone(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1), kAtLeast0 = RlStAtLeast(0);
    static constexpr LtNat32 kPostProcess[] = {kPostProcessClass};
    const auto own = [](LtNat32 id, const char *name, double fallback, const RlStRange *limits) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlDataReal(fallback, LtTypeFloat),
                            .version = kRlVersion56,
                            .limits = limits};
    };
    const RlStArgument arguments[] = {
        own(23, "brightness", 0.8, &kUnit),
        own(24, "shift", 0.25, &kUnit),
        own(25, "max world luminance", 1.0, &kAtLeast0),
        own(26, "min world luminance", 0.0, &kAtLeast0),
        {.kind = RlStKind::Own,
         .id = 27,
         .name = "auto setup shader name",
         .fallback = RlDataText("tone diagnostic"),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 28,
         .name = "auto setup shader",
         .type = LtTypeShader,
         .version = kRlVersion60,
         .limitValues = kPostProcess},
        {.kind = RlStKind::Own,
         .id = 29,
         .name = "auto setup shader",
         .type = LtTypeShader,
         .version = kRlVersion56},
    };
    // Pairs the arguments at positions 5 and 6, which share the name "auto setup shader" but
    // differ in version.
    static const RlStHistory kHistories[] = {{5, 6}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100}, {"Unnamed", LtTypeFloat, 0x100},
    };
    static const char *const kGlobals[] = {"Co"};
    return RlStConstruct({
        .shaderClass = kToneClass,
        .name = "brighten up",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 16, 0, 0, 0},
        .evaluate = ToneMap,
        .prepare = Prepare,
        .inverse = ToneInverse,
        .autoSetup = AutoSetup,
    });
}
