// The entity tree: an entity linked under two parents has two items that
// change and go together, self links and link cycles end, lazy expanders,
// the selection after a removal, the selection mask under the arrow keys,
// cut marks past a thousand items, ticked values and a filter change that
// keeps the items that still pass.
#include "FwTestSupport.h"

#include "CWidgets/LcTreeCtrl.h"
#include "OLE/LcOleMimeData.h"
#include "OLE/LfOleDataSource.h"
#include "Utils/LfEntityHelpers.h"
#include "sn_api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{
// Builds small entity hierarchies under a root, shows them in a tree control and checks its items
// after messages, key presses, clipboard changes and drags. Child() and Dir() link an entity and
// return it, so that calls can be nested. Most tests link the entities first, then call
// LFM_SetEntity and open the items from the root down, because an item gets its children when it
// opens. A later change to the entities is passed to the tree by an LFM_ message or by
// UpdateControls. The parent window records the messages it receives, which is how selection
// messages are counted.
_LtEntity *Child(_LtEntity *parent, _LtEntity *child)
{
    EXPECT_EQ(LiEntitySetEntity(parent, child, nullptr, 0x20000), 0u);
    return child;
}

// Creates a directory and links it under the parent; the new directory is returned, ready to be a
// parent itself.
_LtEntity *Dir(_LtEntity *parent, const char *name)
{
    return Child(parent, LiEntityCreateDirectory(name, nullptr));
}

// The tick value callback: 7 for a name that begins with 'x', otherwise 0. The test expects a
// ticked box for 7, so a value need not be 1 to tick it. An entity without a name has a null
// string, which is tested before its first character is read.
int TickOdd(_LtEntity *e)
{
    LtData name{};
    LiEntityGetVariable(e, 0x8001, &name);
    return name.value.str && name.value.str[0] == 'x' ? 7 : 0;
}

class LcTreeCtrlTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_root = LiEntityCreateDirectory("root", nullptr);
        m_parent = std::make_unique<RecordingWnd>();
        m_parent->resize(300, 600);
        // The tree is a child of the parent window and is deleted with it, so the fixture never
        // deletes it itself.
        m_tree = new LcTreeCtrl(m_parent.get());
        m_tree->setGeometry(0, 0, 300, 600);
        m_parent->show();
        m_tree->LFM_SetActive(1, 0);
    }
    void TearDown() override
    {
        // The window and its tree go first and the root last, so the tree never shows entities
        // that are already destroyed. The cut entities and the clipboard are cleared in between,
        // so that nothing cut in one test reaches the next.
        m_parent.reset();
        LfReleaseCutEntities();
        QGuiApplication::clipboard()->clear();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    // Opens one of the items that show the entity itself; items of links to it are not searched.
    // With too few items it records a failure and returns null, so callers that use the result
    // check it.
    QTreeWidgetItem *Expand(_LtEntity *entity, int which = 0)
    {
        auto items = m_tree->FindItems(entity, false);
        EXPECT_GT(static_cast<int>(items.size()), which);
        // EXPECT_GT does not leave the function, so the index needs this test of its own.
        if (static_cast<int>(items.size()) <= which)
            return nullptr;
        items[which]->setExpanded(true);
        return items[which];
    }
    _LtEntity *m_root = nullptr;
    std::unique_ptr<RecordingWnd> m_parent;
    // Owned by m_parent and dangling once that is reset.
    LcTreeCtrl *m_tree = nullptr;
};
} // namespace

