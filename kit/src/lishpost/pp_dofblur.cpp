// The scatter blur of "depth of field": every pixel outside the sharp zone
// spreads its colour over a disc (an ellipse for non-square pixels) whose
// radius is its blur circle, weighted by a Gaussian of weight sum 200 and
// by the reciprocal of its squared depth so nearer pixels weigh more; each
// output pixel is the weighted mean of what reached it. Sums are kept in
// the blur's own rows of doubles and written to "Bo" once divided, so the
// result does not depend on the buffer's storage precision.
#include "lishader.h"
#include "liview.h"
#include "pp_dof.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
// Contributions are computed again only when the colour moves this far.
constexpr double kSameColour = 0.001;
// A weight sum below this reached nothing: the pixel stays black.
constexpr double kNothingReached = 1e-30;
// The weight of a direct write, over the depth.
constexpr double kDirectWeight = 100;
// The weights of one kernel add up to this.
constexpr double kKernelWeight = 200;

struct Span
{
    LtInt32 first, last;
};

// One blur kernel: its rows as spans of columns with the elements' weights,
// and the contributions last computed for a colour.
struct Kernel
{
    LtInt32 size = 0, rowRadius = 0, columnRadius = 0;
    std::vector<Span> rows;
    std::vector<double> weights, contributions, scaled;
    double colour[4] = {-1, -1, -1, -1};

    void Make(LtInt32 P, double aspect)
    {
        size = P;
        std::vector<LtInt32> half;
        if (aspect == 1) {
            rowRadius = columnRadius = P;
            half.assign(2 * size_t(P) + 1, 0);
            half[P] = P;
            LtInt32 h = P, k = 1;
            while (k <= h) {
                half[P - k] = half[P + k] = h;
                if (h == k)
                    break;
                if (int64_t{h} * h + int64_t{k + 1} * (k + 1) > int64_t{P} * P) {
                    half[P - h] = half[P + h] = k;
                    --h;
                }
                ++k;
            }
        } else {
            if (aspect >= 1) {
                rowRadius = P;
                columnRadius = std::max<LtInt32>(1, static_cast<LtInt32>(P / aspect));
            } else {
                rowRadius = std::max<LtInt32>(0, static_cast<LtInt32>(aspect * P));
                columnRadius = P;
            }
            const LtInt32 V = rowRadius, U = columnRadius;
            half.assign(2 * size_t(V) + 1, U);
            for (LtInt32 k = 1; k <= V; ++k) {
                const double r = U * std::sqrt(std::max(0.0, 1.0 - double(k) * k / (double(V) * V)));
                const LtInt32 hk = std::max<LtInt32>(1, static_cast<LtInt32>(std::floor(r + 0.5)));
                half[V - k] = half[V + k] = hk;
            }
        }
        const LtInt32 C = columnRadius;
        rows.clear();
        for (LtInt32 h : half)
            rows.push_back({C - h, C + h});
        weights.clear();
        double sum = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            for (LtInt32 j = rows[i].first; j <= rows[i].last; ++j) {
                double dy = double(i) - P, dx = double(j) - P;
                if (aspect < 1)
                    dy = i / aspect - P;
                else if (aspect > 1)
                    dx = aspect * j - P;
                const double w = std::exp(-3 * (dx * dx + dy * dy) / (double(P) * P));
                weights.push_back(w);
                sum += w;
            }
        for (double &w : weights)
            w *= kKernelWeight / sum;
        contributions.assign(weights.size() * 4, 0);
        scaled.assign(weights.size(), 0);
    }
};

struct Lens
{
    double f, An, Am, n2, m2, v, ppu, l2, far2, greatestFar, greatestNear, nearEnd, farEnd;
    double nearSlope, nearOffset, farSlope, farOffset, k2, zone, nearBlur, farBlur;
    LtInt32 kernels;
    bool ignoreBackground, nearBlurs, farBlurs, scaled;
};

double Uniform(void *data, LtNat32 index)
{
    return RlStUniformReal(data, index);
}

bool Flag(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, index, &v);
    return v.value.n32 != 0;
}

