// "wrapped brick": a running-bond wall of bricks and mortar joints in
// texture space, each second course shifted by half a brick, the brick
// edges blended over a share of the joint ("fuzz"). The filtered form
// box-filters the sharp pattern over the sample's footprint and blends to
// the point colour while the footprint is within the fuzz band.
#include "lt_brick.h"

#include "lt_kit.h"

#include <algorithm>

namespace
{

// Arguments.
enum : LtNat32
{
    // Indices into the argument table of rls_wrapped_brick_colour. Its entries 9 to 12 are older
    // forms, reached through kHistories and not named here.
    kScale,
    kWidth,
    kHeight,
    kMortar,
    kBrickColour,
    kMortarColour,
    kFuzz,
    kMaxS,
    kMaxT,
};

// Derived slots.
enum : LtNat32
{
    // The slots up to kInvPeriodT are filled by a loop over an array in Prepare, so both must keep
    // the same order, as must the uniform table.
    kInvPs,
    kInvPt,
    kPs,
    kPt,
    kLeft0,
    kLeft1,
    kRight0,
    kRight1,
    kTop0,
    kTop1,
    kBottom0,
    kBottom1,
    kPeriodT,
    kInvPeriodT,
    kFmin,
    kFmax,
    kBlend,
    kMs,
    kMt,
    kLeastS,
    kLeastT,
    kGpuBrick,
    kGpuMortar,
    kGpuParam0,
    kGpuParam1,
    kGpuParam2,
};

// A period shorter than this is taken as this: no division by zero.
constexpr double kShortest = 0.0001;

// A negative period counts by its magnitude, so -1.1 gives 1.1. NaN fails the comparison and gives
// kShortest.
double Period(double p)
{
    p = std::fabs(p);
    return p >= kShortest ? p : kShortest;
}

// Reduces the arguments to fractions of a brick period, so that Point and the filter work on cells
// of size 1. The evaluators read the slots filled here and do not derive them again.
LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    const double k = RlStReal(data, kScale), width = RlStReal(data, kWidth), height = RlStReal(data, kHeight),
                 mortar = RlStReal(data, kMortar);
    const double W = std::fabs(width * k), H = std::fabs(height * k), M = std::fabs(mortar * k);
    double f = RlStReal(data, kFuzz);
    // NaN fails the test and becomes 0. The clamped value is written back to the argument.
    f = f > 0 ? std::min(f, 1.0) : 0;
    RlStSetReal(data, kRlStArgument, kFuzz, f);
    const double Ps = Period((width + mortar) * k), Pt = Period((height + mortar) * k);
    // Distances from the start of a period at which the brick begins to show and is fully there. A
    // joint of 0.1 with fuzz 0.5 gives 0.025 and 0.075, centred on half the joint.
    const double lo = M * (1 - f) * 0.5, hi = M * (1 + f) * 0.5;
    // The loop below uses the position as slot number, so the sequence has to be that of the
    // enumerators. The last two describe a pair of courses, the unit after which the half-brick
    // shift repeats.
    const double slots[] = {
        1 / Ps,        1 / Pt,        Ps,      Pt,      lo / Ps, hi / Ps,       (lo + W) / Ps, (hi + W) / Ps,
        (lo + H) / Pt, (hi + H) / Pt, lo / Pt, hi / Pt, 2 * Pt,  0.5 * (1 / Pt)};
    for (LtNat32 i = 0; i < std::size(slots); ++i)
        RlLtSetSlot(data, i, slots[i]);
    // The wider of the two fades, in periods. With the default sizes they are 0.05 / 1.1 = 0.045
    // and 0.05 / 0.6 = 0.083, which makes fmin 0.042 and fmax 0.067.
    const double band = std::max(f * M / Ps, f * M / Pt);
    const double fmin = 0.5 * band, fmax = 0.8 * band;
    RlLtSetSlot(data, kFmin, fmin);
    RlLtSetSlot(data, kFmax, fmax);
    // Inverse length of the blending range, 40 for the default sizes. Without fuzz the range is
    // empty and the 0 is a placeholder that the filter does not reach.
    RlLtSetSlot(data, kBlend, fmax - fmin > 0 ? 1 / (fmax - fmin) : 0);
    const double ms = M / Ps, mt = M / Pt;
    RlLtSetSlot(data, kMs, ms);
    RlLtSetSlot(data, kMt, mt);
    // Least footprint widths for the box filter, in proportion to the fade, so a narrow footprint
    // still softens the edges a little.
    RlLtSetSlot(data, kLeastS, 0.375 * f * ms);
    RlLtSetSlot(data, kLeastT, 0.375 * f * mt);
    double colour[3];
    RlStColour(data, kBrickColour, colour);
    RlLtSetColourSlot(data, kGpuBrick, colour);
    RlStColour(data, kMortarColour, colour);
    RlLtSetColourSlot(data, kGpuMortar, colour);
    RlLtSetPointSlot(data, kGpuParam0, Ps, 2 * Pt, 1 / Ps, 1 / (2 * Pt));
    // The GPU gets the very fractions stored for Point, so both forms place their edges alike.
    RlLtSetPointSlot(data, kGpuParam1, slots[kLeft0], slots[kLeft1], slots[kRight0], slots[kRight1]);
    RlLtSetPointSlot(data, kGpuParam2, slots[kBottom0], slots[kBottom1], slots[kTop0], slots[kTop1]);
    // The extent of one repeat, unscaled, for the baked texture image.
    RlStSetReal(data, kRlStArgument, kMaxS, width + mortar);
    // Two courses, because the second is shifted and the pattern repeats after a pair: (0.5 + 0.1)
    // * 2 = 1.2 for the default sizes.
    RlStSetReal(data, kRlStArgument, kMaxT, (height + mortar) * 2);
    return 0;
}

