// Reads camera matrices back from a headless OpenGL context in a child process.
#include "frustum/GLReference.h"

#include "TkTestChildProcess.h"

#include <cstring>

#ifdef TK_HAVE_EGL_GL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glu.h>
#endif

namespace LinearTest
{

namespace
{

#ifdef TK_HAVE_EGL_GL
// Makes a compatibility-profile context current on the surfaceless Mesa
// platform; returns 0 with the reason otherwise.
int OpenContext(std::string *reason)
{
    // Without a display this asks for the client extensions. EGL returns null when it does not
    // support that query, so the pointer is tested before the search.
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!client || !std::strstr(client, "EGL_MESA_platform_surfaceless")) {
        *reason = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return 0;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *reason = "eglGetPlatformDisplayEXT is missing";
        return 0;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *reason = "no EGL display could be initialised on the surfaceless platform";
        return 0;
    }
    // Has to come before eglCreateContext: the bound API decides the kind of context, and the
    // default is OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *reason = "EGL does not offer desktop OpenGL";
        return 0;
    }
    // The surface type is named because EGL otherwise asks for window support, which a platform
    // without windows does not offer.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        *reason = "no EGL configuration renders desktop OpenGL";
        return 0;
    }
    // The matrix stacks and calls such as glFrustum exist only in the compatibility profile; a
    // core context would lack them.
    const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        *reason = "no compatibility-profile OpenGL context could be created";
        return 0;
    }
    // No drawing surface is needed, as the child only loads matrices and reads them back.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        *reason = "the OpenGL context could not be made current without a surface";
        return 0;
    }
    return 1;
}

// Works on whichever matrix stack is selected, so the caller sets glMatrixMode first. Each call
// multiplies on the right of the current matrix, which makes the order here pick · projection ·
// look-at; another order would give a different product.
void LoadCase(const GLCameraCase &c, int withLookAt)
{
    glLoadIdentity();
    if (c.pick[2] != 0.0) {
        // A copy, because gluPickMatrix takes a pointer to non-const integers and the case is
        // const.
        GLint viewport[4] = {c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]};
        gluPickMatrix(c.pick[0], c.pick[1], c.pick[2], c.pick[3], viewport);
    }
    if (c.ortho)
        glOrtho(c.left, c.right, c.bottom, c.top, c.near, c.far);
    else
        glFrustum(c.left, c.right, c.bottom, c.top, c.near, c.far);
    if (withLookAt)
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.center[0], c.center[1], c.center[2], c.up[0], c.up[1],
                  c.up[2]);
}

// Writes the stream that ReadGLCameraMatrices reads in the same order: an int status, then either
// a length and the reason text, or one GLCameraMatrices for each case. A change to one side needs
// the same change to the other.
void RunChild(int fd, const std::vector<GLCameraCase> &cases)
{
    std::string reason;
    int ok = OpenContext(&reason);
    if (!TkTestWriteAll(fd, &ok, sizeof ok))
        return;
    if (!ok) {
        unsigned size = unsigned(reason.size());
        TkTestWriteAll(fd, &size, sizeof size);
        TkTestWriteAll(fd, reason.data(), size);
        return;
    }
    for (const GLCameraCase &c : cases) {
        GLCameraMatrices m;
        glMatrixMode(GL_PROJECTION);
        LoadCase(c, 0);
        glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.center[0], c.center[1], c.center[2], c.up[0], c.up[1],
                  c.up[2]);
        glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview);
        // The modelview stack is still selected, so the whole product is built there and the
        // driver does the multiplication. LoadCase starts from the identity, which discards the
        // look-at matrix read just before.
        LoadCase(c, 1);
        glGetDoublev(GL_MODELVIEW_MATRIX, m.combined);
        if (!TkTestWriteAll(fd, &m, sizeof m))
            return;
    }
}
#endif

} // namespace

int ReadGLCameraMatrices(const std::vector<GLCameraCase> &cases, std::vector<GLCameraMatrices> *out,
                         std::string *reason)
{
#ifndef TK_HAVE_EGL_GL
    (void)cases;
    (void)out;
    *reason = "the test program was built without EGL, OpenGL and GLU";
    // Returning 0 with a reason makes the fixture in TestFrustum.cpp skip its tests, not fail
    // them.
    return 0;
#else
    // The first function runs in the child and the second reads its answer. Results travel through
    // the descriptor, since what the child stores in its own memory does not reach this process.
    return TkTestRunInChild(
        [&](int fd) { RunChild(fd, cases); },
        [&](int fd) {
            int ok = 0;
            // A failed read means that no status arrived at all, which is reported differently
            // from a child that answered 0 and gave its reason.
            if (!TkTestReadAll(fd, &ok, sizeof ok)) {
                *reason = "the OpenGL child process ended before answering";
                return 0;
            }
            if (!ok) {
                unsigned size = 0;
                std::string text;
                // The length is checked before it sizes the string; a length of 4096 or more
                // leaves the reason empty, and the call still returns 0.
                if (TkTestReadAll(fd, &size, sizeof size) && size < 4096) {
                    text.resize(size);
                    TkTestReadAll(fd, text.data(), size);
                }
                *reason = text;
                return 0;
            }
            // Sized first because the read fills the elements directly. At 48 doubles per case,
            // six cases make 2304 bytes. If the read fails, out keeps this size, so callers must
            // go by the return value.
            out->resize(cases.size());
            if (!TkTestReadAll(fd, out->data(), sizeof(GLCameraMatrices) * cases.size())) {
                *reason = "the OpenGL child process ended before sending every matrix";
                return 0;
            }
            return 1;
        },
        reason);
#endif
}

} // namespace LinearTest
