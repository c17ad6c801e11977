// The pattern cut-outs: "wrapped square" (one rectangle with fuzzy edges
// and an inside and an outside coverage), "wrapped grid" (lines with
// transparent cells, and a transmission) and "wrapped checker" (a board of
// two coverages). Each writes "alpha"; its filtered form box-filters the
// sharp pattern over the sample's footprint.
#include "lishlite.h"

#include "limemman.h"
#include "lt_kit.h"

#include <algorithm>

namespace
{

// Flag word 7 of the cut-outs: the GPU code reads s and t, writes Alpha.
constexpr LtNat32 kGpuAlphaST = 0x640;

LtStatus FlagsAlpha(void *data)
{
    RlStSetFlagSet(data, 7, kGpuAlphaST);
    return 0;
}

// --- wrapped square ----------------------------------------------------

enum : LtNat32
{
    // These index the arguments array in rls_wrapped_square_transparency, so the two lists must
    // keep one order. kSquareScale is 8, the dictionary entry there; the entries after it are the
    // partners named in kHistories.
    kSMin,
    kSMax,
    kTMin,
    kTMax,
    kSFuzz,
    kTFuzz,
    kInside,
    kOutside,
    kSquareScale,
};

enum : LtNat32
{
    // Slots 0 to 8 have no names here: SquarePrepare fills them by loop from its slots array. The
    // numbers must agree with kUniforms, where entry 9 is the pointer, 10 to 15 are floats and 16
    // to 18 are points.
    kRecord = 9,
    kFs = 10,
    kFsEnd = 11,
    kFsBlend = 12,
    kFt = 13,
    kFtEnd = 14,
    kFtBlend = 15,
    kSData = 16,
    kTData = 17,
    kAlphaData = 18,
};

// The edge record: the s edges e0..e3 (lower band start, upper band start,
// lower band end, upper band end), the t edges likewise, the outside and
// inside coverages and their difference.
struct Edges
{
    // For a rectangle from 0 to 1 with fuzz 0.1 and scale 1 the half band is 0.05, and s holds
    // -0.05, 0.95, 0.05, 1.05. The values are not in ascending order: e0 and e2 bound the lower
    // band, e1 and e3 the upper one.
    double s[4], t[4];
    double outside, inside, difference;
};

// The result may be null, when the allocation in SquareFlags failed or after SquareEnd, so callers
// test it before use.
Edges *Record(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kRecord, &v);
    return static_cast<Edges *>(v.value.ptr);
}

// The instance owns the record made here, and SquareEnd gives it back. Each call allocates without
// looking at what the slot holds, so calls must pair with SquareEnd. A failed allocation is stored
// as null and does not change the returned status.
LtStatus SquareFlags(void *data)
{
    auto *e = static_cast<Edges *>(LiAllocate(sizeof(Edges)));
    if (e)
        *e = Edges{};
    LtData v = RlDataPointer(e);
    RlShaderDataSetItem(data, kRlStUniform, kRecord, &v);
    return FlagsAlpha(data);
}

LtStatus SquareEnd(void *data)
{
    if (Edges *e = Record(data))
        LiDeallocate(e);
    // The slot is cleared after the free so that a second call, or a late Record, finds null and
    // not a dangling pointer.
    LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kRecord, &none);
    return 0;
}

// 1 / (1.6 f - f), or 0 when that is not positive.
double BandBlend(double f)
{
    // The blend runs from a footprint of f to one of 1.6 f, so this is the slope that takes the
    // weight from 0 to 1. For f = 0.05 it is 1 / 0.03, about 33.3. With f = 0 the 0 is never
    // applied, since FilteredAlong then returns the box share for any positive width.
    const double d = 1.6 * f - f;
    return d > 0 ? 1 / d : 0;
}

