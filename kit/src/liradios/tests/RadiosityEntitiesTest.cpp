// Radiosity entities over real mesh copies: elements added with their
// edges, areas, planes and inverse face counts; a midpoint split keeping
// the area sum (areas from numpy); restart keeping elements and zeroing
// unshot radiosity; resets and removals keeping the counters.
#include "RadiosityFixture.h"
#include "PrimitiveWalk.h"
#include "RadiosityMesh.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// Drives the radiosity entity code on small hand-made triangles, where every expected area, edge
// count and corner order can be worked out by hand. A test takes a mesh copy, creates an entity on
// it and links that entity before adding elements, then compares the edge records, the vertex
// values and the solver's shared State() counters. ExpectSides ties the two views together,
// checking an element's corner ring against the edge records in its slots. The fixture keeps the
// primitives it must destroy in a list, and teardown resets the solver before freeing them, so a
// leaked edge or entity fails the test that left it.
class RadiosityEntities : public RadiosityModule
{
protected:
    void TearDown() override
    {
        // The reset comes first because entities refer to the mesh copies; the two counts below
        // then show that nothing outlived it. The primitives are destroyed afterwards, and the
        // base teardown runs last.
        EXPECT_EQ(LiExecute(0x60006), 0u);
        EXPECT_EQ(RlRadiosityEdgesLive(), 0u);
        EXPECT_EQ(State().entities, 0u);
        for (LtPrimitive p : meshes_)
            LiPrimitiveDestroy(p);
        RadiosityModule::TearDown();
    }

    LtPrimitive MeshCopy()
    {
        LtPrimitive p = RadiosityMeshCopy();
        // Registered at once, so the copy is destroyed even when a later assertion ends the test
        // early.
        meshes_.push_back(p);
        return p;
    }
    // Hands the mesh copy over to an entity, which removal destroys.
    void Owned(LtPrimitive p) { std::erase(meshes_, p); }
    static std::vector<void *> Vertices(LtPrimitive p, const std::vector<RadiosityPoint> &at)
    {
        return RadiosityVertices(p, at);
    }
    static void *Triangle(LtPrimitive p, void *a, void *b, void *c) { return RadiosityTriangle(p, a, b, c); }
    static void Add(RlRadiosityEntity *e, void *element)
    {
        // A failed ASSERT only returns from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_NE(RadiosityAddElement(e, element), nullptr);
    }

    static double InverseFaceCount(LtPrimitive p, void *v)
    {
        return *RlModelDoubles(p, v, kRlPropInverseFaceCount);
    }

    // Each element's three edges hold it on the side its ring runs.
    static void ExpectSides(LtPrimitive p, void *element)
    {
        // The corners come back in ring order, and slot i must hold the edge from corner i to the
        // next one, with slot 2 wrapping from corner 2 to corner 0.
        const std::vector<void *> c = RlRadiosityElementCorners(p, element);
        ASSERT_EQ(c.size(), 3u);
        for (LtNat32 i = 0; i < 3; ++i) {
            RlRadiosityEdge *e = RlRadiosityElementEdge(p, element, i);
            ASSERT_NE(e, nullptr) << i;
            // An edge record has a direction of its own, vertex1 to vertex2. In a ring (A, B, C),
            // slot 1 runs B to C: if vertex1 is B the element sits in polygon[0], and if vertex1
            // is C it sits in polygon[1]. Two neighbours with the same winding run their common
            // edge in opposite directions, so they never compete for a side.
            const bool forward = e->vertex1 == c[i] && e->vertex2 == c[(i + 1) % 3];
            const bool backward = e->vertex2 == c[i] && e->vertex1 == c[(i + 1) % 3];
            ASSERT_TRUE(forward || backward) << "slot " << i << " is not the ring's edge";
            EXPECT_EQ(e->polygon[forward ? 0 : 1], element) << "slot " << i;
        }
    }

    // Primitives that TearDown destroys. One that passes to an entity and is removed with it has
    // to leave this list first, or it would be destroyed twice.
    std::vector<LtPrimitive> meshes_;
};

