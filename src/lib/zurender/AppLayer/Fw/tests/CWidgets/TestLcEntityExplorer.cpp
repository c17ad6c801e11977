// The entity explorer and the control bar: the explorer's tree feeds its
// list, the list's own selection does not, opening the shown directory
// moves the list up, the list moves below the tree and back, the status
// bar style puts a bar below the explorer's or a container's widgets; a
// floating bar sizes its auto-resizing widgets and keeps docking sizes by
// its flags, its dynamic layout answers by mode, and a bar under no
// framework window is destroyed through the application.
#include "FwTestSupport.h"
#include "NamedDirectories.h"

#include "Api/LfRouting.h"
#include "DialogWnd/LcStatusBar.h"
#include "CWidgets/LcCWndContainer.h"
#include "CWidgets/LcControlBar.h"
#include "CWidgets/LcEntityExplorer.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Managers/LcWndMgr.h"
#include "Widgets/LcWidgetControlBar.h"
#include "Widgets/LcWidgetEntityExplorer.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "sn_api.h"

#include <QMainWindow>
#include <QTest>

#include <map>
#include <memory>
#include <string>

namespace
{
// Shows a small directory tree in an explorer of 600 by 400: root holds d1 and d2, d1 holds x and
// y, and x holds x1. Tests act through the widget handle, through messages sent in the name of the
// tree or the list, or through real mouse clicks, and then compare the list's rows and the
// explorer's directory.
class LcEntityExplorerTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_root = Dir("root", nullptr);
        Dir("d1", m_root);
        Dir("d2", m_root);
        // E() looks a directory up by its name, so a parent has to be added before its children.
        Dir("x", E("d1"));
        Dir("y", E("d1"));
        Dir("x1", E("x"));
        m_host = std::make_unique<LcCWnd>();
        m_host->resize(600, 400);
        ASSERT_EQ(m_widget.Create(m_host.get(), "", 1), 0u);
        m_host->show();
        ASSERT_EQ(m_widget.SetActive(1, 0), 0u);
        ASSERT_EQ(m_widget.MoveWindow(0, 0, 600, 400, 1), 0u);
        ASSERT_NE(Explorer(), nullptr);
        // The root is set last, once the window exists, is active and has its size.
        ASSERT_EQ(m_widget.SetEntity(m_root, 1), 0u);
    }
    void TearDown() override
    {
        // The host takes the explorer's window with it, so no tree or list is left showing the
        // directories when they are destroyed.
        m_host.reset();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    _LtEntity *Dir(const char *name, _LtEntity *parent) { return m_dirs.Add(name, parent); }
    _LtEntity *E(const std::string &name) { return m_dirs.At(name); }
    LcEntityExplorer *Explorer() { return dynamic_cast<LcEntityExplorer *>(m_widget.GetWindow()); }
    QWidget *TreeWindow() { return m_widget.GetTreeCtrl()->GetWindow(); }
    LcListCtrl *List() { return dynamic_cast<LcListCtrl *>(m_widget.GetListCtrl()->GetWindow()); }
    // The row texts in display order, so a comparison also checks the sorting and the place of the
    // ".." row.
    std::vector<std::string> Items()
    {
        std::vector<std::string> out;
        for (int i = 0; i < List()->count(); ++i)
            out.push_back(List()->item(i)->text().toStdString());
        return out;
    }
    // Sends the message of a selection in the tree up to the tree's parent, without needing a
    // visible row to click on. AClickInTheTreeListsTheClickedDirectory covers the way through the
    // mouse.
    void FromTree(const std::string &name)
    {
        LfSendEntityMsgToParent(TreeWindow(), LcFwId::LFM_UpdateSelectEntity, nullptr, E(name), nullptr,
                                nullptr, 0);
    }
    using Names = std::vector<std::string>;

    _LtEntity *m_root = nullptr;
    NamedDirectories m_dirs;
    std::unique_ptr<LcCWnd> m_host;
    LcWidgetEntityExplorer m_widget;
};
} // namespace

