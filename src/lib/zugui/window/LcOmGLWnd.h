#pragma once
// LcOmGLWnd: binds an LcOmWindow to OpenGL.
//
// It chooses a pixel format by a small preference language (ChooseFormat),
// sets it on the window, makes the window's compatibility-profile
// QOpenGLContext, and brackets every frame: the window is held as the
// drawing surface ("device context") and the context made current, the
// buffers are swapped or copied when the viewer chooses (it may draw into
// the front buffer mid-frame), and the context is released. Redraw requests
// invalidate a one-pixel marker at the client centre, by which the viewer's
// paint code tells its own requests from damage reported by the window
// system. The window is the host's; LcOmGLWnd only borrows it.
//
// Palettes do not exist here: the palette calls keep their answers for a
// format that needs none.
//
// Errors go through LcUError under the component "LcOmGLWnd" with the ids
// eERR_ALREADY_INITIALISED, eERR_NO_DC, eERR_BAD_PIXEL_FORMAT and
// eERR_NO_RENDER_CONTEXT, so a host's handler can react by id; the two
// warnings of StartFrame are only logged when no handler takes them.
//
// Mesa's drivers fault instead of failing when a new context's threads and
// buffers find no memory, so the address space a context needs is asked
// for before one is made, as for an off-screen context; a refusal is the
// warning eERR_NO_MEMORY, and its text stays for the host to tell the user
// (GetMemoryRefusal).
//
// Frame order: PrePaint (skip when 0) → StartFrame → drawing → SwapBuffers
// or the copies → EndFrame → PostPaint.
//
// Bind a window before it is shown or embedded: a native window that exists
// already and whose buffers differ from the chosen format's is made anew
// (its surface cannot change), which hides it until it is exposed again.

#include <QPointer>
#include <QRect>

#include "error/LcUComponent.h"
#include "window/LcOmGLPixelFormat.h"
#include "window/LcOmWindow.h"

class QOpenGLContext;
class LcUStringBuffer;

class LcOmGLWnd
{
public:
    // Preferences of the format chooser, plain integers (the settings store
    // keeps these numbers).
    //  Acceleration: 0 any; 1 no MCD, ICD preferred; 2 and 6 generic
    //    (software) only; 3 no generic; 4 MCD only; 5 ICD only.
    //  Color: 0 any; 1 fewest non-zero bits; 2, 3, 4 exactly 8, 16, 24; 5 most.
    //  Depth: 0 fewest (zero allowed); 1 any; 2 non-zero, least of at least
    //    16; 3, 4, 5 exactly 16, 24, 32; 6 most.
    //  Buffer: 1 single only; 2 double only; others any.
    //  Accum: as Depth for 0, 1, 2; 3 to 6 exactly 16, 24, 32, 64; 7 most.
    typedef int Acceleration;
    typedef int Color;
    typedef int Depth;
    typedef int Buffer;
    typedef int Accum;

    enum ErrorId
    {
        eERR_ALREADY_INITIALISED = 0,
        eERR_NO_DC = 1,
        eERR_BAD_PIXEL_FORMAT = 2,
        eERR_NO_RENDER_CONTEXT = 3,
        eERR_NO_MEMORY = 4
    };

    // Component "LcOmGLWnd": starts LcUError.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
    // Why the last context this process asked for was refused for want of
    // memory ("not enough memory for an OpenGL context of ..."); "" when
    // the last one was made, or none was refused.
    static const char *GetMemoryRefusal();

    // createsContext: Init makes a rendering context; keepsDC: the window
    // stays held as the drawing surface between frames.
    LcOmGLWnd(int createsContext, int keepsDC);
    LcOmGLWnd() : LcOmGLWnd(1, 1) {}
    virtual ~LcOmGLWnd();
    LcOmGLWnd(const LcOmGLWnd &) = delete;
    LcOmGLWnd &operator=(const LcOmGLWnd &) = delete;

    // Nothing to add to a window about to be made; returns 1.
    static int PreCreateWindow(LcOmWindow *window);

    // The format among formats[0..count) (index i + 1 for formats[i]) that
    // has all of flags and ranks first under the preferences; 0 when none
    // qualifies.
    static int ChooseFormat(const LcOmGLPixelFormat *formats, int count, unsigned long flags,
                            Acceleration acceleration, Color color, Depth depth, Buffer buffer, Accum accum);
    // The same over the formats of an EGL display (EGLDisplay); 0 when it
    // has none.
    static int ChooseFormat(void *display, unsigned long flags, Acceleration acceleration, Color color,
                            Depth depth, Buffer buffer, Accum accum);
    // The same over the formats of the window's display that draw to
    // windows; 0 without a window or display.
    static int ChooseFormat(LcOmWindow *window, Acceleration acceleration, Color color, Depth depth,
                            Buffer buffer, Accum accum);

