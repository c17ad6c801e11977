// File, Open in the review desktop: the desktop layer's open dialog asks for
// the document, and the one chosen opens.
#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, FileOpenAsksWithTheLayersDialogAndOpensTheChosenReview)
{
    const std::string state = Path("state.txt");
    Program program(Path("run"), TARNWICK_COLLAB_HOST);
    program.SetEnv("TARNWICK_HOST_STATE", state);
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    ASSERT_TRUE(tarnwicktest::Menu(window, "f", "o"));
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] {
        dialog = tarnwicktest::StateLine(tarnwicktest::ReadFile(state), "dialog");
        return dialog != "-" || !program.Running();
    }));
    EXPECT_EQ(dialog, "LcOmFileDialog");
    // The name typed in the dialog's name box, then Return.
    ASSERT_TRUE(TkTestTypeIntoDialog(window, m_review));
    Xdo({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] {
        return Xdo({"getwindowname", window}) == "review.tkf - Tarnwick";
    })) << Xdo({"getwindowname", window});
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace
