// The state object's extension commands over a real kernel: the current
// view's camera as ten numbers read and written back, the refusals of
// malformed forms, and the array base switched in a child process (it holds
// for the rest of the process).
#include <cmath>

#include "StateTestKit.h"
#include "TkTestChildProcess.h"
#include "convert/LcOcomValueConvert.h"
#include "standard/LcOpCurrentViewElement.h"
#include "variant/LcAuSafeArray.h"

using namespace statetest;

namespace
{

// Some calls below go by this id and others by the name "Xtension"; both are expected to behave
// alike.
constexpr DISPID kXtension = 0x60020004;

class StateXtension : public StateFixture
{
protected:
    // Returns a reference into the kernel's current view, not a snapshot. A test that compares
    // with an earlier state has to copy the camera before it writes.
    const LcNvCamera &Camera()
    {
        return static_cast<const LcOpCurrentViewElement *>(
                   m_kernel->GetElement(LcOpCurrentViewElement::GetClassIndex()))
            ->GetViewPoint()
            .GetCamera();
    }
    // The record "Internal_GetVP" answers; empty on failure.
    std::vector<double> GetVP(std::int32_t *lower = nullptr)
    {
        CallResult r = InvokeId(State(), kXtension, DISPATCH_METHOD, {LcAuVariant::Str("Internal_GetVP")});
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.vt, VT_ARRAY | VT_R8);
        std::vector<double> out;
        // The checks above do not stop the function, so this keeps the array calls away from a
        // value that is no array of doubles. Callers see an empty record.
        if (r.value.vt != (VT_ARRAY | VT_R8))
            return out;
        // These bounds describe an empty range, so the loop does not run if the bounds cannot be
        // read.
        std::int32_t lo = 0, hi = -1;
        SafeArrayGetLBound(r.value.parray, 1, &lo);
        SafeArrayGetUBound(r.value.parray, 1, &hi);
        if (lower)
            *lower = lo;
        // The upper bound is inclusive: ten numbers run from 1 to 10 with array base 1, and from 0
        // to 9 with base 0.
        for (std::int32_t i = lo; i <= hi; ++i) {
            double v = 0;
            SafeArrayGetElement(r.value.parray, &i, &v);
            out.push_back(v);
        }
        return out;
    }
    // The set form: a VARIANT array of the key and `numbers` as an array of
    // doubles.
    static LcAuVariant SetForm(const char *key, const std::vector<double> &numbers)
    {
        // Both arrays built here start at 0 whatever GetArrayBase says, so the set form is read
        // correctly even though the process base is 1.
        LcAuVariant inner;
        inner.vt = VT_ARRAY | VT_R8;
        inner.parray = SafeArrayCreateVector(VT_R8, 0, static_cast<std::uint32_t>(numbers.size()));
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(numbers.size()); ++i)
            SafeArrayPutElement(inner.parray, &i, &numbers[size_t(i)]);
        LcAuVariant outer;
        outer.vt = VT_ARRAY | VT_VARIANT;
        // Element 0 is the key and element 1 the numbers.
        outer.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
        LcAuVariant k = LcAuVariant::Str(key);
        std::int32_t i = 0;
        SafeArrayPutElement(outer.parray, &i, &k);
        i = 1;
        SafeArrayPutElement(outer.parray, &i, &inner);
        return outer;
    }
};

TEST_F(StateXtension, TheViewpointRoundTripsAsTenNumbers)
{
    std::int32_t lower = -1;
    std::vector<double> record = GetVP(&lower);
    ASSERT_EQ(record.size(), 10u);
    EXPECT_EQ(lower, GetArrayBase());
    // A copy, because the writes below change the camera that Camera() refers to.
    const LcNvCamera before = Camera();
    // The record holds the position at 0 to 2, the aspect ratio at 3, the turn's axis at 4 to 6
    // and its angle at 7, the projection at 8 and the height field at 9.
    EXPECT_EQ(record[0], before.GetPosition()[0]);
    EXPECT_EQ(record[2], before.GetPosition()[2]);
    EXPECT_EQ(record[3], before.GetAspectRatio());
    EXPECT_EQ(record[8], static_cast<double>(before.GetProjection()));
    EXPECT_EQ(record[9], before.GetHeightField());

    // Written back unchanged: the same camera but for the aspect ratio,
    // which becomes a new camera's.
    ASSERT_EQ(InvokeName(State(), "Xtension", DISPATCH_METHOD, {SetForm("Internal_SetVP", record)}).hr, S_OK);
    const LcNvCamera &after = Camera();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after.GetPosition()[i], before.GetPosition()[i]);
    }
    // A quaternion and its negative are the same rotation, so signs are dropped. The tolerance is
    // for the trip through axis and angle.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::abs(after.GetRotation().GetValue()[i]), std::abs(before.GetRotation().GetValue()[i]),
                    1e-12);
    }
    EXPECT_EQ(after.GetProjection(), before.GetProjection());
    EXPECT_EQ(after.GetHeightField(), before.GetHeightField());
    EXPECT_EQ(after.GetAspectRatio(), LcNvCamera().GetAspectRatio());

    // A new position and an orthographic camera.
    record[0] += 10.0;
    record[8] = 1.0;
    record[9] = 0.5;
    ASSERT_EQ(InvokeId(State(), kXtension, DISPATCH_METHOD, {SetForm("Internal_SetVP", record)}).hr, S_OK);
    EXPECT_EQ(Camera().GetPosition()[0], record[0]);
    EXPECT_EQ(Camera().GetProjection(), LcNvCamera::eORTHOGRAPHIC);
    EXPECT_EQ(Camera().GetHeightField(), 0.5);
    EXPECT_EQ(GetVP()[0], record[0]);

    // A turned camera comes back turned; an axis without a direction is no
    // turn at all.
    record[4] = 0.0;
    record[5] = 1.0;
    record[6] = 0.0;
    record[7] = 0.75;
    ASSERT_EQ(InvokeId(State(), kXtension, DISPATCH_METHOD, {SetForm("Internal_SetVP", record)}).hr, S_OK);
    std::vector<double> turned = GetVP();
    ASSERT_EQ(turned.size(), 10u);
    EXPECT_NEAR(turned[5], 1.0, 1e-12);
    EXPECT_NEAR(turned[7], 0.75, 1e-12);
    // The axis is now 0, 0, 0 while the angle is still 0.75. The rotation must be the identity,
    // whose last component is exactly 1.
    record[5] = 0.0;
    ASSERT_EQ(InvokeId(State(), kXtension, DISPATCH_METHOD, {SetForm("Internal_SetVP", record)}).hr, S_OK);
    EXPECT_EQ(Camera().GetRotation().GetValue()[3], 1.0);
}

