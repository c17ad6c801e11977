// The lite library as a host reaches it through libzurtkit.so alone: the
// kit's built-in registration makes every pattern shader, found by class
// and name; an instance takes an argument, is prepared and reads it back.
#include "KitHost.h"
#include "lishaddb.h"

#include <gtest/gtest.h>

// Each row runs one shader through its life: created by class and name, given one argument, reset,
// read back and destroyed. There is no fixture here, so each test of this file starts and ends the
// library itself.
TEST(LiteHostTest, TheLibraryMakesThePatternShaders)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    // Class and name together pick the shader: "wrapped grid" and "wrapped checker" stand under
    // both 0x50001 and 0x50003, with different arguments.
    const struct
    {
        LtNat32 shaderClass;
        const char *name, *argument;
    } cases[] = {
        {0x50001, "wrapped brick", "mortar colour"},
        {0x50001, "wrapped checker", "odd colour"},
        {0x50001, "wrapped grid", "grid colour"},
        {0x50001, "wrapped s stripe", "stripe colour"},
        {0x50001, "wrapped t stripe", "stripe colour"},
        {0x50001, "wrapped diagonal", "stripe colour"},
        {0x50001, "wrapped polka", "spot colour"},
        {0x50001, "solid polka", "spot colour"},
        {0x50001, "cubes", "odd colour"},
        {0x50001, "wrapped roof tiles", "tile colour 1"},
        {0x50001, "chrome", "base colour"},
        {0x50003, "wrapped square", "inside coverage"},
        {0x50003, "wrapped grid", "transparency"},
        {0x50003, "wrapped checker", "odd coverage"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = LiShaderCreate(c.shaderClass, c.name);
        ASSERT_NE(s, nullptr);
        LtData value{};
        // In this table the class alone decides the argument's type: the 0x50001 rows name
        // colours, the 0x50003 rows floats. A 0x50001 row with a plain number would need a flag of
        // its own, as the next test has.
        if (c.shaderClass == 0x50001) {
            value.type = LtTypeColour;
            value.value.v[0] = 0.25, value.value.v[1] = 0.5, value.value.v[2] = 0.75;
        } else {
            value.type = LtTypeFloat;
            value.value.d = 0.25;
        }
        ASSERT_EQ(LiShaderSetArg(s, c.argument, &value), 0u);
        // The reset prepares the shader and must not bring back the default: the 0.25 set above is
        // expected to be still there after it.
        EXPECT_EQ(LiShaderReset(s), 0u);
        LtData back{};
        ASSERT_EQ(LiShaderGetArg(s, c.argument, &back), 0u);
        EXPECT_EQ(back.type, value.type);
        // A float was written through value.d and is read here as v[0], which relies on both
        // members starting at the same bytes. 0.25 is a power of two, so exact equality holds even
        // if the value passes through single precision.
        EXPECT_EQ(back.value.v[0], 0.25);
        LiShaderDestroy(s);
    }
    // "base" is a colour here, a different prototype from other classes'.
    LtShader base = LiShaderCreate(0x50001, "base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(LiShaderReset(base), 0u);
    LiShaderDestroy(base);
    LiSystemTerminate();
}

// The noise colours, brick bonds and textured bricks, reflectances,
// cut-outs, reliefs, foregrounds and backgrounds, made through the library
// alone.
TEST(LiteHostTest, TheLibraryMakesTheNoiseReliefAndImageShaders)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    // The class no longer tells the argument's type, so each row says it: "blue marble" is a
    // 0x50001 shader but its "scale" is a float, while the 0x50006 rows take colours.
    const struct
    {
        LtNat32 shaderClass;
        const char *name, *argument;
        bool colour;
    } cases[] = {
        {0x50001, "solid clouds", "clouds colour", true},
        {0x50001, "simple wood", "light wood colour", true},
        {0x50001, "marble", "vein colour", true},
        {0x50001, "blue marble", "scale", false},
        {0x50001, "wrapped brick bonds", "mortar colour", true},
        {0x50001, "wrapped textured brick", "mortar colour", true},
        {0x50002, "chrome 2D", "chrome factor", false},
        {0x50002, "base", nullptr, false},
        {0x50003, "wrapped mask", "softness", false},
        {0x50003, "wrapped image", "softness", false},
        {0x50003, "eroded", "coverage", false},
        {0x50003, "base", nullptr, false},
        {0x50004, "wrapped tread plate", "radius", false},
        {0x50004, "wrapped knurl", "blend", false},
        {0x50004, "wrapped dimple", "blend", false},
        {0x50004, "wrapped bump map", "softness", false},
        {0x50004, "wrapped height map", "softness", false},
        {0x50004, "wrapped rough", "amplitude", false},
        {0x50004, "rough", "amplitude", false},
        {0x50004, "casting", "dented threshold", false},
        {0x50006, "snow", "flake colour", true},
        {0x50006, "fog", "fog colour", true},
        {0x50006, "depth cue", "background colour", true},
        {0x50007, "mixed", "mixing ratio", false},
        {0x50007, "clouds", "clouds colour", true},
        {0x50007, "scaled image", "image brightness", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = LiShaderCreate(c.shaderClass, c.name);
        ASSERT_NE(s, nullptr);
        // The two "base" rows name no argument, so they are only created, reset and destroyed.
        if (c.argument) {
            LtData value{};
            if (c.colour) {
                value.type = LtTypeColour;
                value.value.v[0] = 0.25, value.value.v[1] = 0.5, value.value.v[2] = 0.75;
            } else {
                value.type = LtTypeFloat;
                value.value.d = 0.25;
            }
            ASSERT_EQ(LiShaderSetArg(s, c.argument, &value), 0u);
            EXPECT_EQ(LiShaderReset(s), 0u);
            LtData back{};
            ASSERT_EQ(LiShaderGetArg(s, c.argument, &back), 0u);
            // For a colour this compares the first component only; for a float it is the whole
            // value.
            EXPECT_EQ(back.value.v[0], 0.25);
        } else {
            EXPECT_EQ(LiShaderReset(s), 0u);
        }
        LiShaderDestroy(s);
    }
    LiSystemTerminate();
}
