// The driver in embedded mode with an OpenGL window of the host's: a
// window record without a widget whose context functions draw into a real
// OpenGL framebuffer. The picture reaches the framebuffer exactly, top row
// at the top, at the offsets, the rest in the background colour; each
// shown image swaps once; the host's OpenGL state is left as it was; a
// record handed back is never drawn through again.
#include "WinDriverFixture.h"

#include "GlTestContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QApplication>

#include <cstdlib>
#include <random>

namespace
{

// The host's side: its context made current on its window, swaps counted.
struct GlHost
{
    GlTestContext *gl = nullptr;
    int swaps = 0;
    int makeCurrent = 0;
    LtWinDrvWindow record{};

    explicit GlHost(GlTestContext *context) : gl(context)
    {
        record.gl.data = this;
        record.gl.makeCurrent = [](void *data, int current) -> LtStatus {
            auto *host = static_cast<GlHost *>(data);
            ++host->makeCurrent;
            return current && !host->gl->MakeCurrent() ? 2 : 0;
        };
        record.gl.swapBuffers = [](void *data) -> LtStatus {
            ++static_cast<GlHost *>(data)->swaps;
            return 0;
        };
        record.gl.size = [](void *data, LtInt32 *x, LtInt32 *y, LtInt32 *w, LtInt32 *h) -> LtStatus {
            auto *host = static_cast<GlHost *>(data);
            *x = *y = 0;
            *w = host->gl->Width();
            *h = host->gl->Height();
            return 0;
        };
        record.widget = nullptr;
    }
};

class GLHostWindowTest : public WinDriverTest
{
protected:
    void SetUp() override
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            static int argc = 1;
            static char name[] = "glhost";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        std::string reason;
        if (!m_gl.Create(kWidth, kHeight, &reason))
            GTEST_SKIP() << "no OpenGL here: " << reason;
    }
    void TearDown() override
    {
        WinDriverTest::TearDown();
        m_gl.Destroy();
    }
    // The framebuffer's pixel at (x, y) counted from the top left, as RGB.
    QRgb Shown(int x, int y)
    {
        uint8_t rgba[4];
        m_gl.MakeCurrent();
        m_gl.Pixel(x, kHeight - 1 - y, rgba);
        return qRgb(rgba[0], rgba[1], rgba[2]);
    }

    static constexpr int kWidth = 48, kHeight = 32;
    GlTestContext m_gl;
};

TEST_F(GLHostWindowTest, APictureReachesTheWindowExactlyAtItsOffsetsAndTheStateIsKept)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(1));
    SetGamma(1.0);
    GlHost host(&m_gl);
    const LtData pointer = RlDataPointer(&host.record);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_WINDOW, &pointer), 0u);
    const LtData x = RlDataNat32(3), y = RlDataNat32(2);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_XOFFSET, &x), 0u);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_YOFFSET, &y), 0u);
    const unsigned char background[3] = {10, 20, 30};
    ASSERT_EQ(LiDriverBGColourRGBNat8(nullptr, background), 0u);

    // The host's own state, which the driver must leave as it found it.
    m_gl.MakeCurrent();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, 2, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    m_gl.Release();

    constexpr int w = 20, h = 10;
    std::mt19937 random(5);
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    for (auto &b : rgb)
        b = static_cast<unsigned char>(random());
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, w - 1, 0, h - 1), 0u);
    for (int row = 0; row < h; ++row)
        ASSERT_EQ(LiDriverScanRGBNat8(nullptr, row, &rgb[size_t(row) * w * 3]), 0u);
    const int swapsBeforeEnd = host.swaps;
    ASSERT_EQ(LiDriverImageEnd(nullptr), 0u);
    EXPECT_EQ(host.swaps, swapsBeforeEnd + 1);

    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const unsigned char *p = &rgb[(size_t(row) * w + col) * 3];
            ASSERT_EQ(Shown(3 + col, 2 + row), qRgb(p[0], p[1], p[2])) << col << "," << row;
        }
    // Around the picture: the driver's background pixel (the colour as the
    // display's conversion gives it), never the host's clear colour.
    const QRgb margin = Shown(2, 2);
    EXPECT_NE(margin, qRgb(127, 127, 127));
    EXPECT_NE(margin, qRgb(128, 128, 128));
    EXPECT_LT(std::abs(qBlue(margin) - 30) + std::abs(qGreen(margin) - 20) + std::abs(qRed(margin) - 10), 90);
    EXPECT_EQ(Shown(3, 1), margin);
    EXPECT_EQ(Shown(3 + w, 2 + h - 1), margin);
    EXPECT_EQ(Shown(kWidth - 1, kHeight - 1), margin);

    m_gl.MakeCurrent();
    GLint alignment = 0, scissor[4] = {};
    GLfloat clear[4] = {};
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(scissor[2], 2);
    EXPECT_FLOAT_EQ(clear[0], 0.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    m_gl.Release();

    // A refresh shows the store again.
    const int swaps = host.swaps;
    EXPECT_EQ(LiDriverRefresh(nullptr), 0u);
    EXPECT_EQ(host.swaps, swaps + 1);
    EXPECT_EQ(LiDriverDisplayEnd(nullptr), 0u);
}

TEST_F(GLHostWindowTest, ARecordHandedBackIsNeverDrawnThroughAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(1));
    SetGamma(1.0);
    auto host = std::make_unique<GlHost>(&m_gl);
    const LtData pointer = RlDataPointer(&host->record);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_WINDOW, &pointer), 0u);
    std::vector<unsigned char> rgb(size_t(4) * 4 * 3, 200);
    ASSERT_EQ(LiDriverDisplayBegin(nullptr), 0u);
    ASSERT_EQ(LiDriverImageBegin(nullptr, 0, 3, 0, 3), 0u);
    for (int row = 0; row < 4; ++row)
        ASSERT_EQ(LiDriverScanRGBNat8(nullptr, row, &rgb[size_t(row) * 12]), 0u);
    // Rows shown while the image runs wait for the event loop; the record
    // goes before it turns.
    const LtData none = RlDataPointer(nullptr);
    ASSERT_EQ(LiDriverSetControl(driver_, RL_WN_CONTROL_WINDOW, &none), 0u);
    host.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(LiDriverImageEnd(nullptr), 0u);
    EXPECT_EQ(LiDriverRefresh(nullptr), 18u);
    // Without a window the next image is refused as embedded mode refuses it.
    EXPECT_EQ(LiDriverImageBegin(nullptr, 0, 3, 0, 3), 18u);
    EXPECT_TRUE(WinDiagnosed(492));
    EXPECT_EQ(LiDriverDisplayEnd(nullptr), 0u);
}

} // namespace
