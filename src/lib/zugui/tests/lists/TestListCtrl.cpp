// The report list with saved column widths, on a real X server: widths read
// from the settings store (damaged ones ignored), the default shared out
// among the reserved columns, the two-step save that writes only cached
// widths, a right press that leaves the selection alone, and owner rows
// asked for only as they are shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "../TestQtApplication.h"
#include "../desktop/DesktopTestHost.h"
#include "lists/LcOmListCtrl.h"
#include "registry/LcUSysRegistry.h"
#include "text/LcOmWin32BasicString.h"
#include "../DisplayWait.h"

namespace
{

// The mode under which the tests plant widths with SetInt32. It is taken from the list control and
// not written as a number, so planted values follow the control if its mode changes.
constexpr int kMode = LcOmListCtrl::kSettingsMode;

// Each test writes below a section of its own, removed again at its end, so
// tests never see each other's widths.
class ListTest : public ::testing::Test
{
protected:
    // The application object has to exist before a test builds a widget. The section is emptied
    // here as well as in TearDown, so widths left by a run that stopped halfway cannot reach this
    // one.
    void SetUp() override
    {
        TestQtApplication();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_section = std::string("ListTests\\") + info->name();
        // Googletest puts a slash into the name of a value-parameterised test, so Name/0 would
        // become Name_0. Plain TEST_F names pass through unchanged.
        for (char &c : m_section)
            if (c == '/')
                c = '_';
        Zap();
    }
    void TearDown() override { Zap(); }
    // Works on the key of the whole section, so a test may use as many value names as it likes
    // without cleaning up after each. The user root is put in front here, while GetInt32 and
    // SetInt32 are given the bare section.
    void Zap()
    {
        const std::string key = std::string(LcUSysRegistry::GetUserRoot()) + "\\" + m_section;
        LcUSysRegistry::RegZapKey(9, key.c_str());
    }
    // The width is the caller's because the default share of reserved columns is worked out from
    // it. The fixed height of 200 keeps the number of visible rows small, which the owner-row test
    // relies on.
    std::unique_ptr<LcOmListCtrl> NewList(int width)
    {
        auto list = std::make_unique<LcOmListCtrl>();
        list->resize(width, 200);
        return list;
    }
    // The default of -12345 is no width that a test expects, so a value that was never written
    // fails the comparison and cannot pass for a saved width.
    int Stored(const char *name) { return LcUSysRegistry::GetInt32(m_section.c_str(), name, -12345, 1); }

