// "wrapped s stripe" and "wrapped t stripe": stripes of one colour on a
// background, repeating along s or along t, with soft edges of width
// "fuzz". One shader with the coordinate exchanged; no filtered form.
#include "lishlite.h"

#include "lt_kit.h"

namespace
{

enum : LtNat32
{
    // Positions in the arguments[] array of Construct. Its history entry {0, 5} pairs position 0
    // with "size" at position 5.
    kScale,
    kWidth,
    kBackground,
    kStripe,
    kFuzz,
};

enum : LtNat32
{
    // The first two slots serve CPU evaluation and the last three the GPU code, in the order of
    // kUniforms in Construct.
    kFrequency,
    kEnd,
    kGpuBack,
    kGpuStripe,
    kGpuParams,
};

LtStatus Prepare(void *data)
{
    const double k = RlStReal(data, kScale), wd = RlStReal(data, kWidth), phi = RlStReal(data, kFuzz);
    // A scale this small is taken as a fixed frequency, not inverted.
    const double q = std::fabs(k) < 0.0001 ? 10000 : 1 / k;
    // A size of 0.25 gives frequency 4, four stripes over a unit of the coordinate. The fixed
    // 10000 equals 1 / 0.0001, so the frequency does not jump at that limit for positive sizes.
    RlLtSetSlot(data, kFrequency, q);
    // The falling edge starts at the width and ends here: width 0.2 and fuzz 0.1 give 0.3.
    RlLtSetSlot(data, kEnd, wd + phi);
    double colour[3];
    RlStColour(data, kBackground, colour);
    RlLtSetColourSlot(data, kGpuBack, colour);
    RlStColour(data, kStripe, colour);
    RlLtSetColourSlot(data, kGpuStripe, colour);
    // The shader reads these as Params.x frequency, y fuzz, z start and w end of the falling edge.
    RlLtSetPointSlot(data, kGpuParams, q, phi, wd, wd + phi);
    return 0;
}

void Stripe(void *data, double coordinate, double *co)
{
    const double x = RlLtFrac(coordinate * RlLtSlot(data, kFrequency));
    const double phi = RlStReal(data, kFuzz), wd = RlStReal(data, kWidth);
    // The rising edge times the inverted falling edge. With width 0.2 and fuzz 0.1, x = 0.05 gives
    // 0.5, x = 0.15 gives 1, x = 0.25 gives 0.5, and from 0.3 on the background shows alone.
    const double m = LiSmoothStep(0, phi, x) * (1 - LiSmoothStep(wd, RlLtSlot(data, kEnd), x));
    double back[3], stripe[3];
    RlStColour(data, kBackground, back);
    RlStColour(data, kStripe, stripe);
    RlLtMix(back, stripe, m, co);
}

// Diagonal stripes along lines of constant s - t: the position across
// them is u - v, or 1 + u - v where u is not above v (so it lies in (0, 1]).
LtStatus EvaluateDiagonal(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double q = RlLtSlot(data, kFrequency);
    const double u = RlLtFrac(g->s * q), v = RlLtFrac(g->t * q);
    // Both u = 0.7, v = 0.2 and u = 0.2, v = 0.7 give 0.5, so the pattern continues across the
    // wrap of either coordinate. Equal values give 1, the end of a repeat, not 0.
    const double delta = u > v ? u - v : 1 + u - v;
    const double phi = RlStReal(data, kFuzz), wd = RlStReal(data, kWidth);
    const double m = LiSmoothStep(0, phi, delta) * (1 - LiSmoothStep(wd, RlLtSlot(data, kEnd), delta));
    double back[3], stripe[3];
    RlStColour(data, kBackground, back);
    RlStColour(data, kStripe, stripe);
    RlLtMix(back, stripe, m, g->Co);
    return 0;
}

LtStatus EvaluateS(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Stripe(data, g->s, g->Co);
    return 0;
}

LtStatus EvaluateT(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Stripe(data, g->t, g->Co);
    return 0;
}

// The argument must be a string literal, "x" or "y", because it is joined to its neighbours by
// literal concatenation. The formula repeats Stripe and has to change with it.
#define RL_LT_STRIPE_GPU(coordinate)                                                                         \
    "    float x = frac(TexCoords." coordinate " * Params.x);\n"                                             \
    "    float mix = smoothstep(0.0, Params.y, x) * (1.0 - smoothstep(Params.z, Params.w, x));\n"            \
    "    Co = lerp(BackColour, StripeColour, mix);\n"

// Mirrors EvaluateDiagonal, including the strict u > v that sends equal values to 1.
constexpr const char *kDiagonalGpu = R"(    float u = frac(TexCoords.x * Params.x);
    float v = frac(TexCoords.y * Params.x);
    float disp = u > v ? u - v : 1.0 + u - v;
    float mix = smoothstep(0.0, Params.y, disp) * (1.0 - smoothstep(Params.z, Params.w, disp));
    Co = lerp(BackColour, StripeColour, mix);
)";

// The diagonal's width, fuzz and size have no suggested ranges.
LtStatus Construct(const char *name, std::span<const char *const> globals, RlStEvaluateFunc evaluate,
                   const char *gpu, bool suggested)
{
    // Static storage keeps the range addresses valid after the return. When suggested is false,
    // three entries get a null pointer for the suggested range, but their hard range still
    // applies.
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kHalf = RlStBetween(0, 0.5);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "width", RlLtReal(0.2), &kUnit, suggested ? &kUnit : nullptr),
        RlLtOwn(25, "background colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(26, "stripe colour", RlLtColour(1, 0, 0), &kAtLeast0, &kUnit),
        RlLtOwn(27, "fuzz", RlLtReal(0.1), &kUnit, suggested ? &kHalf : nullptr),
        RlLtOwn(28, "size", RlLtReal(1.0), &kUnit, suggested ? &kUnit : nullptr),
    };
    static const RlStHistory kHistories[] = {{0, 5}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"BackColour", LtTypeColour, kRlLtGpu}, {"StripeColour", LtTypeColour, kRlLtGpu},
        {"Params", kRlStTypeHPoint, kRlLtGpu},
    };
    // The three shaders share Prepare, arguments and slots; they differ only in name, globals,
    // evaluator, GPU text and suggested ranges.
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = name,
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = globals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = evaluate,
        .prepare = Prepare,
        .setFlags = RlLtFlagsCoST,
        .release = RlStNothing,
        .gpuText = gpu,
    });
}

} // namespace

LtStatus rls_wrapped_t_stripe_colour(void)
{
    // Construct receives a span, which does not own its elements, so the array is static here. The
    // coordinate listed must be the one the evaluator reads.
    static const char *const kGlobals[] = {"Co", "t"};
    return Construct("wrapped t stripe", kGlobals, EvaluateT, RL_LT_STRIPE_GPU("y"), true);
}

LtStatus rls_wrapped_s_stripe_colour(void)
{
    // On the GPU side s is TexCoords.x, and t is TexCoords.y.
    static const char *const kGlobals[] = {"Co", "s"};
    return Construct("wrapped s stripe", kGlobals, EvaluateS, RL_LT_STRIPE_GPU("x"), true);
}

LtStatus rls_wrapped_diagonal_colour(void)
{
    static const char *const kGlobals[] = {"Co", "s", "t"};
    return Construct("wrapped diagonal", kGlobals, EvaluateDiagonal, kDiagonalGpu, false);
}
