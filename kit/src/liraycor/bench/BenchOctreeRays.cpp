// Rays per second through the ray-trace core's octree beside what a
// programmer would write without it, in the same run: on a closed bumpy
// sphere of about 100k triangles, the octree (built, refined by the rays
// themselves and queried in each iteration) beside a plain uniform grid
// walked with a 3-D DDA and Möller–Trumbore tests, built here in the
// benchmark; and on a 1k-triangle sphere the octree beside the exhaustive
// loop over every triangle; and, where Embree 3 is installed, Embree's
// BVH (built and queried one ray at a time on one thread, in single
// precision) on the 100k-triangle sphere. Half the rays aim into the mesh
// from outside, half start inside it. TK_BENCH_OCTREE_RAYS sets the ray
// count. How a farmed render uses the tree grows with the model: at about
// 25k, 50k and 100k triangles the octree refined once over sixteen threads
// and lent to sixteen ray threads, beside one uniform grid shared by as many.
#include "BenchRatio.h"
#include "RayScene.h"
#ifdef TK_HAVE_EMBREE
#include "EmbreeScene.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace raytest;

// Each pair holds the octree's benchmark name first and its peer's second. The names have to match
// what Google Benchmark builds from the registrations below: function, then argument if there is
// one, then iterations:3 and real_time. A change to Iterations, UseRealTime or an Arg there has to
// be repeated here. The Embree pair sits under the same macro as the two benchmarks it names.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {
        {"BM_OctreeRays100k/iterations:3/real_time", "BM_UniformGridRays100k/iterations:3/real_time"},
        {"BM_OctreeRays1k/iterations:3/real_time", "BM_ExhaustiveRays1k/iterations:3/real_time"},
        {"BM_SharedOctreeRays/112/iterations:3/real_time", "BM_SharedGridRays/112/iterations:3/real_time"},
        {"BM_SharedOctreeRays/158/iterations:3/real_time", "BM_SharedGridRays/158/iterations:3/real_time"},
        {"BM_SharedOctreeRays/224/iterations:3/real_time", "BM_SharedGridRays/224/iterations:3/real_time"},
#ifdef TK_HAVE_EMBREE
        {"BM_OctreeRays100kTwoSided/iterations:3/real_time", "BM_EmbreeRays100k/iterations:3/real_time"},
#endif
    };
}

