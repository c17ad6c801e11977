// Sample patterns, patch-to-point form factors and the convergence
// measure of the shooting step.
#include "rp_energy.h"

#include "limemman.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kInverseTwoPi = 0.15915494309189535;
constexpr LtStatus kNoMemory = 0x40000006, kBadGeometry = 0x40000002;

double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

double Height(const RlRadiosityPlane &plane, const double p[3])
{
    return Dot(plane.n, p) + plane.d;
}

// ---- Sample patterns ---------------------------------------------------

enum class Family
{
    Lattice,
    Centroid,
};
struct RowKind
{
    Family family;
    int order;
};
constexpr RowKind kRows[kRlRadiositySampleRows] = {
    {Family::Lattice, 1},  {Family::Lattice, 2},  {Family::Centroid, 2}, {Family::Lattice, 3},
    {Family::Centroid, 3}, {Family::Lattice, 4},  {Family::Lattice, 5},  {Family::Centroid, 4},
    {Family::Lattice, 6},  {Family::Centroid, 5}, {Family::Lattice, 7},  {Family::Lattice, 8},
    {Family::Lattice, 9},  {Family::Centroid, 7}, {Family::Lattice, 10}, {Family::Centroid, 8},
};
// Upper bounds of the wanted counts of rows 1 to 14 (row 0 below 2.5,
// row 15 from 60 on).
constexpr double kRowBounds[] = {4, 5.5, 8, 10, 13, 16, 19, 23.5, 27, 32.5, 41, 47.5, 52.5, 60};

struct Patterns
{
    bool exist = false;
    size_t counts[kRlRadiositySampleRows] = {};
    double (*rows[kRlRadiositySampleRows])[3] = {};
};
Patterns g_patterns;

size_t CountOf(const RowKind &k)
{
    const size_t n = static_cast<size_t>(k.order);
    return k.family == Family::Lattice ? n * (n + 1) / 2 : n * n;
}

void Fill(const RowKind &k, double (*w)[3])
{
    const int n = k.order;
    size_t at = 0;
    if (k.family == Family::Lattice) {
        const double f = 1.0 / (3.0 + std::sqrt(3.0) * (n - 1)), g = std::sqrt(3.0) * f;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j, ++at) {
                w[at][0] = f + g * j;
                w[at][1] = f + g * (n - 1 - i);
                w[at][2] = f + g * (i - j);
            }
        return;
    }
    const double b = 1.0 / (3.0 * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= 2 * i; ++j, ++at) {
            if (j % 2 == 0) {
                w[at][0] = b + j / (2.0 * n);
                w[at][1] = b + (n - 1 - i) / static_cast<double>(n);
                w[at][2] = b + (2 * i - j) / (2.0 * n);
            } else {
                w[at][0] = (j + 1) / (2.0 * n) - b;
                w[at][1] = (n - i) / static_cast<double>(n) - b;
                w[at][2] = (2 * i + 1 - j) / (2.0 * n) - b;
            }
        }
}

} // namespace

LtStatus RlRadiositySamplePatternsCreate()
{
    if (g_patterns.exist)
        return 0;
    for (int r = 0; r < kRlRadiositySampleRows; ++r) {
        const size_t count = CountOf(kRows[r]);
        auto *row = static_cast<double(*)[3]>(LiAllocate(count * sizeof(double[3])));
        if (!row) {
            for (int k = 0; k < r; ++k) {
                LiDeallocate(g_patterns.rows[k]);
                g_patterns.rows[k] = nullptr;
                g_patterns.counts[k] = 0;
            }
            return kNoMemory;
        }
        Fill(kRows[r], row);
        g_patterns.rows[r] = row;
        g_patterns.counts[r] = count;
    }
    g_patterns.exist = true;
    return 0;
}

LtStatus RlRadiositySamplePatternsDestroy()
{
    if (!g_patterns.exist)
        return 0;
    for (int r = 0; r < kRlRadiositySampleRows; ++r) {
        LiDeallocate(g_patterns.rows[r]);
        g_patterns.rows[r] = nullptr;
        g_patterns.counts[r] = 0;
    }
    g_patterns.exist = false;
    return 0;
}

