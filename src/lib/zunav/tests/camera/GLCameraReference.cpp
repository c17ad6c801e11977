// Camera matrices and projections read back from a headless OpenGL context.
#include "camera/GLCameraReference.h"

#include <sys/wait.h>
#include <unistd.h>

#ifdef TK_HAVE_EGL_GL
#include <GL/gl.h>
#include <GL/glu.h>

#include "context/ZuglOffscreenContext.h"
#endif

namespace NavTest
{

namespace
{

int WriteAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n <= 0)
            return 0;
        p += n;
        size -= size_t(n);
    }
    return 1;
}

int ReadAll(int fd, void *data, size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n <= 0)
            return 0;
        p += n;
        size -= size_t(n);
    }
    return 1;
}

#ifdef TK_HAVE_EGL_GL
void RunChild(int fd, const std::vector<GLCameraCase> &cases)
{
    ZuglOffscreenContext::Initialise();
    ZuglOffscreenContext context;
    int ok = context.Create(4, 4) && context.MakeCurrent();
    if (!WriteAll(fd, &ok, sizeof ok) || !ok)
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
        glGetDoublev(GL_MODELVIEW_MATRIX, projection);
        glLoadIdentity();
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.center[0], c.center[1], c.center[2], c.up[0], c.up[1],
                  c.up[2]);
        double view[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, view);
        glLoadMatrixd(projection);
        glMultMatrixd(view);
        glGetDoublev(GL_MODELVIEW_MATRIX, a.combined);
        const GLint viewport[4] = {0, 0, 1, 1};
        for (int i = 0; i < 8; ++i)
            gluProject(c.points[i][0], c.points[i][1], c.points[i][2], view, projection, viewport,
                       &a.window[i][0], &a.window[i][1], &a.window[i][2]);
        if (!WriteAll(fd, &a, sizeof a))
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
    return 0;
#else
    int fds[2];
    if (pipe(fds) != 0) {
        *reason = "no pipe";
        return 0;
    }
    pid_t pid = fork();
    if (pid < 0) {
        *reason = "no child process";
        return 0;
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(fds[1], cases);
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    int ok = 0;
    int result = 0;
    if (!ReadAll(fds[0], &ok, sizeof ok)) {
        *reason = "the OpenGL child process ended without an answer";
    } else if (!ok) {
        *reason = "no headless OpenGL context could be made";
    } else {
        out->resize(cases.size());
        result = 1;
        for (GLCameraAnswer &a : *out)
            if (!ReadAll(fds[0], &a, sizeof a)) {
                *reason = "the OpenGL child process ended early";
                result = 0;
                break;
            }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
#endif
}

} // namespace NavTest
