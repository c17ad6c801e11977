// The find-items bar on a real X server over a model whose items,
// categories, properties and times the tests know: conditions chosen in the
// grid's lists as a user chooses them find exactly the expected items,
// find-next steps from match to match and starts again after a change, an
// empty scope searches everything, a day condition finds that local
// calendar day (daylight-saving days included), the match-case box and the
// search options write the review's find specification as named edits,
// a specification set elsewhere comes back in the bar, and the grid's
// column widths are kept in the "Find" section.
//
// The whole program runs in Berlin's time zone, so the two days of 2024
// whose length is not 24 hours are real here.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include "../seltree/SelTreeTestKit.h"
#include "FindGridTestKit.h"
#include "ScopedEnv.h"
#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "find/LcOmFindObject.h"
#include "find/LcOmFindListDate.h"
#include "path/LcOaPathLink.h"
#include "registry/LcUSysRegistry.h"
#include "search/LcOpFind.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "../DisplayWait.h"

using namespace findgridtest;

namespace
{

// Installed times of the fixture, in Berlin.
constexpr long kMarch31Late = 1711920600;   // 2024-03-31 23:30 CEST
constexpr long kApril1Early = 1711924200;   // 2024-04-01 00:30 CEST
constexpr long kOctober27Late = 1730068200; // 2024-10-27 23:30 CET
constexpr long kOctober27Noon = 1730026800; // 2024-10-27 12:00 CET

// A kernel that records the names of the edits written to it.
class RecordingKernel : public modeltest::ModelKernel
{
public:
    using modeltest::ModelKernel::ModelKernel;
    void BeginEdit(const char *name) override
    {
        if (depth++ == 0)
            edits.push_back(name ? name : "");
        modeltest::ModelKernel::BeginEdit(name);
    }
    void EndEdit() override
    {
        --depth;
        modeltest::ModelKernel::EndEdit();
    }
    std::vector<std::string> edits;
    int depth = 0;
};

// Sets TZ for the life of the object.
class TimeZone
{
public:
    explicit TimeZone(const char *zone) : m_tz("TZ", zone) { tzset(); }

private:
    // Members go in reverse order: the variable is put back first, then
    // the C library reads it again.
    struct Reread
    {
        ~Reread() { tzset(); }
    } m_reread;
    ScopedEnv m_tz;
};

class FindBarTest : public FindGridTest
{
protected:
    void SetUp() override
    {
        FindGridTest::SetUp();
        m_section = "Find";
        ClearWidths();
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_messages.push_back(text);
            return int(LcUError::eID_OK);
        });
    }
    void TearDown() override
    {
        LcOmMessageBox::SetScript({});
        m_bar.reset();
        m_host.reset();
        ClearWidths();
        FindGridTest::TearDown();
    }
    void ClearWidths()
    {
        const std::string key = std::string(LcUSysRegistry::GetUserRoot()) + "\\" + m_section;
        LcUSysRegistry::RegZapKey(9, key.c_str());
    }

    std::unique_ptr<modeltest::ModelKernel> MakeKernel() override
    {
        return std::make_unique<RecordingKernel>(nullptr);
    }
    RecordingKernel *Kernel() const { return static_cast<RecordingKernel *>(m_kernel.get()); }
    LcOmFindList *ActiveGrid() const override { return &m_bar->GetGrid(); }

    //   root
    //     Pump 1   Equipment {Name "Pump",  Count 3, Installed 2024-03-31 23:30}
    //     Pump 2   Equipment {Name "pump",  Count 5, Installed 2024-04-01 00:30}
    //     Pump 3   Equipment {Name "Pump",  Count 7, Installed 2024-10-27 23:30}
    //     Valve 1  Equipment {Name "Valve", Count 2, Installed 2024-10-27 12:00}
    //     Wall A   Material  {Finish "Curtain wall"}
    LcOpModel *MakeModel() override
    {
        struct Item
        {
            const char *group;
            const char16_t *name;
            int count;
            long installed;
        };
        const Item items[] = {
            {"Pump 1", u"Pump", 3, kMarch31Late},
            {"Pump 2", u"pump", 5, kApril1Early},
            {"Pump 3", u"Pump", 7, kOctober27Late},
            {"Valve 1", u"Valve", 2, kOctober27Noon},
        };
        auto *partition = new LcOaPartition;
        partition->SetLinearUnits(LcOaUnit::eMETRES);
        for (const Item &item : items) {
            LcOaPropertyAttribute *a = Category(Group(partition, item.group), "Equipment");
            a->EditProperties().AddWideString(Name("Name"), W(item.name));
            a->EditProperties().AddInt32(Name("Count"), item.count);
            a->EditProperties().AddTime(Name("Installed"), item.installed);
        }
        return FinishModel(partition, u"findbar");
    }

    // The bar docked in a window of its own, shown, over the kernel.
    void MakeBar()
    {
        m_bar.reset();
        m_host = std::make_unique<QMainWindow>();
        m_bar = std::make_unique<LcOmFindObject>();
        ASSERT_EQ(m_bar->Create(m_host.get(), LcOmFindObject::kTemplate, 1, 1, 0, LcOmFindObject::kBarId), 1);
        m_host->addDockWidget(Qt::BottomDockWidgetArea, m_bar.get());
        m_host->resize(1100, 420);
        m_bar->Init(m_kernel.get());
        m_host->show();
        m_host->activateWindow();
        ASSERT_TRUE(displaywait::Exposed(m_host.get()));
        Settle();
        // Wide columns, so every editor has room.
        for (int column = 0; column < 4; ++column)
            m_bar->GetGrid().SetColumnWidth(column, 120);
        // The new row's category list opens on the first row.
        m_bar->GetGrid().OnCellClick(0, 0);
    }

    // The names of the items of a selection, in its order.
    static std::vector<std::string> Names(const LcOpSelection &selection)
    {
        std::vector<std::string> names;
        for (int i = 0; i < selection.GetNumPaths(); ++i) {
            LcUWideStringBuffer name;
            selection.GetPath(i)->GetNode()->GetUserNameA(&name);
            names.push_back(
                QString::fromUtf16(reinterpret_cast<const char16_t *>(name.GetString())).toStdString());
        }
        return names;
    }
    std::vector<std::string> Selected() const
    {
        const LcOpSelectionElement *element = LcOpSelectionElement::Get(m_kernel.get());
        return element ? Names(element->Get()) : std::vector<std::string>{};
    }
    static std::set<std::string> AsSet(const std::vector<std::string> &names)
    {
        return std::set<std::string>(names.begin(), names.end());
    }

    // A value typed into the open value editor of the row and entered.
    void Type(int row, const QString &text)
    {
        LcOmGridCombo *value = Combo(row, 3);
        ASSERT_NE(value, nullptr);
        ASSERT_TRUE(value->isVisible());
        value->setEditText(text);
        QTest::keyClick(value, Qt::Key_Return);
        Settle();
    }
    void Click(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    const LcOpFindSpec *Kept() const
    {
        const LcOpFindSpecElement *element = LcOpFindSpecElement::Get(m_kernel.get());
        return element ? &element->Get() : nullptr;
    }
    // The review's find specification emptied, or gone altogether.
    void ClearKept()
    {
        LcOpAutoLock lock(LcOpFindSpecElement::GetClass(), m_kernel.get(), 0);
        if (LcOpFindSpecElement *element = LcOpFindSpecElement::Edit(m_kernel.get(), lock))
            element->Edit()->Clear();
    }
    void DeleteKept()
    {
        LcOpAutoLock lock(LcOpFindSpecElement::GetClass(), m_kernel.get(), 0);
        m_kernel->DeleteElement(LcOpFindSpecElement::GetClassIndex(), lock);
    }

    TimeZone m_zone{"Europe/Berlin"};
    std::string m_section;
    std::vector<QString> m_messages;
    std::unique_ptr<QMainWindow> m_host;
    std::unique_ptr<LcOmFindObject> m_bar;
};

} // namespace

