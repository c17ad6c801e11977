// The state selection tree: clicks write the review's selection as one undo
// step, a right click's context selection is restored after its menu (or
// kept when a command asks), and the context menu holds the node commands
// that fit and the export items of the context export plug-ins.
#include <QDeadlineTimer>
#include <QMenu>
#include <QTimer>

#include <functional>

#include "../desktop/DesktopTestHost.h"
#include "SelTreeTestKit.h"
#include "export/LcOpExportPlugin.h"
#include "kernel/LcOpKernel.h"
#include "options/LcOpGlobalProps.h"
#include "plugindb/LcOpDB.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "view/LcOmRenderWnd.h"
#include "window/LcOmWindow.h"
#include "../DisplayWait.h"

namespace
{

using seltreetest::Names;
using seltreetest::Paint;
using seltreetest::RecordingTree;
using Item = LcOmWin32TreeCtrl::Item;
using Ctrl = LcOmStateSelectionTreeCtrl;

// An export plug-in offered in the tree's context menu.
class ContextExport : public LcOpExportPlugin
{
public:
    // The base class gets the context-item capability and the plug-in's name. A state of 0 makes a
    // plain entry, while the tests pass eCONTEXT_GRAYED or eCONTEXT_CHECKED to get a disabled or a
    // checked one.
    ContextExport(const std::string &name, const std::u16string &userString, int canExport,
                  unsigned state = 0)
        : LcOpExportPlugin(eCAP_EXPORT_CONTEXT_ITEM, name.c_str(), 1), m_user(userString), m_can(canExport),
          m_state(state)
    {}
    // Counts IBeginContext calls, as m_ended counts IEndContext calls. A test can then check that
    // each plug-in whose context was begun is also ended, and just once.
    int m_begun = 0;
    int m_ended = 0;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override { out->SetString(viewtest::W(m_user)); }
    // Answers with m_can for the context menu and with 0 for any other context, so a plug-in made
    // with canExport 0 is a loaded export that refuses its place in the menu.
    int ICanExport(unsigned context, LcOpState *) override
    {
        return context == eCAP_EXPORT_CONTEXT_ITEM ? m_can : 0;
    }
    void IBeginContext(LcOpState *) override { ++m_begun; }
    unsigned IGetContextState(LcOpState *) override { return m_state; }
    void IEndContext(LcOpState *) override { ++m_ended; }

private:
    std::u16string m_user;
    int m_can;
    unsigned m_state;
};

// The frame's side: routes the chosen command to what the test gives.
class Site : public LcOmSelectionTreeSite
{
public:
    void SendCommand(unsigned id) override
    {
        // The id is recorded before m_run is called, so the list already holds the command while
        // the callback runs. Without a callback the command is just recorded.
        m_commands.push_back(id);
        if (m_run)
            m_run(id);
    }
    std::vector<unsigned> m_commands;
    // Empty by default, which is why SendCommand tests it first. It holds what a test wants done
    // at the moment the command arrives, while the menu's context selection is still in force.
    std::function<void(unsigned)> m_run;
};

class StateTree : public viewtest::ViewFixture
{
protected:
    // Writes the groups to a site file, opens it, and puts a tree beside the view on the same
    // state. The control is created and given its site before the state goes in, and it is shown,
    // updated and painted at the end, so a test can ask for item positions straight away.
    void OpenSite(const std::vector<seltreetest::SiteGroup> &groups)
    {
        const std::string path = m_folder.Path() + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(path, groups), "");
        Open(path, 640, 480);
        // The frame goes to the screen's corner and the tree to x 660, beyond the 640 passed to
        // Open. The tree therefore stays off the view, which matters because ViewShot reads the
        // picture from the screen.
        m_frame->move(0, 0);
        m_tree = std::make_unique<Ctrl>();
        m_tree->InitCtrl();
        m_tree->SetSite(&m_site);
        m_tree->SetAutoCloseEnable(1);
        // The height is eight rows plus the frame's width above and below. With rows of 16 and a
        // frame of 1 that would be 8 * 16 + 2 = 130, so a group of 30 items has to scroll.
        m_tree->resize(260, 8 * m_tree->GetRowHeight() + 2 * m_tree->frameWidth());
        m_tree->move(660, 0);
        m_tree->SetState(State());
        m_tree->show();
        m_tree->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, m_tree->GetInterface());
        Settle();
        Paint(m_tree.get());
    }
    // The tree works on the document's state, so it is destroyed before the base fixture takes its
    // own parts down.
    void TearDown() override
    {
        m_tree.reset();
        ViewFixture::TearDown();
    }
    LcOpState *State() const { return m_document->GetState(); }
    // The cast needs the document's state to be a kernel, as the undo list belongs to that class.
    // Tests compare the count with an earlier one, so records made while opening the file do not
    // matter.
    int UndoDepth() const { return dynamic_cast<LcOpKernel *>(State())->GetUndoList().GetNumRecords(); }
    std::vector<std::string> Review() const { return Names(LcOpSelectionElement::Get(State())->Get()); }
    // Each number is a child index from 0, beginning with the root. In a site of A and B, {0} is
    // the file, {0, 1} is B, and {0, 0, 2} is A's third item, named A-3.
    Item *At(std::initializer_list<int> path)
    {
        return m_tree->RelativePathToItem(RecordingTree::Path(path));
    }
    // The viewport point of an item's text, painting first.
    QPoint Point(Item *item)
    {
        Paint(m_tree.get());
        return seltreetest::TextPoint(m_tree.get(), item);
    }
    // The reverse of At, written as text such as "0/0/5". Comparing paths instead of item pointers
    // gives a readable message when a test fails.
    std::string PathOf(Item *item)
    {
        LcUInt32Vector path;
        m_tree->ItemToRelativePath(item, &path);
        return RecordingTree::Text(path);
    }
    // A right click on item and its context menu, during which during() runs
    // with the menu; then Escape, or the entry of command choose.
    void RightClickMenu(Item *item, const std::function<void(QMenu *)> &during, unsigned choose = 0)
    {
        const QPoint p = Point(item);
        ASSERT_NE(p, QPoint(-1, -1));
        QTest::mouseClick(m_tree->viewport(), Qt::RightButton, Qt::NoModifier, p);
        bool shown = false;
        // The timer has to be armed before OnMsgContextMenu, because that call does not return
        // until the menu has closed. The lambda runs inside the menu's own event loop, and so may
        // use this function's locals by reference.
        QTimer::singleShot(0, [&]() {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stays false when no popup was active, and the expectation at the end then reports
            // it. Without the flag, a menu that never came up would look like one closed with
            // Escape.
            shown = true;
            if (during)
                during(menu);
            // Return triggers the active entry, so the wanted one is made active first. The search
            // covers the menu's top level and does not go into its popups.
            if (choose) {
                for (QAction *action : menu->actions())
                    if (action->data().toUInt() == choose)
                        menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        m_tree->OnMsgContextMenu(p);
        EXPECT_TRUE(shown) << "the menu did not come up";
    }
    // Waits for the view's picture to be complete; the minute's guard only
    // ends a hang, and a loaded display answering late stays within it.
    void SettleView()
    {
        // Asks for a redraw and then runs events until the viewer has no redraw bits left and the
        // window no region to update. Both are needed, since either can be clear while the other
        // still stands for work to do.
        View()->RequestRedraw(2);
        int round = 0;
        for (const QDeadlineTimer guard(60000); !guard.hasExpired(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Rounds 0 to 20 never end the wait, even when nothing seems pending. The first round
            // that can end it is number 21, so a redraw that has not yet shown up in the bits gets
            // time to do so.
            if (round > 20 && Viewer()->GetRedrawBits() == 0 &&
                View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty())
                break;
        }
    }
    // Takes the whole screen with the import program and cuts out the view's rectangle, using
    // global coordinates directly as image pixels. A null image means that the program failed.
    // RGB32 has no alpha, so a comparison looks at the colours alone.
    QImage ViewShot(const char *name)
    {
        const std::string path = m_folder.Path() + "/" + name;
        // The screenshot is taken by another process, which sees just what has reached the
        // display, so pending drawing has to be through before it starts.
        displaywait::Sync();
        if (viewertest::RunProgram({"import", "-window", "root", path}) != 0)
            return QImage();
        // With the environment variable set to a folder, each picture is also copied there, so it
        // can be looked at after the test.
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            viewertest::RunProgram({"cp", path, std::string(keep) + "/" + name});
        const QImage shot = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        const QRect render = View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0)));
        return shot.copy(render);
    }

    // Declared before the tree, which holds its address. Members are destroyed in reverse order,
    // so the site outlives the tree.
    Site m_site;
    std::unique_ptr<Ctrl> m_tree;
};

