// The area light: its render data over real primitives (copied, triangulated
// where badly shaped, cut into root patches), the patch tree's splits and
// shared midpoints, and the sampling at shading points against the
// published point-to-parallel-rectangle view factor (closed form, checked
// with scipy.integrate.dblquad of cos cos / (pi d^2) over the square).
#include "../fuzz/FuzzAreaLightArguments.h"
#include "AreaMesh.h"
#include "../pr_area.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "ligeops.h"
#include "limemman.h"
#include "liphoto.h"
#include "lipoly.h"
#include "livm.h"
#include "sh_light.h"
#include "TkTestFuzzSeeds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Point3 = std::array<double, 3>;

// scipy.integrate.dblquad of cos cos / (pi d^2) at height 1 over the unit
// square's part x > 0.1.
constexpr double kHalfFactor = 0.092407449216486;

// The point being shaded, for the test's shadow tests.
double g_shadedPoint[3];
// Points of the emitter with x below this are hidden from the shaded point.
double g_shadowEdge = -1e300;

LtStatus HalfPlaneShadow(LtGenericLight, void *, LtLightSample sample, LtNat32 *lit)
{
    const double x = g_shadedPoint[0] + sample->direction[0] * (sample->distance[0] + 0.001);
    const bool hidden = x < g_shadowEdge;
    sample->shadowFactor = hidden ? 0 : 1;
    *lit = hidden ? 0 : 1;
    return 0;
}

class AreaLightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryVirtualMachine, LiEntryGeometry,
                                              LiEntryPolygons, LiEntryGeometryOperators, LiEntryProShaders}));
        data = LiLightAreaRenderDataCreate();
        ASSERT_NE(data, nullptr);
        light = new _LtGenericLight{};
        // Radiance falls off with the square of the distance.
        light->fallOffType = 5;
        light->fallOff = reinterpret_cast<LtFunc>(LiLightFallOff);
        g_shadowEdge = -1e300;
    }
    void TearDown() override
    {
        RlAreaTreeFailAfter(-1);
        EXPECT_EQ(LiLightAreaRenderDataDestroy(data), 0u);
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        delete light;
        EndKit();
    }

    // A mesh of the polygons over the positions, destroyed with the test.
    LtPrimitive Mesh(const std::vector<Point3> &at, const std::vector<std::vector<int>> &faces,
                     LtNat32 flags = 0)
    {
        LtPrimitive p = AreaMesh(at, faces, flags);
        if (p)
            made.push_back(p);
        return p;
    }
    // The square [-s/2, s/2]^2 at height 0, facing +z.
    LtPrimitive Square(double s = 1)
    {
        const double h = s / 2;
        return Mesh({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {{0, 1, 2, 3}});
    }

    LtStatus SetReal(LtNat32 argument, double v)
    {
        LtData value{};
        value.type = LtTypeFloat;
        value.value.d = v;
        return LiLightAreaRenderDataSetArg(data, argument, &value);
    }
    LtStatus SetWord(LtNat32 argument, LtNat32 v, LtNat32 type)
    {
        LtData value{};
        value.type = type;
        value.value.n32 = v;
        return LiLightAreaRenderDataSetArg(data, argument, &value);
    }
    // A white light of exitance `intensity` (units 0) on the primitive.
    LtStatus Prepare(LtPrimitive p, double minLod, double maxLod, double intensity = 1)
    {
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = p;
        LiLightAreaRenderDataSetArg(data, kRlAreaArgPrimitive, &value);
        value.type = LtTypeColour;
        value.value.v[0] = value.value.v[1] = value.value.v[2] = 1;
        LiLightAreaRenderDataSetArg(data, kRlAreaArgColour, &value);
        SetReal(kRlAreaArgMinLod, minLod);
        SetReal(kRlAreaArgMaxLod, maxLod);
        SetReal(kRlAreaArgIntensity, intensity);
        SetWord(kRlAreaArgUnits, 0, LtTypeEnum);
        if (data->errorBound == 0)
            SetReal(kRlAreaArgErrorBound, 0.001);
        return LiLightAreaRenderDataPrerender(data, light);
    }

    struct Shading
    {
        LtStatus status = 0;
        bool done = false;
        std::vector<_LtLightSample *> samples;
        double irradiance = 0; // the first channel's sum of colour x cosine
    };
    // The light at a point with a normal, refined when initialise asks.
    Shading Shade(const Point3 &at, const Point3 &normal, bool shadows = false, LtNat32 tag = 0)
    {
        _LtLightContext request{};
        request.light = light;
        request.shadows = shadows ? 1 : 0;
        request.tag = tag;
        std::memcpy(request.point, at.data(), sizeof request.point);
        std::memcpy(request.direction, normal.data(), sizeof request.direction);
        std::memcpy(g_shadedPoint, at.data(), sizeof g_shadedPoint);
        _LtLightSample *list = nullptr;
        Shading out;
        out.status = LiLightAreaSamplesInitialise(&request, &list, data);
        if (out.status == 0 && !request.words[0]) {
            refined = true;
            out.status = LiLightAreaRefineSolution(&request, &list, data);
        }
        out.done = request.words[0] == 1;
        for (_LtLightSample *s = list; s;) {
            out.samples.push_back(s);
            out.irradiance += s->colour[0] * s->diffuse;
            s = s->visible;
            if (s == list || out.samples.size() > 10000000)
                break;
        }
        return out;
    }

    RlAreaRenderData *data = nullptr;
    LtGenericLight light = nullptr;
    std::vector<LtPrimitive> made;
    bool refined = false;
};

} // namespace

TEST_F(AreaLightTest, OnAxisIrradianceIsTheExitanceTimesThePublishedViewFactor)
{
    // F of a point on the axis of a unit square at height h: four corner
    // rectangles of 1/2 x 1/2, each (1/2 pi)(A/sqrt(1+A^2) atan(B/sqrt(1+A^2))
    // + B/sqrt(1+B^2) atan(A/sqrt(1+B^2))), A = B = 1/(2h).
    const struct
    {
        double h, factor;
    } cases[] = {{0.5, 0.5541264239795719}, {1, 0.23945647046077354}, {4, 0.019488765051805024}};
    ASSERT_EQ(Prepare(Square(), 1, 1, 2.5), 0u);
    EXPECT_FALSE(data->lodRange);
    for (const auto &c : cases) {
        const Shading s = Shade({0, 0, c.h}, {0, 0, -1});
        ASSERT_EQ(s.status, 0u);
        EXPECT_TRUE(s.done);
        EXPECT_NEAR(s.irradiance, 2.5 * c.factor, 0.002 * 2.5 * c.factor) << c.h;
        // The cut after the least detail, every patch fully lit.
        for (const _LtLightSample *sample : s.samples)
            EXPECT_GT(sample->colour[0], 0);
    }
    EXPECT_FALSE(refined);
    // The power is the exitance over the area.
    double power[3];
    light->instanceData = data;
    ASSERT_EQ(LiLightAreaEvaluatePower(light, power), 0u);
    EXPECT_DOUBLE_EQ(power[0], 2.5);
    light->instanceData = nullptr;
    ASSERT_EQ(LiLightAreaEvaluatePower(light, power), 0u);
    EXPECT_EQ(power[1], 0.0);
}

TEST_F(AreaLightTest, AnEmitterFacingDownLightsThePointBelowIt)
{
    // The corners run clockwise seen from above: the front faces -z,
    // whichever way the kit's vertex normals of the copy turn.
    ASSERT_EQ(
        Prepare(Mesh({{-0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, -0.5, 0}}, {{0, 1, 2, 3}}), 1, 1),
        0u);
    EXPECT_LT(data->roots[0]->plane[2], 0);
    const Shading below = Shade({0, 0, -1}, {0, 0, 1});
    EXPECT_NEAR(below.irradiance, 0.23945647046077354, 0.002 * 0.23945647046077354);
    EXPECT_TRUE(Shade({0, 0, 1}, {0, 0, -1}).samples.empty());
}

TEST_F(AreaLightTest, ShadowsOffGiveTheLeastDetailsCutWithoutRefinement)
{
    // Ratio 2.727 at lod 0.5: at height 1 the unit square (size sqrt 2,
    // ratio 0.707) splits twice (ratios 1.41, then 2.83): 16 patches.
    ASSERT_EQ(Prepare(Square(), 0.5, 3), 0u);
    EXPECT_TRUE(data->lodRange);
    const Shading s = Shade({0, 0, 1}, {0, 0, -1});
    EXPECT_TRUE(s.done);
    EXPECT_FALSE(refined);
    ASSERT_EQ(s.samples.size(), 16u);
    // A square of 16 patches has 25 vertex samples, each evaluated once.
    const RlAreaTreeCounts counts = RlAreaTreeCount(data);
    EXPECT_EQ(counts.vertices, 25u);
    EXPECT_EQ(counts.vertexEvaluations, 25u);
    EXPECT_EQ(counts.patches, 1u + 4u + 16u);
    // At lod 0 (ratio 0.125) the root alone stands for the light.
    RlAreaRenderData *coarse = LiLightAreaRenderDataCreate();
    std::swap(coarse, data);
    ASSERT_EQ(Prepare(Square(), 0, 3), 0u);
    EXPECT_EQ(Shade({0, 0, 1}, {0, 0, -1}).samples.size(), 1u);
    std::swap(coarse, data);
    EXPECT_EQ(LiLightAreaRenderDataDestroy(coarse), 0u);
}

TEST_F(AreaLightTest, BehindThePlaneAndOnTheEmitter)
{
    LtPrimitive square = Square();
    ASSERT_EQ(Prepare(square, 0, 2, 3), 0u);
    // Behind the emitter: every root culled, no light.
    const Shading behind = Shade({0, 0, -1}, {0, 0, 1});
    EXPECT_EQ(behind.status, 0u);
    EXPECT_TRUE(behind.done);
    EXPECT_TRUE(behind.samples.empty());
    // A point of the emitting primitive itself: one sample of the exitance
    // at distance 1 along the normal.
    const Shading self = Shade({0.1, 0.1, 0}, {0, 0, 1}, true, LiPrimitiveGetTag(square));
    ASSERT_EQ(self.samples.size(), 1u);
    EXPECT_EQ(self.samples[0]->colour[0], 3.0);
    EXPECT_EQ(self.samples[0]->distance[0], 1.0);
    EXPECT_EQ(self.samples[0]->diffuse, 1.0);
    EXPECT_EQ(self.samples[0]->direction[2], 1.0);
}

TEST_F(AreaLightTest, AnOccluderHidingHalfTheEmitterHalvesTheIrradiance)
{
    light->shadowEvaluator = reinterpret_cast<LtFunc>(HalfPlaneShadow);
    ASSERT_EQ(Prepare(Square(), 1, 3), 0u);
    const Shading clear = Shade({0, 0, 1}, {0, 0, -1}, true);
    EXPECT_NEAR(clear.irradiance, 0.23945647046077354, 0.002 * 0.23945647046077354);
    // The square hidden for x < 0.1: refinement splits along the shadow
    // edge.
    g_shadowEdge = 0.1;
    refined = false;
    const Shading half = Shade({0, 0, 1}, {0, 0, -1}, true);
    ASSERT_EQ(half.status, 0u);
    EXPECT_TRUE(half.done);
    EXPECT_TRUE(refined);
    EXPECT_NEAR(half.irradiance, kHalfFactor, 0.01 * kHalfFactor);
    EXPECT_GT(half.samples.size(), 4u);
    // No patch goes below the last level of detail's ratio.
    for (size_t r = 0; r < data->rootCount; ++r)
        for (RlAreaPatch *p : RlAreaActiveCut(data, data->roots[r]))
            EXPECT_LE(RlAreaPatchLevel(p), kRlPatchLevelLimit);
}

