// The smart tag page and its in-place list over a review of a small model
// (categories Item, Equipment with Name, Count and Installed), driven as a
// user drives it: typing into the open editor, Enter, choosing entries.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "../dialog/DialogTestSupport.h"
#include "../find/FindGridTestKit.h"
#include "options/LcOmSmartTagsCombo.h"
#include "options/LcOmSmartTagsListCtrl.h"
#include "options/LcOmSmartTagsOpts.h"
#include "../DisplayWait.h"

namespace
{

using List = LcOmSmartTagsListCtrl;

// A missing name gives an empty string, so a failed comparison reports a difference instead of
// crashing. The cast needs the name to be 16-bit units ending in a zero, as no length is passed.
QString UserName(const LcOaName *name)
{
    return name ? QString::fromUtf16(reinterpret_cast<const char16_t *>(name->GetUserNameA())) : QString();
}

class SmartTagsPage : public findgridtest::FindGridTest
{
protected:
    void TearDown() override
    {
        // The page was given a pointer to the kernel, so it has to go before the base fixture is
        // torn down.
        m_page.reset();
        findgridtest::FindGridTest::TearDown();
    }

    // The page over the kernel in a window of its own, showing record.
    void Open(const LcOpSmartTagsProps &record, const LcOpSmartTagsProps &defaults = LcOpSmartTagsProps())
    {
        // Replaces any page from an earlier call, so a test may open several in a loop. List
        // pointers taken from the old page are then dead.
        m_page = std::make_unique<LcOmSmartTagsOpts>();
        m_page->SetDocState(m_kernel.get());
        m_page->SetValues(record, defaults);
        m_page->resize(480, 320);
        m_page->show();
        m_page->activateWindow();
        // Focus and typed keys need an active window. The assertion ends Open only, not the test
        // that called it.
        ASSERT_TRUE(displaywait::Active(m_page.get()));
        List *list = m_page->GetList();
        // Fixed widths make the column positions known to the tests that click into cells or check
        // where an editor stands.
        list->SetColumnWidth(0, 200);
        list->SetColumnWidth(1, 200);
    }
    List *ListOf() const { return m_page->GetList(); }
    // Types text into the open editor, replacing what it shows, and presses
    // the key that ends it (Enter unless told).
    void TypeAndEnter(const QString &text, Qt::Key end = Qt::Key_Return)
    {
        LcOmSmartTagsCombo *editor = ListOf()->GetActiveEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        editor->setFocus();
        // The old text is deleted by a key of its own, because typing an empty text sends no keys
        // and would leave it in place. The test that clears an editor depends on this.
        editor->lineEdit()->selectAll();
        QTest::keyClick(editor->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(editor->lineEdit(), text);
        QTest::keyClick(editor->lineEdit(), end);
        Settle();
    }
    // Leaves the page as a user would and returns the record it then holds. OnKillActive has to
    // come before GetValues, since leaving is what collects the rows and drops unfinished ones. It
    // is checked with EXPECT because ASSERT can't be used in a function that returns a value.
    LcOpSmartTagsProps Leave()
    {
        EXPECT_EQ(m_page->OnKillActive(), 1);
        LcOpSmartTagsProps out;
        m_page->GetValues(&out);
        return out;
    }

    DialogTestSettings m_settings;
    std::unique_ptr<LcOmSmartTagsOpts> m_page;
};

// Empties the record explicitly, so the tests don't depend on what a newly constructed one
// contains.
LcOpSmartTagsProps Empty()
{
    LcOpSmartTagsProps record;
    record.Empty();
    return record;
}

} // namespace

// A list without rows would give the user nothing to type into, so an empty record still opens
// with one blank row, ready for input.
TEST_F(SmartTagsPage, AnEmptyRecordShowsOneRowWithItsCategoryEditorOpen)
{
    Open(Empty());
    List *list = ListOf();
    ASSERT_EQ(list->GetNumRows(), 1);
    LcOmSmartTagsCombo *editor = list->GetActiveEditor();
    ASSERT_EQ(editor, list->GetCombo(0, List::eCATEGORY));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->hasFocus());
    // Index -1 means that no entry is chosen yet, although the list of entries is already filled.
    EXPECT_EQ(editor->currentIndex(), -1);
    // The document's categories, each once.
    const QStringList entries = Entries(editor);
    EXPECT_TRUE(entries.contains(QStringLiteral("Equipment"))) << entries.join("|").toStdString();
    EXPECT_EQ(entries.count(QStringLiteral("Equipment")), 1);
    EXPECT_EQ(list->GetColumnCount(), 2);
}

