// Rays through the kit's real ray tracer. Shadows between patches: the
// sample segments from a receiving point to a shooting patch are tested
// against the current primitive list, so a plate between them takes away
// exactly the samples whose segments cross it, and a closed box with
// shadows on still holds the closed form (the walls never shadow
// themselves). The eye of view-dependent meshing: a vertex behind a plate
// is hidden unless the plate is see-through.
#include "RadiosityBoxScene.h"
#include "limultit.h"
#include "rc_api.h"
#include "RadiosityMesh.h"
#include "rp_mesh.h"
#include "rp_shadow.h"
#include "rp_scene.h"
#include "rp_view.h"
#include "si_light.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{

using Vec = std::array<double, 3>;

RlRadiosityPatchShape Triangle(Vec a, Vec b, Vec c)
{
    RlRadiosityPatchShape p{};
    const Vec v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            p.v[k][i] = v[k][i];
    const Vec e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Vec n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        p.plane.n[i] = n[i] / length;
    p.plane.d = -(p.plane.n[0] * a[0] + p.plane.n[1] * a[1] + p.plane.n[2] * a[2]);
    p.area = length / 2;
    return p;
}

class RadiosityShadows : public RadiosityBoxScene
{
protected:
    std::vector<LtEntryFunc> ExtraModules() override
    {
        return {LiEntryMultiThread, LiEntryRayTraceCore, LiEntryRayTraceShadows};
    }
    void SetUp() override
    {
        RadiosityBoxScene::SetUp();
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(0x880004, &on), 0u);
    }
    static void Shadows(bool on)
    {
        const LtData v = RlDataNat32(on ? 1 : 0, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(0x60002, &v), 0u);
    }
};

// The ceiling triangle (0,0,1), (1,0,1), (1,1,1) facing down shoots to the
// floor point p; a plate in z = 0.5 over x >= 0.6 stops the segments that
// cross it, those to samples with (p.x + s.x) / 2 >= 0.6. The plate faces
// up, away from the floor: the ray tracer's shadow rays are stopped by the
// faces they reach from behind.
TEST_F(RadiosityShadows, APlateBetweenTakesAwayTheSamplesItCovers)
{
    ASSERT_NO_FATAL_FAILURE(Quad({0.6, -2, 0.5}, {2, 0, 0}, {0, 4, 0}));
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    LtNat32 flags = 0;
    ASSERT_EQ(LiLightShadingInitialise(7, &flags), 0u);

    const RlRadiosityPatchShape ceiling = Triangle({0, 0, 1}, {1, 1, 1}, {1, 0, 1});
    ASSERT_LT(ceiling.plane.n[2], -0.99);
    const RlRadiosityPatchSource source{ceiling, {1, 2, 3}, false};
    const Vec p{0.53, 0.41, 0};
    RlRadiosityPlane floor{{0, 0, 1}, 0};
    const RlRadiosityShadowing opaque{false, 0};
    const RlRadiositySampleRowData row = RlRadiositySamplePattern(15);
    ASSERT_EQ(row.count, 64u);
    // Which samples the plate hides, none of them near its edge.
    std::vector<bool> hidden;
    for (size_t k = 0; k < row.count; ++k) {
        double x = 0;
        for (int c = 0; c < 3; ++c)
            x += row.weights[k][c] * ceiling.v[c][0];
        const double crossing = (p[0] + x) / 2;
        ASSERT_GT(std::fabs(crossing - 0.6), 1e-6);
        hidden.push_back(crossing > 0.6);
    }
    size_t covered = 0;
    for (bool h : hidden)
        covered += h;
    ASSERT_GT(covered, 5u);
    ASSERT_LT(covered, 59u);

    // "SIMPLE" over the 64 samples: the disc factors of the visible ones.
    {
        const RlRadiosityTransferCriteria simple{0, 15, 1, 1};
        double expected = 0;
        for (size_t k = 0; k < row.count; ++k) {
            double s[3], u[3], r = 0, f = 0;
            for (int i = 0; i < 3; ++i)
                s[i] = row.weights[k][0] * ceiling.v[0][i] + row.weights[k][1] * ceiling.v[1][i] +
                       row.weights[k][2] * ceiling.v[2][i];
            ASSERT_EQ(RlRadiosityDiscFormFactor(p.data(), floor.n, s, ceiling.plane.n, ceiling.area / 64, u,
                                                &r, &f),
                      1);
            if (!hidden[k])
                expected += f * ceiling.area / 64;
        }
        double colour[3] = {0, 0, 0}, bare[3] = {0, 0, 0};
        int lit = 0;
        ASSERT_EQ(RlRadiosityPatchTransferShadowed(source, simple, p.data(), floor, opaque, colour, &lit),
                  0u);
        EXPECT_EQ(lit, 1);
        EXPECT_NEAR(colour[0], expected, 1e-12);
        EXPECT_NEAR(colour[2], 3 * expected, 1e-12);
        ASSERT_EQ(RlRadiosityPatchTransfer(source, simple, p.data(), floor, bare, &lit), 0u);
        EXPECT_GT(bare[0], colour[0] * 1.05);
    }
    // "EXACT" with 64 shadow samples: the exact factor times the visible
    // share.
    {
        const RlRadiosityTransferCriteria exact{2, 0, 64, 64};
        double F = 0;
        int lit = 0;
        ASSERT_EQ(RlRadiosityExactFormFactor(ceiling, p.data(), floor, &F, &lit), 0u);
        double colour[3] = {0, 0, 0};
        ASSERT_EQ(RlRadiosityPatchTransferShadowed(source, exact, p.data(), floor, opaque, colour, &lit), 0u);
        EXPECT_NEAR(colour[0], F * double(64 - covered) / 64, 1e-12);
        // A twin takes back the same.
        const RlRadiosityPatchSource twin{ceiling, {1, 2, 3}, true};
        double back[3] = {0, 0, 0};
        ASSERT_EQ(RlRadiosityPatchTransferShadowed(twin, exact, p.data(), floor, opaque, back, &lit), 0u);
        EXPECT_EQ(back[1], -colour[1]);
    }
    // Under the plate's middle every segment is stopped: nothing is lit.
    {
        const Vec under{1.5, 0.5, 0};
        for (const RlRadiosityTransferCriteria &c :
             {RlRadiosityTransferCriteria{0, 15, 1, 1}, RlRadiosityTransferCriteria{2, 0, 64, 64}}) {
            double colour[3] = {0, 0, 0};
            int lit = 1;
            ASSERT_EQ(RlRadiosityPatchTransferShadowed(source, c, under.data(), floor, opaque, colour, &lit),
                      0u);
            EXPECT_EQ(lit, 0) << c.accuracy;
            EXPECT_EQ(colour[0], 0.0);
        }
    }
    EXPECT_EQ(LiLightShadingTerminate(), 0u);
    EXPECT_EQ(LiRayTraceTerminate(), 0u);
}

