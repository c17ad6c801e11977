// Pick rays at 10^5 triangles: 100 two-sided height-field meshes of 1,000
// triangles tiling [0, 10] x [0, 10], rays from above aimed at random
// points of the tiling. LiIntersectionPickRay (every primitive's box, then
// the polygons of the boxes a ray passes) beside a plain Moller-Trumbore
// loop over the same triangles, once over all of them and once behind the
// same per-mesh box test. Times are per ray; the ratios are printed.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "ligeom.h"
#include "limemman.h"
#include "lipoly.h"
#include "liselect.h"
#include "lixform.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{

// A tile has 25 * 20 cells of two triangles, 1,000 in all, and 10 * 10 tiles make the 100,000.
constexpr int kTiles = 10, kCellsX = 25, kCellsY = 20, kRays = 100000;

struct Scene
{
    std::vector<LtPrimitive> meshes;
    LtReference *input = nullptr;
    // Per mesh: its box and its triangles' corners (9 doubles each).
    std::vector<std::array<double, 6>> boxes;
    std::vector<std::vector<double>> triangles;
    // Origin in the first three numbers, direction in the last three, so data() + 3 is the
    // direction.
    std::vector<std::array<double, 6>> rays;
};

// Builds the scene on the first call and returns the same one afterwards, with a non-empty mesh
// list as the mark. The first call has to come after the kit is started, because it creates
// primitives.
Scene &TheScene()
{
    static Scene s;
    if (!s.meshes.empty())
        return s;
    std::mt19937_64 random(961);
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53 to a
    // number in [0, 1).
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) * 0x1p-53; };
    for (int ty = 0; ty < kTiles; ++ty)
        for (int tx = 0; tx < kTiles; ++tx) {
            std::vector<double> world;
            for (int j = 0; j <= kCellsY; ++j)
                for (int i = 0; i <= kCellsX; ++i)
                    world.insert(world.end(),
                                 {tx + double(i) / kCellsX, ty + double(j) / kCellsY, uniform(0, 0.05)});
            std::vector<LtNat32> counts, indices;
            std::vector<double> corners;
            // Starts inside out, so the first corner sets both ends of each axis.
            std::array<double, 6> box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
            for (int j = 0; j < kCellsY; ++j)
                for (int i = 0; i < kCellsX; ++i) {
                    // Vertices are numbered along x, 26 to a row. The cell i = 2, j = 1 has v = 28
                    // and gives the triangles 28, 29, 55 and 28, 55, 54, which share the diagonal
                    // and turn the same way.
                    const LtNat32 v = LtNat32(j * (kCellsX + 1) + i), row = kCellsX + 1;
                    for (const std::array<LtNat32, 3> &f :
                         {std::array<LtNat32, 3>{v, v + 1, v + row + 1},
                          std::array<LtNat32, 3>{v, v + row + 1, v + row}}) {
                        counts.push_back(3);
                        for (LtNat32 k : f) {
                            indices.push_back(k);
                            for (int c = 0; c < 3; ++c) {
                                // The plain loops get the very coordinates the mesh is built from,
                                // so both sides of the comparison work on equal triangles.
                                const double x = world[3 * k + LtNat32(c)];
                                corners.push_back(x);
                                box[size_t(c)] = std::min(box[size_t(c)], x);
                                box[size_t(c) + 3] = std::max(box[size_t(c) + 3], x);
                            }
                        }
                    }
                }
            const LtNat32 ids[] = {LI_PROP_VERT_WORLD};
            const double *data[] = {world.data()};
            LtPrimitive mesh = LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(),
                                                     indices.data(), 1, ids, data);
            if (!mesh)
                std::abort();
            LiPrimitiveSetSidedness(mesh, 1);
            s.meshes.push_back(mesh);
            s.boxes.push_back(box);
            s.triangles.push_back(corners);
        }
    s.input = LiPrimitiveListCreate(LtNat32(s.meshes.size()), s.meshes.data());
    for (int r = 0; r < kRays; ++r) {
        const std::array<double, 3> o{uniform(0, 10), uniform(0, 10), 5};
        const std::array<double, 3> at{uniform(0, 10), uniform(0, 10), 0};
        // The direction is left unnormalised and reaches height 0 at t = 1. With surface heights
        // from 0 to 0.05, hits lie at t between 0.99 and 1.
        s.rays.push_back({o[0], o[1], o[2], at[0] - o[0], at[1] - o[1], at[2] - o[2]});
    }
    return s;
}

