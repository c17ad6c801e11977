// The solution-step executes over a scene built from the kit's current
// primitive list: a closed box of six walls lit by a point light, meshed
// and shot through LiExecute, its solution handed out by
// LiRadiosityGetSolution, the resets between steps, and the direct light
// taken out of the solution and put back.
#include "../../lisystem/tests/KitTestFixture.h"
#include "RadiosityBoxScene.h"
#include "RadiosityLights.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lishaddb.h"
#include "lishader.h"
#include "liview.h"
#include "lixform.h"
#include "rp_direct.h"
#include "rp_impro.h"
#include "rp_plgin.h"
#include "sh_image.h"
#include "sh_pipe.h"
#include "sh_plgin.h"
#include "rp_entity.h"
#include "rp_scene.h"
#include "rp_state.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_slist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

namespace
{

using Vec = std::array<double, 3>;

using RadiositySolutionSteps = RadiosityBoxScene;

// The direct light at every vertex as I h / r^3 after one light step,
// then a solve to the target. Every wall of the symmetric box holds the
// same, and the box as a whole the closed form 1 / (1 - rho) of the direct
// light: the vertices along the walls' shared edges take what the walls
// they border send them.
TEST_F(RadiositySolutionSteps, ABoxLitFromItsCentreTakesTheDirectLightThenItsInterreflections)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 2.0));
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr) << "no solution before a step";
    ASSERT_EQ(LiExecute(0x60009), 0u);
    EXPECT_EQ(State().solutionState, 2u);
    EXPECT_EQ(State().sceneLights, 1u);
    EXPECT_EQ(State().shootersShot, 1u);
    EXPECT_EQ(LiPrimitiveListGet(), primitives_) << "the application's list is back after the pass";
    const std::vector<LtPrimitive> copies = Copies();
    ASSERT_EQ(copies.size(), 6u);
    size_t vertices = 0;
    for (LtPrimitive p : copies)
        for (void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS), *first = v; v; ++vertices) {
            const double *x = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
            const double d[3] = {x[0] - 0.5, x[1] - 0.5, x[2] - 0.5};
            const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // Every wall is half a unit from the light.
            const double expected = 2.0 * 0.5 / (r * r * r);
            ASSERT_NEAR(RlModelDoubles(p, v, LI_PROP_VERT_COLOUR)[1], expected, 1e-12 * expected);
            v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
    EXPECT_GT(vertices, 6u * 4);
    const double direct = Received();

    const LtData target = RlDataReal(99.99, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    EXPECT_GE(State().convergence, 99.0);
    const double total = Received();
    EXPECT_NEAR(total / direct, 1 / (1 - 0.5), 0.015 * 2);
    // The six walls hold a sixth each.
    for (LtPrimitive p : copies) {
        double wall = 0;
        for (void *q = RlModelFirst(p, LI_PROP_PRIM_POLYS), *first = q; q;) {
            double mean = 0;
            for (void *v : RlRadiosityElementCorners(p, q))
                mean += RlModelDoubles(p, v, LI_PROP_VERT_COLOUR)[0] / 3;
            wall += RlRadiosityElementArea(p, q) * mean;
            q = RlModelNext(p, q, LI_PROP_POLY_NEXT);
            if (q == first)
                break;
        }
        EXPECT_NEAR(wall, total / 6, 0.01 * total / 6);
    }
}

// The closed box at each form-factor accuracy ("SOLID" between 4 and 64
// samples), coarse and with elements of at most 0.5 % of a wall: it holds
// 1 / (1 - rho) of the direct light, and finer elements come closer (what
// is left is the vertices' sampling of each shooter's factors).
TEST_F(RadiositySolutionSteps, AClosedBoxHoldsTheDirectLightOverOneMinusRhoAtEveryAccuracy)
{
    struct Case
    {
        LtNat32 accuracy, minSamples, maxSamples;
        double elementArea, tolerance;
        bool elements = false;
    } cases[] = {{0, 1, 1, 0, 0.01},
                 {1, 4, 64, 0, 0.01},
                 {2, 1, 1, 0, 0.01},
                 {2, 1, 1, 0.5, 0.003},
                 {2, 1, 1, 0, 0.01, true}};
    ASSERT_NO_FATAL_FAILURE(Box(0.3));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.4, 0.6}, 1.0));
    for (const Case &c : cases) {
        ASSERT_EQ(LiExecute(0x60003), 0u);
        ASSERT_NO_FATAL_FAILURE(Settings());
        const LtData sampling = RlDataNat32(c.elements ? 1 : 0, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(0x6002B, &sampling), 0u);
        const LtData accuracy = RlDataNat32(c.accuracy, LtTypeEnum);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_FF_ACCURACY, &accuracy), 0u);
        const LtData minSamples = RlDataNat32(c.minSamples, LtTypeNat32),
                     maxSamples = RlDataNat32(c.maxSamples, LtTypeNat32);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_SAMPLES, &maxSamples), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MIN_SAMPLES, &minSamples), 0u);
        if (c.elementArea > 0) {
            const LtData area = RlDataReal(c.elementArea, LtTypeFloat);
            ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_ELT_AREA, &area), 0u);
        }
        ASSERT_EQ(LiExecute(0x60009), 0u);
        const double direct = Received();
        const LtData target = RlDataReal(99.999, LtTypeFloat);
        ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
        ASSERT_EQ(LiExecute(0x60007), 0u);
        const double ratio = Received() / direct;
        EXPECT_NEAR(ratio, 1 / (1 - 0.3), c.tolerance / (1 - 0.3))
            << c.accuracy << " " << c.elementArea << " " << c.elements;
    }
}

