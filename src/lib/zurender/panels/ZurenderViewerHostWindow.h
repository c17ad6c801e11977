#pragma once
// ZurenderViewerHostWindow: the viewer's window as the kit's OpenGL window
// driver asks for it: the viewer's own context made current on its window,
// swaps, the window's place and size on the screen, and its pixel format.
// The kit draws into the window the viewer made; it never makes a context
// of its own for it.
#include "liogldrv.h"

#include <QPointer>

class LcOmWindow;

class ZurenderViewerHostWindow
{
public:
    // window is watched: once it is gone every call answers 2.
    explicit ZurenderViewerHostWindow(LcOmWindow *window);
    ZurenderViewerHostWindow(const ZurenderViewerHostWindow &) = delete;
    ZurenderViewerHostWindow &operator=(const ZurenderViewerHostWindow &) = delete;

    LtOGLDrvHostWindow *GetHost() { return &m_host; }
    LcOmWindow *GetWindow() const { return m_window.data(); }

private:
    static LtStatus MakeCurrent(void *data, int current);
    static LtStatus SwapBuffers(void *data);
    static LtStatus FrontBuffer(void *data);
    static LtStatus Size(void *data, LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height);
    static LtStatus Format(void *data, RlOGLDrvPixelFormat *format);

    QPointer<LcOmWindow> m_window;
    LtOGLDrvHostWindow m_host{};
};
