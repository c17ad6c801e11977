// The review desktop's selection bars as a user meets them, the program
// running in the test process over a generated site whose groups and boxes
// the tests know by name: the View menu shows and hides the selection tree
// bar and the selection sets bar; a click on a box in the tree bar selects
// it in the view (the next screenshot of the view differs) as one undo
// step; a right click and Escape on its menu leave everything as before; a
// command chosen in that menu that keeps the context selection makes it the
// lasting one, one undo away from the earlier selection; the sets bar makes
// a set from the selection, and marking the set selects its items again.
//
// Pointer and keys go through xdotool to the test display, so the press
// reaches the tree as the window system delivers it and the menu is the
// real pop-up with its grab.
#include <QDeadlineTimer>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>

#include <functional>

#include "LcTwApp.h"
#include "LcTwMainFrame.h"
#include "InProcessTarnwick.h"
#include "TarnwickTestKit.h"
#include "TestQtApplication.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOpKernel.h"
#include "lists/LcOmListCtrl.h"
#include "selection/LcOpSelection.h"
#include "selection/LcOpSelectionSetList.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "seltree/SelTreeTestKit.h"
#include "sets/LcOmSelectionSetBar.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindow.h"

namespace
{

using Item = LcOmWin32TreeCtrl::Item;
using seltreetest::Names;
using seltreetest::RecordingTree;

// A link put in front of the frame's command chain: takes one command and
// runs what the test gives for it.
class FrontHandler : public LcOmCmdHandler
{
public:
    FrontHandler(unsigned id, std::function<void()> run) : m_id(id), m_run(std::move(run)) {}
    int OnCmdMsg(unsigned id) override
    {
        if (id != m_id)
            return 0;
        ++m_runs;
        m_run();
        return 1;
    }
    int m_runs = 0;

private:
    unsigned m_id;
    std::function<void()> m_run;
};

class SelectionBars : public tarnwicktest::InProcessTarnwick
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-bars"));
        // Group A has more boxes than the bar shows at once, so its rows
        // scroll; group B a few.
        m_site = m_folder + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(m_site, {{"A", 60}, {"B", 3}}), "");
        ASSERT_NO_FATAL_FAILURE(
            StartProgram(m_site, [&] { return Tree() != nullptr && Tree()->GetRootItem() != nullptr; }));
        // The tree bar alone in the left column and wide enough that the
        // rows the tests click show their captions: the overview bars share
        // the column and the frame's other bars take its width otherwise.
        m_frame->ShowBar(LcOmFrame::eBAR_PLAN_THUMBS, false);
        m_frame->ShowBar(LcOmFrame::eBAR_TILT, false);
        if (auto *dock = qobject_cast<QDockWidget *>(m_frame->GetSelectionTreeBar())) {
            m_frame->resizeDocks({dock}, {280}, Qt::Horizontal);
            ASSERT_TRUE(tarnwicktest::WaitFor([&] {
                QApplication::processEvents();
                return Tree()->viewport()->width() > 200;
            }));
        }
    }
    void TearDown() override
    {
        if (m_frame && !m_chain_before.empty())
            m_frame->GetRouter()->SetChain(m_chain_before);
        InProcessTarnwick::TearDown();
    }

    LcOpState *State() const { return m_app->GetDocument()->GetState(); }
    int UndoDepth() const { return dynamic_cast<LcOpKernel *>(State())->GetUndoList().GetNumRecords(); }
    std::vector<std::string> Review() const { return Names(LcOpSelectionElement::Get(State())->Get()); }
    LcOmView *View() const { return m_frame->GetActiveOmView(); }
    LcOmStateSelectionTreeCtrl *Tree() const
    {
        LcOmSelectionTreeBar *bar = m_frame->GetSelectionTreeBar();
        return bar ? bar->GetActiveCtrl() : nullptr;
    }
    // The tree item at a path of sibling indices: 0 the site, 0/0 group A,
    // 0/0/k its box k + 1.
    Item *At(std::initializer_list<int> path) const
    {
        return Tree()->RelativePathToItem(RecordingTree::Path(path));
    }
    std::string PathOf(Item *item) const
    {
        LcUInt32Vector path;
        Tree()->ItemToRelativePath(item, &path);
        return RecordingTree::Text(path);
    }
    // The review selection set to the items at the paths, as another
    // window would set it.
    void SelectElsewhere(const std::vector<std::vector<int>> &paths)
    {
        tarnwicktest::SelectTreePaths(State(), paths);
    }

    // Lets the view finish its picture; the minute's guard only ends a hang.
    void SettleView()
    {
        View()->RequestRedraw(2);
        int round = 0;
        for (const QDeadlineTimer guard(60000); !guard.hasExpired(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 20 && View()->GetViewer()->GetRedrawBits() == 0 &&
                View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty())
                break;
        }
    }
    // The view's part of a screenshot of the whole screen; a copy of the
    // screenshot goes to TK_KEEP_SCREENSHOTS when that names a folder.
    QImage ViewShot(const std::string &name)
    {
        const std::string path = m_folder + "/" + name;
        const QImage screen = tarnwicktest::Screenshot(path);
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            TkTestRunProgram({"cp", path, std::string(keep) + "/" + name});
        const QRect render = View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0)));
        return screen.copy(render);
    }
    // The global point of an item's caption, painting the tree first;
    // (-1, -1) when the item is not on screen.
    QPoint CaptionPoint(Item *item) const
    {
        Tree()->viewport()->repaint();
        for (const auto &row : Tree()->GetHitData())
            if (row->item == item)
                return Tree()->viewport()->mapToGlobal(row->textRect.center());
        return QPoint(-1, -1);
    }
    // The global point of an item's expander button; (-1, -1) when it
    // shows none.
    QPoint ExpanderPoint(Item *item) const
    {
        Tree()->viewport()->repaint();
        for (const auto &row : Tree()->GetHitData()) {
            if (row->item != item)
                continue;
            const int y = row->textRect.center().y();
            for (int x = row->textRect.left(); x >= 0; --x) {
                LcOmWin32TreeCtrl::EHit part = LcOmWin32TreeCtrl::eHIT_NONE;
                if (Tree()->HitTest(QPoint(x, y), &part) == item && part == LcOmWin32TreeCtrl::eHIT_BUTTON)
                    return Tree()->viewport()->mapToGlobal(QPoint(x, y));
            }
        }
        return QPoint(-1, -1);
    }
    // A click of button (1 left, 3 right) at the global point, as a user
    // gives it.
    static void ClickAt(const QPoint &global, int button = 1)
    {
        tarnwicktest::Xdo({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
        tarnwicktest::Xdo({"click", std::to_string(button)});
    }
    // A right click on item; once its menu is up, during() runs and the
    // keys are typed into the menu. Answers when the context operation is
    // over; false when no menu came up.
    bool RightClickMenu(Item *item, const std::function<void()> &during, const std::vector<std::string> &keys)
    {
        const QPoint point = CaptionPoint(item);
        EXPECT_NE(point, QPoint(-1, -1)) << "the item is not shown";
        if (point == QPoint(-1, -1))
            return false;
        bool shown = false;
        // The menu runs its own loop; the timer acts from inside it.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || shown)
                return;
            shown = true;
            watch.stop();
            if (during)
                during();
            std::vector<std::string> args{"key", "--clearmodifiers"};
            args.insert(args.end(), keys.begin(), keys.end());
            tarnwicktest::Xdo(args);
        });
        watch.start();
        ClickAt(point, 3);
        const bool ended = tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return shown && !QApplication::activePopupWidget() && Tree()->IsContextActive() == 0;
        });
        return shown && ended;
    }
    // The View menu's action of a command.
    QAction *ViewMenuAction(unsigned command) const
    {
        for (QAction *top : m_frame->menuBar()->actions())
            if (top->menu() && top->text().remove(u'&') == QStringLiteral("View"))
                for (QAction *action : top->menu()->actions())
                    if (!action->menu() && action->data().toUInt() == command)
                        return action;
        return nullptr;
    }
    // Puts handler in front of the frame's command chain until the test
    // ends; the fixture keeps it until the chain is put back.
    FrontHandler *PutInFront(std::unique_ptr<FrontHandler> handler)
    {
        m_front = std::move(handler);
        m_chain_before = m_frame->GetRouter()->GetChain();
        std::vector<LcOmCmdHandler *> chain{m_front.get()};
        chain.insert(chain.end(), m_chain_before.begin(), m_chain_before.end());
        m_frame->GetRouter()->SetChain(chain);
        return m_front.get();
    }

    std::string m_site;
    std::vector<LcOmCmdHandler *> m_chain_before;
    std::unique_ptr<FrontHandler> m_front;
};

