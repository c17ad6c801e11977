// The find condition grid on a real X server over a model whose
// categories, properties and values the tests know: the new row and its
// open category list, a row completed cell by cell, the date-time editor of
// time values, the "more" entry's complete search, Delete in any editor,
// the context commands and row icons, the case summary, and rows loaded
// from the review state's find specification.
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <ctime>

#include "FindGridTestKit.h"
#include "standard/LcOpFindSpecElement.h"
#include "state/LcOpAutoLock.h"
#include "../DisplayWait.h"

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
    // GetOpenEditor hands back the cell itself, so the tests compare it by address with the cell
    // they expect; a null result means that no editor is open.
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
    // The column is 150 wide, as MakeGrid set it. The icon's room moves the left edge in and is
    // taken off the width again, so the editor ends at 2 + room + 150 - 3 - room = 149 pixels from
    // the item's left, just inside the column.
    EXPECT_EQ(category->geometry().left(), item.left() + 2 + LcOmFindList::kIconRoom);
    EXPECT_EQ(category->geometry().top(), item.top());
    EXPECT_EQ(category->geometry().width(), 150 - 3 - LcOmFindList::kIconRoom);
    // Opening an editor must not reach the find bar: a specification is asked for once a row is
    // complete, and a lone empty row does not make the grid complete.
    EXPECT_EQ(m_owner.m_make_calls, 0);
    EXPECT_FALSE(m_grid->IsComplete());
}

// Walks one row through its cells for each state of the match-case box. The new row takes its
// flags from that box: 0x10, the ignore-case bit, is set for the unchecked box, and the
// indeterminate state gives the same 0x0A as the checked one.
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
        // The owner is a member of the fixture and keeps its counts between passes; without a
        // fresh one the check for exactly one MakeFindSpec call would fail from the second pass
        // on. MakeGrid then points the new owner at the new grid.
        m_owner = RecordingOwner();
        MakeGrid(c.matchCase);
        Choose(Combo(0, 0), "Equipment");
        EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Equipment"));
        ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 1));
        // The model adds Name, Count and Installed in that order, so this also checks that the
        // list is sorted, with the "no property" entry kept in front.
        EXPECT_EQ(Entries(Combo(0, 1)), (QStringList{T(13222), "Count", "Installed", "Name"}));
        Choose(Combo(0, 1), "Name");
        ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 2));
        // The conditions of a text property, in their order.
        EXPECT_EQ(Entries(Combo(0, 2)),
                  (QStringList{T(13207), T(13208), T(13213), T(13214), T(13215), T(13216)}));
        EXPECT_EQ(m_owner.m_make_calls, 0);
        // "exists" needs no value, so this choice completes the row at once: the value cell is
        // skipped, a new row is appended and its category list opens.
        Choose(Combo(0, 2), T(13215));

        EXPECT_EQ(m_grid->GetNumRows(), 2);
        EXPECT_TRUE(m_grid->IsRowComplete(0));
        EXPECT_FALSE(m_grid->IsRowComplete(1));
        // The grid counts as complete although its last row is not: the empty new row at the end
        // is left out of the question.
        EXPECT_TRUE(m_grid->IsComplete());
        EXPECT_EQ(m_grid->GetCellText(0, 2), T(13215));
        EXPECT_EQ(m_grid->GetCellText(0, 3), QString());
        EXPECT_EQ(m_grid->GetOpenEditor(), Cell(1, 0));
        EXPECT_TRUE(Combo(1, 0)->isVisible());
        EXPECT_FALSE(Combo(0, 2)->isVisible());
        EXPECT_EQ(m_grid->GetRowFlags(1), c.flags);
        ASSERT_EQ(m_owner.m_make_calls, 1);
        // The owner went through both rows and kept one condition, because GetRowCondition refuses
        // the unfinished second row.
        ASSERT_EQ(m_owner.m_conditions.size(), 1u);
        const LcOpFindCondition &condition = m_owner.m_conditions[0];
        EXPECT_EQ(Internal(condition.GetAttrib()), "Equipment");
        EXPECT_EQ(Internal(condition.GetPropA()), "Name");
        // The same text "exists" stands for two conditions. With a property chosen it is ePROP;
        // with "no property" it is eATTRIB, which asks for the category alone.
        EXPECT_EQ(condition.GetCondition(), unsigned(LcOpFindCondition::ePROP));
        EXPECT_EQ(condition.GetFlags(), c.flags);
        // The empty value cell read as the property's type.
        EXPECT_TRUE(condition.GetValue().IsWideString());
        // The grid was given the owner's address, so it goes before the next pass overwrites the
        // owner.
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
    // The value list is drawn from the model: the names of Pump 1 and Pump 2, the two items that
    // have this category and property.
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
    // 4 is not among the listed values 3 and 5, so the condition's value can come only from the
    // typed text, turned into an Int32 because Count is one.
    value->setEditText("4");
    QTest::keyClick(value, Qt::Key_Return);
    Settle();
    // MakeFindSpec clears its list and collects again from row 0, so the size is the number of
    // complete rows, not the number of calls.
    ASSERT_EQ(m_owner.m_conditions.size(), 2u);
    EXPECT_EQ(m_owner.m_conditions[1].GetCondition(), unsigned(LcOpFindCondition::eGREATER_THAN));
    ASSERT_TRUE(m_owner.m_conditions[1].GetValue().IsInt32());
    EXPECT_EQ(m_owner.m_conditions[1].GetValue().GetSafeInt32(), 4);
    EXPECT_EQ(m_grid->GetNumRows(), 3);
}