// Covers two rules at once: a name the document doesn't know is accepted, and a row is returned
// only if it has a property.
TEST_F(SmartTagsPage, ATypedUnknownCategoryIsKeptAsTypedAndTheRowWithoutPropertyIsDropped)
{
    // Enter and Tab must end an edit in the same way.
    for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(end);
        Open(Empty());
        List *list = ListOf();
        TypeAndEnter(QStringLiteral("Ductwork"), end);
        EXPECT_EQ(list->GetRowFlags(0), 0x0Au);
        EXPECT_EQ(list->GetItemText(0, List::eCATEGORY), QStringLiteral("Ductwork"));
        const LcOaName *typed = List::GetSelectedName(list->GetCombo(0, List::eCATEGORY));
        ASSERT_NE(typed, nullptr);
        // A typed name is told apart by its fixed internal name, while the user name carries the
        // text as entered.
        EXPECT_STREQ(typed->GetInternalName(), List::kUserEnteredName);
        EXPECT_EQ(UserName(typed), QStringLiteral("Ductwork"));
        // The editor moved on to the row's property; the category has none.
        EXPECT_EQ(list->GetActiveEditor(), list->GetCombo(0, List::ePROPERTY));
        EXPECT_TRUE(list->GetCombo(0, List::ePROPERTY)->isVisible());
        // The row has a category but no property, so nothing of it reaches the record.
        EXPECT_EQ(Leave().GetNumLines(), 0);
    }
}

// Goes through the page twice to show that leaving it saves the rows, and that coming back builds
// the list from what was saved.
TEST_F(SmartTagsPage, ChosenRowsAreKeptAndEditsOfASecondVisitToo)
{
    Open(Empty());
    List *list = ListOf();
    Choose(list->GetActiveEditor(), QStringLiteral("Equipment"));
    ASSERT_EQ(list->GetActiveEditor(), list->GetCombo(0, List::ePROPERTY));
    // The property editor offers the properties of the category just chosen.
    EXPECT_TRUE(Entries(list->GetActiveEditor()).contains(QStringLiteral("Count")));
    Choose(list->GetActiveEditor(), QStringLiteral("Count"));
    // Choosing the last row's property adds a row and opens its category.
    ASSERT_EQ(list->GetNumRows(), 2);
    EXPECT_EQ(list->GetActiveEditor(), list->GetCombo(1, List::eCATEGORY));
    list->SetRowFlags(0, 0x04);

    const LcOpSmartTagsProps first = Leave();
    // The list had two rows, but the one added automatically never got a property and is left out.
    ASSERT_EQ(first.GetNumLines(), 1);
    EXPECT_EQ(UserName(first.GetCategory(0)), QStringLiteral("Equipment"));
    EXPECT_EQ(UserName(first.GetProperty(0)), QStringLiteral("Count"));
    EXPECT_EQ(first.GetFlags(0), 0x04u);
    EXPECT_EQ(list->GetNumRows(), 0) << "the list is emptied when the page is left";

    // Back on the page: the row again, then a second one typed in.
    m_page->OnSetActive();
    // One row only: a record that has lines is shown without an extra blank row.
    ASSERT_EQ(list->GetNumRows(), 1);
    EXPECT_EQ(list->GetItemText(0, List::ePROPERTY), QStringLiteral("Count"));
    // Row 0 is the last row again, so choosing another property for it adds row 1 just as the
    // first choice did.
    list->EditCell(0, List::ePROPERTY, 0);
    Choose(list->GetActiveEditor(), QStringLiteral("Name"));
    ASSERT_EQ(list->GetActiveEditor(), list->GetCombo(1, List::eCATEGORY));
    Choose(list->GetActiveEditor(), QStringLiteral("Equipment"));
    TypeAndEnter(QStringLiteral("Weight"));
    const LcOpSmartTagsProps second = Leave();
    // Row 1 mixes a chosen category with a typed property, and both rows are complete enough to be
    // kept.
    ASSERT_EQ(second.GetNumLines(), 2);
    EXPECT_EQ(UserName(second.GetProperty(0)), QStringLiteral("Name"));
    EXPECT_EQ(UserName(second.GetProperty(1)), QStringLiteral("Weight"));
    EXPECT_STREQ(second.GetProperty(1)->GetInternalName(), List::kUserEnteredName);
    EXPECT_EQ(second.GetFlags(1), 0x0Au);
}