TEST_F(FindBarTest, FindAllSelectsExactlyTheItemsTheConditionsDescribe)
{
    struct Case
    {
        const char *category;
        const char *property; // null: the "no property" entry
        unsigned condition;
        const char *chosen; // a value chosen in the list
        const char *typed;  // else a value typed
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"Equipment", "Name", LcOpFindCondition::eEQUALS, "Pump", nullptr, {"Pump 1", "Pump 3"}},
        {"Equipment", "Count", LcOpFindCondition::eGREATER_THAN, nullptr, "4", {"Pump 2", "Pump 3"}},
        {"Equipment", "Name", LcOpFindCondition::eCONTAINS, nullptr, "ump", {"Pump 1", "Pump 2", "Pump 3"}},
        {"Equipment", "Count", LcOpFindCondition::eLESS_EQUAL, nullptr, "3", {"Pump 1", "Valve 1"}},
        {"Material", nullptr, LcOpFindCondition::eATTRIB, nullptr, nullptr, {"Wall A"}},
        {"Equipment",
         "Name",
         LcOpFindCondition::eNOT_EQUALS,
         "Valve",
         nullptr,
         {"Pump 1", "Pump 2", "Pump 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + (c.property ? c.property : "-") + " " +
                     std::to_string(c.condition));
        DeleteKept();
        MakeBar();
        ChooseRow(0, c.category, c.property ? QString(c.property) : T(13222), c.condition);
        if (c.chosen)
            Choose(Combo(0, 3), c.chosen);
        else if (c.typed)
            Type(0, c.typed);
        ASSERT_TRUE(m_bar->GetGrid().IsRowComplete(0));
        ASSERT_EQ(m_bar->GetGrid().GetNumRows(), 2);
        Click(m_bar->GetFindButton(LcOmFindObject::eFIND_ALL));
        EXPECT_EQ(AsSet(Names(m_bar->GetResults())), c.expected);
        EXPECT_EQ(AsSet(Selected()), c.expected);
        EXPECT_TRUE(m_messages.empty());
        // The specification the find ran is the review's.
        ASSERT_NE(Kept(), nullptr);
        ASSERT_EQ(Kept()->GetNumConditions(), 1);
        EXPECT_EQ(Kept()->GetCondition(0)->GetCondition(), c.condition);
        // The box says match case, and the row does.
        EXPECT_EQ(m_bar->GetMatchCaseBox()->checkState(), Qt::Checked);
        EXPECT_EQ(Kept()->GetCondition(0)->GetFlags(), LcOmFindList::kDefaultFlags);
    }
}