// Turns the arguments into band edges and stores them three ways: as float slots, as points for
// the GPU text, and in the edge record that the evaluators read. A change to the edges has to
// reach all three.
LtStatus SquarePrepare(void *data)
{
    const double S = RlStReal(data, kSquareScale);
    const double smin = RlStReal(data, kSMin), smax = RlStReal(data, kSMax), tmin = RlStReal(data, kTMin),
                 tmax = RlStReal(data, kTMax);
    // The bounds are ordered after scaling and the bands are of positive
    // width, so a negative scale or fuzz held in a document (past the
    // limits) still makes a rectangle whose coverage lies between the two.
    const double los = std::min(S * smin, S * smax), his = std::max(S * smin, S * smax);
    const double lot = std::min(S * tmin, S * tmax), hit = std::max(S * tmin, S * tmax);
    // This is half the width of a band, which lies centred on its edge. Limiting the fuzz to 1
    // keeps the two bands from crossing: at fuzz 1 a rectangle from 0 to 1 gets half bands of 0.5,
    // and both bands meet at 0.5.
    const double fs =
        std::fabs(smax - smin) * std::clamp(RlStReal(data, kSFuzz), 0.0, 1.0) * std::fabs(S) / 2;
    const double ft =
        std::fabs(tmax - tmin) * std::clamp(RlStReal(data, kTFuzz), 0.0, 1.0) * std::fabs(S) / 2;
    const double inside = RlStReal(data, kInside), outside = RlStReal(data, kOutside);
    // The position in this array is the slot number. It must stay at nine values, because the next
    // slot, kRecord, holds the pointer and the loop would write over it.
    const double slots[] = {los - fs, los + fs, his - fs, his + fs,        lot - ft,
                            lot + ft, hit - ft, hit + ft, inside - outside};
    for (LtNat32 i = 0; i < std::size(slots); ++i)
        RlLtSetSlot(data, i, slots[i]);
    RlLtSetSlot(data, kFs, fs);
    RlLtSetSlot(data, kFsEnd, 1.6 * fs);
    RlLtSetSlot(data, kFsBlend, BandBlend(fs));
    RlLtSetSlot(data, kFt, ft);
    RlLtSetSlot(data, kFtEnd, 1.6 * ft);
    RlLtSetSlot(data, kFtBlend, BandBlend(ft));
    // The middle two are swapped here and below, from the ascending order of slots to the e0..e3
    // order. The GPU text relies on it: x and z bound the lower band, y and w the upper.
    RlLtSetPointSlot(data, kSData, slots[0], slots[2], slots[1], slots[3]);
    RlLtSetPointSlot(data, kTData, slots[4], slots[6], slots[5], slots[7]);
    RlLtSetPointSlot(data, kAlphaData, outside, slots[8], 0, 0);
    if (Edges *e = Record(data))
        *e = Edges{{slots[0], slots[2], slots[1], slots[3]},
                   {slots[4], slots[6], slots[5], slots[7]},
                   outside,
                   inside,
                   slots[8]};
    return 0;
}

// The coverage along one direction inside the outer band ends: the upper
// band first, so a rectangle narrower than its fuzz takes its upper band.
double Along(const double *e, double x)
{
    // Callers rule out x beyond e0 and e3 first, by Outside. With the edges -0.05, 0.95, 0.05,
    // 1.05, x = 0 is the middle of the lower band and gives one half, x = 0.5 gives 1 and x = 1
    // gives one half again. Without fuzz e0 equals e2, and only an x exactly on the lower edge
    // gets to the last step.
    if (x > e[1])
        return 1 - LiSmoothStep(e[1], e[3], x);
    if (x > e[2])
        return 1;
    return LiSmoothStep(e[0], e[2], x);
}

bool Outside(const double *e, double x)
{
    return x > e[3] || x < e[0];
}

} // namespace

// The record is passed as an opaque pointer because Edges is local to this file. A null record or
// result pointer gives a nonzero status and writes nothing. Otherwise the smaller of the two
// directions decides, so a corner is as faint as its fainter edge: shares 0.5 and 1 with outside
// 0.2 and inside 1 give 0.2 + 0.5 * 0.8 = 0.6.
LtStatus RlSquareCoverage(double s, double t, const void *record, double *alpha)
{
    const auto *e = static_cast<const Edges *>(record);
    if (!e || !alpha)
        return 0x20000012;
    if (Outside(e->s, s) || Outside(e->t, t)) {
        *alpha = e->outside;
        return 0;
    }
    *alpha = e->outside + std::min(Along(e->s, s), Along(e->t, t)) * e->difference;
    return 0;
}

namespace
{

LtStatus SquareEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    // Without its edge record (its allocation failed) the instance leaves
    // alpha as it was.
    RlSquareCoverage(g->s, g->t, Record(data), &g->alpha);
    return 0;
}