// Walls without a material of their own are lit through the kit's
// default material: the direct light at a vertex is k I h / r^3 with k its
// diffuse reflectance, and every patch's colour is evaluated (no
// diagnostic 1272).
TEST_F(RadiositySolutionSteps, PrimitivesWithoutAMaterialAreLitThroughTheKitsDefault)
{
    ASSERT_NO_FATAL_FAILURE(Box(0));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 1.0));
    ASSERT_EQ(LiExecute(0x60009), 0u);
    LtPrimitive copy = Copies().front();
    ASSERT_NE(RlRadiosityEntitiesFirst()->material, nullptr);
    const double k =
        LiMaterialDiffuseReflectance(static_cast<LtMaterial>(RlRadiosityEntitiesFirst()->material));
    EXPECT_GT(k, 0.0);
    for (void *v = RlModelFirst(copy, LI_PROP_PRIM_VERTS), *first = v; v;) {
        const double *x = RlModelDoubles(copy, v, LI_PROP_VERT_WORLD);
        const double d[3] = {x[0] - 0.5, x[1] - 0.5, x[2] - 0.5};
        const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double expected = k * 0.5 / (r * r * r);
        EXPECT_NEAR(RlModelDoubles(copy, v, LI_PROP_VERT_COLOUR)[2], expected, 1e-12 * expected);
        v = RlModelNext(copy, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    const LtData target = RlDataReal(60.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    EXPECT_TRUE(RecordedWith(1272).empty()) << "every patch's colour evaluated";
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        for (RlRadiosityPatch *p = e->patches; p; p = p->next) {
            ASSERT_TRUE(p->reflectanceCached);
            EXPECT_GT(p->reflectance[1], 0.0);
        }
}

// A reset that keeps the mesh copies (0x60006) or restarts on the mesh
// (0x60004) and a new step give the fresh solve's colours exactly.
TEST_F(RadiositySolutionSteps, AResetAndANewStepGiveTheFreshSolution)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.6));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    const LtData target = RlDataReal(90.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> fresh = Colours();
    const LtNat32 shot = State().shootersShot;
    ASSERT_FALSE(fresh.empty());

    ASSERT_EQ(LiExecute(0x60004), 0u);
    EXPECT_EQ(State().solutionState, 4u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    EXPECT_EQ(Colours(), fresh) << "the restart shoots the light again from the first";
    EXPECT_EQ(State().shootersShot, shot);

    ASSERT_EQ(LiExecute(0x60006), 0u);
    EXPECT_EQ(State().solutionState, 1u);
    Settings();
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u) << "a step after the reset solves again";
    EXPECT_EQ(State().solutionState, 2u);
    EXPECT_EQ(Colours(), fresh);
}

// Vertex colours the scene's primitives carry are no light: the copies
// start black, so a solve of coloured walls equals the solve of plain ones
// (as a restart or a restored solution does), and a scene without lights
// solves to black.
TEST_F(RadiositySolutionSteps, VertexColoursOfTheSceneAreNoPartOfTheSolution)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.6));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    const LtData target = RlDataReal(90.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> plain = Colours();
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(LiExecute(0x60003), 0u);

    const LtNat32 colour = LI_PROP_VERT_COLOUR;
    for (LtPrimitive p : walls_) {
        ASSERT_EQ(LiPrimitiveSetContents(p, LiContentsUnion(LiPrimitiveGetContents(p), 1, &colour)), 0u);
        for (void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS), *first = v; v;) {
            double *c = RlModelDoubles(p, v, LI_PROP_VERT_COLOUR);
            ASSERT_NE(c, nullptr);
            c[0] = 0.8, c[1] = 0.3, c[2] = 0.1;
            v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
    }
    Settings();
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    EXPECT_EQ(Colours(), plain);

    ASSERT_EQ(LiExecute(0x60003), 0u);
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    Settings();
    ASSERT_EQ(LiExecute(0x60005), 0x20000010u) << "meshed, and told there is no light";
    const std::vector<double> unlit = Colours();
    ASSERT_FALSE(unlit.empty());
    EXPECT_TRUE(std::all_of(unlit.begin(), unlit.end(), [](double c) { return c == 0; }));
    ASSERT_EQ(LiLightListSet(lights_), 0u);
}

TEST_F(RadiositySolutionSteps, WithoutLightsTheSceneIsMeshedAndOnlyTheMeshingStepSucceeds)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_EQ(LiExecute(0x60005), 0x20000010u);
    EXPECT_EQ(RecordedWith(1317).size(), 1u);
    EXPECT_EQ(State().sceneLights, 0u);
    EXPECT_EQ(State().meshingStage, 6u);
    EXPECT_EQ(Copies().size(), 6u);
    ASSERT_EQ(LiExecute(0x60006), 0u);
    Settings();
    EXPECT_EQ(LiExecute(0x60001) & 0x40000002u, 0x40000002u);
    EXPECT_EQ(State().meshingStage, 6u) << "meshed before the sources were counted";
}

// A polygon that cannot be triangulated loses its entity and its mesh
// copy at meshing; the solution list no longer names the copy, so the
// reset that forgets the scene does not destroy it a second time
// (fuzz-found).
TEST_F(RadiositySolutionSteps, AnUnmeshablePolygonLeavesTheSolutionWithItsCopy)
{
    material_ = Material(0.5);
    Quad({2, 0, 0}, {1, 0, 0}, {2, 0, 0});
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 1.0));
    ASSERT_EQ(LiExecute(0x60005), 0u);
    EXPECT_EQ(RecordedWith(1318).size(), 1u);
    EXPECT_EQ(State().entities, 6u);
    EXPECT_EQ(Copies().size(), 6u);
    EXPECT_EQ(LiExecute(0x60003), 0u);
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
}

TEST_F(RadiositySolutionSteps, ABuildNeedsAPrimitiveListWithSomethingThatTakesPart)
{
    EXPECT_EQ(LiExecute(0x60001), 0x40000012u) << "no primitive list";
    // A primitive that does not receive is an occluder and drawn as it is.
    material_ = Material(0.5);
    LtPrimitive dark = Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    LtPrimitive lit = Quad({0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    RlRadiosityRefinement *own = LiRadiosityRefinementCreate();
    const LtData no = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(own, LI_RP_CRIT_RECEIVE, &no), 0u);
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(dark, own), 0u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 1.0));
    ASSERT_EQ(RlRadiositySceneBuild(), 0u);
    auto members = [](LtReference *ring) {
        std::vector<LtPrimitive> out;
        RlGenericReference *last = RlRing(ring);
        for (RlGenericReference *n = last ? last->next : nullptr; n;) {
            out.push_back(static_cast<LtPrimitive>(n->data));
            n = n == last ? nullptr : n->next;
        }
        return out;
    };
    // In the order built: walked from the list's last primitive.
    EXPECT_EQ(members(RlRadiositySceneOccluders()), (std::vector<LtPrimitive>{lit, dark}));
    const std::vector<LtPrimitive> scene = members(RlRadiositySceneList());
    ASSERT_EQ(scene.size(), 2u);
    EXPECT_TRUE(LiPrimitiveGetFlags(scene[0]) & kRlRadiosityMeshCopy);
    EXPECT_EQ(scene[1], dark);
    ASSERT_NE(RlRadiosityEntitiesFirst(), nullptr);
    EXPECT_EQ(RlRadiosityEntitiesFirst()->scene, lit);
    EXPECT_EQ(RlRadiosityEntitiesFirst()->next, nullptr)
        << "no entity for the primitive that does not receive";
    LiPrimitiveSetRadiosityRefinement(dark, nullptr);
    LiRadiosityRefinementDestroy(own);
}

