// The entity tree's own selection (clicks with Control and Shift, Shift
// with the arrow keys, a press on a selected item that waits for the
// release), the collation order of siblings, and the scrolling of a drag
// that hovers at an edge, driven by timer ticks the test sends.
#include "FwTestSupport.h"

#include "CWidgets/LcTreeCtrl.h"
#include "OLE/LfOleDataSource.h"
#include "Utils/LfEntityHelpers.h"
#include "sn_api.h"

#include <QCollator>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimerEvent>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace
{
// Returns the child so that creating and attaching nest in one expression, as in Child(m_root,
// LiEntityCreateScheme(...)). The check is an EXPECT, so a refused attach marks the test failed
// but the pointer still comes back.
_LtEntity *Child(_LtEntity *parent, _LtEntity *child)
{
    EXPECT_EQ(LiEntitySetEntity(parent, child, nullptr, 0x20000), 0u);
    return child;
}

_LtEntity *Dir(_LtEntity *parent, const char *name)
{
    return Child(parent, LiEntityCreateDirectory(name, nullptr));
}

class LcTreeCtrlSelectionTest : public FwTest
{
protected:
    // The tree is made as a child of m_parent, which therefore receives its reports and deletes
    // it; m_tree is only a plain pointer to it. The window is shown and sized because the tests
    // click at real item positions.
    void SetUp() override
    {
        FwTest::SetUp();
        m_root = LiEntityCreateDirectory("root", nullptr);
        m_parent = std::make_unique<RecordingWnd>();
        m_parent->resize(300, 600);
        m_tree = new LcTreeCtrl(m_parent.get());
        m_tree->setGeometry(0, 0, 300, 600);
        m_parent->show();
        m_tree->LFM_SetActive(1, 0);
    }
    // The order matters: the window goes first and takes the tree with it, while the entities its
    // items stand for still exist. Cut entities and the clipboard are dropped next, so nothing of
    // this test reaches the following one, and the root is destroyed last.
    void TearDown() override
    {
        m_parent.reset();
        LfReleaseCutEntities();
        QGuiApplication::clipboard()->clear();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    // A set forgets the order, so a test that cares about the order reads the chain recorded in
    // m_parent->entities instead.
    std::set<_LtEntity *> Selected() const
    {
        std::set<_LtEntity *> out;
        for (QTreeWidgetItem *item : m_tree->SelectedItems())
            out.insert(LcTreeCtrl::EntityOf(item));
        return out;
    }
    // The centre is in viewport coordinates, so mouse events made from it must go to
    // m_tree->viewport() and not to the tree. The entity must already have an item.
    QPoint At(_LtEntity *entity) const { return m_tree->visualItemRect(m_tree->FindItem(entity)).center(); }
    std::vector<std::string> TopLevelNames() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            out.push_back(m_tree->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    _LtEntity *m_root = nullptr;
    std::unique_ptr<RecordingWnd> m_parent;
    LcTreeCtrl *m_tree = nullptr;
};

// A parent that also records the requests to edit an entity.
class SetEntityParent : public RecordingWnd
{
public:
    // The identifier is appended to received, while entities is emptied first and so holds just
    // the chain of the latest request. The entity pointers are copied out of the nodes, as the
    // chain itself is not kept.
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context) override
    {
        received.push_back(LcFwId::LFM_UpdateSetEntity);
        entities.clear();
        for (const _LtEntityRef *n = chain; n; n = n->next)
            entities.push_back(n->entity);
        return RecordingWnd::LFM_UpdateSetEntity(chain, context);
    }
};

// The three click steps use Case::on; the three key steps start from the current item and leave it
// null.
enum class Act
{
    Click,
    ShiftClick,
    ControlClick,
    Down,
    ShiftDown,
    ShiftUp,
};
} // namespace

TEST_F(LcTreeCtrlSelectionTest, ControlAndShiftBuildTheSelectionTheSelectionMaskAllows)
{
    // The first argument holds the style bits to clear and the second the bits to set, here none
    // and two.
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kMultipleSelection);
    EXPECT_EQ(m_tree->EntityMode(), 2u);
    // In name order: a, b, c (a scheme, never selectable), d, e.
    _LtEntity *a = Dir(m_root, "a"), *b = Dir(m_root, "b");
    _LtEntity *c = Child(m_root, LiEntityCreateScheme("c", nullptr, nullptr));
    _LtEntity *d = Dir(m_root, "d"), *e = Dir(m_root, "e");
    const LtNat32 directory = LiEntityGetType(a, nullptr);
    // The mask starts from the predefined handle 1 and gains the one type in directory. A scheme
    // has another type, so c stays outside it and cannot be selected.
    m_tree->LFM_ModifyControl(LcTreeCtrl::kSelectionMaskControl,
                              LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &directory),
                              0);
    m_tree->LFM_SetEntity(m_root, 1);
    ASSERT_EQ(m_tree->topLevelItemCount(), 5);

    struct Case
    {
        Act act;
        _LtEntity *on; // the clicked item, for clicks
        // The selection expected after the step, not what the step adds.
        std::set<_LtEntity *> selected;
        _LtEntity *caret;
        const char *why;
    };
    // The rows form one running sequence, each starting from the selection, caret and anchor the
    // row before left, so they cannot be reordered or run alone. For instance, a click on d sets
    // the anchor; Shift+Down gives d and e with the caret on e; Shift+Up returns to d; the next
    // Shift+Up steps over c to b and gives b and d, since the anchor is still d.
    const Case cases[] = {
        {Act::Click, b, {b}, b, "a plain click"},
        {Act::ShiftClick, e, {b, d, e}, e, "a range skips the scheme"},
        {Act::ControlClick, a, {a, b, d, e}, a, "Control adds"},
        {Act::ControlClick, d, {a, b, e}, a, "Control takes a selected item off"},
        {Act::ControlClick, c, {a, b, e}, a, "an unselectable item is never taken"},
        {Act::Click, d, {d}, d, "a plain click clears the rest"},
        {Act::ShiftDown, nullptr, {d, e}, e, "Shift+Down grows from the anchor"},
        {Act::ShiftUp, nullptr, {d}, d, "Shift+Up shrinks back"},
        {Act::ShiftUp, nullptr, {b, d}, b, "Shift+Up past the scheme"},
        {Act::Down, nullptr, {d}, d, "a plain arrow clears the range"},
    };
    for (const Case &k : cases) {
        switch (k.act) {
        case Act::Click:
            QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, At(k.on));
            break;
        case Act::ShiftClick:
            QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(k.on));
            break;
        case Act::ControlClick:
            QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::ControlModifier, At(k.on));
            break;
        case Act::Down:
            QTest::keyClick(m_tree, Qt::Key_Down);
            break;
        case Act::ShiftDown:
            QTest::keyClick(m_tree, Qt::Key_Down, Qt::ShiftModifier);
            break;
        case Act::ShiftUp:
            QTest::keyClick(m_tree, Qt::Key_Up, Qt::ShiftModifier);
            break;
        }
        // These checks do not stop the loop, so after one wrong step the later rows may fail
        // merely as a consequence. The why text tells which row came first.
        EXPECT_EQ(Selected(), k.selected) << k.why;
        EXPECT_EQ(LcTreeCtrl::EntityOf(m_tree->currentItem()), k.caret) << k.why;
    }
    // The report lists the selection lowest on the screen first.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, At(b));
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(e));
    // On the screen the range reads b, d, e, so the report must be e, d, b. A vector is compared
    // because the set from Selected() would hide a wrong order.
    EXPECT_EQ(m_parent->entities, (std::vector<_LtEntity *>{e, d, b}));
}