TEST_F(LcTreeCtrlTest, AnEntityUnderTwoParentsHasTwoItemsThatChangeAndGoTogether)
{
    _LtEntity *a = Dir(m_root, "a"), *b = Dir(m_root, "b");
    _LtEntity *brick = Dir(a, "brick");
    _LtEntity *link = Child(b, LiEntityCreateReference("brick link", brick));
    m_tree->LFM_SetEntity(m_root, 1);
    Expand(m_root);
    Expand(a);
    Expand(b);
    // With true the search also takes in links: items[0] is the brick's own item and items[1] that
    // of the link. With false only the first kind is found.
    const auto items = m_tree->FindItems(brick, true);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(LcTreeCtrl::EntityOf(items[1]), link);

    LtData name = RlDataText("clay");
    ASSERT_EQ(LiEntitySetVariable(brick, 0x8001, &name), 0u);
    // One message that names the brick has to refresh both items; none is sent for the link.
    m_tree->LFM_EntityChanged(brick, 2);
    EXPECT_EQ(items[0]->text(0), QStringLiteral("clay"));
    LtData linkName{};
    // The link's label is compared with the name the link itself reports, not with "clay", because
    // a link can have a name of its own.
    LiEntityGetVariable(link, 0x8001, &linkName);
    EXPECT_EQ(items[1]->text(0), QString::fromUtf8(linkName.value.str));

    m_tree->LFM_DeleteEntity(brick, "clay");
    EXPECT_EQ(m_tree->FindItems(brick, false).size(), 0u);
    // The link's item is the link's own: it stays for the link's own message.
    m_tree->LFM_DeleteEntity(link, "brick link");
    EXPECT_EQ(m_tree->FindItems(brick, true).size(), 0u);
}

