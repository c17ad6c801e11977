// "surface evaluation" (colour): reflection lines for judging how smooth a
// surface is. The model sits inside an infinite cylinder, parallel to the
// x, y or z axis, whose inner wall carries equal stripes of the band
// colour on the base colour; each point shows the stripe its mirrored eye
// ray meets on the wall. Points on or outside the cylinder and reflections
// running (nearly) along its axis show the base colour. The area form
// averages the stripes over the pixel's footprint.
#include "lishpro.h"

#include "limemman.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "sh_span.h"
#include "si_aautl.h"
#include "si_contx.h"
#include "si_fres.h"
#include "si_utils.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr LtNat32 kColourClass = 0x50001;
// Flag word 7 of the GPU code: Pw, N, Co and UnitI.
constexpr LtNat32 kSurfaceEvaluationFlags7 = 0x10023;
constexpr double kTwoPi = 6.283185307179586, kPi = 3.141592653589793;
constexpr double kInverseTwoPi = 0.15915494309189535;
constexpr double kSmallestRadius = 0.001;

// Positions in the argument table that rls_surface_evaluation_colour builds, so the two orders
// must agree: kScale, for instance, is position 9, where the dictionary entry stands. These are
// not the id numbers given in the table. The kOld entries are the earlier forms of axis, centre,
// radius and bands.
enum : LtNat32
{
    kBaseColour,
    kBandColour,
    kCentre,
    kAxis,
    kRadius,
    kBands,
    kCoverage,
    kFuzz,
    kMinAngle,
    kScale,
    kOldAxis,
    kOldCentre,
    kOldRadius,
    kOldBands,
};
// Positions in kUniforms, in the same order. Prepare fills the slots from kRadiusSlot on, except
// kRecordSlot, which Flags and End manage. Prepare writes kIndex1, kIndex2 and kIndexAlong in a
// loop as kIndex1 + k, so those three must stay adjacent and in this order.
enum : LtNat32
{
    kSpare0,
    kSpare1,
    kRadiusSlot,
    kRadiusSquared,
    kCentre1,
    kCentre2,
    kBandsPerRadian,
    kHalfFuzz,
    kRampEnd,
    kBandEnd,
    kIndex1,
    kIndex2,
    kIndexAlong,
    kAlongThreshold,
    kPeriodIntegral,
    kRecordSlot,
    kParam0,
    kParam1,
    kParam2,
    kBaseUniform,
    kBandUniform,
};

} // namespace

// What the evaluations read: filled by the prepare step, owned by the
// instance (allocated by the flags entry, released by the end entry).
struct RlSurfaceEvaluationRecord
{
    // The stripe pattern repeats with period 1 in theta * K. Within a period the band colour ramps
    // up over 0..h, is full over h..hc, ramps down over hc..h2c, and the base colour fills the
    // rest. With fuzz 0.2 and coverage 0.2, h is 0.1, hc is 0.3 and h2c is 0.4.
    double r, r2, c1, c2, K, h, hc, h2c, c;
    // Coordinate indices: i1 and i2 span the plane across the cylinder, ia runs along its axis.
    LtInt32 i1, i2, ia;
    // T is both the limit on the reflection's component along the axis and the value
    // RlSurfaceEvaluationAngle returns for "no stripe". P is the band's share of one full period.
    double T, P;
    double band[3], base[3];
};

namespace
{

// Gives null when there is no instance data, when the slot can't be read, or when Flags failed to
// allocate and stored null. Callers must therefore test the result before using it.
RlSurfaceEvaluationRecord *RecordOf(void *data)
{
    LtData v{};
    if (!data || RlShaderDataGetItem(data, kRlStUniform, kRecordSlot, &v) != 0)
        return nullptr;
    return static_cast<RlSurfaceEvaluationRecord *>(v.value.ptr);
}

LtInt32 IntArgument(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

void SetPoint(void *data, LtNat32 slot, double x, double y, double z, double w)
{
    const double p[4] = {x, y, z, w};
    RlStSetTriple(data, slot, kRlStTypeHPoint, p);
}

// The fractional part of x in [0, 1).
double Fraction(double x)
{
    // fmod keeps the sign of x, so -0.25 gives -0.25 and is lifted to 0.75.
    double w = std::fmod(x, 1.0);
    if (w < 0)
        w += 1;
    // A tiny negative remainder plus 1 can round to exactly 1, which would fall outside the
    // half-open range; it is the start of the next period, hence 0.
    return w >= 1 ? 0 : w;
}

} // namespace

double RlSurfaceEvaluationBandIntegral(double x, double h, double c, double hc, double h2c)
{
    (void)c;
    // With no fuzz h is 0, and this early exit together with the strict comparisons below keeps
    // the divisions by 2 * h from being reached.
    if (x < 0.00001)
        return 0;
    if (x < h)
        return x * x / (2 * h);
    if (x < hc)
        return x - h / 2;
    if (x < h2c)
        return hc - (h2c - x) * (h2c - x) / (2 * h);
    return hc;
}

double RlSurfaceEvaluationPeriodIntegral(double h, double c)
{
    if (h > 1)
        return 1 / (2 * h);
    if (h + c > 1)
        return (1 - h) + h / 2;
    if (2 * h + c > 1)
        return h + c - (2 * h + c - 1) * (2 * h + c - 1) / (2 * h);
    return h + c;
}

// Returns the angle around the axis, from 0 to 2 pi, at which the mirrored ray meets the wall, or
// exactly e.T when no stripe applies. Callers recognise that case by comparing with e.T, so the
// value must be passed back unaltered.
double RlSurfaceEvaluationAngle(const double *Pw, const double *N, const double *unitI,
                                const RlSurfaceEvaluationRecord &e)
{
    // The point relative to the axis, in the plane across it; the coordinate along the axis
    // doesn't matter because the cylinder is infinite.
    const double d1 = Pw[e.i1] - e.c1, d2 = Pw[e.i2] - e.c2;
    const double q = d1 * d1 + d2 * d2;
    // On or outside the wall (or not a number): no stripe to meet.
    if (!(q < e.r2))
        return e.T;
    double R[3];
    LiReflect(R, unitI, N);
    // The larger this component, the closer the reflection runs to the axis. With min angle 0.1
    // the limit T is 0.9. The negated test also catches a reflection that is not a number.
    if (!(std::fabs(R[e.ia]) < e.T))
        return e.T;
    // The ray is projected into the cross plane and scaled to unit length there, so the wall can
    // be met as a circle. A zero length has no direction and must be caught before the division.
    const double across = std::sqrt(R[e.i1] * R[e.i1] + R[e.i2] * R[e.i2]);
    if (!(across > 0))
        return e.T;
    const double ex = R[e.i1] / across, fy = R[e.i2] / across;
    const double m = ex * d1 + fy * d2;
    // The positive root of lambda² + 2 m lambda + q - r² = 0. Since q < r² was checked above, the
    // root is real and the exit lies ahead of the point. For r = 100 and a point at (60, 0)
    // heading along (1, 0), m is 60, q is 3600 and lambda is 100 - 60 = 40.
    const double lambda = std::sqrt(m * m - q + e.r2) - m;
    const double x = d1 + ex * lambda, y = d2 + fy * lambda;
    // Rounding can push the hit slightly past the radius, and acos outside -1..1 is not a number,
    // hence the clamp.
    double cosine = x / e.r;
    if (cosine >= 1)
        cosine = 1;
    else if (cosine <= -1)
        cosine = -1;
    const double a = std::acos(cosine);
    // acos covers just half a turn, so the sign of y picks the half: a hit at (0, -r) has a = pi /
    // 2 and becomes 3 pi / 2.
    const double theta = y > 0 ? a : kTwoPi - a;
    return std::isfinite(theta) ? theta : e.T;
}

// Colour at x, measured in periods (angle times K). With h = 0.1, hc = 0.3 and h2c = 0.4, a
// fraction of 0.05 lies on the rising ramp, 0.2 is pure band, 0.35 lies on the falling ramp and
// 0.7 is base.
void RlSurfaceEvaluationBandColour(double x, double *out, const RlSurfaceEvaluationRecord &e)
{
    const double w = Fraction(x);
    const double *base = e.base, *band = e.band;
    // Written as a negation so that a fraction that is not a number also ends up with the base
    // colour.
    if (!(w <= e.h2c)) {
        std::copy_n(base, 3, out);
    } else if (w > e.hc) {
        const double s = LiSmoothStep(e.hc, e.h2c, w);
        for (int i = 0; i < 3; ++i)
            out[i] = band[i] + s * (base[i] - band[i]);
    } else if (w > e.h) {
        std::copy_n(band, 3, out);
    } else {
        const double s = LiSmoothStep(0, e.h, w);
        for (int i = 0; i < 3; ++i)
            out[i] = base[i] + s * (band[i] - base[i]);
    }
}

// Averages the pattern from angle lo to angle hi as a difference of integrals divided by the
// width, then mixes the two colours by that share. Expects lo <= hi; lo may be negative and hi may
// exceed 2 pi, as EvaluateFiltered produces when a footprint straddles the seam.
void RlSurfaceEvaluationAreaColour(double lo, double hi, double *out, const RlSurfaceEvaluationRecord &e)
{
    // A footprint of one angle shows the stripe at that angle.
    if (lo == hi) {
        // EvaluateFiltered arrives here with lo equal to e.T when every corner of the footprint
        // returned it.
        if (lo == e.T)
            std::copy_n(e.base, 3, out);
        else
            RlSurfaceEvaluationBandColour(lo * e.K, out, e);
        return;
    }
    double A = lo * e.K, B = hi * e.K;
    if (A < 0) {
        // Moves both ends by the same whole number of periods, which leaves the pattern unchanged:
        // A = -2.3 gives n = 3 and A = 0.7.
        const double n = 1 - std::trunc(A);
        A += n, B += n;
    }
    const double a = Fraction(A), b = Fraction(B);
    // Whole periods strictly between the two ends; -1 means both ends lie in the same period. A =
    // 0.7 and B = 3.2 give k = 2.
    const double k = (B - b) - (A - a) - 1;
    const auto F = [&e](double x) { return RlSurfaceEvaluationBandIntegral(x, e.h, e.c, e.hc, e.h2c); };
    // Across periods the sum is the start of the last one, the rest of the first one and k full
    // ones. For A = 0.7, B = 3.2, h = 0.1 and c = 0.2 that is (0.15 + 0 + 2 * 0.3) / 2.5 = 0.3.
    double s = k < 0 ? (F(b) - F(a)) / (b - a) : (F(b) + (e.P - F(a)) + k * e.P) / (B - A);
    // With zero bands K is 0, both ends collapse to 0 and the quotient is 0 / 0; the base colour
    // is then shown.
    if (!std::isfinite(s))
        s = 0;
    for (int i = 0; i < 3; ++i)
        out[i] = e.base[i] + s * (e.band[i] - e.base[i]);
}

namespace
{

// Derives the constants once from the arguments and stores them three ways: as single uniforms, in
// the record the CPU evaluations read, and packed into Param0 to Param2 for the GPU text. A change
// to one derived value has to reach all of them.
LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 1);
    // The defaults serve axis 0 (x) and any value other than 1 or 2.
    LtInt32 i1 = 1, i2 = 2, ia = 0;
    const LtInt32 axis = IntArgument(data, kAxis);
    if (axis == 1)
        i1 = 0, i2 = 2, ia = 1;
    else if (axis == 2)
        i1 = 0, i2 = 1, ia = 2;
    double centre[3];
    RlStTriple(data, kCentre, centre);
    const double h = RlStReal(data, kFuzz) * 0.5, c = RlStReal(data, kCoverage);
    // Bands per turn divided by 2 pi. As the count is an integer, the pattern closes without a
    // break where the angle jumps from 2 pi to 0.
    const double K = IntArgument(data, kBands) * kInverseTwoPi;
    double r = RlStReal(data, kRadius);
    // Also replaces a radius that is not a number. The minimum applies before the scale is
    // multiplied in; the centre is not scaled.
    if (!(r >= kSmallestRadius))
        r = kSmallestRadius;
    r *= RlStReal(data, kScale);
    const double T = 1 - RlStReal(data, kMinAngle);
    const double P = RlSurfaceEvaluationPeriodIntegral(h, c);
    RlStSetReal(data, kRlStUniform, kRadiusSlot, r);
    RlStSetReal(data, kRlStUniform, kRadiusSquared, r * r);
    RlStSetReal(data, kRlStUniform, kCentre1, centre[i1]);
    RlStSetReal(data, kRlStUniform, kCentre2, centre[i2]);
    RlStSetReal(data, kRlStUniform, kBandsPerRadian, K);
    RlStSetReal(data, kRlStUniform, kHalfFuzz, h);
    RlStSetReal(data, kRlStUniform, kRampEnd, h + c);
    RlStSetReal(data, kRlStUniform, kBandEnd, RlStReal(data, kFuzz) + c);
    const LtInt32 indices[3] = {i1, i2, ia};
    for (LtNat32 k = 0; k < 3; ++k) {
        const LtData v{.type = LtTypeInt32, .value = {.i32 = indices[k]}};
        RlShaderDataSetItem(data, kRlStUniform, kIndex1 + k, &v);
    }
    RlStSetReal(data, kRlStUniform, kAlongThreshold, T);
    RlStSetReal(data, kRlStUniform, kPeriodIntegral, P);
    double base[3], band[3];
    RlStColour(data, kBaseColour, base);
    RlStColour(data, kBandColour, band);
    // Without a record the uniforms are still written, but the CPU evaluations then show the plain
    // base colour.
    if (RlSurfaceEvaluationRecord *e = RecordOf(data)) {
        *e = {.r = r,
              .r2 = r * r,
              .c1 = centre[i1],
              .c2 = centre[i2],
              .K = K,
              .h = h,
              .hc = h + c,
              .h2c = RlStReal(data, kFuzz) + c,
              .c = c,
              .i1 = i1,
              .i2 = i2,
              .ia = ia,
              .T = T,
              .P = P,
              .band = {band[0], band[1], band[2]},
              .base = {base[0], base[1], base[2]}};
    }
    RlStSetTriple(data, kBaseUniform, LtTypeColour, base);
    RlStSetTriple(data, kBandUniform, LtTypeColour, band);
    // The component order here is fixed by the GPU text, which reads for example Param1.x as the
    // squared radius and Param2.y as the end of the falling ramp. The indices travel as
    // floating-point numbers.
    SetPoint(data, kParam0, i1, i2, centre[i1], centre[i2]);
    SetPoint(data, kParam1, r * r, ia, T, r);
    SetPoint(data, kParam2, K, RlStReal(data, kFuzz) + c, h + c, h);
    return 0;
}

