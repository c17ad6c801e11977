// Building, de-duplicating and stripping million-triangle meshes.
//
// Three meshes, each given by positions in the order an importer would
// stream them: a flat grid made row by row (each cell cut along the same
// diagonal as the sphere's quads), a sphere made ring by ring from pole to
// pole, and a gently rolling height field with one triangle in fifty
// repeated (the soup). Each stage reports triangles per second; the
// stripping stages also report the mean strip length in triangles and the
// vertices sent per triangle.
//
// BM_StripVsMeshopt runs our stripper and meshoptimizer's (when it is
// installed) on the same cleaned mesh in the same iteration, meshoptimizer
// on the point indices in the order the triangles were made, and reports
// both rates, the ratio of our time to theirs and both mean strip lengths.
// The mesh already has its vertex classes, so that figure is strip building
// alone; the same call on a copy without classes, which then makes its own,
// is reported beside it as the rate and ratio "with classes". Our stripper
// links large meshes on up to four threads by default; the "one_thread" runs
// hold it to one, as meshoptimizer is. The calls of a run keep their working
// arrays, as a model being stored would. Beside ours, the same call
// through the vertex and end-of-strip callbacks is timed as "callbacks".
//
// BM_ProductStripVsMeshopt times the path the model's geometry output
// takes: the callback form on a mesh of its own, stripped in place, its
// working arrays not kept from call to call, the callbacks storing each
// vertex and each strip's length as the output does; meshoptimizer beside
// it as above.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "strip/LcOgTriMeshOut.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"
#include "trimesh/LcOgTriMeshBuilder.h"

#ifdef TK_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

namespace
{

enum Shape
{
    eGrid,
    eSphere,
    eSoup,
    // The grid and the sphere with a half and a quarter of their rows or
    // rings, so that the strip figures can be set side by side at three
    // doubling sizes.
    eGridHalf,
    eGridQuarter,
    eSphereHalf,
    eSphereQuarter,
    eNumShapes
};

const int kGridColumns = 1000; // 1000 × 500 cells, two triangles each
const int kGridRows = 500;
const int kSphereSegments = 1000; // 500 rings of 1000 segments: 998,000 triangles
const int kSphereRings = 500;
const int kSoupGrid = 700; // 700 × 700 cells, two triangles each, plus repeats

bool IsGrid(Shape shape)
{
    return shape == eGrid || shape == eGridHalf || shape == eGridQuarter;
}

bool IsSphere(Shape shape)
{
    return shape == eSphere || shape == eSphereHalf || shape == eSphereQuarter;
}

// The rows of a grid or the rings of a sphere.
int RowsOf(Shape shape)
{
    if (shape == eGridHalf || shape == eGridQuarter)
        return kGridRows / (shape == eGridHalf ? 2 : 4);
    if (shape == eSphereHalf || shape == eSphereQuarter)
        return kSphereRings / (shape == eSphereHalf ? 2 : 4);
    return shape == eGrid ? kGridRows : kSphereRings;
}

// Three positions per triangle.
std::vector<LcLPos3f> MakeCorners(Shape shape)
{
    const int rows = RowsOf(shape);
    std::vector<LcLPos3f> s;
    auto add = [&s](const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c) {
        s.push_back(a);
        s.push_back(b);
        s.push_back(c);
    };
    if (IsGrid(shape)) {
        s.reserve(static_cast<size_t>(kGridColumns) * rows * 6);
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < kGridColumns; ++i) {
                LcLPos3f a(i, j, 0), b(i + 1, j, 0), c(i + 1, j + 1, 0), d(i, j + 1, 0);
                add(a, b, d);
                add(b, c, d);
            }
        }
    } else if (IsSphere(shape)) {
        const double pi = std::acos(-1.0);
        auto at = [&](int r, int k) {
            if (r == 0)
                return LcLPos3f(0, 0, 1);
            if (r == rows)
                return LcLPos3f(0, 0, -1);
            double theta = pi * r / rows;
            double phi = 2 * pi * (k % kSphereSegments) / kSphereSegments;
            return LcLPos3f(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                            std::cos(theta));
        };
        s.reserve(static_cast<size_t>(kSphereSegments) * rows * 6);
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < kSphereSegments; ++k) {
                LcLPos3f a = at(r, k), b = at(r + 1, k), c = at(r + 1, k + 1), d = at(r, k + 1);
                if (r > 0)
                    add(a, b, d);
                if (r < rows - 1)
                    add(b, c, d);
            }
        }
    } else {
        auto height = [](int i, int j) { return 0.3 * std::sin(i * 0.05) * std::cos(j * 0.07); };
        auto at = [&](int i, int j) { return LcLPos3f(i, j, height(i, j)); };
        s.reserve(static_cast<size_t>(kSoupGrid) * kSoupGrid * 6 * 51 / 50);
        int n = 0;
        for (int i = 0; i < kSoupGrid; ++i) {
            for (int j = 0; j < kSoupGrid; ++j) {
                LcLPos3f a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                add(a, b, c);
                add(a, c, d);
                if (++n % 50 == 0)
                    add(a, b, c);
            }
        }
    }
    return s;
}

