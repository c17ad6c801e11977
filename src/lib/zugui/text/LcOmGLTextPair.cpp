// The window and off-screen GL texts of one overlay-drawing tool.
#include "text/LcOmGLTextPair.h"

#include <GL/gl.h>

#include <QScreen>

#include <cmath>

#include "kernel/LcOmWin32KernelViewer.h"
#include "text/LcOmWin32GLText.h"
#include "viewer/LcOpKernelViewer.h"
#include "window/LcOmWindow.h"

namespace
{

// The vertical resolution of the screen a window shows on; the default
// without one.
int PixelsPerInch(LcOmWindow *window)
{
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return LcOmDeviceContext::kDefaultPixelsPerInch;
    return int(std::lround(screen->logicalDotsPerInchY()));
}

} // namespace

LcOmGLTextPair::~LcOmGLTextPair()
{
    for (LcOmWin32GLText *text : {m_offscreen, m_window}) {
        if (text) {
            text->ClearOpenGLState(1);
            delete text;
        }
    }
}

void LcOmGLTextPair::Prepare(const char *name, LcOpKernelViewer *viewer)
{
    if (!viewer)
        return;
    if (viewer->IsWindowViewer()) {
        // Every window viewer is a desktop kernel viewer.
        auto *windowViewer = static_cast<LcOmWin32KernelViewer *>(viewer);
        m_window_dc.SetLogPixelsY(PixelsPerInch(windowViewer->GetHWnd()));
        if (!m_window)
            m_window = new LcOmWin32GLText(name, &m_window_dc);
        else
            m_window->SetDC(&m_window_dc);
        return;
    }
    // A text left from a draw that was not released has lost its context.
    if (m_offscreen) {
        m_offscreen->ClearOpenGLState(1);
        delete m_offscreen;
    }
    m_offscreen_dc.SetLogPixelsY(LcOmDeviceContext::kDefaultPixelsPerInch);
    m_offscreen = new LcOmWin32GLText(name, &m_offscreen_dc);
}

LcOmWin32GLText *LcOmGLTextPair::GetText() const
{
    return m_offscreen ? m_offscreen : m_window;
}

void LcOmGLTextPair::ReleaseOffscreen()
{
    if (!m_offscreen)
        return;
    glFlush();
    m_offscreen->ClearOpenGLState(0);
    delete m_offscreen;
    m_offscreen = nullptr;
}

void LcOmGLTextPair::ReleaseWindow()
{
    if (!m_window)
        return;
    m_window->ClearOpenGLState(1);
    delete m_window;
    m_window = nullptr;
}