TEST_F(AreaLightTest, ArgumentsAreStoredByTheirRules)
{
    // Lods swapped at prerender, ratios 10^m (1.475 m + 0.125).
    ASSERT_EQ(Prepare(Square(), 3, 1), 0u);
    EXPECT_EQ(data->minLod, 1.0);
    EXPECT_EQ(data->maxLod, 3.0);
    EXPECT_DOUBLE_EQ(data->minLodRatio, 16.0);
    EXPECT_DOUBLE_EQ(RlAreaLodRatio(0), 0.125);
    EXPECT_DOUBLE_EQ(data->maxLodRatio, 1000 * (1.475 * 3 + 0.125));
    const struct
    {
        LtNat32 argument;
        double given, stored;
    } reals[] = {{kRlAreaArgMinLod, -2, 0},        {kRlAreaArgMaxLod, -0.5, 0},
                 {kRlAreaArgNoise, 1.5, 1},        {kRlAreaArgNoise, -1, 0},
                 {kRlAreaArgErrorBound, 0, 0.001}, {kRlAreaArgErrorBound, 0.2, 0.2},
                 {kRlAreaArgIntensity, -4, -4},    {kRlAreaArgTemperature, 6500, 6500}};
    for (const auto &c : reals) {
        ASSERT_EQ(SetReal(c.argument, c.given), 0u);
        LtData out{};
        ASSERT_EQ(LiLightAreaRenderDataGetArg(data, c.argument, &out), 0u);
        EXPECT_EQ(out.type, LtTypeFloat);
        EXPECT_EQ(out.value.d, c.stored) << c.argument << " " << c.given;
    }
    // Units: the six of the table kept, others 0 with 943, a value of
    // another type 0 with 944.
    for (LtNat32 units : {0u, 3u, 4u, 5u, 6u, 8u}) {
        Recorded().clear();
        ASSERT_EQ(SetWord(kRlAreaArgUnits, units, LtTypeEnum), 0u);
        EXPECT_EQ(data->units, units);
        EXPECT_TRUE(Recorded().empty());
    }
    for (LtNat32 units : {1u, 2u, 7u, 9u, 0xFFFFFFFFu}) {
        Recorded().clear();
        SetWord(kRlAreaArgUnits, 5, LtTypeEnum);
        ASSERT_EQ(SetWord(kRlAreaArgUnits, units, LtTypeEnum), 0u);
        EXPECT_EQ(data->units, 0u);
        ASSERT_EQ(RecordedWith(943).size(), 1u) << units;
        EXPECT_EQ(RecordedWith(943)[0].status, 0x20000000u);
    }
    Recorded().clear();
    ASSERT_EQ(SetWord(kRlAreaArgUnits, 5, LtTypeFloat), 0u);
    EXPECT_EQ(data->units, 0u);
    EXPECT_EQ(RecordedWith(944).size(), 1u);
    // The expanded primitives are read only; other numbers are ignored.
    LtData out{};
    ASSERT_EQ(LiLightAreaRenderDataGetArg(data, kRlAreaArgExpanded, &out), 0u);
    EXPECT_EQ(out.type, LtTypeGenericPtr);
    EXPECT_NE(out.value.ptr, nullptr);
    LtData value{};
    value.type = LtTypeGenericPtr;
    EXPECT_EQ(LiLightAreaRenderDataSetArg(data, kRlAreaArgExpanded, &value), 0u);
    EXPECT_EQ(data->expanded, out.value.ptr);
    out.type = 99;
    EXPECT_EQ(LiLightAreaRenderDataGetArg(data, 11, &out), 0u);
    EXPECT_EQ(out.type, 99u);
    EXPECT_EQ(LiLightAreaRenderDataSetArg(nullptr, 0, &value), kRlProBadArgument);
    EXPECT_EQ(LiLightAreaRenderDataGetArg(nullptr, 0, &out), kRlProBadArgument);
    EXPECT_EQ(LiLightAreaRenderDataPrerender(nullptr, light), kRlProBadArgument);
    EXPECT_EQ(LiLightAreaRenderDataDestroy(nullptr), 0u);
    EXPECT_EQ(LiLightAreaTypeDataDestroy(nullptr), 0u);
    RlAreaTypeData *type = LiLightAreaTypeDataCreate();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, 0);
    EXPECT_EQ(type->data, nullptr);
    EXPECT_EQ(LiLightAreaTypeDataDestroy(type), 0u);
}

TEST_F(AreaLightTest, NoiseBelowItsThresholdIsNone)
{
    SetReal(kRlAreaArgNoise, 0.00005);
    ASSERT_EQ(Prepare(Square(), 0, 1), 0u);
    EXPECT_EQ(data->noise, nullptr);
    RlAreaRenderData *other = LiLightAreaRenderDataCreate();
    std::swap(other, data);
    SetReal(kRlAreaArgNoise, 1);
    ASSERT_EQ(Prepare(Square(), 1, 2), 0u);
    EXPECT_EQ(data->noise, &data->noiseFactor);
    // Every patch sample's shadow test aims at a random point of the
    // patch: with nothing in the way the light is the same.
    light->shadowEvaluator = reinterpret_cast<LtFunc>(HalfPlaneShadow);
    const Shading s = Shade({0, 0, 1}, {0, 0, -1}, true);
    EXPECT_NEAR(s.irradiance, 0.23945647046077354, 0.01 * 0.23945647046077354);
    std::swap(other, data);
    EXPECT_EQ(LiLightAreaRenderDataDestroy(other), 0u);
}

TEST_F(AreaLightTest, UnitsReadTheIntensityAsFluxOrExitance)
{
    // Exitances of a white 2 x 1 emitter, against units 5 with 50.
    const struct
    {
        LtNat32 units;
        double intensity, same;
    } cases[] = {{3, 100, 50}, {4, 0.1, 50}, {6, 0.05, 50}, {8, 50 / 10.76391042, 50}};
    double reference[3] = {};
    ASSERT_EQ(LiPhotoConvertToRadio(50, nullptr, reference), 0u);
    for (const auto &c : cases) {
        RlAreaRenderData *fresh = LiLightAreaRenderDataCreate();
        std::swap(fresh, data);
        SetWord(kRlAreaArgUnits, c.units, LtTypeEnum);
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = Mesh({{-1, -0.5, 0}, {1, -0.5, 0}, {1, 0.5, 0}, {-1, 0.5, 0}}, {{0, 1, 2, 3}});
        LiLightAreaRenderDataSetArg(data, kRlAreaArgPrimitive, &value);
        value.type = LtTypeColour;
        value.value.v[0] = value.value.v[1] = value.value.v[2] = 1;
        LiLightAreaRenderDataSetArg(data, kRlAreaArgColour, &value);
        SetReal(kRlAreaArgIntensity, c.intensity);
        ASSERT_EQ(LiLightAreaRenderDataPrerender(data, light), 0u);
        EXPECT_DOUBLE_EQ(data->totalArea, 2.0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(data->exitance[i], reference[i], 1e-12 * reference[i]) << c.units;
        EXPECT_NEAR(data->totalPower, 100, 1e-9) << c.units;
        std::swap(fresh, data);
        EXPECT_EQ(LiLightAreaRenderDataDestroy(fresh), 0u);
    }
}

TEST_F(AreaLightTest, RootsFollowThePolygonsShapes)
{
    const double s = std::sqrt(0.5);
    const struct
    {
        const char *name;
        std::vector<Point3> at;
        std::vector<std::vector<int>> faces;
        size_t roots;
        double area;
    } cases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, 1, 1},
        // A parallelogram with 45 degree corners is cut into two triangles.
        {"45 degrees", {{0, 0, 0}, {1, 0, 0}, {1 + s, s, 0}, {s, s, 0}}, {{0, 1, 2, 3}}, 2, s},
        {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 1, 1},
        // A pentagon of area 3: triangulated.
        {"pentagon", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}}, 3, 3},
        // One of two polygons has no area: it is skipped.
        {"one flat",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
         {{0, 1, 2, 3}, {0, 1, 4}},
         2,
         1},
    };
    for (const auto &c : cases) {
        RlAreaRenderData *fresh = LiLightAreaRenderDataCreate();
        std::swap(fresh, data);
        ASSERT_EQ(Prepare(Mesh(c.at, c.faces), 0, 0), 0u) << c.name;
        std::swap(fresh, data);
        EXPECT_EQ(fresh->rootCount, c.roots) << c.name;
        EXPECT_NEAR(fresh->totalArea, c.area, 1e-12) << c.name;
        EXPECT_EQ(LiLightAreaRenderDataDestroy(fresh), 0u);
    }
}