TEST_F(RadiosityEntities, AnElementIsMeasuredAndItsNeighbourSharesTheEdge)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    EXPECT_EQ(State().entities, 1u);
    EXPECT_EQ(RlRadiosityEntityOfPrimitive(mesh), e);

    const auto v = Vertices(mesh, {{{0, 0, 0}}, {{3, 0.5, 0}}, {{0.7, 2.3, 0.4}}, {{2.5, 2.5, 0}}});
    void *t1 = Triangle(mesh, v[0], v[1], v[2]);
    // Wound like t1, so it runs the common edge from 2 to 1 while t1 runs it from 1 to 2.
    void *t2 = Triangle(mesh, v[1], v[3], v[2]);
    ASSERT_NO_FATAL_FAILURE(Add(e, t1));
    ASSERT_NO_FATAL_FAILURE(Add(e, t2));

    // numpy: |AB x AC| / 2 and the unit normal of (A, B, C).
    EXPECT_NEAR(RlRadiosityElementArea(mesh, t1), 3.331009606710854, 1e-12);
    // The cross product is (0.2, -1.2, 6.55) with length 6.66202, which gives the normal below and
    // half of it the area above. The fourth term is 0 because the plane passes through the origin.
    const double *plane = RlModelDoubles(mesh, t1, LI_PROP_POLY_PLANE);
    EXPECT_NEAR(plane[0], 0.03002093, 1e-8);
    EXPECT_NEAR(plane[1], -0.18012557, 1e-8);
    EXPECT_NEAR(plane[2], 0.9831854, 1e-7);
    EXPECT_NEAR(plane[3], 0.0, 1e-15);
    const double *centre = RlModelDoubles(mesh, t1, LI_PROP_POLY_CENTRE);
    // The corner sum 0 + 3 + 0.7 is scaled by the ten-digit factor 0.3333333333. An exact third
    // would differ by about 1.2e-10, far outside this tolerance.
    EXPECT_NEAR(centre[0], 3.7 * 0.3333333333, 1e-15);
    EXPECT_NEAR(centre[1], 2.8 * 0.3333333333, 1e-15);

    // The edge from 1 to 2 is one record with t1 on side 0, t2 on side 1.
    RlRadiosityEdge *shared = RlRadiosityElementEdge(mesh, t1, 1);
    EXPECT_EQ(shared, RlRadiosityElementEdge(mesh, t2, 2));
    EXPECT_EQ(shared->polygon[0], t1);
    EXPECT_EQ(shared->polygon[1], t2);
    // Two triangles have six sides, and the shared one is stored once.
    EXPECT_EQ(e->edges.count, 5u);
    ExpectSides(mesh, t1);
    ExpectSides(mesh, t2);
    // The longest edge of t1 is 0 -> 1 (length sqrt(9.25)).
    EXPECT_EQ(RlRadiosityElementEdge(mesh, t1, 3), RlRadiosityElementEdge(mesh, t1, 0));
    EXPECT_NEAR(*RlModelDoubles(mesh, t1, kRlPropMaxEdgeLength), std::sqrt(9.25), 1e-15);

    EXPECT_EQ(State().elements, 2u);
    // Two added triangles give two patches; a split, by contrast, leaves the new element on the
    // patch of the old one.
    EXPECT_EQ(State().patches, 2u);
    EXPECT_NEAR(State().receiverArea, RlRadiosityElementArea(mesh, t1) + RlRadiosityElementArea(mesh, t2),
                1e-12);
    // Vertex 1 is a corner of both triangles, vertex 0 of t1 alone.
    EXPECT_EQ(InverseFaceCount(mesh, v[1]), 0.5);
    EXPECT_EQ(InverseFaceCount(mesh, v[0]), 1.0);
}

TEST_F(RadiosityEntities, AFanGivesItsCentreOneSeventh)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    std::vector<RadiosityPoint> at{{{0, 0, 0}}};
    for (int i = 0; i < 7; ++i)
        at.push_back({{std::cos(i * 2 * std::numbers::pi / 7), std::sin(i * 2 * std::numbers::pi / 7), 0}});
    const auto v = Vertices(mesh, at);
    const double expected[] = {1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7};
    for (int i = 0; i < 7; ++i) {
        // The modulo closes the fan: the seventh triangle uses rim vertices 7 and 1. The centre is
        // checked after every add, so the value must be right at each step from 1 to 1/7 and not
        // just at the end.
        ASSERT_NO_FATAL_FAILURE(Add(e, Triangle(mesh, v[0], v[1 + i], v[1 + (i + 1) % 7])));
        EXPECT_NEAR(InverseFaceCount(mesh, v[0]), expected[i], 1e-15) << i + 1 << " elements";
    }
    // Each rim vertex is in two triangles; seven spokes and seven rim edges.
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(InverseFaceCount(mesh, v[i]), 0.5);
    EXPECT_EQ(e->edges.count, 14u);
    EXPECT_EQ(State().elements, 7u);
    EXPECT_EQ(e->elementCount, 7u);
}

