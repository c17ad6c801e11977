// Pictures of the style families against what a person works out by hand:
// the colour wash's washed greys and colours, the ink print's paper gaps,
// the strokes of the line styles along the model's projected edges, and
// the rough pencil's strokes over white.
#include "SketchFixture.h"

#include "licolour.h"
#include "liview.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

struct P2
{
    double x, y;
};

double SegmentDistance(P2 p, P2 a, P2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Corners and edges of the fixture's cube and floor.
const std::array<double, 3> kCorners[] = {{-1, 0, -1}, {1, 0, -1}, {1, 2, -1}, {-1, 2, -1},
                                          {-1, 0, 1},  {1, 0, 1},  {1, 2, 1},  {-1, 2, 1},
                                          {-4, 0, -4}, {-4, 0, 4}, {4, 0, 4},  {4, 0, -4}};
const std::pair<int, int> kEdges[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},  {6, 7},   {7, 4},
                                      {0, 4}, {1, 5}, {2, 6}, {3, 7}, {8, 9}, {9, 10}, {10, 11}, {11, 8}};

} // namespace

class SketchPictureTest : public SketchTest
{
protected:
    std::vector<double> Render(LtShader style, LtScreenBuffer buffer)
    {
        LtData black{};
        black.type = LtTypeColour;
        const LtData clear = RlDataReal(0, LtTypeFloat);
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_COLOUR, &black), 0u);
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_ALPHA, &clear), 0u);
        EXPECT_EQ(LiRenderStyleExecute(style), 0u);
        return Pixels(buffer);
    }
    // The projected model edges in the buffer's pixels (rows from the top
    // of the picture as the buffer holds them).
    std::vector<std::pair<P2, P2>> ProjectedEdges() const
    {
        std::vector<std::pair<P2, P2>> out;
        for (auto [i, j] : kEdges) {
            P2 p[2];
            for (int k = 0; k < 2; ++k) {
                double h[4] = {};
                EXPECT_EQ(LiViewProjectWorldToScreen(kCorners[k ? j : i].data(), h), 0u);
                p[k] = {h[0] / h[3] * W, (1 - h[1] / h[3]) * H};
            }
            out.push_back({p[0], p[1]});
        }
        return out;
    }
    // The numbers the outside measuring script gives for the picture: the
    // picture is written as raw doubles to a file of a folder made for it,
    // the script's one answer line read back; none when it cannot run.
    static std::vector<double> Measure(const char *what, const std::vector<double> &rgba)
    {
        char folder[] = "/tmp/sketchmeasureXXXXXX";
        if (!mkdtemp(folder))
            return {};
        const std::string in = std::string(folder) + "/picture.raw", out = std::string(folder) + "/out.txt";
        {
            std::ofstream file(in, std::ios::binary);
            file.write(reinterpret_cast<const char *>(rgba.data()),
                       std::streamsize(rgba.size() * sizeof(double)));
        }
        const std::string command =
            "/usr/bin/python3 " ZURTKIT_SOURCE_DIR "/src/lisketch/tests/sk_picture_measure.py " +
            std::string(what) + " " + std::to_string(W) + " " + std::to_string(H) + " " + in + " > " + out;
        std::vector<double> numbers;
        if (std::system(command.c_str()) == 0) {
            std::ifstream answer(out);
            std::string line;
            std::getline(answer, line);
            std::istringstream items(line);
            for (double v; items >> v;)
                numbers.push_back(v);
        }
        std::remove(in.c_str());
        std::remove(out.c_str());
        rmdir(folder);
        return numbers;
    }
    double EdgeDistance(const std::vector<std::pair<P2, P2>> &edges, double x, double y, bool flipped) const
    {
        const P2 p{x + 0.5, flipped ? H - (y + 0.5) : y + 0.5};
        double best = 1e9;
        for (auto [a, b] : edges)
            best = std::min(best, SegmentDistance(p, a, b));
        return best;
    }
};

