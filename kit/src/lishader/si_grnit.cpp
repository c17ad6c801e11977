// Granite, pattern kind 3: a solid granite of fragments at up to five sizes
// (cells of a jittered feature-point grid, each level half the size of the
// one before), each fragment one of four mineral colours picked with
// weights of its size and the granite type, cut again into sub-fragments
// blended across their boundaries with light veins along them, under a
// fine two-octave colour grain. Footprint sampling fades detail the
// footprint cannot resolve toward level means and blends the fragments
// whose edges lie inside it.
//
// The random tables come from a generator of the record's own seeded with
// the record's seed, so that resetting a granite restarts no other user's
// sequence of the kit's shared generator.
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_noise.h"
#include "si_pattn.h"
#include "si_utils.h"
#include "limemman.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Declared ahead of the unnamed namespace so that the definitions at the end of the file have
// external linkage and a prior declaration.
const RlPatternKind *RlGraniteKind(void);
LtInt32 RlGraniteLevels(const void *record, double weights[5][4], double thresholds[5], double colours[5][3]);

namespace
{

constexpr LtStatus kRefused = 2;
constexpr int kMaxLevels = 5;
// Hash gives 0 to 255 and CellSearch reads jitter at h, h + 1 and h + 2, so the last index needed
// is 257.
constexpr int kTableSize = 258;
constexpr double kFar = 1e20;
constexpr double kPi = 3.14159265358979323846;

// The record of one granite. Create clears it with memset and Copy duplicates it with memcpy, so
// its fields must stay plain data without owned pointers. Reset computes the two tables, the
// inverses, the size and fade limits and the level arrays from the other fields, and sampling only
// reads them.
struct RlGranite
{
    // Serves three uses: the offsets of feature points in CellSearch, the mineral draw in
    // FeatureColour (as an absolute value) and the brightness of sub-fragments.
    double jitter[kTableSize];
    // Its absolute value decides whether a feature is selected at a level, and its signed value
    // shifts the colour of fragments that are not subdivided.
    double select[kTableSize];
    double scale;
    double noiseScale;
    double fragmentSize;
    LtInt32 graniteType;
    LtInt32 randomSeed;
    double inverseScale;
    double minerals[4][3];
    double softness;
    double detail;
    LtInt32 perturbOctaves;
    double size;
    double inverseSize;
    double subAmplitude;
    double subFrequency;
    LtInt32 subOctaves;
    double variation;
    double cracks;
    double crackWidth;
    double colourNoise;
    double noiseFrequency;
    LtInt32 noiseOctaves;
    LtInt32 levelCount;
    // After Reset a row with any weight sums to 1, which FeatureColour relies on when it
    // accumulates the row against a draw.
    double levelWeights[kMaxLevels][4];
    // The chance that a feature of the level is selected, given that the search got as far as this
    // level; the last level in use has 1.
    double levelThresholds[kMaxLevels];
    double levelColours[kMaxLevels][3];
    double fadeStart;
    double fadeEnd;
};

// A fixed permutation of 0 to 255 that every granite shares: a shuffle by
// a linear congruential sequence, made once at compile time.
constexpr std::array<int32_t, 256> MakePermutation()
{
    std::array<int32_t, 256> p{};
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = i;
    uint32_t x = 0x2545F491u;
    // Swapping each place, from the top down, with one at or below it keeps every value exactly
    // once. The index comes from the bits above the lowest eight, because the low bits of a
    // congruential sequence modulo a power of two repeat after short periods. The unsigned
    // arithmetic wraps by definition.
    for (int i = 255; i > 0; --i) {
        x = x * 1664525u + 1013904223u;
        const int j = int((x >> 8) % uint32_t(i + 1));
        const int32_t t = p[size_t(i)];
        p[size_t(i)] = p[size_t(j)];
        p[size_t(j)] = t;
    }
    return p;
}
constexpr std::array<int32_t, 256> kPermutation = MakePermutation();

// kLevelScale and kLevelFrequency must stay reciprocals: LevelQuery multiplies by one on the way
// in and by the other on the way out.
constexpr double kLevelScale[kMaxLevels] = {1, 0.5, 0.25, 0.125, 0.0625};
constexpr double kLevelFrequency[kMaxLevels] = {1, 2, 4, 8, 16};
// The footprints between which a level fades to its mean are 0.6 and 6.8 times the level's scale,
// so level 2 fades from 0.15 to 1.7.
constexpr double kFadeLow[kMaxLevels] = {0.6, 0.3, 0.15, 0.075, 0.0375};
constexpr double kFadeHigh[kMaxLevels] = {6.8, 3.4, 1.7, 0.85, 0.425};

// Relative fragment size and weight of each mineral, by granite type.
constexpr double kTypeSizes[5][4] = {{1, 0.5, 0.5, 0.5},
                                     {1, 0.5, 0.25, 0.25},
                                     {1, 0.5, 0.25, 0.25},
                                     {1, 0.25, 0.2, 0.2},
                                     {1, 0.5, 0.125, 0.125}};
constexpr double kTypeWeights[5][4] = {
    {2, 0.4, 0.75, 0.75}, {1.5, 1, 1, 1}, {2, 1, 0.5, 0.5}, {0.5, 0.5, 0.6, 0.6}, {0.5, 0.3, 1, 1}};

// Lattice indices are taken with 64-bit floors held inside the range of
// an int64 (not-a-number as 0), so huge coordinates never overflow one.
int64_t Floor64(double v)
{
    if (!(v == v))
        return 0;
    const double f = std::floor(v);
    // The limit lies a little below 2 to the power 63, which leaves room for the neighbouring
    // cells and for the sum inside Hash. Converting a larger double to int64_t would be undefined.
    if (f >= 9.2e18)
        return INT64_C(9200000000000000000);
    if (f <= -9.2e18)
        return -INT64_C(9200000000000000000);
    return int64_t(f);
}

// Masking with 255 also brings negative indices into the table, as -1 & 255 is 255. The lattice
// therefore repeats every 256 cells along each axis.
int Hash(int64_t i, int64_t j, int64_t k)
{
    const int32_t a = kPermutation[size_t(k & 255)];
    const int32_t b = kPermutation[size_t((a + j) & 255)];
    return kPermutation[size_t((b + i) & 255)];
}

// One feature point near the searched point. The offset runs from the feature to the searched
// point. The cell stays in the lattice units of the level searched, even after LevelQuery has
// scaled the other lengths, because HashOf needs it to find the feature's table entries again.
struct Candidate
{
    double feature[3];
    double offset[3];
    int selected;
    // Holds the squared distance while CellSearch is collecting and the true distance once it
    // returns.
    double distance;
    int64_t cell[3];
};

// The entries are in no particular order; nearest is the index of the closest one, and only the
// first count entries are filled.
struct FeatureList
{
    int count = 0;
    Candidate c[4];
    int nearest = 0;
};

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Collects the n closest feature points of the 27 cells around p, where n must be from 1 to 4, the
// capacity of the list. As 27 cells are visited, the list leaves here with exactly n entries.
void CellSearch(const RlGranite &g, const double *p, int n, FeatureList &list)
{
    const int64_t i0 = Floor64(p[0]), j0 = Floor64(p[1]), k0 = Floor64(p[2]);
    list.count = 0;
    list.nearest = 0;
    for (Candidate &c : list.c)
        c.distance = kFar;
    int worst = 0;
    for (int64_t i = i0 - 1; i <= i0 + 1; ++i)
        for (int64_t j = j0 - 1; j <= j0 + 1; ++j)
            for (int64_t k = k0 - 1; k <= k0 + 1; ++k) {
                const int h = Hash(i, j, k);
                // A feature strays at most 0.45 from its lattice point for table values within -1
                // to 1, so features of adjacent cells cannot coincide.
                const double f[3] = {double(i) + 0.45 * g.jitter[h], double(j) + 0.45 * g.jitter[h + 1],
                                     double(k) + 0.45 * g.jitter[h + 2]};
                const double d[3] = {p[0] - f[0], p[1] - f[1], p[2] - f[2]};
                const double q = Dot(d, d);
                int place = -1;
                // The first n cells are taken whatever their distance. After that a cell must be
                // closer than the worst entry, whose place it takes over.
                if (list.count < n)
                    place = list.count++;
                else if (q < list.c[worst].distance)
                    place = worst;
                if (place < 0)
                    continue;
                Candidate &c = list.c[place];
                std::memcpy(c.feature, f, sizeof f);
                std::memcpy(c.offset, d, sizeof d);
                c.distance = q;
                c.selected = 0;
                c.cell[0] = i, c.cell[1] = j, c.cell[2] = k;
                // The worst entry is looked up again after each change once the list is full;
                // before that, worst is not consulted.
                if (list.count == n) {
                    worst = 0;
                    for (int m = 1; m < n; ++m)
                        if (list.c[m].distance > list.c[worst].distance)
                            worst = m;
                }
            }
    for (int m = 0; m < list.count; ++m)
        list.c[m].distance = std::sqrt(list.c[m].distance);
    for (int m = 1; m < list.count; ++m)
        if (list.c[m].distance < list.c[list.nearest].distance)
            list.nearest = m;
}

int HashOf(const Candidate &c)
{
    return Hash(c.cell[0], c.cell[1], c.cell[2]);
}

// Searches one level of the pattern and returns its lengths in the units of q, so that edges of
// different levels can be compared. At level 2 the point is multiplied by 4, and features, offsets
// and distances by 0.25.
void LevelQuery(const RlGranite &g, const double *q, int level, int n, FeatureList &list)
{
    const double f = kLevelFrequency[level], t = kLevelScale[level];
    const double p[3] = {q[0] * f, q[1] * f, q[2] * f};
    CellSearch(g, p, n, list);
    for (int m = 0; m < list.count; ++m) {
        Candidate &c = list.c[m];
        // With a threshold of 0.56, table values of 0.5 and -0.5 select the feature and 0.7 leaves
        // its place to a finer level.
        c.selected = std::fabs(g.select[HashOf(c)]) <= g.levelThresholds[level];
        for (int i = 0; i < 3; ++i)
            c.feature[i] *= t, c.offset[i] *= t;
        c.distance *= t;
    }
}

// Displaces q by noise summed over octaves, each with double the frequency and half the amplitude
// of the one before. With no octaves q stays as it is.
void Perturb(double *q, double amplitude, double frequency, int octaves)
{
    double p[3] = {frequency * q[0], frequency * q[1], frequency * q[2]};
    double amp = 1, x = 0, y = 0, z = 0;
    for (int o = 0; o < octaves; ++o) {
        // The second lookup is moved away from the first so that x and y receive different
        // displacements; z takes the mean of the two, which spares a third lookup.
        const double shifted[3] = {p[0], p[1] + kPi, p[2] + 2 * kPi};
        const double g1 = (0.5 - LiNoise3(p)) * amp, g2 = (0.5 - LiNoise3(shifted)) * amp;
        x += g1;
        y += g2;
        z += (g1 + g2) / 2;
        for (double &v : p)
            v *= 2;
        amp /= 2;
    }
    q[0] += amplitude * x;
    q[1] += amplitude * y;
    q[2] += amplitude * z;
}

double Unit(double v)
{
    // Not-a-number fails the first comparison and becomes 0, so it does not reach the colour.
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

void FeatureColour(const RlGranite &g, const Candidate &c, int level, double *colour)
{
    const int h = HashOf(c);
    const double v = std::fabs(g.jitter[h]);
    // The last mineral stands when rounding leaves the accumulated weights just below the draw.
    // With weights 0.5, 0.2, 0.2 and 0.1, a draw of 0.65 passes 0.5 and stops at 0.7, which is
    // mineral 1.
    int mineral = 3;
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        sum += g.levelWeights[level][k];
        if (v <= sum) {
            mineral = k;
            break;
        }
    }
    for (int i = 0; i < 3; ++i)
        colour[i] = g.minerals[mineral][i];
    // Fragments no larger than the sub-fragment size are not cut again, so they take their
    // variation here as a whole. The callers run SubFragmentTerms under the opposite condition.
    // With the size at 0.8, level 0 is cut and level 1 shifted.
    if (kLevelScale[level] <= g.size)
        for (int i = 0; i < 3; ++i)
            colour[i] = Unit(colour[i] + g.select[h] * g.variation);
}

// The distance from the searched point to the plane that bisects the
// feature points of a (the nearest of its list) and b, along the surface.
double EdgeDistance(const Candidate &a, const Candidate &b, const double *n)
{
    const double v[3] = {a.feature[0] - b.feature[0], a.feature[1] - b.feature[1],
                         a.feature[2] - b.feature[2]};
    const double len = std::sqrt(Dot(v, v));
    // Coincident points have no bisecting plane; the huge distance keeps the pair out of every
    // blend.
    if (!(len > 0))
        return kFar;
    const double u[3] = {v[0] / len, v[1] / len, v[2] / len};
    const double c = Dot(u, n);
    const double s2 = 1 - c * c;
    // The sine of the angle between the plane's normal and the surface normal turns the
    // perpendicular distance into one along the surface. A plane almost parallel to the surface is
    // not met nearby and counts as far away.
    const double s = s2 > 0 ? std::sqrt(s2) : 0;
    if (!(s >= 1e-6))
        return kFar;
    // The unit vector u points from b to a. With a at x = 0, b at x = 1 and the point at x = 0.3,
    // the dot product is -0.3 and the result 0.2, the way left to the plane at 0.5. Past the plane
    // it is negative.
    return (len / 2 + Dot(a.offset, u)) / s;
}

// The weight of a neighbour whose edge is d away: 1 on the edge, equal to the weight of the
// fragment itself, and 0 at w. Both sides thus reach the same mixture at the edge and no step
// shows.
double Blend(double w, double d)
{
    return 1 - 2 * (LiSmoothStep(-w, w, d) - 0.5);
}

// Computes the two brightness shifts inside a subdivided fragment: o1 is the variation averaged
// over the sub-fragments within w, and o2 with cracks above 0 is the vein along their boundaries.
// The caller weighs and adds them.
void SubFragmentTerms(const RlGranite &g, const double *q0, const Candidate &sel, double w, int n,
                      const double *normal, double &o1, double &o2)
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = double(sel.cell[i]) + q0[i] * g.inverseSize;
    Perturb(r, g.subAmplitude, g.subFrequency, g.subOctaves);
    FeatureList list;
    CellSearch(g, r, n, list);
    const Candidate &nearest = list.c[list.nearest];
    double sum = g.jitter[HashOf(nearest)], weightSum = 1, minDist = kFar;
    for (int m = 0; m < list.count; ++m) {
        if (m == list.nearest)
            continue;
        // The search ran in units of the sub-fragment size; multiplying by the size brings the
        // distance back to the units of w and crackWidth.
        const double d = EdgeDistance(nearest, list.c[m], normal) * g.size;
        minDist = std::min(minDist, d);
        if (d <= w) {
            const double f = Blend(w, d);
            sum += f * g.jitter[HashOf(list.c[m])];
            weightSum += f;
        }
    }
    o1 = sum * g.variation / weightSum;
    // The vein has its full strength on a boundary and has faded out at crackWidth from the
    // closest one.
    o2 = g.cracks > 0 ? (1 - LiSmoothStep(0, g.crackWidth, minDist)) * g.cracks : o1;
}

