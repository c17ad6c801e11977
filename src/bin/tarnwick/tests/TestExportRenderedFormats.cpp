// The rendered image export's formats as the user picks them: the program,
// driven by keys on the test display, opens the export's dialog from the
// File menu and steps through its format list; each format gives the file
// name its extension (read back through the clipboard), and the printer,
// which has no file, leaves OK off while the display has no default
// printer.
#include <filesystem>
#include <string>
#include <vector>

#include "TarnwickTestKit.h"

namespace
{

class ReviewFolderOfRenderedFormats : public tarnwicktest::ReviewFolder
{};

// The clipboard's text, as xclip reads it from the program that holds it.
std::string Clipboard()
{
    std::string out;
    TkTestRunProgram({"xclip", "-o", "-selection", "clipboard"}, &out);
    return out;
}

} // namespace

TEST_F(ReviewFolderOfRenderedFormats, EachFormatGivesTheFileItsExtensionAndThePrinterNone)
{
    tarnwicktest::Program program(Path("program"));
    program.SetEnv("XDG_STATE_HOME", Path("program/state"));
    program.SetEnv("XDG_CACHE_HOME", Path("program/cache"));
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    ASSERT_TRUE(tarnwicktest::Menu(window, "f", "r"));
    std::string dialog;
    const auto find = [&] {
        dialog = tarnwicktest::Xdo({"search", "--all", "--onlyvisible", "--pid",
                                    std::to_string(program.Pid()), "--name", "^Vistrel Image Export$"});
        dialog = dialog.substr(0, dialog.find('\n'));
        return !dialog.empty();
    };
    ASSERT_TRUE(tarnwicktest::WaitFor(find)) << program.Errors();
    const std::string room = Path("room.jpg");
    tarnwicktest::Xdo({"windowfocus", "--sync", dialog, "key", "--clearmodifiers", "ctrl+a"});
    tarnwicktest::Xdo({"type", "--delay", "5", room});
    // The focus goes from the file name past the browse button, width,
    // height and size list to the format list, and back.
    const auto toFormats = [&] {
        for (int i = 0; i < 5; ++i)
            tarnwicktest::Xdo({"key", "--clearmodifiers", "Tab"});
    };
    const auto toFile = [&] {
        for (int i = 0; i < 5; ++i)
            tarnwicktest::Xdo({"key", "--clearmodifiers", "shift+Tab"});
    };
    // The file name as the field shows it now. The width field, two steps
    // on, is copied first: a number is never a file name, so the name's
    // copy is seen when it arrives.
    const auto isNumber = [](const std::string &text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    const auto fileName = [&] {
        tarnwicktest::Xdo({"key", "--clearmodifiers", "Tab", "Tab", "ctrl+a", "ctrl+c"});
        std::string text;
        tarnwicktest::WaitFor([&] { return isNumber(text = Clipboard()); }, 20);
        tarnwicktest::Xdo({"key", "--clearmodifiers", "shift+Tab", "shift+Tab", "ctrl+a", "ctrl+c"});
        tarnwicktest::WaitFor([&] { return !isNumber(text = Clipboard()); }, 20);
        return text;
    };
    toFormats();
    tarnwicktest::Xdo({"key", "--clearmodifiers", "Home"});
    toFile();
    std::vector<std::string> names{std::filesystem::path(fileName()).filename().string()};
    for (int format = 1; format < 11; ++format) {
        toFormats();
        tarnwicktest::Xdo({"key", "--clearmodifiers", "Down"});
        toFile();
        names.push_back(std::filesystem::path(fileName()).filename().string());
    }
    const std::vector<std::string> expected = {"room.tga", "room.tif", "room.jpg", "room.bmp",
                                               "room.epx", "room.ps",  "room.rli", "room.hdr",
                                               "room.exr", "room.mov", "room.mov"};
    EXPECT_EQ(names, expected) << program.Errors();
    // The printer: the name is off, and with no default printer so is OK,
    // so Return leaves the dialog open; Escape closes it.
    toFormats();
    tarnwicktest::Xdo({"key", "--clearmodifiers", "Down", "Return"});
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        tarnwicktest::Screenshot(std::string(keep) + "/tarnwick-rendered-printer.png");
    EXPECT_TRUE(find()) << "OK stays off for the printer without a default printer";
    tarnwicktest::Xdo({"key", "--clearmodifiers", "Escape"});
    ASSERT_TRUE(tarnwicktest::WaitFor([&] { return !find(); })) << program.Errors();
    for (const std::string &name : expected)
        EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}
