// Preparing a material runs its colour shader once, at no pixel of the
// image: whatever pixel the last pass shaded, the shader sees the position
// (-1, -1), and the globals' own position is back afterwards.
#include "ShadingFixture.h"

namespace
{

struct SeenPixel
{
    LtInt32 xp = 0, yp = 0;
    int runs = 0;
};
SeenPixel &Seen()
{
    static SeenPixel seen;
    return seen;
}

LtStatus PixelColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    Seen().xp = g->xp;
    Seen().yp = g->yp;
    ++Seen().runs;
    return 0;
}

class MaterialPreparePixelTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        auto f = reinterpret_cast<LtFunc>(PixelColour);
        ASSERT_EQ(
            FakeShaderConstruct({.shaderClass = kRlColourClass,
                                 .name = "pixel colour",
                                 .entries = {{2, f}, {3, f}, {4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
            0u);
        Seen() = SeenPixel{};
    }
};

} // namespace

TEST_F(MaterialPreparePixelTest, TheColourShaderRunsAtNoPixel)
{
    LtMaterial m = LiMaterialCreate();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "pixel colour"), 0u);
    // The pixel a pass left behind, and the origin a fresh record holds.
    for (const auto &[x, y] : {std::pair{102, 95}, std::pair{0, 0}}) {
        SCOPED_TRACE(x);
        globals->xp = x;
        globals->yp = y;
        Seen() = SeenPixel{};
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "pixel colour"), 0u);
        ASSERT_EQ(LiMaterialReset(m), 0u);
        EXPECT_EQ(Seen().runs, 1);
        EXPECT_EQ(Seen().xp, -1);
        EXPECT_EQ(Seen().yp, -1);
        EXPECT_EQ(globals->xp, x);
        EXPECT_EQ(globals->yp, y);
    }
    LiMaterialDestroy(m);
}
