// "wrapped grid": cells of a background colour framed by grid lines, the
// line edges blended over a share of the line ("fuzz"). The filtered form
// box-filters the sharp lines over the footprint, as the brick does
// without the course shift.
#include "lishlite.h"

#include "lt_kit.h"

#include <algorithm>

namespace
{

// Positions in the arguments table of rls_wrapped_grid_colour. The rows after kMaxT there are
// reached through the histories and need no name here.
enum : LtNat32
{
    kScale,
    kWidth,
    kHeight,
    kGrid,
    kGridColour,
    kBackColour,
    kFuzz,
    kMaxS,
    kMaxT,
};

// Slot numbers, in the order of the uniforms table. The first twelve must also keep the order of
// the slots array in Prepare, which stores them by loop index.
enum : LtNat32
{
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
    kFmin,
    kFmax,
    kBlend,
    kGs,
    kGt,
    kLeastS,
    kLeastT,
    kGpuBack,
    kGpuGrid,
    kGpuParams0,
    kGpuParams1,
    kGpuParams2,
};

// A period of 0 (or not a number) is one unit, and so is one too small to
// invert (a denormal number held in a document).
double Period(double p)
{
    p = std::fabs(p);
    // The reciprocal is tested as well because Prepare stores and divides by it.
    return p > 0 && std::isfinite(1 / p) ? p : 1.0;
}

// Turns the arguments into shares of one period, so that Point and EvaluateFiltered need no sizes
// of their own. Each must run after it.
LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    const double k = RlStReal(data, kScale), width = RlStReal(data, kWidth), height = RlStReal(data, kHeight),
                 grid = RlStReal(data, kGrid);
    const double W = std::fabs(width * k), H = std::fabs(height * k), G = std::fabs(grid * k);
    double f = RlStReal(data, kFuzz);
    f = f > 0 ? std::min(f, 1.0) : 0;
    // The limited fuzz is written back, so a later read of the argument sees the value in use.
    RlStSetReal(data, kRlStArgument, kFuzz, f);
    const double Ps = Period((width + grid) * k), Pt = Period((height + grid) * k);
    // A line straddles the period's boundary, half on each side, and the fuzz spreads about its
    // edge. With G = 0.2, W = 0.8, f = 0.5 and a period of 1, lo is 0.05 and hi 0.15, so the cell
    // fades in from 0.05 to 0.15 and out from 0.85 to 0.95.
    const double lo = G * (1 - f) / 2, hi = G * (1 + f) / 2;
    const double slots[] = {
        1 / Ps,        1 / Pt,        Ps,      Pt,     lo / Ps, hi / Ps, (lo + W) / Ps, (hi + W) / Ps,
        (lo + H) / Pt, (hi + H) / Pt, lo / Pt, hi / Pt};
    for (LtNat32 i = 0; i < std::size(slots); ++i)
        RlLtSetSlot(data, i, slots[i]);
    // The wider of the two directions' fuzz bands, as a share of a period. The numbers above give
    // 0.1, hence limits of 0.05 and 0.08 for the change from point samples to filtering.
    const double band = std::max(f * G / Ps, f * G / Pt);
    const double fmin = 0.5 * band, fmax = 0.8 * band;
    RlLtSetSlot(data, kFmin, fmin);
    RlLtSetSlot(data, kFmax, fmax);
    // With no fuzz both limits are 0 and no width lies between them, so the 0 stored here is never
    // used as a weight.
    RlLtSetSlot(data, kBlend, fmax - fmin > 0 ? 1 / (fmax - fmin) : 0);
    const double gs = G / Ps, gt = G / Pt;
    RlLtSetSlot(data, kGs, gs);
    RlLtSetSlot(data, kGt, gt);
    // A floor for the footprint's width, in periods, which keeps some softness in the filtered
    // sharp lines: 0.0375 for the same numbers.
    RlLtSetSlot(data, kLeastS, 0.375 * f * gs);
    RlLtSetSlot(data, kLeastT, 0.375 * f * gt);
    double colour[3];
    RlStColour(data, kBackColour, colour);
    RlLtSetColourSlot(data, kGpuBack, colour);
    RlStColour(data, kGridColour, colour);
    RlLtSetColourSlot(data, kGpuGrid, colour);
    RlLtSetPointSlot(data, kGpuParams0, Ps, Pt, 1 / Ps, 1 / Pt);
    RlLtSetPointSlot(data, kGpuParams1, slots[kLeft0], slots[kLeft1], slots[kRight0], slots[kRight1]);
    // Bottom comes before top here, the reverse of the slot order, because the GPU text reads
    // Params2.x and Params2.y as the rising edge.
    RlLtSetPointSlot(data, kGpuParams2, slots[kBottom0], slots[kBottom1], slots[kTop0], slots[kTop1]);
    // The size of one repeat is written back into the texture map arguments, without the scale.
    RlStSetReal(data, kRlStArgument, kMaxS, width + grid);
    RlStSetReal(data, kRlStArgument, kMaxT, height + grid);
    return 0;
}

