// Granite, pattern kind 3: its argument checks, the levels the type tables
// give, the sub-fragment and vein terms, seeds, the footprint's fade to the
// level mean, the colour range whatever the minerals, and a private random
// generator that leaves the kit's shared sequence alone.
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
#include <vector>

namespace
{

using patterntest::Colour;
using patterntest::Enum;
using patterntest::Int;
using patterntest::Real;

std::vector<double> &Points()
{
    static std::vector<double> points;
    return points;
}
LtStatus GivePoints(LiAAContext *, LtInt32 *count, double **points)
{
    *count = static_cast<LtInt32>(Points().size() / 3);
    *points = Points().data();
    return 0;
}

class GranitePatternTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        ASSERT_EQ(RlNoiseInitialise(), 0u);
        pattern = LiPatternCreate();
        ASSERT_NE(pattern, nullptr);
        ASSERT_EQ(Set(1, Enum(3)), 0u);
        globals->P = globals->storageP;
        globals->N[0] = 0, globals->N[1] = 0, globals->N[2] = 1;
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
    std::vector<double> Image(bool area = false, int n = 48, double step = 0.037)
    {
        std::vector<double> out;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                globals->P[0] = x * step, globals->P[1] = y * step, globals->P[2] = 0.31;
                double c[3] = {-1, -1, -1};
                EXPECT_EQ(area ? LiPatternSampleArea(pattern, c) : LiPatternSamplePoint(pattern, c), 0u);
                out.insert(out.end(), c, c + 3);
            }
        return out;
    }
    // An anti-aliasing context that answers these sub-sample positions.
    void Footprint(std::vector<double> points)
    {
        Points() = std::move(points);
        if (LiAAContextGet())
            return;
        RlShadingContext *shading = RlShadingContextGet();
        aaMade = shading->aaState == nullptr;
        ASSERT_EQ(RlAAInitialise(), 0u);
        static_cast<RlAAState *>(shading->aaState)->activeKind = kRlAAKindPatch;
        LiAAContext *context = LiAAContextCreate();
        ASSERT_NE(context, nullptr);
        context->enabled = 1;
        context->sppCoordsP = GivePoints;
        ASSERT_EQ(LiAAContextSet(context), 0u);
        ASSERT_EQ(LiAAContextGet(), context);
    }
    LtInt32 Levels(double weights[5][4], double thresholds[5], double colours[5][3])
    {
        return RlPatternGraniteLevels(pattern, weights, thresholds, colours);
    }
    LiPattern *pattern = nullptr;
    bool aaMade = false;
};

