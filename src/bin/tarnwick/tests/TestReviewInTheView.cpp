// Reviewing in the view as a user does, the program running in the test
// process over a generated site of boxes: the Select mode is reached from
// the Navigate menu by its keys and from the mode toolbar; in it a click on
// a box selects that box (the view highlights it, the tree marks it, the
// attribute bar shows it), Ctrl adds another, a click beside the model
// empties the selection; the view's context menu hides the selected box
// and shows every hidden item again, and the tree's context menu hides the
// item it was opened on; in select mode a right click on a box outside the
// selection selects it for the view's menu. Pen, line, ellipse, cloud and
// tag redlines (the tag with the comment typed into its dialog) drawn after
// a saved viewpoint is chosen are kept by that viewpoint and saved with the
// review.
//
// Pointer and keys go through xdotool to the test display; menus and
// context menus are the real pop-ups.
#include "lishader.h"
#include "sn_api.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTableView>
#include <QTabWidget>
#include <QToolBar>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "LcTwApp.h"
#include "LcTwMainFrame.h"
#include "InProcessTarnwick.h"
#include "TarnwickTestKit.h"
#include "TestQtApplication.h"
#include "attr/LcOmAttributeDialog.h"
#include "doc/LcOmDoc.h"
#include "element/LcOwVistrelElement.h"
#include "notify/ZurenderNotify.h"
#include "tests/support/FakeZurenderDialog.h"
#include "TkPlantBuilder.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "partition/LcOaPartition.h"
#include "kernel/LcOpKernel.h"
#include "kernelex/LcOpKernelEx.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpSelection.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "seltree/SelTreeTestKit.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpKernelTool.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "view/LcOmCmdTarget.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineTag.h"
#include "comments/LcOmResizableEditDlg.h"
#include "comment/LcOpComment.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"
#include "window/LcOmWindow.h"

