// Interference tests, their results and the review's interference element
// through automation, outside the control: the setter interplay of the
// three views of the test type (by name, by id and from Lua), running tests
// by position, results with their points, paths, times and viewpoints,
// removing and clearing tests that wrappers still hold, the lock cases and
// a review saved and opened again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "InterferenceTestKit.h"
#include "TkTestRunProgram.h"
#include "convert/LcOcomValueConvert.h"
#include "scene/tkOaPath.h"
#include "path/LcOaBasePath.h"
#include "element/LcOpCollidorElement.h"
#include "interference/LcOcomCollidorModules.h"
#include "interference/tkOcdTestResult.h"
#include "kernel/LcOpKernel.h"
#include "lock/LcOcomLockSet.h"
#include "progress/LcOpDummyProgress.h"
#include "result/LcOcdTestResult.h"
#include "view/tkNvViewPoint.h"

using namespace interferencetest;
using scenetest::Str;

namespace
{

// How a member is reached.
enum Road
{
    // The member is invoked by its name in a single call.
    eBY_NAME,
    // The name is first turned into an id and the member is then invoked through that id.
    eBY_ID
};

// Lets one table of cases run over both roads with the same arguments. Both take the member's
// name, so the rows need no ids.
CallResult Call(Road road, IDispatch *obj, const char *name, std::uint16_t flags,
                std::vector<LcAuVariant> args = {})
{
    if (road == eBY_NAME)
        return InvokeName(obj, name, flags, std::move(args));
    return InvokeId(obj, IdOf(obj, name), flags, std::move(args));
}

// The number of paths of a selection object.
std::int32_t PathCount(IDispatch *selection)
{
    LcAuPtr<IDispatch> paths = scenetest::ObjectOf(InvokeName(selection, "Paths", DISPATCH_METHOD));
    CallResult r = InvokeName(paths.Get(), "Count", DISPATCH_PROPERTYGET);
    // Anything but a 32-bit integer gives -1, which no count of paths can equal, so a failed call
    // shows up in the caller's comparison.
    return r.value.vt == VT_I4 ? r.value.lVal : -1;
}

std::int32_t I4Of(const CallResult &r)
{
    // A failed call is reported here with its description and the test goes on. The -9999 returned
    // then matches none of the values the callers expect.
    EXPECT_EQ(r.hr, S_OK) << r.description;
    return r.value.vt == VT_I4 ? r.value.lVal : -9999;
}

} // namespace

// Adds nothing to the fixture, but its name is part of the filter string with which the factory
// test starts this program again. Renaming it means changing that string too.
class InterferenceAutomation : public InterferenceTest
{};