const std::vector<LcLPos3f> &GetCorners(Shape shape)
{
    static std::vector<LcLPos3f> corners[eNumShapes];
    static bool made[eNumShapes] = {};
    if (!made[shape]) {
        corners[shape] = MakeCorners(shape);
        made[shape] = true;
    }
    return corners[shape];
}

int64_t InputTriangles(Shape shape)
{
    return static_cast<int64_t>(GetCorners(shape).size() / 3);
}

void Build(LcOgTriMesh *mesh, Shape shape)
{
    const std::vector<LcLPos3f> &corners = GetCorners(shape);
    LcOgTriMeshBuilder builder(0.0);
    builder.Begin(mesh, static_cast<int>(corners.size() / 6));
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        builder.AddTriangle(corners[i], corners[i + 1], corners[i + 2]);
    builder.End(0);
}

// Built, de-duplicated and classified once per shape; the stripping
// benchmarks strip it through the const form, which leaves it unchanged.
const LcOgTriMesh &GetCleanMesh(Shape shape)
{
    static LcOgTriMesh meshes[eNumShapes];
    static bool built[eNumShapes] = {};
    if (!built[shape]) {
        Build(&meshes[shape], shape);
        LcOgTriMeshAlg alg(&meshes[shape]);
        alg.EliminateDuplicates(0);
        alg.GenerateVEqualId();
        built[shape] = true;
    }
    return meshes[shape];
}

struct StripStats
{
    int64_t strips = 0;
    int64_t vertices = 0;
    static void Vertex(int, void *data) { ++static_cast<StripStats *>(data)->vertices; }
    static void End(void *data) { ++static_cast<StripStats *>(data)->strips; }
};

// Stores what the callbacks hand out, as the geometry output stores the
// strips it is given: each vertex, and each strip's length. The arrays keep
// their room from call to call.
struct StripStore
{
    std::vector<int> vertices;
    std::vector<int> lengths;
    int open = 0;
    void Clear()
    {
        vertices.clear();
        lengths.clear();
        open = 0;
    }
    static void Vertex(int v, void *data)
    {
        auto *s = static_cast<StripStore *>(data);
        s->vertices.push_back(v);
        ++s->open;
    }
    static void End(void *data)
    {
        auto *s = static_cast<StripStore *>(data);
        s->lengths.push_back(s->open);
        s->open = 0;
    }
};

double MeanStrip(int64_t triangles, int64_t strips)
{
    return strips ? static_cast<double>(triangles) / static_cast<double>(strips) : 0.0;
}

void ReportStrips(benchmark::State &state, const StripStats &stats, int triangles)
{
    state.counters["mean_strip_tris"] = MeanStrip(triangles, stats.strips);
    state.counters["verts_per_tri"] = triangles ? static_cast<double>(stats.vertices) / triangles : 0.0;
}

void BM_Build(benchmark::State &state, Shape shape)
{
    GetCorners(shape);
    for (auto _ : state) {
        LcOgTriMesh mesh;
        Build(&mesh, shape);
        benchmark::DoNotOptimize(mesh.GetNumTris());
    }
    state.SetItemsProcessed(state.iterations() * InputTriangles(shape));
}

void BM_EliminateDuplicates(benchmark::State &state, Shape shape)
{
    LcOgTriMesh built;
    Build(&built, shape);
    for (auto _ : state) {
        state.PauseTiming();
        LcOgTriMesh mesh(built);
        mesh.BeginWriteLists();
        state.ResumeTiming();
        LcOgTriMeshAlg(&mesh).EliminateDuplicates(0);
        benchmark::DoNotOptimize(mesh.GetNumTris());
    }
    state.SetItemsProcessed(state.iterations() * InputTriangles(shape));
}

void BM_GenerateVEqualId(benchmark::State &state, Shape shape)
{
    LcOgTriMesh mesh(GetCleanMesh(shape));
    for (auto _ : state) {
        LcOgTriMeshAlg(&mesh).GenerateVEqualId();
        benchmark::DoNotOptimize(mesh.GetNumVEqualId());
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetNumTris());
}

// Strips into arrays, the form without a call per vertex.
void BM_GenerateTriStrips(benchmark::State &state, Shape shape)
{
    const LcOgTriMesh &mesh = GetCleanMesh(shape);
    std::vector<int> vertices, lengths;
    for (auto _ : state) {
        LcOgTriMeshOut::GenerateTriStrips(mesh, vertices, lengths);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetNumTris());
    StripStats stats;
    stats.strips = static_cast<int64_t>(lengths.size());
    stats.vertices = static_cast<int64_t>(vertices.size());
    ReportStrips(state, stats, mesh.GetNumTris());
}

