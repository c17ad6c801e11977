// The shader numbers the panels name, held against the kit's index.
#include "WidgetLibTestSupport.h"

#include "panels/ZurenderShaderNumbers.h"
#include "sn_shidx.h"

#include <algorithm>
#include <cstring>

namespace
{
bool HasArgument(unsigned shader, unsigned argument)
{
    LtNat32 shaderClass = 0, flags = 0, count = 0;
    const uint16_t *arguments = nullptr;
    if (LiShaderEnquireByIndex(shader, &shaderClass, &flags, &count, &arguments) & 2 || !arguments)
        return false;
    return std::find(arguments, arguments + count, argument) != arguments + count;
}

LtNat32 ClassOf(unsigned shader)
{
    LtNat32 shaderClass = 0, flags = 0, count = 0;
    const uint16_t *arguments = nullptr;
    return LiShaderEnquireByIndex(shader, &shaderClass, &flags, &count, &arguments) & 2 ? 0 : shaderClass;
}
} // namespace

using ShaderNumbers = FwTest;

TEST_F(ShaderNumbers, TheShadersThePanelsRecogniseAreTheIndexs)
{
    // The index's texts are its display names; the class where the kit
    // answers the enquiry (the linear area light's prototype is not there
    // to enquire).
    struct Case
    {
        unsigned number;
        const char *name;
        LtNat32 shaderClass;
    } cases[] = {
        {kZurenderSpotLight, "spot", 0x50008},
        {kZurenderPointLight, "point", 0x50008},
        {kZurenderGoniometricLight, "goniometric", 0x50008},
        {kZurenderSkyLight, "sky", 0x50008},
        {kZurenderSunLight, "sun", 0x50008},
        {kZurenderLinearAreaLight, "linear area", 0},
        {kZurenderStLayout, "st layout", 0x50005},
    };
    for (const Case &c : cases) {
        const char *name = LiShaderIndexGetString(c.number);
        ASSERT_NE(name, nullptr) << c.number;
        EXPECT_STRCASEEQ(name, c.name) << c.number;
        if (c.shaderClass) {
            EXPECT_EQ(ClassOf(c.number), c.shaderClass) << c.number;
        }
    }
}

TEST_F(ShaderNumbers, TheArgumentsThePanelsNameBelongToTheirShaders)
{
    struct Case
    {
        unsigned shader, argument;
        const char *name;
    } cases[] = {
        {kZurenderSpotLight, kZurenderSpotLocation, "location"},
        {kZurenderSpotLight, kZurenderSpotTo, "to"},
        {kZurenderSunLight, kZurenderSunTime, "time"},
        {kZurenderSunLight, kZurenderSunSkyType, "sky type"},
        {kZurenderSkyLight, kZurenderSkyKind, "type"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(HasArgument(c.shader, c.argument)) << c.shader << "/" << c.argument;
        const char *name = LiShaderIndexGetString(c.argument);
        ASSERT_NE(name, nullptr) << c.argument;
        EXPECT_STRCASEEQ(name, c.name) << c.argument;
    }
}

TEST_F(ShaderNumbers, NumbersTheIndexDoesNotHoldYet)
{
    // The panels that name these find nothing in this index: the sun's
    // north and up vectors are 3406 and 3407 here, the sky light has no
    // arguments 618, 620, 621 and 622 (its north and up are 3439 and 3440),
    // and the plain foreground and background are
    // 1732 and 1743. When the index gains a number, it moves to the tests
    // above.
    for (unsigned number :
         {kZurenderShader57, kZurenderForegroundShader, kZurenderBackgroundShader, kZurenderAimableLight122,
          kZurenderAimableLight415, kZurenderRenderStyleValue, kZurenderSunNorth, kZurenderSunUp,
          kZurenderSkyFirstArgument, 620u, kZurenderSkyNorth, kZurenderSkyUp, kZurenderLinearAreaUp,
          kZurenderDateTimeArgument, kZurenderSkyTypeArgument})
        EXPECT_EQ(LiShaderIndexGetString(number), nullptr) << number;
    EXPECT_FALSE(HasArgument(kZurenderSunLight, kZurenderSunNorth));
    EXPECT_TRUE(HasArgument(kZurenderSunLight, 3406));
    // Of the texture-space numbers only "auto axis" and its arguments are
    // there.
    std::vector<unsigned> held;
    for (unsigned n = kZurenderFirstTextureSpace; n <= kZurenderLastTextureSpace; ++n)
        if (LiShaderIndexGetString(n))
            held.push_back(n);
    EXPECT_EQ(held, (std::vector<unsigned>{71, 72, 73, 74}));
    EXPECT_EQ(ClassOf(71), 0x50005u);
}
