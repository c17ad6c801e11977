// LcOmGLWnd: pixel-format choice, the window's context and the frame bracket.
#include "window/LcOmGLWnd.h"

#include <EGL/egl.h>
#include <GL/gl.h>

#include <QOpenGLContext>
#include <QScreen>

#include <algorithm>
#include <string>

#include "context/ZuglRendererMemory.h"
#include "error/LcUError.h"
#include "string/LcUStringBuffer.h"
#include "window/LcOmWindow.h"

namespace
{

LcUComponent s_component;

// The reason of the last refusal for want of memory; the GUI thread's.
std::string s_memory_refusal;

// Whether the process has the address space and memory for a context of
// the window's size on the window system's display; posts the warning and
// keeps the reason when it has not.
bool HasRoomForContext(const LcOmWindow *window)
{
    std::string reason;
    // The context's buffers follow the window, which may grow to its
    // screen's size: that is what is asked for.
    QSize size(window->GetClientWidth(), window->GetClientHeight());
    if (window->screen())
        size = size.expandedTo(window->screen()->size());
    const int width = std::max(size.width(), 1), height = std::max(size.height(), 1);
    if (ZuglRendererMemory::CheckContext(LcOmGLPixelFormat::GetWindowDisplay(), width, height, &reason)) {
        s_memory_refusal.clear();
        return true;
    }
    s_memory_refusal = reason;
    LcUError::Post(LcUError::eWARNING, &s_component, LcOmGLWnd::eERR_NO_MEMORY, nullptr, "%s",
                   reason.c_str());
    return false;
}

// Depth and accumulation stages share their rules for 0 (fewest), 2 (least
// of at least 16) and "most"; mostValue is the preference that means most.
// Answers 0 to reject the candidate; may set better.
int RankBits(int preference, int bits, const int *bestBits, const int *exact, int numExact, int mostValue,
             int *better)
{
    if (preference == 0) {
        if (bestBits && !*better) {
            if (bits > *bestBits)
                return 0;
            if (bits < *bestBits)
                *better = 1;
        }
        return 1;
    }
    if (preference == 2) {
        if (bits == 0)
            return 0;
        if (bestBits && !*better) {
            if (*bestBits >= 16 && *bestBits < bits)
                return 0;
            if (bits >= 16 && bits < *bestBits)
                *better = 1;
        }
        return 1;
    }
    if (preference == mostValue) {
        if (bits == 0)
            return 0;
        if (bestBits && !*better) {
            if (bits < *bestBits)
                return 0;
            if (bits > *bestBits)
                *better = 1;
        }
        return 1;
    }
    if (preference >= 3 && preference < 3 + numExact)
        return bits == exact[preference - 3];
    return 1;
}

// A native window's surface can serve a format when its buffers have the
// format's sizes.
bool HasSameBuffers(const QSurfaceFormat &a, const QSurfaceFormat &b)
{
    return a.redBufferSize() == b.redBufferSize() && a.greenBufferSize() == b.greenBufferSize() &&
           a.blueBufferSize() == b.blueBufferSize() && a.alphaBufferSize() == b.alphaBufferSize() &&
           a.depthBufferSize() == b.depthBufferSize() && a.stencilBufferSize() == b.stencilBufferSize() &&
           a.swapBehavior() == b.swapBehavior() && std::max(a.samples(), 0) == std::max(b.samples(), 0);
}

} // namespace

int LcOmGLWnd::Initialise()
{
    if (s_component.Initialise("LcOmGLWnd", nullptr))
        LcUError::Initialise();
    return s_component.IsInitialised();
}

int LcOmGLWnd::Terminate()
{
    if (s_component.Terminate())
        LcUError::Terminate();
    return s_component.IsInitialised();
}

int LcOmGLWnd::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmGLWnd::GetComponent()
{
    return &s_component;
}

const char *LcOmGLWnd::GetMemoryRefusal()
{
    return s_memory_refusal.c_str();
}

LcOmGLWnd::LcOmGLWnd(int createsContext, int keepsDC)
    : m_creates_context(createsContext != 0), m_keeps_dc(keepsDC != 0)
{}

LcOmGLWnd::~LcOmGLWnd()
{
    // Not virtual dispatch: a derived window has released its own state.
    LcOmGLWnd::OnDestroy();
}

int LcOmGLWnd::PreCreateWindow(LcOmWindow *)
{
    // Child windows never draw over each other here: nothing to add.
    return 1;
}

int LcOmGLWnd::ChooseFormat(const LcOmGLPixelFormat *formats, int count, unsigned long flags,
                            Acceleration acceleration, Color color, Depth depth, Buffer buffer, Accum accum)
{
    static const int kDepthExact[] = {16, 24, 32};
    static const int kAccumExact[] = {16, 24, 32, 64};
    int bestIndex = 0;
    const LcOmGLPixelFormat *best = nullptr;
    for (int index = 1; index <= count; ++index) {
        const LcOmGLPixelFormat &f = formats[index - 1];
        int better = 0;
        if (!(f.m_flags & LcOmGLPixelFormat::eSUPPORT_OPENGL) ||
            f.m_pixel_type != LcOmGLPixelFormat::eTYPE_RGBA || (f.m_flags & flags) != flags)
            continue;

        switch (acceleration) {
        case 1:
            if (f.IsMCD())
                continue;
            if (best) {
                if (best->IsICD() && !f.IsICD())
                    continue;
                if (f.IsICD() && !best->IsICD())
                    better = 1;
            }
            break;
        case 2:
        case 6:
            if (!f.IsGeneric())
                continue;
            break;
        case 3:
            if (f.IsGeneric())
                continue;
            break;
        case 4:
            if (!f.IsMCD())
                continue;
            break;
        case 5:
            if (!f.IsICD())
                continue;
            break;
        default:
            break;
        }

        int c = f.m_color_bits;
        switch (color) {
        case 1:
            if (c == 0)
                continue;
            if (best && !better) {
                if (c > best->m_color_bits)
                    continue;
                if (c < best->m_color_bits)
                    better = 1;
            }
            break;
        case 2:
        case 3:
        case 4:
            if (c != 8 * (color - 1))
                continue;
            break;
        case 5:
            if (c == 0)
                continue;
            if (best && !better) {
                if (c < best->m_color_bits)
                    continue;
                if (c > best->m_color_bits)
                    better = 1;
            }
            break;
        default:
            break;
        }

        if (!RankBits(depth, f.m_depth_bits, best ? &best->m_depth_bits : nullptr, kDepthExact, 3, 6,
                      &better))
            continue;
        if (accum <= 7 && !RankBits(accum, f.m_accum_bits, best ? &best->m_accum_bits : nullptr, kAccumExact,
                                    4, 7, &better))
            continue;

        int doubleBuffered = (f.m_flags & LcOmGLPixelFormat::eDOUBLEBUFFER) != 0;
        if ((buffer == 1 && doubleBuffered) || (buffer == 2 && !doubleBuffered))
            continue;

        if (!best || better || (best->NeedsPalette() && !f.NeedsPalette())) {
            best = &f;
            bestIndex = index;
        }
    }
    return bestIndex;
}

int LcOmGLWnd::ChooseFormat(void *display, unsigned long flags, Acceleration acceleration, Color color,
                            Depth depth, Buffer buffer, Accum accum)
{
    std::vector<LcOmGLPixelFormat> formats;
    int count = LcOmGLPixelFormat::GetFormats(display, &formats);
    if (count <= 0)
        return 0;
    return ChooseFormat(formats.data(), count, flags, acceleration, color, depth, buffer, accum);
}

int LcOmGLWnd::ChooseFormat(LcOmWindow *window, Acceleration acceleration, Color color, Depth depth,
                            Buffer buffer, Accum accum)
{
    if (!window)
        return 0;
    void *display = LcOmGLPixelFormat::GetWindowDisplay();
    if (!display)
        return 0;
    return ChooseFormat(display, LcOmGLPixelFormat::eDRAW_TO_WINDOW, acceleration, color, depth, buffer,
                        accum);
}

int LcOmGLWnd::OnCreate(LcOmWindow *window, Acceleration acceleration, Color color, Depth depth,
                        Buffer buffer)
{
    return Init(window, ChooseFormat(window, acceleration, color, depth, buffer, 1), depth != 0);
}

int LcOmGLWnd::OnCreateFromFormat(LcOmWindow *window, int format, int depthWanted)
{
    return Init(window, format, depthWanted);
}

LcOmWindow *LcOmGLWnd::AcquireDC(LcOmWindow *window) const
{
    // The window is the drawing surface once its native window exists.
    if (!window)
        return nullptr;
    if (!window->handle())
        window->create();
    return window->handle() ? window : nullptr;
}

int LcOmGLWnd::Init(LcOmWindow *window, int format, int depthWanted)
{
    if (m_dc) {
        LcUError::Post(LcUError::eERROR, &s_component, eERR_ALREADY_INITIALISED, nullptr,
                       "Already initialised");
        return 0;
    }
    if (format <= 0) {
        LcUError::Post(LcUError::eERROR, &s_component, eERR_BAD_PIXEL_FORMAT, nullptr, "Bad pixel format %d",
                       format);
        return 0;
    }
    if (!window) {
        LcUError::Post(LcUError::eERROR, &s_component, eERR_NO_DC, nullptr, "Can't get DC");
        return 0;
    }

    LcUError::Log("LcOmGLWnd: Attempting to set pixel format %d on window\n", format);
    LcOmGLPixelFormat pfd;
    int count = LcOmGLPixelFormat::Describe(LcOmGLPixelFormat::GetWindowDisplay(), format, &pfd);
    int described = format <= count;
    if (described) {
        LcUError::Log("LcOmGLWnd:   Flags(%lx), Accel(%s), Buffer(%s), Stereo(%s), Pixel(%s)\n", pfd.m_flags,
                      pfd.IsGeneric() ? "Software"
                      : pfd.IsMCD()   ? "MCD"
                                      : "ICD",
                      (pfd.m_flags & LcOmGLPixelFormat::eDOUBLEBUFFER) ? "Double" : "Single",
                      (pfd.m_flags & LcOmGLPixelFormat::eSTEREO) ? "Yes" : "No",
                      pfd.m_pixel_type == LcOmGLPixelFormat::eTYPE_COLORINDEX ? "ColorIndex" : "RGBA");
        LcUError::Log("LcOmGLWnd:   Color(%d), Alpha(%d), Accum(%d), Depth(%d), Stencil(%d)\n",
                      pfd.m_color_bits, pfd.m_alpha_bits, pfd.m_accum_bits, pfd.m_depth_bits,
                      pfd.m_stencil_bits);
    }

    // Setting the format: the window's surface takes the format's sizes.
    // A native window made before with another format is made anew, as its
    // surface configuration cannot change; its handler hears nothing of it.
    int set = 0;
    if (described && (pfd.m_flags & LcOmGLPixelFormat::eSUPPORT_OPENGL)) {
        QSurfaceFormat surfaceFormat = pfd.ToSurfaceFormat(depthWanted);
        if (window->handle() && window->GetPixelFormatIndex() != format &&
            !HasSameBuffers(window->format(), surfaceFormat)) {
            LcOmWindowHandler *handler = window->GetHandler();
            int visible = window->isVisible();
            window->SetHandler(nullptr);
            window->destroy();
            window->setFormat(surfaceFormat);
            window->create();
            if (visible)
                window->setVisible(true);
            window->SetHandler(handler);
        } else if (!window->handle()) {
            window->setFormat(surfaceFormat);
        }
        m_dc = AcquireDC(window);
        if (!m_dc) {
            LcUError::Post(LcUError::eERROR, &s_component, eERR_NO_DC, nullptr, "Can't get DC");
            return 0;
        }
        window->SetPixelFormatIndex(format);
        set = 1;
    }
    if (!set) {
        LcUError::Post(LcUError::eERROR, &s_component, eERR_BAD_PIXEL_FORMAT, nullptr, "Bad pixel format %d",
                       format);
        OnDestroy();
        return 0;
    }

    if (m_creates_context) {
        if (!HasRoomForContext(window)) {
            OnDestroy();
            return 0;
        }
        m_rc = new QOpenGLContext;
        m_rc->setFormat(window->requestedFormat());
        if (!m_rc->create()) {
            LcUError::Post(LcUError::eERROR, &s_component, eERR_NO_RENDER_CONTEXT, nullptr,
                           "Can't create render context: %d", int(eglGetError()));
            OnDestroy();
            return 0;
        }
    }

    m_double_buffered = (pfd.m_flags & LcOmGLPixelFormat::eDOUBLEBUFFER) != 0;
    if (m_rc)
        m_double_buffered = m_rc->format().swapBehavior() != QSurfaceFormat::SingleBuffer;
    m_swap_copy = (pfd.m_flags & LcOmGLPixelFormat::eSWAP_COPY) != 0;
    m_has_depth = depthWanted && pfd.m_depth_bits != 0;
    m_depth_bits = pfd.m_depth_bits;
    m_color_bits = pfd.m_color_bits;
    m_window = window;
    m_frame_width = m_frame_height = -1;
    if (m_rc)
        window->SetGLContext(m_rc);
    if (!m_keeps_dc)
        m_dc = nullptr;
    return 1;
}

