// The geometry store's throughput: triangles per second for meshes of a
// quarter, a half and a whole million triangles taken through the whole output path (duplicate removal,
// manifold ids and normals, splitting, strips, merging), polygons per second
// through the tessellator, and spheres per second.
//
// Peers run in the same iteration on the same input and are timed apart:
// meshoptimizer's de-duplication, vertex-cache ordering and stripifier for
// the mesh (when it is installed), and the GLU tessellator alone for the
// polygons; "ratio" is our time over theirs. "peak_B/tri" is the store's
// working memory: the most heap in use above what was in use when the store
// began, per triangle, counted by the allocation functions below. The store does more than either
// peer (normals, manifold and spatial splitting, results), so the ratio is a
// measure of overhead, not a like-for-like race.
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

#include "TkTestSettingsFolder.h"
#include "error/LcUError.h"
#include "geometry/LcOaGeometryImpl.h"

#ifdef TK_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

// Heap in use and its high-water mark, kept by replacing the allocation
// functions of the program with counting wrappers around the C library's.
// Sanitiser builds bring their own allocator and are left alone.
#if !defined(__SANITIZE_ADDRESS__)
#define TK_COUNT_HEAP 1
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace
{
std::atomic<long> s_heap_in_use{0};
std::atomic<long> s_heap_peak{0};

void *Counted(void *p)
{
    if (p) {
        const long now = s_heap_in_use += (long)malloc_usable_size(p);
        long peak = s_heap_peak.load(std::memory_order_relaxed);
        while (now > peak && !s_heap_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}
void Uncount(void *p)
{
    if (p)
        s_heap_in_use -= (long)malloc_usable_size(p);
}
} // namespace

extern "C" {
void *malloc(size_t n)
{
    return Counted(__libc_malloc(n));
}
void *calloc(size_t n, size_t s)
{
    return Counted(__libc_calloc(n, s));
}
void *realloc(void *p, size_t n)
{
    Uncount(p);
    void *q = __libc_realloc(p, n);
    if (!q && p && n)
        return Counted(p); // the old block stays
    return Counted(q);
}
void *memalign(size_t a, size_t n)
{
    return Counted(__libc_memalign(a, n));
}
void *aligned_alloc(size_t a, size_t n)
{
    return Counted(__libc_memalign(a, n));
}
int posix_memalign(void **out, size_t a, size_t n)
{
    void *p = Counted(__libc_memalign(a, n));
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
void free(void *p)
{
    Uncount(p);
    __libc_free(p);
}
}
#endif

namespace
{

using Clock = std::chrono::steady_clock;

const int kColumns = 1000; // 1000 × rows cells, two triangles each
const int kPolygonSides = 24;
const int kPolygonsPerIteration = 1000;
const int kSpheresPerIteration = 100;

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// Starts the store once with its settings in a scratch folder, and stops it
// when the program ends.
struct Setup
{
    Setup()
    {
        TkTestSettingsFolder::Create("zumodel-bench");
        LcOaGeometryImpl::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    }
    ~Setup()
    {
        LcOaGeometryImpl::Terminate();
        TkTestSettingsFolder::Remove();
    }
};

void Start()
{
    static Setup setup;
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The grid's points, row by row, and its triangles as point indices.
struct Grid
{
    std::vector<float> m_points;
    std::vector<unsigned> m_indices;
    explicit Grid(int rows)
    {
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= kColumns; ++i)
                m_points.insert(m_points.end(), {(float)i, (float)j, (float)(0.01 * std::sin(0.01 * i * j))});
        auto id = [](int i, int j) { return (unsigned)(j * (kColumns + 1) + i); };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < kColumns; ++i)
                m_indices.insert(m_indices.end(), {id(i, j), id(i + 1, j), id(i, j + 1), id(i + 1, j),
                                                   id(i + 1, j + 1), id(i, j + 1)});
    }
};

void BM_StoreMesh(benchmark::State &state)
{
    Start();
    const Grid grid((int)state.range(0));
    const int64_t tris = (int64_t)grid.m_indices.size() / 3;
    double ours = 0.0, theirs = 0.0;
    int64_t results = 0;
    long peak = 0;
    for (auto _ : state) {
#ifdef TK_COUNT_HEAP
        const long before = s_heap_in_use.load();
        s_heap_peak = before;
#endif
        Clock::time_point t0 = Clock::now();
        LcOaGeometryImpl store;
        store.Begin();
        store.BeginMesh(0, (int)(grid.m_points.size() / 3));
        for (size_t p = 0; p < grid.m_points.size(); p += 3)
            store.IndexedVertex(LcLPos3f(grid.m_points[p], grid.m_points[p + 1], grid.m_points[p + 2]));
        for (unsigned i : grid.m_indices)
            store.TriangleIndex((int)i);
        store.End();
        results = store.GetResult().Size();
        Clock::time_point t1 = Clock::now();
        ours += Seconds(t0, t1);
#ifdef TK_COUNT_HEAP
        peak = std::max(peak, s_heap_peak.load() - before);
#endif
#ifdef TK_HAVE_MESHOPTIMIZER
        const size_t nv = grid.m_points.size() / 3;
        std::vector<unsigned> remap(nv);
        const size_t unique =
            meshopt_generateVertexRemap(remap.data(), grid.m_indices.data(), grid.m_indices.size(),
                                        grid.m_points.data(), nv, 3 * sizeof(float));
        std::vector<unsigned> indices(grid.m_indices.size());
        meshopt_remapIndexBuffer(indices.data(), grid.m_indices.data(), grid.m_indices.size(), remap.data());
        std::vector<float> points(unique * 3);
        meshopt_remapVertexBuffer(points.data(), grid.m_points.data(), nv, 3 * sizeof(float), remap.data());
        meshopt_optimizeVertexCache(indices.data(), indices.data(), indices.size(), unique);
        std::vector<unsigned> strip(meshopt_stripifyBound(indices.size()));
        const size_t n = meshopt_stripify(strip.data(), indices.data(), indices.size(), unique, ~0u);
        benchmark::DoNotOptimize(n);
        theirs += Seconds(t1, Clock::now());
#endif
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = (double)state.iterations() * tris;
    state.SetItemsProcessed(state.iterations() * tris);
    state.counters["results"] = (double)results;
    state.counters["tris"] = (double)tris;
#ifdef TK_COUNT_HEAP
    state.counters["peak_B/tri"] = (double)peak / (double)tris;
#endif
    state.counters["ours_tri/s"] = ours > 0 ? n / ours : 0.0;
    if (theirs > 0) {
        state.counters["meshopt_tri/s"] = n / theirs;
        state.counters["ratio"] = ours / theirs;
    }
}
// 250k, 500k and 1M triangles.
BENCHMARK(BM_StoreMesh)->Arg(125)->Arg(250)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

// A star-shaped polygon with a square hole.
struct Polygon
{
    std::vector<double> m_outer, m_hole;
    Polygon()
    {
        for (int k = 0; k < kPolygonSides; ++k) {
            const double a = 2.0 * M_PI * k / kPolygonSides;
            const double r = (k % 2) ? 10.0 : 7.0;
            m_outer.insert(m_outer.end(), {r * std::cos(a), r * std::sin(a), 0.0});
        }
        m_hole = {-2, -2, 0, -2, 2, 0, 2, 2, 0, 2, -2, 0};
    }
};

int64_t s_glu_triangles = 0;
void GluVertex(void *)
{
    ++s_glu_triangles;
}
void GluCombine(const double[3], void *d[4], const float[4], void **out)
{
    *out = d[0];
}
void GluNothing(unsigned) {}
void GluEnd() {}

void BM_StorePolygons(benchmark::State &state)
{
    Start();
    static const Polygon poly;
    GLUtesselator *tess = gluNewTess();
    typedef void (*Fn)();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Fn>(&GluNothing));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Fn>(&GluVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<Fn>(&GluCombine));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Fn>(&GluEnd));
    std::vector<double> outer = poly.m_outer, hole = poly.m_hole;
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        LcOaGeometryImpl store;
        store.Begin();
        store.BeginMesh(0, 0);
        for (int p = 0; p < kPolygonsPerIteration; ++p) {
            store.SetTransform(LcLVec3f(25.0 * (p % 40), 25.0 * (p / 40), 0.0));
            store.BeginPolygon();
            for (const std::vector<double> *c : {&outer, &hole}) {
                store.BeginPolygonContour();
                for (size_t k = 0; k < c->size(); k += 3)
                    store.PolygonVertex(LcLPos3f((*c)[k], (*c)[k + 1], (*c)[k + 2]));
                store.EndPolygonContour();
            }
            store.EndPolygon();
        }
        store.End();
        Clock::time_point t1 = Clock::now();
        for (int p = 0; p < kPolygonsPerIteration; ++p) {
            gluTessBeginPolygon(tess, nullptr);
            for (std::vector<double> *c : {&outer, &hole}) {
                gluTessBeginContour(tess);
                for (size_t k = 0; k < c->size(); k += 3)
                    gluTessVertex(tess, &(*c)[k], &(*c)[k]);
                gluTessEndContour(tess);
            }
            gluTessEndPolygon(tess);
        }
        Clock::time_point t2 = Clock::now();
        ours += Seconds(t0, t1);
        theirs += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    gluDeleteTess(tess);
    const double n = (double)state.iterations() * kPolygonsPerIteration;
    state.SetItemsProcessed(state.iterations() * kPolygonsPerIteration);
    state.counters["ours_poly/s"] = ours > 0 ? n / ours : 0.0;
    state.counters["glu_poly/s"] = theirs > 0 ? n / theirs : 0.0;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
}
BENCHMARK(BM_StorePolygons)->UseManualTime()->Unit(benchmark::kMillisecond);

// Spheres of radius 1 (20 circle points, 760 triangles each) with normals,
// through the whole output path.
void BM_StoreSpheres(benchmark::State &state)
{
    Start();
    for (auto _ : state) {
        LcOaGeometryImpl store;
        store.Begin();
        store.BeginMesh(LcOaGeometryImpl::eNORMALS, 0);
        for (int s = 0; s < kSpheresPerIteration; ++s)
            store.Sphere(LcLPos3f(3.0 * (s % 10), 3.0 * (s / 10), 0.0), 1.0);
        store.End();
        benchmark::DoNotOptimize(store.GetResult().Size());
    }
    state.SetItemsProcessed(state.iterations() * kSpheresPerIteration);
}
BENCHMARK(BM_StoreSpheres)->Unit(benchmark::kMillisecond);

} // namespace
