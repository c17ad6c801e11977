// "add grounds" shades empty pixels from the scene's background and
// foreground: the background only where the depth layer says nothing was
// rendered, the foreground everywhere, and the background setting put back.
#include "liview.h"
#include "PostprocessFixture.h"
#include "sh_tone.h"
#include "st_cnstr.h"

#include <cmath>

namespace
{

struct Fog
{
    int calls = 0;
    std::vector<double> modI;
};
Fog g_fog;

// A foreground that halves the colour and notes the distance it saw.
LtStatus FogEvaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    RlShaderGlobals *g = LiShaderGetGlobals();
    ++g_fog.calls;
    g_fog.modI.push_back(g->modI);
    for (double &c : g->Co)
        c *= 0.5;
    return 0;
}

LtStatus NoData(void *)
{
    return 0;
}

LtStatus FogShader()
{
    static const char *const kGlobals[] = {"Co", "modI"};
    return RlStConstruct({.shaderClass = kRlForegroundClass,
                          .name = "test fog",
                          .version = kRlVersion56,
                          .globals = kGlobals,
                          .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
                          .evaluate = FogEvaluate,
                          .prepare = NoData});
}

class PostprocessGroundsTest : public PostprocessTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        auto runs = PostprocessTest::Runs();
        runs.push_back({"plain background", rls_plain_background});
        runs.push_back({"test fog", FogShader});
        return runs;
    }
    void SetUp() override
    {
        g_fog = Fog{};
        PostprocessTest::SetUp();
        view_ = LiViewCreate();
        ASSERT_NE(view_, nullptr);
        // A perspective pinhole camera at the origin looking down -z.
        const double eye[3] = {0, 0, 0}, at[3] = {0, 0, -1}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(view_, eye, at, up, 2, 45), 0u);
        ASSERT_EQ(LiViewSet(view_), 0u);
        background_ = Made(kRlBackgroundClass, "plain");
        ASSERT_NE(background_, nullptr);
        LtData red{};
        red.type = LtTypeColour;
        red.value.v[0] = 1;
        ASSERT_EQ(LiShaderSetArg(background_, "colour", &red), 0u);
        fog_ = Made(kRlForegroundClass, "test fog");
        ASSERT_NE(fog_, nullptr);
    }
    void TearDown() override
    {
        LiBackgroundSet(nullptr);
        LiForegroundSet(nullptr);
        LiViewSet(nullptr);
        LiViewDestroy(view_);
        PostprocessTest::TearDown();
    }
    // A 2 x 1 buffer with depth: the left pixel rendered at depth 10, the
    // right one empty.
    LtScreenBuffer WithDepth()
    {
        LtScreenBuffer b = Buffer(
            2, 1,
            [](LtNat32, LtNat32) {
                return std::array<double, 3>{0.25, 0.5, 0.75};
            },
            LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH);
        const double row[8] = {0.25, 0.5, 0.75, 10.0, 0.0, 0.0, 0.0, 1e38};
        EXPECT_EQ(LiScreenBufferSetScanRGBZFloat(b, 0, row), 0u);
        return b;
    }
    LtView view_ = nullptr;
    LtShader background_ = nullptr, fog_ = nullptr;
};

} // namespace

TEST_F(PostprocessGroundsTest, WithoutGroundsTheImageStays)
{
    LtScreenBuffer b = WithDepth();
    const auto before = Pixels(b);
    ASSERT_EQ(RunList(b, {Post("add grounds")}), 0u);
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessGroundsTest, TheBackgroundShadesOnlyWhereNothingWasRendered)
{
    ASSERT_EQ(LiBackgroundSet(background_), 0u);
    ASSERT_EQ(LiForegroundSet(fog_), 0u);
    LtScreenBuffer b = WithDepth();
    ASSERT_EQ(RunList(b, {Post("add grounds")}), 0u);
    const auto px = Pixels(b);
    // The rendered pixel is only fogged; the empty one is the background's
    // red, fogged.
    EXPECT_NEAR(px[0], 0.125, 1e-12);
    EXPECT_NEAR(px[1], 0.25, 1e-12);
    EXPECT_NEAR(px[2], 0.375, 1e-12);
    EXPECT_NEAR(px[3], 0.5, 1e-12);
    EXPECT_NEAR(px[4], 0.0, 1e-12);
    EXPECT_NEAR(px[5], 0.0, 1e-12);
    ASSERT_EQ(g_fog.modI.size(), 2u);
    EXPECT_DOUBLE_EQ(g_fog.modI[0], 3.1622776601683795);
    EXPECT_EQ(LiBackgroundGet(), background_);
}

TEST_F(PostprocessGroundsTest, WithoutDepthOnlyTheForegroundShadesAndTheBackgroundComesBack)
{
    ASSERT_EQ(LiBackgroundSet(background_), 0u);
    ASSERT_EQ(LiForegroundSet(fog_), 0u);
    LtScreenBuffer b = Buffer(3, 1, [](LtNat32, LtNat32) { return std::array<double, 3>{0.5, 0.5, 0.5}; });
    ASSERT_EQ(RunList(b, {Post("add grounds")}), 0u);
    for (double v : Pixels(b))
        EXPECT_NEAR(v, 0.25, 1e-12);
    ASSERT_EQ(g_fog.modI.size(), 3u);
    for (double d : g_fog.modI)
        EXPECT_EQ(d, 1e38);
    EXPECT_EQ(LiBackgroundGet(), background_);
    // Without a foreground nothing changes.
    ASSERT_EQ(LiForegroundSet(nullptr), 0u);
    const auto before = Pixels(b);
    ASSERT_EQ(RunList(b, {Post("add grounds")}), 0u);
    EXPECT_EQ(Pixels(b), before);
}