// Only the light shot: taking its direct light out leaves nothing; after
// the interreflections it leaves the indirect part, every colour at least
// zero, and putting it back gives the colours again.
TEST_F(RadiositySolutionSteps, DirectLightRemovedAndPutBack)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 1.0));
    // With nothing shot yet the light is still to come.
    State().shootersToShoot = 0;
    ASSERT_EQ(LiExecute(0x60001), 0u);
    LtPrimitive copy = Copies().front();
    EXPECT_EQ(LiPrimitiveRemoveDirect(copy), 0x40000012u) << "before every light is shot";
    EXPECT_EQ(LiExecute(0x6000A), 0x40000012u);

    ASSERT_EQ(LiExecute(0x60009), 0u);
    EXPECT_EQ(LiPrimitiveReplaceDirect(copy), 0u) << "nothing removed";
    ASSERT_EQ(LiPrimitiveRemoveDirect(copy), 0u);
    EXPECT_TRUE(LiPrimitiveGetFlags(copy) & kRlDirectRemoved);
    for (void *v = RlModelFirst(copy, LI_PROP_PRIM_VERTS), *first = v; v;) {
        const double *c = RlModelDoubles(copy, v, LI_PROP_VERT_COLOUR);
        EXPECT_EQ(c[0], 0.0);
        v = RlModelNext(copy, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    ASSERT_EQ(LiPrimitiveReplaceDirect(copy), 0u);
    EXPECT_FALSE(LiPrimitiveGetFlags(copy) & kRlDirectRemoved);

    const LtData target = RlDataReal(95.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> full = Colours();
    const double total = Received();
    // Every copy of the current list through the pass (the application
    // shows the solution); a second removal changes nothing.
    ASSERT_EQ(LiPrimitiveListSet(static_cast<LtReference *>(LiRadiosityGetSolution())), 0u);
    ASSERT_EQ(LiExecute(0x6000A), 0u);
    EXPECT_EQ(LiPrimitiveListGet(), LiRadiosityGetSolution()) << "the list is back after the pass";
    const std::vector<double> indirect = Colours();
    ASSERT_EQ(LiExecute(0x6000A), 0u);
    EXPECT_EQ(Colours(), indirect);
    EXPECT_EQ(LiPrimitiveRemoveDirect(copy), 0u);
    EXPECT_EQ(Colours(), indirect);
    ASSERT_EQ(indirect.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_GE(indirect[i], 0.0) << i;
        EXPECT_LT(indirect[i], full[i]) << i;
    }
    // The light's share of the walls' power is what the direct step gave.
    EXPECT_GT(Received(), 0.4 * total);
    EXPECT_LT(Received(), 0.5 * total);
    ASSERT_EQ(LiExecute(0x6000B), 0u);
    const std::vector<double> back = Colours();
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_NEAR(back[i], full[i], 1e-12 * full[i]) << i;
    // A restart shoots the lights again: nothing is marked removed.
    ASSERT_EQ(LiPrimitiveRemoveDirect(copy), 0u);
    EXPECT_TRUE(LiPrimitiveGetFlags(copy) & kRlDirectRemoved);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_EQ(LiExecute(0x60004), 0u);
    EXPECT_FALSE(LiPrimitiveGetFlags(copy) & kRlDirectRemoved);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> again = Colours();
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_NEAR(again[i], full[i], 1e-12 * full[i]) << i;
}

// A light changed in a solved scene: its twin takes back what it
// delivered and the new light shoots, which leaves the lights-only
// solution of the new light. (Retiring the pair once counted both as
// lights no longer waiting, and the solution, holding no unshot power,
// was taken as converged before the new light shot.)
TEST_F(RadiositySolutionSteps, AChangedLightLeavesTheNewLightsSolution)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    LtShader first = Point({0.3, 0.5, 0.6}, 1.0);
    lights_ = LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(first));
    ASSERT_EQ(LiLightListSet(lights_), 0u);
    ASSERT_EQ(LiExecute(0x60002), 0u);
    LtShader second = Point({0.6, 0.4, 0.5}, 2.0);
    shaders_.push_back(second);
    // The module takes the first light over and destroys it once its
    // twin has shot.
    ASSERT_EQ(LiRadiosityChangeLight(first, second, 0), 0u);
    ASSERT_EQ(LiExecute(0x60002), 0u);
    const std::vector<double> changed = Colours();

    ASSERT_EQ(LiExecute(0x60003), 0u);
    Settings();
    ASSERT_EQ(LiExecute(0x60002), 0u);
    const std::vector<double> fresh = Colours();
    ASSERT_EQ(changed.size(), fresh.size());
    ASSERT_FALSE(fresh.empty());
    for (size_t i = 0; i < fresh.size(); ++i)
        EXPECT_NEAR(changed[i], fresh[i], 1e-9 * (1 + fresh[i])) << i;
}

TEST_F(RadiositySolutionSteps, WithoutSourcesThereIsNoDirectLightToTake)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_EQ(LiExecute(0x60005), 0x20000010u);
    LtPrimitive copy = Copies().front();
    EXPECT_EQ(LiPrimitiveRemoveDirect(copy), 0u);
    EXPECT_EQ(LiPrimitiveReplaceDirect(copy), 0u);
    EXPECT_EQ(LiExecute(0x6000A), 0u);
    EXPECT_EQ(LiExecute(0x6000B), 0u);
    EXPECT_FALSE(LiPrimitiveGetFlags(copy) & kRlDirectRemoved);
    EXPECT_EQ(LiPrimitiveRemoveDirect(nullptr), 0x40000012u);
}

} // namespace

namespace
{

// The elements of a mesh copy in ring order.
std::vector<void *> ElementsOf(LtPrimitive p)
{
    std::vector<void *> out;
    for (void *q = RlModelFirst(p, LI_PROP_PRIM_POLYS), *first = q; q;) {
        out.push_back(q);
        q = RlModelNext(p, q, LI_PROP_POLY_NEXT);
        if (q == first)
            break;
    }
    return out;
}

const double *At(LtPrimitive p, void *v)
{
    return RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
}

double Shape(LtPrimitive p, const std::vector<void *> &c)
{
    return RlRadiosityTriangleShape(At(p, c[0]), At(p, c[1]), At(p, c[2]));
}

// The RMS difference on the floor z = 0 between the colour interpolated
// over the element holding each of 100 x 100 cell centres and the exact
// direct light I h / r^3 of a point light at height h.
double FloorError(LtPrimitive floor, const Vec &light, double intensity)
{
    const std::vector<void *> elements = ElementsOf(floor);
    double sum = 0;
    int n = 0;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            const double x = (i + 0.5) / 100, y = (j + 0.5) / 100;
            for (void *q : elements) {
                const std::vector<void *> c = RlRadiosityElementCorners(floor, q);
                const double *a = At(floor, c[0]), *b = At(floor, c[1]), *d = At(floor, c[2]);
                const double det = (b[0] - a[0]) * (d[1] - a[1]) - (d[0] - a[0]) * (b[1] - a[1]);
                const double u = ((x - a[0]) * (d[1] - a[1]) - (d[0] - a[0]) * (y - a[1])) / det,
                             w = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / det;
                if (u < -1e-12 || w < -1e-12 || u + w > 1 + 1e-12)
                    continue;
                const double got = (1 - u - w) * RlModelDoubles(floor, c[0], LI_PROP_VERT_COLOUR)[1] +
                                   u * RlModelDoubles(floor, c[1], LI_PROP_VERT_COLOUR)[1] +
                                   w * RlModelDoubles(floor, c[2], LI_PROP_VERT_COLOUR)[1];
                const double dx = x - light[0], dy = y - light[1], h = light[2];
                const double r = std::sqrt(dx * dx + dy * dy + h * h);
                const double exact = intensity * h / (r * r * r);
                sum += (got - exact) * (got - exact);
                ++n;
                break;
            }
        }
    EXPECT_EQ(n, 10000) << "every sample lies in an element";
    return std::sqrt(sum / n);
}

