// The entity list: collation order with ".." first, the ".." item's click
// and Enter, removals that report a neighbour, appends that select, tick
// boxes that toggle without selecting and show the ticked picture for a
// non-zero value, and another window's selection that only focuses.
#include "FwTestSupport.h"

#include "CWidgets/LcListCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "sn_api.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

namespace
{
// Adds the reports these tests need to the base recorder. The received list grows with each
// report, while entities is overwritten and holds the latest one.
class ListParent : public RecordingWnd
{
public:
    using RecordingWnd::RecordingWnd;
    unsigned LFM_UpdateSelectParent(_LtEntity *entity) override
    {
        received.push_back(LcFwId::LFM_UpdateSelectParent);
        entities.assign(1, entity);
        return 0;
    }
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned) override
    {
        received.push_back(LcFwId::LFM_UpdateEntityChanged);
        entities.assign(1, entity);
        return 0;
    }
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *) override
    {
        received.push_back(LcFwId::LFM_UpdateSetEntity);
        // An empty chain is noted as a null entity, so entities still has one element to read.
        entities.assign(1, chain ? chain->entity : nullptr);
        return 0;
    }
};

// The tick values behind the two callbacks, which are plain functions and cannot reach the
// fixture. TearDown clears them, because the keys are entities that no longer exist by then.
std::map<_LtEntity *, int> g_ticks;

int TickValue(_LtEntity *e)
{
    // An entity not in the map yet is added with 0, so it counts as unticked.
    return g_ticks[e];
}

int TickToggle(_LtEntity *e, int *changed)
{
    // Switches between 0 and 1, reports the change and returns the new value. Two calls in a row
    // therefore restore the start, which is how a double toggle would show.
    g_ticks[e] = !g_ticks[e];
    *changed = 1;
    return g_ticks[e];
}

class LcListCtrlTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_top = LiEntityCreateDirectory("top", nullptr);
        m_root = LiEntityCreateDirectory("library", nullptr);
        ASSERT_EQ(LiEntitySetEntity(m_top, m_root, nullptr, 0x20000), 0u);
        // The names mix upper and lower case and include an umlaut, so a comparison by character
        // codes would order them differently from a collation. They also fix the indices in
        // m_children: 0 is walnut, 1 is Brick and 2 is ash.
        for (const char *name : {"walnut", "Brick", "ash", "Äpfel", "brick 2", "Zinc", "concrete"})
            Add(name);
        m_parent = std::make_unique<ListParent>();
        m_parent->resize(400, 400);
        m_list = new LcListCtrl(m_parent.get());
        m_list->setGeometry(0, 0, 400, 400);
        m_parent->show();
        m_list->LFM_SetActive(1, 0);
    }
    void TearDown() override
    {
        // Deletes the list together with its parent before the entities it shows are destroyed.
        m_parent.reset();
        LiEntityDestroy(m_top);
        g_ticks.clear();
        FwTest::TearDown();
    }
    // Adds the entity in the kit without telling the list. A test that wants it shown calls
    // LFM_AddEntity as well.
    _LtEntity *Add(const char *name)
    {
        _LtEntity *e = LiEntityCreateDirectory(name, nullptr);
        EXPECT_EQ(LiEntitySetEntity(m_root, e, nullptr, 0x20000), 0u);
        m_children.push_back(e);
        return e;
    }
    QStringList Texts() const
    {
        QStringList out;
        for (int i = 0; i < m_list->count(); ++i)
            out << m_list->item(i)->text();
        return out;
    }
    // Clicks the centre of the item, which lands on the label and not on a tick box.
    void Click(int index)
    {
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {},
                          m_list->visualItemRect(m_list->item(index)).center());
    }
    _LtEntity *m_top = nullptr, *m_root = nullptr;
    std::vector<_LtEntity *> m_children;
    std::unique_ptr<ListParent> m_parent;
    LcListCtrl *m_list = nullptr;
};
} // namespace

