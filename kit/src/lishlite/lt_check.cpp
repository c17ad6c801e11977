// "wrapped checker": a checkerboard of two colours with edges blended over
// a fuzz width. The filtered form integrates the board over the footprint
// and fades long thin diagonal footprints to the board's average along
// the diagonal.
#include "lishlite.h"

#include "lt_kit.h"

#include <algorithm>

namespace
{

// Argument positions. The older "size" follows at 4 and is reached through the history table, not
// through this enum.
enum : LtNat32
{
    kScale,
    kOdd,
    kEven,
    kFuzz,
};

enum : LtNat32
{
    kFrequency,
    kBlur,
    kFmin,
    kFmax,
    kBlend,
    kLeast,
    kGpuOdd,
    kGpuEven,
    kGpuParams,
};

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    const double k = RlStReal(data, kScale), phi = RlStReal(data, kFuzz);
    // A scale near zero of either sign gets a fixed high frequency instead of a division by zero.
    const double q = std::fabs(k) < 1e-6 ? 1000000 : 1 / k;
    // The fuzz is cut to 0 to 1 and halved, as it spreads to both sides of an edge. Fuzz 0.2 gives
    // w = 0.1, fmin = 0.05, fmax = 0.08 and a blend slope of 1 / 0.03, about 33.3.
    const double w = (phi > 0 ? std::min(phi, 1.0) : 0) / 2;
    const double fmin = 0.5 * w, fmax = 0.8 * w;
    RlLtSetSlot(data, kFrequency, q);
    RlLtSetSlot(data, kBlur, w);
    RlLtSetSlot(data, kFmin, fmin);
    RlLtSetSlot(data, kFmax, fmax);
    RlLtSetSlot(data, kBlend, fmax - fmin > 0 ? 1 / (fmax - fmin) : 0);
    // The least filter width follows the fuzz as given.
    RlLtSetSlot(data, kLeast, 0.375 * phi);
    double colour[3];
    RlStColour(data, kOdd, colour);
    RlLtSetColourSlot(data, kGpuOdd, colour);
    RlStColour(data, kEven, colour);
    RlLtSetColourSlot(data, kGpuEven, colour);
    // Only the first two components are the GPU code's; the others keep
    // their start values.
    LtData params{};
    RlShaderDataGetItem(data, kRlStUniform, kGpuParams, &params);
    RlLtSetPointSlot(data, kGpuParams, q, w, params.value.v[2], params.value.v[3]);
    return 0;
}

void Point(void *data, double s, double t, double *co)
{
    // The weight is near 1 where s and t lie in different halves of their cells, which are the
    // even squares; same halves give the odd colour.
    const double a = RlCheckerSmooth(s, t, RlLtSlot(data, kFrequency), RlLtSlot(data, kBlur));
    double odd[3], even[3];
    RlStColour(data, kOdd, odd);
    RlStColour(data, kEven, even);
    RlLtMix(odd, even, a, co);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Point(data, g->s, g->t, g->Co);
    return 0;
}