// The point sample: m is a product of four ramps, 1 inside the cell and 0 on a line in either
// direction. With the edges 0.05, 0.15, 0.85 and 0.95, u = 0.5 leaves the cell to v, while u =
// 0.02 gives the grid colour whatever v is.
void Point(void *data, double s, double t, double *co)
{
    const double u = RlLtWrap(s, RlLtSlot(data, kPs)) * RlLtSlot(data, kInvPs);
    const double v = RlLtWrap(t, RlLtSlot(data, kPt)) * RlLtSlot(data, kInvPt);
    const double m = LiSmoothStep(RlLtSlot(data, kLeft0), RlLtSlot(data, kLeft1), u) *
                     (1 - LiSmoothStep(RlLtSlot(data, kRight0), RlLtSlot(data, kRight1), u)) *
                     LiSmoothStep(RlLtSlot(data, kBottom0), RlLtSlot(data, kBottom1), v) *
                     (1 - LiSmoothStep(RlLtSlot(data, kTop0), RlLtSlot(data, kTop1), v));
    double grid[3], back[3];
    RlStColour(data, kGridColour, grid);
    RlStColour(data, kBackColour, back);
    RlLtMix(grid, back, m, co);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Point(data, g->s, g->t, g->Co);
    return 0;
}

LtStatus EvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double range[4];
    // A status other than 0 means no usable range, so the plain s and t are sampled instead.
    if (LiShadingSTRange(range) != 0) {
        Point(data, g->s, g->t, g->Co);
        return 0;
    }
    const double sc = (range[0] + range[1]) / 2, tc = (range[2] + range[3]) / 2;
    const double Ps = RlLtSlot(data, kPs), Pt = RlLtSlot(data, kPt);
    // Both footprints are measured in periods, which lets one pair of limits serve both
    // directions.
    RlLtFootprint a{range[0] / Ps, range[1] / Ps}, b{range[2] / Pt, range[3] / Pt};
    a.Widen();
    b.Widen();
    if (!a.Usable() || !b.Usable()) {
        Point(data, sc, tc, g->Co);
        return 0;
    }
    // The wider direction decides for both how far to filter.
    const double w = a.Width() > b.Width() ? a.Width() : b.Width();
    const double fmin = RlLtSlot(data, kFmin), fmax = RlLtSlot(data, kFmax);
    double grid[3], back[3], filtered[3] = {0, 0, 0}, point[3] = {0, 0, 0};
    RlStColour(data, kGridColour, grid);
    RlStColour(data, kBackColour, back);
    if (w > fmin) {
        a.AtLeast(RlLtSlot(data, kLeastS));
        b.AtLeast(RlLtSlot(data, kLeastT));
        const double gs = RlLtSlot(data, kGs), gt = RlLtSlot(data, kGt);
        // Moves the line from around the period's boundary to the stretch from 0 to gs, the form
        // that both the wave integral and the RlLtFrac tests below expect.
        a.Shift(gs / 2);
        b.Shift(gt / 2);
        double db = b.Width(), lh;
        if (db > RlLtFootprint::kLine) {
            lh = LiRectWaveIntegration(b.lo, b.hi, gt);
        } else {
            // A footprint this thin would mean dividing by almost nothing. A width of 1 with a
            // coverage of 0 or 1 stands in, so lh / db is still the share covered.
            db = 1;
            lh = RlLtFrac(b.lo) < gt ? 1 : 0;
        }
        const double da = a.Width();
        double lv, DA;
        if (da > RlLtFootprint::kLine) {
            lv = LiRectWaveIntegration(a.lo, a.hi, gs);
            DA = da;
        } else {
            lv = RlLtFrac(a.lo) < gs ? 1 : 0;
            DA = 1;
        }
        // The crossings are counted once.
        // A share, even for sizes stored past the limits.
        const double fl = std::clamp((lv * (db - lh) + lh * DA) / (db * DA), 0.0, 1.0);
        // fl is the share of the footprint on lines. Where each direction covers 0.2, it is 0.2 +
        // 0.2 - 0.04 = 0.36.
        RlLtMix(back, grid, fl, filtered);
    }
    // A footprint within half the fuzz band (any footprint of width 0
    // among them) is point-sampled, one beyond 0.8 of it box-filtered, and
    // one between blends the two.
    if (w <= fmin || w < fmax)
        Point(data, sc, tc, point);
    // The weight runs from 0 at fmin to 1 at fmax, so the result has no jump at either limit: with
    // 0.05 and 0.08, a width of 0.065 mixes the two evenly.
    if (w <= fmin)
        std::copy_n(point, 3, g->Co);
    else if (w >= fmax)
        std::copy_n(filtered, 3, g->Co);
    else
        RlLtMix(point, filtered, (w - fmin) * RlLtSlot(data, kBlend), g->Co);
    return 0;
}