TEST_F(LcTreeCtrlSelectionTest, WithoutMultipleSelectionModifiedClicksSelectOneItem)
{
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    _LtEntity *a = Dir(m_root, "a"), *b = Dir(m_root, "b"), *c = Dir(m_root, "c");
    m_tree->LFM_SetEntity(m_root, 1);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, At(a));
    // With the multiple style this would take a, b and c; without it the Shift key is ignored and
    // c replaces a.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(c));
    EXPECT_EQ(Selected(), std::set<_LtEntity *>{c});
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::ControlModifier, At(b));
    EXPECT_EQ(Selected(), std::set<_LtEntity *>{b});
    // The arrow moves from b to c and drops b, so the keyboard builds no range either.
    QTest::keyClick(m_tree, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), std::set<_LtEntity *>{c});
    EXPECT_EQ(m_tree->EntityMode(), 0u);
}

TEST_F(LcTreeCtrlSelectionTest, APressOnASelectedItemWaitsForTheReleaseSoADragKeepsTheSelection)
{
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kMultipleSelection);
    _LtEntity *a = Dir(m_root, "a"), *b = Dir(m_root, "b"), *c = Dir(m_root, "c");
    m_tree->LFM_SetEntity(m_root, 1);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, At(a));
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(c));
    ASSERT_EQ(Selected(), (std::set<_LtEntity *>{a, b, c}));
    // Only the press is sent. If it reduced the selection to b at once, a drag begun here would
    // carry one entity instead of three.
    QTest::mousePress(m_tree->viewport(), Qt::LeftButton, {}, At(b));
    EXPECT_EQ(Selected(), (std::set<_LtEntity *>{a, b, c}));
    // Forgets the reports of the two clicks above, so the count of 1 below belongs to the release
    // alone.
    m_parent->received.clear();
    QTest::mouseRelease(m_tree->viewport(), Qt::LeftButton, {}, At(b));
    EXPECT_EQ(Selected(), std::set<_LtEntity *>{b});
    EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectEntity), 1);
    EXPECT_EQ(m_parent->entities, std::vector<_LtEntity *>{b});
}

