// Keys and clicks of the entity tree and list that go up to the parent:
// every key down and up with its key number, Control+C and Control+V held
// back while the current entity is outside the cut-copy mask, the left
// button's release; and the tree's tick boxes, toggled on release for the
// selected items that carry one, through the toggle function or the
// widget's own answers; and the name control's edit, which reports its key
// ups and releases.
#include "FwTestSupport.h"

#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcName.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Misc/LcEditName.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetName.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "sn_api.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// A parent that keeps the key and mouse reports and the preview requests.
class InputParent : public RecordingWnd
{
public:
    using RecordingWnd::RecordingWnd;
    unsigned LFM_UpdateMessage(unsigned message, long value) override
    {
        reports.emplace_back(message, value);
        return 0;
    }
    unsigned LFM_UpdatePreview(unsigned) override
    {
        ++previews;
        return 0;
    }
    std::vector<std::pair<unsigned, long>> reports;
    int previews = 0;
};

_LtEntityMask *OnlyKind(LtNat32 kind)
{
    return LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &kind);
}

constexpr LtNat32 kMaterialKind = 3;

_LtEntity *Dir(_LtEntity *parent, const char *name)
{
    _LtEntity *child = LiEntityCreateDirectory(name, nullptr);
    EXPECT_EQ(LiEntitySetEntity(parent, child, nullptr, 0x20000), 0u);
    return child;
}

// One key and what the parent hears of it.
struct KeyCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool materialsOnly; // the cut-copy mask leaves the directories out
    bool select;        // the first item is selected first
    long number;        // the reported key number
    bool downReported;
};

const KeyCase kKeyCases[] = {
    {"a letter", Qt::Key_A, Qt::NoModifier, true, true, 65, true},
    {"down arrow", Qt::Key_Down, Qt::NoModifier, true, true, 40, true},
    {"escape", Qt::Key_Escape, Qt::NoModifier, false, true, 27, true},
    {"page up", Qt::Key_PageUp, Qt::NoModifier, false, true, 33, true},
    {"copy outside the mask", Qt::Key_C, Qt::ControlModifier, true, true, 67, false},
    {"paste outside the mask", Qt::Key_V, Qt::ControlModifier, true, true, 86, false},
    {"copy inside the mask", Qt::Key_C, Qt::ControlModifier, false, true, 67, true},
    {"a plain c outside the mask", Qt::Key_C, Qt::NoModifier, true, true, 67, true},
    {"cut outside the mask", Qt::Key_X, Qt::ControlModifier, true, true, 88, true},
};

// Sends each key to the control and checks the reports: the key down (when
// it goes up at all), then the key up, which always does.
template <class C>
void RunKeys(C &control, InputParent &parent, _LtEntity *first,
             const std::function<void(_LtEntity *)> &select)
{
    for (const KeyCase &c : kKeyCases) {
        SCOPED_TRACE(c.name);
        control.LFM_ModifyControl(
            C::kCutCopyMaskControl,
            c.materialsOnly ? static_cast<void *>(OnlyKind(kMaterialKind)) : reinterpret_cast<void *>(5), 0);
        if (c.select)
            select(first);
        parent.reports.clear();
        QTest::keyClick(&control, c.key, c.modifiers);
        // Control itself is a key (17) and goes up around the other.
        const bool control = c.modifiers & Qt::ControlModifier;
        std::vector<std::pair<unsigned, long>> expected;
        if (control)
            expected.emplace_back(0x100u, 17l);
        if (c.downReported)
            expected.emplace_back(0x100u, c.number);
        expected.emplace_back(0x101u, c.number);
        if (control)
            expected.emplace_back(0x101u, 17l);
        EXPECT_EQ(parent.reports, expected);
    }
}

class EntityControlInputTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_root = LiEntityCreateDirectory("root", nullptr);
        for (const char *name : {"ash", "brick", "clay", "dune"})
            m_children.push_back(Dir(m_root, name));
        m_parent = std::make_unique<InputParent>();
        m_parent->resize(300, 400);
        m_parent->show();
    }
    void TearDown() override
    {
        m_parent.reset();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    _LtEntity *m_root = nullptr;
    std::vector<_LtEntity *> m_children;
    std::unique_ptr<InputParent> m_parent;
};
} // namespace

