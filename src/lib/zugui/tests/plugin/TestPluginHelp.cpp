// The help service: ids to pages through the help map beside the localised
// page, the override, the old-style commands, and the messages when help is
// missing or a topic is not mapped. The browser is replaced by a recorder.
#include <gtest/gtest.h>

#include <QString>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../TestQtApplication.h"
#include "app/LcOmMessageBox.h"
#include "plugin/LcOmGUIPlugin.h"

namespace
{

// Builds two small help sets in a temporary folder, each a page with its map, and records the
// opened addresses and the messages instead of starting a browser or showing a box.
class PluginHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        const char *tmp = std::getenv("TMPDIR");
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable string. An empty TMPDIR counts as unset.
        m_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tkhelp-XXXXXX";
        ASSERT_NE(mkdtemp(m_dir.data()), nullptr);
        Write("viewer.html", "<html>viewer</html>");
        // Ids may be hexadecimal or decimal: 65545 is 0x10009. gone.html is mapped but
        // deliberately not written, for the missing page case.
        Write("viewer.map",
              "# id page\n0x10005 command5.html\n65545 command9.html#part\n123204 usinghelp.html\n"
              "contents toc.html\nindex keywords.html\n0x10006 gone.html\n");
        for (const char *page :
             {"command5.html", "command9.html", "usinghelp.html", "toc.html", "keywords.html"})
            Write(page, "<html></html>");
        Write("materials.html", "<html>materials</html>");
        Write("materials.map", "0x20007 dialog7.html\n");
        Write("dialog7.html", "<html></html>");
        // The opener and the message script are process-wide and hold this fixture's address, so
        // TearDown must clear them before the fixture is gone.
        LcOmGUIPlugin::SetUrlOpener([this](const QUrl &url) {
            m_opened.push_back(url);
            return true;
        });
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_messages.push_back(text.toStdString());
            return 1;
        });
    }
    void TearDown() override
    {
        LcOmGUIPlugin::UndoOverrideHelp();
        LcOmGUIPlugin::SetUrlOpener({});
        LcOmMessageBox::SetScript({});
        for (const std::string &file : m_files)
            unlink(file.c_str());
        rmdir(m_dir.c_str());
    }

    void Write(const std::string &name, const std::string &text)
    {
        // The path is noted before the file is written, so TearDown removes even a partly written
        // file and rmdir finds the folder empty.
        m_files.push_back(m_dir + "/" + name);
        std::ofstream(m_files.back()) << text;
    }
    // A help file name as plug-ins give it: any extension.
    std::u16string File(const std::string &name) const
    {
        // Neither viewer.chm nor viewer.hlp exists; the service finds viewer.html and viewer.map
        // from the name without its extension.
        return QString::fromStdString(m_dir + "/" + name).toStdU16String();
    }
    // The result points into the given string, so callers keep that string in a named variable for
    // as long as the pointer is used.
    static const unsigned short *W(const std::u16string &text)
    {
        return reinterpret_cast<const unsigned short *>(text.c_str());
    }
    QUrl Page(const std::string &name) const
    {
        return QUrl::fromLocalFile(QString::fromStdString(m_dir + "/" + name));
    }

    std::string m_dir;
    std::vector<std::string> m_files;
    std::vector<QUrl> m_opened;
    std::vector<std::string> m_messages;
};

// A positive type is a command number added to 0x10000: 5 looks up 0x10005, and 9 looks up
// 0x10009, whose entry also has an anchor. -4 opens the contents, -3 the index and -2 the help
// page itself.
TEST_F(PluginHelp, HelpTypesOpenTheirPages)
{
    // The anchor is set separately because fromLocalFile would take a # as part of the file name.
    QUrl anchored = Page("command9.html");
    anchored.setFragment("part");
    struct Case
    {
        int type;
        QUrl page;
    } cases[] = {
        {5, Page("command5.html")}, {9, anchored}, {-4, Page("toc.html")}, {-3, Page("keywords.html")},
        {-2, Page("viewer.html")},
    };
    const std::u16string file = File("viewer.chm");
    for (const Case &c : cases) {
        m_opened.clear();
        LcOmGUIPlugin::InvokeHelp(W(file), c.type);
        EXPECT_EQ(m_opened, std::vector<QUrl>{c.page}) << c.type;
    }
    m_opened.clear();
    // Type -1 asks for no help, so neither a page nor a message may appear.
    LcOmGUIPlugin::InvokeHelp(W(file), -1);
    EXPECT_TRUE(m_opened.empty());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PluginHelp, TheOverrideShowsItsOwnFilesDialogTopic)
{
    const std::u16string viewer = File("viewer.chm");
    const std::u16string materials = File("materials.chm");
    // The 7 is a dialog number, looked up as 0x20000 + 7 in the override's own map. Until it is
    // undone, it replaces both the file and the id that callers pass.
    LcOmGUIPlugin::OverrideHelp(W(materials), 7);
    LcOmGUIPlugin::InvokeHelp(W(viewer), 5);
    // The old-style context command takes the override's id too.
    LcOmGUIPlugin::InvokeWinHelp(W(viewer), 0x10005, 1);
    EXPECT_EQ(m_opened, (std::vector<QUrl>{Page("dialog7.html"), Page("dialog7.html")}));
    m_opened.clear();
    LcOmGUIPlugin::UndoOverrideHelp();
    LcOmGUIPlugin::InvokeHelp(W(viewer), 5);
    EXPECT_EQ(m_opened, std::vector<QUrl>{Page("command5.html")});
    EXPECT_TRUE(m_messages.empty());
}