TEST_F(FindBarTest, AFindThatMatchesNothingSaysSoAndLeavesTheSelection)
{
    MakeBar();
    ChooseRow(0, "Equipment", "Count", LcOpFindCondition::eEQUALS);
    Choose(Combo(0, 3), "5");
    Click(m_bar->GetFindButton(LcOmFindObject::eFIND_ALL));
    ASSERT_EQ(Selected(), std::vector<std::string>{"Pump 2"});
    // The find closed the new row's editor; a click opens it again.
    m_bar->GetGrid().OnCellClick(1, 0);
    ChooseRow(1, "Equipment", "Count", LcOpFindCondition::eGREATER_THAN);
    Type(1, "100");
    for (LcOmFindObject::ItemSelection kind : {LcOmFindObject::eFIND_ALL, LcOmFindObject::eFIND_FIRST}) {
        SCOPED_TRACE(int(kind));
        m_messages.clear();
        Click(m_bar->GetFindButton(kind));
        EXPECT_EQ(m_messages, std::vector<QString>{T(13141)});
        EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 2"});
        EXPECT_EQ(m_bar->IsBusy(), 0);
        EXPECT_EQ(m_bar->GetFound(), 0);
    }
}

TEST_F(FindBarTest, FindNextStepsToTheSecondMatchAndAChangedConditionStartsAgain)
{
    MakeBar();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::eCONTAINS);
    Type(0, "ump");
    QPushButton *next = m_bar->GetFindButton(LcOmFindObject::eFIND_NEXT);
    Click(next);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 1"});
    Click(next);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 2"});

    // Equal to "Pump" matches Pump 1 and Pump 3: going on from Pump 2 would
    // give Pump 3, starting again gives Pump 1.
    m_bar->GetGrid().OnCellClick(0, 2);
    Choose(Combo(0, 2), T(13207));
    Choose(Combo(0, 3), "Pump");
    Click(next);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 1"});
    Click(next);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 3"});
    // Past the last match: nothing more, said once, and the next press
    // starts again.
    Click(next);
    EXPECT_EQ(m_messages, std::vector<QString>{T(13141)});
    EXPECT_EQ(m_bar->GetFound(), 0);
    Click(next);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 1"});

    // In a new bar, with no scope chosen yet: find-first, then find-next
    // gives the second match, not the first again.
    MakeBar();
    next = m_bar->GetFindButton(LcOmFindObject::eFIND_NEXT);
    ASSERT_TRUE(m_bar->GetScope().IsNoneSelected());
    Click(m_bar->GetFindButton(LcOmFindObject::eFIND_FIRST));
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 1"});
    Click(next);
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 3"});
}

