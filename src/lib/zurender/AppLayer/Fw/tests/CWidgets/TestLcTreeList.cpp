// The tree list: the first column lists the root's children and a
// selection fills the next; opening an expandable entity in the last column
// shifts the columns onto the parent stack and the ".." item brings them
// back; depth changes, column look-ups, pass-on codes and removals of
// entities that wait on the stack.
#include "FwTestSupport.h"
#include "NamedDirectories.h"

#include "Api/LfRouting.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeList.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeList.h"
#include "sn_api.h"

#include <QTest>

#include <map>
#include <memory>
#include <string>

namespace
{
// The kit's predefined mask of no kind of entity.
_LtEntityMask *const kNoKind = reinterpret_cast<_LtEntityMask *>(1);

class LcTreeListTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        // root / {alpha / {a1 / {a11 / {a111}}, a2}, beta}
        m_root = Dir("root", nullptr);
        Dir("alpha", m_root);
        Dir("beta", m_root);
        Dir("a1", E("alpha"));
        Dir("a2", E("alpha"));
        Dir("a11", E("a1"));
        Dir("a111", E("a11"));
        m_host = std::make_unique<LcCWnd>();
        m_host->resize(600, 300);
        m_widget = std::make_unique<LcWidgetTreeList>();
        ASSERT_EQ(m_widget->Create(m_host.get(), "", 1), 0u);
        m_host->show();
        ASSERT_EQ(m_widget->SetActive(1, 0), 0u);
        ASSERT_EQ(m_widget->MoveWindow(0, 0, 600, 300, 1), 0u);
        ASSERT_NE(Control(), nullptr);
        ASSERT_TRUE(Control()->IsInitialised());
        ASSERT_EQ(m_widget->SetEntity(m_root, 1), 0u);
    }
    void TearDown() override
    {
        // The control deletes its columns; the handle goes after its window.
        m_host.reset();
        m_widget.reset();
        LiEntityDestroy(m_root);
        FwTest::TearDown();
    }
    _LtEntity *Dir(const char *name, _LtEntity *parent) { return m_dirs.Add(name, parent); }
    _LtEntity *E(const std::string &name) { return m_dirs.At(name); }
    LcTreeList *Control() { return dynamic_cast<LcTreeList *>(m_widget->GetWindow()); }
    LcListCtrl *Column(unsigned c) { return Control()->ColumnList(c); }
    // The texts of a column's items in order.
    std::vector<std::string> Items(unsigned c)
    {
        std::vector<std::string> out;
        LcListCtrl *list = Column(c);
        for (int i = 0; list && i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    QPoint At(unsigned c, const std::string &text)
    {
        LcListCtrl *list = Column(c);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == text)
                return list->visualItemRect(list->item(i)).center();
        ADD_FAILURE() << "no item " << text << " in column " << c;
        return {};
    }
    void Click(unsigned c, const std::string &text)
    {
        QTest::mouseClick(Column(c)->viewport(), Qt::LeftButton, {}, At(c, text));
    }
    void Open(unsigned c, const std::string &text)
    {
        QTest::mouseDClick(Column(c)->viewport(), Qt::LeftButton, {}, At(c, text));
    }
    using Names = std::vector<std::string>;

    _LtEntity *m_root = nullptr;
    NamedDirectories m_dirs;
    std::unique_ptr<LcCWnd> m_host;
    std::unique_ptr<LcWidgetTreeList> m_widget;
};
} // namespace

