// The NPR module's numerical helpers and its convolution, filter and grid
// post-process shaders, against hand values and outside references.
#include "NprSketchFixture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{

// Checks the numerical helpers by direct calls and the shaders either through whole passes over
// small buffers or by running their entries on the shared shader globals. Expected values are
// worked out by hand, taken from the C library, or requested from the Python reference with the
// same input. Where entries are run directly, entry 4 must come first because it prepares what
// entry 2 then evaluates for a single point or tap. Each shader group has a fixture class with its
// own image size, pattern or view.
double UlpDistance(double a, double b)
{
    // Equal values must return early: nextafter(a, a) is a itself, and the quotient below would be
    // 0 / 0.
    if (a == b)
        return 0;
    // The unit is the step from a towards b. For a = 1 and b = 1 + 2^-51 that step is 2^-52, so
    // the distance is 2.
    return std::fabs(a - b) / std::fabs(std::nextafter(a, b) - a);
}

} // namespace

// The table pins what a host can query: the flag words 0 and 3 of each shader. The lowpass filter
// alone has mode 0x440021, and only the three material shaders have 3 in word 0.
TEST_F(NprSketchTest, TheShadersAreRegisteredWithTheirModes)
{
    struct Case
    {
        LtNat32 shaderClass;
        const char *name;
        LtNat32 word0, mode;
        bool postprocess;
    } cases[] = {
        {0x440001, "pen", 0, 0x440023, true},
        {0x440001, "line integral convolution", 0, 0x440023, true},
        {0x440001, "random stipple", 0, 0x440023, true},
        {0x440001, "painting", 0, 0x440023, true},
        {0x440001, "random grid", 0, 0x440023, true},
        {0x440001, "lowpass filter", 0, 0x440021, true},
        {0x50001, "pencil seed", 3, 0x440023, false},
        {0x50002, "shadow", 3, 0x440023, false},
        {0x50003, "shadow", 3, 0x440023, false},
    };
    for (const Case &k : cases) {
        LtShader s = Shader(k.name, k.shaderClass);
        ASSERT_NE(s, nullptr) << k.name;
        LtNat32 word = 0;
        ASSERT_EQ(LiShaderGetFlags(s, 0, &word), 0u);
        EXPECT_EQ(word, k.word0) << k.name;
        ASSERT_EQ(LiShaderGetFlags(s, 3, &word), 0u);
        EXPECT_EQ(word, k.mode) << k.name;
        // Each instance carries its prototype's "RLD:default mode".
        EXPECT_EQ(RlShaderDataGetStateWord(LiShaderGetData(s)), k.postprocess ? k.mode : 0u) << k.name;
    }
}

TEST(NprBesselJ1, MatchesTheLibraryAndScipyAndIsOdd)
{
    // Hand values, then the C library over a million points.
    EXPECT_EQ(RlNPRBesselJ1(0.0), 0.0);
    // EXPECT_DOUBLE_EQ allows 4 units in the last place, while the value at 0 above must match
    // exactly.
    EXPECT_DOUBLE_EQ(RlNPRBesselJ1(1.0), 0.44005058574493355);
    EXPECT_EQ(RlNPRBesselJ1(INFINITY), 0.0);
    EXPECT_TRUE(std::isnan(RlNPRBesselJ1(NAN)));
    double worst = 0;
    for (int i = 0; i < 1000000; ++i) {
        // The points run from -60 in steps of 0.00012 and stop one step short of 60, so both signs
        // and the region around 0 are covered.
        const double x = -60.0 + i * (120.0 / 1000000);
        worst = std::max(worst, UlpDistance(RlNPRBesselJ1(x), ::j1(x)));
        // Oddness is asked for exactly, with no tolerance: the two signs may differ in nothing but
        // the sign.
        ASSERT_EQ(RlNPRBesselJ1(-x), -RlNPRBesselJ1(x)) << x;
    }
    EXPECT_LE(worst, 2.0);
    const double xs[] = {1e-300, 1e-9, 0.5, 1.9999, 2.0, 3.8317, 7.5, 8.0, 8.0001, 40.0, 250.0, -12.25};
    std::ostringstream request;
    // Seventeen significant digits bring a double through text unchanged, so Python evaluates the
    // very same arguments.
    request.precision(17);
    request << "j1";
    for (double x : xs)
        request << ' ' << x;
    const auto lines = RunPythonOracle("../../linpr/tests/np_sketch_reference.py", request.str() + "\n");
    ASSERT_EQ(lines.size(), 1u) << "python3 with scipy is needed";
    const auto expected = Numbers(lines[0]);
    ASSERT_EQ(expected.size(), std::size(xs));
    // The absolute part of the tolerance is needed near a zero of J1: at 3.8317 the value is only
    // some millionths, and a purely relative bound would ask for more than double arithmetic can
    // give.
    for (size_t i = 0; i < std::size(xs); ++i)
        EXPECT_NEAR(RlNPRBesselJ1(xs[i]), expected[i], 1e-15 + 1e-13 * std::fabs(expected[i])) << xs[i];
}