// What improvement may not change in a mesh copy: its area, its counts of
// vertices, edges and elements (so its Euler characteristic), and the
// links of every radiosity edge to the two elements whose corners it
// joins.
struct MeshFigures
{
    double area = 0;
    size_t vertices = 0, edges = 0, elements = 0;
};

MeshFigures Figures(RlRadiosityEntity *e)
{
    MeshFigures f;
    for (void *q : ElementsOf(e->mesh)) {
        f.area += RlRadiosityElementArea(e->mesh, q);
        ++f.elements;
    }
    for (void *v = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS), *first = v; v; ++f.vertices) {
        v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
        if (v == first)
            break;
    }
    f.edges = e->edges.count;
    return f;
}

void ExpectEdgeLinks(RlRadiosityEntity *e)
{
    RlRadiosityEdge *start = e->edges.current, *edge = start;
    size_t walked = 0;
    do {
        for (int side = 0; side < 2; ++side) {
            void *q = edge->polygon[side];
            if (!q)
                continue;
            const std::vector<void *> c = RlRadiosityElementCorners(e->mesh, q);
            ASSERT_EQ(c.size(), 3u);
            // Side 0 runs from vertex 1 to vertex 2, side 1 the other way.
            bool found = false;
            for (int i = 0; i < 3; ++i) {
                const void *from = c[i], *to = c[(i + 1) % 3];
                found |= side == 0 ? from == edge->vertex1 && to == edge->vertex2
                                   : from == edge->vertex2 && to == edge->vertex1;
            }
            EXPECT_TRUE(found) << "an edge links an element that does not hold it";
        }
        edge = edge->next;
    } while (edge != start && ++walked <= e->edges.count);
    EXPECT_EQ(walked + 1, e->edges.count);
}

} // namespace

// A box lit by a point light close to its floor, after the light step
// (the floor's 64 elements):
// improvement swaps diagonals on the floor where the direct light falls
// off, and the interpolated light follows the exact I h / r^3 better,
// while no swapped element falls below the smallest shape and the
// meshes keep their areas, counts and edge links.
TEST_F(RadiositySolutionSteps, ImprovementFollowsTheLightBetterAndKeepsTheMeshWhole)
{
    // Low over the floor, off its centre: the light peaks sharply between
    // the floor's vertices (lights higher up or over a vertex leave every
    // diagonal as it is).
    const Vec light{0.3, 0.4, 0.05};
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight(light, 1.0));
    ASSERT_EQ(LiExecute(0x60009), 0u);
    LtPrimitive floor = nullptr;
    for (LtPrimitive p : Copies()) {
        bool flat = true;
        for (void *q : ElementsOf(p))
            for (void *v : RlRadiosityElementCorners(p, q))
                flat &= At(p, v)[2] == 0;
        if (flat)
            floor = p;
    }
    ASSERT_NE(floor, nullptr);
    const double before = FloorError(floor, light, 1.0);
    std::vector<MeshFigures> figures;
    std::vector<std::vector<std::vector<void *>>> corners;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
        figures.push_back(Figures(e));
        corners.emplace_back();
        for (void *q : ElementsOf(e->mesh))
            corners.back().push_back(RlRadiosityElementCorners(e->mesh, q));
    }

    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_ACCEPT_IMPROVE, &on), 0u);
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_EQ(State().meshImproved, 1u);
    const double after = FloorError(floor, light, 1.0);
    size_t changed = 0, k = 0;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next, ++k) {
        const MeshFigures now = Figures(e);
        EXPECT_NEAR(now.area, figures[k].area, 1e-12);
        EXPECT_EQ(now.vertices, figures[k].vertices);
        EXPECT_EQ(now.edges, figures[k].edges);
        EXPECT_EQ(now.elements, figures[k].elements);
        ASSERT_NO_FATAL_FAILURE(ExpectEdgeLinks(e));
        const std::vector<void *> elements = ElementsOf(e->mesh);
        for (size_t i = 0; i < elements.size(); ++i) {
            const std::vector<void *> c = RlRadiosityElementCorners(e->mesh, elements[i]);
            if (c == corners[k][i])
                continue;
            ++changed;
            EXPECT_GE(Shape(e->mesh, c), 0.2);
        }
    }
    EXPECT_GT(changed, 0u) << "the floor's fall-off swaps some diagonals";
    EXPECT_LT(after, before);
    std::printf("floor RMS %.6g before, %.6g after; %zu elements changed\n", before, after, changed);
}