namespace
{

size_t RayCount()
{
    const char *text = std::getenv("TK_BENCH_OCTREE_RAYS");
    // An unset variable, text that is not a number, zero and negative values all end at the
    // default of 200000, since atol gives 0 for text it can't read.
    const long n = text ? std::atol(text) : 0;
    return n > 0 ? size_t(n) : 200000;
}

struct Ray
{
    // Origin and direction; the direction isn't normalised, so hit distances count in multiples of
    // its length.
    double o[3], d[3];
};

std::vector<Ray> Rays(size_t count)
{
    // The seed is fixed so that both sides of a pair trace the same rays and their hit counters
    // can be compared.
    Random random(42);
    std::vector<Ray> rays(count);
    for (size_t i = 0; i < count; ++i) {
        Ray &r = rays[i];
        // Odd rays start in a cube of half-width 0.5 about the centre and head anywhere; even rays
        // start in a cube of half-width 3 and aim at a point of the 0.8 cube.
        if (i % 2) {
            for (double &x : r.o)
                x = random.Uniform(-0.5, 0.5);
            for (double &x : r.d)
                x = random.Uniform(-1, 1);
        } else {
            double target[3];
            for (int k = 0; k < 3; ++k) {
                r.o[k] = random.Uniform(-3, 3);
                target[k] = random.Uniform(-0.8, 0.8);
                // The difference is left unscaled, so t = 1 lands exactly on the target.
                r.d[k] = target[k] - r.o[k];
            }
        }
    }
    return rays;
}

// Any nonzero size picks the large sphere. Both are built on the first call, whichever is asked
// for, and live until the program ends; the benchmarks call this before their timed loop, so the
// building isn't measured.
const std::vector<Triangle> &Sphere(int size)
{
    static const std::vector<Triangle> large = BumpySphere(224, 224, 1.0);
    static const std::vector<Triangle> small = BumpySphere(23, 22, 1.0);
    return size ? large : small;
}

// The peer: a uniform grid of about two cells per triangle, each cell
// listing the triangles whose boxes it overlaps; a ray walks the cells
// in order and stops once the nearest hit lies within the current cell.
class UniformGrid
{
public:
    // Keeps a reference to the triangles, so the vector has to outlive the grid and stay
    // unchanged. The constructor bounds the mesh, lists a (cell, triangle) entry for each overlap,
    // then packs the entries by cell with a counting sort.
    explicit UniformGrid(const std::vector<Triangle> &triangles) : m_triangles(triangles)
    {
        for (int k = 0; k < 3; ++k) {
            // Inverted bounds, so that the first vertex replaces both.
            m_lo[k] = HUGE_VAL;
            m_hi[k] = -HUGE_VAL;
        }
        for (const Triangle &t : triangles)
            for (const auto &v : t.v)
                for (int k = 0; k < 3; ++k) {
                    m_lo[k] = std::min(m_lo[k], v[k]);
                    m_hi[k] = std::max(m_hi[k], v[k]);
                }
        // The cube root spreads two cells per triangle evenly over three axes: 100352 triangles
        // give cbrt(200704), about 58.5, hence 58 cells a side. The floor of 1 keeps a tiny mesh
        // from getting no cells.
        const int n = std::max(1, int(std::cbrt(2.0 * double(triangles.size()))));
        for (int k = 0; k < 3; ++k) {
            // The margin keeps the cell size above zero when the mesh is flat along an axis, as
            // the size is divided by below.
            m_lo[k] -= 1e-9;
            m_hi[k] += 1e-9;
            m_n[k] = n;
            m_cell[k] = (m_hi[k] - m_lo[k]) / n;
        }
        // One slot more than there are cells, so the end of the last cell's list can be read as
        // m_first[c + 1] like any other.
        m_first.assign(size_t(n) * n * n + 1, 0);
        std::vector<std::pair<size_t, uint32_t>> entries;
        for (uint32_t i = 0; i < triangles.size(); ++i) {
            int a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                const double lo =
                    std::min({triangles[i].v[0][k], triangles[i].v[1][k], triangles[i].v[2][k]});
                const double hi =
                    std::max({triangles[i].v[0][k], triangles[i].v[1][k], triangles[i].v[2][k]});
                // The triangle's box, not its exact shape, decides the cells, so a slanted
                // triangle is also listed in cells it never touches. That costs extra tests but
                // loses no hit.
                a[k] = Clamp(int((lo - m_lo[k]) / m_cell[k]), k);
                b[k] = Clamp(int((hi - m_lo[k]) / m_cell[k]), k);
            }
            for (int z = a[2]; z <= b[2]; ++z)
                for (int y = a[1]; y <= b[1]; ++y)
                    for (int x = a[0]; x <= b[0]; ++x)
                        entries.emplace_back(Index(x, y, z), i);
        }
        // Counts go one slot late so that the running sum turns them into starts: cells with 2, 0
        // and 3 entries give 0, 2, 0, 3 and then 0, 2, 2, 5.
        for (const auto &e : entries)
            ++m_first[e.first + 1];
        for (size_t c = 1; c < m_first.size(); ++c)
            m_first[c] += m_first[c - 1];
        m_items.resize(entries.size());
        // A moving write position for each cell; m_first itself has to keep the starts for the
        // queries.
        std::vector<uint32_t> fill(m_first.begin(), m_first.end() - 1);
        for (const auto &e : entries)
            m_items[fill[e.first]++] = e.second;
    }

    // The nearest front-facing hit distance, or a negative value.
    double Nearest(const double o[3], const double d[3]) const
    {
        // Clips the ray to the box, axis by axis. Starting t0 at 0 makes a ray that begins inside
        // start at its origin, and a box wholly behind the ray ends with t1 below t0, a miss.
        double t0 = 0.0, t1 = HUGE_VAL;
        for (int k = 0; k < 3; ++k) {
            // Parallel to this pair of faces: dividing by zero could yield NaN, so the origin
            // alone decides whether the ray can be inside.
            if (d[k] == 0.0) {
                if (o[k] < m_lo[k] || o[k] > m_hi[k])
                    return -1.0;
                continue;
            }
            double a = (m_lo[k] - o[k]) / d[k], b = (m_hi[k] - o[k]) / d[k];
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        if (t0 > t1)
            return -1.0;
        int cell[3], step[3];
        double next[3], delta[3];
        for (int k = 0; k < 3; ++k) {
            const double p = o[k] + t0 * d[k];
            // Rounding can put the entry point a hair outside the box, hence the clamp.
            cell[k] = Clamp(int((p - m_lo[k]) / m_cell[k]), k);
            if (d[k] > 0) {
                step[k] = 1;
                // next is the t at which the ray leaves the current cell along this axis, delta
                // the t needed to cross a whole cell. With m_lo 0, cell size 0.5, origin 0.2 and
                // direction 2, the cell is 0, next is 0.15 and delta 0.25.
                next[k] = (m_lo[k] + (cell[k] + 1) * m_cell[k] - o[k]) / d[k];
                delta[k] = m_cell[k] / d[k];
            } else if (d[k] < 0) {
                step[k] = -1;
                // Going down, the exit is the cell's lower face; delta is negated to stay
                // positive.
                next[k] = (m_lo[k] + cell[k] * m_cell[k] - o[k]) / d[k];
                delta[k] = -m_cell[k] / d[k];
            } else {
                step[k] = 0;
                // An infinite next keeps this axis from being chosen while another one moves.
                next[k] = HUGE_VAL;
                delta[k] = HUGE_VAL;
            }
        }
        double best = -1.0;
        for (;;) {
            const size_t c = Index(cell[0], cell[1], cell[2]);
            for (uint32_t j = m_first[c]; j < m_first[c + 1]; ++j) {
                const double t = Hit(m_triangles[m_items[j]], o, d);
                // A triangle listed in several cells may be tested again, which can't change the
                // minimum. Hits behind the origin come back negative and are dropped here.
                if (t >= 0.0 && (best < 0.0 || t < best))
                    best = t;
            }
            // The axis whose face is reached first; on a tie the later axis goes first and the
            // other follows in the next round.
            const int k = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
            // A listed triangle can extend past this cell, so its hit may lie further on, where a
            // triangle not yet tested could be nearer. Only a hit up to the cell's exit is final;
            // otherwise the walk goes on with best kept.
            if (best >= 0.0 && best <= next[k])
                return best;
            if (next[k] > t1)
                return best;
            cell[k] += step[k];
            // Guards the index when rounding lets the walk step over the edge before next passes
            // t1.
            if (cell[k] < 0 || cell[k] >= m_n[k])
                return best;
            next[k] += delta[k];
        }
    }

private:
    int Clamp(int i, int k) const { return std::min(std::max(i, 0), m_n[k] - 1); }
    // x runs fastest, then y, then z; the cast makes the arithmetic size_t rather than int.
    size_t Index(int x, int y, int z) const { return (size_t(z) * m_n[1] + y) * m_n[0] + x; }

    // Möller–Trumbore: solves for the distance and the weights u and v of corners b and c, leaving
    // as soon as one is out of range. The result may be negative, for a triangle behind the
    // origin.
    static double Hit(const Triangle &tri, const double *o, const double *d)
    {
        const double *a = tri.v[0], *b = tri.v[1], *c = tri.v[2];
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double pv[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                              d[0] * e2[1] - d[1] * e2[0]};
        // Positive when the ray runs against the normal e1 × e2, so the corner order decides which
        // side counts as the front.
        const double det = e1[0] * pv[0] + e1[1] * pv[1] + e1[2] * pv[2];
        if (det <= 0.0) // back face or parallel
            return -1.0;
        const double inv = 1.0 / det;
        const double s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
        const double u = (s[0] * pv[0] + s[1] * pv[1] + s[2] * pv[2]) * inv;
        if (u < 0.0 || u > 1.0)
            return -1.0;
        const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                             s[0] * e1[1] - s[1] * e1[0]};
        const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
        if (v < 0.0 || u + v > 1.0)
            return -1.0;
        return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    }

    const std::vector<Triangle> &m_triangles;
    double m_lo[3], m_hi[3], m_cell[3];
    int m_n[3];
    // Cell c owns m_items[m_first[c]] up to, but not including, m_items[m_first[c + 1]]; the items
    // are triangle indices.
    std::vector<uint32_t> m_first, m_items;
};

