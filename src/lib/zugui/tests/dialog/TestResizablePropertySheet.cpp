// Resizable property sheets and pages: the tab control grows with the
// window, the pages go to the page rectangle, the buttons follow the
// corner, the template size is the least size, a fixed sheet keeps its
// size, the placement is kept by a resizable sheet only, and a page lays
// its own controls out. A wizard's buttons and line follow the corner and
// Back, Next and Finish bring their page up at the page rectangle; Control
// with Tab, Page Up or Page Down switches the tabs from any control.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <vector>

#include "dialog/DialogTestSupport.h"
#include "dialog/LcOmResizablePropertyPage.h"
#include "dialog/LcOmResizablePropertySheet.h"
#include "registry/LcUSysRegistry.h"

using namespace LcOmDlgItemEnum;

namespace
{

QWidget *Control(QWidget *sheet, int id)
{
    return LcOmDlgItemResizer::FindControl(sheet, id);
}

} // namespace

TEST(ResizablePropertySheet, TabsGrowButtonsFollowTheCornerAndTheTemplateIsTheLeastSize)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmResizablePropertySheet sheet("Sheet", 1);
    auto *page = new LcOmResizablePropertyPage(501);
    QWidget *edit = new QWidget(page);
    page->resize(300, 200);
    edit->setGeometry(10, 10, 280, 180);
    page->AddControl(edit, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    sheet.AddPage(page, QStringLiteral("General"));
    auto *second = new LcOmResizablePropertyPage(502);
    sheet.AddPage(second, QStringLiteral("More"));
    sheet.move(30, 40);
    sheet.show();
    const QSize start = sheet.size();
    const QRect ok = Control(&sheet, LcOmResizablePropertySheet::eIDOK)->geometry();
    const QRect tabs = sheet.GetTabControl()->geometry();
    const QRect pageBefore = page->geometry();
    sheet.resize(start + QSize(100, 60));
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDOK)->geometry(), ok.translated(100, 60));
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDAPPLY)->geometry().top(), ok.top() + 60);
    EXPECT_EQ(sheet.GetTabControl()->geometry(), tabs.adjusted(0, 0, 100, 60));
    EXPECT_EQ(page->size(), pageBefore.size() + QSize(100, 60));
    EXPECT_EQ(edit->size(), QSize(280 + page->width() - 300, 180 + page->height() - 200));
    QRect pageRect;
    sheet.GetPageRect(&pageRect);
    EXPECT_EQ(pageRect.size() - QSize(100, 60), QRect(pageBefore).size());
    // Every page, the hidden one too, is the sheet's and sits at the page
    // rectangle, inside the tab control's frame.
    EXPECT_EQ(page->parentWidget(), &sheet);
    EXPECT_EQ(page->geometry(), pageRect);
    EXPECT_EQ(second->geometry(), pageRect);
    EXPECT_TRUE(sheet.GetTabControl()->geometry().contains(pageRect));
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(second->isVisible());
    sheet.GetTabControl()->setCurrentIndex(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(page->isVisible());
    // Smaller than the template: held at the template size.
    sheet.resize(start - QSize(50, 50));
    EXPECT_EQ(sheet.size(), start);
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDOK)->geometry(), ok);
}

TEST(ResizablePropertySheet, OnlyAResizableSheetKeepsItsPlacement)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    {
        LcOmResizablePropertySheet sheet("Kept", 1);
        sheet.show();
        sheet.setGeometry(200, 150, 500, 380);
    }
    EXPECT_EQ(LcUSysRegistry::GetInt32("Kept\\Dialog", "Right", -1, 1), 700);
    {
        LcOmResizablePropertySheet sheet("Kept", 1);
        sheet.show();
        EXPECT_EQ(sheet.geometry(), QRect(200, 150, 500, 380));
    }
    {
        LcOmResizablePropertySheet sheet("Fixed", 0);
        sheet.show();
        const QSize fixed = sheet.size();
        sheet.resize(fixed + QSize(80, 80));
        EXPECT_EQ(sheet.size(), fixed);
    }
    EXPECT_EQ(LcUSysRegistry::GetInt32("Fixed\\Dialog", "Top", -1, 1), -1);
}

