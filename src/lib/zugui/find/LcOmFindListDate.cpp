/*
 * Edits the time of one value cell in place and passes each way of finishing to the grid: Enter,
 * Tab, Backtab and a clicked calendar day lead to OnDateCloseUp, Escape to CommitDate. The editor
 * starts hidden, one pixel in size, and relies on the grid to place it and keep its row number
 * current.
 */
#include "find/LcOmFindListDate.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>

#include "find/LcOmFindList.h"

LcOmFindListDate::LcOmFindListDate(LcOmFindList *grid, int row)
    : QDateTimeEdit(grid->viewport()), m_grid(grid), m_row(row)
{
    setObjectName("LcOmFindListDate");
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    setDateTime(QDateTime::currentDateTime());
    setGeometry(0, 0, 1, 1);
    hide();
    // A day chosen in the calendar closes the editor up once the calendar
    // has gone.
    connect(calendarWidget(), &QCalendarWidget::clicked, this, [this](QDate) {
        // The guarded pointer and the visibility test drop the queued call when the editor was
        // deleted or hidden before it ran.
        QPointer<LcOmFindListDate> self(this);
        QMetaObject::invokeMethod(
            m_grid,
            [self] {
                if (self && self->isVisible())
                    self->m_grid->OnDateCloseUp(self);
            },
            Qt::QueuedConnection);
    });
}

LcOmFindListDate::~LcOmFindListDate() = default;

long LcOmFindListDate::GetTime() const
{
    return long(dateTime().toSecsSinceEpoch());
}

void LcOmFindListDate::SetTime(long time)
{
    setDateTime(QDateTime::fromSecsSinceEpoch(time));
}

void LcOmFindListDate::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_grid->OnDateCloseUp(this);
        return;
    case Qt::Key_Escape:
        m_grid->CommitDate(this);
        return;
    default:
        QDateTimeEdit::keyPressEvent(event);
    }
}

bool LcOmFindListDate::event(QEvent *event)
{
    // Tab is caught here because the base class would use it to move between date sections or
    // widgets before keyPressEvent saw it.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            m_grid->OnDateCloseUp(this);
            return true;
        }
    }
    return QDateTimeEdit::event(event);
}