TEST_F(StateTree, AClickSelectsTheItemInTheViewAsOneUndoStep)
{
    OpenSite({{"A", 3}, {"B", 2}});
    m_tree->Expand(m_tree->GetRootItem(), LcOmWin32TreeCtrl::eEXPAND);
    // Selected items are drawn in a highlight colour.
    LcOpGlobalProps props;
    props.m_select.m_highlight = 0;
    props.m_select.m_red = 0.1;
    props.m_select.m_green = 0.9;
    props.m_select.m_blue = 0.2;
    Viewer()->ApplyGlobalProps(&props);
    SettleView();
    const QImage before = ViewShot("before.png");
    ASSERT_FALSE(before.isNull()) << "import could not take a screenshot";
    // Taken after the highlight colours are applied, so that anything the setup recorded is left
    // out and the click alone accounts for the one step more.
    const int depth = UndoDepth();

    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, Point(At({0, 1})));
    EXPECT_EQ(Review(), std::vector<std::string>{"B"});
    EXPECT_EQ(UndoDepth(), depth + 1);
    EXPECT_EQ(m_tree->GetItemState_Selected(At({0, 1})), 1);
    SettleView();
    const QImage after = ViewShot("after.png");
    // Images of different sizes are unequal whatever they show. Checking the size first means that
    // the inequality below comes from the pixels; a failed second screenshot, of size 0, stops
    // here too.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before) << "the view shows the selection";

    // A selection made elsewhere comes back into the tree's marks.
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), State(), 0u);
        LcOpSelection *selection = LcOpSelectionElement::Edit(State(), lock)->Edit();
        selection->SelectNone();
        selection->AddPath(
            LcOpStdSelectionTreeInterface::RelativePathToPath(State(), RecordingTree::Path({0, 0})));
    }
    Settle();
    EXPECT_EQ(m_tree->GetItemState_Selected(At({0, 0})), 1);
    EXPECT_EQ(m_tree->GetItemState_Selected(At({0, 1})), 0);

    // Undo brings back the selection before the click.
    dynamic_cast<LcOpKernel *>(State())->Undo();
    // The record undone is the edit in the block above, which replaced B by A. The selection
    // therefore goes from A back to B, the result of the click.
    Settle();
    EXPECT_EQ(Review(), std::vector<std::string>{"B"});
}

