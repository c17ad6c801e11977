// The preview in the test host on a private X display: xdotool drags across
// the ball, the kit turns the view (the eye moves), the render after the
// release shows its progress pop-up, and the pop-up's Cancel stops that
// render at its next poll.
#include "TkFwHostRoad.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
bool WaitFor(const std::string &path, const std::string &start)
{
    for (int i = 0; i < 1200; ++i) {
        if (TkFwHostRead(path).find(start) != std::string::npos)
            return true;
        usleep(50000);
    }
    return false;
}

// The three numbers after "eye" on the line that starts with start.
bool Eye(const std::string &printed, const std::string &start, double eye[3])
{
    const size_t line = printed.find(start);
    if (line == std::string::npos)
        return false;
    const size_t at = printed.find("eye ", line);
    if (at == std::string::npos)
        return false;
    std::istringstream words(printed.substr(at + 4));
    return static_cast<bool>(words >> eye[0] >> eye[1] >> eye[2]);
}
} // namespace

TEST(TkFwHostPreview, ADragTurnsTheBallAndThePopupsCancelStopsItsRender)
{
    char folder[] = "/tmp/tkfwhost-prv-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    ASSERT_EQ(TkTestDisplay::Start(), 1);
    TkTestRunningProgram host;
    ASSERT_TRUE(host.Start({TKFWHOST_PROGRAM, "--preview"},
                           {{"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}}, out, err));
    ASSERT_TRUE(WaitFor(out, "rendered 1 ")) << TkFwHostRead(out) << TkFwHostRead(err);
    std::string x, y;
    ASSERT_TRUE(TkFwHostWaitForPoint(out, "preview", &x, &y));
    const int cx = std::stoi(x), cy = std::stoi(y);
    // A drag of 70 pixels across the ball in the turning mode.
    EXPECT_EQ(TkFwHostXdotool({"mousemove",
                               "--sync",
                               std::to_string(cx - 40),
                               y,
                               "mousedown",
                               "1",
                               "mousemove",
                               "--sync",
                               std::to_string(cx - 20),
                               y,
                               "mousemove",
                               "--sync",
                               x,
                               y,
                               "mousemove",
                               "--sync",
                               std::to_string(cx + 30),
                               std::to_string(cy + 10),
                               "mouseup",
                               "1"}),
              0);
    std::string bx, by;
    ASSERT_TRUE(TkFwHostWaitForPoint(out, "cancel", &bx, &by)) << TkFwHostRead(out) << TkFwHostRead(err);
    EXPECT_EQ(TkFwHostXdotool({"mousemove", "--sync", bx, by, "click", "1"}), 0);
    ASSERT_TRUE(WaitFor(out, "rendered 2 ")) << TkFwHostRead(out) << TkFwHostRead(err);
    EXPECT_EQ(host.Wait(60), 0) << TkFwHostRead(err);
    const std::string printed = TkFwHostRead(out);
    // The Cancel reached the render: the framework answered its poll with
    // the stop, and the kit polled no more.
    EXPECT_NE(printed.find("rendered 2 cancelled 1 answer 6 after 0 "), std::string::npos) << printed;
    double before[3], after[3];
    ASSERT_TRUE(Eye(printed, "rendered 1 ", before)) << printed;
    ASSERT_TRUE(Eye(printed, "rendered 2 ", after)) << printed;
    double moved = 0;
    for (int i = 0; i < 3; ++i)
        moved += (after[i] - before[i]) * (after[i] - before[i]);
    EXPECT_GT(moved, 0.01) << printed;
    TkTestDisplay::Stop();
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(folder);
}
