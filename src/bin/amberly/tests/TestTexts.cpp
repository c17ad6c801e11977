// The viewer's texts by key and id, its one-argument formats, its command
// line, the file-error messages and the About box's line ends.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LcAmAboutDlg.h"
#include "LcAmCommandLineInfo.h"
#include "LcAmText.h"
#include "LcAmView.h"
#include "resource/LcUResource.h"

namespace
{

// Checks the viewer's text and command-line helpers as plain input and output, mostly through
// tables of rows, without starting a display. An id or a name becomes a resource key, the key
// finds a text in LcUResource, and the file-error messages put the document's name into such a
// text. LcUResource is shared by the whole process, so a test that adds strings there removes them
// again at its end. The checks inside the loops are EXPECTs, so one bad row does not hide the rows
// after it.
TEST(AppText, KeysComeFromTheNameOrTheIdWithTheStatusBarSuffix)
{
    struct Case
    {
        const char *name;
        // Zero stands for "no id" and lets the name decide. Any other value decides alone: 12345
        // with a valid name still gives an empty key, not the name.
        int id;
        // The suffix is added last, whatever the key is, so an unknown id with this flag gives
        // "_SB" and not an empty string.
        bool statusBar;
        const char *key;
    } cases[] = {
        {"Amberly_res_READY", 0, true, "Amberly_res_READY_SB"},
        {"Amberly_res_FILE_MENU", 0, false, "Amberly_res_FILE_MENU"},
        // With an id the name is ignored.
        {"Amberly_res_FILE_MENU", 32782, false, "Amberly_res_WALK"},
        {nullptr, 32786, true, "Amberly_res_SAVEDVIEWS_SB"},
        {nullptr, 100, false, "Amberly_res_ABOUT_TITLE"},
        {nullptr, 1002, false, "Amberly_res_ABOUT_STR_04"},
        {nullptr, 32794, false, "Amberly_res_ABOUT_STR_02"},
        {nullptr, 13153, false, "Amberly_res_OPEN_URL_TITLE"},
        {nullptr, 59393, false, "Amberly_res_VIEW_STATUS_BAR"},
        {nullptr, 57665, true, "Amberly_res_FILE_EXIT_SB"},
        // An id the table lacks gives an empty key.
        {"Amberly_res_FILE_MENU", 12345, false, ""},
        {nullptr, 12345, true, "_SB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcAmAppTextKey(c.name, c.id, c.statusBar), c.key) << c.id;
}

TEST(AppText, AMissingKeyGivesAnEmptyText)
{
    // The cast is needed because a u"" literal is made of char16_t, while the call is given 16-bit
    // units as unsigned short.
    LcUResource::AddString("Amberly_res_ZOOM", reinterpret_cast<const unsigned short *>(u"Zoom in"));
    EXPECT_EQ(LoadAppText(nullptr, 32775, false), QStringLiteral("Zoom in"));
    // Id 32775 leads to Amberly_res_ZOOM, but the status bar asks for Amberly_res_ZOOM_SB, which
    // was not added. The plain text does not step in for it.
    EXPECT_EQ(LoadAppText(nullptr, 32775, true), QString());
    EXPECT_EQ(LoadAppText(nullptr, 4242, false), QString());
    // Left in place, the string would change what later tests in the same process read for this
    // key.
    LcUResource::RemoveString("Amberly_res_ZOOM");
}

TEST(AppText, AFormatIsUsedOnlyWhenItTakesExactlyOneText)
{
    const QString version = QStringLiteral("4.3.24810");
    struct Case
    {
        const char *format;
        // A rejected format yields the bare argument, so the version is shown even when the
        // resource text is unusable. "%%" does not count as taking an argument: "100%% free,
        // version %s" is accepted and its "%%" comes out as one "%".
        const char *result;
    } cases[] = {
        {"Version %s", "Version 4.3.24810"},
        {"%s", "4.3.24810"},
        {"100%% free, version %s", "100% free, version 4.3.24810"},
        // Formats that would read arguments that are not there, or none.
        {"Version %s of %s", "4.3.24810"},
        {"Version %d", "4.3.24810"},
        {"Version %n%s", "4.3.24810"},
        {"Version %", "4.3.24810"},
        {"Version", "4.3.24810"},
        {"", "4.3.24810"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcAmFormatOneText(QString::fromUtf8(c.format), version), QString::fromUtf8(c.result))
            << c.format;
}

TEST(CommandLine, SwitchesInAnyCaseWithEitherPrefixAndPathsOtherwise)
{
    struct Case
    {
        // The parameters alone, without the program's name in front.
        std::vector<std::string> args;
        bool reg, unreg, automation;
        // The first name that is not a switch is kept: "-nologo", "a.tkd", "b.tkd" gives "a.tkd",
        // and the unknown switch is passed over. A leading '/' makes a switch only when the whole
        // rest is a known word, so "/regserver.tkd" stays a path.
        const char *file;
    } cases[] = {
        {{"-RegServer"}, true, false, false, ""},
        {{"/regserver"}, true, false, false, ""},
        {{"-REGSERVER"}, true, false, false, ""},
        {{"/UnRegServer"}, false, true, false, ""},
        {{"-unregserver"}, false, true, false, ""},
        {{"-Embedding"}, false, false, true, ""},
        {{"/Automation"}, false, false, true, ""},
        // The word without a prefix is a document's name.
        {{"regserver"}, false, false, false, "regserver"},
        // Paths begin with '/' here.
        {{"/tmp/model.tkd"}, false, false, false, "/tmp/model.tkd"},
        {{"/regserver.tkd"}, false, false, false, "/regserver.tkd"},
        {{"-nologo", "a.tkd", "b.tkd"}, false, false, false, "a.tkd"},
        {{"http://host/m.tkd"}, false, false, false, "http://host/m.tkd"},
    };
    for (const Case &c : cases) {
        // A new object for each row, so that no result can depend on the row before.
        LcAmCommandLineInfo info;
        info.Parse(c.args);
        EXPECT_EQ(info.m_reg_server, c.reg) << c.args[0];
        EXPECT_EQ(info.m_unreg_server, c.unreg) << c.args[0];
        EXPECT_EQ(info.m_automation, c.automation) << c.args[0];
        EXPECT_EQ(info.m_file, c.file) << c.args[0];
    }
}

// "-Script PATH" takes the parameter after it as the script, whatever it
// looks like, in any letter case and with either prefix; the document is
// the other name.
TEST(CommandLine, ScriptTakesTheNextParameterAsItsPath)
{
    struct Case
    {
        std::vector<std::string> args;
        // The last script given wins ("a.lua" then "b.lua" leaves "b.lua"), unlike the document,
        // where the first name stays.
        const char *script;
        const char *file;
        // True only when the switch is the last parameter and nothing follows to be its path; the
        // script is then empty and the document is still taken.
        bool missing;
    } cases[] = {
        {{"-Script", "review.lua", "plant.tkd"}, "review.lua", "plant.tkd", false},
        {{"plant.tkd", "/script", "/tmp/review.lua"}, "/tmp/review.lua", "plant.tkd", false},
        {{"-SCRIPT", "-regserver"}, "-regserver", "", false},
        {{"plant.tkd", "-Script"}, "", "plant.tkd", true},
        {{"plant.tkd", "script", "review.lua"}, "", "plant.tkd", false},
        {{"-Script", "a.lua", "-Script", "b.lua"}, "b.lua", "", false},
    };
    for (const Case &c : cases) {
        LcAmCommandLineInfo info;
        info.Parse(c.args);
        EXPECT_EQ(info.m_script, c.script) << c.args[0] << " " << c.args.size();
        EXPECT_EQ(info.m_file, c.file) << c.args[0] << " " << c.args.size();
        EXPECT_EQ(info.m_script_missing, c.missing) << c.args[0] << " " << c.args.size();
        // Matters for the row "-SCRIPT", "-regserver": the second word is used up as the path and
        // must not also act as a switch.
        EXPECT_FALSE(info.m_reg_server) << c.args[0];
    }
}

TEST(FileErrors, EachCodeShowsItsText)
{
    struct Case
    {
        // Codes 9 to 13 have texts of their own. Every other code tried here, including 14 just
        // past them and the negative -1, gets the general text about opening.
        int code;
        const char *key;
    } cases[] = {
        {9, "Amberly_res_FAILED_CORRUPT"},      {10, "Amberly_res_FAILED_UNSUPPORTED"},
        {11, "Amberly_res_FAILED_BAD_VERSION"}, {12, "Amberly_res_FAILED_UNIMPLEMENTED"},
        {13, "Amberly_res_FAILED_CANCELED"},    {3, "Amberly_res_FAILED_FILE_OPEN"},
        {4, "Amberly_res_FAILED_FILE_OPEN"},    {8, "Amberly_res_FAILED_FILE_OPEN"},
        {14, "Amberly_res_FAILED_FILE_OPEN"},   {-1, "Amberly_res_FAILED_FILE_OPEN"},
    };
    // Both sides are C strings, so STREQ compares their characters; EXPECT_EQ would compare the
    // pointers.
    for (const Case &c : cases)
        EXPECT_STREQ(LcAmView::FileErrorKey(c.code), c.key) << c.code;
}

TEST(FileErrors, TheMessageNamesTheDocument)
{
    const QString name = QStringLiteral("/plant/unit 7.tkd");
    // The three texts cover the different shapes: one that takes the name, one that does not, and
    // one that also holds an escaped percent sign.
    LcUResource::AddString("Amberly_res_FAILED_CORRUPT",
                           reinterpret_cast<const unsigned short *>(u"%s\nis damaged."));
    LcUResource::AddString("Amberly_res_FAILED_CANCELED",
                           reinterpret_cast<const unsigned short *>(u"Opening was cancelled."));
    LcUResource::AddString("Amberly_res_FAILED_FILE_OPEN",
                           reinterpret_cast<const unsigned short *>(u"%s could not be opened (100%%)."));
    struct Case
    {
        int code;
        // For code 13 the text has no "%s", so the result is the name, a line break and the text,
        // where LcAmFormatOneText alone would give just the name. For code 4 the "100%%" ends as
        // "100%".
        const char *message;
    } cases[] = {
        {9, "/plant/unit 7.tkd\nis damaged."},
        // A text that does not take the name gets it on a line before it.
        {13, "/plant/unit 7.tkd\nOpening was cancelled."},
        {4, "/plant/unit 7.tkd could not be opened (100%)."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcAmView::FileErrorMessage(c.code, name).toStdString(), c.message) << c.code;
    // A name with a format's marks is shown as it is.
    EXPECT_EQ(LcAmView::FileErrorMessage(9, QStringLiteral("100%s.tkd")).toStdString(),
              "100%s.tkd\nis damaged.");
    // Takes out every key added above, so that later lookups of these errors do not find this
    // test's wording.
    for (const char *key :
         {"Amberly_res_FAILED_CORRUPT", "Amberly_res_FAILED_CANCELED", "Amberly_res_FAILED_FILE_OPEN"})
        LcUResource::RemoveString(key);
}

TEST(AboutBox, BothKindsOfLineEndShowAsLineBreaks)
{
    // "\r\n" must count as one break: turning each character into a break of its own would put an
    // empty line between "a" and "b".
    EXPECT_EQ(LcAmAboutDlg::NormaliseLineEnds(QStringLiteral("a\r\nb\nc")), QStringLiteral("a\nb\nc"));
    // Two pairs in a row stay two breaks, so an intended empty line is kept.
    EXPECT_EQ(LcAmAboutDlg::NormaliseLineEnds(QStringLiteral("a\r\n\r\nb")), QStringLiteral("a\n\nb"));
    EXPECT_EQ(LcAmAboutDlg::VersionText(), QStringLiteral("4.3.24810"));
    // Month abbreviation, day padded with a space, year: "Dec  9 2005".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}$"))
                    .match(LcAmAboutDlg::BuildDate())
                    .hasMatch())
        << LcAmAboutDlg::BuildDate().toStdString();
}

} // namespace