namespace
{

// The plug-in light over a solved box: at image start it takes part in
// every material's shading because the list holds mesh copies, a point on
// a copy gets its radiosity over the diffuse factor in the diffuse term
// (and the ambient colour with the ambient term on) and the light terms it
// takes over by what has been taken out of the solution; other terms and
// other primitives are left alone.
TEST_F(RadiositySolutionSteps, ThePluginLightAddsTheSolutionToPointsOnMeshCopies)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 2.0));
    RlPluginLight *light = RlRadiosityPluginLight();
    ASSERT_NE(light, nullptr);
    LtNat32 registered = 0;
    ASSERT_EQ(LiShadingPluginLightIsRegistered(light, &registered), 0u);
    EXPECT_EQ(registered, 1u);
    // Without mesh copies in the list it takes no part.
    LtInt32 global = -1;
    ASSERT_EQ(RlRadiosityPluginLightAttach(light, &global), 0u);
    EXPECT_EQ(global, 0);

    ASSERT_EQ(LiExecute(0x60009), 0u);
    const std::vector<LtPrimitive> copies = Copies();
    ASSERT_EQ(copies.size(), 6u);
    LtPrimitive copy = copies[0];
    LtMaterial material = LiPrimitiveGetMaterial(copy);
    ASSERT_NE(material, nullptr);
    const double k = *RlModelDoubles(copy, copy->record, kRlPropDiffuseFactor);
    ASSERT_GT(k, 0.1);
    auto *solution = static_cast<LtReference *>(LiRadiosityGetSolution());
    ASSERT_EQ(LiPrimitiveListSet(solution), 0u);

    ASSERT_EQ(RlPluginLightsImageBegin(), 0u);
    EXPECT_EQ(light->global, 1u);
    bool active = false;
    for (RlPluginLightReference *r = RlPluginLightActiveList(RlShadingContextGet()); r; r = r->next)
        active = active || r->light == light;
    EXPECT_TRUE(active);
    // Through the diffuse term: the light takes over every light term, so
    // the term is the radiosity over k.
    RlShadingContext *context = RlShadingContextGet();
    RlShaderGlobals *g = LiShaderGetGlobals();
    ASSERT_NE(g, nullptr);
    double radiosity[3] = {0.3, 0.2, 0.1};
    g->prim = copy;
    g->Ci = radiosity;
    g->material = material;
    ASSERT_EQ(RlPluginLightsPreShade(context), 0u);
    ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
    double out[3] = {0, 0, 0};
    ASSERT_EQ(LiDiffuseTerm(out), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], radiosity[i] / k, 1e-12) << i;
    // The specular term is not the solution's.
    double specular[3] = {0, 0, 0};
    ASSERT_EQ(LiSpecularTerm(specular, 10), 0u);
    EXPECT_LT(specular[0], radiosity[0] / k / 2);

    // The callback itself: the colour and the mask by the copy's flags.
    struct Case
    {
        LtNat32 flags, mask;
        bool ambient;
    } cases[] = {{0, 0x7FF, false}, {0x100000, 0x604, true}, {0x300000, 0, false}, {0x200000, 0x7FF, true}};
    const LtNat32 flags = LiPrimitiveGetFlags(copy);
    State().ambient[0] = 0.01, State().ambient[1] = 0.02, State().ambient[2] = 0.03;
    for (const Case &c : cases) {
        LiPrimitiveSetFlags(copy, (flags & ~0x300000u) | c.flags);
        State().ambientTerm = c.ambient;
        LtNat32 mask = 0x1000;
        double colour[3] = {1, 1, 1};
        ASSERT_EQ(RlRadiosityPluginLightIlluminate(light, nullptr, nullptr, g, nullptr, &mask, colour), 0u);
        EXPECT_EQ(mask, 0x1000 | c.mask) << std::hex << c.flags;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(colour[i], 1 + radiosity[i] / k + (c.ambient ? State().ambient[i] : 0), 1e-12);
    }
    LiPrimitiveSetFlags(copy, flags);
    State().ambientTerm = 0;
    // A factor below 1e-6 adds nothing but still takes the terms over; a
    // primitive that is no mesh copy is left alone.
    const double kept = k;
    *RlModelDoubles(copy, copy->record, kRlPropDiffuseFactor) = 1e-7;
    LtNat32 mask = 0;
    double colour[3] = {0, 0, 0};
    ASSERT_EQ(RlRadiosityPluginLightIlluminate(light, nullptr, nullptr, g, nullptr, &mask, colour), 0u);
    EXPECT_EQ(mask, 0x7FFu);
    EXPECT_EQ(colour[0], 0.0);
    *RlModelDoubles(copy, copy->record, kRlPropDiffuseFactor) = kept;
    g->prim = walls_[0];
    mask = 0;
    ASSERT_EQ(RlRadiosityPluginLightIlluminate(light, nullptr, nullptr, g, nullptr, &mask, colour), 0u);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(colour[0], 0.0);
    g->prim = nullptr;
    g->Ci = g->storageCi;
    g->material = nullptr;

    ASSERT_EQ(RlPluginLightsImageEnd(), 0u);
    EXPECT_EQ(RlPluginLightActiveList(RlShadingContextGet()), nullptr);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
}

} // namespace

namespace
{

// The parent (263) each mesh copy of the solution names.
std::vector<LtPrimitive> CopyParents()
{
    std::vector<LtPrimitive> parents;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
        LtData parent{};
        EXPECT_EQ(LiPrimitiveGetProperty(e->mesh, LI_PROP_PRIM_PARENT, &parent) & 2, 0u);
        parents.push_back(parent.value.ptr
                              ? static_cast<LtPrimitive>(RlGeomKeyObjectAt(parent.value.ptr, kRlKeyPrimitive))
                              : nullptr);
    }
    return parents;
}

// The box's walls inside a group inside a group: the members take part as
// they would alone (one entity each, the wall its scene primitive) and the
// solution is the plain box's; each copy names the outer group as its
// parent (an area light over that group emits from them), a plain wall's
// copy none.
TEST_F(RadiositySolutionSteps, WallsInNestedGroupsAreSolvedAsTheyAreAlone)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.4, 0.6}, 1.0));
    const LtData target = RlDataReal(99.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> plain = Colours();
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(CopyParents(), std::vector<LtPrimitive>(6, nullptr));

    LtPrimitive inner = LiPrimitiveCreateGroup(primitives_);
    ASSERT_NE(inner, nullptr);
    LtReference *innerRing = LiPrimitiveReferenceCreate(inner);
    LtPrimitive outer = LiPrimitiveCreateGroup(innerRing);
    ASSERT_NE(outer, nullptr);
    LtReference *list = LiPrimitiveReferenceCreate(outer);
    ASSERT_EQ(LiExecute(0x60003), 0u);
    ASSERT_NO_FATAL_FAILURE(Settings());
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    std::vector<LtPrimitive> scenes;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        scenes.push_back(e->scene);
    EXPECT_EQ(scenes.size(), 6u);
    for (LtPrimitive wall : walls_)
        EXPECT_EQ(std::count(scenes.begin(), scenes.end(), wall), 1) << "one entity a wall";
    const std::vector<double> grouped = Colours();
    ASSERT_EQ(grouped.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(grouped[i], plain[i], 1e-12 * (1 + plain[i])) << i;
    EXPECT_EQ(CopyParents(), std::vector<LtPrimitive>(6, outer));

    ASSERT_EQ(LiExecute(0x60003), 0u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    LiPrimitiveReferenceDestroy(list, 0);
    LiPrimitiveDestroy(outer);
    LiPrimitiveReferenceDestroy(innerRing, 0);
    LiPrimitiveDestroy(inner);
}

} // namespace

namespace
{

// The box's walls as the members of an instance: its expansion's copies
// are solved (one entity each, the instance standing for all of them) and
// the solution is the plain box's; a reset lets the copies go.
TEST_F(RadiositySolutionSteps, AnInstancesCopiesAreSolvedAndTheInstanceStandsForThem)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.4, 0.6}, 1.0));
    const LtData target = RlDataReal(99.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> plain = Colours();
    ASSERT_FALSE(plain.empty());

    LtPrimitive instance = LiPrimitiveCreateInstance(primitives_);
    ASSERT_NE(instance, nullptr);
    LtReference *list = LiPrimitiveReferenceCreate(instance);
    ASSERT_EQ(LiExecute(0x60003), 0u);
    ASSERT_NO_FATAL_FAILURE(Settings());
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    size_t entities = 0;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next, ++entities)
        EXPECT_EQ(e->scene, instance);
    EXPECT_EQ(entities, 6u);
    for (LtPrimitive copy : Copies())
        for (LtPrimitive wall : walls_)
            EXPECT_NE(copy, wall);
    const std::vector<double> solved = Colours();
    ASSERT_EQ(solved.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(solved[i], plain[i], 1e-12 * (1 + plain[i])) << i;

    ASSERT_EQ(LiExecute(0x60003), 0u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    LiPrimitiveReferenceDestroy(list, 0);
    LiPrimitiveDestroy(instance);
}

} // namespace

LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);

namespace
{

// Copies whose contents widen between the steps (as a renderer's drawing
// may widen them: every record moves) are followed: the light step, the
// refinement to the target and a further improvement give what a solve
// whose copies stayed put gives, value for value.
TEST_F(RadiositySolutionSteps, CopiesWidenedBetweenStepsAreSolvedAsIfTheyStayedPut)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    const LtNat32 wider[] = {LI_PROP_POLY_ANGLE, LI_PROP_VERT_NORMAL, LI_PROP_PRIM_BOUNDS};
    std::vector<double> colours[2];
    for (int widen = 0; widen < 2; ++widen) {
        SCOPED_TRACE(widen ? "widened between the steps" : "staying put");
        ASSERT_EQ(LiExecute(0x60003), 0u);
        ASSERT_NO_FATAL_FAILURE(Settings());
        const LtData target = RlDataReal(95.0, LtTypeFloat);
        ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
        size_t moved = 0;
        auto between = [&](int step) {
            if (!widen)
                return;
            for (LtPrimitive copy : Copies()) {
                void *before = RlModelFirst(copy, LI_PROP_PRIM_VERTS);
                LtContents c = LiContentsUnion(LiPrimitiveGetContents(copy), 1, &wider[step]);
                ASSERT_NE(c, nullptr);
                ASSERT_EQ(LiPrimitiveSetContents(copy, c), 0u);
                moved += RlModelFirst(copy, LI_PROP_PRIM_VERTS) != before;
            }
        };
        ASSERT_EQ(LiExecute(0x60005), 0u);
        between(0);
        ASSERT_EQ(LiExecute(0x60002), 0u);
        between(1);
        ASSERT_EQ(LiExecute(0x60007), 0u);
        between(2);
        ASSERT_EQ(LiExecute(0x60008), 0u);
        EXPECT_TRUE(RecordedWith(373).empty());
        if (widen) {
            EXPECT_EQ(moved, 3u * 6) << "every copy's records moved at every widening";
        }
        colours[widen] = Colours();
    }
    ASSERT_FALSE(colours[0].empty());
    EXPECT_EQ(colours[1], colours[0]);
}

// A renderer that draws the solution may widen a copy's contents, which
// moves its records and keeps their keys: the next step goes on. A copy
// whose polygons were changed stops the solution with message 373.
TEST_F(RadiositySolutionSteps, AMovedRecordIsTheSameMeshAndAChangedMeshStopsTheSolution)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.4, 0.6}, 1.0));
    ASSERT_EQ(LiExecute(0x60005), 0u);
    const LtNat32 angle = LI_PROP_POLY_ANGLE;
    size_t moved = 0;
    for (LtPrimitive copy : Copies()) {
        void *before = RlModelFirst(copy, LI_PROP_PRIM_POLYS);
        LtContents wider = LiContentsUnion(LiPrimitiveGetContents(copy), 1, &angle);
        ASSERT_NE(wider, nullptr);
        ASSERT_EQ(LiPrimitiveSetContents(copy, wider), 0u);
        moved += RlModelFirst(copy, LI_PROP_PRIM_POLYS) != before;
    }
    EXPECT_EQ(moved, 6u) << "the wider contents moved every copy's polygons";
    EXPECT_EQ(LiExecute(0x60002), 0u);
    EXPECT_TRUE(RecordedWith(373).empty());

    // The copy's polygons destroyed, as a host that edits it would.
    LtPrimitive copy = Copies().front();
    ASSERT_EQ(LiPolygonDestroy(copy, nullptr), 0u);
    EXPECT_EQ(LiExecute(0x60002), 2u);
    EXPECT_EQ(RecordedWith(373).size(), 1u);
}

// The procedural class of the placed-compound test: its expansion makes a
// copy of each wall carrying the procedural primitive's transform and the
// mark of what an expansion made (0x400), as a host's procedural geometry
// does.
std::vector<LtPrimitive> *g_proceduralWalls = nullptr;
LtReference *ExpandWalls(LtPrimitive procedural, void *, LtContents, LtNat32)
{
    LtReference *out = nullptr;
    for (LtPrimitive wall : *g_proceduralWalls) {
        LtPrimitive copy = LiPrimitiveCopy(wall, nullptr);
        if (!copy || (LiPrimitiveSetTransform(copy, LiPrimitiveGetTransform(procedural)) & 2) ||
            (LiPrimitiveSetFlags(copy, LiPrimitiveGetFlags(copy) | 0x400) & 2))
            return out;
        out = LiPrimitiveReferenceAppend(out, LiPrimitiveReferenceCreate(copy));
    }
    return out;
}

// The box's scene with the transform module, which places compounds.
class RadiosityPlacedCompounds : public RadiosityBoxScene
{
protected:
    std::vector<LtEntryFunc> ExtraModules() override { return {LiEntryTransforms}; }
};