// The type of the chosen property decides which editor the value cell holds. A time property
// replaces the combo box by a date-time picker, so GetCombo is null while GetDate is set, and a
// later choice of a text property swaps them back.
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
    // The expected text is read from the picker before Return closes it. Comparing with what was
    // shown keeps the test free of any fixed date format.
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
    // A new property makes the old value meaningless, so the value cell is emptied and the row
    // falls back to incomplete until a condition is chosen again.
    EXPECT_EQ(m_grid->GetCellText(0, 3), QString());
    EXPECT_FALSE(m_grid->IsRowComplete(0));
}

// A clock that runs a second per read: every timed slice of the find
// cache ends after its first step that adds something.
LcUTime FastClock(void *data)
{
    // The counter lives with the test and comes in through the data pointer. It is raised before
    // use, so the first read is one second past the default time and each later read one second
    // further.
    auto *reads = static_cast<long *>(data);
    return LcUTime() + double(++*reads);
}

TEST_F(FindGridTest, TheMoreEntryRunsTheCompleteSearchAndDropsTheListAgain)
{
    long seconds = 0;
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(m_kernel.get());
    ASSERT_NE(cache, nullptr);
    // The clock has to be in place before MakeGrid, because Init already fills the first category
    // list. With the normal clock that quick look would find all three categories and there would
    // be no "more" entry to test.
    cache->SetClock(FastClock, &seconds);
    MakeGrid();
    LcOmGridCombo *category = Combo(0, 0);
    const QStringList partial = Entries(category);
    ASSERT_EQ(partial.back(), T(13206));
    // The full list has three categories and the "more" entry would make four. Fewer than four
    // entries, with "more" as the last, therefore means that at least one category has not been
    // found yet.
    ASSERT_LT(partial.size(), 4);
    ASSERT_EQ(cache->GetValid(), LcOpFindCacheBase::ePARTIAL);

    // "More" is a command and not a choice: it completes the cache, refills the same list and
    // drops it down again, while the cell stays open with no text and the owner is not called.
    Choose(category, T(13206));
    EXPECT_EQ(cache->GetValid(), LcOpFindCacheBase::eVALID);
    EXPECT_EQ(Entries(category), (QStringList{ItemCategoryName(), "Equipment", "Material"}));
    EXPECT_TRUE(category->view()->isVisible());
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(0, 0));
    EXPECT_EQ(m_grid->GetCellText(0, 0), QString());
    EXPECT_EQ(m_owner.m_make_calls, 0);

    // The refilled list goes on as usual.
    QAbstractItemView *view = category->view();
    // The list is already down, so the entry is clicked directly instead of through Choose, which
    // would drop it down first. Index 2 is Material, after the item category and Equipment.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 0)).center());
    Settle();
    EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Material"));
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(0, 1));
}

