// The review desktop's Help menu: Help Topics asks the layer's help service
// for the contents of the program's help, which says so when no help is
// installed beside the program.
#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;

TEST_F(ReviewFolder, HelpTopicsShowsTheHelpOrSaysItIsNotInstalled)
{
    const std::string boxes = Path("boxes.txt");
    Program program(Path("run"), TARNWICK_COLLAB_HOST);
    program.SetEnv("TARNWICK_HOST_BOXES", boxes);
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    // Guarded shorter than the kit's own wait: a program without the menu
    // opens no popup at all.
    ASSERT_TRUE(TkTestMenu(window, "h", "h", 30)) << "no Help menu";
    EXPECT_TRUE(WaitFor([&] {
        return tarnwicktest::ReadFile(boxes) ==
                   "The help file has not been installed. Help is not available.\n" ||
               !program.Running();
    })) << tarnwicktest::ReadFile(boxes);
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace
