// An entity's radiosity edges built for a grid of triangles at three
// doubling sizes (25,000, 50,000 and 100,000 triangles), then 10,000 of its
// longest edges (the diagonals) split at their midpoints, beside CGAL's
// Surface_mesh building the same triangles and splitting the same edges
// with Euler::split_edge, in the same run. Triangles per second are
// printed as counters; the ratio of times per iteration after the runs.
#include "BenchRatio.h"
#include "rp_edge.h"

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/Euler_operations.h>

#include <array>
#include <map>
#include <vector>

// Both benchmarks take their triangles and diagonals from the same cached grid, so they build and
// split the same edges in the same order. The kit's side works on an edge ring alone, with plain
// addresses standing for vertices and polygons, while the CGAL side needs a full half-edge mesh.
// Building, splitting and freeing all fall inside the timed loop on both sides. The kit's edge
// module is initialised before that loop and terminated after it, once every ring has been freed.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {25000, 50000, 100000})
        pairs.push_back({"BM_KitEdges/" + std::to_string(n) + "/real_time",
                         "BM_CgalSurfaceMesh/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

// Must not exceed the diagonals of the smallest grid. 25,000 triangles make 12,500 cells with one
// diagonal each, so 10,000 fits; a smaller size added to the list could run past the end.
constexpr int kSplits = 10000;

struct Vertex
{
    double p[3];
};

// A grid of cells, two triangles each: (a, b, d) and (a, d, c) with the
// diagonal a-d, the longest edge of both.
struct Grid
{
    int columns = 0, rows = 0;
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::array<int, 2>> diagonals;
};

Grid MakeGrid(int triangles)
{
    Grid g;
    g.columns = 250;
    // Integer division: 25,000 / 500 gives 50 rows, and a count that isn't a multiple of 500 loses
    // its remainder.
    g.rows = triangles / (2 * g.columns);
    for (int y = 0; y <= g.rows; ++y)
        for (int x = 0; x <= g.columns; ++x)
            g.vertices.push_back({{double(x), double(y), 0}});
    // A row holds one more vertex than it has cells, hence the stride of 251: vertex (0, 1) is
    // number 251. The vertices above are pushed in this same order.
    auto at = [&](int x, int y) { return y * (g.columns + 1) + x; };
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.columns; ++x) {
            const int a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
            g.triangles.push_back({a, b, d});
            g.triangles.push_back({a, d, c});
            g.diagonals.push_back({a, d});
        }
    return g;
}

const Grid &GridOf(int n)
{
    // Each size is built once, outside the timed loops, and shared by both benchmarks. The
    // references stay valid because a std::map doesn't move its entries when others are added.
    static std::map<int, Grid> grids;
    auto found = grids.find(n);
    if (found == grids.end())
        found = grids.emplace(n, MakeGrid(n)).first;
    return found->second;
}

void BM_KitEdges(benchmark::State &state)
{
    const Grid &g = GridOf(static_cast<int>(state.range(0)));
    RlRadiosityEdgesInitialise();
    // Edges are looked up by the addresses of these vertices, so the vector must not grow while a
    // ring is in use.
    std::vector<Vertex> vertices = g.vertices;
    std::vector<Vertex> midpoints(kSplits);
    // One int per triangle, used here only for its address, which is what an edge records as its
    // polygon.
    std::vector<int> polygons(g.triangles.size());
    for (auto _ : state) {
        RlRadiosityEdgeRing ring;
        for (size_t t = 0; t < g.triangles.size(); ++t) {
            const auto &tri = g.triangles[t];
            for (int i = 0; i < 3; ++i) {
                // The modulo closes the triangle: for i = 2 the edge runs from the third corner
                // back to the first. The two triangles of a cell walk their diagonal in opposite
                // directions, d to a and then a to d.
                void *a = &vertices[tri[i]], *b = &vertices[tri[(i + 1) % 3]];
                LtNat32 match = 0;
                RlRadiosityEdge *e = RlRadiosityEdgeFind(&ring, a, b, &match, true);
                LtNat32 side = match == 3 ? 1 : 0;
                // If the edge was already there and the chosen side is taken, a second look-up
                // with the last argument false supplies the edge to use, and the polygon goes on
                // its side 0. No recorded polygon is overwritten by this path.
                if (match != 0 && e->polygon[side]) {
                    e = RlRadiosityEdgeFind(&ring, a, b, &match, false);
                    side = 0;
                }
                e->polygon[side] = &polygons[t];
            }
        }
        for (int s = 0; s < kSplits; ++s) {
            // Diagonals were stored row by row, so the splits cover the first 40 rows of 250
            // cells. Each split has a midpoint slot of its own.
            const auto &d = g.diagonals[s];
            LtNat32 match = 0;
            RlRadiosityEdge *e = RlRadiosityEdgeFind(&ring, &vertices[d[0]], &vertices[d[1]], &match, true);
            RlRadiosityEdgeSplitAt(&ring, e, &midpoints[s]);
        }
        benchmark::DoNotOptimize(ring.count);
        RlRadiosityEdgeRingFree(&ring, false);
    }
    RlRadiosityEdgesTerminate();
    state.counters["triangles/s"] =
        benchmark::Counter(double(g.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CgalSurfaceMesh(benchmark::State &state)
{
    using Kernel = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    const Grid &g = GridOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Mesh mesh;
        std::vector<Mesh::Vertex_index> v;
        v.reserve(g.vertices.size());
        for (const Vertex &p : g.vertices)
            v.push_back(mesh.add_vertex(Kernel::Point_3(p.p[0], p.p[1], p.p[2])));
        for (const auto &t : g.triangles)
            mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
        for (int s = 0; s < kSplits; ++s) {
            const auto &d = g.diagonals[s];
            const Mesh::Halfedge_index h = mesh.halfedge(v[d[0]], v[d[1]]);
            // The returned half-edge points at the new vertex. split_edge gives that vertex no
            // position, so the midpoint is stored on the next line.
            const Mesh::Halfedge_index made = CGAL::Euler::split_edge(h, mesh);
            mesh.point(mesh.target(made)) = CGAL::midpoint(mesh.point(v[d[0]]), mesh.point(v[d[1]]));
        }
        benchmark::DoNotOptimize(mesh.number_of_edges());
    }
    // The count is for one iteration; the flag makes the library scale it by the iterations before
    // dividing by time.
    state.counters["triangles/s"] =
        benchmark::Counter(double(g.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_KitEdges)->Arg(25000)->Arg(50000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalSurfaceMesh)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
