// Window targets on the tests' own X server: the host context interface is
// filled from an X window with an EGL window surface and a context of the
// test's (the host's contexts of one format share lists, as a viewer makes
// them). Two windows of one format with sharing on report one identifier;
// a frame draws into the window's context and swaps it; in mode 2 a
// window's context makes a depth pbuffer.
#include "DriverFixture.h"
#include "OGLDrvFixture.h"
#include "TkTestDisplay.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>

namespace
{

// The X server is started once for the suite, while each test makes its own connection and then
// starts the driver through the base fixture. TearDown goes the other way round, so the driver
// lets go of its contexts while the windows they draw into still exist. GoogleTest runs TearDown
// after a skipped SetUp too, so it also runs when there was no connection.
class WindowTargetTest : public OGLDrvTest
{
protected:
    static void SetUpTestSuite() { TestWindows::StartServer(); }
    static void TearDownTestSuite() { TestWindows::StopServer(); }

    void SetUp() override
    {
        // Connect answers with the reason it failed, or with empty text on success. The skip
        // returns before the driver is started.
        if (const std::string why = m_windows.Connect(); !why.empty())
            GTEST_SKIP() << why;
        OGLDrvTest::SetUp();
    }
    void TearDown() override
    {
        OGLDrvTest::TearDown();
        m_windows.Disconnect();
    }
    HostWindow *Open(int width, int height) { return m_windows.Open(width, height); }

