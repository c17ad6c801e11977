// Polygon construction beside what a programmer would write without it, in
// the same run: a 10^6-triangle grid built by keys (separate triangles)
// and in one shot, each with its edge ring and crease normals, beside
// filling the same indexed arrays into std::vector, keying the edges in a
// std::unordered_map and averaging face normals; and 10^4 polygons with up
// to four holes merged into single rings beside GLU's tessellator on the
// same loops. Triangles per second and peak RSS are printed as counters.
// TK_BENCH_POLY_TRIANGLES sets the triangle count.
#include "BenchRatio.h"
#include "ge_model.h"
#include "lipoly.h"

#include <GL/glu.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <unordered_map>
#include <vector>

// Each pair names a kit benchmark first and the benchmark it is measured against second. The names
// must match what the library registers: Iterations(2) adds "/iterations:2" and UseRealTime() adds
// "/real_time", so changing either at a BENCHMARK line means changing the string here too.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_TrianglesByKeys/iterations:2/real_time", "BM_TrianglesInVectors/iterations:2/real_time"},
            {"BM_TrianglesInOneShot/iterations:2/real_time", "BM_TrianglesInVectors/iterations:2/real_time"},
            {"BM_HolesMerged/iterations:3/real_time", "BM_HolesGluTessellated/iterations:3/real_time"}};
}

namespace
{

// ru_maxrss is a high-water mark for the whole process, in kilobytes on Linux, hence the division
// by 1024. It never falls, so a benchmark that runs later reports at least the peak of those
// before it.
double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void Modules()
{
    // The initialiser of a function-local static runs once, so the benchmarks may each call this
    // without installing the modules twice. Both installs come before the start, whose status
    // decides whether the run goes on.
    static const bool ready = [] {
        LiInstallModule(LiEntryGeometry);
        LiInstallModule(LiEntryPolygons);
        return LiSystemStart() == 0;
    }();
    if (!ready)
        std::abort();
}

// A height-field grid: positions and three indices a triangle.
struct Grid
{
    // Three doubles a vertex: vertex v starts at points[3 * v].
    std::vector<double> points;
    // Zero-based; the keyed benchmark adds one to turn an index into a key.
    std::vector<LtNat32> indices;
    size_t Triangles() const { return indices.size() / 3; }
};

// Built on the first call and shared by reference, so the three triangle benchmarks read identical
// input.
const Grid &TheGrid()
{
    static const Grid grid = [] {
        const char *n = std::getenv("TK_BENCH_POLY_TRIANGLES");
        // Text that is not a number parses as 0, which the std::max below raises to one column.
        const long triangles = n ? std::strtol(n, nullptr, 10) : 1000000;
        // A cell makes two triangles, so the default 1000000 / (2 * 500) gives 1000 columns and
        // 500 * 1000 * 2 = 1000000 triangles over 501 * 1001 = 501501 vertices. Other counts are
        // rounded down to a multiple of 1000, with 1000 as the least.
        const int rows = 500, columns = int(std::max(1L, triangles / (2 * rows)));
        Grid g;
        // Both bounds are inclusive because n cells need n + 1 vertices; rows follow one another,
        // which is what the index arithmetic below relies on.
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= columns; ++x)
                g.points.insert(g.points.end(),
                                {x * 0.1, y * 0.1, 0.3 * std::sin(x * 0.1) * std::cos(y * 0.1)});
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                // With 1000 columns the first cell has a = 0, b = 1, c = 1001 and d = 1002, giving
                // triangles 0 1 1002 and 0 1002 1001. Both wind counter-clockwise seen from above
                // and run along the shared diagonal in opposite directions.
                const LtNat32 a = LtNat32(y * (columns + 1) + x), b = a + 1, c = a + LtNat32(columns + 1),
                              d = c + 1;
                g.indices.insert(g.indices.end(), {a, b, d, a, d, c});
            }
        return g;
    }();
    return grid;
}

// The edge ring and the crease normals of a finished mesh.
void EdgesAndNormals(LtPrimitive p)
{
    const LtNat32 ids[2] = {LI_PROP_PRIM_EDGES, LI_PROP_VERT_NORMAL};
    // The contents are widened first so that the primitive has room for the edges and normals the
    // two resets then fill in.
    LiPrimitiveSetContents(p, LiContentsUnion(p->contents, 2, ids));
    LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES);
    LiVertexResetProperty(p, nullptr, LI_PROP_VERT_NORMAL);
}

