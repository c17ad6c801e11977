/*
 * Keeps the main frame's plug-in bars together with the plug-in references they depend on.
 * LoadFromPlugins must run first: it takes the references and assigns control ids, and Create then
 * asks each recorded plug-in for its bar. Layout, state and command calls walk the same records in
 * database order and skip those without a bar. Clear, run by a reload and by the destructor, gives
 * everything back.
 */
#include "plugin/LcOmPluginBar.h"

#include <cstring>

#include "bars/LcOmResizableControlBar.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugindb/LcOpDB.h"

LcOmPluginBar::LcOmPluginBar(LcOmResizableControlBar *bar, LcOmDockBarPlugin *plugin, unsigned id)
    : m_bar(bar), m_plugin(plugin), m_id(id)
{}

LcOmPluginBar::~LcOmPluginBar()
{
    // The bar goes first, while the plug-in that made it is still referenced.
    delete m_bar;
    if (m_plugin)
        m_plugin->Unref();
}

LcOmPluginBarList::~LcOmPluginBarList()
{
    Clear();
}

void LcOmPluginBarList::Clear()
{
    m_bars.clear();
    // The records release their own plug-ins, but the watchers are plain pointers and must be
    // released by hand.
    for (LcOmWatcherPlugin *watcher : m_watchers)
        watcher->Unref();
    m_watchers.clear();
}

void LcOmPluginBarList::LoadFromPlugins()
{
    Clear();
    // Only plug-ins without a fixed id use up a number: an unlisted one, "zupcollidor" and another
    // unlisted one get 59492, 59411 and 59493.
    unsigned next = kFirstOtherBarId;
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!plugin || plugin->GetType() != LcOpPlugin::ePLUGIN_GUI)
            continue;
        if (LcOmGUIPlugin::IsType(plugin, LcOmGUIPlugin::eGUI_DOCK_BAR)) {
            auto *dock = static_cast<LcOmDockBarPlugin *>(plugin);
            unsigned id;
            if (std::strcmp(dock->GetName(), "zupcollidor") == 0)
                id = kCollidorBarId;
            else if (std::strcmp(dock->GetName(), "zurender") == 0)
                id = kRenderBarId;
            else
                id = next++;
            // The first reference activates the plug-in.
            dock->Ref();
            // The record takes over the reference just added; its constructor adds none.
            m_bars.push_back(std::make_unique<LcOmPluginBar>(nullptr, dock, id));
        } else if (LcOmGUIPlugin::IsType(plugin, LcOmGUIPlugin::eGUI_WATCHER)) {
            auto *watcher = static_cast<LcOmWatcherPlugin *>(plugin);
            watcher->Ref();
            m_watchers.push_back(watcher);
        }
    }
}

int LcOmPluginBarList::Create(QMainWindow *frame, LcOpState *state)
{
    int all = 1;
    for (const auto &record : m_bars) {
        // A repeated Create replaces the old bar; on the first call the pointer is null and the
        // delete does nothing.
        delete record->m_bar;
        record->m_bar = record->m_plugin->CreateBar(frame, record->m_id, state);
        if (!record->m_bar)
            all = 0;
    }
    return all;
}

void LcOmPluginBarList::InitLayout(QMainWindow *frame)
{
    for (const auto &record : m_bars)
        if (record->m_bar)
            record->m_bar->InitLayout(frame);
}

int LcOmPluginBarList::LoadState(LcOmControlBarInfoList *barInfos)
{
    int all = 1;
    // A bar that fails to load does not stop the rest.
    for (const auto &record : m_bars)
        if (record->m_bar && !record->m_bar->LoadState(record->m_plugin->GetName(), barInfos))
            all = 0;
    return all;
}

void LcOmPluginBarList::SaveState(LcOmControlBarInfoList *barInfos)
{
    for (const auto &record : m_bars)
        if (record->m_bar)
            record->m_bar->SaveState(record->m_plugin->GetName(), barInfos);
}

int LcOmPluginBarList::OnCmdMsg(unsigned id)
{
    // The cast gives null both for a missing bar and for one that handles no commands. The first
    // bar to return nonzero ends the search.
    for (const auto &record : m_bars)
        if (auto *handler = dynamic_cast<LcOmCmdHandler *>(record->m_bar))
            if (handler->OnCmdMsg(id))
                return 1;
    return 0;
}

int LcOmPluginBarList::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    for (const auto &record : m_bars)
        if (auto *handler = dynamic_cast<LcOmCmdHandler *>(record->m_bar))
            if (handler->OnUpdateCmdUI(cmdUI))
                return 1;
    return 0;
}

LcOmPluginBar *LcOmPluginBarList::FindBarForPlugin(const LcOmDockBarPlugin *plugin) const
{
    for (const auto &record : m_bars)
        if (record->m_plugin == plugin)
            return record.get();
    return nullptr;
}