TEST_F(FindBarTest, WithoutAScopeTheWholeModelIsSearchedAndAScopeLimitsTheSearch)
{
    MakeBar();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::ePROP);
    m_bar->OnFindAll();
    EXPECT_EQ(AsSet(Selected()), (std::set<std::string>{"Pump 1", "Pump 2", "Pump 3", "Valve 1"}));
    ASSERT_NE(Kept(), nullptr);
    EXPECT_TRUE(Kept()->GetSelection().GetLocator().IsSelectAll());

    // A scope of two items, chosen as the sheet's trees choose it.
    const LcOaPartition *root = m_kernel->GetPartition();
    ASSERT_NE(root, nullptr);
    LcOpSelection items;
    LcOpFind all(m_kernel.get(), Kept());
    ASSERT_EQ(all.FindAll(&items), LcOpFind::eFOUND);
    LcOpSelection &scope = m_bar->GetScope();
    scope.SelectNone();
    for (int i = 0; i < items.GetNumPaths(); ++i)
        if (Names(items)[size_t(i)] == "Pump 2" || Names(items)[size_t(i)] == "Wall A")
            scope.AddPath(items.GetPath(i));
    m_bar->GetSheet().SetSelection(&scope);
    m_bar->OnFindAll();
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 2"});
}

TEST_F(FindBarTest, AWithinADayConditionFindsTheItemsOfThatLocalCalendarDay)
{
    struct Case
    {
        long chosen; // an instant of the chosen day
        std::set<std::string> expected;
    };
    // The 31st of March has 23 hours and the 27th of October 25: a day
    // taken as 86400 seconds from midnight would reach into the 1st of
    // April, and would end before 23:30 on the 27th.
    // The time of day the picker holds stays; a time before the clocks
    // change is where "86399 seconds minus the seconds passed" goes wrong.
    const Case cases[] = {
        {1711845000, {"Pump 1"}},            // 2024-03-31 01:30 CET
        {1729985400, {"Pump 3", "Valve 1"}}, // 2024-10-27 01:30 CEST
        {1711879200, {"Pump 1"}},            // 2024-03-31 12:00 CEST
        {1711924200 + 3600, {"Pump 2"}},     // 2024-04-01 01:30 CEST
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        DeleteKept();
        MakeBar();
        ChooseRow(0, "Equipment", "Installed", LcOpFindCondition::eWITHIN_DAY);
        LcOmFindListDate *date = Cell(0, 3)->GetDate();
        ASSERT_NE(date, nullptr);
        date->SetTime(c.chosen);
        QTest::keyClick(date, Qt::Key_Return);
        Settle();
        ASSERT_TRUE(m_bar->GetGrid().IsRowComplete(0));
        m_bar->OnFindAll();
        EXPECT_EQ(AsSet(Selected()), c.expected);
        ASSERT_NE(Kept(), nullptr);
        ASSERT_EQ(Kept()->GetNumConditions(), 1);
        EXPECT_EQ(Kept()->GetCondition(0)->GetValue().GetTime(),
                  long(LcOmFindObject::EndOfLocalDay(c.chosen)));
    }
}

