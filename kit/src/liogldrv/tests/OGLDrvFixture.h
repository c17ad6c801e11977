// A kit with the memory module, the driver module (images and the image
// driver "lidrvimg") and the OpenGL driver started for one test, with
// diagnostics recorded; DrawingTest adds the tests' own surfaceless EGL
// context (the application's context of mode 2) and skips without one.
// RoadLight lights the road's frames; TestWindows puts host windows (LtOGLDrvHostWindow) on the tests' own X
// server: X windows with EGL window surfaces and contexts of the test's.
#pragma once

#include "GlTestContext.h"
#include "TkTestDisplay.h"
#include "KitTestFixture.h"
#include "RoadScene.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "lidriver.h"
#include "ligeom.h"
#include "liogldrv.h"
#include "liopengl.h"
#include "od_state.h"
#include "og_prim.h"
#include "og_state.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

// X11's None macro would stand for the kit's enumerators of that name;
// nothing here uses it.
#undef None

#include <memory>
#include <string>
#include <vector>

// The image driver made current, its display begun, with the image
// attached.
inline void UseImageDriver(LtImage image)
{
    _LtDriver *driver = LiDriverFindFromName("lidrvimg");
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(LiDriverSet(driver), 0u);
    ASSERT_EQ(LiDriverDisplayBegin(driver), 0u);
    const LtData value = RlDataPointer(image);
    ASSERT_EQ(LiDriverSetControl(driver, kLiControlDriverImage, &value), 0u);
}

class OGLDrvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryDriver, LiEntryOGLDrv}));
    }
    void TearDown() override
    {
        for (LtImage image : made_)
            LiImageDestroy(image);
        made_.clear();
        RlImageAllow32BitDepths(0);
        EndKit();
    }

    static LtStatus Set(LtNat32 code, LtData value) { return LiControlSet(code, &value); }
    static LtData Get(LtNat32 code, LtStatus *status = nullptr)
    {
        LtData value{};
        const LtStatus s = LiControlGet(code, &value);
        if (status)
            *status = s;
        return value;
    }
    static LtCallBackFunc CallBacks()
    {
        LtData f{};
        LiEntryOGLDrv(12, &f);
        return reinterpret_cast<LtCallBackFunc>(f.value.func);
    }
    static LtStatus Mode(LtNat32 mode) { return Set(RL_OGLDRV_CONTROL_MODE, RlDataNat32(mode, LtTypeEnum)); }

    // An image of the size and depth, allocated unless the size is 0.
    LtImage Make(LtNat32 width, LtNat32 height, LtNat32 depth = 24)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        made_.push_back(image);
        if (depth == 32)
            RlImageAllow32BitDepths(1);
        image->width = width;
        image->height = height;
        if (depth != image->depth) {
            EXPECT_EQ(LiImageSetDepth(image, depth), 0u);
        }
        if (width && height) {
            EXPECT_EQ(LiImageAllocateData(image), 0u);
        }
        return image;
    }
    static const unsigned char *At(LtImage image, LtNat32 x, LtNat32 y)
    {
        return image->data + size_t(y) * image->stride + size_t(x) * RlImagePixelBytes(image->depth);
    }
    std::vector<LtImage> made_;
};

class DrawingTest : public OGLDrvTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!m_gl.Create(32, 32, &reason))
            GTEST_SKIP() << "no OpenGL here: " << reason;
        OGLDrvTest::SetUp();
    }
    void TearDown() override
    {
        OGLDrvTest::TearDown();
        m_gl.Destroy();
    }
    GlTestContext m_gl;
};

// The road's frames are lit by one OpenGL light from above and in front,
// with the primitives' colours as material, so that the picture has shades
// to compare; the frame's primitive-list hook calls it before it draws.
inline void RoadLight()
{
    RlOpenGLSetLighting(1);
    glEnable(GL_COLOR_MATERIAL);
    const float position[4] = {0.3f, 1.0f, 0.8f, 0.0f}, white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
}

// Makes the road's three meshes into `road`, gives the OpenGL module `draw`
// as its primitive-list hook (0x6F0009) and starts the renderer and its
// primitive work, drawing without the kit's lights or material passes over
// the clear colour (0.1, 0.2, 0.3). `rendering` is set once the renderer is
// up, for the caller's tear-down.
inline void StartRoadRenderer(std::vector<LtPrimitive> &road, LtStatus (*draw)(LtReference *),
                              bool &rendering)
{
    for (RoadMesh (*make)() : {RoadFloor, RoadBox, RoadSphere}) {
        LtPrimitive p = RoadPrimitive(make());
        ASSERT_NE(p, nullptr);
        road.push_back(p);
    }
    LtData f{};
    LiEntryOpenGL(12, &f);
    LtFunc hook = reinterpret_cast<LtFunc>(draw);
    ASSERT_EQ(reinterpret_cast<LtCallBackFunc>(f.value.func)(1, 0x6F0009, &hook), 0u);
    ASSERT_EQ(LiOpenGLInitialise(), 0u);
    rendering = true;
    ASSERT_EQ(RlOpenGLPrimitiveWorkCreate(), 0u);
    RlOpenGLStateGet()->lightingMode = 0;
    RlOpenGLStateGet()->materialDetail = 0;
    LtData clear{};
    clear.type = LtTypeColour;
    clear.value.v[0] = 0.1;
    clear.value.v[1] = 0.2;
    clear.value.v[2] = 0.3;
    ASSERT_EQ(LiControlSet(0x6F000A, &clear), 0u);
}