TEST_F(AreaLightTest, AnEmitterWithoutAreaFailsAndTheControlComesBack)
{
    LtData before{};
    ASSERT_EQ(LiControlGet(0x20009, &before), 0u);
    ASSERT_EQ(before.value.n32 & 0x8000u, 0u);
    Recorded().clear();
    EXPECT_EQ(Prepare(Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}), 0, 0), kRlProBadFile);
    EXPECT_EQ(RecordedWith(912).size(), 1u);
    // Two render data hold the control raised; the last destroy restores it.
    RlAreaRenderData *second = LiLightAreaRenderDataCreate();
    std::swap(second, data);
    ASSERT_EQ(Prepare(Square(), 0, 0), 0u);
    std::swap(second, data);
    LtData during{};
    ASSERT_EQ(LiControlGet(0x20009, &during), 0u);
    EXPECT_EQ(during.value.n32, before.value.n32 | 0x8000u);
    EXPECT_EQ(LiLightAreaRenderDataDestroy(data), 0u);
    data = nullptr;
    ASSERT_EQ(LiControlGet(0x20009, &during), 0u);
    EXPECT_EQ(during.value.n32 & 0x8000u, 0x8000u);
    EXPECT_EQ(LiLightAreaRenderDataDestroy(second), 0u);
    LtData after{};
    ASSERT_EQ(LiControlGet(0x20009, &after), 0u);
    EXPECT_EQ(after.value.n32, before.value.n32);
    data = LiLightAreaRenderDataCreate();
    // Without a primitive nothing can be copied.
    Recorded().clear();
    EXPECT_EQ(LiLightAreaRenderDataPrerender(data, light), kRlProSetNoMemory);
    EXPECT_EQ(RecordedWith(910).size(), 1u);
    _LtLightContext request{};
    _LtLightSample *list = reinterpret_cast<_LtLightSample *>(&request);
    EXPECT_EQ(LiLightAreaSamplesInitialise(&request, &list, data), kRlProRefused);
    EXPECT_EQ(list, nullptr);
}

TEST_F(AreaLightTest, SplittingASquareMakesFourQuartersSharingOneCentre)
{
    ASSERT_EQ(Prepare(Square(), 0, 0), 0u);
    ASSERT_EQ(data->rootCount, 1u);
    RlAreaPatch *root = data->roots[0];
    // A point above makes the root active.
    Shade({0, 0, 10}, {0, 0, -1});
    ASSERT_TRUE(RlAreaPatchActive(data, root));
    bool split = false;
    ASSERT_EQ(RlAreaPatchSplit(data, root, nullptr, false, &split), 0u);
    ASSERT_TRUE(split);
    EXPECT_FALSE(RlAreaPatchActive(data, root));
    RlAreaVertexSample *centre = root->children[0]->corners[0];
    for (int k = 0; k < 4; ++k) {
        const RlAreaPatch *c = root->children[k];
        EXPECT_TRUE(RlAreaPatchActive(data, c));
        EXPECT_DOUBLE_EQ(c->area, 0.25);
        EXPECT_EQ(RlAreaPatchLevel(c), 1u);
        EXPECT_EQ(c->parent, root);
        bool shares = false;
        for (LtNat32 i = 0; i < 4; ++i)
            shares = shares || c->corners[i] == centre;
        EXPECT_TRUE(shares) << k;
    }
    EXPECT_DOUBLE_EQ(centre->position[0], 0);
    EXPECT_DOUBLE_EQ(centre->position[1], 0);
    // 4 corners, 4 midpoints and the centre.
    EXPECT_EQ(RlAreaTreeCount(data).vertices, 9u);
    // Child 2 holds corner 0 and child 1 corner 1: they are neighbours
    // across child 2's edge 1.
    EXPECT_EQ(RlAreaPatchNeighbour(data, root->children[2], 1), root->children[1]);
    EXPECT_EQ(RlAreaPatchNeighbour(data, root->children[2], 0), nullptr);
    // Splitting child 2 and then child 1 shares their common edge's
    // midpoint.
    ASSERT_EQ(RlAreaPatchSplit(data, root->children[2], nullptr, false, &split), 0u);
    const size_t afterFirst = RlAreaTreeCount(data).vertices;
    EXPECT_EQ(afterFirst, 9u + 5u);
    ASSERT_EQ(RlAreaPatchSplit(data, root->children[1], nullptr, false, &split), 0u);
    EXPECT_EQ(RlAreaTreeCount(data).vertices, afterFirst + 4u);
}

TEST_F(AreaLightTest, ACoarserNeighbourIsSplitFirst)
{
    ASSERT_EQ(Prepare(Square(), 0, 0), 0u);
    RlAreaPatch *root = data->roots[0];
    Shade({0, 0, 10}, {0, 0, -1});
    bool split = false;
    ASSERT_EQ(RlAreaPatchSplit(data, root, nullptr, false, &split), 0u);
    RlAreaPatch *corner = root->children[2];
    ASSERT_EQ(RlAreaPatchSplit(data, corner, nullptr, false, &split), 0u);
    // Splitting the grandchild in the corner next to child 1 makes child 1
    // split first: active neighbours differ by at most one level.
    RlAreaPatch *inner = corner->children[1];
    ASSERT_EQ(RlAreaPatchNeighbour(data, inner, 1), root->children[1]);
    ASSERT_EQ(RlAreaPatchSplit(data, inner, nullptr, false, &split), 0u);
    EXPECT_TRUE(split);
    EXPECT_FALSE(RlAreaPatchActive(data, root->children[1]));
    const std::vector<RlAreaPatch *> cut = RlAreaActiveCut(data, root);
    for (RlAreaPatch *p : cut) {
        for (LtNat32 k = 0; k < p->cornerCount; ++k) {
            if (RlAreaPatch *q = RlAreaPatchNeighbour(data, p, k)) {
                EXPECT_LE(std::abs(int(RlAreaPatchLevel(p)) - int(RlAreaPatchLevel(q))), 1);
            }
        }
    }
}

