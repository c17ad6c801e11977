#pragma once
// ZurenderMfcTreeCtrl: the framework's entity tree as the module's panels
// use it (widget type 1002). A left or right press in it marks a drag from
// a module tree (source 1) and switches the session view's drop zones on;
// the release, or the end of the platform drag the press began (which
// takes the release), clears the mark and switches them off again.
//
// The session view may be given outright or through a source that makes
// it when first asked (the module makes its view of the viewer only when
// something needs it): a press asks the source.
//
// While an item's label is being edited, Enter, Escape, Delete and every
// key with Ctrl held belong to the label editor: the host's shortcuts on
// those keys (its Delete deletes the selected item) do not see them.
#include "CWidgets/LcTreeCtrl.h"

#include <functional>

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
    using SessionViewSource = std::function<ZurenderSessionView *()>;
    void SetSessionViewSource(SessionViewSource source) { m_source = std::move(source); }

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
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // The view given, else the source's (null without either).
    ZurenderSessionView *SessionView();
    void EndDrag();

    ZurenderSessionView *m_sessionView = nullptr;
    SessionViewSource m_source;
    // The view whose zones the press switched on, until the drag ends.
    ZurenderSessionView *m_dragView = nullptr;
    bool m_dragging = false;
};
