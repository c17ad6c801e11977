// Two programs of one user review one model together on the test display:
// both join through the Tools menu, A drives (through its collaboration bar,
// the one part of a waiting participant's window that stays usable), B's
// scripted answer accepts A's starter pack, B loads A's models and follows
// every change of A's view. The programs run as the collaboration host,
// which answers message boxes by script, logs their texts and writes its
// viewpoint, message pane and button positions to a state file.
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QStringList>

#include <pwd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Menu;
using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

// Both windows side by side on the 1280-pixel display.
constexpr int kWindowWidth = 630;
constexpr int kWindowHeight = 600;
// Mean difference per channel below which two pictures of the view are
// the same picture (the two programs draw the same scene with the same
// driver; only the edges of a few lines may fall differently).
constexpr double kSameView = 3.0;
// A follower's viewpoint is the driver's, read from the same bytes; only
// the decimal round trip of the state file stands between them.
constexpr double kSameViewpoint = 1e-9;
// Guard of time on every wait for the other program (a hung test, not a
// measure of speed).
constexpr int kGuardSeconds = 120;

constexpr unsigned kDrive = 43480, kRefresh = 43481;

// The view's inside, a few pixels in from its edges.
constexpr int kViewInset = 4;

double MeanDifference(const QImage &a, const QRect &ra, const QImage &b, const QRect &rb)
{
    double sum = 0;
    long n = 0;
    for (int y = 0; y < ra.height(); y += 2)
        for (int x = 0; x < ra.width(); x += 2) {
            const QRgb p = a.pixel(ra.x() + x, ra.y() + y), q = b.pixel(rb.x() + x, rb.y() + y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    return n ? sum / double(n) : 255.0;
}

void Click(const QPoint &at)
{
    Xdo({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

// What a host last wrote to its state file.
struct HostState
{
    std::vector<double> view;
    QRect viewArea;
    std::string pane;
    int menubar = -1;
    int menus = -1;
    std::map<unsigned, QPoint> buttons;
    std::map<std::string, QPoint> titles;
};

HostState ReadState(const std::string &path)
{
    HostState state;
    std::istringstream lines(tarnwicktest::ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "view") {
            double v = 0;
            while (words >> v)
                state.view.push_back(v);
        } else if (what == "viewarea") {
            int x = 0, y = 0, w = 0, h = 0;
            words >> x >> y >> w >> h;
            state.viewArea = QRect(x, y, w, h).adjusted(kViewInset, kViewInset, -kViewInset, -kViewInset);
        } else if (what == "pane") {
            state.pane = line.size() > 5 ? line.substr(5) : std::string();
        } else if (what == "menubar") {
            words >> state.menubar;
        } else if (what == "menus") {
            words >> state.menus;
        } else if (what == "button") {
            unsigned id = 0;
            int x = 0, y = 0;
            words >> id >> x >> y;
            state.buttons[id] = QPoint(x, y);
        } else if (what == "menu") {
            std::string title;
            int x = 0, y = 0;
            words >> title >> x >> y;
            state.titles[title] = QPoint(x, y);
        }
    }
    return state;
}

// The largest difference between two viewpoints; infinite when either is
// missing or they differ in length.
double ViewDistance(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.empty() || a.size() != b.size())
        return INFINITY;
    double most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

std::vector<std::string> Lines(const std::string &path)
{
    std::vector<std::string> out;
    std::istringstream lines(tarnwicktest::ReadFile(path));
    std::string line;
    while (std::getline(lines, line))
        out.push_back(line);
    return out;
}

std::string UserName()
{
    struct passwd entry, *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return std::string();
    return found->pw_name;
}

// A program of the conference: the host over a shared runtime folder, its
// box log and state file in its own folder.
struct Participant
{
    Participant(const std::string &folder, const std::string &runtime)
        : program(folder, TARNWICK_COLLAB_HOST), boxes(folder + "/boxes.txt"), state(folder + "/state.txt")
    {
        program.SetEnv("XDG_RUNTIME_DIR", runtime);
        program.SetEnv("TARNWICK_HOST_BOXES", boxes);
        program.SetEnv("TARNWICK_HOST_STATE", state);
    }
    HostState State() const { return ReadState(state); }
    // Waits for the state to satisfy condition; the last state read.
    bool WaitState(const std::function<bool(const HostState &)> &condition, HostState *last = nullptr)
    {
        HostState seen;
        const bool held = WaitFor(
            [&] {
                seen = State();
                return condition(seen);
            },
            kGuardSeconds);
        if (last)
            *last = seen;
        return held;
    }

    Program program;
    std::string boxes;
    std::string state;
};

TEST_F(ReviewFolder, AFollowerLoadsTheDriversModelsFollowsItsViewAndRefreshes)
{
    const std::string runtime = Path("runtime");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    Participant a(Path("a"), runtime), b(Path("b"), runtime);
    const std::string user = UserName();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(a.program.Start({m_review}));
    const std::string wa = a.program.MainWindow();
    ASSERT_FALSE(wa.empty()) << a.program.Errors();
    ASSERT_TRUE(b.program.Start({}));
    const std::string wb = b.program.MainWindow("Tarnwick$");
    ASSERT_FALSE(wb.empty()) << b.program.Errors();
    Xdo({"windowsize", "--sync", wa, std::to_string(kWindowWidth), std::to_string(kWindowHeight)});
    Xdo({"windowsize", "--sync", wb, std::to_string(kWindowWidth), std::to_string(kWindowHeight)});
    Xdo({"windowmove", "--sync", wa, "0", "0"});
    Xdo({"windowmove", "--sync", wb, std::to_string(kWindowWidth + 10), "0"});

    // Join both, each socket appears in the conference's folder.
    const std::string folder = runtime + "/tarnwick-confer/default";
    auto sockets = [&] {
        int n = 0;
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
            n += entry.is_socket() ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(Menu(wb, "t", "j"));
    ASSERT_TRUE(WaitFor([&] { return sockets() == 1; }, kGuardSeconds)) << b.program.Errors();
    ASSERT_TRUE(Menu(wa, "t", "j"));
    ASSERT_TRUE(WaitFor([&] { return sockets() == 2; }, kGuardSeconds)) << a.program.Errors();

    // Joined and nobody drives: both wait, their menu bars greyed, the
    // collaboration bar still usable.
    const std::string nobody = "Collaborating: nobody drives";
    HostState sa, sb;
    ASSERT_TRUE(a.WaitState(
        [&](const HostState &s) { return s.menubar == 0 && s.pane == nobody && s.buttons.count(kDrive); },
        &sa))
        << "pane '" << sa.pane << "' menu bar " << sa.menubar;
    ASSERT_TRUE(b.WaitState([&](const HostState &s) { return s.menubar == 0 && s.pane == nobody; }, &sb))
        << "pane '" << sb.pane << "' menu bar " << sb.menubar;

    // A drives: B is asked whether to take a first pack, takes it, follows
    // A and shows its models; A has its whole window and no follower's
    // text.
    Click(sa.buttons[kDrive]);
    ASSERT_TRUE(a.WaitState([&](const HostState &s) { return s.menubar == 1 && s.pane.empty(); }, &sa))
        << "pane '" << sa.pane << "' menu bar " << sa.menubar;
    const std::string following = "Following " + user;
    ASSERT_TRUE(b.WaitState(
        [&](const HostState &s) {
            return s.pane == following && ViewDistance(s.view, a.State().view) <= kSameViewpoint;
        },
        &sb))
        << "pane '" << sb.pane << "' " << b.program.Errors();
    EXPECT_EQ(sb.menubar, 0);
    const std::string firstPack = user + " offers a starter pack to join the review. Load its models now?";
    EXPECT_EQ(Lines(b.boxes), std::vector<std::string>{firstPack});
    const bool drawn = WaitFor(
        [&] {
            const QImage screen = tarnwicktest::Screenshot(Path("loaded.png"));
            return !screen.isNull() && tarnwicktest::Colours(screen, b.State().viewArea) > 20;
        },
        kGuardSeconds);
    ASSERT_TRUE(drawn) << b.program.Errors();

    // Ten view changes in A (the view aligned with each axis in turn, each
    // unlike the one before): after each, B's viewpoint
    // is A's and, once A shows its new picture, B shows the same one.
    QImage previous = tarnwicktest::Screenshot(Path("before.png")).copy(a.State().viewArea);
    std::vector<double> before = a.State().view;
    const char *changes[][2] = {{"v", "x"}, {"v", "y"}, {"v", "z"}, {"v", "x"}, {"v", "y"},
                                {"v", "z"}, {"v", "x"}, {"v", "y"}, {"v", "z"}, {"v", "x"}};
    int step = 0;
    for (const auto &change : changes) {
        SCOPED_TRACE(std::string(change[0]) + " " + change[1]);
        ASSERT_TRUE(Menu(wa, change[0], change[1]));
        ASSERT_TRUE(a.WaitState([&](const HostState &s) { return ViewDistance(s.view, before) > 0; }, &sa));
        std::vector<double> seen;
        EXPECT_TRUE(b.WaitState(
            [&](const HostState &s) {
                seen = s.view;
                return ViewDistance(s.view, sa.view) <= kSameViewpoint;
            },
            &sb))
            << "largest difference " << ViewDistance(seen, sa.view);
        before = sa.view;
        double difference = 255;
        QImage shown;
        const bool same = WaitFor(
            [&] {
                const QImage screen = tarnwicktest::Screenshot(Path("shot" + std::to_string(step) + ".png"));
                if (screen.isNull())
                    return false;
                const QRect ra = a.State().viewArea, rb = b.State().viewArea;
                if (ra.isEmpty() || ra.size() != rb.size())
                    return false;
                shown = screen.copy(ra);
                const QRect whole(QPoint(0, 0), shown.size());
                if (previous.size() != shown.size() ||
                    MeanDifference(shown, whole, previous, whole) < kSameView)
                    return false;
                difference = MeanDifference(screen, ra, screen, rb);
                return difference < kSameView;
            },
            kGuardSeconds);
        EXPECT_TRUE(same) << "mean difference " << difference;
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            tarnwicktest::Screenshot(std::string(keep) + "/collab-step" + std::to_string(step) + ".png");
        previous = shown;
        ++step;
    }

    // B's menu bar, greyed while A drives, opens nothing on a click; B's
    // refresh, clicked after it, asks for a fresh pack, which A sends and B
    // is asked about as a refreshed one. The refresh's question shows that B
    // has handled the click before it.
    sb = b.State();
    ASSERT_TRUE(sb.titles.count("Tools"));
    ASSERT_TRUE(sb.buttons.count(kRefresh));
    const int menusBefore = sb.menus;
    Click(sb.titles["Tools"]);
    Click(sb.buttons[kRefresh]);
    const std::string refreshed = user + " offers a fresh starter pack. Load it now?";
    ASSERT_TRUE(WaitFor([&] { return Lines(b.boxes).size() >= 2; }, kGuardSeconds)) << b.program.Errors();
    EXPECT_EQ(Lines(b.boxes), (std::vector<std::string>{firstPack, refreshed}));
    ASSERT_TRUE(b.WaitState([&](const HostState &s) { return s.pane == following; }, &sb));
    EXPECT_EQ(sb.menus, menusBefore);
    EXPECT_LE(ViewDistance(sb.view, a.State().view), kSameViewpoint);

    // A stops driving: B is left without a driver, and both wait again.
    ASSERT_TRUE(Menu(wa, "t", "d"));
    EXPECT_TRUE(b.WaitState([&](const HostState &s) { return s.pane == nobody && s.menubar == 0; }, &sb))
        << "pane '" << sb.pane << "'";
    EXPECT_TRUE(a.WaitState([&](const HostState &s) { return s.pane == nobody && s.menubar == 0; }, &sa))
        << "pane '" << sa.pane << "'";
    EXPECT_TRUE(a.program.Running());
    EXPECT_TRUE(b.program.Running());
}

} // namespace
