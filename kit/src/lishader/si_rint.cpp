// Light media and ray clipping: the clip routines, the medium record, the
// generic ray data of a light and the adaptive integration of single
// scattering along a ray segment.
#include "si_rint.h"
#include "limemman.h"

#include <algorithm>
#include <cmath>
#include <new>

// The geometry module's unit scaling.
LI_EXPORT LtFloat *LiUnitsLinearScale(LtFloat *value);
// Rewrites the value in place through the pointer; SetUpRadius reads its variable back after the
// call and ignores the returned pointer.
LI_EXPORT LtFloat *LiUnitsInverseLinearScale(LtFloat *value);

namespace
{

// kRefused answers an illumination call on a light that holds no ray data; kBadArgument covers
// null and non-finite input. A plain miss is no error: it answers 0 with the hit flag left at 0.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kBadArgument = 0x40000012;
// Indices into the light's method table. The dispatchers below cast the entry to the matching
// function type above, so a slot and its signature have to change together.
constexpr LtNat32 kRayIlluminate = 20, kRayDataCreate = 21, kRayDataDestroy = 22;
// The seed the jitter table is drawn with: the same table for every light
// and every run.
constexpr uint32_t kJitterSeed = 1411;
// Below this a quadratic coefficient of the cone clip counts as zero.
constexpr double kConeTolerance = 1e-12;
// |cos| of half a degree: a confined distant light this close to parallel
// with the ray lights it all or not at all.
constexpr double kParallelCosine = 0.9999619230641713;
// Narrower intervals are not refined further.
constexpr double kNarrowest = 1e-6;
// A sample whose channels sum below this is dark.
constexpr double kDark = 1e-8;
// No radius of influence.
constexpr double kUnbounded = 1e20;

using IlluminateRayFunc = LtStatus (*)(LtGenericLight, const double *, const double *, double, double,
                                       LtLightMedium, double, double, double, double *);
using RayDataCreateFunc = LtStatus (*)(LtGenericLight, LtLightMedium, double, double, double);
using RayDataDestroyFunc = void *(*)(LtGenericLight);

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The null test comes first, so callers can pass a pointer straight from their own arguments and
// treat null and non-finite input alike.
bool Finite3(const double *v)
{
    return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool FiniteRange(const double *tmin, const double *tmax)
{
    // An infinite tmax is an open segment; NaN and an infinite tmin are not.
    return tmin && tmax && std::isfinite(*tmin) && !std::isnan(*tmax);
}

// A quality as a sample count: NaN and negative qualities take none, huge
// ones the cap.
size_t Count(double quality, double scale)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also lands here.
    if (!(quality > 0))
        return 0;
    const double n = quality * scale;
    // The cap is compared in double, before the cast, because converting a double too large for
    // size_t is undefined. A quality of 0.5 at scale 150 gives 75 samples.
    return n >= static_cast<double>(kRlMediumSampleCap) ? kRlMediumSampleCap : static_cast<size_t>(n);
}

// The forward cone as a set of ray parameters: q(s) < 0 and h(s) > 0 with
// q the boundary quadratic and h the height above the apex plane.
struct ConeRay
{
    // The boundary is a*s*s + 2*b*s + c, with the factor 2 kept out of b, so the roots are (-b ±
    // sqrt(b*b - a*c)) / a. The height is h0 + s*h1; requiring it to be positive drops the
    // mirrored nappe behind the apex, which satisfies q < 0 as well.
    double a, b, c, h0, h1;
    bool Inside(double s) const { return a * s * s + 2 * b * s + c < 0 && h0 + s * h1 > 0; }
};

// The interval of ray parameters inside the cone (the forward nappe is
// convex, so it is one interval): the breakpoints are the roots of q and
// of h; every piece between them is tested at its middle.
bool ConeInterval(const ConeRay &cone, double *lo, double *hi)
{
    // Three places are enough: the quadratic gives at most two roots and the apex plane one
    // crossing.
    double points[3];
    int count = 0;
    // With a near zero the boundary is linear, 2*b*s + c = 0, and dividing by a would blow up. If
    // b is near zero too, q has no usable root and only the apex plane can split the ray.
    if (std::fabs(cone.a) < kConeTolerance) {
        if (std::fabs(cone.b) >= kConeTolerance)
            points[count++] = -cone.c / (2 * cone.b);
    } else {
        const double disc = cone.b * cone.b - cone.a * cone.c;
        if (disc >= 0) {
            const double r = std::sqrt(disc);
            // The stable pair of roots.
            const double qq = -(cone.b + std::copysign(r, cone.b));
            // For a = 0.5, b = -1, c = 1.5 the discriminant is 0.25 and r is 0.5, so qq = 1.5 and
            // the roots are 1.5 / 0.5 = 3 and 1.5 / 1.5 = 1. Giving r the sign of b avoids
            // subtracting nearly equal numbers. qq is 0 only when b and r both are, which is a
            // double root at 0.
            if (qq != 0) {
                points[count++] = qq / cone.a;
                points[count++] = cone.c / qq;
            } else {
                points[count++] = 0;
            }
        }
    }
    if (cone.h1 != 0)
        points[count++] = -cone.h0 / cone.h1;
    std::sort(points, points + count);
    bool found = false;
    double first = 0, last = 0;
    // Pieces are tested in ascending order, so the first one inside fixes the lower end and each
    // later one moves the upper end. Neighbouring pieces split by a breakpoint that is not a real
    // exit join into one interval.
    auto test = [&](double from, double to, double probe) {
        if (!cone.Inside(probe))
            return;
        if (!found)
            first = from;
        last = to;
        found = true;
    };
    const double inf = HUGE_VAL;
    if (count == 0) {
        test(-inf, inf, 0);
    } else {
        // The two open pieces have no middle, so they are probed at least 1 beyond the outermost
        // breakpoints. The step grows with the spread of the breakpoints, so that it does not
        // vanish in rounding when they are large.
        const double span = std::max(1.0, points[count - 1] - points[0]);
        test(-inf, points[0], points[0] - span);
        for (int i = 0; i + 1 < count; ++i)
            if (points[i + 1] > points[i])
                test(points[i], points[i + 1], 0.5 * (points[i] + points[i + 1]));
        test(points[count - 1], inf, points[count - 1] + span);
    }
    *lo = first;
    *hi = last;
    // The ends can be infinite; the caller has to limit them to its own range. Without a hit both
    // are 0 and carry no meaning.
    return found;
}

// The light's colour as its light context holds it (zero when none).
double MeanLightColour(LtGenericLight light)
{
    const _LtLightContext *lc = light->lightContext;
    if (!lc)
        return 0;
    return (lc->colour[0] + lc->colour[1] + lc->colour[2]) / 3.0;
}

// Walks the light's table cyclically, so every call changes the state of the ray data. The order
// in which samples are placed therefore decides which offset each one gets.
double Jitter(RlLightRayData *d)
{
    const double j = d->jitter[d->jitterIndex];
    d->jitterIndex = d->jitterIndex >= kRlJitterCount - 1 ? 0 : d->jitterIndex + 1;
    return j;
}

// Radius of influence: where the light has fallen below what a pixel can
// show.
void SetUpRadius(LtGenericLight light, RlLightRayData *d)
{
    // Preset to 1 so that the radius still has a usable scale if the call leaves the values alone.
    double saturation[3] = {1, 1, 1};
    LiPixelSaturationValue(saturation);
    const double m = MeanLightColour(light);
    // x is the fraction of the light's mean colour that still matters: a quarter of the mean
    // saturation value over the light's mean. Saturation 1 and a light mean of 1 give 0.25. A
    // light without colour gets a small fixed fraction, which avoids a division by zero.
    const double x = m > 0 ? (saturation[0] + saturation[1] + saturation[2]) / 3.0 * 0.25 / m : 0.0001;
    auto inverse = reinterpret_cast<double (*)(LtNat32, void *, double)>(light->inverseFallOff);
    const bool fallOff = light->fallOffType != 1 && inverse;
    double r = kUnbounded;
    // With extinction the light falls as exp(-k*r), so r = -ln(x) / k: x = 0.25 and k = 0.1 give
    // about 13.9. A fall-off can only shorten that distance.
    if (d->extinction > 0) {
        r = x > 0 ? -std::log(x) / d->extinction : kUnbounded;
        if (fallOff)
            r = std::min(r, inverse(light->fallOffType, light->fallOffData, x));
    } else if (fallOff) {
        r = inverse(light->fallOffType, light->fallOffData, x);
    }
    // The negated test also sends a NaN from the fall-off function to the unbounded radius. That
    // value is a marker and must not go through the unit conversion.
    if (!(r < kUnbounded)) {
        r = kUnbounded;
    } else {
        LtFloat v = r;
        LiUnitsInverseLinearScale(&v);
        r = v;
    }
    d->radius = r;
}

// Evaluates the light arriving at one sample and what it scatters.
LtStatus InScatter(LtGenericLight light, RlLightRayData *d, bool shadows, RlMediumSample *s)
{
    // The sample is rebuilt from nothing except its position and t, which lets the integrator
    // evaluate the same sample again once shadows are switched on.
    s->colour[0] = s->colour[1] = s->colour[2] = 0;
    LtLightSample ring = nullptr;
    LtStatus status = LiLightIlluminatePoint(light->shader, shadows ? 1 : 0, nullptr, nullptr, s->position,
                                             nullptr, 0.0, 0.0, 1.0, &ring);
    const LtLightMedium medium = d->medium;
    auto scatter = reinterpret_cast<RlMediumScatterFunc>(medium->scatterFunction);
    const double k = d->extinction;
    if (ring) {
        LtLightSample l = ring;
        int guard = 0;
        // The light samples are chained through `visible`, and the chain may close into a ring or
        // end in null; both stop the walk. The guard bounds it at 65536 steps should a chain never
        // return to its start.
        do {
            double c[3] = {l->colour[0], l->colour[1], l->colour[2]}, out[3];
            const double L = l->distance[0];
            // The light sample's direction is turned round, so the scatter function receives the
            // direction in which the light travels, next to the reversed ray direction.
            double fromLight[3] = {-l->direction[0], -l->direction[1], -l->direction[2]};
            if (k > 0) {
                // Extinction acts on two legs: the distance L from light to sample and the
                // distance t from ray origin to sample. A scatter function is given light already
                // dimmed by the first leg, and its answer is dimmed by the second. Without one
                // both legs fold into one factor: k = 0.1, L = 10 and t = 5 give exp(-1.5), about
                // 0.22.
                const double a = std::exp(-k * L);
                if (scatter) {
                    for (double &v : c)
                        v *= a;
                    out[0] = out[1] = out[2] = 0;
                    scatter(medium->scatterData, s->position, fromLight, d->reversed, c, out);
                    const double e = std::exp(-k * s->t);
                    for (double &v : out)
                        v *= e;
                } else {
                    const double e = std::exp(-k * (L + s->t));
                    for (int i = 0; i < 3; ++i)
                        out[i] = c[i] * e;
                }
            } else if (scatter) {
                out[0] = out[1] = out[2] = 0;
                scatter(medium->scatterData, s->position, fromLight, d->reversed, c, out);
            } else {
                for (int i = 0; i < 3; ++i)
                    out[i] = c[i];
            }
            // A non-finite contribution is dropped here, channel by channel, because one NaN would
            // spread through every integral and weight built on this sample.
            for (int i = 0; i < 3; ++i)
                s->colour[i] += std::isfinite(out[i]) ? out[i] : 0;
            l = l->visible;
        } while (l && l != ring && ++guard < (1 << 16));
    }
    s->sum = s->colour[0] + s->colour[1] + s->colour[2];
    // The dark flag feeds Integrate, which leaves a dark end out of an interval's value instead of
    // adding its tiny remainder.
    s->dark = !ring || s->sum < kDark;
    return status;
}

// Colour, sum and flags start at zero; the sample means nothing to the integral until an evaluate
// function has filled it.
RlMediumSample At(RlLightRayData *d, double t)
{
    RlMediumSample s{};
    s.t = t;
    for (int i = 0; i < 3; ++i)
        s.position[i] = d->origin[i] + t * d->direction[i];
    return s;
}

// Per interval: integral, its error estimate; for the list: integral and
// relative error.
void Integrate(RlMediumSampleList &list, double brightness2)
{
    // Sample i stands for the interval from itself to sample i + 1, so n samples describe n - 1
    // intervals and the last one carries no width, integral or error. The samples must already be
    // sorted by t.
    auto &v = list.samples;
    const size_t n = v.size();
    list.integral[0] = list.integral[1] = list.integral[2] = 0;
    double errors = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        RlMediumSample &a = v[i], &b = v[i + 1];
        a.width = b.t - a.t;
        double value[3];
        // The value is the sum of both end colours, not their mean, so every integral in a list is
        // twice the trapezoid area. RlLightRayIntegrate takes the factor back with its 0.5 at the
        // end. Ends of 2 and 4 over a width of 3 are stored as 18 for an area of 9.
        for (int c = 0; c < 3; ++c)
            value[c] = a.dark && b.dark ? 0
                       : a.dark         ? b.colour[c]
                       : b.dark         ? a.colour[c]
                                        : a.colour[c] + b.colour[c];
        a.integralSum = 0;
        for (int c = 0; c < 3; ++c) {
            a.integral[c] = value[c] * a.width;
            a.integralSum += a.integral[c];
            list.integral[c] += a.integral[c];
        }
        // The first interval has no left neighbour to extrapolate from, so its error is half the
        // width times the difference between its ends.
        if (i == 0) {
            a.error = std::fabs(a.width * (a.sum - b.sum)) / 2;
        } else if (i + 2 < n) {
            // The value at this interval's left end as the line through
            // its neighbours would give it.
            const RlMediumSample &p = v[i - 1];
            const double span = b.t - p.t;
            // Measures curvature: if the left end lies on the line between its neighbours, the
            // error is 0. With samples 0, 4, 2 at t = 0, 1, 2 the line gives 1 at t = 1, so the
            // second interval stores 6 against 1 * (2 + 1) = 3 and its error is 1.5.
            const double linear = span > 0 ? p.sum + (b.sum - p.sum) * (a.t - p.t) / span : a.sum;
            a.error = std::fabs(a.integralSum - a.width * (b.sum + linear)) / 2;
        } else {
            a.error = 0;
        }
        errors += a.error;
    }
    if (n)
        v[n - 1].width = v[n - 1].integralSum = v[n - 1].error = 0;
    const double I = list.integral[0] + list.integral[1] + list.integral[2];
    const double before = list.previousIntegral;
    list.integralSum = I;
    // Light that was there on the last pass and has now vanished counts as fully uncertain. A list
    // whose budget is spent reports 0 instead, which is how refinement of it ends.
    if (before > 0 && !(I > 0)) {
        list.relativeError = 1.0;
    } else if (n >= list.budget || !(I > 0)) {
        // A negative previousIntegral means there is no earlier pass. With one, the estimate
        // averages the interval errors and the change in the integral. Brightness already gathered
        // enlarges the divisor, so the same error counts for less on a bright pixel.
        list.relativeError = 0;
    } else if (before >= 0) {
        list.relativeError = (errors + std::fabs(I - before)) / 2 / (I + brightness2);
    } else {
        list.relativeError = errors / (I + brightness2);
    }
    list.previousIntegral = I;
    list.integralValid = list.errorValid = true;
}

