// The OpenGL window on the test display: the redraw marker, binding,
// drawing a frame and reading it back, swapping and copying between the
// buffers, the description against glxinfo, and the binding errors.
#include <GL/gl.h>

#include <QImage>
#include <QOpenGLContext>
#include <QPixmap>
#include <QScreen>

#include "../DisplayWait.h"
#include "GLWindowFixture.h"
#include "string/LcUStringBuffer.h"
#include "window/LcOmGLPixelFormat.h"

namespace glwindowtest
{
namespace
{

// Colour of the pixel at (x, y) of the read buffer, bottom-left origin.
struct Rgb
{
    int r, g, b;
};

// Needs a current context, so call it between StartFrame and EndFrame. The read buffer stays
// switched to the one asked for. One RGBA pixel is four bytes, which is what p holds; alpha is
// read and dropped.
Rgb ReadPixel(GLenum buffer, int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

// Each channel may be off by one, because a colour given as a fraction is rounded to eight bits on
// its way into the buffer. The step name goes into the failure message through the trace, since
// the checks fail inside this helper and not at the caller's line.
void ExpectColour(Rgb expected, Rgb actual, const char *step)
{
    SCOPED_TRACE(step);
    EXPECT_NEAR(expected.r, actual.r, 1);
    EXPECT_NEAR(expected.g, actual.g, 1);
    EXPECT_NEAR(expected.b, actual.b, 1);
}

using GLWnd = GLWindowTest;

TEST_F(GLWnd, TheTestDisplayOffersWindowFormatsOfTheSoftwareRenderer)
{
    void *display = LcOmGLPixelFormat::GetWindowDisplay();
    ASSERT_NE(nullptr, display);
    std::vector<LcOmGLPixelFormat> formats;
    ASSERT_GT(LcOmGLPixelFormat::GetFormats(display, &formats), 0);
    // Xvfb has no graphics device: Mesa draws with llvmpipe, whose formats
    // are the generic ones. Hardware only finds none.
    EXPECT_TRUE(LcOmGLPixelFormat::IsSoftwareDisplay(display));
    auto window = ShowWindow(32, 32);
    // The preferences are the ones Bind uses by default: acceleration 1, colour 5, depth 2, buffer
    // 2; the last argument is the accumulation preference.
    int generic = LcOmGLWnd::ChooseFormat(window.get(), 1, 5, 2, 2, 1);
    ASSERT_GT(generic, 0);
    LcOmGLPixelFormat chosen;
    // Describe returns the number of formats on the display, so a valid index, counted from 1,
    // can't exceed it.
    ASSERT_GE(LcOmGLPixelFormat::Describe(display, generic, &chosen), generic);
    EXPECT_TRUE(chosen.IsGeneric());
    EXPECT_TRUE(chosen.m_flags & LcOmGLPixelFormat::eDRAW_TO_WINDOW);
    EXPECT_GE(chosen.m_depth_bits, 16);
    // Same call with acceleration preference 5, which refuses generic formats; 0 means that no
    // format was found.
    EXPECT_EQ(0, LcOmGLWnd::ChooseFormat(window.get(), 5, 5, 2, 2, 1));
}

TEST_F(GLWnd, RedrawMarksTheCentrePixelOutsidePaintingOnly)
{
    struct Size
    {
        int w, h;
        QRect marker;
    };
    // The marker sits at half the width and height in whole numbers: 33 x 17 gives (16, 8), and a
    // window of one pixel still gets its pixel (0, 0).
    const Size sizes[] = {
        {64, 48, QRect(32, 24, 1, 1)}, {33, 17, QRect(16, 8, 1, 1)}, {1, 1, QRect(0, 0, 1, 1)}};
    for (const Size &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        auto window = ShowWindow(s.w, s.h);
        LcOmGLWnd gl;
        ASSERT_TRUE(Bind(&gl, window.get()));
        // Showing and binding leave areas to repaint. Both the update region and the dirty mark
        // are emptied first, so that what is found afterwards comes from RequestRedraw alone.
        window->ValidateRect();
        gl.SetDirty(0);
        gl.RequestRedraw();
        EXPECT_TRUE(gl.IsDirty());
        EXPECT_EQ(QRegion(s.marker), window->GetUpdateRegion().GetRegion());
        // A redraw the program asked for must not look like damage from the window system; the
        // update region keeps the two apart.
        EXPECT_FALSE(window->GetUpdateRegion().IsDamaged());

        window->ValidateRect();
        gl.SetDirty(0);
        // From here to PostPaint the window counts as painting. A request made in between must
        // leave neither a region nor a dirty mark, or each paint that asks for a redraw would
        // bring on the next.
        ASSERT_EQ(1, gl.PrePaint());
        gl.RequestRedraw();
        EXPECT_TRUE(window->GetUpdateRegion().IsEmpty());
        EXPECT_FALSE(gl.IsDirty());
        gl.PostPaint();
        gl.OnDestroy();
    }
}

TEST_F(GLWnd, PrePaintRefusesAHiddenWindow)
{
    auto window = ShowWindow(16, 16);
    LcOmGLWnd gl;
    ASSERT_TRUE(Bind(&gl, window.get()));
    window->hide();
    // A refused PrePaint must not leave the painting state set, as the caller then has no paint to
    // close with PostPaint.
    EXPECT_EQ(0, gl.PrePaint());
    EXPECT_FALSE(gl.IsPainting());
}

TEST_F(GLWnd, DrawsAFrameSwapsAndCopiesBetweenTheBuffers)
{
    auto window = ShowWindow(40, 30);
    LcOmGLWnd gl;
    ASSERT_TRUE(Bind(&gl, window.get()));
    EXPECT_TRUE(gl.IsDoubleBuffered());
    EXPECT_TRUE(gl.HasDepthBuffer());
    EXPECT_GE(gl.GetDepthBits(), 16);
    EXPECT_EQ(24, gl.GetColorBits());
    ASSERT_TRUE(gl.PrePaint());
    // StartFrame makes the context current; the gl calls below depend on it.
    ASSERT_TRUE(gl.StartFrame());
    EXPECT_EQ(gl.GetRC(), QOpenGLContext::currentContext());
    // The context is the compatibility profile: immediate mode works.
    GLint profile = 0;
    glGetIntegerv(0x9126 /* GL_CONTEXT_PROFILE_MASK */, &profile);
    EXPECT_FALSE(profile & 0x1 /* core */);

    // The clear colour 0.25, 0.5, 0.75 times 255 is 63.75, 127.5 and 191.25, so 64, 128 and 191.
    // The middle value lies on the edge between 127 and 128, which the tolerance of ExpectColour
    // absorbs.
    const Rgb blue{64, 128, 191};
    const Rgb red{255, 0, 0};
    gl.SetupFrameBuffer(0.25, 0.5, 0.75);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glFinish();
    ExpectColour(blue, ReadPixel(GL_BACK, 20, 15), "step 1");

    gl.SwapBuffers();
    // StartFrame may be called again without an EndFrame before it. The front buffer is then read
    // with the context known to be current.
    ASSERT_TRUE(gl.StartFrame());
    ExpectColour(blue, ReadPixel(GL_FRONT, 20, 15), "step 2");
    // The X server shows what was swapped.
    QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    ASSERT_FALSE(shown.isNull());
    QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    ExpectColour(blue, Rgb{centre.red(), centre.green(), centre.blue()}, "shown");

    // Back to red, then the front (blue) copied over it: drawing goes on
    // into the front buffer.
    glDrawBuffer(GL_BACK);
    gl.SetupFrameBuffer(1.0, 0.0, 0.0);
    glFinish();
    // The back buffer has to be red at this point: otherwise the blue of step 4 could be left over
    // from before and would prove nothing about the copy.
    ExpectColour(red, ReadPixel(GL_BACK, 3, 3), "step 3");
    gl.CopyFrontToBack();
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(GL_FRONT, drawBuffer);
    ExpectColour(blue, ReadPixel(GL_BACK, 3, 3), "step 4");
    // The corner opposite to (3, 3) in a window of 40 x 30; with both blue, the copy reached
    // across the window and not just one end of it.
    ExpectColour(blue, ReadPixel(GL_BACK, 39, 29), "step 5");

    // Red drawn into the back buffer and copied to the front by copy: the
    // draw buffer is the back one again.
    glDrawBuffer(GL_BACK);
    gl.SetupFrameBuffer(1.0, 0.0, 0.0);
    gl.CopyBackToFront();
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(GL_BACK, drawBuffer);
    glFinish();
    // The front buffer has been blue since the swap, so red here can only come from the copy.
    ExpectColour(red, ReadPixel(GL_FRONT, 20, 15), "step 6");
    // The copy leaves the matrices and the enables as they were.
    GLint depth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &depth);
    EXPECT_EQ(GL_MODELVIEW, depth);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // OpenGL keeps an error until it is asked for, so this one check also covers the earlier calls
    // of the frame.
    EXPECT_EQ(GL_NO_ERROR, int(glGetError()));

    gl.EndFrame();
    EXPECT_EQ(nullptr, QOpenGLContext::currentContext());
    EXPECT_TRUE(gl.IsValid()); // the window is kept between frames
    gl.PostPaint();
}

TEST_F(GLWnd, AFrameAfterTheWindowChangedSizeFillsAndShowsTheWholeWindow)
{
    // The window's last frame ended without a swap (the context only used,
    // or the picture put up by a copy), then the window changed size: the
    // next frame is drawn at the new size and the X server shows it all.
    struct Case
    {
        const char *name;
        QSize before, after;
        int copied; // the frame before ended with a copy to the front
    };
    const Case cases[] = {
        {"first frame after the context was made", QSize(16, 12), QSize(90, 70), 0},
        {"after a copied frame, grown", QSize(40, 30), QSize(100, 64), 1},
        {"after a copied frame, shrunk", QSize(100, 64), QSize(36, 28), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = ShowWindow(c.before.width(), c.before.height());
        LcOmGLWnd gl;
        ASSERT_TRUE(Bind(&gl, window.get()));
        // This first frame settles the surface at the old size. Without a copy it draws nothing;
        // with one it puts red in the front buffer, which would show up later if the new frame
        // missed a part of the window.
        ASSERT_TRUE(gl.PrePaint());
        ASSERT_TRUE(gl.StartFrame());
        if (c.copied) {
            gl.SetupFrameBuffer(1.0, 0.0, 0.0);
            gl.CopyBackToFront();
        }
        gl.EndFrame();
        gl.PostPaint();

        window->resize(c.after);
        // The resize goes through the window system and takes effect later, so the test waits for
        // both the size and the exposure before it draws.
        ASSERT_TRUE(displaywait::Until([&] { return window->size() == c.after && window->isExposed(); }));
        QCoreApplication::processEvents();
        ASSERT_TRUE(gl.PrePaint());
        ASSERT_TRUE(gl.StartFrame());
        gl.SetupFrameBuffer(0.0, 1.0, 0.0);
        glFinish();
        const Rgb green{0, 255, 0};
        // Last column and row at the new size. For 90 x 70 they are 89 and 69, far outside the old
        // 16 x 12, so a buffer that had kept its old size could not hold this pixel.
        const int right = c.after.width() - 1, top = c.after.height() - 1;
        ExpectColour(green, ReadPixel(GL_BACK, right, top), "far corner of the back buffer");
        gl.SwapBuffers();
        gl.EndFrame();
        gl.PostPaint();
        QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        ASSERT_EQ(shown.size(), c.after);
        // Image rows count from the top, unlike those of ReadPixel, so y = top is the bottom row
        // here. The four corners and the centre are checked, which makes the flip harmless.
        for (const QPoint &p : {QPoint(0, 0), QPoint(right, 0), QPoint(0, top), QPoint(right, top),
                                QPoint(right / 2, top / 2)}) {
            const QColor colour = shown.pixelColor(p);
            ExpectColour(green, Rgb{colour.red(), colour.green(), colour.blue()},
                         (std::to_string(p.x()) + "," + std::to_string(p.y())).c_str());
        }
        gl.OnDestroy();
    }
}

TEST_F(GLWnd, AWindowThatReleasesItsSurfaceHoldsItOnlyDuringFrames)
{
    auto window = ShowWindow(16, 16);
    // The 0 as second argument makes the window give up its surface between frames. With the
    // default constructor IsValid stays true after EndFrame, as the drawing test shows.
    LcOmGLWnd gl(1, 0);
    ASSERT_TRUE(Bind(&gl, window.get()));
    EXPECT_FALSE(gl.IsValid());
    ASSERT_TRUE(gl.StartFrame());
    EXPECT_TRUE(gl.IsValid());
    EXPECT_FALSE(gl.IsDirty());
    gl.EndFrame();
    EXPECT_FALSE(gl.IsValid());
}

TEST_F(GLWnd, DescriptionNamesTheRendererGlxinfoNames)
{
    // glxinfo runs as a process of its own, so its answer does not depend on the context made
    // below.
    std::string renderer = GlxInfoLine("OpenGL renderer string: ");
    ASSERT_FALSE(renderer.empty()) << "glxinfo -B gave no renderer";
    auto window = ShowWindow(16, 16);
    LcOmGLWnd gl;
    ASSERT_TRUE(Bind(&gl, window.get()));
    LcUStringBuffer description;
    gl.GetOpenGLDescription(&description);
    LcOmGLPixelFormat format;
    ASSERT_TRUE(gl.DescribePixelFormat(&format));
    // The head is built from the described format, and finding it at position 0 means that the
    // description begins with it.
    LcUStringBuffer head;
    head.Format("OpenGL Pixel Format %d, Color %d, Depth %d, ", gl.GetPixelFormat(), format.m_color_bits,
                format.m_depth_bits);
    std::string text = description.GetString();
    EXPECT_EQ(0u, text.find(head.GetString())) << text;
    // The separators around the name make sure that the whole field matches and not just a part of
    // a longer one.
    EXPECT_NE(std::string::npos, text.find(", " + renderer + ", ")) << text << " / " << renderer;
    // The description was asked for outside a frame; afterwards no context may be left current.
    EXPECT_EQ(nullptr, QOpenGLContext::currentContext());
}

TEST_F(GLWnd, BindingErrorsAreReportedById)
{
    auto window = ShowWindow(16, 16);
    GLWndErrors errors;
    {
        // The block ends the window's life while errors is still collecting, so an error posted by
        // its destructor would be counted as well and break the total of three.
        LcOmGLWnd gl;
        // Formats count from 1, so 0 is just below the range and count + 1, further down, just
        // above it.
        EXPECT_EQ(0, gl.OnCreateFromFormat(window.get(), 0, 1));
        std::vector<LcOmGLPixelFormat> formats;
        int count = LcOmGLPixelFormat::GetFormats(LcOmGLPixelFormat::GetWindowDisplay(), &formats);
        EXPECT_EQ(0, gl.OnCreateFromFormat(window.get(), count + 1, 1));
        // A failed binding leaves the object without a window, which is why the next attempt fails
        // for its own reason and not as a second binding.
        EXPECT_EQ(nullptr, gl.GetWnd());
        // Without a window no format can be chosen, and the error carries format 0.
        EXPECT_EQ(0, gl.OnCreate(nullptr, 1, 5, 2, 2));
    }
    ASSERT_EQ(3u, errors.ids.size());
    EXPECT_EQ(LcOmGLWnd::eERR_BAD_PIXEL_FORMAT, errors.ids[0]);
    EXPECT_EQ("Bad pixel format 0", errors.texts[0]);
    EXPECT_EQ(LcOmGLWnd::eERR_BAD_PIXEL_FORMAT, errors.ids[1]);
    EXPECT_EQ(LcOmGLWnd::eERR_BAD_PIXEL_FORMAT, errors.ids[2]);
    EXPECT_EQ("Bad pixel format 0", errors.texts[2]);
}

TEST_F(GLWnd, ASecondBindingOfAKeptWindowIsRefused)
{
    auto window = ShowWindow(16, 16);
    int format = LcOmGLWnd::ChooseFormat(window.get(), 1, 5, 2, 2, 1);
    GLWndErrors errors;
    LcOmGLWnd kept;
    ASSERT_TRUE(kept.OnCreateFromFormat(window.get(), format, 1));
    // Kept for comparison: the refused call must leave the context and the window of the first
    // binding in place.
    QOpenGLContext *context = kept.GetRC();
    EXPECT_EQ(0, kept.OnCreateFromFormat(window.get(), format, 1));
    ASSERT_EQ(1u, errors.ids.size());
    EXPECT_EQ(LcOmGLWnd::eERR_ALREADY_INITIALISED, errors.ids[0]);
    EXPECT_EQ("Already initialised", errors.texts[0]);
    EXPECT_EQ(context, kept.GetRC());
    EXPECT_EQ(window.get(), kept.GetWnd());

    // A window released between frames holds no surface: binding again
    // proceeds.
    LcOmGLWnd released(1, 0);
    // The same window is still bound to kept; that does not stop another object from binding it.
    ASSERT_TRUE(released.OnCreateFromFormat(window.get(), format, 1));
    EXPECT_TRUE(released.OnCreateFromFormat(window.get(), format, 1));
    EXPECT_EQ(1u, errors.ids.size());
}

TEST_F(GLWnd, SharedContextsSeeEachOthersDisplayLists)
{
    auto first = ShowWindow(16, 16);
    auto second = ShowWindow(16, 16);
    LcOmGLWnd a, b;
    ASSERT_TRUE(Bind(&a, first.get()));
    ASSERT_TRUE(Bind(&b, second.get()));
    // Both sides must be bound before they can share, and the sharing is set up before the list is
    // made.
    ASSERT_TRUE(b.ShareDisplayLists(&a));
    ASSERT_TRUE(a.StartFrame());
    // Making a list needs a current context, here that of a. The names of lists belong to a
    // context and those it shares with, so b can know this one only through the sharing.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1.0f, 0.0f, 0.0f);
    glEndList();
    a.EndFrame();
    ASSERT_TRUE(b.StartFrame());
    EXPECT_TRUE(glIsList(list));
    b.EndFrame();

    // An object that was never bound has no context to share with, and the call returns 0.
    LcOmGLWnd unbound;
    EXPECT_EQ(0, unbound.ShareDisplayLists(&a));
}

} // namespace
} // namespace glwindowtest

namespace glwindowtest
{
namespace
{

TEST_F(GLWindowTest, AWindowDeletedFirstIsForgotten)
{
    auto window = ShowWindow(16, 16);
    LcOmGLWnd gl;
    ASSERT_TRUE(Bind(&gl, window.get()));
    // The window goes while gl is still bound to it. From here gl must answer as if unbound and
    // not touch the deleted window.
    window.reset();
    EXPECT_EQ(nullptr, gl.GetWnd());
    EXPECT_FALSE(gl.IsValid());
    EXPECT_EQ(0, gl.GetPixelFormat());
    EXPECT_EQ(0, gl.PrePaint());
    EXPECT_EQ(0, gl.StartFrame());
    // These two return nothing to check; the test is that they come back without using the window.
    gl.RequestRedraw();
    gl.SwapBuffers();
}

} // namespace
} // namespace glwindowtest

#include <QVBoxLayout>
#include <QWidget>

namespace glwindowtest
{
namespace
{

// Hosts embed the window in their widgets. Bound before or after the host
// is shown, the window draws and shows its picture there.
TEST_F(GLWindowTest, AnEmbeddedWindowDrawsInsideItsHost)
{
    for (int bindFirst = 1; bindFirst >= 0; --bindFirst) {
        SCOPED_TRACE(bindFirst ? "bound before showing" : "bound after showing");
        QWidget host;
        host.resize(60, 40);
        // The container made below takes the window over and belongs to host, so the window is
        // deleted with host and not by this test.
        auto *window = new LcOmWindow;
        LcOmGLWnd gl;
        if (bindFirst) {
            ASSERT_TRUE(gl.OnCreate(window, 1, 5, 2, 2));
        }
        QWidget *container = QWidget::createWindowContainer(window, &host);
        auto *layout = new QVBoxLayout(&host);
        // Without margins the window fills the host, which is what makes the expected size 60 x
        // 40.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(container);
        host.show();
        ASSERT_TRUE(displaywait::Exposed(&host));
        if (!bindFirst) {
            ASSERT_TRUE(gl.OnCreate(window, 1, 5, 2, 2));
        }
        // The embedded window is exposed separately from its host, so waiting for the host alone
        // is not enough to draw.
        ASSERT_TRUE(displaywait::Until([&] { return window->isExposed(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(60, gl.GetWidth());
        EXPECT_EQ(40, gl.GetHeight());
        ASSERT_TRUE(gl.PrePaint());
        ASSERT_TRUE(gl.StartFrame());
        gl.SetupFrameBuffer(0.0, 1.0, 0.0);
        gl.SwapBuffers();
        gl.EndFrame();
        gl.PostPaint();
        QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        ASSERT_FALSE(shown.isNull());
        QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        // An exact comparison works here, as 0.0 and 1.0 become 0 and 255 without rounding.
        EXPECT_EQ(QColor(0, 255, 0), centre);
        // Unbinds while the window still exists; host deletes it at the end of the round.
        gl.OnDestroy();
    }
}

} // namespace
} // namespace glwindowtest
