// Two programs of one user review one model together on the test display:
// both join through the Tools menu, A drives, B accepts A's starter pack
// (its question answered with a click on Yes), loads A's models and
// follows every change of A's view.
#include <QImage>

#include <cmath>
#include <cstdlib>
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

// The part of the window only the view covers: below the toolbars, left of
// the saved viewpoints bar, above the status bar.
QRect ViewArea(const QRect &window)
{
    return QRect(window.x() + 10, window.y() + 100, window.width() * 6 / 10 - 20, window.height() - 160);
}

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

TEST_F(ReviewFolder, AFollowerLoadsTheDriversModelsAndFollowsItsView)
{
    const std::string runtime = Path("runtime");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    Program a(Path("a")), b(Path("b"));
    a.SetEnv("XDG_RUNTIME_DIR", runtime);
    b.SetEnv("XDG_RUNTIME_DIR", runtime);
    ASSERT_TRUE(a.Start({m_document}));
    const std::string wa = a.MainWindow();
    ASSERT_FALSE(wa.empty()) << a.Errors();
    ASSERT_TRUE(b.Start({}));
    const std::string wb = b.MainWindow("Tarnwick$");
    ASSERT_FALSE(wb.empty()) << b.Errors();
    Xdo({"windowsize", "--sync", wa, std::to_string(kWindowWidth), std::to_string(kWindowHeight)});
    Xdo({"windowsize", "--sync", wb, std::to_string(kWindowWidth), std::to_string(kWindowHeight)});
    Xdo({"windowmove", "--sync", wa, "0", "0"});
    Xdo({"windowmove", "--sync", wb, std::to_string(kWindowWidth + 10), "0"});

    // Join both, each socket appears in the conference's folder; then A
    // drives.
    const std::string folder = runtime + "/tarnwick-confer/default";
    auto sockets = [&] {
        int n = 0;
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
            n += entry.is_socket() ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(Menu(wb, "t", "j"));
    ASSERT_TRUE(WaitFor([&] { return sockets() == 1; })) << b.Errors();
    ASSERT_TRUE(Menu(wa, "t", "j"));
    ASSERT_TRUE(WaitFor([&] { return sockets() == 2; })) << a.Errors();
    ASSERT_TRUE(Menu(wa, "t", "d"));

    // B asks whether to take A's pack: a second visible window of B's.
    std::string box;
    ASSERT_TRUE(WaitFor([&] {
        std::istringstream ids(Xdo({"search", "--onlyvisible", "--class", ""}));
        // The question is the lowest of B's other windows (the floating
        // bars are taller).
        std::string id;
        int lowest = 1 << 20;
        while (std::getline(ids, id)) {
            const QRect g = tarnwicktest::WindowGeometry(id);
            if (!id.empty() && id != wa && id != wb && g.height() > 40 && g.width() > 200 &&
                g.height() < lowest) {
                lowest = g.height();
                box = id;
            }
        }
        return !box.empty() && lowest < kWindowHeight / 3;
    })) << b.Errors();
    // Yes is the left of the two buttons at the box's bottom right.
    const QRect geometry = tarnwicktest::WindowGeometry(box);
    Xdo({"mousemove", "--sync", std::to_string(geometry.right() - 135),
         std::to_string(geometry.bottom() - 22), "click", "1"});
    // B now shows A's models: its view holds many colours, not the one of
    // an empty background.
    const bool drawn = WaitFor(
        [&] {
            const QImage screen = tarnwicktest::Screenshot(Path("loaded.png"));
            return !screen.isNull() &&
                   tarnwicktest::Colours(screen, ViewArea(tarnwicktest::WindowGeometry(wb))) > 20;
        },
        60);
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        tarnwicktest::Screenshot(std::string(keep) + "/collab-after-yes.png");
    ASSERT_TRUE(drawn) << b.Errors();

    // After each view change in A, once A shows its new picture, B shows
    // the same one.
    QImage previous =
        tarnwicktest::Screenshot(Path("before.png")).copy(ViewArea(tarnwicktest::WindowGeometry(wa)));
    const char *changes[][2] = {{"v", "x"}, {"v", "y"}, {"v", "z"}, {"v", "a"}};
    int step = 0;
    for (const auto &change : changes) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(Menu(wa, change[0], change[1]));
        double difference = 255;
        QImage shown;
        const bool same = WaitFor(
            [&] {
                const QImage screen = tarnwicktest::Screenshot(Path("shot" + std::to_string(step) + ".png"));
                if (screen.isNull())
                    return false;
                const QRect ra = ViewArea(tarnwicktest::WindowGeometry(wa));
                const QRect rb = ViewArea(tarnwicktest::WindowGeometry(wb));
                shown = screen.copy(ra);
                const QRect whole(QPoint(0, 0), shown.size());
                if (previous.size() != shown.size() ||
                    MeanDifference(shown, whole, previous, whole) < kSameView)
                    return false;
                difference = MeanDifference(screen, ra, screen, rb);
                return difference < kSameView;
            },
            60);
        EXPECT_TRUE(same) << "mean difference " << difference;
        previous = shown;
        ++step;
    }
}

} // namespace
