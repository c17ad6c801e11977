/*
 * Tracks a rubber-band rectangle in a nested event loop and answers the point where the drag
 * ended. DoTrack installs the object as an application-wide event filter; eventFilter feeds
 * pointer positions to MoveTo, which erases the old frame and draws the new one, and Finish erases
 * the last frame and quits the loop. Each frame is inverted both in an in-memory image and on the
 * window's front buffer, so drawing the same rectangle a second time removes it.
 */
#include "tool/LcOmWin32RectTracker.h"

#include <GL/gl.h>

#include <QEventLoop>
#include <QOpenGLContext>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegion>

#include "window/LcOmWindow.h"

LcOmWin32RectTracker::LcOmWin32RectTracker()
{
    GetHalftoneBrush();
}

LcOmWin32RectTracker::~LcOmWin32RectTracker() = default;

const QImage &LcOmWin32RectTracker::GetHalftoneBrush()
{
    if (m_brush.isNull()) {
        m_brush = QImage(8, 8, QImage::Format_Mono);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                m_brush.setPixel(x, y, ((x + y) & 1) ? 1u : 0u);
    }
    return m_brush;
}

// Answers the one-pixel outline: a 4 by 3 rectangle loses its 2 by 1 interior and keeps 10 pixels.
// At a width or height of 2 or less the interior is empty and the whole rectangle remains.
QRegion LcOmWin32RectTracker::FrameRegion(const QRect &rect)
{
    if (rect.isEmpty())
        return QRegion();
    return QRegion(rect).subtracted(QRegion(rect.adjusted(1, 1, -1, -1)));
}

void LcOmWin32RectTracker::DrawDragRect(QImage *image, const QRect &rect, const QRect *last)
{
    if (!image || image->isNull())
        return;
    const QImage &brush = GetHalftoneBrush();
    // The pattern is anchored to the image origin, not to the rectangle, so a second pass flips
    // exactly the same pixels back. The XOR mask leaves the top byte, alpha, alone.
    auto invert = [&](const QRect &r) {
        for (const QRect &part : FrameRegion(r)) {
            QRect clipped = part.intersected(image->rect());
            for (int y = clipped.top(); y <= clipped.bottom(); ++y)
                for (int x = clipped.left(); x <= clipped.right(); ++x)
                    if (brush.pixelIndex(x & 7, y & 7))
                        image->setPixel(x, y, image->pixel(x, y) ^ 0x00ffffffu);
        }
    };
    if (last && !last->isEmpty())
        invert(*last);
    if (!rect.isEmpty())
        invert(rect);
}

void LcOmWin32RectTracker::InvertOnWindow(const QRect &rect)
{
    QOpenGLContext *gl = m_window ? m_window->GetGLContext() : nullptr;
    if (!gl || rect.isEmpty())
        return;
    // The caller's context may be another one; it is made current again at the end.
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    if (!gl->makeCurrent(m_window))
        return;
    const int w = m_window->GetClientWidth(), h = m_window->GetClientHeight();
    // The checkerboard as a polygon stipple: 32 rows of 4 bytes.
    GLubyte stipple[32 * 4];
    // OpenGL anchors the stipple to window coordinates, so erasing hits the same pixels as drawing
    // did, wherever the rectangle lies.
    for (int row = 0; row < 32; ++row)
        for (int b = 0; b < 4; ++b)
            stipple[row * 4 + b] = (row & 1) ? 0x55 : 0xAA;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Unpack settings left by other code would change how the stipple bytes are read. They are
    // client state, which glPushAttrib does not save.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    // The attribute stack does not hold matrix contents, so both matrices are pushed separately.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(w), 0.0, double(h), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, w, h);
    const GLenum off[] = {GL_ALPHA_TEST, GL_BLEND,      GL_COLOR_MATERIAL, GL_CULL_FACE,    GL_DEPTH_TEST,
                          GL_DITHER,     GL_FOG,        GL_LIGHTING,       GL_SCISSOR_TEST, GL_STENCIL_TEST,
                          GL_TEXTURE_1D, GL_TEXTURE_2D, GL_CLIP_PLANE0};
    for (GLenum cap : off)
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // The front buffer is what the window shows; inverting twice restores it.
    glDrawBuffer(GL_FRONT);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_INVERT);
    glEnable(GL_POLYGON_STIPPLE);
    glPolygonStipple(stipple);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (const QRect &part : FrameRegion(rect)) {
        const QRect r = part.intersected(QRect(0, 0, w, h));
        // QRect's right and bottom are inclusive and y runs down: in a window 100 high, client row
        // 10 becomes the span from y 89 to 90.
        if (!r.isEmpty())
            glRecti(r.left(), h - 1 - r.bottom(), r.right() + 1, h - r.top());
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
    glFlush();
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
    else
        gl->doneCurrent();
}

