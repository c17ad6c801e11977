// The tool-bar managers: merged bars in dialogs, bars side by side in
// frames, the button styles of the standard bars, the right-button menu of
// the bars, and the names the base manager gives them.
#include "CWidgets/LcBaseMgr.h"
#include "FwTestSupport.h"
#include "Managers/LcDialogTBM.h"
#include "Managers/LcFrameTBM.h"
#include "Managers/LcMenuMgr.h"
#include "Managers/LcToolBarMgr.h"
#include "Misc/LcBar.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// A dialog manager keeps one bar widget and answers to several ids with it. Buttons of a later bar
// are appended, so their indexes shift by what is already there.
TEST_F(FwTest, InADialogASecondBarIsMergedIntoTheFirstAfterASeparator)
{
    QWidget dialog;
    LcDialogTBM manager;
    ASSERT_EQ(manager.Init(&dialog, LcBar::kDialog), 0u);
    LcBar *first = manager.GetToolBar(513);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->ButtonCount(), 6);
    LcBar *second = manager.GetToolBar(548);
    EXPECT_EQ(second, first);
    EXPECT_EQ(manager.FindToolBar(548), first);
    EXPECT_EQ(manager.FindToolBar(513), first);
    // 513's six, the separator, 548's four.
    ASSERT_EQ(first->ButtonCount(), 11);
    EXPECT_TRUE(first->Button(6)->isSeparator());
    EXPECT_EQ(first->Button(7)->data().toUInt(), 1079u);
    // The styles of both bars: 513's buttons 0 and 5, 548's button 0.
    for (int i = 0; i < first->ButtonCount(); ++i)
        EXPECT_EQ(first->Button(i)->isCheckable(), i == 0 || i == 5 || i == 7) << i;
    EXPECT_EQ(dialog.findChildren<LcBar *>().size(), 1);
    EXPECT_EQ(manager.GetToolBar(999), nullptr);
    // A bar whose window went is forgotten.
    delete first;
    // Deleting the widget must also drop the manager's record, or a lookup would return a dangling
    // pointer.
    EXPECT_EQ(manager.FindToolBar(513), nullptr);
    EXPECT_TRUE(manager.Records().empty());
}

TEST_F(FwTest, TheStandardBarsGetTheirButtonStyles)
{
    // Each list holds button indexes: those with the check style, those that start checked, and
    // those with the drop-down style. An index missing from a list is tested for the opposite.
    struct Case
    {
        int id;
        std::vector<int> checks, checked, dropDowns;
    };
    const Case cases[] = {
        {513, {0, 5}, {}, {}},
        {544, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {}},
        {551, {5, 6, 7, 9}, {}, {}},
        {562, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6}, {0, 6}},
        {573, {0, 1, 2, 3, 5, 6, 7}, {0, 1, 2, 3, 5, 6, 7}, {}},
        {511, {}, {}, {}},
    };
    QWidget owner;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // A new manager for each case keeps the bars from being merged, which would shift the
        // indexes the table uses.
        LcDialogTBM manager;
        manager.Init(&owner, LcBar::kDialog);
        LcBar *bar = manager.GetToolBar(c.id);
        ASSERT_NE(bar, nullptr);
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            SCOPED_TRACE(i);
            // Drop-down wins over checked: buttons 0 and 6 of bar 562 stand in both lists and are
            // expected unchecked.
            const bool drop = std::count(c.dropDowns.begin(), c.dropDowns.end(), i) > 0;
            EXPECT_EQ(bar->ButtonStyle(i) == LcBar::kCheck,
                      std::count(c.checks.begin(), c.checks.end(), i) > 0);
            EXPECT_EQ(bar->Button(i)->isChecked(),
                      !drop && std::count(c.checked.begin(), c.checked.end(), i) > 0);
            EXPECT_EQ(bar->ButtonStyle(i) == LcBar::kDropDown, drop);
        }
        // The owner is shared by all cases, so the bar is removed here instead of staying on as
        // its child.
        delete bar;
    }
}

