// The control's progress strip.
#include "control/ControlProgressStrip.h"

#include <QPainter>
#include <QPen>

namespace
{
// Colours of the strip: pale yellow behind the text, a blue bar.
const QColor kBackground(255, 255, 128);
const QColor kBar(0, 0, 255);
} // namespace

ControlProgressStrip::ControlProgressStrip(QWidget *parent) : QWidget(parent)
{
    // A window of its own stacks above the OpenGL window beside it.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

int ControlProgressStrip::StripHeight() const
{
    return fontMetrics().height() + 2;
}

QRect ControlProgressStrip::BarRect() const
{
    // Right of the text, inset by 2 on every side.
    int textWidth = fontMetrics().horizontalAdvance(m_message);
    QRect r(textWidth + 1, 0, width() - textWidth - 1, height());
    return r.adjusted(2, 2, -2, -2);
}

void ControlProgressStrip::ShowPercent(const QString &message, int percent, int clientWidth, int clientHeight)
{
    m_message = message;
    m_percent = percent;
    if (percent < 0) {
        hide();
        return;
    }
    const int h = StripHeight();
    setGeometry(0, clientHeight - h, clientWidth, h);
    show();
    raise();
    repaint();
}

void ControlProgressStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(0, 1 + fontMetrics().ascent()), m_message);
    QRect bar = BarRect();
    if (bar.isEmpty() || m_percent < 0)
        return;
    const int length = static_cast<int>(m_percent * 0.01 * bar.width());
    QPen dotted(kBar, 1, Qt::DotLine);
    painter.setPen(dotted);
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        painter.drawLine(bar.left(), y, bar.left() + length, y);
}
