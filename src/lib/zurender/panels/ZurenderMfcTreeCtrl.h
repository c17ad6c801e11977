#pragma once
// ZurenderMfcTreeCtrl: the framework's entity tree as the module's panels
// use it (widget type 1002). A left or right press in it marks a drag from
// a module tree (source 1) and switches the session view's drop zones on;
// the release clears the mark and switches them off again.
//
// While an item's label is being edited, Enter, Escape, Delete and every
// key with Ctrl held belong to the label editor: the host's shortcuts on
// those keys (its Delete deletes the selected item) do not see them.
#include "CWidgets/LcTreeCtrl.h"

class QKeyEvent;
class ZurenderSessionView;

class ZurenderMfcTreeCtrl : public LcTreeCtrl
{
public:
    explicit ZurenderMfcTreeCtrl(QWidget *parent = nullptr);
    ~ZurenderMfcTreeCtrl() override;

    // The session view whose drop zones a drag switches; null for none
    // (as at creation). Not owned.
    void SetSessionView(ZurenderSessionView *view) { m_sessionView = view; }
    ZurenderSessionView *GetSessionView() const { return m_sessionView; }

    // True while an item's label is being edited.
    bool IsEditingLabel() const { return state() == QAbstractItemView::EditingState; }
    // True when the key goes to the label editor at once (and so counts as
    // handled before any shortcut sees it).
    bool PreTranslateMessage(const QKeyEvent *key) const;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ZurenderSessionView *m_sessionView = nullptr;
};
