// Refinement decisions per second: SplitPatch on a grid of patches over a
// cylinder and a sphere (patch criterion, then the trial triangulation for
// the patches it keeps), and SplitEdge on circular edges.
#include <benchmark/benchmark.h>

#include <vector>

#include "curve/LcOgCircle2d.h"
#include "refine/LcOgFacetRefinement.h"
#include "surface/LcOgCylindricalSurface.h"
#include "surface/LcOgSphericalSurface.h"
#include "tests/refine/RefineTestSupport.h"

namespace
{

const double kPi = 3.141592653589793;
const int kGrid = 32;

// kGrid x kGrid patches of the given size tiling u in [0, 2π) and v from v0.
void RunPatches(benchmark::State &state, LcOgSurface *surface, double du, double dv, double v0)
{
    refinetest::PatchMaker maker(surface);
    std::vector<LcOgPatch *> patches;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            patches.push_back(maker.Rect(i * du, v0 + j * dv, (i + 1) * du, v0 + (j + 1) * dv));
    LcOgFacetRefinement r;
    r.SetPointDict(maker.Dict());
    long cuts = 0;
    for (auto _ : state) {
        for (LcOgPatch *p : patches) {
            double at;
            cuts += r.SplitPatch(p, &at, 1) != 0;
        }
    }
    benchmark::DoNotOptimize(cuts);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(patches.size()));
}

void BM_SplitPatchCylinder(benchmark::State &state)
{
    LcOgCylindricalSurface cylinder(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 1.0);
    // Patches of 0.2 radians: kept, so each one runs the trial triangulation.
    RunPatches(state, &cylinder, 2 * kPi / kGrid, 1.0 / kGrid, 0.0);
}
BENCHMARK(BM_SplitPatchCylinder);

void BM_SplitPatchSphere(benchmark::State &state)
{
    LcOgSphericalSurface sphere(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 1.0);
    RunPatches(state, &sphere, 2 * kPi / kGrid, kPi / kGrid, -kPi / 2);
}
BENCHMARK(BM_SplitPatchSphere);

void BM_SplitEdgeArc(benchmark::State &state)
{
    LcOgCylindricalSurface cylinder(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 1.0);
    LcOgCircle2d circle(LcLPos2f(0, 0), LcLVec2f(1, 0), 1.0, 0);
    circle.SetSurface(&cylinder);
    std::vector<LcOgPEdge> edges;
    for (int i = 0; i < 1024; ++i) {
        double t0 = i * 2 * kPi / 1024;
        double t1 = t0 + 0.05 + (i % 16) * 0.05;
        edges.emplace_back(&circle, LcOgPEdgeVertex(t0, 2 * i), LcOgPEdgeVertex(t1, 2 * i + 1));
    }
    LcOgFacetRefinement r;
    long cuts = 0;
    for (auto _ : state) {
        for (LcOgPEdge &e : edges) {
            double at;
            cuts += r.SplitEdge(&e, &at, 1);
        }
    }
    benchmark::DoNotOptimize(cuts);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(edges.size()));
}
BENCHMARK(BM_SplitEdgeArc);

} // namespace