TEST_F(FindBarTest, TheEndOfALocalDayIsItsLastSecondOnEveryKindOfDay)
{
    struct Case
    {
        std::time_t time;
        std::time_t end;
    };
    const Case cases[] = {
        {1711839600, 1711922399}, // 2024-03-31 00:00 CET: 23:59:59 CEST, 23 hours on
        {1711920600, 1711922399}, // 2024-03-31 23:30 CEST
        {1729980000, 1730069999}, // 2024-10-27 00:00 CEST: 23:59:59 CET, 25 hours on
        {1730068200, 1730069999}, // 2024-10-27 23:30 CET
        {1718199900, 1718229599}, // 2024-06-12 15:45 CEST, a day of 24 hours
        {1711922399, 1711922399}, // the last second is its own end
        {1711845000, 1711922399}, // 2024-03-31 01:30 CET, before the change
        {1729985400, 1730069999}, // 2024-10-27 01:30 CEST, before the change
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcOmFindObject::EndOfLocalDay(c.time), c.end) << c.time;
}

TEST_F(FindBarTest, MatchCaseOffIgnoresCaseOnEveryRowInTwoNamedEdits)
{
    MakeBar();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::eEQUALS);
    Choose(Combo(0, 3), "Pump");
    ChooseRow(1, "Equipment", "Count", LcOpFindCondition::eGREATER_THAN);
    Type(1, "4");
    ASSERT_EQ(m_bar->GetGrid().GetNumRows(), 3);
    QCheckBox *matchCase = m_bar->GetMatchCaseBox();
    ASSERT_EQ(matchCase->checkState(), Qt::Checked);
    Kernel()->edits.clear();

    QTest::mouseClick(matchCase, Qt::LeftButton, {}, QPoint(8, matchCase->height() / 2));
    Settle();
    EXPECT_EQ(matchCase->checkState(), Qt::Unchecked);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m_bar->GetGrid().GetRowFlags(row) & LcOpFindCondition::eIGNORE_CASE,
                  unsigned(LcOpFindCondition::eIGNORE_CASE))
            << row;
    EXPECT_EQ(Kernel()->edits, (std::vector<std::string>{"Find Items", "Match Case"}));
    ASSERT_NE(Kept(), nullptr);
    ASSERT_EQ(Kept()->GetNumConditions(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Kept()->GetCondition(i)->GetFlags() & LcOpFindCondition::eIGNORE_CASE);
    // "pump" is found now beside "Pump".
    m_bar->GetGrid().OnCellClick(2, 0);
    ChooseRow(2, "Equipment", "Name", LcOpFindCondition::eEQUALS);
    Choose(Combo(2, 3), "Pump");
    // Row 1 needs Count > 4 too (and), so only Pump 2 and Pump 3.
    m_bar->OnFindAll();
    EXPECT_EQ(AsSet(Selected()), (std::set<std::string>{"Pump 2", "Pump 3"}));

    // Back on: every row matches case again.
    Kernel()->edits.clear();
    QTest::mouseClick(matchCase, Qt::LeftButton, {}, QPoint(8, matchCase->height() / 2));
    Settle();
    EXPECT_EQ(matchCase->checkState(), Qt::Checked);
    for (int row = 0; row < m_bar->GetGrid().GetNumRows(); ++row)
        EXPECT_EQ(m_bar->GetGrid().GetRowFlags(row) & LcOpFindCondition::eIGNORE_CASE, 0u) << row;
    EXPECT_EQ(Kernel()->edits, (std::vector<std::string>{"Find Items", "Match Case"}));
    m_bar->OnFindAll();
    EXPECT_EQ(AsSet(Selected()), (std::set<std::string>{"Pump 3"}));
}