TEST_F(LcEntityExplorerTest, TheTreeAndTheListAreTheExplorersValuesAndTheListTakesNothingByItself)
{
    ASSERT_NE(m_widget.GetTreeCtrl(), nullptr);
    ASSERT_NE(m_widget.GetListCtrl(), nullptr);
    EXPECT_EQ(m_widget.GetTreeCtrl(), Explorer()->Tree());
    EXPECT_EQ(m_widget.GetListCtrl(), Explorer()->List());
    EXPECT_EQ(Explorer()->Directory(), m_root);
    // The explorer's entity went to the tree only.
    EXPECT_TRUE(Items().empty());
    // Setting an entity on the list's own handle returns 0 and still lists nothing, because the
    // list is filled by what happens in the tree.
    ASSERT_EQ(m_widget.GetListCtrl()->SetEntity(m_root, 1), 0u);
    EXPECT_TRUE(Items().empty());
}

TEST_F(LcEntityExplorerTest, ATreeSelectionFillsTheListAndTheListsOwnSelectionDoesNot)
{
    FromTree("d1");
    EXPECT_EQ(Items(), (Names{"x", "y"}));
    EXPECT_EQ(Explorer()->Directory(), E("d1"));
    // A click in the list selects there, and the list stays on d1.
    const QPoint at = List()->visualItemRect(List()->item(0)).center();
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at);
    // After the click the list may report a selected entity or merely a current row. The row's
    // entity is used when there is no selection, and either way it has to be x.
    EXPECT_EQ(List()->SelectedEntity() ? List()->SelectedEntity() : List()->EntityAt(List()->currentRow()),
              E("x"));
    EXPECT_EQ(Items(), (Names{"x", "y"}));
    EXPECT_EQ(List()->GetEntity(), E("d1"));
    EXPECT_EQ(Explorer()->Directory(), E("d1"));
}

TEST_F(LcEntityExplorerTest, AClickInTheTreeListsTheClickedDirectory)
{
    auto *tree = dynamic_cast<LcTreeCtrl *>(TreeWindow());
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    // itemBelow() steps through visible rows, so the top item must be expanded before d1 can be
    // found. The loop ends when there is no row below.
    top->setExpanded(true);
    QTreeWidgetItem *d1 = nullptr;
    for (QTreeWidgetItem *item = top; item; item = tree->itemBelow(item))
        if (item->text(0) == "d1")
            d1 = item;
    ASSERT_NE(d1, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(d1).center());
    EXPECT_EQ(Items(), (Names{"x", "y"}));
    EXPECT_EQ(Explorer()->Directory(), E("d1"));
}

TEST_F(LcEntityExplorerTest, OpeningTheShownDirectorysOwnEntryMovesTheListUp)
{
    FromTree("d1");
    ASSERT_EQ(Items(), (Names{"x", "y"}));
    // From the tree it means nothing to the list.
    LfSendEntityMsgToParent(TreeWindow(), LcFwId::LFM_UpdateSetEntity, nullptr, E("d1"), TreeWindow(),
                            nullptr, 0);
    EXPECT_EQ(Items(), (Names{"x", "y"}));
    // This is the same message with the list as its sender, and now it counts: naming the shown
    // directory d1 moves the list to d1's parent, the root. The sender alone makes the difference
    // to the call before.
    LfSendEntityMsgToParent(List(), LcFwId::LFM_UpdateSetEntity, nullptr, E("d1"), List(), nullptr, 0);
    EXPECT_EQ(Explorer()->Directory(), m_root);
    EXPECT_EQ(Items(), (Names{"d1", "d2"}));
    // At the top there is no parent to move to.
    LfSendEntityMsgToParent(List(), LcFwId::LFM_UpdateSetEntity, nullptr, m_root, List(), nullptr, 0);
    EXPECT_EQ(Explorer()->Directory(), m_root);
    EXPECT_EQ(Items(), (Names{"d1", "d2"}));
    // The list's ".." item, which names the directory's parent, moves up
    // as well.
    FromTree("x");
    ASSERT_EQ(Items(), (Names{"x1"}));
    // The parent row is put in front of the others, so the double click below goes to row 0. It
    // leads from x to d1, and the row is still there in the new listing.
    ASSERT_EQ(m_widget.GetListCtrl()->ShowParent(1), 0u);
    ASSERT_EQ(Items(), (Names{"..", "x1"}));
    const QPoint dots = List()->visualItemRect(List()->item(0)).center();
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, dots);
    EXPECT_EQ(Explorer()->Directory(), E("d1"));
    EXPECT_EQ(Items(), (Names{"..", "x", "y"}));
}