LtStatus EvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double range[4], x[4];
    if (LiShadingSTRangeExtended(range, x) != 0) {
        Point(data, g->s, g->t, g->Co);
        return 0;
    }
    const double q = RlLtSlot(data, kFrequency);
    const double sc = (range[0] + range[1]) / 2, tc = (range[2] + range[3]) / 2;
    RlLtFootprint a{range[0] * q, range[1] * q}, b{range[2] * q, range[3] * q};
    for (double &v : x)
        v *= q;
    // Point multiplies by the frequency itself, so it gets the unscaled centre and not the ranges
    // in cells.
    if (!a.Usable() || !b.Usable()) {
        Point(data, sc, tc, g->Co);
        return 0;
    }
    double odd[3], even[3], diagonal[3] = {0, 0, 0};
    RlStColour(data, kOdd, odd);
    RlStColour(data, kEven, even);
    double big, small, c;
    // The narrower of the two extended ranges tells which diagonal the footprint runs along. c is
    // twice that range's centre, with 1 added in the second case to shift the wave below by half a
    // period.
    if (x[1] - x[0] > x[3] - x[2]) {
        big = x[1] - x[0];
        small = x[3] - x[2];
        c = x[3] + x[2];
    } else {
        big = x[3] - x[2];
        small = x[1] - x[0];
        c = x[1] + x[0] + 1;
    }
    // Nears 1 for a long, thin footprint: small = 0.1 and big = 1 give 1 * 1 = 1. It is 0 once
    // small reaches 1 or while big is at most 0.05.
    const double d = (1 - LiSmoothStep(0.2, 1, small)) * LiSmoothStep(0.05, 1, big);
    if (d > 0) {
        const double u = RlLtFrac(c / 2);
        // A triangle wave across the diagonal: u = 0 gives the even colour, 0.25 an equal mix and
        // 0.5 the odd colour.
        const double tri = u <= 0.5 ? 2 * u : 2 * (1 - u);
        RlLtMix(even, odd, tri, diagonal);
    }
    const double w = a.Width() > b.Width() ? a.Width() : b.Width();
    const double fmin = RlLtSlot(data, kFmin), fmax = RlLtSlot(data, kFmax);
    double filtered[3] = {0, 0, 0}, point[3] = {0, 0, 0};
    if (w > fmin) {
        if (w > 0.3) {
            // Wide footprints are widened further, up to double at w = 1, while narrower ones get
            // at least the least width. w keeps its old value, so the choice below goes by the
            // footprint before resizing.
            const double grow = 1 + LiSmoothStep(0.3, 1, w);
            a.Resize(a.Width() * grow);
            b.Resize(b.Width() * grow);
        } else {
            a.AtLeast(RlLtSlot(data, kLeast));
            b.AtLeast(RlLtSlot(data, kLeast));
        }
        // RlCheckerArea returns the share of same-half squares, which are odd, so the colours
        // stand in the opposite order to the one in Point.
        RlLtMix(even, odd, RlCheckerArea(a.lo, a.hi, b.lo, b.hi), filtered);
    }
    // A footprint within half the fuzz band (any footprint of width 0
    // among them) is point-sampled, one beyond 0.8 of it box-filtered, and
    // one between blends the two.
    if (w <= fmin || w < fmax)
        Point(data, sc, tc, point);
    // With fuzz 0.2, a width of 0.065 lies between 0.05 and 0.08 and gets 0.015 * 33.3, about half
    // of each. With fuzz 0 both limits are 0, so the blend is not reached.
    if (w <= fmin)
        std::copy_n(point, 3, g->Co);
    else if (w >= fmax)
        std::copy_n(filtered, 3, g->Co);
    else
        RlLtMix(point, filtered, (w - fmin) * RlLtSlot(data, kBlend), g->Co);
    if (d != 0)
        RlLtMix(g->Co, diagonal, d, g->Co);
    return 0;
}

// Follows RlCheckerSmooth: s = 0.6 is doubled to 1.2 and folded to 0.2, its distance from the
// nearest edge. A change to the edge blending has to be made in both places.
constexpr const char *kGpuText = R"(    float s = frac(TexCoords.x * Params.x);
    float t = frac(TexCoords.y * Params.x);
    bool invert = (s > 0.5 && t > 0.5) || (s < 0.5 && t < 0.5);
    s = 2.0 * s;
    if (s > 1.0) s -= 1.0;
    if (s > 0.5) s = 1.0 - s;
    t = 2.0 * t;
    if (t > 1.0) t -= 1.0;
    if (t > 0.5) t = 1.0 - t;
    float w = Params.y;
    float mix;
    if (s > w && t > w) mix = 1.0;
    else if (s > w) mix = smoothstep(-w, w, t);
    else if (t > w) mix = smoothstep(-w, w, s);
    else mix = (1.0 - 2.0 * smoothstep(-w, w, s)) * (0.5 - smoothstep(-w, w, t)) + 0.5;
    if (invert) mix = 1.0 - mix;
    Co = lerp(OddColour, EvenColour, mix);
)";

} // namespace

LtStatus rls_wrapped_checker_colour(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "odd colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(25, "even colour", RlLtColour(0, 0, 0), &kAtLeast0, &kUnit),
        RlLtOwn(26, "fuzz", RlLtReal(0.0), &kUnit),
        RlLtOwn(27, "size", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 4}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"OddColour", LtTypeColour, kRlLtGpu},  {"EvenColour", LtTypeColour, kRlLtGpu},
        {"Params", kRlStTypeHPoint, kRlLtGpu},
    };
    static const char *const kGlobals[] = {"Co", "s", "t"};
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "wrapped checker",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .evaluateFull = EvaluateFiltered,
        .prepare = Prepare,
        .setFlags = RlLtFlagsCoST,
        .release = RlStNothing,
        .gpuText = kGpuText,
    });
}