bool RlRadiositySamplePatternsExist()
{
    return g_patterns.exist;
}

RlRadiositySampleRowData RlRadiositySamplePattern(int row)
{
    if (!g_patterns.exist || row < 0 || row >= kRlRadiositySampleRows)
        return {0, nullptr};
    return {g_patterns.counts[row], g_patterns.rows[row]};
}

int RlRadiositySampleRow(double wanted)
{
    // Not a number asks for nothing: the single centroid.
    if (!(wanted >= 2.5))
        return 0;
    for (int k = 0; k < static_cast<int>(std::size(kRowBounds)); ++k)
        if (wanted < kRowBounds[k])
            return k + 1;
    return kRlRadiositySampleRows - 1;
}

// ---- Form factors ------------------------------------------------------

int RlRadiosityPatchCull(const RlRadiosityPatchShape &patch, const double p[3],
                         const RlRadiosityPlane &receiver)
{
    if (Height(patch.plane, p) < 0.00001)
        return 1;
    if (Dot(patch.plane.n, receiver.n) > 0.999847695)
        return 1;
    for (const double *v : patch.v)
        if (Height(receiver, v) > 0.00001)
            return 0;
    return 1;
}

int RlRadiosityPatchSolidAngle(const RlRadiosityPatchShape &patch, const double p[3], double *omega)
{
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = p[i] - (patch.v[0][i] + patch.v[1][i] + patch.v[2][i]) * 0.3333333333;
    const double d2 = Dot(d, d);
    if (!(d2 > 0))
        return 0;
    *omega = Dot(patch.plane.n, d) * patch.area / (d2 * std::sqrt(d2));
    return 1;
}

int RlRadiosityDiscFormFactor(const double p[3], const double nr[3], const double s[3], const double ns[3],
                              double a, double u[3], double *r, double *factor)
{
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = p[i] - s[i];
    const double facing = Dot(nr, d);
    if (!(facing < 0))
        return 0;
    const double distance = std::sqrt(Dot(d, d));
    for (int i = 0; i < 3; ++i)
        u[i] = -d[i] / distance;
    const double cosReceiver = -facing / distance, cosSource = -Dot(u, ns);
    *r = distance;
    *factor = cosReceiver * cosSource / (kPi * distance * distance + a);
    return 1;
}

double RlRadiositySampledFormFactor(const RlRadiosityPatchShape &patch, const double p[3],
                                    const RlRadiosityPlane &receiver, int row)
{
    const RlRadiositySampleRowData samples = RlRadiositySamplePattern(row);
    if (samples.count == 0)
        return 0;
    const double share = patch.area / static_cast<double>(samples.count);
    double sum = 0;
    for (size_t k = 0; k < samples.count; ++k) {
        double s[3], u[3], r = 0, f = 0;
        for (int i = 0; i < 3; ++i)
            s[i] = samples.weights[k][0] * patch.v[0][i] + samples.weights[k][1] * patch.v[1][i] +
                   samples.weights[k][2] * patch.v[2][i];
        if (RlRadiosityDiscFormFactor(p, receiver.n, s, patch.plane.n, share, u, &r, &f))
            sum += f;
    }
    return sum > 0 ? sum * share : 0;
}

int RlRadiositySolidRow(double omega, double minSamples, double maxSamples)
{
    double wanted;
    if (omega < 0.003067961)
        wanted = minSamples;
    else if (omega > 0.392699081)
        wanted = maxSamples;
    else {
        const double t = (omega - 0.003067961) * 2.566530106;
        wanted = (1 - t) * minSamples + t * maxSamples;
    }
    return RlRadiositySampleRow(wanted);
}

