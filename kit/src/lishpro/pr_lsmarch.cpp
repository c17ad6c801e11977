// The light scattering ray march: the coarse pass over fractions of the
// light's screen, the adaptive halving of intervals that differ too much,
// and the trapezoid integration up to the surface.
#include "pr_lsmarch.h"

#include "lishader.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_noise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Stands in for the surface distance when the surface lies beyond the segment, so that no entry's
// distance reaches end_.distance and every interval runs to its own end.
constexpr double kFarAway = 1e20;
// A sample's value is 0 or 1, so this step only tells lit from unlit.
constexpr double kValueStep = 0.1;

} // namespace

RlScatteringSegment::RlScatteringSegment(const RlScatteringMedium &medium) : medium_(medium)
{
    medium_.samples = std::clamp(medium_.samples, 3, 10000);
    medium_.aaLevel = std::clamp(medium_.aaLevel, 0, 10);
    // 2^10 x 10^4 + 1 entries would take over half a gigabyte: the depth
    // comes down until the buffer fits.
    while (medium_.aaLevel > 0 && (size_t{1} << medium_.aaLevel) * static_cast<size_t>(medium_.samples) + 1 >
                                      kRlScatteringMaxEntries)
        --medium_.aaLevel;
    // Each coarse interval owns 2^aaLevel slots, enough for aaLevel halvings, and one more slot
    // closes the last. With 10 samples and level 2 there are 41 entries, the coarse samples at 0,
    // 4, ... 40. With 10000 samples, level 10 comes down to 6 (640001 entries), as 7 would pass
    // the cap.
    const size_t n = (size_t{1} << medium_.aaLevel) * static_cast<size_t>(medium_.samples) + 1;
    entries_.resize(n);
    for (RlScatteringSample &e : entries_)
        Empty(e);
    Empty(end_);
    fractions_.resize(static_cast<size_t>(medium_.samples) + 1);
    const double step = 1.0 / medium_.samples;
    for (size_t i = 0; i < fractions_.size(); ++i)
        fractions_[i] = static_cast<double>(i) * step;
}

void RlScatteringSegment::Empty(RlScatteringSample &e)
{
    e.colour[0] = e.colour[1] = e.colour[2] = 0;
    e.value = 0;
    // Refine and Integrate take a negative interval as an empty slot and skip it; the other fields
    // are not tested for that.
    e.interval = -1;
    e.distance = 0;
    e.fraction = -1;
}

void RlScatteringSegment::SetupSegment(const RlScatteringRay &ray, RlScatteringDepth depth, void *context)
{
    ray_ = ray;
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
        S0_[i] = ray.E[i] + ray.tNear * ray.D[i];
        S1_[i] = ray.E[i] + ray.tFar * ray.D[i];
        u_[i] = S1_[i] - S0_[i];
        d2 += u_[i] * u_[i];
    }
    length_ = std::sqrt(d2);
    // A segment of no length gets a zero direction instead of a division by zero, so all its
    // samples fall on S0.
    for (double &c : u_)
        c = length_ > 0 ? c / length_ : 0;
    // With no depth function both ends weigh 1, and DistanceOf comes down to even spacing.
    w0_ = depth ? depth(S0_, context) : 1;
    w1_ = depth ? depth(S1_, context) : 1;
    for (int i = 0; i < 3; ++i)
        thresholds_[i] = integral_[i] = 0;
    evaluations_ = 0;
}

// Maps a screen fraction to a distance with perspective. For length 10, w0 1 and w1 3, fraction
// 0.5 gives 10 * 0.5 * 1 / 2 = 2.5, not 5: samples crowd towards the end with the smaller depth.
double RlScatteringSegment::DistanceOf(double f) const
{
    const double denominator = w1_ - f * (w1_ - w0_);
    const double x = length_ * f * w0_ / denominator;
    // A segment that reaches behind the light's eye has no screen there:
    // the fraction falls back to the even spacing.
    return std::isfinite(x) && denominator > 0 ? std::clamp(x, 0.0, length_) : length_ * f;
}