TEST_F(AreaLightTest, TinyOrDeepPatchesAreNeverSplit)
{
    // An emitter of area 4e-10 (a square of side 2e-5).
    ASSERT_EQ(Prepare(Square(2e-5), 0, 0), 0u);
    RlAreaPatch *root = data->roots[0];
    Shade({0, 0, 1}, {0, 0, -1});
    bool split = true;
    ASSERT_EQ(RlAreaPatchSplit(data, root, nullptr, false, &split), 0u);
    EXPECT_FALSE(split);
    // A unit square split down its corner to level 15 stops there.
    RlAreaRenderData *other = LiLightAreaRenderDataCreate();
    std::swap(other, data);
    ASSERT_EQ(Prepare(Square(), 0, 0), 0u);
    Shade({0, 0, 1}, {0, 0, -1});
    RlAreaPatch *p = data->roots[0];
    for (int level = 0; level < 15; ++level) {
        ASSERT_EQ(RlAreaPatchSplit(data, p, nullptr, false, &split), 0u);
        ASSERT_TRUE(split) << level;
        p = p->children[2];
    }
    EXPECT_EQ(RlAreaPatchLevel(p), 15u);
    ASSERT_EQ(RlAreaPatchSplit(data, p, nullptr, false, &split), 0u);
    EXPECT_FALSE(split);
    std::swap(other, data);
    EXPECT_EQ(LiLightAreaRenderDataDestroy(other), 0u);
}

TEST_F(AreaLightTest, TwoPolygonsNeverShareMidpoints)
{
    // Two unit squares side by side along x = 1, kept as quadrilaterals.
    LtPrimitive p = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                         {{0, 1, 2, 3}, {1, 4, 5, 2}}, 0x80);
    ASSERT_EQ(Prepare(p, 0, 0), 0u);
    ASSERT_EQ(data->rootCount, 2u);
    // The shared corners are one vertex sample each.
    EXPECT_EQ(RlAreaTreeCount(data).vertices, 6u);
    Shade({1, 0.5, 5}, {0, 0, -1});
    bool split = false;
    for (size_t r = 0; r < 2; ++r)
        ASSERT_EQ(RlAreaPatchSplit(data, data->roots[r], nullptr, false, &split), 0u);
    // Each square makes its own four midpoints and centre.
    EXPECT_EQ(RlAreaTreeCount(data).vertices, 6u + 2u * 5u);
    EXPECT_EQ(RlAreaPatchNeighbour(data, data->roots[0], 1), nullptr);
}

TEST_F(AreaLightTest, ASplitOutOfMemoryAnswersAndLeavesTheTreeUsable)
{
    light->shadowEvaluator = reinterpret_cast<LtFunc>(HalfPlaneShadow);
    g_shadowEdge = 0.1;
    ASSERT_EQ(Prepare(Square(), 1, 3), 0u);
    for (long after : {0L, 1L, 3L, 7L}) {
        RlAreaTreeFailAfter(after);
        refined = false;
        const Shading s = Shade({0, 0, 1}, {0, 0, -1}, true);
        EXPECT_EQ(s.status, kRlProNoMemory) << after;
    }
    RlAreaTreeFailAfter(-1);
    const Shading s = Shade({0, 0, 1}, {0, 0, -1}, true);
    ASSERT_EQ(s.status, 0u);
    EXPECT_NEAR(s.irradiance, kHalfFactor, 0.01 * kHalfFactor);
}

TEST_F(AreaLightTest, RefinementStopsAtTheErrorBound)
{
    // A looser bound needs fewer samples, and both stay near the answer.
    light->shadowEvaluator = reinterpret_cast<LtFunc>(HalfPlaneShadow);
    g_shadowEdge = 0.1;
    size_t counts[2];
    const double bounds[2] = {0.001, 0.05};
    for (int i = 0; i < 2; ++i) {
        RlAreaRenderData *fresh = LiLightAreaRenderDataCreate();
        std::swap(fresh, data);
        SetReal(kRlAreaArgErrorBound, bounds[i]);
        ASSERT_EQ(Prepare(Square(), 1, 3), 0u);
        const Shading s = Shade({0, 0, 1}, {0, 0, -1}, true);
        counts[i] = s.samples.size();
        EXPECT_NEAR(s.irradiance, kHalfFactor, (i == 0 ? 0.01 : 0.1) * kHalfFactor);
        std::swap(fresh, data);
        EXPECT_EQ(LiLightAreaRenderDataDestroy(fresh), 0u);
    }
    EXPECT_GT(counts[0], counts[1]);
}

namespace
{

double g_constant = 1;
double ConstantEmission(void *, double, double)
{
    return g_constant;
}
// A luminaire that throws most of its light to one side of plane 0.
double LopsidedEmission(void *, double plane, double cone)
{
    return (1.2 + std::cos(plane)) * (1 + std::cos(cone)) * (cone < 2.2 ? 1 : 0);
}

} // namespace

class AreaGonioLightTest : public AreaLightTest
{
protected:
    void TearDown() override
    {
        if (record) {
            record->emission = nullptr;
            record->free = nullptr;
            LiGonioLightFree(record);
        }
        LiLightAreaTypeDataDestroy(type);
        AreaLightTest::TearDown();
    }
    // A record at the origin aimed at aim, with the emission given, as the
    // area light's type data; prerendered.
    LtStatus Gonio(RlGonioEmissionFunc emission, const double aim[3])
    {
        record = LiGonioLightCreate();
        EXPECT_NE(record, nullptr);
        const double at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        EXPECT_EQ(LiGonioLightOrient(record, at, aim, up), 0u);
        record->emission = emission;
        type = LiLightAreaGonioTypeDataCreate(nullptr, record);
        EXPECT_NE(type, nullptr);
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = type;
        LiLightAreaRenderDataSetArg(data, kRlAreaArgTypeData, &value);
        return LiLightAreaGonioRenderDataPrerender(data);
    }
    RlGonioLight *record = nullptr;
    RlAreaTypeData *type = nullptr;
};