namespace
{

using Item = LcOmWin32TreeCtrl::Item;
using Cmd = LcOmCmdTarget;

class ReviewInTheView : public tarnwicktest::InProcessTarnwick
{
protected:
    // Ticks of 20 ms a context menu may stay open after its keys: a guard
    // against a hang, never a measure of speed.
    static constexpr int kMenuGuardTicks = 1500;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-pick"));
        // Two rows of boxes, far enough apart that each shows on its own.
        m_site = m_folder + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(m_site, {{"A", 4}, {"B", 3}}), "");
        ASSERT_NO_FATAL_FAILURE(
            StartProgram(m_site, [&] { return Tree() != nullptr && Tree()->GetRootItem() != nullptr; }));
        SettleView();
    }
    LcOpState *State() const { return m_app->GetDocument()->GetState(); }
    LcOpKernelEx *Kernel() const { return dynamic_cast<LcOpKernelEx *>(State()); }
    std::vector<std::string> Review() const
    {
        return seltreetest::Names(LcOpSelectionElement::Get(State())->Get());
    }
    LcOmView *View() const { return m_frame->GetActiveOmView(); }
    LcOmStateSelectionTreeCtrl *Tree() const
    {
        LcOmSelectionTreeBar *bar = m_frame->GetSelectionTreeBar();
        return bar ? bar->GetActiveCtrl() : nullptr;
    }
    // The tree's item of group B (the site opened), and where its caption
    // shows on the screen ((-1, -1) when it does not).
    Item *GroupB()
    {
        Tree()->Expand(Tree()->GetRootItem(), LcOmWin32TreeCtrl::eEXPAND);
        Pump();
        LcUInt32Vector path;
        path.PushBack(0), path.PushBack(1);
        return Tree()->RelativePathToItem(path);
    }
    QPoint CaptionPoint(Item *item) const
    {
        Tree()->viewport()->repaint();
        for (const auto &row : Tree()->GetHitData())
            if (row->item == item)
                return Tree()->viewport()->mapToGlobal(row->textRect.center());
        return QPoint(-1, -1);
    }
    // The node at a path of sibling indices (0 the site, 0/g group g, 0/g/k
    // its box k + 1).
    const LcOaNode *NodeAt(std::initializer_list<int> indices) const
    {
        LcUInt32Vector path;
        for (int i : indices)
            path.PushBack(i);
        const LcOaPathLink *link = LcOpStdSelectionTreeInterface::RelativePathToPath(State(), path);
        return link ? link->GetNode() : nullptr;
    }

    void Pump(int ms = 0)
    {
        QApplication::processEvents();
        for (const QDeadlineTimer guard(ms); !guard.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
    // The render window on the screen.
    QRect RenderRect() const { return View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0))); }
    // The view's part of a screenshot; a copy goes to TK_KEEP_SCREENSHOTS
    // when that names a folder.
    QImage ViewShot(const std::string &name)
    {
        SettleView();
        const std::string path = m_folder + "/" + name;
        const QImage screen = tarnwicktest::Screenshot(path);
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            TkTestRunProgram({"cp", path, std::string(keep) + "/" + name});
        return screen.copy(RenderRect());
    }
    // Points of the view (in the shot's coordinates) inside a box's
    // picture: every pixel within 4 of it differs from the background of
    // the view's corner. Left to right.
    static std::vector<QPoint> BoxPoints(const QImage &shot)
    {
        const QRgb ground = shot.pixel(2, 2);
        std::vector<QPoint> points;
        for (int x = 8; x < shot.width() - 8; x += 6)
            for (int y = 8; y < shot.height() - 8; y += 6) {
                bool inside = true;
                for (int dx = -4; dx <= 4 && inside; dx += 2)
                    for (int dy = -4; dy <= 4 && inside; dy += 2)
                        inside = shot.pixel(x + dx, y + dy) != ground;
                if (inside)
                    points.push_back(QPoint(x, y));
            }
        return points;
    }
    // A point of the view beside the model: the background all round.
    static QPoint GroundPoint(const QImage &shot)
    {
        const QRgb ground = shot.pixel(2, 2);
        for (int y = 10; y < shot.height() - 10; y += 5)
            for (int x = 10; x < shot.width() - 10; x += 5) {
                bool clear = true;
                for (int dx = -8; dx <= 8 && clear; dx += 2)
                    for (int dy = -8; dy <= 8 && clear; dy += 2)
                        clear = shot.pixel(x + dx, y + dy) == ground;
                if (clear)
                    return QPoint(x, y);
            }
        return QPoint(-1, -1);
    }
    // Two boxes far apart in a picture of the view (the leftmost and the
    // rightmost picture) and a point beside the model.
    static void FarBoxesAndGround(const QImage &shot, QPoint *first, QPoint *second, QPoint *ground)
    {
        const std::vector<QPoint> boxes = BoxPoints(shot);
        ASSERT_GE(boxes.size(), 2u) << "no boxes in the view";
        *first = boxes.front();
        *second = boxes.back();
        ASSERT_GT(second->x() - first->x(), 60);
        *ground = GroundPoint(shot);
        ASSERT_NE(*ground, QPoint(-1, -1));
    }
    // Moves the pointer to a global point and waits until it is there;
    // xdotool's wait for a move would wait in vain when it is there
    // already.
    static void MoveTo(const QPoint &global)
    {
        const std::string at = tarnwicktest::Xdo({"getmouselocation", "--shell"});
        if (at.find("X=" + std::to_string(global.x()) + "\n") == 0 &&
            at.find("\nY=" + std::to_string(global.y()) + "\n") != std::string::npos)
            return;
        tarnwicktest::Xdo({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
    }
    // A click of button at a point of the view, with keys held (xdotool's
    // names, "ctrl" for instance); answers once the press and release have
    // been taken.
    void ClickInView(const QPoint &point, int button = 1, const std::string &held = "")
    {
        const QPoint global = RenderRect().topLeft() + point;
        MoveTo(global);
        if (!held.empty())
            tarnwicktest::Xdo({"keydown", held});
        tarnwicktest::Xdo({"click", std::to_string(button)});
        if (!held.empty())
            tarnwicktest::Xdo({"keyup", held});
        Pump(200);
    }
    // A drag with button 1 from a to b in steps, as a hand moves. The
    // pointer is driven from a thread of its own, since some tools track
    // the drag in a loop of their own from the press to the release.
    void DragInView(const QPoint &a, const QPoint &b)
    {
        const QPoint origin = RenderRect().topLeft();
        std::atomic<bool> done{false};
        std::thread hand([&] {
            auto move = [&](const QPoint &p) {
                const QPoint g = origin + p;
                MoveTo(g);
            };
            move(a);
            tarnwicktest::Xdo({"mousedown", "1"});
            for (int i = 1; i <= 8; ++i)
                move(a + (b - a) * i / 8);
            tarnwicktest::Xdo({"mouseup", "1"});
            done = true;
        });
        tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return done.load();
        });
        hand.join();
        Pump(200);
    }
    // Opens a menu of the menu bar with Alt and its key, then types the
    // item's keys (separated by spaces) once the menu shows; answers when
    // every menu has closed.
    bool MenuKeys(const char *menu, const char *item)
    {
        tarnwicktest::Xdo({"windowfocus", "--sync", std::to_string(m_frame->winId())});
        tarnwicktest::Xdo({"key", "--clearmodifiers", std::string("alt+") + menu});
        if (!tarnwicktest::WaitFor([&] {
                QApplication::processEvents();
                return QApplication::activePopupWidget() != nullptr;
            }))
            return false;
        std::vector<std::string> args{"key", "--clearmodifiers"};
        std::istringstream keys(item);
        for (std::string key; keys >> key;)
            args.push_back(key);
        tarnwicktest::Xdo(args);
        return tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return QApplication::activePopupWidget() == nullptr;
        });
    }
    // A right click at global; once a context menu is up, its entries'
    // texts are kept and keys are typed into it. False when no menu came.
    bool ContextMenu(const QPoint &global, const std::vector<std::string> &keys,
                     QStringList *entries = nullptr)
    {
        bool shown = false, closed = false;
        int ticks = 0;
        // The menu runs its own loop; the timer acts from inside it. A menu
        // that the keys left open is closed after a guard of ticks, so a
        // failing run ends instead of hanging in the menu's loop.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (shown) {
                if (!menu)
                    watch.stop();
                else if (++ticks > kMenuGuardTicks) {
                    closed = true;
                    menu->close();
                }
                return;
            }
            if (!menu || !menu->isVisible())
                return;
            shown = true;
            if (entries)
                for (QAction *action : menu->actions())
                    if (!action->isSeparator())
                        entries->push_back(action->text());
            std::vector<std::string> args{"key", "--clearmodifiers"};
            args.insert(args.end(), keys.begin(), keys.end());
            tarnwicktest::Xdo(args);
        });
        watch.start();
        MoveTo(global);
        tarnwicktest::Xdo({"click", "3"});
        const bool ended = tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return shown && !QApplication::activePopupWidget();
        });
        Pump(100);
        EXPECT_FALSE(closed) << "the keys chose nothing in the menu";
        return shown && ended && !closed;
    }
    // The action of command id on the mode toolbar.
    QAction *ModeButton(unsigned id) const
    {
        auto *bar = qobject_cast<QToolBar *>(m_frame->GetBar(LcOmFrame::eBAR_MODE));
        if (bar)
            for (QAction *action : bar->actions())
                if (action->data().toUInt() == id)
                    return action;
        return nullptr;
    }
    // Select mode, chosen by the Navigate menu's keys.
    void EnterSelectMode()
    {
        ASSERT_TRUE(MenuKeys("n", "l"));
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return Kernel()->GetTool() == LcOpKernelTool::eSELECT;
        }));
    }

    std::string m_site;
};

