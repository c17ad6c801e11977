// Culling boxes against the six planes of a view frustum and intersecting a
// pick line with triangles: the inner loops of culling and picking.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "frustum/LcLFrustum3f.h"
#include "plane/LcLLine3f.h"
#include "plane/LcLPlane3f.h"

namespace
{

// The fixed seed gives the same boxes on every run. Their low corners span -200 to 200 in x and y
// and -400 to 0 in z, with edges of 0.1 to 5, so some fall inside the frustum and some outside.
std::vector<LcLBox3f> RandomBoxes(size_t n)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-200.0, 200.0), size(0.1, 5.0);
    std::vector<LcLBox3f> boxes(n);
    for (LcLBox3f &b : boxes) {
        LcLPos3f p(pos(rng), pos(rng), pos(rng) - 200.0);
        b.SetValue(p, p + LcLVec3f(size(rng), size(rng), size(rng)));
    }
    return boxes;
}

void BM_FrustumBoxCulling(benchmark::State &state)
{
    std::vector<LcLBox3f> boxes = RandomBoxes(size_t(state.range(0)));
    LcLFrustum3f frustum(1.0, 1.5, 0.5, 400.0);
    LcLPlane3f planes[6];
    frustum.GetPlanes(planes);
    for (auto _ : state) {
        int visible = 0;
        for (const LcLBox3f &b : boxes) {
            int in = 1;
            // A negative greatest distance puts the whole box behind that plane, so the remaining
            // planes can be skipped. A box that straddles a plane still counts as visible.
            for (const LcLPlane3f &p : planes)
                if (p.MaxDistanceFromPlane(b) < 0.0) {
                    in = 0;
                    break;
                }
            visible += in;
        }
        benchmark::DoNotOptimize(visible);
    }
    // Counts boxes rather than passes, so the reported rate is boxes per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FrustumBoxCulling)->Arg(10000)->Arg(1000000);

void BM_LineTriangle(benchmark::State &state)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(-10.0, 10.0);
    // Three consecutive points form one triangle: an argument of 100000 makes 300000 points.
    std::vector<LcLPos3f> points(size_t(state.range(0)) * 3);
    for (LcLPos3f &p : points)
        p.SetValue(pos(rng), pos(rng), pos(rng));
    LcLFrustum3f frustum(1.0, 1.5, 0.5, 400.0);
    // Moves the eye to z = 30, outside the cube of ±10 that holds the triangles, so they lie 20 to
    // 40 units ahead.
    frustum.Translate(LcLVec3f(0, 0, 30));
    LcLLine3f line = frustum.ProjectPointToLine(LcLPos2f(0.5, 0.5));
    for (auto _ : state) {
        int hits = 0;
        LcLPos3f x;
        for (size_t i = 0; i < points.size(); i += 3)
            hits += line.Intersect(points[i], points[i + 1], points[i + 2], &x, nullptr);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LineTriangle)->Arg(100000);

} // namespace
