// Running interference tests on a real model: which item pairs interfere
// for each type and set-up, what the results hold, which review data a
// second run keeps, and what the ignore rules leave out.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "../CollidorTestModel.h"
#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "plugin/LcOpCollidorPlugin.h"
#include "plugindb/LcOpDB.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"

namespace
{

// Converts a wide string for comparison with plain literals. An empty buffer may hand back null,
// which must not reach the std::string constructor, so it becomes "".
std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.GetString() ? out.GetString() : "";
}

// Adds a shared state and a way to reduce results to item numbers, so that expected outcomes can
// be written as short lists of pairs.
class CollidorRun : public CollidorTestModel
{
protected:
    // The item pairs of the test's results, as item numbers.
    std::set<std::pair<int, int>> Pairs(const LcOcdCollidorTest &test) const
    {
        // The set drops the order of the results and merges repeats, but each pair keeps its
        // path1, path2 order. Expected pairs must therefore name the items in the order the run
        // reports them: {0, 3} and {3, 0} differ.
        std::set<std::pair<int, int>> out;
        // A path outside the model becomes -1, so a stray result shows up as a wrong pair instead
        // of being passed over.
        auto number = [&](const LcOaPathLink *link) {
            for (size_t i = 0; i < m_items.size(); ++i)
                if (m_items[i] == link)
                    return (int)i;
            return -1;
        };
        for (int i = 0; i < test.m_results.Size(); ++i)
            out.emplace(number(test.m_results[i]->m_path1), number(test.m_results[i]->m_path2));
        return out;
    }
    LcOpState m_state;
};

} // namespace

