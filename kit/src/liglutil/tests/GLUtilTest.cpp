// The OpenGL utility module over real OpenGL (Mesa through EGL) and the
// kit's view module: the axes triad stays in the viewport's bottom-left
// eighth, the watermark's opacity and tiles, the viewport read into an
// image, and the callback table.
#include "GlTestContext.h"
#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "liglutil.h"
#include "liview.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <vector>

// Mesa's software driver keeps blocks of compiled display lists after the
// context ends: the leak check leaves those to it.
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer calls this hook itself and reads one suppression per line; "leak:" drops a
    // leak when the text after it matches a name in the allocation's stack, so leaks from the kit
    // are still reported.
    return "leak:swrast_dri.so\n";
}

namespace
{

// Brings the OpenGL context up first and the kit on top of it, then takes them down in the
// opposite order, so the modules still have a current context while they end.
class GLUtilTest : public GlTestFixture
{
protected:
    int FramebufferWidth() const override { return 1000; }
    int FramebufferHeight() const override { return 600; }
    void SetUp() override
    {
        GlTestFixture::SetUp();
        // A skip in the base SetUp returns only from the base, so it is tested again here before
        // the kit starts.
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryView, LiEntryGLUtil}));
        glViewport(0, 0, 1000, 600);
        // Tests count any non-zero colour as drawn, which works only over a black background.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        EndKit();
        GlTestFixture::TearDown();
    }
};

TEST_F(GLUtilTest, AxesStayInTheBottomLeftEighth)
{
    const double from[3] = {3, 2, 4}, to[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    // The view direction runs along none of the axes, so no arm of the triad collapses to a point.
    ASSERT_EQ(LiViewSetPinhole(nullptr, from, to, up, 2, 45), 0u);
    RlGLUtilAxes *axes = RlGLUtilAxesCreate();
    ASSERT_NE(axes, nullptr);
    ASSERT_EQ(RlGLUtilAxesDraw(axes), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<uint8_t> pixels = m_gl.ReadPixels();
    size_t inside = 0, outside = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) {
            const uint8_t *p = pixels.data() + 4 * (size_t(y) * 1000 + x);
            // Alpha is left out because the clear already set it to 1 everywhere.
            const bool lit = p[0] | p[1] | p[2];
            (x < 125 && y < 125 ? inside : outside) += lit;
        }
    // The limit is a square of 125 pixels, 1000 / 8, on both sides. 500 of its 15625 pixels only
    // proves that something visible was drawn.
    EXPECT_GT(inside, 500u);
    EXPECT_EQ(outside, 0u);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1000) << "the viewport is restored";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(RlGLUtilAxesDraw(nullptr), 2u);
    RlGLUtilAxesDestroy(axes);
}

TEST_F(GLUtilTest, WatermarkAtHalfOpacityTilesTwoByThree)
{
    LtImage image = LiImageCreate();
    image->width = 4;
    image->height = 2;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    for (LtNat32 y = 0; y < 2; ++y)
        for (LtNat32 x = 0; x < 4; ++x) {
            // Rows are stepped by the image's stride, not by 3 * 4 bytes, so padding at the end of
            // a row does no harm.
            unsigned char *p = image->data + y * image->stride + 3 * x;
            p[0] = 255;
            p[1] = y == 0 ? 255 : 0; // the top row yellow, the bottom red
            p[2] = 0;
        }
    // Two columns and three rows of a 4 by 2 image cover 8 by 6 pixels from (10, 20).
    RlGLUtilWatermark *w = RlGLUtilWatermarkCreate(image, 10, 20, 2, 3, 0.5);
    ASSERT_NE(w, nullptr);
    // Half of 255 is 127.5, and the stored alpha is expected to be cut to 127.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(w->pixels[4 * i + 3], 127) << i;
    EXPECT_EQ(w->pixels[1], 0) << "rows bottom-up: the image's last row first";
    ASSERT_EQ(RlGLUtilWatermarkDraw(w), 0u);
    size_t covered = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t rgba[4];
            m_gl.Pixel(x, y, rgba);
            const bool tile = x >= 10 && x < 18 && y >= 20 && y < 26;
            if (tile) {
                EXPECT_NEAR(rgba[0], 127, 1) << x << "," << y;
                // Even rows counted from y = 20 show the image's red bottom row and odd ones its
                // yellow top row. Blending 255 at alpha 127 over black gives about 127, with 1
                // allowed for rounding.
                EXPECT_NEAR(rgba[1], (y - 20) % 2 ? 127 : 0, 1) << x << "," << y;
            } else {
                EXPECT_EQ(rgba[0], 0) << x << "," << y;
            }
            covered += rgba[0] > 0;
        }
    EXPECT_EQ(covered, 6u * 8u) << "six tiles of eight pixels";
    RlGLUtilWatermarkDestroy(w);
    LiImageDestroy(image);
    EXPECT_EQ(RlGLUtilWatermarkCreate(nullptr, 0, 0, 1, 1, 1), nullptr);
    EXPECT_EQ(RlGLUtilWatermarkDraw(nullptr), 2u);
}