// The share of [x0, x1] inside [lo, hi] (x1 - x0 = d > 0).
double BoxShare(double x0, double x1, double d, double lo, double hi)
{
    // Intervals that miss each other, or only touch, leave here; the steps below count on a real
    // overlap and would otherwise return negative shares.
    if (x1 <= lo || hi <= x0)
        return 0;
    // The box starts below lo, so it may also reach past hi. For the box -1 to 3 over 0 to 1 the
    // share is 1 / 4.
    if (x0 < lo)
        return ((x1 < hi ? x1 : hi) - lo) / d;
    if (x1 < hi)
        return 1;
    // Here only the upper end sticks out: the box 0.9 to 1.1 over 0 to 1 gives 0.1 / 0.2, or one
    // half.
    return (hi - x0) / d;
}

// One direction of the filtered square: the point value moved towards the
// box share as the footprint grows from f to 1.6 f.
double FilteredAlong(const double *e, double x, double x0, double x1, double f, double blend)
{
    // The middles of the two bands are the sharp edges, as the bands were built evenly around
    // them. The box therefore filters the rectangle without its fuzz.
    const double d = x1 - x0, lo = (e[0] + e[2]) / 2, hi = (e[1] + e[3]) / 2;
    // As f is not negative, d > f also means d > 0, which BoxShare needs for its division. A
    // footprint of no width gets the point value.
    const double box = d > f ? BoxShare(x0, x1, d, lo, hi) : 0;
    if (d > f && d >= 1.6 * f)
        return box;
    double c = Outside(e, x) ? 0 : Along(e, x);
    // The weight (d - f) * blend is 0 at d = f and 1 at d = 1.6 f, so there is no jump at either
    // end. With f = 0.05 and d = 0.065 it is 0.015 * 33.3, about one half.
    if (d > f)
        c += (d - f) * blend * (box - c);
    return c;
}

// Filters s and t apart and then takes the smaller, as the point form does. When the record is
// missing or no footprint can be had, it falls back to SquareEvaluate, which ignores its first
// parameter, so the nullptr does no harm.
LtStatus SquareEvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const Edges *e = Record(data);
    double range[4];
    if (!e || LiShadingSTRange(range) != 0)
        return SquareEvaluate(nullptr, g, data);
    const double cs =
        FilteredAlong(e->s, g->s, range[0], range[1], RlLtSlot(data, kFs), RlLtSlot(data, kFsBlend));
    const double ct =
        FilteredAlong(e->t, g->t, range[2], range[3], RlLtSlot(data, kFt), RlLtSlot(data, kFtBlend));
    g->alpha = std::min(cs, ct) * e->difference + e->outside;
    return 0;
}

// The point form again, without the filter. The components x, y, z, w of SData and TData are e0 to
// e3, and AlphaData holds the outside coverage and the difference; a change to Along or Outside
// needs the same change here.
constexpr const char *kSquareGpu = R"(    float s = TexCoords.x;
    float t = TexCoords.y;
    if (s > SData.w || s < SData.x || t > TData.w || t < TData.x) {
        Alpha = AlphaData.x;
    } else {
        float cs = s > SData.y ? 1.0 - smoothstep(SData.y, SData.w, s)
                               : (s > SData.z ? 1.0 : smoothstep(SData.x, SData.z, s));
        float ct = t > TData.y ? 1.0 - smoothstep(TData.y, TData.w, t)
                               : (t > TData.z ? 1.0 : smoothstep(TData.x, TData.z, t));
        Alpha = AlphaData.x + min(cs, ct) * AlphaData.y;
    }
)";

// --- wrapped grid ------------------------------------------------------

enum : LtNat32
{
    // These follow the order of the arguments array in rls_wrapped_grid_transparency. GridPrepare
    // itself writes kGridFuzz, kGridMaxS and kGridMaxT.
    kGridScale,
    kGridWidth,
    kGridHeight,
    kGridSize,
    kTransparency,
    kGridFuzz,
    kGridMaxS,
    kGridMaxT,
};

enum : LtNat32
{
    // GridPrepare writes its slots array by position, so the names up to kLeastT must keep the
    // order of that array, and kParams0 must come directly after them. Apart from kPs and kPt the
    // lengths are fractions of a period.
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
    kParams0,
    kParams1,
    kParams2,
};