void Weights(RlMediumSampleList &list, double x)
{
    auto &v = list.samples;
    const size_t n = v.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        RlMediumSample &a = v[i];
        if (!(a.width > kNarrowest)) {
            a.weight = 0;
            continue;
        }
        double integral = a.integralSum;
        // An interval with two dark ends may still hide light in its middle. Borrowing half of its
        // brighter neighbour's integral gives it some samples at the edge of a lit region.
        if (integral == 0) {
            const double left = i > 0 ? v[i - 1].integralSum : 0;
            const double right = i + 2 < n ? v[i + 1].integralSum : 0;
            integral = std::max(left, right) / 2;
        }
        a.weight = x * a.error + (1 - x) / 2 * integral;
        if (!std::isfinite(a.weight) || a.weight < 0)
            a.weight = 0;
    }
}

// Adds up to `count` samples by weight (by width when every weight is 0),
// evaluated with `evaluate`; answers how many were added.
template <class Evaluate>
size_t Refine(RlLightRayData *d, RlMediumSampleList &list, size_t count, Evaluate evaluate, LtStatus *status)
{
    // Works from the widths and weights of the last Integrate and Weights calls. Inserting samples
    // makes those stale, so Integrate has to run before the list's integral or error is read
    // again.
    auto &v = list.samples;
    const size_t n = v.size();
    if (n < 2 || count == 0)
        return 0;
    // The budget limits the list as a whole, not one call; a list already at its budget gets
    // nothing.
    count = std::min(count, list.budget > n ? list.budget - n : 0);
    if (count == 0)
        return 0;
    double total = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        total += v[i].weight;
    const bool byWidth = !(total > 0);
    if (byWidth) {
        total = 0;
        for (size_t i = 0; i + 1 < n; ++i)
            total += v[i].width > kNarrowest ? v[i].width : 0;
        if (!(total > 0))
            return 0;
    }
    std::vector<size_t> share(n, 0);
    double carry = 0;
    size_t given = 0, best = 0;
    double bestWeight = -1;
    for (size_t i = 0; i + 1 < n; ++i) {
        // The fraction left over in one interval is carried to the next, so small weights still
        // add up to whole samples. Weights 0.25, 0.25, 0.5 with a count of 3 give 0.75, 1.5 and 2
        // after carrying, hence shares of 0, 1 and 2.
        const double w = byWidth ? (v[i].width > kNarrowest ? v[i].width : 0) : v[i].weight;
        // The share is taken before the count multiplies it: a huge weight
        // times the count would overflow to infinity, and an infinite or NaN
        // share has no integer.
        const double f = carry + w / total * static_cast<double>(count);
        const size_t left = count - given;
        size_t k = 0;
        if (f >= static_cast<double>(left))
            k = left;
        else if (f > 0)
            k = static_cast<size_t>(std::floor(f));
        carry = f - static_cast<double>(k);
        share[i] = k;
        given += k;
        if (w > bestWeight) {
            bestWeight = w;
            best = i;
        }
    }
    // Rounding can leave a sample unassigned at the end; it goes to the heaviest interval.
    if (given < count && bestWeight > 0)
        share[best] += count - given;
    std::vector<RlMediumSample> added;
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t k = share[i];
        if (!k)
            continue;
        double step = v[i].width / static_cast<double>(k + 1);
        // Spacing below the narrowest width is not allowed: the share is cut to about one sample
        // per 1e-6 of width, possibly to none. The answer can therefore be smaller than the count
        // asked for, and 0 tells the integrator that no progress is possible.
        if (step < kNarrowest) {
            k = static_cast<size_t>(v[i].width * 1e6);
            if (!k)
                continue;
            step = v[i].width / static_cast<double>(k + 1);
        }
        for (size_t j = 0; j < k; ++j) {
            // The jitter has to stay below half a step in size, or two neighbours could swap
            // places and the new samples would no longer be in ascending order. Evaluation results
            // are or-ed into the status, so one failing sample does not stop the others.
            RlMediumSample s = At(d, v[i].t + (static_cast<double>(j) + 0.5 + Jitter(d)) * step);
            *status |= evaluate(&s);
            added.push_back(s);
        }
    }
    const size_t old = v.size();
    v.insert(v.end(), added.begin(), added.end());
    // Both halves are already sorted, the old samples by invariant and the new ones because the
    // intervals were visited from left to right, so a merge is enough.
    std::inplace_merge(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(old), v.end(),
                       [](const RlMediumSample &a, const RlMediumSample &b) { return a.t < b.t; });
    list.integralValid = list.errorValid = false;
    return added.size();
}

