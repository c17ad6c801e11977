// The materials rules as the review desktop offers them: the Tools menu's
// command with its status text and the rule editors' strings in the
// program's string table, the command opening the rule list over the review
// in the test process, and the program opening its rules window from the
// Tools menu's keys.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <filesystem>
#include <string>

#include "LcTwApp.h"
#include "LcTwMainFrame.h"
#include "TarnwickTestKit.h"
#include "TestQtApplication.h"
#include "doc/LcOmDoc.h"
#include "resource/LcUResource.h"
#include "rule/LcOpRuleVec.h"
#include "rules/LcOmRuleList.h"
#include "rules/LcOmRuleListDlg.h"
#include "rules/LcOmRuleText.h"
#include "seltree/SelTreeTestKit.h"
#include "text/LcOmDesktopResourceModule.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// The directory that holds the built program, cut from the path the build defines:
// "/x/bin/tarnwick" gives "/x/bin". The resource module is pointed at it.
std::string ProgramFolder()
{
    return std::filesystem::path(TARNWICK_PROGRAM).parent_path().string();
}

// Qt's copy of a UTF-16 string. Null gives a null QString, which compares equal to an empty one,
// so a test that must tell a missing string from an empty one checks the pointer first.
QString Q(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The review folder of the program's tests.
class ReviewFolderOfRules : public tarnwicktest::ReviewFolder
{};

} // namespace

TEST(RulesResources, TheToolsMenuReachesTheRulesAndTheEditorsFindTheirStrings)
{
    LcOmDesktopResourceModule module("tarnwick", ProgramFolder().c_str());
    ASSERT_EQ(module.LoadStringTable(1), 1) << "the count line must match the strings";
    LcOmDesktopResourceModule::Menu menu;
    ASSERT_EQ(module.LoadMenu(128, &menu), 1);
    bool offered = false;
    // Only direct items of the top-level Tools popup count; a command nested in a submenu would
    // not satisfy the test.
    for (const auto &top : menu.items)
        if (top.popup && top.text == "&Tools")
            for (const auto &item : top.items)
                offered = offered || (!item.popup && item.command == LcTwApp::kIdRules);
    EXPECT_TRUE(offered);
    // The string holds the status text and the short name parted by a newline; section 1 is what
    // follows the first one, so "Some status\nRules" yields "Rules".
    EXPECT_EQ(Q(module.FindString(LcTwApp::kIdRules)).section(u'\n', 1), QStringLiteral("Rules"));

    // The editors' strings come from the program's table, not the
    // built-in fallbacks.
    const LcOmResourceModule *before = LcOmWin32GetGResourceHandle();
    // ResString looks its strings up through this global handle, so the module has to be installed
    // before the comparisons below.
    LcOmWin32SetGResourceHandle(&module);
    for (unsigned id : {LcOmRuleText::kNewRuleName, LcOmRuleText::kAskSwitchTemplate, LcOmRuleText::kBadFloat,
                        LcOmRuleText::kBadInteger, LcOmRuleText::kBadLength, LcOmRuleText::kBadAngle,
                        LcOmRuleText::kTemplateMissing}) {
        ASSERT_NE(module.FindString(id), nullptr) << id;
        EXPECT_EQ(LcOmRuleText::ResString(id), Q(module.FindString(id))) << id;
    }
    // A literal check besides the table comparison: the rule list test below expects this same
    // text before a rule's name.
    EXPECT_EQ(LcOmRuleText::ResString(LcOmRuleText::kTemplateMissing), QStringLiteral("Not loaded"));
    LcOmWin32SetGResourceHandle(before);
}

