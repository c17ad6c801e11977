// Mesh improvement on a real mesh copy at three doubling sizes (25,000,
// 50,000 and 100,000 triangles): a grid of cells split along one diagonal,
// vertex greys a tent of x + y repeating every four, so that every fourth
// cell along a row has a brightness ridge along its other diagonal and is
// swapped (numpy: the edge tests swap such a cell). One
// iteration is one improvement pass (its sweeps until none swaps); the
// mesh is built outside the timing. Beside it CGAL's Surface_mesh flips
// the diagonals the kit's pass swapped (Euler::flip_edge) in the same run,
// without the tests that chose them. Sweeps and swaps
// per second are printed as counters; the ratio of times per iteration
// after the runs.
#include "BenchRatio.h"
#include "ge_model.h"
#include "rp_entity.h"
#include "rp_state.h"

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/Euler_operations.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {25000, 50000, 100000})
        pairs.push_back({"BM_KitImprove/" + std::to_string(n) + "/real_time",
                         "BM_CgalFlipEdges/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

constexpr int kColumns = 250;

// Cells (x, y), two triangles each: (a, b, d) and (a, d, c) over the
// diagonal a-d; the inner cells with x + y a multiple of four are those
// the pass swaps.
struct Grid
{
    std::vector<std::array<double, 3>> vertices;
    std::vector<double> greys;
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::array<int, 2>> swapped;
};

const Grid &GridOf(int n)
{
    static std::map<int, Grid> grids;
    auto found = grids.find(n);
    if (found != grids.end())
        return found->second;
    Grid g;
    const int rows = n / (2 * kColumns);
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            g.vertices.push_back({double(x), double(y), 0});
            // 1 on x + y = 1 (mod 4), 0.5 beside it, 0 opposite.
            const int s = (x + y) % 4, d = std::min(std::abs(s - 1), 4 - std::abs(s - 1));
            g.greys.push_back(std::max(0.0, 1 - 0.5 * d));
        }
    auto at = [&](int x, int y) { return y * (kColumns + 1) + x; };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const int a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
            g.triangles.push_back({a, b, d});
            g.triangles.push_back({a, d, c});
            if ((x + y) % 4 == 0 && x > 0 && y > 0 && x + 1 < kColumns && y + 1 < rows)
                g.swapped.push_back({a, d});
        }
    return grids.emplace(n, std::move(g)).first->second;
}

// The diagonals the kit's pass swapped, by size, for the peer to flip.
std::map<int, std::vector<std::array<int, 2>>> &KitSwapped()
{
    static std::map<int, std::vector<std::array<int, 2>>> swapped;
    return swapped;
}

bool StartKit()
{
    static bool started = [] {
        LiSystemInitialise();
        for (LtEntryFunc e : {LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry, LiEntryRadiosity})
            LiInstallModule(e);
        return LiSystemStart() == 0;
    }();
    return started;
}

LtPrimitive Build(const Grid &g, std::vector<void *> *elements)
{
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS,   LI_PROP_PRIM_VERTS,  LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,    LI_PROP_POLY_PLANE,  LI_PROP_POLY_AREA,
                                   LI_PROP_POLY_CENTRE,  LI_PROP_POLY_FLAGS,  kRlPropElementEdges,
                                   kRlPropMaxEdgeLength, kRlPropPatch,        LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT,    LI_PROP_VERT_COLOUR, kRlPropInverseFaceCount};
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
    LtPrimitive mesh = LiPrimitiveCreate(contents, LtNat32{LI_PRIM_TYPE_MESH} | kRlRadiosityMeshCopy);
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    RlRadiosityEntityLink(e);
    std::vector<void *> v;
    v.reserve(g.vertices.size());
    for (size_t i = 0; i < g.vertices.size(); ++i) {
        void *vertex = LiVertexCreate(mesh);
        std::memcpy(RlModelDoubles(mesh, vertex, LI_PROP_VERT_WORLD), g.vertices[i].data(),
                    sizeof g.vertices[i]);
        double *colour = RlModelDoubles(mesh, vertex, LI_PROP_VERT_COLOUR);
        colour[0] = colour[1] = colour[2] = g.greys[i];
        RlVertexRingInsert(mesh, vertex);
        v.push_back(vertex);
    }
    void *last = nullptr;
    for (const auto &t : g.triangles) {
        void *polygon = LiPolygonCreate(mesh);
        RlGenericReference *ring = nullptr;
        for (int i : t)
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v[i]));
        RlModelSetLink(mesh, polygon, LI_PROP_POLY_VREFS, ring);
        RlPolygonRingInsert(mesh, polygon, last);
        last = polygon;
        RlRadiosityElementAdd(e, polygon, true);
        RlRadiosityPatchOfElement(e, polygon);
        elements->push_back(polygon);
    }
    return mesh;
}

void BM_KitImprove(benchmark::State &state)
{
    if (!StartKit()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const Grid &g = GridOf(static_cast<int>(state.range(0)));
    double swaps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<void *> elements;
        LtPrimitive mesh = Build(g, &elements);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        LiRadiosityRefinementSetCriterion(RlRadiosityStateGet()->global, LI_RP_CRIT_ACCEPT_IMPROVE, &on);
        state.ResumeTiming();
        if (LiExecute(0x60008) != 0)
            state.SkipWithError("the pass failed");
        state.PauseTiming();
        // A swapped cell's first triangle no longer starts at its a.
        std::vector<std::array<int, 2>> moved;
        for (size_t i = 0; i < elements.size(); i += 2)
            if (RlRadiosityElementCorners(mesh, elements[i]).front() !=
                RlRadiosityElementCorners(mesh, elements[i + 1]).front())
                moved.push_back({g.triangles[i][0], g.triangles[i][2]});
        swaps = double(moved.size());
        KitSwapped()[static_cast<int>(state.range(0))] = std::move(moved);
        LiExecute(0x60006);
        LiPrimitiveDestroy(mesh);
        state.ResumeTiming();
    }
    state.counters["swaps"] = swaps;
    state.counters["swaps/s"] = benchmark::Counter(swaps, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CgalFlipEdges(benchmark::State &state)
{
    using Kernel = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    const Grid &g = GridOf(static_cast<int>(state.range(0)));
    auto kit = KitSwapped().find(static_cast<int>(state.range(0)));
    const std::vector<std::array<int, 2>> &flips = kit != KitSwapped().end() ? kit->second : g.swapped;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh mesh;
        std::vector<Mesh::Vertex_index> v;
        v.reserve(g.vertices.size());
        for (const auto &p : g.vertices)
            v.push_back(mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
        for (const auto &t : g.triangles)
            mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
        state.ResumeTiming();
        for (const auto &s : flips)
            CGAL::Euler::flip_edge(mesh.halfedge(v[s[0]], v[s[1]]), mesh);
        benchmark::DoNotOptimize(mesh.number_of_faces());
    }
    state.counters["swaps/s"] =
        benchmark::Counter(double(flips.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_KitImprove)->Arg(25000)->Arg(50000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalFlipEdges)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