namespace
{

// The contour integral of the patch clipped to the front of the receiving
// plane. With inward (a unit direction in the receiving plane) the factor
// is the limit at points approaching p along inward: a corner at p is
// seen in the direction -inward, and an edge running through p subtends
// half a turn in the plane through the edge and inward.
LtStatus ExactContour(const RlRadiosityPatchShape &patch, const double p[3], const RlRadiosityPlane &receiver,
                      const double *inward, double *factor, int *lit, int *corners)
{
    constexpr double kBand = 1e-6;
    *factor = 0;
    *lit = 0;
    double h[3];
    for (int i = 0; i < 3; ++i)
        h[i] = Height(receiver, patch.v[i]);
    // A triangle cut by a plane keeps at most four corners.
    double w[4][3];
    int k = 0;
    auto put = [&](const double *q) {
        for (int i = 0; i < 3; ++i)
            w[k][i] = q[i];
        ++k;
    };
    if (h[0] > kBand && h[1] > kBand && h[2] > kBand) {
        for (const double *v : patch.v)
            put(v);
    } else {
        // Edges third to first, first to second, second to third.
        for (int e = 0; e < 3; ++e) {
            const int prev = (e + 2) % 3, cur = e;
            const double *P = patch.v[prev], *C = patch.v[cur];
            const double hp = h[prev], hc = h[cur];
            double x[3];
            if (hp > kBand) {
                if (hc > -kBand) {
                    put(C);
                } else {
                    const double t = hp / (hp - hc);
                    for (int i = 0; i < 3; ++i)
                        x[i] = P[i] + t * (C[i] - P[i]);
                    put(x);
                }
            } else if (hp >= -kBand) {
                if (hc > -kBand)
                    put(C);
            } else {
                if (hc > kBand) {
                    const double t = hc / (hc - hp);
                    for (int i = 0; i < 3; ++i)
                        x[i] = C[i] + t * (P[i] - C[i]);
                    put(x);
                    put(C);
                } else if (hc >= -kBand) {
                    put(C);
                }
            }
        }
    }
    if (corners)
        *corners = k;
    if (k < 3)
        return kBadGeometry;
    double u[4][3];
    for (int v = 0; v < k; ++v) {
        double d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = w[v][i] - p[i];
        const double length = std::sqrt(Dot(d, d));
        if (!(length > kBand)) {
            if (!inward)
                return 0;
            for (int i = 0; i < 3; ++i)
                u[v][i] = -inward[i];
            continue;
        }
        for (int i = 0; i < 3; ++i)
            u[v][i] = d[i] / length;
    }
    double phi[3] = {0, 0, 0};
    int previous = k - 1;
    for (int v = 0; v < k; ++v) {
        double c[3];
        Cross(u[previous], u[v], c);
        const double cLength = std::sqrt(Dot(c, c));
        if (!(cLength > kBand) && inward) {
            // Collinear with p: beyond one end the edge subtends nothing;
            // across p its plane is the one through the edge and inward.
            // The edge keeps the angle it subtends from p (half a turn when
            // p is on it): p a hair inside the patch already gives the
            // other edges more than half a turn, and a full half turn here
            // would make the factor exceed one.
            if (Dot(u[previous], u[v]) < 0) {
                double e[3], n[3];
                for (int i = 0; i < 3; ++i)
                    e[i] = u[v][i] - u[previous][i];
                Cross(e, inward, n);
                const double nLength = std::sqrt(Dot(n, n));
                const double gamma = std::atan2(cLength, Dot(u[previous], u[v]));
                if (nLength > 0)
                    for (int i = 0; i < 3; ++i)
                        phi[i] += gamma * n[i] / nLength;
            }
            previous = v;
            continue;
        }
        if (!(cLength > kBand)) {
            if (k == 4) {
                previous = v;
                continue;
            }
            return 0;
        }
        // The edge's angle from its sine and cosine, which keeps its
        // precision where the two directions are nearly opposite: a point
        // next to an edge it shares with the patch (where two walls meet)
        // is lit, not left dark, as long as the edge's plane is defined.
        const double gamma = std::atan2(cLength, Dot(u[previous], u[v]));
        for (int i = 0; i < 3; ++i)
            phi[i] += gamma * c[i] / cLength;
        previous = v;
    }
    const double f = -Dot(receiver.n, phi);
    if (f > 0 && std::isfinite(f)) {
        *factor = f * kInverseTwoPi;
        *lit = 1;
    }
    return 0;
}

} // namespace

