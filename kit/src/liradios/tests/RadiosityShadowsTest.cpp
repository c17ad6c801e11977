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
#include "rp_impro.h"
#include "rp_mesh.h"
#include "rp_shadow.h"
#include "rp_scene.h"
#include "rp_view.h"
#include "si_light.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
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

// A sharp shadow with no size criterion: a 2 mm tile half under a plate,
// lit by a point light just above, minimum area 0 and no element limit.
// Every element across the shadow edge varies without end; the splits stop
// at a millionth of the scene's diagonal (a ceiling a metre across), so the
// step ends with a bounded number of elements, still a conforming mesh,
// the shadow dark and the rest lit.
TEST_F(RadiosityShadows, ASharpShadowEdgeEndsWithBoundedElements)
{
    material_ = Material(0.5);
    const double t = 0.002;
    LtPrimitive tile = Quad({0, 0, 0}, {t, 0, 0}, {0, t, 0});
    // Faces up, away from the tile (shadow rays stop at faces they reach
    // from behind); its shadow covers x < 0.367 t.
    LtPrimitive plate = Quad({-t, -t, t}, {1.4 * t, 0, 0}, {0, 3 * t, 0});
    Quad({-0.5, -0.5, 0.5}, {0, 1, 0}, {1, 0, 0});
    RlRadiosityRefinement *own = LiRadiosityRefinementCreate();
    const LtData no = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(own, LI_RP_CRIT_RECEIVE, &no), 0u);
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(plate, own), 0u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5 * t, 0.5 * t, 4 * t}, 1.0));
    const LtData casts = RlDataNat32(1, LtTypeBoolean), traced = RlDataNat32(2, LtTypeEnum);
    ASSERT_EQ(LiShaderSetArg(shaders_.back(), "shadows", &casts), 0u);
    ASSERT_EQ(LiShaderSetArg(shaders_.back(), "shadow type", &traced), 0u);
    ASSERT_NO_FATAL_FAILURE(Shadows(true));
    const LtData on = RlDataNat32(1, LtTypeBoolean), zero = RlDataReal(0.0, LtTypeFloat),
                 none = RlDataNat32(0, LtTypeNat32);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_ADAP_MESHING, &on), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MIN_AREA, &zero), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_ELEMENTS, &none), 0u);
    ASSERT_EQ(LiExecute(0x60009), 0u);
    RlRadiosityEntity *e = nullptr;
    for (LtPrimitive copy : Copies())
        if (RlRadiosityEntityOfPrimitive(copy) && RlRadiosityEntityOfPrimitive(copy)->scene == tile)
            e = RlRadiosityEntityOfPrimitive(copy);
    ASSERT_NE(e, nullptr);
    const std::vector<void *> all = RadiosityElements(e);
    EXPECT_GT(all.size(), 1000u);
    EXPECT_LT(all.size(), 40000u);
    ASSERT_NO_FATAL_FAILURE(RadiosityExpectSound(e, t * t));
    double shortest = HUGE_VAL, lit = 0, dark = HUGE_VAL;
    for (void *q : all) {
        const std::vector<void *> corners = RlRadiosityElementCorners(e->mesh, q);
        for (size_t i = 0; i < 3; ++i) {
            const double *a = RlModelDoubles(e->mesh, corners[i], LI_PROP_VERT_WORLD);
            const double *b = RlModelDoubles(e->mesh, corners[(i + 1) % 3], LI_PROP_VERT_WORLD);
            shortest = std::min(shortest, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
            const double colour = RlModelDoubles(e->mesh, corners[i], LI_PROP_VERT_COLOUR)[0];
            if (a[0] > 0.5 * t)
                lit = std::max(lit, colour);
            if (a[0] < 0.3 * t)
                dark = std::min(dark, colour);
        }
    }
    // Halving edges of at least a millionth of the diagonal (1.5) leaves no
    // side below half of that.
    EXPECT_GE(shortest, 0.5e-6 * 1.5);
    EXPECT_GT(lit, 0.0);
    EXPECT_EQ(dark, 0.0);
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

namespace
{

// A floor copy's triangles: corner positions and colours (red), for
// sampling the interpolated radiosity and checking the mesh's shape.
struct FloorMesh
{
    struct Triangle
    {
        std::array<void *, 3> v;
        std::array<Vec, 3> p;
        std::array<double, 3> c;
    };
    std::vector<Triangle> triangles;
    size_t vertices = 0;

    static FloorMesh Of(LtPrimitive copy)
    {
        FloorMesh m;
        for (void *q = RlModelFirst(copy, LI_PROP_PRIM_POLYS), *first = q; q;) {
            const std::vector<void *> corners = RlRadiosityElementCorners(copy, q);
            if (corners.size() == 3) {
                Triangle t{};
                for (int k = 0; k < 3; ++k) {
                    t.v[k] = corners[k];
                    const double *x = RlModelDoubles(copy, corners[k], LI_PROP_VERT_WORLD);
                    t.p[k] = {x[0], x[1], x[2]};
                    t.c[k] = RlModelDoubles(copy, corners[k], LI_PROP_VERT_COLOUR)[0];
                }
                m.triangles.push_back(t);
            }
            q = RlModelNext(copy, q, LI_PROP_POLY_NEXT);
            if (q == first)
                break;
        }
        for (void *v = RlModelFirst(copy, LI_PROP_PRIM_VERTS), *first = v; v;) {
            ++m.vertices;
            v = RlModelNext(copy, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
        return m;
    }

    // The radiosity interpolated at (x, y) on the floor; NaN outside.
    double At(double x, double y) const
    {
        for (const Triangle &t : triangles) {
            const double d = (t.p[1][1] - t.p[2][1]) * (t.p[0][0] - t.p[2][0]) +
                             (t.p[2][0] - t.p[1][0]) * (t.p[0][1] - t.p[2][1]);
            if (d == 0)
                continue;
            const double l0 =
                ((t.p[1][1] - t.p[2][1]) * (x - t.p[2][0]) + (t.p[2][0] - t.p[1][0]) * (y - t.p[2][1])) / d;
            const double l1 =
                ((t.p[2][1] - t.p[0][1]) * (x - t.p[2][0]) + (t.p[0][0] - t.p[2][0]) * (y - t.p[2][1])) / d;
            const double l2 = 1 - l0 - l1;
            if (l0 >= -1e-12 && l1 >= -1e-12 && l2 >= -1e-12)
                return l0 * t.c[0] + l1 * t.c[1] + l2 * t.c[2];
        }
        return std::nan("");
    }

    // The radiosity at the 100 x 100 cell centres of the unit floor.
    std::vector<double> Samples() const
    {
        std::vector<double> out;
        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 100; ++j)
                out.push_back(At((i + 0.5) / 100, (j + 0.5) / 100));
        return out;
    }

    double Area() const
    {
        double total = 0;
        for (const Triangle &t : triangles) {
            const Vec e1{t.p[1][0] - t.p[0][0], t.p[1][1] - t.p[0][1], 0},
                e2{t.p[2][0] - t.p[0][0], t.p[2][1] - t.p[0][1], 0};
            total += std::fabs(e1[0] * e2[1] - e1[1] * e2[0]) / 2;
        }
        return total;
    }

    // Each undirected edge and how many triangles hold it.
    std::map<std::pair<void *, void *>, int> Edges() const
    {
        std::map<std::pair<void *, void *>, int> edges;
        for (const Triangle &t : triangles)
            for (int k = 0; k < 3; ++k)
                ++edges[std::minmax(t.v[k], t.v[(k + 1) % 3])];
        return edges;
    }

    std::set<std::array<void *, 3>> Corners() const
    {
        std::set<std::array<void *, 3>> out;
        for (Triangle t : triangles) {
            std::sort(t.v.begin(), t.v.end());
            out.insert(t.v);
        }
        return out;
    }
};

double Rms(const std::vector<double> &a, const std::vector<double> &b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / double(a.size()));
}

} // namespace

// The floor under a ceiling lit from just below it, with a plate turned 30
// degrees between them: the shadow the plate casts in the ceiling's light
// has edges across the coarse mesh's triangles. The
// improvement pass turns diagonals to follow them: the radiosity
// interpolated at 10^4 points comes nearer to a finer solve's (quality 7,
// eight times the triangles; quality 9 takes seconds more), no
// triangle it makes is below the smallest shape (0.2), and the floor keeps
// its area, vertices, triangles, edges (each held by one or two triangles)
// and so its Euler characteristic.
TEST_F(RadiosityShadows, ImprovingTheMeshBringsItsShadowEdgesNearerAFineSolve)
{
    material_ = Material(0.5);
    ASSERT_NO_FATAL_FAILURE(Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ASSERT_NO_FATAL_FAILURE(Quad({0, 0, 1}, {0, 1, 0}, {1, 0, 0}));
    const double c = std::cos(M_PI / 6) * 0.5, s = std::sin(M_PI / 6) * 0.5;
    LtPrimitive plate = Quad({0.5 - (c - s) / 2, 0.5 - (s + c) / 2, 0.5}, {c, s, 0}, {-s, c, 0});
    RlRadiosityRefinement *own = LiRadiosityRefinementCreate();
    const LtData no = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(own, LI_RP_CRIT_RECEIVE, &no), 0u);
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(plate, own), 0u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.95}, 1.0));
    const LtData target = RlDataReal(50.0, LtTypeFloat);
    auto floorCopy = [this]() -> LtPrimitive {
        for (LtPrimitive copy : Copies())
            if (RlRadiosityEntityOfPrimitive(copy) && RlRadiosityEntityOfPrimitive(copy)->scene == walls_[0])
                return copy;
        return nullptr;
    };

    // The fine solve, first bounce and on to half its power.
    ASSERT_EQ(LiExecute(0x60003), 0u);
    const LtData fine = RlDataNat32(7);
    ASSERT_EQ(LiControlSet(0x60014, &fine), 0u);
    ASSERT_NO_FATAL_FAILURE(Shadows(true));
    ASSERT_EQ(LiExecute(0x60009), 0u);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    ASSERT_NE(floorCopy(), nullptr);
    const FloorMesh reference = FloorMesh::Of(floorCopy());
    const std::vector<double> truth = reference.Samples();

    // The coarse solve, before and after the pass.
    ASSERT_EQ(LiExecute(0x60003), 0u);
    const LtData coarse = RlDataNat32(2);
    ASSERT_EQ(LiControlSet(0x60014, &coarse), 0u);
    ASSERT_NO_FATAL_FAILURE(Settings());
    ASSERT_NO_FATAL_FAILURE(Shadows(true));
    ASSERT_EQ(LiExecute(0x60009), 0u);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    ASSERT_NE(floorCopy(), nullptr);
    const FloorMesh before = FloorMesh::Of(floorCopy());
    ASSERT_LT(before.triangles.size() * 4, reference.triangles.size()) << "the fine mesh is finer";
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_ACCEPT_IMPROVE, &on), 0u);
    ASSERT_EQ(LiExecute(0x60008), 0u);
    const FloorMesh after = FloorMesh::Of(floorCopy());

    const std::vector<double> was = before.Samples(), is = after.Samples();
    for (const std::vector<double> *samples : {&truth, &was, &is})
        for (double v : *samples)
            ASSERT_FALSE(std::isnan(v)) << "every point lies on the floor's mesh";
    const double rmsBefore = Rms(was, truth), rmsAfter = Rms(is, truth);
    EXPECT_LT(rmsAfter, rmsBefore) << "before " << rmsBefore << ", after " << rmsAfter;
    std::printf("RMS against the finer solve: %.6f before the pass, %.6f after\n", rmsBefore, rmsAfter);

    const std::set<std::array<void *, 3>> old = before.Corners();
    size_t made = 0;
    for (const FloorMesh::Triangle &t : after.triangles) {
        std::array<void *, 3> key = t.v;
        std::sort(key.begin(), key.end());
        if (old.count(key))
            continue;
        ++made;
        const double a[3] = {t.p[0][0], t.p[0][1], t.p[0][2]}, b[3] = {t.p[1][0], t.p[1][1], t.p[1][2]},
                     d[3] = {t.p[2][0], t.p[2][1], t.p[2][2]};
        EXPECT_GE(RlRadiosityTriangleShape(a, b, d), 0.2);
    }
    EXPECT_GT(made, 0u) << "the pass swapped edges";
    EXPECT_NEAR(after.Area(), before.Area(), 1e-12);
    EXPECT_NEAR(after.Area(), 1.0, 1e-12);
    EXPECT_EQ(after.vertices, before.vertices);
    EXPECT_EQ(after.triangles.size(), before.triangles.size());
    const auto edgesBefore = before.Edges(), edgesAfter = after.Edges();
    EXPECT_EQ(edgesAfter.size(), edgesBefore.size());
    for (const auto &[edge, count] : edgesAfter)
        EXPECT_TRUE(count == 1 || count == 2) << count;
    EXPECT_EQ(long(after.vertices) - long(edgesAfter.size()) + long(after.triangles.size()),
              long(before.vertices) - long(edgesBefore.size()) + long(before.triangles.size()));
    LiPrimitiveSetRadiosityRefinement(plate, nullptr);
    LiRadiosityRefinementDestroy(own);
}