TEST(NprStreamlineConvolve, WalksCellsByPathLength)
{
    // Five grey pixels along the field (1, 0).
    const double image[15] = {0.1, 0.1, 0.1, 0.3, 0.3, 0.3, 0.5, 0.5, 0.5, 0.7, 0.7, 0.7, 0.9, 0.9, 0.9};
    double field[10];
    for (int i = 0; i < 5; ++i) {
        field[2 * i] = 1;
        field[2 * i + 1] = 0;
    }
    double c[3] = {};
    // Length 3: half a cell each way in the own cell, then one cell each
    // way; the second crossing passes the length.
    ASSERT_EQ(RlNPRStreamlineConvolve(field, nullptr, image, 2.5, 0.5, 5, 1, 3.0, 100, c), 1);
    EXPECT_NEAR(c[0], (1.00002 * 0.5 + 0.3 + 0.7) / 3.00002, 1e-12);
    // Length 0 stops after the first steps, both in the own cell.
    ASSERT_EQ(RlNPRStreamlineConvolve(field, nullptr, image, 2.5, 0.5, 5, 1, 0.0, 10, c), 1);
    EXPECT_NEAR(c[0], 0.5, 1e-15);
    // The right end: the forward step leaves, the walk goes on backwards
    // only: own cell twice half, then cells 3 and 2.
    ASSERT_EQ(RlNPRStreamlineConvolve(field, nullptr, image, 4.5, 0.5, 5, 1, 2.5, 100, c), 1);
    EXPECT_NEAR(c[0], (1.00002 * 0.9 + 0.7 + 0.5) / 3.00002, 1e-12);
    // A negative length takes no step; a zero field gives no step.
    EXPECT_EQ(RlNPRStreamlineConvolve(field, nullptr, image, 2.5, 0.5, 5, 1, -1.0, 100, c), 0);
    const double zero[10] = {};
    EXPECT_EQ(RlNPRStreamlineConvolve(zero, nullptr, image, 2.5, 0.5, 5, 1, 10.0, 100, c), 0);
}

TEST(NprBrushStamp, BlendsCoveredPixelsAndClips)
{
    // A 2 x 2 brush with its origin at its corner over a 3 x 2 picture.
    const double cover[4] = {1.0, 0.5, 0.0005, 0.25};
    const RlNPRBrush brush{2, 2, 0, 0, cover};
    std::vector<double> picture(4 * 6, 0.0), source(4 * 6, 1.0);
    // Alpha starts at 0.5 rather than 0, so that its blend can be told from a plain overwrite.
    for (size_t p = 0; p < 6; ++p)
        picture[4 * p + 3] = 0.5;
    struct Case
    {
        LtInt32 x, y;
        bool withDepth, withCoverage;
        // At (2, 1) only the brush's first tap falls on the picture, at pixel 5. At x = -2 and x =
        // 3 both brush columns lie outside, and nothing may be written.
        std::vector<double> red; // per pixel after the stamp
    } cases[] = {
        {1, 0, false, false, {0, 0.8, 0.4, 0, 0, 0.2}},
        {2, 1, false, false, {0, 0, 0, 0, 0, 0.8}},
        {-2, 0, false, false, {0, 0, 0, 0, 0, 0}},
        {3, 0, false, false, {0, 0, 0, 0, 0, 0}},
        // Depth: pixel 1 is nearer than the stamp and stays.
        {1, 0, true, false, {0, 0, 0.4, 0, 0, 0.2}},
        // Coverage: pixel 2 already holds more than 0.4.
        {1, 0, false, true, {0, 0.8, 0, 0, 0, 0.2}},
    };
    for (const Case &k : cases) {
        // Every case gets new copies, since the stamp changes picture, depth and coverage in
        // place.
        std::vector<double> d = picture, depth(6, 10.0), coverage(6, 0.0);
        depth[1] = 1.0;
        coverage[2] = 0.5;
        RlNPRBrushStamp(d.data(), nullptr, k.withDepth ? depth.data() : nullptr,
                        k.withCoverage ? coverage.data() : nullptr, 2.0, k.x, k.y, 3, 2, &brush, 0.8, 1.0,
                        source.data(), 0.0);
        for (size_t p = 0; p < 6; ++p)
            EXPECT_NEAR(d[4 * p], k.red[p], 1e-12) << k.x << "," << k.y << " pixel " << p;
        if (k.withDepth) {
            // The depth written is the stamp's 2.0 divided by the brush cover 0.5 and raised by a
            // thousandth: 4.004, which replaces the 10 that was there.
            EXPECT_NEAR(depth[2], 2.0 / 0.5 * 1.001, 1e-12);
        }
        if (k.x == 1 && !k.withDepth && !k.withCoverage) {
            // Alpha is blended like colour towards 1: 0.2 * 0.5 + 0.8 = 0.9.
            EXPECT_NEAR(d[4 * 1 + 3], 0.2 * 0.5 + 0.8, 1e-12);
        }
    }
}