    // Binds the window with the format ChooseFormat(window, acceleration,
    // color, depth, buffer, 1) gives; depth is wanted when depth is not 0.
    // 1 on success, 0 (error posted, nothing bound) on failure.
    virtual int OnCreate(LcOmWindow *window, Acceleration acceleration, Color color, Depth depth,
                         Buffer buffer);
    // Binds the window with an explicit format index.
    virtual int OnCreateFromFormat(LcOmWindow *window, int format, int depthWanted);
    // Releases the context and the held window; safe to call repeatedly.
    virtual void OnDestroy();

    LcOmWindow *GetWnd() const { return m_window.data(); }
    // The held drawing surface (the window while held), null otherwise.
    LcOmWindow *GetDC() const { return m_dc.data(); }
    QOpenGLContext *GetRC() const { return m_rc; }
    int IsValid() const { return !m_dc.isNull(); }
    int IsDirty() const { return m_dirty; }
    void SetDirty(int dirty) { m_dirty = dirty != 0; }
    int IsDoubleBuffered() const { return m_double_buffered; }
    int IsSwapCopy() const { return m_swap_copy; }
    int HasDepthBuffer() const { return m_has_depth; }
    int GetDepthBits() const { return m_depth_bits; }
    int GetColorBits() const { return m_color_bits; }
    int HasPalette() const { return 0; }
    int IsPainting() const { return m_painting; }
    // Client size of the window, read each time (0 without a window).
    void GetSize(long *width, long *height) const;
    long GetWidth() const;
    long GetHeight() const;

    // The window's pixel format index; 0 when it has none.
    int GetPixelFormat() const;
    // The description of the window's pixel format; 0 when it has none.
    int DescribePixelFormat(LcOmGLPixelFormat *out) const;
    // "OpenGL Pixel Format %d", then ", Color %d, Depth %d" and the GL
    // vendor, renderer and version when the context can be made current.
    void GetOpenGLDescription(LcUStringBuffer *out);

    // 0 when the window is minimised or not visible; else starts painting.
    int PrePaint();
    void PostPaint() { m_painting = 0; }
    // Holds the window and makes the context current; 0 when that fails.
    // When the window's size differs from the last frame's, the surface is
    // first made to take the new size, so the frame fills the window.
    int StartFrame();
    // Makes no context current; releases the window unless it is kept.
    void EndFrame();
    void SwapBuffers();
    void CopyBackToFront();
    // Copies the front buffer to the back one; drawing continues into the
    // front buffer.
    void CopyFrontToBack();
    // Marks the window dirty and invalidates the one-pixel marker at the
    // client centre; ignored while painting.
    void RequestRedraw();
    // Clears to (r, g, b, 0), and the depth buffer to 1 when there is one.
    void SetupFrameBuffer(double r, double g, double b);

    // Makes this window's context share display lists and textures with
    // the other's (the context is made anew; call before anything is
    // created in it). 0 when either context is missing or sharing fails.
    int ShareDisplayLists(LcOmGLWnd *other);

    // Palette messages: nothing to realise (no format needs a palette).
    int OnQueryNewPalette();
    void OnPaletteChanged(LcOmWindow *changer);
    // The background is never erased over the picture: returns 1.
    int OnEraseBkgnd() { return 1; }

    // The marker rectangle RequestRedraw invalidates on a client area of
    // width × height.
    static QRect GetRedrawMarker(long width, long height);

private:
    int Init(LcOmWindow *window, int format, int depthWanted);
    void CopyBuffers(unsigned from, unsigned to);
    // Holds the window as drawing surface (GetDC); 0 when there is none.
    LcOmWindow *AcquireDC(LcOmWindow *window) const;

    // The host's window: forgotten by itself when the host deletes it first.
    QPointer<LcOmWindow> m_window;
    QPointer<LcOmWindow> m_dc;
    QOpenGLContext *m_rc = nullptr;
    int m_dirty = 1;
    int m_double_buffered = 0;
    int m_swap_copy = 0;
    int m_has_depth = 0;
    const int m_creates_context;
    int m_painting = 0;
    const int m_keeps_dc;
    int m_depth_bits = 0;
    int m_color_bits = 0;
    // The window's client size at the last frame started; -1 before one.
    long m_frame_width = -1;
    long m_frame_height = -1;
};
