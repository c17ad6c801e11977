// The test host's controls on a private X display: xdotool selects and
// opens entities in the tree list until its columns shift, and presses the
// buttons of the cross; the host prints what the controls reported.
#include "TkFwHostRoad.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Polls the host's output file up to 1200 times with 50 ms between reads, so it gives up after
// about a minute. The newline added to wanted keeps "command 1" from matching "command 12" or a
// line still being written; a line printed before the call counts too.
bool WaitForLine(const std::string &path, const std::string &wanted)
{
    for (int i = 0; i < 1200; ++i) {
        if (TkFwHostRead(path).find(wanted + "\n") != std::string::npos)
            return true;
        usleep(50000);
    }
    return false;
}

class TkFwHostControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(TkTestDisplay::Start(), 1);
        // mkdtemp writes the real name over the X's in m_folder, so the two paths below can only
        // be built after it.
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_out = std::string(m_folder) + "/out";
        m_err = std::string(m_folder) + "/err";
    }
    void TearDown() override
    {
        // The files go first because rmdir removes only an empty folder.
        unlink(m_out.c_str());
        unlink(m_err.c_str());
        rmdir(m_folder);
        TkTestDisplay::Stop();
    }
    void Start(const char *option, const char *title)
    {
        ASSERT_TRUE(m_host.Start({TKFWHOST_PROGRAM, option},
                                 {{"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}}, m_out,
                                 m_err));
        std::string window;
        // Only the wait matters: xdotool's --sync holds until a visible window has the title, and
        // the ids it prints are not used.
        ASSERT_EQ(TkTestRunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", title}, &window,
                                   {{"DISPLAY", TkTestDisplay::GetName()}}),
                  0);
    }
    // The host prints where its items and buttons are; the click goes to the point printed for
    // this prefix.
    void Click(const std::string &prefix)
    {
        std::string x, y;
        ASSERT_TRUE(TkFwHostWaitForPoint(m_out, prefix, &x, &y))
            << TkFwHostRead(m_out) << TkFwHostRead(m_err);
        EXPECT_EQ(TkFwHostXdotool({"mousemove", "--sync", x, y, "click", "1"}), 0);
    }
    // Where the pointer is (a synchronous move to the same place would
    // wait for a motion that never comes).
    void DoubleClickHere()
    {
        EXPECT_EQ(TkFwHostXdotool({"click", "--repeat", "2", "--delay", "80", "1"}), 0);
    }
    char m_folder[32] = "/tmp/tkfwhost-ctl-XXXXXX";
    std::string m_out, m_err;
    TkTestRunningProgram m_host;
};
} // namespace

TEST_F(TkFwHostControls, SelectingAndOpeningInTheTreeListShiftsItsColumns)
{
    Start("--tree-list", "Framework Tree List");
    Click("item 0 woods");
    // The oak is in the column that selecting woods fills, so its point is looked up only once
    // that column is reported.
    ASSERT_TRUE(WaitForLine(m_out, "columns stone woods | ash oak"))
        << TkFwHostRead(m_out) << TkFwHostRead(m_err);
    Click("item 1 oak");
    DoubleClickHere();
    // The host ends by itself after the double click, so its output is complete when read below.
    EXPECT_EQ(m_host.Wait(60), 0) << TkFwHostRead(m_err);
    const std::string printed = TkFwHostRead(m_out);
    // Opening oak moves its column to the left, now headed by "..", and puts its child acorn on
    // the right.
    EXPECT_NE(printed.find("columns .. ash oak | acorn\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("shifted 1\n"), std::string::npos) << printed;
}

TEST_F(TkFwHostControls, TheCrossesButtonsReportTheirCommands)
{
    Start("--buttons", "Framework Buttons");
    Click("button Up");
    // Waiting for Up's command before pressing Left fixes the order checked at the end.
    ASSERT_TRUE(WaitForLine(m_out, "command 1")) << TkFwHostRead(m_out) << TkFwHostRead(m_err);
    Click("button Left");
    EXPECT_EQ(m_host.Wait(60), 0) << TkFwHostRead(m_err);
    const std::string printed = TkFwHostRead(m_out);
    // One joined string demands that the two lines follow each other directly, so a repeated or
    // extra line between them fails.
    EXPECT_NE(printed.find("command 1\ncommand 4\n"), std::string::npos) << printed;
}