Lens ReadLens(void *data)
{
    Lens L{};
    L.f = Uniform(data, kRlDofFocal);
    L.An = Uniform(data, kRlDofNearAperture);
    L.Am = Uniform(data, kRlDofFarAperture);
    L.n2 = Uniform(data, kRlDofNearLimit2);
    L.m2 = Uniform(data, kRlDofFarLimit2);
    L.v = Uniform(data, kRlDofImageDistance);
    L.ppu = Uniform(data, kRlDofPixelsPerUnit);
    L.l2 = Uniform(data, kRlDofNearest2);
    L.far2 = Uniform(data, kRlDofFarClip2);
    L.greatestFar = Uniform(data, kRlDofGreatestFar);
    L.greatestNear = Uniform(data, kRlDofGreatestNear);
    L.nearEnd = Uniform(data, kRlDofNearEnd);
    L.farEnd = Uniform(data, kRlDofFarEnd);
    L.nearSlope = Uniform(data, kRlDofNearSlope);
    L.nearOffset = Uniform(data, kRlDofNearOffset);
    L.farSlope = Uniform(data, kRlDofFarSlope);
    L.farOffset = Uniform(data, kRlDofFarOffset);
    L.k2 = Uniform(data, kRlDofScale2);
    L.zone = Uniform(data, kRlDofZoneThreshold);
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kRlDofKernels, &v);
    L.kernels = std::max<LtInt32>(1, v.value.i32);
    L.ignoreBackground = Flag(data, kRlDofIgnoreBackground);
    L.nearBlurs = Flag(data, kRlDofNearBlurs);
    L.farBlurs = Flag(data, kRlDofFarBlurs);
    L.scaled = Flag(data, kRlDofScaled);
    RlShaderDataGetItem(data, kRlStArgument, kRlDofArgNearBlur, &v);
    L.nearBlur = v.value.d;
    RlShaderDataGetItem(data, kRlStArgument, kRlDofArgFarBlur, &v);
    L.farBlur = v.value.d;
    return L;
}

// A circle adjusted by a side's blur factor: multiplied by it at and above
// the ramp's end; below the end, for a factor above 1, by the ramp's line,
// which grows from 1 at the zone limit's circle to the factor at the end
// (never below 1), so circles grow smoothly with depth.
double Adjust(double circle, double blur, double end, double slope, double offset)
{
    if (circle >= end || !(blur > 1))
        return circle * blur;
    return circle * std::max(1.0, slope * circle + offset);
}

// The sums of one run over the sub-image: colour (and alpha) and weight
// per pixel.
struct Sums
{
    LtInt32 width = 0, height = 0, channels = 3;
    std::vector<double> colour, weight;
};

void Direct(Sums &s, LtInt32 x, LtInt32 y, const double *c, double reciprocal)
{
    const size_t at = size_t(y) * s.width + x;
    const double w = kDirectWeight * reciprocal;
    for (LtInt32 k = 0; k < s.channels; ++k)
        s.colour[at * s.channels + k] += c[k] * w;
    s.weight[at] += w;
}

void Scatter(Sums &s, Kernel &K, LtInt32 x, LtInt32 y, const double *c, double reciprocal)
{
    bool same = true;
    for (LtInt32 k = 0; k < s.channels; ++k)
        same = same && std::fabs(c[k] - K.colour[k]) <= kSameColour;
    if (!same) {
        for (size_t e = 0; e < K.weights.size(); ++e) {
            K.scaled[e] = K.weights[e] * reciprocal;
            for (LtInt32 k = 0; k < s.channels; ++k)
                K.contributions[4 * e + k] = c[k] * K.scaled[e];
        }
        for (LtInt32 k = 0; k < s.channels; ++k)
            K.colour[k] = c[k];
    }
    size_t e = 0;
    for (size_t r = 0; r < K.rows.size(); ++r) {
        const Span span = K.rows[r];
        const size_t count = size_t(span.last - span.first + 1);
        const int64_t row = int64_t{y} - K.rowRadius + int64_t(r);
        if (row < 0 || row >= s.height) {
            e += count;
            continue;
        }
        for (LtInt32 j = span.first; j <= span.last; ++j, ++e) {
            const int64_t column = int64_t{x} - K.columnRadius + j;
            if (column < 0 || column >= s.width)
                continue;
            const size_t at = size_t(row) * s.width + size_t(column);
            for (LtInt32 k = 0; k < s.channels; ++k)
                s.colour[at * s.channels + k] += K.contributions[4 * e + k];
            s.weight[at] += K.scaled[e];
        }
    }
}

LtStatus AdditiveOff(LtScreenBuffer out)
{
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    return out ? LiScreenBufferSetControl(out, LI_CONTROL_SCREEN_BUFFER_ACCUMULATE, &off) : kRefused;
}

// Writes the sums into "Bo", divided by their weights unless the run was
// stopped.
LtStatus WriteSums(LtScreenBuffer out, const Sums &s, bool divide)
{
    const LtInt32 n = s.channels;
    std::vector<double> line(size_t(s.width) * n);
    for (LtInt32 y = 0; y < s.height; ++y) {
        if (divide)
            if (LtStatus interrupted = RlPostprocessCheckInterrupt())
                return interrupted;
        for (LtInt32 x = 0; x < s.width; ++x) {
            const size_t at = size_t(y) * s.width + x;
            const double w = s.weight[at];
            for (LtInt32 k = 0; k < n; ++k) {
                const double sum = s.colour[at * n + k];
                line[size_t(x) * n + k] = !divide ? sum : w >= kNothingReached ? sum / w : 0.0;
            }
        }
        const LtStatus written = n == 4 ? LiScreenBufferSetScanRGBAFloat(out, LtNat32(y), line.data())
                                        : LiScreenBufferSetScanRGBFloat(out, LtNat32(y), line.data());
        if (written)
            return written;
    }
    return 0;
}