void LcOmGLWnd::OnDestroy()
{
    if (m_rc) {
        if (QOpenGLContext::currentContext() == m_rc)
            m_rc->doneCurrent();
        delete m_rc;
        m_rc = nullptr;
    }
    m_dc = nullptr;
    m_window = nullptr;
    m_frame_width = m_frame_height = -1;
}

void LcOmGLWnd::GetSize(long *width, long *height) const
{
    *width = GetWidth();
    *height = GetHeight();
}

long LcOmGLWnd::GetWidth() const
{
    return m_window ? m_window->GetClientWidth() : 0;
}

long LcOmGLWnd::GetHeight() const
{
    return m_window ? m_window->GetClientHeight() : 0;
}

int LcOmGLWnd::GetPixelFormat() const
{
    return m_window ? m_window->GetPixelFormatIndex() : 0;
}

int LcOmGLWnd::DescribePixelFormat(LcOmGLPixelFormat *out) const
{
    int format = GetPixelFormat();
    if (format <= 0)
        return 0;
    return LcOmGLPixelFormat::Describe(LcOmGLPixelFormat::GetWindowDisplay(), format, out) >= format;
}

void LcOmGLWnd::GetOpenGLDescription(LcUStringBuffer *out)
{
    int format = GetPixelFormat();
    out->Format("OpenGL Pixel Format %d", format);
    LcOmWindow *surface = m_dc ? m_dc.data() : AcquireDC(m_window);
    if (!m_rc || !surface || !m_rc->makeCurrent(surface))
        return;
    LcUStringBuffer part;
    LcOmGLPixelFormat pfd;
    if (DescribePixelFormat(&pfd)) {
        part.Format(", Color %d, Depth %d", pfd.m_color_bits, pfd.m_depth_bits);
        out->Append(part);
    }
    const GLenum names[] = {GL_VENDOR, GL_RENDERER, GL_VERSION};
    for (GLenum name : names) {
        const char *text = reinterpret_cast<const char *>(glGetString(name));
        if (text) {
            out->Append(", ");
            out->Append(text);
        }
    }
    m_rc->doneCurrent();
}

int LcOmGLWnd::PrePaint()
{
    if (!m_window || m_window->IsIconic() || !m_window->IsWindowVisible())
        return 0;
    m_painting = 1;
    return 1;
}

int LcOmGLWnd::StartFrame()
{
    if (!m_dc) {
        m_dc = AcquireDC(m_window);
        if (!m_dc)
            LcUError::Post(LcUError::eWARNING, &s_component, "GetDC failed, error code %d\n", 0);
    }
    m_dirty = 0;
    if (!m_rc)
        return 1;
    if (!m_dc || !m_rc->makeCurrent(m_dc)) {
        LcUError::Post(LcUError::eWARNING, &s_component, "wglMakeCurrent failed, error code %d\n",
                       int(eglGetError()));
        return 0;
    }
    // Mesa's software window surfaces take their buffers' size from the
    // window when the context first draws, and afterwards only once a
    // picture has gone to the window (a swap, or drawing into the front
    // buffer). A window that changed size after frames that put nothing on
    // it (those of the viewer's creation, made while the window still had
    // its first size) would have its next picture drawn into buffers of the
    // old size, and that picture would never show. A swap first makes the
    // surface take the window's size; the buffers it swaps hold no picture
    // of the new size anyway.
    const long width = GetWidth(), height = GetHeight();
    if (m_double_buffered && m_frame_width >= 0 && (width != m_frame_width || height != m_frame_height))
        m_rc->swapBuffers(m_dc);
    m_frame_width = width;
    m_frame_height = height;
    return 1;
}

