// The comments board in the running program: docked below the view when
// the program starts, drawn with its list's header and its pane, taken away
// and brought back by the View menu's entry, and its record kept with the
// layout when the program ends.
#include <QImage>

#include "TarnwickTestKit.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, TheCommentsBoardIsBelowTheViewAndTheViewMenuHidesAndShowsIt)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect frame = tarnwicktest::WindowGeometry(window);
    // The lower fifth of the window, where the board docks.
    const QRect lower(frame.left(), frame.top() + frame.height() * 4 / 5, frame.width(), frame.height() / 5);
    QImage shown;
    ASSERT_TRUE(WaitFor([&] {
        shown = tarnwicktest::Screenshot(Path("shown.png"));
        return !shown.isNull() && tarnwicktest::Colours(shown, lower.intersected(shown.rect())) > 4;
    })) << program.Errors();
    const QRect region = lower.intersected(shown.rect());
    ASSERT_FALSE(region.isEmpty());

    // View, then its "Comments Board" entry by its mnemonic: the board goes.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "b"));
    QImage hidden;
    ASSERT_TRUE(WaitFor([&] {
        hidden = tarnwicktest::Screenshot(Path("hidden.png"));
        return !hidden.isNull() && hidden.copy(region) != shown.copy(region);
    })) << program.Errors();

    // And back.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "b"));
    ASSERT_TRUE(WaitFor([&] {
        const QImage again = tarnwicktest::Screenshot(Path("again.png"));
        return !again.isNull() && again.copy(region) != hidden.copy(region) &&
               tarnwicktest::Colours(again, region) > 4;
    })) << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    EXPECT_NE(program.Settings().find("Message bar"), std::string::npos) << program.Settings();
}
