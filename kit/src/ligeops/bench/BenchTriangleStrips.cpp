// Triangle strips of spheres at three doubling sizes (about 4,000, 8,000
// and 16,000 triangles) beside meshoptimizer's stripifier on the same
// triangles, in the same run: milliseconds per mesh, and strips and strip
// vertices per triangle as counters; the ratio of times after the runs.
#include "../tests/TriangleMeshes.h"
#include "BenchRatioReporter.h"
#include "ligeops.h"
#include "limemman.h"
#include "lipoly.h"
#include "lisystem.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <string>
#include <vector>

namespace
{

// Arguments to Sphere, whose products roughly double: 2,048, 4,050 and 8,192.
constexpr int kSizes[][2] = {{64, 32}, {90, 45}, {128, 64}};

MeshData SphereOfSize(int which)
{
    return Sphere(kSizes[which][0], kSizes[which][1]);
}

void BM_KitStrips(benchmark::State &state)
{
    const MeshData m = SphereOfSize(int(state.range(0)));
    const double *data = m.points.data();
    const LtNat32 world = LI_PROP_VERT_WORLD;
    std::vector<LtNat32> counts(m.indices.size() / 3, 3);
    // Made once, outside the timed loop: all iterations build strips on this same primitive, and
    // the counters below read what the last call left.
    LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), m.indices.data(), 1,
                                          &world, &data);
    if (!p) {
        state.SkipWithError("no primitive");
        return;
    }
    for (auto _ : state)
        if (LiPrimitiveTriMesh(p))
            state.SkipWithError("strips failed");
    size_t strips = 0, vertices = 0;
    for (_LtTriStrip *s = LiTriMeshGetTriStrip(LiPrimitiveGetTriMesh(p)); s; s = LiTriStripGetNext(s)) {
        ++strips;
        auto *first = reinterpret_cast<RlGenericReference *>(LiTriStripGetFirstVertex(s));
        // The walk ends at null or on returning to the first vertex, so it handles both an open
        // list and a ring. Counting comes before the test, so a ring of four gives four, with the
        // first not counted twice.
        for (RlGenericReference *n = first; n;) {
            ++vertices;
            n = n->next;
            if (n == first)
                break;
        }
    }
    const double triangles = double(counts.size());
    state.counters["triangles"] = triangles;
    state.counters["strips_per_triangle"] = double(strips) / triangles;
    state.counters["vertices_per_triangle"] = double(vertices) / triangles;
    LiPrimitiveDestroy(p);
}

void BM_MeshoptStrips(benchmark::State &state)
{
    const MeshData m = SphereOfSize(int(state.range(0)));
    // meshoptimizer takes unsigned int indices, so they are copied once before timing.
    std::vector<unsigned int> indices(m.indices.begin(), m.indices.end()), out;
    // meshopt_stripify is given no output size, so the buffer must already have room for the worst
    // case.
    out.resize(meshopt_stripifyBound(indices.size()));
    size_t written = 0;
    for (auto _ : state) {
        // ~0u is the restart index that separates strips in the output, so strips are not joined
        // by degenerate triangles. The return value is the number of indices written, restarts
        // included.
        written = meshopt_stripify(out.data(), indices.data(), indices.size(), m.points.size() / 3, ~0u);
        benchmark::DoNotOptimize(out.data());
    }
    // Restarts stand between strips, so there is one strip more than restarts, and none when
    // nothing was written. For 0 1 2 3 R 4 5 6, with R a restart, that gives 8 written, 2 strips
    // and 8 - 1 = 7 vertices.
    size_t strips = written ? 1 : 0;
    for (size_t i = 0; i < written; ++i)
        strips += out[i] == ~0u;
    const double triangles = double(indices.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["strips_per_triangle"] = double(strips) / triangles;
    state.counters["vertices_per_triangle"] = double(written - (strips ? strips - 1 : 0)) / triangles;
}

BENCHMARK(BM_KitStrips)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptStrips)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The kit has to be up before BM_KitStrips creates its primitive, and it is terminated only
    // after the ratios are printed.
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
    // These benchmarks are registered without UseRealTime, so their names end at the index, as in
    // "BM_KitStrips/0".
    for (int i = 0; i < 3; ++i)
        pairs.push_back({"BM_KitStrips/" + std::to_string(i), "BM_MeshoptStrips/" + std::to_string(i)});
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