namespace
{

// Clicks the middle of a grid cell, as a user does.
void ClickCell(LcOmFindList &grid, int row, int column)
{
    // The click goes through the viewport, so the grid itself works out the cell and decides
    // whether it may open; a direct call of OnCellClick would skip the mouse handling.
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
}

} // namespace

TEST_F(FindGridTest, DeleteInAnyListEditorRemovesTheWholeRowAndTheNextRowsKeepWorking)
{
    struct Case
    {
        int column;
        bool listDropped;
    };
    // The key reaches a different widget depending on the state: the combo box while the list is
    // closed, the popup's view while it is down. Both ways must delete the row, so two columns are
    // tried with the list dropped as well.
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {1, true}, {3, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << (c.listDropped ? " dropped" : ""));
        m_owner = RecordingOwner();
        MakeGrid();
        ChooseRow(0, "Equipment", "Name", LcOpFindCondition::eEQUALS);
        Choose(Combo(0, 3), "Pump");
        ChooseRow(1, "Material", "Finish", LcOpFindCondition::ePROP);
        // Two complete rows and the new one. After the deletion the Material row must be row 0 and
        // the new row must be row 1.
        ASSERT_EQ(m_grid->GetNumRows(), 3);

        ClickCell(*m_grid, 0, c.column);
        ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, c.column));
        LcOmGridCombo *editor = Combo(0, c.column);
        ASSERT_TRUE(editor->isVisible());
        if (c.listDropped) {
            editor->showPopup();
            ASSERT_TRUE(displaywait::Exposed(editor->view()->window()));
            QTest::keyClick(editor->view(), Qt::Key_Delete);
        } else {
            QTest::keyClick(editor, Qt::Key_Delete);
        }
        Settle();

        ASSERT_EQ(m_grid->GetNumRows(), 2);
        EXPECT_EQ(m_grid->GetItemCount(), 2);
        // Deleting does not open a neighbouring editor; the user has to click a cell to go on.
        EXPECT_EQ(m_grid->GetOpenEditor(), nullptr);
        EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Material"));
        EXPECT_EQ(m_grid->GetCellText(0, 1), QString("Finish"));
        EXPECT_TRUE(m_grid->IsRowComplete(0));
        EXPECT_FALSE(m_grid->IsRowComplete(1));
        for (int column = 0; column < 4; ++column) {
            // Each combo box carries its own row number. The boxes that moved up must be
            // renumbered, otherwise an edit in them would be applied to the row below.
            EXPECT_EQ(Combo(0, column)->GetRow(), 0);
            EXPECT_EQ(Combo(1, column)->GetRow(), 1);
        }
        // The moved row edits as row 0.
        ClickCell(*m_grid, 0, 1);
        ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 1));
        // Goes through a whole edit in the moved row: dropping the property must show in row 0,
        // and the condition list there must shrink to the two entries that make sense for a
        // category alone.
        Choose(Combo(0, 1), T(13222));
        EXPECT_EQ(m_grid->GetOpenEditor(), Cell(0, 2));
        EXPECT_EQ(m_grid->GetCellText(0, 1), T(13222));
        EXPECT_EQ(Entries(Combo(0, 2)), (QStringList{T(13215), T(13216)}));
        m_grid.reset();
    }
}

