// The "sun" light over the real shader database, the shading state and the
// standard lights' services: the direction from altitude and azimuth or
// from a date and place, the light from the sky, the values the
// preparation writes back, a frame for a north along up, the shadow type
// for resolution 0, and a refused date that keeps the user's values.
#include "LightFixture.h"
#include "cl_sunlt.h"
#include "ligeom.h"

#include <cmath>

namespace
{

class SunLightTest : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"sun", rls_sun_light});
        return runs;
    }
    static void Travel(LtShader s, double *out)
    {
        const LtData t = Uniform(s, kRlSunTravel);
        for (int i = 0; i < 3; ++i)
            out[i] = t.value.v[i];
    }
    // Sets "time" to a time-date this test frees.
    LtTimeDate *Time(LtShader s, int y, int mo, int d, int h)
    {
        LtTimeDate *t = LiTimeDateCreate();
        EXPECT_EQ(LiTimeDateSetDate(t, y, mo, d), 0u);
        EXPECT_EQ(LiTimeDateSetTime(t, h, 0, 0, 0), 0u);
        times.push_back(t);
        EXPECT_EQ(Set(s, "time", RlDataPointer(t)), 0u);
        return t;
    }
    void TearDown() override
    {
        LightTest::TearDown();
        for (LtTimeDate *t : times)
            LiTimeDateDestroy(t);
    }
    std::vector<LtTimeDate *> times;
};

} // namespace

TEST_F(SunLightTest, ModeZeroShinesAlongTheAltitudeAndAzimuth)
{
    for (const ConstructorRun &run : ConstructorRuns())
        EXPECT_EQ(run.status, 0u) << run.name;
    LtShader s = Light("sun");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    double travel[3];
    Travel(s, travel);
    EXPECT_NEAR(travel[0], 0, 1e-15);
    EXPECT_NEAR(travel[1], 0, 1e-15);
    EXPECT_DOUBLE_EQ(travel[2], -1);
    // Altitude 30, azimuth 90 (east, north x up = (1, 0, 0)): from the
    // east and above.
    ASSERT_EQ(SetReal(s, "altitude", 30), 0u);
    ASSERT_EQ(SetReal(s, "azimuth", 90), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    Travel(s, travel);
    EXPECT_NEAR(travel[0], -std::cos(M_PI / 6), 1e-12);
    EXPECT_NEAR(travel[1], 0, 1e-12);
    EXPECT_NEAR(travel[2], -0.5, 1e-12);
    // Without a scene the map's place lies 1000 out towards the sun.
    EXPECT_NEAR(Uniform(s, kRlSunPlace).value.v[0], 1000 * std::cos(M_PI / 6), 1e-9);
    // A model in millimetres, 40 m across, its centre off the origin: the
    // place lies outside its box, out from the centre towards the sun.
    const double box[6] = {-20000, 20000, 5000, 45000, 0, 40000};
    ASSERT_EQ(LiBoundsSet(box), 0u);
    ASSERT_EQ(SetReal(s, "azimuth", 90), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    const LtData place = Uniform(s, kRlSunPlace);
    LiBoundsReset();
    const double half = std::sqrt(3.0) * 20000, out = 1000 + half;
    EXPECT_NEAR(place.value.v[0], out * std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(place.value.v[1], 25000, 1e-6);
    EXPECT_NEAR(place.value.v[2], 20000 + out * 0.5, 1e-6);
    EXPECT_TRUE(place.value.v[0] > box[1] || place.value.v[2] > box[5]);
    // North along up still gives a frame: the light stays a unit vector.
    ASSERT_EQ(Set(s, "north", Triple(LtTypeVector, 0, 0, 1)), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    Travel(s, travel);
    EXPECT_NEAR(std::sqrt(travel[0] * travel[0] + travel[1] * travel[1] + travel[2] * travel[2]), 1, 1e-12);
    // Resolution 0: no map, shadow type 2.
    ASSERT_EQ(SetWord(s, "shadow resolution", LtTypeInt32, 0), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(Arg(s, "shadow type").value.n32, 2u);
}

TEST_F(SunLightTest, ModeThreeTakesThePlaceAndTheSkysLight)
{
    LtShader s = Light("sun");
    ASSERT_NE(s, nullptr);
    Time(s, 2000, 6, 21, 12);
    ASSERT_EQ(SetWord(s, "mode", LtTypeBitfield, 3), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    double altitude = 0, azimuth = 0, lux = 0, rgb[3];
    LtTimeDate noon{0, 0, 12, 21, 6, 2000, 0};
    ASSERT_EQ(LiSunPosition(51.5, 0, &noon, &altitude, &azimuth), 0u);
    ASSERT_EQ(LiSunIntensity(altitude, &noon, nullptr, 5, &lux, rgb), 0u);
    EXPECT_EQ(Arg(s, "altitude").value.d, altitude);
    EXPECT_EQ(Arg(s, "azimuth").value.d, azimuth);
    EXPECT_EQ(Arg(s, "intensity").value.d, lux);
    EXPECT_EQ(Arg(s, "colour").value.v[0], rgb[0]);
    EXPECT_EQ(Arg(s, "colour temperature").value.d, 0.0);
    EXPECT_EQ(Arg(s, "intensity units").value.n32, 5u);
    // At midnight the sun is below the horizon: it lights from below with
    // no light.
    Time(s, 2000, 12, 21, 0);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_LT(Arg(s, "altitude").value.d, 0);
    double travel[3];
    Travel(s, travel);
    EXPECT_GT(travel[2], 0);
    EXPECT_EQ(Arg(s, "intensity").value.d, 0.0);
    const LtData colour = Uniform(s, kRlSunLightColour);
    EXPECT_EQ(colour.value.v[0] + colour.value.v[1] + colour.value.v[2], 0.0);
}

TEST_F(SunLightTest, ARefusedPlaceKeepsTheUsersValues)
{
    LtShader s = Light("sun");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "altitude", 20), 0u);
    ASSERT_EQ(SetReal(s, "intensity", 3), 0u);
    ASSERT_EQ(SetWord(s, "mode", LtTypeBitfield, 3), 0u);
    // A latitude the sun refuses, stored with checking off.
    Time(s, 2001, 1, 1, 0);
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(0)), 0u);
    ASSERT_EQ(SetReal(s, "latitude", 120), 0u);
    ASSERT_EQ(Control(0x9B0001, RlDataNat32(15)), 0u);
    Recorded().clear();
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_EQ(RecordedWith(1046).size(), 1u);
    EXPECT_EQ(Arg(s, "altitude").value.d, 20.0);
    double travel[3];
    Travel(s, travel);
    // The fallback: overhead.
    EXPECT_DOUBLE_EQ(travel[2], -1);
    // The sky's light comes from the altitude used (90).
    EXPECT_GT(Arg(s, "intensity").value.d, 90000);
}