TEST_F(GranitePatternTest, ArgumentsAreCheckedAgainstTheirRanges)
{
    struct Case
    {
        LtNat32 argument;
        LtData value;
        LtStatus answer;
    } cases[] = {
        {18, Enum(0), 0},
        {18, Enum(4), 0},
        {18, Enum(5), 2},
        {18, Enum(-1), 2},
        {18, Int(2), 2},
        {19, Real(1e-6), 2},
        {19, Real(1.1e-6), 0},
        {30, Real(1e-6), 0},
        {30, Real(9e-7), 2},
        {24, Real(-5), 0},
        {24, Real(2), 0},
        {24, Real(2.0001), 2},
        {25, Real(0), 0},
        {25, Real(-0.1), 2},
        {26, Real(0.001), 0},
        {26, Real(0.0009), 2},
        {26, Real(1), 0},
        {26, Real(1.01), 2},
        {27, Real(1), 0},
        {28, Real(1.5), 2},
        {29, Real(-0.01), 2},
        {31, Int(0), 0},
        {31, Int(-1), 2},
        {31, Real(3), 2},
        {20, Colour(2, -1, 0.5), 0},
        {23, Real(1), 2},
        {17, Real(1), 2},
        {32, Real(1), 2},
        {19, Real(NAN), 2},
        {25, Real(INFINITY), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Set(c.argument, c.value), c.answer) << c.argument << " " << c.value.value.d;
    LtData v{};
    ASSERT_EQ(LiPatternGetArg(pattern, 24, &v), 0u);
    EXPECT_EQ(v.type, LtTypeFloat);
    EXPECT_EQ(v.value.d, 2.0);
    ASSERT_EQ(LiPatternGetArg(pattern, 20, &v), 0u);
    EXPECT_EQ(v.type, LtTypeColour);
    EXPECT_EQ(v.value.v[1], -1.0);
    ASSERT_EQ(LiPatternGetArg(pattern, 18, &v), 0u);
    EXPECT_EQ(v.value.i32, 4);
    EXPECT_EQ(LiPatternGetArg(pattern, 33, &v), 2u);
}

TEST_F(GranitePatternTest, TheTypeTablesGiveTheirLevels)
{
    double w[5][4], s[5], c[5][3];
    // The defaults: type 0, two levels. Mineral 1 sits at level 0 alone;
    // minerals 2 to 4 at level 1 with a tenth of their weight one level
    // coarser. Shares 2, .04, .075, .075 (sum 2.19) and 0, .36, .675, .675.
    ASSERT_EQ(Levels(w, s, c), 2);
    EXPECT_NEAR(w[0][0], 2 / 2.19, 1e-12);
    EXPECT_NEAR(w[0][1], 0.04 / 2.19, 1e-12);
    EXPECT_NEAR(w[1][0], 0.0, 1e-12);
    EXPECT_NEAR(w[1][2], 0.675 / 1.71, 1e-12);
    EXPECT_NEAR(s[0], 2.19 / 3.9, 1e-12);
    EXPECT_EQ(s[1], 1.0);
    // The level means: level 1's minerals, and level 0 averaged with it.
    const double minerals[4][3] = {
        {0.78, 0.76, 0.71}, {0.38, 0.31, 0.29}, {0.06, 0.07, 0.07}, {0.67, 0.62, 0.54}};
    for (int i = 0; i < 3; ++i) {
        double c1 = 0, c0 = 0;
        for (int k = 0; k < 4; ++k)
            c1 += w[1][k] * minerals[k][i], c0 += w[0][k] * minerals[k][i];
        EXPECT_NEAR(c[1][i], c1, 1e-12);
        EXPECT_NEAR(c[0][i], (c0 + c1) / 2, 1e-12);
    }
    // Every type: its level count, and no level without weight.
    const LtInt32 counts[5] = {2, 3, 3, 4, 4};
    for (LtInt32 type = 0; type < 5; ++type) {
        ASSERT_EQ(Set(18, Enum(type)), 0u);
        ASSERT_EQ(LiPatternReset(pattern), 0u);
        const LtInt32 n = Levels(w, s, c);
        EXPECT_EQ(n, counts[type]) << "type " << type;
        for (LtInt32 l = 0; l < n; ++l)
            EXPECT_NEAR(w[l][0] + w[l][1] + w[l][2] + w[l][3], 1.0, 1e-12)
                << "type " << type << " level " << l;
        EXPECT_EQ(s[n - 1], 1.0);
    }
}

TEST_F(GranitePatternTest, WithoutVeinsTheSubFragmentTermCountsTwice)
{
    // Mid-grey minerals keep every sum inside [0, 1]; no grain.
    for (LtNat32 a = 20; a <= 23; ++a)
        ASSERT_EQ(Set(a, Colour(0.5, 0.5, 0.5)), 0u);
    ASSERT_EQ(Set(29, Real(0)), 0u);
    auto imageWith = [&](double variation, double cracks) {
        EXPECT_EQ(Set(27, Real(variation)), 0u);
        EXPECT_EQ(Set(28, Real(cracks)), 0u);
        EXPECT_EQ(LiPatternReset(pattern), 0u);
        return Image();
    };
    const std::vector<double> plain0 = imageWith(0, 0), plain = imageWith(0.2, 0);
    const std::vector<double> veined0 = imageWith(0, 0.08), veined = imageWith(0.2, 0.08);
    // Large fragments (level 0) get the blended term o1 and no variation of
    // their own: 2 o1 without veins, o1 (plus the veins, the same in both)
    // with them. Small ones get the variation alone, alike in both.
    int twice = 0, alike = 0;
    for (size_t i = 0; i < plain.size(); i += 3) {
        const double withoutVeins = plain[i] - plain0[i], withVeins = veined[i] - veined0[i];
        if (std::fabs(withVeins) > 1e-9 && std::fabs(withoutVeins - 2 * withVeins) < 1e-12)
            ++twice;
        else if (std::fabs(withoutVeins - withVeins) < 1e-12)
            ++alike;
        else
            ADD_FAILURE() << "sample " << i / 3 << ": " << withoutVeins << " against " << withVeins;
    }
    EXPECT_GT(twice, 100);
    EXPECT_GT(alike, 10);
}

TEST_F(GranitePatternTest, ASeedGivesTheSameImageAfterEveryResetAndAnotherMovesTheFragments)
{
    const std::vector<double> first = Image();
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    EXPECT_EQ(Image(), first);
    // A reset draws from a generator of the granite's own: the kit's shared
    // sequence goes on where it was.
    LiRandomInitialise(12345);
    const LtInt32 expected = LiRandomInt32();
    LiRandomInitialise(12345);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    EXPECT_EQ(LiRandomInt32(), expected);
    ASSERT_EQ(Set(31, Int(30)), 0u);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    const std::vector<double> moved = Image();
    size_t differ = 0;
    for (size_t i = 0; i < first.size(); i += 3)
        differ += first[i] != moved[i];
    EXPECT_GT(differ, first.size() / 3 * 9 / 10);
    // A copy samples like its source without a reset.
    LiPattern *copy = LiPatternCopy(pattern);
    ASSERT_NE(copy, nullptr);
    std::swap(copy, pattern);
    EXPECT_EQ(Image(), moved);
    std::swap(copy, pattern);
    EXPECT_EQ(LiPatternDestroy(copy), 0u);
}

TEST_F(GranitePatternTest, AFootprintWiderThanTheCoarsestLevelShowsItsMean)
{
    double w[5][4], s[5], c[5][3];
    ASSERT_EQ(Levels(w, s, c), 2);
    ASSERT_EQ(Set(29, Real(0)), 0u);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    // Sub-sample positions 8 apart along x: the footprint 8 > 6.8.
    for (double x : {0.0, 1.3, 5.7, 11.1}) {
        globals->P[0] = x, globals->P[1] = 0.4, globals->P[2] = 0.2;
        Footprint({x - 4, 0.4, 0.2, x + 4, 0.4, 0.2});
        double colour[3];
        ASSERT_EQ(LiPatternSampleArea(pattern, colour), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(colour[i], c[0][i], 1e-12) << x;
    }
    // A single sub-sample (no footprint) keeps every level: without grain
    // the colour is a blend of fragment colours, never the plain mean.
    Footprint({0.3, 0.4, 0.2});
    const std::vector<double> fine = Image(true, 16), point = Image(false, 16);
    size_t distinct = 0;
    for (size_t i = 0; i < fine.size(); i += 3)
        distinct += std::fabs(fine[i] - c[0][0]) > 1e-6;
    EXPECT_GT(distinct, fine.size() / 3 / 2);
    EXPECT_EQ(fine.size(), point.size());
}

TEST_F(GranitePatternTest, EveryChannelEndsInsideTheUnitRange)
{
    const LtData extremes[4] = {Colour(-5, 7, 0.5), Colour(30, -30, 2), Colour(0, 0, 0), Colour(1, 1, 1)};
    for (LtNat32 a = 20; a <= 23; ++a)
        ASSERT_EQ(Set(a, extremes[a - 20]), 0u);
    ASSERT_EQ(Set(27, Real(1)), 0u);
    ASSERT_EQ(Set(28, Real(1)), 0u);
    ASSERT_EQ(Set(29, Real(1)), 0u);
    ASSERT_EQ(Set(24, Real(-40)), 0u);
    ASSERT_EQ(Set(18, Enum(3)), 0u);
    ASSERT_EQ(LiPatternReset(pattern), 0u);
    Footprint({0, 0, 0, 0.05, 0.05, 0});
    for (bool area : {false, true})
        for (double v : Image(area, 32, 0.173)) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
    // Far out, where 32-bit cell indices would overflow.
    globals->P[0] = 3e15, globals->P[1] = -7e18, globals->P[2] = 1e300;
    double colour[3] = {-1, -1, -1};
    ASSERT_EQ(LiPatternSamplePoint(pattern, colour), 0u);
    for (double v : colour) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

TEST_F(GranitePatternTest, PointAndFootprintImagesWriteAsPng)
{
    // 256 pixels over 4 units: a pixel is 1/64 across, its footprint the
    // pixel's square.
    const int size = 256;
    const double pixel = 4.0 / size;
    char folder[] = "/tmp/graniteimageXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (bool area : {false, true}) {
        LtImage image = TestImageCreate(size, size, 24);
        ASSERT_NE(image, nullptr);
        double lo = 1, hi = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double px = x * pixel, py = y * pixel;
                globals->P[0] = px, globals->P[1] = py, globals->P[2] = 0.5;
                Footprint({px - pixel / 2, py - pixel / 2, 0.5, px + pixel / 2, py + pixel / 2, 0.5});
                double c[3];
                ASSERT_EQ(area ? LiPatternSampleArea(pattern, c) : LiPatternSamplePoint(pattern, c), 0u);
                for (int i = 0; i < 3; ++i) {
                    TestImageByte(image, LtNat32(x), LtNat32(y), LtNat32(i)) =
                        static_cast<unsigned char>(std::lround(c[i] * 255));
                    lo = std::fmin(lo, c[i]);
                    hi = std::fmax(hi, c[i]);
                }
            }
        // The dark and the light minerals both show.
        EXPECT_LT(lo, 0.2) << area;
        EXPECT_GT(hi, 0.7) << area;
        const std::string name = std::string(folder) + (area ? "/area.png" : "/point.png");
        EXPECT_EQ(ImagePngWrite(image, name.c_str()), 0u);
        // TK_KEEP_GRANITE_PNG=prefix keeps prefix-point.png and
        // prefix-area.png to look at.
        if (const char *keep = std::getenv("TK_KEEP_GRANITE_PNG"))
            std::filesystem::copy_file(name, std::string(keep) + (area ? "-area.png" : "-point.png"),
                                       std::filesystem::copy_options::overwrite_existing);
        LiImageDestroy(image);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