// A period that is not positive, or too small to invert, is one unit.
double Period(double p)
{
    // The finite test catches tiny positive values whose reciprocal overflows. A NaN fails the
    // first comparison and becomes one unit too.
    return p > 0 && std::isfinite(1 / p) ? p : 1.0;
}

LtStatus GridPrepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    const double S = RlStReal(data, kGridScale), W = RlStReal(data, kGridWidth),
                 H = RlStReal(data, kGridHeight), G = RlStReal(data, kGridSize);
    double F = RlStReal(data, kGridFuzz);
    // The limited fuzz is also written back to the argument, so later readers of it see a value
    // from 0 to 1. A NaN becomes 0 here.
    F = F > 0 ? std::min(F, 1.0) : 0;
    RlStSetReal(data, kRlStArgument, kGridFuzz, F);
    const double Ps = Period(std::fabs((W + G) * S)), Pt = Period(std::fabs((H + G) * S));
    const double gs = std::fabs(G * S), ws = std::fabs(W * S), hs = std::fabs(H * S);
    // A line is centred on phase 0 and fades between lo and hi, half its width give or take the
    // fuzz. With W = 0.8, G = 0.2, F = 0.5 and S = 1 the period is 1, lo is 0.05 and hi 0.15, so
    // the cell opens from 0.05 to 0.15 and closes from 0.85 to 0.95. Here m is 0.1, and the filter
    // blends in for footprints from 0.05 to 0.08.
    const double lo = gs * (1 - F) / 2, hi = gs * (1 + F) / 2, m = F * std::max(gs / Ps, gs / Pt);
    const double slots[] = {1 / Ps,
                            1 / Pt,
                            Ps,
                            Pt,
                            lo / Ps,
                            hi / Ps,
                            (lo + ws) / Ps,
                            (hi + ws) / Ps,
                            (lo + hs) / Pt,
                            (hi + hs) / Pt,
                            lo / Pt,
                            hi / Pt,
                            m / 2,
                            0.8 * m,
                            0.8 * m - m / 2 > 0 ? 1 / (0.8 * m - m / 2) : 0,
                            gs / Ps,
                            gs / Pt,
                            0.375 * F * gs / Ps,
                            0.375 * F * gs / Pt};
    for (LtNat32 i = 0; i < std::size(slots); ++i)
        RlLtSetSlot(data, i, slots[i]);
    RlLtSetPointSlot(data, kParams0, Ps, Pt, 1 / Ps, 1 / Pt);
    RlLtSetPointSlot(data, kParams1, slots[kLeft0], slots[kLeft1], slots[kRight0], slots[kRight1]);
    // Bottom comes before top here, unlike in the slots, because the GPU text reads the rising
    // band from x and y and the falling one from z and w.
    RlLtSetPointSlot(data, kParams2, slots[kBottom0], slots[kBottom1], slots[kTop0], slots[kTop1]);
    RlStSetReal(data, kRlStArgument, kGridMaxS, W + G);
    RlStSetReal(data, kRlStArgument, kGridMaxT, H + G);
    return 0;
}

// Wraps the position into one period and scales it to a phase. The four factors multiply to 1
// inside a cell and to 0 on a line, so the result is 1 on the lines and 0 in the cells. A point on
// a line in either direction is enough to make it opaque.
double GridPoint(void *data, double s, double t)
{
    const double a = RlLtWrap(s, RlLtSlot(data, kPs)) * RlLtSlot(data, kInvPs);
    const double b = RlLtWrap(t, RlLtSlot(data, kPt)) * RlLtSlot(data, kInvPt);
    return 1 - LiSmoothStep(RlLtSlot(data, kLeft0), RlLtSlot(data, kLeft1), a) *
                   (1 - LiSmoothStep(RlLtSlot(data, kRight0), RlLtSlot(data, kRight1), a)) *
                   LiSmoothStep(RlLtSlot(data, kBottom0), RlLtSlot(data, kBottom1), b) *
                   (1 - LiSmoothStep(RlLtSlot(data, kTop0), RlLtSlot(data, kTop1), b));
}

