// The test host's framework frame on a private X display: xdotool presses
// a tool button and picks a menu entry, and the host prints the ids its
// handler was given.
#include "TkFwHostRoad.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>


// Host and test work in turns through the out file: the test waits there for a target's point,
// clicks on it, then waits for the next. The entry's point is awaited only after the click on the
// menu, so the three steps can't be reordered.
TEST(TkFwHostFrame, AToolButtonAndAMenuEntryReachTheFramesHandler)
{
    ASSERT_EQ(TkTestDisplay::Start(), 1);
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/tkfwhost-frame-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    TkTestRunningProgram host;
    ASSERT_TRUE(host.Start({TKFWHOST_PROGRAM, "--frame"},
                           {{"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}}, out, err));
    std::string window;
    // With --sync the search blocks until a visible window matches, so no click is sent before the
    // frame is up.
    ASSERT_EQ(TkTestRunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Framework Frame"},
                               &window, {{"DISPLAY", TkTestDisplay::GetName()}}),
              0);
    std::string x, y;
    ASSERT_TRUE(TkFwHostWaitForPoint(out, "button", &x, &y)) << TkFwHostRead(err);
    EXPECT_EQ(TkFwHostXdotool({"mousemove", "--sync", x, y, "click", "1"}), 0);
    ASSERT_TRUE(TkFwHostWaitForPoint(out, "menu", &x, &y)) << TkFwHostRead(err);
    EXPECT_EQ(TkFwHostXdotool({"mousemove", "--sync", x, y, "click", "1"}), 0);
    ASSERT_TRUE(TkFwHostWaitForPoint(out, "entry", &x, &y)) << TkFwHostRead(out) << TkFwHostRead(err);
    EXPECT_EQ(TkFwHostXdotool({"mousemove", "--sync", x, y, "click", "1"}), 0);
    // The output is read once the host has ended with 0, when nothing more can be added to it.
    EXPECT_EQ(host.Wait(60), 0) << TkFwHostRead(err);
    const std::string printed = TkFwHostRead(out);
    // The newline in the pattern keeps a longer id such as 10490 from matching.
    EXPECT_NE(printed.find("OnButtonPress 1049\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("OnMenuPress 1006\n"), std::string::npos) << printed;
    // rmdir removes only an empty folder, so both files go first.
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(folder);
    TkTestDisplay::Stop();
}