TEST_F(StateTree, ARightClickAndEscapeLeaveSelectionUndoScrollAndCurrentItemAsBefore)
{
    OpenSite({{"A", 30}, {"B", 2}});
    m_tree->Expand(At({0}), LcOmWin32TreeCtrl::eEXPAND);
    m_tree->Expand(At({0, 0}), LcOmWin32TreeCtrl::eEXPAND);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, Point(At({0, 0, 2})));
    ASSERT_EQ(Review(), std::vector<std::string>{"A-3"});
    // Eight rows fit, so items 5 to 12 are in view. Selected item 2, current item 7 and
    // right-clicked item 9 all differ, and a mix-up between any two of them would show in the
    // checks below.
    m_tree->SelectSetFirstVisible(At({0, 0, 5}));
    m_tree->SetCurrentItem(At({0, 0, 7}));
    Paint(m_tree.get());
    const int depth = UndoDepth();
    const std::string top = PathOf(m_tree->GetFirstVisibleItem());
    ASSERT_EQ(top, "0/0/5");

    std::vector<std::string> during;
    // The review is read while the menu is up, when the context selection is in force. Index 9 is
    // the item named A-10, as names count from 1.
    RightClickMenu(At({0, 0, 9}), [&](QMenu *) { during = Review(); });
    EXPECT_EQ(during, std::vector<std::string>{"A-10"}) << "the menu acts on the right-clicked item";
    EXPECT_EQ(Review(), std::vector<std::string>{"A-3"});
    EXPECT_EQ(UndoDepth(), depth);
    EXPECT_EQ(PathOf(m_tree->GetFirstVisibleItem()), top);
    EXPECT_EQ(PathOf(m_tree->GetCurrentItem()), "0/0/7");
    EXPECT_EQ(m_tree->IsContextActive(), 0);
    EXPECT_TRUE(m_site.m_commands.empty());
}