TEST_F(AreaGonioLightTest, AConstantDistributionIsScaledToOneOverTwoPi)
{
    ASSERT_EQ(Prepare(Square(), 1, 1, 2), 0u);
    const double aim[3] = {0, 0, 5};
    ASSERT_EQ(Gonio(ConstantEmission, aim), 0u);
    EXPECT_EQ(data->emissionMode, 1);
    EXPECT_NEAR(data->gonioAreaScale, 1 / (2 * 3.141592653589793), 1e-12);
    // Every direction gets intensity scale x exitance per unit area: the
    // point sees 2/(2 pi) x cos / d^2 over the square (a midpoint sum).
    const Point3 at{0.3, -0.2, 3};
    const Shading s = Shade(at, {0, 0, -1});
    double expected = 0;
    const int n = 200;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = -0.5 + (i + 0.5) / n - at[0], y = -0.5 + (j + 0.5) / n - at[1];
            const double d2 = x * x + y * y + at[2] * at[2];
            expected += 2 / (2 * 3.141592653589793) * (at[2] / std::sqrt(d2)) / d2 / (n * n);
        }
    EXPECT_NEAR(s.irradiance, expected, 1e-3 * expected);
    EXPECT_EQ(LiLightAreaGonioTypeDataDestroy(nullptr), 0u);
}

TEST_F(AreaGonioLightTest, NoFluxGivesNoLightAndNoRecordOrAFailedOneEmitsDiffusely)
{
    ASSERT_EQ(Prepare(Square(), 1, 1), 0u);
    const double aim[3] = {0, 0, 5};
    g_constant = 0;
    ASSERT_EQ(Gonio(ConstantEmission, aim), 0u);
    g_constant = 1;
    EXPECT_EQ(data->emissionMode, 3);
    EXPECT_EQ(data->gonioAreaScale, 0.0);
    const Shading none = Shade({0, 0, 1}, {0, 0, -1});
    _LtLightContext request{};
    _LtLightSample *list = nullptr;
    request.direction[2] = -1;
    request.point[2] = 1;
    EXPECT_EQ(LiLightAreaGonioSamplesInitialise(&request, &list, data), 0u);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(request.words[0], 1u);
    EXPECT_EQ(LiLightAreaGonioSamplesInitialise(&request, &list, nullptr), kRlProBadArgument);
    // A record that failed to load, or none: the plain area light's light.
    record->loadFailed = 1;
    ASSERT_EQ(LiLightAreaGonioRenderDataPrerender(data), 0u);
    EXPECT_EQ(data->emissionMode, 2);
    const Shading failed = Shade({0, 0, 1}, {0, 0, -1});
    type->data = nullptr;
    ASSERT_EQ(LiLightAreaGonioRenderDataPrerender(data), 0u);
    EXPECT_EQ(data->emissionMode, 2);
    type->kind = 0;
    const Shading plain = Shade({0, 0, 1}, {0, 0, -1});
    EXPECT_NEAR(failed.irradiance, plain.irradiance, 1e-12);
    EXPECT_NEAR(plain.irradiance, 0.23945647046077354, 0.002 * 0.23945647046077354);
    EXPECT_EQ(LiLightAreaGonioRenderDataPrerender(nullptr), kRlProBadArgument);
}

TEST_F(AreaGonioLightTest, FluxAndEmissionMeasureAnglesAsTheGoniometricLightDoes)
{
    ASSERT_EQ(Prepare(Square(0.01), 0, 0, 3), 0u);
    // A tilted, lopsided luminaire: a half-turn error in the plane angle
    // would move light into the other half of the hemisphere.
    const double aim[3] = {2, 0, 1};
    ASSERT_EQ(Gonio(LopsidedEmission, aim), 0u);
    const double plane1[4] = {record->plane1[0], record->plane1[1], record->plane1[2], record->plane1[3]};
    ASSERT_EQ(data->emissionMode, 1);
    // Emission towards a receiver is the distribution at the angles the
    // record gives that receiver.
    for (const Point3 &p : {Point3{1, 0, 1}, Point3{-1, 0.5, 2}, Point3{0, -3, 0.5}}) {
        double plane, cone;
        ASSERT_EQ(RlGonioLightPointAngles(record, p.data(), &plane, &cone), 0u);
        const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const double d[3] = {-p[0] / l, -p[1] / l, -p[2] / l};
        double e[3];
        ASSERT_TRUE(RlAreaEmission(data, d, -d[2], e));
        EXPECT_NEAR(e[0], LopsidedEmission(nullptr, plane, cone) * data->gonioAreaScale * data->exitance[0],
                    1e-12);
    }
    // The power into the hemisphere (a midpoint sum over directions) is the
    // exitance over the area, as a diffuse emitter's would be.
    double power = 0;
    const int nt = 400, np = 800;
    for (int i = 0; i < nt; ++i) {
        const double t = (i + 0.5) * (3.141592653589793 / 2) / nt;
        for (int j = 0; j < np; ++j) {
            const double f = (j + 0.5) * 2 * 3.141592653589793 / np;
            const double d[3] = {-std::sin(t) * std::cos(f), -std::sin(t) * std::sin(f), -std::cos(t)};
            double e[3] = {0, 0, 0};
            if (RlAreaEmission(data, d, -d[2], e))
                power += e[0] * data->totalArea * std::sin(t) * (3.141592653589793 / 2 / nt) *
                         (2 * 3.141592653589793 / np);
        }
    }
    EXPECT_NEAR(power, data->exitance[0] * data->totalArea, 0.005 * power);
    // The record is left as it was: a second prerender gives the same.
    const double scale = data->gonioAreaScale;
    ASSERT_EQ(LiLightAreaGonioRenderDataPrerender(data), 0u);
    EXPECT_EQ(data->gonioAreaScale, scale);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(record->plane1[i], plane1[i]);
}

TEST_F(AreaGonioLightTest, RootsFacingNoLightAreDropped)
{
    // Two squares, one facing +z and one -z; the luminaire lights only
    // towards +z (cone angles below 90 degrees from its aim).
    LtPrimitive p =
        Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 0, 0}, {3, 1, 0}, {4, 1, 0}, {4, 0, 0}},
             {{0, 1, 2, 3}, {4, 5, 6, 7}}, 0x80);
    ASSERT_EQ(Prepare(p, 0, 0), 0u);
    ASSERT_EQ(data->rootCount, 2u);
    const double aim[3] = {0, 0, 5};
    ASSERT_EQ(Gonio([](void *, double, double cone) { return cone < 1.5 ? 1.0 : 0.0; }, aim), 0u);
    EXPECT_EQ(data->rootCount, 1u);
    EXPECT_DOUBLE_EQ(data->totalArea, 1.0);
    EXPECT_GT(data->roots[0]->plane[2], 0);
    EXPECT_NEAR(data->totalPower, LiPhotoConvertToPhoto(data->exitance), 1e-12);
}

