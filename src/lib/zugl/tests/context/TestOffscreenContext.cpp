// The off-screen OpenGL context: whole-word extension tests, images and their
// PNG form, and a real surfaceless context with its front/back buffer pair.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "context/ZuglExtensions.h"
#include "context/ZuglImage.h"
#include "context/ZuglJitter.h"
#include "context/ZuglOffscreenContext.h"

namespace
{

std::string ScratchPath(const char *name)
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/zugl-" + std::to_string(getpid()) + "-" + name;
}

// Reads a PNG back with libpng into 8-bit RGBA; 0 when it is no PNG.
int ReadPNG(const std::string &path, ZuglImage *out)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return 0;
    image.format = PNG_FORMAT_RGBA;
    if (!out->SetSize(int(image.width), int(image.height))) {
        png_image_free(&image);
        return 0;
    }
    return png_image_finish_read(&image, nullptr, out->EditData(), 0, nullptr) != 0;
}

} // namespace

TEST(ZuglExtensions, MatchesWholeNamesOnly)
{
    struct Case
    {
        const char *list;
        const char *name;
        int found;
    } cases[] = {
        {"GL_ARB_occlusion_query GL_ARB_multitexture", "GL_ARB_occlusion_query", 1},
        {"GL_ARB_multitexture GL_ARB_occlusion_query", "GL_ARB_occlusion_query", 1},
        {"GL_ARB_occlusion_query2 GL_ARB_multitexture", "GL_ARB_occlusion_query", 0},
        {"XGL_ARB_occlusion_query", "GL_ARB_occlusion_query", 0},
        {"GL_ARB_occlusion_query2 GL_ARB_occlusion_query ", "GL_ARB_occlusion_query", 1},
        {"", "GL_ARB_multitexture", 0},
        {nullptr, "GL_ARB_multitexture", 0},
        {"GL_ARB_multitexture", "", 0},
        {"GL_ARB_multitexture", nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZuglExtensions::HasExtension(c.list, c.name), c.found)
            << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
}

TEST(ZuglImage, SizesPixelsAndRowOrder)
{
    ZuglImage image;
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.SetSize(-1, 4), 0);
    EXPECT_EQ(image.SetSize(100000, 100000), 0);
    EXPECT_TRUE(image.IsEmpty());
    ASSERT_EQ(image.SetSize(3, 2), 1);
    EXPECT_EQ(image.GetStride(), 12u);
    EXPECT_EQ(image.GetPixel(3, 0), nullptr);
    EXPECT_EQ(image.GetPixel(0, -1), nullptr);
    image.EditPixel(1, 0)[0] = 7;
    image.EditPixel(2, 1)[3] = 9;
    image.FlipRows();
    EXPECT_EQ(image.GetPixel(1, 1)[0], 7);
    EXPECT_EQ(image.GetPixel(2, 0)[3], 9);
    EXPECT_EQ(image.GetPixel(1, 0)[0], 0);
}