TEST_F(LcTreeCtrlSelectionTest, SiblingsFollowTheCollationOfTheirNamesUnlessSortingIsOff)
{
    // A plain comparison of the codes would put "Zeta" before "alpha" and
    // "Émeraude" after everything.
    const std::vector<std::string> names = {"beta", "Zeta", "alpha", "\xc3\x89meraude", "Alpha", "gamma"};
    // The expected order is computed with a default QCollator rather than written out, so the test
    // follows the locale it runs under.
    std::vector<std::string> expected = names;
    QCollator collator;
    std::sort(expected.begin(), expected.end(), [&](const std::string &x, const std::string &y) {
        return collator.compare(QString::fromStdString(x), QString::fromStdString(y)) < 0;
    });
    // If the collated order equalled the order of insertion, the sorted and unsorted passes could
    // not be told apart.
    ASSERT_NE(expected, names);

    // Reads the order from the entities themselves, without the tree, as the reference for the
    // unsorted pass.
    auto kitOrder = [](_LtEntity *parent) {
        std::vector<std::string> out;
        for (_LtEntity *child : LfEntityChildren(parent))
            out.push_back(LfEntityName(child));
        return out;
    };
    // Both passes use the same tree, so each must clear or set kUnsorted explicitly; the second
    // would otherwise inherit the first one's sorting.
    for (const bool sorted : {true, false}) {
        _LtEntity *root = LiEntityCreateDirectory("r", nullptr);
        if (sorted)
            m_tree->LFM_ModifyStyle(LcTreeCtrl::kUnsorted, LcTreeCtrl::kRootHidden);
        else
            m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kUnsorted);
        // Half before the tree is filled, half added to it one at a time:
        // unsorted, the fill keeps the kit's order and additions go last.
        for (size_t i = 0; i < names.size() / 2; ++i)
            Dir(root, names[i].c_str());
        // Taken after three of the six names are attached, before the tree is filled. The loop
        // below then appends the other three, which is where an unsorted tree must put them.
        std::vector<std::string> unsorted = kitOrder(root);
        m_tree->LFM_SetEntity(root, 1);
        for (size_t i = names.size() / 2; i < names.size(); ++i) {
            // Dir attaches the new entity to root before the call is made, so the tree is told
            // about a child that is already in place.
            m_tree->LFM_AddEntity(root, Dir(root, names[i].c_str()));
            unsorted.push_back(names[i]);
        }
        EXPECT_EQ(TopLevelNames(), sorted ? expected : unsorted) << (sorted ? "sorted" : "unsorted");

        // Children added by the first expansion.
        _LtEntity *holder = LiEntityCreateDirectory("holder", nullptr);
        for (const std::string &name : names)
            Dir(holder, name.c_str());
        // The holder is filled before the tree hears of it, so its children get their items
        // through the expansion below and not through LFM_AddEntity. The top-level names were
        // compared earlier because this item would add a seventh.
        Child(root, holder);
        m_tree->LFM_AddEntity(root, holder);
        QTreeWidgetItem *item = m_tree->FindItem(holder);
        ASSERT_NE(item, nullptr);
        item->setExpanded(true);
        std::vector<std::string> children;
        for (int i = 0; i < item->childCount(); ++i)
            children.push_back(item->child(i)->text(0).toStdString());
        EXPECT_EQ(children, sorted ? expected : kitOrder(holder)) << (sorted ? "sorted" : "unsorted");
        // Moves the tree to the empty m_root first, so that it shows nothing of root when root and
        // its children are destroyed on the next line.
        m_tree->LFM_SetEntity(m_root, 1);
        LiEntityDestroy(root);
    }
}

