// Building, de-duplicating and stripping a million-triangle soup.
//
// The soup is a gently rolling height field of about a million triangles
// given by positions (as an importer streams them), with one triangle in
// fifty repeated. Each stage reports triangles per second; the stripping
// stages also report the mean strip length in triangles and the vertices
// sent per triangle. When meshoptimizer is available, its stripifier runs on
// the same indexed triangles for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "strip/LcOgTriMeshOut.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"
#include "trimesh/LcOgTriMeshBuilder.h"

#ifdef TK_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

namespace {

const int kGrid = 700;  // 700 × 700 cells, two triangles each, plus repeats

struct Soup
{
    std::vector<LcLPos3f> corners;  // three per triangle
};

const Soup& GetSoup()
{
    static Soup soup = [] {
        Soup s;
        auto height = [](int i, int j) { return 0.3 * std::sin(i * 0.05) * std::cos(j * 0.07); };
        auto at = [&](int i, int j) { return LcLPos3f(i, j, height(i, j)); };
        s.corners.reserve(static_cast<size_t>(kGrid) * kGrid * 6 * 51 / 50);
        int n = 0;
        for (int i = 0; i < kGrid; ++i) {
            for (int j = 0; j < kGrid; ++j) {
                LcLPos3f a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                for (const LcLPos3f* t : {&a, &b, &c, &a, &c, &d})
                    s.corners.push_back(*t);
                if (++n % 50 == 0)
                    for (const LcLPos3f* t : {&a, &b, &c})
                        s.corners.push_back(*t);
            }
        }
        return s;
    }();
    return soup;
}

int64_t SoupTriangles()
{
    return static_cast<int64_t>(GetSoup().corners.size() / 3);
}

void Build(LcOgTriMesh* mesh)
{
    const Soup& soup = GetSoup();
    LcOgTriMeshBuilder builder(0.0);
    builder.Begin(mesh, static_cast<int>(soup.corners.size() / 6));
    for (size_t i = 0; i + 2 < soup.corners.size(); i += 3)
        builder.AddTriangle(soup.corners[i], soup.corners[i + 1], soup.corners[i + 2]);
    builder.End(0);
}

struct StripStats
{
    int64_t strips = 0;
    int64_t vertices = 0;
    static void Vertex(int, void* data) { ++static_cast<StripStats*>(data)->vertices; }
    static void End(void* data) { ++static_cast<StripStats*>(data)->strips; }
};

void ReportStrips(benchmark::State& state, const StripStats& stats, int triangles)
{
    state.counters["mean_strip_tris"] = stats.strips ? static_cast<double>(triangles) / stats.strips : 0.0;
    state.counters["verts_per_tri"] = triangles ? static_cast<double>(stats.vertices) / triangles : 0.0;
}

void BM_BuildSoup(benchmark::State& state)
{
    GetSoup();
    for (auto _ : state) {
        LcOgTriMesh mesh;
        Build(&mesh);
        benchmark::DoNotOptimize(mesh.GetNumTris());
    }
    state.SetItemsProcessed(state.iterations() * SoupTriangles());
}

void BM_EliminateDuplicates(benchmark::State& state)
{
    LcOgTriMesh built;
    Build(&built);
    for (auto _ : state) {
        state.PauseTiming();
        LcOgTriMesh mesh(built);
        mesh.BeginWriteLists();
        state.ResumeTiming();
        LcOgTriMeshAlg(&mesh).EliminateDuplicates(0);
        benchmark::DoNotOptimize(mesh.GetNumTris());
    }
    state.SetItemsProcessed(state.iterations() * SoupTriangles());
}

void BM_GenerateTriStrips(benchmark::State& state)
{
    LcOgTriMesh mesh;
    Build(&mesh);
    LcOgTriMeshAlg alg(&mesh);
    alg.EliminateDuplicates(0);
    alg.GenerateVEqualId();
    StripStats stats;
    for (auto _ : state) {
        stats = StripStats();
        LcOgTriMeshOut::GenerateTriStrips(&mesh, &StripStats::Vertex, &StripStats::End, &stats);
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetNumTris());
    ReportStrips(state, stats, mesh.GetNumTris());
}

// The whole path a shape takes: build, clean, classify and strip.
void BM_BuildCleanStrip(benchmark::State& state)
{
    GetSoup();
    StripStats stats;
    int triangles = 0;
    for (auto _ : state) {
        LcOgTriMesh mesh;
        Build(&mesh);
        LcOgTriMeshAlg alg(&mesh);
        alg.EliminateDuplicates(0);
        alg.GenerateVEqualId();
        stats = StripStats();
        LcOgTriMeshOut::GenerateTriStrips(&mesh, &StripStats::Vertex, &StripStats::End, &stats);
        triangles = mesh.GetNumTris();
    }
    state.SetItemsProcessed(state.iterations() * SoupTriangles());
    ReportStrips(state, stats, triangles);
}

#ifdef TK_HAVE_MESHOPTIMIZER
// meshoptimizer's stripifier on the cleaned mesh's point indices, with
// restart indices between strips.
void BM_MeshoptStripify(benchmark::State& state)
{
    LcOgTriMesh mesh;
    Build(&mesh);
    LcOgTriMeshAlg(&mesh).EliminateDuplicates(0);
    std::vector<unsigned> indices;
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next())
        for (int c = 0; c < 3; ++c)
            indices.push_back(static_cast<unsigned>(it.GetPointIndex(c)));
    std::vector<unsigned> out(meshopt_stripifyBound(indices.size()));
    const unsigned restart = ~0u;
    size_t size = 0;
    for (auto _ : state) {
        size = meshopt_stripify(out.data(), indices.data(), indices.size(), mesh.GetPointCapacity(), restart);
        benchmark::DoNotOptimize(out.data());
    }
    StripStats stats;
    stats.strips = size > 0 ? 1 : 0;
    for (size_t i = 0; i < size; ++i) {
        if (out[i] == restart)
            ++stats.strips;
        else
            ++stats.vertices;
    }
    int triangles = mesh.GetNumTris();
    state.SetItemsProcessed(state.iterations() * triangles);
    ReportStrips(state, stats, triangles);
}
BENCHMARK(BM_MeshoptStripify)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_BuildSoup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EliminateDuplicates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTriStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCleanStrip)->Unit(benchmark::kMillisecond);

} // namespace
