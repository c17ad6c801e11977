// "pen": its stroke shapes against skimage's lines, its seeding, inks,
// opacity and depth test against hand values, and its guards.
#include "NprSketchFixture.h"

#include <cmath>
#include <functional>
#include <set>
#include <sstream>

namespace
{

std::vector<long> Integers(const std::string &line)
{
    std::istringstream in(line);
    std::vector<long> out;
    for (long v; in >> v;)
        out.push_back(v);
    return out;
}

} // namespace

class NprPenTest : public NprSketchTest
{
protected:
    static constexpr LtNat32 W = 40, H = 30;

    struct Picture
    {
        std::vector<Rgb> colour;
        std::vector<double> alpha;
        bool operator==(const Picture &) const = default;
    };

    // One straight stroke shape (no variances, quality 1, one segment, a
    // width of one sample) in ink (0.1, 0.2, 0.3); the settings given on
    // top.
    LtShader Straight(double angle, double length)
    {
        LtShader s = Shader("pen");
        SetReal(s, "stroke angle", angle);
        SetReal(s, "stroke angle variance", 0);
        SetReal(s, "stroke length", length);
        SetReal(s, "stroke length variance", 0);
        SetReal(s, "stroke variance", 0);
        SetInt(s, "stroke quality", 1);
        SetInt(s, "stroke subdivision", 1);
        SetFlag(s, "use object colours", false);
        SetColour(s, "stroke colour", {0.1, 0.2, 0.3});
        SetInt(s, "count", 1);
        SetInt(s, "seed", 5);
        return s;
    }
    Picture Draw(LtShader s, const std::function<Rgb(LtNat32, LtNat32)> &colour,
                 const std::function<double(LtNat32, LtNat32)> &depth = nullptr)
    {
        LtScreenBuffer b = Buffer(
            W, H, colour, [](LtNat32, LtNat32) { return 1.0; }, depth);
        EXPECT_EQ(Run(b, s), 0u);
        Picture p;
        p.colour = Pixels(b, W, H);
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                p.alpha.push_back(Alpha(b, x, y));
        return p;
    }
    // The seed pixel of the first placement after `strokes` shapes, each of
    // four draws.
    static std::pair<LtNat32, LtNat32> Seed(uint32_t seed, int strokes = 1)
    {
        LiRandomInitialise(seed);
        for (int i = 0; i < 4 * strokes; ++i)
            LiRandomFloat();
        const LtNat32 x = LtNat32(LiRandomFloat() * W);
        const LtNat32 y = LtNat32(LiRandomFloat() * H);
        return {x, y};
    }
    // The pixels a straight stroke of the angle (in 0..90 degrees) and
    // length inks when seeded at (x, y): skimage's line from the stroke's
    // first to its last sample, less the grid's far column and row, with
    // the line's middle on the seed.
    static std::set<std::pair<long, long>> StraightPixels(double degrees, double L, LtNat32 x, LtNat32 y)
    {
        const double X = L * std::cos(degrees * M_PI / 180), Y = L * std::sin(degrees * M_PI / 180),
                     S = X > Y ? X : Y;
        const long x0 = long(std::trunc((S - X) / 2 + 0.5)), y0 = long(std::trunc((S - Y) / 2 + 0.5));
        const long x1 = long(std::trunc((S + X) / 2 + 0.5)), y1 = long(std::trunc((S + Y) / 2 + 0.5));
        const long gw = x1 - x0, gh = y1 - y0;
        std::ostringstream request;
        request << "line 0 0 " << gh << ' ' << gw << "\n";
        const auto lines = Oracle(request.str());
        std::set<std::pair<long, long>> out;
        EXPECT_EQ(lines.size(), 2u) << "python3 with skimage is needed";
        if (lines.size() != 2)
            return out;
        const auto rows = Integers(lines[0]), columns = Integers(lines[1]);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (columns[i] >= gw || rows[i] >= gh)
                continue;
            const long px = long(x) - gw / 2 + columns[i], py = long(y) - gh / 2 + rows[i];
            if (px >= 0 && py >= 0 && px < long(W) && py < long(H))
                out.insert({px, py});
        }
        return out;
    }
    static std::set<std::pair<long, long>> Inked(const Picture &p)
    {
        std::set<std::pair<long, long>> out;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                if (p.alpha[y * W + x] != 0)
                    out.insert({long(x), long(y)});
        return out;
    }
    static Rgb Black(LtNat32, LtNat32) { return {0, 0, 0}; }
};