// The floor's grey and the cube's red, away from the edges: wash 0 gives
// the grey a ground of 0.5 with clouds of 0.6, wash 1 white; the red keeps
// its hue at value 0.95, with saturation 1 and 0.2 at wash 0 and 0.1 and
// 0.02 at wash 1.
TEST_F(SketchPictureTest, ColourWashWashesTheModelColours)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    LtShader style = Style("colour wash");
    const auto edges = ProjectedEdges();
    double red[3] = {0.8, 0.3, 0.2}, redHsv[3] = {};
    LiColourRGBFloatToHSV(red, redHsv);
    struct Case
    {
        double wash, greyLow, greyHigh, sLow, sHigh;
    };
    for (const Case c : {Case{0.0, 0.5, 0.6, 0.2, 1.0}, Case{1.0, 1.0, 1.0, 0.02, 0.1}}) {
        SCOPED_TRACE(c.wash);
        ASSERT_EQ(SetArg(style, "wash", Real(c.wash)), 0u);
        const std::vector<double> px = Render(style, buffer);
        double lo = 9, hi = -9, sLo = 9, sHi = -9;
        size_t greys = 0, reds = 0;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x) {
                const double *p = &px[(size_t{y} * W + x) * 4];
                if (p[3] < 1 || EdgeDistance(edges, x, y, false) < 4 || EdgeDistance(edges, x, y, true) < 4)
                    continue;
                double hsv[3] = {};
                LiColourRGBFloatToHSV(p, hsv);
                if (hsv[1] < 1e-9) {
                    ++greys;
                    lo = std::min(lo, p[0]);
                    hi = std::max(hi, p[0]);
                } else {
                    ++reds;
                    EXPECT_NEAR(hsv[2], 0.95, 1e-6);
                    EXPECT_NEAR(hsv[0], redHsv[0], 1e-6);
                    sLo = std::min(sLo, hsv[1]);
                    sHi = std::max(sHi, hsv[1]);
                }
            }
        ASSERT_GT(greys, 500u);
        ASSERT_GT(reds, 40u);
        EXPECT_GE(lo, c.greyLow - 1e-6);
        EXPECT_LE(hi, c.greyHigh + 1e-6);
        EXPECT_GE(sLo, c.sLow - 1e-6);
        EXPECT_LE(sHi, c.sHigh + 1e-6);
        if (c.wash == 0) {
            EXPECT_GT(hi - lo, 0.02) << "the clouds mottle the ground";
        }
    }
}

// The ink covers the model in full; the edges are gaps of paper: with no
// background transparent (colour going with alpha), with one its colour.
TEST_F(SketchPictureTest, InkPrintLeavesPaperGapsAtTheEdges)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    LtShader style = Style("ink print");
    ASSERT_EQ(SetArg(style, "ink colour", Colour(0.2, 0.4, 0.6)), 0u);
    ASSERT_EQ(SetArg(style, "gap width", Real(2.0)), 0u);
    std::vector<double> px = Render(style, buffer);
    // Pixels the model covers: opaque in a plain render of the scene.
    LtShader plainStyle = Style("cartoon");
    const std::vector<double> model = Render(plainStyle, buffer);
    size_t inked = 0, gaps = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        if (model[i + 3] < 0.999)
            continue;
        if (px[i + 3] > 0.999) {
            EXPECT_NEAR(px[i], 0.2, 1e-9);
            EXPECT_NEAR(px[i + 1], 0.4, 1e-9);
            EXPECT_NEAR(px[i + 2], 0.6, 1e-9);
            ++inked;
        } else {
            EXPECT_LE(px[i], 0.2 * px[i + 3] + 1e-9);
            EXPECT_LE(px[i + 2], 0.6 * px[i + 3] + 1e-9);
            gaps += px[i + 3] < 0.5;
        }
    }
    EXPECT_GT(inked, 1000u);
    EXPECT_GT(gaps, 30u);
    // A white background shows through the gaps.
    LtShader paper = LiShaderCreate(0x50007, "plain");
    ASSERT_NE(paper, nullptr);
    shaders_.push_back(paper);
    ASSERT_EQ(SetArg(paper, "colour", Colour(1, 1, 1)), 0u);
    ASSERT_EQ(LiBackgroundSet(paper), 0u);
    px = Render(style, buffer);
    LiBackgroundSet(nullptr);
    size_t white = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (model[i + 3] > 0.999 && px[i] > 0.9 && px[i + 1] > 0.9 && px[i + 2] > 0.9)
            ++white;
    EXPECT_GT(white, gaps / 2) << "the gaps take the background's colour";
}