TEST_F(LcListCtrlTest, NamesSortInCollationOrderWithTheParentFirst)
{
    m_list->LFM_ModifyStyle(0, LcListCtrl::kShowParent);
    m_list->LFM_SetEntity(m_root, 1);
    QStringList names{"walnut", "Brick", "ash", "Äpfel", "brick 2", "Zinc", "concrete"};
    // The expected order comes from the same kind of collator at run time, so the test does not
    // rely on one fixed locale.
    QCollator collator;
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    names.prepend("..");
    EXPECT_EQ(Texts(), names);
    // Sorting off keeps the kit's order.
    m_list->LFM_ModifyStyle(0, LcListCtrl::kShowParent | LcListCtrl::kSortingOff);
    // The changed sorting takes effect with this call; clearing kShowParent further down needs
    // none.
    m_list->UpdateControls();
    // (the kit's children come newest first).
    EXPECT_EQ(Texts(), (QStringList{"..", "concrete", "Zinc", "brick 2", "Äpfel", "ash", "Brick", "walnut"}));
    // Clearing show parent takes the ".." item away at once.
    m_list->LFM_ModifyStyle(LcListCtrl::kShowParent, 0);
    EXPECT_EQ(m_list->count(), 7);
    EXPECT_FALSE(m_list->IsParentItem(0));
}

TEST_F(LcListCtrlTest, TheParentItemReportsItsClickAndEnterStepsOut)
{
    m_list->LFM_ModifyStyle(0, LcListCtrl::kShowParent);
    m_list->LFM_SetEntity(m_root, 1);
    ASSERT_TRUE(m_list->IsParentItem(0));
    // A click on ".." reports the directory being shown, and Enter then asks for the one above it,
    // here "top".
    Click(0);
    ASSERT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectParent), 1);
    EXPECT_EQ(m_parent->entities.front(), m_root);
    QTest::keyClick(m_list, Qt::Key_Return);
    ASSERT_EQ(m_parent->Count(LcFwId::LFM_UpdateSetEntity), 1);
    EXPECT_EQ(m_parent->entities.front(), m_top);
    // Enter on an entity steps into it.
    Click(1);
    QTest::keyClick(m_list, Qt::Key_Return);
    // The parent records the request without acting on it, so the list still shows the same root
    // and item 1 can be read again.
    EXPECT_EQ(m_parent->entities.front(), m_list->EntityAt(1));
    // The click on an ordinary item must not count as another click on "..".
    EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectParent), 1);
}

TEST_F(LcListCtrlTest, RemovalsReportANeighbourAndAnAppendIsSelected)
{
    m_list->LFM_SetEntity(m_root, 1);
    const int last = m_list->count() - 1;
    // Both entities are read before the removal, because the positions shift once the item is
    // gone. The last item has no successor, so the neighbour to report is the one before it.
    _LtEntity *lastEntity = m_list->EntityAt(last);
    _LtEntity *before = m_list->EntityAt(last - 1);
    // Drops the earlier reports, so the count below covers the removal alone.
    m_parent->received.clear();
    m_list->LFM_RemoveEntity(m_root, lastEntity);
    ASSERT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectEntity), 1);
    EXPECT_EQ(m_parent->entities, std::vector<_LtEntity *>{before});

    _LtEntity *added = Add("birch");
    // The kit was changed first and the list is told afterwards, so the list can look up the new
    // child.
    m_list->LFM_AddEntity(m_root, added);
    const int index = m_list->FindItem(added);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(m_list->item(index)->isSelected());
    EXPECT_EQ(m_list->SelectedEntity(), added);

    // The only item removed selects none.
    _LtEntity *alone = LiEntityCreateDirectory("alone", nullptr);
    _LtEntity *only = LiEntityCreateDirectory("only", nullptr);
    ASSERT_EQ(LiEntitySetEntity(alone, only, nullptr, 0x20000), 0u);
    // A directory with a single child, to reach the case where a removal leaves no neighbour.
    m_list->LFM_SetEntity(alone, 1);
    m_list->LFM_SelectEntity(only, nullptr);
    ASSERT_EQ(m_list->count(), 1);
    m_parent->received.clear();
    m_list->LFM_RemoveEntity(alone, only);
    EXPECT_EQ(m_list->count(), 0);
    EXPECT_EQ(m_list->SelectedEntity(), nullptr);
    // With nothing left to select there is no report at all, not one with a null entity.
    EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectEntity), 0);
    // Moves the list back to the other directory before this one is destroyed, so that it does not
    // keep showing a deleted root.
    m_list->LFM_SetEntity(m_root, 1);
    LiEntityDestroy(alone);
}