TEST_F(AreaLightTest, TheSkyShinesThroughAPortal)
{
    EXPECT_EQ(RlAreaSkyGridSize(0), 5u);
    EXPECT_EQ(RlAreaSkyGridSize(1), 100u);
    EXPECT_EQ(RlAreaSkyGridSize(0.5), 70u);
    EXPECT_EQ(RlAreaSkyGridSize(-3), 5u);
    RlSkyRenderData *sky = LiLightSkyRenderDataCreate();
    ASSERT_NE(sky, nullptr);
    auto setReal = [sky](LtNat32 code, double v) {
        LtData value{};
        value.type = LtTypeFloat;
        value.value.d = v;
        return LiLightSkyRenderDataSetArg(sky, code, &value);
    };
    auto setVector = [sky](LtNat32 code, double x, double y, double z) {
        LtData value{};
        value.type = code == kRlSkyArgColour ? LtTypeColour : LtTypeVector;
        value.value.v[0] = x, value.value.v[1] = y, value.value.v[2] = z;
        return LiLightSkyRenderDataSetArg(sky, code, &value);
    };
    LtData type{};
    type.type = LtTypeEnum;
    type.value.n32 = kRlSkyCieClear;
    ASSERT_EQ(LiLightSkyRenderDataSetArg(sky, kRlSkyArgType, &type), 0u);
    ASSERT_EQ(setReal(kRlSkyArgSunAltitude, 35), 0u);
    ASSERT_EQ(setReal(kRlSkyArgSunAzimuth, 0), 0u);
    ASSERT_EQ(setReal(kRlSkyArgMinLod, 1), 0u);
    ASSERT_EQ(setReal(kRlSkyArgMaxLod, 1), 0u);
    ASSERT_EQ(setVector(kRlSkyArgColour, 1, 1, 1), 0u);
    ASSERT_EQ(setVector(kRlSkyArgNorth, 0, 1, 0), 0u);
    ASSERT_EQ(setVector(kRlSkyArgUp, 0, 0, 1), 0u);
    ASSERT_EQ(RlSkyRenderDataPrepare(sky), 0u);
    // Two area skies on one sky share its set; the first destroy gives it
    // back and the second finds none.
    RlAreaTypeData *first = LiLightAreaSkyTypeDataCreate(nullptr, sky);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, 2);
    ASSERT_NE(sky->areaSkySet, nullptr);
    EXPECT_EQ(sky->areaSkySet->planeCount, 101u);
    RlEmissionSet *set = sky->areaSkySet;
    RlAreaTypeData *second = LiLightAreaSkyTypeDataCreate(nullptr, sky);
    EXPECT_EQ(sky->areaSkySet, set);
    RlAreaTypeData *none = LiLightAreaSkyTypeDataCreate(nullptr, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->kind, 0);
    EXPECT_EQ(LiLightAreaSkyTypeDataDestroy(none), 0u);

    // A unit portal in the ceiling at z = 0, facing down into the room.
    LtPrimitive portal =
        Mesh({{-0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, -0.5, 0}}, {{0, 1, 2, 3}});
    ASSERT_EQ(Prepare(portal, 1, 1), 0u);
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = first;
    LiLightAreaRenderDataSetArg(data, kRlAreaArgTypeData, &value);
    const Point3 at{0.2, 0.1, -1};
    _LtLightContext request{};
    request.light = light;
    std::memcpy(request.point, at.data(), sizeof request.point);
    request.direction[2] = 1;
    _LtLightSample *list = nullptr;
    ASSERT_EQ(LiLightAreaSkySamplesInitialise(&request, &list, data), 0u);
    ASSERT_EQ(request.words[0], 1u);
    double got = 0;
    for (_LtLightSample *s = list; s;) {
        got += s->colour[0] * s->diffuse;
        s = s->visible;
        if (s == list)
            break;
    }
    // The oracle: the sky's radiance along each direction through the
    // portal, cos x cos / d^2, by a midpoint sum over the portal.
    double expected = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = -0.5 + (i + 0.5) / n, y = -0.5 + (j + 0.5) / n;
            double v[3] = {x - at[0], y - at[1], -at[2]};
            const double d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2], d = std::sqrt(d2);
            const double altitude = std::asin(v[2] / d) * 180 / 3.141592653589793;
            double azimuth = std::atan2(v[0], v[1]) * 180 / 3.141592653589793;
            if (azimuth < 0)
                azimuth += 360;
            double radiance[3];
            ASSERT_EQ(RlSkyRadianceColour(sky, altitude, azimuth, radiance), 0u);
            expected += radiance[0] * (v[2] / d) * (v[2] / d) / d2 / (n * n);
        }
    EXPECT_NEAR(got, expected, 0.01 * expected);
    EXPECT_EQ(LiLightAreaSkySamplesInitialise(&request, &list, nullptr), kRlProBadArgument);

    EXPECT_EQ(LiLightAreaSkyTypeDataDestroy(first), 0u);
    EXPECT_EQ(sky->areaSkySet, nullptr);
    EXPECT_EQ(LiLightAreaSkyTypeDataDestroy(second), 0u);
    EXPECT_EQ(LiLightAreaSkyTypeDataDestroy(nullptr), 0u);
    data->typeData = nullptr;
    EXPECT_EQ(LiLightSkyRenderDataDestroy(sky), 0u);
}

namespace
{

// An area light fuzz input: the mesh, then argument records.
struct AreaInput
{
    std::vector<unsigned char> bytes;
    AreaInput(unsigned char vertices, unsigned char polygons, unsigned char corners)
    {
        bytes = {vertices, polygons, static_cast<unsigned char>(corners - 3)};
    }
    // A line light's input: the vertex count and whether the line is open.
    static AreaInput Line(unsigned char vertices, bool open)
    {
        AreaInput in(0, 0, 3);
        in.bytes = {vertices, static_cast<unsigned char>(open ? 1 : 0)};
        return in;
    }
    AreaInput &Real(double v)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
        return *this;
    }
    AreaInput &Point(double x, double y, double z) { return Real(x).Real(y).Real(z); }
    AreaInput &Corners(std::initializer_list<unsigned char> indices)
    {
        bytes.insert(bytes.end(), indices);
        return *this;
    }
    // The argument's index in the body's list (0, 1, 2, 4, 5, 6, 7, 9, 10).
    AreaInput &Set(unsigned char index, unsigned char type, double v)
    {
        bytes.push_back(index);
        bytes.push_back(type);
        return Real(v);
    }
};

} // namespace