TEST_F(FindGridTest, AClickRightOfACellWithoutAChoiceOpensNothing)
{
    MakeGrid();
    Choose(Combo(0, 0), "Equipment");
    ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 1));
    // The value cell: its left neighbour, the condition, has no choice yet.
    ASSERT_EQ(Combo(0, 2)->currentIndex(), -1);
    ClickCell(*m_grid, 0, 3);
    // The refused click also leaves the current editor alone: the property list stays open, and
    // its choice is not taken.
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(0, 1));
    EXPECT_TRUE(Combo(0, 1)->isVisible());
    EXPECT_FALSE(Combo(0, 3)->isVisible());
    // A condition without a value keeps the value cell closed.
    Choose(Combo(0, 1), "Count");
    Choose(Combo(0, 2), T(13216));
    ASSERT_TRUE(m_grid->IsRowComplete(0));
    // The row is complete and its condition has been chosen, yet "is missing" compares with
    // nothing, so the value cell still has no editor to open.
    ClickCell(*m_grid, 0, 3);
    EXPECT_FALSE(Combo(0, 3)->isVisible());
}

TEST_F(FindGridTest, RowIconsFollowTheFlagsAndTheFirstRowCannotBeginAnAlternative)
{
    MakeGrid();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::ePROP);
    ChooseRow(1, "Material", "Finish", LcOpFindCondition::ePROP);
    ASSERT_EQ(m_grid->GetNumRows(), 3);

    // The first row's menu greys "or" and checks the row's set flags.
    std::unique_ptr<QMenu> menu(m_grid->MakeContextMenu(0));
    std::map<unsigned, QAction *> actions;
    for (QAction *action : menu->actions())
        if (action->data().isValid())
            actions[action->data().toUInt()] = action;
    // Nine commands: delete and delete all, the four choices of internal or user name for category
    // and property, ignore case, not, and or.
    ASSERT_EQ(actions.size(), 9u);
    EXPECT_FALSE(actions.at(LcOmFindList::kNewGroupCommand)->isEnabled());
    EXPECT_TRUE(actions.at(LcOmFindList::kCategoryUserCommand)->isChecked());
    EXPECT_TRUE(actions.at(LcOmFindList::kPropertyUserCommand)->isChecked());
    EXPECT_FALSE(actions.at(LcOmFindList::kCategoryInternalCommand)->isChecked());
    EXPECT_FALSE(actions.at(LcOmFindList::kIgnoreCaseCommand)->isChecked());
    std::unique_ptr<QMenu> second(m_grid->MakeContextMenu(1));
    for (QAction *action : second->actions()) {
        if (action->data().toUInt() == LcOmFindList::kNewGroupCommand) {
            EXPECT_TRUE(action->isEnabled());
        }
    }
    // Without a row, only the command on the whole grid.
    std::unique_ptr<QMenu> none(m_grid->MakeContextMenu(-1));
    ASSERT_EQ(none->actions().size(), 1);
    EXPECT_EQ(none->actions()[0]->data().toUInt(), LcOmFindList::kDeleteAllCommand);

    // Even when asked, the first row does not take 0x40.
    const int makes = m_owner.m_make_calls;
    m_grid->OnContextCommand(0, LcOmFindList::kNewGroupCommand);
    EXPECT_EQ(m_grid->GetRowFlags(0), 0x0Au);
    // The owner is told of the command even though the flags did not change.
    EXPECT_EQ(m_owner.m_make_calls, makes + 1);

    struct Step
    {
        int row;
        unsigned command;
        unsigned flags;
        int icon;
    };
    // The steps build on one another, so their order matters. Row 1 goes 0x0A, 0x4A, 0x6A, 0x2A,
    // 0x0A, 0x0B: "or" toggles 0x40, "not" toggles 0x20, and the internal category name adds 0x01.
    // The icon is 1 for 0x40 plus 2 for other options that differ from 0x0A, so 0x6A gives 3. With
    // neither, a later row shows 0 and the first row -1.
    const Step steps[] = {
        {1, LcOmFindList::kNewGroupCommand, 0x4A, 1},         {1, LcOmFindList::kNegateCommand, 0x6A, 3},
        {1, LcOmFindList::kNewGroupCommand, 0x2A, 2},         {0, LcOmFindList::kNegateCommand, 0x2A, 2},
        {0, LcOmFindList::kNegateCommand, 0x0A, -1},          {1, LcOmFindList::kNegateCommand, 0x0A, 0},
        {1, LcOmFindList::kCategoryInternalCommand, 0x0B, 2},
    };
    for (const Step &s : steps) {
        m_grid->OnContextCommand(s.row, s.command);
        EXPECT_EQ(m_grid->GetRowFlags(s.row), s.flags) << s.row << " " << s.command;
        EXPECT_EQ(m_grid->GetItemImage(s.row), s.icon) << s.row << " " << s.command;
        // Row 0 is looked at after the steps on row 1 too: a change there must not give the first
        // row an icon.
        EXPECT_EQ(m_grid->GetItemImage(0), s.row == 0 ? s.icon : -1);
    }
    // The conditions the owner rebuilt carry the flags.
    ASSERT_EQ(m_owner.m_conditions.size(), 2u);
    EXPECT_EQ(m_owner.m_conditions[1].GetFlags(), 0x0Bu);
}