// The transmission does not depend on the position, so every way out of the two grid evaluators
// must set it along with alpha.
void Transmission(void *data, RlShaderGlobals *g)
{
    const double to = RlStReal(data, kTransparency);
    g->To[0] = g->To[1] = g->To[2] = to;
}

LtStatus GridEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    g->alpha = GridPoint(data, g->s, g->t);
    Transmission(data, g);
    return 0;
}

LtStatus GridEvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double range[4];
    if (LiShadingSTRange(range) != 0)
        return GridEvaluate(nullptr, g, data);
    const double Ps = RlLtSlot(data, kPs), Pt = RlLtSlot(data, kPt);
    const double sc = (range[0] + range[1]) / 2, tc = (range[2] + range[3]) / 2;
    // From here on footprints are counted in periods, the unit of the fade limits and line widths
    // in the slots. GridPoint still takes the unscaled centre.
    RlLtFootprint a{range[0] / Ps, range[1] / Ps}, b{range[2] / Pt, range[3] / Pt};
    a.Widen();
    b.Widen();
    if (!a.Usable() || !b.Usable()) {
        g->alpha = GridPoint(data, sc, tc);
        Transmission(data, g);
        return 0;
    }
    // The wider direction alone picks between point, blend and box. It is taken before AtLeast can
    // alter the widths, so the choice follows the real footprint.
    const double w = std::max(a.Width(), b.Width());
    const double fmin = RlLtSlot(data, kFmin), fmax = RlLtSlot(data, kFmax);
    double box = 0;
    if (w > fmin) {
        a.AtLeast(RlLtSlot(data, kLeastS));
        b.AtLeast(RlLtSlot(data, kLeastT));
        const double gs = RlLtSlot(data, kGs), gt = RlLtSlot(data, kGt);
        // Moving by half a line width puts the line, centred on phase 0, at the start of the
        // period: a line from -0.1 to 0.1 then covers 0 to 0.2.
        const double is = LiRectWaveIntegration(a.lo + gs / 2, a.hi + gs / 2, gs);
        const double it = LiRectWaveIntegration(b.lo + gt / 2, b.hi + gt / 2, gt);
        const double da = a.Width(), db = b.Width();
        // A footprint of no width in a direction is a line through its
        // start: its share there is whether the start lies on a line.
        const double sa = da > RlLtFootprint::kLine ? is / da : (RlLtFrac(a.lo + gs / 2) < gs ? 1 : 0);
        const double sb = db > RlLtFootprint::kLine ? it / db : (RlLtFrac(b.lo + gt / 2) < gt ? 1 : 0);
        // A share, even for sizes stored past the limits.
        box = std::clamp(sa * (1 - sb) + sb, 0.0, 1.0);
    }
    // Without fuzz fmin and fmax are both 0, so any positive width takes the box and the blend,
    // whose slope is then 0, is not reached.
    if (w <= fmin) {
        g->alpha = GridPoint(data, sc, tc);
    } else if (w > fmax) {
        g->alpha = box;
    } else {
        const double point = GridPoint(data, sc, tc);
        g->alpha = point + (w - fmin) * RlLtSlot(data, kBlend) * (box - point);
    }
    Transmission(data, g);
    return 0;
}

// The point form of the grid. fmod keeps the sign of its argument, so one period is added for
// negative coordinates: -0.25 with period 1 becomes 0.75. An exact negative multiple ends at phase
// 1, which lies on a line just as phase 0 does.
constexpr const char *kGridGpu = R"(    float a = fmod(TexCoords.x, Params0.x);
    if (TexCoords.x < 0.0) a += Params0.x;
    a *= Params0.z;
    float b = fmod(TexCoords.y, Params0.y);
    if (TexCoords.y < 0.0) b += Params0.y;
    b *= Params0.w;
    float sint = smoothstep(Params1.x, Params1.y, a) * (1.0 - smoothstep(Params1.z, Params1.w, a));
    float tint = smoothstep(Params2.x, Params2.y, b) * (1.0 - smoothstep(Params2.z, Params2.w, b));
    Alpha = 1.0 - sint * tint;
)";

// --- wrapped checker ---------------------------------------------------

enum : LtNat32
{
    kCheckerScale,
    kOdd,
    kEven,
    kCheckerFuzz,
};