TEST_F(LcTreeCtrlSelectionTest, ADragHoveringAtAnEdgeScrollsOneLineATickUntilItMovesAway)
{
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    // Two hundred items are far more than fit in the 120 pixels set below, which gives the scroll
    // bar a range to move in.
    for (int i = 0; i < 200; ++i)
        Dir(m_root, ("m" + std::to_string(1000 + i)).c_str());
    m_tree->LFM_SetEntity(m_root, 1);
    m_tree->setGeometry(0, 0, 300, 120);
    QScrollBar *bar = m_tree->verticalScrollBar();
    // The range must exceed the distance scrolled later: two ticks down must not meet the end,
    // where the value would be cut short of two single steps.
    ASSERT_GT(bar->maximum(), 3 * bar->singleStep());
    const int bottom = m_tree->viewport()->height() - 4;
    // Sends the tree its own timer's event directly, so the test neither waits nor depends on the
    // interval. The identifier is read anew at each tick because the timer is stopped and started
    // again along the way.
    auto tick = [&] {
        QTimerEvent event(m_tree->AutoScrollTimerId());
        QCoreApplication::sendEvent(m_tree, &event);
    };

    // Off by default: hovering at the edge starts nothing.
    m_tree->ODTInDragDrop(QPoint(50, bottom));
    EXPECT_FALSE(m_tree->AutoScrolling());

    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kDragScroll);
    // The position is sent again because turning the style on does not by itself start the
    // scrolling; a drag message at the edge does.
    m_tree->ODTInDragDrop(QPoint(50, bottom));
    ASSERT_TRUE(m_tree->AutoScrolling());
    tick();
    tick();
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    // Back in the middle: the timer stops and the view stays.
    m_tree->ODTInDragDrop(QPoint(50, 60));
    EXPECT_FALSE(m_tree->AutoScrolling());
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());

    // At the top edge it scrolls back, and stops once nothing is left.
    m_tree->ODTInDragDrop(QPoint(50, 2));
    ASSERT_TRUE(m_tree->AutoScrolling());
    // The bar stands at two single steps, so these two ticks bring it to 1 and then 0. Reaching 0
    // does not stop the timer; the third tick finds nothing left to scroll and does.
    tick();
    tick();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(m_tree->AutoScrolling());
    tick();
    EXPECT_FALSE(m_tree->AutoScrolling());

    // Leaving or dropping stops it too.
    m_tree->ODTInDragDrop(QPoint(50, bottom));
    ASSERT_TRUE(m_tree->AutoScrolling());
    m_tree->ODTDragLeave();
    EXPECT_FALSE(m_tree->AutoScrolling());
    // Leaving has stopped the timer, so the drag must reach the edge again before the drop has
    // anything to stop.
    m_tree->ODTInDragDrop(QPoint(50, bottom));
    m_tree->ODTDragDrop();
    EXPECT_FALSE(m_tree->AutoScrolling());
}