void RaysCounter(benchmark::State &state, size_t rays, size_t hits)
{
    // kIsRate divides by the elapsed time, so the total over all iterations goes in: 200000 rays
    // in 3 iterations pass 600000. The hits are those of one iteration.
    state.counters["rays/s"] =
        benchmark::Counter(double(rays) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hits"] = double(hits);
}

// Build, lazy refinement and queries: a fresh octree in every iteration.
void OctreeRays(benchmark::State &state, int size, bool twoSided = false)
{
    const std::vector<Triangle> &triangles = Sphere(size);
    // The small sphere gets a tenth of the rays, matching the exhaustive loop it is paired with.
    const std::vector<Ray> rays = Rays(size ? RayCount() : RayCount() / 10);
    Scene scene;
    scene.Add(triangles, twoSided ? LtNat32(kRlRayTwoSided) : 0u);
    size_t hits = 0;
    for (auto _ : state) {
        // Initialise and terminate both sit inside the loop, so set-up and release are timed along
        // with the queries, as the grid's construction and destruction are for its side.
        RlRayTraceState tree;
        RlRayTraceOctreeInitialise(&tree, scene.List());
        hits = 0;
        for (const Ray &r : rays) {
            RlRayQuery query;
            RlRayQueryInit(&query, &tree, r.o, r.d, 0.0, 1e38);
            hits += RlOctreeIntersect(&query) != 0;
        }
        RlRayTraceOctreeTerminate(&tree);
    }
    RaysCounter(state, rays.size(), hits);
}

void BM_OctreeRays100k(benchmark::State &state)
{
    OctreeRays(state, 1);
}
BENCHMARK(BM_OctreeRays100k)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UniformGridRays100k(benchmark::State &state)
{
    const std::vector<Triangle> &triangles = Sphere(1);
    const std::vector<Ray> rays = Rays(RayCount());
    size_t hits = 0;
    for (auto _ : state) {
        UniformGrid grid(triangles);
        hits = 0;
        for (const Ray &r : rays)
            hits += grid.Nearest(r.o, r.d) >= 0.0;
    }
    RaysCounter(state, rays.size(), hits);
}
BENCHMARK(BM_UniformGridRays100k)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

#ifdef TK_HAVE_EMBREE
// Both faces hit, as Embree's are.
void BM_OctreeRays100kTwoSided(benchmark::State &state)
{
    OctreeRays(state, 1, true);
}
BENCHMARK(BM_OctreeRays100kTwoSided)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EmbreeRays100k(benchmark::State &state)
{
    const std::vector<Triangle> &triangles = Sphere(1);
    const std::vector<Ray> rays = Rays(RayCount());
    size_t hits = 0;
    for (auto _ : state) {
        const EmbreeScene embree(triangles);
        if (!embree.scene) {
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            state.SkipWithError("Embree could not make a device");
            return;
        }
        hits = 0;
        for (const Ray &r : rays)
            hits += embree.Nearest(r.o, r.d, 1e38) >= 0;
    }
    RaysCounter(state, rays.size(), hits);
}
BENCHMARK(BM_EmbreeRays100k)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

void BM_OctreeRays1k(benchmark::State &state)
{
    OctreeRays(state, 0);
}
BENCHMARK(BM_OctreeRays1k)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExhaustiveRays1k(benchmark::State &state)
{
    const std::vector<Triangle> &triangles = Sphere(0);
    // Each ray tests about a thousand triangles, so the count is cut to a tenth.
    const std::vector<Ray> rays = Rays(RayCount() / 10);
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray &r : rays)
            hits += ExhaustiveNearest(triangles, r.o, r.d, 0.0, 1e38, 1e-5).hit;
    }
    RaysCounter(state, rays.size(), hits);
}
BENCHMARK(BM_ExhaustiveRays1k)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The farmed pass's use of the tree at a sphere of 2 × rings² triangles:
// built and refined to the end over sixteen threads, then each of sixteen
// ray threads borrows it and traces its share of the rays.
constexpr int kRayThreads = 16;

