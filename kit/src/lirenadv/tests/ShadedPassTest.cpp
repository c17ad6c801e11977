// The passes of the advanced renderer shading through the shading
// services: the z-buffer passes shade each covered pixel once at its
// centre and the background behind the rest; the anti-aliased pass shades
// each fragment at its sample point and blends edge pixels with what lies
// behind by coverage.
#include "ShadedRendererFixture.h"

#include <cmath>

namespace
{

const std::array<double, 3> kOrange{0.9, 0.45, 0.1}, kTeal{0.1, 0.6, 0.55}, kSky{0.2, 0.3, 0.7};

std::array<double, 3> PixelOf(const std::vector<std::vector<double>> &lines, int x, int y)
{
    const double *p = &lines[size_t(y)][3 * size_t(x)];
    return {p[0], p[1], p[2]};
}

} // namespace

TEST_F(ShadedRendererTest, FlatFacesGiveTheirColourInEveryPass)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    // An orange square, a teal one in front of part of it. ("Simple"
    // shades with the material's average colour, not its colour shader.)
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{{2, 2}, {2, 10}, {10, 10}, {10, 2}}, {kOrange}},
                                            {{{6, 4}, {6, 8}, {14, 8}, {14, 4}}, {kTeal}, 1.0}}));
    for (LtNat32 pass : {kRlAdvancedPreview, kRlAdvancedIntermediate, kRlAdvancedFull}) {
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
        ASSERT_EQ(LiExecute(pass), 0u) << std::hex << pass;
        ASSERT_EQ(Lines().size(), size_t{H});
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(PixelOf(Lines(), 3, 3)[k], kOrange[k], 1e-12) << std::hex << pass;
            EXPECT_NEAR(PixelOf(Lines(), 8, 6)[k], kTeal[k], 1e-12) << std::hex << pass;
            EXPECT_NEAR(PixelOf(Lines(), 12, 5)[k], kTeal[k], 1e-12) << std::hex << pass;
            EXPECT_EQ(PixelOf(Lines(), 15, 0)[k], 0.0) << std::hex << pass;
        }
    }
}

TEST_F(ShadedRendererTest, SmoothFacesInterpolateTheirVertexColoursAtPixelCentres)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    // A triangle with red, green and blue corners, parallel to the image:
    // every covered pixel centre of the z-buffer passes, and every pixel
    // the anti-aliased pass covers whole, holds the barycentric mix there.
    const std::pair<double, double> a{1.3, 1.2}, b{3.1, 10.8}, c{14.7, 6.4};
    const std::array<double, 3> red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{a, b, c}, {red, green, blue}}}));
    auto mix = [&](double x, double y) {
        const double d =
            (b.second - c.second) * (a.first - c.first) + (c.first - b.first) * (a.second - c.second);
        const double wa = ((b.second - c.second) * (x - c.first) + (c.first - b.first) * (y - c.second)) / d;
        const double wb = ((c.second - a.second) * (x - c.first) + (a.first - c.first) * (y - c.second)) / d;
        return std::array<double, 3>{wa, wb, 1 - wa - wb};
    };
    for (LtNat32 pass : {kRlAdvancedPreview, kRlAdvancedFull}) {
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
        ASSERT_EQ(LiExecute(pass), 0u) << std::hex << pass;
        ASSERT_EQ(Lines().size(), size_t{H});
        int checked = 0;
        for (int y = 0; y < int(H); ++y)
            for (int x = 0; x < int(W); ++x) {
                // Pixels whose whole square lies inside the triangle.
                bool whole = true;
                for (double dy : {0.0, 1.0})
                    for (double dx : {0.0, 1.0}) {
                        const auto w = mix(x + dx, y + dy);
                        whole = whole && w[0] > 0 && w[1] > 0 && w[2] > 0;
                    }
                if (!whole)
                    continue;
                const auto expected = mix(x + 0.5, y + 0.5);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(PixelOf(Lines(), x, y)[k], expected[k], 1e-9)
                        << std::hex << pass << std::dec << ": " << x << " " << y;
                ++checked;
            }
        EXPECT_GT(checked, 30);
    }
}

