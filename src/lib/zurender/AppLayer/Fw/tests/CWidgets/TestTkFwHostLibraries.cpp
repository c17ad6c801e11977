// Two test hosts on one private X display, each showing a library tree:
// xdotool copies and cuts entities through the right-click menus of one
// and pastes them into the other, and drags them across; the hosts print
// their libraries' children. A copy leaves the source as it is; a cut or a
// move leaves the source without the entity, destroyed once; text another
// program puts on the clipboard ends a cut and no drag takes it away.
#include "TkFwHostRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The last "children" line the host printed, waited for until it reads
// wanted.
bool WaitForChildren(const std::string &path, const std::string &wanted)
{
    for (int i = 0; i < 1200; ++i) {
        const std::string printed = TkFwHostRead(path);
        const size_t at = printed.rfind("children ");
        const size_t end = at == std::string::npos ? at : printed.find('\n', at);
        if (end != std::string::npos && printed.substr(at + 9, end - at - 9) == wanted)
            return true;
        usleep(50000);
    }
    return false;
}

// A program's path from PATH, as a shell finds it.
std::string OnPath(const std::string &program)
{
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    size_t from = 0;
    while (from <= folders.size()) {
        const size_t to = std::min(folders.find(':', from), folders.size());
        const std::string candidate = folders.substr(from, to - from) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return program;
}

bool WaitForLine(const std::string &path, const std::string &wanted)
{
    for (int i = 0; i < 1200; ++i) {
        if (TkFwHostRead(path).find(wanted + "\n") != std::string::npos)
            return true;
        usleep(50000);
    }
    return false;
}

class TkFwHostLibraries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(TkTestDisplay::Start(), 1);
        // The hosts' move servers live in this folder (0700, made here).
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        for (const char *host : {"a", "b"}) {
            m_out.push_back(std::string(m_folder) + "/" + host + ".out");
            m_err.push_back(std::string(m_folder) + "/" + host + ".err");
        }
        const std::map<std::string, std::string> env = {
            {"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", m_folder}};
        ASSERT_TRUE(m_hosts[0].Start({TKFWHOST_PROGRAM, "--library", "a"}, env, m_out[0], m_err[0]));
        ASSERT_TRUE(m_hosts[1].Start({TKFWHOST_PROGRAM, "--library", "b"}, env, m_out[1], m_err[1]));
        for (const char *title : {"Framework Library A", "Framework Library B"}) {
            std::string window;
            ASSERT_EQ(TkTestRunProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", title},
                                       &window, {{"DISPLAY", TkTestDisplay::GetName()}}),
                      0);
        }
        ASSERT_TRUE(WaitForChildren(m_out[0], "woods glass brick")) << Printed();
        ASSERT_TRUE(WaitForChildren(m_out[1], "stone")) << Printed();
    }
    void TearDown() override
    {
        // Control+Q ends a host whose window has the pointer.
        for (int host = 0; host < 2; ++host)
            if (m_hosts[host].Running()) {
                std::string x, y;
                if (TkFwHostWaitForPoint(m_out[host], "empty", &x, &y))
                    TkFwHostXdotool({"mousemove", "--sync", x, y, "click", "1", "key", "ctrl+q"});
                EXPECT_EQ(m_hosts[host].Wait(60), 0) << TkFwHostRead(m_err[host]);
            }
        for (int host = 0; host < 2; ++host) {
            unlink(m_out[host].c_str());
            unlink(m_err[host].c_str());
        }
        // The move servers' sockets went with their hosts: the folder is
        // empty (or was never made).
        const std::string tarnwick = std::string(m_folder) + "/tarnwick";
        const int removed = rmdir(tarnwick.c_str());
        EXPECT_TRUE(removed == 0 || errno == ENOENT) << std::strerror(errno);
        rmdir(m_folder);
        TkTestDisplay::Stop();
    }
    std::string Printed() const
    {
        std::string out;
        for (int host = 0; host < 2; ++host)
            out += TkFwHostRead(m_out[host]) + TkFwHostRead(m_err[host]);
        return out;
    }
    void Point(int host, const std::string &prefix, std::string *x, std::string *y)
    {
        ASSERT_TRUE(TkFwHostWaitForPoint(m_out[host], prefix, x, y)) << prefix << "\n" << Printed();
    }
    void Press(int host, const std::string &prefix, const char *button)
    {
        std::string x, y;
        Point(host, prefix, &x, &y);
        EXPECT_EQ(TkFwHostXdotool({"mousemove", "--sync", x, y, "click", button}), 0);
    }
    // The n-th right-click menu of the host, over the point, and its entry.
    void Choose(int host, const std::string &over, int menu, unsigned command)
    {
        Press(host, over, "3");
        Press(host, "menu " + std::to_string(menu) + " " + std::to_string(command), "1");
    }
    // Drags the entity of the first host onto the second's empty space,
    // with the key held; the button goes up once the second host has taken
    // two moves of the drag, so the first knows it accepts.
    void Drag(const char *entity, const char *modifier)
    {
        std::string ax, ay, bx, by;
        Point(0, std::string("item ") + entity, &ax, &ay);
        Point(1, "empty", &bx, &by);
        if (modifier) {
            ASSERT_EQ(TkFwHostXdotool({"keydown", modifier}), 0);
        }
        ASSERT_EQ(TkFwHostXdotool({"mousemove", "--sync", ax, ay, "mousedown", "1"}), 0);
        // Past the drag distance inside the source, then over the target.
        for (int step = 1; step <= 4; ++step)
            ASSERT_EQ(TkFwHostXdotool({"mousemove", "--sync", std::to_string(std::stoi(ax) + step * 20),
                                       std::to_string(std::stoi(ay) + step * 4)}),
                      0);
        ASSERT_EQ(TkFwHostXdotool({"mousemove", "--sync", bx, by}), 0);
        ASSERT_TRUE(WaitForLine(m_out[1], "drag " + std::to_string(m_moves + 1))) << Printed();
        ASSERT_EQ(TkFwHostXdotool({"mousemove", "--sync", std::to_string(std::stoi(bx) + 3), by}), 0);
        ASSERT_TRUE(WaitForLine(m_out[1], "drag " + std::to_string(m_moves + 2))) << Printed();
        ASSERT_EQ(TkFwHostXdotool({"mouseup", "1"}), 0);
        if (modifier) {
            ASSERT_EQ(TkFwHostXdotool({"keyup", modifier}), 0);
        }
        // The next drag counts on from the last move printed.
        const std::string printed = TkFwHostRead(m_out[1]);
        m_moves = std::stoi(printed.substr(printed.rfind("drag ") + 5));
    }
    int m_moves = 0;
    char m_folder[32] = "/tmp/tkfwhost-lib-XXXXXX";
    std::vector<std::string> m_out, m_err;
    TkTestRunningProgram m_hosts[2];
};

