// An entity's elements made on a real mesh copy for a grid of triangles at
// three doubling sizes (25,000, 50,000 and 100,000 triangles): every
// triangle added with its edges, measures and patch, then 10,000 of them
// split at the midpoint of their longest edge. Beside it CGAL's
// Surface_mesh builds the same triangles and splits the same edges and
// faces (Euler::split_edge, Euler::split_face) in the same run. Triangles
// per second are printed as counters; the ratio of times per iteration
// after the runs.
#include "BenchRatio.h"
#include "ge_model.h"
#include "rp_entity.h"

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/Euler_operations.h>

#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

// Each iteration makes a whole mesh from a cached grid, splits one triangle in each of the first
// 10,000 cells, and tears the mesh down again, all inside the timing. On the kit's side the
// vertices come first, then the polygons with their corner rings, then the entity's elements and
// patches, and the splits work on the handles collected along the way. The CGAL side follows the
// same steps with faces in place of elements. StartKit has to succeed before any kit mesh can be
// made, and it runs once for all three sizes.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {25000, 50000, 100000})
        pairs.push_back({"BM_KitElements/" + std::to_string(n) + "/real_time",
                         "BM_CgalSurfaceMeshFaces/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

// One split goes to each cell, so this can't exceed the number of cells: the smallest grid has
// 12,500. The highest element index used is 2 * 9,999 + 1 = 19,999, below its 25,000 triangles.
constexpr int kSplits = 10000;

// A grid of cells, two triangles each: (a, b, d) and (a, d, c), the
// diagonal a-d the longest edge of both.
struct Grid
{
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<int, 3>> triangles;
};

const Grid &GridOf(int n)
{
    // Grids are kept by size, so a second benchmark of the same size gets the same object, and
    // references into a std::map survive later insertions.
    static std::map<int, Grid> grids;
    auto found = grids.find(n);
    if (found != grids.end())
        return found->second;
    Grid g;
    const int columns = 250, rows = n / (2 * columns);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            g.vertices.push_back({double(x), double(y), 0});
    auto at = [&](int x, int y) { return y * (columns + 1) + x; };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // In the first cell a = 0, b = 1, c = 251 and d = 252. The two triangles are pushed
            // one after the other, so cell s owns triangles 2s and 2s + 1; the split loops rely on
            // that.
            const int a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
            g.triangles.push_back({a, b, d});
            g.triangles.push_back({a, d, c});
        }
    return grids.emplace(n, std::move(g)).first->second;
}

bool StartKit()
{
    // Set up on the first call only. The outcome is remembered, so a failure is reported by every
    // size and not retried.
    static bool started = [] {
        LiSystemInitialise();
        for (LtEntryFunc e : {LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry, LiEntryRadiosity})
            LiInstallModule(e);
        return LiSystemStart() == 0;
    }();
    return started;
}

void BM_KitElements(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const Grid &g = GridOf(static_cast<int>(state.range(0)));
    // The contents name the ordinary mesh properties together with the radiosity module's own,
    // such as element edges, patch and inverse face count. The set is matched once and reused for
    // every iteration's mesh.
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS,   LI_PROP_PRIM_VERTS,  LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,    LI_PROP_POLY_PLANE,  LI_PROP_POLY_AREA,
                                   LI_PROP_POLY_CENTRE,  LI_PROP_POLY_FLAGS,  kRlPropElementEdges,
                                   kRlPropMaxEdgeLength, kRlPropPatch,        LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT,    LI_PROP_VERT_COLOUR, kRlPropInverseFaceCount};
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
    for (auto _ : state) {
        LtPrimitive mesh = LiPrimitiveCreate(contents, LtNat32{LI_PRIM_TYPE_MESH} | kRlRadiosityMeshCopy);
        // The entity is made around the mesh and linked while the mesh is still empty; the
        // elements are added to it one at a time below.
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
        RlRadiosityEntityLink(e);
        std::vector<void *> v;
        v.reserve(g.vertices.size());
        for (const auto &p : g.vertices) {
            void *vertex = LiVertexCreate(mesh);
            // p is a reference to a std::array of three doubles, so sizeof p is the 24 bytes of
            // the coordinates and not the size of a pointer.
            std::memcpy(RlModelDoubles(mesh, vertex, LI_PROP_VERT_WORLD), p.data(), sizeof p);
            RlVertexRingInsert(mesh, vertex);
            v.push_back(vertex);
        }
        std::vector<void *> elements;
        elements.reserve(g.triangles.size());
        // Holds the polygon inserted last, and is null for the first one. Passing it on each time
        // tells the ring insert where the previous polygon is.
        void *last = nullptr;
        for (const auto &t : g.triangles) {
            void *polygon = LiPolygonCreate(mesh);
            RlGenericReference *ring = nullptr;
            for (int i : t)
                ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v[i]));
            // The corners have to be linked before the element is added, since
            // RlRadiosityElementAdd is handed only the polygon and no vertices.
            RlModelSetLink(mesh, polygon, LI_PROP_POLY_VREFS, ring);
            RlPolygonRingInsert(mesh, polygon, last);
            last = polygon;
            RlRadiosityElementAdd(e, polygon, true);
            RlRadiosityPatchOfElement(e, polygon);
            elements.push_back(polygon);
        }
        // The first triangle of a cell is (a, b, d): its longest edge runs
        // from d to a.
        for (int s = 0; s < kSplits; ++s) {
            void *q = elements[2 * s];
            const auto &t = g.triangles[2 * s];
            // For the first cell the corners are t[2] = 252 at (1, 1) and t[0] = 0 at (0, 0), so
            // the midpoint lies at (0.5, 0.5). The cell's other triangle, which shares this edge,
            // is passed as the neighbour.
            void *m = RlRadiosityMidpointVertex(e, q, v[t[2]], v[t[0]], elements[2 * s + 1]);
            // t[1] is the corner opposite the longest edge, so the cut runs from the midpoint to b
            // and halves the triangle.
            RlRadiosityElementSplit(e, q, m, v[t[1]], true);
        }
        // The entity is last read here, before the command and the destruction of its mesh. Both
        // of those count towards the time, as the CGAL mesh's destructor does.
        benchmark::DoNotOptimize(e->edges.count);
        LiExecute(0x60006);
        LiPrimitiveDestroy(mesh);
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(g.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CgalSurfaceMeshFaces(benchmark::State &state)
{
    using Kernel = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    const Grid &g = GridOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Mesh mesh;
        std::vector<Mesh::Vertex_index> v;
        v.reserve(g.vertices.size());
        for (const auto &p : g.vertices)
            v.push_back(mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
        for (const auto &t : g.triangles)
            mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
        for (int s = 0; s < kSplits; ++s) {
            const auto &t = g.triangles[2 * s];
            // The direction matters: d to a is the half-edge on the side of triangle (a, b, d),
            // while a to d belongs to its neighbour.
            const Mesh::Halfedge_index h = mesh.halfedge(v[t[2]], v[t[0]]);
            const Mesh::Halfedge_index made = CGAL::Euler::split_edge(h, mesh);
            mesh.point(mesh.target(made)) = CGAL::midpoint(mesh.point(v[t[2]]), mesh.point(v[t[0]]));
            // split_face joins the targets of its two half-edges. made ends at the midpoint m, the
            // next one at a and the one after at b, so the new edge is m-b and the triangle
            // becomes (a, b, m) and (b, d, m). The neighbour is not cut and stays a face with four
            // corners.
            CGAL::Euler::split_face(made, mesh.next(mesh.next(made)), mesh);
        }
        benchmark::DoNotOptimize(mesh.number_of_faces());
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(g.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_KitElements)->Arg(25000)->Arg(50000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalSurfaceMeshFaces)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