TEST_F(StateTree, ACommandThatKeepsTheContextSelectionLeavesItSelectedAsOneUndoStep)
{
    OpenSite({{"A", 4}, {"B", 2}});
    m_tree->Expand(At({0}), LcOmWin32TreeCtrl::eEXPAND);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, Point(At({0, 0})));
    ASSERT_EQ(Review(), std::vector<std::string>{"A"});
    const int depth = UndoDepth();
    std::vector<std::string> seen;
    // The site calls this when the chosen command arrives. It first notes the selection the
    // command sees and then asks the tree to keep it, which has to happen before the menu's end
    // puts A back.
    m_site.m_run = [&](unsigned) {
        seen = Review();
        Ctrl::ContextKeepSelection(State(), m_tree.get());
    };
    // The title entry serves as the command here, since it is always in the menu and its id
    // reaches the site like any other.
    RightClickMenu(At({0, 1}), nullptr, Ctrl::kID_TITLE);
    EXPECT_EQ(m_site.m_commands, std::vector<unsigned>{Ctrl::kID_TITLE});
    EXPECT_EQ(seen, std::vector<std::string>{"B"}) << "the command runs before the selection is restored";
    EXPECT_EQ(Review(), std::vector<std::string>{"B"});
    EXPECT_EQ(UndoDepth(), depth + 1);
    dynamic_cast<LcOpKernel *>(State())->Undo();
    Settle();
    EXPECT_EQ(Review(), std::vector<std::string>{"A"});
}

TEST_F(StateTree, ASecondRightClickDuringTheMenuKeepsTheFirstSavedState)
{
    OpenSite({{"A", 4}, {"B", 2}, {"C", 1}});
    m_tree->Expand(At({0}), LcOmWin32TreeCtrl::eEXPAND);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, Point(At({0, 0})));
    const int depth = UndoDepth();
    // Worked out before the menu opens, because Point paints the tree, and painting should not be
    // part of what happens during the menu.
    const QPoint third = Point(At({0, 2}));
    std::vector<std::string> saved;
    RightClickMenu(At({0, 1}), [&](QMenu *) {
        // Calls the handler directly, as the open popup would take a real mouse press. The press
        // lands on C while B is the context selection, and the saved selection must still be A,
        // not B.
        m_tree->OnMsgRButtonDown(Qt::NoModifier, third);
        saved = Names(m_tree->GetSavedSelection());
    });
    EXPECT_EQ(saved, std::vector<std::string>{"A"});
    EXPECT_EQ(Review(), std::vector<std::string>{"A"});
    EXPECT_EQ(UndoDepth(), depth);

    // A right click inside a multiple selection keeps it for the menu.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::ControlModifier, Point(At({0, 2})));
    // Sets the tracked modifier keys back to none, so that the Ctrl of the click above does not
    // carry over into the right click that follows.
    LcOmVirtualKey::SyncModifiers(Qt::NoModifier);
    ASSERT_EQ(Review(), (std::vector<std::string>{"A", "C"}));
    std::vector<std::string> during;
    RightClickMenu(At({0, 2}), [&](QMenu *) { during = Review(); });
    EXPECT_EQ(during, (std::vector<std::string>{"A", "C"}));
}

// The texts of a menu's entries, popups as "title>" and their entries
// after them indented, separators as "-".
void Describe(QMenu *menu, const std::string &indent, std::vector<std::string> *out)
{
    // Separators are tested first and popups next, so what remains are plain entries, written with
    // their id, such as "First 32845". Each level of popup adds two spaces to the indent.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            out->push_back(indent + "-");
        } else if (action->menu()) {
            out->push_back(indent + action->menu()->title().toStdString() + ">");
            Describe(action->menu(), indent + "  ", out);
        } else {
            out->push_back(indent + action->text().toStdString() + " " +
                           std::to_string(action->data().toUInt()));
        }
    }
}