// Creates the record zeroed and stores its pointer even when allocation fails, so RecordOf then
// finds null. Prepare fills in the values later.
LtStatus Flags(void *data)
{
    auto *record = static_cast<RlSurfaceEvaluationRecord *>(LiAllocate(sizeof(RlSurfaceEvaluationRecord)));
    if (record)
        std::memset(record, 0, sizeof *record);
    const LtData v = RlDataPointer(record);
    RlShaderDataSetItem(data, kRlStUniform, kRecordSlot, &v);
    RlStSetFlagSet(data, 7, kSurfaceEvaluationFlags7);
    return record ? 0 : kRlProNoMemory;
}

LtStatus End(void *data)
{
    if (RlSurfaceEvaluationRecord *record = RecordOf(data))
        LiDeallocate(record);
    // Clearing the slot after the release keeps RecordOf from handing out the freed pointer, and
    // makes a repeated End harmless to it.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kRecordSlot, &none);
    return 0;
}

void BaseColourOf(void *data, double *out)
{
    if (const RlSurfaceEvaluationRecord *e = RecordOf(data))
        std::copy_n(e->base, 3, out);
    else
        RlStColour(data, kBaseColour, out);
}

// Colours a single point. It is also the fallback of EvaluateFiltered when there is no record,
// context or ring.
LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const RlSurfaceEvaluationRecord *e = RecordOf(data);
    if (!e || !g->Pw || !g->N) {
        BaseColourOf(data, g->Co);
        return 0;
    }
    const double a = RlSurfaceEvaluationAngle(g->Pw, g->N, g->unitI, *e);
    if (a == e->T)
        std::copy_n(e->base, 3, g->Co);
    else
        RlSurfaceEvaluationBandColour(a * e->K, g->Co, *e);
    return 0;
}

