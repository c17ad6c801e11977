// Roof tiles, pattern kind 4, plain tiles: argument checks, the rows and
// tiles the defaults lay out (measured off point samples), staggered rows
// without a seam at 0, per-tile colours, the gap share against the point
// outline, and footprints wide enough for the mean colour.
#include "TextureFiles.h"
#include "PatternArgs.h"
#include "ShadingFixture.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_noise.h"
#include "si_pattn.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <set>
#include <vector>

namespace
{

using patterntest::Colour;
using patterntest::Enum;
using patterntest::Real;

double *Range()
{
    static double range[4];
    return range;
}
LtStatus GiveRange(RlShadingContext *, double *range)
{
    std::copy(Range(), Range() + 4, range);
    return 0;
}

class RoofTilePatternTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        ASSERT_EQ(RlNoiseInitialise(), 0u);
        pattern = LiPatternCreate();
        ASSERT_NE(pattern, nullptr);
        ASSERT_EQ(Set(1, Enum(4)), 0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(LiPatternDestroy(pattern), 0u);
        if (aaMade) {
            EXPECT_EQ(RlAATerminate(), 0u);
        }
        EXPECT_EQ(RlNoiseTerminate(), 0u);
        ShadingTest::TearDown();
    }
    LtStatus Set(LtNat32 argument, LtData value) { return LiPatternSetArg(pattern, argument, &value); }
    double Red(double s, double t)
    {
        globals->s = s, globals->t = t;
        double c[3] = {-1, -1, -1};
        EXPECT_EQ(LiPatternSamplePoint(pattern, c), 0u);
        return c[0];
    }
    // The centres and widths of the runs of edge colour (0) along a line
    // from a to b, sampled every step.
    std::vector<std::pair<double, double>> Gaps(double a, double b, double step, bool alongS, double other)
    {
        std::vector<std::pair<double, double>> gaps;
        double start = 0;
        bool in = false;
        for (double u = a; u <= b; u += step) {
            const bool gap = (alongS ? Red(u, other) : Red(other, u)) == 0;
            if (gap && !in)
                start = u, in = true;
            if (!gap && in) {
                gaps.push_back({(start + u - step) / 2, u - start});
                in = false;
            }
        }
        return gaps;
    }
    void FootprintRange(double s0, double s1, double t0, double t1)
    {
        Range()[0] = s0, Range()[1] = s1, Range()[2] = t0, Range()[3] = t1;
        RlShadingContext *shading = RlShadingContextGet();
        if (!shading->aaState) {
            aaMade = true;
            ASSERT_EQ(RlAAInitialise(), 0u);
        }
        auto *aa = static_cast<RlAAState *>(shading->aaState);
        for (RlAASTRangeFunc &f : aa->stRange)
            f = GiveRange;
    }
    LiPattern *pattern = nullptr;
    bool aaMade = false;
};

TEST_F(RoofTilePatternTest, ArgumentsAreCheckedAgainstTheirRanges)
{
    struct Case
    {
        LtNat32 argument;
        LtData value;
        LtStatus answer;
    } cases[] = {
        {32, Real(0), 0},          {32, Real(-0.1), 2},     {33, Enum(0), 0},    {33, Enum(7), 0},
        {33, Enum(8), 2},          {33, Enum(-1), 2},       {33, Real(0), 2},    {34, Real(0.0001), 0},
        {34, Real(0.00009), 2},    {35, Real(0.00009), 2},  {36, Real(1e-6), 0}, {36, Real(9e-7), 2},
        {37, Colour(2, -1, 0), 0}, {39, Real(1), 2},        {40, Real(1), 0},    {40, Real(1.01), 2},
        {41, Real(-0.01), 2},      {42, Real(0.0001), 0},   {42, Real(0), 2},    {31, Real(1), 2},
        {43, Real(1), 2},          {32, Real(INFINITY), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Set(c.argument, c.value), c.answer) << c.argument;
    LtData v{};
    ASSERT_EQ(LiPatternGetArg(pattern, 37, &v), 0u);
    EXPECT_EQ(v.type, LtTypeColour);
    EXPECT_EQ(v.value.v[1], -1.0);
    ASSERT_EQ(LiPatternGetArg(pattern, 40, &v), 0u);
    EXPECT_EQ(v.value.d, 1.0);
    EXPECT_EQ(LiPatternGetArg(pattern, 44, &v), 2u);
}

TEST_F(RoofTilePatternTest, TheDefaultsLayRowsAndStaggeredTilesWithoutASeam)
{
    // Hard edges, so the gaps read off the samples.
    ASSERT_EQ(Set(40, Real(0)), 0u);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    const double step = 1e-5;
    // Rows 1.03 apart with gaps 0.03 wide centred on the row boundaries,
    // below t = 0 as above it.
    const auto rows = Gaps(-1.1, 2.1, step, false, 0.2);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].first, 1.03 * (double(i) - 1), 2 * step) << i;
        EXPECT_NEAR(rows[i].second, 0.03, 2 * step) << i;
    }
    // Tiles 0.73 apart with gaps 0.006 wide; the next row up is shifted by
    // half a tile.
    for (auto [t, shift] : {std::pair{0.5, 0.0}, std::pair{1.5, 0.365}, std::pair{-0.5, 0.365}}) {
        const auto tiles = Gaps(-0.8, 0.8, step, true, t);
        ASSERT_GE(tiles.size(), 2u) << t;
        for (const auto &[centre, width] : tiles) {
            const double k = std::round((centre - shift) / 0.73);
            EXPECT_NEAR(centre, shift + 0.73 * k, 2 * step) << t;
            EXPECT_NEAR(width, 0.006, 2 * step) << t;
        }
    }
}

