// The selection tree control: lazy branches, revealing and closing the
// selection, the selection kept in step with the marks, the implicit form
// and the find specification, over a recording tree and over the standard
// tree of a written site model.
#include <QMenu>
#include <QTimer>

#include "SelTreeTestKit.h"
#include "kernelex/LcOpKernelEx.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"

namespace
{

using seltreetest::Click;
using seltreetest::Names;
using seltreetest::Paint;
using seltreetest::RecordingTree;
using seltreetest::SiteGroup;
using Item = LcOmWin32TreeCtrl::Item;

// Each test gets a fresh fixture with its own selection and locator, and the controls under test
// work on these through pointers. Controls are locals of the test body, so they are gone before
// the two members are destroyed. Tests that need real path links call OpenSite first; the others
// run on a RecordingTree alone.
class SelectionTree : public viewtest::ViewFixture
{
protected:
    // The site: groups A (boxes ), B (B-1, B-2) and Loose (Loose-1).
    void OpenSite()
    {
        const std::string path = m_folder.Path() + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(path, {{"A", 3}, {"B", 2}, {"Loose", 1}}), "");
        Open(path, 640, 480);
    }
    LcOpState *State() const { return m_document->GetState(); }
    // The link of an index path of the standard tree.
    const LcOaPathLink *Link(std::initializer_list<int> indices) const
    {
        // The first index is the model, the second the group, the third the box: {0, 1} is group B
        // and {0, 1, 0} is B-1. The document's state is read here, so OpenSite has to come first.
        return LcOpStdSelectionTreeInterface::RelativePathToPath(State(), RecordingTree::Path(indices));
    }
    // A shown control over tree (taken over) with the test's selection.
    std::unique_ptr<LcOmSelectionTreeCtrl> Show(LcOpSelectionTreeInterface *tree)
    {
        auto control = std::make_unique<LcOmSelectionTreeCtrl>();
        // EXPECT and not ASSERT, because a fatal gtest assertion does a plain return, which does
        // not compile in a function that returns a value.
        EXPECT_EQ(control->InitCtrl(), 1);
        control->resize(320, 400);
        control->SetSelection(&m_selection);
        control->SetInterface(tree);
        control->show();
        // The selection and the interface are both set by now, so this update builds the items
        // with everything in place. Options a test sets on the control after Show, such as
        // auto-close, take effect only from a later update.
        control->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, tree);
        Paint(control.get());
        return control;
    }
    static std::vector<std::string> Marked(LcOmSelectionTreeCtrl *control)
    {
        // The marks come out in the order of the tree, not of the clicks: marking 1/1 and then 0/0
        // still gives "0/0", "1/1". Expected lists have to be written in tree order.
        std::vector<std::string> marked;
        LcUInt32Vector path;
        for (Item *it = control->GetFirstSelectedItem(); it; it = control->GetNextSelectedItem(it)) {
            control->ItemToRelativePath(it, &path);
            marked.push_back(RecordingTree::Text(path));
        }
        return marked;
    }

    // This is the control's own selection, apart from the review selection kept in the document's
    // state. It lives as long as the test, so a loop over cases carries it from one pass to the
    // next unless the pass resets it.
    LcOpSelection m_selection;
    LcOpFindSelectionLocator m_locator;
};

