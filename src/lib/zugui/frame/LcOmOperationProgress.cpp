/*
 * Turns each progress report into a title text and, outside sub-operations, into one pass of Qt's
 * event loop under a temporary application event filter. UpdateProgress drives both and answers
 * whether to go on; BeginSubOp and EndSubOp keep the depth that decides if it may pump, and
 * eventFilter feeds Escape back as a cancel.
 */
#include "frame/LcOmOperationProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

LcOmOperationProgress::LcOmOperationProgress(const QString &title, std::function<void(const QString &)> shown)
    : m_title(title), m_shown(std::move(shown))
{
    const std::u16string wide = title.toStdU16String();
    StartProgress(reinterpret_cast<const unsigned short *>(wide.c_str()));
}

LcOmOperationProgress::~LcOmOperationProgress()
{
    // The operation ends first, so the empty text is the last one shown.
    EndProgress();
    if (m_shown)
        m_shown(QString());
}

QString LcOmOperationProgress::ProgressText(const QString &message, int percent)
{
    return QStringLiteral("%1 (%2%)").arg(message).arg(percent);
}

bool LcOmOperationProgress::IsHeldBack(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

int LcOmOperationProgress::BeginSubOp(double fraction, const unsigned short *message)
{
    ++m_depth;
    return LcOpSimpleProgress::BeginSubOp(fraction, message);
}

int LcOmOperationProgress::EndSubOp(int completed)
{
    // Stops at zero: an unmatched end would leave the depth negative, and UpdateProgress pumps
    // only at exactly zero.
    if (m_depth > 0)
        --m_depth;
    return LcOpSimpleProgress::EndSubOp(completed);
}

int LcOmOperationProgress::UpdateProgress(double overall, double)
{
    // Cut, not rounded: 0.554 and 0.558 both give 55 and one text, 0.565 gives 56. m_percent
    // starts at -1, so a first report of 0 is shown too.
    const int percent = int(overall * 100);
    if (percent != m_percent) {
        m_percent = percent;
        if (m_shown)
            m_shown(ProgressText(m_title, percent));
    }
    QCoreApplication *app = QCoreApplication::instance();
    // An event that runs here and reports to this progress does not pump
    // again.
    if (app && m_depth == 0 && !m_pumping) {
        m_pumping = true;
        app->installEventFilter(this);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        app->removeEventFilter(this);
        m_pumping = false;
    }
    // Asked after the pump, so that an Escape pressed during it counts in this answer.
    return !WasCanceled();
}

bool LcOmOperationProgress::eventFilter(QObject *, QEvent *event)
{
    if (!IsHeldBack(event))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        Cancel();
    // A close event starts out accepted, and Qt would go on to close the window although the
    // filter swallowed it.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}