double Grain(const RlGranite &g, const double *q0)
{
    double m[3] = {q0[0] * g.noiseFrequency, q0[1] * g.noiseFrequency, q0[2] * g.noiseFrequency};
    double amp = 1, sum = 0;
    for (int o = 0; o < g.noiseOctaves; ++o) {
        sum += (0.5 - LiNoise3(m)) * amp;
        for (double &v : m)
            v *= 2;
        amp /= 2;
    }
    return sum;
}

// One shift for all three channels changes the brightness, and the clamp comes last so that the
// shifts can offset each other before it.
void Finish(double *colour, double e)
{
    for (int i = 0; i < 3; ++i)
        colour[i] = Unit(colour[i] + e);
}

// Evaluates the pattern at a point without a footprint. Levels are tried from coarse to fine, and
// the first one whose nearest feature is selected owns the point, so large fragments cover small
// ones.
void PointEvaluation(const RlGranite &g, const double *P, const double *normal, double *colour)
{
    double q[3] = {P[0] * g.inverseScale, P[1] * g.inverseScale, P[2] * g.inverseScale};
    // The undisplaced position is kept because sub-fragments and grain are looked up from it,
    // while only the fragment search uses the perturbed one.
    const double q0[3] = {q[0], q[1], q[2]};
    Perturb(q, g.softness, g.detail, g.perturbOctaves);
    FeatureList list;
    int level = 0;
    for (; level < g.levelCount; ++level) {
        LevelQuery(g, q, level, 3, list);
        if (list.c[list.nearest].selected)
            break;
    }
    // When no level selected its feature, the loop ends one past the last level, while the list
    // still holds that last level's features.
    level = std::min(level, g.levelCount - 1);
    const Candidate sel = list.c[list.nearest];
    FeatureColour(g, sel, level, colour);
    double e = 0;
    if (g.size < kLevelScale[level]) {
        double o1 = 0, o2 = 0;
        SubFragmentTerms(g, q0, sel, 0.02, 3, normal, o1, o2);
        e = o1 + o2;
    }
    if (g.colourNoise > 0)
        e += Grain(g, q0) * g.colourNoise;
    Finish(colour, e);
}