TEST_F(SelectionBars, TheViewMenuShowsAndHidesBothBars)
{
    const struct
    {
        unsigned command;
        LcOmFrame::Bar bar;
        unsigned controlId;
        bool shownAtStart;
    } cases[] = {
        {43168, LcOmFrame::eBAR_TREE, 59409, true},
        {43233, LcOmFrame::eBAR_SETS, 59398, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        QAction *action = ViewMenuAction(c.command);
        ASSERT_NE(action, nullptr);
        ASSERT_NE(m_frame->GetBar(c.bar), nullptr);
        EXPECT_EQ(m_frame->GetBarForId(c.controlId), m_frame->GetBar(c.bar));
        EXPECT_EQ(m_frame->IsBarVisible(c.bar), c.shownAtStart);
        m_frame->GetRouter()->UpdateAll();
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(action->isChecked(), c.shownAtStart);
        action->trigger();
        QApplication::processEvents();
        EXPECT_EQ(m_frame->IsBarVisible(c.bar), !c.shownAtStart);
        m_frame->GetRouter()->UpdateAll();
        EXPECT_EQ(action->isChecked(), !c.shownAtStart);
        action->trigger();
        QApplication::processEvents();
        EXPECT_EQ(m_frame->IsBarVisible(c.bar), c.shownAtStart);
    }
    // The tree sheet fills the bar, which the frame made taller than the
    // sheet's first size.
    LcOmSelectionTreeBar *treeBar = m_frame->GetSelectionTreeBar();
    EXPECT_GT(treeBar->GetClient()->height(), LcOmSelectionTreeBar::kDefaultHeight);
    EXPECT_EQ(treeBar->GetSheet().geometry(), treeBar->GetClient()->rect());

    // While the tree bar is hidden its trees hold their updates; shown
    // again, the tree in front shows what was selected meanwhile.
    LcOmStateSelectionTreeCtrl *tree = Tree();
    ASSERT_NE(tree, nullptr);
    Item *groupB = At({0, 1});
    ASSERT_EQ(tree->GetItemState_Selected(groupB), 0);
    ViewMenuAction(43168)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Tree(), nullptr);
    SelectElsewhere({{0, 1}});
    EXPECT_EQ(tree->GetItemState_Selected(groupB), 0) << "a hidden tree does not follow the review";
    ViewMenuAction(43168)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Tree(), tree);
    EXPECT_EQ(tree->GetItemState_Selected(At({0, 1})), 1);
    EXPECT_EQ(tree->GetItemState_Selected(At({0, 0})), 0);
}