// Unlike a dialog, a frame gives each id a bar of its own. The test then places the bars and uses
// the menu that shows and hides them.
TEST_F(FwTest, InAFrameWithDockingStyleZeroTwoBarsSitSideBySideAtTheTop)
{
    QMainWindow frame;
    frame.setCentralWidget(new QWidget);
    frame.resize(600, 300);
    LcFrameTBM manager;
    manager.Init(&frame, LcBar::kFrame);
    LcBar *first = manager.GetToolBar(511);
    LcBar *second = manager.GetToolBar(512);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    QRect room;
    EXPECT_EQ(manager.ArrangeToolBars(&room, 1), 0u);
    // The frame's layout places the bars without the frame on a screen.
    frame.layout()->activate();
    EXPECT_EQ(frame.toolBarArea(first), Qt::TopToolBarArea);
    EXPECT_EQ(frame.toolBarArea(second), Qt::TopToolBarArea);
    EXPECT_EQ(first->geometry().top(), second->geometry().top());
    EXPECT_GT(second->geometry().left(), first->geometry().right());
    EXPECT_EQ(manager.ArrangeToolBars(&room, 0), 0u);
    // The rectangle handed back starts below the top edge of the bars.
    EXPECT_GT(room.top(), first->geometry().top());

    // The right-button menu names every bar, checked while shown; choosing
    // a shown bar hides it and the next menu shows it unchecked.
    first->SetName("First");
    second->SetName("Second");
    // The caller owns the menu that BuildToolBarMenu returns.
    std::unique_ptr<QMenu> menu(manager.BuildToolBarMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Second");
    // An entry's number is 1000 plus its place in the menu, so the two bars have 1000 and 1001.
    EXPECT_EQ(menu->actions()[0]->data().toUInt(), 1000u);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_EQ(manager.ChooseToolBar(1000), 0u);
    QApplication::processEvents();
    // The frame itself is never shown, so isVisible would be false for both bars; isVisibleTo
    // tells whether a bar would show along with the frame.
    EXPECT_FALSE(first->isVisibleTo(&frame));
    EXPECT_TRUE(second->isVisibleTo(&frame));
    // The check marks are set when the menu is built, so a fresh menu is needed to see the new
    // state.
    menu.reset(manager.BuildToolBarMenu());
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    // Choosing the same entry again brings the hidden bar back.
    EXPECT_EQ(manager.ChooseToolBar(1000), 0u);
    EXPECT_TRUE(first->isVisibleTo(&frame));
    EXPECT_EQ(manager.ChooseToolBar(1002), 0u); // no such entry
    // Numbers on either side of the valid range, 999 and 1002, are also answered with 0, so the
    // result doesn't tell whether a bar was switched.
    EXPECT_EQ(manager.ChooseToolBar(999), 0u);
}

TEST_F(FwTest, DockingStylesNameTheSidesABarMayDockOn)
{
    QMainWindow frame;
    LcFrameTBM manager;
    manager.Init(&frame, LcBar::kFrame);
    LcBar *bar = manager.GetToolBar(511);
    ASSERT_NE(bar, nullptr);
    // Before any style is set, a bar may dock at the top only.
    EXPECT_EQ(bar->allowedAreas(), Qt::TopToolBarArea);
    // The new style replaces the old one and reaches bars already made: the top side is no longer
    // allowed afterwards.
    EXPECT_EQ(manager.SetDockingStyle(LcFrameTBM::kLeft | LcFrameTBM::kBottom), 0u);
    EXPECT_EQ(bar->allowedAreas(), Qt::LeftToolBarArea | Qt::BottomToolBarArea);
    // Switched off first, so that the 1 read at the end can only come from kDynamic in the style.
    bar->SetDynamic(0);
    EXPECT_EQ(manager.SetDockingStyle(LcFrameTBM::kRight | LcFrameTBM::kDynamic), 0u);
    EXPECT_EQ(bar->allowedAreas(), Qt::RightToolBarArea);
    EXPECT_EQ(bar->IsDynamic(), 1);
}

namespace
{
// The least a concrete window needs to use the base manager: it returns itself as the window and
// ignores redraws.
class BaseWindow : public QWidget, public LcBaseMgr
{
public:
    BaseWindow(unsigned long long style, unsigned kind) : LcBaseMgr(style, kind) {}
    QWidget *Window() override { return this; }
    void ReDraw(int) override {}
};
} // namespace

TEST_F(FwTest, TheBaseManagerNamesTheStandardBars)
{
    // Without the tool-bar style the set-up still reports success, but no bar is made and
    // ShowToolBar returns null.
    BaseWindow none(0, 4);
    EXPECT_EQ(none.InitToolBarMgr(), 0u);
    EXPECT_EQ(none.ShowToolBar(513, 0), nullptr);
    // The style alone is not enough: window kind 3 is refused with 2, while kind 2 below is
    // accepted.
    BaseWindow odd(LcBaseMgr::kToolBars, 3);
    EXPECT_EQ(odd.InitToolBarMgr(), 2u);
    struct Case
    {
        int id;
        const char *name;
    };
    // Names need not be unique, as 513 and 551 show, and an id with an empty name, 552, still gets
    // its bar.
    const Case cases[] = {{511, "Standard"}, {512, "Entities"}, {513, "View"}, {551, "View"}, {552, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // A frame keeps its bars apart, so each is named on its own.
        BaseWindow window(LcBaseMgr::kToolBars, 2);
        ASSERT_EQ(window.InitToolBarMgr(), 0u);
        LcBar *bar = window.ShowToolBar(c.id, 0);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Name().toStdString(), c.name);
        EXPECT_EQ(window.FindToolBar(c.id), bar);
    }
}

TEST_F(FwTest, AMenuAddedOverThePlaceholderReplacesItsPopUp)
{
    QMainWindow frame;
    auto *bar = new QMenuBar;
    QMenu *placeholder = bar->addMenu("Placeholder");
    // The command stored in the entry's data marks the pop-up as the placeholder.
    placeholder->addAction("Nothing")->setData(LcMenuMgr::kPlaceholderCommand);
    frame.setMenuBar(bar);
    LcMenuMgr manager;
    // A null window is refused, and the same manager can still be initialised properly afterwards.
    EXPECT_EQ(manager.Init(nullptr, 0, 0), 0x40000002u);
    ASSERT_EQ(manager.Init(&frame, static_cast<unsigned>(LcMenuMgr::kMenuShown), 0), 0u);
    ASSERT_EQ(manager.ShowMenu(3), 0u);
    // Still one entry, so the new pop-up took the placeholder's place and was not put beside it.
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu *edit = bar->actions()[0]->menu();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->title().toStdString(), "Clipboard");
    // A menu not holding the placeholder gets the new pop-up at position 1.
    ASSERT_EQ(manager.ShowMenu(4), 0u);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->menu(), edit);
    // The same id again adds nothing; a menu that cannot be made fails.
    EXPECT_EQ(manager.ShowMenu(4), 0u);
    // A repeated id counts as success, so callers need not check whether the menu is already
    // there.
    EXPECT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(manager.AddMenu(7), 0x40000002u);
}

// The menu bar exists apart from the window: the style decides only whether it is attached, so
// menus can be added while it is out of sight.
TEST_F(FwTest, AMenuBarKeptOffTheWindowComesBackWithTheStyle)
{
    QMainWindow frame;
    LcMenuMgr manager;
    ASSERT_EQ(manager.Init(&frame, 0, 0), 0u);
    ASSERT_EQ(manager.AddMenu(3), 0u);
    // menuWidget is asked because QMainWindow's menuBar would create an empty bar when there is
    // none.
    EXPECT_EQ(frame.menuWidget(), nullptr);
    QMenuBar *kept = manager.Menu();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(manager.ModifyStyle(static_cast<unsigned>(LcMenuMgr::kMenuShown), 0), 0u);
    EXPECT_EQ(frame.menuWidget(), kept);
    // The first argument is the whole new style, not bits to add: 0 takes the bar off the window
    // again.
    EXPECT_EQ(manager.ModifyStyle(0, 0), 0u);
    EXPECT_EQ(frame.menuWidget(), nullptr);
    // Detaching must not destroy the bar. The manager still returns the same object, with the
    // menus added to it, ready to be attached again.
    EXPECT_EQ(manager.Menu(), kept);
}
