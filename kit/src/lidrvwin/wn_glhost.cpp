// The display store shown in an OpenGL window of the host's: the host hands
// a window record whose widget is none but whose context functions are
// set, and every refresh draws the whole store into the window's back
// buffer with the host's context and swaps it. Rows arriving during a
// render are shown at the next turn of the event loop, once for all the
// rows that came meanwhile; the end of an image and a refresh show them at
// once. The host's OpenGL state is saved around the drawing, so the
// viewer's own frames find it as they left it.
#include "wn_state.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{

constexpr LtStatus kNoWindow = 16, kNoContext = 2;

} // namespace

void RlWnRepaint(RlWnState *s, const QRect &windowRect, bool now)
{
    if (!s->window)
        return;
    // Only the window's own thread touches it: a render on another thread
    // asks that thread to show what it drew.
    const bool windowThread = QThread::currentThread() == s->window->thread();
    if (!s->glHost) {
        if (windowThread) {
            s->window->update(windowRect);
        } else {
            QPointer<QWidget> window = s->window;
            QMetaObject::invokeMethod(
                s->window.data(),
                [window, windowRect] {
                    if (window)
                        window->update(windowRect);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (now && windowThread) {
        RlWnPresentGL(s);
        return;
    }
    if (s->presentPosted)
        return;
    s->presentPosted = true;
    // The hidden widget carries the posted call, so a window released
    // meanwhile takes it with it.
    QTimer::singleShot(0, s->window.data(), [] {
        RlWnState *state = RlWnStateGet();
        if (!state)
            return;
        state->presentPosted = false;
        RlWnPresentGL(state);
    });
}

LtStatus RlWnPresentGL(RlWnState *s)
{
    std::lock_guard<std::recursive_mutex> guard(s->storeLock);
    s->presentPosted = false;
    LtOGLDrvHostWindow *gl = s->glHost;
    if (!gl || !s->window || s->display.isNull())
        return kNoWindow;
    if (gl->makeCurrent(gl->data, 1) != 0)
        return kNoContext;
    LtInt32 x = 0, y = 0, width = 0, height = 0;
    if (gl->size(gl->data, &x, &y, &width, &height) != 0 || width <= 0 || height <= 0)
        return kNoWindow;

    // State the attribute stack does not keep.
    GLint unpackBuffer = 0, program = 0, drawFramebuffer = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glUseProgram(0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (GLenum capability :
         {GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_BLEND, GL_ALPHA_TEST, GL_LIGHTING, GL_FOG,
          GL_TEXTURE_1D, GL_TEXTURE_2D, GL_COLOR_LOGIC_OP, GL_DITHER})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The window's own buffers; a framebuffer the host keeps bound for the
    // window is drawn as it is set up.
    if (drawFramebuffer == 0)
        glDrawBuffer(GL_BACK);
    glViewport(0, 0, width, height);
    // What lies outside the store is the background.
    const QColor back = RlWnColourOfPixel(s->backPixel);
    glClearColor(GLfloat(back.redF()), GLfloat(back.greenF()), GLfloat(back.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    glPixelTransferf(GL_RED_BIAS, 0.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    glPixelTransferf(GL_BLUE_BIAS, 0.0f);
    // The store's rows run top down, the window's bottom up: the store's
    // first row goes at the window's top, each next one below it.
    glPixelZoom(1.0f, -1.0f);
    glWindowPos2i(s->refreshAt.x(), height - s->refreshAt.y());
    // An RGB32 store holds each pixel as a 32-bit 0xffRRGGBB word.
    glDrawPixels(s->display.width(), s->display.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 s->display.constBits());
    glPopClientAttrib();
    glPopAttrib();
    glUseProgram(GLuint(program));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    gl->swapBuffers(gl->data);
    return 0;
}