TEST_F(NprPenTest, AStraightStrokeIsSkimagesLineAroundTheSeed)
{
    struct Case
    {
        double angle, drawn, length;
    } cases[] = {{30, 30, 12}, {200, 20, 12}, {-150, 30, 15}, {380, 20, 9}, {45, 45, 10}, {75, 75, 14}};
    for (const Case &k : cases) {
        LtShader s = Straight(k.angle, k.length);
        const Picture p = Draw(s, Black);
        const auto [x, y] = Seed(5);
        const auto want = StraightPixels(k.drawn, k.length, x, y);
        EXPECT_GT(want.size(), 5u);
        EXPECT_EQ(Inked(p), want) << "angle " << k.angle;
        for (const auto &[px, py] : want) {
            const Rgb c = p.colour[size_t(py) * W + size_t(px)];
            EXPECT_NEAR(c[0], 0.1, 1e-15);
            EXPECT_NEAR(c[2], 0.3, 1e-15);
            EXPECT_EQ(p.alpha[size_t(py) * W + size_t(px)], 1.0);
        }
    }
}

TEST_F(NprPenTest, SeedsInksAndOpacity)
{
    struct Case
    {
        const char *what;
        Rgb image;
        std::function<void(NprPenTest &, LtShader)> set;
        bool anyInk;
        Rgb ink;
        double alpha;
    } cases[] = {
        // White (I = 1) is not below threshold 1: no stroke.
        {"white never seeds", {1, 1, 1}, [](NprPenTest &, LtShader) {}, false, {}, 0},
        // K = 0.2: opacity 0.8 over white of the seed's colour scaled to 0.5.
        {"constant colours", {0.2, 0.1, 0}, [](NprPenTest &, LtShader) {}, true, {0.6, 0.4, 0.2}, 0.8},
        {"own colours",
         {0.2, 0.1, 0},
         [](NprPenTest &t, LtShader s) { t.SetFlag(s, "constant colours", false); },
         true,
         {0.36, 0.28, 0.2},
         0.8},
        {"stroke colour",
         {0.2, 0.1, 0},
         [](NprPenTest &t, LtShader s) {
             t.SetFlag(s, "use object colours", false);
             t.SetColour(s, "stroke colour", {0.0, 0.5, 1.0});
         },
         true,
         {0.2, 0.6, 1.0},
         0.8},
        {"transparency 1",
         {0.2, 0.1, 0},
         [](NprPenTest &t, LtShader s) { t.SetReal(s, "stroke transparency", 1.0); },
         false,
         {},
         0},
        {"contrast 0",
         {0.2, 0.1, 0},
         [](NprPenTest &t, LtShader s) { t.SetReal(s, "stroke contrast", 0.0); },
         true,
         {0.5, 0.25, 0},
         1.0},
    };
    for (const Case &k : cases) {
        LtShader s = Shader("pen");
        SetInt(s, "count", 300);
        SetInt(s, "stroke count", 3);
        // Whole samples: every covered pixel is covered fully.
        SetInt(s, "stroke quality", 1);
        k.set(*this, s);
        const Picture p = Draw(s, [&](LtNat32, LtNat32) { return k.image; });
        size_t inked = 0;
        for (size_t i = 0; i < p.alpha.size(); ++i) {
            if (p.alpha[i] == 0) {
                // The background colour with alpha 0.
                EXPECT_EQ(p.colour[i], (Rgb{1, 1, 1})) << k.what;
                continue;
            }
            ++inked;
            // One stroke's opacity over the background: the intensity mask
            // keeps later strokes of the same opacity off.
            EXPECT_NEAR(p.alpha[i], k.alpha, 1e-12) << k.what;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p.colour[i][c], k.ink[c], 1e-12) << k.what;
        }
        if (k.anyInk) {
            EXPECT_GT(inked, 100u) << k.what;
        } else {
            EXPECT_EQ(inked, 0u) << k.what;
        }
    }
}

TEST_F(NprPenTest, ImageDepthKeepsNearPixelsFromFarStrokes)
{
    const auto [x, y] = Seed(5);
    // Left of the seed column the surface is nearer than the seed, right
    // of it farther; a stroke paints only what lies beyond its seed.
    auto depth = [x = x](LtNat32 px, LtNat32) { return px < x ? 0.5 : px == x ? 1.0 : 2.0; };
    const auto line = StraightPixels(30, 16, x, y);
    std::set<std::pair<long, long>> right;
    for (const auto &p : line)
        if (p.first > long(x))
            right.insert(p);
    ASSERT_LT(right.size(), line.size());
    struct Case
    {
        const char *what;
        bool modelZ, ignoreZ;
        const std::set<std::pair<long, long>> *want;
    } cases[] = {
        {"image depth tested", true, false, &right},
        {"ignore z", true, true, &line},
        {"stroke depth of its own", false, false, &line},
    };
    for (const Case &k : cases) {
        LtShader s = Straight(30, 16);
        SetFlag(s, "mask modelz", k.modelZ);
        SetFlag(s, "ignore z", k.ignoreZ);
        EXPECT_EQ(Inked(Draw(s, Black, depth)), *k.want) << k.what;
    }
}

