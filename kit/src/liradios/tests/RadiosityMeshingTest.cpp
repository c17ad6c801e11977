// The initial meshing pass over small mesh copies: patches and elements
// made through the meshing call-backs, their areas and counts, and the
// vertex helpers (inverse face counts, vertices made by splitting).
#include "RadiosityFixture.h"
#include "RadiosityMesh.h"
#include "ligeops.h"
#include "rp_mesh.h"
#include "rp_source.h"
#include "liview.h"
#include "rp_state.h"

#include <cmath>
#include <random>
#include <set>

namespace
{

class RadiosityMeshing : public RadiosityModule
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry,
                                              LiEntryGeometryOperators, LiEntryRadiosity}));
    }

    // A w x h rectangle in the z = 0 plane as one quadrilateral polygon of a
    // mesh copy, entity made and linked.
    RlRadiosityEntity *Rectangle(double w, double h)
    {
        LtPrimitive p = RadiosityMeshCopy();
        std::vector<void *> v = RadiosityVertices(p, {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
        void *polygon = LiPolygonCreate(p);
        EXPECT_NE(polygon, nullptr);
        RlGenericReference *ring = nullptr;
        for (void *x : v)
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(x));
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, p);
        EXPECT_NE(e, nullptr);
        RlRadiosityEntityLink(e);
        return e;
    }

    static std::vector<void *> Polygons(LtPrimitive p)
    {
        std::vector<void *> out;
        for (void *q = RlModelFirst(p, LI_PROP_PRIM_POLYS), *entry = q; q;) {
            out.push_back(q);
            q = RlModelNext(p, q, LI_PROP_POLY_NEXT);
            if (q == entry)
                break;
        }
        return out;
    }

    // Every element a triangle with a patch, areas summing to the total,
    // and the patches' areas summing to the same.
    static void ExpectMeshSound(RlRadiosityEntity *e, double area)
    {
        double sum = 0;
        std::set<RlRadiosityPatch *> patches;
        for (void *q : Polygons(e->mesh)) {
            EXPECT_EQ(RlRadiosityElementCorners(e->mesh, q).size(), 3u);
            RlRadiosityPatch *patch = RlRadiosityElementPatch(e->mesh, q);
            EXPECT_NE(patch, nullptr);
            patches.insert(patch);
            sum += RlRadiosityElementArea(e->mesh, q);
        }
        EXPECT_NEAR(sum, area, 1e-9);
        double patchArea = 0;
        size_t n = 0;
        for (RlRadiosityPatch *p = e->patches; p; p = p->next, ++n)
            patchArea += p->area;
        EXPECT_EQ(n, patches.size());
        EXPECT_NEAR(patchArea, area, 1e-9);
    }

    static void SetMeshBits(LtNat32 bits)
    {
        RlRadiosityRefinement *g = State().global;
        g->bits = (g->bits & ~(0xFu << kRlRefMeshBitsShift)) | (bits << kRlRefMeshBitsShift);
    }
};

// With no mesh bit the outline is still triangulated and each triangle
// becomes a patch: a quadrilateral gives two.
TEST_F(RadiosityMeshing, NoMeshBitStillMakesPatches)
{
    SetMeshBits(0);
    RlRadiosityEntity *e = Rectangle(2, 1);
    ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
    EXPECT_EQ(Polygons(e->mesh).size(), 2u);
    EXPECT_EQ(e->elementCount, 2u);
    EXPECT_EQ(State().patches, 2u);
    EXPECT_EQ(State().meshingStage, 6u);
    EXPECT_EQ(State().solutionState, 2u);
    EXPECT_DOUBLE_EQ(State().initialMeshing, 100.0);
    EXPECT_TRUE(e->flags & kRlEntityKeep);
    EXPECT_TRUE(e->flags & kRlEntityVisibleVertex);
    ExpectMeshSound(e, 2.0);
}

