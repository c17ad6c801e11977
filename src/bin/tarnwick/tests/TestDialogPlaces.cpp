// Where the review desktop's dialogs open and what they are called: the
// options sheet opens centred on the main window, wholly on the screen, and
// the layer's message boxes bear the program's name, as its own do.
#include "TarnwickTestKit.h"

namespace
{

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

TEST_F(ReviewFolder, TheOptionsSheetOpensCentredOnTheMainWindow)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    ASSERT_TRUE(tarnwicktest::Menu(window, "t", "o"));
    std::string sheet;
    ASSERT_TRUE(WaitFor([&] {
        sheet = tarnwicktest::VisibleWindow("Options");
        return !sheet.empty() || !program.Running();
    }));
    const QRect frame = tarnwicktest::WindowGeometry(window);
    const QRect placed = tarnwicktest::WindowGeometry(sheet);
    EXPECT_GE(placed.top(), 0);
    EXPECT_GE(placed.left(), 0);
    const QPoint off = placed.center() - frame.center();
    EXPECT_LE(off.manhattanLength(), 4)
        << placed.x() << "," << placed.y() << " in " << frame.x() << "," << frame.y();
    Xdo({"windowfocus", "--sync", sheet, "key", "Escape"});
    ASSERT_TRUE(WaitFor([&] { return !tarnwicktest::VisibleWindows().count(sheet); }));
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

TEST_F(ReviewFolder, TheLayersMessageBoxesBearTheProgramsName)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    // Help, Help Topics: the layer's help service says no help is installed.
    ASSERT_TRUE(tarnwicktest::Menu(window, "h", "h"));
    std::string box;
    ASSERT_TRUE(WaitFor([&] {
        box = Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()), "--name",
                   "^[Tt]arnwick$"});
        box = box.substr(0, box.find('\n'));
        return !box.empty() || !program.Running();
    }));
    EXPECT_EQ(Xdo({"getwindowname", box}), "Tarnwick");
    ASSERT_TRUE(tarnwicktest::CloseBox(program, box));
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}

} // namespace