void LcOmGLWnd::EndFrame()
{
    if (m_rc)
        m_rc->doneCurrent();
    if (!m_keeps_dc)
        m_dc = nullptr;
}

void LcOmGLWnd::SwapBuffers()
{
    if (!m_double_buffered || !m_rc || !m_window)
        return;
    // After a swap the front buffer must hold the picture shown, as the
    // viewer reads and copies it mid-frame. Mesa's software window surfaces
    // keep a front buffer of their own that a swap does not update, so the
    // back buffer is copied into it first; the buffer selection is kept.
    if (QOpenGLContext::currentContext() == m_rc) {
        GLint draw = GL_BACK, read = GL_BACK;
        glGetIntegerv(GL_DRAW_BUFFER, &draw);
        glGetIntegerv(GL_READ_BUFFER, &read);
        CopyBuffers(GL_BACK, GL_FRONT);
        glDrawBuffer(GLenum(draw));
        glReadBuffer(GLenum(read));
    }
    m_rc->swapBuffers(m_window);
}

void LcOmGLWnd::CopyBackToFront()
{
    if (!m_double_buffered)
        return;
    if (m_swap_copy)
        SwapBuffers();
    else
        CopyBuffers(GL_BACK, GL_FRONT);
}

void LcOmGLWnd::CopyFrontToBack()
{
    if (m_double_buffered)
        CopyBuffers(GL_FRONT, GL_BACK);
}

void LcOmGLWnd::CopyBuffers(unsigned from, unsigned to)
{
    long w = 0, h = 0;
    GetSize(&w, &h);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(w), 0.0, double(h), -1.0, 1.0);
    glReadBuffer(from);
    glDrawBuffer(to);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    const GLenum off[] = {GL_ALPHA_TEST,     GL_AUTO_NORMAL,     GL_BLEND,        GL_COLOR_MATERIAL,
                          GL_CULL_FACE,      GL_DITHER,          GL_FOG,          GL_LIGHTING,
                          GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                          GL_TEXTURE_1D,     GL_TEXTURE_2D,      GL_DEPTH_TEST};
    for (GLenum cap : off)
        glDisable(cap);
    glRasterPos2i(0, 0);
    glCopyPixels(0, 0, GLsizei(w), GLsizei(h), GL_COLOR);
    glPopAttrib();
    // Drawing continues into the buffer copied from.
    glDrawBuffer(from);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glFlush();
}

QRect LcOmGLWnd::GetRedrawMarker(long width, long height)
{
    return QRect(int(width / 2), int(height / 2), 1, 1);
}

void LcOmGLWnd::RequestRedraw()
{
    if (m_painting)
        return;
    m_dirty = 1;
    if (m_window)
        m_window->InvalidateRect(GetRedrawMarker(GetWidth(), GetHeight()));
}

void LcOmGLWnd::SetupFrameBuffer(double r, double g, double b)
{
    glClearColor(GLclampf(r), GLclampf(g), GLclampf(b), 0.0f);
    if (m_has_depth) {
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

int LcOmGLWnd::ShareDisplayLists(LcOmGLWnd *other)
{
    if (!other || !m_rc || !other->m_rc)
        return 0;
    // Sharing is decided when a context is made: make ours anew, sharing.
    if (m_window && !HasRoomForContext(m_window))
        return 0;
    QOpenGLContext *shared = new QOpenGLContext;
    shared->setFormat(m_rc->format());
    shared->setShareContext(other->m_rc);
    if (!shared->create() || !shared->shareContext()) {
        delete shared;
        return 0;
    }
    if (QOpenGLContext::currentContext() == m_rc)
        m_rc->doneCurrent();
    delete m_rc;
    m_rc = shared;
    m_frame_width = m_frame_height = -1;
    if (m_window)
        m_window->SetGLContext(m_rc);
    return 1;
}

int LcOmGLWnd::OnQueryNewPalette()
{
    return 0;
}

void LcOmGLWnd::OnPaletteChanged(LcOmWindow *) {}