TEST_F(ReviewInTheView, SelectModeIsOnTheNavigateMenuAndTheModeToolbar)
{
    QAction *button = ModeButton(Cmd::eID_MODE_SELECT);
    ASSERT_NE(button, nullptr) << "the mode toolbar has no Select button";
    EXPECT_FALSE(button->icon().isNull());
    m_frame->GetRouter()->UpdateAll();
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(Kernel()->GetTool(), LcOpKernelTool::eNORMAL);

    EnterSelectMode();
    m_frame->GetRouter()->UpdateAll();
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(ModeButton(Cmd::eID_MODE_EXAMINE)->isChecked());

    // Another mode ends selecting; the toolbar's button brings it back.
    ModeButton(Cmd::eID_MODE_EXAMINE)->trigger();
    Pump();
    EXPECT_EQ(Kernel()->GetTool(), LcOpKernelTool::eNORMAL);
    button->trigger();
    Pump();
    EXPECT_EQ(Kernel()->GetTool(), LcOpKernelTool::eSELECT);

    // A redline tool is not Select mode, though it navigates in the same
    // paradigm; the button takes the select tool back from it.
    Kernel()->SetTool(LcOpKernelTool::eREDLINE_TAG, nullptr);
    m_frame->GetRouter()->UpdateAll();
    EXPECT_FALSE(button->isChecked());
    button->trigger();
    Pump();
    EXPECT_EQ(Kernel()->GetTool(), LcOpKernelTool::eSELECT);
    m_frame->GetRouter()->UpdateAll();
    EXPECT_TRUE(button->isChecked());
}

