// The transform dialog in the running program: Tools, Transform opens it
// over the loaded review, it draws its fields, and Escape closes it without
// touching the review (the program then ends without asking to save).
#include <QImage>

#include "TarnwickTestKit.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, TheToolsMenuOpensTheTransformDialog)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    EXPECT_EQ(tarnwicktest::VisibleWindow("Transform"), "");

    ASSERT_TRUE(tarnwicktest::Menu(window, "t", "t"));
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] {
        return !(dialog = tarnwicktest::VisibleWindow("Transform")).empty() || !program.Running();
    })) << program.Errors();
    ASSERT_FALSE(dialog.empty()) << program.Errors();
    const QRect placed = tarnwicktest::WindowGeometry(dialog);
    ASSERT_TRUE(WaitFor([&] {
        const QImage screen = tarnwicktest::Screenshot(Path("transform.png"));
        return !screen.isNull() && tarnwicktest::Colours(screen, placed.intersected(screen.rect())) > 4;
    }));

    // Escape closes it: the dialog takes the key once it has the focus.
    ASSERT_TRUE(WaitFor([&] {
        Xdo({"windowfocus", "--sync", dialog, "key", "--clearmodifiers", "Escape"});
        return tarnwicktest::VisibleWindow("Transform").empty();
    }));
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}