TEST(ZuglImage, WritesPNGThatReadsBack)
{
    ZuglImage image;
    ASSERT_EQ(image.SetSize(5, 3), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            unsigned char *p = image.EditPixel(x, y);
            p[0] = (unsigned char)(x * 40);
            p[1] = (unsigned char)(y * 80);
            p[2] = 200;
            p[3] = 255;
        }
    std::string path = ScratchPath("roundtrip.png");
    ASSERT_EQ(image.WritePNG(path.c_str()), 1) << image.GetErrorText();
    ZuglImage back;
    ASSERT_EQ(ReadPNG(path, &back), 1);
    ASSERT_EQ(back.GetWidth(), 5);
    ASSERT_EQ(back.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(back.GetPixel(x, y)[c], image.GetPixel(x, y)[c]);
    std::remove(path.c_str());
}

TEST(ZuglImage, RefusesToWriteWhatItCannot)
{
    ZuglImage empty;
    EXPECT_EQ(empty.WritePNG(ScratchPath("empty.png").c_str()), 0);
    EXPECT_STRNE(empty.GetErrorText(), "");
    ZuglImage image;
    ASSERT_EQ(image.SetSize(2, 2), 1);
    EXPECT_EQ(image.WritePNG(static_cast<const char *>(nullptr)), 0);
    EXPECT_EQ(image.WritePNG("/nonexistent-folder/x.png"), 0);
    EXPECT_STRNE(image.GetErrorText(), "");
    // A full device is reported as a failure, and the device itself is left
    // alone: only a regular file that the write left behind is removed.
    struct stat before;
    if (stat("/dev/full", &before) == 0 && S_ISCHR(before.st_mode) && access("/dev/full", W_OK) == 0) {
        ZuglImage big;
        ASSERT_EQ(big.SetSize(64, 64), 1);
        EXPECT_EQ(big.WritePNG("/dev/full"), 0);
        struct stat after;
        ASSERT_EQ(stat("/dev/full", &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
    // A failed write into a regular file leaves no partial file behind.
    const std::string partial = ScratchPath("partial.png");
    {
        ZuglImage tooBig;
        ASSERT_EQ(tooBig.SetSize(16, 16), 1);
        struct rlimit old;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = 8;
        signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int written = tooBig.WritePNG(partial.c_str());
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, SIG_DFL);
        EXPECT_EQ(written, 0);
        EXPECT_NE(access(partial.c_str(), F_OK), 0);
    }
}

class ZuglOffscreenContextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ZuglOffscreenContext::Initialise(); }
    static void TearDownTestSuite() { ZuglOffscreenContext::Terminate(); }

    // Makes the context or skips the test with the reason.
    void Make(int width, int height)
    {
        if (!m_context.Create(width, height))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_context.GetErrorText();
    }

    ZuglOffscreenContext m_context;
};

TEST_F(ZuglOffscreenContextTest, RefusesBadSizes)
{
    EXPECT_EQ(m_context.Create(0, 10), 0);
    EXPECT_STRNE(m_context.GetErrorText(), "");
    EXPECT_FALSE(m_context.IsCreated());
    EXPECT_EQ(m_context.Create(10, -1), 0);
    ZuglOffscreenContext notMade;
    EXPECT_EQ(m_context.Create(10, 10, &notMade), 0);
    ZuglImage image;
    EXPECT_EQ(notMade.ReadPixels(ZuglOffscreenContext::eBACK, &image), 0);
    EXPECT_EQ(notMade.MakeCurrent(), 0);
}

TEST_F(ZuglOffscreenContextTest, IsACompatibilityContextDrawingIntoItsBackBuffer)
{
    Make(64, 48);
    EXPECT_TRUE(m_context.IsCurrent());
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_FALSE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    // Immediate mode and display lists are there.
    GLuint list = glGenLists(1);
    EXPECT_NE(list, 0u);
    glDeleteLists(list, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    m_context.SwapBuffers();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ZuglImage front, back;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eFRONT, &front), 1);
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &back), 1);
    ASSERT_EQ(front.GetWidth(), 64);
    ASSERT_EQ(front.GetHeight(), 48);
    EXPECT_EQ(front.GetPixel(10, 10)[0], 255);
    EXPECT_EQ(back.GetPixel(10, 10)[1], 255);
    EXPECT_EQ(back.GetPixel(10, 10)[0], 0);

    m_context.CopyBuffer(ZuglOffscreenContext::eBACK, ZuglOffscreenContext::eFRONT);
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eFRONT, &front), 1);
    EXPECT_EQ(front.GetPixel(63, 47)[1], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ZuglOffscreenContextTest, ReadsRowsTopDown)
{
    Make(8, 8);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A white band over the top half of the picture.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glRectf(-1, 0, 1, 1);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    EXPECT_EQ(image.GetPixel(4, 0)[0], 255);
    EXPECT_EQ(image.GetPixel(4, 7)[0], 0);
}

