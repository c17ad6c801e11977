// The classic library as a host reaches it through libzurtkit.so alone:
// the kit's built-in registration makes the solid woods, the floors' species, granite and the sun light, an instance is
// prepared and read back, and the sun's functions come through the
// module's callback codes; the library exports the module's C interface and
// its constructors, and keeps its helpers inside.
#include "KitHost.h"
#include "TkTestCommandOutput.h"
#include "lishaddb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>

namespace
{

// Class code for the woods and granite; the sun light is created under another one, 0x50008.
constexpr LtNat32 kColourClass = 0x50001;

// Callback codes hand back an untyped function, and the cast to these types checks nothing, so
// both signatures must match the library's functions exactly. Here the two doubles in are latitude
// and longitude in degrees.
typedef LtStatus (*SunPosition)(double, double, const LtTimeDate *, double *, double *);
typedef LtStatus (*SunIntensity)(double, const LtTimeDate *, const void *, LtNat32, double *, double *);

} // namespace

TEST(ClassicHostTest, TheLibraryMakesTheWoodsAndHandsOutTheSun)
{
    // Shaders and callbacks below need the started kit. The other test does not start it, since it
    // only reads the library file.
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    for (const char *name : {"wood", "oak", "pine", "maple", "cherry", "birch"}) {
        SCOPED_TRACE(name);
        LtShader s = LiShaderCreate(kColourClass, name);
        ASSERT_NE(s, nullptr);
        // 0.25 is a power of two, so it passes through single precision unchanged and the exact
        // comparison below holds.
        const LtData width = RlDataReal(0.25, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, "ring width", &width), 0u);
        // Resetting between the set and the get shows that preparing an instance leaves its
        // argument as set.
        EXPECT_EQ(LiShaderReset(s), 0u);
        // Zeroed first, so a 0.25 found here can only have come from the get.
        LtData back{};
        ASSERT_EQ(LiShaderGetArg(s, "ring width", &back), 0u);
        EXPECT_EQ(back.value.d, 0.25);
        LiShaderDestroy(s);
    }
    LtShader granite = LiShaderCreate(kColourClass, "granite");
    ASSERT_NE(granite, nullptr);
    // A value the granite's enum refuses: the set must answer status 18, and the instance must
    // still reset cleanly afterwards.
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
    // Both pointers are asserted before use, as calling a null one would end the whole test
    // program.
    auto position = reinterpret_cast<SunPosition>(LiCallBackGet(0x4B0401));
    auto intensity = reinterpret_cast<SunIntensity>(LiCallBackGet(0x4B0400));
    ASSERT_NE(position, nullptr);
    ASSERT_NE(intensity, nullptr);
    // A code in the same range with no function behind it must give null.
    EXPECT_EQ(LiCallBackGet(0x4B0407), nullptr);
    LtTimeDate *midsummer = LiTimeDateCreate();
    ASSERT_EQ(LiTimeDateSetDate(midsummer, 2000, 6, 21), 0u);
    ASSERT_EQ(LiTimeDateSetTime(midsummer, 12, 0, 0, 0), 0u);
    double altitude = 0, azimuth = 0, lux = 0, rgb[3];
    // At noon on longitude 0 the sun stands near its highest: 90 - 51.5 + 23.44 (the solstice
    // tilt) = 61.94 degrees.
    ASSERT_EQ(position(51.5, 0, midsummer, &altitude, &azimuth), 0u);
    EXPECT_NEAR(altitude, 61.94, 0.01);
    // Takes the altitude just computed, so the position call has to come first.
    ASSERT_EQ(intensity(altitude, midsummer, nullptr, 5, &lux, rgb), 0u);
    // A lower bound only: it checks the order of magnitude of full sunlight, not an exact figure.
    EXPECT_GT(lux, 80000);
    LiTimeDateDestroy(midsummer);
    LiSystemTerminate();
}

// The dynamic symbols the library defines: the nine functions of the
// module's C interface and its 26 shader constructors, each one a text
// symbol; of the module's own helpers only the four its header exports
// (its block, callbacks, start and terminate), the rest hidden.
TEST(ClassicHostTest, TheLibraryExportsTheInterfaceAndTheConstructors)
{
    const std::string table =
        TkTestCommandOutput("nm -D --defined-only '" ZURTKIT_LIBRARY_DIR "/libzurtkit.so'");
    // Without any output from nm, all 35 names below would be reported missing; stopping here
    // points at the command instead.
    ASSERT_FALSE(table.empty());
    // Two sets, because the interface must be code while the helper check has to catch symbols of
    // every kind.
    std::set<std::string> text, all;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // A line such as "0000000000012340 T LiSunPosition" splits into three fields; a line with
        // fewer is skipped.
        if (fields >> address >> kind >> name) {
            all.insert(name);
            // Capital T marks a global symbol in the text section; data and weak symbols reach
            // only the full set.
            if (kind == "T")
                text.insert(name);
        }
    }
    const char *const interface[] = {"LiEntryClassicShaders", "LiInitialiseClassicShaders",
                                     "LiSkyTypeCreate",       "LiSkyTypeDestroy",
                                     "LiSkyTypeSetArg",       "LiSkyTypeGetArg",
                                     "LiSkyTypeSetDefault",   "LiSunPosition",
                                     "LiSunIntensity"};
    // Names are matched whole, so the first entry must stay cut at 31 characters, as the library
    // exports it.
    const char *const constructors[] = {"rls_wrapped_mirror_map_reflecta",
                                        "rls_environment_reflectance",
                                        "rls_dielectric_reflectance",
                                        "rls_decal_reflectance",
                                        "rls_conductor_reflectance",
                                        "rls_sun_light",
                                        "rls_projector_light",
                                        "rls_wrapped_wood_floor_colour",
                                        "rls_wood_colour",
                                        "rls_wrapped_oak_floor_colour",
                                        "rls_oak_colour",
                                        "rls_wrapped_pine_floor_colour",
                                        "rls_pine_colour",
                                        "rls_wrapped_maple_floor_colour",
                                        "rls_maple_colour",
                                        "rls_granite_colour",
                                        "rls_decal_colour",
                                        "rls_wrapped_cherry_floor_colour",
                                        "rls_cherry_colour",
                                        "rls_wrapped_birch_floor_colour",
                                        "rls_birch_colour",
                                        "rls_ground_fog_foreground",
                                        "rls_fog_light_foreground",
                                        "rls_environment_background",
                                        "rls_two_planes_background",
                                        "rls_ray_cube_background"};
    // EXPECT rather than ASSERT, so one run lists every missing name.
    for (const char *name : interface)
        EXPECT_EQ(text.count(name), 1u) << name;
    for (const char *name : constructors)
        EXPECT_EQ(text.count(name), 1u) << name;
    std::set<std::string> helpers;
    // With start position 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    for (const std::string &name : all)
        if (name.rfind("RlCl", 0) == 0)
            helpers.insert(name);
    // Comparing whole sets fails on a missing helper and on an extra one alike, so exporting a
    // fifth name with this prefix means extending the list.
    EXPECT_EQ(helpers, (std::set<std::string>{"RlClassicShadersBlock", "RlClassicShadersCallBacks",
                                              "RlClassicShadersStart", "RlClassicShadersTerminate"}));
}