// Two loops are built: a holds a link to itself, and a and b hold links to each other. An item
// whose entity is already open above it must get no children, or the expansion would never end.
TEST_F(LcTreeCtrlTest, ASelfLinkAndALinkCycleEndTheExpansion)
{
    _LtEntity *a = Dir(m_root, "a"), *b = Dir(m_root, "b");
    _LtEntity *self = Child(a, LiEntityCreateReference("a again", a));
    _LtEntity *toB = Child(a, LiEntityCreateReference("to b", b));
    _LtEntity *toA = Child(b, LiEntityCreateReference("to a", a));
    m_tree->LFM_SetEntity(m_root, 1);
    Expand(m_root);
    Expand(a);
    // The self link shows a's children once more, then stops.
    QTreeWidgetItem *selfItem = Expand(self);
    ASSERT_NE(selfItem, nullptr);
    EXPECT_EQ(selfItem->childCount(), 0);
    EXPECT_EQ(selfItem->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // a → to b → (b's children) to a → stops.
    QTreeWidgetItem *toBItem = Expand(toB);
    ASSERT_NE(toBItem, nullptr);
    ASSERT_EQ(toBItem->childCount(), 1);
    EXPECT_EQ(LcTreeCtrl::EntityOf(toBItem->child(0)), toA);
    // This link leads back to a, which is open two levels up, so opening it adds nothing.
    toBItem->child(0)->setExpanded(true);
    EXPECT_EQ(toBItem->child(0)->childCount(), 0);
    EXPECT_FALSE(m_tree->FindItems(a, true).empty());
}

TEST_F(LcTreeCtrlTest, AnItemWithoutChildrenLosesItsExpanderUnlessAnUnresolvedLink)
{
    _LtEntity *shelf = Dir(m_root, "shelf");
    _LtEntity *gone = Dir(shelf, "gone");
    _LtEntity *lost = LiEntityCreateDirectory("lost", nullptr);
    _LtEntity *dangling = Child(m_root, LiEntityCreateReference("dangling", lost));
    // Destroyed after the link to it was made, so the link stays in the tree with no target.
    LiEntityDestroy(lost);
    m_tree->LFM_SetEntity(m_root, 1);
    Expand(m_root);
    QTreeWidgetItem *shelfItem = m_tree->FindItem(shelf);
    ASSERT_NE(shelfItem, nullptr);
    EXPECT_EQ(shelfItem->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Its child goes before the first expansion.
    LiEntityDestroy(gone);
    shelfItem->setExpanded(true);
    EXPECT_TRUE(m_tree->ExpandedOnce(shelfItem));
    EXPECT_EQ(shelfItem->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    QTreeWidgetItem *danglingItem = Expand(dangling);
    ASSERT_NE(danglingItem, nullptr);
    // An unresolved link is not counted as opened and keeps its expander, while the empty shelf
    // above counts as opened and loses it.
    EXPECT_FALSE(m_tree->ExpandedOnce(danglingItem));
    EXPECT_EQ(danglingItem->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

TEST_F(LcTreeCtrlTest, AnArchiveOpenedTwiceShowsItsChildrenOnceAndAnEmptyOneKeepsItsExpander)
{
    // A new archive file of two entities.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    _LtEntity *contents = LiEntityCreateDirectory("contents", nullptr);
    _LtEntity *archive = LiEntityCreateArchive(
        "shelf", folder.filePath(QStringLiteral("shelf.rla")).toUtf8().constData(), contents);
    ASSERT_NE(archive, nullptr);
    Child(m_root, archive);
    // The kit answers the archive's own type beside its root's.
    LtNat32 own = 0;
    ASSERT_EQ(LiEntityGetType(archive, &own), 1u);
    ASSERT_EQ(own, 5u);
    // The children are linked under the archive's root, not under the archive, yet the archive
    // lists both of them as its own.
    Dir(contents, "brick");
    Dir(contents, "clay");
    ASSERT_EQ(LfEntityChildren(archive).size(), 2u);
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    m_tree->LFM_SetEntity(m_root, 1);
    QTreeWidgetItem *item = m_tree->FindItem(archive);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Were the children added again at each opening, the count would grow to 4 and then 6.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        item->setExpanded(true);
        EXPECT_EQ(item->childCount(), 2);
        item->setExpanded(false);
    }
    // A child added while it is closed joins the items it has.
    _LtEntity *later = Dir(contents, "later");
    // The message names the archive's root as the parent. The tree has no item for that root, so
    // it has to find the archive's item from it.
    m_tree->LFM_AddEntity(contents, later);
    item->setExpanded(true);
    EXPECT_EQ(item->childCount(), 3);
    EXPECT_EQ(m_tree->FindItems(later, false).size(), 1u);
    // Its children leave through the archive's root.
    for (_LtEntity *child : LfEntityChildren(contents))
        m_tree->LFM_RemoveEntity(contents, child);
    EXPECT_EQ(item->childCount(), 0);

    // An empty archive keeps its expander when it is opened.
    _LtEntity *bare = LiEntityCreateDirectory("bare", nullptr);
    _LtEntity *empty = LiEntityCreateArchive(
        "empty", folder.filePath(QStringLiteral("empty.rla")).toUtf8().constData(), bare);
    ASSERT_NE(empty, nullptr);
    Child(m_root, empty);
    // This archive was linked after the tree had been filled, so the tree has to be brought up to
    // date before it has an item for it.
    m_tree->UpdateControls(0);
    QTreeWidgetItem *emptyItem = m_tree->FindItem(empty);
    ASSERT_NE(emptyItem, nullptr);
    emptyItem->setExpanded(true);
    EXPECT_EQ(emptyItem->childCount(), 0);
    EXPECT_FALSE(m_tree->ExpandedOnce(emptyItem));
    EXPECT_EQ(emptyItem->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Empties the tree before the archives it shows are destroyed. The cast states the type of the
    // null argument.
    m_tree->LFM_SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    LiEntityDestroy(archive);
    LiEntityDestroy(empty);
    LiEntityDestroy(contents);
    LiEntityDestroy(bare);
}

TEST_F(LcTreeCtrlTest, RemovingTheSelectedItemSelectsTheNextSiblingDeletingDoesNot)
{
    _LtEntity *a = Dir(m_root, "a"), *b = Dir(m_root, "b"), *c = Dir(m_root, "c");
    m_tree->LFM_SetEntity(m_root, 1);
    Expand(m_root);
    m_tree->LFM_SelectEntity(a, nullptr);
    ASSERT_TRUE(m_tree->FindItem(a)->isSelected());
    // Forgets the message of the selection made above, so the count below covers only the removal.
    m_parent->received.clear();
    m_tree->LFM_RemoveEntity(m_root, a);
    EXPECT_TRUE(m_tree->FindItem(b)->isSelected());
    ASSERT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectEntity), 1);
    // The one message names b, the sibling that followed a, as the new selection.
    EXPECT_EQ(m_parent->entities, std::vector<_LtEntity *>{b});
    m_parent->received.clear();
    m_tree->LFM_DeleteEntity(b, "b");
    EXPECT_EQ(m_tree->FindItem(b), nullptr);
    EXPECT_TRUE(m_tree->selectedItems().isEmpty());
    // A deletion empties the selection without a message and without moving on to c, although c is
    // still there.
    EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectEntity), 0);
    EXPECT_NE(m_tree->FindItem(c), nullptr);
    LiEntityDestroy(a);
}

TEST_F(LcTreeCtrlTest, UpAndDownSkipWhatTheSelectionMaskLeavesOut)
{
    // With the root hidden, its children are the top level items.
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    // Top level in name order: a, b (scheme), c (scheme), d, e (scheme).
    _LtEntity *a = Dir(m_root, "a");
    Child(m_root, LiEntityCreateScheme("b", nullptr, nullptr));
    Child(m_root, LiEntityCreateScheme("c", nullptr, nullptr));
    _LtEntity *d = Dir(m_root, "d");
    Child(m_root, LiEntityCreateScheme("e", nullptr, nullptr));
    const LtNat32 directory = LiEntityGetType(a, nullptr);
    _LtEntityMask *directories =
        LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &directory);
    // The mask limits what can be selected, not what is shown: the three schemes still have items,
    // which makes five at the top level.
    m_tree->LFM_ModifyControl(LcTreeCtrl::kSelectionMaskControl, directories, 0);
    m_tree->LFM_SetEntity(m_root, 1);
    ASSERT_EQ(m_tree->topLevelItemCount(), 5);
    m_tree->LFM_SelectEntity(a, nullptr);
    struct Case
    {
        Qt::Key key;
        _LtEntity *caret;
    };
    // Each row starts from the caret the row before it left. The second Down finds only e below d,
    // which cannot be selected, so the caret stays on d instead of landing on e or leaving the
    // tree.
    const Case cases[] = {
        {Qt::Key_Down, d},     // past b and c
        {Qt::Key_Down, d},     // only e below: it stays
        {Qt::Key_Up, a},       // past c and b
        {Qt::Key_Up, a},       // nothing above
        {Qt::Key_PageDown, d}, // lands on e, the nearest back is d
        {Qt::Key_PageUp, a},
    };
    for (const Case &c : cases) {
        QTest::keyClick(m_tree, c.key);
        EXPECT_EQ(LcTreeCtrl::EntityOf(m_tree->currentItem()), c.caret) << c.key;
    }
}