// The same through the vertex and end-of-strip callbacks.
void BM_GenerateTriStripsCallbacks(benchmark::State &state, Shape shape)
{
    const LcOgTriMesh &mesh = GetCleanMesh(shape);
    StripStats stats;
    for (auto _ : state) {
        stats = StripStats();
        LcOgTriMeshOut::GenerateTriStrips(mesh, &StripStats::Vertex, &StripStats::End, &stats);
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetNumTris());
    ReportStrips(state, stats, mesh.GetNumTris());
}

// The whole path a shape takes: build, clean, classify and strip in place.
void BM_BuildCleanStrip(benchmark::State &state, Shape shape)
{
    GetCorners(shape);
    StripStats stats;
    int triangles = 0;
    for (auto _ : state) {
        LcOgTriMesh mesh;
        Build(&mesh, shape);
        LcOgTriMeshAlg alg(&mesh);
        alg.EliminateDuplicates(0);
        alg.GenerateVEqualId();
        stats = StripStats();
        LcOgTriMeshOut::GenerateTriStrips(&mesh, &StripStats::Vertex, &StripStats::End, &stats);
        triangles = mesh.GetNumTris();
    }
    state.SetItemsProcessed(state.iterations() * InputTriangles(shape));
    ReportStrips(state, stats, triangles);
}

#ifdef TK_HAVE_MESHOPTIMIZER
// The cleaned mesh's point indices, triangle by triangle in the order the
// triangles were made.
std::vector<unsigned> PointIndices(const LcOgTriMesh &mesh)
{
    std::vector<unsigned> indices;
    const int *vindex = mesh.GetVIndex();
    const LcOgTriMesh::TCorners *corners = mesh.GetTCorners();
    std::vector<int> order;
    for (int t = mesh.GetFirstTriIndex(); t >= 0; t = mesh.GetEAList()[t].next)
        order.push_back(t);
    for (auto t = order.rbegin(); t != order.rend(); ++t)
        for (int c = 0; c < 3; ++c)
            indices.push_back(static_cast<unsigned>(vindex[corners[*t][c]]));
    return indices;
}