void Counters(benchmark::State &state, size_t triangles)
{
    // kIsRate divides the total by the elapsed time, so the work of all iterations is multiplied
    // up first.
    state.counters["triangles_per_s"] =
        benchmark::Counter(double(triangles) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_TrianglesByKeys(benchmark::State &state)
{
    // Installing the modules and building the grid happen before the loop and stay out of the
    // timing.
    Modules();
    const Grid &g = TheGrid();
    for (auto _ : state) {
        LiPrimitiveBeginPolygonal(4);
        // Inside the block new vertices are only filed under their keys. Without it type 4 would
        // turn every three of them into a triangle as they arrive.
        LiPolygonalBeginAddVertices();
        for (size_t v = 0; v < g.points.size() / 3; ++v) {
            LtPoint at = {g.points[3 * v], g.points[3 * v + 1], g.points[3 * v + 2]};
            // Keys start at 1 because a null key means the vertex is not filed and could not be
            // referenced afterwards.
            LiPolygonalAddNewVertex(reinterpret_cast<LtGenericPtr>(v + 1), &at, nullptr);
        }
        LiPolygonalEndAddVertices();
        // Every third reference completes a triangle; the added one matches the key given to the
        // vertex.
        for (LtNat32 i : g.indices)
            LiPolygonalAddVertexRef(reinterpret_cast<LtGenericPtr>(uintptr_t(i) + 1));
        LtPrimitive p = LiPrimitiveEndPolygonal();
        if (!p)
            std::abort();
        EdgesAndNormals(p);
        // The primitive belongs to the caller, so freeing it is part of each timed iteration.
        LiPrimitiveDestroy(p);
    }
    Counters(state, g.Triangles());
}
BENCHMARK(BM_TrianglesByKeys)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TrianglesInOneShot(benchmark::State &state)
{
    Modules();
    const Grid &g = TheGrid();
    // One entry of 3 per triangle, prepared outside the timed loop. The null loops argument below
    // means one loop a face, so counts has exactly one entry a face.
    const std::vector<LtNat32> counts(g.Triangles(), 3);
    for (auto _ : state) {
        const LtNat32 id = LI_PROP_VERT_WORLD;
        const double *data = g.points.data();
        LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(g.Triangles()), nullptr, counts.data(),
                                              g.indices.data(), 1, &id, &data);
        if (!p)
            std::abort();
        EdgesAndNormals(p);
        LiPrimitiveDestroy(p);
    }
    Counters(state, g.Triangles());
}
BENCHMARK(BM_TrianglesInOneShot)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same work in plain containers: the indexed arrays copied, each edge
// keyed by its vertex pair, and face normals averaged at the vertices.
void BM_TrianglesInVectors(benchmark::State &state)
{
    const Grid &g = TheGrid();
    for (auto _ : state) {
        // Nothing is reserved, so the growth of the vectors is part of the measured time.
        std::vector<std::array<double, 3>> positions;
        std::vector<std::array<LtNat32, 3>> faces;
        for (size_t v = 0; v < g.points.size() / 3; ++v)
            positions.push_back({g.points[3 * v], g.points[3 * v + 1], g.points[3 * v + 2]});
        for (size_t t = 0; t < g.Triangles(); ++t)
            faces.push_back({g.indices[3 * t], g.indices[3 * t + 1], g.indices[3 * t + 2]});
        std::unordered_map<uint64_t, std::array<LtNat32, 2>> edges;
        for (LtNat32 f = 0; f < faces.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                const LtNat32 a = faces[f][k], b = faces[f][(k + 1) % 3];
                // The smaller index goes in the upper 32 bits, so an edge gets the same key from
                // either side: 3 to 5 and 5 to 3 both give (3 << 32) | 5.
                const uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
                // The first face to meet an edge inserts it with UINT32_MAX standing for no second
                // face; a later face finds the entry and fills the second slot. A border edge
                // keeps UINT32_MAX.
                auto [at, made] = edges.try_emplace(key, std::array<LtNat32, 2>{f, UINT32_MAX});
                if (!made)
                    at->second[1] = f;
            }
        std::vector<std::array<double, 3>> normals(positions.size(), {0, 0, 0});
        for (const auto &f : faces) {
            const auto &a = positions[f[0]], &b = positions[f[1]], &c = positions[f[2]];
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                         w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The cross product is left at its full length, twice the triangle's area, so larger
            // faces weigh more in the average.
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
            for (LtNat32 v : f)
                for (int k = 0; k < 3; ++k)
                    normals[v][k] += n[k];
        }
        for (auto &n : normals) {
            const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A sum of zero length stays zero instead of being divided by zero.
            for (double &c : n)
                c = l > 0 ? c / l : 0;
        }
        // Without these uses the compiler could drop work whose results nobody reads.
        benchmark::DoNotOptimize(edges.size());
        benchmark::DoNotOptimize(normals.data());
    }
    Counters(state, g.Triangles());
}
BENCHMARK(BM_TrianglesInVectors)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Polygons with holes: an outer star of sixteen corners wound one way and
// up to four star holes wound the other.
using Loop = std::vector<std::array<double, 3>>;
const std::vector<std::vector<Loop>> &Shapes()
{
    static const std::vector<std::vector<Loop>> shapes = [] {
        // The fixed seed repeats the same shapes from run to run, and the static keeps one set for
        // both benchmarks.
        std::mt19937 random(94);
        std::uniform_real_distribution<double> unit(0, 1);
        auto star = [&](double cx, double cy, double r0, double r1, int n, bool ccw) {
            Loop loop;
            for (int i = 0; i < n; ++i) {
                // Corner i stays within the first 0.3 of its own sector, so the angles run
                // steadily one way and the ring does not cross itself. With n = 16 a sector is
                // 22.5 degrees and the shift below 6.75; a false ccw negates the angle and
                // reverses the winding.
                const double a = (ccw ? 1 : -1) * 2 * M_PI * (i + 0.3 * unit(random)) / n,
                             r = r0 + (r1 - r0) * unit(random);
                loop.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
            }
            return loop;
        };
        std::vector<std::vector<Loop>> out;
        for (int s = 0; s < 10000; ++s) {
            std::vector<Loop> shape = {star(0, 0, 8, 10, 16, true)};
            // Shapes cycle through 0 to 4 holes, so the 10000 shapes hold 20000 holes.
            const int holes = s % 5;
            for (int h = 0; h < holes; ++h) {
                // Hole centres lie 4 from the middle, a quarter turn apart, with radii up to 1.5.
                // A hole therefore reaches at most 5.5 out, inside an outer ring whose corners are
                // at least 8 away, and neighbouring centres are about 5.66 apart, more than the 3
                // at which holes could touch.
                const double a = h * M_PI / 2;
                shape.push_back(star(4 * std::cos(a), 4 * std::sin(a), 0.5, 1.5, 8, false));
            }
            out.push_back(shape);
        }
        return out;
    }();
    return shapes;
}

void BM_HolesMerged(benchmark::State &state)
{
    Modules();
    const auto &shapes = Shapes();
    for (auto _ : state) {
        LiPrimitiveBeginPolygonal(0);
        for (const auto &shape : shapes) {
            LiPolygonalBeginPolygon();
            for (size_t l = 0; l < shape.size(); ++l) {
                // The outer ring opens with its first corner. Beginning a loop before any ring
                // exists counts a failure and would poison the whole construction.
                if (l)
                    LiPolygonalBeginLoop();
                for (const auto &corner : shape[l]) {
                    LtPoint at = {corner[0], corner[1], corner[2]};
                    // No corner is used twice, so none needs a key; outside a vertex block each
                    // new vertex becomes a corner at once.
                    LiPolygonalAddNewVertex(nullptr, &at, nullptr);
                }
            }
            // Closes the last ring and merges the loops, so the merging is timed here.
            LiPolygonalEndPolygon();
        }
        LtPrimitive p = LiPrimitiveEndPolygonal();
        if (!p)
            std::abort();
        LiPrimitiveDestroy(p);
    }
    // Counted in whole shapes, holes included, the same unit the GLU benchmark reports.
    state.counters["polygons_per_s"] =
        benchmark::Counter(double(shapes.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HolesMerged)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Gives the vertex callback a visible effect, so the tessellator's output is consumed.
size_t g_gluVertices = 0;
void GLAPIENTRY GluVertex(void *)
{
    ++g_gluVertices;
}
void GLAPIENTRY GluBegin(GLenum) {}
void GLAPIENTRY GluEnd() {}

void BM_HolesGluTessellated(benchmark::State &state)
{
    const auto &shapes = Shapes();
    // One tessellator serves all iterations; making and deleting it is not timed.
    GLUtesselator *tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(GluVertex));
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(GluBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(GluEnd));
    // The loops lie in the plane z = 0, and giving the normal spares GLU from working one out for
    // each polygon.
    gluTessNormal(tess, 0, 0, 1);
    for (auto _ : state) {
        for (const auto &shape : shapes) {
            gluTessBeginPolygon(tess, nullptr);
            for (const auto &loop : shape) {
                gluTessBeginContour(tess);
                // GLU takes non-const pointers, hence the casts. The second pointer is the one
                // handed back to the vertex callback, and the corners live in a static, so it
                // stays valid throughout.
                for (const auto &corner : loop)
                    gluTessVertex(tess, const_cast<GLdouble *>(corner.data()),
                                  const_cast<double *>(corner.data()));
                gluTessEndContour(tess);
            }
            gluTessEndPolygon(tess);
        }
    }
    gluDeleteTess(tess);
    benchmark::DoNotOptimize(g_gluVertices);
    state.counters["polygons_per_s"] =
        benchmark::Counter(double(shapes.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HolesGluTessellated)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