constexpr unsigned kCut = 1006, kCopy = 1007, kPaste = 1008;
} // namespace

TEST_F(TkFwHostLibraries, ACopyPastedInTheOtherHostLeavesTheSourceACutTakesItOnce)
{
    Choose(0, "item brick", 1, kCopy);
    Choose(1, "empty", 1, kPaste);
    ASSERT_TRUE(WaitForChildren(m_out[1], "brick stone")) << Printed();

    Choose(0, "item glass", 2, kCut);
    Choose(1, "empty", 2, kPaste);
    ASSERT_TRUE(WaitForChildren(m_out[1], "glass brick stone")) << Printed();
    // The source gave the cut entity up once the other host took it.
    ASSERT_TRUE(WaitForChildren(m_out[0], "woods brick")) << Printed();
    const std::string printed = TkFwHostRead(m_out[0]);
    EXPECT_EQ(printed.find("children woods glass brick\n"), printed.rfind("children woods glass brick\n"));
}

TEST_F(TkFwHostLibraries, ADragCopiesIntoTheOtherHostAndAShiftDragMoves)
{
    struct Case
    {
        const char *name;
        const char *modifier;
        const char *dragged;
        const char *source, *target;
    };
    const Case cases[] = {
        {"plain drag", nullptr, "woods", "woods glass brick", "woods stone"},
        {"shift drag", "shift", "glass", "woods brick", "glass woods stone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drag(c.dragged, c.modifier);
        ASSERT_TRUE(WaitForChildren(m_out[1], c.target)) << Printed();
        ASSERT_TRUE(WaitForChildren(m_out[0], c.source)) << Printed();
    }
}

TEST_F(TkFwHostLibraries, TextAnotherProgramCopiedUndimsACutAndSurvivesADrag)
{
    Choose(0, "item brick", 1, kCut);
    ASSERT_TRUE(WaitForLine(m_out[0], "cut 1")) << Printed();
    const std::string text = std::string(m_folder) + "/text";
    {
        std::ofstream out(text);
        out << "outside";
    }
    const std::map<std::string, std::string> display = {{"DISPLAY", TkTestDisplay::GetName()}};
    // xclip keeps the text on offer from a child of its own until another
    // program takes the clipboard (the display's end ends it); the parent
    // ends at once.
    TkTestRunningProgram xclip;
    const std::string xclipOut = std::string(m_folder) + "/xclip";
    ASSERT_TRUE(
        xclip.Start({OnPath("xclip"), "-selection", "clipboard", "-i", text}, display, xclipOut, xclipOut));
    ASSERT_EQ(xclip.Wait(60), 0) << TkFwHostRead(xclipOut);
    unlink(xclipOut.c_str());
    unlink(text.c_str());
    ASSERT_TRUE(WaitForLine(m_out[0], "cut 0")) << Printed();
    std::string read;
    ASSERT_EQ(TkTestRunProgram({"xclip", "-o", "-selection", "clipboard"}, &read, display), 0);
    EXPECT_EQ(read, "outside");
    // Nothing was cut any more: the brick stays where it is.
    EXPECT_EQ(TkFwHostRead(m_out[0]).find("children woods glass\n"), std::string::npos);

    Drag("woods", nullptr);
    ASSERT_TRUE(WaitForChildren(m_out[1], "woods stone")) << Printed();
    read.clear();
    ASSERT_EQ(TkTestRunProgram({"xclip", "-o", "-selection", "clipboard"}, &read, display), 0);
    EXPECT_EQ(read, "outside");
}