TEST_F(ZuglOffscreenContextTest, ResizesAndSharesDisplayLists)
{
    Make(16, 16);
    ASSERT_EQ(m_context.Resize(32, 20), 1);
    EXPECT_EQ(m_context.GetWidth(), 32);
    EXPECT_EQ(m_context.GetHeight(), 20);
    EXPECT_EQ(m_context.Resize(0, 20), 0);
    EXPECT_EQ(m_context.GetWidth(), 32);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    EXPECT_EQ(image.GetWidth(), 32);

    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    ZuglOffscreenContext second;
    ASSERT_EQ(second.Create(4, 4, &m_context), 1) << second.GetErrorText();
    EXPECT_TRUE(second.IsCurrent());
    EXPECT_FALSE(m_context.IsCurrent());
    EXPECT_TRUE(glIsList(list));
    second.Destroy();
    ASSERT_EQ(m_context.MakeCurrent(), 1);
    EXPECT_TRUE(glIsList(list));
    glDeleteLists(list, 1);
}

namespace
{

// Clears the back buffer of the current context to one colour.
void ClearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

TEST_F(ZuglOffscreenContextTest, ReadsBitmapRowsBottomUpInBlueGreenRedPaddedToFourBytes)
{
    // Ten pixels of three bytes: 30, padded to 32.
    Make(10, 4);
    EXPECT_EQ(ZuglOffscreenContext::GetBGRRowSize(10), 32);
    EXPECT_EQ(ZuglOffscreenContext::GetBGRRowSize(4), 12);
    EXPECT_EQ(ZuglOffscreenContext::GetBGRRowSize(1), 4);
    ClearTo(0, 0, 0);
    // The bottom row red, the rest green: glRect in window pixels.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 10, 0, 4, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glRectf(0, 0, 10, 1);
    glColor3f(0, 1, 0);
    glRectf(0, 1, 10, 4);
    const unsigned char kMarker = 0xAB;
    std::vector<unsigned char> bits(32 * 4 + 8, kMarker);
    ASSERT_EQ(m_context.ReadPixelsBGR(ZuglOffscreenContext::eBACK, bits.data()), 1);
    // Row 0 is the bottom: blue, green, red = 0, 0, 255.
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[1], 0);
    EXPECT_EQ(bits[2], 255);
    EXPECT_EQ(bits[27], 0);
    EXPECT_EQ(bits[29], 255);
    // Row 1 starts at byte 32 and is green.
    EXPECT_EQ(bits[32], 0);
    EXPECT_EQ(bits[33], 255);
    EXPECT_EQ(bits[34], 0);
    // Nothing is written past the last row.
    for (size_t i = 32 * 4; i < bits.size(); ++i)
        EXPECT_EQ(bits[i], kMarker) << i;
    EXPECT_EQ(m_context.ReadPixelsBGR(ZuglOffscreenContext::eBACK, nullptr), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ZuglOffscreenContextTest, AccumulatesWeightedBuffersInFloatingPoint)
{
    Make(8, 8);
    // Four frames of a quarter each: red, red, blue, white. Eight-bit
    // steps would lose the quarters' fractions; a float buffer keeps them.
    ClearTo(1, 0, 0);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_LOAD, ZuglOffscreenContext::eBACK, 0.25f), 1);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_ADD, ZuglOffscreenContext::eBACK, 0.25f), 1);
    ClearTo(0, 0, 1);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_ADD, ZuglOffscreenContext::eBACK, 0.25f), 1);
    ClearTo(1, 1, 1);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_ADD, ZuglOffscreenContext::eBACK, 0.25f), 1);
    ClearTo(0, 0, 0);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_RETURN, ZuglOffscreenContext::eFRONT, 1.0f),
              1);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eFRONT, &image), 1);
    // 0.75 × 255 = 191.25, 0.25 × 255 = 63.75, 0.5 × 255 = 127.5.
    for (int y : {0, 7})
        for (int x : {0, 3, 7}) {
            const unsigned char *p = image.GetPixel(x, y);
            EXPECT_NEAR(p[0], 191, 1) << x << "," << y;
            EXPECT_NEAR(p[1], 64, 1);
            EXPECT_NEAR(p[2], 128, 1);
        }
    // The back buffer, which the frames were drawn into, is untouched by
    // the return, and the caller's state is back: the clear colour and
    // the framebuffer bound for drawing.
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    EXPECT_EQ(image.GetPixel(4, 4)[0], 0);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    EXPECT_EQ(GLuint(drawn), m_context.GetFramebuffer(ZuglOffscreenContext::eBACK));

    // Loading starts again from nothing, and an identical colour n times
    // at 1/n comes back exactly.
    ClearTo(0.2f, 0.4f, 0.6f);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_LOAD, ZuglOffscreenContext::eBACK, 1.0f / 3),
              1);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_ADD, ZuglOffscreenContext::eBACK, 1.0f / 3),
              1);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_ADD, ZuglOffscreenContext::eBACK, 1.0f / 3),
              1);
    ZuglImage single;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &single), 1);
    ASSERT_EQ(m_context.Accumulate(ZuglOffscreenContext::eACCUM_RETURN, ZuglOffscreenContext::eFRONT, 1.0f),
              1);
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eFRONT, &image), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(image.GetPixel(2, 5)[c], single.GetPixel(2, 5)[c]) << c;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ZuglOffscreenContext notMade;
    EXPECT_EQ(notMade.Accumulate(ZuglOffscreenContext::eACCUM_LOAD, ZuglOffscreenContext::eBACK, 1.0f), 0);
}

