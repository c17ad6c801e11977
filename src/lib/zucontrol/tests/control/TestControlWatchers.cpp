// Watcher interface plug-ins follow the control's state from its window's
// creation, with a reference held, and are detached as the control goes.
// The plug-in comes from the desktop's interface plug-in test module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ControlTestKit.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
using namespace controltest;

class ControlWatchers : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string dir = m_folder.Path() + "/plugins";
        std::filesystem::create_directory(dir);
        std::filesystem::copy_file(TK_TEST_GUI_PLUGIN, dir + "/libzupguitest.so");
        // The control takes modules other than the automation one only when
        // their configuration says so; this one loads at once.
        std::ofstream(dir + "/libzupguitest0.cfg") << "DynamicActiveX: YES\nCapBits: eCAP_NO_DELAY\n";
        LcUWideStringBuffer wide;
        wide.SetFromUTF8String(dir.c_str());
        LcOpDB::LoadPlugins(wide.GetString(), 1);
        m_watcher = dynamic_cast<LcOmWatcherPlugin *>(LcOpDB::GetPluginByName("tk_watcher"));
        ASSERT_NE(m_watcher, nullptr);
        // The counts live here, so they outlive the module.
        m_watcher->ExecuteCommand(1, 0, m_counts, nullptr, nullptr);
    }

    LcOmWatcherPlugin *m_watcher = nullptr;
    // Starts, notifications, stops, start's number, watching.
    int m_counts[5] = {};
};

TEST_F(ControlWatchers, AWatcherHearsTheControlsStateUntilTheControlGoes)
{
    EXPECT_EQ(m_counts[0], 0);
    MakeWindow();
    EXPECT_EQ(m_counts[0], 1);
    EXPECT_EQ(m_counts[4], 1);
    EXPECT_EQ(m_watcher->GetActivationCount(), 1);

    const int before = m_counts[1];
    ASSERT_EQ(m_itf->put_SRC(Bstr(Plant())), S_OK);
    EXPECT_GT(m_counts[1], before);
    EXPECT_EQ(m_counts[2], 0);

    m_control->Unadvise(m_cookie);
    m_itf->Release();
    m_itf = nullptr;
    m_control = nullptr;
    ProcessEvents();
    EXPECT_EQ(m_counts[0], 1);
    EXPECT_EQ(m_counts[2], 1);
    EXPECT_EQ(m_counts[4], 0);
}

TEST_F(ControlWatchers, AControlWithoutAWindowStartsNoWatcher)
{
    m_control->Unadvise(m_cookie);
    m_itf->Release();
    m_itf = nullptr;
    m_control = nullptr;
    ProcessEvents();
    EXPECT_EQ(m_counts[0], 0);
    EXPECT_EQ(m_counts[2], 0);
}

} // namespace