// Slab test: narrows the range of t in which the ray is between both planes of each axis, and
// fails once it is empty. The range starts at -1e20, so a box behind the origin passes too;
// Nearest then rejects its triangles by t >= 0.
bool BoxPasses(const std::array<double, 6> &box, const double *o, const double *d)
{
    double enter = -1e20, exit = 1e20;
    for (int i = 0; i < 3; ++i) {
        // A ray almost parallel to the planes is not divided by its tiny component; it passes this
        // axis only if its origin lies between them.
        if (std::fabs(d[i]) < 1e-6) {
            if (o[i] < box[size_t(i)] || o[i] > box[size_t(i) + 3])
                return false;
            continue;
        }
        const double inv = 1 / d[i];
        double a = (box[size_t(i)] - o[i]) * inv, b = (box[size_t(i) + 3] - o[i]) * inv;
        // A negative direction component meets the upper plane first.
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        exit = std::min(exit, b);
        if (exit < enter)
            return false;
    }
    return true;
}

// The nearest two-sided Moller-Trumbore hit among the triangles (1e20 for
// none).
double Nearest(const std::vector<double> &tri, const double *o, const double *d, double best)
{
    for (size_t k = 0; k + 9 <= tri.size(); k += 9) {
        const double *a = &tri[k], *b = &tri[k + 3], *c = &tri[k + 6];
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                     e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                             d[0] * e2[1] - d[1] * e2[0]};
        const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        // Only a determinant near zero, a ray in or along the triangle's plane, is dropped. Either
        // sign goes on, which makes the test two-sided.
        if (std::fabs(det) < 1e-12)
            continue;
        const double inv = 1 / det;
        const double tv[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
        const double u = (tv[0] * p[0] + tv[1] * p[1] + tv[2] * p[2]) * inv;
        if (u < 0 || u > 1)
            continue;
        const double q[3] = {tv[1] * e1[2] - tv[2] * e1[1], tv[2] * e1[0] - tv[0] * e1[2],
                             tv[0] * e1[1] - tv[1] * e1[0]};
        const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
        if (v < 0 || u + v > 1)
            continue;
        const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
        // best comes in from the caller, so one value can be carried through several meshes and
        // only a nearer hit replaces it.
        if (t >= 0 && t < best)
            best = t;
    }
    return best;
}

void BM_PickRay(benchmark::State &state)
{
    Scene &s = TheScene();
    // The pick call has no scene argument and works on the current primitive list, so this must
    // come first.
    LiPrimitiveListSet(s.input);
    size_t r = 0, hits = 0;
    for (auto _ : state) {
        const std::array<double, 6> &ray = s.rays[r++ % s.rays.size()];
        LtReference *ring = nullptr;
        LiIntersectionPickRay(ray.data(), ray.data() + 3, 0, &ring);
        hits += ring != nullptr;
        // Destroys the intersections along with the ring; otherwise they would pile up over
        // 100,000 rays. This cost is part of the measured time.
        LiIntersectionReferenceDestroy(ring, 1);
    }
    // A run without any hit would time only the misses, so it is reported as an error.
    if (hits == 0)
        state.SkipWithError("no ray hits");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_MollerTrumboreAll(benchmark::State &state)
{
    Scene &s = TheScene();
    size_t r = 0;
    for (auto _ : state) {
        const std::array<double, 6> &ray = s.rays[r++ % s.rays.size()];
        double best = 1e20;
        for (const std::vector<double> &tri : s.triangles)
            best = Nearest(tri, ray.data(), ray.data() + 3, best);
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_MollerTrumboreBoxed(benchmark::State &state)
{
    Scene &s = TheScene();
    size_t r = 0;
    for (auto _ : state) {
        const std::array<double, 6> &ray = s.rays[r++ % s.rays.size()];
        double best = 1e20;
        // Meshes are visited in storage order, not by distance, so every mesh whose box the ray
        // passes is tested in full.
        for (size_t m = 0; m < s.triangles.size(); ++m)
            if (BoxPasses(s.boxes[m], ray.data(), ray.data() + 3))
                best = Nearest(s.triangles[m], ray.data(), ray.data() + 3, best);
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_PickRay)->Unit(benchmark::kMicrosecond)->Iterations(kRays);
// One ray here tests all 100,000 triangles, so this loop takes only the first 10,000 rays. The
// others use each ray once.
BENCHMARK(BM_MollerTrumboreAll)->Unit(benchmark::kMicrosecond)->Iterations(kRays / 10);
BENCHMARK(BM_MollerTrumboreBoxed)->Unit(benchmark::kMicrosecond)->Iterations(kRays);

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryTransforms);
    LiInstallModule(LiEntryPolygons);
    LiInstallModule(LiEntryGeometrySelection);
    // The modules are installed before the start, and the benchmarks run after it because they
    // build the scene on first use.
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names include the iteration counts, so they have to be changed together with kRays or
    // the Iterations calls.
    reporter.PrintRatios({{"BM_PickRay/iterations:100000", "BM_MollerTrumboreBoxed/iterations:100000"},
                          {"BM_PickRay/iterations:100000", "BM_MollerTrumboreAll/iterations:10000"}});
    // Clears the current list while the kit is still running.
    LiPrimitiveListSet(nullptr);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