// Value of a list at t, interpolated linearly between its samples.
void Interpolate(const RlMediumSampleList &list, double t, double *colour, LtInt32 *dark)
{
    // The list must hold at least one sample, since the search result is dereferenced. A value
    // between two samples counts as dark only if both of them are.
    const auto &v = list.samples;
    auto it =
        std::lower_bound(v.begin(), v.end(), t, [](const RlMediumSample &s, double x) { return s.t < x; });
    if (it == v.end()) {
        --it;
    }
    if (it == v.begin() || it->t == t) {
        for (int c = 0; c < 3; ++c)
            colour[c] = it->colour[c];
        *dark = it->dark;
        return;
    }
    const RlMediumSample &b = *it, &a = *(it - 1);
    const double f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 0;
    for (int c = 0; c < 3; ++c)
        colour[c] = a.colour[c] + (b.colour[c] - a.colour[c]) * f;
    *dark = a.dark && b.dark;
}

// The product of the light and density lists at the breakpoints of both.
void Multiply(RlLightRayData *d)
{
    // The list is rebuilt from scratch each time, from light and density lists that cover the same
    // segment. Copied widths and integrals are stale until Integrate runs on the result.
    auto &out = d->productList;
    out.samples.clear();
    out.budget = d->lightList.budget + d->densityList.budget;
    out.start = d->lightList.start;
    out.end = d->lightList.end;
    auto add = [&](const RlMediumSample &s, const RlMediumSampleList &other) {
        RlMediumSample p = s;
        double c[3];
        LtInt32 dark = 0;
        Interpolate(other, s.t, c, &dark);
        // A sample's own colour is exact at its t, while the other list contributes an
        // interpolated one. The product is linear in neither, so keeping the breakpoints of both
        // lists retains the detail of each.
        for (int i = 0; i < 3; ++i)
            p.colour[i] = s.colour[i] * c[i];
        p.sum = p.colour[0] + p.colour[1] + p.colour[2];
        p.dark = s.dark || dark || p.sum < kDark;
        out.samples.push_back(p);
    };
    for (const RlMediumSample &s : d->lightList.samples)
        add(s, d->densityList);
    for (const RlMediumSample &s : d->densityList.samples)
        add(s, d->lightList);
    std::sort(out.samples.begin(), out.samples.end(),
              [](const RlMediumSample &a, const RlMediumSample &b) { return a.t < b.t; });
    // The density list is first sampled at the light list's own parameters, so shared breakpoints
    // arrive twice. One of each pair is dropped to avoid intervals of zero width.
    out.samples.erase(
        std::unique(out.samples.begin(), out.samples.end(),
                    [](const RlMediumSample &a, const RlMediumSample &b) { return a.t == b.t; }),
        out.samples.end());
    // The product starts without a history, so its error estimate rests on the interval errors
    // alone.
    out.previousIntegral = -1.0;
}

