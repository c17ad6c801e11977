// Interference-test speed on the project's synthetic plant: building the
// bounding-volume trees (time and bytes per triangle), the narrow phase's
// nearest-distance search against a scan of every triangle pair of two
// meshes (pairs covered per second), and a whole self test of the plant
// against a brute-force scan of a subset, scaled by the square of the
// sizes as a scan grows. Each pair's ratio is ours over the peer's.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <map>
#include <memory>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <CGAL/squared_distance_3.h>

#include "TkPlantBuilder.h"
#include "compute/LcOcdCollider.h"
#include "compute/LcOcdMesh.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "test/LcOcdCollidorTest.h"
#include "transform/LcLTransform3f.h"

namespace
{

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

// The size of the whole plant and of the subset the scan covers.
constexpr std::uint64_t kPlantTriangles = 2000000;
// BM_BuildTrees works on ten times this many, so its trees cover about 200000 triangles.
constexpr std::uint64_t kSubsetTriangles = 20000;

// Receives the primitives a fragment's geometry generates and appends each triangle to one mesh,
// moved into world coordinates. PlantOf makes one per fragment, because every fragment has its own
// matrix.
class World : public ZuglSimplePrimitives
{
public:
    World(LcOcdMesh *mesh, const LcLTransform3f &toWorld) : m_mesh(mesh), m_to_world(toWorld) {}
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        m_mesh->AddTriangle(P(a), P(b), P(c));
    }

private:
    LcLPos3f P(const ZuglSimpleVertex &v) const
    {
        // The point stands on the left of the matrix, so the transform follows the row-vector
        // convention.
        return LcLPos3f(v.m_coord.x, v.m_coord.y, v.m_coord.z) * m_to_world;
    }
    // Borrowed: it points at the last element of a growing vector, so a World must not outlive the
    // step that fills that mesh.
    LcOcdMesh *m_mesh;
    LcLTransform3f m_to_world;
};

// A plant of about `triangles` triangles: its partition, item links and
// world meshes, made once per size.
struct Plant
{
    LcOaPartition *root = nullptr;
    std::vector<LcOaPathLink *> items;
    std::vector<LcOcdMesh> meshes;
    std::uint64_t triangles = 0;
};