TEST_F(LcTreeCtrlSelectionTest, AClickOnTheCaretsLabelRenamesAfterATickUnlessADoubleClickCameFirst)
{
    // Replacing the parent deletes the window from SetUp together with its tree, so m_tree dangles
    // until it is assigned again, and the sizing, showing and activation have to be repeated. The
    // new parent also records requests to edit an entity.
    m_parent = std::make_unique<SetEntityParent>();
    m_parent->resize(300, 300);
    m_tree = new LcTreeCtrl(m_parent.get());
    m_tree->setGeometry(0, 0, 300, 300);
    m_parent->show();
    m_tree->LFM_SetActive(1, 0);
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    _LtEntity *a = Dir(m_root, "a");
    Dir(m_root, "b");
    m_tree->LFM_SetEntity(m_root, 1);
    // Looks for a visible line edit, so an editor that exists but is hidden does not count as
    // open.
    auto editing = [&] {
        auto *editor = m_tree->findChild<QLineEdit *>();
        return editor && editor->isVisible();
    };
    auto tick = [&] {
        QTimerEvent event(m_tree->RenameTimerId());
        QCoreApplication::sendEvent(m_tree, &event);
    };
    struct Case
    {
        bool doubleClick;
        bool renamed;
        int setEntity;
    };
    // A single click on the caret ends in a rename and no edit request; a double click ends in one
    // edit request and no rename.
    for (const Case &k : {Case{false, true, 0}, Case{true, false, 1}}) {
        SCOPED_TRACE(k.doubleClick ? "double click" : "single click");
        // The second pass must not begin with a still the caret, or the first click would already
        // start a rename and the check of RenamePending below would fail.
        m_tree->UpdateControls(0);
        // A click on an item that is not the caret selects it, no more.
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, At(a));
        EXPECT_FALSE(m_tree->RenamePending());
        EXPECT_EQ(m_tree->RenameTimerId(), 0);
        m_parent->received.clear();
        if (k.doubleClick) {
            QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, {}, At(a));
        } else {
            QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, At(a));
            EXPECT_TRUE(m_tree->RenamePending());
            // Stops the test here, since a tick sent with identifier 0 would name no timer and
            // prove nothing.
            ASSERT_NE(m_tree->RenameTimerId(), 0);
            EXPECT_FALSE(editing());
            tick();
        }
        EXPECT_FALSE(m_tree->RenamePending());
        EXPECT_EQ(m_tree->RenameTimerId(), 0);
        EXPECT_EQ(editing(), k.renamed);
        EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateSetEntity), k.setEntity);
        // Only a double click sends a new chain; after a single click entities still holds what
        // the selection reported.
        if (k.setEntity) {
            EXPECT_EQ(m_parent->entities, std::vector<_LtEntity *>{a});
        }
        EXPECT_EQ(Selected(), std::set<_LtEntity *>{a});
        // Escape closes the editor without taking over its text, so a keeps its name and the next
        // pass starts with no editor open.
        if (editing())
            QTest::keyClick(m_tree->findChild<QLineEdit *>(), Qt::Key_Escape);
        EXPECT_FALSE(editing());
    }
}

TEST_F(LcTreeCtrlSelectionTest, AListSentToTheTreeIsSelectedAndAnsweredBackLowestFirst)
{
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kMultipleSelection);
    _LtEntity *a = Dir(m_root, "a"), *b = Dir(m_root, "b"), *c = Dir(m_root, "c");
    m_tree->LFM_SetEntity(m_root, 1);
    _LtEntityRef *chain = LiEntityRefPrepend(LiEntityRefPrepend(nullptr, a), c);
    // From the tree itself: nothing changes.
    m_tree->LFM_SelectEntity(chain, m_tree);
    EXPECT_TRUE(Selected().empty());
    // A sender other than the tree, here null, lets the same chain through.
    m_tree->LFM_SelectEntity(chain, nullptr);
    EXPECT_EQ(Selected(), (std::set<_LtEntity *>{a, c}));
    // The test frees its own chain as soon as the tree has selected from it; the answer read below
    // must come from the tree's selection and not from these nodes.
    LiEntityRefDestroy(chain);
    LtData value{};
    ASSERT_EQ(m_tree->LFM_GetValue(LcTreeCtrl::kSelectedValue, &value), 0u);
    std::vector<_LtEntity *> answered;
    // The answered chain stays the tree's, so the test does not destroy it, and the entities are
    // copied out before the second question frees the nodes.
    for (auto *n = static_cast<_LtEntityRef *>(value.value.ptr); n; n = n->next)
        answered.push_back(n->entity);
    EXPECT_EQ(answered, (std::vector<_LtEntity *>{c, a}));
    // A second question frees the first answer and gives a new one.
    m_tree->LFM_SelectEntity(b, nullptr);
    ASSERT_EQ(m_tree->LFM_GetValue(LcTreeCtrl::kSelectedValue, &value), 0u);
    ASSERT_NE(value.value.ptr, nullptr);
    // This time a single entity was sent instead of a chain. It replaces a and c, so the answer is
    // one node with no successor.
    EXPECT_EQ(static_cast<_LtEntityRef *>(value.value.ptr)->entity, b);
    EXPECT_EQ(static_cast<_LtEntityRef *>(value.value.ptr)->next, nullptr);
}

