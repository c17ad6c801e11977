// The pro surfaces as a host reaches them through libzurtkit.so alone: the
// kit's built-in registration makes each, found by class and name; an
// instance takes an argument, is prepared and reads it back.
#include "KitHost.h"
#include "lishaddb.h"

#include <gtest/gtest.h>

TEST(ProHostTest, TheLibraryMakesTheProSurfaces)
{
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    const struct
    {
        LtNat32 shaderClass;
        const char *name, *argument;
    } cases[] = {
        {0x50003, "glow", "centre coverage"},
        {0x50001, "turbulent", "amplitude"},
        {0x50002, "translucent plastic", "translucency factor"},
        {0x50002, "translucency", "translucency factor"},
        {0x50002, "radiosity", "brightness"},
        {0x50002, "multilayer paint", "lacquer specular factor"},
        {0x50004, "leather", "cell amplitude"},
        {0x50004, "wrapped leather", "cell amplitude"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = LiShaderCreate(c.shaderClass, c.name);
        ASSERT_NE(s, nullptr);
        const LtData value = RlDataReal(0.125, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, c.argument, &value), 0u);
        EXPECT_EQ(LiShaderReset(s), 0u);
        LtData back{};
        ASSERT_EQ(LiShaderGetArg(s, c.argument, &back), 0u);
        EXPECT_EQ(back.value.d, 0.125);
        LiShaderDestroy(s);
    }
    LiSystemTerminate();
}