TEST_F(StateTree, TheContextMenuKeepsTheNodeCommandsThatFitTheSelectedNode)
{
    OpenSite({{"Plain", 1}, {"Direct", 1, true}, {"Composite", 1, false, true}});
    // The third and fourth values of a site group make it direct or composite. Kept ids are listed
    // in menu order, since the test compares whole lists, and an empty list means that the title
    // alone remains.
    const struct
    {
        const char *what;
        std::vector<std::vector<int>> selected;
        std::vector<unsigned> kept;
    } cases[] = {
        {"a partition", {{0}}, {Ctrl::kID_PARTITION}},
        {"geometry in a plain group", {{0, 0, 0}}, {Ctrl::kID_GEOMETRY, Ctrl::kID_COMPOSITE}},
        {"a direct group", {{0, 1}}, {Ctrl::kID_DIRECT}},
        {"geometry in a direct group",
         {{0, 1, 0}},
         {Ctrl::kID_GEOMETRY, Ctrl::kID_DIRECT_PARENT, Ctrl::kID_COMPOSITE}},
        {"a composite group", {{0, 2}}, {Ctrl::kID_COMPOSITE}},
        {"geometry in a composite group", {{0, 2, 0}}, {Ctrl::kID_GEOMETRY}},
        {"two items", {{0, 0, 0}, {0, 1, 0}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            LcOpAutoLock lock(LcOpSelectionElement::GetClass(), State(), 0u);
            LcOpSelection *selection = LcOpSelectionElement::Edit(State(), lock)->Edit();
            selection->SelectNone();
            for (const auto &indices : c.selected) {
                LcUInt32Vector path;
                for (int i : indices)
                    path.PushBack(i);
                selection->AddPath(LcOpStdSelectionTreeInterface::RelativePathToPath(State(), path));
            }
        }
        Settle();
        // The title follows the current item, while the commands follow the selection. With the
        // root current, the title reads "site.tkd" in each case, whatever is selected.
        m_tree->SetCurrentItem(At({0}));
        QMenu menu;
        // The menu is filled with the node commands first, because the next call works on that
        // menu: it puts in the title and leaves just the commands that fit.
        Ctrl::FillContextMenu(&menu);
        std::vector<LcOpExportPlugin *> exports;
        Ctrl::ContextAddSelectionTitle(State(), m_tree.get(), &menu, &exports);
        std::vector<unsigned> ids;
        // No entry is skipped, so a separator would show up as an extra 0. With no export plug-in
        // loaded by this test, none is expected.
        for (QAction *action : menu.actions())
            ids.push_back(action->data().toUInt());
        std::vector<unsigned> expected{Ctrl::kID_TITLE};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(menu.defaultAction(), menu.actions().front());
        EXPECT_EQ(menu.actions().front()->text().toStdString(), "site.tkd");
    }
}

TEST_F(StateTree, TheMenuTitleShowsTheCurrentItemsCaptionLiterally)
{
    OpenSite({{"R&D %s %n", 1}});
    // With this string the caption takes the place of its %s. The caption holds %s and %n itself,
    // which must come through as plain text and not be expanded a second time.
    desktoptest::ResourceSet strings({{Ctrl::kID_TITLE, "Selection: %s"}});
    m_tree->SetCurrentItem(At({0, 0}));
    QMenu menu;
    Ctrl::FillContextMenu(&menu);
    // The list of exports may be null when the caller does not want the plug-ins back.
    Ctrl::ContextAddSelectionTitle(State(), m_tree.get(), &menu, nullptr);
    ASSERT_FALSE(menu.actions().isEmpty());
    // A doubled '&' shows one '&' and makes no mnemonic.
    EXPECT_EQ(menu.actions().front()->text().toStdString(), "Selection: R&&D %s %n");
    EXPECT_EQ(menu.actions().front()->data().toUInt(), Ctrl::kID_TITLE);
}

TEST_F(StateTree, ExportItemsTakeIdsFrom32845InDatabaseOrderAndUserStringsOpenPopups)
{
    OpenSite({{"A", 1}});
    std::vector<ContextExport *> plugins;
    // A slash in the user string opens a popup, and entries with the same first part share it.
    // Empty parts are dropped, so "//Odd//Name/" becomes Name under Odd. At most eight popups are
    // nested, which leaves "9/10" as the text of the last entry.
    const struct
    {
        const char *name;
        const char16_t *user;
        int can;
        unsigned state;
    } made[] = {
        {"tk.first", u"First", 1, 0},
        {"tk.refused", u"Refused", 0, 0},
        {"tk.nested", u"Reports/Bill of &materials", 1, LcOpExportPlugin::eCONTEXT_GRAYED},
        {"tk.nested2", u"Reports/Count", 1, LcOpExportPlugin::eCONTEXT_CHECKED},
        {"tk.empty", u"//Odd//Name/", 1, 0},
        {"tk.deep", u"1/2/3/4/5/6/7/8/9/10", 1, 0},
    };
    for (const auto &m : made) {
        // The pointers are kept to read the counters later. The loading order matters too, as the
        // expected ids follow it.
        plugins.push_back(new ContextExport(m.name, m.user, m.can, m.state));
        ASSERT_EQ(LcOpDB::LoadPlugin(plugins.back(), LcOpDB::eLOAD_DEFAULT), 1);
    }
    m_tree->SetCurrentItem(At({0}));
    QMenu menu;
    Ctrl::FillContextMenu(&menu);
    // A plug-in's place in this list gives its id: 32845 plus the index. The refused one takes
    // index 1 and so uses up 32846 without an entry, which is why Bill of materials, at index 2,
    // has 32847.
    std::vector<LcOpExportPlugin *> exports;
    Ctrl::ContextAddSelectionTitle(State(), m_tree.get(), &menu, &exports);
    std::vector<std::string> shown;
    Describe(&menu, "", &shown);
    // The separator is put in first and the items above it, so it ends
    // below them.
    const std::vector<std::string> expected = {
        "site.tkd 43320",
        "First 32845",
        "Reports>",
        "  Bill of &&materials 32847",
        "  Count 32848",
        "Odd>",
        "  Name 32849",
        "1>",
        "  2>",
        "    3>",
        "      4>",
        "        5>",
        "          6>",
        "            7>",
        "              8>",
        "                9/10 32850",
        "-",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(exports.size(), plugins.size()) << "every context export is begun, also one that refuses";
    for (ContextExport *p : plugins)
        EXPECT_EQ(p->m_begun, 1);
    QMenu *reports = nullptr;
    for (QAction *action : menu.actions())
        if (action->menu() && action->menu()->title() == "Reports")
            reports = action->menu();
    ASSERT_NE(reports, nullptr);
    EXPECT_FALSE(reports->actions()[0]->isEnabled());
    EXPECT_TRUE(reports->actions()[1]->isChecked());
    // Takes the same list the menu call filled, so the plug-in that refused gets its end as well,
    // to match its begin.
    Ctrl::ContextEndExport(State(), m_tree.get(), exports);
    for (ContextExport *p : plugins)
        EXPECT_EQ(p->m_ended, 1);
}

TEST_F(StateTree, MoreThanFiftyContextExportsStopAtTheLastId)
{
    OpenSite({{"A", 1}});
    // Three more than the ids allow. The range has 50 ids, so the items number 0 to 49 get one and
    // the last three go without.
    for (int i = 0; i < 53; ++i)
        ASSERT_EQ(LcOpDB::LoadPlugin(new ContextExport("tk.export" + std::to_string(i),
                                                       viewtest::U16("Export " + std::to_string(i)), 1),
                                     LcOpDB::eLOAD_DEFAULT),
                  1);
    QMenu menu;
    std::vector<LcOpExportPlugin *> exports;
    Ctrl::ContextAddSelectionTitle(State(), m_tree.get(), &menu, &exports);
    std::vector<unsigned> ids;
    for (QAction *action : menu.actions())
        if (!action->isSeparator() && action->data().toUInt() != Ctrl::kID_TITLE)
            ids.push_back(action->data().toUInt());
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.front(), Ctrl::kID_EXPORT_FIRST);
    EXPECT_EQ(ids.back(), Ctrl::kID_EXPORT_LAST);
    // The plug-ins beyond the last id are not in the list either, so list and ids keep the same
    // length and an id still leads to its plug-in.
    EXPECT_EQ(exports.size(), 50u);
    Ctrl::ContextEndExport(State(), m_tree.get(), exports);
}

} // namespace