// A closed box solved with shadows on holds what it holds without: no
// segment between two walls is stopped by the walls at its ends, also at
// the vertices along the walls' shared edges.
TEST_F(RadiosityShadows, AClosedBoxWithShadowsOnHoldsTheClosedForm)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.3));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.4, 0.6}, 1.0));
    double totals[2] = {0, 0};
    for (const bool shadows : {false, true}) {
        ASSERT_EQ(LiExecute(0x60003), 0u);
        ASSERT_NO_FATAL_FAILURE(Settings());
        ASSERT_NO_FATAL_FAILURE(Shadows(shadows));
        const LtData accuracy = RlDataNat32(2, LtTypeEnum);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_FF_ACCURACY, &accuracy), 0u);
        const LtData samples = RlDataNat32(9, LtTypeNat32);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_SAMPLES, &samples), 0u);
        ASSERT_EQ(LiExecute(0x60009), 0u);
        const double direct = Received();
        const LtData target = RlDataReal(99.99, LtTypeFloat);
        ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
        ASSERT_EQ(LiExecute(0x60007), 0u);
        totals[shadows] = Received();
        EXPECT_NEAR(totals[shadows] / direct, 1 / (1 - 0.3), 0.01 / (1 - 0.3)) << shadows;
    }
    EXPECT_NEAR(totals[1], totals[0], 1e-9 * totals[0]);
}

