/*
 * Drops key presses that would enter a letter and reports lost focus through an optional callback.
 */
#include "PrintUtils/LcLetterFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

void LcLetterFilter::Watch(QWidget *edit)
{
    if (edit)
        edit->installEventFilter(this);
}

bool LcLetterFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true ends delivery, so the edit never sees the key; one letter in its text is
        // enough.
        if (!(key->modifiers() & Qt::ControlModifier))
            for (const QChar c : key->text())
                if (c.isLetter())
                    return true;
    } else if (event->type() == QEvent::FocusOut && m_focusOut) {
        m_focusOut();
    }
    return QObject::eventFilter(watched, event);
}
