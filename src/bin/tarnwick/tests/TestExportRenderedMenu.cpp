// The rendered image export as the review desktop offers it: the File
// menu's command with its status text in the program's string table, and
// the program, driven by keys on the test display, opening the export's
// dialog from the File menu; confirming it writes the materials module's
// picture of the view into the chosen file.
#include <QImage>

#include <filesystem>
#include <string>

#include "LcTwApp.h"
#include "TarnwickTestKit.h"
#include "export/LcOmImageExportSettings.h"
#include "frame/LcOmFrame.h"
#include "state/LcOpPluginEnum.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"

namespace
{

std::string ProgramFolder()
{
    return std::filesystem::path(TARNWICK_PROGRAM).parent_path().string();
}

QString Q(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

class ReviewFolderOfRenderedExport : public tarnwicktest::ReviewFolder
{};

} // namespace

TEST(ExportRenderedResources, TheFileMenuOffersTheRenderedExport)
{
    LcOmDesktopResourceModule module("tarnwick", ProgramFolder().c_str());
    ASSERT_EQ(module.LoadStringTable(1), 1) << "the count line must match the strings";
    LcOmDesktopResourceModule::Menu menu;
    ASSERT_EQ(module.LoadMenu(128, &menu), 1);
    std::string text;
    for (const auto &top : menu.items)
        if (top.popup && top.text == "&File")
            for (const auto &item : top.items)
                if (!item.popup && item.command == LcOmFrame::kCmdExportRendered)
                    text = item.text.toStdString();
    EXPECT_EQ(text, "Export &Rendered Image...");
    EXPECT_EQ(Q(module.FindString(LcOmFrame::kCmdExportRendered)).section(u'\n', 1),
              QStringLiteral("Export Rendered Image"));
}

// What the user is told for each answer but done.
TEST(ExportRenderedResources, EveryFailedAnswerIsToldWithItsReason)
{
    struct Case
    {
        int status;
        const char *told;
    } cases[] = {
        {LcOpPluginEnum::eEXPORT_CANT_OPEN,
         "The rendered image was not exported (status 1): no output file was chosen."},
        {LcOpPluginEnum::eEXPORT_FAIL,
         "The rendered image was not exported (status 3): the picture could not be "
         "rendered or written (see the log for the reason)."},
        {LcOpPluginEnum::eEXPORT_UNIMPLEMENTED,
         "The rendered image was not exported (status 4): the materials module's dock bar, whose view it "
         "renders, is not part of this version yet."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcOmFrame::RenderedExportFailure(c.status).toStdString(), c.told) << c.status;
}

TEST_F(ReviewFolderOfRenderedExport, TheFileMenuOpensTheDialogAndOkWritesTheModulesPicture)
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
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        tarnwicktest::Screenshot(std::string(keep) + "/tarnwick-rendered-export.png");
    // The file name is the dialog's first field: the user types one and
    // confirms.
    const std::string room = Path("room.jpg");
    tarnwicktest::Xdo({"windowfocus", "--sync", dialog, "key", "--clearmodifiers", "ctrl+a"});
    tarnwicktest::Xdo({"type", "--delay", "5", room});
    tarnwicktest::Xdo({"key", "--clearmodifiers", "Return"});
    ASSERT_TRUE(tarnwicktest::WaitFor([&] { return !find(); })) << program.Errors();
    // The materials module's view renders into the file, a picture of the
    // dialog's size, and nothing is told.
    ASSERT_TRUE(tarnwicktest::WaitFor([&] { return !QImage(QString::fromStdString(room)).isNull(); }, 60))
        << program.Errors();
    // The dialog's first size is the export settings' default.
    EXPECT_EQ(QImage(QString::fromStdString(room)).size(),
              QSize(LcOmImageExportSettings::kDefaultSize, LcOmImageExportSettings::kDefaultSize));
    EXPECT_EQ(tarnwicktest::Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()),
                                 "--name", "^Tarnwick$"}),
              "")
        << "the user was told something\n"
        << program.Errors();
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}
