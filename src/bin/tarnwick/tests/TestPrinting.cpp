// Printing and the render window options in the program: the File menu's
// print entries and the View menu's options entry with their texts, the
// preview opened from the File menu showing the page, and the options
// dialog, whose answer places a render window of a fixed size in the view.
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TarnwickTestKit.h"
#include "text/LcOmDesktopResourceModule.h"
#include "view/LcOmView.h"

using tarnwicktest::Program;
using tarnwicktest::ReviewFolder;
using tarnwicktest::WaitFor;
using tarnwicktest::Xdo;

namespace
{

std::string ProgramFolder()
{
    return std::filesystem::path(TARNWICK_PROGRAM).parent_path().string();
}

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text < 0x80 ? *text : '?');
    return out;
}

std::vector<unsigned> Commands(const LcOmDesktopResourceModule::MenuItem &popup)
{
    std::vector<unsigned> commands;
    for (const auto &item : popup.items)
        commands.push_back(item.separator ? 0u : item.command);
    return commands;
}


// Positions of pure black pixels along a line of the image.
std::vector<int> Black(const QImage &image, const QPoint &from, bool across, int length)
{
    std::vector<int> found;
    for (int i = 0; i < length; ++i) {
        const QPoint p = across ? QPoint(from.x() + i, from.y()) : QPoint(from.x(), from.y() + i);
        if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) == 0)
            found.push_back(i);
    }
    return found;
}

// TK_KEEP_SCREENSHOTS names a folder that keeps a copy of a picture to look
// at.
void Keep(const std::string &path, const char *name)
{
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

bool HasPairApart(const std::vector<int> &positions, int apart)
{
    for (int a : positions)
        if (std::find(positions.begin(), positions.end(), a + apart) != positions.end())
            return true;
    return false;
}

} // namespace

TEST(PrintResources, TheFileMenuPrintsAndPreviewsAndTheViewMenuSetsTheRenderWindow)
{
    LcOmDesktopResourceModule module("tarnwick", ProgramFolder().c_str());
    ASSERT_EQ(module.LoadStringTable(1), 1) << "the count line must match the strings";
    LcOmDesktopResourceModule::Menu menu;
    ASSERT_EQ(module.LoadMenu(128, &menu), 1);
    const LcOmDesktopResourceModule::MenuItem *file = nullptr, *view = nullptr;
    for (const auto &top : menu.items) {
        if (top.popup && top.text == "&File")
            file = &top;
        if (top.popup && top.text == "&View")
            view = &top;
    }
    ASSERT_NE(file, nullptr);
    ASSERT_NE(view, nullptr);
    const std::vector<unsigned> fileCommands = Commands(*file);
    const auto print =
        std::find(fileCommands.begin(), fileCommands.end(), unsigned(LcOmView::eID_FILE_PRINT));
    ASSERT_NE(print, fileCommands.end());
    ASSERT_NE(print + 1, fileCommands.end());
    EXPECT_EQ(print[1], unsigned(LcOmView::eID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(Commands(*view).back(), unsigned(LcOmView::eID_RENDER_WND_OPTS));

    // The refusal names the printer; the modes have their texts; each entry
    // its status text.
    EXPECT_NE(Narrow(module.FindString(LcOmView::kIdsCannotStretch)).find("%s"), std::string::npos);
    for (unsigned id : {13341u, 13342u, 13343u, unsigned(LcOmView::eID_FILE_PRINT),
                        unsigned(LcOmView::eID_FILE_PRINT_PREVIEW), unsigned(LcOmView::eID_RENDER_WND_OPTS)})
        EXPECT_FALSE(Narrow(module.FindString(id)).empty()) << id;
}

TEST_F(ReviewFolder, TheFileMenuPreviewsThePageAndTheViewMenuFixesTheRenderWindowsSize)
{
    Program program(Path("run"));
    ASSERT_TRUE(program.Start({m_review}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();

    // File, then "Print Preview" by its mnemonic: the preview shows the
    // page with the model on it, not a blank sheet.
    ASSERT_TRUE(tarnwicktest::Menu(window, "f", "v"));
    std::string preview;
    ASSERT_TRUE(WaitFor([&] {
        return !(preview = tarnwicktest::VisibleWindow("Print Preview")).empty() || !program.Running();
    })) << program.Errors();
    ASSERT_FALSE(preview.empty()) << program.Errors();
    ASSERT_TRUE(WaitFor([&] {
        const QImage screen = tarnwicktest::Screenshot(Path("preview.png"));
        const QRect placed = tarnwicktest::WindowGeometry(preview).intersected(screen.rect());
        return !screen.isNull() && tarnwicktest::Colours(screen, placed) > 40;
    }));
    Keep(Path("preview.png"), "tarnwick-print-preview.png");
    Xdo({"windowfocus", "--sync", preview, "key", "--clearmodifiers", "Escape"});
    ASSERT_TRUE(WaitFor([&] { return tarnwicktest::VisibleWindow("Print Preview").empty(); }));

    // View, then "Render Window Options": a fixed 300 × 200.
    ASSERT_TRUE(tarnwicktest::Menu(window, "v", "w"));
    std::string options;
    ASSERT_TRUE(WaitFor([&] {
        return !(options = tarnwicktest::VisibleWindow("Render Window Options")).empty() ||
               !program.Running();
    })) << program.Errors();
    ASSERT_FALSE(options.empty()) << program.Errors();
    Xdo({"windowfocus", "--sync", options, "key", "--clearmodifiers", "Down"});
    Xdo({"windowfocus", "--sync", options, "key", "--clearmodifiers", "alt+w", "ctrl+a"});
    Xdo({"windowfocus", "--sync", options, "type", "300"});
    Xdo({"windowfocus", "--sync", options, "key", "--clearmodifiers", "alt+h", "ctrl+a"});
    Xdo({"windowfocus", "--sync", options, "type", "200"});
    Xdo({"windowfocus", "--sync", options, "key", "--clearmodifiers", "Return"});
    ASSERT_TRUE(WaitFor([&] { return tarnwicktest::VisibleWindow("Render Window Options").empty(); }));

    // The black outline round the render window lies 299 pixels apart
    // across and 199 down, somewhere in the main window.
    const QRect main = tarnwicktest::WindowGeometry(window);
    ASSERT_TRUE(WaitFor([&] {
        const QImage screen = tarnwicktest::Screenshot(Path("fixed.png"));
        if (screen.isNull())
            return false;
        for (int y = main.top(); y <= main.bottom(); y += 4)
            if (HasPairApart(Black(screen, QPoint(main.left(), y), true, main.width()), 299))
                for (int x = main.left(); x <= main.right(); x += 4)
                    if (HasPairApart(Black(screen, QPoint(x, main.top()), false, main.height()), 199))
                        return true;
        return false;
    })) << program.Errors();
    Keep(Path("fixed.png"), "tarnwick-fixed-render-window.png");
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}
