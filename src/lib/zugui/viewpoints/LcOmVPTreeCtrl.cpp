#include "viewpoints/LcOmVPTreeCtrl.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "viewpoints/LcOmVPDialogBar.h"

LcOmVPTreeCtrl::LcOmVPTreeCtrl(QWidget *parent) : LcOmTreeCtrlEx(parent) {}

LcOmVPTreeCtrl::~LcOmVPTreeCtrl() = default;

int LcOmVPTreeCtrl::IsEditingLabel() const
{
    // The delegate's edit box is a line edit inside the viewport while it is
    // open; it is deleted (later) once editing ends, so look for a visible one.
    for (const QLineEdit *edit : viewport()->findChildren<QLineEdit *>())
        if (edit->isVisible())
            return 1;
    return 0;
}

void LcOmVPTreeCtrl::ClearSelection(bool multiOnly)
{
    LcOmTreeCtrlEx::ClearSelection(multiOnly);
    if (!multiOnly && m_pOwnerBar && m_pOwnerBar->GetSyncCounter() == 0)
        m_pOwnerBar->ClearCurrentSavedView();
}

int LcOmVPTreeCtrl::PreTranslateMessage(int key, Qt::KeyboardModifiers modifiers) const
{
    if (!IsEditingLabel())
        return 0;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Delete:
        return 1;
    default:
        return (modifiers & Qt::ControlModifier) ? 1 : 0;
    }
}

bool LcOmVPTreeCtrl::event(QEvent *event)
{
    // Qt offers a key to the shortcuts first and asks the focus widget and
    // its parents whether they want it instead: the edit box lies inside
    // this control, so the question reaches here when the box itself does
    // not claim the key.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (PreTranslateMessage(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return LcOmTreeCtrlEx::event(event);
}

void LcOmVPTreeCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        HitArea area;
        if (!HitTest(event->position().toPoint(), &area)) {
            ClearSelection(false);
            event->accept();
            return;
        }
    }
    LcOmTreeCtrlEx::mousePressEvent(event);
}

void LcOmVPTreeCtrl::focusInEvent(QFocusEvent *event)
{
    m_bFocusing = 1;
    QTreeWidgetItem *caret = GetCaretItem();
    LcOmTreeCtrlEx::focusInEvent(event);
    if (GetCaretItem() != caret)
        selectionModel()->setCurrentIndex(caret ? indexFromItem(caret) : QModelIndex(),
                                          QItemSelectionModel::NoUpdate);
    m_bFocusing = 0;
}

void LcOmVPTreeCtrl::SelectCaret(QTreeWidgetItem *item)
{
    if (!item) {
        ClearSelection(false);
        return;
    }
    for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        if (!up->isExpanded())
            up->setExpanded(true);
    SelectItems(item, item);
}

void LcOmVPTreeCtrl::EditLabel(QTreeWidgetItem *item)
{
    if (!item)
        return;
    scrollToItem(item);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_editIndex = Keep(item);
    m_bEditLabel = 1;
    editItem(item, 0);
}

QLineEdit *LcOmVPTreeCtrl::GetEditControl() const
{
    for (QLineEdit *edit : viewport()->findChildren<QLineEdit *>())
        if (edit->isVisible())
            return edit;
    return nullptr;
}

QPersistentModelIndex LcOmVPTreeCtrl::Keep(QTreeWidgetItem *item) const
{
    return item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
}

QTreeWidgetItem *LcOmVPTreeCtrl::ItemOf(const QPersistentModelIndex &index) const
{
    return index.isValid() ? itemFromIndex(index) : nullptr;
}

void LcOmVPTreeCtrl::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Delete || key == Qt::Key_F2) && m_pOwnerBar && m_pOwnerBar->OnKeyDownTree(key)) {
        event->accept();
        return;
    }
    LcOmTreeCtrlEx::keyPressEvent(event);
}

void LcOmVPTreeCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_pOwnerBar) {
        m_pOwnerBar->OnContextMenu(event->globalPos());
        event->accept();
        return;
    }
    LcOmTreeCtrlEx::contextMenuEvent(event);
}

void LcOmVPTreeCtrl::CancelLabelEdit()
{
    QLineEdit *edit = GetEditControl();
    if (!edit)
        return;
    m_bIgnoreCommit = 1;
    closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
    m_bIgnoreCommit = 0;
}

void LcOmVPTreeCtrl::commitData(QWidget *editor)
{
    // A commit that arrives after its edit box was closed (one queued when
    // the box lost the focus) belongs to no edit any more.
    if (m_bIgnoreCommit || !editor || !editor->isVisible())
        return;
    // The edited item: the one EditLabel opened (none when it went while
    // its label was edited), else the caret (the base opens the box on the
    // caret on a second click).
    QTreeWidgetItem *item = m_bEditLabel ? ItemOf(m_editIndex) : GetCaretItem();
    m_bEditLabel = 0;
    m_editIndex = QPersistentModelIndex();
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!item)
        return;
    if (!edit) {
        LcOmTreeCtrlEx::commitData(editor);
        return;
    }
    const QString text = edit->text();
    const QPersistentModelIndex kept = Keep(item);
    if (m_pOwnerBar)
        m_pOwnerBar->OnEndLabelEditTree(item, text);
    // The tree keeps the edited text (the rename may have set it already).
    if (QTreeWidgetItem *still = ItemOf(kept))
        if (still->text(0) != text)
            still->setText(0, text);
}

void LcOmVPTreeCtrl::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    m_bEditLabel = 0;
    m_editIndex = QPersistentModelIndex();
    LcOmTreeCtrlEx::closeEditor(editor, hint);
}
