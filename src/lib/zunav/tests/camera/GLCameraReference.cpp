// Camera matrices and projections read back from a headless OpenGL context.
#include "camera/GLCameraReference.h"

#include "TkTestChildProcess.h"

#ifdef TK_HAVE_EGL_GL
#include <GL/gl.h>
#include <GL/glu.h>

#include "context/ZuglOffscreenContext.h"
#endif

namespace NavTest
{

namespace
{

#ifdef TK_HAVE_EGL_GL
// Renders no picture: for each camera case it lets OpenGL and GLU build the matrices and sends the
// results back as raw structs over a pipe. RunChild runs in the child and writes one int status,
// then one answer per case in case order. ReadGLCameraAnswers is the parent side and must read the
// same sizes in the same order. A status of 0 ends the exchange, and the parent turns it into a
// reason.
void RunChild(int fd, const std::vector<GLCameraCase> &cases)
{
    ZuglOffscreenContext::Initialise();
    ZuglOffscreenContext context;
    int ok = context.Create(4, 4) && context.MakeCurrent();
    if (!TkTestWriteAll(fd, &ok, sizeof ok) || !ok)
        return;
    for (const GLCameraCase &c : cases) {
        GLCameraAnswer a;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (c.ortho)
            glOrtho(c.left, c.right, c.bottom, c.top, c.near, c.far);
        else
            gluPerspective(c.fovyDegrees, c.aspect, c.near, c.far);
        double projection[16];
        // The projection was multiplied onto the modelview stack, so it is read from there; the
        // projection stack stays at identity.
        glGetDoublev(GL_MODELVIEW_MATRIX, projection);
        glLoadIdentity();
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.center[0], c.center[1], c.center[2], c.up[0], c.up[1],
                  c.up[2]);
        double view[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, view);
        // Loading the projection first and multiplying the view onto it gives projection times
        // view, which applies the view to a point first.
        glLoadMatrixd(projection);
        glMultMatrixd(view);
        glGetDoublev(GL_MODELVIEW_MATRIX, a.combined);
        const GLint viewport[4] = {0, 0, 1, 1};
        for (int i = 0; i < 8; ++i)
            gluProject(c.points[i][0], c.points[i][1], c.points[i][2], view, projection, viewport,
                       &a.window[i][0], &a.window[i][1], &a.window[i][2]);
        if (!TkTestWriteAll(fd, &a, sizeof a))
            return;
    }
}
#endif

} // namespace

int ReadGLCameraAnswers(const std::vector<GLCameraCase> &cases, std::vector<GLCameraAnswer> *out,
                        std::string *reason)
{
#ifndef TK_HAVE_EGL_GL
    (void)cases;
    (void)out;
    *reason = "the test program was built without EGL, OpenGL and GLU";
    // With a reason set and 0 returned, the caller can skip its comparison.
    return 0;
#else
    return TkTestRunInChild([&](int fd) { RunChild(fd, cases); },
                            [&](int fd) {
                                int ok = 0;
                                if (!TkTestReadAll(fd, &ok, sizeof ok)) {
                                    *reason = "the OpenGL child process ended without an answer";
                                    return 0;
                                }
                                if (!ok) {
                                    *reason = "no headless OpenGL context could be made";
                                    return 0;
                                }
                                // The answers carry no count, so the number of cases decides how
                                // many structs are read.
                                out->resize(cases.size());
                                for (GLCameraAnswer &a : *out)
                                    if (!TkTestReadAll(fd, &a, sizeof a)) {
                                        *reason = "the OpenGL child process ended early";
                                        return 0;
                                    }
                                return 1;
                            },
                            reason);
#endif
}

} // namespace NavTest