TEST_F(ShadedRendererTest, BackgroundShowsWhereNothingIsAndBehindEdgePixelsByCoverage)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(SetBackground(kSky));
    // A slanted orange triangle: "Preview" gives each pixel the surface or
    // the background whole; "Full" gives an edge pixel the surface's share
    // of its colour and the rest of the background, the share being what
    // the white surface covers in the same pass without the background.
    const std::vector<std::pair<double, double>> corners = {{2.3, 1.7}, {5.1, 10.4}, {13.6, 4.2}};
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{corners, {{1, 1, 1}}}}));
    ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
    LiBackgroundSet(nullptr);
    ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
    const std::vector<std::vector<double>> share = Lines();
    ASSERT_EQ(share.size(), size_t{H});
    ASSERT_EQ(LiBackgroundSet(background_), 0u);
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{corners, {kOrange}}}));
    for (LtNat32 pass : {kRlAdvancedPreview, kRlAdvancedFull}) {
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
        ASSERT_EQ(LiExecute(pass), 0u) << std::hex << pass;
        ASSERT_EQ(Lines().size(), size_t{H});
        int partial = 0;
        for (int y = 0; y < int(H); ++y)
            for (int x = 0; x < int(W); ++x) {
                const auto got = PixelOf(Lines(), x, y);
                if (pass == kRlAdvancedPreview) {
                    const bool surface = std::fabs(got[0] - kOrange[0]) < 1e-12;
                    for (int k = 0; k < 3; ++k)
                        EXPECT_NEAR(got[k], surface ? kOrange[k] : kSky[k], 1e-12) << x << " " << y;
                    continue;
                }
                const double a = PixelOf(share, x, y)[0];
                partial += a > 0 && a < 1;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[k], a * kOrange[k] + (1 - a) * kSky[k], 1e-9) << x << " " << y;
            }
        if (pass == kRlAdvancedFull) {
            EXPECT_GT(partial, 20);
        }
    }
    EXPECT_NEAR(PixelOf(Lines(), 15, 11)[2], kSky[2], 1e-12);
}

TEST_F(ShadedRendererTest, BackgroundWithoutTheFullPassEntryShowsOnlyInTheZBufferPasses)
{
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(SetBackground(kSky, "z-buffer background"));
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{{2, 2}, {2, 10}, {10, 10}, {10, 2}}, {kOrange}}}));
    struct Case
    {
        LtNat32 pass;
        std::array<double, 3> empty;
    } cases[] = {{kRlAdvancedPreview, kSky}, {kRlAdvancedFull, {0, 0, 0}}, {kRlAdvancedIntermediate, kSky}};
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
        ASSERT_EQ(LiExecute(c.pass), 0u) << std::hex << c.pass;
        ASSERT_EQ(Lines().size(), size_t{H});
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(PixelOf(Lines(), 14, 1)[k], c.empty[k], 1e-12) << std::hex << c.pass;
            EXPECT_NEAR(PixelOf(Lines(), 5, 5)[k], kOrange[k], 1e-12) << std::hex << c.pass;
        }
    }
}