bool Exceeds(const RlMediumSampleList &list, double threshold)
{
    return list.relativeError > threshold;
}

} // namespace

// Clipping.

LtStatus LiRayClipToBounds(const double *bounds, const double *origin, const double *direction, double *tmin,
                           double *tmax, LtInt32 *hit)
{
    // The hit flag is checked and cleared before anything else, so that it is valid on every later
    // return, including the bad-argument ones.
    if (!hit)
        return kBadArgument;
    *hit = 0;
    if (!bounds || !Finite3(origin) || !Finite3(direction) || !FiniteRange(tmin, tmax))
        return kBadArgument;
    for (int i = 0; i < 6; ++i)
        if (std::isnan(bounds[i]))
            return kBadArgument;
    // The bounds alternate minimum and maximum per axis, x first: plane 3 is the y maximum. tmin
    // and tmax are narrowed plane by plane, so after a miss they may already have changed; a
    // caller that needs them again must keep copies.
    for (int plane = 0; plane < 6; ++plane) {
        const int axis = plane / 2;
        const bool maximum = plane & 1;
        const double dir = direction[axis], o = origin[axis], p = bounds[plane];
        // d is positive when the ray enters through the plane. With x bounds 2 and 5, origin 0 and
        // direction +1 enters at s = 2 and leaves at s = 5. From origin 7 with direction -1 the
        // maximum plane becomes the entry, again at s = 2.
        const double d = maximum ? -dir : dir;
        // A ray parallel to the plane never crosses it, so only the side its origin lies on
        // counts. This also keeps a zero out of the division below.
        if (d == 0) {
            if (maximum ? o > p : o < p)
                return 0;
            continue;
        }
        const double s = (p - o) / dir;
        if (d > 0) {
            if (s > *tmax)
                return 0;
            if (s > *tmin)
                *tmin = s;
        } else {
            if (s < *tmin)
                return 0;
            if (s < *tmax)
                *tmax = s;
        }
    }
    *hit = 1;
    return 0;
}

LtStatus LiRayClipToSphere(const double *centre, double radius, const double *origin, const double *direction,
                           double *tmin, double *tmax, LtInt32 *hit)
{
    if (!hit)
        return kBadArgument;
    *hit = 0;
    if (!Finite3(centre) || !std::isfinite(radius) || !Finite3(origin) || !Finite3(direction) ||
        !FiniteRange(tmin, tmax))
        return kBadArgument;
    // The direction must be of unit length. Then a is the parameter of the point nearest the
    // centre, and e is the squared radius less the squared distance there. For a centre 10 ahead
    // and a radius of 3, a = 10 and e = 9, so the ray is inside from 7 to 13.
    const double w[3] = {centre[0] - origin[0], centre[1] - origin[1], centre[2] - origin[2]};
    const double a = Dot(w, direction), b = Dot(w, w), r2 = radius * radius;
    const double e = a * a + r2 - b;
    if (b >= r2) {
        if (!(a >= *tmin && a <= radius + *tmax && e >= 1e-6))
            return 0;
        const double root = std::sqrt(e);
        const double lo = std::max(a - root, *tmin), hi = std::min(a + root, *tmax);
        if (!(hi > lo))
            return 0;
        *tmin = lo;
        *tmax = hi;
        *hit = 1;
        return 0;
    }
    // The origin is inside the sphere, so only the far end is cut and tmin stays as given. The
    // clamp keeps a rounding error from reaching the square root as a negative number.
    const double root = std::sqrt(std::max(e, 0.0));
    if (!(*tmin <= radius + a && *tmin <= a + root))
        return 0;
    *tmax = std::min(a + root, *tmax);
    *hit = 1;
    return 0;
}