TEST_F(NprPenTest, DegenerateArgumentsAreGuarded)
{
    // A quality below 1 is 1; a non-finite angle is 0; equal seeds repeat.
    struct Case
    {
        const char *what;
        std::function<void(NprPenTest &, LtShader)> odd, plain;
    } cases[] = {
        {"quality 0", [](NprPenTest &t, LtShader s) { t.SetInt(s, "stroke quality", 0); },
         [](NprPenTest &t, LtShader s) { t.SetInt(s, "stroke quality", 1); }},
        {"quality -4", [](NprPenTest &t, LtShader s) { t.SetInt(s, "stroke quality", -4); },
         [](NprPenTest &t, LtShader s) { t.SetInt(s, "stroke quality", 1); }},
        {"angle NaN",
         [](NprPenTest &t, LtShader s) {
             t.SetReal(s, "stroke angle", NAN);
             t.SetReal(s, "stroke angle variance", 0);
         },
         [](NprPenTest &t, LtShader s) {
             t.SetReal(s, "stroke angle", 0);
             t.SetReal(s, "stroke angle variance", 0);
         }},
        {"angle infinite",
         [](NprPenTest &t, LtShader s) {
             t.SetReal(s, "stroke angle", INFINITY);
             t.SetReal(s, "stroke angle variance", 0);
         },
         [](NprPenTest &t, LtShader s) {
             t.SetReal(s, "stroke angle", 0);
             t.SetReal(s, "stroke angle variance", 0);
         }},
        {"same seed", [](NprPenTest &, LtShader) {}, [](NprPenTest &, LtShader) {}},
    };
    auto grey = [](LtNat32 x, LtNat32 y) { return Rgb{0.1 + 0.02 * (x % 9), 0.3, 0.05 * (y % 5)}; };
    for (const Case &k : cases) {
        LtShader odd = Shader("pen"), plain = Shader("pen");
        k.odd(*this, odd);
        k.plain(*this, plain);
        const Picture a = Draw(odd, grey), b = Draw(plain, grey);
        EXPECT_TRUE(a == b) << k.what;
        EXPECT_FALSE(Inked(a).empty()) << k.what;
    }
}

TEST_F(NprPenTest, APaintedPixelKeepsItsStrokesDepthTimesOnePointOOOne)
{
    // Two wide strokes over each other; the second one's seed lies a little
    // farther than the first one's. A painted pixel's depth is the first
    // seed's z x 1.001, so the second stroke still covers it when its seed
    // lies within that margin, and not beyond it.
    const uint32_t seed = 3;
    LiRandomInitialise(seed);
    for (int i = 0; i < 4; ++i)
        LiRandomFloat();
    LtNat32 seeds[2][2];
    for (auto &s : seeds) {
        s[0] = LtNat32(LiRandomFloat() * W);
        s[1] = LtNat32(LiRandomFloat() * H);
        // Both seeds must place: K = 0.1, so the draw must reach it.
        ASSERT_GE(LiRandomFloat(), 0.1f);
        LiRandomFloat();
    }
    ASSERT_FALSE(seeds[0][0] == seeds[1][0] && seeds[0][1] == seeds[1][1]);
    auto colour = [&](LtNat32 x, LtNat32 y) {
        if (x == seeds[0][0] && y == seeds[0][1])
            return Rgb{0.1, 0, 0};
        if (x == seeds[1][0] && y == seeds[1][1])
            return Rgb{0, 0, 0.1};
        return Rgb{1, 1, 1};
    };
    auto draw = [&](LtInt32 count, double z2) {
        LtShader s = Straight(30, 40);
        SetReal(s, "stroke width", 17);
        SetInt(s, "count", count);
        SetInt(s, "seed", LtInt32(seed));
        SetFlag(s, "use object colours", true);
        SetFlag(s, "constant colours", false);
        SetFlag(s, "mask intensity", false);
        SetFlag(s, "mask modelz", false);
        return Draw(s, colour,
                    [&](LtNat32 x, LtNat32 y) { return x == seeds[1][0] && y == seeds[1][1] ? z2 : 1.0; });
    };
    // The first stroke alone: its ink at opacity 0.9 over white.
    const Picture one = draw(1, 1.0);
    const Picture within = draw(2, 1.0005), beyond = draw(2, 1.002);
    size_t covered = 0;
    for (size_t p = 0; p < one.alpha.size(); ++p) {
        if (one.alpha[p] == 0)
            continue;
        ASSERT_NEAR(one.colour[p][0], 0.19, 1e-12);
        // Within the margin the second ink covers the first wherever it
        // reaches; beyond it the first stays.
        if (within.colour[p][0] < 0.1) {
            ++covered;
            EXPECT_NEAR(within.colour[p][0], 0.1 * 0.19, 1e-12);
        }
        EXPECT_NEAR(beyond.colour[p][0], 0.19, 1e-12) << p;
    }
    EXPECT_GT(covered, 20u);
}