TEST_F(LcTreeListTest, ASelectionFillsTheNextColumnAndOpeningInTheLastShiftsTheColumns)
{
    EXPECT_EQ(Control()->GetTreeDepth(), 1u);
    EXPECT_EQ(Items(0), (Names{"alpha", "beta"}));
    EXPECT_TRUE(Items(1).empty());
    Click(0, "alpha");
    EXPECT_EQ(Control()->GetShownEntity(1), E("alpha"));
    EXPECT_EQ(Items(1), (Names{"a1", "a2"}));
    // Selecting in the last column selects; it opens nothing yet.
    Click(1, "a1");
    EXPECT_EQ(Control()->GetParentCount(), 0);
    EXPECT_EQ(Items(0), (Names{"alpha", "beta"}));
    // Opening it shifts: the first column shows alpha with its ".." item,
    // the last a1's children.
    Open(1, "a1");
    EXPECT_EQ(Control()->GetParentCount(), 1);
    EXPECT_EQ(Control()->GetShownEntity(0), E("alpha"));
    EXPECT_EQ(Control()->GetShownEntity(1), E("a1"));
    EXPECT_EQ(Items(0), (Names{"..", "a1", "a2"}));
    EXPECT_EQ(Items(1), (Names{"a11"}));
    // And once more, two records deep.
    Click(1, "a11");
    Open(1, "a11");
    EXPECT_EQ(Control()->GetParentCount(), 2);
    EXPECT_EQ(Items(0), (Names{"..", "a11"}));
    EXPECT_EQ(Items(1), (Names{"a111"}));
}

TEST_F(LcTreeListTest, SelectingTheFirstColumnsOwnEntityEmptiesTheColumnsToItsRight)
{
    ASSERT_EQ(m_widget->SetTreeDepth(2), 0u);
    Click(0, "alpha");
    Click(1, "a1");
    ASSERT_EQ(Items(2), (Names{"a11"}));
    // What a column reports when nothing in it is selected: its own root.
    QWidget *first = Column(0);
    // (The message climbs on past the test's host, which has no parent.)
    LfSendEntityMsgToParent(first, LcFwId::LFM_UpdateSelectEntity, nullptr, m_root, first, nullptr, 0);
    EXPECT_EQ(Control()->GetShownEntity(1), nullptr);
    EXPECT_EQ(Control()->GetShownEntity(2), nullptr);
    EXPECT_TRUE(Items(1).empty());
    EXPECT_TRUE(Items(2).empty());
    EXPECT_EQ(Items(0), (Names{"alpha", "beta"}));
}

TEST_F(LcTreeListTest, AStepUpFromAStackOfOneHidesTheParentItem)
{
    Click(0, "alpha");
    Click(1, "a1");
    Open(1, "a1");
    ASSERT_EQ(Items(0), (Names{"..", "a1", "a2"}));
    Click(0, "..");
    EXPECT_EQ(Control()->GetParentCount(), 0);
    EXPECT_EQ(Control()->GetShownEntity(0), m_root);
    EXPECT_EQ(Control()->GetShownEntity(1), E("alpha"));
    EXPECT_EQ(Items(0), (Names{"alpha", "beta"}));
    EXPECT_EQ(Items(1), (Names{"a1", "a2"}));
    // Opening right after the step up opens no new column: it only fills.
    Click(1, "a2");
    Open(1, "a1");
    EXPECT_EQ(Control()->GetParentCount(), 1);
}

TEST_F(LcTreeListTest, AnEntityOfAnUnexpandableTypeOrAClosedTypeOpensNoColumn)
{
    // A mask without directories: nothing is expandable.
    ASSERT_EQ(m_widget->SetExpandableEntityMask(kNoKind), 0u);
    Click(0, "alpha");
    Click(1, "a1");
    Open(1, "a1");
    EXPECT_EQ(Control()->GetParentCount(), 0);
    EXPECT_EQ(Items(0), (Names{"alpha", "beta"}));
    // Directories closed: a selection leaves the next column empty.
    ASSERT_EQ(m_widget->SetTreeDepth(2), 0u);
    _LtEntityMask *dirs = LiEntityMaskFlagOperation(kNoKind, 0, LiEntityGetType(m_root, nullptr));
    ASSERT_NE(dirs, nullptr);
    ASSERT_EQ(m_widget->ModifyControl(LcTreeList::kClosedMaskControl, dirs, 0), 0u);
    Click(0, "beta");
    EXPECT_EQ(Control()->GetShownEntity(1), nullptr);
    EXPECT_TRUE(Items(1).empty());
}