// Wraps the coordinates into one brick by two courses, undoes the shift of the upper course and
// multiplies four edge ramps into a brick share.
void Point(void *data, double s, double t, double *co)
{
    double u = RlLtWrap(s, RlLtSlot(data, kPs)) * RlLtSlot(data, kInvPs);
    double v = RlLtWrap(t, RlLtSlot(data, kPeriodT)) * RlLtSlot(data, kInvPeriodT);
    if (v < 0.5) {
        v *= 2;
    } else {
        v = (v - 0.5) * 2;
        // Moves by half a period and stays within 0 to 1. At s = 0, t = 0.9 with the default
        // sizes, v is 0.75, so the point is in the upper course; u goes from 0 to 0.5, the middle
        // of a brick.
        u = u > 0.5 ? u - 0.5 : u + 0.5;
    }
    // A product, so one edge at 0 is enough to make the point mortar, and brick needs all four at
    // 1.
    const double m = LiSmoothStep(RlLtSlot(data, kLeft0), RlLtSlot(data, kLeft1), u) *
                     (1 - LiSmoothStep(RlLtSlot(data, kRight0), RlLtSlot(data, kRight1), u)) *
                     LiSmoothStep(RlLtSlot(data, kBottom0), RlLtSlot(data, kBottom1), v) *
                     (1 - LiSmoothStep(RlLtSlot(data, kTop0), RlLtSlot(data, kTop1), v));
    double brick[3], mortar[3];
    RlStColour(data, kBrickColour, brick);
    RlStColour(data, kMortarColour, mortar);
    RlLtMix(mortar, brick, m, co);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Point(data, g->s, g->t, g->Co);
    return 0;
}

// The fractional part of x in [0, 1).
double Fraction(double x)
{
    return RlLtFrac(x);
}

