// Faces faceted per second: a closed shell of 10,086 planar faces (a box whose
// sides are cut into 41 x 41 squares) through face conversion, patch checks,
// refinement and triangulation.
#include <benchmark/benchmark.h>

#include "brep/LcOgBRepTool.h"
#include "refine/LcOgFacetRefinement.h"
#include "tests/brep/ShellTestSupport.h"

namespace {

class CountingReceiver : public LcOgTriangularPrimitives
{
public:
    void BeginSurface(LcOgSurface *, LtOgSense) override {}
    void EndSurface() override {}
    int SurfaceIndexedTriangle(const LcOgPatchVertex &, const LcOgPatchVertex &,
                               const LcOgPatchVertex &) override
    {
        ++m_triangles;
        return 1;
    }
    long m_triangles = 0;
};

void BM_FacetShell(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    brepshelltest::PolyShell shell;
    brepshelltest::AddGridBox(&shell, n);
    const int faces = 6 * n * n;
    LcOgFacetRefinement refinement;
    LcOgBRepTool tool(&refinement);
    CountingReceiver out;
    for (auto _ : state)
    {
        if (tool.FacetShell(shell.Shell()) != 0 || tool.GenerateTriangles(&out) != 0)
        {
            state.SkipWithError("faceting failed");
            break;
        }
    }
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["faces"] = faces;
}
BENCHMARK(BM_FacetShell)->Arg(41)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
