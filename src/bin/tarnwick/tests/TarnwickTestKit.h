// TarnwickTestKit: what the desktop program's tests share: a private folder
// with a review (a published plant with saved views and the review file
// over it, both written by the project's own writers), the program run as a
// child on the test display with its own settings folder, and xdotool and
// ImageMagick's import to drive and photograph it.
//
// Waiting is on conditions only: WaitFor polls until the condition holds;
// its cap is a guard against a hung test, never a measure of speed.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TkTestDisplay.h"
#include "TkTestMenu.h"
#include "TkTestRunProgram.h"
#include "TkViewingStart.h"
#include "kernel/LcOpKernel.h"
#include "view/ViewTestKit.h"

extern char **environ;

namespace tarnwicktest
{

inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls condition until it holds; false only when the guard ran out.
inline bool WaitFor(const std::function<bool()> &condition, int guardSeconds = 180)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// xdotool's answer, trailing line end removed.
inline std::string Xdo(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    TkTestRunProgram(argv, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The windows shown on the display.
inline std::set<std::string> VisibleWindows()
{
    return TkTestVisibleWindows();
}

// The first visible window of the test's display titled exactly title;
// empty when there is none.
inline std::string VisibleWindow(const std::string &title)
{
    const std::string id = Xdo({"search", "--all", "--onlyvisible", "--name", "^" + title + "$"});
    return id.substr(0, id.find('\n'));
}

// A menu command by its keys (TkTestMenu); answers when the menu has
// closed again.
inline bool Menu(const std::string &window, const char *menu, const char *item)
{
    return TkTestMenu(window, menu, item);
}

// A window's geometry from xdotool: x, y, width, height.
inline QRect WindowGeometry(const std::string &id)
{
    std::string out;
    TkTestRunProgram({"xdotool", "getwindowgeometry", "--shell", id}, &out);
    std::map<std::string, int> v;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
}

// The screen as an image (import -window root).
inline QImage Screenshot(const std::string &path)
{
    if (TkTestRunProgram({"import", "-window", "root", path}) != 0)
        return QImage();
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
}

// The number of distinct colours of region (up to limit).
inline int Colours(const QImage &image, const QRect &region, int limit = 1000)
{
    std::vector<QRgb> seen;
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
                seen.push_back(p);
                if (int(seen.size()) >= limit)
                    return limit;
            }
        }
    return int(seen.size());
}

// How many pixels of region differ between two screens by more than a
// small tolerance.
inline int DifferentPixels(const QImage &a, const QImage &b, const QRect &region)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                 std::abs(qBlue(p) - qBlue(q)) > 8;
        }
    return n;
}

// The screen once region stays the same over two shots in a row and shows
// more than minColours colours.
inline QImage StableShot(const QRect &region, const std::string &path, int minColours = 0)
{
    QImage last, shot;
    WaitFor([&] {
        shot = Screenshot(path);
        const bool done = !shot.isNull() && !last.isNull() && Colours(shot, region) > minColours &&
                          DifferentPixels(last, shot, region) == 0;
        last = shot;
        return done;
    });
    return shot;
}

// A bar shown by a menu command (the menu's and the item's keys): the part
// of the main window where it docks, given as fractions of the window
// (left, top, width, height), changes and brings colours of its own, its
// buttons' pictures, tabs or edits. The screenshots go to folder.
inline ::testing::AssertionResult MenuShowsBar(const std::string &window, const char *menu, const char *item,
                                               const QRectF &part, const std::string &folder)
{
    const QRect frame = WindowGeometry(window);
    const QRect dock(frame.left() + int(frame.width() * part.left()),
                     frame.top() + int(frame.height() * part.top()), int(frame.width() * part.width()),
                     int(frame.height() * part.height()));
    QImage before;
    if (!WaitFor([&] { return !(before = Screenshot(folder + "/before.png")).isNull(); }))
        return ::testing::AssertionFailure() << "no screenshot of the display";
    const QRect region = dock.intersected(before.rect());
    if (region.isEmpty())
        return ::testing::AssertionFailure() << "the window's part lies off the screen";
    if (!Menu(window, menu, item))
        return ::testing::AssertionFailure() << "the menu did not open and close";
    if (!WaitFor([&] {
            const QImage after = Screenshot(folder + "/shown.png");
            return !after.isNull() && after.copy(region) != before.copy(region) && Colours(after, region) > 8;
        }))
        return ::testing::AssertionFailure() << "the window's part did not change to show a bar";
    return ::testing::AssertionSuccess();
}