TEST_F(SketchPictureTest, LineStylesDrawAlongTheModelEdges)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    const auto edges = ProjectedEdges();
    struct Case
    {
        const char *style;
        double width;
    };
    for (const Case c : {Case{"hand drawn", 1.0}, Case{"soft pencil", 3.0}, Case{"rough pencil", 1.0}}) {
        SCOPED_TRACE(c.style);
        LtShader style = Style(c.style);
        ASSERT_EQ(SetArg(style, "line colour", Colour(1, 1, 1)), 0u);
        ASSERT_EQ(SetArg(style, "line width", Real(c.width)), 0u);
        const std::vector<double> px = Render(style, buffer);
        auto inkAt = [&](LtNat32 x, LtNat32 y) {
            const double *p = &px[(size_t{y} * W + x) * 4];
            // Strokes in white: bright pixels that are not the white paper
            // of an untouched pixel (alpha 0).
            return p[3] > 0.25 && p[0] > 0.25;
        };
        size_t ink[2] = {}, near[2] = {};
        for (int flip = 0; flip < 2; ++flip)
            for (LtNat32 y = 0; y < H; ++y)
                for (LtNat32 x = 0; x < W; ++x)
                    if (inkAt(x, y)) {
                        ++ink[flip];
                        near[flip] += EdgeDistance(edges, x, y, flip) <= c.width / 2 + 2 + 1;
                    }
        const int f = near[1] > near[0] ? 1 : 0;
        ASSERT_GT(ink[f], 100u);
        EXPECT_GE(double(near[f]) / double(ink[f]), 0.9);
    }
}

TEST_F(SketchPictureTest, RoughPencilDrawsOverWhitePaperWithoutABackground)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    LtShader style = Style("rough pencil");
    const std::vector<double> px = Render(style, buffer);
    size_t untouched = 0, strokes = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        if (px[i + 3] == 0) {
            // A pixel no pass touched: white paper, alpha 0.
            EXPECT_DOUBLE_EQ(px[i], 1.0);
            EXPECT_DOUBLE_EQ(px[i + 1], 1.0);
            EXPECT_DOUBLE_EQ(px[i + 2], 1.0);
            ++untouched;
        } else if (px[i] < 0.5) {
            ++strokes;
        }
    }
    EXPECT_GT(untouched, size_t{W} * H / 2);
    EXPECT_GT(strokes, 50u) << "black strokes";
}

// The mosaic's grid measured by FFT of its gap lines: a tile size of 0
// gives a period of 5 pixels, a tile size of 1 one of 25, along both axes.
// Regular tiles (shape 0) over the whole picture (tile background on).
TEST_F(SketchPictureTest, MosaicGridPeriodFollowsTheTileSize)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    LtShader style = Style("mosaic");
    ASSERT_EQ(SetArg(style, "tile shape", Real(0)), 0u);
    ASSERT_EQ(SetArg(style, "tile background", Flag(true)), 0u);
    ASSERT_EQ(SetArg(style, "gap width", Real(1.5)), 0u);
    ASSERT_EQ(SetArg(style, "gap colour", Colour(0, 0, 0)), 0u);
    // A white background, so that only the gaps are dark.
    LtShader paper = LiShaderCreate(0x50007, "plain");
    ASSERT_NE(paper, nullptr);
    shaders_.push_back(paper);
    ASSERT_EQ(SetArg(paper, "colour", Colour(1, 1, 1)), 0u);
    ASSERT_EQ(LiBackgroundSet(paper), 0u);
    struct Case
    {
        double tile, period, tolerance;
    };
    for (const Case c : {Case{0.0, 5.0, 0.1}, Case{1.0, 25.0, 0.5}}) {
        SCOPED_TRACE(c.tile);
        ASSERT_EQ(SetArg(style, "tile size", Real(c.tile)), 0u);
        const std::vector<double> numbers = Measure("period", Render(style, buffer));
        ASSERT_EQ(numbers.size(), 2u) << "python3 with numpy is needed";
        EXPECT_NEAR(numbers[0], c.period, c.tolerance) << "along x";
        EXPECT_NEAR(numbers[1], c.period, c.tolerance) << "along y";
    }
    LiBackgroundSet(nullptr);
}

// The hatch strokes measured outside: with line length 0.2 the separate
// strokes of a sparse hatch (line density 0) are 10 pixels long, and with
// wobbliness 0 they all lie at -45 degrees.
TEST_F(SketchPictureTest, HatchStrokesHaveTheirLengthAndAngle)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    LtShader style = Style("hatch");
    ASSERT_EQ(SetArg(style, "line length", Real(0.2)), 0u);
    ASSERT_EQ(SetArg(style, "line density", Real(0.0)), 0u);
    ASSERT_EQ(SetArg(style, "wobbliness", Real(0.0)), 0u);
    // The strokes are found by their alpha, the picture's rows taken down.
    const std::vector<double> numbers = Measure("strokes", Render(style, buffer));
    ASSERT_EQ(numbers.size(), 3u) << "python3 with numpy and skimage is needed";
    EXPECT_GE(numbers[0], 5) << "separate strokes";
    EXPECT_NEAR(numbers[1], 10, 1) << "median stroke length";
    EXPECT_NEAR(numbers[2], -45, 2) << "stroke angle";
}
