// The review desktop's arrangement from one run to the next: a user who
// quits and starts the program again sees the window as it was left, the
// toolbars in their rows and the bars of each side in their order.
#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;

// The "bar" lines of the host's state: where each shown bar docks.
std::string Bars(const std::string &state)
{
    std::istringstream lines(state);
    std::string line, bars;
    while (std::getline(lines, line))
        if (line.rfind("bar ", 0) == 0)
            bars += line + "\n";
    return bars;
}

// The top of the view in the window, from the host's state; 0 when none.
int ViewTop(const std::string &state, const QRect &window)
{
    const std::size_t at = state.find("viewarea ");
    if (at == std::string::npos)
        return 0;
    std::istringstream in(state.substr(at + 9));
    int x = 0, y = 0;
    in >> x >> y;
    return y - window.y();
}

TEST_F(ReviewFolder, TheBarsComeBackAsTheyWereLeftAfterARestart)
{
    std::string firstBars;
    QImage firstBand;
    QRect placed;
    // Two restarts: the arrangement read back is the one saved again.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const std::string state = Path("state" + std::to_string(run) + ".txt");
        Program program(Path("run"), TARNWICK_COLLAB_HOST);
        program.SetEnv("TARNWICK_HOST_STATE", state);
        ASSERT_TRUE(program.Start({m_document}));
        const std::string window = program.MainWindow();
        ASSERT_FALSE(window.empty()) << program.Errors();
        std::string bars;
        ASSERT_TRUE(WaitFor([&] {
            bars = Bars(tarnwicktest::ReadFile(state));
            return !bars.empty() || !program.Running();
        }));
        const QRect geometry = tarnwicktest::WindowGeometry(window);
        // The menu bar and the toolbar rows above the view, as the screen
        // shows them.
        const int top = ViewTop(tarnwicktest::ReadFile(state), geometry);
        ASSERT_GT(top, 0);
        const QRect band(geometry.x(), geometry.y(), geometry.width(), top);
        QImage shot;
        ASSERT_TRUE(WaitFor([&] {
            return !(shot = tarnwicktest::Screenshot(Path("run" + std::to_string(run) + ".png"))).isNull();
        }));
        if (run == 0) {
            firstBars = bars;
            firstBand = shot.copy(band);
            placed = geometry;
        } else {
            EXPECT_EQ(geometry, placed);
            EXPECT_EQ(bars, firstBars);
            EXPECT_TRUE(shot.copy(band) == firstBand) << "the toolbar rows differ from the first run's";
        }
        EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    }
}

} // namespace
