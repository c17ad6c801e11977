// The measure and redline bars in the running program: the View menu's
// entries show them docked on the right with their buttons, and their
// records (and the redline pen) are kept when the program ends.
#include <QImage>

#include "TarnwickTestKit.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;

TEST_F(ReviewFolder, TheViewMenuShowsTheMeasureBarOnTheRight)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    // View, then its "Measure Bar" entry by its mnemonic: the bar docks in
    // the right third of the window, its buttons bringing their pictures.
    ASSERT_TRUE(tarnwicktest::MenuShowsBar(window, "v", "m", QRectF(2.0 / 3, 0, 1.0 / 3, 1), m_folder))
        << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    EXPECT_NE(program.Settings().find("Measure bar"), std::string::npos) << program.Settings();
}

TEST_F(ReviewFolder, TheViewMenuShowsTheRedlineBarAndThePenIsKept)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    // View, then its "Redline Bar" entry by its mnemonic: the bar docks in
    // the right third of the window.
    ASSERT_TRUE(tarnwicktest::MenuShowsBar(window, "v", "r", QRectF(2.0 / 3, 0, 1.0 / 3, 1), m_folder))
        << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    const std::string settings = program.Settings();
    EXPECT_NE(settings.find("Redline bar"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Red line"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Line Width"), std::string::npos) << settings;
}