TEST_F(FindBarTest, ChoosingTheSearchModeOrPruneBelowAlreadySetWritesNothing)
{
    MakeBar();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::ePROP);
    ASSERT_NE(Kept(), nullptr);
    ASSERT_EQ(Kept()->GetSearchMode(), unsigned(LcOpFindSpec::eALL));
    QComboBox *mode = m_bar->GetSearchModeBox();
    EXPECT_EQ(Entries(mode), (QStringList{T(13273), T(13274), T(13275)}));
    EXPECT_EQ(mode->currentIndex(), 2);
    struct Case
    {
        const char *entry;
        unsigned mode;
        std::vector<std::string> edits;
    };
    const Case cases[] = {
        {"All items", LcOpFindSpec::eALL, {}},
        {"Selected items", LcOpFindSpec::eSELECTED, {"Search Mode"}},
        {"Selected items", LcOpFindSpec::eSELECTED, {}},
        {"Below the selected items", LcOpFindSpec::eBELOW, {"Search Mode"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        Kernel()->edits.clear();
        Choose(mode, c.entry);
        EXPECT_EQ(Kernel()->edits, c.edits);
        EXPECT_EQ(Kept()->GetSearchMode(), c.mode);
        EXPECT_EQ(m_bar->GetFindSpec().GetSearchMode(), c.mode);
    }

    // Prune below: the box's state against the specification's.
    QCheckBox *prune = m_bar->GetPruneBelowBox();
    const int before = Kept()->IsResultDisjoint();
    ASSERT_EQ(prune->isChecked(), before != 0);
    Kernel()->edits.clear();
    QTest::mouseClick(prune, Qt::LeftButton, {}, QPoint(8, prune->height() / 2));
    Settle();
    EXPECT_EQ(Kernel()->edits, std::vector<std::string>{"Prune Below"});
    EXPECT_EQ(Kept()->IsResultDisjoint(), before ? 0 : 1);
}

TEST_F(FindBarTest, ASpecificationSetElsewhereComesBackInTheBar)
{
    // The review's find specification as a document brings it: two
    // conditions ignoring case, search mode "below", no pruning.
    {
        LcOpAutoLock lock(LcOpFindSpecElement::GetClass(), m_kernel.get(), 0);
        LcOpFindSpecElement *element = LcOpFindSpecElement::Edit(m_kernel.get(), lock);
        ASSERT_NE(element, nullptr);
        LcOpFindSpec *spec = element->Edit();
        LcOpFindCondition name;
        name.SetAttrib(Name("Equipment"));
        name.SetPropA(Name("Name"));
        name.SetCondition(LcOpFindCondition::eEQUALS);
        name.SetFlags(0x1A);
        LcOaData pump;
        pump.SetWideString(W(u"Pump"));
        name.SetValue(pump);
        spec->AddCondition(name);
        LcOpFindCondition count;
        count.SetAttrib(Name("Equipment"));
        count.SetPropA(Name("Count"));
        count.SetCondition(LcOpFindCondition::eGREATER_THAN);
        count.SetFlags(0x1A);
        LcOaData four;
        four.SetInt32(4);
        count.SetValue(four);
        spec->AddCondition(count);
        spec->SelectAll();
        spec->SetSearchMode(LcOpFindSpec::eBELOW);
        spec->SetResultDisjoint(0);
    }
    MakeBar();
    LcOmFindList &grid = m_bar->GetGrid();
    ASSERT_EQ(grid.GetNumRows(), 3);
    const QString rows[2][4] = {{"Equipment", "Name", T(13207), "Pump"},
                                {"Equipment", "Count", T(13209), "4"}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(grid.GetCellText(row, column), rows[row][column]) << row << " " << column;
    EXPECT_EQ(m_bar->GetMatchCaseBox()->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid.GetRowFlags(2), 0x1Au);
    EXPECT_EQ(m_bar->GetSearchModeBox()->currentIndex(), 1);
    EXPECT_FALSE(m_bar->GetPruneBelowBox()->isChecked());
    EXPECT_EQ(m_bar->GetFindSpec().GetNumConditions(), 2);
    EXPECT_TRUE(m_bar->GetFindButton(LcOmFindObject::eFIND_ALL)->isEnabled());

    // The loaded conditions find what they say: "pump" or "Pump", Count > 4.
    m_bar->OnFindAll();
    EXPECT_EQ(AsSet(Selected()), (std::set<std::string>{"Pump 2", "Pump 3"}));

    // Emptied elsewhere while the bar is shown: the grid follows at once.
    ClearKept();
    Settle();
    EXPECT_EQ(grid.GetNumRows(), 1);
}

TEST_F(FindBarTest, TheFindButtonsNeedCompleteRowsOrAnOpenValueEditor)
{
    MakeBar();
    auto enabled = [this] {
        m_bar->OnUpdateFindButtons();
        return m_bar->GetFindButton(LcOmFindObject::eFIND_FIRST)->isEnabled() &&
               m_bar->GetFindButton(LcOmFindObject::eFIND_NEXT)->isEnabled() &&
               m_bar->GetFindButton(LcOmFindObject::eFIND_ALL)->isEnabled();
    };
    auto disabled = [this] {
        m_bar->OnUpdateFindButtons();
        return !m_bar->GetFindButton(LcOmFindObject::eFIND_FIRST)->isEnabled() &&
               !m_bar->GetFindButton(LcOmFindObject::eFIND_NEXT)->isEnabled() &&
               !m_bar->GetFindButton(LcOmFindObject::eFIND_ALL)->isEnabled();
    };
    EXPECT_TRUE(disabled());
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::eEQUALS);
    // The value editor is open on the incomplete row.
    EXPECT_TRUE(enabled());
    Choose(Combo(0, 3), "Pump");
    EXPECT_TRUE(enabled());
    ChooseRow(1, "Equipment", "Count", LcOpFindCondition::eGREATER_THAN);
    Type(1, "4");
    EXPECT_TRUE(enabled());
    // The first row's condition changed: its value is gone, so the row is
    // incomplete, and only its open value editor keeps the commands.
    m_bar->GetGrid().OnCellClick(0, 2);
    Choose(Combo(0, 2), T(13213));
    ASSERT_FALSE(m_bar->GetGrid().IsRowComplete(0));
    ASSERT_EQ(m_bar->GetGrid().GetOpenEditor(), Cell(0, 3));
    EXPECT_TRUE(enabled());
    QTest::keyClick(Combo(0, 3), Qt::Key_Escape);
    Settle();
    ASSERT_EQ(m_bar->GetGrid().GetOpenEditor(), nullptr);
    EXPECT_TRUE(disabled());
    // A category editor open on the incomplete row does not count either.
    m_bar->GetGrid().OnCellClick(0, 0);
    ASSERT_EQ(m_bar->GetGrid().GetOpenEditor(), Cell(0, 0));
    EXPECT_TRUE(disabled());
}

TEST_F(FindBarTest, TheGridsColumnWidthsAreKeptInTheFindSection)
{
    // Stored widths: two good ones, one of 0 and one of 1000 (ignored).
    const std::pair<const char *, int> stored[] = {
        {"Category", 130}, {"Property", 0}, {"Condition", 1000}, {"Value", 90}};
    for (const auto &[key, width] : stored)
        ASSERT_EQ(LcUSysRegistry::SetInt32("Find", key, width, LcOmListCtrl::kSettingsMode), 1);
    m_host = std::make_unique<QMainWindow>();
    m_bar = std::make_unique<LcOmFindObject>();
    ASSERT_EQ(m_bar->Create(m_host.get(), LcOmFindObject::kTemplate, 1, 1, 0, LcOmFindObject::kBarId), 1);
    m_host->addDockWidget(Qt::BottomDockWidgetArea, m_bar.get());
    m_bar->Init(m_kernel.get());
    m_host->show();
    ASSERT_TRUE(displaywait::Exposed(m_host.get()));
    LcOmFindList &grid = m_bar->GetGrid();
    ASSERT_EQ(grid.GetColumnCount(), 4);
    EXPECT_EQ(grid.GetColumnWidth(0), 130);
    EXPECT_EQ(grid.GetColumnWidth(3), 90);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), T(13219));
    const int property = grid.GetColumnWidth(1);
    EXPECT_NE(property, 0);

    // A divider dragged to a new width and let go is kept; a width set
    // without a drag's end is not.
    QHeaderView *header = grid.horizontalHeader();
    header->resizeSection(3, 150);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(3) + 149, 5));
    header->resizeSection(0, 60);
    m_bar.reset();
    EXPECT_EQ(LcUSysRegistry::GetInt32("Find", "Value", -1, 1), 150);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Find", "Category", -1, 1), 130);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Find", "Property", -1, 1), property);
}

