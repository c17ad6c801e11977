/*
 * Builds an off-screen OpenGL context in stages: display, API, configuration, context, then a
 * framebuffer object with its renderbuffers. Create ends with all of it current on the calling
 * thread, which the pixel reads rely on, since they read whatever context and framebuffer are
 * bound. Destroy undoes everything but the display and may run repeatedly, so Create, a test's
 * teardown and the destructor can each call it.
 */
#include "GlTestContext.h"

// Must come before the GL headers, or they leave out the prototypes of calls such as
// glGenFramebuffers.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace
{

EGLDisplay SurfacelessDisplay(std::string *reason)
{
    // Without a display this asks for the client extensions; null means EGL cannot list them,
    // which counts as no surfaceless platform.
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!client || !std::strstr(client, "EGL_MESA_platform_surfaceless")) {
        *reason = "EGL offers no surfaceless platform";
        return EGL_NO_DISPLAY;
    }
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        *reason = "no eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // Initialising a display that is already initialised is harmless in EGL, so later contexts can
    // pass through here again.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *reason = "the surfaceless EGL display does not initialise";
        return EGL_NO_DISPLAY;
    }
    return display;
}

} // namespace

GlTestContext::~GlTestContext()
{
    Destroy();
}

bool GlTestContext::Create(int width, int height, std::string *reason)
{
    Destroy();
    std::string ignored;
    if (!reason)
        reason = &ignored;
    EGLDisplay display = SurfacelessDisplay(reason);
    if (display == EGL_NO_DISPLAY)
        return false;
    m_display = display;
    // EGL's default API is OpenGL ES, and eglCreateContext makes a context for the bound API, so
    // this has to come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *reason = "EGL cannot bind desktop OpenGL";
        return false;
    }
    // The surface type is named because EGL otherwise looks for window configurations; no pbuffer
    // is ever made here.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        *reason = "no EGL configuration for desktop OpenGL";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        *reason = "no compatibility-profile OpenGL context";
        return false;
    }
    // Stored before the context is made current, so that Destroy can free it on the failures
    // below.
    m_context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        *reason = "the surfaceless context cannot be made current";
        Destroy();
        return false;
    }
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    // One packed buffer serves both depth and stencil through the combined attachment.
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *reason = "the framebuffer object is incomplete";
        Destroy();
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // There is no surface to give the viewport a starting size, so it is set to the framebuffer's.
    glViewport(0, 0, width, height);
    // Empties the error queue, so a test's first glGetError reports only its own calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Set only on success: after a failed Create the size stays 0 by 0.
    m_width = width;
    m_height = height;
    return true;
}

bool GlTestContext::MakeCurrent()
{
    if (!m_context)
        return false;
    if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
}

void GlTestContext::Release()
{
    if (m_display)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void GlTestContext::Destroy()
{
    if (m_context) {
        // Deleting GL objects needs their context current. If that fails, they are left to go with
        // the context.
        if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (m_framebuffer)
                glDeleteFramebuffers(1, &m_framebuffer);
            if (m_colour)
                glDeleteRenderbuffers(1, &m_colour);
            if (m_depth)
                glDeleteRenderbuffers(1, &m_depth);
        }
        // EGL puts off destroying a context while it is current, so it is released first. The
        // thread is left with no current context, even if another one was current before.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }
    // The display is shared by every context of the process: it is left
    // initialised, as terminating it would end other contexts too.
    m_context = nullptr;
    m_framebuffer = m_colour = m_depth = 0;
    m_width = m_height = 0;
}

std::vector<uint8_t> GlTestContext::ReadPixels() const
{
    // Four bytes a pixel: 64 by 64 gives 16384. Before Create the size is 0, so the result is
    // empty and OpenGL is not called.
    std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * m_height * 4);
    if (pixels.empty())
        return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void GlTestContext::Pixel(int x, int y, uint8_t rgba[4]) const
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
