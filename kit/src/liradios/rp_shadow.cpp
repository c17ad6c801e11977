// Shadowed patch-to-point transfer: the sample segments between a
// receiving point and a shooting patch tested for occluders.
#include "rp_shadow.h"

#include "rp_state.h"
#include "si_shadw.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

constexpr LtStatus kInterrupted = 64;
// The shadow segment leaves this much at each end, so that neither the
// receiving surface nor the patch itself occludes it.
constexpr double kShadowGap = 0.001;

double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void SampleOn(const RlRadiosityPatchShape &patch, const double w[3], double s[3])
{
    for (int i = 0; i < 3; ++i)
        s[i] = w[0] * patch.v[0][i] + w[1] * patch.v[1][i] + w[2] * patch.v[2][i];
}

// One segment from p along u for r: its transmission (0 blocked, 1 clear)
// and, for transparent occluders, the filter colour it multiplies.
LtStatus Segment(const RlRadiosityShadowing &shadowing, const double p[3], const double u[3], double r,
                 double *transmission, double filter[3])
{
    // The shadow tests take their start distance as two 32-bit words, low
    // word first.
    uint64_t bits = 0;
    std::memcpy(&bits, &kShadowGap, sizeof bits);
    const auto low = static_cast<LtNat32>(bits), high = static_cast<LtNat32>(bits >> 32);
    *transmission = 1.0;
    if (!shadowing.transparent)
        return LiLightPointToPointHardShadow(nullptr, p, u, low, high, r - kShadowGap, transmission);
    return LiLightPointToPointTransparentHardShadow(shadowing.flags, nullptr, p, u, low, high, r - kShadowGap,
                                                    transmission, filter);
}

// Joins a shadow test's status: an interrupt is kept and the samples go
// on, the latch installed when another sample follows; anything else ends
// the transfer.
bool Join(LtStatus status, LtStatus *joined, bool more, bool *latched)
{
    if (status && status != kInterrupted) {
        *joined = status;
        return false;
    }
    if (status == kInterrupted && more && !*latched)
        *latched = RlRadiosityLatchBegin();
    *joined |= status;
    return true;
}

// The sampled factor with its samples tested; *weight receives the
// per-channel weight of the source colour (the transmission or the
// filter).
LtStatus SampledShadowed(const RlRadiosityPatchShape &patch, const double p[3],
                         const RlRadiosityPlane &receiver, int row, const RlRadiosityShadowing &shadowing,
                         double *factor, double weight[3])
{
    *factor = 0;
    weight[0] = weight[1] = weight[2] = 1.0;
    const RlRadiositySampleRowData samples = RlRadiositySamplePattern(row);
    if (samples.count == 0)
        return 0;
    const double n = static_cast<double>(samples.count), share = patch.area / n;
    double sum = 0, transmitted = 0, filter[3] = {1, 1, 1};
    bool partial = false;
    LtStatus status = 0;
    bool latched = false;
    for (size_t k = 0; k < samples.count; ++k) {
        double s[3], u[3], r = 0, f = 0;
        SampleOn(patch, samples.weights[k], s);
        if (!RlRadiosityDiscFormFactor(p, receiver.n, s, patch.plane.n, share, u, &r, &f))
            continue;
        double t = 1.0;
        LtStatus one = 0;
        if (!Join(Segment(shadowing, p, u, r, &t, filter), &one, k + 1 < samples.count, &latched)) {
            *factor = 0;
            RlRadiosityLatchEnd(latched);
            return one;
        }
        status |= one;
        if (!shadowing.transparent) {
            if (t > 0)
                sum += f;
            continue;
        }
        sum += f;
        if (t > 0) {
            transmitted += t;
            partial = partial || t < 1;
        }
    }
    status |= RlRadiosityLatchEnd(latched);
    if (!(sum > 0))
        return status;
    if (!shadowing.transparent) {
        *factor = sum * share;
        return status;
    }
    if (!(transmitted > 0))
        return status;
    *factor = sum * share;
    for (int i = 0; i < 3; ++i)
        weight[i] = partial ? filter[i] : transmitted / n;
    return status;
}

