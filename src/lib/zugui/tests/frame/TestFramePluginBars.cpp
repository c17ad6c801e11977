// The frame's plug-in bars over the interface plug-in test module: made
// with their ids, laid out, then loaded, before the watchers start; their
// commands reached through the frame's router; saved when the frame
// closes; a bar that cannot be made leaving the others and the frame whole.
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "FrameTestKit.h"
#include "bars/LcOmResizableControlBar.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The module's plug-ins in database order, and the ids their bars get.
const char *const kBars[] = {"zurender", "tk_bar_one", "zupcollidor", "tk_bar_two"};
const unsigned kIds[] = {59412, 59492, 59411, 59493};

class FramePluginBars : public frametest::FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_plugins = m_folder + "/plugins";
        ASSERT_EQ(mkdir(m_plugins.c_str(), 0700), 0);
        {
            std::ifstream in(TK_TEST_GUI_PLUGIN, std::ios::binary);
            ASSERT_TRUE(in.good());
            std::ofstream(m_plugins + "/libzupguitest.so", std::ios::binary) << in.rdbuf();
        }
        LcUWideStringBuffer dir;
        dir.SetFromUTF8String(m_plugins.c_str());
        LcOpDB::LoadPlugins(dir.GetString(), 1);
        for (int i = 0; i < 4; ++i) {
            m_bar_plugins[i] = dynamic_cast<LcOmDockBarPlugin *>(LcOpDB::GetPluginByName(kBars[i]));
            ASSERT_NE(m_bar_plugins[i], nullptr) << kBars[i];
            m_bar_plugins[i]->ExecuteCommand(1, 0, m_bar_counts[i], nullptr, nullptr);
        }
        m_watcher = dynamic_cast<LcOmWatcherPlugin *>(LcOpDB::GetPluginByName("tk_watcher"));
        ASSERT_NE(m_watcher, nullptr);
        m_watcher->ExecuteCommand(1, 0, m_watcher_counts, nullptr, nullptr);
    }
    void TearDown() override
    {
        m_frame.reset();
        FrameFixture::TearDown();
    }

    std::string m_plugins;
    LcOmDockBarPlugin *m_bar_plugins[4] = {};
    LcOmWatcherPlugin *m_watcher = nullptr;
    int m_bar_counts[4][6] = {};
    int m_watcher_counts[5] = {};
};

TEST_F(FramePluginBars, TheBarsAreMadeLaidOutAndLoadedBeforeTheWatchersStart)
{
    LcOmFrame *frame = MakeFrame();
    ASSERT_EQ(frame->GetPluginBars()->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kBars[i]);
        EXPECT_EQ(m_bar_counts[i][0], 1);
        EXPECT_EQ(m_bar_counts[i][1], int(kIds[i]));
        ASSERT_NE(frame->GetBarForId(kIds[i]), nullptr);
        EXPECT_EQ(frame->GetBarForId(kIds[i])->parentWidget(), frame);
        EXPECT_GT(m_bar_counts[i][2], 0);
        EXPECT_GT(m_bar_counts[i][3], m_bar_counts[i][2]);
        EXPECT_GT(m_watcher_counts[3], m_bar_counts[i][3]);
        EXPECT_EQ(frame->IsPluginBarVisible(m_bar_plugins[i]), 1);
    }
    EXPECT_EQ(m_watcher_counts[0], 1);

    // A bar's command goes through the frame's router to that bar only.
    EXPECT_EQ(frame->GetRouter()->Route(kIds[2] + 1000), 1);
    EXPECT_EQ(m_bar_counts[2][5], 1);
    EXPECT_EQ(m_bar_counts[0][5], 0);
    frame->SetPluginBarVisible(m_bar_plugins[1], 0);
    EXPECT_EQ(frame->IsPluginBarVisible(m_bar_plugins[1]), 0);

    // Closing saves every bar once, and the next frame reads it back.
    frame->show();
    QApplication::processEvents();
    ASSERT_TRUE(frame->close());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_bar_counts[i][4], 1) << kBars[i];
    frame = MakeFrame();
    EXPECT_EQ(frame->GetLayoutError(), LcOmDockState::eERR_NONE);
    EXPECT_EQ(frame->IsPluginBarVisible(m_bar_plugins[1]), 0);
    EXPECT_EQ(frame->IsPluginBarVisible(m_bar_plugins[0]), 1);
}

TEST_F(FramePluginBars, ABarThatCannotBeMadeLeavesTheOthersAndTheFrame)
{
    m_bar_plugins[1]->ExecuteCommand(2, 1, nullptr, nullptr, nullptr);
    LcOmFrame *frame = MakeFrame();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame->GetBarForId(kIds[i]) != nullptr, i != 1) << kBars[i];
    EXPECT_EQ(frame->IsPluginBarVisible(m_bar_plugins[1]), 0);
    EXPECT_EQ(m_watcher_counts[0], 1);
    frame->show();
    QApplication::processEvents();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(m_bar_counts[1][4], 0);
    EXPECT_EQ(m_bar_counts[0][4], 1);
    m_bar_plugins[1]->ExecuteCommand(2, 0, nullptr, nullptr, nullptr);
}

} // namespace