TEST_F(EntityControlInputTest, TheTreeReportsKeysAndHoldsBackCopyAndPasteOutsideTheCutCopyMask)
{
    auto *tree = new LcTreeCtrl(m_parent.get());
    tree->setGeometry(0, 0, 300, 400);
    tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    tree->LFM_SetActive(1, 0);
    tree->LFM_SetEntity(m_root, 1);
    tree->show();
    tree->setFocus();
    RunKeys(*tree, *m_parent, m_children[0],
            [tree](_LtEntity *e) { tree->SelectMultiple(tree->FindItem(e), 0); });
    // With nothing selected the copy goes up whatever the mask.
    tree->LFM_ModifyControl(LcTreeCtrl::kCutCopyMaskControl, OnlyKind(kMaterialKind), 0);
    tree->clearSelection();
    m_parent->reports.clear();
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    ASSERT_GE(m_parent->reports.size(), 2u);
    EXPECT_EQ(m_parent->reports[1], std::make_pair(0x100u, 67l));
}

TEST_F(EntityControlInputTest, TheListReportsKeysAndHoldsBackCopyAndPasteOutsideTheCutCopyMask)
{
    auto *list = new LcListCtrl(m_parent.get());
    list->setGeometry(0, 0, 300, 400);
    list->LFM_SetActive(1, 0);
    list->LFM_SetEntity(m_root, 1);
    list->show();
    list->setFocus();
    RunKeys(*list, *m_parent, m_children[0], [list](_LtEntity *e) {
        list->setCurrentRow(list->FindItem(e));
        list->item(list->FindItem(e))->setSelected(true);
    });
}

