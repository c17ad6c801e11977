// The test host's debug browser on a private X display, beside a frame and
// a dialog of its fixture: the tree lists them with their widgets, and a
// click on a row makes it the current one.
#include "TkTestDisplay.h"
#include "TkTestRunProgram.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
std::string Read(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits, under a guard, for a line the host prints; true once it is there.
bool WaitForLine(const std::string &path, const std::string &line)
{
    for (int i = 0; i < 1200; ++i) {
        if (Read(path).find(line + "\n") != std::string::npos)
            return true;
        usleep(50000);
    }
    return false;
}

// The rows the host printed: "item NAME X Y", NAME possibly with spaces,
// in display order.
std::vector<std::pair<std::string, std::pair<int, int>>> Rows(const std::string &printed)
{
    std::vector<std::pair<std::string, std::pair<int, int>>> rows;
    std::istringstream lines(printed);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("item ", 0) != 0)
            continue;
        const std::size_t y = line.rfind(' '), x = line.rfind(' ', y - 1);
        rows.push_back({line.substr(5, x - 5),
                        {std::stoi(line.substr(x + 1, y - x - 1)), std::stoi(line.substr(y + 1))}});
    }
    return rows;
}
} // namespace

TEST(TkFwHostDebugBrowser, TheTreeShowsTheFixturesWindowsAndAClickedRowBecomesCurrent)
{
    ASSERT_EQ(TkTestDisplay::Start(), 1);
    char folder[] = "/tmp/tkfwhost-browser-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    TkTestRunningProgram host;
    ASSERT_TRUE(host.Start({TKFWHOST_PROGRAM, "--debug-browser"},
                           {{"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}}, out, err));
    ASSERT_TRUE(WaitForLine(out, "ready")) << Read(out) << Read(err);
    const auto rows = Rows(Read(out));
    std::vector<std::string> names;
    for (const auto &row : rows)
        names.push_back(row.first);
    // The application holds the dialogs and the frame; each holds its
    // widgets, the browser its own tree.
    const std::vector<std::string> expected = {"Application",       "Fixture Dialog", "Dialog Widget A",
                                               "Dialog Widget B",   "Fixture Frame",  "Frame Widget",
                                               "Framework Browser", "Window"};
    ASSERT_EQ(names, expected) << Read(out);
    const auto &target = rows[4].second;
    EXPECT_EQ(TkTestRunProgram({"xdotool", "mousemove", "--sync", std::to_string(target.first),
                                std::to_string(target.second), "click", "1"},
                               nullptr, {{"DISPLAY", TkTestDisplay::GetName()}}),
              0);
    EXPECT_TRUE(WaitForLine(out, "selected Fixture Frame")) << Read(out) << Read(err);
    EXPECT_EQ(host.Wait(60), 0) << Read(err);
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(folder);
    TkTestDisplay::Stop();
}