// Models 1 to 3 are scaled to give 1 when cosine is 1. The constants for a light behind are the
// same formulas at cosine 0, so the phase has no jump where the ray passes its point nearest the
// light. Model 4 also peaks at 1: eccentricity 0.5 gives 0.125 / 0.125 at cosine 1, and about
// 0.037 at cosine -1.
double RlScatteringSegment::Phase(const RlScatteringMedium &m, double cosine, bool ahead)
{
    const double g2 = cosine * cosine;
    switch (m.model) {
    case 0:
        return 1;
    case 1:
        return (g2 + 1) * 0.5;
    case 2:
        return ahead ? (g2 * g2 + 0.1) * 0.9090909090909091 : 0.09090909090909091;
    case 3:
        return ahead ? (LiIntPower(g2, 8) + 0.025) * 0.975609756097561 : 0.02439024390243903;
    case 4: {
        const double e = m.eccentricity;
        return LiIntPower(1 - std::fabs(e), 3) / std::pow(1 + e * e - 2 * e * cosine, 1.5);
    }
    default:
        return 1;
    }
}

void RlScatteringSegment::Sample(LtShader light, double x, double colour[3], double *value) const
{
    colour[0] = colour[1] = colour[2] = 0;
    *value = 0;
    double X[3];
    for (int i = 0; i < 3; ++i)
        X[i] = S0_[i] + x * u_[i];
    // The box is tested before the light is asked, so a clipped point costs no evaluation and
    // stays black and unlit.
    if (ray_.boxOn)
        for (int i = 0; i < 3; ++i)
            if (X[i] < ray_.box[2 * i] || X[i] > ray_.box[2 * i + 1])
                return;
    // x counts from S0 but a counts from the eye, as t0 and modI do.
    const double a = ray_.tNear + x;
    double Cl[3] = {0, 0, 0};
    LiShaderPushEnvironment();
    LtLightSample lit = nullptr;
    ++evaluations_;
    LiLightIlluminatePoint(light, 1, nullptr, nullptr, X, nullptr, 0, 0, 1.0, &lit);
    // A sample that arrives with some light counts as lit (value 1).
    if (lit) {
        std::memcpy(Cl, lit->colour, sizeof Cl);
        *value = Cl[0] > 0 || Cl[1] > 0 || Cl[2] > 0 ? 1 : 0;
    }
    // The unlit return comes after this pop, which keeps push and pop paired on every path.
    LiShaderPopEnvironment();
    if (!(*value > 0))
        return;
    const RlScatteringMedium &m = medium_;
    // The light's distance follows from the right triangle at the ray's nearest point: a = 3, t0 =
    // 6 and p2 = 16 give d = 5 and cosine 0.6. The cosine turns negative once the sample has
    // passed that point.
    const double d2 = (a - ray_.t0) * (a - ray_.t0) + ray_.p2;
    const double d = std::sqrt(d2);
    const double cosine = d > 0 ? (ray_.t0 - a) / d : 1;
    const double P = Phase(m, cosine, ray_.t0 - a >= 0);
    double N = 1;
    // An amplitude of 0 leaves N at 1, a uniform medium, rather than removing the medium.
    if (m.noiseAmplitude != 0) {
        double scaled[3];
        for (int i = 0; i < 3; ++i)
            scaled[i] = X[i] * m.inverseNoiseScale;
        double T = LiTurbulence3(scaled, m.octaves);
        // The gain bends the turbulence about 0.5, each half by a curve of
        // one family (the upper with 1 - g); 0.5 leaves it as it is.
        if (m.gain != 0.5 && m.gain > 0 && m.gain < 1) {
            // Both halves give the gain itself at T = 0.5, so they meet there. With gain 0.25, T =
            // 0.25 becomes 0.25 / (2 * 0.75 + 1) = 0.1. Gains of 0 and 1 are kept out because 1 /
            // gain or 1 / h would divide by zero.
            if (T < 0.5) {
                T = T / ((1 / m.gain - 2) * (1 - T) + 1);
            } else {
                const double h = 1 - m.gain, t = 1 - T;
                T = 1 - t / ((1 / h - 2) * (1 - t) + 1);
            }
        } else if (m.gain <= 0 && T < 0.5) {
            T = 0;
        } else if (m.gain >= 1 && T >= 0.5) {
            T = 1;
        }
        N = T * m.noiseAmplitude;
    }
    // The noise changes only how much is scattered here; both attenuations below use the plain
    // fogDensity.
    const double density = N * m.fogDensity;
    if (m.sourceAttenuation > 0)
        for (double &c : Cl)
            c *= std::exp(-d * m.fogDensity * m.sourceAttenuation);
    // This loss runs over a, the way from the eye, while the source attenuation runs over d, the
    // way from the light.
    const double V = m.volumeAttenuation > 0 ? std::exp(-m.fogDensity * m.volumeAttenuation * a) : 1;
    for (int i = 0; i < 3; ++i) {
        colour[i] = density * V * P * Cl[i];
        // One infinite or NaN sample would spoil the whole sum, so it counts as black.
        if (!std::isfinite(colour[i]))
            colour[i] = 0;
    }
}