// ---- "line integral convolution" ------------------------------------------------

class NprLicTest : public NprSketchTest
{
protected:
    // Width and height differ, so that exchanged axes or a wrong row length change the result.
    static constexpr LtNat32 W = 9, H = 6;
    static Rgb Grain(LtNat32 x, LtNat32 y)
    {
        // The pattern depends on nothing but the position, so tests can recompute any pixel
        // instead of saving the image. Pixel (2, 1) is 0.35, 0.55, 0: 1.35 wraps to 0.35, and 3 %
        // 3 is 0.
        return {std::fmod(x * 0.37 + y * 0.61, 1.0), std::fmod(x * 0.13 + y * 0.29, 1.0), (x + y) % 3 * 0.4};
    }
};

// Each field goes to both the shader and the Python walk, and all pixels must agree. The cases
// cover a walk shorter than the image, one that runs out at both ends, one stopped by its
// iteration count, and one whose direction changes from cell to cell.
TEST_F(NprLicTest, FollowsTheFieldAsTheReferenceWalk)
{
    struct Case
    {
        const char *what;
        double length;
        LtInt32 iterations;
        std::function<std::array<double, 2>(LtNat32, LtNat32)> direction;
    } cases[] = {
        {"constant (1, 0)", 4.0, 100,
         [](LtNat32, LtNat32) {
             return std::array<double, 2>{1, 0};
         }},
        {"constant (1, 0), long", 50.0, 100,
         [](LtNat32, LtNat32) {
             return std::array<double, 2>{1, 0};
         }},
        {"diagonal, 3 iterations", 20.0, 3,
         [](LtNat32, LtNat32) {
             return std::array<double, 2>{0.6, -0.8};
         }},
        {"swirl", 6.0, 100,
         [](LtNat32 x, LtNat32 y) {
             // The direction is the offset from the image centre (4.5, 3) turned by a right angle
             // and scaled to length 1. Cell (4, 2) has the offset (0, -0.5) and so the direction
             // (1, 0).
             const double dx = x + 0.5 - 4.5, dy = y + 0.5 - 3.0, l = std::hypot(dx, dy);
             return l > 0 ? std::array<double, 2>{-dy / l, dx / l} : std::array<double, 2>{0, 0};
         }},
    };
    for (const Case &k : cases) {
        RlNPRVectorField *field = LiNPRVectorFieldCreate(W, H);
        ASSERT_NE(field, nullptr);
        std::ostringstream request;
        request.precision(17);
        request << "lic " << W << ' ' << H << ' ' << k.length << ' ' << k.iterations;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x) {
                const auto d = k.direction(x, y);
                // A cell holds two doubles, x then y, and the cells follow each other row by row.
                field->cells[2 * (y * W + x)] = d[0];
                field->cells[2 * (y * W + x) + 1] = d[1];
                request << ' ' << d[0] << ' ' << d[1];
            }
        // The request wants all directions before the first colour, so the colours need a second
        // loop over the pixels.
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                for (double v : Grain(x, y))
                    request << ' ' << v;
        const auto lines = Oracle(request.str() + "\n");
        ASSERT_EQ(lines.size(), 1u) << "python3 with numpy is needed";
        const auto expected = Numbers(lines[0]);
        ASSERT_EQ(expected.size(), 3u * W * H);
        LtScreenBuffer b = Buffer(W, H, Grain);
        LtShader s = Shader("line integral convolution");
        SetPointer(s, "vector field", field);
        SetReal(s, "integral length", k.length);
        SetInt(s, "iterations", k.iterations);
        EXPECT_EQ(Run(b, s), 0u) << k.what;
        const auto got = Pixels(b, W, H);
        for (size_t p = 0; p < got.size(); ++p)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(got[p][c], expected[3 * p + c], 1e-12) << k.what << " pixel " << p;
        LiNPRVectorFieldDestroy(field);
    }
}

// Python receives only the cropped colours, so a walk that read a pixel outside the sub-image, or
// took the field from the image's corner, would give different values.
TEST_F(NprLicTest, ASubImageIsWalkedFromItsCorner)
{
    // The field covers the sub-image: its cell (0, 0) is the sub-image's
    // first pixel, and the walk keeps within the sub-image.
    const LtNat32 x0 = 2, y0 = 1, w = 5, h = 4;
    RlNPRVectorField *field = LiNPRVectorFieldCreate(w, h);
    ASSERT_NE(field, nullptr);
    std::ostringstream request;
    request.precision(17);
    // "iterations" is not set on the shader, so this test also relies on its default giving the
    // same walk as 100.
    request << "lic " << w << ' ' << h << " 3 100";
    for (LtNat32 y = 0; y < h; ++y)
        for (LtNat32 x = 0; x < w; ++x) {
            // Rows alternate between (1, 0) and (0.6, 0.8), both of length 1, so a field shifted
            // by one row shows up.
            const double u = y % 2 ? 1.0 : 0.6, v = y % 2 ? 0.0 : 0.8;
            field->cells[2 * (y * w + x)] = u;
            field->cells[2 * (y * w + x) + 1] = v;
            request << ' ' << u << ' ' << v;
        }
    for (LtNat32 y = 0; y < h; ++y)
        for (LtNat32 x = 0; x < w; ++x)
            for (double c : Grain(x0 + x, y0 + y))
                request << ' ' << c;
    const auto lines = Oracle(request.str() + "\n");
    ASSERT_EQ(lines.size(), 1u) << "python3 with numpy is needed";
    const auto expected = Numbers(lines[0]);
    ASSERT_EQ(expected.size(), 3u * w * h);
    LtScreenBuffer b = Buffer(W, H, Grain);
    // The order is first and last column, then first and last row, both ends included: 2, 6, 1, 4
    // for 5 x 4 pixels at (2, 1).
    const LtNat32 sub[4] = {x0, x0 + w - 1, y0, y0 + h - 1};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, sub), 0u);
    LtShader s = Shader("line integral convolution");
    SetPointer(s, "vector field", field);
    SetReal(s, "integral length", 3.0);
    EXPECT_EQ(Run(b, s), 0u);
    // The sub-image is put back before the loop reads pixels outside it.
    const LtNat32 whole[4] = {0, 0, 0, 0};
    LiScreenBufferSetSubImage(b, whole);
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
            const Rgb got = Pixel(b, x, y);
            for (int c = 0; c < 3; ++c) {
                // The answer counts from the sub-image's corner: image pixel (3, 2) is its cell
                // (1, 1), index 1 * 5 + 1 = 6, so its red is expected[18]. Pixels outside must
                // still hold the pattern.
                const double want = inside ? expected[3 * ((y - y0) * w + (x - x0)) + c] : Grain(x, y)[c];
                ASSERT_NEAR(got[c], want, 1e-12) << x << "," << y;
            }
        }
    LiNPRVectorFieldDestroy(field);
}

// Each case takes away one thing the walk needs: a direction, a length, the field itself, or a
// pixel with some alpha. The pass must still report success and leave the colours as they were.
TEST_F(NprLicTest, LeavesPixelsItCannotConvolve)
{
    struct Case
    {
        const char *what;
        LtNat32 fieldW, fieldH;
        double value, length;
        bool withField, withAlpha;
    } cases[] = {
        {"zero field", W, H, 0.0, 10.0, true, false},
        {"negative length", W, H, 1.0, -1.0, true, false},
        {"no field", W, H, 1.0, 10.0, false, false},
        {"alpha 0 everywhere", W, H, 1.0, 10.0, true, true},
    };
    for (const Case &k : cases) {
        RlNPRVectorField *field = LiNPRVectorFieldCreate(k.fieldW, k.fieldH);
        // Only the x components are written, so the zero field case relies on a new field having
        // zero in y.
        for (size_t i = 0; i < size_t{k.fieldW} * k.fieldH; ++i)
            field->cells[2 * i] = k.value;
        LtScreenBuffer b =
            k.withAlpha ? Buffer(W, H, Grain, [](LtNat32, LtNat32) { return 0.0; }) : Buffer(W, H, Grain);
        LtShader s = Shader("line integral convolution");
        SetPointer(s, "vector field", k.withField ? field : nullptr);
        SetReal(s, "integral length", k.length);
        EXPECT_EQ(Run(b, s), 0u) << k.what;
        const auto got = Pixels(b, W, H);
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_DOUBLE_EQ(got[y * W + x][c], Grain(x, y)[c]) << k.what;
        LiNPRVectorFieldDestroy(field);
    }
}

