// The classic library as a host reaches it through libzurtkit.so alone:
// the kit's built-in registration makes the solid woods, the floors' species, granite and the sun light, an instance is
// prepared and read back, and the sun's functions come through the
// module's callback codes.
#include "KitHost.h"
#include "lishaddb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr LtNat32 kColourClass = 0x50001;

typedef LtStatus (*SunPosition)(double, double, const LtTimeDate *, double *, double *);
typedef LtStatus (*SunIntensity)(double, const LtTimeDate *, const void *, LtNat32, double *, double *);

} // namespace

TEST(ClassicHostTest, TheLibraryMakesTheWoodsAndHandsOutTheSun)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    for (const char *name : {"wood", "oak", "pine", "maple", "cherry", "birch"}) {
        SCOPED_TRACE(name);
        LtShader s = LiShaderCreate(kColourClass, name);
        ASSERT_NE(s, nullptr);
        const LtData width = RlDataReal(0.25, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, "ring width", &width), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        LtData back{};
        ASSERT_EQ(LiShaderGetArg(s, "ring width", &back), 0u);
        EXPECT_EQ(back.value.d, 0.25);
        LiShaderDestroy(s);
    }
    LtShader granite = LiShaderCreate(kColourClass, "granite");
    ASSERT_NE(granite, nullptr);
    const LtData tooMany = RlDataNat32(5, LtTypeEnum);
    EXPECT_EQ(LiShaderSetArg(granite, "type", &tooMany), 18u);
    EXPECT_EQ(LiShaderReset(granite), 0u);
    LiShaderDestroy(granite);
    // The sun light, placed by its defaults straight overhead.
    LtShader sun = LiShaderCreate(0x50008, "sun");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(LiShaderReset(sun), 0u);
    LtData altitude0{};
    ASSERT_EQ(LiShaderGetArg(sun, "altitude", &altitude0), 0u);
    EXPECT_EQ(altitude0.value.d, 90.0);
    LiShaderDestroy(sun);
    auto position = reinterpret_cast<SunPosition>(LiCallBackGet(0x4B0401));
    auto intensity = reinterpret_cast<SunIntensity>(LiCallBackGet(0x4B0400));
    ASSERT_NE(position, nullptr);
    ASSERT_NE(intensity, nullptr);
    EXPECT_EQ(LiCallBackGet(0x4B0407), nullptr);
    LtTimeDate *midsummer = LiTimeDateCreate();
    ASSERT_EQ(LiTimeDateSetDate(midsummer, 2000, 6, 21), 0u);
    ASSERT_EQ(LiTimeDateSetTime(midsummer, 12, 0, 0, 0), 0u);
    double altitude = 0, azimuth = 0, lux = 0, rgb[3];
    ASSERT_EQ(position(51.5, 0, midsummer, &altitude, &azimuth), 0u);
    EXPECT_NEAR(altitude, 61.94, 0.01);
    ASSERT_EQ(intensity(altitude, midsummer, nullptr, 5, &lux, rgb), 0u);
    EXPECT_GT(lux, 80000);
    LiTimeDateDestroy(midsummer);
    LiSystemTerminate();
}
