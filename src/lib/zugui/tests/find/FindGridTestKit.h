// The condition grid's test host: a review kernel over a small model built
// in code whose categories, properties and values the tests know, the
// grid's texts as a resource set, an owner that records what the grid asks
// of the find bar, and helpers that choose entries in the in-place lists as
// a user does (drop the list down, click the entry).
//
//   root (metres)
//     Pump 1   Equipment {Name "Pump", Count 3, Installed kInstalled1}
//     Pump 2   Equipment {Name "Pump B", Count 5, Installed kInstalled2}
//     Wall A   Material  {Finish "Curtain wall"}
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../QStringPrint.h"
#include "../TestQtApplication.h"
#include "../desktop/DesktopTestHost.h"
#include "TkViewingStart.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "find/LcOmFindList.h"
#include "find/LcOmFindListDate.h"
#include "find/LcOmFindListOwner.h"
#include "find/LcOmGridCombo.h"
#include "find/LcOpFindCondition.h"
#include "find/LcOpFindSpec.h"
#include "findcache/LcOpFindCache.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "scene/LcOaGroup.h"
#include "string/LcUWideStringBuffer.h"
#include "zukernel/tests/model/ModelTestSupport.h"
#include "../DisplayWait.h"

namespace findgridtest
{

constexpr long kInstalled1 = 1700000000; // 2023-11-14
constexpr long kInstalled2 = 1710000000; // 2024-03-09

inline const std::map<unsigned, std::string> &Texts()
{
    static const std::map<unsigned, std::string> texts = {
        {13206, "(search all...)"},
        {13222, "(no property)"},
        {13207, "equals"},
        {13208, "differs from"},
        {13209, "greater than"},
        {13210, "less than"},
        {13211, "at least"},
        {13212, "at most"},
        {13213, "contains"},
        {13214, "matches"},
        {13215, "exists"},
        {13216, "is missing"},
        {13217, "on the day"},
        {43313, "Delete"},
        {43314, "Delete All"},
        {43414, "Category by internal name"},
        {43422, "Category by user name"},
        {43415, "Property by internal name"},
        {43416, "Property by user name"},
        {43417, "Ignore Case"},
        {43418, "Not"},
        {43427, "Or"},
        // The find-items bar's texts.
        {13141, "No item matches."},
        {13176, "Find Items"},
        {13203, "There is nothing to find."},
        {13218, "Category"},
        {13219, "Property"},
        {13220, "Condition"},
        {13221, "Value"},
        {13225, "Find Items"},
        {13247, "Match Case"},
        {13248, "Prune Below"},
        {13249, "Search Mode"},
        {13250, "Find Scope"},
        {13273, "Selected items"},
        {13274, "Below the selected items"},
        {13275, "All items"},
    };
    return texts;
}

inline QString T(unsigned id)
{
    return QString::fromStdString(Texts().at(id));
}

// The find bar as far as the grid sees it.
class RecordingOwner : public LcOmFindListOwner
{
public:
    void MakeFindSpec() override
    {
        ++m_make_calls;
        m_conditions.clear();
        for (int row = 0; m_grid && row < m_grid->GetNumRows(); ++row) {
            LcOpFindCondition condition;
            if (m_grid->GetRowCondition(row, &condition))
                m_conditions.push_back(condition);
        }
    }
    void UpdateFindSpec(const LcOpFindSpec &) override { ++m_update_calls; }
    void UpdateCaseSensitivity(int summary) override { m_case_summaries.push_back(summary); }
    int GetMatchCase() override { return m_match_case; }
    void ShowSearchOptions(int pruneBelow, unsigned mode) override
    {
        m_prune_below = pruneBelow;
        m_search_mode = mode;
    }