// A floor under a lit ceiling with a plate between them: with shadows on,
// the light the ceiling's patches send to the floor under the plate is
// stopped (what reaches it comes round the plate's edges), away from the
// plate it is not.
TEST_F(RadiosityShadows, APlateBetweenTheCeilingAndTheFloorShadowsTheCeilingsLight)
{
    material_ = Material(0.5);
    ASSERT_NO_FATAL_FAILURE(Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ASSERT_NO_FATAL_FAILURE(Quad({0, 0, 1}, {0, 1, 0}, {1, 0, 0}));
    LtPrimitive plate = Quad({0.25, 0.25, 0.5}, {0.5, 0, 0}, {0, 0.5, 0});
    RlRadiosityRefinement *own = LiRadiosityRefinementCreate();
    const LtData no = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(own, LI_RP_CRIT_RECEIVE, &no), 0u);
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(plate, own), 0u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    // Just under the ceiling, above the plate: the ceiling is lit strongly.
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.95}, 1.0));
    struct Indirect
    {
        double under = 0, beside = 0;
    } indirect[2];
    for (const bool shadows : {false, true}) {
        ASSERT_EQ(LiExecute(0x60003), 0u);
        ASSERT_NO_FATAL_FAILURE(Settings());
        ASSERT_NO_FATAL_FAILURE(Shadows(shadows));
        ASSERT_EQ(LiExecute(0x60009), 0u);
        LtPrimitive floor = nullptr;
        for (LtPrimitive c : Copies())
            if (RlRadiosityEntityOfPrimitive(c) && RlRadiosityEntityOfPrimitive(c)->scene == walls_[0])
                floor = c;
        ASSERT_NE(floor, nullptr);
        std::vector<void *> under, beside;
        std::vector<double> direct;
        for (void *v = RlModelFirst(floor, LI_PROP_PRIM_VERTS), *first = v; v;) {
            const double *x = RlModelDoubles(floor, v, LI_PROP_VERT_WORLD);
            if (std::fabs(x[0] - 0.5) < 0.12 && std::fabs(x[1] - 0.5) < 0.12)
                under.push_back(v);
            if (x[0] < 0.05 && x[1] < 0.05)
                beside.push_back(v);
            v = RlModelNext(floor, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
        ASSERT_FALSE(under.empty());
        ASSERT_FALSE(beside.empty());
        auto mean = [&](const std::vector<void *> &vs) {
            double sum = 0;
            for (void *v : vs)
                sum += RlModelDoubles(floor, v, LI_PROP_VERT_COLOUR)[0];
            return sum / double(vs.size());
        };
        const double directUnder = mean(under), directBeside = mean(beside);
        const LtData target = RlDataReal(99.0, LtTypeFloat);
        ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
        ASSERT_EQ(LiExecute(0x60007), 0u);
        indirect[shadows] = {mean(under) - directUnder, mean(beside) - directBeside};
        ASSERT_GT(indirect[shadows].beside, 0.0) << shadows;
    }
    EXPECT_LT(indirect[1].under, 0.5 * indirect[0].under)
        << indirect[1].under << " with shadows, " << indirect[0].under << " without";
    EXPECT_GT(indirect[1].beside, 0.5 * indirect[0].beside);
    LiPrimitiveSetRadiosityRefinement(plate, nullptr);
    LiRadiosityRefinementDestroy(own);
}

// Seen from (0.5, 0.5, 3) a floor point (x, 0.5, 0) lies behind the plate
// in z = 1.5 over x >= 0.6 when x >= 0.7, and behind the plate in z = 1
// over x >= 0.66 when x >= 0.74.
TEST_F(RadiosityShadows, TheEyeSeesAVertexUnlessAnOpaquePlateLiesBefore)
{
    LtPrimitive high = Quad({0.6, -1, 1.5}, {2, 0, 0}, {0, 3, 0});
    ASSERT_NO_FATAL_FAILURE(Quad({0.66, -1, 1}, {2, 0, 0}, {0, 3, 0}));
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    const double from[3] = {0.5, 0.5, 3}, to[3] = {0.5, 0.5, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetGeneral(nullptr, from, to, up, 1, 4, nullptr, nullptr), 0u);
    ASSERT_EQ(LiViewSetResolution(nullptr, 64, 64, 1), 0u);
    ASSERT_EQ(LiViewSetClipping(nullptr, 0.5, 10), 0u);

    LtPrimitive floor = RadiosityMeshCopy();
    const double xs[] = {0.2, 0.65, 0.72, 0.76, 1.0};
    std::vector<RadiosityPoint> at;
    for (double x : xs)
        at.push_back({x, 0.5, 0});
    at.push_back({40, 0.5, 0});
    const std::vector<void *> v = RadiosityVertices(floor, at);
    RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, floor);
    ASSERT_NE(e, nullptr);
    RlRadiosityEntityLink(e);
    // Without a record every vertex in the view is visible, without a ray.
    for (size_t i = 0; i < std::size(xs); ++i)
        EXPECT_EQ(RlRadiosityVertexVisible(e, v[i]), 1u) << xs[i];
    EXPECT_EQ(RlRadiosityVertexVisible(e, v.back()), 0u) << "outside the view";
    EXPECT_EQ(State().rays, 0u);

    ASSERT_EQ(RlRadiosityViewInstall(), 0u);
    ASSERT_NE(RlRadiosityViewRecordGet(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RlRadiosityViewRecordGet()->eye[i], from[i]);
    struct Case
    {
        bool seeThrough;
        LtNat32 visible[5];
    } cases[] = {{false, {1, 1, 0, 0, 0}}, {true, {1, 1, 1, 0, 0}}};
    for (const Case &c : cases) {
        const LtNat32 flags = LiPrimitiveGetFlags(high);
        LiPrimitiveSetFlags(high, c.seeThrough ? flags | 0x4000u : flags & ~0x4000u);
        const LtNat32 rays = State().rays;
        for (size_t i = 0; i < std::size(xs); ++i)
            EXPECT_EQ(RlRadiosityVertexVisible(e, v[i]), c.visible[i]) << xs[i] << " " << c.seeThrough;
        EXPECT_EQ(RlRadiosityVertexVisible(e, v.back()), 0u);
        EXPECT_EQ(State().rays, rays + std::size(xs)) << "one test a vertex in the view";
    }
    // A reset forgets the record.
    ASSERT_EQ(LiExecute(0x60004), 0u);
    EXPECT_NE(RlRadiosityViewRecordGet(), nullptr) << "a restart keeps it";
    ASSERT_EQ(LiExecute(0x60006), 0u);
    EXPECT_EQ(RlRadiosityViewRecordGet(), nullptr);
    EXPECT_EQ(RlRadiosityVertexVisible(e, v[4]), 1u);
    ASSERT_EQ(LiExecute(0x60003), 0u);
    LiPrimitiveDestroy(floor);
    EXPECT_EQ(LiRayTraceTerminate(), 0u);
}

} // namespace