TEST_F(FindGridTest, ARightClickMenuChoiceTogglesTheRowsFlagAndEscapeChangesNothing)
{
    MakeGrid();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::ePROP);
    ChooseRow(1, "Material", "Finish", LcOpFindCondition::ePROP);

    struct Case
    {
        bool choose;
        unsigned flags;
        int icon;
    };
    // Escape comes first and must leave 0x0A, so that the second pass starts from the same flags
    // and ends at 0x0A + 0x40 = 0x4A with icon 1.
    const Case cases[] = {{false, 0x0A, 0}, {true, 0x4A, 1}};
    for (const Case &c : cases) {
        bool shown = false;
        // The menu runs its own event loop inside the right click, so mouseClick does not return
        // until the menu is closed. The timer has to be set beforehand; it fires within that loop
        // and works the menu from there.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // With no menu up, shown stays false and the check after the click reports it.
            if (!menu)
                return;
            shown = true;
            if (c.choose) {
                for (QAction *action : menu->actions())
                    if (action->data().toUInt() == LcOmFindList::kNewGroupCommand)
                        menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        const QRect cell = m_grid->visualRect(m_grid->model()->index(1, 1));
        QTest::mouseClick(m_grid->viewport(), Qt::RightButton, {}, cell.center());
        EXPECT_TRUE(shown);
        EXPECT_EQ(m_grid->GetRowFlags(1), c.flags);
        EXPECT_EQ(m_grid->GetItemImage(1), c.icon);
        EXPECT_EQ(m_grid->GetRowFlags(0), 0x0Au);
    }
}

// The summary depends on bit 0x10 alone: 1 when no row looked at has it, 2 when all of them do or
// the grid is empty, 3 when they differ. With {0x0A, 0x1A} the second row is the new one, so the
// first decides and the result is 1; a further row makes the 0x1A count and gives 3. A single row
// decides for itself.
TEST_F(FindGridTest, TheCaseSummaryLooksAtEveryRowButTheNewOne)
{
    struct Case
    {
        std::vector<unsigned> flags; // the last is the new row
        int summary;
    };
    const Case cases[] = {
        {{}, 2},
        {{0x0A}, 1},
        {{0x1A}, 2},
        {{0x0A, 0x1A}, 1},
        {{0x1A, 0x0A}, 2},
        {{0x0A, 0x1A, 0x0A}, 3},
        {{0x1A, 0x5A, 0x0A}, 2},
        {{0x0A, 0x4A, 0x2A, 0x1A}, 1},
        {{0x0A, 0x0A, 0x1A, 0x0A}, 3},
    };
    MakeGrid();
    for (const Case &c : cases) {
        m_grid->DeleteAllRows();
        for (unsigned flags : c.flags)
            m_grid->SetRowFlags(m_grid->AddRow(), flags);
        EXPECT_EQ(m_grid->GetCaseSummary(), c.summary) << testing::PrintToString(c.flags);
    }

    // Ignoring case from the menu shows the summary in the check box.
    m_grid->DeleteAllRows();
    // Forgets whatever was reported while the grid was set up, so that the list holds just the two
    // commands below.
    m_owner.m_case_summaries.clear();
    m_grid->SetRowFlags(m_grid->AddRow(), 0x0A);
    m_grid->SetRowFlags(m_grid->AddRow(), 0x0A);
    // This third row plays the new row and is left out of the summary. After the first command
    // rows 0 and 1 differ, which gives 3; after the second both ignore case, which gives 2.
    m_grid->AddRow();
    m_grid->OnContextCommand(1, LcOmFindList::kIgnoreCaseCommand);
    m_grid->OnContextCommand(0, LcOmFindList::kIgnoreCaseCommand);
    EXPECT_EQ(m_owner.m_case_summaries, (std::vector<int>{3, 2}));
}