LtStatus RlRadiosityExactFormFactor(const RlRadiosityPatchShape &patch, const double p[3],
                                    const RlRadiosityPlane &receiver, double *factor, int *lit, int *corners)
{
    return ExactContour(patch, p, receiver, nullptr, factor, lit, corners);
}

int RlRadiosityInPlaneFormFactor(const RlRadiosityPatchShape &patch, const double p[3],
                                 const RlRadiosityPlane &receiver, double *factor)
{
    *factor = 0;
    if (std::fabs(Height(patch.plane, p)) >= 0.00001)
        return 0;
    const double facing = Dot(patch.plane.n, receiver.n);
    if (facing > 0.999847695)
        return 0;
    bool front = false;
    for (const double *v : patch.v)
        front = front || Height(receiver, v) > 0.00001;
    if (!front)
        return 0;
    // Into the receiving surface towards the patch's front: the patch's
    // normal without its part along the receiving normal.
    double inward[3];
    for (int i = 0; i < 3; ++i)
        inward[i] = patch.plane.n[i] - facing * receiver.n[i];
    const double length = std::sqrt(Dot(inward, inward));
    if (!(length > 1e-6))
        return 0;
    for (int i = 0; i < 3; ++i)
        inward[i] /= length;
    int lit = 0;
    // A factor too small for a double is no light.
    if (ExactContour(patch, p, receiver, inward, factor, &lit, nullptr) || !lit || !(*factor > 0)) {
        *factor = 0;
        return 0;
    }
    // Corners and edges within the tolerance band are moved onto p, which
    // in a nearly closed wedge can overshoot by the band's share; a form
    // factor is at most one.
    *factor = std::fmin(*factor, 1.0);
    return 1;
}

// ---- Convergence and averages ------------------------------------------

double RlRadiosityConvergenceUpdate(RlRadiosityConvergenceState *s, double U, double R, double S)
{
    const double previous = s->lastUnshot;
    s->lastUnshot = U;
    const double D = S - R;
    double C = s->converged;
    if (D > 0 && previous * D >= (U - previous) * C) {
        C += D;
    } else if (previous > 0) {
        C = C * U / previous;
    } else {
        s->converged = 0;
        s->percentage = 0;
        return 0;
    }
    s->converged = C;
    const double whole = U + C;
    // Nothing unshot and nothing converged: the percentage stays.
    if (whole > 0 && std::isfinite(whole))
        s->percentage = 100 * C / whole;
    return s->percentage;
}

void RlRadiosityReflectanceClamp(double colour[3])
{
    const double largest = std::fmax(colour[0], std::fmax(colour[1], colour[2]));
    if (largest > 0.95)
        for (int i = 0; i < 3; ++i)
            colour[i] *= 0.95 / largest;
}

void RlRadiosityAmbient(const double unshotPower[3], double totalArea, const double reflectance[3],
                        double ambient[3])
{
    for (int i = 0; i < 3; ++i) {
        const double keep = 1 - reflectance[i];
        ambient[i] = totalArea > 0 && keep > 0 ? unshotPower[i] / totalArea / keep : 0.0;
        if (!std::isfinite(ambient[i]))
            ambient[i] = 0;
    }
}