TEST(ResizablePropertySheet, WizardButtonsFollowTheCornerAndBringTheirPageUpAtThePageRectangle)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmResizablePropertySheet sheet("Wizard", 1);
    sheet.SetWizardMode();
    std::vector<LcOmResizablePropertyPage *> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(new LcOmResizablePropertyPage(601 + i));
        sheet.AddPage(pages.back(), QStringLiteral("Step %1").arg(i + 1));
    }
    sheet.move(30, 40);
    sheet.show();
    ASSERT_TRUE(sheet.IsWizard());
    // A wizard has no OK or Apply, and shows no tabs.
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDOK), nullptr);
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDAPPLY), nullptr);
    EXPECT_FALSE(sheet.GetTabControl()->isVisible());
    const int moved[] = {LcOmResizablePropertySheet::eIDBACK, LcOmResizablePropertySheet::eIDNEXT,
                         LcOmResizablePropertySheet::eIDFINISH, LcOmResizablePropertySheet::eIDCANCEL,
                         LcOmResizablePropertySheet::eIDHELP};
    std::vector<QRect> before;
    for (int id : moved) {
        ASSERT_NE(Control(&sheet, id), nullptr) << id;
        before.push_back(Control(&sheet, id)->geometry());
    }
    const QRect line = Control(&sheet, LcOmResizablePropertySheet::eIDSUNKENLINE)->geometry();
    const QRect header = Control(&sheet, LcOmResizablePropertySheet::eIDSUNKENLINEHEADER)->geometry();
    EXPECT_TRUE(Control(&sheet, LcOmResizablePropertySheet::eIDSUNKENLINE)->isVisible());
    EXPECT_LT(pages[0]->geometry().bottom(), line.top()); // the page is above the line
    EXPECT_LT(line.bottom(), before[1].top());            // the line above the buttons
    EXPECT_FALSE(Control(&sheet, LcOmResizablePropertySheet::eIDBACK)->isEnabled());

    sheet.resize(sheet.size() + QSize(100, 60));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Control(&sheet, moved[i])->geometry(), before[i].translated(100, 60)) << moved[i];
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDSUNKENLINE)->geometry(),
              line.adjusted(0, 60, 100, 60));
    EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDSUNKENLINEHEADER)->geometry(),
              header.adjusted(0, 60, 100, 60));
    QRect pageRect;
    sheet.GetPageRect(&pageRect);
    EXPECT_EQ(pages[0]->geometry(), pageRect);

    // A page moved while hidden comes up at the page rectangle again.
    struct Step
    {
        int button;
        int active;
        bool backEnabled, nextEnabled;
    } steps[] = {
        {LcOmResizablePropertySheet::eIDNEXT, 1, true, true},
        {LcOmResizablePropertySheet::eIDNEXT, 2, true, false},
        {LcOmResizablePropertySheet::eIDBACK, 1, true, true},
        {LcOmResizablePropertySheet::eIDBACK, 0, false, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.active);
        for (LcOmResizablePropertyPage *page : pages)
            if (!page->isVisible())
                page->setGeometry(0, 0, 10, 10);
        qobject_cast<QPushButton *>(Control(&sheet, step.button))->click();
        EXPECT_EQ(sheet.GetActiveIndex(), step.active);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pages[size_t(i)]->isVisible(), i == step.active) << i;
        EXPECT_EQ(pages[size_t(step.active)]->geometry(), pageRect);
        EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDBACK)->isEnabled(), step.backEnabled);
        EXPECT_EQ(Control(&sheet, LcOmResizablePropertySheet::eIDNEXT)->isEnabled(), step.nextEnabled);
    }
    // A wizard takes no Control+Tab.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet.PreTranslateKey(&key), 0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    qobject_cast<QPushButton *>(Control(&sheet, LcOmResizablePropertySheet::eIDFINISH))->click();
    EXPECT_EQ(sheet.result(), int(QDialog::Accepted));
    EXPECT_FALSE(sheet.isVisible());
}

