// The head-up display drawn off screen: the disc at (80, 80) with the axes
// as the viewpoint sees them or the compass needle turned towards north,
// drawn over the scene whatever the depth buffer and the clip planes say,
// nothing at all in mode 0, and the OpenGL state left as it was found.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "driver/LcNvNavigator.h"
#include "hud/LcOaHud.h"
#include "vector/LcLVec3f.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

constexpr int kSize = 200;
// The background the scene leaves, and the blend the caller set.
constexpr double kBackground[3] = {0.2, 0.3, 0.6};

struct Rgb
{
    int r, g, b;
};

// The state a caller could notice, read back with glGet: every entry is a
// name and its values.
struct GLStateSnapshot
{
    std::vector<std::pair<std::string, std::vector<double>>> m_values;

    void Take()
    {
        m_values.clear();
        auto doubles = [&](const char *name, GLenum e, int n) {
            std::vector<double> v(16, 0.0);
            glGetDoublev(e, v.data());
            v.resize((size_t)n);
            m_values.push_back({name, v});
        };
        auto enabled = [&](const char *name, GLenum e) {
            m_values.push_back({name, {glIsEnabled(e) ? 1.0 : 0.0}});
        };
        auto integer = [&](const char *name, GLint value) { m_values.push_back({name, {(double)value}}); };
        doubles("matrix mode", GL_MATRIX_MODE, 1);
        doubles("modelview", GL_MODELVIEW_MATRIX, 16);
        doubles("projection", GL_PROJECTION_MATRIX, 16);
        doubles("modelview depth", GL_MODELVIEW_STACK_DEPTH, 1);
        doubles("projection depth", GL_PROJECTION_STACK_DEPTH, 1);
        doubles("attribute depth", GL_ATTRIB_STACK_DEPTH, 1);
        doubles("client attribute depth", GL_CLIENT_ATTRIB_STACK_DEPTH, 1);
        doubles("depth function", GL_DEPTH_FUNC, 1);
        doubles("shade model", GL_SHADE_MODEL, 1);
        doubles("unpack alignment", GL_UNPACK_ALIGNMENT, 1);
        doubles("current colour", GL_CURRENT_COLOR, 4);
        doubles("polygon mode", GL_POLYGON_MODE, 2);
        doubles("blend source", GL_BLEND_SRC, 1);
        doubles("blend destination", GL_BLEND_DST, 1);
        doubles("viewport", GL_VIEWPORT, 4);
        enabled("blend", GL_BLEND);
        enabled("fog", GL_FOG);
        enabled("lighting", GL_LIGHTING);
        enabled("texture 2D", GL_TEXTURE_2D);
        enabled("cull face", GL_CULL_FACE);
        enabled("depth test", GL_DEPTH_TEST);
        enabled("clip plane 0", GL_CLIP_PLANE0);
        enabled("clip plane 1", GL_CLIP_PLANE1);
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        integer("texture environment", value);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        integer("texture wrap s", value);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        integer("texture min filter", value);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        integer("texture mag filter", value);
    }
};

class HudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOaHud::Initialise();
        LcNvNavigator::Initialise();
        ZuglOffscreenContext::Initialise();
        m_have_gl = m_gl.Create(kSize, kSize) != 0;
    }
    void TearDown() override
    {
        if (m_gl.IsCreated())
            m_gl.Destroy();
        ZuglOffscreenContext::Terminate();
        LcNvNavigator::Terminate();
        LcOaHud::Terminate();
    }

    // The camera at eye looking at the origin, its up as near up as it goes.
    void Look(const LcLPos3f &eye, const LcLVec3f &up)
    {
        LcNvCamera camera;
        camera.SetPosition(eye);
        camera.PointAt(LcLPos3f(0, 0, 0));
        camera.AlignUp(up);
        LcNvViewPoint vp;
        vp.SetCamera(camera);
        vp.SetWorldUpVector(LcLUnitVec3f(up));
        m_nav.SetViewPoint(vp);
    }

    // A scene that would hide and clip anything drawn normally: the depth
    // buffer at its nearest, a clip plane that removes everything, and a
    // caller's state unlike the gadget's.
    void PrepareScene()
    {
        glViewport(0, 0, kSize, kSize);
        glClearColor((float)kBackground[0], (float)kBackground[1], (float)kBackground[2], 1.0f);
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLdouble nothing[4] = {0.0, 0.0, 0.0, -1.0};
        glClipPlane(GL_CLIP_PLANE0, nothing);
        glEnable(GL_CLIP_PLANE0);
        glEnable(GL_LIGHTING);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glPolygonMode(GL_BACK, GL_LINE);
        glShadeModel(GL_SMOOTH);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTranslated(1.0, 2.0, 3.0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1.0, 1.0, -1.0, 1.0, -5.0, 5.0);
    }

    // Draws the gadget over the scene and reads the picture; checks the
    // state is as it was and no OpenGL error was raised.
    void Draw(LcOaHud::DisplayMode mode, const LcLVec3f &up, const LcLVec3f &north, const char *png)
    {
        PrepareScene();
        GLStateSnapshot before;
        before.Take();
        LcOaHud hud;
        hud.SetDisplayMode(mode);
        hud.Render(&m_nav, LcLUnitVec3f(up), LcLUnitVec3f(north), kSize, kSize);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        GLStateSnapshot after;
        after.Take();
        ASSERT_EQ(before.m_values.size(), after.m_values.size());
        for (size_t i = 0; i < before.m_values.size(); ++i)
            EXPECT_EQ(before.m_values[i].second, after.m_values[i].second) << before.m_values[i].first;
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &m_image), 1);
        if (const char *dir = std::getenv("TK_TEST_PNG_DIR"))
            m_image.WritePNG((std::string(dir) + "/" + png).c_str());
    }

    // The pixel at (x, y) from the lower-left corner.
    Rgb At(int x, int y) const
    {
        const unsigned char *p = m_image.GetPixel(x, kSize - 1 - y);
        return {p[0], p[1], p[2]};
    }
    static bool IsBackground(const Rgb &c)
    {
        return std::abs(c.r - (int)std::lround(kBackground[0] * 255)) <= 1 &&
               std::abs(c.g - (int)std::lround(kBackground[1] * 255)) <= 1 &&
               std::abs(c.b - (int)std::lround(kBackground[2] * 255)) <= 1;
    }
    static bool IsRed(const Rgb &c) { return c.r > 200 && c.g < 60 && c.b < 60; }
    static bool IsGreen(const Rgb &c) { return c.g > 200 && c.r < 60 && c.b < 60; }
    static bool IsBlue(const Rgb &c) { return c.b > 200 && c.r < 60 && c.g < 60; }
    static bool IsWhite(const Rgb &c) { return c.r > 240 && c.g > 240 && c.b > 240; }
    // Whether a pixel within one of (x, y) passes the test: lines one pixel
    // wide may fall on either side of a pixel boundary.
    template <class Test>
    bool Near(int x, int y, Test test) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (test(At(x + dx, y + dy)))
                    return true;
        return false;
    }

    ZuglOffscreenContext m_gl;
    bool m_have_gl = false;
    LcNvNavigator m_nav;
    ZuglImage m_image;
};

} // namespace

TEST_F(HudTest, ModeZeroDrawsNothing)
{
    if (!m_have_gl)
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    Look(LcLPos3f(0, 0, 10), LcLVec3f(0, 1, 0));
    Draw(LcOaHud::eNONE, LcLVec3f(0, 1, 0), LcLVec3f(0, 0, -1), "hud-none.png");
    for (int y = 0; y < kSize; y += 5)
        for (int x = 0; x < kSize; x += 5)
            ASSERT_TRUE(IsBackground(At(x, y))) << x << "," << y;
}