TEST_F(FindBarTest, AScopeChosenInTheTreesIsKeptWithTheConditionsAsAnEditOfItsOwn)
{
    MakeBar();
    LcOpSelection &scope = m_bar->GetScope();
    LcOmFindTreeSheet &sheet = m_bar->GetSheet();
    const LcOaPartition *root = m_kernel->GetPartition();
    ASSERT_NE(root, nullptr);
    // Without conditions a scope is the bar's alone.
    scope.AddPath(root->GetRootLink());
    sheet.PostUpdate();
    EXPECT_TRUE(Kernel()->edits.empty());
    EXPECT_EQ(Kept(), nullptr);

    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::ePROP);
    ASSERT_NE(Kept(), nullptr);
    // The bar's find took the scope already: a tree reporting the same
    // scope writes nothing.
    Kernel()->edits.clear();
    sheet.PostUpdate();
    EXPECT_TRUE(Kernel()->edits.empty());
    EXPECT_EQ(Kept()->GetExplicitSelection(), scope);

    // A scope of one item, as a tree writes it, is written in an edit
    // named for the scope; the conditions stay.
    LcOpSelection items;
    LcOpFind all(m_kernel.get(), Kept());
    ASSERT_EQ(all.FindAll(&items), LcOpFind::eFOUND);
    ASSERT_EQ(Names(items)[0], "Pump 1");
    scope.SelectNone();
    scope.AddPath(items.GetPath(0));
    sheet.PostUpdate();
    EXPECT_EQ(Kernel()->edits, std::vector<std::string>{"Find Scope"});
    EXPECT_EQ(Kept()->GetExplicitSelection(), scope);
    EXPECT_TRUE(Kept()->GetSelection().GetLocator().IsEmpty());
    EXPECT_EQ(Kept()->GetNumConditions(), 1);
    // The grid kept its rows: the write was the bar's own.
    EXPECT_EQ(m_bar->GetGrid().GetNumRows(), 2);
    EXPECT_TRUE(m_bar->GetGrid().IsRowComplete(0));
}