// The box's walls built three units off along x, inside a group whose own
// transform moves them back, inside a procedural primitive whose
// expansion places them back, and inside a placed group holding that
// procedural primitive: each compound's placed copies are solved (one
// entity each, the outermost compound standing for all of them, the
// copies' corners back in the unit cube) and the solution is the plain
// box's; a reset lets the copies go. A procedural primitive that makes
// nothing is drawn as it is.
TEST_F(RadiosityPlacedCompounds, GroupsProceduralAndPolygonalPrimitivesAreSolvedWhereTheyArePlaced)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.4, 0.6}, 1.0));
    const LtData target = RlDataReal(99.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> plain = Colours();
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(LiExecute(0x60003), 0u);

    for (LtPrimitive wall : walls_)
        for (void *v = RlModelFirst(wall, LI_PROP_PRIM_VERTS), *first = v; v;) {
            RlModelDoubles(wall, v, LI_PROP_VERT_WORLD)[0] += 3;
            v = RlModelNext(wall, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
    LtTransform back = LiTransformCreate();
    const LtFloat left[3] = {-3, 0, 0}, right[3] = {3, 0, 0};
    ASSERT_EQ(LiTransformTranslate(back, left), 0u);
    LtTransform there = LiTransformCreate();
    ASSERT_EQ(LiTransformTranslate(there, right), 0u);
    LtTransform twice = LiTransformCopy(back);
    ASSERT_EQ(LiTransformConcatenate(twice, back), 0u);

    // Groups hold transforms of their own (else a group's transform goes to
    // its members).
    const LtData own = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0xF0001, &own), 0u);
    LtPrimitive group = LiPrimitiveCreateGroup(primitives_);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(LiPrimitiveSetTransform(group, back), 0u);
    ASSERT_TRUE(LiPrimitiveGetFlags(group) & 0x200);
    g_proceduralWalls = &walls_;
    LtProceduralClass walls = LiProceduralClassCreate();
    ASSERT_NE(walls, nullptr);
    ASSERT_EQ(LiProceduralClassSetCallBack(walls, 3, reinterpret_cast<LtFunc>(ExpandWalls)), 0u);
    LtPrimitive procedural = LiPrimitiveCreateProcedural(walls, nullptr);
    ASSERT_NE(procedural, nullptr);
    ASSERT_EQ(LiPrimitiveSetTransform(procedural, back), 0u);
    // Its walls are placed by both transforms: (-3) + (-3) + (+3).
    LtPrimitive moved = LiPrimitiveCreateProcedural(walls, nullptr);
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(LiPrimitiveSetTransform(moved, twice), 0u);
    LtReference *movedRing = LiPrimitiveReferenceCreate(moved);
    LtPrimitive outer = LiPrimitiveCreateGroup(movedRing);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(LiPrimitiveSetTransform(outer, there), 0u);

    // The walls themselves carrying the transform first (each stands for
    // its own copy), then the compounds.
    for (LtPrimitive compound : {LtPrimitive{}, group, procedural, outer}) {
        SCOPED_TRACE(!compound                ? "placed walls"
                     : compound == group      ? "placed group"
                     : compound == procedural ? "procedural"
                                              : "nested");
        for (LtPrimitive wall : walls_)
            ASSERT_EQ(LiPrimitiveSetTransform(wall, compound ? nullptr : back), 0u);
        LtReference *list = compound ? LiPrimitiveReferenceCreate(compound) : primitives_;
        ASSERT_NO_FATAL_FAILURE(Settings());
        ASSERT_EQ(LiPrimitiveListSet(list), 0u);
        ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
        ASSERT_EQ(LiExecute(0x60007), 0u);
        std::vector<LtPrimitive> scenes;
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
            scenes.push_back(e->scene);
        EXPECT_EQ(scenes.size(), 6u);
        if (compound) {
            EXPECT_EQ(std::count(scenes.begin(), scenes.end(), compound), 6);
        }
        for (LtPrimitive wall : walls_)
            EXPECT_EQ(std::count(scenes.begin(), scenes.end(), wall), compound ? 0 : 1);
        for (LtPrimitive copy : Copies()) {
            EXPECT_EQ(std::count(walls_.begin(), walls_.end(), copy), 0);
            for (void *v = RlModelFirst(copy, LI_PROP_PRIM_VERTS), *first = v; v;) {
                const double x = RlModelDoubles(copy, v, LI_PROP_VERT_WORLD)[0];
                EXPECT_TRUE(x > -1e-9 && x < 1 + 1e-9) << x;
                v = RlModelNext(copy, v, LI_PROP_VERT_NEXT);
                if (v == first)
                    break;
            }
        }
        const std::vector<double> solved = Colours();
        ASSERT_EQ(solved.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_NEAR(solved[i], plain[i], 1e-9 * (1 + plain[i])) << i;
        ASSERT_EQ(LiExecute(0x60003), 0u);
        ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
        if (compound)
            LiPrimitiveReferenceDestroy(list, 0);
    }

    // Nothing to mesh: the procedural primitive is drawn as it is, beside
    // a wall that is meshed.
    std::vector<LtPrimitive> noWalls;
    g_proceduralWalls = &noWalls;
    LtPrimitive empty = LiPrimitiveCreateProcedural(walls, nullptr);
    ASSERT_NE(empty, nullptr);
    LtReference *list = LiPrimitiveReferenceCreate(empty);
    list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(walls_[0]));
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_EQ(RlRadiositySceneBuild(), 0u);
    std::vector<LtPrimitive> drawn;
    RlGenericReference *last = RlRing(static_cast<LtReference *>(LiRadiosityGetSolution()));
    for (RlGenericReference *n = last ? last->next : nullptr; n; n = n == last ? nullptr : n->next)
        drawn.push_back(static_cast<LtPrimitive>(n->data));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), empty), 1);
    EXPECT_EQ(Copies().size(), 1u);
    ASSERT_EQ(LiExecute(0x60003), 0u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    LiPrimitiveReferenceDestroy(list, 0);
    g_proceduralWalls = nullptr;

    LiPrimitiveDestroy(empty);
    LiPrimitiveDestroy(outer);
    LiPrimitiveReferenceDestroy(movedRing, 0);
    LiPrimitiveDestroy(moved);
    LiPrimitiveDestroy(procedural);
    LiPrimitiveDestroy(group);
    for (LtTransform t : {back, there, twice})
        LiTransformDestroy(t);
}

} // namespace