LtStatus LiRayClipToCone(const double *apex, const double *axis, double cosine, const double *origin,
                         const double *direction, double *tmin, double *tmax, LtInt32 *hit)
{
    if (!hit)
        return kBadArgument;
    *hit = 0;
    if (!Finite3(apex) || !Finite3(axis) || !std::isfinite(cosine) || !Finite3(origin) ||
        !Finite3(direction) || !FiniteRange(tmin, tmax))
        return kBadArgument;
    // Axis and direction must be of unit length, as the quadratic takes their squared lengths as
    // 1. A point p relative to the apex is inside when dot(p, axis) is positive and its square
    // exceeds cosine² * dot(p, p).
    const double o[3] = {origin[0] - apex[0], origin[1] - apex[1], origin[2] - apex[2]};
    const double c2 = cosine * cosine, ad = Dot(axis, direction), oa = Dot(o, axis);
    // Behind the apex plane and moving away from it.
    if (oa <= 0 && ad <= 0)
        return 0;
    // Take a 45 degree cone along z with its apex at 0, and a ray from (-2, 0, 1) along +x. That
    // gives a = 0.5, b = -1, c = 1.5, h0 = 1 and h1 = 0, so the ray is inside from s = 1 to s = 3,
    // where x runs from -1 to 1.
    ConeRay cone{c2 - ad * ad, c2 * Dot(o, direction) - oa * ad, c2 * Dot(o, o) - oa * oa, oa, ad};
    if (std::fabs(cone.b) < kConeTolerance && std::fabs(cone.c) < kConeTolerance &&
        Dot(o, o) < kConeTolerance) {
        // From the apex: inside when the direction is.
        if (ad > 0 && ad * ad > c2)
            *hit = 1;
        return 0;
    }
    double lo = 0, hi = 0;
    if (!ConeInterval(cone, &lo, &hi))
        return 0;
    const bool inside = cone.Inside(0);
    const double from = inside ? *tmin : std::max(lo, *tmin), to = std::min(hi, *tmax);
    if (!(to > from))
        return 0;
    *tmin = from;
    *tmax = to;
    *hit = 1;
    return 0;
}

LtStatus RlRayClipToCylinder(const double *point, const double *axis, double radius, const double *origin,
                             const double *direction, double *tmin, double *tmax, LtInt32 *hit)
{
    if (!hit)
        return kBadArgument;
    *hit = 0;
    if (!Finite3(point) || !Finite3(axis) || !std::isfinite(radius) || !Finite3(origin) ||
        !Finite3(direction) || !FiniteRange(tmin, tmax))
        return kBadArgument;
    // Removing the parts along the axis reduces the problem to a circle in the plane across it.
    // The axis must be of unit length for this projection to hold.
    const double w[3] = {origin[0] - point[0], origin[1] - point[1], origin[2] - point[2]};
    const double wa = Dot(w, axis), da = Dot(direction, axis);
    double wp[3], dp[3];
    for (int i = 0; i < 3; ++i) {
        wp[i] = w[i] - wa * axis[i];
        dp[i] = direction[i] - da * axis[i];
    }
    const double r2 = radius * radius;
    // Nearly parallel to the axis, the projected direction is almost zero and the roots run off to
    // huge values. The distance of the ray's origin from the axis decides instead, and the range
    // is left unclipped.
    if (std::fabs(da) > kParallelCosine) {
        if (Dot(wp, wp) >= r2)
            return 0;
        *hit = *tmax > *tmin;
        return 0;
    }
    // With radius 1 and a ray aimed straight at the axis from 5 away, A = 1, B = -5 and C = 24.
    // The discriminant is 1 and the ray is inside from 4 to 6. A ray that merely touches the
    // surface counts as a miss.
    const double A = Dot(dp, dp), B = Dot(wp, dp), C = Dot(wp, wp) - r2;
    const double disc = B * B - A * C;
    if (!(disc > 0) || !(A > 0))
        return 0;
    const double root = std::sqrt(disc);
    const double lo = std::max((-B - root) / A, *tmin), hi = std::min((-B + root) / A, *tmax);
    if (!(hi > lo))
        return 0;
    *tmin = lo;
    *tmax = hi;
    *hit = 1;
    return 0;
}

// The medium.

LtLightMedium LiLightMediumCreate(void)
{
    // The record comes from the kit's allocator, so it has to be released with
    // LiLightMediumDestroy and not with delete. The memory is given its default values before the
    // non-zero ones are set.
    auto *m = static_cast<LtLightMedium>(LiAllocate(sizeof(_LtLightMedium)));
    if (!m)
        return nullptr;
    *m = _LtLightMedium{};
    m->density = 0.1;
    m->extinction = 0.0;
    m->castShadows = 1;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0;
    return m;
}

// Frees the record alone; the density and scatter data it points to stay with whoever set them.
// Ray data keeps a plain pointer to its medium, so the medium must outlive any use of that ray
// data. The null result lets a caller clear its variable in the same statement.
LtLightMedium LiLightMediumDestroy(LtLightMedium medium)
{
    if (medium)
        LiDeallocate(medium);
    return nullptr;
}

LtStatus LiLightMediumShaderDensity(LtShader shader, const double *point, double *colour)
{
    // Runs the shader at a point of the medium by lending it the current globals: P is replaced
    // for the call, the colour is read from Co, and both are put back whatever the status is.
    // Without that, the surface being shaded would continue with the wrong position and colour.
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g || !g->P || !point || !colour)
        return kBadArgument;
    double savedP[3], savedCo[3];
    for (int i = 0; i < 3; ++i) {
        savedP[i] = g->P[i];
        savedCo[i] = g->Co[i];
        g->P[i] = point[i];
    }
    const LtStatus status = LiShaderExecute(shader);
    for (int i = 0; i < 3; ++i) {
        colour[i] = g->Co[i];
        g->P[i] = savedP[i];
        g->Co[i] = savedCo[i];
    }
    return status;
}

