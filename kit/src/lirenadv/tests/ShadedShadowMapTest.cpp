// The shading services' shadow maps rendered by the real "Shadow Map" pass:
// a spot light's map of a floor plane holds, at every texel, the squared
// distance from the light to the plane point under its centre, within
// 1e-9 relative, and the view and the scan-line output are given back.
#include "ShadedRendererFixture.h"
#include "si_shadw.h"

#include <cmath>

namespace
{

constexpr double kAbove[3] = {0, 0, 10}, kDown[3] = {0, 0, -1}, kUpY[3] = {0, 1, 0};

double Texel(const RlShadowFace &f, LtInt32 column, LtInt32 row)
{
    const LtInt32 width = f.lastColumn - f.firstColumn + 1;
    return f.data[(row - f.firstRow) * width + (column - f.firstColumn)];
}

// The squared distance from (0, 0, 10) to the floor point texel (c, r) of
// a 90-degree spot map looking down with up +y sees: the map's x axis is
// +x and its y axis -y.
double FloorDepth(LtInt32 resolution, LtInt32 c, LtInt32 r)
{
    const double x = 20 * ((c + 0.5) / resolution - 0.5), y = -20 * ((r + 0.5) / resolution - 0.5);
    return 100 + x * x + y * y;
}

} // namespace

TEST_F(ShadedRendererTest, SpotShadowMapOfAPlaneHoldsItsSquaredDistances)
{
    // A floor far wider than the light's cone, in the view's own units.
    viewWidth_ = viewHeight_ = viewSpan_ = 1.0;
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{{-40, -40}, {-40, 40}, {40, 40}, {40, -40}}, {{1, 1, 1}}}}));
    LtView before = LiViewGet();
    RlShadowMap *m = nullptr;
    ASSERT_EQ(LiLightSpotShadowMapCreate(64, kAbove, kDown, kUpY, 90, &m), 0u);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->valid, 1);
    const RlShadowFace &f = m->faces[0];
    ASSERT_NE(f.data, nullptr);
    EXPECT_EQ(f.firstColumn, 0);
    EXPECT_EQ(f.lastColumn, 63);
    EXPECT_EQ(f.firstRow, 0);
    EXPECT_EQ(f.lastRow, 63);
    for (LtInt32 row = 0; row < 64; ++row)
        for (LtInt32 c = 0; c < 64; ++c) {
            const double expected = FloorDepth(64, c, row);
            EXPECT_NEAR(Texel(f, c, row), expected, 1e-9 * expected) << c << "," << row;
        }
    // The render left the view and the scan-line callback as they were.
    EXPECT_EQ(LiViewGet(), before);
    EXPECT_EQ(LiCallBackGet(0xC0001), nullptr);
    LiLightShadowMapDestroy(m);
}

TEST_F(ShadedRendererTest, SpotShadowMapKeepsOnlyTheRectangleThatHoldsSurfaces)
{
    // A square at z = 2 over x in 1..4, y in -3..-1 seen from 8 above in a
    // 40-texel map: the texels whose centres it covers are columns
    // 40 * (0.5 + x / 16) - 0.5 in 22.5..29.5 and rows 40 * (0.5 - y / 16)
    // - 0.5 in 22..27 with 27 on its side, excluded; the map keeps just
    // them, and every texel inside reads back the square's depth.
    viewWidth_ = viewHeight_ = viewSpan_ = 1.0;
    auto corner = [](double x, double y) { return std::pair<double, double>{x + 0.5, 0.5 - y}; };
    ASSERT_NO_FATAL_FAILURE(
        SetShadedScene({{{corner(1, -1), corner(1, -3), corner(4, -3), corner(4, -1)}, {{1, 1, 1}}, 2.0}}));
    RlShadowMap *m = nullptr;
    ASSERT_EQ(LiLightSpotShadowMapCreate(40, kAbove, kDown, kUpY, 90, &m), 0u);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->valid, 1);
    const RlShadowFace &f = m->faces[0];
    EXPECT_EQ(f.firstColumn, 23);
    EXPECT_EQ(f.lastColumn, 29);
    EXPECT_EQ(f.firstRow, 23);
    EXPECT_EQ(f.lastRow, 26);
    for (LtInt32 row = f.firstRow; row <= f.lastRow; ++row)
        for (LtInt32 c = f.firstColumn; c <= f.lastColumn; ++c) {
            const double x = 16 * ((c + 0.5) / 40 - 0.5), y = -16 * ((row + 0.5) / 40 - 0.5);
            EXPECT_NEAR(Texel(f, c, row), 64 + x * x + y * y, 1e-9 * 100) << c << "," << row;
        }
    LiLightShadowMapDestroy(m);
}
