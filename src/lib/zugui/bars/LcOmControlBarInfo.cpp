// The docking record of a dock bar or toolbar in the application profile.

#include "bars/LcOmControlBarInfo.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <string>

#include "bars/CSizingControlBarG.h"
#include "profile/LcOmAppProfile.h"
#include "text/LcOmDesktopResourceModule.h"

namespace
{

// Carries the docking state of one bar between the live widget, a record in memory and a section
// of the profile. Capture fills the record from the widget, SaveState and LoadState write and read
// the section, and Apply puts the record back on the widget through its frame. A record to be
// restored is captured first: LoadState falls back on the values it already holds, and Apply does
// nothing without the bar pointer that Capture sets. Saving and loading form the section name in
// the same way, so name "Tree" with index 0 is "Tree-Bar0" for both.
std::string Section(const char *name, int index)
{
    return std::string(name ? name : "") + "-Bar" + std::to_string(index);
}

// Dock widget and toolbar areas share the values 1, 2, 4 and 8.
bool IsArea(int area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ||
           area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

// Asks a sizing bar for its own frame first and falls back on the parent widget, giving null when
// that parent is no QMainWindow. The bar must not be null, which Capture makes sure of before the
// call.
QMainWindow *FrameOf(const QWidget *bar)
{
    if (auto *sizing = dynamic_cast<const CSizingControlBarG *>(bar))
        if (sizing->GetFrame())
            return sizing->GetFrame();
    return qobject_cast<QMainWindow *>(bar->parentWidget());
}

} // namespace

void LcOmControlBarInfo::Capture(const QWidget *bar)
{
    // The pointer loses its const because Apply later moves and shows the widget. It is not owned,
    // so the bar must outlive the record's use. It is set before the null test, so capturing null
    // also clears an earlier bar.
    m_pBar = const_cast<QWidget *>(bar);
    if (!bar)
        return;
    QMainWindow *frame = FrameOf(bar);
    auto *sizing = dynamic_cast<const CSizingControlBarG *>(bar);
    m_nBarID = sizing ? int(sizing->GetId()) : LcOmDesktopResourceModule::ControlId(bar);
    // A bar of a frame not yet shown counts as visible unless hidden itself.
    m_bVisible = (frame ? !bar->isHidden() : bar->isVisible()) ? 1 : 0;
    if (auto *dock = qobject_cast<const QDockWidget *>(bar)) {
        m_bFloating = dock->isFloating() ? 1 : 0;
        // A bar the frame holds on no side keeps the record's side, so the
        // record stays one a reader takes.
        if (frame && !dock->isFloating())
            if (const int area = int(frame->dockWidgetArea(const_cast<QDockWidget *>(dock))); IsArea(area))
                m_nDockArea = area;
        m_pointPos = dock->geometry().topLeft();
    } else if (auto *toolBar = qobject_cast<const QToolBar *>(bar)) {
        m_bFloating = toolBar->isFloating() ? 1 : 0;
        const int area = frame ? int(frame->toolBarArea(const_cast<QToolBar *>(toolBar))) : 0;
        // Unlike a dock bar, a toolbar on no known side does not keep the record's side but is
        // recorded at the top.
        m_nDockArea = IsArea(area) ? area : int(Qt::TopToolBarArea);
        m_pointPos = toolBar->pos();
    }
}

LcOmControlBarInfo LcOmControlBarInfo::FromBar(const QWidget *bar)
{
    LcOmControlBarInfo info;
    info.Capture(bar);
    return info;
}

int LcOmControlBarInfo::SaveState(const char *name, int index) const
{
    LcOmAppProfile::BeginSave();
    const std::string section = Section(name, index);
    const char *s = section.c_str();
    int ok = LcOmAppProfile::WriteProfileInt(s, "BarID", m_nBarID);
    // The results are joined with &=, not &&, so a failed write does not keep the later ones from
    // running and EndSave is always reached to match BeginSave.
    ok &= LcOmAppProfile::WriteProfileInt(s, "Visible", m_bVisible ? 1 : 0);
    ok &= LcOmAppProfile::WriteProfileInt(s, "Floating", m_bFloating ? 1 : 0);
    ok &= LcOmAppProfile::WriteProfileInt(s, "DockArea", m_nDockArea);
    ok &= LcOmAppProfile::WriteProfileInt(s, "XPos", m_pointPos.x());
    ok &= LcOmAppProfile::WriteProfileInt(s, "YPos", m_pointPos.y());
    ok &= LcOmAppProfile::EndSave();
    return ok;
}

int LcOmControlBarInfo::LoadState(const char *name, int index)
{
    const std::string section = Section(name, index);
    const char *s = section.c_str();
    const int kAbsent = -1;
    // "Floating" doubles as the test for the record's presence: without it the method returns
    // before any member has changed.
    const int floating = LcOmAppProfile::GetProfileInt(s, "Floating", kAbsent);
    if (floating == kAbsent)
        return 0;
    m_bFloating = floating ? 1 : 0;
    m_nBarID = LcOmAppProfile::GetProfileInt(s, "BarID", m_nBarID);
    m_bVisible = LcOmAppProfile::GetProfileInt(s, "Visible", m_bVisible) ? 1 : 0;
    // A damaged area docks where the bar was.
    const int area = LcOmAppProfile::GetProfileInt(s, "DockArea", m_nDockArea);
    if (IsArea(area))
        m_nDockArea = area;
    m_pointPos = QPoint(LcOmAppProfile::GetProfileInt(s, "XPos", m_pointPos.x()),
                        LcOmAppProfile::GetProfileInt(s, "YPos", m_pointPos.y()));
    return 1;
}

void LcOmControlBarInfo::Apply(QMainWindow *frame) const
{
    if (!m_pBar || !frame)
        return;
    if (auto *dock = qobject_cast<QDockWidget *>(m_pBar)) {
        if (m_bFloating) {
            dock->setFloating(true);
            // The move follows setFloating, since the place of a docked widget belongs to the
            // frame's layout and the recorded point is meant for a window of its own.
            dock->move(m_pointPos);
        } else {
            frame->addDockWidget(
                Qt::DockWidgetArea(IsArea(m_nDockArea) ? m_nDockArea : Qt::LeftDockWidgetArea), dock);
            dock->setFloating(false);
        }
        // Visibility is set after docking or floating, so that the recorded state has the last
        // word over whatever those calls did to it.
        dock->setVisible(m_bVisible != 0);
        if (auto *sizing = dynamic_cast<CSizingControlBarG *>(dock))
            sizing->ApplyStateSize();
    } else if (auto *toolBar = qobject_cast<QToolBar *>(m_pBar)) {
        frame->addToolBar(Qt::ToolBarArea(IsArea(m_nDockArea) ? m_nDockArea : Qt::TopToolBarArea), toolBar);
        toolBar->setVisible(m_bVisible != 0);
    }
}
