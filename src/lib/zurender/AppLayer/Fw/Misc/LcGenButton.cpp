// The push button of a buttons control, with its held-down repeat.
#include "Misc/LcGenButton.h"

#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcCWndContainer.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>

#include <chrono>

namespace
{
int64_t Monotonic()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LcGenButton::Clock &TheClock()
{
    static LcGenButton::Clock clock = Monotonic;
    return clock;
}
} // namespace

LcGenButton::LcGenButton(unsigned style, QWidget *parent) : QPushButton(parent), m_style(style)
{
    // Moves without a button held reach the parent's tips as well.
    setMouseTracking(true);
}

LcGenButton::~LcGenButton()
{
    StopRepeat();
}

void LcGenButton::SetClock(Clock clock)
{
    TheClock() = clock ? std::move(clock) : Clock(Monotonic);
}

void LcGenButton::StopRepeat()
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void LcGenButton::RelayToParentTips(QMouseEvent *event)
{
    QWidget *parent = parentWidget();
    LcToolTip *tips = dynamic_cast<LcCWnd *>(parent);
    if (!tips)
        tips = dynamic_cast<LcCWndContainer *>(parent);
    if (!tips)
        return;
    LcToolTip::Message message{this, static_cast<int>(event->type()), event->globalPosition().toPoint()};
    tips->ToolTipRelayEvent(&message);
}

void LcGenButton::mouseMoveEvent(QMouseEvent *event)
{
    QPushButton::mouseMoveEvent(event);
    RelayToParentTips(event);
}

void LcGenButton::mousePressEvent(QMouseEvent *event)
{
    if (!(m_style & kRepeat) || event->button() != Qt::LeftButton || !isEnabled()) {
        QPushButton::mousePressEvent(event);
        RelayToParentTips(event);
        return;
    }
    m_pressed = 1;
    m_repeats = 0;
    m_pressTime = TheClock()();
    setDown(true);
    StopRepeat();
    m_timer = startTimer(kRepeatPeriod);
    event->accept();
    // The command may close the window that holds the button.
    QPointer<LcGenButton> alive(this);
    if (onCommand)
        onCommand(this);
    if (alive)
        RelayToParentTips(event);
}

void LcGenButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        // The click the release makes may close the window that holds the
        // button.
        QPointer<LcGenButton> alive(this);
        QPushButton::mouseReleaseEvent(event);
        if (alive)
            RelayToParentTips(event);
        return;
    }
    // The press and the repeats have reported the button: the release
    // does not click it again.
    m_pressed = 0;
    StopRepeat();
    setDown(false);
    event->accept();
    RelayToParentTips(event);
}

void LcGenButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer || !m_pressed) {
        QPushButton::timerEvent(event);
        return;
    }
    // However late the tick, every whole period since the press repeats
    // once.
    const int64_t due = (TheClock()() - m_pressTime) / kRepeatPeriod;
    while (m_repeats < due && m_pressed) {
        ++m_repeats;
        if (onCommand)
            onCommand(this);
    }
}