LtStatus Blur(void *data, LtScreenBuffer in, LtScreenBuffer out)
{
    const Lens L = ReadLens(data);
    if (!(L.greatestNear >= 1) && !(L.greatestFar >= 1))
        return LiScreenBufferCopyContents(out, in);
    LtNat32 sub[4] = {}, contents = 0;
    if (LiScreenBufferGetSubImage(out, sub) || LiScreenBufferCheckContents(in, &contents))
        return kRefused;
    LtNat32 resolution[2] = {};
    double aspect = 1;
    if (LiViewGetResolution(LiViewGet(), &resolution[0], &resolution[1], &aspect) || !(aspect > 0) ||
        !std::isfinite(aspect))
        aspect = 1;
    Sums s;
    s.width = LtInt32(sub[1] - sub[0] + 1);
    s.height = LtInt32(sub[3] - sub[2] + 1);
    const bool alpha = (contents & LI_SCREEN_BUFFER_ALPHA) != 0;
    s.channels = alpha ? 4 : 3;
    const size_t pixels = size_t(s.width) * size_t(s.height);
    std::vector<std::unique_ptr<Kernel>> kernels;
    std::vector<double> row;
    try {
        s.colour.assign(pixels * s.channels, 0);
        s.weight.assign(pixels, 0);
        kernels.resize(size_t(L.kernels) + 1);
        row.resize(size_t(s.width) * (s.channels + 1));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    if (alpha) {
        const LtData zero = RlDataReal(0, LtTypeFloat);
        if (LtStatus made = LiScreenBufferAllocateData(out, LI_SCREEN_BUFFER_ALPHA))
            return made;
        if (LtStatus cleared = LiScreenBufferClear(out, LI_SCREEN_BUFFER_ALPHA, &zero))
            return cleared;
    }
    RlPostprocessProgress(0);
    const LtInt32 step = s.channels + 1;
    double lastDepth = -1, reciprocal = 0, circle = -1, circleDepth = -1;
    double progress = 0;
    LtStatus status = 0;
    for (LtInt32 y = 0; y < s.height && status == 0; ++y) {
        if ((status = RlPostprocessCheckInterrupt()) != 0)
            break;
        status = alpha ? LiScreenBufferGetScanRGBAZFloat(in, LtNat32(y), row.data())
                       : LiScreenBufferGetScanRGBZFloat(in, LtNat32(y), row.data());
        if (status)
            break;
        for (LtInt32 x = 0; x < s.width && status == 0; ++x) {
            const double *c = row.data() + size_t(x) * step;
            double z = c[step - 1];
            if (L.scaled)
                z *= L.k2;
            if (z > L.far2)
                z = L.far2;
            // Nearer than the nearest depth considered (or not a number):
            // the pixel adds nothing.
            if (!(z >= L.l2))
                continue;
            const bool fresh = z != lastDepth;
            if (fresh)
                reciprocal = 1 / z;
            bool blur;
            if (L.n2 <= z && z <= L.m2 && circle < L.zone)
                blur = false;
            else
                blur = (!L.ignoreBackground || z != L.far2) && (L.greatestFar >= 1 || z < L.n2) &&
                       (L.greatestNear >= 1 || z > L.m2);
            if (blur && z != circleDepth) {
                circleDepth = z;
                if (z == L.far2)
                    circle = L.greatestFar;
                else
                    circle = RlDofCircle(L.ppu, z >= L.n2 ? L.Am : L.An, L.f, L.v, std::sqrt(z));
                if (L.nearBlurs && z < L.n2)
                    circle = Adjust(circle, L.nearBlur, L.nearEnd, L.nearSlope, L.nearOffset);
                if (L.farBlurs && z > L.m2)
                    circle = Adjust(circle, L.farBlur, L.farEnd, L.farSlope, L.farOffset);
            }
            lastDepth = z;
            if (!blur || !(circle >= 0.5)) {
                Direct(s, x, y, c, reciprocal);
                continue;
            }
            const LtInt32 P =
                static_cast<LtInt32>(std::clamp(std::floor(circle + 1), 1.0, static_cast<double>(L.kernels)));
            if (!kernels[P]) {
                try {
                    kernels[P] = std::make_unique<Kernel>();
                    kernels[P]->Make(P, aspect);
                } catch (const std::bad_alloc &) {
                    status = kNoMemory;
                    break;
                }
            }
            Scatter(s, *kernels[P], x, y, c, reciprocal);
        }
        progress += 100.0 / s.height;
        RlPostprocessProgress(progress);
    }
    status |= AdditiveOff(out);
    if (status & kNoMemory)
        return status;
    // A stopped run leaves the weighted sums in "Bo", undivided.
    const LtStatus written = WriteSums(out, s, status == 0);
    return status | written;
}

} // namespace

LtStatus RlDofEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    LtScreenBuffer out = g ? RlPostprocessBuffer(g->Bo) : nullptr;
    if (!in || !out) {
        AdditiveOff(out);
        return RlPostprocessSetStatus(kRefused);
    }
    LtStatus status = Blur(data, in, out);
    status |= AdditiveOff(out);
    return RlPostprocessSetStatus(status);
}