TEST_F(RadiosityEntities, AMidpointSplitKeepsTheAreaSumAndTheEdgeSides)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const auto v = Vertices(mesh, {{{0, 0, 0}}, {{3, 0.5, 0}}, {{0.7, 2.3, 0.4}}});
    void *q = Triangle(mesh, v[0], v[1], v[2]);
    ASSERT_NO_FATAL_FAILURE(Add(e, q));
    const double before = RlRadiosityElementArea(mesh, q);

    // Puts a new vertex halfway along A-B into the ring of q, which becomes a four-cornered
    // element until it is split. The coordinates can be compared exactly because 1.5 and 0.25 are
    // exact in binary.
    void *m = RlRadiosityMidpointVertex(e, q, v[0], v[1], nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(*RlModelDoubles(mesh, m, LI_PROP_VERT_WORLD), 1.5);
    EXPECT_EQ(RlModelDoubles(mesh, m, LI_PROP_VERT_WORLD)[1], 0.25);
    ASSERT_EQ(RlRadiosityElementCorners(mesh, q).size(), 4u);

    void *n = RlRadiosityElementSplit(e, q, m, v[2], true);
    ASSERT_NE(n, nullptr);
    // numpy: areas of (M, C, A) and (C, M, B).
    EXPECT_NEAR(RlRadiosityElementArea(mesh, q), 1.665504803355427, 1e-12);
    EXPECT_NEAR(RlRadiosityElementArea(mesh, n), 1.6655048033554265, 1e-12);
    EXPECT_NEAR(RlRadiosityElementArea(mesh, q) + RlRadiosityElementArea(mesh, n), before, 1e-12);

    // The cut runs from M to C. The old element keeps (M, C, A) and the new one gets (C, M, B), so
    // each ring starts on the diagonal and both keep the original winding.
    EXPECT_EQ(RlRadiosityElementCorners(mesh, q), (std::vector<void *>{m, v[2], v[0]}));
    EXPECT_EQ(RlRadiosityElementCorners(mesh, n), (std::vector<void *>{v[2], m, v[1]}));
    ExpectSides(mesh, q);
    ExpectSides(mesh, n);
    // Slot 0 of both is the diagonal, q on side 0.
    RlRadiosityEdge *diagonal = RlRadiosityElementEdge(mesh, q, 0);
    EXPECT_EQ(diagonal, RlRadiosityElementEdge(mesh, n, 0));
    EXPECT_EQ(diagonal->polygon[0], q);
    EXPECT_EQ(diagonal->polygon[1], n);
    // The records are A-M, M-B, B-C, C-A and the diagonal M-C.
    EXPECT_EQ(e->edges.count, 5u);
    // The new element shares the patch; both ends of the diagonal gained it.
    EXPECT_EQ(State().elements, 2u);
    EXPECT_EQ(e->elementCount, 2u);
    EXPECT_EQ(InverseFaceCount(mesh, v[2]), 0.5);
    EXPECT_EQ(InverseFaceCount(mesh, m), 1.0);
    EXPECT_EQ(InverseFaceCount(mesh, v[0]), 1.0);

    // Neighbouring corners are no diagonal.
    EXPECT_EQ(RlRadiosityElementSplit(e, q, m, v[0], true), nullptr);
}

TEST_F(RadiosityEntities, ASplitThatWouldMakeADegenerateElementIsUndone)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const auto v = Vertices(mesh, {{{0, 0, 0}}, {{2, 0, 0}}, {{0, 1, 0}}});
    void *q = Triangle(mesh, v[0], v[1], v[2]);
    ASSERT_NO_FATAL_FAILURE(Add(e, q));
    void *m = RlRadiosityMidpointVertex(e, q, v[0], v[1], nullptr);
    ASSERT_NE(m, nullptr);
    const std::vector<void *> before = RlRadiosityElementCorners(mesh, q);
    // Taken after the midpoint went in, since a refused split must return to this four-cornered
    // state and not to the original triangle.
    const size_t edges = e->edges.count;
    // Cutting from A to B would leave (B, A, M), all on one line.
    EXPECT_EQ(RlRadiosityElementSplit(e, q, v[0], v[1], true), nullptr);
    // The ring, area, edge count and both element counters are all compared, so a half-undone
    // split or a leftover diagonal record would show.
    EXPECT_EQ(RlRadiosityElementCorners(mesh, q), before);
    EXPECT_EQ(RlRadiosityElementArea(mesh, q), 1.0);
    EXPECT_EQ(e->edges.count, edges);
    EXPECT_EQ(State().elements, 1u);
    EXPECT_EQ(e->elementCount, 1u);
}

