#include "panels/ZurenderMfcTreeCtrl.h"

#include "panels/ZurenderDragState.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ZurenderMfcTreeCtrl::ZurenderMfcTreeCtrl(QWidget *parent) : LcTreeCtrl(parent) {}

ZurenderMfcTreeCtrl::~ZurenderMfcTreeCtrl() = default;

bool ZurenderMfcTreeCtrl::PreTranslateMessage(const QKeyEvent *key) const
{
    if (!IsEditingLabel())
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return true;
    default:
        return (key->modifiers() & Qt::ControlModifier) != 0;
    }
}

bool ZurenderMfcTreeCtrl::event(QEvent *e)
{
    // A key the label editor did not claim comes here on its way to the
    // shortcuts: claiming it sends it to the editor as an ordinary key.
    if (e->type() == QEvent::ShortcutOverride && PreTranslateMessage(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return LcTreeCtrl::event(e);
}

ZurenderSessionView *ZurenderMfcTreeCtrl::SessionView()
{
    if (!m_sessionView && m_source)
        return m_source();
    return m_sessionView;
}

void ZurenderMfcTreeCtrl::EndDrag()
{
    ZurenderSessionView *view = m_dragging ? m_dragView : m_sessionView;
    m_dragging = false;
    m_dragView = nullptr;
    ZurenderEndPanelDrag(view);
}

void ZurenderMfcTreeCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        m_dragView = SessionView();
        m_dragging = true;
        ZurenderBeginPanelDrag(m_dragView,
                               event->button() == Qt::LeftButton ? kZurenderDragLeft : kZurenderDragRight,
                               kZurenderDragFromTree);
    }
    LcTreeCtrl::mousePressEvent(event);
}

void ZurenderMfcTreeCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    LcTreeCtrl::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        EndDrag();
}

void ZurenderMfcTreeCtrl::startDrag(Qt::DropActions supportedActions)
{
    LcTreeCtrl::startDrag(supportedActions);
    // The platform drag took the release.
    EndDrag();
}

void ZurenderMfcTreeCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu takes the release that would end the drag: a menu means
    // there is none.
    if (event->reason() == QContextMenuEvent::Mouse && ZurenderGetDragSource() == kZurenderDragFromTree)
        EndDrag();
    LcTreeCtrl::contextMenuEvent(event);
}
