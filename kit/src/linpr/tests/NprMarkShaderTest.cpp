// "random stipple" and "painting": the marks they place, replayed from the
// kit's generator with the same seed, against hand rules and a reference
// painter.
#include "NprSketchFixture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

// The buffers made here and the replay's scaling of the generator's draws use the same W and H, so
// a dot's predicted column and row hold only while both sides share these two constants.
class NprStippleTest : public NprSketchTest
{
protected:
    static constexpr LtNat32 W = 16, H = 12;
};

// Each case runs the shader on a fresh buffer, then seeds the generator again and repeats the
// draws in the same order to predict the set of dotted pixels. Each pixel is then compared with
// either its dot or the ground.
TEST_F(NprStippleTest, DotsFallWhereTheGeneratorAndTheImageSay)
{
    struct Case
    {
        const char *what;
        // A negative alpha means the buffer is built without an alpha function, and the expected
        // values then use 1.
        double grey, threshold, curve, alpha;
        LtInt32 count, seed;
        bool objectColours;
    } cases[] = {
        {"black, every seed a dot", 0.0, 0.8, 1.0, -1, 300, 7, false},
        {"grey under the threshold", 0.5, 0.8, 2.0, -1, 400, 3, false},
        {"white over threshold 1: I clamped to 0.99", 1.0, 1.0, 1.0, -1, 2000, 11, false},
        {"white under threshold 0.8: none", 1.0, 0.8, 1.0, -1, 500, 5, false},
        {"alpha 0: none, black ground", 0.0, 0.8, 1.0, 0.0, 300, 7, false},
        {"object colours", 0.3, 0.8, 1.0, 1.0, 300, 9, true},
        {"no dots asked", 0.0, 0.8, 1.0, -1, 0, 1, false},
    };
    const Rgb ink{0.1, 0.2, 0.9}, highlight{0.9, 0.95, 1.0};
    for (const Case &k : cases) {
        // Green is halved in odd columns while red stays at k.grey, so the largest component, and
        // with it the chance of a dot, is the same everywhere. The object colours case can still
        // tell neighbouring pixels apart.
        auto colour = [&](LtNat32 x, LtNat32) { return Rgb{k.grey, k.grey * (x % 2 ? 0.5 : 1.0), 0.0}; };
        LtScreenBuffer b = k.alpha < 0 ? Buffer(W, H, colour)
                                       : Buffer(W, H, colour, [&](LtNat32, LtNat32) { return k.alpha; });
        LtShader s = Shader("random stipple");
        SetInt(s, "dot count", k.count);
        SetInt(s, "dot seed", k.seed);
        SetReal(s, "threshold", k.threshold);
        SetReal(s, "curve", k.curve);
        SetColour(s, "dot colour", ink);
        SetColour(s, "highlight", highlight);
        SetFlag(s, "object colours", k.objectColours);
        EXPECT_EQ(Run(b, s), 0u) << k.what;
        // The replay: a dot where the seed's chance 1 - K comes up.
        std::set<std::pair<LtNat32, LtNat32>> dots;
        LiRandomInitialise(static_cast<uint32_t>(k.seed));
        for (LtInt32 v = k.count; v >= 1; --v) {
            // Separate declarators are evaluated left to right, so x is drawn before y. A draw of
            // 0.5 gives column 8 and row 6.
            const LtNat32 x = LtNat32(LiRandomFloat() * W), y = LtNat32(LiRandomFloat() * H);
            const double a = k.alpha < 0 ? 1.0 : k.alpha;
            // Both early exits come before the third draw: a rejected seed uses up two numbers and
            // a tested one three. Drawing the chance before these checks would shift every later
            // position.
            if (!(a > 0.001))
                continue;
            const Rgb c = colour(x, y);
            // Without the clamp, white under threshold 1 would fail the test I < threshold and
            // give no dots. With it K is 0.99, so about 20 of the 2000 seeds become dots.
            const double I = std::min(0.99, std::max({c[0], c[1], c[2]}));
            if (!(I < k.threshold))
                continue;
            // For grey 0.5, threshold 0.8 and curve 2, K is 0.625 squared, about 0.39, so roughly
            // 61 of 100 draws make a dot. Black gives K = 0, which every draw passes.
            if (LiRandomFloat() >= std::pow(I / k.threshold, k.curve))
                dots.insert({x, y});
        }
        // A prefix test on the case's name. 300 seeds fall on 192 pixels with many repeats, about
        // 150 distinct ones, so 100 leaves room and still shows that the replay isn't empty.
        if (std::string(k.what).rfind("black", 0) == 0) {
            EXPECT_GT(dots.size(), 100u);
        }
        const double a = k.alpha < 0 ? 1.0 : k.alpha;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x) {
                // Only the ground is scaled by alpha here. The cases that can have dots all use
                // alpha 1, so the dot colours need no factor.
                const Rgb want = !dots.count({x, y})
                                     ? Rgb{a * highlight[0], a * highlight[1], a * highlight[2]}
                                 : k.objectColours ? colour(x, y)
                                                   : ink;
                const Rgb got = Pixel(b, x, y);
                for (int c = 0; c < 3; ++c)
                    ASSERT_DOUBLE_EQ(got[c], want[c]) << k.what << " at " << x << "," << y;
            }
    }
}