TEST_F(NprLicTest, AFieldSmallerThanTheImageConvolvesOnlyWhatItCovers)
{
    // A field of 4 x 3 cells under a 9 x 6 image: the pixels outside it
    // keep their colour, those inside walk within it.
    RlNPRVectorField *field = LiNPRVectorFieldCreate(4, 3);
    ASSERT_NE(field, nullptr);
    for (size_t i = 0; i < 12; ++i)
        field->cells[2 * i] = 1;
    LtScreenBuffer b = Buffer(W, H, Grain);
    LtShader s = Shader("line integral convolution");
    SetPointer(s, "vector field", field);
    // The length far exceeds the field, so every walk ends at the field's left and right borders
    // and not by its length.
    SetReal(s, "integral length", 100.0);
    EXPECT_EQ(Run(b, s), 0u);
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            const Rgb got = Pixel(b, x, y);
            if (x >= 4 || y >= 3) {
                EXPECT_DOUBLE_EQ(got[0], Grain(x, y)[0]) << x << "," << y;
                continue;
            }
            // The row's four cells, the own one by two halves and crossings.
            double sum = 0, weight = 0;
            // For pixel (1, 0) the reds are 0, 0.37, 0.74 and 0.11, whose mean is about 0.305. Had
            // the walk gone on into column 4, a fifth value would enter the mean.
            for (LtNat32 i = 0; i < 4; ++i) {
                const double w = i == x ? (x == 3 || x == 0 ? 1.00002 : 1.00002) : 1.0;
                sum += w * Grain(i, y)[0];
                weight += w;
            }
            // The tolerance is wider than elsewhere to leave room for the tiny border steps, which
            // this hand sum only approximates.
            EXPECT_NEAR(got[0], sum / weight, 1e-4) << x << "," << y;
        }
    LiNPRVectorFieldDestroy(field);
}

// ---- "lowpass filter" --------------------------------------------------------------

class NprLowpassTest : public NprSketchTest
{
protected:
    // The weights the filter gives tap by tap after its preparation.
    static std::vector<double> Taps(LtShader s, LtInt32 n)
    {
        // The tap offset goes in and the weight comes out through the shared globals, with no
        // buffer involved. Preparation must come first, since it also sets the footprint that is
        // checked here.
        RlShaderGlobals *g = LiShaderGetGlobals();
        EXPECT_NE(g, nullptr);
        std::vector<double> out;
        if (!g)
            return out;
        LiShaderExecuteEntry(s, 4, nullptr);
        EXPECT_EQ(g->Fwidth, n);
        EXPECT_EQ(g->Fheight, n);
        for (LtInt32 r = 0; r < n; ++r)
            for (LtInt32 c = 0; c < n; ++c) {
                // Integer division puts the offsets at -2 to 2 for n = 5 and -2 to 1 for n = 4.
                // The result is row by row, so the centre of a 5 x 5 kernel is index 12.
                g->xf = c - n / 2;
                g->yf = r - n / 2;
                LiShaderExecuteEntry(s, 2, nullptr);
                out.push_back(g->Co[0]);
            }
        return out;
    }
};

