// Lens-flare drawing: the flare sources (bright pixels grouped into
// clusters of touching runs, or lights the Lights pass found), the iris
// shape and ray evaluations, and the farm that adds every source's glow,
// halo, rays and ghosts to the rows of each region.
#include "limultit.h"
#include "lishader.h"
#include "pp_flare.h"
#include "pp_state.h"
#include "st_kit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>

namespace
{

// Control enters at RlLensFlareDraw, which takes the module's source store or scans the buffer
// into one of its own, flattens it into a list of visits and lets DrawRows work through the image,
// on farm workers or in the calling thread. DrawRows turns the distance from a source into
// degrees, and FlareAt adds up the components there with the help of RlLensFlareShape and
// RlLensFlareRay. The workers find the current Drawing through g_drawing, so it must be published
// before they start and outlive them. The visits point into the store, so the store has to stay
// alive and unchanged until the drawing ends.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr double kPi = 3.14159265358979323846;
constexpr LtNat32 kImageOutput = 0x520006, kTaskKind = 0x520004;

} // namespace

// ---- Flare sources ----------------------------------------------------------

namespace
{

// A stretch of neighbouring columns in one row, with first and last both included. The sources of
// a column sit at columns[column - first], so a run that starts at 5 keeps those of column 7 at
// index 2.
struct SourceRun
{
    LtInt32 row = 0, first = 0, last = 0;
    // Per column, the sources in the order added.
    std::vector<std::vector<RlFlareSource>> columns;
};

// The row bounds span all runs of the cluster, so Touching can pass over a cluster without looking
// at its runs. The index ends up in the seed of the random rays, which gives the sources of one
// cluster the same ray pattern.
struct Cluster
{
    LtNat32 index = 0;
    LtInt32 firstRow = 0, lastRow = 0;
    std::vector<std::unique_ptr<SourceRun>> runs; // oldest first
};

} // namespace

struct RlFlareSources
{
    std::vector<std::unique_ptr<Cluster>> clusters; // oldest first
    // The run that received the latest source, or null before the first one. It is owned by its
    // cluster through a unique_ptr, so growing the vectors does not move it.
    SourceRun *lastRun = nullptr;
};

LtStatus RlFlareSourcesCreate(RlFlareSources **out)
{
    if (!out)
        return kRefused;
    *out = new (std::nothrow) RlFlareSources();
    // The nothrow form leaves null in *out on failure, and the caller is answered with a status
    // instead of an exception.
    return *out ? 0 : kNoMemory;
}

void RlFlareSourcesDestroy(RlFlareSources *store)
{
    delete store;
}

namespace
{

// Files a source under its column. The caller must have set run.last to cover that column first,
// because the size of the column table is worked out from first and last.
void Take(SourceRun &run, LtInt32 column, const RlFlareSource &source)
{
    const size_t span = static_cast<size_t>(run.last - run.first + 1);
    if (run.columns.size() < span)
        run.columns.resize(span);
    run.columns[static_cast<size_t>(column - run.first)].push_back(source);
}

// Looks for a cluster with a run in the row above that covers the column or, failing that, the
// column to its left. A pixel at column 5 of row 3 tries column 5 of row 2 in all clusters before
// it tries column 4. The column to the right is not tried.
Cluster *Touching(RlFlareSources &store, LtInt32 column, LtInt32 row)
{
    for (LtInt32 want : {column, column - 1})
        for (auto &cluster : store.clusters) {
            if (row - 1 < cluster->firstRow || row - 1 > cluster->lastRow)
                continue;
            for (auto &run : cluster->runs)
                if (run->row == row - 1 && run->first <= want && want <= run->last)
                    return cluster.get();
        }
    return nullptr;
}

} // namespace

