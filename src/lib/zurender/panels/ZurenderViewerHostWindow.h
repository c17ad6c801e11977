#pragma once
// ZurenderViewerHostWindow: the viewer's window as the kit's OpenGL window
// driver asks for it: the viewer's own context made current on its window,
// swaps, the window's place and size on the screen, and its pixel format.
// The kit draws into the window the viewer made; it never makes a context
// of its own for it. The same record, with no widget, is the window the
// kit's window display driver shows its pictures in.
#include "liogldrv.h"

#include <QPointer>

#include <memory>

class LcOmWindow;
struct LtWinDrvWindow;

class ZurenderViewerHostWindow
{
public:
    // window is watched: once it is gone every call answers 2.
    explicit ZurenderViewerHostWindow(LcOmWindow *window);
    ZurenderViewerHostWindow(const ZurenderViewerHostWindow &) = delete;
    ZurenderViewerHostWindow &operator=(const ZurenderViewerHostWindow &) = delete;
    // Takes the record back from the window display driver when it is the
    // driver's window, so that nothing draws through it afterwards.
    ~ZurenderViewerHostWindow();

    LtOGLDrvHostWindow *GetHost();
    LcOmWindow *GetWindow() const { return m_window.data(); }

private:
    static LtStatus MakeCurrent(void *data, int current);
    static LtStatus SwapBuffers(void *data);
    static LtStatus FrontBuffer(void *data);
    static LtStatus Size(void *data, LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height);
    static LtStatus Format(void *data, RlOGLDrvPixelFormat *format);

    QPointer<LcOmWindow> m_window;
    std::unique_ptr<LtWinDrvWindow> m_host;
};