// The exact (or in-plane limit) factor scaled by the share of its samples
// the occluders let through.
LtStatus ExactShadowed(const RlRadiosityPatchShape &patch, const double p[3],
                       const RlRadiosityPlane &receiver, const RlRadiosityTransferCriteria &criteria,
                       const RlRadiosityShadowing &shadowing, double *factor, double weight[3])
{
    weight[0] = weight[1] = weight[2] = 1.0;
    const double F = *factor;
    double wanted;
    if (F < 0.001)
        wanted = criteria.minSamples;
    else if (F > 0.03)
        wanted = criteria.maxSamples;
    else {
        const double t = (F - 0.001) * 34.48275862;
        wanted = (1 - t) * criteria.minSamples + t * criteria.maxSamples;
    }
    const RlRadiositySampleRowData samples = RlRadiositySamplePattern(RlRadiositySampleRow(wanted));
    double tested = 0, visible = 0, transmitted = 0, filter[3] = {1, 1, 1};
    bool partial = false;
    LtStatus status = 0;
    bool latched = false;
    for (size_t k = 0; k < samples.count; ++k) {
        double s[3], d[3];
        SampleOn(patch, samples.weights[k], s);
        for (int i = 0; i < 3; ++i)
            d[i] = p[i] - s[i];
        if (Dot(receiver.n, d) > 0)
            continue;
        const double r = std::sqrt(Dot(d, d));
        if (!(r > 0))
            continue;
        const double u[3] = {-d[0] / r, -d[1] / r, -d[2] / r};
        tested += 1;
        double t = 1.0;
        LtStatus one = 0;
        if (!Join(Segment(shadowing, p, u, r, &t, filter), &one, k + 1 < samples.count, &latched)) {
            *factor = 0;
            RlRadiosityLatchEnd(latched);
            return one;
        }
        status |= one;
        if (t > 0) {
            visible += 1;
            transmitted += t;
            partial = partial || t < 1;
        }
    }
    status |= RlRadiosityLatchEnd(latched);
    if (!(tested > 0))
        return status;
    if (!shadowing.transparent) {
        *factor = visible > 0 ? F * visible / tested : 0.0;
        return status;
    }
    if (!(transmitted > 0)) {
        *factor = 0;
        return status;
    }
    if (partial) {
        for (int i = 0; i < 3; ++i)
            weight[i] = filter[i];
    } else {
        *factor = F * transmitted / tested;
    }
    return status;
}

} // namespace

LtStatus RlRadiosityPatchTransferShadowed(const RlRadiosityPatchSource &source,
                                          const RlRadiosityTransferCriteria &criteria, const double p[3],
                                          const RlRadiosityPlane &receiver,
                                          const RlRadiosityShadowing &shadowing, double colour[3], int *lit)
{
    *lit = 0;
    const RlRadiosityPatchShape &patch = source.shape;
    double factor = 0, weight[3] = {1, 1, 1};
    LtStatus status = 0;
    if (RlRadiosityPatchCull(patch, p, receiver)) {
        // The limit beside an edge the patch shares with the receiving
        // surface, tested as the exact factor is.
        if (!RlRadiosityInPlaneFormFactor(patch, p, receiver, &factor))
            return 0;
        if (criteria.accuracy > 2)
            return RlRadiosityPatchTransfer(source, criteria, p, receiver, colour, lit);
        status = ExactShadowed(patch, p, receiver, criteria, shadowing, &factor, weight);
    } else {
        switch (criteria.accuracy) {
        case 0:
            status = SampledShadowed(patch, p, receiver, criteria.simpleRow, shadowing, &factor, weight);
            break;
        case 1: {
            double omega = 0;
            if (!RlRadiosityPatchSolidAngle(patch, p, &omega))
                return 0;
            const int row = RlRadiositySolidRow(omega, criteria.minSamples, criteria.maxSamples);
            status = SampledShadowed(patch, p, receiver, row, shadowing, &factor, weight);
            break;
        }
        case 2: {
            int exactLit = 0;
            if (const LtStatus failed = RlRadiosityExactFormFactor(patch, p, receiver, &factor, &exactLit))
                return failed;
            if (!exactLit || !(factor > 0))
                return 0;
            status = ExactShadowed(patch, p, receiver, criteria, shadowing, &factor, weight);
            break;
        }
        default:
            // The unshadowed transfer reports the accuracy.
            return RlRadiosityPatchTransfer(source, criteria, p, receiver, colour, lit);
        }
    }
    if (status && status != kInterrupted)
        return status;
    if (!(factor > 0) || !std::isfinite(factor))
        return status;
    if (source.twin)
        factor = -factor;
    for (int i = 0; i < 3; ++i)
        colour[i] += factor * weight[i] * source.colour[i];
    *lit = 1;
    return status;
}
