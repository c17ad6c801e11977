// The find-comments bar in the running program: the View menu's entry
// shows it docked below the view, drawn with its criteria sheet and its
// list, and the bar's record is kept with the layout when the program ends.
#include <QImage>

#include "TarnwickTestKit.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, TheViewMenuShowsTheFindCommentsBarBelowTheView)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect frame = tarnwicktest::WindowGeometry(window);
    // The lower third of the window, where the bar docks.
    const QRect lower(frame.left(), frame.top() + frame.height() * 2 / 3, frame.width(), frame.height() / 3);
    QImage before;
    ASSERT_TRUE(WaitFor([&] { return !(before = tarnwicktest::Screenshot(Path("before.png"))).isNull(); }));
    const QRect region = lower.intersected(before.rect());
    ASSERT_FALSE(region.isEmpty());

    // View, then its "Find Comments Bar" entry by its mnemonic.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "c"));
    // The bar's controls change the lower part of the window and bring
    // colours of their own: the tabs, the edits, the list's header.
    ASSERT_TRUE(WaitFor([&] {
        const QImage after = tarnwicktest::Screenshot(Path("shown.png"));
        return !after.isNull() && after.copy(region) != before.copy(region) &&
               tarnwicktest::Colours(after, region) > 8;
    })) << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    EXPECT_NE(program.Settings().find("Find bar"), std::string::npos) << program.Settings();
}
