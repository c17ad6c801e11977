// Receiving shooting patches at the vertices of a real mesh copy: a unit
// floor under a unit square source one above it, each floor corner under
// a corner of the source (the closed form 0.1385316060), the diffuse factor
// and the source colour applied, and the power the elements hand over to
// their patches.
#include "RadiosityFixture.h"
#include "RadiosityMesh.h"
#include "rp_recv.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{

// Builds small floors of two triangles, hands them hand-made source patches and compares what
// arrives with figures worked out on paper. Arrivals go from the sources to the vertices' delta
// and colour, then from the elements into their patches' unshot values, from which unshot power,
// convergence, average reflectance and ambient are computed. An entity is created and linked
// before its elements are added, and its patches are reached through those elements. The energy
// figures live in the shared State(), so the tests set the fields they depend on before each call.
constexpr double kCorner = 0.1385316060;

// Builds a source triangle from three corners. The normal is the cross product of the edges from a
// to b and from a to c, so the corner order decides which way the source faces. For (0,0,1),
// (0,1,1), (1,1,1) the product is (0,0,-1): the source faces down, with area 0.5 and d = 1. The
// corners must not lie on one line, since the normal is divided by the product's length.
RlRadiosityPatchShape Shape(RadiosityPoint a, RadiosityPoint b, RadiosityPoint c)
{
    RlRadiosityPatchShape p{};
    const RadiosityPoint v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            p.v[k][i] = v[k][i];
    double e1[3], e2[3];
    for (int i = 0; i < 3; ++i)
        e1[i] = b[i] - a[i], e2[i] = c[i] - a[i];
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        p.plane.n[i] = n[i] / length;
    p.plane.d = -(p.plane.n[0] * a[0] + p.plane.n[1] * a[1] + p.plane.n[2] * a[2]);
    p.area = length / 2;
    return p;
}

// The tests link entities into the module's list and leave them there. The teardown therefore runs
// execute 0x60006 while the module is still up, and only then the base fixture's own teardown.
class RadiosityReceive : public RadiosityModule
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(LiExecute(0x60006), 0u);
        RadiosityModule::TearDown();
    }

    // A mesh copy that also keeps each vertex's delta radiosity.
    static LtPrimitive MeshCopy()
    {
        // The delta and the colour are both listed because the tests compare them: the delta holds
        // one batch's arrival, the colour the running sum. The edges, the patch link and the plane
        // are there for the elements.
        static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS,      LI_PROP_PRIM_VERTS,   LI_PROP_PRIM_MATERIAL,
                                       LI_PROP_POLY_VREFS,      LI_PROP_POLY_NEXT,    LI_PROP_POLY_PLANE,
                                       LI_PROP_POLY_AREA,       LI_PROP_POLY_CENTRE,  LI_PROP_POLY_FLAGS,
                                       kRlPropElementEdges,     kRlPropMaxEdgeLength, kRlPropPatch,
                                       LI_PROP_VERT_WORLD,      LI_PROP_VERT_NEXT,    LI_PROP_VERT_COLOUR,
                                       kRlPropInverseFaceCount, kRlPropDeltaRad};
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
        EXPECT_NE(contents, nullptr);
        // The type carries the mesh copy flag beside the mesh type. The checks here are EXPECT
        // because a fatal ASSERT cannot be used in a function that returns a value.
        LtPrimitive p = LiPrimitiveCreate(contents, LtNat32{LI_PRIM_TYPE_MESH} | kRlRadiosityMeshCopy);
        EXPECT_NE(p, nullptr);
        return p;
    }
};