TEST_F(NprLowpassTest, KernelIsTheNormalisedIdealLowpass)
{
    struct Case
    {
        LtInt32 size;
        double cutoff;
    } cases[] = {{5, 0.5}, {4, 0.5}, {7, 0.25}, {1, 0.3}};
    for (const Case &k : cases) {
        LtShader s = Shader("lowpass filter");
        SetInt(s, "filter size", k.size);
        SetReal(s, "cutoff frequency", k.cutoff);
        const auto taps = Taps(s, k.size);
        std::ostringstream request;
        // The stream's default precision suffices here, because 0.5, 0.25 and 0.3 are printed in
        // full.
        request << "lowpass " << k.size << ' ' << k.cutoff << "\n";
        const auto lines = Oracle(request.str());
        ASSERT_EQ(lines.size(), 1u) << "python3 with scipy is needed";
        const auto expected = Numbers(lines[0]);
        ASSERT_EQ(taps.size(), expected.size());
        double sum = 0;
        for (size_t i = 0; i < taps.size(); ++i) {
            EXPECT_NEAR(taps[i], expected[i], 1e-14) << k.size << " tap " << i;
            sum += taps[i];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
    }
}

TEST_F(NprLowpassTest, HandValuesOfSizeFiveAndFour)
{
    // No argument is set before the first preparation, so the defaults must be size 5 and cutoff
    // 0.5.
    LtShader s = Shader("lowpass filter");
    const auto taps = Taps(s, 5);
    // Corners (r = 2.83) and the taps at r = 2.24 lie beyond the radius 2.
    for (size_t i : {0u, 4u, 20u, 24u, 1u, 3u, 5u, 9u})
        EXPECT_EQ(taps[i], 0.0) << i;
    // Unnormalised: centre pi fc^2, r = 1: fc J1(pi), r = 2: fc J1(2 pi) / 2.
    const double fc = 0.5, centre = M_PI * fc * fc, one = fc * ::j1(M_PI), two = fc * ::j1(2 * M_PI) / 2,
                 diagonal = fc * ::j1(2 * M_PI * fc * M_SQRT2) / M_SQRT2;
    // Inside the radius lie the centre and four taps each at r = 1, 2 and 1.41. These 13 and the
    // 12 zero taps make up the 25.
    const double sum = centre + 4 * one + 4 * two + 4 * diagonal;
    EXPECT_NEAR(taps[12], centre / sum, 1e-15);
    EXPECT_NEAR(taps[13], one / sum, 1e-15);
    EXPECT_NEAR(taps[14], two / sum, 1e-15);
    EXPECT_NEAR(taps[18], diagonal / sum, 1e-15);
    // Size 4 samples at half-pixel offsets -1.5, -0.5, 0.5, 1.5: the four
    // centre taps lie at r = 0.71, the others at r = 1.58 and 2.12, beyond
    // the radius 1.5; the four share the weight.
    SetInt(s, "filter size", 4);
    const auto four = Taps(s, 4);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(four[i], i == 5 || i == 6 || i == 9 || i == 10 ? 0.25 : 0.0, 1e-15) << i;
}

TEST_F(NprLowpassTest, DegenerateCutoffsAndSizesKeepTheImage)
{
    struct Case
    {
        LtInt32 size;
        double cutoff;
        LtInt32 footprint;
    } cases[] = {{5, 0.0, 5}, {5, NAN, 5}, {0, 0.5, 1}, {-3, 0.5, 1}, {100000, 0.5, 1}};
    for (const Case &k : cases) {
        LtShader s = Shader("lowpass filter");
        SetInt(s, "filter size", k.size);
        SetReal(s, "cutoff frequency", k.cutoff);
        const auto taps = Taps(s, k.footprint);
        for (size_t i = 0; i < taps.size(); ++i)
            EXPECT_EQ(taps[i], i == taps.size() / 2 ? 1.0 : 0.0) << k.size << " " << k.cutoff << " tap " << i;
    }
}

// The kernel sent to Python is the one read from the shader, so this test judges how the pass
// applies the weights and not the weights themselves.
TEST_F(NprLowpassTest, ThePassBlursAsScipyCorrelates)
{
    constexpr LtNat32 w = 12, h = 10;
    auto grey = [](LtNat32 x, LtNat32 y) {
        // The pattern steps through five greys from 0.2 to 0.8, and neighbouring pixels differ
        // enough for a shifted kernel to show.
        const double v = 0.2 + 0.6 * (((x * 7 + y * 3) % 5) / 4.0);
        return Rgb{v, v, v};
    };
    // An even footprint reaches one tap further left and up than right
    // and down: taps -2 to 1 for size 4.
    for (LtInt32 n : {5, 4, 3}) {
        LtScreenBuffer b = Buffer(w, h, grey);
        LtShader s = Shader("lowpass filter");
        SetInt(s, "filter size", n);
        const auto kernel = Taps(s, n);
        EXPECT_EQ(Run(b, s), 0u);
        std::ostringstream request;
        request.precision(17);
        request << "correlate " << w << ' ' << h << ' ' << n;
        for (double v : kernel)
            request << ' ' << v;
        for (LtNat32 y = 0; y < h; ++y)
            for (LtNat32 x = 0; x < w; ++x)
                request << ' ' << grey(x, y)[0];
        const auto lines = Oracle(request.str() + "\n");
        ASSERT_EQ(lines.size(), 1u) << "python3 with scipy is needed";
        const auto expected = Numbers(lines[0]);
        // Only pixels whose whole footprint lies in the image are compared. For n = 5 there are 12
        // - 5 + 1 = 8 columns, 2 to 9; for n = 4 there are 9, columns 2 to 10.
        const LtNat32 valid = w - LtNat32(n) + 1, half = LtNat32(n) / 2;
        ASSERT_EQ(expected.size(), size_t{valid} * (h - LtNat32(n) + 1));
        for (LtNat32 y = half; y < h - LtNat32(n) + 1 + half; ++y)
            for (LtNat32 x = half; x < valid + half; ++x)
                EXPECT_NEAR(Pixel(b, x, y)[1], expected[(y - half) * valid + (x - half)], 1e-9)
                    << n << " at " << x << "," << y;
    }
}

// ---- "random grid" -----------------------------------------------------------------

class NprRandomGridTest : public NprSketchTest
{
protected:
    static constexpr LtNat32 W = 40, H = 30;
    // Red and green encode the position, so a cell's colour tells which pixel it was taken from:
    // (20, 15) gives 0.5, 0.5, 0.1.
    static Rgb Grain(LtNat32 x, LtNat32 y) { return {x / 40.0, y / 30.0, ((x * 7 + y) % 11) / 10.0}; }
};

// With no random shift the grid can be computed by hand. "size" is not set, so the expected
// spacing of 10 pixels is the shader's default.
TEST_F(NprRandomGridTest, AtAmplitudeZeroCellsAreSquaresAroundTheNodes)
{
    struct Case
    {
        const char *what;
        double edgeWidth, transparency;
    } cases[] = {{"no borders", 0.0, 0.0}, {"borders 3 px", 3.0, 0.0}, {"clear borders", 3.0, 1.0}};
    const Rgb edge{0.9, 0.1, 0.5}, background{0.3, 0.3, 0.7};
    for (const Case &k : cases) {
        LtScreenBuffer b = Buffer(W, H, Grain, [](LtNat32, LtNat32) { return 1.0; });
        LtShader s = Shader("random grid");
        SetReal(s, "random amplitude", 0.0);
        SetReal(s, "edge width", k.edgeWidth);
        // Without smoothing a pixel is either border or cell, which lets the expectation below be
        // a plain yes or no.
        SetReal(s, "smooth width", 0.0);
        SetReal(s, "edge transparency", k.transparency);
        SetColour(s, "edge colour", edge);
        SetColour(s, "background", background);
        SetFlag(s, "output alpha", true);
        EXPECT_EQ(Run(b, s), 0u) << k.what;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x) {
                // Cell coordinates, the grid centred on the image: nodes at
                // pixels 10 i + 20, 10 j + 15.
                const double cx = x / 10.0 - 2, cy = y / 10.0 - 1.5;
                const double fx = cx - std::floor(cx), fy = cy - std::floor(cy);
                // On an exact border the two cells tie: left out.
                if (fx == 0.5 || fy == 0.5)
                    continue;
                // This rounds to the nearest node: x = 23 has cx = 0.3, so i = 0 and the colour
                // comes from column 20. For x = 38 the node is at column 40, outside the image,
                // and is clamped to 39.
                const long i = long(std::floor(cx + 0.5)), j = long(std::floor(cy + 0.5));
                const LtNat32 nx = LtNat32(std::clamp(10 * i + 20, 0L, long(W - 1))),
                              ny = LtNat32(std::clamp(10 * j + 15, 0L, long(H - 1)));
                // Twice the distance to the nearest border, in cells.
                const double border = 2 * std::min(std::fabs(fx - 0.5), std::fabs(fy - 0.5));
                const bool onEdge = border < k.edgeWidth / 10;
                Rgb want = Grain(nx, ny);
                double alpha = 1;
                if (onEdge) {
                    // The cases use only transparency 0 and 1, so no mixture is needed: either the
                    // edge colour with alpha 1 or the background with alpha 0.
                    want = k.transparency == 1 ? background : edge;
                    alpha = 1 - k.transparency;
                }
                const Rgb got = Pixel(b, x, y);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(got[c], want[c], 1e-12) << k.what << " at " << x << "," << y;
                ASSERT_NEAR(Alpha(b, x, y), alpha, 1e-12) << k.what << " at " << x << "," << y;
            }
    }
}