TEST_F(ReviewInTheView, InSelectModeAClickPicksTheItemUnderTheCursorAndTheTreeAndAttributeBarFollow)
{
    m_frame->ShowBar(LcOmFrame::eBAR_ATTRIBUTE, true);
    Pump();
    auto *attributes = dynamic_cast<LcOmAttributeDialog *>(m_frame->GetBar(LcOmFrame::eBAR_ATTRIBUTE));
    ASSERT_NE(attributes, nullptr);
    // A floating bar is put beside the main window, off the view.
    if (attributes->isWindow()) {
        attributes->move(m_frame->frameGeometry().right() + 10, m_frame->frameGeometry().top());
        Pump(100);
    }
    const QImage plain = ViewShot("plain.png");
    ASSERT_FALSE(plain.isNull()) << "import could not take a screenshot";
    QPoint first, second, ground;
    ASSERT_NO_FATAL_FAILURE(FarBoxesAndGround(plain, &first, &second, &ground));

    EnterSelectMode();
    const struct
    {
        const char *what;
        QPoint at;
        const char *held;
        size_t selected;
    } clicks[] = {
        {"a box", first, "", 1},
        {"another with Ctrl", second, "ctrl", 2},
        {"the first again with Ctrl", first, "ctrl", 1},
        {"beside the model", ground, "", 0},
    };
    std::vector<std::string> previous;
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.what);
        ClickInView(c.at, 1, c.held);
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return Review().size() == c.selected;
            },
            20))
            << "selected " << Review().size();
        for (const std::string &name : Review())
            EXPECT_TRUE(name.rfind("A-", 0) == 0 || name.rfind("B-", 0) == 0) << name << " is not a box";
        // The tree marks exactly the selected boxes.
        const LcOpSelection &selection = LcOpSelectionElement::Get(State())->Get();
        int marked = 0;
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < (g == 0 ? 4 : 3); ++k) {
                const LcOaNode *node = NodeAt({0, g, k});
                bool inSelection = false;
                for (const std::string &name : Review())
                    inSelection =
                        inSelection || name == std::string(g == 0 ? "A-" : "B-") + std::to_string(k + 1);
                LcUInt32Vector path;
                path.PushBack(0), path.PushBack(g), path.PushBack(k);
                Item *item = Tree()->RelativePathToItem(path);
                ASSERT_NE(node, nullptr);
                if (item && Tree()->GetItemState_Selected(item))
                    ++marked;
                if (inSelection) {
                    EXPECT_TRUE(item && Tree()->GetItemState_Selected(item)) << g << "/" << k;
                }
            }
        EXPECT_EQ(marked, int(c.selected));
        EXPECT_EQ(selection.GetNumPaths(), int(c.selected));
        // The attribute bar shows one item's pages, or says how many.
        Pump(100);
        EXPECT_EQ(attributes->GetLabel()->isVisible(), c.selected != 1);
        if (c.selected != 1) {
            EXPECT_TRUE(attributes->GetLabel()->text().contains(QString::number(c.selected)))
                << attributes->GetLabel()->text().toStdString();
        }
        previous = Review();
    }
    // The first click's box is highlighted in the view.
    ClickInView(first);
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return Review().size() == 1;
    }));
    const QImage picked = ViewShot("picked.png");
    ASSERT_EQ(picked.size(), plain.size());
    EXPECT_NE(picked.copy(QRect(first - QPoint(4, 4), QSize(9, 9))),
              plain.copy(QRect(first - QPoint(4, 4), QSize(9, 9))))
        << "the picked box is not highlighted";
}

TEST_F(ReviewInTheView, TheViewsContextMenuHidesTheSelectionAndUnhidesEverything)
{
    const QImage plain = ViewShot("plain.png");
    const std::vector<QPoint> boxes = BoxPoints(plain);
    ASSERT_FALSE(boxes.empty());
    const QPoint box = boxes.front();
    EnterSelectMode();
    ClickInView(box);
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return Review().size() == 1;
    }));
    const std::string name = Review().front();
    const int group = name[0] == 'A' ? 0 : 1, index = std::stoi(name.substr(2)) - 1;
    const LcOaNode *node = NodeAt({0, group, index});
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(node->IsOverrideHide());

    // Right click on the box: the menu offers the visibility commands;
    // Hide takes the box out of the picture.
    QStringList entries;
    ASSERT_TRUE(ContextMenu(RenderRect().topLeft() + box, {"h"}, &entries)) << "no context menu in the view";
    for (const char *wanted : {"&Hide", "&Required", "&Unhide All", "Unre&quire All", "Selec&t"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(wanted))) << wanted;
    EXPECT_TRUE(node->IsOverrideHide());
    const QImage hidden = ViewShot("hidden.png");
    EXPECT_EQ(hidden.pixel(box), plain.pixel(2, 2)) << "the hidden box still shows";

    // Unhide All brings it back, as it was.
    ASSERT_TRUE(ContextMenu(RenderRect().topLeft() + GroundPoint(hidden), {"u"}));
    EXPECT_FALSE(node->IsOverrideHide());
    EXPECT_NE(ViewShot("shown.png").pixel(box), plain.pixel(2, 2));
    // One undo takes the unhiding back.
    dynamic_cast<LcOpKernel *>(State())->Undo();
    Pump();
    EXPECT_TRUE(node->IsOverrideHide());
}