TEST_F(SelectionBars, AClickInTheTreeBarSelectsInTheViewAsOneUndoStep)
{
    // The user opens the site by its expander: its two groups show.
    Item *site = Tree()->GetRootItem();
    ASSERT_EQ(Tree()->GetItemState_Expanded(site), 0);
    const QPoint expander = ExpanderPoint(site);
    ASSERT_NE(expander, QPoint(-1, -1));
    ClickAt(expander);
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return Tree()->GetItemState_Expanded(site) == 1;
    }));
    std::vector<std::string> groups;
    for (Item *c = Tree()->GetChildItem(site); c; c = Tree()->GetNextSiblingItem(c))
        groups.push_back(seltreetest::Narrow(Tree()->GetItemState_Text(c)));
    EXPECT_EQ(groups, (std::vector<std::string>{"A", "B"}));
    SettleView();
    const QImage before = ViewShot("before.png");
    ASSERT_FALSE(before.isNull()) << "import could not take a screenshot";
    ASSERT_TRUE(Review().empty());
    const int depth = UndoDepth();

    // Group A: its boxes run across the whole view.
    const QPoint group = CaptionPoint(At({0, 0}));
    ASSERT_NE(group, QPoint(-1, -1)) << "the group is not shown";
    ClickAt(group);
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return !Review().empty();
    }));
    EXPECT_EQ(Review(), std::vector<std::string>{"A"});
    EXPECT_EQ(UndoDepth(), depth + 1);
    EXPECT_EQ(Tree()->GetItemState_Selected(At({0, 0})), 1);
    SettleView();
    const QImage after = ViewShot("after.png");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before) << "the view shows the selection";

    // The one undo step takes the click back, in the tree and the view.
    dynamic_cast<LcOpKernel *>(State())->Undo();
    QApplication::processEvents();
    EXPECT_TRUE(Review().empty());
    EXPECT_EQ(UndoDepth(), depth);
    EXPECT_EQ(Tree()->GetItemState_Selected(At({0, 0})), 0);
    SettleView();
    EXPECT_EQ(ViewShot("undone.png"), before);
}