    std::string m_section;
};

// The cases sit on both sides of each limit: 0 and 1, 999 and 1000. 65537 is 65536 + 1, so cutting
// it to 16 bits before the range check would let it through as a width of 1; the expected 100
// rules that out.
TEST_F(ListTest, StoredWidthsOutsideOneTo999AreIgnored)
{
    struct Case
    {
        std::optional<int> stored;
        int expected;
    };
    const Case cases[] = {
        {std::nullopt, 100}, {0, 100}, {-3, 100}, {1000, 100}, {65537, 100}, {999, 999}, {1, 1}, {250, 250},
    };
    for (const Case &c : cases) {
        // Each case gets a value name of its own, so none reads the width of the case before. The
        // case without a stored width becomes "Col-99999", which is never written.
        const std::string name = "Col" + std::to_string(c.stored.value_or(-99999));
        if (c.stored) {
            ASSERT_EQ(LcUSysRegistry::SetInt32(m_section.c_str(), name.c_str(), *c.stored, kMode), 1);
        }
        auto list = NewList(600);
        EXPECT_EQ(list->LoadColumn(m_section.c_str(), name.c_str(), "Name"), 0);
        // The control, its header and the width kept for saving must agree. The last check matters
        // for damaged values: what a later save would write is the default of 100, not the bad
        // number.
        EXPECT_EQ(list->GetColumnWidth(0), c.expected) << name;
        EXPECT_EQ(list->horizontalHeader()->sectionSize(0), c.expected) << name;
        EXPECT_EQ(list->GetSavedWidth(0), c.expected) << name;
    }
}

// The share is a whole-number division that drops the remainder: 450 / 4 gives 112 and 403 / 4
// gives 100. A count of 0 or -2 reserves nothing, so those columns get the plain default of 100.
TEST_F(ListTest, ReservedColumnsShareTheListsWidthForColumnsWithoutAStoredWidth)
{
    struct Case
    {
        int listWidth;
        int reserve;
        int expected;
    };
    const Case cases[] = {
        {400, 4, 100}, {403, 4, 100}, {450, 4, 112}, {300, 1, 300}, {400, 0, 100}, {400, -2, 100},
    };
    for (const Case &c : cases) {
        auto list = NewList(c.listWidth);
        list->ReserveColumns(c.reserve);
        const std::string name = "W" + std::to_string(c.listWidth) + "R" + std::to_string(c.reserve);
        list->LoadColumn(m_section.c_str(), (name + "a").c_str(), "A");
        list->LoadColumn(m_section.c_str(), (name + "b").c_str(), "B");
        EXPECT_EQ(list->GetColumnWidth(0), c.expected) << name;
        EXPECT_EQ(list->GetColumnWidth(1), c.expected) << name;
    }

    // A later non-positive count leaves the earlier one; a stored width wins
    // over the share.
    ASSERT_EQ(LcUSysRegistry::SetInt32(m_section.c_str(), "Kept", 77, kMode), 1);
    // 480 / 4 is 120, which differs from the default of 100, so the first column shows that
    // ReserveColumns(0) did not undo the earlier count of 4.
    auto list = NewList(480);
    list->ReserveColumns(4);
    list->ReserveColumns(0);
    list->LoadColumn(m_section.c_str(), "Share", "A");
    list->LoadColumn(m_section.c_str(), "Kept", "B");
    EXPECT_EQ(list->GetColumnWidth(0), 120);
    EXPECT_EQ(list->GetColumnWidth(1), 77);
}

TEST_F(ListTest, OnlyCachedWidthsAreSavedEachToItsOwnValueName)
{
    auto list = NewList(500);
    list->show();
    // The drag below is aimed by the header's real geometry, so the list must be on the display
    // first.
    ASSERT_TRUE(displaywait::Exposed(list.get()));
    list->LoadColumn(m_section.c_str(), "First", "First");
    list->LoadColumn(m_section.c_str(), "Second", "Second");
    ASSERT_EQ(list->GetColumnWidth(0), 100);

    // The user drags the first column's divider 40 pixels to the right.
    QHeaderView *header = list->horizontalHeader();
    // The last pixel of the first section, where the header takes a press as a grip for resizing.
    // At width 100 and no scrolling that is pixel 99, and a release at 139 leaves the section 140
    // wide.
    const int divider = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, y));
    QTest::mouseMove(header->viewport(), QPoint(divider + 20, y));
    QTest::mouseMove(header->viewport(), QPoint(divider + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider + 40, y));
    ASSERT_EQ(list->GetColumnWidth(0), 140);

    // Not cached: the widths read when the columns were added are saved.
    list->SaveColumns();
    EXPECT_EQ(Stored("First"), 100);
    EXPECT_EQ(Stored("Second"), 100);
    EXPECT_FALSE(list->HasColumnPlace(0));

    // Saving ended the places: a cached change is no longer written.
    list->CacheColumnWidths();
    list->SaveColumns();
    EXPECT_EQ(Stored("First"), 100);

    // A new list caches, then saves; the next list reads the saved widths.
    auto second = NewList(500);
    // Both columns start from the 100 that the first list stored, so the 140 and 60 found
    // afterwards can only come from this list's cache.
    second->LoadColumn(m_section.c_str(), "First", "First");
    second->LoadColumn(m_section.c_str(), "Second", "Second");
    second->SetColumnWidth(0, 140);
    second->SetColumnWidth(1, 60);
    second->CacheColumnWidths();
    second->SetColumnWidth(1, 90); // after the cache: not saved
    second->SaveColumns();
    EXPECT_EQ(Stored("First"), 140);
    EXPECT_EQ(Stored("Second"), 60);

    // 60 is neither the default nor the 90 set after caching, so the third list shows the full
    // round trip through the store.
    auto third = NewList(500);
    third->LoadColumn(m_section.c_str(), "First", "First");
    third->LoadColumn(m_section.c_str(), "Second", "Second");
    EXPECT_EQ(third->GetColumnWidth(0), 140);
    EXPECT_EQ(third->GetColumnWidth(1), 60);
}

// Two different widths reveal values stored under each other's names. The title holds an ampersand
// and a "%s", which would come out changed if it were handled as a mnemonic or a format string.
TEST_F(ListTest, TwoColumnsOfOneSectionAreSavedApartAndTitlesShowLiterally)
{
    auto list = NewList(500);
    list->LoadColumn(m_section.c_str(), "Left", "&Name %s");
    list->LoadColumn(m_section.c_str(), "Right", "");
    list->SetColumnWidth(0, 33);
    list->SetColumnWidth(1, 44);
    list->CacheColumnWidths();
    list->SaveColumns();
    EXPECT_EQ(Stored("Left"), 33);
    EXPECT_EQ(Stored("Right"), 44);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QString("&Name %s"));
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QString());
}

