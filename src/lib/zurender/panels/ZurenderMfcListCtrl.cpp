/*
 * Brackets a left or right press in the list with the beginning and the end of a panel drag. The
 * press picks a view and keeps it in m_dragView; the release, the finished platform drag or the
 * mouse menu then ends the drag on that same view, even if another view has been set since.
 */
#include "panels/ZurenderMfcListCtrl.h"

#include "panels/ZurenderDragState.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

ZurenderMfcListCtrl::ZurenderMfcListCtrl(QWidget *parent) : LcListCtrl(parent) {}

ZurenderMfcListCtrl::~ZurenderMfcListCtrl() = default;

ZurenderSessionView *ZurenderMfcListCtrl::SessionView()
{
    if (!m_sessionView && m_source)
        return m_source();
    return m_sessionView;
}

void ZurenderMfcListCtrl::EndDrag()
{
    // A second call for one press finds m_dragging false and falls back to the view given
    // outright. The source is not asked, so ending a drag makes no view.
    ZurenderSessionView *view = m_dragging ? m_dragView : m_sessionView;
    m_dragging = false;
    m_dragView = nullptr;
    ZurenderEndPanelDrag(view);
}

void ZurenderMfcListCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        m_dragView = SessionView();
        m_dragging = true;
        ZurenderBeginPanelDrag(m_dragView,
                               event->button() == Qt::LeftButton ? kZurenderDragLeft : kZurenderDragRight,
                               kZurenderDragFromList);
    }
    LcListCtrl::mousePressEvent(event);
}

void ZurenderMfcListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    LcListCtrl::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        EndDrag();
}

void ZurenderMfcListCtrl::startDrag(Qt::DropActions supportedActions)
{
    LcListCtrl::startDrag(supportedActions);
    // The platform drag took the release.
    EndDrag();
}

void ZurenderMfcListCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu takes the release that would end the drag: a menu means
    // there is none.
    if (event->reason() == QContextMenuEvent::Mouse && ZurenderGetDragSource() == kZurenderDragFromList)
        EndDrag();
    LcListCtrl::contextMenuEvent(event);
}