TEST_F(EntityControlInputTest, ALeftButtonReleaseIsReportedByTheTreeAndTheList)
{
    auto *tree = new LcTreeCtrl(m_parent.get());
    tree->setGeometry(0, 0, 150, 400);
    auto *list = new LcListCtrl(m_parent.get());
    list->setGeometry(150, 0, 150, 400);
    for (LcMsgMap *control : std::initializer_list<LcMsgMap *>{tree, list}) {
        control->LFM_SetActive(1, 0);
        control->LFM_SetEntity(m_root, 1);
    }
    tree->show();
    list->show();
    struct Case
    {
        const char *name;
        QWidget *viewport;
        QPoint at;
    };
    const Case cases[] = {
        {"tree item", tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center()},
        {"tree empty space", tree->viewport(), QPoint(10, 390)},
        {"list item", list->viewport(), list->visualItemRect(list->item(0)).center()},
        {"list empty space", list->viewport(), QPoint(10, 390)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_parent->reports.clear();
        QTest::mouseClick(c.viewport, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(m_parent->reports, (std::vector<std::pair<unsigned, long>>{{0x202u, 0l}}));
        // The right button's release is not reported.
        m_parent->reports.clear();
        QTest::mouseRelease(c.viewport, Qt::RightButton, {}, c.at);
        EXPECT_TRUE(m_parent->reports.empty());
    }
}

namespace
{
std::map<_LtEntity *, int> g_ticks;

int TickValue(_LtEntity *e)
{
    return g_ticks[e];
}

int TickToggle(_LtEntity *e, int *changed)
{
    g_ticks[e] = !g_ticks[e];
    *changed = 1;
    return g_ticks[e];
}

// "brick" has no tick box.
int HasTick(_LtEntity *e)
{
    LtData name{};
    LiEntityGetVariable(e, 0x8001, &name);
    return !(name.value.str && name.value.str[0] == 'b');
}

QRect TickBox(LcTreeCtrl &tree, QTreeWidgetItem *item)
{
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    return tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
}

// A tree handle with tick boxes of its own: the value is the entity's
// count of clicks, odd is ticked; a click reports a change.
class CountingTreeWidget : public LcWidgetTreeCtrl
{
public:
    int OnGetTickBoxValue(_LtEntity *entity) override { return clicks[entity] % 2; }
    int OnTickBoxClick(_LtEntity *entity, int *changed) override
    {
        *changed = 1;
        return ++clicks[entity] % 2;
    }
    int EntityHasTickBox(_LtEntity *entity) override { return HasTick(entity); }
    std::map<_LtEntity *, int> clicks;
};
} // namespace

TEST_F(EntityControlInputTest, ATreeTickBoxTogglesOnReleaseEverySelectedItemThatHasOne)
{
    auto *tree = new LcTreeCtrl(m_parent.get());
    tree->setGeometry(0, 0, 300, 400);
    g_ticks.clear();
    g_ticks[m_children[2]] = 1; // clay starts ticked
    tree->LFM_ModifyControl(LcTreeCtrl::kTickValueControl, reinterpret_cast<void *>(&TickValue), 0);
    tree->LFM_ModifyControl(LcTreeCtrl::kTickToggleControl, reinterpret_cast<void *>(&TickToggle), 0);
    tree->LFM_ModifyControl(LcTreeCtrl::kHasTickControl, reinterpret_cast<void *>(&HasTick), 0);
    tree->LFM_ModifyStyle(0,
                          LcTreeCtrl::kTickBoxes | LcTreeCtrl::kRootHidden | LcTreeCtrl::kMultipleSelection);
    tree->LFM_SetActive(1, 0);
    tree->LFM_SetEntity(m_root, 1);
    tree->show();
    QTreeWidgetItem *ash = tree->FindItem(m_children[0]), *brick = tree->FindItem(m_children[1]),
                    *clay = tree->FindItem(m_children[2]), *dune = tree->FindItem(m_children[3]);
    EXPECT_FALSE(brick->data(0, Qt::CheckStateRole).isValid());
    EXPECT_EQ(clay->checkState(0), Qt::Checked);

    // The range ash to clay, then a Shift click on clay's box keeps the
    // range and toggles ash and clay; brick has no box, dune is outside.
    tree->SelectMultiple(ash, 0);
    tree->SelectMultiple(clay, LcTreeCtrl::kShiftKey);
    ASSERT_EQ(tree->SelectedItems().size(), 3u);
    m_parent->previews = 0;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, TickBox(*tree, clay).center());
    EXPECT_EQ(tree->SelectedItems().size(), 3u);
    EXPECT_EQ(ash->checkState(0), Qt::Checked);
    EXPECT_EQ(clay->checkState(0), Qt::Unchecked);
    EXPECT_EQ(g_ticks[m_children[0]], 1);
    EXPECT_EQ(g_ticks[m_children[2]], 0);
    EXPECT_EQ(g_ticks.count(m_children[1]), 0u);
    EXPECT_EQ(dune->checkState(0), Qt::Unchecked);
    EXPECT_EQ(m_parent->previews, 2);

    // A click on the caret's box is no rename, and the view itself never
    // flips the box a second time.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, TickBox(*tree, clay).center());
    EXPECT_FALSE(tree->RenamePending());
    EXPECT_EQ(tree->SelectedItems(), std::vector<QTreeWidgetItem *>{clay});
    EXPECT_EQ(clay->checkState(0), Qt::Checked);
    EXPECT_EQ(g_ticks[m_children[2]], 1);
    // A click on the label toggles nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(dune).center());
    EXPECT_EQ(dune->checkState(0), Qt::Unchecked);
    EXPECT_EQ(g_ticks[m_children[3]], 0);
}

TEST_F(EntityControlInputTest, WithoutFunctionsTheTreeAsksItsWidgetForTickBoxes)
{
    CountingTreeWidget widget;
    widget.clicks[m_children[0]] = 1; // ash starts ticked
    ASSERT_EQ(LcTreeCtrl::CreateForWidget(&widget, m_parent.get(), "tree", 0, 0, 1), 0);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    auto *tree = dynamic_cast<LcTreeCtrl *>(widget.GetWindow());
    ASSERT_NE(tree, nullptr);
    tree->setGeometry(0, 0, 300, 400);
    ASSERT_EQ(widget.HideRoot(1), 0u);
    ASSERT_EQ(widget.ShowTickBoxes(1), 0u);
    tree->LFM_SetActive(1, 0);
    tree->LFM_SetEntity(m_root, 1);
    QTreeWidgetItem *ash = tree->FindItem(m_children[0]), *brick = tree->FindItem(m_children[1]),
                    *dune = tree->FindItem(m_children[3]);
    EXPECT_EQ(ash->checkState(0), Qt::Checked);
    EXPECT_FALSE(brick->data(0, Qt::CheckStateRole).isValid());
    EXPECT_EQ(dune->checkState(0), Qt::Unchecked);
    m_parent->previews = 0;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, TickBox(*tree, dune).center());
    EXPECT_EQ(widget.clicks[m_children[3]], 1);
    EXPECT_EQ(dune->checkState(0), Qt::Checked);
    EXPECT_EQ(m_parent->previews, 1);
    // The tick-box mask leaves the directories out after a rebuild.
    ASSERT_EQ(widget.SetTickBoxesMask(OnlyKind(kMaterialKind)), 0u);
    tree->UpdateControls(0);
    EXPECT_FALSE(tree->FindItem(m_children[0])->data(0, Qt::CheckStateRole).isValid());
}