TEST_F(LcListCtrlTest, ATickBoxClickTogglesWithoutSelecting)
{
    // Set before the list is filled, so walnut starts ticked and Brick does not.
    g_ticks[m_children[0]] = 1;
    m_list->LFM_ModifyControl(LcListCtrl::kTickValueControl, reinterpret_cast<void *>(&TickValue), 0);
    m_list->LFM_ModifyControl(LcListCtrl::kTickToggleControl, reinterpret_cast<void *>(&TickToggle), 0);
    m_list->LFM_ModifyControl(LcListCtrl::kViewModeControl, nullptr, 0);
    m_list->LFM_ModifyStyle(0, LcListCtrl::kTickBoxes);
    m_list->LFM_SetEntity(m_root, 1);
    const int walnut = m_list->FindItem(m_children[0]);
    const int brick = m_list->FindItem(m_children[1]);
    // A non-zero value shows the ticked box.
    EXPECT_EQ(m_list->item(walnut)->checkState(), Qt::Checked);
    EXPECT_EQ(m_list->item(brick)->checkState(), Qt::Unchecked);

    // Describes the item to the style as a view would, so that the style can say where the tick
    // box lies. The features and the text are filled in because the layout depends on them.
    QStyleOptionViewItem option;
    option.rect = m_list->visualItemRect(m_list->item(brick));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = m_list->item(brick)->text();
    const QRect box = m_list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_list);
    m_parent->received.clear();
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(m_list->item(brick)->checkState(), Qt::Checked);
    EXPECT_EQ(g_ticks[m_children[1]], 1);
    // The click on the box changed the value without touching the selection, and the parent heard
    // nothing.
    EXPECT_TRUE(m_list->selectedItems().isEmpty());
    EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectEntity), 0);
    // A click on the label selects.
    Click(brick);
    EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectEntity), 1);
    EXPECT_EQ(m_list->item(brick)->checkState(), Qt::Checked);
    // A click on the box after a click on the label toggles once: the
    // view's own check handling never flips it back on the release.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, box.center());
    // Brick went from 0 to 1 with the first click on its box and returns to 0 now. A second toggle
    // on release would have left it at 1.
    EXPECT_EQ(g_ticks[m_children[1]], 0);
    EXPECT_EQ(m_list->item(brick)->checkState(), Qt::Unchecked);
}

TEST_F(LcListCtrlTest, AnotherWindowsSelectionFocusesWithoutSelecting)
{
    m_list->LFM_SetEntity(m_root, 1);
    // Not shown; its address merely serves as a sender that is not this list.
    QWidget other;
    const int index = m_list->FindItem(m_children[2]);
    m_list->LFM_SelectEntity(m_children[2], &other);
    EXPECT_EQ(m_list->currentRow(), index);
    EXPECT_FALSE(m_list->item(index)->isSelected());
    // With a null sender the same call does select the item.
    m_list->LFM_SelectEntity(m_children[2], nullptr);
    EXPECT_TRUE(m_list->item(index)->isSelected());
}