TEST_F(ReviewInTheView, InSelectModeARightClickSelectsTheItemUnderThePointerForTheViewsMenu)
{
    const QImage plain = ViewShot("plain.png");
    QPoint first, second, ground;
    ASSERT_NO_FATAL_FAILURE(FarBoxesAndGround(plain, &first, &second, &ground));
    const QPoint origin = RenderRect().topLeft();

    // Outside select mode a right click leaves the selection alone.
    ASSERT_TRUE(ContextMenu(origin + first, {"Escape"}));
    EXPECT_TRUE(Review().empty());

    EnterSelectMode();
    ClickInView(first);
    ClickInView(second, 1, "ctrl");
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return Review().size() == 2;
    }));
    const std::vector<std::string> both = Review();
    // On a box of the selection, or beside the model, the selection stays.
    const struct
    {
        const char *what;
        QPoint at;
    } kept[] = {{"a selected box", second}, {"beside the model", ground}};
    for (const auto &k : kept) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(ContextMenu(origin + k.at, {"Escape"}));
        EXPECT_EQ(Review(), both);
    }

    // On a box outside the selection, the box becomes the selection and
    // the menu's Hide hides it alone.
    ClickInView(first);
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return Review().size() == 1;
    }));
    const std::string firstName = Review().front();
    ASSERT_TRUE(ContextMenu(origin + second, {"h"}));
    ASSERT_EQ(Review().size(), 1u);
    const std::string secondName = Review().front();
    EXPECT_NE(secondName, firstName) << "the menu acted on the earlier selection";
    auto nodeOf = [&](const std::string &name) {
        return NodeAt({0, name[0] == 'A' ? 0 : 1, std::stoi(name.substr(2)) - 1});
    };
    ASSERT_NE(nodeOf(secondName), nullptr);
    EXPECT_TRUE(nodeOf(secondName)->IsOverrideHide());
    EXPECT_FALSE(nodeOf(firstName)->IsOverrideHide());
    const QImage hidden = ViewShot("right-hidden.png");
    EXPECT_EQ(hidden.pixel(second), plain.pixel(2, 2)) << "the right-clicked box still shows";
    EXPECT_NE(hidden.pixel(first), plain.pixel(2, 2)) << "the box selected before is hidden";
}

TEST_F(ReviewInTheView, TheTreesContextMenuHidesAndRequiresTheItemItWasOpenedOn)
{
    Item *groupB = GroupB();
    ASSERT_NE(groupB, nullptr);
    const LcOaNode *node = NodeAt({0, 1});
    ASSERT_NE(node, nullptr);
    const struct
    {
        const char *key;
        bool hidden, required;
    } steps[] = {
        {"h", true, false},
        {"r", true, true},
        {"u", false, true},
        {"a", false, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.key);
        const QPoint at = CaptionPoint(groupB);
        ASSERT_NE(at, QPoint(-1, -1));
        // Each click a little above or below the last (further than a
        // double click's reach), so that two are not taken for one.
        QStringList entries;
        ASSERT_TRUE(ContextMenu(at + QPoint(0, (&s - steps) % 2 ? 3 : -3), {s.key}, &entries));
        // The menu's title names the item it was opened on.
        EXPECT_EQ(entries.value(0), QStringLiteral("B"));
        ASSERT_TRUE(tarnwicktest::WaitFor([&] {
            QApplication::processEvents();
            return Tree()->IsContextActive() == 0;
        }));
        EXPECT_EQ(node->IsOverrideHide() != 0, s.hidden);
        EXPECT_EQ(node->IsOverrideShow() != 0, s.required);
        // The right click's selection is the menu's only.
        EXPECT_TRUE(Review().empty());
    }
}