TEST_F(AreaLightTest, HostileEmittersAndArgumentsGiveStatusesAndFiniteLight)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto square = [](unsigned char polygons = 1) {
        AreaInput in(4, polygons, 4);
        in.Point(0, 0, 0).Point(1, 0, 0).Point(1, 1, 0).Point(0, 1, 0);
        for (unsigned char i = 0; i < polygons; ++i)
            in.Corners({0, 1, 2, 3});
        return in;
    };
    const struct
    {
        const char *seed;
        AreaInput input;
    } cases[] = {
        {"area-plain", square().Set(0, LtTypeFloat, 1).Set(1, LtTypeFloat, 3).Set(4, LtTypeFloat, 2)},
        {"area-nan-corners",
         AreaInput(4, 1, 4).Point(nan, 0, 0).Point(1, nan, 0).Point(1, 1, 0).Point(0, 1, nan).Corners(
             {0, 1, 2, 3})},
        {"area-huge-corners",
         AreaInput(3, 1, 3).Point(-1e308, 0, 0).Point(1e308, 0, 0).Point(0, 1e308, 0).Corners({0, 1, 2})},
        {"area-large-corners",
         AreaInput(3, 1, 3).Point(-1e150, 0, 0).Point(1e150, 0, 0).Point(0, 1e150, 0).Corners({0, 1, 2})},
        {"area-one-point",
         AreaInput(4, 3, 5).Point(0.5, 0.5, 0).Corners({0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2})},
        {"area-empty", AreaInput(0, 0, 3)},
        {"area-huge-lods", square().Set(0, LtTypeFloat, 1e308).Set(1, LtTypeFloat, 1e308)},
        {"area-deep-refinement",
         square().Set(0, LtTypeFloat, 0).Set(1, LtTypeFloat, 40).Set(7, LtTypeFloat, 0)},
        {"area-hostile-values", square(2)
                                    .Set(4, LtTypeFloat, 1e308)
                                    .Set(2, LtTypeFloat, nan)
                                    .Set(3, LtTypeFloat, 7)
                                    .Set(5, LtTypeFloat, nan)
                                    .Set(6, LtTypeColour, -1e308)
                                    .Set(7, LtTypeFloat, nan)
                                    .Set(8, LtTypeBoolean, 1)
                                    .Set(1, LtTypeFloat, nan)},
        {"area-full-noise",
         square().Set(2, LtTypeFloat, 1).Set(1, LtTypeFloat, 2).Set(4, LtTypeFloat, 1e-300)},
        // Line lights: the vertex count and open flag, positions, then
        // (argument, value) records of 9 bytes.
        {"line-huge-lods", AreaInput::Line(2, true)
                               .Point(-0.5, 0, 0)
                               .Point(0.5, 0, 0)
                               .Corners({0})
                               .Real(1e308)
                               .Corners({1})
                               .Real(1e308)
                               .Corners({4})
                               .Real(0)},
        {"line-nan-points",
         AreaInput::Line(3, false).Point(nan, 0, 0).Point(0, nan, 0).Point(1e308, -1e308, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FuzzAreaLightArguments(c.input.bytes.data(), c.input.bytes.size()), 0) << c.seed;
        // The same bytes read as a polyline and a line light's arguments.
        EXPECT_EQ(FuzzLineLightArguments(c.input.bytes.data(), c.input.bytes.size()), 0) << c.seed;
        const std::string stored =
            std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/fuzz/corpus/FuzzProLightArguments/" + c.seed;
        EXPECT_EQ(TkTestSeedBytes(stored, c.input.bytes), c.input.bytes) << c.seed;
    }
}

TEST_F(AreaLightTest, WithoutALodRangeNothingIsRefined)
{
    // Min lod equal to max lod: a shadow edge across the emitter is left
    // as the least detail's cut makes it.
    light->shadowEvaluator = reinterpret_cast<LtFunc>(HalfPlaneShadow);
    g_shadowEdge = 0.1;
    ASSERT_EQ(Prepare(Square(), 1, 1), 0u);
    ASSERT_FALSE(data->lodRange);
    const Shading s = Shade({0, 0, 1}, {0, 0, -1}, true);
    EXPECT_TRUE(s.done);
    EXPECT_FALSE(refined);
    const size_t patches = RlAreaTreeCount(data).patches;
    // With a range the same point refines and grows the tree.
    RlAreaRenderData *ranged = LiLightAreaRenderDataCreate();
    std::swap(ranged, data);
    ASSERT_EQ(Prepare(Square(), 1, 3), 0u);
    Shade({0, 0, 1}, {0, 0, -1}, true);
    EXPECT_TRUE(refined);
    EXPECT_GT(RlAreaTreeCount(data).patches, patches);
    std::swap(ranged, data);
    EXPECT_EQ(LiLightAreaRenderDataDestroy(ranged), 0u);
}

TEST_F(AreaLightTest, TwoLightsSampledOnTwoThreadsGiveWhatEachGivesAlone)
{
    // Each render data keeps its own trees and cut: lights of two views
    // sampled at once do not disturb each other.
    light->shadowEvaluator = reinterpret_cast<LtFunc>(HalfPlaneShadow);
    g_shadowEdge = -1e300;
    RlAreaRenderData *other = LiLightAreaRenderDataCreate();
    ASSERT_EQ(Prepare(Square(), 1, 3), 0u);
    std::swap(other, data);
    ASSERT_EQ(Prepare(Square(2), 1, 3, 4), 0u);
    std::swap(other, data);
    auto run = [&](RlAreaRenderData *d, double *out) {
        for (int i = 0; i < 50; ++i) {
            _LtLightContext request{};
            request.light = light;
            request.point[0] = 0.01 * i, request.point[2] = 1;
            request.direction[2] = -1;
            _LtLightSample *list = nullptr;
            if (LiLightAreaSamplesInitialise(&request, &list, d) == 0 && !request.words[0])
                LiLightAreaRefineSolution(&request, &list, d);
            for (_LtLightSample *s = list; s;) {
                out[i] += s->colour[0] * s->diffuse;
                s = s->visible;
                if (s == list)
                    break;
            }
        }
    };
    double aloneA[50] = {}, aloneB[50] = {}, togetherA[50] = {}, togetherB[50] = {};
    run(data, aloneA);
    run(other, aloneB);
    std::thread a(run, data, togetherA), b(run, other, togetherB);
    a.join();
    b.join();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(togetherA[i], aloneA[i]) << i;
        EXPECT_EQ(togetherB[i], aloneB[i]) << i;
    }
    EXPECT_GT(aloneB[0], aloneA[0]);
    EXPECT_EQ(LiLightAreaRenderDataDestroy(other), 0u);
}