    TestWindows m_windows;
};

TEST_F(WindowTargetTest, TwoWindowsOfOneFormatWithSharingReportOneIdentifier)
{
    ASSERT_EQ(Mode(1), 0u);
    HostWindow *a = Open(64, 48);
    HostWindow *b = Open(32, 32);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(LiOGLDrvWindowInitialise(&a->host, 0), 0u);
    // Read now, while a is the current target: initialising b makes b's context the one asked
    // about.
    const LtInt32 first = LiOGLDrvContextGetCurrentID();
    ASSERT_EQ(LiOGLDrvWindowInitialise(&b->host, 0), 0u);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(LiOGLDrvContextGetCurrentID(), first);
    // Sharing off: an identifier each.
    ASSERT_EQ(LiOGLDrvReleaseState(), 0u);
    // Set between the release and the new initialisations, so both windows are set up again under
    // the changed control. The numbering also starts over, which is why a gets 1 and b gets 2
    // below.
    ASSERT_EQ(Set(RL_OGLDRV_CONTROL_SHARE_LISTS, RlDataNat32(0, LtTypeBoolean)), 0u);
    ASSERT_EQ(LiOGLDrvWindowInitialise(&a->host, 0), 0u);
    EXPECT_EQ(LiOGLDrvContextGetCurrentID(), 1);
    ASSERT_EQ(LiOGLDrvWindowInitialise(&b->host, 0), 0u);
    EXPECT_EQ(LiOGLDrvContextGetCurrentID(), 2);
    // Back to the first window's context.
    ASSERT_EQ(LiOGLDrvWindowSetCurrent(&a->host), 0u);
    EXPECT_EQ(LiOGLDrvContextGetCurrentID(), 1);
    EXPECT_EQ(LiOGLDrvWindowTerminate(&a->host), 0u);
    // The first call took the window out of the driver, so a second one for the same window is
    // answered with 2.
    EXPECT_EQ(LiOGLDrvWindowTerminate(&a->host), 2u);
}

TEST_F(WindowTargetTest, AFrameDrawsIntoTheWindowAndSwaps)
{
    ASSERT_EQ(Mode(1), 0u);
    HostWindow *w = Open(64, 48);
    ASSERT_NE(w, nullptr);
    // This only selects the window as the target. Its context becomes current at image begin, as
    // the two checks around LiOGLDrvImageBegin show.
    ASSERT_EQ(LiOGLDrvWindowSetCurrent(&w->host), 0u);
    eglBindAPI(EGL_OPENGL_API);
    ASSERT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    EXPECT_EQ(eglGetCurrentContext(), w->context);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    struct Item
    {
        LtNat32 item, value;
    };
    // Items 10 and 11 follow double buffering: both are 1 here and 0 in the next test, where it is
    // off.
    for (const Item &i : {Item{9, 1}, Item{10, 1}, Item{11, 1}, Item{1, 8}}) {
        LtData answer{};
        EXPECT_EQ(LiOGLDrvContextGetData(i.item, &answer), 0u);
        EXPECT_EQ(answer.value.n32, i.value) << i.item;
    }
    LtInt32 x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(LiOGLDrvContextGetPosition(&x, &y, &width, &height), 0u);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(LiOGLDrvContextGetPosition(nullptr, &y, &width, &height), 2u);
    EXPECT_EQ(LiOGLDrvSwapBuffers(), 0u);
    // The host counts its callbacks: one swap, and no request for the front buffer, since this
    // frame is double buffered.
    EXPECT_EQ(w->swaps, 1);
    EXPECT_EQ(w->frontBuffers, 0);
    EXPECT_EQ(LiOGLDrvImageEnd(), 0u);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "nothing was current before";
    LtNat32 kind = 0;
    // Image end puts back the EGL context but keeps the selection: the window is still the current
    // target, of kind 1.
    EXPECT_EQ(LiOGLDrvTargetGetCurrent(&kind), &w->host);
    EXPECT_EQ(kind, 1u);
}

TEST_F(WindowTargetTest, WithoutDoubleBufferingTheFrontBufferIsDrawnAndNothingSwapped)
{
    ASSERT_EQ(Mode(1), 0u);
    ASSERT_EQ(Set(RL_OGLDRV_CONTROL_DOUBLE_BUFFER, RlDataNat32(0, LtTypeBoolean)), 0u);
    HostWindow *w = Open(16, 16);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(LiOGLDrvWindowInitialise(&w->host, 0), 0u);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    // Image begin has already asked the host for the front buffer, so drawing shows directly. The
    // swap below still succeeds but never reaches the host.
    EXPECT_EQ(w->frontBuffers, 1);
    GLint buffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    EXPECT_EQ(buffer, GL_FRONT);
    EXPECT_EQ(LiOGLDrvSwapBuffers(), 0u);
    EXPECT_EQ(w->swaps, 0);
    LtData answer{};
    EXPECT_EQ(LiOGLDrvContextGetData(11, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0u);
    EXPECT_EQ(LiOGLDrvContextGetData(10, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0u) << "no swap method without double buffering";
    EXPECT_EQ(LiOGLDrvImageEnd(), 0u);
}

TEST_F(WindowTargetTest, AutomaticModeTakesTheWindowOfTheWindowDriver)
{
    HostWindow *w = Open(32, 32);
    ASSERT_NE(w, nullptr);
    // Control 0x1A0012 of the window driver holds the host window, and automatic mode picks its
    // target from there. The test neither initialises the window nor selects it.
    LtDriver window =
        MakeTestDriver<1>("lidrvwin", CoreCallbacks(),
                          {{0x1A0001, RlDataText("lidrvwin")}, {0x1A0012, RlDataPointer(&w->host)}});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(LiDriverSet(window), 0u);
    // The second pass shows that a frame leaves nothing behind: the context is made anew and gets
    // identifier 1 again.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
        EXPECT_EQ(eglGetCurrentContext(), w->context);
        EXPECT_EQ(LiOGLDrvContextGetCurrentID(), 1);
        EXPECT_EQ(LiOGLDrvSwapBuffers(), 0u);
        ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
        EXPECT_EQ(RlOGLDrvStateGet()->table->contexts, nullptr) << "image end destroys the window's context";
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    }
    EXPECT_EQ(w->swaps, 2);
    // A window driver without a window: the image cannot begin.
    const LtData none = RlDataPointer(nullptr);
    ASSERT_EQ(LiDriverSetControl(window, 0x1A0012, &none), 0u);
    Recorded().clear();
    EXPECT_EQ(LiOGLDrvImageBegin(), 2u);
    // The failed begin opened no image, so the end has nothing to close and answers 18 instead of
    // 0.
    EXPECT_EQ(LiOGLDrvImageEnd(), 18u);
    LiDriverDestroy(window);
}

// One pixel of the window's front buffer, x from the left and y from the
// top, with what was current put back.
void FrontPixel(HostWindow *w, int x, int y, unsigned char rgba[4])
{
    // The helper is also called in the middle of an image, when the driver's bitmap context is
    // current, so that context is saved first and restored last, after the host has released the
    // window's.
    const RlOGLDrvEglCurrent was = RlOGLDrvEglGetCurrent();
    HostMakeCurrent(w, 1);
    glReadBuffer(GL_FRONT);
    // OpenGL counts rows from the bottom, so y is turned over: row 0 reads 47 and row 5 reads 42.
    // The 48 is the window's height, so the helper fits only windows that high.
    glReadPixels(x, 48 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    HostMakeCurrent(w, 0);
    RlOGLDrvEglRestore(was);
}

TEST_F(WindowTargetTest, ASoftwareWindowDrawsThroughABitmapCopiedOntoIt)
{
    ASSERT_EQ(Mode(1), 0u);
    ASSERT_EQ(Set(RL_OGLDRV_CONTROL_SOFTWARE, RlDataNat32(1, LtTypeBoolean)), 0u);
    HostWindow *w = Open(64, 48);
    ASSERT_NE(w, nullptr);
    // The window starts green.
    ASSERT_EQ(HostMakeCurrent(w, 1), 0u);
    // The green goes to the front buffer because FrontPixel reads that one and the host never
    // swaps in this test.
    glDrawBuffer(GL_FRONT);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    ASSERT_EQ(HostMakeCurrent(w, 0), 0u);
    ASSERT_EQ(LiOGLDrvWindowInitialise(&w->host, 0), 0u);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    EXPECT_NE(eglGetCurrentContext(), w->context) << "the bitmap is the driver's";
    struct Item
    {
        LtNat32 item, value;
    };
    for (const Item &i : {Item{8, 2}, Item{9, 1}, Item{11, 0}}) {
        LtData answer{};
        EXPECT_EQ(LiOGLDrvContextGetData(i.item, &answer), 0u);
        EXPECT_EQ(answer.value.n32, i.value) << i.item;
    }
    // The bitmap (8 by 8 without a view) blue, its top-left 2 by 2 red.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box counts from the bottom: in a bitmap 8 high, rows 6 and 7 are the top two.
    glScissor(0, 6, 2, 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(LiOGLDrvSwapBuffers(), 0u);
    EXPECT_EQ(w->swaps, 0);
    ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
    eglBindAPI(EGL_OPENGL_API);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    struct Pixel
    {
        int x, y;
        unsigned char rgb[3];
    };
    // The bitmap lands unscaled in the window's top-left corner: 7,7 is its last pixel, while 8,0
    // and 0,8 lie just outside and keep the green.
    const Pixel first[] = {{0, 0, {255, 0, 0}}, {1, 1, {255, 0, 0}}, {2, 0, {0, 0, 255}},
                           {7, 7, {0, 0, 255}}, {8, 0, {0, 255, 0}}, {0, 8, {0, 255, 0}}};
    for (const Pixel &p : first) {
        unsigned char rgba[4] = {};
        FrontPixel(w, p.x, p.y, rgba);
        EXPECT_EQ(std::memcmp(rgba, p.rgb, 3), 0)
            << p.x << "," << p.y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
    }
    // Present copies the rectangle set for it, now, in the middle of an image.
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    LtFunc rectangle = nullptr, present = nullptr;
    ASSERT_EQ(CallBacks()(0, 0x740001, &rectangle), 0u);
    ASSERT_EQ(CallBacks()(0, 0x740002, &present), 0u);
    using Rect = LtStatus (*)(LtInt32, LtInt32, LtInt32, LtInt32);
    // The arguments are x, y, width and height from the top left, so 2, 3, 4, 2 covers columns 2
    // to 5 and rows 3 to 4.
    ASSERT_EQ(reinterpret_cast<Rect>(rectangle)(2, 3, 4, 2), 0u);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(present)(), 0u);
    // Present uses the rectangle up, so the copy at image end is not limited by it.
    EXPECT_FALSE(RlOGLDrvStateGet()->copyRectangleSet);
    // Two opposite corners of the rectangle are yellow. Their neighbours outside it keep the first
    // frame's blue, and 0,0 keeps its red.
    const Pixel second[] = {{2, 3, {255, 255, 0}}, {5, 4, {255, 255, 0}}, {1, 3, {0, 0, 255}},
                            {6, 3, {0, 0, 255}},   {2, 5, {0, 0, 255}},   {0, 0, {255, 0, 0}}};
    for (const Pixel &p : second) {
        unsigned char rgba[4] = {};
        FrontPixel(w, p.x, p.y, rgba);
        EXPECT_EQ(std::memcmp(rgba, p.rgb, 3), 0)
            << p.x << "," << p.y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
    }
    ASSERT_EQ(LiOGLDrvImageEnd(), 0u);
    unsigned char rgba[4] = {};
    FrontPixel(w, 0, 0, rgba);
    EXPECT_EQ(rgba[2], 0) << "image end copied the whole bitmap";
    // Green tells the frames apart here: this pixel was red, with green 0, until the yellow bitmap
    // was copied over it.
    EXPECT_EQ(rgba[1], 255);
}

TEST_F(WindowTargetTest, InModeTwoAWindowsContextMakesAShadowPbuffer)
{
    ASSERT_EQ(Mode(2), 0u);
    HostWindow *w = Open(32, 32);
    ASSERT_NE(w, nullptr);
    // Mode 2 draws into whatever context the application has current, so the host makes the
    // window's current before the image begins.
    ASSERT_EQ(HostMakeCurrent(w, 1), 0u);
    ASSERT_EQ(LiOGLDrvImageBegin(), 0u);
    const LtInt32 id = RlOGLDrvPbufferCreate(64, 64, 1);
    ASSERT_GT(id, 0);
    ASSERT_EQ(RlOGLDrvPbufferMakeCurrent(id), 0u);
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    LtImage depth = RlOGLDrvPbufferReadDepth(id);
    ASSERT_NE(depth, nullptr);
    made_.push_back(depth);
    // A depth of 0.5 is 127.5 on a scale of 0 to 255, so 127 and 128 both pass.
    EXPECT_NEAR(At(depth, 10, 10)[0], 128, 1);
    ASSERT_EQ(RlOGLDrvPbufferRestore(), 0u);
    // eglGetError reports on the latest EGL call only, so it is asked before eglGetCurrentContext
    // replaces the result.
    EXPECT_EQ(eglGetError(), EGL_SUCCESS) << "no EGL_BAD_ACCESS";
    EXPECT_EQ(eglGetCurrentContext(), w->context);
    EXPECT_EQ(RlOGLDrvPbufferDestroy(id), 0u);
    EXPECT_EQ(LiOGLDrvImageEnd(), 0u);
    EXPECT_EQ(eglGetCurrentContext(), w->context) << "mode 2 leaves the application's context current";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Released last, because glGetError above needs a current context.
    HostMakeCurrent(w, 0);
}

} // namespace