// Runs a table of set-ups on one model and compares the exact pairs, so both a missed and an extra
// interference fail.
TEST_F(CollidorRun, TypesAndSetsFindTheExpectedPairs)
{
    // Items 0..2: boxes A, B, C of the first group, all starting at the
    // origin; 3..5 the same 3 units up y, 2 units above the first group.
    Build(3, 2);
    // The second group follows the first in the list: box B is item 1 in the first group and item
    // 4 in the second.
    ASSERT_EQ(m_items.size(), 6u);
    using P = std::set<std::pair<int, int>>;
    struct Case
    {
        const char *name;
        std::initializer_list<int> set1, set2;
        int self1, self2, type;
        double tolerance;
        long ignore;
        P pairs;
    };
    // The first group ends at y = 1 and the second starts at y = 3, so the gap is 2. A tolerance
    // of 2.5 reports the pairs across it, while 2.0 does not: a distance equal to the tolerance is
    // no interference. The hard pairs all lie within a group, which is why leaving out pairs of
    // the same group empties the result.
    const Case cases[] = {
        {"all against themselves",
         {0, 1, 2, 3, 4, 5},
         {},
         1,
         0,
         0,
         0.0,
         0,
         {{0, 1}, {0, 2}, {1, 2}, {3, 4}, {3, 5}, {4, 5}}},
        {"no self test, nothing", {0, 1, 2, 3, 4, 5}, {}, 0, 0, 0, 0.0, 0, {}},
        {"group against group, hard", {0, 1, 2}, {3, 4, 5}, 0, 0, 0, 0.0, 0, {}},
        {"group against group, clearance 2.5",
         {0, 1},
         {3, 4},
         0,
         0,
         2,
         2.5,
         0,
         {{0, 3}, {0, 4}, {1, 3}, {1, 4}}},
        {"group against group, clearance 2 exactly", {0, 1}, {3, 4}, 0, 0, 2, 2.0, 0, {}},
        {"second set against itself", {0}, {3, 4, 5}, 0, 1, 0, 0.0, 0, {{3, 4}, {3, 5}, {4, 5}}},
        {"groups ignored", {0, 1, 2, 3, 4, 5}, {}, 1, 0, 0, 0.0, LcOcdCollidorTest::eIGNORE_GROUP, {}},
        {"layers ignored", {0, 1, 2, 3, 4, 5}, {}, 1, 0, 0, 0.0, LcOcdCollidorTest::eIGNORE_LAYER, {}},
        {"partition ignored", {0, 1, 2, 3, 4, 5}, {}, 1, 0, 0, 0.0, LcOcdCollidorTest::eIGNORE_PARTITION, {}},
        {"no duplicates among distinct boxes", {0, 1, 2, 3, 4, 5}, {}, 1, 0, 3, 0.0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new test for every case, because a second run of the same test carries review data
        // over from the first.
        LcOcdCollidorTest test;
        test.m_selection1.SetExplicitSelection(Items(c.set1));
        test.m_selection2.SetExplicitSelection(Items(c.set2));
        test.m_self_intersect1 = c.self1;
        test.m_self_intersect2 = c.self2;
        test.m_test_type = c.type;
        test.m_tolerance = c.tolerance;
        test.SetIgnoreRulesTK3(c.ignore);
        // A failed assertion here ends the whole table, while the EXPECT checks below let the
        // later cases run.
        ASSERT_EQ(test.Run(&m_state), 1);
        EXPECT_EQ(Pairs(test), c.pairs);
        EXPECT_EQ(test.m_status, LcOcdCollidorTest::eOK);
    }
}

TEST_F(CollidorRun, ResultsHoldTheItemsPointsDistanceAndTime)
{
    // Two boxes in each of two groups, so item 2 is box A of the second group, straight above item
    // 0.
    Build(2, 2);
    LcOcdCollidorTest test;
    test.m_selection1.SetExplicitSelection(Items({0}));
    test.m_selection2.SetExplicitSelection(Items({2}));
    test.m_test_type = LcOcdCollidorTest::eCLEARANCE;
    // Must exceed the gap of 2, or there would be no result to look at.
    test.m_tolerance = 2.5;
    ASSERT_EQ(test.Run(&m_state), 1);
    ASSERT_EQ(test.m_results.Size(), 1);
    const LcOcdTestResult &r = *test.m_results[0];
    EXPECT_EQ(r.m_path1, m_items[0]);
    EXPECT_EQ(r.m_path2, m_items[2]);
    EXPECT_NEAR(r.m_distance, 2.0, 1e-12);
    // The nearest points lie on box A's top face and the other's bottom.
    EXPECT_NEAR(r.m_pos1[1], 1.0, 1e-12);
    EXPECT_NEAR(r.m_pos2[1], 3.0, 1e-12);
    // Midway between the two nearest points: (1 + 3) / 2 = 2.
    EXPECT_NEAR(r.GetCollidorCenter()[1], 2.0, 1e-12);
    EXPECT_EQ(r.m_created_time, kNow);
    EXPECT_EQ(r.m_status, LcOcdTestResult::eNEW);
    EXPECT_EQ(Utf8(r.m_name.GetString()), "Interference 1");
    EXPECT_EQ(test.GetNumNewResults(), 1);
}

// Review data belongs to the pair of items, not to the result's place in the list. The second run
// has to find the pair again and carry over its status, name and approval time.
TEST_F(CollidorRun, ASecondRunKeepsTheReviewDataOfTheSameInterference)
{
    Build(3, 1);
    LcOcdCollidorTest test;
    test.m_selection1.SetExplicitSelection(Items({0, 1, 2}));
    test.m_self_intersect1 = 1;
    ASSERT_EQ(test.Run(&m_state), 1);
    ASSERT_EQ(test.m_results.Size(), 3);
    // The test relies on the first result being the pair of items 0 and 1, since a result naming
    // item 2 would not survive the smaller selection.
    LcOcdTestResult &first = *test.m_results[0];
    first.m_status = LcOcdTestResult::eAPPROVED;
    first.m_name.SetFromUTF8String("pipe through beam");
    first.m_approved_time = 1234;
    // The paths are copied out because the second run may replace the result objects, after which
    // the reference must not be used.
    const LcOaPathLink *a = first.m_path1, *b = first.m_path2;
    test.m_results[1]->m_status = LcOcdTestResult::eRESOLVED;

    // Item 2 leaves the set: its results go, the other stays with its data.
    test.m_selection1.SetExplicitSelection(Items({0, 1}));
    // Tells the test that its set-up differs from the one its results came from. The status goes
    // from eOK to eOLD, and the next run is needed to bring the results up to date.
    test.Changed();
    EXPECT_EQ(test.m_status, LcOcdCollidorTest::eOLD);
    EXPECT_EQ(test.m_modified, 1);
    ASSERT_EQ(test.Run(&m_state), 1);
    ASSERT_EQ(test.m_results.Size(), 1);
    EXPECT_EQ(test.m_results[0]->m_path1, a);
    EXPECT_EQ(test.m_results[0]->m_path2, b);
    EXPECT_EQ(test.m_results[0]->m_status, LcOcdTestResult::eAPPROVED);
    EXPECT_EQ(Utf8(test.m_results[0]->m_name.GetString()), "pipe through beam");
    EXPECT_EQ(test.m_results[0]->m_approved_time, 1234);
    // The surviving interference is approved, so it does not count as new although the run found
    // it again.
    EXPECT_EQ(test.GetNumNewResults(), 0);
}

TEST_F(CollidorRun, RemoveResolvedAndClearResults)
{
    Build(3, 1);
    LcOcdCollidorTest test;
    test.m_selection1.SetExplicitSelection(Items({0, 1, 2}));
    test.m_self_intersect1 = 1;
    ASSERT_EQ(test.Run(&m_state), 1);
    ASSERT_EQ(test.m_results.Size(), 3);
    // The marked results lie on both sides of the one that stays, so the removal is checked at the
    // start and the end of the list.
    test.m_results[0]->m_status = LcOcdTestResult::eRESOLVED;
    test.m_results[2]->m_status = LcOcdTestResult::eRESOLVED;
    // Kept as a pointer to check identity: the survivor must be the same object, moved to index 0,
    // and not a copy.
    const LcOcdTestResult *kept = test.m_results[1];
    test.RemoveResolved();
    ASSERT_EQ(test.m_results.Size(), 1);
    EXPECT_EQ(test.m_results[0], kept);
    test.ClearResults();
    EXPECT_EQ(test.m_results.Size(), 0);
    // No state, no run.
    EXPECT_EQ(test.Run(nullptr), 0);
}

// Counterpart of the change after a run: without results there is nothing to become old, so only
// the modified flag is set.
TEST_F(CollidorRun, ChangedLeavesANewTestNew)
{
    LcOcdCollidorTest test;
    EXPECT_EQ(test.m_status, LcOcdCollidorTest::eNEW);
    test.Changed();
    EXPECT_EQ(test.m_status, LcOcdCollidorTest::eNEW);
    EXPECT_EQ(test.m_modified, 1);
}

namespace
{

// An ignore-rule plug-in that leaves out every pair whose first item is the
// one it was told to ignore, and counts what it is asked.
class IgnoreFirst : public LcOpCollidorPlugin
{
public:
    // The name given here is what a custom test's m_custom_test_name has to match for this plug-in
    // to be asked.
    IgnoreFirst() : LcOpCollidorPlugin(LcOpPlugin::eCAP_COLLIDOR_IGNORE, "insulation", 1) {}
    void GetDescription(LcUWideString *out) override { out->SetFromUTF8String("insulation"); }
    void BeginTest() override { ++m_begun; }
    void EndTest() override { ++m_ended; }
    // Returning 1 leaves the pair out, 0 keeps it. Only the first fragment is compared, so a pair
    // that has the ignored one second is kept.
    int Ignore(LcOaFragment *first, LcOaFragment *, LcOpState *) override
    {
        ++m_asked;
        return first == m_ignored ? 1 : 0;
    }
    void Result(LcOcdPartitionCollidorResult *, LcOpState *) override { ++m_results; }

    // While this is null no real fragment matches, and no pair is left out.
    LcOaFragment *m_ignored = nullptr;
    int m_begun = 0, m_ended = 0, m_asked = 0, m_results = 0;
};

} // namespace

TEST_F(CollidorRun, ACustomTestAsksTheNamedIgnoreRulePlugin)
{
    Build(3, 1);
    // The plug-in database has to be up before a plug-in can be loaded, and is taken down again at
    // the end of this test.
    LcOpDB::Initialise();
    auto *plugin = new IgnoreFirst;
    ASSERT_EQ(LcOpDB::LoadPlugin(plugin, LcOpDB::eLOAD_DEFAULT), 1);
    // Box A's fragment: the pairs it comes first in are left out.
    plugin->m_ignored = static_cast<LcOaFragment *>(m_items[0]->GetImplicitFragPathBegin()->GetFragment(0));
    LcOcdCollidorTest test;
    test.m_selection1.SetExplicitSelection(Items({0, 1, 2}));
    test.m_self_intersect1 = 1;
    test.m_test_type = LcOcdCollidorTest::eCUSTOM;
    // The cast only changes the type of the 16-bit characters from char16_t to the one the string
    // class takes.
    test.m_custom_test_name = reinterpret_cast<const unsigned short *>(u"insulation");
    ASSERT_EQ(test.Run(&m_state), 1);
    // Three pairs interfere: 0-1, 0-2 and 1-2. The first two start with box A and are left out.
    EXPECT_EQ(Pairs(test), (std::set<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(plugin->m_begun, 1);
    EXPECT_EQ(plugin->m_ended, 1);
    // Asked once for each of the three pairs, while Result is called only for the one that was
    // kept.
    EXPECT_EQ(plugin->m_asked, 3);
    EXPECT_EQ(plugin->m_results, 1);
    // A custom test naming no plug-in is a hard test.
    test.m_custom_test_name = reinterpret_cast<const unsigned short *>(u"nobody");
    ASSERT_EQ(test.Run(&m_state), 1);
    // With no plug-in asked, the two pairs that were left out before come back.
    EXPECT_EQ(test.m_results.Size(), 3);
    // The plug-in's counters are read before this point; its pointer is not used once the database
    // has let go of it.
    LcOpDB::ReleasePlugins();
    LcOpDB::Terminate();
}