TEST_F(RadiosityReceive, FloorCornersUnderTheSourceCornersReceiveTheClosedForm)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const auto v = RadiosityVertices(mesh, {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}});
    // Both triangles run anticlockwise seen from above, which makes the floor face the source.
    // They share v[0] and v[2], so these two vertices must still receive each source once and not
    // once per triangle.
    void *first = RadiosityTriangle(mesh, v[0], v[1], v[2]);
    void *second = RadiosityTriangle(mesh, v[0], v[2], v[3]);
    ASSERT_NE(RadiosityAddElement(e, first), nullptr);
    ASSERT_NE(RadiosityAddElement(e, second), nullptr);
    RlRadiosityPatch *p1 = RlRadiosityElementPatch(mesh, first), *p2 = RlRadiosityElementPatch(mesh, second);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    ASSERT_NE(e->patches, nullptr);
    ASSERT_GT(e->patches->plane[2], 0.99) << "the floor faces up";

    // The source square at z = 1 facing down, as two triangles.
    const RlRadiosityPatchSource sources[2] = {
        {Shape({0, 0, 1}, {0, 1, 1}, {1, 1, 1}), {1, 0.5, 0.25}, false},
        {Shape({0, 0, 1}, {1, 1, 1}, {1, 0, 1}), {1, 0.5, 0.25}, false},
    };
    const RlRadiosityTransferCriteria exact{2, 0, 1, 1};
    ASSERT_EQ(RlRadiosityEntityReceivePatches(e, sources, 2, exact, 0.5), 0u);
    // By symmetry all four corners see the whole square alike, so one figure serves them all. Red
    // is 0.5 x 1 x 0.1385316 = 0.0692658; green and blue follow the source colour at a half and a
    // quarter of it.
    for (void *vertex : v) {
        const double *delta = RlModelDoubles(mesh, vertex, kRlPropDeltaRad);
        const double *colour = RlModelDoubles(mesh, vertex, LI_PROP_VERT_COLOUR);
        EXPECT_NEAR(delta[0], 0.5 * kCorner, 1e-9);
        EXPECT_NEAR(delta[1], 0.25 * kCorner, 1e-9);
        EXPECT_NEAR(delta[2], 0.125 * kCorner, 1e-9);
        // The colour began black, so after the first batch it equals the delta exactly.
        EXPECT_EQ(colour[1], delta[1]);
    }
    // A second batch adds to the colour; the delta is the new arrival.
    ASSERT_EQ(RlRadiosityEntityReceivePatches(e, sources, 1, exact, 0.5), 0u);
    const double *colour = RlModelDoubles(mesh, v[0], LI_PROP_VERT_COLOUR);
    const double *delta = RlModelDoubles(mesh, v[0], kRlPropDeltaRad);
    EXPECT_NEAR(colour[0], 0.5 * kCorner + delta[0], 1e-9);
    // Only one of the two source triangles was sent, so less arrives than from the full square.
    EXPECT_LT(delta[0], 0.5 * kCorner);

    // The hand-over: each element reflects a (rho . D) / 3 of its corners'
    // deltas, and its patch gains (a / A) D / 3.
    ASSERT_EQ(RlRadiosityEntityReceivePatches(e, sources, 2, exact, 0.5), 0u);
    // The batch just received has put the full square's arrival back into the deltas. Reflectance
    // is set by hand and unshot cleared, so the figures below come from this hand-over alone.
    for (RlRadiosityPatch *p : {p1, p2}) {
        p->reflectanceCached = 1;
        p->reflectance[0] = p->reflectance[1] = p->reflectance[2] = 0.5;
        p->unshot[0] = p->unshot[1] = p->unshot[2] = 0;
    }
    double power = 0;
    RlRadiosityEntityReflectedPower(e, &power);
    // D sums three corners over three channels: 3 x 0.0692658 x 1.75 = 0.363645. Each element of
    // area 0.5 then reflects 0.5 x 0.5 x D / 3, and the two together about 0.0606.
    const double D = 3 * 0.5 * kCorner * (1 + 0.5 + 0.25);
    EXPECT_NEAR(power, 2 * 0.5 * (0.5 * D) * 0.3333333333, 1e-9);
    // The patch's gain has no reflectance in it: unshot keeps the arrival as it came, and the
    // reflectance is multiplied in when the power is summed.
    EXPECT_NEAR(p1->unshot[0], 0.5 / p1->area * 0.3333333333 * 3 * 0.5 * kCorner, 1e-9);
    // A batch that lights nothing (a source facing away) zeroes the deltas
    // and keeps the colours.
    const double before = RlModelDoubles(mesh, v[2], LI_PROP_VERT_COLOUR)[0];
    // The corners lie in the same plane as before but in the opposite turn, so the normal points
    // up, away from the floor.
    const RlRadiosityPatchSource away{Shape({0, 0, 1}, {1, 1, 1}, {0, 1, 1}), {1, 1, 1}, false};
    ASSERT_EQ(RlRadiosityEntityReceivePatches(e, &away, 1, exact, 0.5), 0u);
    EXPECT_EQ(RlModelDoubles(mesh, v[2], kRlPropDeltaRad)[0], 0);
    EXPECT_EQ(RlModelDoubles(mesh, v[2], LI_PROP_VERT_COLOUR)[0], before);
}