// Extends the latest run when the source is in the same row and at its last column or the one
// after; anything else starts a new run. Sources should therefore come row by row and left to
// right, as ScanSources sends them. The cluster is chosen once, from the run's first column, and
// existing clusters are not merged.
LtStatus RlFlareSourceAdd(RlFlareSources *store, LtInt32 column, LtInt32 row, const RlFlareSource &source)
{
    if (!store)
        return kRefused;
    try {
        if (SourceRun *run = store->lastRun; run && run->row == row) {
            if (run->last == column - 1) {
                run->last = column;
                Take(*run, column, source);
                return 0;
            }
            if (run->last == column) {
                Take(*run, column, source);
                return 0;
            }
        }
        Cluster *cluster = Touching(*store, column, row);
        if (!cluster) {
            auto made = std::make_unique<Cluster>();
            // Clusters are only appended, so the index equals the position in the vector and
            // counts up from 0.
            made->index = store->clusters.empty() ? 0 : store->clusters.back()->index + 1;
            made->firstRow = made->lastRow = row;
            store->clusters.push_back(std::move(made));
            cluster = store->clusters.back().get();
        }
        auto run = std::make_unique<SourceRun>();
        run->row = row;
        run->first = run->last = column;
        cluster->firstRow = std::min(cluster->firstRow, row);
        cluster->lastRow = std::max(cluster->lastRow, row);
        Take(*run, column, source);
        store->lastRun = run.get();
        cluster->runs.push_back(std::move(run));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    return 0;
}

// Walks clusters, runs and the sources of a column backwards, but columns forwards. The visits
// hold pointers into the store, not copies: adding a source or destroying the store can leave them
// dangling. A null store gives an empty list.
std::vector<RlFlareSourceVisit> RlFlareSourcesList(const RlFlareSources *store)
{
    std::vector<RlFlareSourceVisit> out;
    if (!store)
        return out;
    for (auto c = store->clusters.rbegin(); c != store->clusters.rend(); ++c)
        for (auto r = (*c)->runs.rbegin(); r != (*c)->runs.rend(); ++r)
            for (size_t i = 0; i < (*r)->columns.size(); ++i) {
                const auto &chain = (*r)->columns[i];
                for (auto s = chain.rbegin(); s != chain.rend(); ++s)
                    out.push_back({&*s, (*r)->first + static_cast<LtInt32>(i), (*r)->row, (*c)->index});
            }
    return out;
}

LtNat32 RlFlareSourcesClusterCount(const RlFlareSources *store)
{
    return store ? static_cast<LtNat32>(store->clusters.size()) : 0;
}

// ---- Shapes and rays --------------------------------------------------------

void RlLensFlareShape(int shape, const RlLensFlareIris &iris, double x, double y, RlLensFlareShapeResult *out)
{
    RlLensFlareShapeResult r;
    double xr = x, yr = y;
    // Turns the point by the opposite of the iris rotation, so that the blade normals can stay as
    // they were built.
    if (iris.rotate) {
        xr = x * iris.cosine + y * iris.sine;
        yr = y * iris.cosine - x * iris.sine;
    }
    r.x = xr;
    r.y = yr;
    // A point this close to the centre has no usable direction. Its angle is set to 0, and the
    // polygon shapes leave its distance at 0 without choosing a blade.
    const bool origin = std::fabs(xr) < 1e-6 && std::fabs(yr) < 1e-6;
    r.alpha = origin ? 0.0 : std::atan2(yr, xr);
    if (shape == 1) {
        r.d2 = xr * xr + yr * yr;
        r.d = std::sqrt(r.d2);
    } else if ((shape == 2 || shape == 3) && iris.blades > 0) {
        if (!origin) {
            const double a = r.alpha;
            // Re-measures the angle from the positive y axis, counter-clockwise: a point on the
            // positive x axis (a = 0) gets 3 pi / 2. With 6 blades and a sector of pi / 3 that
            // gives q = 4.5, so blade 4, whose normal is at normals[8] and normals[9]. An angle of
            // exactly pi / 2 gives 2 pi, which would be blade 6 and falls back to blade 0.
            const double beta = a > kPi / 2 ? a - kPi / 2 : a > 0 ? 2 * kPi - (kPi / 2 - a) : a + 3 * kPi / 2;
            // A blade beyond the last, or none at all (a point or a sector
            // that is not a number), is the first blade.
            const double q = beta / iris.sector;
            const LtNat32 t = q >= 0 && q < double(iris.blades) ? static_cast<LtNat32>(q) : 0;
            const double c = iris.normals[2 * t], s = iris.normals[2 * t + 1];
            if (shape == 2) {
                // The distance along the blade's normal, so points of equal d lie on a straight
                // edge.
                r.d = xr * c + yr * s;
            } else {
                const double b = iris.bladeShape;
                // The distance to a point b behind the centre along the normal, less b, so points
                // of equal d lie on an arc. On the normal itself this is the plain distance, as in
                // the straight polygon; a larger b gives flatter edges.
                r.d = std::max(std::sqrt((xr + b * c) * (xr + b * c) + (yr + b * s) * (yr + b * s)) - b, 0.0);
            }
            r.d2 = r.d * r.d;
        }
    } else {
        // Shape 0, an unknown shape or an iris without blades answers zeros throughout, the
        // rotated point and the angle included.
        r = RlLensFlareShapeResult{};
    }
    r.q = r.d2 + r.d;
    *out = r;
}

namespace
{

// One period of a triangle wave for v from 0 to 2: 0.5 and 1.5 both give 0.5, and the peak of 1 is
// at v = 1.
double Tri(double v)
{
    return v <= 1 ? v : 2 - v;
}

// Squares v the given number of times; a value that falls to 0.0001 or
// below before a squaring ends as 0.
double Square(double v, int times)
{
    for (int i = 0; i < times; ++i) {
        if (v <= 0.0001)
            return 0;
        v *= v;
    }
    return v;
}

// Restarts the generator from the angle and the cluster factor, so that points in the same narrow
// sector draw the same numbers, whatever their distance and whichever worker draws them. That is
// what makes random rays run outwards as streaks. At alpha = 0 and m = 5 the seed is 115; with
// that m the seeds go from 0 to 230.
void Seed(RlRandomGenerator *random, double alpha, double m)
{
    // The angle lies in [-pi, pi] and m is small, so the product fits; a
    // point that is not a number seeds 0.
    const double v = (alpha / kPi + 1) * 23 * m;
    // The detour through a 64-bit integer matters: converting a double that is out of range
    // straight to an unsigned 32-bit value is undefined, while the narrowing from 64 bits wraps.
    const auto seed = std::isfinite(v) && std::fabs(v) < 9e18 ? static_cast<int64_t>(v) : 0;
    LiRandomGeneratorInitialise(static_cast<uint32_t>(seed), random);
}

} // namespace

void RlLensFlareRay(const RlLensFlareRays &rays, const RlLensFlareShapeResult &shape, double *colour,
                    double m, RlRandomGenerator *random)
{
    const double q = shape.q, k = rays.range, F = rays.factor, alpha = shape.alpha;
    auto u = [&] { return LiRandomGeneratorDouble(random); };
    // Folds the lower half turn onto the upper one, so opposite directions get the same value and
    // a ray continues through the centre.
    const double aligned = alpha < 0 ? alpha + kPi : alpha;
    // Peaks rays.count times over a half turn. With a count of 4 the peaks lie at pi/8, 3pi/8,
    // 5pi/8 and 7pi/8, and the folding mirrors them to make 8 spikes around the source.
    auto regular = [&] { return Tri(std::fmod(aligned * (2 / kPi) * rays.count, 2.0)); };
    auto randomPart = [&](double phase) {
        return Square(Tri(std::fmod(u() * rays.phaseScale + phase, 2.0)), rays.squarings);
    };
    double o = 0;
    switch (rays.type) {
    case 1: {
        Seed(random, alpha, m);
        const double v = randomPart((alpha / kPi + 1) * 51);
        // Drawn in separate statements because the order of the draws after seeding decides the
        // pattern, so adding, dropping or swapping a draw changes the look of the rays.
        const double u1 = u(), u2 = u();
        o = (u1 + u2) * rays.amplitude * v * 0.5 * F;
        o = o < 0.001 ? 0 : o / (k * q + 1);
        break;
    }
    case 2: {
        // Three squarings raise the wave to its eighth power, which narrows the peaks into thin
        // rays. This type draws no random numbers and so needs no seed.
        const double v = Square(regular(), 3);
        o = v * F >= 0.001 ? v * F / (0.6 * k * q + 1) : 0;
        break;
    }
    case 3: {
        Seed(random, alpha, m);
        const double f = Square(regular(), 3);
        const double e = randomPart((aligned / kPi + 1) * 51);
        const double u1 = u(), u2 = u();
        // The first random part only decides whether this angle has a ray worth computing. The
        // brightness comes from a second set of draws, and the random and regular shares then fall
        // off with distance at different rates.
        if ((u1 + u2) * rays.amplitude * e * 0.5 + f >= 0.0001) {
            const double e2 = randomPart((aligned / kPi + 1) * 51);
            const double u3 = u(), u4 = u();
            o = ((u3 + u4) * rays.amplitude * e2 * 0.5 / (k * q + 1) + f / (0.6 * k * q + 1)) * F;
        }
        break;
    }
    case 4: {
        Seed(random, alpha, m);
        const double v = Square(regular(), 3);
        // The random number varies how fast a ray fades, and so its visible length. With fallOff 4
        // the factor before k * q is about 2981 for a draw of 0 and about 55 for a draw of 1.
        if (v * F >= 0.001)
            o = v * F / (std::exp((2 - u()) * rays.fallOff) * k * q + 1);
        break;
    }
    default:
        break;
    }
    // Adds to colour instead of setting it, which FlareAt relies on when it sums several samples.
    for (int c = 0; c < 3; ++c)
        colour[c] += o * rays.colour[c];
}

// ---- Drawing ----------------------------------------------------------------

namespace
{

// What the workers read (and only read) while the flares are farmed.
struct Drawing
{
    LtScreenBuffer buffer = nullptr;
    const RlLensFlareState *state = nullptr;
    std::vector<RlFlareSourceVisit> sources;
    LtNat32 width = 0, height = 0;
    double scale = 1, aspect = 1;
    bool depth = false, full = false;
    // The one member that workers write: failures of separate regions are or-ed together here, and
    // RlLensFlareDraw reads the result after the farm has ended.
    std::atomic<LtStatus> status{0};
};

// The way to the drawing for farm callbacks, which are registered with null parameters. It is null
// unless a drawing is being farmed.
std::atomic<Drawing *> g_drawing{nullptr};

// The flare colour one source adds at (dxp, dyp), in degrees from it.
void FlareAt(const RlLensFlareState &st, double dxp, double dyp, double glowScale, double haloScale,
             const double *offsets, double m, bool full, double s, RlRandomGenerator *random, double *c)
{
    c[0] = c[1] = c[2] = 0;
    RlLensFlareShapeResult shape;
    if (st.ghosts.shape != 0) {
        for (size_t i = 0; i < st.ghosts.ghost.size(); ++i) {
            const double ox = offsets[2 * i], oy = offsets[2 * i + 1];
            // A ghost at the source itself is left out; offsets on either
            // side of the centre count alike.
            if (std::fabs(ox) < 0.0001 && std::fabs(oy) < 0.0001)
                continue;
            const RlLensFlareGhost &ghost = st.ghosts.ghost[i];
            // Distances in units of the ghost's radius; g below is the square of such a distance,
            // and inner, middle and outer are compared with that square.
            const double u = (dxp - ox) / ghost.radius, v = (dyp - oy) / ghost.radius;
            double g;
            if (st.ghosts.shape == 1) {
                g = u * u + v * v;
            } else {
                RlLensFlareShape(st.ghosts.shape, st.iris, u, v, &shape);
                g = shape.d2;
            }
            if (g > ghost.outer)
                continue;
            // Brightness falls from 1.6 at the centre to 0.6 at inner, jumps to a gentle rise up
            // to middle, then drops with the fourth power, which reaches 0 at g = 2 x middle. An
            // inner of 0 never gets to the division, since g is not below 0.
            double h;
            if (g < ghost.inner)
                h = (1 - g / ghost.inner) * (1 - g / ghost.inner) + 0.6;
            else if (g < ghost.middle)
                h = 0.5 * g + 0.6;
            else
                h = std::pow(2 * ghost.middle - g, 4) * ghost.outerGain;
            for (int k = 0; k < 3; ++k)
                c[k] += h * ghost.colour[k];
        }
    }
    if (st.halo.shape != 0) {
        RlLensFlareShape(st.halo.shape, st.iris, haloScale * dxp, haloScale * dyp, &shape);
        // With haloScale applied, the middle of the ring is at d = 1. The bell curve around it is
        // cut off at halfWidth.
        const double r = std::fabs(shape.d - 1);
        if (r < st.halo.halfWidth) {
            const double e = std::exp(-st.halo.k * r * r);
            for (int k = 0; k < 3; ++k)
                c[k] += e * st.halo.colour[k];
        }
    }
    if (st.glow.shape != 0) {
        RlLensFlareShape(st.glow.shape, st.iris, glowScale * dxp, glowScale * dyp, &shape);
        if (shape.d < st.glow.extent) {
            // Interpolates between two neighbouring table entries: with an inverseStep of 5, d =
            // 2.5 gives 12.5, halfway between entries 12 and 13. The bound of kSamples - 1 keeps
            // entry i + 1 inside the table.
            const double at = shape.d * st.glow.inverseStep;
            const auto i = static_cast<int>(std::floor(at));
            if (i >= 0 && i < RlLensFlareGlow::kSamples - 1)
                for (int k = 0; k < 3; ++k)
                    c[k] += st.glow.table[i][k] + (at - i) * (st.glow.table[i + 1][k] - st.glow.table[i][k]);
        }
    }
    if (st.rays.shape != 0) {
        double r[3] = {0, 0, 0};
        RlLensFlareShape(st.rays.shape, st.raysIris, glowScale * dxp, glowScale * dyp, &shape);
        RlLensFlareRay(st.rays, shape, r, m, random);
        // Full quality takes four more samples a quarter of a pixel step away and averages the
        // five, but only where the first sample shows a visible ray.
        if (full && (r[0] > 0.01 || r[1] > 0.01 || r[2] > 0.01)) {
            const double d = s / 4;
            for (const double ex : {-d, d})
                for (const double ey : {-d, d}) {
                    RlLensFlareShape(st.rays.shape, st.raysIris, glowScale * (dxp + ex),
                                     glowScale * (dyp + ey), &shape);
                    RlLensFlareRay(st.rays, shape, r, m, random);
                }
            for (double &v : r)
                v *= 0.2;
        }
        // Mixes the sum and the product of the rays and what is already in c, so the rays have to
        // come after ghosts, halo and glow. With c = 0.5, r = 0.4 and V = 0.5 the result is 0.45 +
        // 0.10 = 0.55.
        const double V = st.rays.contrast;
        for (int k = 0; k < 3; ++k)
            c[k] = V > 0 ? (1 - V) * (c[k] + r[k]) + V * (c[k] * r[k]) : c[k] + r[k];
    }
}

// Adds the flares of the bright sources to columns x0 to x1 of rows y0 to y1, bounds included.
// Since it writes back whole rows, two regions drawn at the same time must not share a row, or one
// would undo the other's columns. A failure or an interrupt leaves the rows already written as
// they are.
LtStatus DrawRows(const Drawing &dr, LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    const RlLensFlareState &st = *dr.state;
    const RlLensFlareSettings &p = st.prepared;
    std::vector<const RlFlareSourceVisit *> bright;
    for (const RlFlareSourceVisit &v : dr.sources) {
        const double *col = v.source->colour;
        // Sources of the Lights pass did not go through ScanSources, so the least intensity is
        // applied here as well. One channel that reaches it is enough.
        if (col[0] >= p.minIntensity || col[1] >= p.minIntensity || col[2] >= p.minIntensity)
            bright.push_back(&v);
    }
    if (bright.empty())
        return 0;
    // One generator per call, because RlLensFlareRay reseeds it constantly and workers sharing one
    // would disturb each other's rays.
    RlRandomGenerator *random = LiRandomGeneratorCreate();
    if (!random)
        return kNoMemory;
    LtStatus status = 0;
    const bool depth = dr.depth && p.checkDepth;
    const int channels = dr.depth ? 4 : 3;
    try {
        std::vector<double> line(static_cast<size_t>(dr.width) * channels);
        std::vector<double> offsets(2 * st.ghosts.ghost.size(), 0.0);
        const LtInt32 W = static_cast<LtInt32>(dr.width), H = static_cast<LtInt32>(dr.height);
        const double s = dr.scale, a = dr.aspect;
        // Rows are read and written whole; only the region's columns change.
        for (LtInt32 y = y0; y <= y1 && status == 0; ++y) {
            if (LtStatus stop = RlPostprocessCheckInterrupt()) {
                status |= stop;
                break;
            }
            const LtNat32 row = static_cast<LtNat32>(y);
            status |= dr.depth ? LiScreenBufferGetScanRGBZFloat(dr.buffer, row, line.data())
                               : LiScreenBufferGetScanRGBFloat(dr.buffer, row, line.data());
            if (status)
                break;
            for (const RlFlareSourceVisit *v : bright) {
                const RlFlareSource &src = *v->source;
                // Cluster 0 gives 5, cluster 1 gives 10. The factor is never 0, which would give
                // all angles the same seed.
                const double m = 5.0 * v->cluster + 5;
                double colourScale[3];
                // A source channel of 500 with a maxIntensity of 1000 and an intensity of 1 scales
                // the flare by 0.5.
                for (int k = 0; k < 3; ++k)
                    colourScale[k] = p.intensity * src.colour[k] / p.maxIntensity;
                const double z = st.iris.sizeSlope * src.intensity + st.iris.sizeOffset;
                // Turns degrees into units of the component's radius: with z = 1 and a glow radius
                // of 8, a point 8 degrees away is at distance 1.
                const double glowScale = 1 / (z * p.glowRadius), haloScale = 1 / (z * p.haloRadius);
                if (st.ghosts.shape != 0) {
                    const double hy = static_cast<LtInt32>((H >> 1) / a);
                    const double dx = (W >> 1) - src.x, dy = hy - src.y / a;
                    const double d = std::sqrt(dx * dx + dy * dy);
                    for (size_t i = 0; i < st.ghosts.ghost.size(); ++i) {
                        if (d >= 1e-6) {
                            const double half = W >> 1;
                            // Ghosts lie on the line from the source through the image centre. In
                            // a 200 x 100 image with aspect 1 and a source at (0, 50), d is 100
                            // and the half diagonal about 111.8, so position 1 lands about 223
                            // pixels from the source, beyond the centre. A negative position goes
                            // the other way and is scaled by d alone: -1 lands 100 pixels behind
                            // the source.
                            const double farther = (d + 1.1 * std::sqrt(half * half + hy * hy)) * s;
                            const double nearer = d * s;
                            const double pos = st.ghosts.ghost[i].position;
                            const double e = pos > 0 ? farther : nearer;
                            offsets[2 * i] = pos * e * dx / d;
                            offsets[2 * i + 1] = pos * e * dy / d;
                        } else {
                            // A source at the image centre gives no direction. The zeros must be
                            // written because the array still holds the previous source's offsets;
                            // FlareAt then leaves these ghosts out.
                            offsets[2 * i] = offsets[2 * i + 1] = 0;
                        }
                    }
                }
                for (LtInt32 x = x0; x <= x1; ++x) {
                    double *px = line.data() + static_cast<size_t>(x) * channels;
                    // A pixel with a smaller depth than the source keeps its colour.
                    if (depth && px[3] < src.depth)
                        continue;
                    const double dxp = s * (x - src.x), dyp = s * (y - src.y) / a;
                    double c[3];
                    FlareAt(st, dxp, dyp, glowScale, haloScale, offsets.data(), m, dr.full, s, random, c);
                    for (int k = 0; k < 3; ++k) {
                        px[k] += c[k] * colourScale[k];
                        // Applies to the sum, so an image value already above 1 is also brought
                        // down to 1 once a source reaches the pixel.
                        if (p.clampColour && px[k] > 1)
                            px[k] = 1;
                    }
                }
            }
            status |= dr.depth ? LiScreenBufferSetScanRGBZFloat(dr.buffer, row, line.data())
                               : LiScreenBufferSetScanRGBFloat(dr.buffer, row, line.data());
        }
    } catch (const std::bad_alloc &) {
        status |= kNoMemory;
    }
    LiRandomGeneratorDestroy(random);
    return status;
}

LtStatus FlareTask(int, void *subTask, void *)
{
    Drawing *dr = g_drawing.load();
    const auto *rect = static_cast<const LtMultiThreadRect *>(subTask);
    if (!dr || !rect || rect->top < 0 || rect->bottom < rect->top || rect->left < 0 ||
        rect->right < rect->left)
        return kRefused;
    // The failure of a region goes into the shared status while the task itself answers 0, so it
    // is not reported to the farm as a failed task.
    dr->status.fetch_or(DrawRows(*dr, rect->left, rect->right, rect->top, rect->bottom));
    return 0;
}

// The body of a worker. LiMultiThreadWorkerEnd is called even when the beginning failed, and
// receives the status so far.
void *FlareWorker(void *)
{
    LtStatus status = LiMultiThreadWorkerBegin(nullptr, nullptr);
    if (status == 0)
        status |= LiMultiThreadWorker(FlareTask, nullptr);
    LiMultiThreadWorkerEnd(nullptr, nullptr, status);
    if (Drawing *dr = g_drawing.load())
        dr->status.fetch_or(status);
    return nullptr;
}

// Nothing has to be passed back to the farmer, because the workers write their rows straight into
// the buffer.
LtStatus NoMessages(LtInt32, void *, LtNat32, void *)
{
    return 0;
}

// Leaves 0 in *out when the control cannot be read, so the caller never sees an unset size.
LtStatus Dimension(LtScreenBuffer b, LtNat32 code, LtNat32 *out)
{
    LtData v{};
    const LtStatus status = LiScreenBufferGetControl(b, code, &v);
    *out = status ? 0 : v.value.n32;
    return status;
}

// Every pixel with a channel above the least intensity becomes a source.
LtStatus ScanSources(const Drawing &dr, double least, RlFlareSources *store)
{
    const int channels = dr.depth ? 4 : 3;
    std::vector<double> line;
    try {
        line.resize(static_cast<size_t>(dr.width) * channels);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (LtNat32 y = 0; y < dr.height; ++y) {
        LtStatus status = dr.depth ? LiScreenBufferGetScanRGBZFloat(dr.buffer, y, line.data())
                                   : LiScreenBufferGetScanRGBFloat(dr.buffer, y, line.data());
        if (status)
            return status;
        for (LtNat32 x = 0; x < dr.width; ++x) {
            const double *px = line.data() + static_cast<size_t>(x) * channels;
            // Written as a negated "above" so that a pixel whose channels are all NaN is skipped
            // here too, as comparisons with NaN are false.
            if (!(px[0] > least || px[1] > least || px[2] > least))
                continue;
            // A pixel that is not a number in some channel flares nothing
            // (it would spread its NaN over the whole image).
            if (!std::isfinite(px[0]) || !std::isfinite(px[1]) || !std::isfinite(px[2]))
                continue;
            RlFlareSource source;
            for (int k = 0; k < 3; ++k)
                source.colour[k] = px[k];
            // The mean of the channels, used for the flare's size. It can be below the least
            // intensity: (12, 3, 0) passes a least of 10 on its first channel and has a mean of
            // about 5.
            source.intensity = (px[0] + px[1] + px[2]) * 0.3333333333;
            source.depth = dr.depth ? px[3] : 0;
            source.x = x;
            source.y = y;
            if (LtStatus added =
                    RlFlareSourceAdd(store, static_cast<LtInt32>(x), static_cast<LtInt32>(y), source))
                return added;
        }
    }
    return 0;
}

} // namespace

LtStatus RlLensFlareDraw(LtScreenBuffer input, RlLensFlareState *state, LtBoolean full)
{
    if (!input || !state)
        return kRefused;
    Drawing dr;
    dr.buffer = input;
    dr.state = state;
    dr.full = full != 0;
    LtStatus status = Dimension(input, LI_CONTROL_SCREEN_BUFFER_WIDTH, &dr.width);
    status |= Dimension(input, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &dr.height);
    if (status || !dr.width || !dr.height)
        return status ? status : kRefused;
    LtNat32 layers = 0;
    dr.depth = LiScreenBufferCheckContents(input, &layers) == 0 && (layers & LI_SCREEN_BUFFER_DEPTH);
    const RlLensFlareSettings &p = state->prepared;
    double aspect = 1;
    if (_LtView *view = LiViewGet()) {
        LtNat32 w = 0, h = 0;
        double a = 1;
        if (LiViewGetResolution(view, &w, &h, &a) == 0 && a > 0 && std::isfinite(a))
            aspect = a;
    }
    dr.aspect = aspect;
    // Degrees per pixel, with the field of view laid across the shorter side: 1000 x 500 pixels
    // with a fov of 50 and an aspect of 1 give 0.1.
    dr.scale = dr.height < dr.width ? aspect * p.fov / dr.height : p.fov / (dr.width * aspect);

    // The whole image is scanned and drawn; the sub-image is given back.
    LtNat32 sub[4] = {};
    LiScreenBufferGetSubImage(input, sub);
    const LtNat32 whole[4] = {0, 0, 0, 0};
    LiScreenBufferSetSubImage(input, whole);
    // Returns from here on must go through this, or the caller's buffer would keep the whole-image
    // setting.
    auto giveBack = [&](LtStatus s) {
        LiScreenBufferSetSubImage(input, sub);
        return s;
    };

    // A store found here belongs to the module and is not freed by this function. Only made is,
    // and it stays null in that case, which the destroy call accepts.
    RlFlareSources *found = RlPostprocessFlareSourcesGet();
    RlFlareSources *made = nullptr;
    if (!found) {
        if (LtStatus s = RlFlareSourcesCreate(&made))
            return giveBack(s);
        // The scan copies the colours and finishes before any row is changed, so flares already
        // drawn cannot become sources themselves.
        if (LtStatus s = ScanSources(dr, p.minIntensity, made)) {
            RlFlareSourcesDestroy(made);
            return giveBack(s);
        }
        found = made;
    }
    try {
        dr.sources = RlFlareSourcesList(found);
    } catch (const std::bad_alloc &) {
        RlFlareSourcesDestroy(made);
        return giveBack(kNoMemory);
    }

    LtData output{}, kind{};
    // The control is switched off for the drawing and put back afterwards; if it could not be
    // read, it is neither changed nor restored.
    const bool remembered = LiControlGet(kImageOutput, &output) == 0;
    if (remembered) {
        LtData off = RlDataNat32(0, LtTypeBoolean);
        LiControlSet(kImageOutput, &off);
    }
    const LtMultiThreadRect rect{0, LtInt32(dr.width) - 1, 0, LtInt32(dr.height) - 1};
    // An unreadable control counts as 0 and selects the stripes.
    const LtNat32 choice = LiControlGet(kTaskKind, &kind) == 0 ? kind.value.n32 : 0;
    RlMultiThreadTask *task =
        choice == 1 ? LiMultiThreadTaskImageHSplit(&rect) : LiMultiThreadTaskImageHStripe(&rect);
    if (!task) {
        status = kNoMemory;
    } else {
        RlPostprocessProgress(0);
        // Without a working farm, or while g_drawing already holds another drawing, the calling
        // thread draws the whole image itself.
        if (LiMultiThreadBegin(task) != 0 || !LiMultiThreadIsMultiThreading() || g_drawing.load()) {
            status |= DrawRows(dr, rect.left, rect.right, rect.top, rect.bottom);
        } else {
            g_drawing.store(&dr);
            LtStatus farmed = LiMultiThreadFarmerBegin(FlareWorker);
            if (farmed == 0)
                farmed |= LiMultiThreadFarmer(NoMessages, nullptr);
            farmed |= LiMultiThreadFarmerEnd();
            // Cleared only after the farmer has ended, since dr lives on this function's stack and
            // workers may use it until then.
            g_drawing.store(nullptr);
            status |= farmed | dr.status.load();
        }
        status |= LiMultiThreadEnd();
        LiMultiThreadTaskDestroy(task);
        RlPostprocessProgress(100);
    }
    if (remembered)
        LiControlSet(kImageOutput, &output);
    // Not earlier, because dr.sources points into this store while the rows are drawn.
    RlFlareSourcesDestroy(made);
    return giveBack(status);
}