// Piping and Bore aren't in the model, yet opening and leaving the page must not lose or alter
// them.
TEST_F(SmartTagsPage, ARecordComesBackWithNamesTheDocumentLacks)
{
    LcOpSmartTagsProps record = Empty();
    record.AddLine(Name("Equipment"), Name("Installed"), 0x01);
    record.AddLine(Name("Piping"), Name("Bore"), 0x0A);
    record.m_hide_category = 1;
    Open(record);
    List *list = ListOf();
    ASSERT_EQ(list->GetNumRows(), 2);
    EXPECT_EQ(list->GetItemText(1, List::eCATEGORY), QStringLiteral("Piping"));
    EXPECT_EQ(list->GetItemText(1, List::ePROPERTY), QStringLiteral("Bore"));
    EXPECT_TRUE(ControlOf<QCheckBox>(m_page.get(), LcOmSmartTagsOpts::eIDC_HIDE_CATEGORY)->isChecked());
    const LcOpSmartTagsProps out = Leave();
    ASSERT_EQ(out.GetNumLines(), 2);
    EXPECT_TRUE(out == record);
    // Flags and the hide setting are compared separately, so the test doesn't rely on what the
    // record's equality covers.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(out.GetFlags(i), record.GetFlags(i)) << i;
    EXPECT_EQ(out.m_hide_category, 1);
}

// Both cases end with one row for different reasons: of two rows the cleared one is deleted, while
// a single row has to stay.
TEST_F(SmartTagsPage, ClearingAnEditorAndEnterDeletesItsRowUnlessItIsTheOnlyOne)
{
    LcOpSmartTagsProps two = Empty();
    two.AddLine(Name("Equipment"), Name("Count"), 0);
    two.AddLine(Name("Equipment"), Name("Name"), 0);
    struct Case
    {
        bool m_two_rows;
        int m_rows_after;
    };
    for (const Case &c : {Case{true, 1}, Case{false, 1}}) {
        SCOPED_TRACE(c.m_two_rows);
        Open(c.m_two_rows ? two : Empty());
        ListOf()->EditCell(0, List::eCATEGORY, 0);
        TypeAndEnter(QString());
        ASSERT_EQ(ListOf()->GetNumRows(), c.m_rows_after);
        if (c.m_two_rows) {
            // The survivor is the former second row, which proves that the cleared row was the one
            // deleted.
            EXPECT_EQ(ListOf()->GetItemText(0, List::ePROPERTY), QStringLiteral("Name"));
        }
    }
}

TEST_F(SmartTagsPage, ContextCommandsToggleFlagsAndEditRows)
{
    LcOpSmartTagsProps record = Empty();
    record.AddLine(Name("Equipment"), Name("Count"), 0x08);
    Open(record);
    List *list = ListOf();
    for (unsigned command : {List::kCategoryInternalCommand, List::kCategoryUserCommand,
                             List::kPropertyInternalCommand, List::kPropertyUserCommand}) {
        // Every command is run twice: the first run must change the flags and the second bring
        // back 0x08, so each command starts from the same state.
        list->OnContextCommand(0, command);
        EXPECT_NE(list->GetRowFlags(0), 0x08u) << command;
        list->OnContextCommand(0, command);
        EXPECT_EQ(list->GetRowFlags(0), 0x08u) << command;
    }
    // The caller owns the menus returned, so they are held in smart pointers.
    std::unique_ptr<QMenu> onRow(list->MakeContextMenu(0));
    std::unique_ptr<QMenu> offRows(list->MakeContextMenu(-1));
    // Reduces a menu to its command numbers, with 0 for a separator, so that content and order are
    // compared in one go.
    auto commands = [](QMenu *menu) {
        std::vector<unsigned> ids;
        for (QAction *action : menu->actions())
            ids.push_back(action->isSeparator() ? 0u : action->data().toUInt());
        return ids;
    };
    EXPECT_EQ(commands(onRow.get()),
              (std::vector<unsigned>{43414, 43422, 43415, 43416, 0, 43447, 43446, 43445}));
    EXPECT_TRUE(onRow->actions()[3]->isChecked());
    EXPECT_FALSE(onRow->actions()[0]->isChecked());
    // Row -1 means a click outside the rows, where only two of the commands are offered.
    EXPECT_EQ(commands(offRows.get()), (std::vector<unsigned>{43447, 43445}));

    list->OnContextCommand(0, List::kInsertRowCommand);
    ASSERT_EQ(list->GetNumRows(), 2);
    // The new row goes in before the given one, so the old row 0 is now row 1.
    EXPECT_EQ(list->GetItemText(1, List::ePROPERTY), QStringLiteral("Count"));
    EXPECT_EQ(list->GetActiveEditor(), list->GetCombo(0, List::eCATEGORY));
    list->OnContextCommand(0, List::kDeleteAllCommand);
    // Deleting everything leaves one blank row, in keeping with how an empty record opens.
    ASSERT_EQ(list->GetNumRows(), 1);
    EXPECT_TRUE(list->GetItemText(0, List::ePROPERTY).isEmpty());
    list->OnContextCommand(0, List::kDeleteRowCommand);
    EXPECT_EQ(list->GetNumRows(), 1) << "the only row gives way to a new empty one";
}