TEST_F(GLUtilTest, ReadingTheViewportTopRowFirst)
{
    // glClear respects the scissor box, so each clear paints a single row: window row 0, the
    // bottom, in red and row 599, the top, in blue.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1000, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 599, 1000, 1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    RlGLUtilImageHolder *holder = RlGLUtilImageHolderCreate();
    ASSERT_EQ(RlGLUtilImageRead(holder), 0u);
    ASSERT_NE(holder->image, nullptr);
    ASSERT_EQ(holder->image->width, 1000u);
    ASSERT_EQ(holder->image->height, 600u);
    EXPECT_EQ(holder->image->data[2], 255) << "the first row is the top: blue";
    EXPECT_EQ(holder->image->data[599 * holder->image->stride], 255) << "the last row is the bottom: red";
    // A viewport one row high gives that row unchanged.
    glViewport(0, 0, 1000, 1);
    // The same holder is read again, so the image must take the new viewport's size; the remaining
    // row is the red bottom one.
    ASSERT_EQ(RlGLUtilImageRead(holder), 0u);
    ASSERT_EQ(holder->image->height, 1u);
    EXPECT_EQ(holder->image->data[0], 255);
    EXPECT_EQ(holder->image->data[2], 0);
    RlGLUtilImageHolderDestroy(holder);
    EXPECT_EQ(RlGLUtilImageRead(nullptr), 2u);
}

TEST_F(GLUtilTest, LightSymbolKeepsItsRecordAndTheCallBackTable)
{
    RlGLUtilLightSymbol *s = RlGLUtilLightSymbolCreate();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(RlGLUtilSharedAxes(), nullptr);
    *s = {{0, 0, 5}, true, {0, 0, 0}, true, 40, true};
    const RlGLUtilLightSymbol before = *s;
    // A second draw would show a change to the caller's record that builds up from draw to draw.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(RlGLUtilLightSymbolDraw(s), 0u);
        EXPECT_EQ(s->coneAngle, before.coneAngle);
        EXPECT_EQ(s->light[2], before.light[2]);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    RlGLUtilLightSymbolDestroy(s);
    // This was the only light symbol, so the shared axes go with it.
    EXPECT_EQ(RlGLUtilSharedAxes(), nullptr);
    LtData d{};
    ASSERT_EQ(LiEntryGLUtil(12, &d), 0u);
    auto calls = reinterpret_cast<LtCallBackFunc>(d.value.func);
    LtFunc f = nullptr;
    ASSERT_EQ(calls(0, RL_GLUTIL_IMAGE_READ, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(RlGLUtilImageRead));
    // One past the last code, 0x8E000C, so the table has to refuse it.
    EXPECT_EQ(calls(0, 0x8E000D, &f), 0x20000012u);
    EXPECT_EQ(calls(1, RL_GLUTIL_IMAGE_READ, &f), 0u) << "a set is accepted and ignored";
    ASSERT_EQ(LiEntryGLUtil(8, &d), 0u);
    EXPECT_EQ(reinterpret_cast<LtExecuteFunc>(d.value.func)(1), 0x100u);
    ASSERT_EQ(LiEntryGLUtil(4, &d), 0u);
    EXPECT_EQ(d.value.n32, 142u);
}

} // namespace
