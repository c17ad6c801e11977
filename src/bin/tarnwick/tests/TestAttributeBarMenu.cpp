// The attribute bar in the running program: the View menu's entry shows the
// floating bar and hides it again, and its record is kept when the program
// ends.
#include "TarnwickTestKit.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, TheViewMenuShowsAndHidesTheAttributeBar)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    EXPECT_TRUE(tarnwicktest::VisibleWindow("Attributes").empty()) << "the bar starts hidden";

    // View, then its "Attribute Bar" entry by its mnemonic.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "u"));
    ASSERT_TRUE(WaitFor([&] {
        return !tarnwicktest::VisibleWindow("Attributes").empty() || !program.Running();
    })) << program.Errors();
    ASSERT_TRUE(program.Running()) << program.Errors();

    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "u"));
    ASSERT_TRUE(WaitFor([&] { return tarnwicktest::VisibleWindow("Attributes").empty(); }))
        << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    EXPECT_NE(program.Settings().find("Attribute bar"), std::string::npos) << program.Settings();
}
