// The interference objects' changing members without their kernel lock:
// 504 from a test, a result and the element, and nothing changed.
#include <gtest/gtest.h>

#include "element/LcOpCollidorElement.h"
#include "interference/tkOcdCollidorTest.h"
#include "interference/tkOcdTestResult.h"
#include "interference/tkOpCollidorElement.h"
#include "values/ValueTestKit.h"

// Calls putters and ClearResults through automation views over plain C++ objects, then reads the
// objects' fields directly to see that they kept their starting values. One state sits behind all
// three views, so a single flag governs every call. A Lua script repeats the check at the end,
// where a refused Tolerance still reads 0.01.
TEST(InterferenceLocks, ChangesWithoutTheirKernelLockAnswer504)
{
    ValueState s;
    LcOcdCollidorTest test;
    auto *result = new LcOcdTestResult;
    test.m_results.PushBackOwn(result);
    LcOpCollidorElement element;
    LcOcomLockRef parts(&s.state, 0x1);
    // Declared after the objects they wrap, the views are released before test and element are
    // destroyed.
    LcAuPtr<IDispatch> testView = s.Make<tkOcdCollidorTest>(&test, parts, false);
    LcAuPtr<IDispatch> resultView = s.Make<tkOcdTestResult>(result, parts, false);
    LcAuPtr<IDispatch> elementView = s.Make<tkOpCollidorElement>(&element, parts, false);
    s.state.m_refuse_writes = true;
    struct Case
    {
        IDispatch *object;
        const char *member;
        std::uint16_t flags;
        std::vector<LcAuVariant> args;
    };
    // Values differ from the starting ones, so a write that slipped through shows below: TestType
    // 2 against 0, status 3 against 0.
    const Case cases[] = {
        {testView.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}},
        {testView.Get(), "TestType", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2)}},
        {testView.Get(), "ToleranceType", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}},
        {testView.Get(), "ClearResults", DISPATCH_METHOD, {}},
        {resultView.Get(), "status", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(3)}},
        {resultView.Get(), "ApprovedBy", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InvokeName(c.object, c.member, c.flags, c.args).code, 504) << c.member;
    }
    // The starting name has four characters; "x" would give 1.
    EXPECT_EQ(test.m_name.GetLength(), 4);
    EXPECT_EQ(test.m_test_type, 0);
    // Had ClearResults emptied the list, the size would be 0.
    EXPECT_EQ(test.m_results.Size(), 1);
    EXPECT_EQ(result->m_status, 0);
    // The element: with a result to drop the write is needed, and refused.
    element.EditTests().PushBackOwn(new LcOcdCollidorTest(test));
    EXPECT_EQ(InvokeName(elementView.Get(), "ClearResults", DISPATCH_METHOD).code, 504);
    // Read through the element, since it holds its own copy of the test.
    EXPECT_EQ(element.GetTests()[0]->m_results.Size(), 1);
    // Reads need no kernel lock.
    EXPECT_EQ(InvokeName(testView.Get(), "name", DISPATCH_PROPERTYGET).hr, S_OK);
    // The same from a script.
    RunLua({{"test", testView.Get()}}, R"(
        assert(code_of(function() test.Tolerance = 1 end) ~= "")
        assert(test.Tolerance == 0.01)
    )");
}
