/*
 * Keeps a tree sheet fitted to the bar's client area and ties the sheet's updating to the bar
 * being shown. Create makes the base bar first, then the sheet, and installs the event filter
 * last, once there is a sheet to size. Updating starts off; OnUpdateCmdUI and DelayShow then keep
 * the flag in step with visibility, and GetActiveCtrl reads that same flag.
 */
#include "seltree/LcOmSelectionTreeBar.h"

#include <QEvent>

LcOmSelectionTreeBar::LcOmSelectionTreeBar() : m_sheet("Selection Tree", 1)
{
    m_sheet.SetEnableUpdate(0);
}

LcOmSelectionTreeBar::~LcOmSelectionTreeBar()
{
    // The sheet is a member: it must not also be deleted as a child.
    m_sheet.setParent(nullptr);
}

int LcOmSelectionTreeBar::Create(const char *title, QMainWindow *parent, QSize defaultSize, int hasGripper,
                                 int captioned, unsigned id, unsigned long style)
{
    if (!LcOmResizableControlBar::Create(title, parent, defaultSize, hasGripper, captioned, id, style))
        return 0;
    if (!m_sheet.Create(GetClient()))
        return 0;
    m_sheet.setGeometry(GetClient()->rect());
    GetClient()->installEventFilter(this);
    return 1;
}

bool LcOmSelectionTreeBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GetClient() && event->type() == QEvent::Resize)
        m_sheet.setGeometry(GetClient()->rect());
    // The resize is only observed: the base still receives it and decides whether the event is
    // consumed.
    return LcOmResizableControlBar::eventFilter(watched, event);
}

void LcOmSelectionTreeBar::OnClientSize()
{
    LcOmResizableControlBar::OnClientSize();
    m_sheet.setGeometry(GetClient()->rect());
}

void LcOmSelectionTreeBar::OnUpdateCmdUI(QWidget *target, int disableIfNoHandler)
{
    LcOmResizableControlBar::OnUpdateCmdUI(target, disableIfNoHandler);
    m_sheet.SetEnableUpdate(isVisible() ? 1 : 0);
}

void LcOmSelectionTreeBar::DelayShow(int show)
{
    setVisible(show != 0);
    m_sheet.SetEnableUpdate(show);
}

LcOmStateSelectionTreeCtrl *LcOmSelectionTreeBar::GetActiveCtrl() const
{
    return m_sheet.IsEnableUpdate() ? m_sheet.GetActiveStateCtrl() : nullptr;
}
