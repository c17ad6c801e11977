#pragma once
// LcOmVPTreeCtrl: the tree of the saved viewpoints bar. It is the multiple
// selection tree with three changes that keep recall in the bar's hands:
// - a left press below or beside every item clears the selection and makes
//   no saved view current;
// - a right press changes nothing (the bar opens its menu on release);
// - taking the keyboard focus never moves the caret (Qt would put it on
//   the first item, which would recall that view).
// Delete and F2 go to the owner bar (delete, rename), and so does the
// context menu.
// While a label is being edited, the keys an edit box needs (Return,
// Escape, End, Home, Delete and every key with Control) go to the edit box
// and never to a shortcut of the frame.
//
// GUI thread only.

#include <QPersistentModelIndex>

#include "tree/LcOmTreeCtrlEx.h"

class LcOmVPDialogBar;

class LcOmVPTreeCtrl : public LcOmTreeCtrlEx
{
    Q_OBJECT

public:
    explicit LcOmVPTreeCtrl(QWidget *parent = nullptr);
    ~LcOmVPTreeCtrl() override;

    void SetOwnerBar(LcOmVPDialogBar *bar) { m_pOwnerBar = bar; }
    LcOmVPDialogBar *GetOwnerBar() const { return m_pOwnerBar; }
    // Set while the control takes the keyboard focus.
    int IsFocusing() const { return m_bFocusing; }
    // Whether a label edit box is open.
    int IsEditingLabel() const;

    // The base's clearing; a full clear (not multiOnly) also makes no saved
    // view current, unless the owner bar is moving the selection itself.
    void ClearSelection(bool multiOnly) override;

    // 1 when the key, pressed while a label is edited, belongs to the edit
    // box and must not reach the frame's shortcuts.
    int PreTranslateMessage(int key, Qt::KeyboardModifiers modifiers) const;

    // Makes item the caret and the only selected item, opening its
    // ancestors first so that it can carry the selection; null clears.
    void SelectCaret(QTreeWidgetItem *item);

    // Opens the label edit box on the item (made visible first). When the
    // edit ends with Return or by losing the focus the owner bar renames;
    // Escape cancels.
    void EditLabel(QTreeWidgetItem *item);
    // Closes an open label edit without renaming (its item is about to go).
    void CancelLabelEdit();
    // The edit box of the open label edit, or null.
    class QLineEdit *GetEditControl() const;

    // A handle of the item that forgets it when it is deleted, and the item
    // of such a handle (null once deleted).
    QPersistentModelIndex Keep(QTreeWidgetItem *item) const;
    QTreeWidgetItem *ItemOf(const QPersistentModelIndex &index) const;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // The item EditLabel opened the edit on.
    QPersistentModelIndex m_editIndex;
    int m_bEditLabel = 0;
    int m_bIgnoreCommit = 0;
    int m_bFocusing = 0;
    LcOmVPDialogBar *m_pOwnerBar = nullptr;
};