// Takes the share of mortar in the footprint as an integral of rectangular waves instead of many
// samples. The waves have sharp edges, so the fuzz enters through the least widths and the blend
// with Point.
LtStatus EvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double range[4];
    // With no texture range to be had, the exact sample position is used.
    if (LiShadingSTRange(range) != 0) {
        Point(data, g->s, g->t, g->Co);
        return 0;
    }
    const double sc = (range[0] + range[1]) / 2, tc = (range[2] + range[3]) / 2;
    const double Ps = RlLtSlot(data, kPs), Pt = RlLtSlot(data, kPt);
    // From here on a counts brick periods and b counts courses, so joints recur at distance 1.
    RlLtFootprint a{range[0] / Ps, range[1] / Ps}, b{range[2] / Pt, range[3] / Pt};
    a.Widen();
    b.Widen();
    if (!a.Usable() || !b.Usable()) {
        Point(data, sc, tc, g->Co);
        return 0;
    }
    // The wider direction decides between point colour, blend and filter for both.
    const double w = a.Width() > b.Width() ? a.Width() : b.Width();
    const double fmin = RlLtSlot(data, kFmin), fmax = RlLtSlot(data, kFmax);
    double brick[3], mortar[3], filtered[3] = {0, 0, 0}, point[3] = {0, 0, 0};
    RlStColour(data, kBrickColour, brick);
    RlStColour(data, kMortarColour, mortar);
    if (w > fmin) {
        a.AtLeast(RlLtSlot(data, kLeastS));
        b.AtLeast(RlLtSlot(data, kLeastT));
        const double ms = RlLtSlot(data, kMs), mt = RlLtSlot(data, kMt);
        // In Point the joints straddle the period boundaries. Moving by half a joint makes them
        // start at whole numbers, where the waves and the Fraction tests below expect them.
        a.Shift(ms / 2);
        b.Shift(mt / 2);
        // Along t the footprint is split into bed joints (it), brick rows of even courses (ie) and
        // those of odd courses (io), since the two kinds of row have their upright joints in
        // different places.
        double db = b.Width(), it = 0, ie = 0;
        if (db > RlLtFootprint::kLine) {
            it = LiRectWaveIntegration(b.lo, b.hi, mt);
            // Even rows fill mt to 1 out of every 2 courses. Subtracting mt and halving turns that
            // into a wave of period 1 with duty (1 - mt) / 2, and the factor 2 restores the
            // length.
            ie = 2 * LiRectWaveIntegration((b.lo - mt) / 2, (b.hi - mt) / 2, (1 - mt) / 2);
        } else {
            // A footprint without height is given length 1 and lies in just one kind of row, so
            // one of it, ie and io becomes 1 and the others 0.
            db = 1;
            if (Fraction(b.lo) < mt)
                it = 1;
            else
                ie = RlLtWrap(b.lo, 2) < 1 ? 1 : 0;
        }
        // The rest of the footprint is odd rows. Clamping removes a small negative remainder from
        // rounding.
        const double io = std::clamp(db - it - ie, 0.0, db);
        const double da = a.Width();
        // Length of upright joints along s for one kind of row, skipped when the footprint has
        // none of that row. A footprint without width answers 1 inside a joint and 0 outside.
        auto joints = [&](double shift, double share) {
            if (share <= 0)
                return 0.0;
            if (da > RlLtFootprint::kLine)
                return LiRectWaveIntegration(a.lo + shift, a.hi + shift, ms);
            return Fraction(a.lo + shift) < ms ? 1.0 : 0.0;
        };
        const double se = joints(0, ie), so = joints(0.5, io);
        // Bed joints count over the full width, upright ones within their rows. One period by two
        // courses with the default sizes gives (0.0909 * 1.667 + 0.333) / 2 = 0.242, which is 1
        // minus the brick share 0.5 / 0.66.
        const double DA = da > RlLtFootprint::kLine ? da : 1;
        // A share of the footprint: sizes stored past the limits (a
        // negative height, a joint wider than its period) could take the
        // integrals beyond it.
        const double fm = std::clamp((so * io + se * ie + it * DA) / (db * DA), 0.0, 1.0);
        // The colours stand the other way round than in Point because fm is a share of mortar.
        RlLtMix(brick, mortar, fm, filtered);
    }
    // A footprint within half the fuzz band (any footprint of width 0
    // among them) is point-sampled, one beyond 0.8 of it box-filtered, and
    // one between blends the two.
    if (w <= fmin || w < fmax)
        Point(data, sc, tc, point);
    // With the default sizes a width of 0.05 lies between the limits and takes (0.05 - 0.0417) *
    // 40 = 0.33 of the filtered colour.
    if (w <= fmin)
        std::copy_n(point, 3, g->Co);
    else if (w >= fmax)
        std::copy_n(filtered, 3, g->Co);
    else
        RlLtMix(point, filtered, (w - fmin) * RlLtSlot(data, kBlend), g->Co);
    return 0;
}

