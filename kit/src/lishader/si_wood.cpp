// The two wood kinds of pattern. Solid wood (kind 1) is concentric rings
// about an axis, disturbed by noise and crossed by grain; the colour blends
// the wood and ring colours by a ring profile whose mean over a ring is the
// ring fraction, so that a footprint spanning many rings averages to the
// same blend. The wooden floor (kind 2) lays planks through a tiled 2D
// texture space and cuts each plank out of a virtual log, so that planks
// show different parts of the grain, each with its own brightness.
//
// Sampling reads only what the last reset made (the arguments are copied
// then), so arguments may change while other threads sample the old ones.
// The brightness table comes from a private generator seeded with 5,
// leaving the kit's shared generator alone.
#include "limemman.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_noise.h"
#include "si_pattn.h"
#include "si_txs2d.h"
#include "si_utils.h"

#include <cmath>
#include <cstring>

namespace
{

// The one failure status this code makes itself. Sampling can also hand back a status from the
// texture space transform, so callers should test for nonzero, not for 2.
constexpr LtStatus kRefused = 2;
// Size of the brightness table. Plank numbers are taken modulo this, so plank 1000 has the
// brightness of plank 0.
constexpr int kPlanks = 1000;

struct WoodArgs
{
    double spacing;
    double centre[3];
    double axis[3];
    double wood[3], ring[3];
    double fraction, fuzzIn, fuzzOut, ringNoise, grain, wobble;
    double grainColour[3];
    double grainScale;
    double joint[3];
    // Borrowed: copying or freeing a record leaves the texture space alone, so it must stay alive
    // for as long as a wooden floor using it is reset or sampled.
    LiTextureSpace2D *space;
    double variation;
};

struct WoodDerived
{
    WoodArgs args; // the arguments as the reset left them
    double inverseSpacing;
    double grainPeriod, inverseGrainPeriod;
    // Breakpoints of the ring profile on [0, 1]: it rises from e0 to e1, stays at 1 until l0 and
    // falls to 0 at 1. The defaults (fraction 0.5, fuzz 0.3 and 0.1) give 0.3, 0.6 and 0.9, with
    // area 0.15 + 0.3 + 0.05 = 0.5, the fraction.
    double e0, e1, l0;
    double mean[3];
    double grainAverage;
    // Wooden floor only.
    double brightness[kPlanks];
    double brightnessMean;
    // Planks across one virtual log, planks along it, and their product, the number cut from one
    // layer before PlankPoint moves on to the next.
    uint64_t across, along, product;
};

// One layout serves both kinds; floor tells ResetWood whether to build the plank data too. It must
// stay plain data, since records are cleared and copied bytewise.
struct WoodRecord
{
    LtInt32 floor;
    WoodArgs args;
    // Zero until a reset succeeds; the samplers refuse until then. A later failed reset leaves it
    // set, with the older derived data still in use.
    LtInt32 ready;
    WoodDerived derived;
};

const WoodArgs kDefaults = {0.01,
                            {0, 0, 0},
                            {1, 0, 0},
                            {1.0, 0.96, 0.8},
                            {0.98, 0.85, 0.53},
                            0.5,
                            0.3,
                            0.1,
                            0.2,
                            0,
                            0.3,
                            {0.15, 0.05, 0.05},
                            0.4,
                            {0.05, 0.05, 0},
                            nullptr,
                            0.1};

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Expects x already reduced to its place within one ring, as WoodAt does by subtracting the floor.
double Ring(const WoodDerived &d, double x)
{
    return LiSmoothStep(d.e0, d.e1, x) * (1 - LiSmoothStep(d.l0, 1, x));
}

// The ring value at P (relative to the centre) and its axial distance.
double RingValue(const WoodDerived &d, const double *P, double *axial)
{
    const WoodArgs &w = d.args;
    const double a = Dot(w.axis, P);
    // Distance from the axis by Pythagoras, which holds only because the reset made the axis unit
    // length. Rounding can push the difference just below zero for points on the axis, hence the
    // clamp before the root.
    const double r = std::sqrt(std::fmax(0.0, Dot(P, P) - a * a));
    double n1[3], n2[3];
    // Leaves 10 * spacing * grainScale of the axial part. Multiplied by the inverse grain period
    // in n2, that becomes 10 * a, so along the axis the wobble varies at a rate independent of
    // spacing and grain scale, unless that inverse was clamped.
    const double k2 = (1 - 10 * w.spacing * w.grainScale) * a;
    for (int i = 0; i < 3; ++i) {
        // Half the axial part is removed, so this noise is stretched to twice its length along the
        // axis and the ring distortion changes more slowly there than across it.
        n1[i] = 0.09 * d.inverseSpacing * (P[i] - (a / 2) * w.axis[i]);
        n2[i] = (P[i] - k2 * w.axis[i]) * d.inverseGrainPeriod;
    }
    if (axial)
        *axial = a;
    // The unit is rings: the whole part counts rings out from the axis and the fractional part is
    // the place within one. A change of 1 in any term moves the pattern by a whole ring.
    const double value =
        r * d.inverseSpacing + 33 * w.ringNoise * LiNoise3(n1) + w.wobble * (2 * LiNoise3(n2) - 1);
    // Points too far from the centre for a square overflow to no ring
    // rather than spreading NaN into the colour.
    return std::isfinite(value) ? value : 0;
}

double GrainAmount(const WoodDerived &d, const double *P, double a)
{
    const WoodArgs &w = d.args;
    double g[3];
    // Only 0.15 of the axial part is kept, which draws the noise out into streaks about 6.7 times
    // longer along the axis than across it.
    for (int i = 0; i < 3; ++i)
        g[i] = (P[i] - 0.85 * a * w.axis[i]) * d.inverseGrainPeriod;
    // Noise of 0.5 or less gives no grain at all. With grain 0.3, noise of 0.75 gives 2 * 0.3 *
    // 0.25 = 0.15; the cap keeps strong grain from overshooting the grain colour.
    return std::fmin(1.0, 2 * w.grain * std::fmax(LiNoise3(g) - 0.5, 0.0));
}

// Each component is read before it is written, so out may be the same array as from or to; callers
// here rely on both. The amount is not clamped.
void Blend(const double *from, const double *to, double amount, double *out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = from[i] + amount * (to[i] - from[i]);
}

// Colour at P, P relative to the centre.
void WoodAt(const WoodDerived &d, const double *P, double *colour)
{
    double a;
    const double w = RingValue(d, P, &a);
    Blend(d.args.wood, d.args.ring, Ring(d, w - std::floor(w)), colour);
    if (d.args.grain > 0)
        Blend(colour, d.args.grainColour, GrainAmount(d, P, a), colour);
}

double Fraction(double x)
{
    return x - std::floor(x);
}

// The profile integrated over [x0, x1] within one ring, piecewise.
double ProfileIntegral(const WoodDerived &d, double x0, double x1)
{
    // Length of the part of [a, b] inside [x0, x1], with its midpoint in mid. The midpoint means
    // nothing when the result is 0, so the callers test the length first; that also skips ramps of
    // zero width.
    auto overlap = [x0, x1](double a, double b, double *mid) {
        const double lo = std::fmax(a, x0), hi = std::fmin(b, x1);
        *mid = (lo + hi) / 2;
        return hi > lo ? hi - lo : 0.0;
    };
    double mid, I = 0;
    // A ramp is estimated as length times its value at the midpoint. That is exact for a whole
    // ramp, whose halves mirror each other, and approximate for part of one.
    if (double w = overlap(d.e0, d.e1, &mid); w > 0)
        I += w * LiSmoothStep(d.e0, d.e1, mid);
    if (double w = overlap(d.e1, d.l0, &mid); w > 0)
        I += w;
    if (double w = overlap(d.l0, 1, &mid); w > 0)
        I += w * (1 - LiSmoothStep(d.l0, 1, mid));
    return I;
}

// The ring factor averaged over ring values [lo, hi].
double RingAverage(const WoodDerived &d, double lo, double hi)
{
    const double F = d.args.fraction;
    double m = hi - lo;
    // Wide ranges are widened further to soften the result. A range of 0.25 gains 0.04 at each end
    // and becomes 0.33; m must be recomputed because the tests and the division below use the new
    // width.
    if (m > 0.15) {
        const double widen = (m - 0.15) * 0.4;
        lo -= widen;
        hi += widen;
        m = hi - lo;
    }
    double xl = Fraction(lo), xh = Fraction(hi);
    const bool swapped = xl > xh;
    // The range, less its whole rings, crosses a ring boundary. The ends are exchanged so that the
    // integral covers the gap between them, and the wanted part is the whole ring F less that gap.
    // For [0.95, 1.05] the gap is [0.05, 0.95].
    if (swapped) {
        const double k = xl;
        xl = xh;
        xh = k;
    }
    // Takes a near-zero width as a point, which also keeps the division by m at the end away from
    // zero.
    if (m < 0.001)
        return Ring(d, xl);
    // Far enough out, the average is taken as the ring fraction itself. As m is the widened width,
    // this starts at an original range of about 1.73 rings.
    if (m >= 3)
        return F;
    double I = std::fmin(ProfileIntegral(d, xl, xh), F);
    if (swapped)
        I = F - I;
    // Adds one full ring's area F for each whole ring in the range. A width of 1.5 counts one ring
    // plus the half-ring part in I.
    return (I + F * std::floor(m)) / m;
}

// Grain is evaluated at a single point and faded towards its average as the footprint grows,
// rather than averaged over all the sample points.
void AreaGrain(const WoodDerived &d, const double *first, double extent, double *colour)
{
    if (!(d.args.grain > 0))
        return;
    double a;
    RingValue(d, first, &a);
    double amount = GrainAmount(d, first, a);
    // Footprints up to 7 grain periods keep the point value; at 14 periods k is 0.5, an equal mix
    // of point value and average. A zero extent makes k infinite, which also keeps the point
    // value.
    const double k = 7 / (extent * d.inverseGrainPeriod);
    if (k < 1)
        amount = (1 - k) * d.grainAverage + k * amount;
    Blend(colour, d.args.grainColour, amount, colour);
}

// ---- record operations ----

void *CreateWith(LtInt32 floor)
{
    auto *r = static_cast<WoodRecord *>(LiAllocate(sizeof(WoodRecord)));
    if (!r)
        return nullptr;
    // Clears ready along with the rest, so a new record cannot be sampled before its first reset.
    std::memset(r, 0, sizeof *r);
    r->floor = floor;
    r->args = kDefaults;
    return r;
}

void *CreateWood()
{
    return CreateWith(0);
}

void *CreateFloor()
{
    return CreateWith(1);
}

LtStatus FreeRecord(void *record)
{
    LiDeallocate(record);
    return 0;
}

void *CopyRecord(const void *record)
{
    // A flat copy: the derived data and the ready flag come along, so a copy of a reset record can
    // be sampled at once. Both records then point at the same texture space.
    auto *r = static_cast<WoodRecord *>(LiAllocate(sizeof(WoodRecord)));
    if (r)
        std::memcpy(r, record, sizeof *r);
    return r;
}

bool Real(const LtData *v, double *out)
{
    if (v->type != LtTypeFloat || !std::isfinite(v->value.d))
        return false;
    *out = v->value.d;
    return true;
}

// All three components are checked before any is stored, so a refused value never leaves out half
// written.
bool Triple(const LtData *v, LtNat32 type, double *out)
{
    if (v->type != type)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v->value.v[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        out[i] = v->value.v[i];
    return true;
}

// Changes only the arguments; samplers see nothing of it until the next successful reset. Limits
// that involve several arguments, or a fraction above 1, are left to WoodReset.
LtStatus SetArg(void *record, LtNat32 argument, const LtData *value)
{
    WoodArgs &w = static_cast<WoodRecord *>(record)->args;
    double d;
    double t[3];
    switch (argument) {
    case 2:
        if (!Real(value, &d))
            return kRefused;
        // Unlike the other refusals, this one does change the record: spacing becomes 1e-6
        // although the call reports failure. A value of exactly 1e-6 is refused too.
        if (d <= 1e-6) {
            w.spacing = 1e-6;
            return kRefused;
        }
        w.spacing = d;
        return 0;
    case 3:
        return Triple(value, LtTypePoint, w.centre) ? 0 : kRefused;
    case 4:
        // Read into a temporary, so a vector too short to give a direction leaves the old axis in
        // place. The axis is stored at its given length and normalised by the reset.
        if (!Triple(value, LtTypeVector, t) || std::sqrt(Dot(t, t)) < 0.001)
            return kRefused;
        std::memcpy(w.axis, t, sizeof t);
        return 0;
    case 5:
        return Triple(value, LtTypeColour, w.wood) ? 0 : kRefused;
    case 6:
        return Triple(value, LtTypeColour, w.ring) ? 0 : kRefused;
    case 13:
        return Triple(value, LtTypeColour, w.grainColour) ? 0 : kRefused;
    case 15:
        return Triple(value, LtTypeColour, w.joint) ? 0 : kRefused;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
        // Indexed by argument - 7, so the order must follow the argument numbers and match the
        // reals array in GetArg.
        double *fields[] = {&w.fraction, &w.fuzzIn, &w.fuzzOut, &w.ringNoise, &w.grain, &w.wobble};
        if (!Real(value, &d) || d < 0)
            return kRefused;
        *fields[argument - 7] = d;
        return 0;
    }
    case 14:
        if (!Real(value, &d) || d < 1e-6)
            return kRefused;
        w.grainScale = d;
        return 0;
    case 16:
        if (value->type != LtTypeGenericPtr)
            return kRefused;
        // A null pointer is accepted here; ResetFloor is what refuses a floor without a texture
        // space, while solid wood never needs one.
        w.space = static_cast<LiTextureSpace2D *>(value->value.ptr);
        return 0;
    case 17:
        if (!Real(value, &d) || d < 0 || d > 1)
            return kRefused;
        w.variation = d;
        return 0;
    default:
        return kRefused;
    }
}

// Returns the arguments as they stand, which after a successful reset means the limited ones, such
// as a unit axis. The texture space, argument 16, cannot be read back.
LtStatus GetArg(const void *record, LtNat32 argument, LtData *value)
{
    const WoodArgs &w = static_cast<const WoodRecord *>(record)->args;
    auto triple = [value](LtNat32 type, const double *v) {
        *value = LtData{};
        value->type = type;
        for (int i = 0; i < 3; ++i)
            value->value.v[i] = v[i];
        return LtStatus{0};
    };
    const double reals[] = {w.fraction, w.fuzzIn, w.fuzzOut, w.ringNoise, w.grain, w.wobble};
    switch (argument) {
    case 2:
        *value = RlDataReal(w.spacing, LtTypeFloat);
        return 0;
    case 3:
        return triple(LtTypePoint, w.centre);
    case 4:
        return triple(LtTypeVector, w.axis);
    case 5:
        return triple(LtTypeColour, w.wood);
    case 6:
        return triple(LtTypeColour, w.ring);
    case 13:
        return triple(LtTypeColour, w.grainColour);
    case 15:
        return triple(LtTypeColour, w.joint);
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        *value = RlDataReal(reals[argument - 7], LtTypeFloat);
        return 0;
    case 14:
        *value = RlDataReal(w.grainScale, LtTypeFloat);
        return 0;
    case 17:
        *value = RlDataReal(w.variation, LtTypeFloat);
        return 0;
    default:
        return kRefused;
    }
}

// The solid-wood reset into d; the record's arguments are rewritten as
// the reset limits them.
LtStatus WoodReset(WoodArgs &w, WoodDerived &d)
{
    const double axisLength = std::sqrt(Dot(w.axis, w.axis));
    // The tests are written as negated comparisons so that a NaN, which fails every comparison, is
    // refused as well.
    if (!(w.spacing > 0) || !(w.fraction >= 0 && w.fraction <= 1) || !(w.fuzzIn >= 0) || !(w.fuzzOut >= 0) ||
        !(w.ringNoise >= 0) || !(w.grain >= 0) || !(w.wobble >= 0) || !(w.grainScale > 0) ||
        !(axisLength >= 0.001))
        return kRefused;
    if (w.ringNoise > 10000)
        w.ringNoise = 10000;
    for (double &a : w.axis)
        a /= axisLength;
    const double F = w.fraction;
    double h = (w.fuzzIn + w.fuzzOut) / 2;
    // Keeps e0 from going below 0, where the profile would spill into the previous ring. Fraction
    // 0.5 with both fuzz values 0.6 gives h + F = 1.1, so each becomes 0.25 and the breakpoints
    // are 0.25, 0.5 and 0.75.
    if (h + F > 1) {
        w.fuzzIn = w.fuzzOut = (1 - F) / 2;
        h = w.fuzzIn;
    }
    // With h above F the rise would end after the fall begins. Scaling brings h to F / 2 and keeps
    // the ratio of the two: fraction 0.1 with fuzz 0.3 and 0.1 gives 0.075 and 0.025. F of 0
    // removes the fuzz entirely.
    if (h > F) {
        w.fuzzIn *= F * 0.5 / h;
        w.fuzzOut *= F * 0.5 / h;
    }
    // Must come after the limiting above, since the samplers read their arguments from this copy.
    d.args = w;
    // Both inverses are capped: spacings below 0.0001 behave as 0.0001 here, and grain periods
    // below 1e-6 as 1e-6.
    d.inverseSpacing = std::fabs(w.spacing) < 0.0001 ? 10000 : 1 / w.spacing;
    d.grainPeriod = w.spacing * w.grainScale;
    d.inverseGrainPeriod = std::fabs(d.grainPeriod) < 1e-6 ? 1e6 : 1 / d.grainPeriod;
    d.e0 = 1 - (w.fuzzIn + w.fuzzOut) / 2 - F;
    d.e1 = d.e0 + w.fuzzIn;
    d.l0 = 1 - w.fuzzOut;
    Blend(w.wood, w.ring, F, d.mean);
    // Three pieces that meet: 0.2 at grain 1 and 0.4 at grain 5, constant beyond that. The default
    // grain of 0.3 gives 0.06.
    d.grainAverage = w.grain < 1 ? 0.2 * w.grain : w.grain < 5 ? 0.05 * w.grain + 0.15 : 0.4;
    return 0;
}

LtStatus ResetWood(void *record)
{
    auto *r = static_cast<WoodRecord *>(record);
    // Works on copies of the arguments and the derived data, and writes both back only on success,
    // so a refused reset leaves the record as it was. The write-back is in place, so no thread may
    // sample the record meanwhile.
    WoodArgs w = r->args;
    auto *d = static_cast<WoodDerived *>(LiAllocate(sizeof(WoodDerived)));
    if (!d)
        return kRefused;
    std::memcpy(d, &r->derived, sizeof *d);
    LtStatus status = WoodReset(w, *d);
    if (status == 0 && r->floor) {
        // Planks: the brightness table and the counts that place each
        // plank in a virtual log 20 units long and 0.9 units wide.
        const LiTextureSpace2DTiles *tiles = RlTextureSpace2DTiles(w.space);
        const double h = tiles ? std::floor(tiles->H * 1e5 + 0.5) : 0,
                     l = tiles ? std::floor(tiles->W * 1e5 + 0.5) : 0;
        // Planks narrower or shorter than 10^-5 would divide by zero.
        RlRandomGenerator *generator = LiRandomGeneratorCreate();
        if (!tiles || !(h >= 1 && h < 4e9) || !(l >= 1 && l < 4e9) || !(w.variation >= 0) || !generator)
            status = kRefused;
        else {
            // Whole planks that fit the log, in units of 10^-5. A plank 0.07 wide and 0.6 long
            // gives 90000 / 7000 = 12 across and 2000000 / 60000 = 33 along. The minimum of 1
            // covers planks larger than the log and keeps the later divisions from dividing by
            // zero.
            d->across = std::max<uint64_t>(1, 90000 / static_cast<uint64_t>(h));
            d->along = std::max<uint64_t>(1, 2000000 / static_cast<uint64_t>(l));
            d->product = d->across * d->along;
            LiRandomGeneratorInitialise(5, generator);
            // With a draw from 0 to 1 and variation 0.1, entries lie between 0.92 and 1, and the
            // mean set below is 0.96. The mean is the expected value, not one summed from the
            // table.
            for (double &b : d->brightness)
                b = 1 - LiRandomGeneratorDouble(generator) * w.variation * 0.8;
            d->brightnessMean = 1 - 0.4 * w.variation;
        }
        if (generator)
            LiRandomGeneratorDestroy(generator);
    }
    if (status == 0) {
        r->args = w;
        std::memcpy(&r->derived, d, sizeof *d);
        r->ready = 1;
    }
    LiDeallocate(d);
    return status;
}

LtStatus ResetFloor(void *record)
{
    auto *r = static_cast<WoodRecord *>(record);
    if (!r->args.space)
        return kRefused;
    // The floor fixes the log's centre at the origin and its axis along x, because PlankPoint lays
    // planks lengthwise in x. These replace the caller's values in the record for good if the
    // reset succeeds and are undone if it fails.
    const WoodArgs saved = r->args;
    for (int i = 0; i < 3; ++i) {
        r->args.centre[i] = 0;
        r->args.axis[i] = i == 0;
    }
    const LtStatus status = ResetWood(record);
    if (status)
        r->args = saved;
    return status;
}

LtStatus PointWood(const void *record, double *colour)
{
    const auto *r = static_cast<const WoodRecord *>(record);
    RlShaderGlobals *globals = LiShaderGetGlobals();
    if (!r->ready || !globals || !globals->P)
        return kRefused;
    const WoodDerived &d = r->derived;
    double P[3];
    // Uses the centre from the last reset, not the record's current argument, to agree with the
    // other derived data.
    for (int i = 0; i < 3; ++i)
        P[i] = globals->P[i] - d.args.centre[i];
    WoodAt(d, P, colour);
    return 0;
}

LtStatus AreaWood(const void *record, double *colour)
{
    const auto *r = static_cast<const WoodRecord *>(record);
    if (!r->ready)
        return kRefused;
    const WoodDerived &d = r->derived;
    LtInt32 count = 0;
    double *points = nullptr;
    // With no footprint points to work from, the shading point alone decides the colour.
    if (LiAAContextGetSPPCoordsP(LiAAContextGet(), &count, &points) != 0 || count < 1 || !points)
        return PointWood(record, colour);
    double lo = INFINITY, hi = -INFINITY,
           box[2][3] = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    double first[3] = {};
    for (LtInt32 k = 0; k < count; ++k) {
        double P[3];
        for (int i = 0; i < 3; ++i) {
            P[i] = points[3 * k + i] - d.args.centre[i];
            box[0][i] = std::fmin(box[0][i], points[3 * k + i]);
            box[1][i] = std::fmax(box[1][i], points[3 * k + i]);
        }
        if (k == 0)
            std::memcpy(first, P, sizeof P);
        // The footprint is reduced to its lowest and highest ring value, and RingAverage
        // integrates the profile between them.
        const double w = RingValue(d, P, nullptr);
        lo = std::fmin(lo, w);
        hi = std::fmax(hi, w);
    }
    Blend(d.args.wood, d.args.ring, RingAverage(d, lo, hi), colour);
    const double extent =
        std::fmax(box[1][0] - box[0][0], std::fmax(box[1][1] - box[0][1], box[1][2] - box[0][2]));
    AreaGrain(d, first, extent, colour);
    return 0;
}

// ---- wooden floor ----

void PlankPoint(const WoodDerived &d, const LiTextureSpace2DTiles &tiles, LtInt32 c, double sIn, double tIn,
                double *out)
{
    const auto u = static_cast<uint64_t>(c);
    // Splits the plank number into a place in the log and a layer. With 12 across and 33 along
    // (396 per layer), plank 400 is place 4 of layer 1: row 4, first along the log, z = 0.03 -
    // 0.45 = -0.42. Odd planks are also shifted by a fifth of a plank width in y.
    const uint64_t inLog = u % d.product;
    double x = (static_cast<double>(inLog / d.across) + sIn) * tiles.W;
    double y = (static_cast<double>(u % 2) * 0.2 + static_cast<double>(inLog % d.across) + tIn) * tiles.H;
    double z = static_cast<double>(u / d.product) * 0.03 - 0.45;
    // Here l is the y of the plank's centre line: tIn cancels out, so the whole plank moves as one
    // and the grain stays continuous within it. Planks too near the log's axis for their depth are
    // pushed outwards.
    const double l = (0.5 - tIn) * tiles.H + y, m = 0.37 * std::fabs(z);
    if (l < m && m > 0) {
        y += m - l;
        // For plank 0 of width 0.07, l = 0.035 and m = 0.1665: y grows by 0.1315 and z shrinks
        // from -0.45 to about -0.403.
        z *= 1 - 0.5 * l / m;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// An edgeScale of 1 gives the plank's own brightness and 0 the mean of all planks, so differences
// between planks can fade out.
double Brightness(const WoodDerived &d, LtInt32 c, double edgeScale)
{
    const double entry = d.brightness[static_cast<uint64_t>(c) % kPlanks];
    return d.brightnessMean + (entry - d.brightnessMean) * edgeScale;
}

// The colour over a box of the given size centred on P.
void BoxColour(const WoodDerived &d, const double *P, const double *size, double *colour)
{
    double lo = INFINITY, hi = -INFINITY, first[3] = {};
    const int planes = size[2] > 0 ? 2 : 1;
    // The bits of k choose the low or high side on each axis. A box with no depth needs only its
    // four corners.
    for (int k = 0; k < 4 * planes; ++k) {
        const double corner[3] = {P[0] + ((k & 1) ? 0.5 : -0.5) * size[0],
                                  P[1] + ((k & 2) ? 0.5 : -0.5) * size[1],
                                  P[2] + ((k & 4) ? 0.5 : -0.5) * size[2]};
        if (k == 0)
            std::memcpy(first, corner, sizeof corner);
        const double w = RingValue(d, corner, nullptr);
        lo = std::fmin(lo, w);
        hi = std::fmax(hi, w);
    }
    Blend(d.args.wood, d.args.ring, RingAverage(d, lo, hi), colour);
    AreaGrain(d, first, std::fmax(size[0], std::fmax(size[1], size[2])), colour);
}

// ja and jc are the joint's share of the plank at each end, in the same 0 to 1 coordinates as sIn
// and tIn; anything outside these limits is joint.
bool InPlank(const LiTextureSpace2DTiles &tiles, double sIn, double tIn)
{
    return tiles.ja <= sIn && sIn <= 1 - tiles.ja && tiles.jc <= tIn && tIn <= 1 - tiles.jc;
}

LtStatus PointFloor(const void *record, double *colour)
{
    const auto *r = static_cast<const WoodRecord *>(record);
    RlShaderGlobals *globals = LiShaderGetGlobals();
    // The ready test comes first, as the derived arguments hold no texture space before a reset.
    const LiTextureSpace2DTiles *tiles = r->ready ? RlTextureSpace2DTiles(r->derived.args.space) : nullptr;
    if (!tiles || !globals)
        return kRefused;
    const WoodDerived &d = r->derived;
    double s = globals->s * tiles->inverseS, t = globals->t * tiles->inverseS;
    LiTextureSpace2DSample state{};
    LtInt32 c = 0;
    // Replaces s and t by the position inside a plank and sets c to the plank's number, which is
    // what the calls below expect.
    if (LtStatus status =
            LiTextureSpace2DTransform(d.args.space, &state, &s, &t, &c, nullptr, nullptr, nullptr, nullptr))
        return status;
    if (!InPlank(*tiles, s, t)) {
        std::memcpy(colour, d.args.joint, 3 * sizeof(double));
        return 0;
    }
    double P[3];
    PlankPoint(d, *tiles, c, s, t, P);
    WoodAt(d, P, colour);
    const double b = Brightness(d, c, 1);
    for (int i = 0; i < 3; ++i)
        colour[i] *= b;
    return 0;
}

LtStatus AreaFloor(const void *record, double *colour)
{
    const auto *r = static_cast<const WoodRecord *>(record);
    const LiTextureSpace2DTiles *tiles = r->ready ? RlTextureSpace2DTiles(r->derived.args.space) : nullptr;
    if (!tiles)
        return kRefused;
    const WoodDerived &d = r->derived;
    LiTextureSpace2DSample state{};
    // Falls back to the point colour when the texture space yields no filtered footprint.
    if (RlTextureSpace2DFilterInto(d.args.space, &state) != 0 || state.cornerCount == 0)
        return PointFloor(record, colour);
    const double b = state.coverage;
    if (b >= 1) {
        std::memcpy(colour, d.args.joint, 3 * sizeof(double));
        return 0;
    }
    // The footprint reaches over an edge: the plank under it is averaged over a box and then mixed
    // with the neighbour across that edge.
    if (state.edgeFraction >= 0.001) {
        // Half the filter width, but at most one plank, so that the step below does not jump over
        // the neighbour.
        const double size[3] = {tiles->W * state.along, tiles->H * state.across, 0};
        const double stepS = std::fmin(state.widthS / 2, tiles->W),
                     stepT = std::fmin(state.widthT / 2, tiles->H);
        double P[3];
        PlankPoint(d, *tiles, state.random, state.tileS, state.tileT, P);
        BoxColour(d, P, size, colour);
        const double v = Brightness(d, state.random, state.edgeScale);
        for (int i = 0; i < 3; ++i)
            colour[i] *= v;
        if (state.edgeFraction > 0.001) {
            double s = state.s, t = state.t;
            // The edge code names the side crossed: 1 and 2 step up and down in s, 3 steps up in
            // t, the rest down in t.
            switch (state.edgeCode) {
            case 1:
                s += stepS;
                break;
            case 2:
                s -= stepS;
                break;
            case 3:
                t += stepT;
                break;
            default:
                t -= stepT;
                break;
            }
            LiTextureSpace2DSample next{};
            LtInt32 c = 0;
            // If the neighbour cannot be found, the first plank's colour stands alone.
            if (LiTextureSpace2DTransform(d.args.space, &next, &s, &t, &c, nullptr, nullptr, nullptr,
                                          nullptr) == 0) {
                double Q[3], neighbour[3];
                PlankPoint(d, *tiles, c, s, t, Q);
                BoxColour(d, Q, size, neighbour);
                const double vn = Brightness(d, c, state.edgeScale);
                for (int i = 0; i < 3; ++i)
                    neighbour[i] *= vn;
                Blend(colour, neighbour, state.edgeFraction, colour);
            }
        }
    } else {
        // The footprint stays within one plank, so its actual corners give the ring range instead
        // of a box.
        double lo = INFINITY, hi = -INFINITY, first[3] = {};
        double sMin = INFINITY, sMax = -INFINITY, tMin = INFINITY, tMax = -INFINITY;
        for (LtInt32 k = 0; k < state.cornerCount; ++k) {
            double P[3];
            PlankPoint(d, *tiles, state.random, state.cornerS[k], state.cornerT[k], P);
            if (k == 0)
                std::memcpy(first, P, sizeof P);
            const double w = RingValue(d, P, nullptr);
            lo = std::fmin(lo, w);
            hi = std::fmax(hi, w);
            sMin = std::fmin(sMin, state.cornerS[k]);
            sMax = std::fmax(sMax, state.cornerS[k]);
            tMin = std::fmin(tMin, state.cornerT[k]);
            tMax = std::fmax(tMax, state.cornerT[k]);
        }
        Blend(d.args.wood, d.args.ring, RingAverage(d, lo, hi), colour);
        AreaGrain(d, first, std::fmax(sMax - sMin, tMax - tMin), colour);
        const double v = Brightness(d, state.random, state.edgeScale);
        for (int i = 0; i < 3; ++i)
            colour[i] *= v;
    }
    // The joint goes in last, so plank brightness does not affect it. Coverage 0.25 gives three
    // quarters plank and one quarter joint.
    if (b > 0)
        Blend(d.args.joint, colour, 1 - b, colour);
    return 0;
}

// Entries are positional. Both kinds share the record layout and so the same free, copy, get and
// set; only creation, reset and sampling differ.
const RlPatternKind kWood = {CreateWood, FreeRecord, CopyRecord, ResetWood,
                             GetArg,     SetArg,     PointWood,  AreaWood};
const RlPatternKind kFloor = {CreateFloor, FreeRecord, CopyRecord, ResetFloor,
                              GetArg,      SetArg,     PointFloor, AreaFloor};

} // namespace

const RlPatternKind *RlWoodKind(void)
{
    return &kWood;
}

const RlPatternKind *RlWoodFloorKind(void)
{
    return &kFloor;
}

// The record must come from one of the two kinds here. Returns 0 before the first successful
// reset; x is a place within one ring and is not reduced.
double RlWoodRingProfile(const void *record, double x)
{
    const auto *r = static_cast<const WoodRecord *>(record);
    return r->ready ? Ring(r->derived, x) : 0;
}

// Here lo and hi are plain ring values with lo not above hi; whole rings between them count.
double RlWoodRingAverage(const void *record, double lo, double hi)
{
    const auto *r = static_cast<const WoodRecord *>(record);
    return r->ready ? RingAverage(r->derived, lo, hi) : 0;
}
