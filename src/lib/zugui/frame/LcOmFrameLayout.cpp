// The main frame's saved window placement and bar layout: read when the
// frame is made, written when it closes.
#include "frame/LcOmFrame.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <tuple>

#include "bars/CSizingControlBarG.h"
#include "bars/LcOmResizableControlBar.h"
#include "doc/LcOmDoc.h"
#include "plugin/LcOmGUIPlugin.h"
#include "profile/LcOmAppProfile.h"
#include "string/LcUStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "toolbar/LcOmToolBar.h"

namespace
{

// The bars whose records the layout reads, in reading order; the plug-in
// bars come after the attribute bar.
const LcOmFrame::Bar kLoadOrder[] = {
    LcOmFrame::eBAR_STANDARD,       LcOmFrame::eBAR_MODE,       LcOmFrame::eBAR_CONTROL,
    LcOmFrame::eBAR_STYLE,          LcOmFrame::eBAR_NAVIGATOR,  LcOmFrame::eBAR_PLAN_THUMBS,
    LcOmFrame::eBAR_SECTION_THUMBS, LcOmFrame::eBAR_VIEWPOINTS, LcOmFrame::eBAR_MESSAGE,
    LcOmFrame::eBAR_SETS,           LcOmFrame::eBAR_REDLINE,    LcOmFrame::eBAR_MEASURE,
    LcOmFrame::eBAR_FIND_OBJECT,    LcOmFrame::eBAR_FIND,       LcOmFrame::eBAR_TREE,
    LcOmFrame::eBAR_TILT,           LcOmFrame::eBAR_ATTRIBUTE,
};
const LcOmFrame::Bar kLoadOrderAfterPlugins[] = {LcOmFrame::eBAR_SECTION, LcOmFrame::eBAR_ANIM,
                                                 LcOmFrame::eBAR_COLLAB};
// Writing order; the plug-in bars come last.
const LcOmFrame::Bar kSaveOrder[] = {
    LcOmFrame::eBAR_STANDARD,       LcOmFrame::eBAR_MODE,       LcOmFrame::eBAR_STYLE,
    LcOmFrame::eBAR_CONTROL,        LcOmFrame::eBAR_NAVIGATOR,  LcOmFrame::eBAR_PLAN_THUMBS,
    LcOmFrame::eBAR_SECTION_THUMBS, LcOmFrame::eBAR_VIEWPOINTS, LcOmFrame::eBAR_TREE,
    LcOmFrame::eBAR_TILT,           LcOmFrame::eBAR_MESSAGE,    LcOmFrame::eBAR_FIND,
    LcOmFrame::eBAR_SETS,           LcOmFrame::eBAR_REDLINE,    LcOmFrame::eBAR_MEASURE,
    LcOmFrame::eBAR_FIND_OBJECT,    LcOmFrame::eBAR_ATTRIBUTE,  LcOmFrame::eBAR_SECTION,
    LcOmFrame::eBAR_ANIM,           LcOmFrame::eBAR_COLLAB,
};

} // namespace

int LcOmFrame::ReadPlacement(LcOmWindowPlacement *placement) const
{
    LcUStringBuffer text;
    const std::string section = GetRegistryClassName().toStdString();
    LcOmAppProfile::GetProfileString(section.c_str(), kPlacementValue, "", &text);
    if (text.IsNull() || !*text.GetString())
        return 0;
    return placement->Parse(text.GetString()) ? 1 : 0;
}

int LcOmFrame::WritePlacement(const LcOmWindowPlacement &placement) const
{
    const std::string section = GetRegistryClassName().toStdString();
    return LcOmAppProfile::WriteProfileString(section.c_str(), kPlacementValue, placement.Format().c_str());
}

LcOmWindowPlacement LcOmFrame::CapturePlacement() const
{
    LcOmWindowPlacement placement;
    const Qt::WindowStates states = windowState();
    if (!isVisible())
        placement.showCmd = LcOmWindowPlacement::kHide;
    else if (states & Qt::WindowMinimized)
        placement.showCmd = LcOmWindowPlacement::kMinimized;
    else if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        placement.showCmd = LcOmWindowPlacement::kMaximized;
    else
        placement.showCmd = LcOmWindowPlacement::kNormal;
    // The normal rectangle: what the window returns to from maximised or
    // minimised.
    const bool normal = !(states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    QRect r = normal ? geometry() : normalGeometry();
    if (!r.isValid())
        r = geometry();
    placement.left = r.left();
    placement.top = r.top();
    placement.right = r.left() + r.width();
    placement.bottom = r.top() + r.height();
    return placement;
}

void LcOmFrame::ShowAsPlaced()
{
    switch (m_has_placement ? m_placement.showCmd : LcOmWindowPlacement::kNormal) {
    case LcOmWindowPlacement::kMaximized:
        showMaximized();
        break;
    case LcOmWindowPlacement::kMinimized:
        showMinimized();
        break;
    default:
        show();
        break;
    }
}

QSize LcOmFrame::GetScreenSize() const
{
    if (m_screen_size.isValid())
        return m_screen_size;
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1280, 1024);
}