TEST_F(LcTreeListTest, TheSameDepthChangesNothingAndTwentyGivesTenColumns)
{
    Click(0, "alpha");
    LcListCtrl *second = Column(1);
    ASSERT_EQ(m_widget->SetTreeDepth(1), 0u);
    EXPECT_EQ(Column(1), second);
    EXPECT_EQ(Control()->GetShownEntity(1), E("alpha"));
    EXPECT_EQ(m_widget->GetListCtrl(3), nullptr);

    ASSERT_EQ(m_widget->SetTreeDepth(20), 0u);
    EXPECT_EQ(Control()->GetTreeDepth(), 9u);
    for (unsigned level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        LcWidgetListCtrl *list = m_widget->GetListCtrl(level);
        ASSERT_NE(list, nullptr);
        // 600 pixels in ten columns of 60.
        EXPECT_EQ(list->GetWindow()->geometry(), QRect(60 * static_cast<int>(level - 1), 0, 60, 300));
    }
    // The columns kept what they showed.
    EXPECT_EQ(Column(1), second);
    EXPECT_EQ(Items(1), (Names{"a1", "a2"}));
}

TEST_F(LcTreeListTest, AShallowerTreeListAnswersNullForItsLostColumnsAndTheLastTakesTheRest)
{
    ASSERT_EQ(m_widget->SetTreeDepth(0), 0u);
    EXPECT_NE(m_widget->GetListCtrl(1), nullptr);
    EXPECT_EQ(m_widget->GetListCtrl(2), nullptr);
    LtData data{};
    ASSERT_EQ(m_widget->GetValue(13, &data), 0u);
    EXPECT_EQ(data.type, LtTypeGenericPtr);
    EXPECT_EQ(data.value.ptr, nullptr);
    // 601 in three columns: 200, 200 and the remaining 201.
    ASSERT_EQ(m_widget->SetTreeDepth(2), 0u);
    ASSERT_EQ(m_widget->MoveWindow(0, 0, 601, 300, 1), 0u);
    EXPECT_EQ(m_widget->GetListCtrl(1)->GetWindow()->geometry(), QRect(0, 0, 200, 300));
    EXPECT_EQ(m_widget->GetListCtrl(2)->GetWindow()->geometry(), QRect(200, 0, 200, 300));
    EXPECT_EQ(m_widget->GetListCtrl(3)->GetWindow()->geometry(), QRect(400, 0, 201, 300));
}

TEST_F(LcTreeListTest, ARemovedEntityOnTheParentStackRefillsFromTheRootAndLeavesNoStepUp)
{
    Click(0, "alpha");
    Click(1, "a1");
    Open(1, "a1");
    Click(1, "a11");
    Open(1, "a11");
    ASSERT_EQ(Control()->GetParentCount(), 2);
    // alpha waits on the stack; taking it out of the tree refills.
    ASSERT_EQ(LiEntitySetEntity(nullptr, E("alpha"), nullptr, 0x10000), 0u);
    ASSERT_EQ(LfSendGenMsgToWindow(Control(), LcFwId::LFM_RemoveEntity, m_root, E("alpha"), nullptr, 0), 0u);
    EXPECT_EQ(Control()->GetParentCount(), 0);
    EXPECT_EQ(Items(0), (Names{"beta"}));
    EXPECT_TRUE(Items(1).empty());
    // No ".." is left to bring a removed entity back.
    EXPECT_EQ(Control()->ShuffleControls(nullptr, 1), 0u);
    EXPECT_EQ(Control()->GetShownEntity(0), m_root);
    LiEntityDestroy(E("alpha"));
}