// Walks the corners of the pixel's footprint, finds each one's angle, and hands the smallest range
// that holds them, measured from the first corner, to the area average.
LtStatus EvaluateFiltered(LtShaderPrototype prototype, RlShaderGlobals *g, void *data)
{
    const RlSurfaceEvaluationRecord *e = RecordOf(data);
    LiAAContext *context = e ? LiAAContextGet() : nullptr;
    LtShadeContextReference *ring = context ? LiAAContextGetPPAreaPoly(context, 3) : nullptr;
    if (!ring)
        return Evaluate(prototype, g, data);
    double theta0 = 0, dmin = 0, dmax = 0;
    bool first = true;
    LtShadeContextReference *v = ring;
    // A ring closes on its first reference; a broken one ends at null.
    do {
        double pw[3] = {}, n[3] = {}, unitI[3] = {};
        LiShadeContextGetPw(v->context, pw);
        LiShadeContextGetDisplacedN(v->context, n);
        LiShadeContextGetUnitI(v->context, unitI);
        double a = RlSurfaceEvaluationAngle(pw, n, unitI, *e);
        if (first) {
            theta0 = a;
            first = false;
        } else {
            // Angles wrap at 2 pi, so a corner more than half a turn from the first is moved by a
            // full turn to its near side. With theta0 = 6.2 and a = 0.1, a becomes about 6.383 and
            // d about 0.183 instead of -6.1.
            if (a > theta0 && a - theta0 > kPi)
                a -= kTwoPi;
            else if (a <= theta0 && theta0 - a > kPi)
                a += kTwoPi;
            const double d = a - theta0;
            dmax = std::max(dmax, d);
            dmin = std::min(dmin, d);
        }
        v = v->next;
    } while (v && v != ring);
    // dmin and dmax start at 0, so the range includes the first corner and lo can't exceed hi.
    RlSurfaceEvaluationAreaColour(theta0 + dmin, theta0 + dmax, g->Co, *e);
    return 0;
}