// The same steps as Point, without filtering. fmod keeps the sign of its operand, so a negative
// coordinate gets one period added: -0.25 with period 1.1 becomes 0.85.
constexpr const char *kGpuText = R"(    float2 st = TexCoords.xy;
    float u = fmod(st.x, Param0.x);
    if (st.x < 0.0) u += Param0.x;
    u *= Param0.z;
    float v = fmod(st.y, Param0.y);
    if (st.y < 0.0) v += Param0.y;
    v *= Param0.w;
    if (v < 0.5) {
        v = 2.0 * v;
    } else {
        v = (v - 0.5) * 2.0;
        u = u > 0.5 ? u - 0.5 : u + 0.5;
    }
    float mask = smoothstep(Param1.x, Param1.y, u) * (1.0 - smoothstep(Param1.z, Param1.w, u)) *
                 smoothstep(Param2.x, Param2.y, v) * (1.0 - smoothstep(Param2.z, Param2.w, v));
    Co = lerp(MortarColour, BrickColour, mask);
)";

} // namespace

// Has external linkage, unlike the helpers above, so a shader defined elsewhere can name it as its
// setFlags too. It touches flag set 7 and nothing else.
LtStatus RlLtFlagsCoST(void *data)
{
    RlStSetFlagSet(data, 7, kRlLtGpuCoST);
    return 0;
}

LtStatus rls_wrapped_brick_colour(void)
{
    // kHalf serves the older mortar size alone; the current sizes have no upper limit, which is
    // why Prepare guards its periods.
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kHalf = RlStBetween(0, 0.5);
    // The first nine entries must keep the order of the argument enumerators. The fuzz has no
    // range here because Prepare clamps it.
    const RlStArgument arguments[kRlBrickArgumentCount] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(25, "brick width", RlLtReal(1.0), &kAtLeast0, nullptr, kRlLtVersion72, kRlLtLength),
        RlLtOwn(26, "brick height", RlLtReal(0.5), &kAtLeast0, nullptr, kRlLtVersion72, kRlLtLength),
        RlLtOwn(27, "mortar size", RlLtReal(0.1), &kAtLeast0, nullptr, kRlLtVersion72, kRlLtLength),
        RlLtOwn(28, "brick colour", RlLtColour(1.0, 0.58, 0.19), &kAtLeast0, &kUnit),
        RlLtOwn(29, "mortar colour", RlLtColour(0.58, 0.58, 0.58), &kAtLeast0, &kUnit),
        RlLtOwn(30, "fuzz", RlLtReal(0.5), nullptr),
        RlLtOwn(3, "texture map max s", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(4, "texture map max t", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(24, "scale", RlLtReal(1.0), &kAtLeast0),
        RlLtOwn(31, "brick width", RlLtReal(1.0), &kUnit),
        RlLtOwn(32, "brick height", RlLtReal(0.5), &kUnit),
        RlLtOwn(33, "mortar size", RlLtReal(0.1), &kHalf),
    };
    // Ties scale, width, height and mortar size to their older forms: {1, 10} joins the widths
    // with ids 25 and 31.
    static const RlStHistory kHistories[] = {{0, 9}, {1, 10}, {2, 11}, {3, 12}};
    // One entry per derived slot in enumerator order: 21 floats, then the two colours and three
    // points that the GPU text reads by name.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"BrickColour", LtTypeColour, kRlLtGpu},
        {"MortarColour", LtTypeColour, kRlLtGpu}, {"Param0", kRlStTypeHPoint, kRlLtGpu},
        {"Param1", kRlStTypeHPoint, kRlLtGpu},    {"Param2", kRlStTypeHPoint, kRlLtGpu},
    };
    static const char *const kGlobals[] = {"s", "t", "Co"};
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "wrapped brick",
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