TEST_F(ReviewInTheView, RedlinesDrawnOnAChosenSavedViewpointAreKeptByItAndSaved)
{
    // A saved viewpoint made as a user does (Navigate, Saved Viewpoints,
    // Add Viewpoint), the camera moved away from it, and the viewpoint
    // chosen again from the same menu.
    ASSERT_TRUE(MenuKeys("n", "s a"));
    const LcOpFolderView *views = State()->GetSavedViews();
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->GetNumChildren(), 1);
    const LcOpSavedView *made = views->GetChild(0);
    m_frame->GetRouter()->Route(Cmd::eID_ALIGN_X);
    Pump();
    ASSERT_EQ(Kernel()->GetCurrentSavedView(), nullptr) << "moving the camera leaves the viewpoint";
    ASSERT_TRUE(MenuKeys("n", "s Down Return"));
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return Kernel()->GetCurrentSavedView() != nullptr;
    }));
    m_frame->ShowBar(LcOmFrame::eBAR_REDLINE, true);
    Pump();
    const QImage before = ViewShot("before.png");

    // Each tool from Tools, Redline by its keys, then a drag in the view.
    const struct
    {
        const char *key;
        LcOpKernelTool::Tool tool;
        bool ellipse;
        bool strokes; // a freehand stroke is one segment or more
        bool clicks;  // drawn by a click at each end, not a drag
        QPoint from, to;
        QPoint last; // a cloud's third corner, before the right click that closes it
    } kinds[] = {
        {"p", LcOpKernelTool::eREDLINE_PEN, false, true, false, {30, 30}, {150, 90}, {}},
        {"l", LcOpKernelTool::eREDLINE_LINE, false, false, true, {30, 120}, {160, 130}, {}},
        {"e", LcOpKernelTool::eREDLINE_ELLIPSE, true, false, false, {200, 40}, {300, 110}, {}},
        {"c", LcOpKernelTool::eREDLINE_CLOUD, false, false, true, {200, 150}, {300, 160}, {250, 220}},
        {"t", LcOpKernelTool::eREDLINE_TAG, false, false, true, {60, 200}, {120, 170}, {}},
    };
    // A tag's second click asks for its comment in a modal dialog: the text
    // is typed into it and OK clicked, as a user does.
    const QString tagComment = QStringLiteral("Check the tag");
    int answerStep = 0, answerTicks = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = dynamic_cast<LcOmResizableEditDlg *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (answerStep == 0) {
            answerStep = 1;
            tarnwicktest::Xdo({"windowfocus", "--sync", std::to_string(dialog->winId())});
            tarnwicktest::Xdo({"type", "--delay", "20", tagComment.toStdString()});
        } else if (answerStep == 1 && dialog->GetTextEdit()->toPlainText() == tagComment) {
            answerStep = 2;
            QPushButton *ok = dialog->GetOkButton();
            const QPoint at = ok->mapToGlobal(ok->rect().center());
            tarnwicktest::Xdo({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
            tarnwicktest::Xdo({"click", "1"});
        } else if ((answerStep == 1 || answerStep == 2) && ++answerTicks > kMenuGuardTicks) {
            // The keys or the click did not reach the dialog: closed, so
            // that a failing run ends instead of waiting in it.
            answerStep = 3;
            dialog->reject();
        }
    });
    answer.start();
    int count = 0;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.key);
        ASSERT_TRUE(MenuKeys("t", (std::string("i ") + k.key).c_str()));
        ASSERT_EQ(Kernel()->GetTool(), k.tool) << "the tool was refused";
        if (k.clicks) {
            ClickInView(k.from);
            ClickInView(k.to);
            if (k.tool == LcOpKernelTool::eREDLINE_CLOUD) {
                ClickInView(k.last);
                ClickInView(k.last, 3);
            }
        } else {
            DragInView(k.from, k.to);
        }
        const LcOpRedlineElement *shown = LcOpRedlineElement::Get(State());
        ASSERT_NE(shown, nullptr);
        const int added = shown->m_redlines.Size() - count;
        if (k.strokes) {
            EXPECT_GE(added, 1);
        } else {
            EXPECT_EQ(added, 1);
        }
        for (int i = count; i < shown->m_redlines.Size(); ++i) {
            EXPECT_EQ(dynamic_cast<const LcOpRedlineEllipse *>(shown->m_redlines[i]) != nullptr, k.ellipse);
            EXPECT_EQ(shown->m_redlines[i]->GetType() == LcOpRedline::eRL_CLOUD,
                      k.tool == LcOpKernelTool::eREDLINE_CLOUD);
        }
        count = shown->m_redlines.Size();
    }
    EXPECT_NE(ViewShot("drawn.png"), before) << "the redlines do not show";

    // The chosen viewpoint keeps them (in place of the one made).
    auto *kept = dynamic_cast<const LcOpView *>(Kernel()->GetCurrentSavedView());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(views->GetChild(0), kept);
    EXPECT_NE(kept, made);
    EXPECT_EQ(kept->GetRedlines().Size(), count);
    // The tag's comment, typed into its dialog, is the viewpoint's.
    EXPECT_NE(answerStep, 0) << "the tag asked for no comment";
    EXPECT_NE(answerStep, 3) << "the comment dialog took neither the text nor the click on OK";
    const auto *tag = dynamic_cast<const LcOpRedlineTag *>(kept->GetRedlines()[count - 1]);
    ASSERT_NE(tag, nullptr);
    bool commented = false;
    for (int i = 0; i < kept->GetComments().Size(); ++i)
        commented =
            commented || (kept->GetComments()[i]->GetId() == tag->GetId() &&
                          seltreetest::Narrow(kept->GetComments()[i]->GetBody()) == tagComment.toStdString());
    EXPECT_TRUE(commented) << "the tag's comment is not the viewpoint's";

    // Saved with the review through the kernel and read back.
    const std::string saved = m_folder + "/review.tkf";
    const std::u16string name = viewtest::U16(saved);
    ASSERT_EQ(dynamic_cast<LcOpKernel *>(State())->SaveFile(viewtest::W(name), nullptr), 1);
    LcOpKernel reader;
    ASSERT_EQ(reader.LoadFile(viewtest::W(name), nullptr), 0);
    const LcOpFolderView *read = reader.GetSavedViews();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNumChildren(), 1);
    auto *readView = dynamic_cast<const LcOpView *>(read->GetChild(0));
    ASSERT_NE(readView, nullptr);
    ASSERT_EQ(readView->GetRedlines().Size(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(readView->GetRedlines()[i]->Equals(kept->GetRedlines()[i])) << i;
}

} // namespace

