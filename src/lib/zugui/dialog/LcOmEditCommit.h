#pragma once
// A bar's edit box commits its text when it loses the focus and when Return
// is pressed; Return then moves on as Tab does. Called from the bar's event
// filter for the edit's events; true when the event was used up.

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

template <class Commit>
bool LcOmEditCommitFilter(QWidget *edit, QEvent *event, Commit commit)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            commit();
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(edit, &tab);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        commit();
    }
    return false;
}