TEST_F(LcEntityExplorerTest, SwitchingVerticalPutsTheListBelowTheTreeAndTheSameValueChangesNothing)
{
    const QRect tree = TreeWindow()->geometry(), list = List()->geometry();
    ASSERT_LT(tree.right(), list.left());
    // The explorer starts side by side, so 0 is the value it already has and both rectangles must
    // stay exactly as they were.
    ASSERT_EQ(m_widget.SetExplorerVertical(0), 0u);
    EXPECT_EQ(TreeWindow()->geometry(), tree);
    EXPECT_EQ(List()->geometry(), list);
    ASSERT_EQ(m_widget.SetExplorerVertical(1), 0u);
    EXPECT_TRUE(Explorer()->IsVertical());
    const QRect below = List()->geometry(), top = TreeWindow()->geometry();
    EXPECT_GT(below.top(), top.bottom());
    EXPECT_EQ(below.left(), top.left());
    // The split stands at 35 % of the explorer's height, as it stood at
    // 35 % of its width.
    EXPECT_NEAR(Explorer()->GetWndMgr()->GetSplitPosition(m_widget.GetListCtrl()), 0.35, 1e-9);
    // The split is a fraction, so it should come out as 0.35 * 400 = 140 pixels of height where it
    // was 0.35 * 600 = 210 pixels of width. The tolerance of 0.02 is 8 pixels of the height, since
    // window sizes are whole pixels and need not meet the fraction exactly.
    EXPECT_NEAR(top.height() / 400.0, tree.width() / 600.0, 0.02);
    ASSERT_EQ(m_widget.SetExplorerVertical(1), 0u);
    EXPECT_EQ(List()->geometry(), below);
    ASSERT_EQ(m_widget.SetExplorerVertical(0), 0u);
    EXPECT_EQ(List()->geometry(), list);
}

TEST_F(FwTest, AnExplorerAskedForToolBarsShowsTheStandardOne)
{
    // The windows go before their handles.
    LcWidgetEntityExplorer plain, withBars;
    // Locals are destroyed in reverse order, so the host, declared after both handles, goes first
    // and takes the windows with it. Moving it above them would turn that round.
    QWidget host;
    ASSERT_EQ(plain.Create(&host, "", 1), 0u);
    ASSERT_EQ(withBars.Create(&host, "", 1 | LcBaseMgr::kToolBars), 0u);
    EXPECT_EQ(dynamic_cast<LcEntityExplorer *>(plain.GetWindow())->FindToolBar(511), nullptr);
    EXPECT_NE(dynamic_cast<LcEntityExplorer *>(withBars.GetWindow())->FindToolBar(511), nullptr);
    // 12 is also the type under which the register makes plain containers; the explorer's window
    // is one of those by inheritance.
    EXPECT_EQ(withBars.GetBaseType(), 12);
}

