// The find-comments bar in the running program: the View menu's entry
// shows it docked below the view, drawn with its criteria sheet and its
// list, and the bar's record is kept with the layout when the program ends.
#include <QImage>

#include "TarnwickTestKit.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;

TEST_F(ReviewFolder, TheViewMenuShowsTheFindCommentsBarBelowTheView)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    // View, then its "Find Comments Bar" entry by its mnemonic: the bar's
    // controls change the lower third of the window, where it docks, and
    // bring colours of their own (the tabs, the edits, the list's header).
    ASSERT_TRUE(tarnwicktest::MenuShowsBar(window, "v", "c", QRectF(0, 2.0 / 3, 1, 1.0 / 3), m_folder))
        << program.Errors();

    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
    EXPECT_NE(program.Settings().find("Find bar"), std::string::npos) << program.Settings();
}
