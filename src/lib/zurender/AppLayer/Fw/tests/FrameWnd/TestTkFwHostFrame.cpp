// The test host's framework frame on a private X display: xdotool presses
// a tool button and picks a menu entry, and the host prints the ids its
// handler was given.
#include "TkTestDisplay.h"
#include "TkTestRunProgram.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Read(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The "what X Y" line the host printed, waited for under a guard (the host
// prints it when its window is on the screen).
bool WaitForPoint(const std::string &path, const std::string &what, std::string *x, std::string *y)
{
    for (int i = 0; i < 1200; ++i) {
        std::istringstream lines(Read(path));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string word;
            if (words >> word && word == what && words >> *x >> *y)
                return true;
        }
        usleep(50000);
    }
    return false;
}

int Xdotool(const std::vector<std::string> &arguments)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return TkTestRunProgram(command, nullptr, {{"DISPLAY", TkTestDisplay::GetName()}});
}
} // namespace

TEST(TkFwHostFrame, AToolButtonAndAMenuEntryReachTheFramesHandler)
{
    ASSERT_EQ(TkTestDisplay::Start(), 1);
    char folder[] = "/tmp/tkfwhost-frame-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    TkTestRunningProgram host;
    ASSERT_TRUE(host.Start({TKFWHOST_PROGRAM, "--frame"},
                           {{"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}}, out, err));
    std::string window;
    ASSERT_EQ(TkTestRunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Framework Frame"},
                               &window, {{"DISPLAY", TkTestDisplay::GetName()}}),
              0);
    std::string x, y;
    ASSERT_TRUE(WaitForPoint(out, "button", &x, &y)) << Read(err);
    EXPECT_EQ(Xdotool({"mousemove", "--sync", x, y, "click", "1"}), 0);
    ASSERT_TRUE(WaitForPoint(out, "menu", &x, &y)) << Read(err);
    EXPECT_EQ(Xdotool({"mousemove", "--sync", x, y, "click", "1"}), 0);
    ASSERT_TRUE(WaitForPoint(out, "entry", &x, &y)) << Read(out) << Read(err);
    EXPECT_EQ(Xdotool({"mousemove", "--sync", x, y, "click", "1"}), 0);
    EXPECT_EQ(host.Wait(60), 0) << Read(err);
    const std::string printed = Read(out);
    EXPECT_NE(printed.find("OnButtonPress 1049\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("OnMenuPress 1006\n"), std::string::npos) << printed;
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(folder);
    TkTestDisplay::Stop();
}
