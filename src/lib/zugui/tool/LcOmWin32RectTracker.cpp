#include "tool/LcOmWin32RectTracker.h"

#include <QEventLoop>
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

void LcOmWin32RectTracker::MoveTo(const QPoint &p)
{
    QRect next = QRect(m_start, p).normalized();
    if (p == m_start)
        next = QRect();
    m_last = p;
    if (next == m_rect)
        return;
    QRect old = m_rect;
    m_rect = next;
    if (!m_frame.isNull())
        DrawDragRect(&m_frame, m_rect, &old);
    if (m_window)
        m_window->requestUpdate();
}

void LcOmWin32RectTracker::Finish(const QPoint &end)
{
    // Erase the frame.
    if (!m_frame.isNull() && !m_rect.isEmpty())
        DrawDragRect(&m_frame, QRect(), &m_rect);
    m_end = end;
    if (m_loop)
        m_loop->quit();
}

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
        p = QPoint(qint16(p.x()), qint16(p.y()));
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton)
            return true;
        MoveTo(p);
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            Finish(p);
        return true;
    }
    case QEvent::MouseButtonPress:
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