TEST_F(StateXtension, MalformedFormsAreRefused)
{
    std::vector<double> record = GetVP();
    ASSERT_EQ(record.size(), 10u);
    const LcNvCamera before = Camera();
    // One number too few and one too many: only a record of exactly ten is taken.
    std::vector<double> nine(record.begin(), record.end() - 1);
    std::vector<double> eleven = record;
    eleven.push_back(1.0);
    std::vector<double> notNumber = record;
    notNumber[1] = std::nan("");
    std::vector<double> infinite = record;
    infinite[9] = INFINITY;
    std::vector<double> badProjection = record;
    // The round trip accepts 1.0 here; 2.0 and -1.0 must be refused, not clamped.
    badProjection[8] = 2.0;
    std::vector<double> negativeProjection = record;
    negativeProjection[8] = -1.0;
    // After the bad records come wrong keys and forms. Keys match by case, the get key is refused
    // with numbers attached, and a number or an empty variant is no command.
    const LcAuVariant cases[] = {
        SetForm("Internal_SetVP", nine),
        SetForm("Internal_SetVP", eleven),
        SetForm("Internal_SetVP", notNumber),
        SetForm("Internal_SetVP", infinite),
        SetForm("Internal_SetVP", badProjection),
        SetForm("Internal_SetVP", negativeProjection),
        SetForm("internal_setvp", record),
        SetForm("Internal_GetVP", record),
        LcAuVariant::Str("internal_getvp"),
        LcAuVariant::Str("Dev_DotNet_ArrayBase1"),
        LcAuVariant::Str(""),
        LcAuVariant::I4(3),
        LcAuVariant(),
    };
    int n = 0;
    for (const LcAuVariant &in : cases) {
        // Each refusal answers 508 and leaves the result empty; the case number in the message is
        // the index in `cases`, from 0.
        CallResult r = InvokeId(State(), kXtension, DISPATCH_METHOD, {in});
        EXPECT_EQ(r.code, 508) << "case " << n;
        EXPECT_EQ(r.value.vt, VT_EMPTY) << "case " << n;
        ++n;
    }
    // Position 1 is where the NaN case had its bad number, so a record that was partly applied
    // would show here.
    EXPECT_EQ(Camera().GetPosition()[1], before.GetPosition()[1]);
    EXPECT_EQ(Camera().GetProjection(), before.GetProjection());
    // The same refusal seen from a script, where the error arrives as text instead of a code.
    RunLua({{"state", State()}}, R"(
        assert(code_of(function() return state:Xtension("Nothing") end) == "<<Tarnwick Error - Invalid argument>>")
    )");
}

TEST_F(StateXtension, ArrayBaseZeroHoldsForTheProcess)
{
    // In a child: the switch lasts as long as the process.
    std::string reason;
    // The first function runs in the child and the second reads its answer here; both must agree
    // on three 32-bit integers in the same order.
    int answer = TkTestRunInChild(
        [&](int fd) {
            std::int32_t before = GetArrayBase();
            CallResult r =
                InvokeName(State(), "Xtension", DISPATCH_METHOD, {LcAuVariant::Str("Dev_DotNet_ArrayBase0")});
            std::int32_t lower = -1;
            GetVP(&lower);
            // A failed check inside the child would not count in this process, so the raw values
            // are sent over and checked on this side.
            std::int32_t sent[3] = {before, r.hr == S_OK ? 1 : 0, lower};
            TkTestWriteAll(fd, sent, sizeof sent);
        },
        [&](int fd) {
            std::int32_t got[3] = {-1, -1, -1};
            // A short read returns 0, which fails the ASSERT below with the reason, and no
            // half-filled values are compared.
            if (!TkTestReadAll(fd, got, sizeof got))
                return 0;
            EXPECT_EQ(got[0], 1);
            EXPECT_EQ(got[1], 1);
            EXPECT_EQ(got[2], 0);
            return 1;
        },
        &reason);
    ASSERT_EQ(answer, 1) << reason;
    // The parent still has base 1, which the other tests in this process rely on.
    EXPECT_EQ(GetArrayBase(), 1);
}

} // namespace