TEST_F(FindGridTest, RowsLoadedFromTheStatesFindSpecificationGiveTheSameConditionsBack)
{
    LcOaData pump;
    pump.SetWideString(W(u"Pump"));
    LcOaData three;
    three.SetInt32(3);
    LcOaData installed;
    // The picker holds whole minutes, so seconds would be lost on the way back and the comparison
    // would fail. 1700000000 % 60 is 20, which leaves 1699999980.
    installed.SetTime(kInstalled1 - kInstalled1 % 60);
    const LcOpFindCondition kept[] = {
        LcOpFindCondition(Name("Equipment"), Name("Name"), 0x1A, LcOpFindCondition::eEQUALS, pump),
        LcOpFindCondition(Name("Material"), nullptr, 0x0A, LcOpFindCondition::eATTRIB, LcOaData()),
        LcOpFindCondition(Name("Equipment"), Name("Installed"), 0x4A, LcOpFindCondition::eWITHIN_DAY,
                          installed),
        LcOpFindCondition(Name("Equipment"), Name("Count"), 0x0A, LcOpFindCondition::eGREATER_EQUAL, three),
    };
    // "contains" is no condition of a number: dropped.
    const LcOpFindCondition dropped(Name("Equipment"), Name("Count"), 0x0A, LcOpFindCondition::eCONTAINS,
                                    three);
    {
        // The block ends the lock before MakeGrid, where Init reads the finished specification.
        LcOpAutoLock lock(LcOpFindSpecElement::GetClass(), m_kernel.get(), 0);
        LcOpFindSpecElement *element = LcOpFindSpecElement::Edit(m_kernel.get(), lock);
        ASSERT_NE(element, nullptr);
        element->Edit()->AddCondition(kept[0]);
        // Placed between kept conditions on purpose: the rows behind it must close up, so that row
        // n still matches kept[n].
        element->Edit()->AddCondition(dropped);
        element->Edit()->AddCondition(kept[1]);
        element->Edit()->AddCondition(kept[2]);
        element->Edit()->AddCondition(kept[3]);
        element->Edit()->SetSearchMode(LcOpFindSpec::eBELOW);
        element->Edit()->SetResultDisjoint(0);
    }
    MakeGrid();
    // Four rows from the five stored conditions, plus the new row, whose category list is open as
    // in an empty grid.
    ASSERT_EQ(m_grid->GetNumRows(), 5);
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(4, 0));
    EXPECT_EQ(m_owner.m_update_calls, 1);
    // Row 0 ignores case and the other loaded rows do not, so the summary is the mixed one, 3.
    EXPECT_EQ(m_owner.m_case_summaries, std::vector<int>{3});
    EXPECT_EQ(m_owner.m_search_mode, unsigned(LcOpFindSpec::eBELOW));
    // The recorder starts at -1, so 0 shows that the grid really passed the stored setting on.
    EXPECT_EQ(m_owner.m_prune_below, 0);
    EXPECT_TRUE(m_grid->IsComplete());

    const QString texts[][4] = {
        {"Equipment", "Name", T(13207), "Pump"},
        {"Material", T(13222), T(13215), ""},
        {"Equipment", "Installed", T(13217), Cell(2, 3)->GetDate() ? Cell(2, 3)->GetDate()->text() : "?"},
        {"Equipment", "Count", T(13211), "3"},
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(m_grid->GetCellText(row, column), texts[row][column]) << row << "," << column;
        LcOpFindCondition back;
        ASSERT_TRUE(m_grid->GetRowCondition(row, &back));
        // The full circle: the condition went from the specification into cell texts, flags and
        // editors, and must come back equal. The names are printed through Internal because row 1
        // has no property.
        EXPECT_TRUE(back == kept[row])
            << "row " << row << ": " << Internal(back.GetAttrib()) << " " << Internal(back.GetPropA()) << " "
            << back.GetCondition() << " " << back.GetFlags();
    }
    EXPECT_EQ(m_grid->GetItemImage(0), 2); // 0x1A: options of its own
    EXPECT_EQ(m_grid->GetItemImage(1), 0);
    EXPECT_EQ(m_grid->GetItemImage(2), 1);
}