enum : LtNat32
{
    // The order has to match kUniforms of the checker: seven floats, then the point Params.
    kK,
    kDifference,
    kW,
    kCheckerFmin,
    kCheckerFmax,
    kCheckerBlend,
    kLeast,
    kParams,
};

LtStatus CheckerPrepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    const double scale = RlStReal(data, kCheckerScale), odd = RlStReal(data, kOdd),
                 even = RlStReal(data, kEven), fuzz = RlStReal(data, kCheckerFuzz);
    // The pattern is evaluated at s * k and t * k, so k is the inverse of the scale. Near zero it
    // is held at 1e6, which avoids dividing by 0.
    const double k = std::fabs(scale) < 1e-6 ? 1e6 : 1 / scale;
    // Half the fuzz, so at most 0.5. For fuzz 0.2 it is 0.1, and the filter blends in for
    // footprints from 0.05 to 0.08, at a slope of about 33.3.
    const double w = (fuzz > 0 ? std::min(fuzz, 1.0) : 0) / 2;
    RlLtSetSlot(data, kK, k);
    RlLtSetSlot(data, kDifference, even - odd);
    RlLtSetSlot(data, kW, w);
    RlLtSetSlot(data, kCheckerFmin, w / 2);
    RlLtSetSlot(data, kCheckerFmax, 0.8 * w);
    RlLtSetSlot(data, kCheckerBlend, 0.8 * w - w / 2 > 0 ? 1 / (0.8 * w - w / 2) : 0);
    RlLtSetSlot(data, kLeast, 0.375 * fuzz);
    RlLtSetPointSlot(data, kParams, k, w, odd, even - odd);
    return 0;
}

// The share from RlCheckerSmooth weighs the even coverage, while the one from RlCheckerArea in the
// filtered form weighs the odd. Swapping odd and even in just one of them would invert the board
// between near and far.
double CheckerPoint(void *data, double s, double t)
{
    const double odd = RlStReal(data, kOdd);
    return odd +
           RlCheckerSmooth(s, t, RlLtSlot(data, kK), RlLtSlot(data, kW)) * (RlStReal(data, kEven) - odd);
}

LtStatus CheckerEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    g->alpha = CheckerPoint(data, g->s, g->t);
    return 0;
}

// Chooses between point value and box average by footprint size, as the grid does, and then mixes
// in a separate average for long, thin footprints. That last term uses the second set of extents,
// x, brought to the same unit as the others by k.
LtStatus CheckerEvaluateFiltered(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double range[4], x[4];
    if (LiShadingSTRangeExtended(range, x) != 0)
        return CheckerEvaluate(nullptr, g, data);
    const double k = RlLtSlot(data, kK), odd = RlStReal(data, kOdd), even = RlStReal(data, kEven);
    const double sc = (range[0] + range[1]) / 2, tc = (range[2] + range[3]) / 2;
    RlLtFootprint a{range[0] * k, range[1] * k}, b{range[2] * k, range[3] * k};
    for (double &v : x)
        v *= k;
    if (!a.Usable() || !b.Usable()) {
        g->alpha = CheckerPoint(data, sc, tc);
        return 0;
    }
    const double e1 = x[1] - x[0], e2 = x[3] - x[2];
    const double L = std::max(e1, e2), Sh = std::min(e1, e2);
    // The position is taken from the pair with the shorter extent, across the long direction. The
    // 1 added in the second case shifts the phase by half a period.
    const double c = e1 > e2 ? (x[2] + x[3]) / 2 : (x[0] + x[1] + 1) / 2;
    // The weight grows with the long extent and fades with the short one: L = 1 with Sh = 0.2
    // gives 1, while L up to 0.05 or Sh from 1 upwards gives 0.
    const double wd = LiSmoothStep(0.05, 1, L) * (1 - LiSmoothStep(0.2, 1, Sh));
    double diagonal = 0;
    if (wd > 0) {
        const double f = RlLtFrac(c);
        // A triangle wave over one period: f = 0 gives the even coverage, 0.5 the odd one, and
        // 0.25 or 0.75 their mean.
        diagonal = even + 2 * std::min(f, 1 - f) * (odd - even);
    }
    const double C = std::max(a.Width(), b.Width());
    const double fmin = RlLtSlot(data, kCheckerFmin), fmax = RlLtSlot(data, kCheckerFmax);
    double box = 0;
    if (C > fmin) {
        if (C > 0.3) {
            // Large footprints are widened further, by a factor that starts at 1 for C = 0.3, so
            // without a jump, and reaches 2 at C = 1. C itself keeps the size from before, and the
            // choice below depends on that.
            const double grow = 1 + LiSmoothStep(0.3, 1, C);
            a.Resize(a.Width() * grow);
            b.Resize(b.Width() * grow);
        } else {
            a.AtLeast(RlLtSlot(data, kLeast));
            b.AtLeast(RlLtSlot(data, kLeast));
        }
        box = even + RlCheckerArea(a.lo, a.hi, b.lo, b.hi) * (odd - even);
    }
    double alpha;
    if (C <= fmin) {
        alpha = CheckerPoint(data, sc, tc);
    } else if (C > fmax) {
        alpha = box;
    } else {
        const double point = CheckerPoint(data, sc, tc), D = (C - fmin) * RlLtSlot(data, kCheckerBlend);
        alpha = (1 - D) * point + D * box;
    }
    // This comes last so that it acts on whichever of the three values was chosen; at wd = 1 it
    // replaces that value altogether.
    if (wd > 0)
        alpha += wd * (diagonal - alpha);
    g->alpha = alpha;
    return 0;
}