// Ray data.

RlLightRayData *RlLightRayDataGet(LtGenericLight light)
{
    return light ? light->rayDataRecord : nullptr;
}

// Dispatches through the light's method table. A light without the method, or no light at all,
// answers 0, since having no ray data to set up is not a failure.
LtStatus LiLightRayDataCreate(LtGenericLight light, LtLightMedium medium, double a, double b, double c)
{
    auto op = light ? reinterpret_cast<RayDataCreateFunc>(light->methods[kRayDataCreate]) : nullptr;
    return op ? op(light, medium, a, b, c) : 0;
}

LtGenericLight LiLightRayDataDestroy(LtGenericLight light)
{
    auto op = light ? reinterpret_cast<RayDataDestroyFunc>(light->methods[kRayDataDestroy]) : nullptr;
    return op ? static_cast<LtGenericLight>(op(light)) : nullptr;
}

LtStatus LiLightGenericRayDataCreate(LtGenericLight light, LtLightMedium medium, double, double, double)
{
    if (!light || !medium)
        return kBadArgument;
    // A medium from a document's arguments: its density and colour must be
    // numbers, or every colour it scatters would be too.
    if (!std::isfinite(medium->density) || medium->density < 0 || !Finite3(medium->colour) ||
        std::isnan(medium->extinction))
        return kBadArgument;
    // The old record goes only after the arguments have passed, so a bad medium leaves the light
    // as it was. If memory then runs out, the light is left without ray data and later
    // illumination calls answer kRefused.
    if (light->rayDataRecord)
        LiLightGenericRayDataDestroy(light);
    auto *d = new (std::nothrow) RlLightRayData{};
    auto *table = d ? new (std::nothrow) double[kRlJitterCount] : nullptr;
    // The table comes from a generator of its own: seeding the kit's shared
    // generator would restart every other user's sequence.
    RlRandomGenerator *random = table ? LiRandomGeneratorCreate() : nullptr;
    // One test covers all three allocations, as each is tried only if the one before it succeeded;
    // deleting a null pointer does nothing.
    if (!random) {
        delete[] table;
        delete d;
        return kNoMemory;
    }
    LiRandomGeneratorInitialise(kJitterSeed, random);
    // A draw between 0 and 1 becomes an offset between -0.35 and 0.35. Staying below 0.5 in size
    // is what keeps jittered neighbours in order in Refine.
    for (int i = 0; i < kRlJitterCount; ++i)
        table[i] = (0.5 - LiRandomGeneratorDouble(random)) * 0.7;
    LiRandomGeneratorDestroy(random);
    d->jitter = table;
    d->jitterIndex = 0;
    d->jitterStamp = -1;
    d->medium = medium;
    // With a density function the medium's own colour is left out of the scattering below, because
    // the function's colour multiplies the light at each sample instead.
    d->inhomogeneous = medium->densityData != nullptr && medium->densityFunction != nullptr;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        d->scattering[i] = d->inhomogeneous ? medium->density : medium->colour[i] * medium->density;
        sum += d->scattering[i];
    }
    // The inverse of the mean scattering. It converts a colour on the ray back to the scale of the
    // light integral: density 0.1 with a white colour gives 0.1 per channel and a normaliser of
    // 10. A medium that scatters nothing gets 0 instead of a division by zero.
    d->normaliser = sum > 0 && std::isfinite(sum) ? 3.0 / sum : 0.0;
    // An infinite extinction passes the argument check above but counts as none here, as does a
    // negative one.
    LtFloat k = std::isfinite(medium->extinction) && medium->extinction > 0 ? medium->extinction : 0.0;
    if (k > 0)
        LiUnitsLinearScale(&k);
    d->extinction = k;
    d->previousIntegral = -1.0;
    double cut[3] = {0, 0, 0};
    RlPixelSaturationScaled(cut);
    d->cutOff = d->normaliser * (cut[0] + cut[1] + cut[2]);
    d->radius = kUnbounded;
    light->rayDataRecord = d;
    return 0;
}

void *LiLightGenericRayDataDestroy(LtGenericLight light)
{
    // May be called for a light without ray data, and twice in a row, since the pointer is
    // cleared. The medium belongs to the caller and is not freed.
    if (!light || !light->rayDataRecord)
        return nullptr;
    RlLightRayData *d = light->rayDataRecord;
    delete[] d->jitter;
    delete d;
    light->rayDataRecord = nullptr;
    return nullptr;
}

// Illumination along rays.

LtStatus LiLightIlluminateRay(LtGenericLight light, const double *origin, const double *direction, double t0,
                              double t1, LtLightMedium medium, double q1, double q2, double threshold,
                              double *colour)
{
    // The entry to a light's own ray method. With no method the colour is set to black; the
    // integrating routines below add to the colour they are given, so a caller must put a starting
    // value in it.
    auto op = light ? reinterpret_cast<IlluminateRayFunc>(light->methods[kRayIlluminate]) : nullptr;
    if (!op) {
        if (colour)
            colour[0] = colour[1] = colour[2] = 0;
        return 0;
    }
    return op(light, origin, direction, t0, t1, medium, q1, q2, threshold, colour);
}

