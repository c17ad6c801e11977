#pragma once
// LcOmWglExtensions: what the off-screen viewer learns of a window's OpenGL
// context before it makes an image beside it.
//
// The window's context is an EGL context (Qt on EGL); an image's context can
// share its display lists only when it is made on the same EGL display, and
// it can draw there into framebuffer objects only when that display lets a
// context be current without a surface (EGL_KHR_surfaceless_context). The
// record keeps the window's context, pixel format, EGL display and context
// and the display's extension string, found once with the window's context
// current, inside the graphics-driver test bracket; without a context or
// an EGL display everything stays empty and CanShare answers 0.

class LcOmGLWnd;
class QOpenGLContext;

class LcOmWglExtensions
{
public:
    // Probes window's context; null makes an empty record.
    explicit LcOmWglExtensions(LcOmGLWnd *window);
    LcOmWglExtensions(const LcOmWglExtensions &) = delete;
    LcOmWglExtensions &operator=(const LcOmWglExtensions &) = delete;

    QOpenGLContext *GetRC() const { return m_rc; }
    int GetPixelFormat() const { return m_pixel_format; }
    // The EGLDisplay and EGLContext of the window's context; null when it
    // has none.
    void *GetDisplay() const { return m_display; }
    void *GetContext() const { return m_context; }
    // The display's EGL extensions; null when the probe found no display.
    const char *GetExtensions() const { return m_extensions; }
    // 1 when an image's context can share the window's lists and draw
    // without a surface on its display.
    int CanShare() const { return m_can_share; }

private:
    QOpenGLContext *m_rc = nullptr;
    int m_pixel_format = 0;
    void *m_display = nullptr;
    void *m_context = nullptr;
    const char *m_extensions = nullptr;
    int m_can_share = 0;
};