std::vector<std::pair<const char *, QWidget *>> LcOmFrame::LoadOrder() const
{
    std::vector<std::pair<const char *, QWidget *>> order;
    for (Bar bar : kLoadOrder)
        order.emplace_back(kBars[bar].profileName, m_bars[bar]);
    for (int i = 0; i < m_plugin_bars.GetCount(); ++i) {
        const LcOmPluginBar *record = m_plugin_bars.GetAt(i);
        order.emplace_back(record->m_plugin ? record->m_plugin->GetName() : "", record->m_bar);
    }
    for (Bar bar : kLoadOrderAfterPlugins)
        order.emplace_back(kBars[bar].profileName, m_bars[bar]);
    return order;
}

std::vector<std::pair<const char *, QWidget *>> LcOmFrame::SaveOrder() const
{
    std::vector<std::pair<const char *, QWidget *>> order;
    for (Bar bar : kSaveOrder)
        order.emplace_back(kBars[bar].profileName, m_bars[bar]);
    for (int i = 0; i < m_plugin_bars.GetCount(); ++i) {
        const LcOmPluginBar *record = m_plugin_bars.GetAt(i);
        order.emplace_back(record->m_plugin ? record->m_plugin->GetName() : "", record->m_bar);
    }
    return order;
}

std::string LcOmFrame::BarRecordSection(const char *name, QWidget *bar) const
{
    // Toolbars keep theirs below the frame's class name.
    if (dynamic_cast<LcOmToolBar *>(bar))
        return GetRegistryClassName().toStdString() + " " + name + "-Bar0";
    return std::string(name) + "-Bar0";
}

int LcOmFrame::LoadBarRecord(const char *name, QWidget *bar, LcOmControlBarInfoList *infos)
{
    // A bar's record joins the list only when the profile held one; the
    // others keep their places from the dock state or the default.
    LcOmControlBarInfoList own;
    int found = 0;
    if (auto *toolBar = dynamic_cast<LcOmToolBar *>(bar)) {
        found = toolBar->Load(GetRegistryClassName(), name, &own, &m_dock_state.m_arrBarInfo);
    } else if (auto *sizing = dynamic_cast<LcOmResizableControlBar *>(bar)) {
        found = sizing->LoadState(name, &own);
    } else {
        // A plain bar: its docking record under its name.
        auto info = std::make_unique<LcOmControlBarInfo>(LcOmControlBarInfo::FromBar(bar));
        found = info->LoadState(name, 0);
        own.push_back(std::move(info));
    }
    if (found)
        for (auto &info : own)
            infos->push_back(std::move(info));
    return found ? 1 : 0;
}

void LcOmFrame::SaveBarRecord(const char *name, QWidget *bar, LcOmControlBarInfoList *infos)
{
    if (auto *toolBar = dynamic_cast<LcOmToolBar *>(bar)) {
        // A toolbar with its default buttons keeps no record of its own: its
        // place goes with the dock state, and an older record must not stand
        // beside it.
        LcOmAppProfile::DeleteSection(BarRecordSection(name, bar).c_str());
        toolBar->Save(GetRegistryClassName(), name, infos);
        return;
    }
    if (auto *sizing = dynamic_cast<LcOmResizableControlBar *>(bar)) {
        sizing->SaveState(name, infos);
        return;
    }
    LcOmControlBarInfo::FromBar(bar).SaveState(name, 0);
    infos->erase(std::remove_if(infos->begin(), infos->end(),
                                [bar](const std::unique_ptr<LcOmControlBarInfo> &info) {
                                    return info && info->m_pBar == bar;
                                }),
                 infos->end());
}