TEST_F(FwTest, AStatusBarStyleShowsTheBarBelowTheWidgetsOfAnExplorerOrAContainer)
{
    constexpr unsigned long long kStatus = LcBaseMgr::kStatusBarShown;
    // The windows go before their handles.
    LcWidgetEntityExplorer explorer, plain;
    LcWidget container(40);
    LcCWnd host;
    host.resize(600, 400);
    ASSERT_EQ(plain.Create(&host, "", 1), 0u);
    EXPECT_EQ(dynamic_cast<LcCWndContainer *>(plain.GetWindow())->GetStatusBar(), nullptr);
    ASSERT_EQ(explorer.Create(&host, "", 1 | kStatus), 0u);
    ASSERT_EQ(LcCWndContainer::CreateForWidget(&container, &host, "", 1 | kStatus, 0, 0), 0);
    struct Case
    {
        const char *name;
        LcWidget *widget;
    };
    const Case cases[] = {{"an explorer", &explorer}, {"a container", &container}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *window = dynamic_cast<LcCWndContainer *>(c.widget->GetWindow());
        ASSERT_NE(window, nullptr);
        window->setGeometry(0, 0, 600, 400);
        LcStatusBar *bar = window->GetStatusBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_NE(window->Style() & kStatus, 0u);
        // The geometry was set directly on the window, so the redraw is what puts the bar in its
        // place: 20 pixels high, over the full width, from 400 - 20 = 380 down.
        window->ReDraw(1);
        EXPECT_EQ(bar->geometry(), QRect(0, 380, 600, 20));
        // Asked through the framework message, the shown bar is answered.
        LcStatusBar *asked = nullptr;
        ASSERT_EQ(window->LFM_StatusBar(1, &asked), 0u);
        EXPECT_EQ(asked, bar);
        // Hiding the bar returns null, and the style bit and GetStatusBar() have to follow, so
        // that the three ways of asking agree.
        EXPECT_EQ(window->ShowStatusBar(0), nullptr);
        EXPECT_EQ(window->GetStatusBar(), nullptr);
        EXPECT_EQ(window->Style() & kStatus, 0u);
    }
    // The explorer's tree and list stand above the bar while it is shown
    // and take the whole height once it is gone.
    auto *window = dynamic_cast<LcEntityExplorer *>(explorer.GetWindow());
    host.show();
    ASSERT_EQ(explorer.SetActive(1, 0), 0u);
    ASSERT_NE(window->ShowStatusBar(1), nullptr);
    ASSERT_EQ(explorer.MoveWindow(0, 0, 600, 400, 1), 0u);
    const QWidget *tree = explorer.GetTreeCtrl()->GetWindow();
    // QRect::bottom() is the last row inside the rectangle. The bar begins at row 380, so 379 is
    // the lowest row the tree may use.
    EXPECT_LE(tree->geometry().bottom(), 379);
    const int above = tree->geometry().height();
    window->ShowStatusBar(0);
    // No move or redraw comes between the two calls: hiding the bar has to lay the widgets out
    // again by itself.
    EXPECT_GT(tree->geometry().height(), above);
}

TEST_F(FwTest, AnExplorerWithoutAParentHasNoSizeToTakeAndWithOneFillsItWithinTheMargins)
{
    LcEntityExplorer alone(0);
    // Without a parent there is no area to fill, and the call reports that with an error code
    // instead of choosing a size.
    EXPECT_EQ(alone.CalcSize(1), 0x40000000u);
    QWidget parent;
    parent.resize(300, 200);
    auto *inside = new LcEntityExplorer(0, &parent);
    ASSERT_EQ(inside->CalcSize(1), 0u);
    // A negative metric counts as no margin. With margins of 2 and 3, for example, the explorer
    // would stand at (2, 3) and measure 300 - 4 = 296 by 200 - 6 = 194.
    const int mx = std::max(LfApp()->GetMetrics(0), 0), my = std::max(LfApp()->GetMetrics(1), 0);
    EXPECT_EQ(inside->geometry(), QRect(mx, my, 300 - 2 * mx, 200 - 2 * my));
    // An auto-resizing explorer follows its framework parent's size.
    LcWidgetEntityExplorer following;
    LcCWnd host;
    // 0x80 in the style is the auto-resizing bit. The explorer is never moved by the test; its
    // size comes from the host's resize and show.
    ASSERT_EQ(following.Create(&host, "", 0x81), 0u);
    host.resize(420, 260);
    host.show();
    EXPECT_EQ(following.GetWindow()->geometry(), QRect(mx, my, 420 - 2 * mx, 260 - 2 * my));
}

