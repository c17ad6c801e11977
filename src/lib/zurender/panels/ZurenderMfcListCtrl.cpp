#include "panels/ZurenderMfcListCtrl.h"

#include "panels/ZurenderDragState.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

ZurenderMfcListCtrl::ZurenderMfcListCtrl(QWidget *parent) : LcListCtrl(parent) {}

ZurenderMfcListCtrl::~ZurenderMfcListCtrl() = default;

void ZurenderMfcListCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        ZurenderBeginPanelDrag(m_sessionView, kZurenderDragLeft, kZurenderDragFromList);
    else if (event->button() == Qt::RightButton)
        ZurenderBeginPanelDrag(m_sessionView, kZurenderDragRight, kZurenderDragFromList);
    LcListCtrl::mousePressEvent(event);
}

void ZurenderMfcListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    LcListCtrl::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        ZurenderEndPanelDrag(m_sessionView);
}

void ZurenderMfcListCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu takes the release that would end the drag: a menu means
    // there is none.
    if (event->reason() == QContextMenuEvent::Mouse && ZurenderGetDragSource() == kZurenderDragFromList)
        ZurenderEndPanelDrag(m_sessionView);
    LcListCtrl::contextMenuEvent(event);
}
