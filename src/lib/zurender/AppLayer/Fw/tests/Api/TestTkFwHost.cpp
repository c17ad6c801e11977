// The test host on a private X display: a kit question raised in the host
// shows as a real window, and the key that presses No is the answer the
// host prints.
#include "TkFwHostRoad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>


TEST(TkFwHost, ListsTheBuiltInTypes)
{
    std::string out;
    // The offscreen platform lets the host run without a display, so this test starts none.
    ASSERT_EQ(TkTestRunProgram({TKFWHOST_PROGRAM, "--types"}, &out, {{"QT_QPA_PLATFORM", "offscreen"}}), 0);
    EXPECT_NE(out.find("6 Tree\n"), std::string::npos) << out;
    EXPECT_NE(out.find("11 Window\n"), std::string::npos) << out;
    // An unknown option ends the host with exit code 2, not with a listing.
    EXPECT_EQ(TkTestRunProgram({TKFWHOST_PROGRAM, "--bogus"}, nullptr, {{"QT_QPA_PLATFORM", "offscreen"}}),
              2);
}

TEST(TkFwHost, AQuestionOnTheDisplayAnswersTheKeyPressed)
{
    ASSERT_EQ(TkTestDisplay::Start(), 1);
    char folder[] = "/tmp/tkfwhost-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the path must be a writable array
    // and not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    TkTestRunningProgram host;
    // The host is started without waiting for it, because it stays in the question until a key
    // answers it. Its output goes to files that are read once it has ended.
    ASSERT_TRUE(host.Start({TKFWHOST_PROGRAM, "--notify", "4"},
                           {{"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}}, out, err));
    std::string window;
    // With --sync the search waits until a window of that name exists, so no fixed delay is
    // needed.
    ASSERT_EQ(TkTestRunProgram({"xdotool", "search", "--sync", "--name", "Question"}, &window,
                               {{"DISPLAY", TkTestDisplay::GetName()}}),
              0);
    // The search may print several window ids, one to a line; the first is used. Without a line
    // break find gives npos and the whole text is kept.
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty());
    // The key is sent only after the focus has arrived, or it could be lost. Alt+N presses the No
    // button, whose answer is the 3 checked below.
    EXPECT_EQ(
        TkTestRunProgram({"xdotool", "windowfocus", "--sync", window, "key", "--window", window, "alt+n"},
                         nullptr, {{"DISPLAY", TkTestDisplay::GetName()}}),
        0);
    EXPECT_EQ(host.Wait(60), 0) << TkFwHostRead(err);
    EXPECT_EQ(TkFwHostRead(out), "3\n");
    unlink(out.c_str());
    unlink(err.c_str());
    // rmdir removes only an empty folder, so the files in it go first.
    rmdir(folder);
    TkTestDisplay::Stop();
}

TEST(TkFwHost, AHyperlinkOpensOnlyWebAddressesThroughTheDesktop)
{
    ASSERT_EQ(TkTestDisplay::Start(), 1);
    char folder[] = "/tmp/tkfwhost-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, log = dir + "/opened", script = dir + "/xdg-open";
    // A desktop opener that records what it was asked to open.
    {
        // The block closes the stream, so the script is completely written before it is run.
        std::ofstream opener(script);
        opener << "#!/bin/sh\necho \"$@\" >> '" << log << "'\n";
    }
    // A file made by a stream is not executable, and a program without that permission would be
    // passed over in the path search.
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const char *path = std::getenv("PATH");
    const std::string out = dir + "/out", err = dir + "/err";
    TkTestRunningProgram host;
    // The test's folder comes first in PATH, so its xdg-open is found before an installed one. The
    // rest of PATH is kept so that other programs can still be found.
    ASSERT_TRUE(host.Start({TKFWHOST_PROGRAM, "--hyperlink", "file:///etc/passwd", "--hyperlink",
                            "/usr/bin/xterm", "--hyperlink", "https://example.org/page"},
                           {{"DISPLAY", TkTestDisplay::GetName()},
                            {"QT_QPA_PLATFORM", "xcb"},
                            {"XDG_CURRENT_DESKTOP", ""},
                            {"PATH", dir + ":" + (path ? path : "/usr/bin:/bin")}},
                           out, err));
    EXPECT_EQ(host.Wait(60), 0) << TkFwHostRead(err);
    EXPECT_EQ(TkFwHostRead(out), "0\n0\n1\n");
    // The opener runs detached from the host: wait for its record, under a
    // guard, never for a fixed time.
    for (int i = 0; i < 600 && TkFwHostRead(log).empty(); ++i)
        usleep(50000);
    // The wait gives up after 600 times 50 ms, about 30 seconds, and an empty record then fails
    // here. The exact comparison also shows that neither the file address nor the program path was
    // handed to the opener.
    EXPECT_EQ(TkFwHostRead(log), "https://example.org/page\n");
    for (const std::string &f : {log, script, out, err})
        unlink(f.c_str());
    rmdir(folder);
    TkTestDisplay::Stop();
}


TEST(TkFwHost, ADialogsSplitterDragsAndItsButtonsEndIt)
{
    ASSERT_EQ(TkTestDisplay::Start(), 1);
    char folder[] = "/tmp/tkfwhost-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    struct Case
    {
        bool drag;
        // Worked out from the layout below: OK is at 77 + 50 = 127, Cancel at 327 + 50 = 377, and
        // both at 254 + 11 = 265.
        std::string press; // the button's centre, in dialog coordinates
        std::string printed;
    };
    // The row lies above the 20-px status bar: buttons at y 254, 23 high;
    // OK from x 77, Cancel from 327, 100 wide. The bar sits at x 253-254;
    // dragging it 100 px right leaves 353 and 153.
    const std::vector<Case> cases = {
        {true, "127 265", "ok 353 153\nclosed\n"},
        {false, "377 265", "cancel\nclosed\n"},
    };
    // Each case gets a host of its own, because pressing either button ends it. The output is
    // compared whole, so it must hold nothing from the run before.
    for (const Case &c : cases) {
        TkTestRunningProgram host;
        ASSERT_TRUE(host.Start({TKFWHOST_PROGRAM, "--dialog"},
                               {{"DISPLAY", TkTestDisplay::GetName()}, {"QT_QPA_PLATFORM", "xcb"}}, out,
                               err));
        std::string window;
        // Waits for a visible window, since the mouse steps that follow need it on the screen.
        ASSERT_EQ(
            TkFwHostXdotool({"search", "--sync", "--onlyvisible", "--name", "Framework Dialog"}, &window), 0);
        window = window.substr(0, window.find('\n'));
        ASSERT_FALSE(window.empty());
        ASSERT_EQ(TkFwHostXdotool({"windowfocus", "--sync", window}), 0);
        if (c.drag) {
            // Presses on the two-pixel bar at 253 and moves in two steps, 303 and 353, before
            // letting go. The left side grows from 253 to 353 and the right shrinks from 253 to
            // 153.
            ASSERT_EQ(TkFwHostXdotool({"mousemove", "--sync", "--window",  window,   "253",      "100",
                                       "mousedown", "1",      "mousemove", "--sync", "--window", window,
                                       "303",       "100",    "mousemove", "--sync", "--window", window,
                                       "353",       "100",    "mouseup",   "1"}),
                      0);
        }
        // Splits the point at its blank: "127 265" becomes x 127 and y 265.
        const std::string x = c.press.substr(0, c.press.find(' ')), y = c.press.substr(c.press.find(' ') + 1);
        ASSERT_EQ(TkFwHostXdotool({"mousemove", "--sync", "--window", window, x, y, "click", "1"}), 0);
        EXPECT_EQ(host.Wait(60), 0) << TkFwHostRead(err);
        // Cancel prints no split positions, only that it was pressed and that the dialog closed.
        EXPECT_EQ(TkFwHostRead(out), c.printed) << TkFwHostRead(err);
    }
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(folder);
    TkTestDisplay::Stop();
}