TEST_F(EntityControlInputTest, ControlCInTheTreeOrTheListLeavesTheClipboardToTheParent)
{
    auto *tree = new LcTreeCtrl(m_parent.get());
    tree->setGeometry(0, 0, 150, 400);
    auto *list = new LcListCtrl(m_parent.get());
    list->setGeometry(150, 0, 150, 400);
    tree->LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    for (LcMsgMap *control : std::initializer_list<LcMsgMap *>{tree, list}) {
        control->LFM_SetActive(1, 0);
        control->LFM_SetEntity(m_root, 1);
    }
    tree->show();
    list->show();
    tree->SelectMultiple(tree->FindItem(m_children[1]), 0);
    list->setCurrentRow(list->FindItem(m_children[1]));
    // The view's own copy would put the label's text there, over whatever
    // the parent copies.
    for (QWidget *control : std::initializer_list<QWidget *>{tree, list}) {
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        m_parent->reports.clear();
        QTest::keyClick(control, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        ASSERT_GE(m_parent->reports.size(), 2u);
        EXPECT_EQ(m_parent->reports[1], std::make_pair(0x100u, 67l));
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(EntityControlInputTest, ControlASelectsTheWholeListOnlyWithMultipleSelectionAndReportsIt)
{
    auto *list = new LcListCtrl(m_parent.get());
    list->setGeometry(0, 0, 300, 400);
    list->LFM_SetActive(1, 0);
    list->LFM_SetEntity(m_root, 1);
    list->show();
    list->setFocus();
    struct Case
    {
        const char *name;
        bool multiple;
        size_t selected;
        int reports;
    };
    const Case cases[] = {{"single selection", false, 0, 0}, {"multiple selection", true, 4, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list->LFM_ModifyStyle(c.multiple ? 0 : LcListCtrl::kMultipleSelection,
                              c.multiple ? LcListCtrl::kMultipleSelection : 0);
        list->clearSelection();
        m_parent->received.clear();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(static_cast<size_t>(list->selectedItems().size()), c.selected);
        EXPECT_EQ(m_parent->Count(LcFwId::LFM_UpdateSelectEntity), c.reports);
        if (c.reports) {
            EXPECT_EQ(m_parent->entities.size(), c.selected);
        }
    }
}

TEST_F(EntityControlInputTest, TheNameControlsEditReportsKeyUpsByTheirNumbersAndItsRelease)
{
    LcWidgetName widget;
    ASSERT_EQ(widget.Create(m_parent.get(), "", 1), 0u);
    ASSERT_EQ(widget.MoveWindow(0, 0, 300, 30, 1), 0u);
    ASSERT_EQ(widget.SetActive(1, 0), 0u);
    auto *control = dynamic_cast<LcName *>(widget.GetWindow());
    ASSERT_NE(control, nullptr);
    LcEditName *edit = control->Edit();
    edit->setFocus();
    m_parent->reports.clear();
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_parent->reports,
              (std::vector<std::pair<unsigned, long>>{{0x101u, 65l}, {0x101u, 37l}, {0x202u, 0l}}));
}