TEST_F(LcTreeListTest, TheTreeListsFlagsAndCodesReachItsColumns)
{
    ASSERT_EQ(m_widget->ShowTickBoxes(1), 0u);
    ASSERT_EQ(m_widget->EnableDragScroll(1), 0u);
    for (unsigned level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(m_widget->GetListCtrl(level)->GetStyle() & 0x10000);
        EXPECT_TRUE(m_widget->GetListCtrl(level)->GetStyle() & 0x1000000);
    }
    // A column made later takes the bits set so far.
    ASSERT_EQ(m_widget->SetTreeDepth(2), 0u);
    EXPECT_TRUE(m_widget->GetListCtrl(3)->GetStyle() & 0x10000);
    ASSERT_EQ(m_widget->ShowTickBoxes(0), 0u);
    EXPECT_FALSE(m_widget->GetListCtrl(3)->GetStyle() & 0x10000);
    // The filter goes to every column: a mask of nothing empties them.
    Click(0, "alpha");
    ASSERT_EQ(Items(1), (Names{"a1", "a2"}));
    ASSERT_EQ(m_widget->SetEntityFilter(kNoKind), 0u);
    EXPECT_TRUE(Items(0).empty());
    EXPECT_TRUE(Items(1).empty());
    // Each of the tree list's own codes answers 0 through the real control.
    for (unsigned code : {0x10001u, 0x10003u, 0x10004u, 0x10007u, 0x10008u, 0x10009u, 0x1000Au, 0x1000Bu,
                          0x50002u, 0x50004u, 0xA0001u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(m_widget->ModifyControl(code, nullptr, 0), 0u);
    }
}

TEST_F(FwTest, TheTreeListCreatorMakesATwoColumnControl)
{
    QWidget parent;
    LcWidgetTreeList widget;
    ASSERT_EQ(widget.Create(&parent, "Levels", 1), 0u);
    auto *control = dynamic_cast<LcTreeList *>(widget.GetWindow());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetTreeDepth(), 1u);
    EXPECT_EQ(widget.GetBaseType(), 11);
    EXPECT_EQ(widget.GetToolBarResource(), 511);
    EXPECT_EQ(widget.GetMenuResource(), 3);
    EXPECT_EQ(control->windowTitle(), "Levels");
    // The depth is clamped to nine.
    LcTreeList deep(40);
    EXPECT_EQ(deep.GetTreeDepth(), 9u);
}

namespace
{
class AddRecorder : public RecordingWnd
{
public:
    unsigned LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity) override
    {
        adds.push_back({parent, entity});
        return 0;
    }
    std::vector<std::pair<_LtEntity *, _LtEntity *>> adds;
};
} // namespace

TEST_F(FwTest, ATreeListThatMayNotTakeEntitiesOffersACopyToAddAndSelectsThroughItsFirstColumn)
{
    _LtEntity *root = LiEntityCreateDirectory("root", nullptr);
    _LtEntity *child = LiEntityCreateDirectory("child", nullptr);
    ASSERT_EQ(LiEntitySetEntity(root, child, nullptr, 0x20000), 0u);
    _LtEntity *offered = LiEntityCreateDirectory("offered", nullptr);
    ASSERT_EQ(LiEntitySetEntity(offered, LiEntityCreateDirectory("inside", nullptr), nullptr, 0x20000), 0u);
    {
        LcWidgetTreeList widget;
        AddRecorder host;
        host.resize(400, 200);
        ASSERT_EQ(widget.Create(&host, "", 1), 0u);
        host.show();
        ASSERT_EQ(widget.SetActive(1, 0), 0u);
        ASSERT_EQ(widget.MoveWindow(0, 0, 400, 200, 1), 0u);
        ASSERT_EQ(widget.SetEntity(root, 1), 0u);
        auto *control = dynamic_cast<LcTreeList *>(widget.GetWindow());
        // Its own selection goes to the first column, which selects the item.
        ASSERT_EQ(control->LFM_SelectEntity(child, control), 0u);
        LcListCtrl *first = control->ColumnList(0);
        ASSERT_NE(first->currentItem(), nullptr);
        EXPECT_EQ(first->EntityAt(first->currentRow()), child);
        EXPECT_TRUE(first->currentItem()->isSelected());
        // Barred from taking entities, with set entity adds: a copy goes up.
        ASSERT_EQ(widget.ModifyStyle(0x40, 0), 0u);
        ASSERT_EQ(widget.SetEntity(offered, 1), 0u);
        EXPECT_TRUE(host.adds.empty());
        ASSERT_EQ(widget.EnableSetEntityIsAdd(1), 0u);
        ASSERT_EQ(widget.SetEntity(offered, 1), 0u);
        ASSERT_EQ(host.adds.size(), 1u);
        EXPECT_EQ(host.adds[0].first, root);
        ASSERT_NE(host.adds[0].second, nullptr);
        EXPECT_NE(host.adds[0].second, offered);
        EXPECT_EQ(LfEntityName(host.adds[0].second), "offered");
        EXPECT_EQ(control->GetEntity(), root);
        LiEntityDestroy(host.adds[0].second);
    }
    LiEntityDestroy(offered);
    LiEntityDestroy(root);
}