void LcOmWin32RectTracker::MoveTo(const QPoint &p)
{
    QRect next = QRect(m_start, p).normalized();
    // Two equal corners would still make a 1 by 1 rectangle, so a pointer back at the start clears
    // the frame instead.
    if (p == m_start)
        next = QRect();
    // Stored before the early return, since a drag cut short by lost focus ends at this point.
    m_last = p;
    if (next == m_rect)
        return;
    QRect old = m_rect;
    m_rect = next;
    if (!m_frame.isNull())
        DrawDragRect(&m_frame, m_rect, &old);
    InvertOnWindow(old);
    InvertOnWindow(m_rect);
}

void LcOmWin32RectTracker::Finish(const QPoint &end)
{
    // Erase the frame.
    if (!m_frame.isNull() && !m_rect.isEmpty())
        DrawDragRect(&m_frame, QRect(), &m_rect);
    InvertOnWindow(m_rect);
    m_end = end;
    if (m_loop)
        m_loop->quit();
}

// Blocks until the drag ends. A result equal to start covers a null window, a grab held by another
// window, a cancelled drag and a release at the start point, so callers cannot tell these apart.
QPoint LcOmWin32RectTracker::DoTrack(LcOmWindow *window, const QPoint &start)
{
    if (!window)
        return start;
    // Another window's grab: nothing to track.
    for (QWindow *other : QGuiApplication::topLevelWindows()) {
        auto *om = qobject_cast<LcOmWindow *>(other);
        if (om && om != window && om->HasCapture())
            return start;
    }
    m_window = window;
    m_start = m_last = m_end = start;
    m_rect = QRect();
    m_frame = QImage(window->GetClientWidth() > 0 ? window->GetClientWidth() : 1,
                     window->GetClientHeight() > 0 ? window->GetClientHeight() : 1, QImage::Format_RGB32);
    m_frame.fill(Qt::black);
    window->SetCapture();
    QEventLoop loop;
    // The loop pointer is set before the filter goes in, because eventFilter ignores everything
    // while it is null.
    m_loop = &loop;
    qGuiApp->installEventFilter(this);
    loop.exec();
    qGuiApp->removeEventFilter(this);
    m_loop = nullptr;
    window->ReleaseCapture();
    m_window = nullptr;
    return m_end;
}

bool LcOmWin32RectTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_loop || watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QPoint p = mouse->position().toPoint();
        // Kept to the signed 16-bit range; positions left of or above the client area stay
        // negative, such as -5.
        p = QPoint(qint16(p.x()), qint16(p.y()));
        // Swallowed before MoveTo, so letting go of the right button does not move the frame.
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton)
            return true;
        MoveTo(p);
        // MoveTo has already run, so the frame that Finish erases is the one at the release point.
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            Finish(p);
        return true;
    }
    case QEvent::MouseButtonPress:
        // A right press or Escape cancels by ending at the start point; other presses and keys are
        // swallowed while the drag goes on.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            Finish(m_start);
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            Finish(m_start);
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::Close:
        // The window lost the user's input: the drag ends where it was.
        Finish(m_last);
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}