TEST(RulesMenu, TheCommandOpensTheMaterialsRuleListOverTheReview)
{
    ASSERT_TRUE(TkTestDisplay::Start());
    const char *tmp = std::getenv("TMPDIR");
    // mkdtemp writes the folder's final name over the X's in place, hence a mutable string. An
    // empty TMPDIR counts as unset.
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnwick-rules-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    TkStartViewing();
    const std::string site = folder + "/site.tkd";
    ASSERT_EQ(seltreetest::WriteSite(site, {{"A", 2}}), "");
    // The user's data folder holds a rules file of one rule whose template
    // is not loaded.
    const char *oldData = std::getenv("XDG_DATA_HOME");
    // A copy, because setenv may invalidate the pointer getenv returned; afterwards oldData serves
    // only to tell whether the variable was set.
    const std::string savedData = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    LcUResource::SetAppName(reinterpret_cast<const unsigned short *>(u"Tarnwick 4"));
    LcUResource::SetInheritAppName(reinterpret_cast<const unsigned short *>(u"Tarnwick 3"));
    LcUWideStringBuffer path;
    ASSERT_EQ(LcOmRuleList::GetContentsFileName(false, LcOpRulePlugin::eRULE_VISTREL, &path), 1);
    // A starts-with test: the rules file must lie in the temporary folder before anything is
    // written, or the user's own rules would be overwritten.
    ASSERT_EQ(Q(path.GetString()).toStdString().rfind(folder, 0), 0u);
    {
        LcOpRuleVec kept;
        auto *rule = new LcOpRule;
        // No loaded template has this name, which is what makes the list show the rule as not
        // loaded.
        rule->SetCreator("tk_rule_elsewhere");
        rule->SetName(reinterpret_cast<const unsigned short *>(u"Kept"));
        kept.PushBackOwn(rule);
        ASSERT_TRUE(kept.WriteContentsFile(path.GetString()));
    }
    TestQtApplication();
    int code = -1;
    auto app = std::make_unique<LcTwApp>();
    ASSERT_TRUE(app->InitInstance({site}, &code)) << code;
    LcTwMainFrame *frame = app->GetMainFrame();
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return frame->isVisible();
    }));
    QAction *rules = nullptr;
    for (QAction *top : frame->menuBar()->actions())
        if (top->menu() && top->text().remove(u'&') == QStringLiteral("Tools"))
            for (QAction *action : top->menu()->actions())
                if (!action->menu() && action->data().toUInt() == LcTwApp::kIdRules)
                    rules = action;
    ASSERT_NE(rules, nullptr);
    ASSERT_TRUE(rules->isEnabled());

    bool seen = false;
    // Queued before the trigger, since the modal dialog keeps trigger() from returning; the timer
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = dialog->objectName() == QStringLiteral("13464");
        auto *list = dialog->findChild<LcOmRuleList *>();
        EXPECT_NE(list, nullptr);
        EXPECT_EQ(dialog->parentWidget(), frame);
        if (list && list->count() == 1) {
            EXPECT_EQ(list->item(0)->text(), QStringLiteral("Not loaded: Kept"));
        } else {
            ADD_FAILURE() << "the list does not show the user's rule";
        }
        // Ends the dialog's loop so that trigger() returns. The checks on the list are EXPECTs, as
        // leaving the lambda early would keep the dialog open.
        dialog->reject();
    });
    rules->trigger();
    EXPECT_TRUE(seen);

    app->ExitInstance();
    app.reset();
    TkEndViewing();
    // An unset variable is removed again, not left set to an empty string.
    if (oldData)
        setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(ReviewFolderOfRules, TheToolsMenuOpensTheRulesWindowAndEscapeClosesIt)
{
    tarnwicktest::Program program(Path("program"));
    // Set before Start, so that the child process inherits it.
    program.SetEnv("XDG_DATA_HOME", Path("program/data"));
    ASSERT_TRUE(program.Start({m_document}));
    const std::string window = program.MainWindow();
    ASSERT_FALSE(window.empty()) << program.Errors();
    ASSERT_TRUE(tarnwicktest::Menu(window, "t", "m"));
    std::string rules;
    const auto find = [&] {
        rules = tarnwicktest::Xdo({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()),
                                   "--name", "^Rules$"});
        // The search prints one window id per line and the first is kept: "41\n57\n" becomes "41".
        // Empty output stays empty and means no window.
        rules = rules.substr(0, rules.find('\n'));
        return !rules.empty();
    };
    ASSERT_TRUE(tarnwicktest::WaitFor(find)) << program.Errors();
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        tarnwicktest::Screenshot(std::string(keep) + "/tarnwick-rules.png");
    // The key goes to whichever window has the focus, so the focus is moved and awaited first.
    tarnwicktest::Xdo({"windowfocus", "--sync", rules, "key", "--clearmodifiers", "Escape"});
    // The same search, negated: the window must vanish while the program keeps running, which the
    // clean exit below then confirms.
    EXPECT_TRUE(tarnwicktest::WaitFor([&] { return !find(); }));
    EXPECT_EQ(program.Quit(window), 0) << program.Errors();
}