void RlScatteringSegment::Store(size_t slot, const double colour[3], double value, double distance,
                                double fraction, double interval)
{
    RlScatteringSample &e = entries_[slot];
    std::memcpy(e.colour, colour, sizeof e.colour);
    e.value = value;
    e.distance = distance;
    e.fraction = fraction;
    e.interval = interval;
}

void RlScatteringSegment::Trapezoid(double h, const RlScatteringSample &a, const RlScatteringSample &b,
                                    double sum[3]) const
{
    for (int i = 0; i < 3; ++i)
        sum[i] += h / 2 * (a.colour[i] + b.colour[i]);
}

// The colour difference is weighed by the interval's length, so short intervals pass more easily:
// with threshold 0.05, a difference of 0.8 splits at length 0.1 but not at 0.05. A change between
// lit and unlit ignores the length and is halved until the depth runs out.
bool RlScatteringSegment::Differs(const RlScatteringSample &a, const RlScatteringSample &b, double h) const
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.colour[i] - b.colour[i]) * h > thresholds_[i])
            return true;
    return std::fabs(a.value - b.value) > kValueStep;
}

// Fills every 2^aaLevel-th slot, sets end_ and leaves a first integral for Refine's thresholds.
// The march stops at the first sample that reaches the surface.
void RlScatteringSegment::CoarsePass(LtShader light)
{
    const size_t s = static_cast<size_t>(medium_.samples), m = size_t{1} << medium_.aaLevel;
    double previous[3], value = 0;
    Sample(light, 0, previous, &value);
    double previousValue = value, previousX = 0, previousFraction = 0;
    size_t i = 1, lastSlot = 0;
    double x = 0, colour[3] = {0, 0, 0};
    bool endedInside = false;
    for (; i <= s; ++i) {
        const double f = fractions_[i];
        x = DistanceOf(f);
        Sample(light, x, colour, &value);
        // Each sample is stored one step late, since its interval is known only when the next
        // distance is.
        Store((i - 1) * m, previous, previousValue, previousX, previousFraction, x - previousX);
        if (ray_.modI > x + ray_.tNear) {
            for (int c = 0; c < 3; ++c)
                integral_[c] += (x - previousX) / 2 * (previous[c] + colour[c]);
        } else {
            endedInside = true;
        }
        std::memcpy(previous, colour, sizeof previous);
        previousValue = value;
        previousX = x;
        previousFraction = f;
        if (endedInside)
            break;
    }
    // A loop that ran out leaves i at s + 1; after a break i already names the closing sample.
    if (i > s)
        i = s;
    lastSlot = i * m;
    // Interval 0 marks the closing entry as filled though nothing follows it; -1 would make the
    // later passes skip it.
    Store(lastSlot, previous, previousValue, previousX, previousFraction, 0);
    if (ray_.modI >= previousX + ray_.tNear) {
        end_.colour[0] = end_.colour[1] = end_.colour[2] = 0;
        end_.value = 1;
        end_.distance = kFarAway;
        end_.interval = -1;
        end_.fraction = -1;
        return;
    }
    // The surface lies within the segment: the last sample in front of it
    // closes the integral, 1e-6 short of the surface.
    // A surface in front of the segment's start ends it at S0.
    const double xs = std::max(0.0, ray_.modI - 1e-6 - ray_.tNear);
    double surface[3];
    Sample(light, xs, surface, &value);
    std::memcpy(end_.colour, surface, sizeof surface);
    end_.value = value;
    end_.distance = xs;
    end_.interval = 0;
    end_.fraction = -1;
    // With tNear 5, modI 12 and samples at 6 and 8, the loop stops at 8 and this adds the piece
    // from 6 to about 7. The entry at 8 stays in the buffer: its distance past end_ tells the
    // later passes where to switch to end_.
    const RlScatteringSample &k = entries_[lastSlot - m];
    for (int c = 0; c < 3; ++c)
        integral_[c] += (xs - k.distance) / 2 * (k.colour[c] + surface[c]);
}