// Mesh bit 0 refines patches to the longest edge allowed: every patch edge
// ends no longer than max_edge_len, the patches still tile the rectangle,
// and each split made one more patch through the call-backs.
TEST_F(RadiosityMeshing, EdgeLengthRefinementSplitsPatches)
{
    SetMeshBits(1);
    struct Case
    {
        double w, h, length;
    };
    const Case cases[] = {{2, 1, 0.6}, {1, 1, 0.3}, {3, 0.5, 1.1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        EndKit();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        SetMeshBits(1);
        State().global->maxEdgeLength = c.length;
        RlRadiosityEntity *e = Rectangle(c.w, c.h);
        ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
        const std::vector<void *> polygons = Polygons(e->mesh);
        EXPECT_GT(polygons.size(), 2u);
        EXPECT_EQ(e->elementCount, polygons.size());
        EXPECT_EQ(State().patches, polygons.size());
        EXPECT_EQ(State().elements, polygons.size());
        ExpectMeshSound(e, c.w * c.h);
        for (void *q : polygons) {
            const std::vector<void *> corners = RlRadiosityElementCorners(e->mesh, q);
            for (size_t i = 0; i < corners.size(); ++i) {
                const double *a = RlModelDoubles(e->mesh, corners[i], LI_PROP_VERT_WORLD);
                const double *b =
                    RlModelDoubles(e->mesh, corners[(i + 1) % corners.size()], LI_PROP_VERT_WORLD);
                EXPECT_LE(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), c.length + 1e-9);
            }
        }
    }
}

// A max_edge_len the triangulation refuses is answered by the pass.
TEST_F(RadiosityMeshing, RefusedCriterionIsAnswered)
{
    SetMeshBits(1);
    State().global->maxEdgeLength = 1e-9;
    Rectangle(1, 1);
    EXPECT_EQ(RlRadiosityInitialMeshing(nullptr), 0x40000012u);
    EXPECT_EQ(State().patches, 0u);
}

// Inverse face counts: 1/n for a vertex of n triangles, 0 and message 885
// for a vertex no polygon uses.
TEST_F(RadiosityMeshing, InverseFaceCounts)
{
    LtPrimitive p = RadiosityMeshCopy();
    std::vector<void *> v = RadiosityVertices(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}});
    RadiosityTriangle(p, v[0], v[1], v[2]);
    RadiosityTriangle(p, v[0], v[2], v[3]);
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, p);
    ASSERT_NE(e, nullptr);
    Recorded().clear();
    ASSERT_EQ(RlRadiosityInverseFaceCounts(e), 0u);
    const double want[] = {0.5, 1.0, 0.5, 1.0, 0.0};
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_DOUBLE_EQ(*RlModelDoubles(p, v[i], kRlPropInverseFaceCount), want[i]) << i;
    EXPECT_EQ(RecordedWith(885).size(), 1u);
    RlRadiosityEntityLink(e);
}

// A vertex made by splitting sits at its position, black, visible with the
// switch off, counted in Vert and linked into the mesh copy's ring.
TEST_F(RadiosityMeshing, VertexCreate)
{
    LtPrimitive p = RadiosityMeshCopy();
    RadiosityVertices(p, {{0, 0, 0}});
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, p);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const LtNat32 verts = State().verts;
    const double at[3] = {0.25, 0.5, 2.0};
    void *v = RlRadiosityVertexCreate(e, at, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(State().verts, verts + 1);
    const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
    EXPECT_EQ(w[0], 0.25);
    EXPECT_EQ(w[1], 0.5);
    EXPECT_EQ(w[2], 2.0);
    const double *c = RlModelDoubles(p, v, LI_PROP_VERT_COLOUR);
    EXPECT_EQ(c[0] + c[1] + c[2], 0.0);
    EXPECT_EQ(RlModelRingCount(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT), 2u);
    EXPECT_EQ(RlRadiosityVertexCreate(nullptr, at, nullptr), nullptr);
    EXPECT_EQ(RlRadiosityVertexCreate(e, nullptr, nullptr), nullptr);
}