LtStatus RlLightRayIntegrate(LtGenericLight light, const double *origin, const double *direction, double t0,
                             double t1, LtLightMedium medium, double q1, double q2, double threshold,
                             double *colour)
{
    RlLightRayData *d = RlLightRayDataGet(light);
    if (!d)
        return kRefused;
    if (!colour || !medium || !Finite3(origin) || !Finite3(direction) || !std::isfinite(t0) ||
        !std::isfinite(t1) || std::isnan(threshold) || !Finite3(colour))
        return kBadArgument;
    // Only the pointer is taken over. Scattering, extinction, normaliser and cut-off keep the
    // values computed at creation, so a change to the medium's density, colour or extinction needs
    // new ray data.
    d->medium = medium;
    // Brings the colour gathered so far to the scale of the cut-off. Once it is past that, more
    // light would not show, and the ray returns with its colour unchanged.
    const double m = (colour[0] + colour[1] + colour[2]) * d->normaliser;
    if (m > d->cutOff)
        return 0;
    // Doubled because the list integrals are stored at twice their area, so that the two can be
    // added in the error estimates.
    d->brightness2 = 2 * m;
    if (d->clipToSphere) {
        LtInt32 hit = 0;
        LiRayClipToSphere(d->lightPosition, d->radius, origin, direction, &t0, &t1, &hit);
        if (!hit)
            return 0;
    }
    // Moves both ends inwards by a millionth of the length, so that no sample sits exactly on a
    // clipped boundary. A segment from 0 to 10 becomes 0.00001 to 9.99999.
    const double pull = (t1 - t0) * 1e-6;
    t0 += pull;
    t1 -= pull;
    if (!(t1 - t0 >= 2e-7)) {
        colour[0] = colour[1] = colour[2] = 0;
        return 0;
    }
    d->segmentStart = t0;
    d->segmentEnd = t1;
    d->segmentLength = t1 - t0;
    for (int i = 0; i < 3; ++i) {
        d->origin[i] = origin[i];
        d->direction[i] = direction[i];
        d->reversed[i] = -direction[i];
    }
    RlShaderGlobals *g = LiShaderGetGlobals();
    const long long stamp = g ? g->sampleStamp : 0;
    // The jitter position restarts whenever the shading sample changes, from a table entry chosen
    // by the stamp. Further rays of the same sample carry on through the table, so they do not
    // repeat its offsets.
    if (stamp != d->jitterStamp) {
        d->jitterStamp = stamp;
        // The remainder of a negative stamp is negative in C++; adding the count and reducing
        // again brings it into the table's range.
        const long long slot = ((stamp % kRlJitterCount) + kRlJitterCount) % kRlJitterCount;
        // Spreads the chosen offset over the table: an offset of 0 starts at 256, and offsets of
        // ±0.35 start at 435 and 76. The clamp keeps the index valid for any table size.
        d->jitterIndex = static_cast<int>(std::trunc(512 * d->jitter[slot] + 256));
        d->jitterIndex = std::clamp(d->jitterIndex, 0, kRlJitterCount - 1);
    }

    // q1 sets the samples placed up front and q2 the ceiling for adaptive ones. With both at 0.5
    // that is 75 and 100. At least 5 are used, which is what the fixed start below places.
    const size_t c0 = std::max<size_t>(Count(q1, 150), 5);
    const size_t budget = std::max(c0, Count(q2, 200));
    RlMediumSampleList &list = d->lightList;
    list.samples.clear();
    list.budget = budget;
    list.start = t0;
    list.end = t1;
    list.previousIntegral = -1.0;

    // The middle sample: nearest the light's axis or position when that
    // lies inside the segment.
    double middle = 0;
    bool placed = false;
    if (d->clipToCone) {
        const double da = Dot(direction, d->coneAxis);
        if (1 - da * da > 1e-6) {
            // Closest point of the ray to the axis line through the light.
            const double w[3] = {origin[0] - d->lightPosition[0], origin[1] - d->lightPosition[1],
                                 origin[2] - d->lightPosition[2]};
            // Both directions must be of unit length. The divisor is the squared sine of the angle
            // between ray and axis, which is why nearly parallel rays are kept out by the test
            // above.
            middle = (da * Dot(w, d->coneAxis) - Dot(w, direction)) / (1 - da * da);
        } else {
            middle = 0;
        }
        placed = true;
    } else if (d->clipToSphere) {
        const double w[3] = {d->lightPosition[0] - origin[0], d->lightPosition[1] - origin[1],
                             d->lightPosition[2] - origin[2]};
        middle = Dot(w, direction);
        placed = true;
    }
    // A peak outside the segment is of no use, so the sample goes near the midpoint instead,
    // shifted by a fifth of the jitter times the length: at most 7 percent for offsets up to 0.35.
    if (!placed || !(middle > t0 && middle < t1))
        middle = Jitter(d) * d->segmentLength * 0.2 + (t0 + t1) / 2;

    const bool mediumShadows = medium->castShadows != 0;
    LtStatus status = 0;
    d->shadowsOn = 0;
    // The shadow flag is read at each call, not when the lambda is made, so setting shadowsOn
    // later changes what the same evaluate does.
    auto evaluate = [&](RlMediumSample *s) { return InScatter(light, d, mediumShadows && d->shadowsOn, s); };
    for (double t : {t0, middle, t1}) {
        RlMediumSample s = At(d, t);
        status |= evaluate(&s);
        list.samples.push_back(s);
    }
    // Puts one jittered sample into each of the two intervals, the right one first, so that the
    // insertion does not shift the indices of the left one. The list then holds five sorted
    // samples.
    for (int i = 1; i >= 0; --i) {
        const double left = list.samples[i].t, width = list.samples[i + 1].t - left;
        RlMediumSample s = At(d, left + width * (0.5 + Jitter(d)));
        status |= evaluate(&s);
        list.samples.insert(list.samples.begin() + i + 1, s);
    }
    Integrate(list, d->brightness2);
    Weights(list, 0.2);
    // The first five samples are taken without shadows. Only when they find light are they
    // evaluated again with shadow tests, which spares that cost on segments the light does not
    // reach. Samples added later use the shadows from the start.
    if (list.integralSum > 0 && mediumShadows && light->castsShadows) {
        d->shadowsOn = 1;
        for (RlMediumSample &s : list.samples)
            status |= evaluate(&s);
        list.integralValid = list.errorValid = false;
        Integrate(list, d->brightness2);
        Weights(list, 0.2);
    }
    // Five samples are already in place, so the rest of the up-front count is added here by
    // weight. Counts from 5 to 9 are left to the adaptive loop.
    if (c0 > 9) {
        Refine(d, list, c0 - 5, evaluate, &status);
        Integrate(list, d->brightness2);
    }

    RlMediumSampleList *working = &list;
    auto density = reinterpret_cast<RlMediumDensityFunc>(medium->densityFunction);
    auto evaluateDensity = [&](RlMediumSample *s) {
        s->colour[0] = s->colour[1] = s->colour[2] = 0;
        const LtStatus r = density(medium->densityData, s->position, s->colour);
        for (double &v : s->colour)
            if (!std::isfinite(v))
                v = 0;
        s->sum = s->colour[0] + s->colour[1] + s->colour[2];
        s->dark = s->sum < kDark;
        return r;
    };
    if (d->inhomogeneous && density) {
        RlMediumSampleList &dl = d->densityList;
        // The density gets three times the light's samples per unit of quality, 225 against 75 at
        // 0.5, and never fewer than the light list holds, because every light parameter is sampled
        // below.
        const size_t n = std::max(Count(q1, 450), list.samples.size());
        dl.samples.clear();
        dl.budget = std::min(kRlMediumSampleCap, std::max(n, Count(q2, 600)));
        dl.start = t0;
        dl.end = t1;
        dl.previousIntegral = -1.0;
        for (const RlMediumSample &ls : list.samples) {
            RlMediumSample s = At(d, ls.t);
            status |= evaluateDensity(&s);
            dl.samples.push_back(s);
        }
        Integrate(dl, 0);
        Weights(dl, 0.2);
        if (n > dl.samples.size()) {
            Refine(d, dl, n - dl.samples.size(), evaluateDensity, &status);
            Integrate(dl, 0);
        }
        // From here the product of both lists is what is integrated and tested. It is derived
        // data: samples go into the light and density lists, and the product must be rebuilt after
        // each refinement.
        Multiply(d);
        Integrate(d->productList, d->brightness2);
        working = &d->productList;
    }

    while (working->relativeError > threshold) {
        // Stops when there is next to no light to refine, or when the ray has become bright enough
        // to reach the cut-off, where more accuracy would not show.
        if (!(working->integralSum > 1e-6) || working->integralSum + d->brightness2 >= d->cutOff)
            break;
        size_t added = 0;
        // Only a list whose own error is still above the threshold gets up to ten more samples.
        // Weights are recomputed first with the stress on error, because the previous insertion
        // made them stale.
        if (Exceeds(list, threshold)) {
            Weights(list, 0.9);
            added += Refine(d, list, 10, evaluate, &status);
            Integrate(list, d->brightness2);
        }
        if (working != &list) {
            RlMediumSampleList &dl = d->densityList;
            if (Exceeds(dl, threshold)) {
                Weights(dl, 0.9);
                added += Refine(d, dl, 10, evaluateDensity, &status);
                Integrate(dl, 0);
            }
            Multiply(d);
            Integrate(d->productList, d->brightness2);
        }
        // Nothing more could be placed (every interval is at its narrowest
        // or every budget is spent): the estimate stands.
        if (!added ||
            (!Exceeds(list, threshold) && (working == &list || !Exceeds(d->densityList, threshold))))
            break;
    }
    double added[3];
    for (int i = 0; i < 3; ++i) {
        d->integral[i] = working->integral[i];
        // The 0.5 undoes the doubled trapezoid sums of Integrate, and the scattering turns light
        // along the ray into colour. The result is built aside, so that a non-finite channel
        // leaves the caller's colour untouched as a whole.
        added[i] = colour[i] + d->scattering[i] * working->integral[i] * 0.5;
    }
    d->previousIntegral = working->integralSum;
    // A medium dense beyond what doubles hold adds no light it cannot say.
    if (!Finite3(added))
        return status | kBadArgument;
    for (int i = 0; i < 3; ++i)
        colour[i] = added[i];
    return status;
}

