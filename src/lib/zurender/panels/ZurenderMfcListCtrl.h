#pragma once
// ZurenderMfcListCtrl: the framework's entity list as the module's panels
// use it (widget type 1001). A left or right press in it marks a drag from
// a module list (source 2) and switches the session view's drop zones on;
// the release clears the mark and switches them off again.
#include "CWidgets/LcListCtrl.h"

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

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ZurenderSessionView *m_sessionView = nullptr;
};