TEST_F(InterferenceAutomation, TheThreeViewsOfTheTestTypeAsATable)
{
    // start: the stored type; member and value put; then the stored type,
    // and whether the test was marked changed (a run test turns old).
    struct Case
    {
        std::int32_t start;
        const char *member;
        std::int32_t value;
        std::int32_t type;
        bool changed;
    };
    // Putting ToleranceType 1 stores type 2; another value leaves 0 and 1 alone and turns 2, 3 and
    // 4 into 0. Putting IntersectionMethod 1 stores type 1; another value turns 1 and 3 into 0 but
    // leaves 0 and 2. TestType is stored as given. The changed column is true exactly in the rows
    // where the stored type differs from the start.
    const Case cases[] = {
        {1, "ToleranceType", 0, 1, false}, // hard conservative stays so
        {0, "ToleranceType", 0, 0, false},
        {2, "ToleranceType", 0, 0, true}, // clearance becomes hard
        {3, "ToleranceType", 0, 0, true},
        {0, "ToleranceType", 1, 2, true},
        {4, "ToleranceType", 7, 0, true}, // any value but 1 is hard
        {0, "IntersectionMethod", 1, 1, true},
        {2, "IntersectionMethod", 0, 2, false}, // clearance stays clearance
        {0, "IntersectionMethod", 2, 0, false},
        {1, "IntersectionMethod", 0, 0, true},
        {3, "IntersectionMethod", 2, 0, true},
        {0, "TestType", 3, 3, true},
        {0, "TestType", 42, 42, true}, // any number is taken
    };
    // One test object serves all the rows, because each row sets its own start below.
    LcAuPtr<IDispatch> test = NewTest();
    LcOcdCollidorTest *kernel = KernelOf(test.Get());
    ASSERT_NE(kernel, nullptr);
    for (Road road : {eBY_NAME, eBY_ID})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.member) + " := " + std::to_string(c.value) + " on type " +
                         std::to_string(c.start) + (road == eBY_NAME ? " by name" : " by id"));
            // Written straight into the kernel's test. Going through a setter would bring in the
            // very rules the row is meant to check.
            kernel->m_test_type = c.start;
            // The status is reset after the type so that a change made by the put shows as eOLD.
            // Without this, one changing row would make the following rows look changed too.
            kernel->m_status = LcOcdCollidorTest::eOK;
            EXPECT_EQ(Call(road, test.Get(), c.member, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(c.value)}).hr,
                      S_OK);
            EXPECT_EQ(I4Of(Call(road, test.Get(), "TestType", DISPATCH_PROPERTYGET)), c.type);
            // Type 2 with IntersectionMethod put to 0 stays 2, so its status must remain eOK: a
            // put that alters nothing must not make existing results look out of date.
            EXPECT_EQ(kernel->m_status, c.changed ? LcOcdCollidorTest::eOLD : LcOcdCollidorTest::eOK);
        }
    // The getters are views of the stored type.
    const std::int32_t views[][3] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}};
    // The columns are the stored type, then ToleranceType, then IntersectionMethod. Type 2 alone
    // reads as tolerance 1 and type 1 alone as method 1; types 0, 3 and 4 read as 0 in both, so
    // the two views cannot tell these apart.
    for (const auto &v : views) {
        kernel->m_test_type = v[0];
        EXPECT_EQ(I4Of(InvokeName(test.Get(), "ToleranceType", DISPATCH_PROPERTYGET)), v[1]) << v[0];
        EXPECT_EQ(I4Of(InvokeName(test.Get(), "IntersectionMethod", DISPATCH_PROPERTYGET)), v[2]) << v[0];
    }
    // The same from a script.
    kernel->m_test_type = 2;
    // Starting from 2, method 0 keeps 2, method 1 gives 1, tolerance 0 keeps 1, and the direct put
    // of 3 reads as 0 in both views.
    RunLua({{"test", test.Get()}}, R"(
        test.IntersectionMethod = 0
        assert(test.TestType == 2 and test.ToleranceType == 1)
        test.IntersectionMethod = 1
        assert(test.TestType == 1 and test.IntersectionMethod == 1 and test.ToleranceType == 0)
        test.ToleranceType = 0
        assert(test.TestType == 1)
        test.TestType = 3
        assert(test.ToleranceType == 0 and test.IntersectionMethod == 0)
    )");
}