TEST_F(SelectionBars, ARightClickThenEscapeLeavesSelectionUndoScrollAndCurrentItemAsBefore)
{
    Tree()->Expand(At({0, 0}), LcOmWin32TreeCtrl::eEXPAND);
    ClickAt(CaptionPoint(At({0, 0, 2})));
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return Review() == std::vector<std::string>{"A-3"};
    }));
    // Scrolled down, the current item another than the selected one.
    Tree()->SelectSetFirstVisible(At({0, 0, 5}));
    Tree()->SetCurrentItem(At({0, 0, 7}));
    QApplication::processEvents();
    const int depth = UndoDepth();
    const std::string top = PathOf(Tree()->GetFirstVisibleItem());
    ASSERT_EQ(top, "0/0/5");

    std::vector<std::string> during;
    ASSERT_TRUE(RightClickMenu(At({0, 0, 9}), [&] { during = Review(); }, {"Escape"}));
    EXPECT_EQ(during, std::vector<std::string>{"A-10"}) << "the menu acts on the right-clicked box";
    EXPECT_EQ(Review(), std::vector<std::string>{"A-3"});
    EXPECT_EQ(UndoDepth(), depth);
    EXPECT_EQ(PathOf(Tree()->GetFirstVisibleItem()), top);
    EXPECT_EQ(PathOf(Tree()->GetCurrentItem()), "0/0/7");
    EXPECT_EQ(Tree()->GetItemState_Selected(At({0, 0, 2})), 1);
    EXPECT_EQ(Tree()->GetItemState_Selected(At({0, 0, 9})), 0);
}

