// The 2D-transform spaces when their placement cannot be made: without
// the transforms module no kit transform can be created, so "layout"
// fails its prepare with 0x20000006, holds neither a 2D space nor a
// placement, and its evaluation leaves the coordinates as they were.
#include "TextureSpaceFixture.h"

namespace
{

class Space2DFailureTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override { return TextureSpaceRuns(); }
};

TEST_F(Space2DFailureTest, LayoutWithoutATransformFailsItsPrepare)
{
    LtShader layout = Made(0x50005, "layout");
    ASSERT_NE(layout, nullptr);
    const LtData scale = RlDataReal(2, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(layout, "s scale", &scale), 0u);
    EXPECT_EQ(LiShaderReset(layout), 0x20000006u);
    void *data = RlShaderGetDataFast(layout);
    LtData space{}, placement{};
    RlShaderDataGetItem(data, kRlStUniform, 0, &space);
    EXPECT_EQ(space.value.ptr, nullptr);
    int found = 0;
    ASSERT_EQ(LiShaderGetPredefinedArg(layout, "texture transformation 2d", &placement, &found), 0u);
    EXPECT_EQ(placement.value.ptr, nullptr);
    SpaceGlobals globals;
    RlShaderGlobals *g = globals.Point();
    g->s = 0.3, g->t = 0.7, g->ds = 1, g->dt = 2;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(layout)[0]);
    EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(layout), g, data), 0u);
    EXPECT_EQ(g->s, 0.3);
    EXPECT_EQ(g->t, 0.7);
    EXPECT_EQ(g->ds, 1.0);
    EXPECT_EQ(g->dt, 2.0);
}

} // namespace