namespace
{

// A two-sided floor lit from below: one-sided, the light is behind every
// vertex; meshed on both sides (its own record asks for it) the back's own
// vertices, facing down, take I h / r^3 and the front's nothing.
TEST_F(RadiositySolutionSteps, ATwoSidedPrimitiveMeshedOnBothSidesIsLitFromBehind)
{
    material_ = Material(0.5);
    LtPrimitive floor = Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    ASSERT_EQ(LiPrimitiveSetSidedness(floor, 1), 0u);
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, -0.5}, 2.0));
    RlRadiosityRefinement *own = LiRadiosityRefinementCreate();
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(floor, own), 0u);
    for (const bool both : {false, true}) {
        const LtData v = RlDataNat32(both ? 1 : 0, LtTypeBoolean);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(own, LI_RP_CRIT_DOUBLE_SIDED, &v), 0u);
        ASSERT_EQ(LiExecute(0x60003), 0u);
        ASSERT_NO_FATAL_FAILURE(Settings());
        ASSERT_EQ(LiExecute(0x60009), 0u);
        const std::vector<LtPrimitive> copies = Copies();
        ASSERT_EQ(copies.size(), 1u);
        LtPrimitive copy = copies[0];
        size_t up = 0, down = 0, lit = 0;
        for (void *q = RlModelFirst(copy, LI_PROP_PRIM_POLYS), *first = q; q;) {
            const double *plane = RlModelDoubles(copy, q, LI_PROP_POLY_PLANE);
            (plane[2] > 0 ? up : down) += 1;
            q = RlModelNext(copy, q, LI_PROP_POLY_NEXT);
            if (q == first)
                break;
        }
        for (void *v = RlModelFirst(copy, LI_PROP_PRIM_VERTS), *first = v; v;) {
            const double *x = RlModelDoubles(copy, v, LI_PROP_VERT_WORLD);
            const double *c = RlModelDoubles(copy, v, LI_PROP_VERT_COLOUR);
            if (c[0] > 0) {
                ++lit;
                const double d[3] = {x[0] - 0.5, x[1] - 0.5, x[2] + 0.5};
                const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                const double k = *RlModelDoubles(copy, copy->record, kRlPropDiffuseFactor);
                EXPECT_NEAR(c[1], k * 2.0 * 0.5 / (r * r * r), 1e-9);
                EXPECT_LT(RlModelDoubles(copy, v, LI_PROP_VERT_NORMAL)[2], -0.99);
            }
            v = RlModelNext(copy, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
        EXPECT_GT(up, 0u) << both;
        EXPECT_EQ(down, both ? up : 0u);
        EXPECT_EQ(lit > 0, both);
    }
    ASSERT_EQ(LiExecute(0x60003), 0u);
    LiPrimitiveSetRadiosityRefinement(floor, nullptr);
    LiRadiosityRefinementDestroy(own);
}

} // namespace

namespace
{

// Element sampling through the module's steps: the box's direct light,
// then its interreflections; taking the direct light out leaves each
// vertex what it had less what the light step gave it (never below black)
// and putting it back gives the colours again.
TEST_F(RadiositySolutionSteps, WithElementSamplingDirectLightComesOutAndGoesBack)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.4, 0.6}, 1.0));
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x6002B, &on), 0u);
    ASSERT_EQ(LiExecute(0x60009), 0u);
    ASSERT_EQ(State().elementSampling, 1u);
    const std::vector<double> direct = Colours();
    const LtData target = RlDataReal(95.0, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> full = Colours();
    ASSERT_EQ(full.size(), direct.size());
    auto *solution = static_cast<LtReference *>(LiRadiosityGetSolution());
    ASSERT_EQ(LiPrimitiveListSet(solution), 0u);
    ASSERT_EQ(LiExecute(0x6000A), 0u);
    const std::vector<double> indirect = Colours();
    double most = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_GE(indirect[i], 0.0);
        EXPECT_NEAR(indirect[i], std::max(0.0, full[i] - direct[i]), 1e-9 * (1 + full[i])) << i;
        most = std::max(most, direct[i]);
    }
    EXPECT_GT(most, 0.1);
    ASSERT_EQ(LiExecute(0x6000B), 0u);
    const std::vector<double> back = Colours();
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_NEAR(back[i], full[i], 1e-9 * (1 + full[i])) << i;
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
}

} // namespace

namespace
{

// A closed box of 1 x 0.8 x 1.2 with a reflectance of its own on each wall,
// lit by a point light inside: each wall's mean irradiance (the area mean
// of its vertices' colours, the diffuse factor being 1) after a solve to
// 99.99 % is within 1 % of a dense solve of H = E + F diag(rho) H over
// 12 x 12 patches a wall with exact patch-to-point factors
// (closed_box_reference.py, whose mean direct irradiance the first step
// meets too).
TEST_F(RadiositySolutionSteps, EachWallOfAClosedBoxMeetsADenseSolve)
{
    struct Wall
    {
        RadiosityVec o, a, b;
        double rho, total, direct;
    };
    const double x = 1, y = 0.8, z = 1.2;
    const Wall walls[] = {{{0, 0, 0}, {0, y, 0}, {0, 0, z}, 0.6, 4.179220, 2.261682},
                          {{x, 0, 0}, {0, 0, z}, {0, y, 0}, 0.2, 3.867737, 1.813443},
                          {{0, 0, 0}, {0, 0, z}, {x, 0, 0}, 0.5, 3.906232, 1.887599},
                          {{0, y, 0}, {x, 0, 0}, {0, 0, z}, 0.7, 4.581863, 2.880281},
                          {{0, 0, 0}, {x, 0, 0}, {0, y, 0}, 0.4, 3.247691, 1.434417},
                          {{0, 0, z}, {0, y, 0}, {x, 0, 0}, 0.3, 4.355415, 2.231576}};
    std::vector<LtPrimitive> made;
    for (const Wall &w : walls) {
        materials_.push_back(Material(w.rho));
        made.push_back(Quad(w.o, w.a, w.b));
        ASSERT_EQ(LiPrimitiveSetMaterial(made.back(), materials_.back()), 0u);
    }
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.45, 0.5, 0.7}, 1.0));
    const LtData exact = RlDataNat32(2, LtTypeEnum), one = RlDataNat32(1, LtTypeNat32),
                 area = RlDataReal(0.5, LtTypeFloat);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_FF_ACCURACY, &exact), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_SAMPLES, &one), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MIN_SAMPLES, &one), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_ELT_AREA, &area), 0u);
    // Each wall's area mean of its copy's corner colours (green).
    auto means = [&] {
        std::vector<double> out;
        for (LtPrimitive wall : made) {
            double sum = 0, total = 0;
            for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
                if (e->scene != wall)
                    continue;
                LtPrimitive p = e->mesh;
                for (void *q = RlModelFirst(p, LI_PROP_PRIM_POLYS), *first = q; q;) {
                    double mean = 0;
                    for (void *v : RlRadiosityElementCorners(p, q))
                        mean += RlModelDoubles(p, v, LI_PROP_VERT_COLOUR)[1] / 3;
                    sum += RlRadiosityElementArea(p, q) * mean;
                    total += RlRadiosityElementArea(p, q);
                    q = RlModelNext(p, q, LI_PROP_POLY_NEXT);
                    if (q == first)
                        break;
                }
            }
            out.push_back(total > 0 ? sum / total : 0);
        }
        return out;
    };
    ASSERT_EQ(LiExecute(0x60009), 0u);
    const std::vector<double> direct = means();
    const LtData target = RlDataReal(99.99, LtTypeFloat);
    ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
    ASSERT_EQ(LiExecute(0x60007), 0u);
    const std::vector<double> total = means();
    for (size_t i = 0; i < std::size(walls); ++i) {
        EXPECT_NEAR(direct[i], walls[i].direct, 0.01 * walls[i].direct) << "wall " << i;
        EXPECT_NEAR(total[i], walls[i].total, 0.01 * walls[i].total) << "wall " << i;
    }
}

} // namespace