TEST(ResizablePropertySheet, ControlWithTabOrPageKeysSwitchesTheTabsFromAnyControl)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmResizablePropertySheet sheet("Keys", 1);
    auto *first = new LcOmResizablePropertyPage(701);
    auto *text = new QPlainTextEdit(first);
    text->setGeometry(5, 5, 200, 100);
    sheet.AddPage(first, QStringLiteral("One"));
    sheet.AddPage(new LcOmResizablePropertyPage(702), QStringLiteral("Two"));
    sheet.AddPage(new LcOmResizablePropertyPage(703), QStringLiteral("Three"));
    sheet.show();
    QWidget *ok = Control(&sheet, LcOmResizablePropertySheet::eIDOK);

    struct Case
    {
        QWidget *to;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int active; // afterwards
        bool taken;
    } cases[] = {
        {text, Qt::Key_Tab, Qt::ControlModifier, 1, true},
        {ok, Qt::Key_Tab, Qt::ControlModifier, 2, true},
        {ok, Qt::Key_Tab, Qt::ControlModifier, 0, true}, // wraps to the first
        {ok, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2, true},
        {ok, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 1, true},
        {ok, Qt::Key_PageDown, Qt::ControlModifier, 2, true},
        {ok, Qt::Key_PageUp, Qt::ControlModifier, 1, true},
        {ok, Qt::Key_PageUp, Qt::ControlModifier, 0, true},
        {ok, Qt::Key_PageDown, Qt::NoModifier, 0, false},
        {ok, Qt::Key_Right, Qt::ControlModifier, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(&c - cases));
        QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(c.to, &key);
        EXPECT_EQ(sheet.GetActiveIndex(), c.active);
        EXPECT_EQ(sheet.GetTabControl()->currentIndex(), c.active);
        EXPECT_TRUE(sheet.GetPage(c.active)->isVisible());
        QKeyEvent again(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(sheet.PreTranslateKey(&again), c.taken ? 1 : 0);
        if (c.taken)
            sheet.SetActivePage(c.active); // undo the second switch
    }
    // The text control never saw the key the sheet took.
    EXPECT_TRUE(text->toPlainText().isEmpty());
    // Hidden, the sheet takes keys of the application no more.
    sheet.hide();
    QKeyEvent late(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::sendEvent(ok, &late);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
}

TEST(ResizablePropertySheet, ATakenPageLeavesTheOthersWithTheirTitlesAndTheFrontMovesOn)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmResizablePropertySheet sheet("Taking", 1);
    std::vector<LcOmResizablePropertyPage *> pages;
    for (const char *title : {"First", "Second", "Third", "Fourth"}) {
        pages.push_back(new LcOmResizablePropertyPage(510));
        sheet.AddPage(pages.back(), QString::fromUtf8(title));
    }
    sheet.show();
    auto titles = [&]() {
        std::vector<std::string> out;
        for (int i = 0; i < sheet.GetTabControl()->count(); ++i)
            out.push_back(sheet.GetTabControl()->tabText(i).toStdString());
        return out;
    };
    ASSERT_EQ(sheet.SetActivePage(2), 1);
    // A page before the front one: the same page stays in front.
    QWidget *taken = sheet.TakePage(0);
    EXPECT_EQ(taken, pages[0]);
    EXPECT_EQ(taken->parent(), nullptr);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Second", "Third", "Fourth"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetTabControl()->currentIndex(), 1);
    EXPECT_TRUE(pages[2]->isVisible());
    // The front page itself: the one after it comes to the front.
    EXPECT_EQ(sheet.TakePage(1), pages[2]);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(pages[3]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());
    // The last front page: the one before it.
    EXPECT_EQ(sheet.TakePage(1), pages[3]);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_EQ(sheet.TakePage(5), nullptr);
    EXPECT_EQ(titles(), std::vector<std::string>{"Second"});
    for (int i : {0, 2, 3})
        delete pages[std::size_t(i)];
}
