// The estimated pixel saturation: the brightest light along two diagonals
// of the scene box (the second counted three times), or what the
// foreground over the background adds when that is brighter. A light whose
// colour falls with the distance from a chosen point shows which points
// were sampled and which of them set the level.
#include "FakeScenePrimitives.h"
#include "ImageShadingFixture.h"
#include "TestLights.h"
#include "ge_model.h"
#include "sh_falof.h"
#include "sh_light.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{

using Point = std::array<double, 3>;

// Where the test light is brightest, the points it was asked about, and
// the sample it answers.
struct Beacon
{
    Point at{};
    double colour[3] = {1, 0.5, 0.25};
    std::vector<Point> asked;
    LtLightSample sample = nullptr;
};
Beacon g_beacon;

// Colour times 1/(1 + distance from the beacon).
LtStatus BeaconIlluminate(LtGenericLight, LtNat32, double, double, const double *point, const double *,
                          LtLightSample *ring)
{
    *ring = nullptr;
    if (!point)
        return 0;
    g_beacon.asked.push_back({point[0], point[1], point[2]});
    if (!g_beacon.sample)
        g_beacon.sample = LiLightSampleCreate();
    double d = 0;
    for (int i = 0; i < 3; ++i)
        d += (point[i] - g_beacon.at[i]) * (point[i] - g_beacon.at[i]);
    const double fade = 1 / (1 + std::sqrt(d));
    for (int i = 0; i < 3; ++i)
        g_beacon.sample->colour[i] = g_beacon.colour[i] * fade;
    g_beacon.sample->visible = g_beacon.sample;
    *ring = g_beacon.sample;
    return 0;
}

LtStatus SetShading(LtNat32 code, LtData value)
{
    return LiControlSet(code, &value);
}

class SaturationEstimateTest : public ImageShadingTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ImageShadingTest::InstallMore();
    }
    void SetUp() override
    {
        ImageShadingTest::SetUp();
        g_beacon = Beacon{};
        ASSERT_EQ(TestLightsConstruct(), 0u);
        // Automatic saturation with neither tones nor clamping: the estimate.
        ASSERT_EQ(SetShading(0x50008, RlDataNat32(0, LtTypeBoolean)), 0u);
        ASSERT_EQ(SetShading(0x5000F, RlDataReal(0.5)), 0u);
        ASSERT_EQ(SetShading(0x50010, RlDataReal(0.75)), 0u);
    }
    void TearDown() override
    {
        LiLightListSet(nullptr);
        lightList = LiGenericReferenceDestroy(lightList, nullptr);
        FakeScenePrimitiveListSet(nullptr);
        if (primitives)
            LiGenericReferenceDestroy(primitives, nullptr);
        if (primitive) {
            EXPECT_EQ(LiPrimitiveDestroy(primitive), 0u);
        }
        LiBoundsReset();
        LiBackgroundSet(nullptr);
        LiForegroundSet(nullptr);
        if (g_beacon.sample)
            LiLightSampleDestroy(g_beacon.sample);
        g_beacon.sample = nullptr;
        if (record)
            LiLightGenericLightDestroy(record);
        ImageShadingTest::TearDown();
    }
    // The beacon as the one light in force.
    void Light()
    {
        static const TestPointLight unused{};
        LtShader s = TestPointLightMake(&unused, &record);
        ASSERT_NE(s, nullptr);
        made.push_back(s);
        record->methods[19] = reinterpret_cast<LtFunc>(BeaconIlluminate);
        lightList = LiGenericReferenceAppend(lightList, LiGenericReferenceCreate(s));
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList)), 0u);
    }
    // A current primitive list and the scene box (0..10, 0..20, 0..30).
    void Scene(bool box = true)
    {
        // The primitive model gives even a polygon without vertices a box;
        // a group without members has none.
        const LtNat32 kind = box ? LtNat32(LI_PRIM_TYPE_POLYGON) : 9u;
        primitive = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(kind), kind);
        ASSERT_NE(primitive, nullptr);
        primitives = LiGenericReferenceCreate(primitive);
        FakeScenePrimitiveListSet(primitives);
        const double extent[6] = {0, 10, 0, 20, 0, 30};
        if (box) {
            ASSERT_EQ(LiBoundsSet(extent), 0u);
        }
    }

    RlGenericReference *lightList = nullptr;
    LtGenericLight record = nullptr;
    LtPrimitive primitive = nullptr;
    RlGenericReference *primitives = nullptr;
};