    LcOmFindList *m_grid = nullptr;
    int m_match_case = eMATCH_CASE_CHECKED;
    int m_make_calls = 0;
    int m_update_calls = 0;
    std::vector<int> m_case_summaries;
    std::vector<LcOpFindCondition> m_conditions;
    int m_prune_below = -1;
    unsigned m_search_mode = 0;
};

class FindGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOpFindCache::Initialise();
        LcOaPropertyAttribute::Initialise();
        m_strings = std::make_unique<desktoptest::ResourceSet>(Texts());
        m_kernel = MakeKernel();
        m_kernel->Show({MakeModel()});
    }
    void TearDown() override
    {
        m_grid.reset();
        LcOpFindCache::DeleteFindCache(m_kernel.get());
        m_kernel.reset();
        m_strings.reset();
        LcOaPropertyAttribute::Terminate();
        LcOpFindCache::Terminate();
        TkEndViewing();
    }

    virtual std::unique_ptr<modeltest::ModelKernel> MakeKernel()
    {
        return std::make_unique<modeltest::ModelKernel>(nullptr);
    }
    // The grid the helpers below work on.
    virtual LcOmFindList *ActiveGrid() const { return m_grid.get(); }

    LcOaName *Name(const char *internal)
    {
        LcUWideStringBuffer user;
        user.SetFromUTF8String(internal);
        return m_kernel->EditNameDict()->Find(user.GetString(), internal);
    }
    LcOaGroup *Group(LcOaGroup *parent, const char *name)
    {
        auto *group = new LcOaGroup;
        LcUWideStringBuffer text;
        text.SetFromUTF8String(name);
        group->SetUserName(text.GetString());
        parent->AddChild(group);
        return group;
    }
    LcOaPropertyAttribute *Category(LcOaNode *node, const char *name)
    {
        auto *attribute = new LcOaPropertyAttribute;
        attribute->SetClassNameEx(Name(name));
        node->AddAttribute(attribute);
        return attribute;
    }
    static const unsigned short *W(const std::u16string &text)
    {
        return reinterpret_cast<const unsigned short *>(text.c_str());
    }
    // Adds the wall every fixture has, lays out the partition's paths and
    // makes a model named name over it.
    LcOpModel *FinishModel(LcOaPartition *partition, const char16_t *name)
    {
        LcOaPropertyAttribute *a = Category(Group(partition, "Wall A"), "Material");
        a->EditProperties().AddWideString(Name("Finish"), W(u"Curtain wall"));
        partition->BuildRunPaths();
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        model->SetName(W(name));
        model->SetFilename(W(name));
        return model;
    }
    virtual LcOpModel *MakeModel()
    {
        auto *partition = new LcOaPartition;
        partition->SetLinearUnits(LcOaUnit::eMETRES);
        LcOaPropertyAttribute *a = Category(Group(partition, "Pump 1"), "Equipment");
        a->EditProperties().AddWideString(Name("Name"), W(u"Pump"));
        a->EditProperties().AddInt32(Name("Count"), 3);
        a->EditProperties().AddTime(Name("Installed"), kInstalled1);
        a = Category(Group(partition, "Pump 2"), "Equipment");
        a->EditProperties().AddWideString(Name("Name"), W(u"Pump B"));
        a->EditProperties().AddInt32(Name("Count"), 5);
        a->EditProperties().AddTime(Name("Installed"), kInstalled2);
        return FinishModel(partition, u"findgrid");
    }

    // The user name of the item category, as the name table gives it.
    QString ItemCategoryName()
    {
        const LcOaName *name = LcOaName::StandardName(LcOaName::eNODE, m_kernel->EditNameDict());
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(name->GetUserNameA()));
    }

    // A grid in a window of its own with the find bar's four columns,
    // initialised over the kernel.
    void MakeGrid(int matchCase = LcOmFindListOwner::eMATCH_CASE_CHECKED)
    {
        m_owner.m_match_case = matchCase;
        m_grid = std::make_unique<LcOmFindList>();
        m_owner.m_grid = m_grid.get();
        m_grid->resize(640, 300);
        const char *keys[] = {"Category", "Property", "Condition", "Value"};
        for (const char *key : keys)
            m_grid->LoadColumn("FindGridTests", key, key);
        for (int column = 0; column < 4; ++column)
            m_grid->SetColumnWidth(column, 150);
        m_grid->show();
        m_grid->activateWindow();
        ASSERT_TRUE(displaywait::Active(m_grid.get()));
        m_grid->Init(m_kernel.get(), &m_owner);
    }

    LcOmFindListCell *Cell(int row, int column) const
    {
        LcOmFindListRow *record = ActiveGrid()->GetRow(row);
        return record ? record->m_cells[size_t(column)].get() : nullptr;
    }
    LcOmGridCombo *Combo(int row, int column) const
    {
        LcOmFindListCell *cell = Cell(row, column);
        return cell ? cell->GetCombo() : nullptr;
    }
    static QStringList Entries(const QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; combo && i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // Lets queued close-ups run.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Drops the list of the open combo down and clicks the entry.
    void Choose(QComboBox *combo, const QString &text)
    {
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible()) << text.toStdString();
        const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << text.toStdString() << " not in " << Entries(combo).join("|").toStdString();
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        ASSERT_TRUE(displaywait::Exposed(view->window()));
        const QModelIndex item = view->model()->index(index, 0);
        view->scrollTo(item);
        const QPoint at = view->visualRect(item).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        Settle();
    }
    // Category, property and condition chosen in the open editors of the row.
    void ChooseRow(int row, const QString &category, const QString &property, unsigned condition)
    {
        Choose(Combo(row, 0), category);
        Choose(Combo(row, 1), property);
        Choose(Combo(row, 2), T(LcOmFindList::GetConditionTextId(condition)));
    }

    std::unique_ptr<desktoptest::ResourceSet> m_strings;
    std::unique_ptr<modeltest::ModelKernel> m_kernel;
    RecordingOwner m_owner;
    std::unique_ptr<LcOmFindList> m_grid;
};

} // namespace findgridtest
