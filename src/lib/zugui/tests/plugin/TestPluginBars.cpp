// The frame's plug-in bars over the interface plug-in test module: control
// ids by name and order, bars created (one failing), layout, saved state
// through the application profile, commands, and the watchers started after
// the layout is loaded, in the tests' desktop host.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "../TestQtApplication.h"
#include "../desktop/DesktopTestHost.h"
#include "../offscreen/OffscreenTestSupport.h"
#include "bars/LcOmResizableControlBar.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugin/LcOmPluginBar.h"
#include "plugindb/LcOpDB.h"
#include "profile/LcOmAppProfile.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The build has to define this macro as the path of the module file, which SetUp opens and copies.
const char *const kModule = TK_TEST_GUI_PLUGIN;

// The module's plug-ins in database order and the counts each keeps.
const char *const kBars[] = {"zurender", "tk_bar_one", "zupcollidor", "tk_bar_two"};

// Loads the module from a folder that holds nothing else, then hands every plug-in an array of the
// fixture to count in. The tests read those arrays directly after each call on the list.
class PluginBars : public offscreentest::OffscreenFixture
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        OffscreenFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with no usable folder.
        if (HasFatalFailure())
            return;
        LcOmAppProfile::SetRegistryKey("PluginBarTest");
        m_plugins = m_dir + "/plugins";
        ASSERT_EQ(mkdir(m_plugins.c_str(), 0700), 0);
        {
            std::ifstream in(kModule, std::ios::binary);
            ASSERT_TRUE(in.good()) << kModule;
            // The unnamed output stream closes at the end of this statement, so the copy is
            // complete before the folder is searched for plug-ins.
            std::ofstream(m_plugins + "/libzupguitest.so", std::ios::binary) << in.rdbuf();
        }
        LcUWideStringBuffer dir;
        dir.SetFromUTF8String(m_plugins.c_str());
        LcOpDB::LoadPlugins(dir.GetString(), 1);
        for (int i = 0; i < 4; ++i) {
            // The cast gives null for an unknown name as well as for a plug-in of another kind,
            // and the assertion catches both.
            m_bar_plugins[i] = dynamic_cast<LcOmDockBarPlugin *>(LcOpDB::GetPluginByName(kBars[i]));
            ASSERT_NE(m_bar_plugins[i], nullptr) << kBars[i];
            // Command 1 passes the array's address, not a copy; the plug-in keeps writing to it as
            // the test goes on.
            m_bar_plugins[i]->ExecuteCommand(1, 0, m_bar_counts[i], nullptr, nullptr);
        }
        m_watcher = dynamic_cast<LcOmWatcherPlugin *>(LcOpDB::GetPluginByName("tk_watcher"));
        ASSERT_NE(m_watcher, nullptr);
        m_watcher->ExecuteCommand(1, 0, m_watcher_counts, nullptr, nullptr);
    }
    void TearDown() override
    {
        OffscreenFixture::TearDown();
        // rmdir removes only an empty folder, so the module goes first.
        unlink((m_plugins + "/libzupguitest.so").c_str());
        rmdir(m_plugins.c_str());
    }

    std::string m_plugins;
    LcOmDockBarPlugin *m_bar_plugins[4] = {};
    LcOmWatcherPlugin *m_watcher = nullptr;
    // Per bar: creations, control id, layout, state loading, saves and commands taken. Slots 2 and
    // 3 hold positions in one running sequence, comparable with slot 3 of the watcher's array.
    int m_bar_counts[4][6] = {};
    int m_watcher_counts[5] = {};
};

TEST_F(PluginBars, TheKnownModulesKeepTheirIdsAndTheOthersCountOn)
{
    LcOmPluginBarList list;
    list.LoadFromPlugins();
    ASSERT_EQ(list.GetCount(), 4);
    // zurender and zupcollidor have fixed ids, 59412 and 59411. The other two are numbered from
    // 59492 in database order, and the known ones between them use up no number.
    const unsigned ids[] = {59412, 59492, 59411, 59493};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetAt(i)->m_plugin, m_bar_plugins[i]);
        EXPECT_EQ(list.GetAt(i)->m_id, ids[i]) << kBars[i];
        EXPECT_EQ(list.GetAt(i)->m_bar, nullptr);
        EXPECT_EQ(list.FindBarForPlugin(m_bar_plugins[i]), list.GetAt(i));
        // Referenced, which activated it.
        EXPECT_EQ(m_bar_plugins[i]->GetActivationCount(), 1);
    }
    EXPECT_EQ(m_watcher->GetActivationCount(), 1);
    // Loading again replaces the records, not adds to them or the references.
    list.LoadFromPlugins();
    EXPECT_EQ(list.GetCount(), 4);
    // Still 1 after two loads: the reference of the replaced record was released, or this would be
    // 2.
    EXPECT_EQ(m_bar_plugins[0]->GetActivationCount(), 1);
    EXPECT_EQ(m_watcher->GetActivationCount(), 1);
    EXPECT_EQ(list.FindBarForPlugin(nullptr), nullptr);
}

TEST_F(PluginBars, TheListReleasesItsReferencesAsItGoes)
{
    {
        LcOmPluginBarList list;
        list.LoadFromPlugins();
    }
    // The inner scope has destroyed the list by now, and the plug-ins, watcher included, are no
    // longer active.
    for (LcOmDockBarPlugin *plugin : m_bar_plugins)
        EXPECT_EQ(plugin->GetActivationCount(), 0) << plugin->GetName();
    EXPECT_EQ(m_watcher->GetActivationCount(), 0);
}

TEST_F(PluginBars, AFailingBarLeavesCreateZeroAndTheOthersBuilt)
{
    desktoptest::MainWindow frame(nullptr);
    LcOmPluginBarList list;
    list.LoadFromPlugins();
    // Command 2 with 1 makes tk_bar_one fail to create its bar; with 0 it works again.
    m_bar_plugins[1]->ExecuteCommand(2, 1, nullptr, nullptr, nullptr);
    // One failure makes the result 0 but does not stop the loop, so the two bars after the failing
    // one are built as well.
    EXPECT_EQ(list.Create(&frame, m_kernel.get()), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetAt(i)->m_bar != nullptr, i != 1) << kBars[i];
        EXPECT_EQ(m_bar_counts[i][0], i != 1 ? 1 : 0);
    }
    EXPECT_EQ(m_bar_counts[2][1], 59411);
    EXPECT_EQ(list.GetAt(2)->m_bar->parentWidget(), &frame);

    m_bar_plugins[1]->ExecuteCommand(2, 0, nullptr, nullptr, nullptr);
    // The same list can be asked again, and the bar that was missing now gets its id.
    EXPECT_EQ(list.Create(&frame, m_kernel.get()), 1);
    EXPECT_EQ(m_bar_counts[1][1], 59492);
}

TEST_F(PluginBars, WatchersStartAfterTheLayoutIsLoaded)
{
    // The frame's creation: bars, their layout, their saved state, then
    // the watchers; saved state on close.
    auto frame = std::make_unique<desktoptest::MainWindow>(nullptr);
    auto list = std::make_unique<LcOmPluginBarList>();
    list->LoadFromPlugins();
    ASSERT_EQ(list->Create(frame.get(), m_kernel.get()), 1);
    list->InitLayout(frame.get());
    LcOmControlBarInfoList infos;
    // Nothing stored yet.
    EXPECT_EQ(list->LoadState(&infos), 0);
    LcOmWatcherPlugin::StartAll(m_kernel.get());
    for (int i = 0; i < 4; ++i) {
        // The order is layout, then saved state, then watcher start. A watcher started earlier
        // could see bars that are not yet in place.
        EXPECT_GT(m_bar_counts[i][2], 0) << kBars[i];
        EXPECT_GT(m_bar_counts[i][3], m_bar_counts[i][2]) << kBars[i];
        EXPECT_GT(m_watcher_counts[3], m_bar_counts[i][3]) << kBars[i];
    }
    EXPECT_EQ(m_watcher_counts[0], 1);
    EXPECT_EQ(m_watcher_counts[4], 1);

    // Commands reach the bar that takes them, and only that one.
    EXPECT_EQ(list->OnCmdMsg(59411 + 1000), 1);
    // The module's bars each take the command 1000 above their own id, here 60493 for tk_bar_two.
    EXPECT_EQ(list->OnCmdMsg(59493 + 1000), 1);
    EXPECT_EQ(list->OnCmdMsg(12345), 0);
    EXPECT_EQ(m_bar_counts[2][5], 1);
    EXPECT_EQ(m_bar_counts[3][5], 1);
    EXPECT_EQ(m_bar_counts[0][5] + m_bar_counts[1][5], 0);

    LcOmControlBarInfoList saved;
    list->SaveState(&saved);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_bar_counts[i][4], 1);
    m_watcher->StopWatcher(m_kernel.get());
    // The list goes before the frame, which is the parent window of its bars.
    list.reset();
    frame.reset();

    // What was saved is found again under each plug-in's name.
    frame = std::make_unique<desktoptest::MainWindow>(nullptr);
    list = std::make_unique<LcOmPluginBarList>();
    list->LoadFromPlugins();
    ASSERT_EQ(list->Create(frame.get(), m_kernel.get()), 1);
    list->InitLayout(frame.get());
    LcOmControlBarInfoList again;
    // The list of infos starts empty, so a result of 1 can come only from what SaveState left in
    // the application profile.
    EXPECT_EQ(list->LoadState(&again), 1);
}

// Runs without the fixture, so the module is not loaded. An empty list counts as success: Create
// gives 1 even without a frame, and LoadState gives 1, where four bars with nothing stored gave 0.
TEST(PluginBarsEmpty, WithoutInterfacePluginsThereIsNothingToDo)
{
    LcOmPluginBarList list;
    list.LoadFromPlugins();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Create(nullptr, nullptr), 1);
    LcOmControlBarInfoList infos;
    EXPECT_EQ(list.LoadState(&infos), 1);
    EXPECT_EQ(list.OnCmdMsg(59411 + 1000), 0);
}

} // namespace