// An interrupt stops the pass after the entity being meshed (64, that
// entity kept as the resume point) and the next pass goes on after it; an
// interrupt after the last entity leaves nothing: the next pass completes
// the meshing at once.
TEST_F(RadiosityMeshing, InterruptResumesAtNextEntity)
{
    SetMeshBits(0);
    RlRadiosityEntity *a = Rectangle(1, 1);
    RlRadiosityEntity *b = Rectangle(1, 2);
    // A budget of 0 checks after every entity that made elements.
    State().updateBudget = 0;
    static int calls = 0;
    calls = 0;
    State().interrupt = reinterpret_cast<LtFunc>(+[]() -> LtStatus { return ++calls <= 2 ? 1 : 0; });
    EXPECT_EQ(RlRadiosityInitialMeshing(nullptr), 64u);
    EXPECT_EQ(RlRadiosityMeshingResumeEntity(), a);
    EXPECT_EQ(a->elementCount, 2u);
    EXPECT_EQ(b->elementCount, 0u);
    EXPECT_EQ(State().meshingStage, 1u);
    EXPECT_EQ(RlRadiosityInitialMeshing(nullptr), 64u);
    EXPECT_EQ(RlRadiosityMeshingResumeEntity(), b);
    EXPECT_EQ(b->elementCount, 2u);
    EXPECT_EQ(a->elementCount, 2u);
    EXPECT_NE(State().solutionState, 2u);
    EXPECT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(RlRadiosityMeshingResumeEntity(), nullptr);
    EXPECT_EQ(State().meshingStage, 6u);
    EXPECT_EQ(State().solutionState, 2u);
    EXPECT_EQ(State().patches, 4u);
}

// A reset that destroys the entities forgets an interrupted pass's resume
// entity: the next pass meshes the new scene from its start.
TEST_F(RadiosityMeshing, ResetForgetsTheResumeEntity)
{
    SetMeshBits(0);
    Rectangle(1, 1);
    Rectangle(2, 1);
    State().updateBudget = 0;
    State().interrupt = reinterpret_cast<LtFunc>(+[]() -> LtStatus { return 1; });
    ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 64u);
    ASSERT_NE(RlRadiosityMeshingResumeEntity(), nullptr);
    ASSERT_EQ(LiExecute(0x60006), 0u);
    EXPECT_EQ(RlRadiosityMeshingResumeEntity(), nullptr);
    EXPECT_EQ(State().meshingStage, 0u);
    EXPECT_EQ(State().updateBudget, 1000u);
    State().interrupt = nullptr;
    SetMeshBits(0);
    RlRadiosityEntity *fresh = Rectangle(3, 1);
    ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
    EXPECT_EQ(fresh->elementCount, 2u);
    ExpectMeshSound(fresh, 3.0);
}

// Mesh bit 2 refines elements within their patches once the entity has a
// visible vertex: elements end no longer than max_elt_edge_len, the two
// patches of the outline stay the only patches and keep their areas.
TEST_F(RadiosityMeshing, ElementRefinementStaysWithinPatches)
{
    SetMeshBits(4);
    State().global->maxElementEdgeLength = 0.3;
    RlRadiosityEntity *e = Rectangle(1, 1);
    ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
    const std::vector<void *> polygons = Polygons(e->mesh);
    EXPECT_GT(polygons.size(), 8u);
    EXPECT_EQ(e->elementCount, polygons.size());
    EXPECT_EQ(State().patches, 2u);
    ExpectMeshSound(e, 1.0);
    for (void *q : polygons) {
        const std::vector<void *> corners = RlRadiosityElementCorners(e->mesh, q);
        for (size_t i = 0; i < corners.size(); ++i) {
            const double *a = RlModelDoubles(e->mesh, corners[i], LI_PROP_VERT_WORLD);
            const double *b = RlModelDoubles(e->mesh, corners[(i + 1) % corners.size()], LI_PROP_VERT_WORLD);
            EXPECT_LE(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 0.3 + 1e-9);
        }
    }
    // Each patch's elements lie in it: their areas add up to the patch's.
    double sums[2] = {0, 0};
    RlRadiosityPatch *first = e->patches;
    for (void *q : polygons)
        sums[RlRadiosityElementPatch(e->mesh, q) == first ? 0 : 1] += RlRadiosityElementArea(e->mesh, q);
    EXPECT_NEAR(sums[0], first->area, 1e-9);
    EXPECT_NEAR(sums[1], first->next->area, 1e-9);
}

