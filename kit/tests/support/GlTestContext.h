// A surfaceless EGL context with desktop OpenGL's compatibility profile and
// a framebuffer object of a given size (RGBA colour, depth and stencil),
// for tests that draw with real OpenGL and read the pixels back. Nothing
// reaches a window: the framebuffer object stays bound while the context
// is current.
//
// GlTestFixture makes one per test and skips the test with the reason when
// the machine has no EGL device that gives such a context. Its functions
// are inline, so programs without GoogleTest (fuzz targets) use the
// context alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class GlTestContext
{
public:
    GlTestContext() = default;
    ~GlTestContext();
    GlTestContext(const GlTestContext &) = delete;
    GlTestContext &operator=(const GlTestContext &) = delete;

    // Makes the context and its framebuffer and makes them current; false
    // with the reason when either cannot be made.
    bool Create(int width, int height, std::string *reason);
    // Makes this context (with its framebuffer) current again.
    bool MakeCurrent();
    // Releases the context from the thread.
    void Release();
    void Destroy();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The framebuffer's RGBA bytes, rows bottom-up as OpenGL reads them.
    std::vector<uint8_t> ReadPixels() const;
    // One pixel's RGBA, x from the left and y from the bottom.
    void Pixel(int x, int y, uint8_t rgba[4]) const;
    // The context's handle, distinct per context (for per-context records).
    void *Handle() const { return m_context; }

private:
    void *m_display = nullptr;
    void *m_context = nullptr;
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
    unsigned m_depth = 0;
    int m_width = 0;
    int m_height = 0;
};

class GlTestFixture : public ::testing::Test
{
protected:
    // The framebuffer's size for the tests of a fixture.
    virtual int FramebufferWidth() const { return 64; }
    virtual int FramebufferHeight() const { return 64; }
    void SetUp() override
    {
        std::string reason;
        if (!m_gl.Create(FramebufferWidth(), FramebufferHeight(), &reason))
            GTEST_SKIP() << "no OpenGL here: " << reason;
    }
    void TearDown() override { m_gl.Destroy(); }
    GlTestContext m_gl;
};
