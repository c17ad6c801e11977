// Faces faceted per second through face conversion, patch checks, refinement
// and triangulation: a closed shell of 10,086 planar faces (a box whose sides
// are cut into 41 x 41 squares), and a shell of 10,005 faces that mixes a box
// cut into 34 x 34 squares with 279 groups of curved solids (a capped
// cylinder, a tube, a capped cone, a sphere and a torus: 3,069 faces, 1,395
// of them curved and refined by the surface deflection).
#include <benchmark/benchmark.h>

#include "brep/LcOgBRepTool.h"
#include "refine/LcOgFacetRefinement.h"
#include "tests/brep/CurvedShellSupport.h"
#include "tests/brep/ShellTestSupport.h"

namespace
{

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
    for (auto _ : state) {
        if (tool.FacetShell(shell.Shell()) != 0 || tool.GenerateTriangles(&out) != 0) {
            state.SkipWithError("faceting failed");
            break;
        }
    }
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["faces"] = faces;
}
BENCHMARK(BM_FacetShell)->Arg(41)->Unit(benchmark::kMillisecond);

void BM_FacetMixedShell(benchmark::State &state)
{
    const int n = 34, groups = static_cast<int>(state.range(0));
    brepshelltest::PolyShell box;
    brepshelltest::AddGridBox(&box, n);
    brepshelltest::CurvedShell curved(box.Shell());
    for (int g = 0; g < groups; ++g)
        brepshelltest::AddSolids(&curved, LcLPos3f(n + 6.0 + 6.0 * (g % 17), 6.0 * (g / 17), 0.0));
    const int faces = box.Shell()->Faces().Size();
    LcOgFacetRefinement refinement;
    LcOgBRepTool tool(&refinement);
    CountingReceiver out;
    for (auto _ : state) {
        if (tool.FacetShell(box.Shell()) != 0 || tool.GenerateTriangles(&out) != 0) {
            state.SkipWithError("faceting failed");
            break;
        }
    }
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["faces"] = faces;
    state.counters["triangles/face"] =
        static_cast<double>(out.m_triangles) / (static_cast<double>(faces) * state.iterations());
}
BENCHMARK(BM_FacetMixedShell)->Arg(279)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