TEST_F(RadiosityReceive, AnEntityWithoutAPatchIsRefused)
{
    // The entity is linked but gets no elements, and so no patch. It is refused with the same
    // status as a null entity.
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const RlRadiosityTransferCriteria exact{2, 0, 1, 1};
    EXPECT_EQ(RlRadiosityEntityReceivePatches(e, nullptr, 0, exact, 0.5), 0x40000012u);
    EXPECT_EQ(RlRadiosityEntityReceivePatches(nullptr, nullptr, 0, exact, 0.5), 0x40000012u);
}

TEST_F(RadiosityReceive, UnshotPowerAndConvergenceFollowThePatches)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const auto v = RadiosityVertices(mesh, {{{0, 0, 0}}, {{2, 0, 0}}, {{2, 2, 0}}, {{0, 2, 0}}});
    void *first = RadiosityTriangle(mesh, v[0], v[1], v[2]);
    void *second = RadiosityTriangle(mesh, v[0], v[2], v[3]);
    ASSERT_NE(RadiosityAddElement(e, first), nullptr);
    ASSERT_NE(RadiosityAddElement(e, second), nullptr);
    RlRadiosityPatch *p1 = RlRadiosityElementPatch(mesh, first), *p2 = RlRadiosityElementPatch(mesh, second);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    // Legs of length 2 give an area of 2, and the power worked out below relies on it.
    ASSERT_DOUBLE_EQ(p1->area, 2.0);
    const double rho1[3] = {0.5, 0.25, 1}, u1[3] = {1, 2, 3}, rho2[3] = {0.1, 0.1, 0.1}, u2[3] = {4, 4, 4};
    // The values differ between channels and patches, so a swapped channel or a patch left out
    // changes the sum.
    for (int i = 0; i < 3; ++i) {
        p1->reflectance[i] = rho1[i], p1->unshot[i] = u1[i];
        p2->reflectance[i] = rho2[i], p2->unshot[i] = u2[i];
    }
    p1->reflectanceCached = p2->reflectanceCached = 1;
    State().lightsWaiting = 0;
    // 2 (0.5 + 0.5 + 3) + 2 (1.2) = 10.4.
    EXPECT_DOUBLE_EQ(RlRadiosityUnshotPower(RlRadiosityEntitiesFirst()), 10.4);
    // While lights wait the percentage stays 0 and nothing moves.
    State().lightsWaiting = 1;
    // 20 is unlike the 10.4 the patches hold, so an update made while a light waits would be seen.
    State().lastUnshotPower = 20;
    EXPECT_EQ(RlRadiosityConvergence(1, 5), 0);
    EXPECT_EQ(State().lastUnshotPower, 20);
    State().lightsWaiting = 0;
    State().convergedPower = 0;
    // D = 5 - 1 = 4 converged of 10.4 unshot: 100 x 4 / 14.4.
    EXPECT_DOUBLE_EQ(RlRadiosityConvergence(1, 5), 100.0 * 4 / 14.4);
    // The call also stores the unshot power it has just summed, replacing the 20.
    EXPECT_EQ(State().lastUnshotPower, 10.4);
    // Nothing left unshot: exactly 100.
    for (int i = 0; i < 3; ++i)
        p1->unshot[i] = p2->unshot[i] = 0;
    // With no unshot power the converged power is divided by itself, so the result can be compared
    // exactly.
    EXPECT_EQ(RlRadiosityConvergence(0, 1), 100.0);
    // The percentage is kept in the state as well, where the progress plan compares it with the
    // target.
    EXPECT_EQ(State().convergence, 100.0);
}