// Undoes StartRoadRenderer: the renderer stopped when it was up, the road's
// meshes destroyed.
inline void StopRoadRenderer(std::vector<LtPrimitive> &road, bool rendering)
{
    if (rendering) {
        EXPECT_EQ(RlOpenGLPrimitiveWorkDestroy(), 0u);
        LiOpenGLTerminate();
    }
    for (LtPrimitive p : road)
        LiPrimitiveDestroy(p);
    road.clear();
}

// Makes `image` of the size asked and makes the image driver, rendering
// into it, the current driver with its display begun.
inline void UseImageDriver(LtImage &image, LtNat32 width, LtNat32 height)
{
    image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    image->width = width;
    image->height = height;
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    UseImageDriver(image);
}

// A host window: an X window, its EGL surface and the test's context on it,
// with the driver's interface filled from them.
struct HostWindow
{
    Display *x = nullptr;
    Window window = 0;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int swaps = 0;
    int frontBuffers = 0;
    LtOGLDrvHostWindow host{};
};

inline LtStatus HostMakeCurrent(void *data, int current)
{
    auto *w = static_cast<HostWindow *>(data);
    eglBindAPI(EGL_OPENGL_API);
    const EGLBoolean done = current
                                ? eglMakeCurrent(w->display, w->surface, w->surface, w->context)
                                : eglMakeCurrent(w->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return done ? 0 : 2;
}
inline LtStatus HostSwap(void *data)
{
    auto *w = static_cast<HostWindow *>(data);
    ++w->swaps;
    return eglSwapBuffers(w->display, w->surface) ? 0 : 2;
}
inline LtStatus HostFront(void *data)
{
    ++static_cast<HostWindow *>(data)->frontBuffers;
    glDrawBuffer(GL_FRONT);
    return 0;
}
inline LtStatus HostSize(void *data, LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height)
{
    auto *w = static_cast<HostWindow *>(data);
    XWindowAttributes a{};
    Window child = 0;
    int rx = 0, ry = 0;
    if (!XGetWindowAttributes(w->x, w->window, &a) ||
        !XTranslateCoordinates(w->x, w->window, DefaultRootWindow(w->x), 0, 0, &rx, &ry, &child))
        return 2;
    *x = rx;
    *y = ry;
    *width = a.width;
    *height = a.height;
    return 0;
}
inline LtStatus HostFormat(void *data, RlOGLDrvPixelFormat *format)
{
    auto *w = static_cast<HostWindow *>(data);
    EGLint r = 0, g = 0, b = 0, a = 0, d = 0, s = 0;
    eglGetConfigAttrib(w->display, w->config, EGL_RED_SIZE, &r);
    eglGetConfigAttrib(w->display, w->config, EGL_GREEN_SIZE, &g);
    eglGetConfigAttrib(w->display, w->config, EGL_BLUE_SIZE, &b);
    eglGetConfigAttrib(w->display, w->config, EGL_ALPHA_SIZE, &a);
    eglGetConfigAttrib(w->display, w->config, EGL_DEPTH_SIZE, &d);
    eglGetConfigAttrib(w->display, w->config, EGL_STENCIL_SIZE, &s);
    *format = RlOGLDrvPixelFormat{RL_OGLDRV_PF_DRAW_TO_WINDOW | RL_OGLDRV_PF_SUPPORT_OPENGL |
                                      RL_OGLDRV_PF_DOUBLE_BUFFER | RL_OGLDRV_PF_SWAP_EXCHANGE,
                                  RL_OGLDRV_PF_TYPE_RGBA,
                                  LtNat32(r + g + b),
                                  LtNat32(r),
                                  LtNat32(g),
                                  LtNat32(b),
                                  LtNat32(a),
                                  LtNat32(d),
                                  LtNat32(s)};
    return 0;
}

// The host windows of one test on the tests' X server. The suite starts the
// server (StartServer in SetUpTestSuite); Connect opens a connection and an
// EGL display on it with a window configuration of depth 16, or answers why
// it cannot; windows of one connection share lists with the first.
class TestWindows
{
public:
    // The driver's own surfaceless display is opened first: it keeps Mesa's
    // driver loaded when a test's X display ends, so the blocks Mesa keeps
    // for that display stay reachable instead of being orphaned by the
    // driver's unloading.
    static void StartServer()
    {
        RlOGLDrvEglDisplay();
        Server() = TkTestDisplay::Start();
    }
    static void StopServer() { TkTestDisplay::Stop(); }

    // Empty when windows can be opened, else the reason.
    std::string Connect()
    {
        if (!Server())
            return "no X server for the tests";
        m_x = XOpenDisplay(TkTestDisplay::GetName());
        if (!m_x)
            return "the tests' X server cannot be opened";
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        m_display = getDisplay ? getDisplay(EGL_PLATFORM_X11_KHR, m_x, nullptr) : EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor) ||
            !eglBindAPI(EGL_OPENGL_API))
            return "no EGL on the X server";
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_WINDOW_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     16,
                                     EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(m_display, attributes, &m_config, 1, &count) || count < 1)
            return "no EGL configuration for OpenGL windows";
        return {};
    }
    void Disconnect()
    {
        for (auto &w : m_windows) {
            if (w->context != EGL_NO_CONTEXT)
                eglDestroyContext(m_display, w->context);
            if (w->surface != EGL_NO_SURFACE)
                eglDestroySurface(m_display, w->surface);
            if (w->window)
                XDestroyWindow(m_x, w->window);
        }
        m_windows.clear();
        // The EGL display of this X connection ends with it: a later
        // connection may reuse the address.
        if (m_display != EGL_NO_DISPLAY) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglTerminate(m_display);
            m_display = EGL_NO_DISPLAY;
        }
        if (m_x)
            XCloseDisplay(m_x);
        m_x = nullptr;
    }

    // A mapped window of the size with its surface and a context sharing
    // lists with the first window's; none when one cannot be made.
    HostWindow *Open(int width, int height)
    {
        auto w = std::make_unique<HostWindow>();
        w->x = m_x;
        w->display = m_display;
        w->config = m_config;
        EGLint visual = 0;
        eglGetConfigAttrib(m_display, m_config, EGL_NATIVE_VISUAL_ID, &visual);
        XVisualInfo wanted{};
        wanted.visualid = VisualID(visual);
        int n = 0;
        XVisualInfo *info = XGetVisualInfo(m_x, VisualIDMask, &wanted, &n);
        if (!info)
            return nullptr;
        const Window root = DefaultRootWindow(m_x);
        XSetWindowAttributes set{};
        set.colormap = XCreateColormap(m_x, root, info->visual, AllocNone);
        w->window = XCreateWindow(m_x, root, 10, 20, unsigned(width), unsigned(height), 0, info->depth,
                                  InputOutput, info->visual, CWColormap, &set);
        XFree(info);
        XMapWindow(m_x, w->window);
        XSync(m_x, False);
        w->surface =
            eglCreateWindowSurface(m_display, m_config, static_cast<EGLNativeWindowType>(w->window), nullptr);
        const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        w->context =
            eglCreateContext(m_display, m_config, m_windows.empty() ? EGL_NO_CONTEXT : m_windows[0]->context,
                             contextAttributes);
        if (w->surface == EGL_NO_SURFACE || w->context == EGL_NO_CONTEXT)
            return nullptr;
        w->host = LtOGLDrvHostWindow{w.get(), HostMakeCurrent, HostSwap, HostFront, HostSize, HostFormat};
        m_windows.push_back(std::move(w));
        return m_windows.back().get();
    }

    // What the X server shows of the window, as RGB rows from the top
    // (empty when it cannot be read).
    static std::vector<unsigned char> Shown(HostWindow *w, int width, int height)
    {
        XSync(w->x, False);
        XImage *image =
            XGetImage(w->x, w->window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return {};
        std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
        // The channel of a pixel under a mask, scaled to 8 bits.
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            if (!mask)
                return 0u;
            int shift = 0;
            while (!((mask >> shift) & 1))
                ++shift;
            const unsigned long top = mask >> shift;
            return unsigned(((pixel & mask) >> shift) * 255 / top);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char *out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                out[0] = static_cast<unsigned char>(channel(pixel, image->red_mask));
                out[1] = static_cast<unsigned char>(channel(pixel, image->green_mask));
                out[2] = static_cast<unsigned char>(channel(pixel, image->blue_mask));
            }
        XDestroyImage(image);
        return rgb;
    }

private:
    static int &Server()
    {
        static int server = 0;
        return server;
    }
    Display *m_x = nullptr;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    std::vector<std::unique_ptr<HostWindow>> m_windows;
};