// The point of an item's expander button; (-1, -1) when it shows none.
QPoint ExpanderPoint(LcOmWin32TreeCtrl *control, Item *item)
{
    // The rows are read after a paint so that they match the items as they stand now, for instance
    // just after a branch has closed.
    Paint(control);
    for (const auto &row : control->GetHitData()) {
        if (row->item != item)
            continue;
        const int y = row->textRect.center().y();
        // Walks left from the text, pixel by pixel at mid-height of the row, until the control
        // itself reports the button of this item. No indent or button size is assumed. An item
        // without a row, or a row without a button, ends at (-1, -1), which the caller must check
        // before clicking.
        for (int x = row->textRect.left(); x >= 0; --x) {
            LcOmWin32TreeCtrl::EHit part = LcOmWin32TreeCtrl::eHIT_NONE;
            if (control->HitTest(QPoint(x, y), &part) == item && part == LcOmWin32TreeCtrl::eHIT_BUTTON)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

TEST_F(SelectionTree, ABranchHoldsNoItemsOnceClosedAndIsAskedForItsChildrenOnEveryOpening)
{
    // However the branch is opened and closed: by the program, by the
    // tree's toggle, or by the user's click on its expander.
    enum Way
    {
        eBY_PROGRAM,
        eBY_TOGGLE,
        eBY_CLICK
    };
    // Every pass has a new tree and control, so the tree's records of closed branches and of
    // requests for children start empty and can be compared exactly.
    for (Way way : {eBY_PROGRAM, eBY_TOGGLE, eBY_CLICK}) {
        SCOPED_TRACE(way);
        auto *tree = new RecordingTree;
        // Add returns the number that serves as parent for further items, and parent 0 makes a
        // top-level item. This numbering is not the index path: the item added here has the path
        // "0" whatever Add returned.
        const int root = tree->Add(0, "Root");
        for (const char *name : {"First", "Second", "Third"})
            tree->Add(root, name);
        auto control = Show(tree);
        Item *top = control->GetRootItem();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(control->GetChildItem(top), nullptr) << "children are made only when the branch opens";
        // Only the first way uses kind. The toggle and the click just reverse the present state,
        // so the calls below have to alternate between opening and closing. The fatal assertion in
        // the click branch leaves the lambda only, not the test.
        auto openOrClose = [&](LcOmWin32TreeCtrl::EExpand kind) {
            if (way == eBY_PROGRAM) {
                EXPECT_EQ(control->Expand(top, kind), 1);
            } else if (way == eBY_TOGGLE) {
                EXPECT_EQ(control->Expand(top, LcOmWin32TreeCtrl::eTOGGLE), 1);
            } else {
                const QPoint button = ExpanderPoint(control.get(), top);
                ASSERT_NE(button, QPoint(-1, -1));
                QTest::mouseClick(control->viewport(), Qt::LeftButton, Qt::NoModifier, button);
            }
        };

        openOrClose(LcOmWin32TreeCtrl::eEXPAND);
        EXPECT_EQ(control->GetItemState_Expanded(top), 1);
        int children = 0;
        // An item's data is its index among its siblings, here 0, 1 and 2, which is what index
        // paths are built from.
        for (Item *c = control->GetChildItem(top); c; c = control->GetNextSiblingItem(c))
            EXPECT_EQ(control->GetItemData(c), std::uint32_t(children++));
        EXPECT_EQ(children, 3);
        openOrClose(LcOmWin32TreeCtrl::eCOLLAPSE);
        EXPECT_EQ(control->GetItemState_Expanded(top), 0);
        // Closing removes the child items, so an Item pointer taken from the first opening must
        // not be used after it. The top item itself stays and can be opened again.
        EXPECT_EQ(control->GetChildItem(top), nullptr);
        EXPECT_EQ(tree->m_collapsed, std::vector<std::string>{"0"});
        openOrClose(LcOmWin32TreeCtrl::eEXPAND);
        EXPECT_NE(control->GetChildItem(top), nullptr);
        // Two openings give two requests for path "0": the tree is asked again and nothing is kept
        // from the first time.
        EXPECT_EQ(tree->m_children_asked, (std::vector<std::string>{"0", "0"}));
    }
}

TEST_F(SelectionTree, ABranchWhosePathNamesNothingGetsNoChildrenAndBadPathsFindNoItem)
{
    auto *tree = new RecordingTree;
    const int root = tree->Add(0, "Root");
    for (const char *name : {"First", "Second", "Third"})
        tree->Add(root, name);
    const int gone = tree->Add(0, "Gone");
    tree->Add(gone, "Lost child");
    // Set before the control is shown. The item still appears at the top level as path "1", but
    // its path no longer leads to anything when the branch is to be opened.
    tree->m_items[std::size_t(gone)].gone = true;
    auto control = Show(tree);
    Item *top = control->GetRootItem();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(control->Expand(top, LcOmWin32TreeCtrl::eEXPAND), 1);
    ASSERT_EQ(tree->m_children_asked.size(), 1u);

    // An item whose path names nothing any more gets no children.
    Item *lost = control->GetNextSiblingItem(top);
    ASSERT_NE(lost, nullptr);
    control->Expand(lost, LcOmWin32TreeCtrl::eEXPAND);
    EXPECT_EQ(control->GetChildItem(lost), nullptr);
    EXPECT_EQ(tree->m_children_asked.size(), 1u) << "a null handle is not asked for children";

    // Index paths and items convert into each other; bad paths find nothing.
    Item *third = control->RelativePathToItem(RecordingTree::Path({0, 2}));
    ASSERT_NE(third, nullptr);
    LcUInt32Vector back;
    control->ItemToRelativePath(third, &back);
    EXPECT_EQ(RecordingTree::Text(back), "0/2");
    EXPECT_EQ(control->RelativePathToItem(RecordingTree::Path({})), nullptr);
    // The indices are unsigned, so -1 turns into a huge index far past the last item. The next
    // check tries the nearest bad one: Root has children 0 to 2, and 3 is one too many.
    EXPECT_EQ(control->RelativePathToItem(RecordingTree::Path({-1})), nullptr);
    EXPECT_EQ(control->RelativePathToItem(RecordingTree::Path({0, 3})), nullptr);
}

TEST_F(SelectionTree, AutoCloseRevealsOnlyTheFirst200ItemsAndClosesThemOnTheNextChange)
{
    // With auto-close on, 200 of the 1000 reported leaves are revealed. With it off nothing is
    // opened and the tree's counter stays at 0, so the last loop of that pass finds branches that
    // were never open.
    const struct
    {
        int autoClose;
        int expectOpened;
    } cases[] = {{1, 200}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "auto-close " << c.autoClose);
        auto *tree = new RecordingTree;
        // The inner Add makes the branch and its result is the parent of the leaf. Each branch
        // thus has exactly one leaf, with the path i/0, and revealing leaf i opens branch i and no
        // other.
        for (int i = 0; i < 1000; ++i)
            tree->Add(tree->Add(0, "Branch " + std::to_string(i)), "Leaf " + std::to_string(i));
        for (int i = 0; i < 1000; ++i)
            tree->m_reported.push_back(RecordingTree::Path({i, 0}));
        auto control = Show(tree);
        control->SetAutoCloseEnable(c.autoClose);
        control->Update(LcOpSelectionTreeOwner::eUPDATE_SELECTION, tree);
        std::vector<int> opened;
        for (Item *it = control->GetRootItem(); it; it = control->GetNextSiblingItem(it))
            if (control->GetItemState_Expanded(it))
                opened.push_back(int(control->GetItemData(it)));
        ASSERT_EQ(int(opened.size()), c.expectOpened);
        for (int i = 0; i < c.expectOpened; ++i)
            ASSERT_EQ(opened[std::size_t(i)], i) << "the branches of the first items reported are opened";
        // The counter stops at 200 although 1000 paths are waiting, so the limit cuts the
        // reporting short and not just the opening of branches.
        EXPECT_EQ(tree->m_reported_count, c.autoClose ? 200 : 0);
        EXPECT_EQ(int(control->GetAutoOpenedItems().size()), c.expectOpened);
        if (c.autoClose) {
            LcUInt32Vector current;
            control->ItemToRelativePath(control->GetCurrentItem(), &current);
            EXPECT_EQ(RecordingTree::Text(current), "199/0") << "the last item revealed is current";
        }

        // The next change of selection closes what was opened to reveal.
        tree->m_reported.clear();
        // Nothing is reported any more, so this update has only the closing to do.
        control->Update(LcOpSelectionTreeOwner::eUPDATE_SELECTION, tree);
        for (Item *it = control->GetRootItem(); it; it = control->GetNextSiblingItem(it))
            ASSERT_EQ(control->GetItemState_Expanded(it), 0);
    }
}

TEST_F(SelectionTree, ALeftClickKeepsTheBranchesOpenedToRevealTheSelection)
{
    auto *tree = new RecordingTree;
    for (int i = 0; i < 5; ++i)
        tree->Add(tree->Add(0, "Branch " + std::to_string(i)), "Leaf " + std::to_string(i));
    // Indices start at 0: these are the leaves of the second and the fourth branch.
    tree->m_reported = {RecordingTree::Path({1, 0}), RecordingTree::Path({3, 0})};
    auto control = Show(tree);
    control->SetAutoCloseEnable(1);
    control->Update(LcOpSelectionTreeOwner::eUPDATE_SELECTION, tree);
    Item *second = control->RelativePathToItem(RecordingTree::Path({1}));
    Item *fourth = control->RelativePathToItem(RecordingTree::Path({3}));
    ASSERT_TRUE(control->GetItemState_Expanded(second) && control->GetItemState_Expanded(fourth));

    // The clicked item is Branch 0, which is neither of the opened ones. The click alone makes the
    // difference: without it the same clearing and update would close both branches, as the
    // 1000-branch test shows.
    Click(control.get(), control->GetRootItem());
    tree->m_reported.clear();
    control->Update(LcOpSelectionTreeOwner::eUPDATE_SELECTION, tree);
    EXPECT_EQ(control->GetItemState_Expanded(second), 1);
    EXPECT_EQ(control->GetItemState_Expanded(fourth), 1);
}

TEST_F(SelectionTree, DeselectingOneOfTwoItemsThatSharePathsKeepsTheSharedPaths)
{
    OpenSite();
    const LcOaPathLink *a1 = Link({0, 0, 0});
    const LcOaPathLink *a2 = Link({0, 0, 1});
    const LcOaPathLink *a3 = Link({0, 0, 2});
    ASSERT_TRUE(a1 && a2 && a3);
    // Both passes start from A-1, A-2, A-3 and unmark the item holding A-1 and A-2. Rebuilding
    // from the item still marked gives A-2, A-3. Taking the unmarked item's paths away leaves A-3
    // alone, even though the other item, which also holds A-2, keeps its mark.
    const struct
    {
        int incremental;
        std::vector<std::string> left;
    } cases[] = {
        // The union of the items still marked is rebuilt: A-2 stays.
        {0, {"A-2", "A-3"}},
        // A tree that allows single changes only loses the item's paths.
        {1, {"A-3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "incremental " << c.incremental);
        // The selection belongs to the fixture, so what the first pass left in it has to go before
        // the second.
        m_selection.SelectNone();
        auto *tree = new RecordingTree;
        tree->Add(0, "A-1 and A-2", {a1, a2});
        tree->Add(0, "A-2 and A-3", {a2, a3});
        tree->m_incremental = c.incremental;
        auto control = Show(tree);
        Item *first = control->GetRootItem();
        Item *second = control->GetNextSiblingItem(first);
        Click(control.get(), first, Qt::ControlModifier);
        Click(control.get(), second, Qt::ControlModifier);
        EXPECT_EQ(Names(m_selection), (std::vector<std::string>{"A-1", "A-2", "A-3"}));
        Click(control.get(), first, Qt::ControlModifier);
        EXPECT_EQ(Marked(control.get()), std::vector<std::string>{"1"});
        // Sorted because only the set of names matters here; the two ways of removing paths need
        // not leave them in the same order.
        std::vector<std::string> left = Names(m_selection);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(SelectionTree, AReplacingClickLeavesTheItemsFindSpecAndAControlClickLeavesItClear)
{
    OpenSite();
    const LcOaPathLink *b1 = Link({0, 1, 0});
    const LcOaPathLink *b2 = Link({0, 1, 1});
    ASSERT_TRUE(b1 && b2);
    auto *tree = new RecordingTree;
    tree->Add(0, "B-1", {b1});
    tree->Add(0, "B-2", {b2});
    // Declared before the control, which is given its address, so that it is destroyed after the
    // control.
    LcOpFindSpec spec;
    auto control = Show(tree);
    control->SetFindSpec(&spec);
    Item *second = control->GetNextSiblingItem(control->GetRootItem());
    Click(control.get(), second);
    EXPECT_EQ(Names(spec.GetExplicitSelection()), std::vector<std::string>{"B-2"});
    EXPECT_EQ(Names(m_selection), std::vector<std::string>{"B-2"});
    Click(control.get(), control->GetRootItem(), Qt::ControlModifier);
    EXPECT_TRUE(spec.IsClear()) << "a change that adds to the selection names no single item";
    EXPECT_EQ(Names(m_selection), (std::vector<std::string>{"B-2", "B-1"}));
}

TEST_F(SelectionTree, TheStandardTreeWritesNoImplicitSelectionAndMarksAWholeModelSelectAll)
{
    OpenSite();
    // Show is not used here because SetState makes the control create its own standard tree; there
    // is no tree to hand in.
    auto control = std::make_unique<LcOmSelectionTreeCtrl>();
    control->InitCtrl();
    control->resize(320, 400);
    control->SetSelection(&m_selection);
    control->SetSelectionLocator(&m_locator);
    control->SetState(State());
    ASSERT_NE(control->GetInterface(), nullptr);
    EXPECT_EQ(control->GetState(), State());
    control->show();
    control->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, control->GetInterface());
    Item *model = control->GetRootItem();
    ASSERT_NE(model, nullptr);
    control->Expand(model, LcOmWin32TreeCtrl::eEXPAND);
    Paint(control.get());

    // The model stands between two groups on purpose of the sequence: selection and locator are
    // shared by the passes, so the select-all mark has to appear on the second click and be gone
    // again after the third.
    const struct
    {
        std::vector<int> path;
        std::vector<std::string> selected;
        int selectAll;
    } cases[] = {
        {{0, 0}, {"A"}, 0},
        {{0}, {"site.tkd"}, 1},
        {{0, 2}, {"Loose"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.path.size());
        LcUInt32Vector path;
        for (int i : c.path)
            path.PushBack(i);
        Item *item = control->RelativePathToItem(path);
        ASSERT_NE(item, nullptr);
        Click(control.get(), item);
        ASSERT_EQ(m_selection.GetNumPaths(), 1);
        EXPECT_EQ(m_selection.GetPath(0), LcOpStdSelectionTreeInterface::RelativePathToPath(State(), path));
        if (c.path.size() > 1) {
            EXPECT_EQ(Names(m_selection), c.selected);
        }
        EXPECT_EQ(m_locator.IsSelectAll(), c.selectAll);
        EXPECT_EQ(m_locator.GetNumPaths() > 0, c.selectAll == 1) << "a select-all mark is the only path";
        LcOpFindSelectionLocator written;
        EXPECT_EQ(control->WriteSelectionImplicit(&written), 0);
        EXPECT_TRUE(written.IsEmpty());
    }
}

TEST_F(SelectionTree, ALocatorIsReadOnlyByTheTreeOfThePlugInThatWroteItAndFallsBackWhenStale)
{
    OpenSite();
    const LcOaPathLink *a1 = Link({0, 0, 0});
    const LcOaPathLink *b1 = Link({0, 1, 0});
    const LcOaPathLink *b2 = Link({0, 1, 1});
    // The trees made below refer to this plug-in as their creator, so it is declared ahead of the
    // controls that own them and outlives them.
    seltreetest::NamedTreePlugin alpha("trees.alpha");
    auto make = [&]() {
        auto *tree = new RecordingTree;
        const int a = tree->Add(0, "A");
        tree->Add(a, "A-1", {a1});
        const int b = tree->Add(0, "B & %s");
        tree->Add(b, "B-1", {b1});
        tree->Add(b, "B-2", {b2});
        tree->SetCreatorInternal(&alpha);
        return tree;
    };
    // Each inner list is one path of item names from the top level down, and root is the name of
    // the plug-in whose tree the path belongs to.
    auto locator = [](const char *root, std::vector<std::vector<std::u16string>> paths) {
        LcOpFindSelectionLocator out;
        for (const auto &names : paths) {
            LcOpFindSelectionPath path;
            path.SetRoot(root);
            for (const auto &n : names)
                path.PushPart(viewtest::W(n));
            out.AddPath(path);
        }
        return out;
    };
    // Two different failures return 0. A locator of another plug-in is not read at all and leaves
    // the mark on B-1, while stale names of the own plug-in leave no marks. An empty locator
    // counts as read, returning 1, and clears the marks.
    const struct
    {
        const char *what;
        LcOpFindSelectionLocator in;
        int read;
        std::vector<std::string> marked;
    } cases[] = {
        {"own tree", locator("trees.alpha", {{u"B & %s", u"B-2"}, {u"A", u"A-1"}}), 1, {"0/0", "1/1"}},
        {"another plug-in", locator("trees.beta", {{u"A", u"A-1"}}), 0, {"1/0"}},
        {"stale names", locator("trees.alpha", {{u"A", u"A-9"}}), 0, {}},
        {"empty locator", LcOpFindSelectionLocator(), 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The selection still holds the result of the previous pass; the plain click below
        // replaces it, so every case starts from B-1 alone.
        auto control = Show(make());
        control->SetAutoCloseEnable(1);
        // The explicit selection names B-1.
        Click(control.get(), control->RelativePathToItem(RecordingTree::Path({1, 0})));
        ASSERT_EQ(Names(m_selection), std::vector<std::string>{"B-1"});
        EXPECT_EQ(control->ReadSelectionImplicit(&c.in), c.read);
        EXPECT_EQ(Marked(control.get()), c.marked);
    }

    // Written by a plug-in tree and read back by a fresh control of it.
    auto writer = Show(make());
    Click(writer.get(), writer->RelativePathToItem(RecordingTree::Path({0, 0})));
    Click(writer.get(), writer->RelativePathToItem(RecordingTree::Path({1, 1})), Qt::ControlModifier);
    LcOpFindSelectionLocator written;
    ASSERT_EQ(writer->WriteSelectionImplicit(&written), 1);
    ASSERT_EQ(written.GetNumPaths(), 2);
    EXPECT_STREQ(written.GetPath(0)->GetRoot(), "trees.alpha");
    EXPECT_EQ(seltreetest::Narrow(written.GetPath(1)->GetPart(0)), "B & %s");
    writer.reset();
    // The writer is gone and the selection is emptied, so the marks and paths checked next can
    // come only from the locator.
    m_selection.SelectNone();
    auto reader = Show(make());
    ASSERT_EQ(reader->ReadSelectionImplicit(&written), 1);
    EXPECT_EQ(Marked(reader.get()), (std::vector<std::string>{"0/0", "1/1"}));
    EXPECT_EQ(Names(m_selection), (std::vector<std::string>{"A-1", "B-2"}));

    // An item that cannot be named stops the writing; what came before stays.
    auto *refusing = make();
    // Items are written in tree order: A-1 goes in, then B-2 is refused. The result is 0 with one
    // path left in the locator, so a caller must go by the return value and not by whether the
    // locator is empty.
    refusing->m_unnameable = "B-2";
    auto partial = Show(refusing);
    Click(partial.get(), partial->RelativePathToItem(RecordingTree::Path({0, 0})));
    Click(partial.get(), partial->RelativePathToItem(RecordingTree::Path({1, 1})), Qt::ControlModifier);
    LcOpFindSelectionLocator cut;
    EXPECT_EQ(partial->WriteSelectionImplicit(&cut), 0);
    EXPECT_EQ(cut.GetNumPaths(), 1);
}

TEST_F(SelectionTree, AStaleLocatorInTheControlFallsBackToTheExplicitSelection)
{
    OpenSite();
    seltreetest::NamedTreePlugin alpha("trees.alpha");
    auto *tree = new RecordingTree;
    tree->Add(0, "A", {Link({0, 0})});
    tree->Add(0, "B", {Link({0, 1})});
    tree->SetCreatorInternal(&alpha);
    tree->m_reported = {RecordingTree::Path({1})};
    LcOpFindSelectionPath stale;
    stale.SetRoot("trees.alpha");
    stale.PushPart(viewtest::W(u"No such item"));
    m_locator.AddPath(stale);
    m_selection.AddPath(Link({0, 1}));
    auto control = Show(tree);
    // The update inside Show ran without a locator; the next one is the first to meet the stale
    // path. Item "1" is then marked from the tree's report, and the explicit selection keeps B,
    // where a direct ReadSelectionImplicit would have left no marks.
    control->SetSelectionLocator(&m_locator);
    control->Update(LcOpSelectionTreeOwner::eUPDATE_SELECTION, tree);
    Paint(control.get());
    EXPECT_EQ(Marked(control.get()), std::vector<std::string>{"1"});
    EXPECT_EQ(Names(m_selection), std::vector<std::string>{"B"});
}

TEST_F(SelectionTree, CaptionsShowLiterallyAndAnUnsynchronisedTreeAnswersNoMarks)
{
    const std::string longName(100000, 'x');
    auto *tree = new RecordingTree;
    tree->Add(0, "&Pumps");
    tree->Add(0, "%s %n");
    tree->Add(0, longName);
    auto control = Show(tree);
    std::vector<std::string> shown;
    for (Item *it = control->GetRootItem(); it; it = control->GetNextSiblingItem(it))
        shown.push_back(seltreetest::Narrow(control->GetItemState_Text(it)));
    EXPECT_EQ(shown, (std::vector<std::string>{"&Pumps", "%s %n", longName}));

    tree->SetSyncWithSelection(0);
    tree->m_names.clear();
    // Drops remembered answers, so that the zeros below are not left over from the time the tree
    // was synchronised. The empty record of names shows that the tree was not consulted for them.
    control->ClearSelectionCache(nullptr);
    EXPECT_EQ(control->GetItemState_Selected(control->GetRootItem()), 0);
    EXPECT_EQ(control->GetItemState_ContainsSelection(control->GetRootItem()), 0);
    EXPECT_TRUE(tree->m_names.empty());
}

TEST_F(SelectionTree, TheContextMenuTakesAndGivesTheReviewSelection)
{
    OpenSite();
    auto control = std::make_unique<LcOmSelectionTreeCtrl>();
    control->InitCtrl();
    control->resize(320, 400);
    control->SetSelection(&m_selection);
    control->SetSelectionLocator(&m_locator);
    control->SetState(State());
    control->show();
    control->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, control->GetInterface());
    // Returns a copy read at the moment of the call, so it is called again after each menu
    // command.
    auto review = [&]() -> LcOpSelection { return LcOpSelectionElement::Get(State())->Get(); };
    {
        // The edit needs this lock, and the block ends it before a menu command touches the same
        // element.
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), State(), 0u);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelectionElement::Edit(State(), lock)->Edit()->AddPath(Link({0, 1}));
    }
    // Chooses the menu entry of command id when the menu comes up.
    auto choose = [&](unsigned id) {
        // The timer is set before the menu opens because OnMsgContextMenu does not return until
        // the menu closes. The timer fires in the menu's own event loop, picks the entry by its
        // command id and not its caption, and Return both triggers it and ends the loop.
        QTimer::singleShot(0, [id]() {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *action : menu->actions())
                if (action->data().toUInt() == id)
                    menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        control->OnMsgContextMenu(QPoint(10, 10));
    };
    choose(LcOmSelectionTreeCtrl::kID_TAKE_REVIEW_SELECTION);
    EXPECT_EQ(Names(m_selection), std::vector<std::string>{"B"});
    EXPECT_EQ(control->GetItemState_Selected(control->RelativePathToItem(RecordingTree::Path({0, 1}))), 1);

    Click(control.get(), control->RelativePathToItem(RecordingTree::Path({0, 2})));
    EXPECT_EQ(Names(review()), std::vector<std::string>{"B"}) << "the control's own selection is apart";
    // Giving replaces the review selection instead of adding to it: B is gone and Loose alone
    // remains.
    choose(LcOmSelectionTreeCtrl::kID_GIVE_REVIEW_SELECTION);
    EXPECT_EQ(Names(review()), std::vector<std::string>{"Loose"});
}

} // namespace
