// "wrapped roof tiles" over the kit's roof-tile generator: the repeat
// sizes by pattern, which the scale leaves alone, samples within the tile
// and edge colours, and an instance without a generator that leaves "Co"
// as it was.
#include "LiteFixture.h"

#include "si_pattn.h"

namespace
{

constexpr LtNat32 kColour = 0x50001;

class RoofTilesTest : public LiteTest
{
protected:
    LtShader Roof()
    {
        LtShader s = Made(kColour, "wrapped roof tiles");
        EXPECT_NE(s, nullptr);
        return s;
    }
    void SetPattern(LtShader s, LtNat32 pattern)
    {
        const LtData v = RlDataNat32(pattern, LtTypeEnum);
        ASSERT_EQ(LiShaderSetArg(s, "pattern", &v), 0u);
    }
};

} // namespace

TEST_F(RoofTilesTest, TheRepeatDependsOnThePatternButNotTheScale)
{
    LtShader s = Roof();
    ASSERT_NE(s, nullptr);
    const double L = 1.0, W = 0.7, T = 0.03;
    const struct
    {
        LtNat32 pattern;
        double maxS, maxT;
    } cases[] = {
        {0, W + T, 2 * (L + T)},
        {2, W + 3.5 * T, 2 * (L + 2 * T) + 0.5 * T},
        {3, W + T, 2 * (L + 2 * T)},
        {7, W + T, 2 * (L + T)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        SetPattern(s, c.pattern);
        for (double scale : {1.0, 3.5}) {
            SetReal(s, "scale", scale);
            ASSERT_EQ(LiShaderReset(s), 0u);
            EXPECT_NEAR(Argument(s, 11), c.maxS, 1e-15) << scale;
            EXPECT_NEAR(Argument(s, 12), c.maxT, 1e-15) << scale;
        }
    }
    // The prepare makes the instance read 2D coordinates.
    LtNat32 word0 = 0;
    ASSERT_EQ(LiShaderGetFlags(s, 0, &word0), 0u);
    EXPECT_EQ(word0, 1u);
    // An enumeration value beyond 7 is refused.
    const LtData eight = RlDataNat32(8, LtTypeEnum);
    EXPECT_NE(LiShaderSetArg(s, "pattern", &eight), 0u);
}

TEST_F(RoofTilesTest, SamplesLieWithinTheTileAndEdgeColours)
{
    LtShader s = Roof();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiShaderReset(s), 0u);
    for (double x : {0.1, 0.35, 0.62, -0.4, 3.3}) {
        const Colour c = Shade(s, x, 0.77 * x + 0.2);
        for (double v : c) {
            EXPECT_GE(v, 0.0) << x;
            EXPECT_LE(v, 0.7) << x;
        }
    }
}

TEST_F(RoofTilesTest, WithoutAGeneratorColourIsLeftAsItWas)
{
    LtShader s = Roof();
    ASSERT_NE(s, nullptr);
    void *data = RlShaderGetDataFast(s);
    LtData held{};
    ASSERT_EQ(RlShaderDataGetItem(data, kRlStUniform, 0, &held), 0u);
    ASSERT_NE(held.value.ptr, nullptr);
    // As when the generator could not be made.
    LiPatternDestroy(static_cast<LiPattern *>(held.value.ptr));
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, 0, &none);
    SetReal(s, "tile width", 0.9);
    ASSERT_EQ(LiShaderReset(s), 0u);
    EXPECT_NEAR(Argument(s, 11), 0.93, 1e-15);
    for (int entry : {2, 3}) {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->s = 0.3, g->t = 0.4;
        g->Co[0] = 0.125, g->Co[1] = 0.25, g->Co[2] = 0.5;
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[entry - 2]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, data), 0u);
        EXPECT_EQ(g->Co[0], 0.125) << entry;
        EXPECT_EQ(g->Co[2], 0.5) << entry;
    }
}