// Commands 1, 8 and 10 look up the data as a complete map id, so 0x10005 is passed whole. The rest
// ignore the data, and 4 opens the page mapped to 123204.
TEST_F(PluginHelp, OldStyleCommandsMapToTheViewersCommands)
{
    struct Case
    {
        unsigned command;
        unsigned long data;
        QUrl page;
    } cases[] = {
        {1, 0x10005, Page("command5.html")},  {8, 0x10005, Page("command5.html")},
        {10, 0x10005, Page("command5.html")}, {3, 0, Page("keywords.html")},
        {4, 0, Page("usinghelp.html")},       {11, 0, Page("toc.html")},
        {2, 0, Page("viewer.html")},
    };
    const std::u16string file = File("viewer.hlp");
    for (const Case &c : cases) {
        m_opened.clear();
        LcOmGUIPlugin::InvokeWinHelp(W(file), c.data, c.command);
        EXPECT_EQ(m_opened, std::vector<QUrl>{c.page}) << c.command;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PluginHelp, MissingHelpAndTopicsAreSaid)
{
    const std::u16string none = File("absent.chm");
    for (int type : {5, -4, -3, -2}) {
        m_messages.clear();
        LcOmGUIPlugin::InvokeHelp(W(none), type);
        EXPECT_EQ(m_messages,
                  std::vector<std::string>{"The help file has not been installed. Help is not available."})
            << type;
    }
    LcOmGUIPlugin::InvokeWinHelp(W(none), 0x10005, 1);
    // The loop's last pass left one message and this call adds the second.
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(m_opened.empty());

    m_messages.clear();
    const std::u16string file = File("viewer.chm");
    // An id outside the three id ranges shows nothing and says nothing.
    LcOmGUIPlugin::InvokeHtmlHelp(W(file), LcOmGUIPlugin::eHELP_HELP_CONTEXT, 5);
    // The ranges start at 0x10000, 0x20000 and 0x30000, so 5 lies below them and 0x40000 just past
    // the last.
    LcOmGUIPlugin::InvokeHtmlHelp(W(file), LcOmGUIPlugin::eHELP_HELP_CONTEXT, 0x40000);
    EXPECT_TRUE(m_messages.empty());
    // Not mapped, and mapped to a page that is not there.
    LcOmGUIPlugin::InvokeHelp(W(file), 8);
    LcOmGUIPlugin::InvokeHtmlHelp(W(file), LcOmGUIPlugin::eHELP_HELP_CONTEXT, 0x30004);
    LcOmGUIPlugin::InvokeHelp(W(file), 6);
    // The message names the range and the number within it: 0x30004 becomes IDP,4 and type 8
    // becomes ID,8.
    EXPECT_EQ(m_messages,
              (std::vector<std::string>{"viewer.html (ID,8) : The topic is not in the help map.",
                                        "viewer.html (IDP,4) : The topic is not in the help map.",
                                        "viewer.html (ID,6) : The help page gone.html is missing."}));
    EXPECT_TRUE(m_opened.empty());

    // A browser that does not start.
    m_messages.clear();
    // The page exists and is found; only the opener reports failure, which must be told apart from
    // missing help.
    LcOmGUIPlugin::SetUrlOpener([](const QUrl &) { return false; });
    LcOmGUIPlugin::InvokeHtmlHelp(W(file), LcOmGUIPlugin::eHELP_DISPLAY_TOC, 3);
    EXPECT_EQ(m_messages,
              std::vector<std::string>{"viewer.html (1,3) : The help viewer could not be started."});
}

} // namespace