TEST_F(NprStippleTest, TheGroundComesFromTheNprBackgroundAtSubImagePositions)
{
    // A 4 x 3 image stretched over the output as the background.
    const double fill[3] = {0.5, 0.5, 0.5};
    LtImage image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    image->width = 4;
    image->height = 3;
    image->depth = 24;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    for (LtNat32 y = 0; y < 3; ++y)
        for (LtNat32 x = 0; x < 4; ++x) {
            unsigned char *p = image->data + size_t{y} * image->stride + 3 * x;
            // Red tells the columns apart (0, 60, 120, 180) and green the rows (0, 100, 200), so a
            // shifted or swapped position shows up in the sampled colour.
            p[0] = static_cast<unsigned char>(60 * x);
            p[1] = static_cast<unsigned char>(100 * y);
            p[2] = 7;
        }
    RlNPRBackground *background = LiNPRBackgroundCreate(image, W, H, 0x4003, fill);
    ASSERT_NE(background, nullptr);
    LtScreenBuffer b = Buffer(W, H, [](LtNat32, LtNat32) { return Rgb{1, 1, 1}; });
    // First and last column, then first and last row, both ends included: 8 columns by 7 rows.
    const LtNat32 sub[4] = {3, 10, 2, 8};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, sub), 0u);
    LtShader s = Shader("random stipple");
    SetPointer(s, "background", background);
    // With no dots the picture holds the ground alone.
    SetInt(s, "dot count", 0);
    EXPECT_EQ(Run(b, s), 0u);
    const LtNat32 whole[4] = {0, 0, 0, 0};
    LiScreenBufferSetSubImage(b, whole);
    for (LtNat32 y = 2; y <= 8; ++y)
        for (LtNat32 x = 3; x <= 10; ++x) {
            // The background is read from the sub-image's corner, not the buffer's: buffer pixel
            // (3, 2) shows background pixel (0, 0), and (10, 8) shows (7, 6).
            double want[3];
            LiNPRBackgroundSample(background, LtInt32(x - 3), LtInt32(y - 2), want);
            const Rgb got = Pixel(b, x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_DOUBLE_EQ(got[c], want[c]) << x << "," << y;
        }
    // Outside the sub-image the image is as it was.
    EXPECT_DOUBLE_EQ(Pixel(b, 0, 0)[0], 1.0);
    LiNPRBackgroundDestroy(background);
    LiImageDestroy(image);
}

class NprPaintingTest : public NprSketchTest
{
protected:
    static constexpr LtNat32 W = 24, H = 18;
    // Left of column 12 a near red surface, right of it a far blue one.
    static Rgb Two(LtNat32 x, LtNat32) { return x < 12 ? Rgb{0.9, 0.1, 0.1} : Rgb{0.1, 0.2, 0.8}; }
    static double Near(LtNat32 x, LtNat32) { return x < 12 ? 1.0 : 5.0; }
};