// The GPU form of the point evaluation. Like the CPU form, a point on or
// outside the cylinder shows the base colour.
constexpr const char *kSurfaceEvaluationGpu = R"(    float d1 = get_by_index(Pw, Param0.x) - Param0.z;
    float d2 = get_by_index(Pw, Param0.y) - Param0.w;
    float q = d1 * d1 + d2 * d2;
    float3 R = reflect(UnitI, N);
    if (q >= Param1.x || abs(get_by_index(R, Param1.y)) >= Param1.z) {
        Co = BaseColour;
    } else {
        float2 across = normalize(float2(get_by_index(R, Param0.x), get_by_index(R, Param0.y)));
        float m = across.x * d1 + across.y * d2;
        float lambda = sqrt(m * m - q + Param1.x) - m;
        float x = d1 + across.x * lambda;
        float y = d2 + across.y * lambda;
        float a = acos(clamp(x / Param1.w, -1.0, 1.0));
        float theta = y > 0.0 ? a : 6.283185307179586 - a;
        float w = frac(theta * Param2.x);
        if (w > Param2.y)
            Co = BaseColour;
        else if (w > Param2.z)
            Co = lerp(BandColour, BaseColour, smoothstep(Param2.z, Param2.y, w));
        else if (w > Param2.w)
            Co = BandColour;
        else
            Co = lerp(BaseColour, BandColour, smoothstep(0.0, Param2.w, w));
    }
)";

// The index comes from a float parameter, so 0, 1 and 2 are told apart at the midpoints 0.5 and
// 1.5 rather than by equality.
constexpr const char *kSurfaceEvaluationGpuFunctions = R"(float get_by_index(float3 v, float index)
{
    return index < 0.5 ? v.x : (index < 1.5 ? v.y : v.z);
}
)";

LtData Colour(double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r, d.value.v[1] = g, d.value.v[2] = b;
    return d;
}

LtData Origin()
{
    LtData d{};
    d.type = LtTypePoint;
    return d;
}

LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits,
                 const RlStRange *second = nullptr, LtNat32 version = kRlVersion56, LtNat32 flags = 1)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .flags = flags,
            .version = version,
            .limits = limits,
            .second = second};
}

} // namespace

