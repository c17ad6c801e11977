// The measure and redline bars in the running program: the View menu's
// entries show them docked on the right with their buttons, and their
// records (and the redline pen) are kept when the program ends.
#include <QImage>

#include "TarnwickTestKit.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, TheViewMenuShowsTheMeasureBarOnTheRight)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect frame = tarnwicktest::WindowGeometry(window);
    // The right third of the window, where the bar docks.
    const QRect right(frame.left() + frame.width() * 2 / 3, frame.top(), frame.width() / 3, frame.height());
    QImage before;
    ASSERT_TRUE(WaitFor([&] { return !(before = tarnwicktest::Screenshot(Path("before.png"))).isNull(); }));
    const QRect region = right.intersected(before.rect());
    ASSERT_FALSE(region.isEmpty());

    // View, then its "Measure Bar" entry by its mnemonic.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "m"));
    // The bar's buttons bring the colours of their pictures.
    ASSERT_TRUE(WaitFor([&] {
        const QImage after = tarnwicktest::Screenshot(Path("shown.png"));
        return !after.isNull() && after.copy(region) != before.copy(region) &&
               tarnwicktest::Colours(after, region) > 8;
    })) << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    EXPECT_NE(program.Settings().find("Measure bar"), std::string::npos) << program.Settings();
}

TEST_F(ReviewFolder, TheViewMenuShowsTheRedlineBarAndThePenIsKept)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    const QRect frame = tarnwicktest::WindowGeometry(window);
    const QRect right(frame.left() + frame.width() * 2 / 3, frame.top(), frame.width() / 3, frame.height());
    QImage before;
    ASSERT_TRUE(WaitFor([&] { return !(before = tarnwicktest::Screenshot(Path("before.png"))).isNull(); }));
    const QRect region = right.intersected(before.rect());
    ASSERT_FALSE(region.isEmpty());

    // View, then its "Redline Bar" entry by its mnemonic.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "r"));
    ASSERT_TRUE(WaitFor([&] {
        const QImage after = tarnwicktest::Screenshot(Path("shown.png"));
        return !after.isNull() && after.copy(region) != before.copy(region) &&
               tarnwicktest::Colours(after, region) > 8;
    })) << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    const std::string settings = program.Settings();
    EXPECT_NE(settings.find("Redline bar"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Red line"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Line Width"), std::string::npos) << settings;
}
