// Surface evaluations per second by kind: Value, ValueNormal and Parameters
// on a 64 x 64 grid of parameters, the load the faceting puts on a surface.
#include <benchmark/benchmark.h>

#include "tests/surface/SurfaceTestSupport.h"

using namespace surftest;

namespace
{

const int kGrid = 64;

const SurfaceCase &Case(int index)
{
    // The list is built on the first call and kept, so the returned reference stays valid. The
    // index is not checked; AllKinds registers only 0 to size - 1.
    static const std::vector<SurfaceCase> cases = AllSurfaceCases();
    return cases[index];
}

// Taking the operation as a template parameter lets the compiler inline the lambda, and the
// surface is made before the timed loop, so neither a call through a pointer nor construction is
// counted.
template <class Op>
void RunGrid(benchmark::State &state, Op op)
{
    const SurfaceCase &c = Case(static_cast<int>(state.range(0)));
    SurfaceHolder holder;
    c.make(&holder);
    state.SetLabel(c.name);
    for (auto _ : state) {
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                // Samples sit at cell centres, from 1/128 to 127/128 of each range, so none falls
                // on a boundary of the parameter range.
                double u = c.u0 + (c.u1 - c.u0) * (i + 0.5) / kGrid;
                double v = c.v0 + (c.v1 - c.v0) * (j + 0.5) / kGrid;
                op(holder.surface, u, v);
            }
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void BM_Value(benchmark::State &state)
{
    RunGrid(state, [](LcOgSurface *s, double u, double v) { benchmark::DoNotOptimize(s->Value(u, v)); });
}

void BM_ValueNormal(benchmark::State &state)
{
    RunGrid(state, [](LcOgSurface *s, double u, double v) {
        LcLPos3f p;
        LcLUnitVec3f n;
        s->ValueNormal(u, v, &p, &n);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(n);
    });
}

void BM_Parameters(benchmark::State &state)
{
    const SurfaceCase &c = Case(static_cast<int>(state.range(0)));
    SurfaceHolder holder;
    c.make(&holder);
    state.SetLabel(c.name);
    // The points are evaluated ahead of the timed loop, so that only Parameters is measured. Each
    // of the 16 x 16 = 256 points comes from Value and so lies on the surface.
    std::vector<LcLPos3f> points;
    const int n = 16;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            points.push_back(holder.surface->Value(c.u0 + (c.u1 - c.u0) * (i + 0.5) / n,
                                                   c.v0 + (c.v1 - c.v0) * (j + 0.5) / n));
    for (auto _ : state)
        for (const LcLPos3f &p : points)
            benchmark::DoNotOptimize(holder.surface->Parameters(p));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}

// Runs during static registration, before main, giving one run per surface kind with the kind's
// index as argument.
void AllKinds(benchmark::internal::Benchmark *b)
{
    int count = static_cast<int>(AllSurfaceCases().size());
    for (int k = 0; k < count; ++k)
        b->Arg(k);
}

} // namespace

BENCHMARK(BM_Value)->Apply(AllKinds);
BENCHMARK(BM_ValueNormal)->Apply(AllKinds);
BENCHMARK(BM_Parameters)->Apply(AllKinds);