// Halves the interval between slots a and b at the middle of their screen fractions, and adds its
// integral to sum. The references stay valid through the recursion because the buffer is never
// resized after construction.
void RlScatteringSegment::Subdivide(LtShader light, size_t a, size_t b, int depth, double sum[3])
{
    RlScatteringSample &A = entries_[a];
    RlScatteringSample &B = entries_[b];
    const bool pastEnd = B.distance >= end_.distance;
    const RlScatteringSample &right = pastEnd ? end_ : B;
    const double h = pastEnd ? end_.distance - A.distance : A.interval;
    const double fm = (A.fraction + B.fraction) / 2;
    const double xm = DistanceOf(fm);
    // A midpoint at or behind the surface is not sampled; the piece up to end_ is closed by one
    // trapezoid.
    if (depth == 0 || b - a < 2 || xm >= end_.distance) {
        Trapezoid(h, A, right, sum);
        return;
    }
    const size_t mid = (a + b) / 2;
    double colour[3], value = 0;
    Sample(light, xm, colour, &value);
    Store(mid, colour, value, xm, fm, B.distance - xm);
    // A now reaches only to the midpoint. Integrate reads this length later, and the old one would
    // count the second half twice.
    A.interval = xm - A.distance;
    const RlScatteringSample &M = entries_[mid];
    if (Differs(A, M, xm - A.distance))
        Subdivide(light, a, mid, depth - 1, sum);
    else
        Trapezoid(xm - A.distance, A, M, sum);
    const bool beyond = B.distance >= end_.distance;
    const RlScatteringSample &r = beyond ? end_ : B;
    const double length = beyond ? end_.distance - xm : M.interval;
    if (Differs(M, r, length))
        Subdivide(light, mid, b, depth - 1, sum);
    else
        Trapezoid(length, M, r, sum);
}

// Repeats over the filled entries, since a better integral moves the thresholds, and stops early
// when a pass finds no interval that differs too much. With aaFraction 0.05 and an integral of 2
// the threshold is 0.1.
void RlScatteringSegment::Refine(LtShader light)
{
    if (medium_.aaLevel == 0)
        return;
    bool split = true;
    for (int pass = 0; pass < medium_.aaLevel && split; ++pass) {
        const int depth = medium_.aaLevel - pass;
        split = false;
        for (int c = 0; c < 3; ++c)
            thresholds_[c] = medium_.aaFraction * integral_[c];
        double sum[3] = {0, 0, 0};
        // Slot 0 is always filled by the coarse pass, so the scan can start from it.
        size_t previous = 0;
        for (size_t e = 1; e < entries_.size(); ++e) {
            if (entries_[e].interval < 0)
                continue;
            RlScatteringSample &P = entries_[previous];
            const bool last = entries_[e].distance >= end_.distance;
            const RlScatteringSample &r = last ? end_ : entries_[e];
            const double h = last ? end_.distance - P.distance : P.interval;
            if (Differs(P, r, h)) {
                // New samples land between previous and e, behind the scan, so this pass does not
                // visit them again.
                Subdivide(light, previous, e, depth, sum);
                split = true;
            } else {
                Trapezoid(h, P, r, sum);
            }
            previous = e;
            if (last)
                break;
        }
        std::memcpy(integral_, sum, sizeof sum);
    }
}

// Sums the stored samples afresh instead of using integral_, then empties them; entries left over
// would be taken for samples of the next ray. end_ is not reset here, as each coarse pass sets it.
void RlScatteringSegment::Integrate(double out[3])
{
    out[0] = out[1] = out[2] = 0;
    size_t previous = 0;
    bool stopped = false;
    for (size_t e = 1; e < entries_.size(); ++e) {
        RlScatteringSample &entry = entries_[e];
        if (!stopped && entry.interval >= 0) {
            RlScatteringSample &P = entries_[previous];
            if (end_.distance <= entry.distance) {
                Trapezoid(end_.distance - P.distance, P, end_, out);
                stopped = true;
            } else {
                Trapezoid(P.interval, P, entry, out);
                previous = e;
            }
        }
    }
    for (RlScatteringSample &entry : entries_)
        Empty(entry);
}

// The buffer, end_ and the running integral are members shared by all four steps, so one object
// can carry only one march at a time.
void RlScatteringSegment::March(const RlScatteringRay &ray, LtShader light, RlScatteringDepth depth,
                                void *context, double out[3])
{
    SetupSegment(ray, depth, context);
    CoarsePass(light);
    Refine(light);
    Integrate(out);
}