int LcOmFrame::LoadLayout()
{
    m_layout_error = LcOmDockState::eERR_NONE;
    const LcOmDockState::Error dockError = m_dock_state.LoadState(kDockStateSection);
    if (dockError != LcOmDockState::eERR_NONE && dockError != LcOmDockState::eERR_NOT_SAVED) {
        m_layout_error = dockError;
        Warn("LcOmFrame::LoadLayout DamagedDockState");
        return 0;
    }
    // Every record the bars keep is read whole before any is used, so a
    // damaged one leaves the whole arrangement as it is.
    const auto order = LoadOrder();
    for (const auto &[name, bar] : order) {
        if (!bar)
            continue;
        LcOmControlBarInfo saved;
        LcOmDockState::Error error = LcOmDockState::CheckRecord(BarRecordSection(name, bar), &saved);
        // A bar's own record names that bar.
        if (error == LcOmDockState::eERR_NONE && saved.m_nBarID != LcOmControlBarInfo::FromBar(bar).m_nBarID)
            error = LcOmDockState::eERR_OUT_OF_RANGE;
        if (error != LcOmDockState::eERR_NONE && error != LcOmDockState::eERR_NOT_SAVED) {
            m_layout_error = error;
            m_dock_state.m_arrBarInfo.clear();
            Warn("LcOmFrame::LoadLayout DamagedBarRecord");
            return 0;
        }
    }
    LcOmControlBarInfoList infos;
    int found = 0;
    for (Bar bar : kLoadOrder)
        if (m_bars[bar] && LoadBarRecord(kBars[bar].profileName, m_bars[bar], &infos))
            found = 1;
    // The plug-in bars read theirs through their list; a record joins only
    // when the profile held one.
    LcOmControlBarInfoList plugins;
    m_plugin_bars.LoadState(&plugins);
    for (auto &info : plugins) {
        for (int i = 0; i < m_plugin_bars.GetCount(); ++i) {
            const LcOmPluginBar *record = m_plugin_bars.GetAt(i);
            if (info && record->m_bar && info->m_pBar == record->m_bar &&
                LcOmDockState::CheckRecord(BarRecordSection(record->m_plugin->GetName(), record->m_bar)) ==
                    LcOmDockState::eERR_NONE) {
                infos.push_back(std::move(info));
                found = 1;
                break;
            }
        }
    }
    for (Bar bar : kLoadOrderAfterPlugins)
        if (m_bars[bar] && LoadBarRecord(kBars[bar].profileName, m_bars[bar], &infos))
            found = 1;
    // Toolbars with their default buttons keep their places in the dock
    // state alone, so a dock state with records counts as a saved layout.
    if (!found && m_dock_state.m_arrBarInfo.empty())
        return 0;
    // Records a bar read for itself carry its id, whatever the profile says.
    for (auto &info : infos) {
        if (!info->m_pBar)
            continue;
        if (auto *sizing = dynamic_cast<const CSizingControlBarG *>(info->m_pBar))
            info->m_nBarID = int(sizing->GetId());
        else
            info->m_nBarID = LcOmDesktopResourceModule::ControlId(info->m_pBar);
    }
    LcOmControlBarInfoList &records = m_dock_state.m_arrBarInfo;
    for (auto &info : infos)
        records.push_back(std::move(info));
    const LcOmDockState::Error unique = LcOmDockState::CheckUnique(records);
    if (unique != LcOmDockState::eERR_NONE) {
        m_layout_error = unique;
        records.clear();
        Warn("LcOmFrame::LoadLayout DuplicateBarRecord");
        return 0;
    }
    LcOmDockState::Check(
        &records, [this](int id) { return id > 0 && GetBarForId(unsigned(id)) != nullptr; }, GetScreenSize());
    ApplyRecords(records);
    return 1;
}

