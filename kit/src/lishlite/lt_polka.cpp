// "wrapped polka" and "solid polka": round spots of one colour on a
// background, one centred in each square cell of s, t (each cubic cell of
// P), with a soft rim ramped on the squared distance from the centre.
#include "lishlite.h"

#include "lt_kit.h"

namespace
{

// Positions in the arguments arrays further down, whose order both shaders share up to the spot
// colour. Position 0 is the dictionary entry, which each kHistories pairs with that list's scale
// entry, so moving an entry means changing this enum and the pairs together.
enum : LtNat32
{
    kScale,
    kSeparation,
    kRadius,
    kSoftness,
    kBackground,
    kSpot,
    kMaxS,
    kMaxT,
};

// Slot numbers, in step with the rows of kUniforms. Spot reads the first four on the CPU, while
// the GPU text gets the last three by name, with the cell and rim numbers packed into one
// four-part value.
enum : LtNat32
{
    kCell,
    kCentre,
    kInner,
    kOuter,
    kGpuBack,
    kGpuSpot,
    kGpuParams,
};

// A cell smaller than this is taken as this size (its sign kept): the
// remainders by a cell of 0 are not numbers.
constexpr double kSmallestCell = 0.0001;

LtStatus Prepare(void *data, bool extents)
{
    const double k = RlStReal(data, kScale), separation = RlStReal(data, kSeparation),
                 radius = RlStReal(data, kRadius), softness = RlStReal(data, kSoftness);
    double c = k * separation;
    // The negated comparison also catches a product that is not a number; as that is not below 0
    // either, it becomes +kSmallestCell.
    if (!(std::fabs(c) >= kSmallestCell))
        c = c < 0 ? -kSmallestCell : kSmallestCell;
    // Bounding the rim by squared lengths spares Spot a square root. With scale 1, radius 0.4 and
    // softness 0.1 the bounds are 0.16 and 0.5 * 0.5 = 0.25, so the rim just reaches the side of a
    // unit cell.
    const double inner = (k * radius) * (k * radius),
                 outer = (k * radius + k * softness) * (k * radius + k * softness);
    RlLtSetSlot(data, kCell, c);
    RlLtSetSlot(data, kCentre, c / 2);
    RlLtSetSlot(data, kInner, inner);
    RlLtSetSlot(data, kOuter, outer);
    double colour[3];
    RlStColour(data, kBackground, colour);
    RlLtSetColourSlot(data, kGpuBack, colour);
    RlStColour(data, kSpot, colour);
    RlLtSetColourSlot(data, kGpuSpot, colour);
    RlLtSetPointSlot(data, kGpuParams, c, c / 2, inner, outer);
    // Only the wrapped list has the two texture map entries at these positions. In the solid list
    // positions 6 and 7 are scale and separation, so PrepareSolid must pass false or its own
    // inputs would be overwritten.
    if (extents) {
        RlStSetReal(data, kRlStArgument, kMaxS, separation);
        RlStSetReal(data, kRlStArgument, kMaxT, separation);
    }
    return 0;
}

LtStatus PrepareWrapped(void *data)
{
    return Prepare(data, true);
}

LtStatus PrepareSolid(void *data)
{
    return Prepare(data, false);
}

// The remainder by the cell, plus the cell for a negative coordinate.
double InCell(double x, double c)
{
    // fmod keeps the sign of x, so with a cell of 1 a coordinate of -0.25 gives -0.25 and becomes
    // 0.75. An exact negative multiple gives c rather than 0, but both lie half a cell from the
    // centre and Spot squares the difference.
    const double r = std::fmod(x, c);
    return x < 0 ? r + c : r;
}

// Needs the slots that Prepare fills. Only the centre of the point's own cell is measured, so a
// spot wider than its cell is cut off at the cell's sides.
void Spot(void *data, const double *x, int n, double *co)
{
    const double c = RlLtSlot(data, kCell), centre = RlLtSlot(data, kCentre);
    double d2 = 0;
    for (int i = 0; i < n; ++i) {
        const double d = centre - InCell(x[i], c);
        d2 += d * d;
    }
    // Up to the inner bound m is 0 and the spot colour stands alone; from the outer bound on it is
    // 1 and leaves the background. With bounds 0.16 and 0.25, a point 0.45 from the centre has d2
    // = 0.2025, 0.47 of the way, and m is about 0.46.
    const double m = LiSmoothStep(RlLtSlot(data, kInner), RlLtSlot(data, kOuter), d2);
    double back[3], spot[3];
    RlStColour(data, kBackground, back);
    RlStColour(data, kSpot, spot);
    RlLtMix(spot, back, m, co);
}

LtStatus EvaluateWrapped(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double st[2] = {g->s, g->t};
    Spot(data, st, 2, g->Co);
    return 0;
}

LtStatus EvaluateSolid(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // Without a position there is nothing to measure, so Co keeps its value and the call still
    // returns 0.
    if (!g->P)
        return 0;
    Spot(data, g->P, 3, g->Co);
    return 0;
}

LtStatus FlagsSolid(void *data)
{
    // The GPU code reads P and writes Co.
    RlStSetFlagSet(data, 7, 0x24);
    return 0;
}

// Repeats the sums of InCell and Spot, with cell, centre, inner and outer bound in Params.x to
// Params.w. The arguments must be string literals, as they are joined by adjacency; more goes in
// after r2 is formed and before the ramp reads it, so a third axis can still count.
#define RL_LT_POLKA_GPU(x, y, more)                                                                          \
    "    float u = fmod(" x ", Params.x);\n"                                                                 \
    "    if (" x " < 0.0) u += Params.x;\n"                                                                  \
    "    float v = fmod(" y ", Params.x);\n"                                                                 \
    "    if (" y " < 0.0) v += Params.x;\n"                                                                  \
    "    u = Params.y - u;\n"                                                                                \
    "    v = Params.y - v;\n"                                                                                \
    "    float r2 = u * u + v * v;\n" more "    float value = smoothstep(Params.z, Params.w, r2);\n"         \
    "    Co = lerp(SpotColour, BackColour, value);\n"

const RlStUniform kUniforms[] = {
    {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
    {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
    {"BackColour", LtTypeColour, kRlLtGpu}, {"SpotColour", LtTypeColour, kRlLtGpu},
    {"Params", kRlStTypeHPoint, kRlLtGpu},
};

} // namespace

LtStatus rls_wrapped_polka_colour(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kOne = RlStBetween(1, 1), kRadiusRange = RlStBetween(0, 0.6),
                               kSoft = RlStBetween(0, 0.2);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(25, "separation", RlLtReal(1.0), &kAtLeast0, &kOne, kRlLtVersion72, kRlLtLength),
        RlLtOwn(26, "radius", RlLtReal(0.4), &kAtLeast0, &kRadiusRange, kRlLtVersion72, kRlLtLength),
        RlLtOwn(27, "edge softness", RlLtReal(0.1), &kUnit, &kSoft),
        RlLtOwn(28, "background colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(29, "spot colour", RlLtColour(1, 0, 0), &kAtLeast0, &kUnit),
        RlLtOwn(3, "texture map max s", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(4, "texture map max t", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(24, "scale", RlLtReal(1.0), &kUnit),
        RlLtOwn(30, "separation", RlLtReal(1.0), &kUnit, &kOne),
        RlLtOwn(31, "radius", RlLtReal(0.4), &kUnit, &kRadiusRange),
    };
    static const RlStHistory kHistories[] = {{0, 8}, {1, 9}, {2, 10}};
    static const char *const kGlobals[] = {"Co", "s", "t"};
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "wrapped polka",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = EvaluateWrapped,
        .prepare = PrepareWrapped,
        .setFlags = RlLtFlagsCoST,
        .release = RlStNothing,
        .gpuText = RL_LT_POLKA_GPU("TexCoords.x", "TexCoords.y", ""),
    });
}

LtStatus rls_solid_polka_colour(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kRadiusRange = RlStBetween(0, 0.6);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "separation", RlLtReal(1.0), &kAtLeast0, &kUnit, kRlLtVersion72, kRlLtLength),
        RlLtOwn(25, "radius", RlLtReal(0.4), &kAtLeast0, &kRadiusRange, kRlLtVersion72, kRlLtLength),
        RlLtOwn(26, "edge softness", RlLtReal(0.1), &kUnit),
        RlLtOwn(27, "background colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(28, "spot colour", RlLtColour(1, 0, 0), &kAtLeast0, &kUnit),
        RlLtOwn(31, "scale", RlLtReal(1.0), &kAtLeast0),
        RlLtOwn(29, "separation", RlLtReal(1.0), &kUnit),
        RlLtOwn(30, "radius", RlLtReal(0.4), &kUnit),
    };
    static const RlStHistory kHistories[] = {{0, 6}, {1, 7}, {2, 8}};
    static const char *const kGlobals[] = {"Co", "P"};
    // The last macro argument adds the squared z distance to r2, which turns the discs into balls;
    // it relies on the names r2 and Params used inside the macro.
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "solid polka",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {2, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = EvaluateSolid,
        .prepare = PrepareSolid,
        .setFlags = FlagsSolid,
        .release = RlStNothing,
        .gpuText = RL_LT_POLKA_GPU("P.x", "P.y",
                                   "    float w = fmod(P.z, Params.x);\n"
                                   "    if (P.z < 0.0) w += Params.x;\n"
                                   "    w = Params.y - w;\n"
                                   "    r2 += w * w;\n"),
    });
}
