// Picking throughput over a million-triangle soup.
//
// FindNearest: triangles tested per second by a pick frustum narrowed to a
// small aperture, asking for the nearest point and its depth, as a pick
// traversal does for every triangle that survives box culling. Intersects:
// the hit test alone. Sweep: triangles fed to a swept sphere per second, the
// navigation step's collision test. The soups are built once; nothing is
// allocated inside the timed loops.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "frustum/LcLFrustum3f.h"
#include "pick/LcLPickFrustum3f.h"
#include "pick/LcLPickSweep.h"

namespace
{

const int kTriangles = 1 << 20;

// Small triangles scattered through a 200-unit cube in front of a camera at
// the origin looking down −z; a share of them lie inside the pick aperture.
const std::vector<LcLPos3f> &Soup()
{
    static const std::vector<LcLPos3f> soup = [] {
        std::mt19937_64 gen(4711);
        std::uniform_real_distribution<double> centre(-100.0, 100.0);
        std::uniform_real_distribution<double> offset(-2.0, 2.0);
        std::vector<LcLPos3f> p(3 * static_cast<size_t>(kTriangles));
        for (int i = 0; i < kTriangles; ++i) {
            LcLPos3f c(centre(gen) * 0.2, centre(gen) * 0.2, centre(gen) - 101.0);
            for (int k = 0; k < 3; ++k)
                p[3 * i + k].SetValue(c[0] + offset(gen), c[1] + offset(gen), c[2] + offset(gen));
        }
        return p;
    }();
    return soup;
}

LcLPickFrustum3f Aperture(double half)
{
    LcLFrustum3f f(1.0, 1.0, 1.0, 500.0);
    f.Narrow(0.5 - half, 0.5 + half, 0.5 - half, 0.5 + half);
    return LcLPickFrustum3f(f);
}

void BM_FrustumFindNearest(benchmark::State &state)
{
    const std::vector<LcLPos3f> &soup = Soup();
    const LcLPickFrustum3f pick = Aperture(state.range(0) / 1000.0);
    LcLPickFrustumContext3f ctx(1, 63,
                                LcLPickFrustumContext3f::PICK_WANT_POINT |
                                    LcLPickFrustumContext3f::PICK_WANT_DISTANCE |
                                    LcLPickFrustumContext3f::PICK_SNAP_VERTICES);
    long hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTriangles; ++i)
            hits += pick.FindNearest(&ctx, soup[3 * i], soup[3 * i + 1], soup[3 * i + 2]);
        benchmark::DoNotOptimize(ctx.m_distance);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = static_cast<double>(hits) / state.iterations();
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
// Aperture half-widths of 0.5 %, 5 % and 50 % of the window.
BENCHMARK(BM_FrustumFindNearest)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_FrustumIntersects(benchmark::State &state)
{
    const std::vector<LcLPos3f> &soup = Soup();
    const LcLPickFrustum3f pick = Aperture(state.range(0) / 1000.0);
    long hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTriangles; ++i)
            hits += pick.Intersects(soup[3 * i], soup[3 * i + 1], soup[3 * i + 2], 0, 63);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = static_cast<double>(hits) / state.iterations();
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_FrustumIntersects)->Arg(5)->Arg(500)->Unit(benchmark::kMillisecond);

// A sphere of radius 1 stepping 10 units into the soup from its centre: most
// triangles are rejected by the bounding frustum, the rest solve for the
// contact, and each contact pulls the front plane in.
void BM_SweepSoup(benchmark::State &state)
{
    const std::vector<LcLPos3f> &soup = Soup();
    LcLPickSweep sweep(LcLPos3f(0, 0, -100), 1.0, LcLVec3f(0, 0, -10));
    long contacts = 0;
    for (auto _ : state) {
        sweep.ResetPick();
        sweep.BeginPick(0, 63);
        for (int i = 0; i < kTriangles; ++i)
            sweep.PickTriangle(soup[3 * i], soup[3 * i + 1], soup[3 * i + 2]);
        contacts += sweep.EndPick();
        benchmark::DoNotOptimize(sweep.GetPickParameter());
    }
    benchmark::DoNotOptimize(contacts);
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_SweepSoup)->Unit(benchmark::kMillisecond);

} // namespace
