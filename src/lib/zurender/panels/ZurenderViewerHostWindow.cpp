// The viewer's window handed to the kit's OpenGL window driver.
#include "panels/ZurenderViewerHostWindow.h"

#include "window/LcOmWindow.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cmath>

namespace
{
constexpr LtStatus kOk = 0, kFailed = 2;

LcOmWindow *WindowOf(void *data)
{
    return data ? static_cast<ZurenderViewerHostWindow *>(data)->GetWindow() : nullptr;
}
} // namespace

ZurenderViewerHostWindow::ZurenderViewerHostWindow(LcOmWindow *window) : m_window(window)
{
    m_host.data = this;
    m_host.makeCurrent = &MakeCurrent;
    m_host.swapBuffers = &SwapBuffers;
    m_host.frontBuffer = &FrontBuffer;
    m_host.size = &Size;
    m_host.format = &Format;
}

LtStatus ZurenderViewerHostWindow::MakeCurrent(void *data, int current)
{
    LcOmWindow *window = WindowOf(data);
    QOpenGLContext *context = window ? window->GetGLContext() : nullptr;
    if (!context)
        return kFailed;
    if (!current) {
        context->doneCurrent();
        return kOk;
    }
    return context->makeCurrent(window) ? kOk : kFailed;
}

LtStatus ZurenderViewerHostWindow::SwapBuffers(void *data)
{
    LcOmWindow *window = WindowOf(data);
    QOpenGLContext *context = window ? window->GetGLContext() : nullptr;
    if (!context)
        return kFailed;
    context->swapBuffers(window);
    return kOk;
}

LtStatus ZurenderViewerHostWindow::FrontBuffer(void *data)
{
    // The viewer's context draws into the front buffer when it chooses; the
    // kit's drawing ends with a swap, which puts it there.
    return WindowOf(data) ? kOk : kFailed;
}

LtStatus ZurenderViewerHostWindow::Size(void *data, LtInt32 *x, LtInt32 *y, LtInt32 *width, LtInt32 *height)
{
    LcOmWindow *window = WindowOf(data);
    if (!window)
        return kFailed;
    const QPoint corner = window->mapToGlobal(QPoint(0, 0));
    const double ratio = window->devicePixelRatio();
    if (x)
        *x = corner.x();
    if (y)
        *y = corner.y();
    if (width)
        *width = LtInt32(std::lround(window->width() * ratio));
    if (height)
        *height = LtInt32(std::lround(window->height() * ratio));
    return kOk;
}

LtStatus ZurenderViewerHostWindow::Format(void *data, RlOGLDrvPixelFormat *format)
{
    LcOmWindow *window = WindowOf(data);
    if (!window || !format)
        return kFailed;
    QOpenGLContext *context = window->GetGLContext();
    const QSurfaceFormat f = context ? context->format() : window->format();
    *format = RlOGLDrvPixelFormat{};
    format->redBits = LtNat32(std::max(f.redBufferSize(), 0));
    format->greenBits = LtNat32(std::max(f.greenBufferSize(), 0));
    format->blueBits = LtNat32(std::max(f.blueBufferSize(), 0));
    format->alphaBits = LtNat32(std::max(f.alphaBufferSize(), 0));
    format->colourBits = format->redBits + format->greenBits + format->blueBits;
    format->depthBits = LtNat32(std::max(f.depthBufferSize(), 0));
    format->stencilBits = LtNat32(std::max(f.stencilBufferSize(), 0));
    return kOk;
}