TEST_F(RoofTilePatternTest, NeighbouringTilesTakeDifferentColoursBetweenTheTwo)
{
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    std::set<double> colours;
    // Tile centres of two row pairs, four tiles each.
    for (int row = 0; row < 4; ++row)
        for (int tile = 0; tile < 4; ++tile) {
            const double t = 1.03 * (row + 0.5), s = 0.73 * (tile + 0.5) + (row % 2 ? 0.365 : 0);
            const double red = Red(s, t);
            EXPECT_GE(red, 0.5);
            EXPECT_LE(red, 0.7);
            colours.insert(red);
        }
    EXPECT_GE(colours.size(), 15u);
}

TEST_F(RoofTilePatternTest, TheGapShareMatchesTheOutlineOfThePoints)
{
    // Every shape, with hard edges and with the default soft ones; cells
    // placed across row and tile boundaries.
    struct Case
    {
        LtInt32 shape;
        double x0, y0;
    } cases[] = {
        {0, -0.21, 0.37}, {1, -0.21, 0.37}, {1, 0.4, -1.8},   {2, -0.21, 0.37}, {2, 0.13, 1.61},
        {3, -0.21, 0.37}, {3, 0.52, -0.9},  {4, -0.21, 0.37}, {4, 0.33, 1.2},   {5, -0.21, 0.37},
        {6, -0.21, 0.37}, {6, 0.3, 0.9},    {7, -0.21, 0.37}, {7, 0.61, -0.45},
    };
    for (const Case &k : cases) {
        ASSERT_EQ(Set(33, Enum(k.shape)), 0u);
        ASSERT_EQ(Set(40, Real(0)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        const double tilePitch = RlPatternRoofPitch(pattern, true),
                     rowPitch = RlPatternRoofPitch(pattern, false);
        const int n = 1000;
        double gap = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = k.x0 + (i + 0.5) / n, y = k.y0 + (j + 0.5) / n;
                globals->s = x * tilePitch, globals->t = y * rowPitch;
                double c[3];
                ASSERT_EQ(LiPatternSamplePoint(pattern, c), 0u);
                gap += c[0] == 0 ? 1 : 0;
            }
        gap /= double(n) * n;
        const double share = RlPatternRoofGapArea(pattern, k.x0, k.x0 + 1, k.y0, k.y0 + 1);
        EXPECT_NEAR(share, gap, 1e-3) << k.shape << " at " << k.x0 << ", " << k.y0;
        EXPECT_GT(gap, 0.005) << k.shape;
        // The soft edges keep the gap where the hard ones put it.
        ASSERT_EQ(Set(40, Real(0.5)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        EXPECT_NEAR(RlPatternRoofGapArea(pattern, k.x0, k.x0 + 1, k.y0, k.y0 + 1), share, 1e-12) << k.shape;
    }
    // Plain tiles, exact over whole units: the row gap plus the tile gaps of
    // the tile part.
    ASSERT_EQ(Set(33, Enum(0)), 0u);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    const double G = 0.03 / 1.03, D = 0.006 / 0.73;
    EXPECT_NEAR(RlPatternRoofGapArea(pattern, -0.21, 0.79, 0.37, 1.37), G + D * (1 - G), 1e-12);
}

TEST_F(RoofTilePatternTest, ProfiledTilesShadeByTheirCrossSection)
{
    // White tiles without variation show the shade itself, inside a row
    // (y = 1.5, an odd row, so the ribbed tile is not shifted).
    ASSERT_EQ(Set(37, Colour(1, 1, 1)), 0u);
    ASSERT_EQ(Set(38, Colour(1, 1, 1)), 0u);
    struct Case
    {
        LtInt32 shape;
        double x, shade;
    } cases[] = {
        // Ribbed: flat top, falling ramp, trough, rising ramp, per half tile.
        {4, 0.05, 0.774},
        {4, 0.15, 0.26},
        {4, 0.25, 0.86},
        {4, 0.35, 0.97},
        {4, 0.65, 0.26},
        {4, 0.95, 0.774},
        // S curve, barrel and double rib (shades at least 0.35 + 0.25).
        {5, 0.25, 0.7915564950951619},
        {5, 0.75, 0.707},
        {5, 0.4, 0.8686017950967181},
        {6, 0.05, 0.9844393242454341},
        {6, 0.5, 0.6670285207903354},
        {6, 0.8, 0.86},
        {7, 0.05, 0.8015119562229521},
        {7, 0.95, 0.9085976842527481},
        {7, 0.25, 0.86},
        {7, 0.4, 0.9567739753348324},
    };
    for (const Case &k : cases) {
        ASSERT_EQ(Set(33, Enum(k.shape)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        globals->s = k.x * RlPatternRoofPitch(pattern, true),
        globals->t = 1.5 * RlPatternRoofPitch(pattern, false);
        double c[3];
        ASSERT_EQ(LiPatternSamplePoint(pattern, c), 0u);
        for (double v : c)
            EXPECT_NEAR(v, k.shade, 1e-9) << k.shape << " at " << k.x;
    }
}

TEST_F(RoofTilePatternTest, TheNextRowShowsBetweenRoundedEndsInItsOwnColour)
{
    ASSERT_EQ(Set(33, Enum(1)), 0u);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    const double tile = RlPatternRoofPitch(pattern, true), row = RlPatternRoofPitch(pattern, false);
    auto red = [&](double x, double y) { return Red(x * tile, y * row); };
    // Near the end of an even row, beside a tile's side, the odd row's tile
    // above shows; on the tile's axis the rounded end reaches furthest, and
    // beyond it lies the gap between the next row's tiles.
    for (double x : {0.03, 0.97, 1.03})
        EXPECT_EQ(red(x, 0.97), red(x, 1.5)) << x;
    EXPECT_EQ(red(0.5, 0.86), red(0.5, 0.5));
    EXPECT_EQ(red(0.3, 0.86), 0);
    EXPECT_EQ(red(0.5, 0.95), 0);
    EXPECT_NE(red(0.5, 0.5), red(0.5, 1.5));
    // Odd rows likewise show the even row above.
    EXPECT_EQ(red(0.53, 1.97), red(0.53, 2.5));
}

TEST_F(RoofTilePatternTest, AWideFootprintShowsTheMeanColourUnderTheGapShare)
{
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    // Widened to 4 w - 0.45 = 20 tiles and 20 rows.
    const double w = (20 + 0.45) / 4;
    const double G = 0.03 / 1.03, D = 0.006 / 0.73, share = G + D * (1 - G);
    for (double cs : {0.3, 4.1}) {
        const double ct = cs * 1.7;
        FootprintRange((cs - w / 2) * 0.73, (cs + w / 2) * 0.73, (ct - w / 2) * 1.03, (ct + w / 2) * 1.03);
        globals->s = cs * 0.73, globals->t = ct * 1.03;
        double c[3];
        ASSERT_EQ(LiPatternSampleArea(pattern, c), 0u);
        for (double v : c)
            EXPECT_NEAR(v, 0.6 * (1 - share), 1e-9) << cs;
    }
    // A footprint inside a tile gives the tile's own colour.
    const double s = 0.73 * 0.5, t = 1.03 * 0.5;
    FootprintRange(s - 1e-4, s + 1e-4, t - 1e-4, t + 1e-4);
    globals->s = s, globals->t = t;
    double area[3];
    ASSERT_EQ(LiPatternSampleArea(pattern, area), 0u);
    EXPECT_NEAR(area[0], Red(s, t), 1e-12);
}

TEST_F(RoofTilePatternTest, TilesWriteAsPng)
{
    // Every shape with soft edges and some variation: 256 pixels over 4
    // units of s and t.
    ASSERT_EQ(Set(41, Real(0.5)), 0u);
    ASSERT_EQ(Set(37, Colour(0.75, 0.3, 0.2)), 0u);
    ASSERT_EQ(Set(38, Colour(0.45, 0.2, 0.15)), 0u);
    char folder[] = "/tmp/roofimageXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (LtInt32 shape = 0; shape < 8; ++shape) {
        ASSERT_EQ(Set(33, Enum(shape)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        const int size = 256;
        LtImage image = TestImageCreate(size, size, 24);
        ASSERT_NE(image, nullptr);
        size_t edge = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                globals->s = 4.0 * x / size, globals->t = 4.0 * (size - 1 - y) / size;
                double c[3];
                ASSERT_EQ(LiPatternSamplePoint(pattern, c), 0u);
                edge += c[0] < 0.01;
                for (int i = 0; i < 3; ++i)
                    TestImageByte(image, LtNat32(x), LtNat32(y), LtNat32(i)) =
                        static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, c[i])) * 255));
            }
        EXPECT_GT(edge, 0u) << shape;
        const std::string name = std::string(folder) + "/roof" + std::to_string(shape) + ".png";
        EXPECT_EQ(ImagePngWrite(image, name.c_str()), 0u);
        // TK_KEEP_ROOF_PNG=path keeps the pictures to look at: shape 0 at
        // the path, the others beside it with the shape's number added.
        if (const char *keep = std::getenv("TK_KEEP_ROOF_PNG")) {
            std::string target = keep;
            if (shape > 0)
                target += "." + std::to_string(shape) + ".png";
            std::filesystem::copy_file(name, target, std::filesystem::copy_options::overwrite_existing);
        }
        LiImageDestroy(image);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