TEST_F(FindGridTest, AUserScrollCommitsAnOpenValueEditor)
{
    MakeGrid();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::eCONTAINS);
    LcOmGridCombo *value = Combo(0, 3);
    ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 3));
    value->setEditText("mp");
    // triggerAction sends out the slider action that a user's scroll causes, even though one row
    // in a grid this high leaves nothing to scroll. A plain change of the bar's value would not
    // count as the user's.
    m_grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Settle();
    EXPECT_TRUE(m_grid->IsRowComplete(0));
    EXPECT_EQ(m_grid->GetCellText(0, 3), QString("mp"));
    ASSERT_EQ(m_owner.m_conditions.size(), 1u);
    EXPECT_EQ(QString::fromUtf16(
                  reinterpret_cast<const char16_t *>(m_owner.m_conditions[0].GetValue().GetWideString())),
              QString("mp"));
    // The grid's own scrolling to show a cell commits nothing.
    ChooseRow(1, "Equipment", "Name", LcOpFindCondition::eCONTAINS);
    // The typed text is left uncommitted in the editor; were EnsureCellVisible taken for a user
    // scroll, "Pu" would complete row 1.
    Combo(1, 3)->setEditText("Pu");
    m_grid->EnsureCellVisible(0, 0);
    EXPECT_FALSE(m_grid->IsRowComplete(1));
}

TEST_F(FindGridTest, AChangedFindSpecificationReloadsTheRowsAtOnceOrWhenTheHiddenGridIsShown)
{
    MakeGrid();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::ePROP);
    ASSERT_EQ(m_grid->GetNumRows(), 2);
    // Replaces the stored specification by one condition, as another part of the program would.
    // The value is an empty text, not an empty LcOaData, because Finish is a text property. The
    // lock ends with the call.
    auto write = [this](unsigned condition) {
        LcOpAutoLock lock(LcOpFindSpecElement::GetClass(), m_kernel.get(), 0);
        LcOpFindSpecElement *element = LcOpFindSpecElement::Edit(m_kernel.get(), lock);
        ASSERT_NE(element, nullptr);
        element->Edit()->ClearConditions();
        LcOaData empty;
        empty.SetWideString(W(u""));
        element->Edit()->AddCondition(
            LcOpFindCondition(Name("Material"), Name("Finish"), 0x0A, condition, empty));
    };

    m_grid->hide();
    write(LcOpFindCondition::eNO_PROP);
    // A hidden grid just notes that it is out of date and keeps its old rows; the reload waits
    // until it is shown.
    EXPECT_TRUE(m_grid->IsRefreshPending());
    EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Equipment"));
    m_grid->show();
    m_grid->OnShow(1);
    EXPECT_FALSE(m_grid->IsRefreshPending());
    ASSERT_EQ(m_grid->GetNumRows(), 2);
    EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Material"));
    EXPECT_EQ(m_grid->GetCellText(0, 2), T(13216));
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(1, 0));

    write(LcOpFindCondition::ePROP);
    // No events are processed between the write and these checks: a visible grid reloads before
    // write returns.
    EXPECT_FALSE(m_grid->IsRefreshPending());
    EXPECT_EQ(m_grid->GetCellText(0, 2), T(13215));

    // The grid's own writes are not answered.
    m_grid->SetSelfUpdate(1);
    write(LcOpFindCondition::eNO_PROP);
    m_grid->SetSelfUpdate(0);
    // The specification now holds eNO_PROP, yet the cell still shows "exists": the change made
    // between the two SetSelfUpdate calls was passed over.
    EXPECT_EQ(m_grid->GetCellText(0, 2), T(13215));
}

