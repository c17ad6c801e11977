#pragma once
// ZurenderMfcListCtrl: the framework's entity list as the module's panels
// use it (widget type 1001). A left or right press in it marks a drag from
// a module list (source 2) and switches the session view's drop zones on;
// the release, or the end of the platform drag the press began (which
// takes the release), clears the mark and switches them off again. The
// session view may come from a source that makes it when first asked.
#include "CWidgets/LcListCtrl.h"

#include <functional>

class ZurenderSessionView;

class ZurenderMfcListCtrl : public LcListCtrl
{
public:
    explicit ZurenderMfcListCtrl(QWidget *parent = nullptr);
    ~ZurenderMfcListCtrl() override;

    // The session view whose drop zones a drag switches; null for none
    // (as at creation). Not owned.
    void SetSessionView(ZurenderSessionView *view) { m_sessionView = view; }
    ZurenderSessionView *GetSessionView() const { return m_sessionView; }
    using SessionViewSource = std::function<ZurenderSessionView *()>;
    void SetSessionViewSource(SessionViewSource source) { m_source = std::move(source); }

protected:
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