TEST_F(HudTest, TheDiscSitsInTheLowerLeftCornerOverTheScene)
{
    if (!m_have_gl)
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    Look(LcLPos3f(0, 0, 10), LcLVec3f(0, 1, 0));
    Draw(LcOaHud::eAXES, LcLVec3f(0, 1, 0), LcLVec3f(0, 0, -1), "hud-axes.png");
    // Grey at 0.8 blended over the background, inside the radius of 60
    // round (80, 80); the background beyond it.
    const Rgb disc = At(80 - 40, 80 - 40);
    for (int k = 0; k < 3; ++k) {
        const int expected = (int)std::lround((0.8 * 0.7 + 0.2 * kBackground[k]) * 255);
        const int got = k == 0 ? disc.r : (k == 1 ? disc.g : disc.b);
        EXPECT_NEAR(got, expected, 3) << "component " << k;
    }
    EXPECT_FALSE(IsBackground(At(80, 80 + 55)));
    EXPECT_TRUE(IsBackground(At(80, 80 + 65)));
    EXPECT_TRUE(IsBackground(At(80 + 65, 80)));
    EXPECT_TRUE(IsBackground(At(150, 150)));
    // The black rim.
    EXPECT_TRUE(Near(80, 80 - 60, [](const Rgb &c) { return c.r < 30 && c.g < 30 && c.b < 30; }));
}

TEST_F(HudTest, AxesShowTheWorldAsTheViewpointSeesIt)
{
    if (!m_have_gl)
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    // Looking down -z with y up: x right, y up, z towards the viewer.
    Look(LcLPos3f(0, 0, 10), LcLVec3f(0, 1, 0));
    Draw(LcOaHud::eAXES, LcLVec3f(0, 1, 0), LcLVec3f(0, 0, -1), "hud-axes-front.png");
    EXPECT_TRUE(Near(80 + 20, 80, IsRed));
    EXPECT_TRUE(Near(80, 80 + 20, IsGreen));
    EXPECT_FALSE(Near(80 - 20, 80, IsRed));
    EXPECT_FALSE(Near(80, 80 - 20, IsGreen));
    EXPECT_FALSE(Near(80 + 20, 80, IsBlue));

    // Looking down -x: world -z lies to the right, so the z axis points left
    // and the x axis at the viewer.
    Look(LcLPos3f(10, 0, 0), LcLVec3f(0, 1, 0));
    Draw(LcOaHud::eAXES, LcLVec3f(0, 1, 0), LcLVec3f(0, 0, -1), "hud-axes-side.png");
    EXPECT_TRUE(Near(80 - 20, 80, IsBlue));
    EXPECT_FALSE(Near(80 + 20, 80, IsBlue));
    EXPECT_TRUE(Near(80, 80 + 20, IsGreen));
    EXPECT_FALSE(Near(80 + 20, 80, IsRed));
    EXPECT_FALSE(Near(80 - 20, 80, IsRed));
}

TEST_F(HudTest, TheCompassNeedlePointsNorth)
{
    if (!m_have_gl)
        GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
    // A z-up model with north along +y; the needle's red half is north.
    const LcLVec3f up(0, 0, 1);
    const LcLVec3f north(0, 1, 0);
    struct Case
    {
        const char *name;
        LcLPos3f eye;
        int red_x, red_y, white_x, white_y;
    };
    const Case cases[] = {
        {"looking north", LcLPos3f(0, -10, 0), 80, 80 + 25, 80, 80 - 25},
        {"looking east", LcLPos3f(-10, 0, 0), 80 - 25, 80, 80 + 25, 80},
        {"looking south", LcLPos3f(0, 10, 0), 80, 80 - 25, 80, 80 + 25},
        {"looking west, a little down", LcLPos3f(10, 0, 3), 80 + 25, 80, 80 - 25, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Look(c.eye, up);
        Draw(LcOaHud::eCOMPASS, up, north, (std::string("hud-compass-") + c.name + ".png").c_str());
        EXPECT_TRUE(IsRed(At(c.red_x, c.red_y)));
        EXPECT_TRUE(IsWhite(At(c.white_x, c.white_y)));
        // The ticks stay where they are: one at the top of the rim.
        EXPECT_TRUE(Near(80, 80 + 56, [](const Rgb &p) { return p.r < 30 && p.g < 30 && p.b < 30; }));
    }
}
