// The main frame's bar table: each bar's control id, profile name and toggle
// command, and finding, showing and hiding the bars by it.
#include "frame/LcOmFrame.h"

#include <QDockWidget>
#include <QLayout>

#include "bars/LcOmResizableControlBar.h"
#include "collab/LcOmCollabBar.h"
#include "plugin/LcOmGUIPlugin.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "sets/LcOmSelectionSetBar.h"
#include "toolbar/LcOmToolBar.h"

// The layout code indexes this table by bar (kBars[bar].profileName), so the rows must stand in
// the order of the Bar values. The profile name becomes part of the section a bar's record is kept
// under, so changing one cuts the bar off from its saved place. The status bar has no name and
// command 0: it is in neither the load nor the save order, and it cannot be toggled.
const LcOmFrame::BarEntry LcOmFrame::kBars[eBAR_COUNT] = {
    {eBAR_STANDARD, 59392, "Standard Toolbar", 43118},
    {eBAR_STATUS, 59393, nullptr, 0},
    {eBAR_NAVIGATOR, 59404, "Navigator Toolbar", 43080},
    {eBAR_MODE, 59402, "Mode Toolbar", 43084},
    {eBAR_STYLE, 59403, "Style Toolbar", 43082},
    {eBAR_ANIM, 59410, "Animation Toolbar", 43197},
    {eBAR_CONTROL, 59395, "Control Toolbar", 43272},
    {eBAR_TILT, 59418, "Tilt Toolbar", 43083},
    {eBAR_SECTION, 59405, "Section Toolbar", 43105},
    {eBAR_PLAN_THUMBS, 59406, "Plan Thumbnail Toolbar", 43162},
    {eBAR_SECTION_THUMBS, 59407, "XSect Thumbnail Toolbar", 43163},
    {eBAR_VIEWPOINTS, 59408, "Viewpoints bar", 43038},
    {eBAR_TREE, 59409, "Tree bar", 43168},
    {eBAR_MESSAGE, 59396, "Message bar", 43227},
    {eBAR_FIND, 59397, "Find bar", 43232},
    {eBAR_SETS, 59398, "SelectionSets bar", 43233},
    {eBAR_REDLINE, 59399, "Redline bar", 43247},
    {eBAR_MEASURE, 59400, "Measure bar", 43157},
    {eBAR_FIND_OBJECT, 59401, "Find Object bar", 43290},
    {eBAR_ATTRIBUTE, 59413, "Attribute bar", 43301},
    {eBAR_COLLAB, 59414, "Collaborate bar", 43482},
};

const LcOmFrame::BarEntry *LcOmFrame::FindBarEntry(unsigned controlId)
{
    for (const BarEntry &entry : kBars)
        if (entry.controlId == controlId)
            return &entry;
    return nullptr;
}

const LcOmFrame::BarEntry *LcOmFrame::FindToggleEntry(unsigned command)
{
    // Zero is the status bar's mark for having no toggle command. Without the test, command 0
    // would match that row and toggle the status bar.
    for (const BarEntry &entry : kBars)
        if (command != 0 && entry.toggleCommand == command)
            return &entry;
    return nullptr;
}

// The cast gives null both for a bar that was not made and for one that is not an LcOmToolBar, so
// callers need one test for the two cases.
LcOmToolBar *LcOmFrame::GetToolBar(Bar bar) const
{
    return dynamic_cast<LcOmToolBar *>(m_bars[bar]);
}

LcOmSelectionTreeBar *LcOmFrame::GetSelectionTreeBar() const
{
    return dynamic_cast<LcOmSelectionTreeBar *>(m_bars[eBAR_TREE]);
}

LcOmSelectionSetBar *LcOmFrame::GetSelectionSetsBar() const
{
    return dynamic_cast<LcOmSelectionSetBar *>(m_bars[eBAR_SETS]);
}

// Looks among the frame's own bars first, then the plug-in bars, so a table row wins if a plug-in
// uses the same id. Id 59409 gives m_bars[eBAR_TREE], which is null while that bar does not exist.
// The layout code uses this to match saved records to bars.
QWidget *LcOmFrame::GetBarForId(unsigned controlId) const
{
    for (const BarEntry &entry : kBars)
        if (entry.controlId == controlId)
            return m_bars[entry.bar];
    for (int i = 0; i < const_cast<LcOmPluginBarList &>(m_plugin_bars).GetCount(); ++i) {
        const LcOmPluginBar *record = m_plugin_bars.GetAt(i);
        if (record->m_id == controlId)
            return record->m_bar;
    }
    return nullptr;
}

void LcOmFrame::ShowBar(Bar bar, bool show)
{
    // The tree bar gets DelayShow here and setVisible below as well; the collaboration bar gets
    // DelayShow alone.
    if (bar == eBAR_TREE && GetSelectionTreeBar())
        GetSelectionTreeBar()->DelayShow(show ? 1 : 0);
    if (auto *collab = bar == eBAR_COLLAB ? dynamic_cast<LcOmCollabBar *>(m_bars[bar]) : nullptr)
        collab->DelayShow(show ? 1 : 0);
    else if (QWidget *widget = m_bars[bar])
        widget->setVisible(show);
    // A sizing bar shown in a column of the left or right side beside
    // another takes no less than its first height: hidden before the
    // frame was first laid out, it would come back squeezed to its caption.
    auto *sizing = dynamic_cast<LcOmResizableControlBar *>(m_bars[bar]);
    if (show && sizing && !sizing->isFloating()) {
        const Qt::DockWidgetArea area = dockWidgetArea(sizing);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            // The layout counts the separator into the size asked for, so
            // a second request makes up what the first fell short by.
            int asked = kViewpointsHeight;
            for (int pass = 0; pass < 2; ++pass) {
                // Activating the layout applies the pending change, so that height() below is the
                // bar's present height and not the one before it was shown or resized.
                layout()->activate();
                const int shortfall = kViewpointsHeight - sizing->height();
                if (shortfall <= 0)
                    break;
                // For a wanted height H, the first pass asks for H. If the bar then stands at H -
                // 6, the second asks for H + 6. A bar already tall enough leaves the loop
                // untouched.
                asked = pass == 0 ? asked : asked + shortfall;
                resizeDocks({sizing}, {asked}, Qt::Vertical);
            }
        }
    }
}

bool LcOmFrame::IsBarVisible(Bar bar) const
{
    const QWidget *widget = m_bars[bar];
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the frame is not shown, and a toggle or menu check would then read the wrong state.
    return widget && !widget->isHidden();
}

void LcOmFrame::ToggleBar(Bar bar)
{
    ShowBar(bar, !IsBarVisible(bar));
}

void LcOmFrame::SetPluginBarVisible(LcOmDockBarPlugin *plugin, int show)
{
    LcOmPluginBar *record = m_plugin_bars.FindBarForPlugin(plugin);
    if (record && record->m_bar)
        record->m_bar->setVisible(show != 0);
}

int LcOmFrame::IsPluginBarVisible(LcOmDockBarPlugin *plugin) const
{
    const LcOmPluginBar *record = m_plugin_bars.FindBarForPlugin(plugin);
    return record && record->m_bar && !record->m_bar->isHidden() ? 1 : 0;
}