TEST_F(LcTreeCtrlSelectionTest, CollapsingAnItemTakesWhatItHidesOutOfTheSelection)
{
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kMultipleSelection);
    _LtEntity *a = Dir(m_root, "a");
    _LtEntity *inner = Dir(a, "inner");
    _LtEntity *deeper = Dir(inner, "deeper");
    _LtEntity *b = Dir(m_root, "b");
    m_tree->LFM_SetEntity(m_root, 1);
    // Items appear as their parent is expanded, so a must be opened before inner, and inner before
    // deeper can be found.
    m_tree->FindItem(a)->setExpanded(true);
    m_tree->FindItem(inner)->setExpanded(true);
    // Calls the selection directly with key flags in place of mouse events: 0 acts like a plain
    // click and starts afresh, while kControlKey adds to what is selected.
    m_tree->SelectMultiple(m_tree->FindItem(deeper), 0);
    m_tree->SelectMultiple(m_tree->FindItem(b), LcTreeCtrl::kControlKey);
    m_tree->SelectMultiple(m_tree->FindItem(inner), LcTreeCtrl::kControlKey);
    ASSERT_EQ(Selected(), (std::set<_LtEntity *>{inner, deeper, b}));
    // Hides both the child inner and the grandchild deeper, so the whole branch must be cleared
    // and not just the direct children; b lies outside it and stays.
    m_tree->FindItem(a)->setExpanded(false);
    EXPECT_FALSE(m_tree->FindItem(inner)->isSelected());
    EXPECT_FALSE(m_tree->FindItem(deeper)->isSelected());
    // Shown again, they stay unselected.
    m_tree->FindItem(a)->setExpanded(true);
    EXPECT_EQ(Selected(), std::set<_LtEntity *>{b});
}

TEST_F(LcTreeCtrlSelectionTest, ADragOverTheItemsReachesTheTreeAndScrollsAtItsEdge)
{
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kDragScroll);
    for (int i = 0; i < 100; ++i)
        Dir(m_root, ("m" + std::to_string(1000 + i)).c_str());
    m_tree->LFM_SetEntity(m_root, 1);
    m_tree->setGeometry(0, 0, 300, 120);
    // Entities on the clipboard, dragged from there.
    _LtEntityRef *one = LiEntityRefPrepend(nullptr, LfEntityChildren(m_root).front());
    ASSERT_NE(LfCopyEntitiesToClipboard(one, 1, 0), nullptr);
    LiEntityRefDestroy(one);
    // The clipboard owns this object and the drag events only point to it, so the clipboard must
    // not change until the last of them is sent.
    const QMimeData &data = *QGuiApplication::clipboard()->mimeData();
    const QPoint bottom(40, m_tree->viewport()->height() - 3);
    // The drag enters at height 50 of 120, away from both edges, so it is accepted but starts no
    // scrolling.
    QDragEnterEvent enter(QPoint(40, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_tree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_FALSE(m_tree->AutoScrolling());

    QDragMoveEvent move(bottom, Qt::CopyAction, &data, Qt::LeftButton, {});
    // Drag events go to the viewport, where Qt delivers them for an item view, whereas the timer
    // event below goes to the tree, which owns the timer.
    QCoreApplication::sendEvent(m_tree->viewport(), &move);
    ASSERT_TRUE(m_tree->AutoScrolling());
    QTimerEvent tick(m_tree->AutoScrollTimerId());
    QCoreApplication::sendEvent(m_tree, &tick);
    EXPECT_EQ(m_tree->verticalScrollBar()->value(), m_tree->verticalScrollBar()->singleStep());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_tree->viewport(), &leave);
    EXPECT_FALSE(m_tree->AutoScrolling());
}