TEST_F(SelectionBars, AContextCommandThatKeepsTheSelectionLeavesItOneUndoAwayFromTheEarlierOne)
{
    Tree()->Expand(At({0, 0}), LcOmWin32TreeCtrl::eEXPAND);
    ClickAt(CaptionPoint(At({0, 0, 0})));
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return Review() == std::vector<std::string>{"A-1"};
    }));
    const int depth = UndoDepth();
    // The menu's title entry, routed by the frame like any menu command,
    // reaches a command of the host that keeps the context selection.
    std::vector<std::string> seen;
    FrontHandler *keep =
        PutInFront(std::make_unique<FrontHandler>(LcOmStateSelectionTreeCtrl::kID_TITLE, [&] {
            seen = Review();
            LcOmStateSelectionTreeCtrl::ContextKeepSelection(State(), Tree());
        }));
    // Down makes the first entry (the title) active, Return chooses it.
    ASSERT_TRUE(RightClickMenu(At({0, 0, 3}), nullptr, {"Down", "Return"}));
    EXPECT_EQ(keep->m_runs, 1);
    EXPECT_EQ(seen, std::vector<std::string>{"A-4"}) << "the command runs on the context selection";
    EXPECT_EQ(Review(), std::vector<std::string>{"A-4"});
    EXPECT_EQ(Tree()->GetItemState_Selected(At({0, 0, 3})), 1);
    EXPECT_EQ(UndoDepth(), depth + 1);

    dynamic_cast<LcOpKernel *>(State())->Undo();
    QApplication::processEvents();
    EXPECT_EQ(Review(), std::vector<std::string>{"A-1"});
    EXPECT_EQ(Tree()->GetItemState_Selected(At({0, 0, 0})), 1);
    EXPECT_EQ(Tree()->GetItemState_Selected(At({0, 0, 3})), 0);
}

TEST_F(SelectionBars, TheSetsBarKeepsTheSelectionAndMarkingTheSetSelectsItAgain)
{
    ViewMenuAction(43233)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(m_frame->IsBarVisible(LcOmFrame::eBAR_SETS));
    LcOmSelectionSetBar *setsBar = m_frame->GetSelectionSetsBar();
    ASSERT_NE(setsBar, nullptr);
    // Shown below the tree bar, it comes with its first height, not
    // squeezed to its caption.
    ASSERT_GE(setsBar->height(), LcOmFrame::kViewpointsHeight);
    EXPECT_GT(m_frame->GetSelectionTreeBar()->height(), LcOmFrame::kViewpointsHeight);
    SelectElsewhere({{0, 1, 0}, {0, 1, 2}});
    ASSERT_EQ(Review(), (std::vector<std::string>{"B-1", "B-3"}));

    // The sets bar's command, routed by the frame, makes a set of the
    // selection; its name is open for editing, and Escape keeps it.
    ASSERT_EQ(m_frame->GetRouter()->Route(LcOmSelectionSetBar::kCmdAddSelection), 1);
    QApplication::processEvents();
    const LcOpSelectionSetList *sets = setsBar->GetCurrentSetList();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->Size(), 1);
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return setsBar->GetLabelEditor() != nullptr && setsBar->GetLabelEditor()->isVisible();
    }));
    // The keys go to the window in front, as the user's would.
    tarnwicktest::Xdo({"windowfocus", "--sync", std::to_string(m_frame->winId())});
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return setsBar->GetLabelEditor() && setsBar->GetLabelEditor()->hasFocus();
    }));
    tarnwicktest::Xdo({"key", "Escape"});
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return setsBar->GetLabelEditor() == nullptr || !setsBar->GetLabelEditor()->isVisible();
    }));
    LcUWideStringBuffer name;
    setsBar->GetViewName(0, &name);
    EXPECT_EQ(seltreetest::Narrow(name.GetString()), "Selection Set1");

    // Emptied elsewhere, the selection comes back by marking the set with
    // a click on its row.
    SelectElsewhere({});
    ASSERT_TRUE(Review().empty());
    EXPECT_TRUE(setsBar->GetMarkedItems().empty());
    LcOmListCtrl *list = setsBar->GetList();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(row.isValid());
    ClickAt(list->viewport()->mapToGlobal(row.center()));
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return !Review().empty();
    }));
    EXPECT_EQ(setsBar->GetMarkedItems(), std::vector<int>{0});
    EXPECT_EQ(Review(), (std::vector<std::string>{"B-1", "B-3"}));
}

} // namespace
