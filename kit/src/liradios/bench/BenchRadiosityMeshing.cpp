// The initial meshing of a unit floor refined to a largest edge that gives
// about 25,000, 50,000 and 100,000 elements: the radiosity module's pass
// over a real mesh copy, its call-backs making every patch, beside CGAL's
// refine_Delaunay_mesh_2 meshing the same square to the same largest edge
// in the same run. Elements per second are printed as counters; the ratio
// of times per iteration after the runs.
#include "BenchRatio.h"
#include "ge_model.h"
#include "ligeops.h"
#include "rp_mesh.h"
#include "rp_state.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <cstring>
#include <iterator>

// Both sides start from the bare unit square and refine it until no edge is longer than EdgeFor
// allows, so the work is set by a length and the element count is a result. The kit's limit goes
// into the global refinement settings, which the meshing pass is left to find for itself, and the
// pass works on a linked entity and not on a mesh passed to it. Setting up the square and tearing
// the mesh down are inside the timing. Since the two meshers reach different counts, each reports
// its own, and elements per second is the figure to compare.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : {25000, 50000, 100000})
        pairs.push_back({"BM_KitInitialMeshing/" + std::to_string(n) + "/real_time",
                         "BM_CgalDelaunayMesh/" + std::to_string(n) + "/real_time"});
    return pairs;
}

namespace
{

// Longest-edge refinement of a square leaves right triangles whose
// hypotenuse is at most h, about h * h / 4 in area each.
double EdgeFor(int elements)
{
    // Solves h * h / 4 = 1 / elements for a floor of area 1. For 25,000 elements h is about
    // 0.01265, and h * h / 4 is then 0.00004, which is 1 / 25,000. Bisection shortens edges in
    // fixed steps, so the real count only comes near this.
    return 2.0 / std::sqrt(double(elements));
}

bool StartKit()
{
    // Runs once, and the result serves all three sizes. The installed modules must be in place
    // before LiSystemStart is called.
    static bool started = [] {
        for (LtEntryFunc e :
             {LiEntryVirtualMachine, LiEntryGeometry, LiEntryGeometryOperators, LiEntryRadiosity})
            LiInstallModule(e);
        return LiSystemStart() == 0;
    }();
    return started;
}

void BM_KitInitialMeshing(benchmark::State &state)
{
    // The loop reads the global refinement through the state pointer without another check, so a
    // null state has to be turned away here.
    if (!StartKit() || !RlRadiosityStateGet()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    // Polygon flags, plane, area and centre are listed beside the radiosity properties, so that
    // one contents layout holds the corners given here and what the pass adds.
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS,   LI_PROP_PRIM_VERTS,  LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,    LI_PROP_POLY_PLANE,  LI_PROP_POLY_AREA,
                                   LI_PROP_POLY_CENTRE,  LI_PROP_POLY_FLAGS,  kRlPropElementEdges,
                                   kRlPropMaxEdgeLength, kRlPropPatch,        LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT,    LI_PROP_VERT_COLOUR, kRlPropInverseFaceCount};
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
    const double h = EdgeFor(static_cast<int>(state.range(0)));
    double elements = 0;
    for (auto _ : state) {
        RlRadiosityRefinement *g = RlRadiosityStateGet()->global;
        // The mesh setting is a four-bit field inside a shared word. The mask clears those four
        // bits, the OR sets the field to 1, and the other bits keep their values.
        g->bits = (g->bits & ~(0xFu << kRlRefMeshBitsShift)) | (1u << kRlRefMeshBitsShift);
        g->maxEdgeLength = h;
        LtPrimitive mesh = LiPrimitiveCreate(contents, LtNat32{LI_PRIM_TYPE_MESH} | kRlRadiosityMeshCopy);
        // A single quadrilateral, its corners running counter-clockwise as seen from positive z.
        // Every further vertex and element comes from the meshing pass.
        const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        RlGenericReference *ring = nullptr;
        for (const auto &c : corners) {
            void *v = LiVertexCreate(mesh);
            std::memcpy(RlModelDoubles(mesh, v, LI_PROP_VERT_WORLD), c, sizeof c);
            RlVertexRingInsert(mesh, v);
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v));
        }
        void *polygon = LiPolygonCreate(mesh);
        RlModelSetLink(mesh, polygon, LI_PROP_POLY_VREFS, ring);
        RlPolygonRingInsert(mesh, polygon, nullptr);
        // The entity is created and linked before the pass runs, because the pass is called with
        // null and so has to reach the mesh through what is linked.
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
        RlRadiosityEntityLink(e);
        if (RlRadiosityInitialMeshing(nullptr) != 0) {
            state.SkipWithError("meshing failed");
            break;
        }
        // Read before the teardown below, after which e is no longer used. The value of the last
        // iteration is the one reported.
        elements = e->elementCount;
        LiExecute(0x60006);
        LiPrimitiveDestroy(mesh);
    }
    state.counters["elements"] = elements;
    // elements belongs to a single iteration, and this flag multiplies it by the number of
    // iterations before the division by time.
    state.counters["elements/s"] =
        benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CgalDelaunayMesh(benchmark::State &state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Vb = CGAL::Triangulation_vertex_base_2<K>;
    using Fb = CGAL::Delaunay_mesh_face_base_2<K>;
    using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
    using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds>;
    using Criteria = CGAL::Delaunay_mesh_size_criteria_2<CDT>;
    const double h = EdgeFor(static_cast<int>(state.range(0)));
    double elements = 0;
    for (auto _ : state) {
        CDT cdt;
        const CDT::Vertex_handle a = cdt.insert(CDT::Point(0, 0)), b = cdt.insert(CDT::Point(1, 0)),
                                 c = cdt.insert(CDT::Point(1, 1)), d = cdt.insert(CDT::Point(0, 1));
        // The four constraints close the square's outline. Without them the mesher would have no
        // bounded region to refine, because it leaves alone whatever is connected to the outside.
        cdt.insert_constraint(a, b);
        cdt.insert_constraint(b, c);
        cdt.insert_constraint(c, d);
        cdt.insert_constraint(d, a);
        // The first number bounds the shape, as the squared sine of the smallest angle: 0.125
        // means about 20.7 degrees. The second is the longest edge allowed, the same h that the
        // kit is given.
        CGAL::refine_Delaunay_mesh_2(cdt, Criteria(0.125, h));
        // number_of_faces leaves out the infinite faces. The square is convex, so the
        // triangulation's finite faces are exactly the mesh's triangles.
        elements = double(cdt.number_of_faces());
        benchmark::DoNotOptimize(elements);
    }
    state.counters["elements"] = elements;
    state.counters["elements/s"] =
        benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// The arguments are target counts that EdgeFor turns into lengths, and they must stay the same as
// the sizes in BenchPairs for the ratios to find their runs.
BENCHMARK(BM_KitInitialMeshing)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalDelaunayMesh)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