TEST_F(LcListCtrlTest, LeavesAndFilteredRoots)
{
    // A leaf given while leaves are hidden is ignored.
    _LtEntity *gone = LiEntityCreateDirectory("gone", nullptr);
    // The target of the reference is destroyed next, which leaves a reference that leads nowhere
    // and counts as a leaf.
    _LtEntity *leaf = LiEntityCreateReference("dangling", gone);
    LiEntityDestroy(gone);
    m_list->LFM_SetEntity(m_root, 1);
    m_list->LFM_SetEntity(leaf, 1);
    // The refused leaf leaves both the earlier root and its seven items in place.
    EXPECT_EQ(m_list->GetEntity(), m_root);
    EXPECT_EQ(m_list->count(), 7);
    // A root none of whose children passes the filter (a scheme with a
    // directory in it, under a filter of schemes): listed alone with leaves
    // shown, empty with leaves hidden.
    _LtEntity *lonely = LiEntityCreateScheme("lonely", nullptr, nullptr);
    ASSERT_NE(lonely, nullptr);
    LiEntitySetEntity(lonely, LiEntityCreateDirectory("inside", nullptr), nullptr, 0x20000);
    // The type is asked of the entity itself, so the mask fits whatever number the kit uses for
    // schemes.
    const LtNat32 scheme = LiEntityGetType(lonely, nullptr);
    _LtEntityMask *schemes = LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &scheme);
    ASSERT_NE(schemes, nullptr);
    m_list->LFM_ModifyControl(LcListCtrl::kFilterMaskControl, schemes, 0);
    m_list->LFM_SetEntity(lonely, 1);
    // The directory inside does not pass the filter and the scheme may not be listed as a leaf
    // yet, so nothing is shown.
    EXPECT_EQ(m_list->count(), 0);
    m_list->LFM_ModifyStyle(0, LcListCtrl::kShowLeaves);
    // The style change alone does not refill the list here; after this call the root stands in it
    // as the one item.
    m_list->UpdateControls();
    ASSERT_EQ(m_list->count(), 1);
    EXPECT_EQ(m_list->EntityAt(0), lonely);
    LiEntityDestroy(lonely);
    LiEntityDestroy(leaf);
}

TEST_F(LcListCtrlTest, ARenameTheKitRefusesKeepsTheOldLabel)
{
    m_list->LFM_SetEntity(m_root, 1);
    _LtEntity *ash = m_children[2];
    struct Case
    {
        bool readOnly;
        const char *typed;
        std::string name;
        int reports;
    };
    // The cases build on each other. The first types "oak" with trailing spaces, which are
    // expected to be cut off; the second is refused and must still find "oak". Reports add up over
    // both, so 1 in the second row means that no new one came.
    const Case cases[] = {
        {false, "oak   ", "oak", 1},
        {true, "pine", "oak", 1},
    };
    for (const Case &c : cases) {
        // Set through the kit just before the second rename, so the refusal comes from the entity
        // and not from the list: EditRename still opens its editor.
        if (c.readOnly) {
            LtData flag{};
            flag.type = LtTypeBitfield;
            flag.value.n32 = 0x80000000u | 0x92;
            ASSERT_EQ(LiEntitySetVariable(ash, 0x8009, &flag), 0u);
        }
        ASSERT_EQ(m_list->EditRename(ash), 0u);
        auto *editor = m_list->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        // Selects the old name, so the typed text replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits from the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(LfEntityName(ash), c.name) << c.typed;
        // The label is compared with the entity's name as well, since the view could keep the
        // typed text even though the kit turned it down.
        EXPECT_EQ(m_list->item(m_list->FindItem(ash))->text(), QString::fromStdString(c.name)) << c.typed;
        EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateEntityChanged), c.reports) << c.typed;
    }
    // The directory "top" is above the shown root and has no item in the list, so no editor can be
    // opened for it.
    EXPECT_EQ(m_list->EditRename(m_top), 0x40000002u);
}
