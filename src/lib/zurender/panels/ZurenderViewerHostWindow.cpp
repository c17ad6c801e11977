// The viewer's window handed to the kit's OpenGL window driver.
// The kit's driver header comes before Qt's, whose "slots" it would
// read as a macro.
#include "dr_drivr.h"
#include "lidrvwin.h"

#include "panels/ZurenderViewerHostWindow.h"

#include "window/LcOmWindow.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cmath>

namespace
{
constexpr LtStatus kOk = 0, kFailed = 2;

// The data pointer is the object the constructor stored in the record. The window is read through
// a QPointer, which turns null when the window is destroyed, so the callbacks can answer kFailed.
LcOmWindow *WindowOf(void *data)
{
    return data ? static_cast<ZurenderViewerHostWindow *>(data)->GetWindow() : nullptr;
}
} // namespace

ZurenderViewerHostWindow::ZurenderViewerHostWindow(LcOmWindow *window)
    : m_window(window), m_host(std::make_unique<LtWinDrvWindow>())
{
    // The callbacks are static and find their object only through this pointer, so the object must
    // stay at its address while the record is in use.
    m_host->gl.data = this;
    m_host->gl.makeCurrent = &MakeCurrent;
    m_host->gl.swapBuffers = &SwapBuffers;
    m_host->gl.frontBuffer = &FrontBuffer;
    m_host->gl.size = &Size;
    m_host->gl.format = &Format;
    m_host->widget = nullptr;
}

ZurenderViewerHostWindow::~ZurenderViewerHostWindow()
{
    _LtDriver *driver = LiDriverFindFromName("lidrvwin");
    LtData current{};
    // The driver's window is cleared only when it is this object's record; another host's record
    // stays in place. It has to happen in the destructor's body, because m_host frees the record
    // right after it.
    if (driver && LiDriverGetControl(driver, RL_WN_CONTROL_WINDOW, &current) == 0 &&
        current.value.ptr == static_cast<void *>(m_host.get())) {
        const LtData none = RlDataPointer(nullptr);
        LiDriverSetControl(driver, RL_WN_CONTROL_WINDOW, &none);
    }
}

LtOGLDrvHostWindow *ZurenderViewerHostWindow::GetHost()
{
    // The record stays owned by this object, so the pointer is valid only as long as the object
    // lives.
    return &m_host->gl;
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
    // A context that Qt cannot make current is reported as kFailed, so the caller can tell it from
    // success.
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
    // Qt gives the widget's size in device-independent pixels, and the ratio turns it into device
    // pixels: a width of 801 at 1.5 is 1201.5, rounded to 1202. Each output may be null and is
    // then skipped.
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
    // Before a context exists the window's own format stands in for it.
    const QSurfaceFormat f = context ? context->format() : window->format();
    *format = RlOGLDrvPixelFormat{};
    // Qt reports -1 for a size that is not set. Without the max, the conversion to unsigned would
    // turn it into a huge bit count.
    format->redBits = LtNat32(std::max(f.redBufferSize(), 0));
    format->greenBits = LtNat32(std::max(f.greenBufferSize(), 0));
    format->blueBits = LtNat32(std::max(f.blueBufferSize(), 0));
    format->alphaBits = LtNat32(std::max(f.alphaBufferSize(), 0));
    // Alpha is not counted: 8 bits each of red, green and blue give 24, even with 8 alpha bits.
    format->colourBits = format->redBits + format->greenBits + format->blueBits;
    format->depthBits = LtNat32(std::max(f.depthBufferSize(), 0));
    format->stencilBits = LtNat32(std::max(f.stencilBufferSize(), 0));
    return kOk;
}
