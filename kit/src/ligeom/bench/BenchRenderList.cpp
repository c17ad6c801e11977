// Render-list queries of the geometry state over a primitive list of N
// instances of one mesh of 1,000 triangles, at N = 2,500, 5,000 and 10,000:
// the first query (the list built, then freed at its release with
// contraction on) and the repeated query of a cached list (which expands the
// input afresh to refresh materials), each beside copying the same N
// pointers of the render list into an array. The ratios are printed (all
// in one time unit, which the reporter compares as they are).
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "ligeom.h"
#include "limemman.h"
#include "lipoly.h"
#include "lixform.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kTriangles = 1000;
const int kSizes[] = {2500, 5000, 10000};

// A strip of kTriangles triangles over two rows of vertices.
LtPrimitive Mesh()
{
    const LtNat32 columns = kTriangles / 2 + 1;
    std::vector<double> world;
    for (LtNat32 c = 0; c < columns; ++c)
        for (LtNat32 row = 0; row < 2; ++row) {
            world.push_back(c);
            world.push_back(row);
            world.push_back(0);
        }
    std::vector<LtNat32> counts(kTriangles, 3), indices;
    for (LtNat32 t = 0; t < kTriangles; ++t) {
        const LtNat32 c = t / 2, a = 2 * c;
        if (t % 2 == 0)
            indices.insert(indices.end(), {a, a + 2, a + 1});
        else
            indices.insert(indices.end(), {a + 1, a + 2, a + 3});
    }
    const LtNat32 ids[] = {LI_PROP_VERT_WORLD};
    const double *data[] = {world.data()};
    return LiPrimitiveCreateMesh(kTriangles, nullptr, counts.data(), indices.data(), 1, ids, data);
}

// The scene of n instances, made once per size and kept for the run.
struct Scene
{
    LtPrimitive mesh = nullptr;
    std::vector<LtPrimitive> instances;
    LtReference *input = nullptr;
};

Scene &SceneOf(int n)
{
    static std::vector<Scene> scenes(std::size(kSizes));
    for (size_t i = 0; i < std::size(kSizes); ++i)
        if (kSizes[i] == n) {
            Scene &s = scenes[i];
            if (!s.mesh) {
                s.mesh = Mesh();
                if (!s.mesh)
                    std::abort();
                LtReference *members = LiPrimitiveReferenceCreate(s.mesh);
                for (int k = 0; k < n; ++k)
                    s.instances.push_back(LiPrimitiveCreateInstance(members));
                LiPrimitiveReferenceDestroy(members, 0);
                s.input = LiPrimitiveListCreate(LtNat32(n), s.instances.data());
            }
            return s;
        }
    std::abort();
}

LtStatus Contract(bool on)
{
    LtData v{};
    v.type = LtTypeBoolean;
    v.value.n32 = on ? 1 : 0;
    return LiControlSet(LI_CONTROL_CONTRACT_GEOMETRY, &v);
}

size_t Count(LtReference *ring)
{
    auto *r = reinterpret_cast<RlGenericReference *>(ring);
    size_t n = 0;
    if (r)
        for (RlGenericReference *node = r->next;; node = node->next) {
            ++n;
            if (node == r)
                break;
        }
    return n;
}

void BM_RenderListFirst(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    Contract(true);
    LiPrimitiveListSet(s.input);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LiRenderPrimitiveListGet());
        LiRenderPrimitiveListRelease();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderListRepeated(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    Contract(false);
    LiPrimitiveListSet(s.input);
    if (Count(LiRenderPrimitiveListGet()) != size_t(state.range(0))) {
        state.SkipWithError("the render list misses instances");
        return;
    }
    LiRenderPrimitiveListRelease();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LiRenderPrimitiveListGet());
        LiRenderPrimitiveListRelease();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer: the same pointers, copied out of the render list's ring.
void BM_CopyPointers(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    Contract(false);
    LiPrimitiveListSet(s.input);
    auto *ring = reinterpret_cast<RlGenericReference *>(LiRenderPrimitiveListGet());
    std::vector<void *> from;
    for (RlGenericReference *node = ring->next;; node = node->next) {
        from.push_back(node->data);
        if (node == ring)
            break;
    }
    LiRenderPrimitiveListRelease();
    std::vector<void *> to(from.size());
    for (auto _ : state) {
        std::copy(from.begin(), from.end(), to.begin());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark *b)
{
    for (int n : kSizes)
        b->Arg(n);
}

BENCHMARK(BM_RenderListFirst)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderListRepeated)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyPointers)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryTransforms);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryPolygons);
    LiSystemStart();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : kSizes) {
        const std::string size = "/" + std::to_string(n);
        pairs.push_back({"BM_RenderListFirst" + size, "BM_CopyPointers" + size});
        pairs.push_back({"BM_RenderListRepeated" + size, "BM_CopyPointers" + size});
    }
    reporter.PrintRatios(pairs);
    LiPrimitiveListSet(nullptr);
    benchmark::Shutdown();
    LiSystemTerminate();
    return 0;
}