// The page opens on an empty record, so the row that appears can only come from the defaults
// passed beside it.
TEST_F(SmartTagsPage, DefaultsRebuildTheListFromTheRecordGiven)
{
    LcOpSmartTagsProps defaults = Empty();
    defaults.AddLine(Name("Equipment"), Name("Name"), 0x02);
    Open(Empty(), defaults);
    Click(m_page.get(), LcOmSmartTagsOpts::eIDC_DEFAULTS);
    ASSERT_EQ(ListOf()->GetNumRows(), 1);
    EXPECT_EQ(ListOf()->GetItemText(0, List::ePROPERTY), QStringLiteral("Name"));
    const LcOpSmartTagsProps out = Leave();
    EXPECT_TRUE(out == defaults);
}

TEST_F(SmartTagsPage, AClickOpensTheCellsEditorAndOneBelowTheRowsANewRow)
{
    LcOpSmartTagsProps record = Empty();
    record.AddLine(Name("Equipment"), Name("Count"), 0);
    record.AddLine(Name("Equipment"), Name("Name"), 0);
    Open(record);
    List *list = ListOf();
    QWidget *viewport = list->viewport();
    // Measured once and used for all the clicks below. Its bottom edge plus a few row heights
    // gives points under the last row.
    const QRect second = list->GetItemRect(1);
    const int propertyX = list->horizontalHeader()->sectionPosition(List::ePROPERTY) + 20;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(propertyX, second.center().y()));
    Settle();
    EXPECT_EQ(list->GetActiveEditor(), list->GetCombo(1, List::ePROPERTY));
    EXPECT_TRUE(list->GetCombo(1, List::ePROPERTY)->isVisible());
    EXPECT_FALSE(list->GetCombo(0, List::eCATEGORY)->isVisible());
    EXPECT_TRUE(list->GetSelectedItems().empty()) << "a chosen row does not stay selected";

    // Below the rows: the last row has a property, so a new row opens.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, second.bottom() + 3 * second.height()));
    Settle();
    ASSERT_EQ(list->GetNumRows(), 3);
    EXPECT_EQ(list->GetActiveEditor(), list->GetCombo(2, List::eCATEGORY));
    // Again below: the new row has no property yet, so no other row comes.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, second.bottom() + 4 * second.height()));
    Settle();
    EXPECT_EQ(list->GetNumRows(), 3);
    // Three rows are on display, but the third has no property and is dropped.
    EXPECT_EQ(Leave().GetNumLines(), 2);
}

TEST_F(SmartTagsPage, TheOpenEditorFollowsItsCellAsTheListScrolls)
{
    LcOpSmartTagsProps record = Empty();
    // Far more rows than a page 320 pixels high can show, so the list is sure to have room to
    // scroll.
    for (int i = 0; i < 40; ++i)
        record.AddLine(Name("Equipment"), Name(i % 2 ? "Count" : "Name"), 0);
    Open(record);
    List *list = ListOf();
    list->EditCell(3, List::ePROPERTY, 0);
    LcOmSmartTagsCombo *editor = list->GetActiveEditor();
    ASSERT_NE(editor, nullptr);
    const int before = editor->y();
    EXPECT_EQ(before, list->GetItemRect(3).top());
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 5);
    QApplication::processEvents();
    // Painted at once instead of waiting for a queued paint, so the editor's position can be read
    // straight after.
    list->viewport()->repaint();
    EXPECT_EQ(editor->y(), list->GetItemRect(3).top());
    EXPECT_LT(editor->y(), before) << "row 3 has moved up";
    list->SetColumnWidth(0, 120);
    list->viewport()->repaint();
    // The first column shrank from 200 to 120, so the property column starts at 120 and the editor
    // stands two pixels inside it, at 122.
    EXPECT_EQ(editor->x(), list->horizontalHeader()->sectionPosition(List::ePROPERTY) + 2);
}