namespace
{
// Keeps the floating state from each report, 1 for floating and 0 for docked. The tests look at
// the last entry, so they do not depend on how many reports one change causes.
class RecordingBar : public LcWidgetControlBar
{
public:
    void BarFloated(int floating) override { floated.push_back(floating); }
    std::vector<int> floated;
};

class LcControlBarTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_frame = std::make_unique<QMainWindow>();
        m_frame->resize(800, 600);
        m_frame->setCentralWidget(new QWidget);
        // Id and style are set on the handle before Create, and the window made there is expected
        // to carry both.
        m_bar.SetControlBarID(0xE900);
        m_bar.SetControlBarStyle(0x1000);
        ASSERT_EQ(m_bar.Create(m_frame.get(), "Bar", 1), 0u);
        m_frame->addDockWidget(Qt::LeftDockWidgetArea, Bar());
        // The two widgets differ in the auto-resizing bit 0x80: the first follows the bar's size,
        // while the second must stay where it is put.
        ASSERT_EQ(m_follower.Create(Bar(), "", 0x81), 0u);
        ASSERT_EQ(m_fixed.Create(Bar(), "", 0x1), 0u);
        m_fixed.GetWindow()->setGeometry(5, 5, 20, 20);
        m_frame->show();
    }
    void TearDown() override
    {
        // The frame and its windows go here, while the handles are members of the fixture and live
        // on until the fixture itself is destroyed.
        m_frame.reset();
        FwTest::TearDown();
    }
    LcControlBar *Bar() { return dynamic_cast<LcControlBar *>(m_bar.GetWindow()); }
    std::unique_ptr<QMainWindow> m_frame;
    RecordingBar m_bar;
    LcWidget m_follower{11}, m_fixed{11};
};
} // namespace

TEST_F(LcControlBarTest, AFloatingBarSizesItsAutoResizingWidgetsAndKeepsTheDockingWidthByItsFlag)
{
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->BarId(), 0xE900u);
    EXPECT_EQ(Bar()->BarStyle(), 0x1000u);
    EXPECT_EQ(Bar()->DockingSize(), QSize(250, 600));
    Bar()->setFloating(true);
    Bar()->resize(300, 500);
    EXPECT_EQ(m_follower.GetWindow()->geometry(), QRect(0, 0, 300, 500));
    EXPECT_EQ(m_fixed.GetWindow()->geometry(), QRect(5, 5, 20, 20));
    EXPECT_EQ(Bar()->FloatingSize(), QSize(300, 500));
    // With no flags set, a new floating size leaves the docking size alone.
    EXPECT_EQ(Bar()->DockingSize(), QSize(250, 600));
    ASSERT_FALSE(m_bar.floated.empty());
    EXPECT_EQ(m_bar.floated.back(), 1);
    // With flag 0x1 a new floating width is the docking width too.
    ASSERT_EQ(m_bar.SetControlBarFlags(0x1), 0u);
    Bar()->resize(320, 480);
    EXPECT_EQ(Bar()->DockingSize(), QSize(320, 600));
    // Adding 0x2 makes the height follow as well. The same kind of resize that gave 320 by 600
    // under 0x1 now gives 330 by 470.
    ASSERT_EQ(m_bar.SetControlBarFlags(0x3), 0u);
    Bar()->resize(330, 470);
    EXPECT_EQ(Bar()->DockingSize(), QSize(330, 470));
    // Docked again: the dock takes the docking width, and the widgets sit
    // inside the frame.
    Bar()->setFloating(false);
    // The main window lays its docks out through the event loop, so the width can be read only
    // after the events have been handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar()->width(), 330);
    const QSize docked = Bar()->size();
    ASSERT_EQ(m_bar.ResizeToWindow(), 0u);
    // The frame takes 3 on the left and 10 at the top; 9 less in width and 16 less in height leave
    // 6 on the right and 6 at the bottom. A docked width of 330 gives the widget 321. The height
    // is read from the bar because the dock area decides it.
    EXPECT_EQ(m_follower.GetWindow()->geometry(), QRect(3, 10, docked.width() - 9, docked.height() - 16));
    EXPECT_EQ(m_bar.floated.back(), 0);
}

