/*
 * Commits the typed text to one grid cell when editing ends, by a closing key or by loss of focus;
 * both lead to EndEdit. The target is m_grid, m_row and m_column, which must be set before the box
 * is shown.
 */
#include "attrdlg/LcOmHyperlinkCellEdit.h"

#include <QKeyEvent>

#include "attrdlg/LcOmHyperlinkListCtrl.h"

LcOmHyperlinkCellEdit::LcOmHyperlinkCellEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("LcOmHyperlinkCellEdit"));
    hide();
}

void LcOmHyperlinkCellEdit::EndEdit()
{
    if (isHidden())
        return;
    // Hidden before the write: hiding takes the focus away, and the EndEdit that focusOutEvent
    // then calls returns at the test above, so the text is written once.
    hide();
    if (m_grid)
        m_grid->SetCellText(m_row, m_column, text());
}

bool LcOmHyperlinkCellEdit::event(QEvent *event)
{
    // Tab would move the focus out of the box; the box keeps it.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & Qt::ControlModifier))
            return true;
    }
    return QLineEdit::event(event);
}

void LcOmHyperlinkCellEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        EndEdit();
        if (parentWidget())
            parentWidget()->setFocus();
        if (m_grid)
            m_grid->DeleteEmptyRows();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void LcOmHyperlinkCellEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    EndEdit();
}