TEST_F(RadiosityEntities, AFlipTurnsTheSharedEdgeIntoTheOtherDiagonal)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    // A, B, D and F: p = (A, B, D) over q = (B, A, F).
    const auto v = Vertices(mesh, {{{0, 0, 0}}, {{1, 0, 0}}, {{0.5, 1, 0}}, {{0.5, -1, 0}}});
    void *p = Triangle(mesh, v[0], v[1], v[2]);
    void *q = Triangle(mesh, v[1], v[0], v[3]);
    ASSERT_NO_FATAL_FAILURE(Add(e, p));
    ASSERT_NO_FATAL_FAILURE(Add(e, q));
    // Kept to show below that the flip reuses this very record and creates no new one.
    RlRadiosityEdge *shared = RlRadiosityElementEdge(mesh, p, 0);

    // Each element is passed with the corner where the shared edge starts in its own ring: A for
    // p, which runs A to B, and B for q, which runs B to A.
    ASSERT_EQ(RlRadiosityEdgeFlip(e, p, v[0], q, v[1], true), 0u);
    EXPECT_EQ(RlRadiosityElementCorners(mesh, p), (std::vector<void *>{v[2], v[3], v[1]}));
    EXPECT_EQ(RlRadiosityElementCorners(mesh, q), (std::vector<void *>{v[3], v[2], v[0]}));
    ExpectSides(mesh, p);
    ExpectSides(mesh, q);
    EXPECT_EQ(RlRadiosityElementEdge(mesh, p, 0), shared);
    EXPECT_EQ(RlRadiosityElementEdge(mesh, q, 0), shared);
    EXPECT_EQ(shared->vertex1, v[2]);
    EXPECT_EQ(shared->vertex2, v[3]);
    EXPECT_EQ(e->edges.count, 5u);
    // The pair index finds the record under its new ends.
    LtNat32 match = 0;
    // The ends are given in the reverse of vertex1 and vertex2, so the lookup must not depend on
    // their order.
    EXPECT_EQ(RlRadiosityEdgeFind(&e->edges, v[3], v[2], &match, true), shared);
    EXPECT_EQ(match, 3u);
    // The new diagonal D-F has length 2 and B lies 0.5 away from it, so the area is 2 * 0.5 / 2; A
    // on the other side gives the same.
    EXPECT_NEAR(RlRadiosityElementArea(mesh, p), 0.5, 1e-15);
    EXPECT_NEAR(RlRadiosityElementArea(mesh, q), 0.5, 1e-15);
    // The old diagonal's ends lose an element, the new one's gain one.
    EXPECT_EQ(InverseFaceCount(mesh, v[0]), 1.0);
    EXPECT_EQ(InverseFaceCount(mesh, v[1]), 1.0);
    EXPECT_EQ(InverseFaceCount(mesh, v[2]), 0.5);
    EXPECT_EQ(InverseFaceCount(mesh, v[3]), 0.5);
    // Two triangles that share no edge cannot flip.
    EXPECT_EQ(RlRadiosityEdgeFlip(e, p, v[0], q, v[1], true), 0x40000012u);

    // An element made from parts takes its edges on their sides.
    const auto w = Vertices(mesh, {{{2, 0, 0}}});
    LtNat32 m = 0;
    // The vertex w[0] is new, so no record can join it yet, and its two edges are asked for with
    // false. The edge B-D already belongs to p and is looked up with true.
    RlRadiosityEdge *e1 = RlRadiosityEdgeFind(&e->edges, v[1], w[0], &m, false);
    RlRadiosityEdge *e2 = RlRadiosityEdgeFind(&e->edges, w[0], v[2], &m, false);
    RlRadiosityEdge *e3 = RlRadiosityEdgeFind(&e->edges, v[1], v[2], &m, true);
    void *made = RlRadiosityElementCreate(e, e->patches, v[1], w[0], v[2], e1, e2, e3);
    ASSERT_NE(made, nullptr);
    // p runs the common edge from B to D and the made element from D to B, so the made element has
    // to take the side p left free.
    ExpectSides(mesh, made);
    EXPECT_NEAR(RlRadiosityElementArea(mesh, made), 0.5, 1e-15);
    EXPECT_EQ(State().elements, 3u);
}