// The marks are replayed from the seed into one request line, which the reference painter turns
// into the expected picture. The case with two runs is compared with two single runs instead.
TEST_F(NprPaintingTest, PaintsTheMarksOfTheGeneratorAsTheReferencePainter)
{
    struct Case
    {
        const char *what;
        double size, variation, transparency;
        LtInt32 count, seed;
        bool useZ;
        int runs;
    } cases[] = {
        {"variation 0", 4.0, 0.0, 0.0, 30, 2, true, 1},
        {"variation 1", 6.5, 1.0, 0.0, 40, 5, true, 1},
        {"without z later marks cover", 5.0, 0.5, 0.0, 40, 5, false, 1},
        {"one pixel marks", 0.9, 0.0, 0.0, 60, 8, true, 1},
        {"run twice", 4.0, 0.3, 0.0, 25, 4, true, 2},
    };
    const Rgb canvas{0.95, 0.9, 0.8};
    for (const Case &k : cases) {
        LtScreenBuffer b = Buffer(W, H, Two, nullptr, Near);
        LtShader s = Shader("painting");
        SetReal(s, "mark size", k.size);
        SetReal(s, "mark variation", k.variation);
        // The request has no field for transparency. Every case sets it to 0, so the reference
        // need only paint opaque marks.
        SetReal(s, "mark transparency", k.transparency);
        SetInt(s, "mark count", k.count);
        SetInt(s, "mark seed", k.seed);
        SetFlag(s, "use z", k.useZ);
        SetColour(s, "background", canvas);
        for (int r = 0; r < k.runs; ++r) {
            // The second run paints over the first's picture.
            EXPECT_EQ(Run(b, s), 0u) << k.what;
        }
        std::ostringstream request;
        // 17 significant digits carry a double through text unchanged, which the near-exact
        // comparison below relies on.
        request.precision(17);
        request << "paint " << W << ' ' << H << ' ' << (k.useZ ? 1 : 0) << ' ' << canvas[0] << ' '
                << canvas[1] << ' ' << canvas[2];
        // Radii run from rmin up to the mark size: size 5 with variation 0.5 gives 2.5 to 5,
        // truncated to 2, 3 or 4. Variation 0 makes the range 0, and size 0.9 then truncates to
        // radius 0.
        const double rmin = (1 - k.variation) * k.size, range = k.size - rmin;
        LiRandomInitialise(static_cast<uint32_t>(k.seed));
        std::set<LtInt32> radii;
        for (LtInt32 i = 0; i < k.count; ++i) {
            // Every mark takes three draws, in the order column, row, radius. The radius is drawn
            // even when the range is 0, which keeps the following marks in step.
            const LtNat32 cx = LtNat32(LiRandomFloat() * W), cy = LtNat32(LiRandomFloat() * H);
            const LtInt32 r = LtInt32(std::trunc(LiRandomFloat() * range + rmin));
            radii.insert(r);
            const Rgb c = Two(cx, cy);
            // A mark carries the colour and depth found at its centre. Without z all depths are 0,
            // so only the painting order decides what covers what.
            request << ' ' << cx << ' ' << cy << ' ' << r << ' ' << c[0] << ' ' << c[1] << ' ' << c[2] << ' '
                    << (k.useZ ? Near(cx, cy) : 0.0);
        }
        if (k.variation == 1) {
            EXPECT_GT(radii.size(), 3u) << k.what;
            EXPECT_LT(*radii.rbegin(), k.size) << k.what;
        } else if (k.variation == 0) {
            EXPECT_EQ(radii.size(), 1u) << k.what;
            EXPECT_EQ(*radii.begin(), LtInt32(k.size)) << k.what;
        }
        // The second run's input is the first run's picture.
        std::string input = request.str() + "\n";
        auto lines = Oracle(input);
        ASSERT_EQ(lines.size(), 1u) << "python3 with numpy is needed";
        auto expected = Numbers(lines[0]);
        ASSERT_EQ(expected.size(), 3u * W * H);
        if (k.runs == 1) {
            const auto got = Pixels(b, W, H);
            for (size_t p = 0; p < got.size(); ++p)
                for (int c = 0; c < 3; ++c)
                    ASSERT_DOUBLE_EQ(got[p][c], expected[3 * p + c]) << k.what << " pixel " << p;
        } else {
            // Twice on one instance: both runs paint the count, so a fresh
            // run over the first picture gives the second.
            LtScreenBuffer once = Buffer(W, H, Two, nullptr, Near);
            // The same shader instance is used again after its two runs. Had it kept a generator
            // position or a used-up count, this picture and the next would not reproduce the pair
            // in b.
            EXPECT_EQ(Run(once, s), 0u);
            const auto first = Pixels(once, W, H);
            LtScreenBuffer again = Buffer(
                W, H, [&](LtNat32 x, LtNat32 y) { return first[y * W + x]; }, nullptr, Near);
            EXPECT_EQ(Run(again, s), 0u);
            EXPECT_EQ(Pixels(again, W, H), Pixels(b, W, H)) << k.what;
        }
    }
}
