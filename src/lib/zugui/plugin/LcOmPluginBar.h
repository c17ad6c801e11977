// LcOmPluginBar, LcOmPluginBarList: the main frame's bars of dock-bar
// plug-ins. The list finds the interface plug-ins of the plug-in database,
// gives each dock-bar plug-in a control id, has the plug-ins create their
// bars, and passes layout, saved state and commands on to the bars. It also
// holds the references it took on the watcher plug-ins until it goes.
#pragma once

#include <memory>
#include <vector>

#include "bars/LcOmControlBarInfo.h"
#include "cmd/LcOmCmdRouter.h"

class LcOmDockBarPlugin;
class LcOmResizableControlBar;
class LcOmWatcherPlugin;
class LcOpState;
class QMainWindow;

// One plug-in bar: the bar (owned; null until created), the plug-in (one
// reference, released with the record) and the bar's control id.
class LcOmPluginBar
{
public:
    LcOmPluginBar(LcOmResizableControlBar *bar, LcOmDockBarPlugin *plugin, unsigned id);
    ~LcOmPluginBar();
    // A record owns its bar: it is never copied.
    LcOmPluginBar(const LcOmPluginBar &) = delete;
    LcOmPluginBar &operator=(const LcOmPluginBar &) = delete;

    LcOmResizableControlBar *m_bar;
    LcOmDockBarPlugin *m_plugin;
    unsigned m_id;
};

class LcOmPluginBarList : public LcOmCmdHandler
{
public:
    // The control ids of the interference-test and the materials modules'
    // bars, and the first of the other plug-ins' bars.
    static constexpr unsigned kCollidorBarId = 59411;
    static constexpr unsigned kRenderBarId = 59412;
    static constexpr unsigned kFirstOtherBarId = 59492;

    LcOmPluginBarList() = default;
    ~LcOmPluginBarList() override;
    LcOmPluginBarList(const LcOmPluginBarList &) = delete;
    LcOmPluginBarList &operator=(const LcOmPluginBarList &) = delete;

    // Builds the records from the plug-in database (deleting the old ones):
    // every dock-bar plug-in, in database order, referenced, without a bar.
    // Watcher plug-ins are referenced too, until the list goes.
    void LoadFromPlugins();
    // Has every plug-in create its bar; 1 when all were created (the others
    // are still made when one fails).
    int Create(QMainWindow *frame, LcOpState *state);
    // The operations below pass over a plug-in whose bar could not be made.
    void InitLayout(QMainWindow *frame);
    // Each bar's saved state under its plug-in's name; 1 when every bar
    // found one (or there are no bars).
    int LoadState(LcOmControlBarInfoList *barInfos);
    void SaveState(LcOmControlBarInfoList *barInfos);
    // Offers the command to the bars that handle commands, in order.
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;
    // The first record of the plug-in, or null.
    LcOmPluginBar *FindBarForPlugin(const LcOmDockBarPlugin *plugin) const;

    int GetCount() const { return static_cast<int>(m_bars.size()); }
    LcOmPluginBar *GetAt(int index) const { return m_bars[static_cast<size_t>(index)].get(); }

private:
    void Clear();

    std::vector<std::unique_ptr<LcOmPluginBar>> m_bars;
    std::vector<LcOmWatcherPlugin *> m_watchers;
};
