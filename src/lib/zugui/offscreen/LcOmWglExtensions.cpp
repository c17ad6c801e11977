// LcOmWglExtensions: the probe of a window's EGL context.
#include "offscreen/LcOmWglExtensions.h"

#include <EGL/egl.h>

#include <QOpenGLContext>

#include "context/ZuglExtensions.h"
#include "driver/LcOmGraphicsDriver.h"
#include "error/LcUError.h"
#include "window/LcOmGLWnd.h"

// Fills the record step by step and stops at the first thing absent, so later fields keep their
// empty defaults and sharing stays refused.
LcOmWglExtensions::LcOmWglExtensions(LcOmGLWnd *window)
{
    if (!window || !window->GetRC())
        return;
    // Kept even when no EGL interface follows, so a non-null GetRC does not imply CanShare.
    m_rc = window->GetRC();
    m_pixel_format = window->GetPixelFormat();
    auto *egl = m_rc->nativeInterface<QNativeInterface::QEGLContext>();
    if (!egl)
        return;
    m_display = egl->display();
    m_context = egl->nativeContext();
    if (!m_display || !m_context)
        return;
    // The first contact with this display's driver from here.
    LcOmGraphicsDriverBracket bracket;
    // EGL owns this string, so the record keeps the bare pointer and never frees it.
    m_extensions = eglQueryString(static_cast<EGLDisplay>(m_display), EGL_EXTENSIONS);
    if (!m_extensions)
        return;
    LcUError::Log("WGL Extensions: %s\n", m_extensions);
    m_can_share = ZuglExtensions::HasExtension(m_extensions, "EGL_KHR_surfaceless_context");
}