// The older integer axis carried over to the enumerated one.
LtStatus RlSurfaceEvaluationColourConvert(void *data)
{
    // The numbers 0, 1 and 2 mean the same axes in both forms, so the value is kept and just its
    // type changes to the enumeration.
    const LtData v = RlDataNat32(static_cast<LtNat32>(IntArgument(data, kOldAxis)), LtTypeEnum);
    RlShaderDataSetItem(data, kRlStArgument, kAxis, &v);
    return 0;
}

LtStatus rls_surface_evaluation_colour(void)
{
    constexpr LtNat32 kVersion72 = 0x07020300, kVersion71 = 0x07010300;
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kUnit = RlStBetween(0, 1),
                               kBandsLimits = RlStAtLeast(0), kBandsSuggested = RlStBetween(50, 500),
                               kOldBandsLimits = RlStBetween(0, 1000000),
                               kCoverageSuggested = RlStBetween(0.1, 0.9),
                               kFuzzSuggested = RlStBetween(0.1, 0.5), kAngle = RlStBetween(0, 90),
                               kAngleSuggested = RlStBetween(0, 0.5), kOldAxisLimits = RlStBetween(0, 2);
    static constexpr LtNat32 kAxes[] = {0, 1, 2};
    // The order must follow the argument positions at the top of the file, since the code reads
    // arguments by position and not by id. Names such as "axis" and "radius" occur twice, for the
    // current and the older form.
    const RlStArgument arguments[] = {
        Own(23, "base colour", Colour(1, 1, 1), &kAtLeast0, &kUnit),
        Own(24, "band colour", Colour(1, 0.5, 0.5), &kAtLeast0, &kUnit),
        Own(25, "centre", Origin(), &kRlStOpen, &kUnit, kVersion72, 0x81),
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "axis",
         .fallback = RlDataNat32(0, LtTypeEnum),
         .version = kRlVersion60,
         .limitValues = kAxes},
        Own(27, "radius", RlDataReal(100.0, LtTypeFloat), &kAtLeast0, nullptr, kVersion72, 0x81),
        Own(28, "bands", Int(50), &kBandsLimits, &kBandsSuggested, kRlVersion60),
        Own(29, "coverage", RlDataReal(0.2, LtTypeFloat), &kUnit, &kCoverageSuggested),
        Own(30, "fuzz", RlDataReal(0.2, LtTypeFloat), &kUnit, &kFuzzSuggested),
        Own(31, "min angle", RlDataReal(0.1, LtTypeFloat), &kAngle, &kAngleSuggested),
        {.kind = RlStKind::Dictionary, .id = 10001, .version = kVersion71},
        Own(36, "axis", Int(0), &kOldAxisLimits),
        Own(33, "centre", Origin(), &kRlStOpen, &kUnit),
        Own(34, "radius", RlDataReal(100.0, LtTypeFloat), &kAtLeast0),
        Own(35, "bands", Int(50), &kOldBandsLimits, &kBandsSuggested),
    };
    // Each pair links a current argument position to its older form: centre 2 to 11, axis 3 to 10,
    // radius 4 to 12, bands 5 to 13.
    static const RlStHistory kHistories[] = {{2, 11}, {3, 10}, {4, 12}, {5, 13}};
    // One entry per uniform slot, in enum order. The names of the last five are the identifiers
    // the GPU text uses, so renaming one means changing that text too.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100},    {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},     {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},     {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},     {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},     {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeInt32, 0x100},     {"Unnamed", LtTypeInt32, 0x100},
        {"Unnamed", LtTypeInt32, 0x100},     {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},     {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Param0", kRlStTypeHPoint, 0x700},  {"Param1", kRlStTypeHPoint, 0x700},
        {"Param2", kRlStTypeHPoint, 0x700},  {"BaseColour", LtTypeColour, 0x700},
        {"BandColour", LtTypeColour, 0x700},
    };
    static const char *const kGlobals[] = {"Pw", "N", "unitI", "Co"};
    static const RlStConversion kConversions[] = {{RlSurfaceEvaluationColourConvert, kRlVersion60}};
    return RlStConstruct({
        .shaderClass = kColourClass,
        .name = "surface evaluation",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .evaluateFull = EvaluateFiltered,
        .prepare = Prepare,
        .setFlags = Flags,
        .release = End,
        .gpuText = kSurfaceEvaluationGpu,
        .conversions = kConversions,
        .gpuFunctions = kSurfaceEvaluationGpuFunctions,
    });
}