void LcOmFrame::ApplyRecords(const LcOmControlBarInfoList &records)
{
    // The bars of a side go back in the order they stood there, not in the
    // order of the records: each is put after those already on its side,
    // so the records are taken line by line (rows of the top and bottom,
    // columns of the left and right) and along each line, and toolbars
    // that stood on different lines get a break between them.
    std::vector<const LcOmControlBarInfo *> docked;
    for (const auto &info : records) {
        if (!info->m_pBar)
            info->m_pBar = GetBarForId(unsigned(info->m_nBarID));
        if (!info->m_pBar)
            continue;
        if (info->m_bFloating)
            info->Apply(this);
        else
            docked.push_back(info.get());
    }
    const auto across = [](const LcOmControlBarInfo *info) {
        const bool side =
            info->m_nDockArea == Qt::LeftToolBarArea || info->m_nDockArea == Qt::RightToolBarArea;
        return std::pair(side ? info->m_pointPos.x() : info->m_pointPos.y(),
                         side ? info->m_pointPos.y() : info->m_pointPos.x());
    };
    std::stable_sort(docked.begin(), docked.end(),
                     [&](const LcOmControlBarInfo *a, const LcOmControlBarInfo *b) {
                         const bool aTool = qobject_cast<QToolBar *>(a->m_pBar) != nullptr;
                         const bool bTool = qobject_cast<QToolBar *>(b->m_pBar) != nullptr;
                         return std::tuple(aTool, a->m_nDockArea, across(a)) <
                                std::tuple(bTool, b->m_nDockArea, across(b));
                     });
    // The shown dock bars of the left and right sides stand in columns: a
    // bar saved at another distance across its side than the bar before it
    // opens a column of its own. Each column's first bar is placed first,
    // the columns side by side, and then the rest of each column below its
    // first, so that a column spans the side's whole height.
    struct Column
    {
        QDockWidget *first = nullptr;
        QDockWidget *last = nullptr;
        int line = 0;
        int width = 0;
    };
    std::map<int, std::vector<Column>> columns;
    // The bars below a column's first: the bar, its side and its column.
    std::vector<std::tuple<const LcOmControlBarInfo *, int, size_t>> below;
    std::vector<const LcOmControlBarInfo *> rest;
    for (const LcOmControlBarInfo *info : docked) {
        auto *dock = qobject_cast<QDockWidget *>(info->m_pBar);
        const bool side =
            info->m_nDockArea == Qt::LeftDockWidgetArea || info->m_nDockArea == Qt::RightDockWidgetArea;
        if (!dock || !side || !info->m_bVisible) {
            rest.push_back(info);
            continue;
        }
        std::vector<Column> &area = columns[info->m_nDockArea];
        const int line = across(info).first;
        if (area.empty() || area.back().line != line)
            area.push_back({dock, dock, line, 0});
        else
            below.emplace_back(info, info->m_nDockArea, area.size() - 1);
        Column &column = area.back();
        if (auto *sizing = dynamic_cast<CSizingControlBarG *>(dock))
            column.width = std::max(
                column.width, sizing->CalcDynamicLayout(-1, CSizingControlBarG::kLayoutVertDock).width());
    }
    const auto place = [](QDockWidget *dock) {
        dock->setFloating(false);
        dock->setVisible(true);
    };
    for (auto &[area, list] : columns)
        for (size_t i = 0; i < list.size(); ++i) {
            if (i == 0)
                addDockWidget(Qt::DockWidgetArea(area), list[i].first);
            else
                splitDockWidget(list[i - 1].first, list[i].first, Qt::Horizontal);
            place(list[i].first);
        }
    for (const auto &[info, area, index] : below) {
        Column &column = columns[area][index];
        auto *dock = qobject_cast<QDockWidget *>(info->m_pBar);
        splitDockWidget(column.last, dock, Qt::Vertical);
        place(dock);
        column.last = dock;
    }
    // Each column as wide as its widest bar (placing a bar widened its
    // column to the widest of the whole side).
    QList<QDockWidget *> heads;
    QList<int> widths;
    for (const auto &[area, list] : columns)
        for (const Column &column : list)
            if (column.width > 0) {
                heads.push_back(column.first);
                widths.push_back(column.width);
            }
    std::map<int, int> lastLine;
    for (const LcOmControlBarInfo *info : rest) {
        if (qobject_cast<QToolBar *>(info->m_pBar)) {
            const int line = across(info).first;
            const auto last = lastLine.find(info->m_nDockArea);
            if (last != lastLine.end() && last->second != line)
                addToolBarBreak(Qt::ToolBarArea(info->m_nDockArea));
            lastLine[info->m_nDockArea] = line;
        }
        info->Apply(this);
    }
    if (!heads.isEmpty())
        resizeDocks(heads, widths, Qt::Horizontal);
}

void LcOmFrame::SaveLayout()
{
    LcOmAppProfileSave save;
    // The records of every bar as it is now; each bar takes its own out.
    LcOmControlBarInfoList working;
    for (const auto &[name, bar] : SaveOrder())
        if (bar)
            working.push_back(std::make_unique<LcOmControlBarInfo>(LcOmControlBarInfo::FromBar(bar)));
    for (Bar bar : kSaveOrder)
        if (m_bars[bar])
            SaveBarRecord(kBars[bar].profileName, m_bars[bar], &working);
    m_plugin_bars.SaveState(&working);
    m_dock_state.m_arrBarInfo = std::move(working);
    m_dock_state.SaveState(kDockStateSection);
}

void LcOmFrame::closeEvent(QCloseEvent *event)
{
    LcOmWindowPlacement placement = CapturePlacement();
    if (placement.showCmd == LcOmWindowPlacement::kMinimized ||
        placement.showCmd == LcOmWindowPlacement::kHide)
        placement.showCmd = LcOmWindowPlacement::kNormal;
    else
        SaveLayout();
    WritePlacement(placement);
    if (m_document && !m_document->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    event->accept();
}