TEST_F(InterferenceAutomation, SettingsReadBackAndSelfFlagsAreIndependent)
{
    LcAuPtr<IDispatch> test = NewTest();
    EXPECT_EQ(Str(InvokeName(test.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOcdCollidorTest");
    // The test does not support copying and answers 506.
    EXPECT_EQ(InvokeName(test.Get(), "Copy", DISPATCH_METHOD).code, 506);
    // The flags are first set one without the other and then swapped, so two names for one shared
    // flag would fail. The fractions are exact in binary, which is why they can be compared with
    // ==. The 18 from 2 + 16 is read back under two names, and status takes 99 as it stands.
    RunLua({{"test", test.Get()}}, R"(
        test.name = "Pipes against steel"
        assert(test.name == "Pipes against steel" and test.Modified)
        test.SelfIntersect2 = true
        assert(test.SelfIntersect2 and not test.SelfIntersect1)
        test.SelfIntersect1 = true
        test.SelfIntersect2 = false
        assert(test.SelfIntersect1 and not test.SelfIntersect2)
        test.Tolerance = -2.5
        assert(test.Tolerance == -2.5)
        test.IsRelTouchTolerance = true
        test.RelTouchTolerance = 0.125
        test.AbsTouchTolerance = 0.0625
        assert(test.IsRelTouchTolerance and test.RelTouchTolerance == 0.125 and test.AbsTouchTolerance == 0.0625)
        test.IgnoreRuleFlags = 2 + 16
        assert(test.IgnoreRuleFlags == 18 and test.CollidorsIgnored == 18)
        test.CustomTestName = "insulation"
        assert(test.CustomTestName == "insulation")
        test.status = 99
        assert(test.status == 99)
        assert(test.NumNewResults == 0)
    )");
}

TEST_F(InterferenceAutomation, SelectionsAreCachedAndForeignObjectsRefused)
{
    LcAuPtr<IDispatch> test = NewTest();
    // Two paths, so that the stored selection can be told from one that was never set.
    LcAuPtr<IDispatch> selection = Selection({0, 1});
    ASSERT_EQ(InvokeName(test.Get(), "Selection1", DISPATCH_PROPERTYPUT, {Dispatch(selection.Get())}).hr,
              S_OK);
    LcAuPtr<IDispatch> first =
        scenetest::ObjectOf(InvokeName(test.Get(), "Selection1", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> again =
        scenetest::ObjectOf(InvokeName(test.Get(), "Selection1", DISPATCH_PROPERTYGET));
    // The first wrapper is still held while the second is fetched, so equal pointers mean the same
    // object and not a reused address.
    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_EQ(PathCount(first.Get()), 2);
    LcAuPtr<IDispatch> second =
        scenetest::ObjectOf(InvokeName(test.Get(), "Selection2", DISPATCH_PROPERTYGET));
    EXPECT_NE(second.Get(), first.Get());
    // A selection that was never put reads as an empty selection object, not as null.
    EXPECT_EQ(PathCount(second.Get()), 0);
    // Not a selection: 505, and the stored one stays.
    LcAuPtr<IDispatch> notSelection = NewTest();
    EXPECT_EQ(InvokeName(test.Get(), "Selection1", DISPATCH_PROPERTYPUT, {Dispatch(notSelection.Get())}).code,
              505);
    EXPECT_EQ(InvokeName(test.Get(), "Selection2", DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 505);
    // Looks into the kernel's test: the refused put must not have cleared or replaced the two
    // paths.
    EXPECT_EQ(KernelOf(test.Get())->m_selection1.GetExplicitSelection().GetNumPaths(), 2);
}

TEST_F(InterferenceAutomation, RunTestRunsTheElementsTestAtThatPosition)
{
    LcAuPtr<IDispatch> first = AddTest();
    LcAuPtr<IDispatch> second = AddTest();
    // The fixture loads three boxes in each of two groups, so the indices 0 to 5 cover the whole
    // document.
    LcAuPtr<IDispatch> all = Selection({0, 1, 2, 3, 4, 5});
    for (IDispatch *t : {first.Get(), second.Get()}) {
        ASSERT_EQ(InvokeName(t, "Selection1", DISPATCH_PROPERTYPUT, {Dispatch(all.Get())}).hr, S_OK);
        // Selection2 stays empty, so results can come only from comparing the boxes of Selection1
        // with each other.
        ASSERT_EQ(InvokeName(t, "SelfIntersect1", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    }
    // Through the second test's wrapper: the element's first test runs.
    ASSERT_EQ(InvokeName(second.Get(), "RunTest", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    // The boxes of a group all start at x = 0 and overlap, which gives 3 pairs per group and 6 for
    // two groups. The groups lie 3 apart along y and a box is 1 deep, so no pair spans both.
    EXPECT_EQ(KernelOf(first.Get())->m_results.Size(), 6);
    // The wrapper the call went through plays no part in the choice: its own test has not run.
    EXPECT_EQ(KernelOf(second.Get())->m_results.Size(), 0);
    EXPECT_EQ(I4Of(InvokeName(first.Get(), "NumNewResults", DISPATCH_PROPERTYGET)), 6);
    EXPECT_EQ(I4Of(InvokeName(first.Get(), "status", DISPATCH_PROPERTYGET)), LcOcdCollidorTest::eOK);
    // Positions outside the element's tests: the plug-in refuses, 500.
    for (std::int32_t bad : {0, 3, -1}) {
        EXPECT_EQ(InvokeName(second.Get(), "RunTest", DISPATCH_METHOD, {LcAuVariant::I4(bad)}).code, 500)
            << bad;
    }
    // Every test at once.
    ASSERT_EQ(InvokeName(Element(), "RunAllTests", DISPATCH_METHOD).hr, S_OK);
    // This test had no results until now, so the 6 show that RunAllTests went past the first
    // position.
    EXPECT_EQ(KernelOf(second.Get())->m_results.Size(), 6);
    LcAuPtr<IDispatch> results = scenetest::ObjectOf(InvokeName(second.Get(), "results", DISPATCH_METHOD));
    EXPECT_EQ(I4Of(InvokeName(results.Get(), "Count", DISPATCH_PROPERTYGET)), 6);
    // The results collection changes nothing.
    for (const char *member : {"Clear", "RemoveLast"}) {
        EXPECT_EQ(InvokeName(results.Get(), member, DISPATCH_METHOD).code, 506) << member;
    }
    EXPECT_EQ(InvokeName(results.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 506);
    EXPECT_EQ(InvokeName(results.Get(), "Add", DISPATCH_METHOD, {Dispatch(first.Get())}).code, 506);
    // The same from a script.
    RunLua({{"element", Element()}}, R"(
        local tests = element:Tests()
        assert(tests.Count == 2)
        tests:Item(1):ClearResults()
        assert(tests:Item(1):results().Count == 0)
        tests:Item(2):RunTest(1)
        assert(tests:Item(1):results().Count == 6)
        element:ClearResults()
        assert(tests:Item(1):results().Count == 0 and tests:Item(2):results().Count == 0)
    )");
}

TEST_F(InterferenceAutomation, ClearResultsOnAnElementWithoutTestsChangesNothing)
{
    LcOpCollidorElement *element = tkOpCollidorElement::Unwrap(Element(), false);
    ASSERT_NE(element, nullptr);
    // The case rests on the freshly loaded document having no tests, so this is checked before
    // anything is called.
    ASSERT_EQ(element->GetTests().Size(), 0);
    // Read before the calls and compared after them, because clearing nothing must not make the
    // review count as changed.
    const int modified = m_kernel->IsModified();
    EXPECT_EQ(InvokeName(Element(), "ClearResults", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(Element(), "RemoveResolved", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(element->GetTests().Size(), 0);
    EXPECT_EQ(m_kernel->IsModified(), modified);
    // Two collections over the same tests: one added through the first is
    // seen by the second once it is handed out again.
    LcAuPtr<IDispatch> a = Tests(), b = Tests();
    // Each request for the tests makes a new collection object over the same element.
    EXPECT_NE(a.Get(), b.Get());
    LcAuPtr<IDispatch> test = NewTest();
    ASSERT_EQ(InvokeName(a.Get(), "Add", DISPATCH_METHOD, {Dispatch(test.Get())}).hr, S_OK);
    EXPECT_EQ(I4Of(InvokeName(a.Get(), "Count", DISPATCH_PROPERTYGET)), 1);
    // A collection lists the tests present when it was handed out, plus its own changes. After one
    // Add through a, a counts 1, b still 0 and a new collection 1.
    EXPECT_EQ(I4Of(InvokeName(b.Get(), "Count", DISPATCH_PROPERTYGET)), 0);
    EXPECT_EQ(I4Of(InvokeName(Tests().Get(), "Count", DISPATCH_PROPERTYGET)), 1);
}

TEST_F(InterferenceAutomation, RemovedAndClearedTestsLetTheirWrappersGo)
{
    LcAuPtr<IDispatch> tests = Tests();
    // The three tests take positions 1, 2 and 3. The middle one is removed below, so that a
    // neighbour on each side has to survive.
    LcAuPtr<IDispatch> kept = AddTest();
    LcAuPtr<IDispatch> removed = AddTest();
    LcAuPtr<IDispatch> third = AddTest();
    ASSERT_EQ(
        InvokeName(removed.Get(), "Selection1", DISPATCH_PROPERTYPUT, {Dispatch(Selection({0, 1}).Get())}).hr,
        S_OK);
    ASSERT_EQ(InvokeName(removed.Get(), "SelfIntersect1", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr,
              S_OK);
    // Position 2 is the test itself. Boxes 0 and 1 overlap, so the run leaves a result to fetch
    // below.
    ASSERT_EQ(InvokeName(removed.Get(), "RunTest", DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    LcAuPtr<IDispatch> results = scenetest::ObjectOf(InvokeName(removed.Get(), "results", DISPATCH_METHOD));
    // The result and the selection are fetched while the test still exists, because they stand for
    // the wrappers a script may hold on to when it goes.
    LcAuPtr<IDispatch> result =
        scenetest::ObjectOf(InvokeName(results.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    LcAuPtr<IDispatch> selection =
        scenetest::ObjectOf(InvokeName(removed.Get(), "Selection1", DISPATCH_PROPERTYGET));
    // The collection from the start of the test was handed out before the three tests were added,
    // so it does not list them. A new one is needed for position 2 to mean the middle test.
    tests = Tests();
    ASSERT_EQ(InvokeName(tests.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    // Every wrapper of the removed test, its results and its selection
    // answers 513; none reaches the freed test.
    EXPECT_EQ(InvokeName(removed.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(removed.Get(), "ClearResults", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(result.Get(), "distance", DISPATCH_PROPERTYGET).code, 513);
    // The selection's two members report the loss differently: Paths fails with plain E_FAIL,
    // while IsNoneSelected carries the code 513.
    EXPECT_EQ(InvokeName(selection.Get(), "Paths", DISPATCH_METHOD).hr, E_FAIL);
    EXPECT_EQ(InvokeName(selection.Get(), "IsNoneSelected", DISPATCH_METHOD).code, 513);
    // The results collection let go of the freed results.
    EXPECT_EQ(I4Of(InvokeName(results.Get(), "Count", DISPATCH_PROPERTYGET)), 0);
    // Three tests less the removed one. The check of the first test's default name then shows that
    // its neighbour's wrapper still works.
    EXPECT_EQ(I4Of(InvokeName(tests.Get(), "Count", DISPATCH_PROPERTYGET)), 2);
    EXPECT_EQ(Str(InvokeName(kept.Get(), "name", DISPATCH_PROPERTYGET)), "Test");
    // Clear: every listed wrapper lets go.
    ASSERT_EQ(InvokeName(tests.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    for (IDispatch *gone : {kept.Get(), third.Get()}) {
        EXPECT_EQ(InvokeName(gone, "TestType", DISPATCH_PROPERTYGET).code, 513);
    }
    EXPECT_EQ(tkOpCollidorElement::Unwrap(Element(), false)->GetTests().Size(), 0);
    // A test the element never took still belongs to its wrapper.
    LcAuPtr<IDispatch> standalone = NewTest();
    EXPECT_EQ(InvokeName(tests.Get(), "Add", DISPATCH_METHOD, {Dispatch(standalone.Get())}).hr, S_OK);
    // The element has already taken this test, and a second Add would list the same kernel object
    // twice. It is refused with 510.
    EXPECT_EQ(InvokeName(tests.Get(), "Add", DISPATCH_METHOD, {Dispatch(standalone.Get())}).code, 510);
    // Item put replaces: the old second test is destroyed, its wrapper gone.
    LcAuPtr<IDispatch> second = AddTest();
    LcAuPtr<IDispatch> replacement = NewTest();
    // AddTest used a collection of its own, so this one is fetched again to include the test now
    // at position 2.
    tests = Tests();
    ASSERT_EQ(InvokeName(tests.Get(), "Item", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::I4(2), Dispatch(replacement.Get())})
                  .hr,
              S_OK);
    EXPECT_EQ(InvokeName(second.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
    // The element holds the very kernel object the replacement's wrapper had, not a copy. Position
    // 2 for the script is index 1 in the kernel's array.
    EXPECT_EQ(KernelOf(replacement.Get()), tkOpCollidorElement::Unwrap(Element(), false)->GetTests()[1]);
}

TEST_F(InterferenceAutomation, ResultsShowPointsPathsTimesAndViewpoints)
{
    LcAuPtr<IDispatch> test = AddTest();
    // Items 0 and 3 are the first boxes of the two groups, since the links are gathered depth
    // first with three boxes to a group.
    ASSERT_EQ(InvokeName(test.Get(), "Selection1", DISPATCH_PROPERTYPUT, {Dispatch(Selection({0}).Get())}).hr,
              S_OK);
    ASSERT_EQ(InvokeName(test.Get(), "Selection2", DISPATCH_PROPERTYPUT, {Dispatch(Selection({3}).Get())}).hr,
              S_OK);
    ASSERT_EQ(InvokeName(test.Get(), "TestType", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2)}).hr, S_OK);
    // With type 2 a pair counts when its gap is within the tolerance. The first box ends at y = 1
    // and the other begins at y = 3, so the gap of 2.0 fits into 2.5 and gives one result.
    ASSERT_EQ(InvokeName(test.Get(), "Tolerance", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(2.5)}).hr, S_OK);
    ASSERT_EQ(InvokeName(Element(), "RunAllTests", DISPATCH_METHOD).hr, S_OK);
    LcAuPtr<IDispatch> results = scenetest::ObjectOf(InvokeName(test.Get(), "results", DISPATCH_METHOD));
    ASSERT_EQ(I4Of(InvokeName(results.Get(), "Count", DISPATCH_PROPERTYGET)), 1);
    LcAuPtr<IDispatch> r =
        scenetest::ObjectOf(InvokeName(results.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    EXPECT_EQ(Str(InvokeName(r.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOcdTestResult");
    CallResult d = InvokeName(r.Get(), "distance", DISPATCH_PROPERTYGET);
    // The type is asserted first because dblVal means something only in a VT_R8 variant.
    ASSERT_EQ(d.value.vt, VT_R8);
    EXPECT_NEAR(d.value.dblVal, 2.0, 1e-9);
    // Pt1 and Pt2: the nearest points of the two boxes, each wrapper cached.
    LcAuPtr<IDispatch> p1 = scenetest::ObjectOf(InvokeName(r.Get(), "Pt1", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> p2 = scenetest::ObjectOf(InvokeName(r.Get(), "Pt2", DISPATCH_PROPERTYGET));
    EXPECT_EQ(scenetest::ObjectOf(InvokeName(r.Get(), "Pt1", DISPATCH_PROPERTYGET)).Get(), p1.Get());
    EXPECT_NE(p1.Get(), p2.Get());
    // The data2 member holds the y coordinate: 1.0 is the far side of the first box and 3.0 the
    // near side of the other.
    EXPECT_NEAR(InvokeName(p1.Get(), "data2", DISPATCH_PROPERTYGET).value.dblVal, 1.0, 1e-9);
    EXPECT_NEAR(InvokeName(p2.Get(), "data2", DISPATCH_PROPERTYGET).value.dblVal, 3.0, 1e-9);
    LcAuPtr<IDispatch> centre =
        scenetest::ObjectOf(InvokeName(r.Get(), "GetCollidorCenter", DISPATCH_METHOD));
    // Halfway between the two points: (1.0 + 3.0) / 2 = 2.0.
    EXPECT_NEAR(InvokeName(centre.Get(), "data2", DISPATCH_PROPERTYGET).value.dblVal, 2.0, 1e-9);
    // Paths: a new object on every call, naming the two boxes.
    LcAuPtr<IDispatch> path1 = scenetest::ObjectOf(InvokeName(r.Get(), "Path1", DISPATCH_PROPERTYGET));
    // Since path1 is still held, the new object cannot have been given its address, so different
    // pointers really mean two objects.
    EXPECT_NE(scenetest::ObjectOf(InvokeName(r.Get(), "Path1", DISPATCH_PROPERTYGET)).Get(), path1.Get());
    EXPECT_EQ(tkOaPath::Unwrap(path1.Get(), false)->FindLink(), m_items[0]);
    LcAuPtr<IDispatch> path2 = scenetest::ObjectOf(InvokeName(r.Get(), "Path2", DISPATCH_PROPERTYGET));
    EXPECT_EQ(tkOaPath::Unwrap(path2.Get(), false)->FindLink(), m_items[3]);
    // Times: only a date is taken, in two-second steps.
    EXPECT_EQ(InvokeName(r.Get(), "CreatedTime", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("2024-05-01")}).code,
              508);
    VARIANT date;
    VariantInit(&date);
    // An odd second is chosen on purpose so that the two-second steps show.
    std::time_t when = 1714557601; // 2024-05-01 10:00:01 UTC
    ASSERT_TRUE(TimeToVariantDate(&when, &date));
    LcAuVariant dateArg;
    VariantCopy(&dateArg, &date);
    ASSERT_EQ(InvokeName(r.Get(), "ApprovedTime", DISPATCH_PROPERTYPUT, {dateArg}).hr, S_OK);
    // The 1714557601 put above is stored as 1714557600: 10:00:01 falls back to 10:00:00.
    EXPECT_EQ(KernelOf(test.Get())->m_results[0]->m_approved_time, 1714557600);
    // The viewpoint: none stored, then one with a camera.
    CallResult none = InvokeName(r.Get(), "ViewPoint", DISPATCH_PROPERTYGET);
    // A missing viewpoint is a bare E_FAIL without text, unlike the refusals around it, which
    // carry a code.
    EXPECT_EQ(none.hr, E_FAIL);
    EXPECT_EQ(none.description, "");
    // This viewpoint comes from the factory with nothing set in it, and the result refuses it with
    // 505.
    LcAuPtr<IDispatch> empty =
        scenetest::ObjectOf(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(4)}));
    EXPECT_EQ(InvokeName(r.Get(), "ViewPoint", DISPATCH_PROPERTYPUT, {Dispatch(empty.Get())}).code, 505);
    LcAuPtr<IDispatch> suitable =
        scenetest::ObjectOf(InvokeName(r.Get(), "GetSuitableViewPoint", DISPATCH_METHOD));
    ASSERT_TRUE(suitable);
    // The camera is what the put below depends on, so it is checked first; otherwise a refusal
    // there would be hard to explain.
    ASSERT_TRUE(tkNvViewPoint::Unwrap(suitable.Get(), false)->HasPart(LcNvViewPoint::eCAMERA));
    ASSERT_EQ(InvokeName(r.Get(), "ViewPoint", DISPATCH_PROPERTYPUT, {Dispatch(suitable.Get())}).hr, S_OK);
    EXPECT_TRUE(scenetest::ObjectOf(InvokeName(r.Get(), "ViewPoint", DISPATCH_PROPERTYGET)));
    // The review data from a script.
    RunLua({{"r", r.Get()}}, R"(
        r.status = 2
        r.name = "beam through duct"
        r.ApprovedBy = "Ann Example"
        assert(r.status == 2 and r.name == "beam through duct" and r.ApprovedBy == "Ann Example")
        assert(r:Comments().Count == 0)
        assert(code_of(function() return r:CreatePicture(r) end) ~= "")
    )");
    // A point is an object but not one CreatePicture accepts, and the answer is 508. The script
    // above tries the same with the result itself and asks only for some error.
    EXPECT_EQ(InvokeName(r.Get(), "CreatePicture", DISPATCH_METHOD, {Dispatch(p1.Get())}).code, 508);
}

TEST_F(InterferenceAutomation, LockCases)
{
    LcAuPtr<IDispatch> test = AddTest();
    LcOcdCollidorTest *kernel = KernelOf(test.Get());
    // 503: the same test under the read-only lock.
    tkOcdCollidorTest *readOnly = nullptr;
    ASSERT_EQ(tkOcdCollidorTest::CreateInstance(&readOnly), S_OK);
    // A second wrapper over the same kernel test, which differs from the first in its lock.
    // Refusals below are therefore due to the lock and not to the state of the test.
    readOnly->Attach(kernel, Locks().GetReadOnly(), false);
    LcAuPtr<IDispatch> viewer = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOcdCollidorTest2 *>(readOnly));
    EXPECT_EQ(InvokeName(viewer.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 503);
    EXPECT_EQ(InvokeName(viewer.Get(), "ClearResults", DISPATCH_METHOD).code, 503);
    // The read-only lock still allows reading, and the unchanged default name shows that the
    // refused put did not get through.
    EXPECT_EQ(Str(InvokeName(viewer.Get(), "name", DISPATCH_PROPERTYGET)), "Test");
    // 513: a new document invalidates the element and every listed test.
    LcAuPtr<IDispatch> element = m_element;
    LoadBoxes(2, 1);
    EXPECT_EQ(InvokeName(element.Get(), "RunAllTests", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(element.Get(), "ClearResults", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(test.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
}

TEST_F(InterferenceAutomation, TestsAndResultsSurviveSaveAndReopen)
{
    LcAuPtr<IDispatch> test = AddTest();
    RunLua({{"test", test.Get()}}, R"(
        test.name = "Walkways"
        test.SelfIntersect1 = true
        test.TestType = 2
        test.Tolerance = 0.75
        test.AbsTouchTolerance = 0.0625
    )");
    ASSERT_EQ(
        InvokeName(test.Get(), "Selection1", DISPATCH_PROPERTYPUT, {Dispatch(Selection({0, 1, 2}).Get())}).hr,
        S_OK);
    ASSERT_EQ(InvokeName(test.Get(), "RunTest", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    LcOcdCollidorTest *kernel = KernelOf(test.Get());
    // Boxes 0, 1 and 2 share a group and overlap, giving the pairs 0-1, 0-2 and 1-2. Type 2
    // reports these as well, although they have no gap between them.
    ASSERT_EQ(kernel->m_results.Size(), 3);
    // The review data goes on the middle result only, so a mix-up of the results in saving or
    // loading would show.
    kernel->m_results[1]->m_status = LcOcdTestResult::eAPPROVED;
    kernel->m_results[1]->m_approved_by = reinterpret_cast<const unsigned short *>(u"Ann Example");
    kernel->m_results[1]->m_approved_time = 1714557600;
    // Kept as a plain number, because the kernel pointer must not be used once the document has
    // been loaded again.
    const std::int64_t created = kernel->m_results[1]->m_created_time;

    const std::string path = m_folder + "/reviewed.tkd";
    LcOpDummyProgress progress;
    ASSERT_EQ(m_kernel->SaveFile(W(Wide(path)), &progress), 1);
    // The wrapper of the old element is dropped before the load and made again after it. The links
    // are gathered anew as well, since those in m_items belonged to the old scene.
    m_element = {};
    Load(path);
    FindItems();
    m_element = tkOpCollidorElement::Make(m_kernel);
    LcAuPtr<IDispatch> tests = Tests();
    ASSERT_EQ(I4Of(InvokeName(tests.Get(), "Count", DISPATCH_PROPERTYGET)), 1);
    LcAuPtr<IDispatch> back =
        scenetest::ObjectOf(InvokeName(tests.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    // Position 2 here is index 1 above, so the script must find status 2, the value of eAPPROVED,
    // and the approver's name on that result.
    RunLua({{"test", back.Get()}}, R"(
        assert(test.name == "Walkways")
        assert(test.SelfIntersect1 and not test.SelfIntersect2)
        assert(test.TestType == 2 and test.Tolerance == 0.75 and test.AbsTouchTolerance == 0.0625)
        assert(test.status == 3)
        assert(test.Selection1:Paths().Count == 3)
        local results = test:results()
        assert(results.Count == 3)
        local r = results:Item(2)
        assert(r.status == 2 and r.ApprovedBy == "Ann Example")
    )");
    const LcOcdCollidorTest *reopened = KernelOf(back.Get());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->m_results[1]->m_created_time, created);
    EXPECT_EQ(reopened->m_results[1]->m_approved_time, 1714557600);
    // The saved path is tied to the scene as loaded now: it must equal the newly gathered link,
    // not one from before the save.
    EXPECT_EQ(reopened->m_results[1]->m_path1, m_items[0]);
}

// The factory makes interference tests only in a process outside the
// control, and a test that starts the control puts the whole process in
// control mode for good. So the factory's check runs in a fresh run of this
// program that runs nothing else, whatever ran here before.
TEST_F(InterferenceAutomation, TheFactoryMakesTestsOutsideTheControl)
{
    char self[4096] = {0};
    // The call does not end the path with a zero, so one byte is left free and the string below is
    // built from the returned length. On failure the length is -1, which the next check catches.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    std::string out;
    // The test to run carries the DISABLED_ prefix, so an ordinary run skips it and only this call
    // with the extra flag starts it. The two string pieces join into a single filter argument and
    // must match the fixture's and the test's names exactly.
    const int status = TkTestRunProgram({std::string(self, std::size_t(length)),
                                         "--gtest_filter=InterferenceAutomation.DISABLED_"
                                         "TheFactoryMakesTestsInAProcessOutsideTheControl",
                                         "--gtest_also_run_disabled_tests"},
                                        &out);
    EXPECT_EQ(status, 0) << out;
    // One test ran, and passed: a filter that matched nothing would exit 0 too.
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
}

// Run only by the test above, in its own process.
TEST_F(InterferenceAutomation, DISABLED_TheFactoryMakesTestsInAProcessOutsideTheControl)
{
    // The factory makes these tests only outside control mode, so the new process has to be out of
    // it for the rest to mean anything. The factory is then called directly and not through
    // NewTest, which would switch to another way of making the test.
    ASSERT_FALSE(LcOpDB::GetActiveXMode());
    LcAuPtr<IDispatch> test =
        scenetest::ObjectOf(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(19)}));
    ASSERT_TRUE(test);
    EXPECT_EQ(Str(InvokeName(test.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOcdCollidorTest");
    CallResult own = InvokeName(test.Get(), "tkOwn", DISPATCH_PROPERTYGET);
    ASSERT_EQ(own.value.vt, VT_BOOL);
    // No element has taken the test yet, so its wrapper owns it.
    EXPECT_EQ(own.value.boolVal, VARIANT_TRUE);
    // A test's results collection before any run is empty.
    LcAuPtr<IDispatch> results = scenetest::ObjectOf(InvokeName(test.Get(), "results", DISPATCH_METHOD));
    EXPECT_EQ(I4Of(InvokeName(results.Get(), "Count", DISPATCH_PROPERTYGET)), 0);
}

TEST_F(InterferenceAutomation, UndoTakesBackAChangeOfTheTests)
{
    LcAuPtr<IDispatch> first = AddTest();
    ASSERT_EQ(
        InvokeName(first.Get(), "Selection1", DISPATCH_PROPERTYPUT, {Dispatch(Selection({0, 1}).Get())}).hr,
        S_OK);
    ASSERT_EQ(InvokeName(first.Get(), "SelfIntersect1", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr,
              S_OK);
    ASSERT_EQ(InvokeName(first.Get(), "RunTest", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    LcAuPtr<IDispatch> results = scenetest::ObjectOf(InvokeName(first.Get(), "results", DISPATCH_METHOD));
    // The wrappers fetched from here on reach ever deeper into the test: a result, then its
    // viewpoint and one of its points. They are taken before the undo so that each level can be
    // checked after it.
    LcAuPtr<IDispatch> result =
        scenetest::ObjectOf(InvokeName(results.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    LcAuPtr<IDispatch> suitable =
        scenetest::ObjectOf(InvokeName(result.Get(), "GetSuitableViewPoint", DISPATCH_METHOD));
    ASSERT_EQ(InvokeName(result.Get(), "ViewPoint", DISPATCH_PROPERTYPUT, {Dispatch(suitable.Get())}).hr,
              S_OK);
    LcAuPtr<IDispatch> viewpoint =
        scenetest::ObjectOf(InvokeName(result.Get(), "ViewPoint", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> point = scenetest::ObjectOf(InvokeName(result.Get(), "Pt1", DISPATCH_PROPERTYGET));
    // Adding this test is the last change before the undo, and therefore the one that is taken
    // back.
    LcAuPtr<IDispatch> second = AddTest();
    LcOpCollidorElement *element = tkOpCollidorElement::Unwrap(Element(), false);
    ASSERT_EQ(element->GetTests().Size(), 2);
    ASSERT_EQ(m_kernel->Undo(), 1);
    // The undo rewrote the element: every view into it lets go, those of
    // the result's values included, and none reaches what the undo freed.
    EXPECT_EQ(InvokeName(second.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(result.Get(), "distance", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(viewpoint.Get(), "Lighting", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(point.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    // Fetched from the kernel again, because the pointer from before the undo may no longer name
    // the element.
    element = LcOcomCollidorModules::Element(m_kernel);
    ASSERT_NE(element, nullptr);
    // Two tests before and one after: a single undo takes back the second Add and nothing earlier.
    ASSERT_EQ(element->GetTests().Size(), 1);
    // The test that stays kept its selection through the undo record.
    EXPECT_EQ(element->GetTests()[0]->m_selection1.GetExplicitSelection().GetNumPaths(), 2);
}