TEST_F(LcControlBarTest, TheDynamicLayoutAnswersByMode)
{
    LcSize docking(200, 400), floating(150, 350);
    ASSERT_EQ(m_bar.SetDockingSize(docking), 0u);
    ASSERT_EQ(m_bar.SetFloatingSize(floating), 0u);
    using B = LcControlBar;
    struct Case
    {
        const char *name;
        int length;
        unsigned mode;
        QSize answer;
    };
    // The order of the rows matters, because a new length is remembered. The fifth row turns the
    // floating size from 150 by 350 into 150 by 333, and the last row changes the width to 222 and
    // answers with that kept height of 333. Stretched rows give 0x7FFF along the dock and the
    // docking size across it.
    const Case cases[] = {
        {"docked, stretched across", 0, B::kHorzDock | B::kStretch | B::kHorz, {0x7FFF, 400}},
        {"docked, stretched down", 0, B::kVertDock | B::kStretch, {200, 0x7FFF}},
        {"docked", 0, B::kVertDock, {200, 400}},
        {"floating, last width", 0, B::kMruWidth, {150, 350}},
        {"floating, a new height", 333, B::kLengthY, {150, 333}},
        {"floating, a new width", 222, 0, {222, 333}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bar()->CalcDynamicLayout(c.length, c.mode), c.answer);
    }
    // Without flags the docking size never followed.
    EXPECT_EQ(Bar()->DockingSize(), QSize(200, 400));
}

TEST_F(FwTest, ABarUnderNoFrameworkWindowIsDestroyedThroughTheApplication)
{
    QMainWindow frame;
    // Deleted with its window.
    auto *bar = new LcWidgetControlBar;
    ASSERT_EQ(bar->Create(&frame, "", 0x101), 0u);
    auto *window = dynamic_cast<LcControlBar *>(bar->GetWindow());
    ASSERT_NE(window, nullptr);
    // Checked beforehand so that the false after DestroyWindow means a change and not a bar that
    // was never registered.
    ASSERT_TRUE(LfApp()->IsWidgetValid(bar));
    window->DestroyWindow();
    // Off the application's books and deleted there (LeakSanitizer and
    // ASan watch both).
    EXPECT_FALSE(LfApp()->IsWidgetValid(bar));
    // The first call removes the handle but not yet the window, so the pointer still holds, and a
    // second call has to cope with the handle being gone.
    window->DestroyWindow();

    // Under a framework container the container is asked instead.
    LcWidget container(12, true);
    QWidget host;
    ASSERT_EQ(container.Create(&host, "", 1), 0u);
    LcWidgetControlBar inside;
    ASSERT_EQ(inside.Create(container.GetWindow(), "", 1), 0u);
    dynamic_cast<LcControlBar *>(inside.GetWindow())->DestroyWindow();
    // This handle is a local object, so nobody may delete it. It is still registered after the
    // call, which shows that the application did not destroy it as it did the bar above.
    EXPECT_TRUE(LfApp()->IsWidgetValid(&inside));
    // Lets work that was put off run while the container, the host and the bar's handle still
    // exist.
    QCoreApplication::processEvents();
}