// Plants are cached by the requested size, so only the first call for a size pays for the build.
// Benchmarks call this before their timed loop to keep that cost out of the result. The map holds
// pointers, so a returned reference stays valid when other sizes are added.
Plant &PlantOf(std::uint64_t triangles)
{
    static std::map<std::uint64_t, std::unique_ptr<Plant>> plants;
    std::unique_ptr<Plant> &slot = plants[triangles];
    if (slot)
        return *slot;
    // A static initialiser runs once per process, so asking for a second plant size does not
    // initialise the libraries again.
    static bool started = [] {
        LcOaPartition::Initialise();
        LcOpSelection::Initialise();
        return true;
    }();
    (void)started;
    slot = std::make_unique<Plant>();
    TkPlantBuilder builder;
    slot->root = builder.Build(triangles);
    slot->root->Update();
    std::vector<LcOaPathLink *> stack{slot->root->GetRootLink()};
    // Walks the item tree depth first with an explicit stack, so a deep tree does not use up the
    // call stack.
    while (!stack.empty()) {
        LcOaPathLink *link = stack.back();
        stack.pop_back();
        // Each such link adds one entry to items and one to meshes, which keeps items[i] and
        // meshes[i] about the same item. The triangles of all its fragments go into that single
        // mesh.
        if (link->IsFragPath()) {
            slot->items.push_back(link);
            slot->meshes.emplace_back();
            for (auto it = link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
                for (int i = 0; i < it->GetNumFragments(); ++i) {
                    auto *fragment = static_cast<LcOaFragment *>(it->GetFragment(i));
                    LcLTransform3f toWorld;
                    fragment->GetLocalToWorldMatrix(&toWorld);
                    World sink(&slot->meshes.back(), toWorld);
                    fragment->Geometry()->GenerateSimplePrimitives(&sink);
                }
            // Counts what was really generated, which may differ from the size asked for; rates
            // and the scan's scale use this number.
            slot->triangles += (std::uint64_t)slot->meshes.back().GetNumTriangles();
        }
        for (LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back(c);
    }
    return *slot;
}

std::vector<int> AllOf(const Plant &plant)
{
    std::vector<int> all(plant.meshes.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = (int)i;
    return all;
}

// Times a fresh collider for each iteration, since a collider keeps its trees and a reused one
// would have nothing left to build.
void BM_BuildTrees(benchmark::State &state)
{
    const Plant &plant = PlantOf(kSubsetTriangles * 10);
    const std::vector<int> all = AllOf(plant);
    double bytes = 0.0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        LcOcdCollider collider(&plant.meshes);
        benchmark::DoNotOptimize(collider.BuildModels(all));
        // Read while the collider is still alive, so the memory its trees hold shows in the
        // difference. The counter reports the last iteration's value.
        bytes = (double)(mallinfo2().uordblks - before);
    }
    // The rate flag multiplies the count by the number of iterations and divides by the time, so
    // the value given here is the work of a single iteration.
    state.counters["triangles/s"] =
        benchmark::Counter((double)plant.triangles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/triangle"] = bytes / (double)plant.triangles;
}
BENCHMARK(BM_BuildTrees)->Unit(benchmark::kMillisecond);

// Two dense spheres a little apart: the narrow phase's nearest distance
// against every triangle pair's distance.
LcOcdMesh Sphere(double cx, int rings)
{
    LcOcdMesh mesh;
    // Point on a unit sphere centred at (cx, 0, 0): i runs from pole to pole and j around the
    // axis.
    auto at = [&](int i, int j) {
        const double t = M_PI * i / rings, p = 2 * M_PI * j / rings;
        return LcLPos3f(cx + std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
    };
    // Two triangles per grid cell: 40 rings give 40 * 40 * 2 = 3200 triangles. Cells at the poles
    // have corners that coincide, and their triangles are counted too.
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < rings; ++j) {
            mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return mesh;
}

const std::vector<LcOcdMesh> &Spheres()
{
    // Unit spheres with centres 2.05 apart leave a gap of 0.05, between x = 1 and x = 1.05. They
    // never meet, so the collider must go on to its distance search.
    static const std::vector<LcOcdMesh> spheres{Sphere(0.0, 40), Sphere(2.05, 40)};
    return spheres;
}

// Triangle pairs one full scan covers: 3200 * 3200 = 10240000. Both distance benchmarks report
// against this number, which makes their rates comparable.
double Pairs()
{
    return (double)Spheres()[0].GetNumTriangles() * (double)Spheres()[1].GetNumTriangles();
}

void BM_NearestDistance(benchmark::State &state)
{
    LcOcdCollider::Settings settings;
    settings.type = LcOcdCollider::eCLEARANCE;
    // Wider than the 0.05 gap, so the broad phase keeps the pair and the narrow phase runs. With a
    // margin below the gap, the boxes would be rejected and nothing measured.
    settings.tolerance = 0.5;
    for (auto _ : state) {
        // Made anew in each iteration, so the time includes building both trees as well as the
        // search.
        LcOcdCollider collider(&Spheres());
        benchmark::DoNotOptimize(collider.Run({0}, {1}, settings));
    }
    state.counters["pairs/s"] = benchmark::Counter(Pairs(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NearestDistance)->Unit(benchmark::kMillisecond);

std::vector<K::Triangle_3> Exact(const LcOcdMesh &mesh)
{
    std::vector<K::Triangle_3> out;
    const std::vector<double> &c = mesh.GetCoords();
    for (size_t t = 0; t + 8 < c.size(); t += 9)
        out.emplace_back(K::Point_3(c[t], c[t + 1], c[t + 2]), K::Point_3(c[t + 3], c[t + 4], c[t + 5]),
                         K::Point_3(c[t + 6], c[t + 7], c[t + 8]));
    return out;
}

void BM_NearestDistanceScan(benchmark::State &state)
{
    const auto a = Exact(Spheres()[0]), b = Exact(Spheres()[1]);
    for (auto _ : state) {
        double best = 1e300;
        // Compares squared distances, which have their minimum at the same pair and need no square
        // root.
        for (const auto &x : a)
            for (const auto &y : b)
                best = std::min(best, CGAL::to_double(CGAL::squared_distance(x, y)));
        benchmark::DoNotOptimize(best);
    }
    state.counters["pairs/s"] = benchmark::Counter(Pairs(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NearestDistanceScan)->Unit(benchmark::kMillisecond);

// The whole plant tested against itself, as RunAllTests runs a test.
void BM_SelfTestPlant(benchmark::State &state)
{
    Plant &plant = PlantOf(kPlantTriangles);
    LcOpSelection all;
    for (LcOaPathLink *link : plant.items)
        all.AddPath(link);
    LcOpState review;
    std::size_t found = 0;
    for (auto _ : state) {
        LcOcdCollidorTest test;
        test.m_selection1.SetExplicitSelection(all);
        // With the self flag on, one selection is enough: its items are tested against each other.
        test.m_self_intersect1 = 1;
        test.Run(&review);
        found = (std::size_t)test.m_results.Size();
    }
    state.counters["triangles"] = (double)plant.triangles;
    state.counters["interferences"] = (double)found;
}
BENCHMARK(BM_SelfTestPlant)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer: every triangle pair of a subset (boxes of triangles first,
// the exact predicate for the rest), its time scaled to the whole plant by
// the square of the triangle counts.
double g_scan_scale = 1.0;

void BM_ScanSubsetScaled(benchmark::State &state)
{
    const Plant &subset = PlantOf(kSubsetTriangles);
    std::vector<std::vector<K::Triangle_3>> triangles;
    std::vector<std::vector<CGAL::Bbox_3>> boxes;
    for (const LcOcdMesh &mesh : subset.meshes) {
        triangles.push_back(Exact(mesh));
        boxes.emplace_back();
        for (const auto &t : triangles.back())
            boxes.back().push_back(t.bbox());
    }
    const double whole = (double)PlantOf(kPlantTriangles).triangles;
    // With 2000000 and 20000 triangles the ratio is 100 and the scale 10000. The benchmark's
    // reported time stays that of the subset; main applies the scale.
    g_scan_scale = (whole / (double)subset.triangles) * (whole / (double)subset.triangles);
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        // Starting b after a visits each pair of different items once and never an item against
        // itself.
        for (size_t a = 0; a < triangles.size(); ++a)
            for (size_t b = a + 1; b < triangles.size(); ++b) {
                bool meet = false;
                // Both loops stop at the first intersecting triangles, so an item pair adds at
                // most 1 to found, and the box check spares most of the costlier exact predicates.
                for (size_t i = 0; i < triangles[a].size() && !meet; ++i)
                    for (size_t j = 0; j < triangles[b].size() && !meet; ++j)
                        meet = CGAL::do_overlap(boxes[a][i], boxes[b][j]) &&
                               CGAL::do_intersect(triangles[a][i], triangles[b][j]);
                found += meet;
            }
        benchmark::DoNotOptimize(found);
    }
    state.counters["triangles"] = (double)subset.triangles;
    state.counters["interferences"] = (double)found;
    state.counters["scale"] = g_scan_scale;
}
BENCHMARK(BM_ScanSubsetScaled)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps each benchmark's real time in milliseconds.
class Ratios : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The adjusted time is in the unit the benchmark was registered with. All of them use
        // milliseconds, which is what makes the values comparable in main.
        for (const Run &r : runs)
            m_ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns 0 for a benchmark that did not run. The slash in the prefix test matters:
    // BM_SelfTestPlant finds "BM_SelfTestPlant/iterations:1", while BM_NearestDistance does not
    // pick up BM_NearestDistanceScan.
    double Of(const char *name) const
    {
        // The name alone, or with the settings Google Benchmark appends.
        for (const auto &[key, value] : m_ms)
            if (key == name || key.rfind(std::string(name) + "/", 0) == 0)
                return value;
        return 0.0;
    }

private:
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Ratios ratios;
    benchmark::RunSpecifiedBenchmarks(&ratios);
    // A command-line filter can leave benchmarks out, so each ratio is printed only when both of
    // its times are present. A ratio below 1 means the collider was faster.
    const double nearest = ratios.Of("BM_NearestDistance"), scan = ratios.Of("BM_NearestDistanceScan");
    if (nearest > 0 && scan > 0)
        std::printf("nearest distance %.3f ms  every pair %.3f ms  ratio %.4f\n", nearest, scan,
                    nearest / scan);
    const double self = ratios.Of("BM_SelfTestPlant"), subset = ratios.Of("BM_ScanSubsetScaled");
    if (self > 0 && subset > 0)
        std::printf("self test of the plant %.1f ms  scan scaled to it %.1f ms  ratio %.6f\n", self,
                    subset * g_scan_scale, self / (subset * g_scan_scale));
    benchmark::Shutdown();
    return 0;
}