namespace
{

// The materials module's commands in the tree's context menu, as the user
// takes them: shadows off for a group is one undo step, and the attribute
// bar then shows the group's "zurender_casts_shadows" as false. (The frame
// ran no export command of the tree's menu, so the entry did nothing.)
TEST_F(ReviewInTheView, TheTreesShadowsOffEntryShowsInTheAttributeBar)
{
    // The review holds the module's element (a material of its own), which
    // is what gives its items the module's properties.
    {
        _LtMaterial *material = LiMaterialCreate();
        _LtEntity *slate = LiEntityCreateMaterial("Slate", material);
        ASSERT_NE(slate, nullptr);
        EXPECT_TRUE(LcOwVistrelElement::DeltaAddMaterial(State(), slate));
        LiEntityDestroy(slate);
        if (material)
            LiMaterialDestroy(material);
    }
    Item *groupB = GroupB();
    ASSERT_NE(groupB, nullptr);
    const QPoint at = CaptionPoint(groupB);
    ASSERT_NE(at, QPoint(-1, -1));
    // After the menu's title (an entry of its own), the module's texture
    // space and shadows entries; the shadows sub-menu holds on, off and
    // inherit.
    QStringList entries;
    ASSERT_TRUE(ContextMenu(at, {"Down", "Down", "Down", "Right", "Down", "Return"}, &entries));
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries.value(2), QStringLiteral("Shadows"));
    {
        LcUWideStringBuffer undo;
        ASSERT_TRUE(Kernel()->GetNextUndo(&undo));
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(undo.GetString())),
                  QStringLiteral("Shadows"));
    }

    // The group selected, the attribute bar lists what the module says of
    // it on one of its tabs.
    std::map<std::string, std::string> shown = Attributes({0, 1});
    EXPECT_EQ(shown["Vistrel/zurender_casts_shadows"], "No");
}

// The module's 3D pick as its editors ask for it: while an editor's window
// holds the pointer, a click on a box in the view answers the point of the
// box's surface under the pointer and calls back once with it; a click
// beside the model answers 2 with the output at (2, 2, 2) and no call.
TEST_F(ReviewInTheView, AModulePickGivesThePointOfTheBoxUnderThePointerAndNothingBesideTheModel)
{
    const QImage plain = ViewShot("pick.png");
    ASSERT_FALSE(plain.isNull()) << "import could not take a screenshot";
    QPoint first, second, ground;
    ASSERT_NO_FATAL_FAILURE(FarBoxesAndGround(plain, &first, &second, &ground));
    // An editor's window beside the main window.
    QWidget editor;
    editor.resize(200, 120);
    editor.move(m_frame->frameGeometry().right() + 10, m_frame->frameGeometry().top());
    editor.show();
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return editor.windowHandle() && editor.windowHandle()->isExposed();
    }));
    ZurenderNotify notify(State(), nullptr, nullptr, nullptr);
    EXPECT_EQ(notify.PickPurpose(&editor), ZurenderNotify::ePICK_WORLD);
    static std::vector<std::array<double, 3>> called;
    called.clear();
    const auto callback = [](const double *p) { called.push_back({p[0], p[1], p[2]}); };
    const struct
    {
        const char *what;
        QPoint at;
        int answer;
    } picks[] = {{"a box", first, 0}, {"beside the model", ground, 2}};
    for (const auto &c : picks) {
        SCOPED_TRACE(c.what);
        called.clear();
        // The click once the pick holds the pointer; a pick still waiting
        // after the guard is ended by closing its window.
        int ticks = 0;
        bool clicked = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!clicked && QWidget::mouseGrabber() == &editor) {
                clicked = true;
                const QPoint global = RenderRect().topLeft() + c.at;
                tarnwicktest::Xdo(
                    {"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
                tarnwicktest::Xdo({"click", "1"});
            } else if (++ticks > kMenuGuardTicks) {
                editor.close();
            }
        });
        watch.start();
        double point[3] = {7, 7, 7};
        const int answer = notify.Pick3DPoint(&editor, point, callback);
        watch.stop();
        EXPECT_TRUE(clicked);
        EXPECT_LE(ticks, kMenuGuardTicks) << "the pick never ended";
        EXPECT_EQ(answer, c.answer);
        if (c.answer == 2) {
            EXPECT_EQ(std::vector<double>(point, point + 3), std::vector<double>({2, 2, 2}));
            EXPECT_TRUE(called.empty());
            continue;
        }
        ASSERT_EQ(called.size(), 1u);
        EXPECT_EQ(std::vector<double>(point, point + 3),
                  std::vector<double>(called[0].begin(), called[0].end()));
        // The point lies on a face of one of the site's boxes (box k of row
        // g spans [2k, 2k + 0.8] x [2g, 2g + 0.8] x [0, 0.8]).
        bool onABox = false;
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 4; ++k) {
                const double low[3] = {2.0 * k, 2.0 * g, 0.0};
                bool inside = true;
                double nearest = 1.0;
                for (int i = 0; i < 3; ++i) {
                    inside = inside && point[i] > low[i] - 0.01 && point[i] < low[i] + 0.81;
                    nearest =
                        std::min({nearest, std::abs(point[i] - low[i]), std::abs(point[i] - low[i] - 0.8)});
                }
                onABox = onABox || (inside && nearest < 0.01);
            }
        EXPECT_TRUE(onABox) << point[0] << ", " << point[1] << ", " << point[2];
    }
}