// Keeps one sphere per ring count for the whole run, so the two benchmarks of a pair share it. A
// call with a new count can move the list's elements, so a returned reference should not be held
// across one; each benchmark calls this once, before its threads start.
const std::vector<Triangle> &SphereOfRings(int rings)
{
    static std::vector<std::pair<int, std::vector<Triangle>>> spheres;
    for (const auto &s : spheres)
        if (s.first == rings)
            return s.second;
    spheres.emplace_back(rings, BumpySphere(rings, rings, 1.0));
    return spheres.back().second;
}

// Splits the rays into contiguous shares, runs trace(first, last) on each in its own thread and
// returns the summed results. Trace is one object called by all threads at once, so it may only
// read what they share. Starting and joining the threads falls within the callers' timing.
template <typename Trace>
size_t OnRayThreads(const std::vector<Ray> &rays, Trace trace)
{
    // Sized before the threads start, so each writes its own slot without a lock; the sum is taken
    // after the joins.
    std::vector<size_t> hits(kRayThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kRayThreads; ++t)
        threads.emplace_back([&, t]() {
            // A share ends where the next begins, so no ray is lost or traced twice when the count
            // doesn't divide evenly: of 100 rays, thread 0 takes 0 to 5, thread 1 takes 6 to 11
            // and thread 15 takes 93 to 99.
            const size_t first = rays.size() * t / kRayThreads, last = rays.size() * (t + 1) / kRayThreads;
            hits[t] = trace(rays.data() + first, rays.data() + last);
        });
    for (std::thread &thread : threads)
        thread.join();
    size_t total = 0;
    for (const size_t h : hits)
        total += h;
    return total;
}

// Spheres of about 25k, 50k and 100k triangles.
void SphereSizes(benchmark::internal::Benchmark *b)
{
    // 2 × 112² is 25088, 2 × 158² is 49928 and 2 × 224² is 100352. The arguments also become part
    // of the names listed in BenchPairs.
    b->Arg(112)->Arg(158)->Arg(224)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void BM_SharedOctreeRays(benchmark::State &state)
{
    const std::vector<Triangle> &triangles = SphereOfRings(int(state.range(0)));
    const std::vector<Ray> rays = Rays(RayCount());
    Scene scene;
    scene.Add(triangles, 0u);
    size_t hits = 0;
    for (auto _ : state) {
        RlRayTraceState tree;
        RlRayTraceOctreeInitialise(&tree, scene.List());
        if (RlOctreeRefineAll(&tree, kRayThreads) != 0) {
            state.SkipWithError("the octree could not be refined");
            return;
        }
        hits = OnRayThreads(rays, [&](const Ray *first, const Ray *last) {
            RlRayTraceState borrower;
            // A thread that can't borrow counts no hits. The cast is needed because both returns
            // of the lambda must deduce the same type.
            if (RlOctreeShare(&borrower, &tree) != 0)
                return size_t(0);
            borrower.exists = true;
            size_t found = 0;
            for (const Ray *r = first; r != last; ++r) {
                RlRayQuery query;
                RlRayQueryInit(&query, &borrower, r->o, r->d, 0.0, 1e38);
                found += RlOctreeIntersect(&query) != 0;
            }
            RlRayTraceOctreeTerminate(&borrower);
            return found;
        });
        // The lender goes last: OnRayThreads has joined its threads by now, so each borrower is
        // already terminated.
        RlRayTraceOctreeTerminate(&tree);
    }
    RaysCounter(state, rays.size(), hits);
    state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(BM_SharedOctreeRays)->Apply(SphereSizes);

void BM_SharedGridRays(benchmark::State &state)
{
    const std::vector<Triangle> &triangles = SphereOfRings(int(state.range(0)));
    const std::vector<Ray> rays = Rays(RayCount());
    size_t hits = 0;
    for (auto _ : state) {
        // Built on the calling thread alone, then shared without locks, since Nearest is const and
        // writes only to its own locals.
        const UniformGrid grid(triangles);
        hits = OnRayThreads(rays, [&](const Ray *first, const Ray *last) {
            size_t found = 0;
            for (const Ray *r = first; r != last; ++r)
                found += grid.Nearest(r->o, r->d) >= 0.0;
            return found;
        });
    }
    RaysCounter(state, rays.size(), hits);
    state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(BM_SharedGridRays)->Apply(SphereSizes);

} // namespace