TEST_F(ListTest, ARightPressTakesTheFocusAndLeavesTheSelection)
{
    QWidget window;
    window.resize(300, 260);
    // Both children belong to the window on the stack, which deletes them at the end of the test.
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(0, 0, 300, 24);
    auto *list = new LcOmListCtrl(&window);
    list->setGeometry(0, 30, 300, 200);
    list->LoadColumn(m_section.c_str(), "Only", "Only");
    for (int i = 0; i < 5; ++i)
        list->InsertItem(i, QString("Row %1").arg(i));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(displaywait::Active(&window));
    // Row positions depend on the layout, so they are taken only once the window is shown and
    // active.
    const QPoint row1 = list->visualRect(list->model()->index(1, 0)).center();
    const QPoint row3 = list->visualRect(list->model()->index(3, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    ASSERT_EQ(list->GetSelectedItems(), std::vector<int>{1});
    // The focus is moved away first; otherwise the list would still hold it from the left click
    // and the check after the right press would prove nothing.
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    QTest::mousePress(list->viewport(), Qt::RightButton, {}, row3);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->GetSelectedItems(), std::vector<int>{1});
    EXPECT_EQ(list->currentIndex().row(), 1);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row3);
    EXPECT_EQ(list->GetSelectedItems(), std::vector<int>{1});
}

// The rows go from x to x, z and then to x, y, z. Deleting row 0 moves z from row 2 to row 1, and
// its second text and its data of 7 must move with it, while y still has the data 0 it began with.
TEST_F(ListTest, KeptRowsHoldTheirTextsDataAndImagesThroughInsertsAndDeletes)
{
    auto list = NewList(300);
    list->LoadColumn(m_section.c_str(), "A", "A");
    list->LoadColumn(m_section.c_str(), "B", "B");
    EXPECT_EQ(list->InsertItem(0, "x"), 0);
    EXPECT_EQ(list->InsertItem(99, "z", 2), 1); // past the end: appended
    EXPECT_EQ(list->InsertItem(1, "y"), 1);
    EXPECT_EQ(list->SetItemText(2, 1, "z1"), 1);
    EXPECT_EQ(list->SetItemText(2, 2, "no column"), 0);
    EXPECT_EQ(list->SetItemText(3, 0, "no row"), 0);
    EXPECT_EQ(list->SetItemData(2, 7), 1);
    EXPECT_EQ(list->GetItemImage(2), 2);
    ASSERT_EQ(list->DeleteItem(0), 1);
    EXPECT_EQ(list->DeleteItem(5), 0);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), QString("y"));
    EXPECT_EQ(list->GetItemText(1, 0), QString("z"));
    EXPECT_EQ(list->GetItemText(1, 1), QString("z1"));
    EXPECT_EQ(list->GetItemData(1), 7u);
    EXPECT_EQ(list->GetItemData(0), 0u);
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
}

// An owner of 100,000 rows that records which rows it was asked for.
class CountingOwner : public LcOmListOwnerData
{
public:
    QString GetCellText(int row, int column) override
    {
        m_rows.insert(row);
        return QString("r%1c%2").arg(row).arg(column);
    }
    // A set keeps one entry per row however often it is painted, and its order makes begin() the
    // lowest row asked for and rbegin() the highest.
    std::set<int> m_rows;
};

TEST_F(ListTest, OwnerRowsAreAskedForOnlyAsTheyAreShown)
{
    // Declared before the list, which is given its address, so the owner is destroyed after the
    // list.
    CountingOwner owner;
    auto list = NewList(300);
    list->LoadColumn(m_section.c_str(), "A", "A");
    list->LoadColumn(m_section.c_str(), "B", "B");
    list->SetOwnerData(&owner);
    list->SetItemCount(100000);
    EXPECT_EQ(list->InsertItem(0, "refused"), -1);
    list->show();
    ASSERT_TRUE(displaywait::Exposed(list.get()));
    // repaint() paints before it returns, so the rows are recorded by the next line.
    list->viewport()->repaint();
    ASSERT_FALSE(owner.m_rows.empty());
    EXPECT_EQ(*owner.m_rows.begin(), 0);
    // A loose bound: a list 200 pixels high shows far fewer rows, and the slack allows for fonts
    // of different heights.
    EXPECT_LT(*owner.m_rows.rbegin(), 50);

    owner.m_rows.clear();
    list->EnsureVisible(99999);
    list->viewport()->repaint();
    ASSERT_FALSE(owner.m_rows.empty());
    EXPECT_EQ(*owner.m_rows.rbegin(), 99999);
    EXPECT_GT(*owner.m_rows.begin(), 99950);
    EXPECT_EQ(list->GetItemText(12345, 1), QString("r12345c1"));
    // The owner would make up a text for this row too, so the empty answer comes from the list's
    // own check: with 100000 rows the last index is 99999.
    EXPECT_EQ(list->GetItemText(100000, 1), QString());
}

} // namespace

namespace
{

TEST_F(ListTest, ANumberedTitleComesFromTheResourceModule)
{
    // The host starts the string tables, as a program does at start-up.
    ASSERT_TRUE(LcOmWin32BasicString::Initialise());
    desktoptest::ResourceSet strings({{13218, "Category & more"}});
    auto list = NewList(300);
    list->LoadColumn(m_section.c_str(), "Titled", 13218u);
    // This number is not in the resource set, so the column is still added but its title is empty.
    list->LoadColumn(m_section.c_str(), "Untitled", 13299u);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QString("Category & more"));
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(list->GetColumnCount(), 2);
    LcOmWin32BasicString::Terminate();
}

} // namespace