// The module's 3D pick from the texture-space page, over a plant of four
// bays, each placed by its own transform: a pick with the second bay's item
// selected answers the point in that item's frame, the world point picked at
// the same pixel moved back by the bay's place (20, 0, 0).
class PlantPickInTheView : public tarnwicktest::InProcessTarnwick
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-plant-pick"));
        const std::string plant = m_folder + "/plant.tkd";
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(5000);
        ASSERT_EQ(builder.GetBays(), 4u);
        LcOpTkdDocument document;
        document.SetPartition(root);
        root->Unref();
        ASSERT_EQ(root->Update(), 1);
        const std::u16string wide(plant.begin(), plant.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        ASSERT_EQ(writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &document, nullptr),
                  LcOpTkdWriter::eSAVED);
        ASSERT_NO_FATAL_FAILURE(StartProgram(plant));
    }
    LcOpState *State() const { return m_app->GetDocument()->GetState(); }

    // One pick from window with a click at the global point; its answer.
    int Pick(ZurenderNotify *notify, QWidget *window, const QPoint &global, double *point)
    {
        int ticks = 0;
        bool clicked = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!clicked && QWidget::mouseGrabber() == window) {
                clicked = true;
                tarnwicktest::Xdo({"mousemove", std::to_string(global.x()), std::to_string(global.y())});
                tarnwicktest::Xdo({"click", "1"});
            } else if (++ticks > 1500) {
                window->close();
            }
        });
        watch.start();
        const int answer = notify->Pick3DPoint(window, point, nullptr);
        watch.stop();
        EXPECT_TRUE(clicked);
        return answer;
    }
};

TEST_F(PlantPickInTheView, APickFromTheTextureSpacePageIsInTheSelectedItemsFrame)
{
    LcOmView *view = m_frame->GetActiveOmView();
    ASSERT_NE(view, nullptr);
    // The second bay's first item selected.
    tarnwicktest::SelectTreePaths(State(), {{0, 0, 1, 0}});
    QApplication::processEvents();
    // A pixel of the view where the model is, found by the viewer itself.
    LcOmWindow *shown = view->GetRenderWnd()->GetWindow();
    ASSERT_TRUE(tarnwicktest::WaitFor([&] {
        QApplication::processEvents();
        return shown->isExposed();
    }));
    const int width = shown->GetClientWidth(), height = shown->GetClientHeight();
    QPoint at(-1, -1);
    for (int y = height / 4; y < 3 * height / 4 && at.x() < 0; y += 7)
        for (int x = width / 4; x < 3 * width / 4 && at.x() < 0; x += 7) {
            LcLPos3f hit;
            if (view->GetViewer()->PickPixel(x, height - y - 1, 1.0, 1, &hit, 0, 1))
                at = QPoint(x, y);
        }
    ASSERT_NE(at, QPoint(-1, -1)) << "the view shows no model";
    const QPoint global = shown->mapToGlobal(at);

    // The texture-space page, and another window.
    QWidget page, other;
    for (QWidget *window : {&page, &other}) {
        window->resize(160, 100);
        window->move(m_frame->frameGeometry().right() + 10, m_frame->frameGeometry().top());
        window->show();
    }
    struct PickingDockBar : FakeZurenderDialog
    {
        PickingDockBar() : FakeZurenderDialog(false) {}
        QWidget *GetPickWindow(int purpose) const override
        {
            return purpose == ZurenderNotify::ePICK_ITEM_FRAME ? page : nullptr;
        }
        QWidget *page = nullptr;
    } bar;
    bar.page = &page;
    ZurenderNotify notify(State(), &bar, nullptr, nullptr);
    ASSERT_EQ(notify.PickPurpose(&page), ZurenderNotify::ePICK_ITEM_FRAME);
    double local[3] = {7, 7, 7}, world[3] = {7, 7, 7};
    ASSERT_EQ(Pick(&notify, &page, global, local), 0);
    ASSERT_EQ(Pick(&notify, &other, global, world), 0);
    EXPECT_NEAR(world[0] - local[0], 20.0, 1e-3);
    EXPECT_NEAR(world[1] - local[1], 0.0, 1e-3);
    EXPECT_NEAR(world[2] - local[2], 0.0, 1e-3);
}

} // namespace
