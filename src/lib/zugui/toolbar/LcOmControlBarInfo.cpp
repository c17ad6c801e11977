// A bar's docking record in the application profile.
#include "toolbar/LcOmControlBarInfo.h"

#include <QMainWindow>
#include <QToolBar>

#include <string>

#include "registry/LcUSysRegistry.h"
#include "text/LcOmDesktopResourceModule.h"

namespace
{

// The name "Main" with index 2 gives "Main-Bar2". A null name counts as empty and gives "-Bar2".
// SaveState and LoadState both build the section here, so a change of the format loses the records
// already saved.
std::string Section(const char *name, int index)
{
    return std::string(name ? name : "") + "-Bar" + std::to_string(index);
}

// Accepts a single side only: 0 (no area) and a combination such as left and right together, 3,
// are refused.
bool IsArea(int area)
{
    return area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea || area == Qt::TopToolBarArea ||
           area == Qt::BottomToolBarArea;
}

} // namespace

void LcOmControlBarInfo::Capture(const QToolBar *bar)
{
    // Apply needs a bar it can change, so the const goes here. The pointer is stored before the
    // null test, so capturing null clears the bar and leaves the other fields as they were.
    m_bar = const_cast<QToolBar *>(bar);
    if (!bar)
        return;
    m_barId = LcOmDesktopResourceModule::ControlId(bar);
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // frame is not on screen yet.
    m_visible = !bar->isHidden();
    m_floating = bar->isFloating();
    auto *frame = qobject_cast<QMainWindow *>(bar->parentWidget());
    // A bar whose parent is not a main window has no dock side and is recorded as docked at the
    // top.
    m_area = frame ? int(frame->toolBarArea(const_cast<QToolBar *>(bar))) : int(Qt::TopToolBarArea);
    m_position = bar->pos();
}

int LcOmControlBarInfo::SaveState(const char *name, int index) const
{
    const std::string section = Section(name, index);
    const char *s = section.c_str();
    const LcUSysRegistry::Mode mode = LcUSysRegistry::eUser;
    int ok = LcUSysRegistry::SetInt32(s, "BarID", m_barId, mode);
    // The results are joined with & and not &&, so a failed write does not keep the later ones
    // from being tried.
    ok &= LcUSysRegistry::SetInt32(s, "Visible", m_visible ? 1 : 0, mode);
    ok &= LcUSysRegistry::SetInt32(s, "Floating", m_floating ? 1 : 0, mode);
    ok &= LcUSysRegistry::SetInt32(s, "Area", m_area, mode);
    ok &= LcUSysRegistry::SetInt32(s, "XPos", m_position.x(), mode);
    ok &= LcUSysRegistry::SetInt32(s, "YPos", m_position.y(), mode);
    return ok;
}

int LcOmControlBarInfo::LoadState(const char *name, int index)
{
    const std::string section = Section(name, index);
    const char *s = section.c_str();
    const LcUSysRegistry::Mode mode = LcUSysRegistry::eUser;
    const int missing = -1;
    // The id decides whether there is a record at all. Without it the method returns before it
    // changes a field, and a stored id of -1 counts as no record.
    int id = LcUSysRegistry::GetInt32(s, "BarID", missing, mode);
    if (id == missing)
        return 0;
    m_barId = id;
    m_visible = LcUSysRegistry::GetInt32(s, "Visible", m_visible, mode) != 0;
    m_floating = LcUSysRegistry::GetInt32(s, "Floating", m_floating, mode) != 0;
    int area = LcUSysRegistry::GetInt32(s, "Area", m_area, mode);
    // Apply casts m_area straight to a Qt area, so a stored number that is not one side is dropped
    // and the earlier side stays.
    if (IsArea(area))
        m_area = area;
    m_position = QPoint(LcUSysRegistry::GetInt32(s, "XPos", m_position.x(), mode),
                        LcUSysRegistry::GetInt32(s, "YPos", m_position.y(), mode));
    return 1;
}

void LcOmControlBarInfo::Apply(QMainWindow *frame) const
{
    if (!frame || !m_bar)
        return;
    // Docking comes first and the visibility last, so the recorded visibility is what stands in
    // the end.
    frame->addToolBar(Qt::ToolBarArea(m_area), m_bar);
    m_bar->setVisible(m_visible);
}