TEST_F(FindBarTest, AClickOnAnItemInTheScopeTreeLimitsTheSearchToIt)
{
    MakeBar();
    ChooseRow(0, "Equipment", "Name", LcOpFindCondition::ePROP);
    LcOmSelectionTreeCtrl *tree = m_bar->GetSheet().GetActiveCtrl();
    ASSERT_NE(tree, nullptr);
    using Item = LcOmWin32TreeCtrl::Item;
    Item *top = tree->GetFirstVisibleItem();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(tree->Expand(top, LcOmWin32TreeCtrl::eEXPAND), 1);
    // The model's items in their order: Pump 1, Pump 2, ...
    Item *second = tree->GetNextSiblingItem(tree->GetChildItem(top));
    ASSERT_NE(second, nullptr);
    Kernel()->edits.clear();
    seltreetest::Click(tree, second);
    Settle();
    EXPECT_EQ(Names(m_bar->GetScope()), std::vector<std::string>{"Pump 2"});
    // The click empties the tree's selection, then selects the item: each
    // step is written as the scope.
    ASSERT_FALSE(Kernel()->edits.empty());
    for (const std::string &edit : Kernel()->edits)
        EXPECT_EQ(edit, "Find Scope");
    ASSERT_NE(Kept(), nullptr);
    EXPECT_EQ(Kept()->GetExplicitSelection(), m_bar->GetScope());
    // The review's own selection is not the scope's.
    EXPECT_TRUE(Selected().empty());
    m_bar->OnFindAll();
    EXPECT_EQ(Selected(), std::vector<std::string>{"Pump 2"});
}
