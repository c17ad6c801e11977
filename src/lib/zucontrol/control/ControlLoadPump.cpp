// The GUI thread's events while the control's open waits for a download.
#include "control/ControlLoadPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "frame/LcOmOperationProgress.h"
#include "progress/LcOpProgress.h"

// Runs the application's pending events each time a waiting download calls the hook, with this
// object as event filter only while they run. The filter drops held-back input, lets the view's
// mouse and wheel through and turns Escape into a cancel, which Pump then reports as 0. The hook
// it replaced comes back at destruction, so nested pumps must end in reverse order.
ControlLoadPump::ControlLoadPump(LcOpProgress *progress, QObject *view) : m_progress(progress), m_view(view)
{
    m_old_hook = LcUFileURLHttp::SetWaitHook(&ControlLoadPump::Pump, this, &m_old_data);
}

ControlLoadPump::~ControlLoadPump()
{
    LcUFileURLHttp::SetWaitHook(m_old_hook, m_old_data);
}

bool ControlLoadPump::IsHeldBack(const QEvent *event)
{
    return LcOmOperationProgress::IsHeldBack(event);
}

bool ControlLoadPump::IsViewInput(const QObject *watched, const QEvent *event) const
{
    if (!m_view || watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool ControlLoadPump::eventFilter(QObject *watched, QEvent *event)
{
    if (!IsHeldBack(event) || IsViewInput(watched, event))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        m_progress)
        m_progress->Cancel();
    // An event filtered out still carries its accepted flag, so the close is ignored explicitly
    // and the window stays open.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

int ControlLoadPump::Pump(void *self)
{
    auto *pump = static_cast<ControlLoadPump *>(self);
    QCoreApplication *app = QCoreApplication::instance();
    const auto goOn = [pump] { return pump->m_progress && pump->m_progress->WasCanceled() ? 0 : 1; };
    // A download started by an event that runs here waits without pumping.
    if (!app || pump->m_pumping)
        return goOn();
    // Set before the events run, so a nested call skips straight to the cancel check instead of
    // installing the filter again.
    pump->m_pumping = true;
    app->installEventFilter(pump);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(pump);
    pump->m_pumping = false;
    return goOn();
}