namespace
{

LtStatus BadAccuracy(LtNat32 accuracy)
{
    LiDiagnosticBegin(0x40000000, 510, 6);
    LiDiagnosticInt32(static_cast<int32_t>(accuracy));
    LiDiagnosticEnd();
    return 0x100;
}

// The unshadowed form factor of a patch in front of the point at the
// criteria's accuracy.
LtStatus FrontFormFactor(const RlRadiosityPatchShape &patch, const RlRadiosityTransferCriteria &criteria,
                         const double p[3], const RlRadiosityPlane &receiver, double *factor)
{
    *factor = 0;
    switch (criteria.accuracy) {
    case 0:
        *factor = RlRadiositySampledFormFactor(patch, p, receiver, criteria.simpleRow);
        return 0;
    case 1: {
        double omega = 0;
        if (!RlRadiosityPatchSolidAngle(patch, p, &omega))
            return 0;
        const int row = RlRadiositySolidRow(omega, criteria.minSamples, criteria.maxSamples);
        *factor = RlRadiositySampledFormFactor(patch, p, receiver, row);
        return 0;
    }
    case 2: {
        int lit = 0;
        if (LtStatus status = RlRadiosityExactFormFactor(patch, p, receiver, factor, &lit))
            return status;
        if (!lit)
            *factor = 0;
        return 0;
    }
    default:
        return BadAccuracy(criteria.accuracy);
    }
}

} // namespace

LtStatus RlRadiosityPatchTransfer(const RlRadiosityPatchSource &source,
                                  const RlRadiosityTransferCriteria &criteria, const double p[3],
                                  const RlRadiosityPlane &receiver, double colour[3], int *lit)
{
    *lit = 0;
    double factor = 0;
    if (!RlRadiosityPatchCull(source.shape, p, receiver)) {
        if (LtStatus status = FrontFormFactor(source.shape, criteria, p, receiver, &factor))
            return status;
    } else {
        // A point in the patch's plane (on an edge the patch shares with
        // the receiving surface) is not in front of it, but the surface
        // just beside it is: it takes that limit, which sampling cannot
        // resolve, whatever the accuracy. Left at 0, every vertex along
        // the edges of a room would miss the wall it borders.
        if (!RlRadiosityInPlaneFormFactor(source.shape, p, receiver, &factor))
            return 0;
        if (criteria.accuracy > 2)
            return BadAccuracy(criteria.accuracy);
    }
    if (!(factor > 0))
        return 0;
    if (source.twin)
        factor = -factor;
    for (int i = 0; i < 3; ++i)
        colour[i] += factor * source.colour[i];
    *lit = 1;
    return 0;
}

LtStatus RlRadiosityDeltaArrayReset(RlRadiosityDeltaArray *array)
{
    RlRadiosityDeltaArrayFree(array);
    constexpr size_t kFirst = 25;
    auto *entries = static_cast<double(*)[3]>(LiAllocate(kFirst * sizeof(double[3])));
    if (!entries)
        return kNoMemory;
    std::memset(entries, 0, kFirst * sizeof(double[3]));
    array->entries = entries;
    array->capacity = kFirst;
    array->last = -1;
    return 0;
}

LtStatus RlRadiosityDeltaArrayTake(RlRadiosityDeltaArray *array, size_t *index)
{
    const size_t next = array->last < 0 ? 0 : static_cast<size_t>(array->last) + 1;
    if (next >= array->capacity) {
        const size_t step = array->capacity <= 499 ? 25 : array->capacity < 2001 ? 50 : 100;
        const size_t grown = array->capacity + step;
        if (grown < array->capacity || grown > std::numeric_limits<size_t>::max() / sizeof(double[3]))
            return kNoMemory;
        auto *entries = static_cast<double(*)[3]>(LiAllocate(grown * sizeof(double[3])));
        if (!entries)
            return kNoMemory;
        if (array->entries)
            std::memcpy(entries, array->entries, array->capacity * sizeof(double[3]));
        std::memset(entries + array->capacity, 0, step * sizeof(double[3]));
        LiDeallocate(array->entries);
        array->entries = entries;
        array->capacity = grown;
    }
    array->last = static_cast<long long>(next);
    *index = next;
    return 0;
}

void RlRadiosityDeltaArrayFree(RlRadiosityDeltaArray *array)
{
    LiDeallocate(array->entries);
    *array = RlRadiosityDeltaArray{};
}