TEST_F(ZuglOffscreenContextTest, RefusesSizesLargerThanItsFramebuffersBeforeAllocating)
{
    Make(4, 4);
    const int max = m_context.GetMaxSize();
    ASSERT_GT(max, 4);
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    EXPECT_LE(max, renderbuffer);
    EXPECT_EQ(m_context.Resize(max + 1, 4), 0);
    EXPECT_EQ(m_context.GetWidth(), 4);
    // One side beyond the limit: a refusal with its reason, whatever the
    // other side is (a side of max + 1 by 1 would fit in memory easily, so
    // only the limit can refuse it).
    for (const auto &size : {std::pair{max + 1, 1}, std::pair{1, max + 1}, std::pair{1 << 30, 1 << 30}}) {
        ZuglOffscreenContext large;
        EXPECT_EQ(large.Create(size.first, size.second), 0);
        EXPECT_STREQ(large.GetErrorText(), "the size is larger than the largest framebuffer of this OpenGL");
        EXPECT_FALSE(large.IsCreated());
    }
}

TEST_F(ZuglOffscreenContextTest, JitterShiftsTheProjectionByWholeAndPartPixels)
{
    Make(8, 8);
    // A white square over pixels 2 to 5, drawn unshifted and shifted by one
    // pixel right and two up.
    auto draw = [&](double x, double y) {
        ClearTo(0, 0, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 8, 0, 8, -1, 1);
        ZuglJitter::ShiftProjection(x, y, 8, 8);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_PROJECTION) << "the matrix mode is kept";
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        glRectf(2, 2, 6, 6);
        ZuglImage image;
        EXPECT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        return image;
    };
    ZuglImage still = draw(0, 0);
    ZuglImage moved = draw(1, 2);
    // Rows top down: pixel row r counts from the top, so y up is r down.
    EXPECT_EQ(still.GetPixel(2, 7 - 2)[0], 255);
    EXPECT_EQ(still.GetPixel(6, 7 - 2)[0], 0);
    EXPECT_EQ(moved.GetPixel(2, 7 - 4)[0], 0);
    EXPECT_EQ(moved.GetPixel(3, 7 - 4)[0], 255);
    EXPECT_EQ(moved.GetPixel(6, 7 - 7)[0], 255);
    EXPECT_EQ(moved.GetPixel(3, 7 - 3)[0], 0);

    // The tables: one pass has no shift; five passes use the eight-sample
    // table; beyond 66 passes there is none.
    double x = 1, y = 1, x8 = 0, y8 = 0;
    EXPECT_EQ(ZuglJitter::Get(1, 0, &x, &y), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(ZuglJitter::Get(67, 3, &x, &y), 0);
    EXPECT_EQ(ZuglJitter::Get(4, 4, &x, &y), 0);
    EXPECT_EQ(ZuglJitter::Get(5, 4, &x, &y), 1);
    ZuglJitter::Get(8, 4, &x8, &y8);
    EXPECT_EQ(x, x8);
    EXPECT_EQ(y, y8);
    EXPECT_EQ(ZuglJitter::Get(3, 1, &x, &y), 1);
    EXPECT_FLOAT_EQ(float(x), 0.256263f);
    EXPECT_FLOAT_EQ(float(y), 0.368119f);
}