TEST_F(NprRandomGridTest, UnusableSizesLeaveTheImageAndCoincidentNodesDrawNoBorder)
{
    for (double size : {0.0, -4.0, double(NAN), double(INFINITY)}) {
        LtScreenBuffer b = Buffer(W, H, Grain);
        LtShader s = Shader("random grid");
        SetReal(s, "size", size);
        EXPECT_EQ(Run(b, s), 0u) << size;
        // The comparison is exact, so the expected side is read from a second buffer with the same
        // pattern. Both sides then go through the same storage.
        EXPECT_EQ(Pixels(b, W, H), Pixels(Buffer(W, H, Grain), W, H)) << size;
    }
    // Amplitude so large and scale 0 that every node moves by the same
    // amount: no two coincide, every pixel finite. A one-row sub-image too.
    LtScreenBuffer b = Buffer(W, H, Grain);
    const LtNat32 row[4] = {0, W - 1, 7, 7};
    ASSERT_EQ(LiScreenBufferSetSubImage(b, row), 0u);
    LtShader s = Shader("random grid");
    SetReal(s, "random amplitude", 1e6);
    SetReal(s, "random scale", 0.0);
    EXPECT_EQ(Run(b, s), 0u);
    const LtNat32 whole[4] = {0, 0, 0, 0};
    LiScreenBufferSetSubImage(b, whole);
    for (const Rgb &c : Pixels(b, W, H))
        for (double v : c)
            ASSERT_TRUE(std::isfinite(v));
}