TEST_F(LcTreeCtrlTest, FifteenHundredCutEntitiesAreDimmedAndUndimmed)
{
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    _LtEntityRef *list = nullptr;
    // Prepending reverses the order of the list, which does not matter here because only the
    // numbers of items are compared.
    for (int i = 0; i < 1500; ++i)
        list = LiEntityRefPrepend(list, Dir(m_root, ("m" + std::to_string(i)).c_str()));
    m_tree->LFM_SetEntity(m_root, 1);
    ASSERT_EQ(m_tree->topLevelItemCount(), 1500);
    ASSERT_EQ(m_tree->CutEntity(list), 0u);
    EXPECT_EQ(m_tree->CutCount(), 1500);
    int dimmed = 0;
    for (int i = 0; i < 1500; ++i)
        dimmed += m_tree->IsCutItem(m_tree->topLevelItem(i));
    EXPECT_EQ(dimmed, 1500);
    // New content replaces the cut entities on the clipboard. The tree gets no message from the
    // test and has to notice this by itself.
    QGuiApplication::clipboard()->setText(QStringLiteral("elsewhere"));
    EXPECT_EQ(m_tree->CutCount(), 0);
    dimmed = 0;
    for (int i = 0; i < 1500; ++i)
        dimmed += m_tree->IsCutItem(m_tree->topLevelItem(i));
    EXPECT_EQ(dimmed, 0);
    // Taking the marks off must not clear the clipboard, which now holds someone else's text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("elsewhere"));
    // The list is still the test's own after CutEntity. The entities in it stay linked under the
    // root and go with it.
    LiEntityRefDestroy(list);
}