TEST_F(RadiosityEntities, AMeshCopyChangedBehindTheSolverResetsTheSolution)
{
    RecordDiagnostics();
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const auto v = Vertices(mesh, {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}});
    void *t1 = Triangle(mesh, v[0], v[1], v[2]);
    ASSERT_NO_FATAL_FAILURE(Add(e, t1));
    // Records the current first polygon of the mesh, which the check compares with later.
    RlRadiosityEntityMarkMeshed(e);
    EXPECT_EQ(RlRadiosityEntitiesCheckMeshes(), 0u);
    EXPECT_EQ(RecordedWith(373).size(), 0u);

    // Meshing stage past the first and an entity never meshed: refused.
    e->meshedFirstPolygon = nullptr;
    // With the recorded polygon cleared, a stage of 2 makes the check return an error code. The
    // stage goes back to 0 so that the following check tests only the changed polygon.
    State().meshingStage = 2;
    EXPECT_EQ(RlRadiosityEntitiesCheckMeshes(), 0x40000002u);
    State().meshingStage = 0;

    // Another first polygon than the one recorded: the solution goes.
    RlRadiosityEntityMarkMeshed(e);
    // The record must be in place before the mesh changes, otherwise there would be no difference
    // to detect.
    ASSERT_EQ(e->meshedFirstPolygon, t1);
    void *t2 = Triangle(mesh, v[1], v[3], v[2]);
    // Points the polygon list of the mesh at t2 directly, without adding an element, so the solver
    // is not told.
    ASSERT_EQ(RlModelSetLink(mesh, RlPrimitiveRecord(mesh), LI_PROP_PRIM_POLYS, t2), true);
    // The result 2 comes with one diagnostic 373, and the entity and its element are gone.
    EXPECT_EQ(RlRadiosityEntitiesCheckMeshes(), 2u);
    EXPECT_EQ(RecordedWith(373).size(), 1u);
    EXPECT_EQ(RlRadiosityEntitiesFirst(), nullptr);
    EXPECT_EQ(State().elements, 0u);
}

TEST_F(RadiosityEntities, ADegenerateElementIsRefused)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const auto v = Vertices(mesh, {{{0, 0, 0}}, {{1, 1, 1}}, {{2, 2, 2}}});
    // The three points lie on one line, so the cross product is zero and there is no normal to
    // build a plane from. The call is made directly instead of through Add because the exact code
    // matters; the null element below gives a different one.
    EXPECT_EQ(RlRadiosityElementAdd(e, Triangle(mesh, v[0], v[1], v[2]), true), 0x40000002u);
    EXPECT_EQ(State().elements, 0u);
    EXPECT_EQ(RlRadiosityElementAdd(e, nullptr, true), 0x40000012u);
}

TEST_F(RadiosityEntities, RestartKeepsElementsAndZeroesUnshotRadiosity)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const auto v = Vertices(mesh, {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}});
    void *t1 = Triangle(mesh, v[0], v[1], v[2]);
    void *t2 = Triangle(mesh, v[1], v[3], v[2]);
    ASSERT_NO_FATAL_FAILURE(Add(e, t1));
    ASSERT_NO_FATAL_FAILURE(Add(e, t2));
    // Gives every patch a nonzero value, so the zeroes after the restart must come from the
    // restart itself.
    for (RlRadiosityPatch *p = e->patches; p; p = p->next)
        p->unshot[0] = p->unshot[1] = p->unshot[2] = 4.0;

    ASSERT_EQ(LiExecute(0x60004), 0u);
    EXPECT_EQ(RlRadiosityEntitiesFirst(), e);
    int patches = 0;
    // Walks the list and counts it as well, so that a patch missing from the list but still in the
    // counter would be noticed.
    for (RlRadiosityPatch *p = e->patches; p; p = p->next, ++patches)
        EXPECT_EQ(p->unshot[0] + p->unshot[1] + p->unshot[2], 0.0);
    EXPECT_EQ(patches, 2);
    EXPECT_EQ(State().elements, 2u);
    EXPECT_EQ(State().patches, 2u);
    EXPECT_EQ(e->edges.count, 5u);
    EXPECT_NE(RlRadiosityElementEdge(mesh, t1, 0), nullptr);

    // A full reset destroys the entity and its records; the mesh copy stays.
    ASSERT_EQ(LiExecute(0x60006), 0u);
    // TearDown runs the same reset again, so it must also succeed when no entity is left.
    EXPECT_EQ(RlRadiosityEntitiesFirst(), nullptr);
    EXPECT_EQ(State().entities, 0u);
    EXPECT_EQ(State().patches, 0u);
    EXPECT_EQ(State().elements, 0u);
    EXPECT_EQ(RlRadiosityEdgesLive(), 0u);
    // The triangle is still in the surviving mesh copy, so its edge slot has to be cleared or it
    // would point at a destroyed record.
    EXPECT_EQ(RlRadiosityElementEdge(mesh, t1, 0), nullptr);
    EXPECT_EQ(RlRadiosityEntityOfPrimitive(mesh), nullptr);
}

