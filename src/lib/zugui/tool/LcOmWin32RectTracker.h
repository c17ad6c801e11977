#pragma once
// LcOmWin32RectTracker: a rubber-band rectangle dragged with the left
// button over a window (the redline tool's shapes, the control's zoom box).
//
// DoTrack runs an event loop of its own until the drag ends: the rectangle
// spans the start point and the pointer, normalised, and is drawn as an
// inverted 1-pixel frame in a checkerboard halftone; a left release ends
// the drag at its point, Escape or a right press ends it at the start point,
// and losing the mouse grab ends it at the last point tracked. Other keys
// are swallowed. The frame shows on the window's picture itself: it is
// inverted in the front buffer of the window's OpenGL context, so that
// inverting it again at the next move or at the end takes it off.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>

class LcOmWindow;
class QEventLoop;

class LcOmWin32RectTracker : public QObject
{
    Q_OBJECT

public:
    LcOmWin32RectTracker();
    ~LcOmWin32RectTracker() override;

    // The 8 × 8 checkerboard the frame is inverted with (rows alternating
    // 0x55 and 0xAA); remade when missing.
    const QImage &GetHalftoneBrush();
    // The frame of rect: the rectangle minus itself inset by one pixel.
    static QRegion FrameRegion(const QRect &rect);
    // Inverts the frame of last (when given and not empty), then of rect
    // (when not empty), with the halftone pattern, on image.
    void DrawDragRect(QImage *image, const QRect &rect, const QRect *last);

    // Tracks from start (client coordinates) and answers the end point.
    // Another window's grab answers start at once.
    QPoint DoTrack(LcOmWindow *window, const QPoint &start);

    // The rectangle tracked so far (normalised); empty before the first move.
    const QRect &GetRect() const { return m_rect; }
    // The frames drawn so far, inverted on a black image of the window's
    // size: what the tracker has put over the picture.
    const QImage &GetFrameImage() const { return m_frame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Inverts the frame of rect (client pixels, top-left origin) with the
    // halftone pattern on the window; nothing when the window has no
    // OpenGL context or rect is empty.
    void InvertOnWindow(const QRect &rect);
    void Finish(const QPoint &end);
    void MoveTo(const QPoint &p);

    QImage m_brush;
    QImage m_frame;
    QRect m_rect;
    QPoint m_start;
    QPoint m_last;
    QPoint m_end;
    LcOmWindow *m_window = nullptr;
    QEventLoop *m_loop = nullptr;
};