TEST_F(FindGridTest, TheItemCategoryWithoutAPropertyGivesAConditionOnTheItemItself)
{
    MakeGrid();
    Choose(Combo(0, 0), ItemCategoryName());
    Choose(Combo(0, 1), T(13222));
    // No property: only whether the category is there.
    EXPECT_EQ(Entries(Combo(0, 2)), (QStringList{T(13215), T(13216)}));
    Choose(Combo(0, 2), T(13216));
    ASSERT_EQ(m_owner.m_conditions.size(), 1u);
    // The item category is expressed by a null attribute, so "is missing" becomes eNO_ATTRIB with
    // neither name set. Code that reads conditions has to expect null from GetAttrib.
    EXPECT_EQ(m_owner.m_conditions[0].GetAttrib(), nullptr);
    EXPECT_EQ(m_owner.m_conditions[0].GetPropA(), nullptr);
    EXPECT_EQ(m_owner.m_conditions[0].GetCondition(), unsigned(LcOpFindCondition::eNO_ATTRIB));
    EXPECT_EQ(m_grid->GetNumRows(), 2);
}

TEST_F(FindGridTest, KeysInAListEditorMoveOnCancelOrStayAsTheColumnSays)
{
    MakeGrid();
    LcOmGridCombo *category = Combo(0, 0);
    // Tab does not leave a category, property or condition list.
    QTest::keyClick(category, Qt::Key_Tab);
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(0, 0));
    EXPECT_TRUE(category->isVisible());
    EXPECT_TRUE(category->hasFocus());
    // Escape closes the list, keeping its choice as the cell's text.
    category->setCurrentIndex(category->findText("Material"));
    QTest::keyClick(category, Qt::Key_Escape);
    EXPECT_FALSE(category->isVisible());
    EXPECT_TRUE(category->IsCancelled());
    EXPECT_EQ(m_grid->GetOpenEditor(), nullptr);
    EXPECT_TRUE(m_grid->hasFocus());
    EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Material"));
    // Escape keeps the text but does not go on to the property cell, which is the difference from
    // Return below.
    EXPECT_FALSE(Combo(0, 1)->isVisible());

    // Enter takes the choice and moves on.
    ClickCell(*m_grid, 0, 0);
    ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 0));
    EXPECT_EQ(category->currentText(), QString("Material")); // the noted choice is found again
    category->setCurrentIndex(category->findText("Equipment"));
    QTest::keyClick(category, Qt::Key_Return);
    Settle();
    EXPECT_EQ(m_grid->GetCellText(0, 0), QString("Equipment"));
    ASSERT_EQ(m_grid->GetOpenEditor(), Cell(0, 1));
    Choose(Combo(0, 1), "Count");
    Choose(Combo(0, 2), T(13207));
    // Tab in the value column completes the row.
    LcOmGridCombo *value = Combo(0, 3);
    // Choosing an entry in the editable value box only fills in its text; the Tab that follows
    // commits it, and "5" is stored as a number because Count is an Int32.
    value->setCurrentIndex(value->findText("5"));
    QTest::keyClick(value, Qt::Key_Tab);
    Settle();
    EXPECT_TRUE(m_grid->IsRowComplete(0));
    ASSERT_EQ(m_owner.m_conditions.size(), 1u);
    EXPECT_EQ(m_owner.m_conditions[0].GetValue().GetSafeInt32(), 5);
    EXPECT_EQ(m_grid->GetOpenEditor(), Cell(1, 0));
}