// What FadedColour needs of the footprint: the finest level searched and, for each level, how far
// it has gone toward its mean, from 0 for full detail to 1 for the mean alone.
struct AreaState
{
    int maxLevel;
    double fade[kMaxLevels];
};

void FadedColour(const RlGranite &g, const Candidate &c, int level, const AreaState &a, double *colour)
{
    const double *mean = g.levelColours[level];
    if (a.fade[level] >= 1) {
        std::memcpy(colour, mean, 3 * sizeof(double));
    } else {
        double base[3];
        // An unselected feature on the finest searched level stands for fragments that were not
        // searched, so the mean colour of the next level takes its place.
        if (level == a.maxLevel && !c.selected && level + 1 < g.levelCount)
            std::memcpy(base, g.levelColours[level + 1], sizeof base);
        else
            FeatureColour(g, c, level, base);
        for (int i = 0; i < 3; ++i)
            colour[i] = base[i] + (mean[i] - base[i]) * a.fade[level];
    }
    // The result is then drawn toward the means of the coarser levels in turn, each by its own
    // fade, so that it also settles as those levels become unresolvable.
    for (int m = level - 1; m >= 0; --m) {
        if (a.fade[m] >= 1)
            break;
        for (int i = 0; i < 3; ++i)
            colour[i] += (g.levelColours[m][i] - colour[i]) * a.fade[m];
    }
}

