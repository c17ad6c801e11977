/*
 * Lets the user drag a bar between two limits and reports the distance to the parent on release.
 * The bar itself stays put during the drag: a press starts tracking and shows a rubber band, moves
 * shift only that band, and the release sends the message. Orientation 0 works on x and width, any
 * other value on y and height.
 */
#include "Misc/LcSplitWnd.h"

#include "Api/LfRouting.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <cstdint>

LcSplitWnd::LcSplitWnd(QWidget *container) : QWidget(container), m_container(container)
{
    setCursor(Qt::SplitHCursor);
}

LcSplitWnd::~LcSplitWnd() = default;

void LcSplitWnd::SetOrientation(int orientation)
{
    m_orientation = orientation;
    setCursor(orientation == 0 ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void LcSplitWnd::SetLimits(int leastX, int leastY, int greatestX, int greatestY)
{
    m_leastX = leastX;
    m_leastY = leastY;
    m_greatestX = greatestX;
    m_greatestY = greatestY;
}

int LcSplitWnd::Leading() const
{
    return m_orientation == 0 ? x() : y();
}

// Suppose the limits are 10 and 200 once the margin is taken off, and the bar is 4 wide at x 100.
// Travel 150 gives 250, cut to 196 so that the far side ends at 200; travel -95 gives 5, raised to
// 10.
int LcSplitWnd::TrackedEdge(int travel) const
{
    const int extent = m_orientation == 0 ? width() : height();
    const int least = (m_orientation == 0 ? m_leastX : m_leastY) + kLimitMargin;
    const int greatest = (m_orientation == 0 ? m_greatestX : m_greatestY) - kLimitMargin;
    int edge = Leading() + travel;
    // Past the far limit the band ends there; before the near one it
    // starts there (the near limit wins when the range is too small).
    if (edge + extent > greatest)
        edge = greatest - extent;
    if (edge < least)
        edge = least;
    return edge;
}

int LcSplitWnd::Travel(const QPointF &global) const
{
    const QPointF moved = global - m_pressGlobal;
    // The cast drops the fraction towards zero, so 7.8 gives 7 and -7.8 gives -7.
    return static_cast<int>(m_orientation == 0 ? moved.x() : moved.y());
}

QRect LcSplitWnd::Band(int travel) const
{
    const int edge = TrackedEdge(travel);
    return m_orientation == 0 ? QRect(edge, y(), width(), height()) : QRect(x(), edge, width(), height());
}

void LcSplitWnd::mousePressEvent(QMouseEvent *event)
{
    // A disabled bar ignores the button altogether.
    if (!m_enabled || event->button() != Qt::LeftButton || !parentWidget())
        return;
    m_tracking = true;
    m_pressGlobal = event->globalPosition();
    // Made at the first drag and reused afterwards; as a child of the parent it can be drawn
    // outside the bar, and the parent deletes it.
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Line, parentWidget());
    m_band->setGeometry(Band(0));
    m_band->show();
    m_band->raise();
}

void LcSplitWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tracking && m_band)
        m_band->setGeometry(Band(Travel(event->globalPosition())));
}

void LcSplitWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    const int distance = DragDistance(Travel(event->globalPosition()));
    // Tracking ends before the message goes out, so a handler that moves the bar finds no drag
    // running and the band hidden.
    EndTracking();
    LfSendGenMsgToParent(this, kSplitterMessage, reinterpret_cast<void *>(static_cast<std::uintptr_t>(m_id)),
                         reinterpret_cast<void *>(static_cast<std::intptr_t>(distance)), nullptr, 1);
}

// Escape cancels a drag: nothing is reported.
void LcSplitWnd::keyPressEvent(QKeyEvent *event)
{
    if (m_tracking && event->key() == Qt::Key_Escape) {
        // The button is still down here; its later release finds tracking off and sends nothing.
        EndTracking();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LcSplitWnd::EndTracking()
{
    m_tracking = false;
    if (m_band)
        m_band->hide();
}

void LcSplitWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
}