LtStatus LiLightOmniIlluminateRay(LtGenericLight light, const double *position, const double *origin,
                                  const double *direction, double t0, double t1, LtLightMedium medium,
                                  double q1, double q2, double threshold, double *colour)
{
    RlLightRayData *d = RlLightRayDataGet(light);
    if (!d)
        return kRefused;
    if (!Finite3(position))
        return kBadArgument;
    // The flags stay in the ray data between calls, so each kind of light sets both before
    // integrating. Here they make RlLightRayIntegrate clip to the radius of influence and aim its
    // middle sample at the light's position.
    d->clipToSphere = 1;
    d->clipToCone = 0;
    for (int i = 0; i < 3; ++i)
        d->lightPosition[i] = position[i];
    SetUpRadius(light, d);
    return RlLightRayIntegrate(light, origin, direction, t0, t1, medium, q1, q2, threshold, colour);
}

LtStatus LiLightSpotIlluminateRay(LtGenericLight light, const double *apex, const double *axis, double cosine,
                                  const double *origin, const double *direction, double t0, double t1,
                                  LtLightMedium medium, double q1, double q2, double threshold,
                                  double *colour)
{
    RlLightRayData *d = RlLightRayDataGet(light);
    if (!d)
        return kRefused;
    LtInt32 hit = 0;
    // The segment is cut to the cone before any ray data changes, so a ray that misses costs
    // nothing more and leaves the colour alone. The answer is then the clip's own: 0 for a miss,
    // an error for bad arguments.
    const LtStatus clip = LiRayClipToCone(apex, axis, cosine, origin, direction, &t0, &t1, &hit);
    if (!hit)
        return clip;
    d->clipToSphere = 0;
    d->clipToCone = 1;
    for (int i = 0; i < 3; ++i) {
        d->lightPosition[i] = apex[i];
        d->coneAxis[i] = axis[i];
    }
    SetUpRadius(light, d);
    return RlLightRayIntegrate(light, origin, direction, t0, t1, medium, q1, q2, threshold, colour);
}

LtStatus LiLightDistantIlluminateRay(LtGenericLight light, void *, const double *origin,
                                     const double *direction, double t0, double t1, LtLightMedium medium,
                                     double q1, double q2, double threshold, double *colour)
{
    RlLightRayData *d = RlLightRayDataGet(light);
    if (!d)
        return kRefused;
    // A distant light has no position or radius, so nothing shortens the segment: t1 must be
    // finite on entry, or the integration refuses it.
    d->clipToSphere = d->clipToCone = 0;
    return RlLightRayIntegrate(light, origin, direction, t0, t1, medium, q1, q2, threshold, colour);
}

LtStatus LiLightConfinedDistantIlluminateRay(LtGenericLight light, const double *point, const double *axis,
                                             double radius, const double *origin, const double *direction,
                                             double t0, double t1, LtLightMedium medium, double q1, double q2,
                                             double threshold, double *colour)
{
    RlLightRayData *d = RlLightRayDataGet(light);
    if (!d)
        return kRefused;
    LtInt32 hit = 0;
    // A ray nearly parallel to the axis can hit with its range unshortened, so an infinite t1 may
    // survive the clip and is then refused by the integration.
    const LtStatus clip = RlRayClipToCylinder(point, axis, radius, origin, direction, &t0, &t1, &hit);
    if (!hit)
        return clip;
    d->clipToSphere = d->clipToCone = 0;
    return RlLightRayIntegrate(light, origin, direction, t0, t1, medium, q1, q2, threshold, colour);
}