// The point form of the checker. u and v are folded to the distance from the nearest square edge,
// from 0 to 0.5: 0.7 becomes 1.4, then 0.4. At distance 0 smoothstep(-w, w, 0) is one half, so the
// two sides of an edge meet there although invert flips one of them. A mix of 0 gives the odd
// coverage and 1 the even.
constexpr const char *kCheckerGpu = R"(    float u = frac(TexCoords.x * Params.x);
    float v = frac(TexCoords.y * Params.x);
    bool invert = (u > 0.5 && v > 0.5) || (u < 0.5 && v < 0.5);
    u = 2.0 * u;
    if (u > 1.0) u -= 1.0;
    if (u > 0.5) u = 1.0 - u;
    v = 2.0 * v;
    if (v > 1.0) v -= 1.0;
    if (v > 0.5) v = 1.0 - v;
    float w = Params.y;
    float mix;
    if (u > w && v > w) mix = 1.0;
    else if (u > w) mix = smoothstep(-w, w, v);
    else if (v > w) mix = smoothstep(-w, w, u);
    else mix = (1.0 - 2.0 * smoothstep(-w, w, u)) * (0.5 - smoothstep(-w, w, v)) + 0.5;
    if (invert) mix = 1.0 - mix;
    Alpha = Params.z + mix * Params.w;
)";

// These slots share one name, so the code reaches them by position only; adding or removing an
// entry in a kUniforms table shifts every later slot number.
const RlStUniform kFloat{"Unnamed", LtTypeFloat, kRlLtPrivate};

} // namespace

LtStatus rls_wrapped_square_transparency(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        RlLtOwn(23, "s min", RlLtReal(0.0), nullptr, &kUnit, kRlVersion60),
        RlLtOwn(24, "s max", RlLtReal(1.0), nullptr, &kUnit, kRlVersion60),
        RlLtOwn(25, "t min", RlLtReal(0.0), nullptr, &kUnit, kRlVersion60),
        RlLtOwn(26, "t max", RlLtReal(1.0), nullptr, &kUnit, kRlVersion60),
        RlLtOwn(27, "s fuzz", RlLtReal(0.1), &kUnit),
        RlLtOwn(28, "t fuzz", RlLtReal(0.1), &kUnit),
        RlLtOwn(29, "inside coverage", RlLtReal(1.0), &kUnit),
        RlLtOwn(30, "outside coverage", RlLtReal(0.0), &kUnit),
        RlLtDictionary(10001, kRlLtVersion71),
        RlLtOwn(35, "t max", RlLtReal(1.0), &kUnit),
        RlLtOwn(32, "s min", RlLtReal(0.0), &kUnit),
        RlLtOwn(33, "s max", RlLtReal(1.0), &kUnit),
        RlLtOwn(34, "t min", RlLtReal(0.0), &kUnit),
    };
    // Each pair joins two arguments of the same name by index, such as 0 and 10 for "s min". The 9
    // in the last pair is right, as the second "t max" stands ahead of the other three.
    static const RlStHistory kHistories[] = {{0, 10}, {1, 11}, {2, 12}, {3, 9}};
    static const RlStUniform kUniforms[] = {
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        {"Unnamed", LtTypeGenericPtr, kRlLtPrivate},
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        {"SData", kRlStTypeHPoint, kRlLtGpu},
        {"TData", kRlStTypeHPoint, kRlLtGpu},
        {"AlphaData", kRlStTypeHPoint, kRlLtGpu},
    };
    static const char *const kGlobals[] = {"s", "t", "alpha"};
    // setFlags and release belong together here: the first allocates the edge record and the
    // second frees it. The grid and the checker allocate nothing of their own and so release with
    // RlStNothing.
    return RlStConstruct({
        .shaderClass = kRlLtTransparencyClass,
        .name = "wrapped square",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 1, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = SquareEvaluate,
        .evaluateFull = SquareEvaluateFiltered,
        .prepare = SquarePrepare,
        .setFlags = SquareFlags,
        .release = SquareEnd,
        .gpuText = kSquareGpu,
    });
}