TEST_F(RadiosityReceive, ResetsRestartTheEnergy)
{
    // Every field starts away from its expected value, so a reset that skips one is caught.
    // Execute 0x60004 goes back to the initial power of 50, while 0x60006 further down leaves 0.
    State().initialUnshotPower = 50;
    State().lastUnshotPower = 7;
    State().convergedPower = 3;
    State().convergence = 40;
    State().maxRadiosityValid = 1;
    State().ambient[1] = 0.2;
    ASSERT_EQ(LiExecute(0x60004), 0u);
    EXPECT_EQ(State().lastUnshotPower, 50);
    EXPECT_EQ(State().convergedPower, 0);
    EXPECT_EQ(State().convergence, 0);
    EXPECT_EQ(State().maxRadiosityValid, 0u);
    EXPECT_EQ(State().ambient[1], 0);
    // Set again so that the second execute has a value of its own to clear.
    State().lastUnshotPower = 7;
    ASSERT_EQ(LiExecute(0x60006), 0u);
    EXPECT_EQ(State().lastUnshotPower, 0);
    EXPECT_EQ(State().sceneSizeKnown, 0u);
    // No solution is handed out before a step.
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
}

TEST_F(RadiosityReceive, AverageReflectanceAndAmbientOverThePatches)
{
    LtPrimitive mesh = MeshCopy();
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    const auto v = RadiosityVertices(mesh, {{{0, 0, 0}}, {{2, 0, 0}}, {{2, 2, 0}}, {{0, 2, 0}}});
    void *first = RadiosityTriangle(mesh, v[0], v[1], v[2]);
    void *second = RadiosityTriangle(mesh, v[0], v[2], v[3]);
    ASSERT_NE(RadiosityAddElement(e, first), nullptr);
    ASSERT_NE(RadiosityAddElement(e, second), nullptr);
    RlRadiosityPatch *p1 = RlRadiosityElementPatch(mesh, first), *p2 = RlRadiosityElementPatch(mesh, second);
    const double rho1[3] = {0.5, 0.25, 1}, u1[3] = {1, 2, 3}, rho2[3] = {0.1, 0.1, 0.1}, u2[3] = {4, 4, 4};
    for (int i = 0; i < 3; ++i) {
        p1->reflectance[i] = rho1[i], p1->unshot[i] = u1[i];
        p2->reflectance[i] = rho2[i], p2->unshot[i] = u2[i];
    }
    p1->reflectanceCached = p2->reflectanceCached = 1;
    // The two areas add up to 4, the same as the two patches of area 2, so the averages below are
    // true area means.
    State().emitterArea = 0;
    State().receiverArea = 4;
    State().reflectanceLuminance = 0;
    // (2 rho1 + 2 rho2) / 4 = (0.3, 0.175, 0.55): nothing above 0.95.
    RlRadiosityAmbientUpdate();
    // Red is (2 x 0.5 + 2 x 0.1) / 4 = 0.3. The ambient update works out this average itself, so
    // no separate call is needed before it.
    EXPECT_DOUBLE_EQ(State().averageReflectance[0], 0.3);
    EXPECT_DOUBLE_EQ(State().averageReflectance[1], 0.175);
    EXPECT_DOUBLE_EQ(State().averageReflectance[2], 0.55);
    // The luminance is a weighted mean of the three channels, so it must lie between the smallest
    // and the largest of them.
    EXPECT_GT(State().reflectanceLuminance, 0.175);
    EXPECT_LT(State().reflectanceLuminance, 0.55);
    // Ambient: sum of area rho unshot over the area and 1 - rho.
    EXPECT_DOUBLE_EQ(State().ambient[0], (2 * 0.5 * 1 + 2 * 0.1 * 4) / 4 / (1 - 0.3));
    // Blue is (6 + 0.8) / 4 = 1.7, divided by 0.45, about 3.78. The division by 1 - rho adds the
    // light of all further reflections, which is why the average has to stay below 1.
    EXPECT_DOUBLE_EQ(State().ambient[2], (2 * 1 * 3 + 2 * 0.1 * 4) / 4 / (1 - 0.55));
    // Bright patches: the average is scaled down to 0.95.
    p1->reflectance[2] = 1.9, p2->reflectance[2] = 1.9;
    RlRadiosityAverageReflectance();
    // The blue average of 1.9 is halved to 0.95, and red is halved with it from 0.3 to 0.15. One
    // factor for all channels keeps their ratios.
    EXPECT_DOUBLE_EQ(State().averageReflectance[2], 0.95);
    EXPECT_DOUBLE_EQ(State().averageReflectance[0], 0.3 * 0.95 / 1.9);
    // Without area: black.
    State().receiverArea = 0;
    // The emitter area is still 0, so the total area is 0 and there is nothing to divide by; the
    // earlier ambient must not remain.
    RlRadiosityAmbientUpdate();
    EXPECT_EQ(State().ambient[0], 0);
}

} // namespace