// An entity whose outline cannot be triangulated is reported (1318) and
// taken out at the end of the pass; when that is every entity the pass
// fails with 1319.
TEST_F(RadiosityMeshing, UnmeshableEntities)
{
    SetMeshBits(0);
    auto degenerate = [] {
        LtPrimitive p = RadiosityMeshCopy();
        std::vector<void *> v = RadiosityVertices(p, {{0, 0, 0}, {1, 0, 0}});
        void *polygon = LiPolygonCreate(p);
        RlGenericReference *ring = nullptr;
        for (void *x : v)
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(x));
        EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        EXPECT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, p);
        RlRadiosityEntityLink(e);
        return e;
    };
    {
        RlRadiosityEntity *good = Rectangle(1, 1);
        degenerate();
        Recorded().clear();
        ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
        EXPECT_EQ(RecordedWith(1318).size(), 1u);
        EXPECT_EQ(RlRadiosityEntitiesFirst(), good);
        EXPECT_EQ(good->next, nullptr);
        EXPECT_EQ(State().entities, 1u);
    }
    EndKit();
    ASSERT_NO_FATAL_FAILURE(SetUp());
    SetMeshBits(0);
    degenerate();
    Recorded().clear();
    EXPECT_EQ(RlRadiosityInitialMeshing(nullptr), 0x40000012u);
    EXPECT_EQ(RecordedWith(1318).size(), 1u);
    EXPECT_EQ(RecordedWith(1319).size(), 1u);
}

// Random outlines, some degenerate (repeated, collinear or not-a-number
// corners, zero or huge extents), under random mesh bits and criteria that
// scale with the outline: the pass answers a status for each, never
// crashes, and what it meshes is sound.
TEST_F(RadiosityMeshing, RandomOutlinesMeshSoundlyOrFail)
{
    std::mt19937 random(149);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        EndKit();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        const int kind = round % 6;
        const double scale = kind == 4 ? 1e200 : kind == 5 ? 1e-200 : 1.0 + 9.0 * unit(random);
        const size_t n = 3 + random() % 4;
        std::vector<RadiosityPoint> points;
        // A convex outline in the z = 0 plane, counter-clockwise.
        for (size_t i = 0; i < n; ++i) {
            const double a = 2 * M_PI * (double(i) + 0.5 * unit(random)) / double(n);
            points.push_back({scale * std::cos(a), scale * std::sin(a), 0});
        }
        if (kind == 1)
            points[1] = points[0];
        if (kind == 2)
            for (RadiosityPoint &q : points)
                q[1] = 0;
        if (kind == 3)
            points[random() % n][random() % 3] = std::nan("");
        LtPrimitive p = RadiosityMeshCopy();
        std::vector<void *> v = RadiosityVertices(p, points);
        void *polygon = LiPolygonCreate(p);
        RlGenericReference *ring = nullptr;
        for (void *x : v)
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(x));
        ASSERT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
        ASSERT_EQ(RlPolygonRingInsert(p, polygon, nullptr), 0u);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, p);
        ASSERT_NE(e, nullptr);
        RlRadiosityEntityLink(e);
        RlRadiosityRefinement *g = State().global;
        SetMeshBits(LtNat32(random() % 16));
        g->maxEdgeLength = round % 11 == 0 ? 1e-9 : scale * (0.2 + unit(random));
        g->maxElementEdgeLength = scale * (0.2 + unit(random));
        g->patches = LtNat32(random() % 40);
        g->initialElements = LtNat32(random() % 80);
        const LtStatus status = RlRadiosityInitialMeshing(nullptr);
        if (status != 0) {
            EXPECT_TRUE(status == 0x40000012u || status == 0x40000006u) << std::hex << status;
            continue;
        }
        RlRadiosityEntity *meshed = RlRadiosityEntitiesFirst();
        ASSERT_EQ(meshed, e);
        EXPECT_EQ(State().meshingStage, 6u);
        EXPECT_LT(e->elementCount, 20000u);
        if (kind == 0) {
            double area = 0;
            for (size_t i = 0; i < n; ++i)
                area += (points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1]) / 2;
            ExpectMeshSound(e, area);
        }
    }
}