// ---- "pencil seed" -----------------------------------------------------------------

class NprPencilSeedTest : public NprSketchTest
{
protected:
    void SetUp() override
    {
        NprSketchTest::SetUp();
        // The eye is on the +z axis and looks at the origin with +y up, so a normal of (0, 0, 1)
        // faces it.
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 90), 0u);
        // Pixels run from 0 to 7 and 0 to 5. The cases use both sides of that limit: (7, 5) is the
        // last one inside, and xp = 8 is already outside.
        ASSERT_EQ(LiViewSetResolution(nullptr, 8, 6, 1.0), 0u);
    }
};

TEST_F(NprPencilSeedTest, StoresTheScreenDirectionAcrossTheSurface)
{
    struct Case
    {
        const char *what;
        std::array<double, 3> N;
        LtInt32 xp, yp;
        LtNat32 fieldW, fieldH;
        bool written;
        // The hand values agree with the cross product of N and (0, 0, 1), scaled to length 1 and
        // with y turned to point down the image. The normal (0, 0.6, 0.8) gives (0.6, 0, 0) and so
        // (1, 0), while (1, 0, 0) gives (0, -1, 0) and so (0, 1). For a normal facing the eye the
        // product vanishes, hence the separate answer.
        double u, v;
    } cases[] = {
        // Facing the eye: the screen's right axis.
        {"facing the eye", {0, 0, 1}, 3, 2, 8, 6, true, 1, 0},
        // A side facing +x: the direction across the view runs down the
        // screen's up axis, which points down the image.
        {"side face", {1, 0, 0}, 5, 4, 8, 6, true, 0, 1},
        {"tilted", {0, 0.6, 0.8}, 7, 5, 8, 6, true, 1, 0},
        {"outside the view", {0, 0, 1}, 8, 2, 8, 6, false, 0, 0},
        {"outside a smaller field", {0, 0, 1}, 6, 4, 4, 3, false, 0, 0},
    };
    for (const Case &k : cases) {
        RlNPRVectorField *field = LiNPRVectorFieldCreate(k.fieldW, k.fieldH);
        ASSERT_NE(field, nullptr);
        // No component of a unit direction can be -7, so a cell that still holds it was not
        // written.
        for (size_t i = 0; i < 2 * size_t{k.fieldW} * k.fieldH; ++i)
            field->cells[i] = -7;
        LtShader s = Shader("pencil seed", 0x50001);
        SetPointer(s, "vector field", field);
        ASSERT_EQ(LiShaderExecuteEntry(s, 4, nullptr), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        ASSERT_NE(g, nullptr);
        // N is a pointer, and no renderer has set it here, so it is pointed at the globals' own
        // storage before the copy.
        g->N = g->storageN;
        std::copy(k.N.begin(), k.N.end(), g->N);
        g->xp = k.xp;
        g->yp = k.yp;
        // The colour starts as grey, so the white checked below must come from the shader. It is
        // expected even in the cases where no direction is stored.
        g->Co[0] = g->Co[1] = g->Co[2] = 0.25;
        LiShaderExecuteEntry(s, 2, nullptr);
        EXPECT_EQ((Rgb{g->Co[0], g->Co[1], g->Co[2]}), (Rgb{1, 1, 1})) << k.what;
        for (LtNat32 y = 0; y < k.fieldH; ++y)
            for (LtNat32 x = 0; x < k.fieldW; ++x) {
                const double *cell = field->cells + 2 * (size_t{y} * k.fieldW + x);
                // At most one cell may change. Checking the entire field also catches a write that
                // lands at a wrong index when the pixel lies outside the view or the field.
                const bool here = k.written && LtInt32(x) == k.xp && LtInt32(y) == k.yp;
                EXPECT_NEAR(cell[0], here ? k.u : -7, 1e-12) << k.what;
                EXPECT_NEAR(cell[1], here ? k.v : -7, 1e-12) << k.what;
            }
        LiNPRVectorFieldDestroy(field);
    }
}