TEST_F(ShadedRendererTest, HalfClearSurfaceShowsWhatLiesBehindOnlyInTheFullPass)
{
    // A teal square behind a nearer orange one whose transparency lets
    // half through: "Full" adds half the teal to the orange where both
    // are; the z-buffer passes shade only the nearer surface and lower
    // the pixel's opacity by half.
    LtMaterial clear = LiMaterialCreate();
    ASSERT_NE(clear, nullptr);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(clear, kRlColourClass, "vertex colour"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(clear, kRlReflectanceClass, "emitting"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(clear, kRlTransparencyClass, "half clear"), 0u);
    EXPECT_EQ(LiMaterialIsOpaque(clear), 0u);
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{{2, 2}, {2, 10}, {9.5, 10}, {9.5, 2}}, {kTeal}},
                                            {{{6, 4}, {6, 8}, {14, 8}, {14, 4}}, {kOrange}, 1.0}},
                                           {material_, clear}));
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
    ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(PixelOf(Lines(), 8, 6)[k], kOrange[k] + 0.5 * kTeal[k], 1e-12) << k;
        // The orange's first pixels, which its sides bound, show the teal.
        EXPECT_NEAR(PixelOf(Lines(), 6, 4)[k], kOrange[k] + 0.5 * kTeal[k], 1e-12) << k;
        EXPECT_NEAR(PixelOf(Lines(), 7, 4)[k], kOrange[k] + 0.5 * kTeal[k], 1e-12) << k;
        // The teal's side halves pixel 9, which the orange covers whole.
        EXPECT_NEAR(PixelOf(Lines(), 9, 6)[k], kOrange[k] + 0.25 * kTeal[k], 1e-12) << k;
        EXPECT_NEAR(PixelOf(Lines(), 12, 6)[k], kOrange[k], 1e-12) << k;
        EXPECT_NEAR(PixelOf(Lines(), 3, 3)[k], kTeal[k], 1e-12) << k;
    }
    ASSERT_NO_FATAL_FAILURE(UseImage(W, H, 32));
    ASSERT_EQ(Format(kRlFormatRGBA), 0u);
    ASSERT_NO_FATAL_FAILURE(CatchLines(4 * W));
    ASSERT_EQ(LiExecute(kRlAdvancedPreview), 0u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Lines()[6][4 * 8 + k], kOrange[k], 1e-12) << k;
    EXPECT_NEAR(Lines()[6][4 * 8 + 3], 0.5, 1e-12);
    EXPECT_NEAR(Lines()[3][4 * 3 + 3], 1.0, 1e-12);
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(input_, 0);
    input_ = nullptr;
    for (LtPrimitive p : made_)
        LiPrimitiveDestroy(p);
    made_.clear();
    LiMaterialDestroy(clear);
}

TEST_F(ShadedRendererTest, ClearSurfaceFirstMetCoveringAPixelWholeStillShowsWhatLiesBehind)
{
    // Both squares reach past the window's top left, so the first pixel the
    // half-clear orange is met in is covered whole by it, before it has
    // ever been shaded: what lies behind is kept by its material, not by
    // what its last shading gave.
    LtMaterial clear = LiMaterialCreate();
    ASSERT_NE(clear, nullptr);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(clear, kRlColourClass, "vertex colour"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(clear, kRlReflectanceClass, "emitting"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(clear, kRlTransparencyClass, "half clear"), 0u);
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{{-3, -3}, {-3, 14}, {9.5, 14}, {9.5, -3}}, {kTeal}},
                                            {{{-2, -2}, {-2, 8}, {14, 8}, {14, -2}}, {kOrange}, 1.0}},
                                           {material_, clear}));
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
    ASSERT_EQ(LiExecute(kRlAdvancedFull), 0u);
    for (int x : {0, 1, 5})
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(PixelOf(Lines(), x, 0)[k], kOrange[k] + 0.5 * kTeal[k], 1e-12) << x << " " << k;
            EXPECT_NEAR(PixelOf(Lines(), x, 5)[k], kOrange[k] + 0.5 * kTeal[k], 1e-12) << x << " " << k;
        }
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(PixelOf(Lines(), 12, 5)[k], kOrange[k], 1e-12) << k;
    LiPrimitiveListSet(nullptr);
    LiPrimitiveReferenceDestroy(input_, 0);
    input_ = nullptr;
    for (LtPrimitive p : made_)
        LiPrimitiveDestroy(p);
    made_.clear();
    LiMaterialDestroy(clear);
}
