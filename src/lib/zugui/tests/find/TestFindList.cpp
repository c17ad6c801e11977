// The find condition grid on a real X server over a model whose
// categories, properties and values the tests know: the new row and its
// open category list, a row completed cell by cell, the date-time editor of
// time values, the "more" entry's complete search, Delete in any editor,
// the context commands and row icons, the case summary, and rows loaded
// from the review state's find specification.
#include <QMenu>

#include <algorithm>
#include <ctime>

#include "FindGridTestKit.h"
#include "standard/LcOpFindSpecElement.h"
#include "state/LcOpAutoLock.h"

using namespace findgridtest;

namespace
{

std::string Internal(const LcOaName *name)
{
    return name ? name->GetInternalName() : "<none>";
}

} // namespace

TEST_F(FindGridTest, ANewGridShowsOneEmptyRowWithItsCategoryListOpen)
{
    MakeGrid();
    ASSERT_EQ(m_grid->GetNumRows(), 1);
    EXPECT_EQ(m_grid->GetItemCount(), 1);
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(0, 0));
    LcOmGridCombo *category = Combo(0, 0);
    ASSERT_NE(category, nullptr);
    EXPECT_TRUE(category->isVisible());
    EXPECT_TRUE(category->hasFocus());
    EXPECT_FALSE(category->isEditable());
    // The fixture's categories, the item category first; the quick look
    // over three items finds them all, so there is no "more" entry.
    EXPECT_EQ(Entries(category), (QStringList{ItemCategoryName(), "Equipment", "Material"}));
    EXPECT_EQ(category->currentIndex(), 0);
    // The editor lies over the cell, right of the icon's room.
    const QRect item = m_grid->GetItemRect(0);
    EXPECT_EQ(category->geometry().left(), item.left() + 2 + LcOmFindList::kIconRoom);
    EXPECT_EQ(category->geometry().top(), item.top());
    EXPECT_EQ(category->geometry().width(), 150 - 3 - LcOmFindList::kIconRoom);
    EXPECT_EQ(m_owner.m_make_calls, 0);
    EXPECT_FALSE(m_grid->IsComplete());
}

TEST_F(FindGridTest, CategoryPropertyAndHasThePropertyCompleteTheRowAndOpenTheNextCategory)
{
    struct Case
    {
        int matchCase;
        unsigned flags;
    };
    const Case cases[] = {
        {LcOmFindListOwner::eMATCH_CASE_CHECKED, 0x0A},
        {LcOmFindListOwner::eMATCH_CASE_UNCHECKED, 0x1A},
        {LcOmFindListOwner::eMATCH_CASE_INDETERMINATE, 0x0A},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.matchCase);
        m_owner = RecordingOwner();
        MakeGrid(c.matchCase);
        Choose(Combo(0, 0), "Equipment");
        EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Equipment"));
        ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 1));
        EXPECT_EQ(Entries(Combo(0, 1)), (QStringList{T(13222), "Count", "Installed", "Name"}));
        Choose(Combo(0, 1), "Name");
        ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 2));
        // The conditions of a text property, in their order.
        EXPECT_EQ(Entries(Combo(0, 2)),
                  (QStringList{T(13207), T(13208), T(13213), T(13214), T(13215), T(13216)}));
        EXPECT_EQ(m_owner.m_make_calls, 0);
        Choose(Combo(0, 2), T(13215));

        EXPECT_EQ(m_grid->GetNumRows(), 2);
        EXPECT_TRUE(m_grid->IsRowComplete(0));
        EXPECT_FALSE(m_grid->IsRowComplete(1));
        EXPECT_TRUE(m_grid->IsComplete());
        EXPECT_EQ(m_grid->GetCellText(0, 2), T(13215));
        EXPECT_EQ(m_grid->GetCellText(0, 3), QString());
        EXPECT_EQ(m_grid->GetOpenEditor(), Cell(1, 0));
        EXPECT_TRUE(Combo(1, 0)->isVisible());
        EXPECT_FALSE(Combo(0, 2)->isVisible());
        EXPECT_EQ(m_grid->GetRowFlags(1), c.flags);
        ASSERT_EQ(m_owner.m_make_calls, 1);
        ASSERT_EQ(m_owner.m_conditions.size(), 1u);
        const LcOpFindCondition &condition = m_owner.m_conditions[0];
        EXPECT_EQ(Internal(condition.GetAttrib()), "Equipment");
        EXPECT_EQ(Internal(condition.GetPropA()), "Name");
        EXPECT_EQ(condition.GetCondition(), unsigned(LcOpFindCondition::ePROP));
        EXPECT_EQ(condition.GetFlags(), c.flags);
        EXPECT_TRUE(condition.GetValue().IsNone());
        m_grid.reset();
    }
}