// Ours and meshoptimizer's on the same mesh, timed separately within each
// iteration; the iteration time reported is ours. `threads` caps the threads
// that link the triangles (0: the default); meshoptimizer uses one.
void BM_StripVsMeshopt(benchmark::State &state, Shape shape, int threads)
{
    using Clock = std::chrono::steady_clock;
    LcOgTriMeshOut::SetMaxThreads(threads);
    const LcOgTriMesh &mesh = GetCleanMesh(shape);
    std::vector<unsigned> indices = PointIndices(mesh);
    std::vector<unsigned> out(meshopt_stripifyBound(indices.size()));
    const unsigned restart = ~0u;
    std::vector<int> vertices, lengths;
    LcOgTriMesh bare(mesh);
    bare.GetArray(LcOgEntityMesh::eVEQUALID)->Release();
    size_t size = 0;
    double ours = 0, theirs = 0, withClasses = 0, callbacks = 0;
    StripStore store;
    // A run of calls, as storing a model makes: the working arrays are kept
    // from one call to the next.
    LcOgTriMeshOut::BeginKeepingWorkingArrays();
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        LcOgTriMeshOut::GenerateTriStrips(mesh, vertices, lengths);
        benchmark::DoNotOptimize(vertices.data());
        Clock::time_point t1 = Clock::now();
        size = meshopt_stripify(out.data(), indices.data(), indices.size(), mesh.GetPointCapacity(), restart);
        benchmark::DoNotOptimize(out.data());
        Clock::time_point t2 = Clock::now();
        LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(bare), vertices, lengths);
        benchmark::DoNotOptimize(vertices.data());
        Clock::time_point t3 = Clock::now();
        store.Clear();
        LcOgTriMeshOut::GenerateTriStrips(mesh, &StripStore::Vertex, &StripStore::End, &store);
        benchmark::DoNotOptimize(store.vertices.data());
        Clock::time_point t4 = Clock::now();
        double a = std::chrono::duration<double>(t1 - t0).count();
        ours += a;
        theirs += std::chrono::duration<double>(t2 - t1).count();
        withClasses += std::chrono::duration<double>(t3 - t2).count();
        callbacks += std::chrono::duration<double>(t4 - t3).count();
        state.SetIterationTime(a);
    }
    LcOgTriMeshOut::EndKeepingWorkingArrays();
    int64_t theirStrips = size > 0 ? 1 : 0;
    for (size_t i = 0; i < size; ++i)
        theirStrips += out[i] == restart;
    double n = static_cast<double>(state.iterations()) * mesh.GetNumTris();
    state.counters["ours_tri/s"] = ours > 0 ? n / ours : 0.0;
    state.counters["meshopt_tri/s"] = theirs > 0 ? n / theirs : 0.0;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
    state.counters["ours_with_classes_tri/s"] = withClasses > 0 ? n / withClasses : 0.0;
    state.counters["ratio_with_classes"] = theirs > 0 ? withClasses / theirs : 0.0;
    state.counters["ours_callbacks_tri/s"] = callbacks > 0 ? n / callbacks : 0.0;
    state.counters["ratio_callbacks"] = theirs > 0 ? callbacks / theirs : 0.0;
    state.counters["ours_mean_strip"] = MeanStrip(mesh.GetNumTris(), static_cast<int64_t>(lengths.size()));
    state.counters["meshopt_mean_strip"] = MeanStrip(mesh.GetNumTris(), theirStrips);
    LcOgTriMeshOut::SetMaxThreads(0);
}
// The geometry output's path beside meshoptimizer: a fresh mesh of its own
// for each call (copied and made writable outside the timing), stripped in
// place through the callbacks, with no run of calls keeping the working
// arrays. The iteration time reported is ours.
void BM_ProductStripVsMeshopt(benchmark::State &state, Shape shape, int threads)
{
    using Clock = std::chrono::steady_clock;
    LcOgTriMeshOut::SetMaxThreads(threads);
    const LcOgTriMesh &mesh = GetCleanMesh(shape);
    std::vector<unsigned> indices = PointIndices(mesh);
    std::vector<unsigned> out(meshopt_stripifyBound(indices.size()));
    const unsigned restart = ~0u;
    StripStore store;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        LcOgTriMesh own(mesh);
        own.BeginWriteLists();
        store.Clear();
        Clock::time_point t0 = Clock::now();
        LcOgTriMeshOut::GenerateTriStrips(&own, &StripStore::Vertex, &StripStore::End, &store);
        benchmark::DoNotOptimize(store.vertices.data());
        Clock::time_point t1 = Clock::now();
        meshopt_stripify(out.data(), indices.data(), indices.size(), mesh.GetPointCapacity(), restart);
        benchmark::DoNotOptimize(out.data());
        Clock::time_point t2 = Clock::now();
        double a = std::chrono::duration<double>(t1 - t0).count();
        ours += a;
        theirs += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
    }
    double n = static_cast<double>(state.iterations()) * mesh.GetNumTris();
    state.counters["ours_tri/s"] = ours > 0 ? n / ours : 0.0;
    state.counters["meshopt_tri/s"] = theirs > 0 ? n / theirs : 0.0;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
    state.counters["ours_mean_strip"] =
        MeanStrip(mesh.GetNumTris(), static_cast<int64_t>(store.lengths.size()));
    LcOgTriMeshOut::SetMaxThreads(0);
}
BENCHMARK_CAPTURE(BM_ProductStripVsMeshopt, grid, eGrid, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductStripVsMeshopt, sphere, eSphere, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductStripVsMeshopt, soup, eSoup, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductStripVsMeshopt, grid_one_thread, eGrid, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductStripVsMeshopt, sphere_one_thread, eSphere, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_StripVsMeshopt, grid, eGrid, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, sphere, eSphere, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, soup, eSoup, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, grid_one_thread, eGrid, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, sphere_one_thread, eSphere, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The grid and the sphere at a quarter and a half of their size, on the
// default threads and on one.
BENCHMARK_CAPTURE(BM_StripVsMeshopt, grid_quarter, eGridQuarter, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, grid_half, eGridHalf, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, sphere_quarter, eSphereQuarter, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, sphere_half, eSphereHalf, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, grid_quarter_one_thread, eGridQuarter, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, grid_half_one_thread, eGridHalf, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, sphere_quarter_one_thread, eSphereQuarter, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripVsMeshopt, sphere_half_one_thread, eSphereHalf, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_CAPTURE(BM_GenerateTriStrips, grid, eGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateTriStrips, sphere, eSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateTriStrips, soup, eSoup)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateTriStripsCallbacks, grid, eGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateTriStripsCallbacks, sphere, eSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateVEqualId, grid, eGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateVEqualId, sphere, eSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, grid, eGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, sphere, eSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, soup, eSoup)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EliminateDuplicates, grid, eGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EliminateDuplicates, sphere, eSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EliminateDuplicates, soup, eSoup)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildCleanStrip, grid, eGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildCleanStrip, sphere, eSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildCleanStrip, soup, eSoup)->Unit(benchmark::kMillisecond);

} // namespace
