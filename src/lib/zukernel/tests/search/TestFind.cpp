// Searches over a model built in code: FindAll in the three modes, with and
// without disjoint results, stepwise searches, the pre-check that answers
// at once from the find caches, cancelling, and the whole model as the
// select-all locator.

#include <gtest/gtest.h>

#include "../find/FindTestModel.h"
#include "find/LcOpFindSpec.h"
#include "progress/LcOpDummyProgress.h"

using namespace findtest;

namespace
{

// Items whose Equipment name matches "*" (any name): Pump 1, its Impeller,
// and Beam.
LcOpFindSpec EquipmentSpec(FindTestModel &m, unsigned mode, int disjoint, std::vector<const char *> where)
{
    LcOpFindSpec spec;
    spec.AddCondition(m.Condition("Equipment", "Name", LcOpFindCondition::eWILDCARD, Text("*")));
    spec.SetSearchMode(mode);
    spec.SetResultDisjoint(disjoint);
    if (where.empty())
        spec.SelectAll();
    else
        spec.SetExplicitSelection(m.Select(where));
    return spec;
}

} // namespace

TEST(Find, FindAllByModeAndDisjointFlag)
{
    FindTestModel m;
    struct Case
    {
        unsigned mode;
        int disjoint;
        std::vector<const char *> where;
        const char *result;
    } cases[] = {
        {LcOpFindSpec::eALL, 1, {}, "Pump 1,Beam"},
        {LcOpFindSpec::eALL, 0, {}, "Pump 1,Impeller,Beam"},
        // Disjoint: a selected path below an earlier result is no result,
        // also when other paths lie between them.
        {LcOpFindSpec::eSELECTED, 1, {"Pump 1", "Wall A", "Impeller"}, "Pump 1"},
        {LcOpFindSpec::eSELECTED, 1, {"Impeller", "Wall A", "Pump 1", "Beam"}, "Pump 1,Beam"},
        {LcOpFindSpec::eSELECTED, 0, {"Impeller", "Wall A", "Pump 1", "Beam"}, "Impeller,Pump 1,Beam"},
        {LcOpFindSpec::eSELECTED, 0, {"Pump 1", "Wall A", "Impeller"}, "Pump 1,Impeller"},
        // "below": the selected pump is no result, what lies below it is.
        {LcOpFindSpec::eBELOW, 1, {"Pump 1"}, "Impeller"},
        {LcOpFindSpec::eBELOW, 0, {"Pump 1", "Model mm"}, "Impeller,Beam"},
        {LcOpFindSpec::eBELOW, 0, {"Impeller"}, ""},
        // A selected path below another selected one is excluded too.
        {LcOpFindSpec::eBELOW, 0, {"Pump 1", "Impeller"}, ""},
        {LcOpFindSpec::eBELOW, 0, {nullptr}, "Pump 1,Impeller,Beam"},
        // A stored path inside another is walked once.
        {LcOpFindSpec::eALL, 0, {"Impeller", "Pump 1"}, "Pump 1,Impeller"},
        {LcOpFindSpec::eALL, 1, {"Wall A", "Model mm"}, "Beam"},
    };
    for (const Case &c : cases) {
        LcOpFindSpec spec = EquipmentSpec(m, c.mode, c.disjoint, c.where);
        LcOpFind find(&m.state, &spec);
        find.SetDisplayProgress(0);
        LcOpSelection out;
        LcOpFind::Result r = find.FindAll(&out);
        EXPECT_EQ(m.Show(out), c.result) << "mode " << c.mode << " disjoint " << c.disjoint;
        EXPECT_EQ(r, *c.result ? LcOpFind::eFOUND : LcOpFind::eNOT_FOUND);
    }
}

TEST(Find, ByPropertyValueAndWithoutConditions)
{
    FindTestModel m;
    LcOpFindSpec spec;
    spec.SelectAll();
    spec.SetResultDisjoint(0);
    spec.AddCondition(m.Condition("Equipment", "Name", LcOpFindCondition::eWILDCARD, Text("*e*"),
                                  LcOpFindCondition::eIGNORE_CASE));
    LcOpFind find(&m.state, &spec);
    LcOpSelection out;
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eFOUND);
    EXPECT_EQ(m.Show(out), "Impeller,Beam");

    // No conditions: every visited path matches, the root included.
    LcOpFindSpec all;
    all.SelectAll();
    all.SetResultDisjoint(0);
    LcOpFind every(&m.state, &all);
    every.FindAll(&out);
    EXPECT_EQ(m.Show(out), "<root>,Pump 1,Impeller,Wall A,Model mm,Beam,?");
    all.SetResultDisjoint(1);
    every.FindAll(&out);
    EXPECT_EQ(m.Show(out), "<root>");

    LcOpFind none(&m.state);
    EXPECT_EQ(none.FindAll(&out), LcOpFind::eNO_FIND_SPEC);
    EXPECT_EQ(none.FindFirst(), LcOpFind::eNO_FIND_SPEC);
}