// A private folder with a review: "doc.tkd", the published plant with
// saved views, and "review.tkf", the review file over it.
class ReviewFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TkTestDisplay::Start());
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnwick-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        TkStartViewing();
        m_document = m_folder + "/doc.tkd";
        m_review = m_folder + "/review.tkf";
        ASSERT_EQ(viewtest::WriteReview(
                      m_document, 20000,
                      {{"North"}, {"Folder", true}, {"East", false, 90.0}, {"South", false, 180}}),
                  "");
        LcOpKernel kernel;
        const std::u16string from = viewtest::U16(m_document), to = viewtest::U16(m_review);
        ASSERT_EQ(kernel.LoadFile(viewtest::W(from), nullptr), 0);
        ASSERT_EQ(kernel.SaveFile(viewtest::W(to), nullptr), 1);
    }
    void TearDown() override
    {
        TkEndViewing();
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    std::string Path(const std::string &name) const { return m_folder + "/" + name; }

    std::string m_folder;
    std::string m_document;
    std::string m_review;
};

// The program run as a child: its own settings folder, standard output and
// error in files, ended with SIGTERM unless it ended itself.
class Program
{
public:
    // program: the program file to run (the review desktop unless a test
    // brings a host of its own).
    explicit Program(const std::string &folder, const std::string &program = TARNWICK_PROGRAM)
        : m_folder(folder), m_program(program)
    {
        m_env["XDG_CONFIG_HOME"] = m_folder + "/config";
        m_env["XDG_RUNTIME_DIR"] = m_folder + "/runtime";
        // The modules' user data (the materials module's user archive)
        // stays in the program's folder.
        m_env["XDG_DATA_HOME"] = m_folder + "/data";
        // The program's own exit is checked by its status; leaks of the
        // system libraries at exit are not the program's to report.
        m_env["ASAN_OPTIONS"] = "detect_leaks=0:allow_user_segv_handler=1:intercept_tls_get_addr=0";
        std::filesystem::create_directories(m_folder + "/config");
        std::filesystem::create_directories(m_folder + "/runtime");
        std::filesystem::permissions(m_folder + "/runtime", std::filesystem::perms::owner_all);
    }
    ~Program() { Kill(); }
    // An environment variable of the next Start (programs of one
    // conference share their runtime folder).
    void SetEnv(const std::string &name, const std::string &value) { m_env[name] = value; }
    // addressSpace: bytes of address space the program may use; 0 for no
    // limit.
    bool Start(const std::vector<std::string> &args, std::uint64_t addressSpace = 0)
    {
        std::vector<std::string> argv{m_program};
        argv.insert(argv.end(), args.begin(), args.end());
        return m_process.Start(argv, m_env, m_folder + "/program.out", m_folder + "/program.err",
                               addressSpace);
    }
    // Whether the program is still running (reaps it when not).
    bool Running() { return m_process.Running(); }
    int Wait() { return m_process.Wait(); }
    void Kill() { m_process.Kill(); }
    std::string Errors() const { return ReadFile(m_folder + "/program.err"); }
    pid_t Pid() const { return m_process.Pid(); }
    // The settings the program wrote.
    std::string Settings() const { return ReadFile(m_folder + "/config/tarnwick/settings.ini"); }
    // The id of the visible main window with that title part; "" when the
    // program ended first.
    std::string MainWindow(const std::string &title = " - Tarnwick$")
    {
        std::string id;
        WaitFor([&] {
            id = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(Pid()), "--name", title});
            id = id.substr(0, id.find('\n'));
            return !id.empty() || !Running();
        });
        return id;
    }
    // Ends the program as a user does, with the exit command's key.
    // Ctrl+Q to the window; sent again while the program still runs, since
    // on a loaded display a key typed while a menu or bar is still taking
    // focus may be lost.
    int Quit(const std::string &window)
    {
        for (int attempt = 0; attempt < 5 && Running(); ++attempt) {
            Xdo({"windowfocus", "--sync", window, "key", "--clearmodifiers", "ctrl+q"});
            WaitFor([&] { return !Running(); }, 30);
        }
        return Wait();
    }

private:
    std::string m_folder;
    std::string m_program;
    std::map<std::string, std::string> m_env;
    TkTestRunningProgram m_process;
};

// The line of a state file the test host writes (tests/host) that starts
// with key, without the key; "-" when there is none.
inline std::string StateLine(const std::string &state, const std::string &key)
{
    std::istringstream lines(state);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + " ", 0) == 0 || line == key)
            return line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
    return "-";
}

// The visible message box of program (titled as a main window without a
// document is: a caller that needs the main window too tells them apart by
// size); "" when none shows.
inline std::string Box(Program &program)
{
    std::string box;
    WaitFor([&] {
        box = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()), "--name",
                   "^Tarnwick$"});
        box = box.substr(0, box.find('\n'));
        return !box.empty() || !program.Running();
    });
    return box;
}

// Closes the box with Return and waits until it has gone.
inline bool CloseBox(Program &program, const std::string &box)
{
    Xdo({"windowfocus", "--sync", box, "key", "Return"});
    return WaitFor([&] { return !VisibleWindows().count(box) || !program.Running(); });
}

} // namespace tarnwicktest
