// Longest-edge bisection of a 16 x 16 grid of triangles to 25,000, 50,000
// and 100,000 faces, the longest edge taken from the mesher's heap, beside
// the same bisection choosing it by a walk of every edge, in the same run:
// faces per second as counters; the ratio of times after the runs.
#include "BenchRatioReporter.h"
#include "gp_meshing.h"
#include "limemman.h"
#include "lipoly.h"
#include "lisystem.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// Squares along a side: 17 * 17 = 289 points and 512 triangles to begin with.
constexpr int kGrid = 16;

LtPrimitive Grid()
{
    std::vector<double> points;
    std::vector<LtNat32> indices;
    for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i)
            points.insert(points.end(), {double(i), double(j), 0});
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // a and b lie on row j, d and e above them on the next row. The first square has a =
            // 0, b = 1, d = 17 and e = 18, giving triangles 0 1 18 and 0 18 17, both
            // counter-clockwise and sharing the diagonal.
            const LtNat32 a = LtNat32(j * (kGrid + 1) + i), b = a + 1, d = a + kGrid + 1, e = d + 1;
            indices.insert(indices.end(), {a, b, e, a, e, d});
        }
    std::vector<LtNat32> counts(indices.size() / 3, 3);
    const double *data = points.data();
    const LtNat32 world = LI_PROP_VERT_WORLD;
    LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(), 1,
                                          &world, &data);
    // A primitive that can't be triangulated is destroyed here, so null tells the caller of either
    // failure and nothing is left to free.
    if (p && LiPrimitiveTriangulate(p, 0) != 0) {
        LiPrimitiveDestroy(p);
        return nullptr;
    }
    return p;
}

// Both benchmarks share this body, and scan alone selects how the longest edge is found. Each
// iteration starts from a new grid, built and destroyed with the clock paused.
void Subdivide(benchmark::State &state, bool scan)
{
    const LtNat32 count = LtNat32(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        LtPrimitive p = Grid();
        state.ResumeTiming();
        if (!p || RlMeshingSubdivideToCount(p, count, scan) != 0)
            state.SkipWithError("subdivision failed");
        state.PauseTiming();
        if (p)
            LiPrimitiveDestroy(p);
        state.ResumeTiming();
    }
    // The rate is based on the requested count, which includes the faces the grid started with: 10
    // iterations at 25,000 count as 250,000 faces over the measured time.
    state.counters["faces_per_second"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HeapSubdivide(benchmark::State &state)
{
    Subdivide(state, false);
}

void BM_ScanSubdivide(benchmark::State &state)
{
    Subdivide(state, true);
}

// The scan runs just once per size, while the library chooses the heap's iteration count.
BENCHMARK(BM_HeapSubdivide)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSubdivide)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryPolygons);
    LiInstallModule(LiEntryGeometryOperators);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    // Iterations(1) adds "/iterations:1" to the scan's names, so the pairs must carry it too. The
    // sizes have to be the registered ones.
    for (int n : {25000, 50000, 100000})
        pairs.push_back({"BM_HeapSubdivide/" + std::to_string(n),
                         "BM_ScanSubdivide/" + std::to_string(n) + "/iterations:1"});
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