TEST(Find, StepwiseSearch)
{
    FindTestModel m;
    LcOpFindSpec spec = EquipmentSpec(m, LcOpFindSpec::eALL, 0, {});
    spec.ClearConditions();
    spec.AddCondition(m.Condition("Equipment", "Name", LcOpFindCondition::ePROP));
    LcOpFind find(&m.state, &spec);
    EXPECT_EQ(find.FindNext(), LcOpFind::eNOT_FOUND) << "no search started";
    ASSERT_EQ(find.FindFirst(), LcOpFind::eFOUND);
    EXPECT_EQ(find.GetCurrentPath(), m.Link("Pump 1"));
    ASSERT_EQ(find.GetNumMatchingValues(), 1);
    EXPECT_EQ(*find.GetMatchingValue(0), Text("Pump"));
    EXPECT_EQ(find.GetMatchingValue(1), nullptr);

    // A copy continues on its own.
    LcOpFind copy(find);
    ASSERT_EQ(find.FindNext(), LcOpFind::eFOUND);
    EXPECT_EQ(find.GetCurrentPath(), m.Link("Impeller"));
    EXPECT_EQ(*find.GetMatchingValue(0), Text("Impeller"));
    ASSERT_EQ(find.FindNext(), LcOpFind::eFOUND);
    EXPECT_EQ(find.GetCurrentPath(), m.Link("Beam"));
    EXPECT_EQ(find.FindNext(), LcOpFind::eNOT_FOUND);
    EXPECT_EQ(find.GetCurrentPath(), nullptr);

    ASSERT_EQ(copy.FindNextNotContained(), LcOpFind::eFOUND);
    EXPECT_EQ(copy.GetCurrentPath(), m.Link("Beam")) << "past the pump's subtree";

    // Disjoint results: FindNext leaves the match's subtree.
    spec.SetResultDisjoint(1);
    LcOpFind disjoint(&m.state, &spec);
    ASSERT_EQ(disjoint.FindFirst(), LcOpFind::eFOUND);
    ASSERT_EQ(disjoint.FindNext(), LcOpFind::eFOUND);
    EXPECT_EQ(disjoint.GetCurrentPath(), m.Link("Beam"));
    disjoint.Reset();
    EXPECT_EQ(disjoint.GetCurrentPath(), nullptr);
    EXPECT_EQ(disjoint.FindNext(), LcOpFind::eNOT_FOUND);
}

namespace
{

// A progress that cancels at its n-th report and counts the reports.
class CancellingProgress : public LcOpDummyProgress
{
public:
    explicit CancellingProgress(int cancelAt) : m_cancel_at(cancelAt) {}
    int Progress(double) override { return ++m_reports != m_cancel_at; }
    int m_cancel_at;
    int m_reports = 0;
};

class CancellingState : public FindTestState
{
public:
    LcOpProgress *CreateProgress(const unsigned short *) override
    {
        return m_progress = new CancellingProgress(m_cancel_at);
    }
    void DestroyProgress(LcOpProgress *progress) override
    {
        m_reports = static_cast<CancellingProgress *>(progress)->m_reports;
        delete progress;
    }
    int m_cancel_at = 1;
    int m_reports = 0;
    CancellingProgress *m_progress = nullptr;
};

} // namespace

TEST(Find, CancelThroughTheProgress)
{
    FindTestModel m;
    CancellingState state;
    state.m_root = m.root;
    LcOpFindSpec spec = EquipmentSpec(m, LcOpFindSpec::eALL, 0, {});
    LcOpFind find(&state, &spec);
    LcOpSelection out = m.Select({"Wall A"});
    // Cancelled at the first report: nothing found, output emptied.
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eCANCELLED);
    EXPECT_EQ(m.Show(out), "");
    EXPECT_EQ(state.GetProgressDepth(), 0);
    // Cancelled at the fourth report (the impeller, third path): the
    // matches before it stay.
    state.m_cancel_at = 4;
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eCANCELLED);
    EXPECT_EQ(m.Show(out), "Pump 1,Impeller");
    state.m_cancel_at = 1;
    EXPECT_EQ(find.FindFirst(), LcOpFind::eCANCELLED);
    // Without progress nothing is reported.
    find.SetDisplayProgress(0);
    state.m_reports = 0;
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eFOUND);
    EXPECT_EQ(state.m_reports, 0);
    state.Elements().Clear();
}

// With complete caches, a search for a category no item has answers "not
// found" at once: the progress (which the walk reports to for every path)
// is never told.
TEST(Find, AbsentCategoryAnswersWithoutWalking)
{
    FindTestModel m;
    CancellingState state;
    state.m_root = m.root;
    state.m_cancel_at = 1000;
    LcOpFindCache *cache = LcOpFindCache::GetFindCache(&state);
    ASSERT_NE(cache, nullptr);
    LcOpFindSpec spec;
    spec.SelectAll();
    spec.AddCondition(m.Condition("Piping", nullptr, LcOpFindCondition::eATTRIB));
    LcOpFind find(&state, &spec);

    // Caches not gathered yet: the search walks (and finds nothing).
    LcOpSelection out;
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eNOT_FOUND);
    EXPECT_GT(state.m_reports, 0);

    EXPECT_EQ(cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL), LcOpFindCacheBase::eVALID);
    state.m_reports = 0;
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eNOT_FOUND);
    EXPECT_EQ(state.m_reports, 0);
    EXPECT_EQ(find.FindFirst(), LcOpFind::eNOT_FOUND);
    EXPECT_EQ(state.m_reports, 0);

    // An absent property of a present category likewise, once its
    // category cache is complete.
    spec.ClearConditions();
    spec.AddCondition(m.Condition("Equipment", "Pressure", LcOpFindCondition::eGREATER_THAN, Text("x")));
    cache->Find(m.Name("Equipment"))->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    state.m_reports = 0;
    EXPECT_EQ(find.FindAll(&out), LcOpFind::eNOT_FOUND);
    EXPECT_EQ(state.m_reports, 0);
    LcOpFindCache::DeleteFindCache(&state);
    state.Elements().Clear();
}