// A restart puts the vertex colours back to each entity's emission: the
// colour its light source shoots, black for a receiver.
TEST_F(RadiosityMeshing, RestartResetsVertexColours)
{
    SetMeshBits(0);
    RlRadiosityEntity *lamp = Rectangle(1, 1);
    RlRadiosityEntity *floor = Rectangle(2, 2);
    ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
    RlRadiositySourceData data{};
    RlRadiositySource source{};
    source.kind = kRlSourceArea;
    source.data = &data;
    const double shoot[3] = {2, 3, 4};
    std::memcpy(data.unshot, shoot, sizeof shoot);
    lamp->emitterSource = &source;
    for (RlRadiosityEntity *e : {lamp, floor})
        for (void *v = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
            double *c = RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR);
            c[0] = c[1] = c[2] = 0.75;
            v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
            if (v == entry)
                break;
        }
    ASSERT_EQ(LiExecute(0x60004), 0u);
    for (RlRadiosityEntity *e : {lamp, floor}) {
        size_t n = 0;
        for (void *v = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS), *entry = v; v;) {
            ++n;
            const double *c = RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(c[k], e == lamp ? shoot[k] : 0.0) << k;
            v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
            if (v == entry)
                break;
        }
        EXPECT_EQ(n, 4u);
    }
    lamp->emitterSource = nullptr;
}

// With the view-dependent switch on, only vertices inside the view count:
// an entity behind the eye has none visible and gets its patches but no
// element refinement; the same entity in front of the eye is refined.
TEST_F(RadiosityMeshing, ViewDependentRefinesOnlyWhatTheViewSees)
{
    EndKit();
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry,
                                          LiEntryGeometryOperators, LiEntryView, LiEntryRadiosity}));
    const double from[3] = {0, 0, -1}, to[3] = {0, 0, 0}, up[3] = {0, -1, 0};
    ASSERT_EQ(LiViewSetGeneral(nullptr, from, to, up, 1, 1, nullptr, nullptr), 0u);
    ASSERT_EQ(LiViewSetResolution(nullptr, 64, 64, 1), 0u);
    ASSERT_EQ(LiViewSetClipping(nullptr, 0.5, 4), 0u);
    struct Case
    {
        double z;
        bool refined;
    };
    for (const Case c : {Case{-3.0, false}, Case{0.5, true}}) {
        SCOPED_TRACE(c.z);
        LtPrimitive p = RadiosityMeshCopy();
        std::vector<void *> v = RadiosityVertices(p, {{-0.3, -0.3, c.z}, {0.3, -0.3, c.z}, {0.3, 0.3, c.z}});
        RadiosityTriangle(p, v[0], v[1], v[2]);
        // The triangle is made an outline again so that meshing makes its
        // patch.
        LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) & ~0x80u);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, p);
        ASSERT_NE(e, nullptr);
        RlRadiosityEntityLink(e);
        SetMeshBits(4);
        State().global->maxElementEdgeLength = 0.1;
        State().viewDependent = 1;
        ASSERT_EQ(RlRadiosityInitialMeshing(nullptr), 0u);
        EXPECT_EQ((e->flags & kRlEntityVisibleVertex) != 0, c.refined);
        EXPECT_EQ(e->elementCount > 1, c.refined) << e->elementCount;
        EXPECT_GE(e->elementCount, 1u);
        ASSERT_EQ(LiExecute(0x60006), 0u);
    }
}

} // namespace