TEST_F(SaturationEstimateTest, ThePointsOfBothDiagonalsAreSampledInOrder)
{
    Light();
    Scene();
    // Slot 7 (soft shadows) is filled when the light record is prepared.
    ASSERT_EQ(record->methods[7], nullptr);
    double level[3];
    ASSERT_EQ(LiPixelSaturationValue(level), 0u);
    std::vector<Point> expected;
    for (int k = 0; k <= 10; ++k)
        expected.push_back({1.0 * k, 2.0 * k, 3.0 * k});
    for (int k = 0; k <= 10; ++k)
        expected.push_back({10.0 - k, 2.0 * k, 30.0 - 3 * k});
    ASSERT_EQ(g_beacon.asked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(g_beacon.asked[i][a], expected[i][a], 1e-12) << "point " << i << " axis " << a;
    // The light was prepared, and the globals' saved copies are as before.
    EXPECT_NE(record->methods[7], nullptr);
    EXPECT_EQ(LiShaderPopEnvironment(), 0x20000012u);
}

TEST_F(SaturationEstimateTest, TheBrightestPointOrTheForegroundSetsTheLevel)
{
    struct Case
    {
        const char *what;
        bool light, background, foreground;
        Point beacon;
        double expected[3];
    } const cases[] = {
        {"the first diagonal's start", true, false, false, {0, 0, 0}, {1, 0.5, 0.25}},
        {"the second diagonal's start, three times", true, false, false, {10, 0, 30}, {3, 1.5, 0.75}},
        // Beyond the box: the first diagonal's end is the nearest point.
        {"nearest on the first diagonal", true, false, false, {10, 20, 40}, {1 / 11.0, 0.5 / 11, 0.25 / 11}},
        {"a foreground brighter than the light", true, false, true, {0, 0, 0}, {0.75, 0.75, 0.75}},
        {"a foreground darker than the light", true, false, true, {10, 0, 30}, {3, 1.5, 0.75}},
        {"foreground over background", true, true, true, {0, 0, 0}, {1.25, 1.25, 1.25}},
        {"a background darker than the light", true, true, false, {0, 0, 0}, {1, 0.5, 0.25}},
        {"a background without lights", false, true, false, {0, 0, 0}, {0.5, 0.5, 0.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_beacon.at = c.beacon;
        if (c.light && !record)
            Light();
        if (!c.light) {
            LiLightListSet(nullptr);
            lightList = LiGenericReferenceDestroy(lightList, nullptr);
        }
        if (!primitives)
            Scene();
        ASSERT_EQ(LiBackgroundSet(c.background ? Made(kRlBackgroundClass, "test background") : nullptr), 0u);
        ASSERT_EQ(LiForegroundSet(c.foreground ? Made(kRlForegroundClass, "test foreground") : nullptr), 0u);
        double level[3] = {-1, -1, -1}, scaled[3] = {-1, -1, -1};
        ASSERT_EQ(LiPixelSaturationValue(level), 0u);
        ASSERT_EQ(RlPixelSaturationScaled(scaled), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(level[i], c.expected[i], 1e-12) << i;
            EXPECT_NEAR(scaled[i], c.expected[i] / 256, 1e-14) << i;
        }
    }
}

// Lights without primitives give no level of their own: the background
// alone decides, and with nothing at all the estimate fails.
TEST_F(SaturationEstimateTest, LightsWithoutPrimitivesAreNotSampled)
{
    Light();
    double level[3] = {};
    EXPECT_EQ(RlPixelSaturationEstimate(level), 0x20000002u);
    EXPECT_TRUE(g_beacon.asked.empty());
    ASSERT_EQ(LiBackgroundSet(Made(kRlBackgroundClass, "test background")), 0u);
    ASSERT_EQ(RlPixelSaturationEstimate(level), 0u);
    for (double v : level)
        EXPECT_EQ(v, 0.5);
    EXPECT_TRUE(g_beacon.asked.empty());
}

// Lights over primitives that have no box (a group without members, none
// set): the
// box's status is the estimate's, and the level falls back to (1, 1, 1)
// with its diagnostic, whatever the background would give.
TEST_F(SaturationEstimateTest, ASceneWithoutABoxFailsTheEstimate)
{
    Light();
    Scene(false);
    ASSERT_EQ(LiBackgroundSet(Made(kRlBackgroundClass, "test background")), 0u);
    RecordDiagnostics();
    double level[3] = {};
    EXPECT_EQ(LiPixelSaturationValue(level), 0x20000012u);
    for (double v : level)
        EXPECT_EQ(v, 1.0);
    EXPECT_EQ(RecordedWith(1155).size(), 1u);
    EXPECT_TRUE(g_beacon.asked.empty());
    // Nothing was pushed that was not popped.
    EXPECT_EQ(LiShaderPopEnvironment(), 0x20000012u);
}

} // namespace