// The same formula as Point, without the filtering, so the two must change together. fmod keeps
// the sign of its first operand, hence the added period for negative coordinates.
constexpr const char *kGpuText = R"(    float u = fmod(TexCoords.x, Params0.x);
    if (TexCoords.x < 0.0) u += Params0.x;
    u *= Params0.z;
    float v = fmod(TexCoords.y, Params0.y);
    if (TexCoords.y < 0.0) v += Params0.y;
    v *= Params0.w;
    float value = smoothstep(Params1.x, Params1.y, u) * (1.0 - smoothstep(Params1.z, Params1.w, u)) *
                  smoothstep(Params2.x, Params2.y, v) * (1.0 - smoothstep(Params2.z, Params2.w, v));
    Co = lerp(GridColour, BackColour, value);
)";

} // namespace

LtStatus rls_wrapped_grid_colour(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlLtVersion71),
        RlLtOwn(24, "width", RlLtReal(0.8), &kAtLeast0, &kUnit, kRlLtVersion72, kRlLtLength),
        RlLtOwn(25, "height", RlLtReal(0.8), &kAtLeast0, &kUnit, kRlLtVersion72, kRlLtLength),
        RlLtDictionary(10004, kRlVersion60),
        RlLtOwn(27, "grid colour", RlLtColour(1, 0, 0), &kAtLeast0, &kUnit),
        RlLtOwn(28, "background colour", RlLtColour(1, 1, 1), &kAtLeast0, &kUnit),
        RlLtOwn(29, "fuzz", RlLtReal(0.0), &kUnit),
        RlLtOwn(3, "texture map max s", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(4, "texture map max t", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(30, "width", RlLtReal(0.8), &kUnit),
        RlLtOwn(31, "height", RlLtReal(0.8), &kUnit),
        RlLtOwn(32, "scale", RlLtReal(1.0), &kAtLeast0, nullptr, kRlVersion60),
        RlLtOwn(33, "scale", RlLtReal(1.0), &kUnit),
        RlLtOwn(34, "grid size", RlLtReal(0.2), &kUnit),
    };
    // Each group links a current argument to the later rows that carry its setting: 0 with the two
    // "scale" rows, 1 and 2 with the second "width" and "height", 3 with "grid size".
    static const RlStHistory kHistories[] = {{0, 11, 12}, {1, 9}, {2, 10}, {3, 13}};
    // Nineteen private floats for kInvPs to kLeastT, then the five values the GPU text reads by
    // name. A slot added to the enum needs its row at the same position here.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate}, {"BackColour", LtTypeColour, kRlLtGpu},
        {"GridColour", LtTypeColour, kRlLtGpu}, {"Params0", kRlStTypeHPoint, kRlLtGpu},
        {"Params1", kRlStTypeHPoint, kRlLtGpu}, {"Params2", kRlStTypeHPoint, kRlLtGpu},
    };
    static const char *const kGlobals[] = {"Co", "s", "t"};
    return RlStConstruct({
        .shaderClass = kRlLtColourClass,
        .name = "wrapped grid",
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
