// The interface plug-in module of the desktop and control tests
// (libzupguitest.so), loaded from a plug-in folder. In database order it
// hands over the dock-bar plug-ins "zurender", "tk_bar_one", "zupcollidor"
// and "tk_bar_two", then the watcher "tk_watcher".
//
// A test binds an int array of its own to a plug-in (ExecuteCommand
// kBindCommand, in1 the array) and the plug-in counts into it, so the
// counts outlive the module. Every recorded step also takes the next number
// of one sequence that the module's plug-ins share, so a test can tell the
// order of steps across plug-ins.
//   dock bar: [0] bars created, [1] the id given, [2] InitLayout's number,
//             [3] LoadState's number, [4] saves, [5] commands handled.
//   watcher:  [0] starts, [1] notifications heard, [2] stops, [3] the last
//             start's number, [4] 1 while watching.
// kFailCommand with subcommand 1 makes a dock bar's CreateBar fail.
// A bar handles the command whose id is its control id + 1000.

#include "bars/LcOmResizableControlBar.h"
#include "cmd/LcOmCmdRouter.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugin/LcOpPluginList.h"
#include "string/LcUWideStringBuffer.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

constexpr long kBindCommand = 1;
constexpr long kFailCommand = 2;

int g_sequence = 0;

class TestBar : public LcOmResizableControlBar, public LcOmCmdHandler
{
public:
    TestBar(unsigned id, int *counts) : m_id(id), m_counts(counts) {}
    void InitLayout(QMainWindow *) override
    {
        if (m_counts)
            m_counts[2] = ++g_sequence;
    }
    int LoadState(const char *name, LcOmControlBarInfoList *barInfos) override
    {
        if (m_counts)
            m_counts[3] = ++g_sequence;
        return LcOmResizableControlBar::LoadState(name, barInfos);
    }
    void SaveState(const char *name, LcOmControlBarInfoList *barInfos) override
    {
        if (m_counts)
            ++m_counts[4];
        LcOmResizableControlBar::SaveState(name, barInfos);
    }
    int OnCmdMsg(unsigned id) override
    {
        if (id != m_id + 1000)
            return 0;
        if (m_counts)
            ++m_counts[5];
        return 1;
    }

private:
    unsigned m_id;
    int *m_counts;
};

class TestDockBarPlugin : public LcOmDockBarPlugin
{
public:
    explicit TestDockBarPlugin(const char *name) : LcOmDockBarPlugin(0, name, 1) {}

    void GetBarTitle(LcUWideStringBuffer *title) override
    {
        title->SetString(reinterpret_cast<const unsigned short *>(u"Test bar"));
    }
    LcOmResizableControlBar *CreateBar(QMainWindow *parent, unsigned id, LcOpState *) override
    {
        if (m_fail)
            return nullptr;
        auto *bar = new TestBar(id, m_counts);
        if (!bar->Create(GetName(), parent, QSize(120, 80), 1, 0, id, 0)) {
            delete bar;
            return nullptr;
        }
        if (m_counts) {
            ++m_counts[0];
            m_counts[1] = static_cast<int>(id);
        }
        return bar;
    }

protected:
    int IExecuteCommand(long command, long subcommand, void *in1, void *, void **) override
    {
        if (command == kBindCommand)
            m_counts = static_cast<int *>(in1);
        else if (command == kFailCommand)
            m_fail = subcommand != 0;
        else
            return 0;
        return 1;
    }

private:
    int *m_counts = nullptr;
    bool m_fail = false;
};

class CountingWatcher : public LcOpStateWatcher
{
public:
    int *m_counts = nullptr;
    void Notify(unsigned, Access) override
    {
        if (m_counts)
            ++m_counts[1];
    }
};

class TestWatcherPlugin : public LcOmWatcherPlugin
{
public:
    TestWatcherPlugin() : LcOmWatcherPlugin(0, "tk_watcher", 1) {}

    void StartWatcher(LcOpState *state) override
    {
        m_watcher.m_counts = m_counts;
        m_watcher.BeginWatch(state, ~0u);
        if (m_counts) {
            ++m_counts[0];
            m_counts[3] = ++g_sequence;
            m_counts[4] = 1;
        }
    }
    void StopWatcher(LcOpState *) override
    {
        m_watcher.EndWatch();
        if (m_counts) {
            ++m_counts[2];
            m_counts[4] = 0;
        }
    }

protected:
    int IExecuteCommand(long command, long, void *in1, void *, void **) override
    {
        if (command != kBindCommand)
            return 0;
        m_counts = static_cast<int *>(in1);
        m_watcher.m_counts = m_counts;
        return 1;
    }

private:
    int *m_counts = nullptr;
    CountingWatcher m_watcher;
};

} // namespace

extern "C" __attribute__((visibility("default"))) void LcOpPluginMainzupguitest(LcOpPluginList *list)
{
    list->PushBack(new TestDockBarPlugin("zurender"));
    list->PushBack(new TestDockBarPlugin("tk_bar_one"));
    list->PushBack(new TestDockBarPlugin("zupcollidor"));
    list->PushBack(new TestDockBarPlugin("tk_bar_two"));
    list->PushBack(new TestWatcherPlugin);
}
