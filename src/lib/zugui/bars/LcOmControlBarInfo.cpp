// A bar's dock state in the application profile.

#include "bars/LcOmControlBarInfo.h"

#include <QMainWindow>
#include <string>

#include "bars/CSizingControlBarG.h"
#include "profile/LcOmAppProfile.h"

namespace
{
std::string Section(const char *name)
{
    return std::string(name ? name : "") + "-Bar0";
}

bool IsDockArea(int area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ||
           area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}
} // namespace

LcOmControlBarInfo LcOmControlBarInfo::FromBar(CSizingControlBarG *bar)
{
    LcOmControlBarInfo info;
    info.m_pBar = bar;
    info.m_bVisible = bar->isVisible() || (bar->GetFrame() && !bar->isHidden()) ? 1 : 0;
    info.m_bFloating = bar->isFloating() ? 1 : 0;
    if (bar->GetFrame() && !bar->isFloating())
        info.m_nDockArea = int(bar->GetFrame()->dockWidgetArea(bar));
    info.m_pointPos = bar->geometry().topLeft();
    return info;
}

int LcOmControlBarInfo::SaveState(const char *name) const
{
    LcOmAppProfileSave save;
    std::string section = Section(name);
    int ok = LcOmAppProfile::WriteProfileInt(section.c_str(), "Visible", m_bVisible);
    ok &= LcOmAppProfile::WriteProfileInt(section.c_str(), "Floating", m_bFloating);
    ok &= LcOmAppProfile::WriteProfileInt(section.c_str(), "DockArea", m_nDockArea);
    ok &= LcOmAppProfile::WriteProfileInt(section.c_str(), "XPos", m_pointPos.x());
    ok &= LcOmAppProfile::WriteProfileInt(section.c_str(), "YPos", m_pointPos.y());
    return ok;
}

int LcOmControlBarInfo::LoadState(const char *name)
{
    std::string section = Section(name);
    const int kAbsent = -1;
    int floating = LcOmAppProfile::GetProfileInt(section.c_str(), "Floating", kAbsent);
    if (floating == kAbsent)
        return 0;
    m_bFloating = floating ? 1 : 0;
    m_bVisible = LcOmAppProfile::GetProfileInt(section.c_str(), "Visible", m_bVisible) ? 1 : 0;
    int area = LcOmAppProfile::GetProfileInt(section.c_str(), "DockArea", m_nDockArea);
    // A damaged area docks where the bar was.
    if (IsDockArea(area))
        m_nDockArea = area;
    m_pointPos.setX(LcOmAppProfile::GetProfileInt(section.c_str(), "XPos", m_pointPos.x()));
    m_pointPos.setY(LcOmAppProfile::GetProfileInt(section.c_str(), "YPos", m_pointPos.y()));
    return 1;
}

void LcOmControlBarInfo::Apply(QMainWindow *frame) const
{
    if (!m_pBar || !frame)
        return;
    if (m_bFloating) {
        m_pBar->setFloating(true);
        m_pBar->move(m_pointPos);
    } else {
        frame->addDockWidget(Qt::DockWidgetArea(m_nDockArea), m_pBar);
        m_pBar->setFloating(false);
    }
    m_pBar->setVisible(m_bVisible != 0);
    m_pBar->ApplyStateSize();
}
