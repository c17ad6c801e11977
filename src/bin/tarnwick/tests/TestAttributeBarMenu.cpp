// The attribute bar in the running program: shown at a first start, docked
// on the right above the saved viewpoints bar, in that bar's column beside
// the view (not floating over the model tree); the View menu's entry hides
// it and shows it again, and a bar the user hid stays hidden after a
// restart.
#include <sstream>

#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;

// A shown bar's rectangle in the frame from the host's state; empty when
// the bar is not shown.
QRect BarIn(const std::string &state, int id)
{
    std::istringstream in(tarnwicktest::StateLine(state, "bar " + std::to_string(id)));
    int x = 0, y = 0, w = 0, h = 0;
    if (!(in >> x >> y >> w >> h))
        return QRect();
    return QRect(x, y, w, h);
}

bool Floating(const std::string &state, int id)
{
    return tarnwicktest::StateLine(state, "floating " + std::to_string(id)) != "-";
}

constexpr int kAttributes = 59413, kViewpoints = 59408, kTree = 59409, kFindItems = 59401;

} // namespace

TEST_F(ReviewFolder, TheAttributeBarShowsAtStartAndTheViewMenuHidesIt)
{
    const std::string stateFile = Path("state.txt");
    Program program(Path("run"), TARNWICK_COLLAB_HOST);
    program.SetEnv("TARNWICK_HOST_STATE", stateFile);
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    std::string state;
    ASSERT_TRUE(WaitFor([&] {
        state = tarnwicktest::ReadFile(stateFile);
        return (!BarIn(state, kViewpoints).isEmpty() && !BarIn(state, kAttributes).isEmpty()) ||
               !program.Running();
    })) << state;
    ASSERT_TRUE(program.Running()) << program.Errors();
    // A first start shows the attribute bar but not the find-items bar.
    EXPECT_TRUE(BarIn(state, kFindItems).isEmpty()) << state;
    // Nothing is selected: the bar shows the count alone, no sheet.
    const std::string shown = tarnwicktest::StateLine(state, "attributes");
    EXPECT_EQ(shown.rfind("sheet 0 ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" label 1 0 items selected"), std::string::npos) << shown;

    // Docked, right of the view and of the model tree, directly above the
    // viewpoints bar in its column; no window of its own.
    const QRect attributes = BarIn(state, kAttributes), viewpoints = BarIn(state, kViewpoints),
                tree = BarIn(state, kTree);
    EXPECT_FALSE(Floating(state, kAttributes));
    EXPECT_TRUE(tarnwicktest::VisibleWindow("Attributes").empty());
    EXPECT_EQ(attributes.x(), viewpoints.x());
    EXPECT_EQ(attributes.width(), viewpoints.width());
    EXPECT_LE(attributes.bottom(), viewpoints.top());
    EXPECT_GT(attributes.height(), 0);
    EXPECT_GT(attributes.left(), tree.right());
    std::istringstream view(tarnwicktest::StateLine(state, "viewarea"));
    int viewX = 0, viewY = 0, viewWidth = 0;
    view >> viewX >> viewY >> viewWidth;
    const QRect frame = tarnwicktest::WindowGeometry(window);
    EXPECT_GE(attributes.left(), viewX - frame.x() + viewWidth);

    // View, then its "Attribute Bar" entry by its mnemonic, hides it ...
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "u"));
    ASSERT_TRUE(WaitFor([&] {
        return BarIn(tarnwicktest::ReadFile(stateFile), kAttributes).isEmpty() || !program.Running();
    })) << program.Errors();
    ASSERT_TRUE(program.Running()) << program.Errors();
    // ... and shows it again in its place.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "u"));
    ASSERT_TRUE(WaitFor([&] {
        state = tarnwicktest::ReadFile(stateFile);
        return !BarIn(state, kAttributes).isEmpty() || !program.Running();
    })) << program.Errors();
    EXPECT_EQ(BarIn(state, kAttributes).x(), BarIn(state, kViewpoints).x()) << state;
    EXPECT_LE(BarIn(state, kAttributes).bottom(), BarIn(state, kViewpoints).top()) << state;

    // Hidden once more, the bar is left hidden when the program ends ...
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "u"));
    ASSERT_TRUE(WaitFor([&] {
        return BarIn(tarnwicktest::ReadFile(stateFile), kAttributes).isEmpty() || !program.Running();
    })) << program.Errors();
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    EXPECT_NE(program.Settings().find("Attribute bar"), std::string::npos) << program.Settings();

    // ... and a second run on the same settings keeps it so.
    const std::string againFile = Path("state-again.txt");
    Program again(Path("run"), TARNWICK_COLLAB_HOST);
    again.SetEnv("TARNWICK_HOST_STATE", againFile);
    ASSERT_TRUE(again.Start({m_review}));
    const std::string secondWindow = again.MainWindow();
    ASSERT_FALSE(secondWindow.empty()) << again.Errors();
    ASSERT_TRUE(WaitFor([&] {
        state = tarnwicktest::ReadFile(againFile);
        return !BarIn(state, kViewpoints).isEmpty() || !again.Running();
    })) << state;
    EXPECT_TRUE(BarIn(state, kAttributes).isEmpty()) << state;
    EXPECT_EQ(again.Quit(secondWindow), 0) << again.Errors();
}