LtStatus rls_wrapped_grid_transparency(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlLtVersion71),
        RlLtOwn(25, "width", RlLtReal(0.8), &kAtLeast0, &kUnit, kRlVersion56, kRlLtLength),
        RlLtOwn(26, "height", RlLtReal(0.8), &kAtLeast0, &kUnit, kRlVersion56, kRlLtLength),
        RlLtDictionary(10004, kRlVersion60),
        RlLtOwn(28, "transparency", RlLtReal(0.0), &kUnit),
        RlLtOwn(29, "fuzz", RlLtReal(0.5), &kUnit),
        RlLtOwn(3, "texture map max s", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(4, "texture map max t", RlLtReal(0.0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(24, "scale", RlLtReal(1.0), &kAtLeast0),
        RlLtOwn(30, "grid size", RlLtReal(0.2), &kUnit),
    };
    // Pairs the two dictionary entries, 0 and 3, with "scale" and "grid size" at the end of the
    // list.
    static const RlStHistory kHistories[] = {{0, 8}, {3, 9}};
    static const RlStUniform kUniforms[] = {
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        kFloat,
        {"Params0", kRlStTypeHPoint, kRlLtGpu},
        {"Params1", kRlStTypeHPoint, kRlLtGpu},
        {"Params2", kRlStTypeHPoint, kRlLtGpu},
    };
    // "To" is listed here and not for the other two patterns, as only the grid writes a
    // transmission.
    static const char *const kGlobals[] = {"To", "s", "t", "alpha"};
    return RlStConstruct({
        .shaderClass = kRlLtTransparencyClass,
        .name = "wrapped grid",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 3, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = GridEvaluate,
        .evaluateFull = GridEvaluateFiltered,
        .prepare = GridPrepare,
        .setFlags = FlagsAlpha,
        .release = RlStNothing,
        .gpuText = kGridGpu,
    });
}

LtStatus rls_wrapped_checker_transparenc(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
    // The order must match the enum that starts with kCheckerScale. The last entry, "size", has no
    // name there and appears only as the partner of entry 0 in kHistories.
    const RlStArgument arguments[] = {
        RlLtDictionary(10001, kRlVersion60),
        RlLtOwn(24, "odd coverage", RlLtReal(1.0), &kUnit),
        RlLtOwn(25, "even coverage", RlLtReal(0.0), &kUnit),
        RlLtOwn(26, "fuzz", RlLtReal(0.0), &kUnit),
        RlLtOwn(27, "size", RlLtReal(1.0), &kAtLeast0),
    };
    static const RlStHistory kHistories[] = {{0, 4}};
    static const RlStUniform kUniforms[] = {
        kFloat, kFloat, kFloat, kFloat, kFloat, kFloat, kFloat, {"Params", kRlStTypeHPoint, kRlLtGpu},
    };
    static const char *const kGlobals[] = {"s", "t", "alpha"};
    return RlStConstruct({
        .shaderClass = kRlLtTransparencyClass,
        .name = "wrapped checker",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 1, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = CheckerEvaluate,
        .evaluateFull = CheckerEvaluateFiltered,
        .prepare = CheckerPrepare,
        .setFlags = FlagsAlpha,
        .release = RlStNothing,
        .gpuText = kCheckerGpu,
    });
}