TEST_F(LcTreeCtrlTest, ATickedValueShowsTheTickedBoxAndAFilterChangeKeepsWhatPasses)
{
    m_tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kTickBoxes);
    m_tree->LFM_ModifyControl(LcTreeCtrl::kTickValueControl, reinterpret_cast<void *>(&TickOdd), 0);
    _LtEntity *x = Dir(m_root, "x-ticked");
    _LtEntity *plain = Dir(m_root, "plain");
    _LtEntity *scheme = Child(m_root, LiEntityCreateScheme("scheme", nullptr, nullptr));
    m_tree->LFM_SetEntity(m_root, 1);
    EXPECT_EQ(m_tree->FindItem(x)->checkState(0), Qt::Checked);
    EXPECT_EQ(m_tree->FindItem(plain)->checkState(0), Qt::Unchecked);

    // The pointer is kept to show later that the item is the same object and was not removed and
    // built again.
    QTreeWidgetItem *kept = m_tree->FindItem(plain);
    ASSERT_NE(m_tree->FindItem(scheme), nullptr);
    const LtNat32 directory = LiEntityGetType(x, nullptr);
    _LtEntityMask *directories =
        LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &directory);
    m_tree->LFM_ModifyControl(LcTreeCtrl::kFilterMaskControl, directories, 0);
    EXPECT_EQ(m_tree->FindItem(scheme), nullptr);
    EXPECT_EQ(m_tree->FindItem(plain), kept);
    // The two directories pass the filter and the scheme does not.
    EXPECT_EQ(m_tree->topLevelItemCount(), 2);
    // Back to every kind: the scheme returns, the rest stays.
    m_tree->LFM_ModifyControl(LcTreeCtrl::kFilterMaskControl, reinterpret_cast<_LtEntityMask *>(5), 0);
    EXPECT_NE(m_tree->FindItem(scheme), nullptr);
    EXPECT_EQ(m_tree->FindItem(plain), kept);
}

TEST_F(LcTreeCtrlTest, ADragOfTheSelectionLeavesTheClipboardAndDestroysNothing)
{
    _LtEntity *a = Dir(m_root, "a");
    m_tree->LFM_SetEntity(m_root, 1);
    Expand(m_root);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // Nothing selected: no drag.
    int runs = 0;
    // Stands in for the drag loop and plays the drop target: it reads the entities back from the
    // data, destroys what it read and deletes the data, which is its own to delete.
    m_tree->SetDragRunner([&](QMimeData *data, Qt::DropActions allowed) {
        ++runs;
        EXPECT_TRUE(m_tree->IsSourceDrag());
        EXPECT_TRUE(allowed & Qt::MoveAction);
        LcObject::Read read;
        EXPECT_EQ(LfReadDataObjects(data, LcOleMimeData::kHeaderFormat, &read), LcObject::eOK);
        EXPECT_EQ(read.entities.size(), 1u);
        read.DestroyEntities();
        delete data;
        // Answers that the target moved the entities. Even then the source must not destroy a,
        // which is checked below by reading its name.
        return Qt::MoveAction;
    });
    // With an empty selection the runner must not be called at all.
    m_tree->DoADragDrop(7);
    EXPECT_EQ(runs, 0);
    m_tree->LFM_SelectEntity(a, nullptr);
    m_tree->DoADragDrop(7);
    EXPECT_EQ(runs, 1);
    // The mark of a running drag, seen as set inside the runner, has to be cleared again once the
    // drag is over.
    EXPECT_FALSE(m_tree->IsSourceDrag());
    EXPECT_NE(LfEntityName(a), "");
    // The text set before the drag is still there, so the dragged data did not pass through the
    // clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}
