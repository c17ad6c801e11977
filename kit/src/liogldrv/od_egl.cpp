// The driver's small EGL layer: Mesa's surfaceless platform, desktop
// OpenGL in the compatibility profile (the renderer uses immediate mode,
// display lists and the extension string), contexts made sharing lists
// with a group's master when they are made, and the current context of the
// thread saved and put back.
#include "od_state.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>
#include <initializer_list>

namespace
{

// One EGL display and config are opened on first need and kept in variables that the calls below
// share. Asking for the display or creating a context opens them; destroy and make-current only
// use what is there, so before that destroy does nothing and make-current fails. Contexts are
// bound without a surface, so drawing needs a framebuffer object. To borrow the thread, a caller
// saves the current context, binds its own and then restores the saved record.
EGLDisplay g_display = EGL_NO_DISPLAY;
EGLConfig g_config = nullptr;
bool g_tried = false;

bool Open()
{
    // Only one attempt is made: after a failure g_display stays EGL_NO_DISPLAY and later calls
    // return false at once.
    if (g_tried)
        return g_display != EGL_NO_DISPLAY;
    g_tried = true;
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!client || !std::strstr(client, "EGL_MESA_platform_surfaceless"))
        return false;
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay)
        return false;
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return false;
    // Both attributes are named because EGL's defaults ask for window surfaces and OpenGL ES.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_NONE};
    EGLint count = 0;
    // EGL reports success with a count of 0 when no config matches, so the count is tested too.
    if (!eglChooseConfig(display, attributes, &g_config, 1, &count) || count < 1)
        return false;
    // Set last, so a display in g_display implies that g_config was chosen.
    g_display = display;
    return true;
}

} // namespace

void *RlOGLDrvEglDisplay()
{
    return Open() ? g_display : nullptr;
}

void *RlOGLDrvEglCreate(void *share)
{
    // The bound API is per thread and starts as OpenGL ES, so it is bound on each call.
    if (!Open() || !eglBindAPI(EGL_OPENGL_API))
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(
        g_display, g_config, share ? static_cast<EGLContext>(share) : EGL_NO_CONTEXT, attributes);
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

void RlOGLDrvEglDestroy(void *context)
{
    if (context && g_display != EGL_NO_DISPLAY)
        eglDestroyContext(g_display, static_cast<EGLContext>(context));
}

bool RlOGLDrvEglMakeCurrent(void *context)
{
    if (!context || g_display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
        return false;
    return eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context)) ==
           EGL_TRUE;
}

RlOGLDrvEglCurrent RlOGLDrvEglGetCurrent()
{
    RlOGLDrvEglCurrent c{};
    // EGL answers for the bound API, so OpenGL must be bound before asking for its context.
    eglBindAPI(EGL_OPENGL_API);
    c.context = eglGetCurrentContext();
    if (c.context == EGL_NO_CONTEXT) {
        c.context = nullptr;
        return c;
    }
    // The display is saved too, since the context may belong to one other than g_display.
    c.display = eglGetCurrentDisplay();
    c.draw = eglGetCurrentSurface(EGL_DRAW);
    c.read = eglGetCurrentSurface(EGL_READ);
    return c;
}

bool RlOGLDrvEglRestore(const RlOGLDrvEglCurrent &c)
{
    // An empty record means nothing was current, so restoring it unbinds whatever is bound now.
    if (!c.context) {
        if (g_display == EGL_NO_DISPLAY)
            return true;
        return eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    return eglMakeCurrent(static_cast<EGLDisplay>(c.display), static_cast<EGLSurface>(c.draw),
                          static_cast<EGLSurface>(c.read), static_cast<EGLContext>(c.context)) == EGL_TRUE;
}

bool RlOGLDrvRendererIsSoftware()
{
    // Needs a current context; without a renderer string the answer is false.
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    if (!renderer)
        return false;
    for (const char *name : {"llvmpipe", "softpipe", "swrast"})
        if (std::strstr(renderer, name))
            return true;
    return false;
}