// Evaluates the pattern over a footprint of diameter h. It searches only the levels the footprint
// can resolve, finds the fragment owning the point as PointEvaluation does, then adds neighbours
// whose edges lie within w, and fades sub-fragments and grain separately.
void AreaEvaluation(const RlGranite &g, const double *P, double h, const double *normal, double *colour)
{
    double q[3] = {P[0] * g.inverseScale, P[1] * g.inverseScale, P[2] * g.inverseScale};
    const double q0[3] = {q[0], q[1], q[2]};
    Perturb(q, g.softness, g.detail, g.perturbOctaves);
    h *= g.inverseScale;
    // This turns not-a-number into 0 as well as negative sizes.
    if (!(h > 0))
        h = 0;
    // The blend reaches slightly beyond half the footprint and at least 0.01. A footprint of 0.1
    // gives 0.0625.
    const double w = 0.5 * std::max(1.25 * h, 0.02);
    AreaState a{};
    // Counts the levels that are not yet fully faded, as the base 2 logarithm of 6.8 / h rounded
    // up. For h = 1 that is 2.77, so 3, and level 2 is the finest, fading until 1.7. A zero
    // footprint gives infinity, which the limits below remove before the conversion to int.
    const double top = std::ceil(-std::log(h / 6.8) / 0.693147);
    a.maxLevel = int(std::max(0.0, std::min(double(g.levelCount - 1), top - 1)));
    FeatureList lists[kMaxLevels];
    for (int l = 0; l <= a.maxLevel; ++l)
        LevelQuery(g, q, l, 4, lists[l]);
    // If nothing is selected, the finest searched level keeps the point and FadedColour supplies
    // the mean for what lies below.
    int level = a.maxLevel;
    for (int l = 0; l <= a.maxLevel; ++l)
        if (lists[l].c[lists[l].nearest].selected) {
            level = l;
            break;
        }
    const Candidate &sel = lists[level].c[lists[level].nearest];
    for (int l = 0; l <= a.maxLevel; ++l)
        a.fade[l] = h < kFadeLow[l]    ? 0
                    : h > kFadeHigh[l] ? 1
                                       : (h - kFadeLow[l]) / (kFadeHigh[l] - kFadeLow[l]);
    FadedColour(g, sel, level, a, colour);
    // From here until the division by weightSum, colour is a weighted sum in which the owning
    // fragment has weight 1.
    double weightSum = 1, minDist = kFar;
    auto add = [&](const Candidate &c, int l, double f) {
        double other[3];
        FadedColour(g, c, l, a, other);
        for (int i = 0; i < 3; ++i)
            colour[i] += f * other[i];
        weightSum += f;
    };
    // Levels finer than the owner's need no pass of their own, since the owner covers them here;
    // they matter only beyond its edge, where the probe looks for them.
    for (int l = 0; l <= level; ++l) {
        const FeatureList &list = lists[l];
        const Candidate &nearest = list.c[list.nearest];
        for (int m = 0; m < list.count; ++m) {
            if (m == list.nearest)
                continue;
            const Candidate &e = list.c[m];
            // A selected neighbour is a real fragment with its own colour. On the finest searched
            // level an unselected one is accepted too, because FadedColour has a mean for it.
            if (e.selected || l == a.maxLevel) {
                const double d = EdgeDistance(nearest, e, normal);
                minDist = std::min(minDist, d);
                if (d < w)
                    add(e, l, Blend(w, d));
            } else if (l == level) {
                const double d = EdgeDistance(sel, e, normal);
                minDist = std::min(minDist, d);
                if (!(d < w))
                    continue;
                // A probe beyond the edge, in the surface plane, across the
                // line from sel's feature point to the neighbour's.
                double v[3] = {e.feature[0] - sel.feature[0], e.feature[1] - sel.feature[1],
                               e.feature[2] - sel.feature[2]};
                // Removing the part along the normal keeps the probe on the surface. A neighbour
                // straight along the normal leaves no direction and is passed over.
                const double along = Dot(v, normal);
                for (int i = 0; i < 3; ++i)
                    v[i] -= along * normal[i];
                const double len = std::sqrt(Dot(v, v));
                if (!(len > 0))
                    continue;
                const double m3[3] = {q[0] + (d + 0.01) * v[0] / len, q[1] + (d + 0.01) * v[1] / len,
                                      q[2] + (d + 0.01) * v[2] / len};
                // Beyond the edge no fragment of this level is selected, so the finer lists tell
                // which fragment shows there. They were gathered around q, so the choice is among
                // the four features stored for each level and needs no new search.
                for (int finer = level + 1; finer <= a.maxLevel; ++finer) {
                    const FeatureList &fl = lists[finer];
                    int best = 0;
                    double bestQ = kFar;
                    for (int k = 0; k < fl.count; ++k) {
                        const double dv[3] = {fl.c[k].feature[0] - m3[0], fl.c[k].feature[1] - m3[1],
                                              fl.c[k].feature[2] - m3[2]};
                        const double dq = Dot(dv, dv);
                        if (dq < bestQ)
                            bestQ = dq, best = k;
                    }
                    // The finest searched level is taken even when unselected, so the loop always
                    // ends with a contribution.
                    if (fl.c[best].selected || finer == a.maxLevel) {
                        add(fl.c[best], finer, Blend(w, d));
                        break;
                    }
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        colour[i] /= weightSum;
    double e = 0;
    if (g.size < kLevelScale[level]) {
        const double fadeG = h < g.fadeStart ? 0
                             : h > g.fadeEnd ? 1
                                             : (h - g.fadeStart) / (g.fadeEnd - g.fadeStart);
        // Sub-fragment variation sinks to nothing at a fragment's edge, where colours are being
        // blended, and also as the footprint outgrows the sub-fragments.
        const double k = LiSmoothStep(0, w, minDist) * (1 - fadeG);
        if (k > 1e-6) {
            double o1 = 0, o2 = 0;
            SubFragmentTerms(g, q0, sel, w, 4, normal, o1, o2);
            // Veins are thinner detail and have a fade of their own, from footprint 0.3 to 1.2. At
            // 0.75 half of their strength is left.
            const double k2 = h < 0.3 ? 0 : h > 1.2 ? 1 : (h - 0.3) / 0.9;
            e = k * o1 + (1 - k2) * o2;
        }
    }
    if (g.colourNoise > 0) {
        // The footprint measured in cells of the coarsest grain octave. At 1.0 a third of the
        // grain has faded, and past 1.5 the noise is not evaluated at all.
        const double hn = h * g.noiseFrequency;
        if (hn <= 1.5) {
            const double fadeN = hn < 0.75 ? 0 : (hn - 0.75) / 0.75;
            if (fadeN < 1)
                e += (1 - fadeN) * Grain(g, q0) * g.colourNoise;
        }
    }
    Finish(colour, e);
}

// The shading point and its unit normal from the current globals.
bool PointAndNormal(double *P, double *normal)
{
    RlShaderGlobals *globals = LiShaderGetGlobals();
    if (!globals || !globals->P)
        return false;
    std::memcpy(P, globals->P, 3 * sizeof(double));
    // The z axis stands in when the globals have no normal or one that cannot be normalised; only
    // a missing point makes the function fail.
    normal[0] = normal[1] = 0, normal[2] = 1;
    if (globals->N) {
        const double len = std::sqrt(Dot(globals->N, globals->N));
        if (len > 0 && std::isfinite(len))
            for (int i = 0; i < 3; ++i)
                normal[i] = globals->N[i] / len;
    }
    return true;
}

// Rebuilds everything derived from the settings. It must run after the seed, type, scale, fragment
// size, noise scale or minerals change, since SetArg stores only the inputs.
LtStatus Reset(void *record)
{
    if (!record)
        return kRefused;
    RlGranite &g = *static_cast<RlGranite *>(record);
    // If no generator can be made, the tables keep their former contents and the remaining values
    // are still computed.
    if (RlRandomGenerator *generator = LiRandomGeneratorCreate()) {
        LiRandomGeneratorInitialise(uint32_t(g.randomSeed), generator);
        for (int i = 0; i < kTableSize; ++i) {
            // The two tables draw alternately from one sequence, so changing this order would
            // change the look of every existing seed.
            g.jitter[i] = 2 * (LiRandomGeneratorDouble(generator) - 0.5);
            g.select[i] = 2 * (LiRandomGeneratorDouble(generator) - 0.5);
        }
        LiRandomGeneratorDestroy(generator);
    }
    // The substitute avoids a division by zero for a vanishing scale.
    g.inverseScale = g.scale < 1e-6 ? 1e20 : 1 / g.scale;
    g.size = std::clamp(g.fragmentSize, 0.001, 1.0);
    g.inverseSize = 1 / g.size;
    g.noiseFrequency = g.inverseScale * std::max(g.noiseScale, 1e-6);
    g.fadeStart = 0.6 * g.size;
    g.fadeEnd = 6.8 * g.size;
    // The type indexes both tables unchecked; SetArg keeps it within 0 to 4.
    const double *sizes = kTypeSizes[g.graniteType], *weights = kTypeWeights[g.graniteType];
    double maxS = 0, minS = 1;
    for (int k = 0; k < 4; ++k)
        maxS = std::max(maxS, sizes[k]), minS = std::min(minS, sizes[k]);
    // One level for the largest mineral and one for each halving down to the smallest. Type 3
    // spans 1 to 0.2, a ratio of 5 with logarithm 2.32, which gives 4 levels.
    const int count = int(std::ceil(std::log(maxS / minS) / std::log(2.0))) + 1;
    g.levelCount = std::clamp(count, 1, kMaxLevels);
    double(&W)[kMaxLevels][4] = g.levelWeights;
    for (auto &row : W)
        for (double &v : row)
            v = 0;
    for (int k = 0; k < 4; ++k) {
        const double x = std::log2(maxS / sizes[k]);
        const int lo = int(std::floor(x)), hi = std::min(int(std::ceil(x)), g.levelCount - 1);
        // A size exactly on a level lends a tenth of its weight to the coarser level and a tenth
        // to the finer one, where the tests allow. In type 4 the mineral of size 0.5 and weight
        // 0.3 puts 0.03, 0.24 and 0.03 on levels 0, 1 and 2.
        if (lo == hi) {
            double d = 0;
            if (lo > 0 && g.levelCount > 1)
                W[lo - 1][k] = 0.1 * weights[k], d += 0.1;
            if (lo < g.levelCount - 2)
                W[lo + 1][k] = 0.1 * weights[k], d += 0.1;
            W[lo][k] = (1 - d) * weights[k];
        } else {
            // A size between two levels is split linearly. In type 3, size 0.2 with weight 0.6
            // lies between 0.25 and 0.125, so level 2 receives 0.36 and level 3 receives 0.24.
            const double r = sizes[k] / maxS;
            const double span = kLevelScale[lo] - kLevelScale[hi];
            W[lo][k] = weights[k] * (r - kLevelScale[hi]) / span;
            W[hi][k] = weights[k] * (kLevelScale[lo] - r) / span;
        }
    }
    double sums[kMaxLevels] = {};
    for (int l = 0; l < g.levelCount; ++l)
        for (int k = 0; k < 4; ++k)
            sums[l] += W[l][k];
    // A level is reached only where the coarser ones selected nothing, so its threshold is its
    // share of the weight still left. Type 0 has sums 2.19 and 1.71, hence 0.56 for level 0. The
    // sums must be taken before the rows are normalised.
    for (int l = 0; l < g.levelCount - 1; ++l) {
        double rest = 0;
        for (int m = l; m < g.levelCount; ++m)
            rest += sums[m];
        g.levelThresholds[l] = sums[l] / rest;
    }
    g.levelThresholds[g.levelCount - 1] = 1;
    for (int l = 0; l < g.levelCount; ++l)
        if (sums[l] > 0)
            for (int k = 0; k < 4; ++k)
                W[l][k] /= sums[l];
    // Runs from the finest level up, because each mean also averages in the finished means of all
    // finer levels.
    for (int l = g.levelCount - 1; l >= 0; --l) {
        double c[3] = {};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                c[i] += W[l][k] * g.minerals[k][i];
        if (l < g.levelCount - 1) {
            for (int m = l + 1; m < g.levelCount; ++m)
                for (int i = 0; i < 3; ++i)
                    c[i] += g.levelColours[m][i];
            for (int i = 0; i < 3; ++i)
                c[i] /= double(g.levelCount - l);
        }
        std::memcpy(g.levelColours[l], c, sizeof c);
    }
    return 0;
}

void *Create(void)
{
    auto *g = static_cast<RlGranite *>(LiAllocate(sizeof(RlGranite)));
    if (!g)
        return nullptr;
    std::memset(g, 0, sizeof *g);
    g->scale = 1.0;
    g->noiseScale = 1.0;
    g->fragmentSize = 0.8;
    g->graniteType = 0;
    g->randomSeed = 29;
    static const double kMinerals[4][3] = {
        {0.78, 0.76, 0.71}, {0.38, 0.31, 0.29}, {0.06, 0.07, 0.07}, {0.67, 0.62, 0.54}};
    std::memcpy(g->minerals, kMinerals, sizeof kMinerals);
    g->softness = 0.5;
    g->detail = 1.0;
    g->perturbOctaves = 1;
    g->subAmplitude = 0.25;
    g->subFrequency = 2.5;
    g->subOctaves = 1;
    g->variation = 0.2;
    g->cracks = 0.08;
    g->crackWidth = 0.07;
    g->colourNoise = 0.15;
    g->noiseOctaves = 2;
    // Comes after all defaults so that a new record can be sampled at once.
    Reset(g);
    return g;
}

LtStatus Destroy(void *record)
{
    if (!record)
        return kRefused;
    LiDeallocate(record);
    return 0;
}

// The copy includes the tables and level data, so it gives the same pattern without a Reset, and
// it needs its own Destroy.
void *Copy(const void *record)
{
    if (!record)
        return nullptr;
    auto *copy = static_cast<RlGranite *>(LiAllocate(sizeof(RlGranite)));
    if (copy)
        std::memcpy(copy, record, sizeof(RlGranite));
    return copy;
}

bool Real(const LtData *v, double *out)
{
    if (v->type != LtTypeFloat || !std::isfinite(v->value.d))
        return false;
    *out = v->value.d;
    return true;
}

// The real arguments 24 to 30: the field and the accepted range.
struct RealArgument
{
    double RlGranite::*field;
    double lo, hi;
};
// Indexed by argument number minus 24 in both SetArg and GetArg, so the order is part of the
// interface. As Real refuses infinities, an infinite bound here means no limit on that side.
constexpr RealArgument kRealArguments[] = {
    {&RlGranite::softness, -INFINITY, 2},
    {&RlGranite::detail, 0, INFINITY},
    {&RlGranite::fragmentSize, 0.001, 1},
    {&RlGranite::variation, 0, 1},
    {&RlGranite::cracks, 0, 1},
    {&RlGranite::colourNoise, 0, 1},
    {&RlGranite::noiseScale, 1e-6, INFINITY},
};

// Stores one setting after checking its type and range; a refused value leaves the record
// unchanged. Settings that Reset does not process, such as softness or cracks, act on the next
// sample.
LtStatus SetArg(void *record, LtNat32 argument, const LtData *value)
{
    if (!record || !value)
        return kRefused;
    RlGranite &g = *static_cast<RlGranite *>(record);
    double d;
    switch (argument) {
    case 18:
        if (value->type != LtTypeEnum || value->value.i32 < 0 || value->value.i32 > 4)
            return kRefused;
        g.graniteType = value->value.i32;
        return 0;
    case 19:
        if (!Real(value, &d) || !(d > 1e-6))
            return kRefused;
        g.scale = d;
        return 0;
    case 20:
    case 21:
    case 22:
    case 23:
        if (value->type != LtTypeColour)
            return kRefused;
        // All three channels are checked before any is written, so a refused colour cannot leave a
        // mineral half changed.
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(value->value.v[i]))
                return kRefused;
        for (int i = 0; i < 3; ++i)
            g.minerals[argument - 20][i] = value->value.v[i];
        return 0;
    case 31:
        if (value->type != LtTypeInt32 || value->value.i32 < 0)
            return kRefused;
        g.randomSeed = value->value.i32;
        return 0;
    default:
        if (argument < 24 || argument > 30)
            return kRefused;
        {
            const RealArgument &a = kRealArguments[argument - 24];
            if (!Real(value, &d) || d < a.lo || d > a.hi)
                return kRefused;
            g.*a.field = d;
        }
        return 0;
    }
}

LtStatus GetArg(const void *record, LtNat32 argument, LtData *value)
{
    if (!record || !value)
        return kRefused;
    const RlGranite &g = *static_cast<const RlGranite *>(record);
    switch (argument) {
    case 18:
        *value = RlDataNat32(LtNat32(g.graniteType), LtTypeEnum);
        value->value.i32 = g.graniteType;
        return 0;
    case 19:
        *value = RlDataReal(g.scale, LtTypeFloat);
        return 0;
    case 20:
    case 21:
    case 22:
    case 23:
        *value = LtData{};
        value->type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            value->value.v[i] = g.minerals[argument - 20][i];
        return 0;
    case 31:
        *value = LtData{};
        value->type = LtTypeInt32;
        value->value.i32 = g.randomSeed;
        return 0;
    default:
        if (argument < 24 || argument > 30)
            return kRefused;
        *value = RlDataReal(g.*kRealArguments[argument - 24].field, LtTypeFloat);
        return 0;
    }
}

LtStatus SamplePoint(const void *record, double *colour)
{
    if (!record)
        return kRefused;
    double P[3], normal[3];
    if (!colour || !PointAndNormal(P, normal))
        return 0;
    PointEvaluation(*static_cast<const RlGranite *>(record), P, normal, colour);
    return 0;
}

// Takes the diagonal of the box around the pixel's sample points as the footprint. Without a
// context or sample points it falls back to the plain point evaluation.
LtStatus SampleArea(const void *record, double *colour)
{
    if (!record)
        return kRefused;
    double P[3], normal[3];
    if (!colour || !PointAndNormal(P, normal))
        return 0;
    const RlGranite &g = *static_cast<const RlGranite *>(record);
    LtInt32 count = 0;
    double *points = nullptr;
    LiAAContext *context = LiAAContextGet();
    // The conditions are ordered so that count and points are looked at only after the call has
    // succeeded.
    if (!context || LiAAContextGetSPPCoordsP(context, &count, &points) != 0 || count < 1 || !points) {
        PointEvaluation(g, P, normal, colour);
        return 0;
    }
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (LtInt32 k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i) {
            // fmin and fmax pass over a not-a-number coordinate, which would otherwise spoil the
            // whole box.
            lo[i] = std::fmin(lo[i], points[3 * k + i]);
            hi[i] = std::fmax(hi[i], points[3 * k + i]);
        }
    const double diagonal[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    AreaEvaluation(g, P, std::sqrt(Dot(diagonal, diagonal)), normal, colour);
    return 0;
}

constexpr RlPatternKind kGranite = {Create, Destroy, Copy, Reset, GetArg, SetArg, SamplePoint, SampleArea};

} // namespace

const RlPatternKind *RlGraniteKind(void)
{
    return &kGranite;
}

// Hands out the level data as the last Reset left it and returns the number of levels in use;
// entries beyond that number carry no meaning. The record must not be null.
LtInt32 RlGraniteLevels(const void *record, double weights[5][4], double thresholds[5], double colours[5][3])
{
    const auto *g = static_cast<const RlGranite *>(record);
    std::memcpy(weights, g->levelWeights, sizeof g->levelWeights);
    std::memcpy(thresholds, g->levelThresholds, sizeof g->levelThresholds);
    std::memcpy(colours, g->levelColours, sizeof g->levelColours);
    return g->levelCount;
}