TEST_F(RadiosityEntities, RemovalKeepsCountersAndRefusesRemovingEverything)
{
    RecordDiagnostics();
    RlRadiosityEntity *made[3];
    LtPrimitive meshes[3];
    for (int i = 0; i < 3; ++i) {
        meshes[i] = MeshCopy();
        made[i] = RlRadiosityEntityCreate(nullptr, meshes[i]);
        ASSERT_NE(made[i], nullptr);
        RlRadiosityEntityLink(made[i]);
        const double z = i;
        const auto v = Vertices(meshes[i], {{{0, 0, z}}, {{2, 0, z}}, {{0, 1, z}}});
        // Each triangle has legs 2 and 1, so it adds an area of 1 to the receiver total, 3 for the
        // three entities.
        ASSERT_NO_FATAL_FAILURE(Add(made[i], Triangle(meshes[i], v[0], v[1], v[2])));
    }
    made[0]->flags |= kRlEntityKeep;
    EXPECT_NEAR(State().receiverArea, 3.0, 1e-15);

    EXPECT_EQ(RlRadiosityEntitiesRemove(3), 0x40000012u) << "removing every entity";
    // The refusal leaves one diagnostic and takes nothing away: all three entities are still
    // counted.
    EXPECT_EQ(RecordedWith(1319).size(), 1u);
    EXPECT_EQ(State().entities, 3u);

    // The kept first entity stays; the second goes with its mesh copy.
    Owned(meshes[1]);
    // Asks for one removal. The flag makes it pass over the first entity and take the second,
    // whose mesh copy was struck from the fixture's list just above because the removal destroys
    // it.
    EXPECT_EQ(RlRadiosityEntitiesRemove(1), 0u);
    EXPECT_EQ(State().entities, 2u);
    EXPECT_EQ(State().elements, 2u);
    EXPECT_NEAR(State().receiverArea, 2.0, 1e-15);
    EXPECT_EQ(RlRadiosityEntitiesFirst(), made[0]);
    // The list is joined again around the removed entity.
    EXPECT_EQ(made[0]->next, made[2]);
    // Two separate triangles remain with three edges each.
    EXPECT_EQ(RlRadiosityEdgesLive(), 6u);
}

TEST_F(RadiosityEntities, AScenePrimitiveHasNoEntityAndTheSceneFaceAreaIsTheLargest)
{
    LtPrimitive mesh = MeshCopy();
    LtContents plain = LiContentsMatch(1, std::array<LtNat32, 1>{LI_PROP_PRIM_VERTS}.data());
    LtPrimitive scene = LiPrimitiveCreate(plain, LI_PRIM_TYPE_MESH);
    ASSERT_NE(scene, nullptr);
    // Listed with the mesh copies so that TearDown destroys it too.
    meshes_.push_back(scene);
    // Without a linked entity there is nothing to measure, and the call says so with 2 instead of
    // 0.
    EXPECT_EQ(RlRadiositySceneSize(), 2u) << "no entity";
    RlRadiosityEntity *e = RlRadiosityEntityCreate(scene, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    // The entity was created from both primitives but is found only through its mesh copy.
    EXPECT_EQ(RlRadiosityEntityOfPrimitive(scene), nullptr);
    EXPECT_EQ(RlRadiosityEntityOfPrimitive(mesh), e);
    Vertices(mesh, {{{-1, 0, 0}}, {{3, 2, 0}}, {{0, 0, 5}}});
    // No triangle has been added, so the extent comes from the vertices alone: x from -1 to 3, y
    // from 0 to 2, z from 0 to 5.
    ASSERT_EQ(RlRadiositySceneSize(), 0u);
    // dx 4, dy 2, dz 5: the largest face is dx * dz.
    EXPECT_EQ(State().sceneFaceArea, 20.0);
    EXPECT_EQ(State().sceneSizeKnown, 1u);
}

} // namespace
