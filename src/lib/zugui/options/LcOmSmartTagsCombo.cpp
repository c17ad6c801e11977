// The in-place editor of the smart tag list.

#include "options/LcOmSmartTagsCombo.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

#include "options/LcOmSmartTagsListCtrl.h"
#include "text/LcOmUtils.h"

// Turns the ways of ending an in-place edit into one call, OnComboCloseUp on the list. Keys typed
// in the edit field are caught by eventFilter, and those that reach the combo itself by event and
// keyPressEvent. Tab ends the edit at once, but Enter only while the drop-down is closed; with it
// open, Enter is left to the combo. The list is used without a null test, so it must outlive the
// editor.
LcOmSmartTagsCombo::LcOmSmartTagsCombo(LcOmSmartTagsListCtrl *list, int row, int column)
    : LcOmGridCombo(list->viewport(), row, column, true), m_list(list)
{
    LcOmUtils::SetDlgCtrlID(this, int(kControlId));
    setObjectName(QStringLiteral("LcOmSmartTagsCombo%1").arg(column));
    // The edit field has the focus and sees the keys first.
    if (QLineEdit *edit = lineEdit())
        edit->installEventFilter(this);
}

LcOmSmartTagsCombo::~LcOmSmartTagsCombo() = default;

void LcOmSmartTagsCombo::hidePopup()
{
    // Read before the base call, which hides the view. Qt may also call hidePopup with no
    // drop-down open, and that must not end the edit.
    const bool wasShown = view()->isVisible();
    QComboBox::hidePopup();
    if (!wasShown)
        return;
    // The list hears of the closing once the drop-down has gone; the editor
    // may be gone by then.
    QPointer<LcOmSmartTagsCombo> self(this);
    // Queued so that the combo code that called hidePopup has finished before the list can do away
    // with the editor. With m_list as the context object, the call is dropped if the list is
    // destroyed first.
    QMetaObject::invokeMethod(
        m_list,
        [self] {
            // An editor hidden in the meantime is not reported, so an edit that has already ended
            // is not ended again.
            if (self && self->isVisible())
                self->GetList()->OnComboCloseUp(self);
        },
        Qt::QueuedConnection);
}

void LcOmSmartTagsCombo::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !view()->isVisible()) {
        // Nothing of the editor is touched after this call, since the list may do away with it.
        m_list->OnComboCloseUp(this);
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool LcOmSmartTagsCombo::event(QEvent *event)
{
    // Tab would move the focus before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            m_list->OnComboCloseUp(this);
            // Answering true ends the handling here, so Qt does not also move the focus.
            return true;
        }
    }
    return QComboBox::event(event);
}

bool LcOmSmartTagsCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool ends = key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                          ((key == Qt::Key_Return || key == Qt::Key_Enter) && !view()->isVisible());
        if (ends) {
            m_list->OnComboCloseUp(this);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void LcOmSmartTagsCombo::contextMenuEvent(QContextMenuEvent *event)
{
    // The position is passed in screen coordinates, so it does not depend on where the editor lies
    // in the list.
    m_list->ShowContextMenu(GetRow(), event->globalPos());
    event->accept();
}
