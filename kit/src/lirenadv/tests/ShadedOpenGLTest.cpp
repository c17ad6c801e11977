// The z-buffer pass "Preview" of flat and smooth triangles, shaded through
// the shading services from their vertex colours, against llvmpipe drawing
// the same triangles with the same colours (GL_FLAT with one colour a
// triangle, GL_SMOOTH with three) in a parallel view: at most 0.5 % of the
// pixels differ by more than 1 % in a channel.
#include "GlTestContext.h"
#include "ShadedRendererFixture.h"
#include "TkTestChildProcess.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>

namespace
{

struct ColouredTriangle
{
    // Pixel coordinates (y down) of the corners, their colours, and the
    // height above the plane: later triangles lie nearer the eye.
    std::array<std::pair<double, double>, 3> corners;
    std::array<std::array<double, 3>, 3> colours;
    double height;
};

// Draws the triangles in order over black, later ones over earlier ones,
// with the colours flat (the last corner's) or interpolated.
void DrawColoured(const std::vector<ColouredTriangle> &triangles, bool smooth, int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    for (const ColouredTriangle &t : triangles)
        for (int v = 0; v < 3; ++v) {
            glColor3d(t.colours[v][0], t.colours[v][1], t.colours[v][2]);
            glVertex2d(t.corners[v].first, t.corners[v].second);
        }
    glEnd();
    glFinish();
}

} // namespace

TEST_F(ShadedRendererTest, PreviewOfFlatAndSmoothTrianglesAgreesWithOpenGL)
{
    // A parallel view of 128 x 96 pixels, one unit a pixel, so heights
    // order the triangles without moving them.
    const int width = 128, height = 96;
    const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 1, height), 0u);
    ASSERT_EQ(LiViewSetResolution(nullptr, width, height, 1.0), 0u);
    viewWidth_ = width;
    viewHeight_ = viewSpan_ = height;
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    std::mt19937 random(1072);
    std::uniform_real_distribution<double> cx(-4, width + 4), cy(-4, height + 4), d(-16, 16), colour(0, 1);
    for (bool smooth : {false, true}) {
        std::vector<ColouredTriangle> triangles;
        std::vector<ShadedFace> faces;
        for (int k = 0; k < 60; ++k) {
            const double x0 = cx(random), y0 = cy(random);
            ColouredTriangle t{};
            for (auto &corner : t.corners)
                corner = {x0 + d(random), y0 + d(random)};
            for (auto &c : t.colours)
                c = {colour(random), colour(random), colour(random)};
            if (!smooth)
                t.colours[0] = t.colours[1] = t.colours[2];
            // Counter-clockwise seen from the eye (y up in the world): the
            // kit does not draw back faces.
            const auto &[a, b, c] = t.corners;
            if ((b.first - a.first) * (c.second - a.second) - (c.first - a.first) * (b.second - a.second) >
                0) {
                std::swap(t.corners[1], t.corners[2]);
                std::swap(t.colours[1], t.colours[2]);
            }
            t.height = 0.01 * k;
            triangles.push_back(t);
            faces.push_back(
                {{t.corners.begin(), t.corners.end()}, {t.colours.begin(), t.colours.end()}, t.height});
        }
        ASSERT_NO_FATAL_FAILURE(SetShadedScene(faces));
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * width));
        ASSERT_EQ(LiExecute(kRlAdvancedPreview), 0u);
        ASSERT_EQ(Lines().size(), size_t(height));

        std::string reason;
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        const int drawn = TkTestRunInChild(
            [&](int fd) {
                GlTestContext gl;
                std::string why;
                const int ok = gl.Create(width, height, &why) ? 1 : 0;
                TkTestWriteAll(fd, &ok, sizeof ok);
                if (!ok)
                    return;
                DrawColoured(triangles, smooth, width, height);
                const std::vector<uint8_t> read = gl.ReadPixels();
                TkTestWriteAll(fd, read.data(), read.size());
            },
            [&](int fd) {
                int ok = 0;
                if (!TkTestReadAll(fd, &ok, sizeof ok) || !ok) {
                    reason = "no surfaceless EGL context with desktop OpenGL";
                    return 0;
                }
                return TkTestReadAll(fd, pixels.data(), pixels.size());
            },
            &reason);
        if (!drawn)
            GTEST_SKIP() << reason;
        if (const char *keep = std::getenv("TK_KEEP_GL_PICTURES")) {
            std::ofstream out(std::string(keep) + (smooth ? "-smooth.ppm" : "-flat.ppm"), std::ios::binary);
            out << "P6\n" << 2 * width << " " << height << "\n255\n";
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < 3; ++k)
                        out.put(char(std::lround(std::clamp(Lines()[y][3 * x + k], 0.0, 1.0) * 255)));
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < 3; ++k)
                        out.put(char(pixels[4 * (size_t(height - 1 - y) * width + x) + k]));
            }
        }
        int differ = 0, covered = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t *theirs = &pixels[4 * (size_t(height - 1 - y) * width + x)];
                bool off = false, any = false;
                for (int k = 0; k < 3; ++k) {
                    const double ours = Lines()[y][3 * x + k];
                    off = off || std::fabs(ours - theirs[k] / 255.0) > 0.01;
                    any = any || theirs[k] > 0;
                }
                differ += off;
                covered += any;
            }
        EXPECT_GT(covered, width * height / 4) << smooth;
        EXPECT_LE(differ, width * height / 200)
            << (smooth ? "smooth" : "flat") << ": " << differ << " of " << width * height;
        std::printf("%s: %d of %d pixels differ from OpenGL's\n", smooth ? "smooth" : "flat", differ,
                    width * height);
    }
}
