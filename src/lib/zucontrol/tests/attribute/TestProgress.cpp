// The progress of a kernel operation through automation: fractions reach
// the kernel's reporter unchanged, the answer "go on" reads as not
// cancelled and "stop" as cancelled, and the reporter is never freed by
// its wrapper.
#include <vector>

#include "attribute/tkOpProgress.h"
#include "progress/LcOpProgress.h"
#include "values/ValueTestKit.h"

namespace
{
// A reporter on the test's stack: a wrapper that deleted it would be caught
// by the address sanitizer.
class Recorder : public LcOpProgress
{
public:
    int Progress(double fraction) override
    {
        m_fractions.push_back(fraction);
        return m_answer;
    }
    int BeginSubOp(double, const unsigned short *) override { return 1; }
    int EndSubOp(int) override { return 1; }
    int WasCanceled() override { return m_answer == 0; }
    int ProgressError(int, const unsigned short *, int) override { return 1; }

    int m_answer = 1;
    std::vector<double> m_fractions;
};

TEST(ProgressObject, FractionsPassUnchangedAndTheAnswerReadsAsCancelled)
{
    ValueState s;
    Recorder reporter;
    LcAuPtr<IDispatch> p = s.Make<tkOpProgress>(&reporter, s.Writable(), false);
    struct Case
    {
        double fraction;
        int answer;
        VARIANT_BOOL cancelled;
    };
    const Case cases[] = {{0.25, 1, VARIANT_FALSE},
                          {0.5, 7, VARIANT_FALSE},
                          {0.75, 0, VARIANT_TRUE},
                          {-0.5, 1, VARIANT_FALSE},
                          {1.5, 0, VARIANT_TRUE}};
    const DISPID id = IdOf(p.Get(), "Progress");
    std::vector<double> sent;
    for (bool byName : {true, false}) {
        for (const Case &c : cases) {
            reporter.m_answer = c.answer;
            CallResult r =
                byName ? InvokeName(p.Get(), "Progress", DISPATCH_METHOD, {LcAuVariant::R8(c.fraction)})
                       : InvokeId(p.Get(), id, DISPATCH_METHOD, {LcAuVariant::R8(c.fraction)});
            ASSERT_EQ(r.hr, S_OK);
            ASSERT_EQ(r.value.vt, VT_BOOL);
            EXPECT_EQ(r.value.boolVal, c.cancelled) << c.fraction << " answered " << c.answer;
            sent.push_back(c.fraction);
        }
    }
    EXPECT_EQ(reporter.m_fractions, sent);
    reporter.m_answer = 0;
    RunLua({{"p", p.Get()}}, R"(
        assert(p:Progress(0.5) == true)
        assert(p.ObjectName == "tkOpProgress")
        assert(code_of(function() return p:Copy() end) ~= "")
    )");
    reporter.m_answer = 1;
    RunLua({{"p", p.Get()}}, "assert(p:Progress(0.9) == false)");
    CallResult copy = InvokeName(p.Get(), "Copy", DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
    EXPECT_EQ(copy.value.vt, VT_EMPTY);
}

TEST(ProgressObject, TheWrapperNeverFreesItsReporter)
{
    ValueState s;
    Recorder reporter;
    {
        // Even when told it owns the reporter.
        LcAuPtr<IDispatch> owning = s.Make<tkOpProgress>(&reporter, s.Writable(), true);
        EXPECT_EQ(InvokeName(owning.Get(), "Progress", DISPATCH_METHOD, {LcAuVariant::R8(0.1)}).hr, S_OK);
    }
    LcAuPtr<IDispatch> p = s.Make<tkOpProgress>(&reporter, s.Writable(), true);
    ASSERT_EQ(InvokeName(p.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(p.Get(), "Progress", DISPATCH_METHOD, {LcAuVariant::R8(0.2)}).code, 500);
    EXPECT_EQ(reporter.m_fractions, std::vector<double>{0.1});
    // A new document renews the writable lock: 513.
    LcAuPtr<IDispatch> q = s.Make<tkOpProgress>(&reporter, s.Writable(), false);
    s.state.NewDocument();
    EXPECT_EQ(InvokeName(q.Get(), "Progress", DISPATCH_METHOD, {LcAuVariant::R8(0.3)}).code, 513);
    EXPECT_EQ(reporter.m_fractions.size(), 1u);
}
} // namespace