TEST_F(FindGridTest, AChosenValueCompletesTheRowWithThatValue)
{
    MakeGrid();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::eEQUALS);
    LcOmGridCombo *value = Combo(0, 3);
    ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 3));
    EXPECT_TRUE(value->isEditable());
    EXPECT_EQ(Entries(value), (QStringList{"Pump", "Pump B"}));
    Choose(value, "Pump B");
    ASSERT_EQ(m_owner.m_conditions.size(), 1u);
    EXPECT_EQ(m_grid->GetCellText(0, 3), QString("Pump B"));
    const LcOaData &found = m_owner.m_conditions[0].GetValue();
    ASSERT_TRUE(found.IsWideString());
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(found.GetWideString())),
              QString("Pump B"));
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(1, 0));

    // A typed value of a number property is read as the property's type.
    ChooseRow(1, "Equipment", "Count", LcOpFindCondition::eGREATER_THAN);
    value = Combo(1, 3);
    EXPECT_EQ(Entries(value), (QStringList{"3", "5"}));
    value->setEditText("4");
    QTest::keyClick(value, Qt::Key_Return);
    Settle();
    ASSERT_EQ(m_owner.m_conditions.size(), 2u);
    EXPECT_EQ(m_owner.m_conditions[1].GetCondition(), unsigned(LcOpFindCondition::eGREATER_THAN));
    ASSERT_TRUE(m_owner.m_conditions[1].GetValue().IsInt32());
    EXPECT_EQ(m_owner.m_conditions[1].GetValue().GetSafeInt32(), 4);
    EXPECT_EQ(m_grid->GetNumRows(), 3);
}

TEST_F(FindGridTest, ATimePropertyGetsADateTimePickerWhoseDateCompletesTheRow)
{
    MakeGrid();
    ChooseRow(0, "Equipment", "Installed", LcOpFindCondition::eWITHIN_DAY);
    LcOmFindListCell *cell = Cell(0, 3);
    ASSERT_EQ(m_grid->GetOpenEditor(), cell);
    ASSERT_NE(cell->GetDate(), nullptr);
    EXPECT_EQ(cell->GetCombo(), nullptr);
    LcOmFindListDate *date = cell->GetDate();
    EXPECT_TRUE(date->isVisible());
    EXPECT_TRUE(date->calendarPopup());
    EXPECT_EQ(Entries(Combo(0, 2)), (QStringList{T(13207), T(13208), T(13210), T(13212), T(13209), T(13211),
                                                 T(13217), T(13215), T(13216)}));

    date->SetTime(kInstalled2);
    const QString shown = date->text();
    QTest::keyClick(date, Qt::Key_Return);
    Settle();
    EXPECT_EQ(m_grid->GetCellText(0, 3), shown);
    EXPECT_FALSE(date->isVisible());
    ASSERT_EQ(m_owner.m_conditions.size(), 1u);
    EXPECT_EQ(m_owner.m_conditions[0].GetCondition(), unsigned(LcOpFindCondition::eWITHIN_DAY));
    ASSERT_TRUE(m_owner.m_conditions[0].GetValue().IsTime());
    // The picker shows minutes: the value is the shown minute.
    EXPECT_EQ(m_owner.m_conditions[0].GetValue().GetTime() / 60, kInstalled2 / 60);
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(1, 0));

    // Choosing another property of the row puts a combo box back.
    m_grid->OnCellClick(0, 1);
    Choose(Combo(0, 1), "Name");
    EXPECT_EQ(Cell(0, 3)->GetDate(), nullptr);
    ASSERT_NE(Cell(0, 3)->GetCombo(), nullptr);
    EXPECT_EQ(m_grid->GetCellText(0, 3), QString());
    EXPECT_FALSE(m_grid->IsRowComplete(0));
}

// A clock that runs a second per read: every timed slice of the find
// cache ends after its first step that adds something.
LcUTime FastClock(void *data)
{
    auto *reads = static_cast<long *>(data);
    return LcUTime() + double(++*reads);
}

TEST_F(FindGridTest, TheMoreEntryRunsTheCompleteSearchAndDropsTheListAgain)
{
    long seconds = 0;
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(m_kernel.get());
    ASSERT_NE(cache, nullptr);
    cache->SetClock(FastClock, &seconds);
    MakeGrid();
    LcOmGridCombo *category = Combo(0, 0);
    const QStringList partial = Entries(category);
    ASSERT_EQ(partial.back(), T(13206));
    ASSERT_LT(partial.size(), 4);
    ASSERT_EQ(cache->GetValid(), LcOpFindCacheBase::ePARTIAL);

    Choose(category, T(13206));
    EXPECT_EQ(cache->GetValid(), LcOpFindCacheBase::eVALID);
    EXPECT_EQ(Entries(category), (QStringList{ItemCategoryName(), "Equipment", "Material"}));
    EXPECT_TRUE(category->view()->isVisible());
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(0, 0));
    EXPECT_EQ(m_grid->GetCellText(0, 0), QString());
    EXPECT_EQ(m_owner.m_make_calls, 0);

    // The refilled list goes on as usual.
    QAbstractItemView *view = category->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 0)).center());
    Settle();
    EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Material"));
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(0, 1));
}
