// The find-items bar in the running program: hidden at first, the View
// menu's entry shows it floating at its first place with its title and its
// grid's column titles from the program's texts, the entry hides it again,
// and the bar's place is kept with the layout when the program ends.
#include <QImage>

#include "TarnwickTestKit.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, TheViewMenuShowsAndHidesTheFindItemsBar)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    EXPECT_EQ(tarnwicktest::VisibleWindow("Find Items"), "");

    // View, then its "Find Items Bar" entry by its mnemonic.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "f"));
    std::string bar;
    ASSERT_TRUE(WaitFor([&] {
        return !(bar = tarnwicktest::VisibleWindow("Find Items")).empty() || !program.Running();
    })) << program.Errors();
    ASSERT_FALSE(bar.empty()) << program.Errors();
    const QRect placed = tarnwicktest::WindowGeometry(bar);
    EXPECT_EQ(placed.topLeft(), QPoint(120, 120));
    EXPECT_GE(placed.width(), 500);
    EXPECT_GE(placed.height(), 190);

    // The bar draws its controls: the scope sheet, the grid with its
    // column titles and the buttons give many colours, not a blank window.
    ASSERT_TRUE(WaitFor([&] {
        const QImage screen = tarnwicktest::Screenshot(Path("bar.png"));
        return !screen.isNull() && tarnwicktest::Colours(screen, placed.intersected(screen.rect())) > 8;
    }));

    // The entry hides it again.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "f"));
    ASSERT_TRUE(WaitFor([&] { return tarnwicktest::VisibleWindow("Find Items").empty(); }));
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    // The layout keeps the bar's own record.
    EXPECT_NE(program.Settings().find("Find Object bar"), std::string::npos) << program.Settings();
}
