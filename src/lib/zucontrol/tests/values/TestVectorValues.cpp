// Positions, vectors and unit vectors as automation values: components,
// SetValue, Equals, Copy, live views and standalone values, locks, and the
// ItkBase members they share with every wrapper.
#include <cmath>
#include <cstring>
#include <limits>

#include "ValueTestKit.h"
#include "values/tkLVec3f.h"

namespace
{
// Drives position, vector and unit vector wrappers through IDispatch, by id and by name, and at
// the end through Lua, then compares the answers with the plain value behind the wrapper. Each
// test builds its own ValueState, whose lock set decides what a wrapper may do. Own gives a
// wrapper a private copy under the permanent lock, while Make binds one to a local value that the
// test can inspect directly. Calling NewDocument on the state makes the bound views stale, so
// anything meant to work beforehand has to be called first.
constexpr DISPID kData1 = 0x60030000, kData2 = 0x60030002, kData3 = 0x60030004;
constexpr DISPID kSetValue = 0x60040000, kEquals = 0x60040001;
// InvokeId copies this scode out of EXCEPINFO when Invoke returns DISP_E_EXCEPTION. The literal is
// beyond the positive range of a signed 32-bit HRESULT, so the cast turns it into a negative,
// failing result.
constexpr HRESULT kErrorResult = static_cast<HRESULT>(0x80040000u);

// Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value. A
// failed get is therefore reported here and the function still returns whatever the variant holds,
// so the caller's own comparison may fail as well.
double Component(IDispatch *v, DISPID id)
{
    CallResult r = InvokeId(v, id, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.vt, VT_R8);
    return r.value.dblVal;
}

// Comparing with == would accept -0.0 for 0.0, so round trips are compared as raw bits. memcpy
// reads them without breaking the aliasing rules.
std::uint64_t Bits(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
} // namespace

TEST(VectorValues, ComponentsReadBackBitForBitByIdAndByName)
{
    ValueState s;
    // Every finite value; a NaN or an infinity is refused (see the camera's
    // tests).
    const double cases[] = {-0.0, 0.0, 1e308, -1e308, 5e-324, std::numeric_limits<double>::max(), 0.1 + 0.2};
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // two lambdas have different types and the braced list has no common element type to deduce.
    for (auto make : {+[](ValueState &st) { return st.Own<tkLPos3f>(LcLPos3f(0, 0, 0)); },
                      +[](ValueState &st) { return st.Own<tkLVec3f>(LcLVec3f(0, 0, 0)); }}) {
        LcAuPtr<IDispatch> v = make(s);
        for (double d : cases) {
            for (DISPID id : {kData1, kData2, kData3}) {
                ASSERT_EQ(InvokeId(v.Get(), id, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(d)}).hr, S_OK);
                EXPECT_EQ(Bits(Component(v.Get(), id)), Bits(d));
            }
            // The mixed case is deliberate: name lookup has to ignore it. All three components
            // hold d at this point, so one expected value serves every name.
            const char *names[] = {"data1", "DATA2", "Data3"};
            for (const char *name : names) {
                CallResult r = InvokeName(v.Get(), name, DISPATCH_PROPERTYGET);
                EXPECT_EQ(Bits(r.value.dblVal), Bits(d)) << name;
            }
        }
        // A put changes its own component only.
        ASSERT_EQ(InvokeName(v.Get(), "SetValue", DISPATCH_METHOD,
                             {LcAuVariant::R8(1), LcAuVariant::R8(2), LcAuVariant::R8(3)})
                      .hr,
                  S_OK);
        // Starting from the distinct values 1, 2, 3, a put by name of -7 must read back by id as
        // 1, -7, 3. A name bound to the wrong component would show up here.
        ASSERT_EQ(InvokeName(v.Get(), "data2", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(-7)}).hr, S_OK);
        EXPECT_EQ(Component(v.Get(), kData1), 1);
        EXPECT_EQ(Component(v.Get(), kData2), -7);
        EXPECT_EQ(Component(v.Get(), kData3), 3);
    }
}

TEST(VectorValues, UnitVectorSetValueNormalisesAndRefusesComponentWrites)
{
    ValueState s;
    struct Case
    {
        double in[3];
    };
    // Beside ordinary input the cases cover zero, negative zero, and magnitudes whose squares
    // leave the range of a double: 1e-200 squared underflows to 0 and 1e300 squared overflows to
    // infinity.
    const Case cases[] = {{{3, 0, 4}},         {{0, 0, 0}}, {{-0.0, 0, 0}}, {{1e-200, 0, 0}},
                          {{1e300, 1e300, 0}}, {{1, 1, 1}}, {{0, -2, 0}}};
    LcAuPtr<IDispatch> u = s.Own<tkLUnitVec3f>(LcLUnitVec3f(1, 0, 0));
    for (const Case &c : cases) {
        CallResult r =
            InvokeId(u.Get(), kSetValue, DISPATCH_METHOD,
                     {LcAuVariant::R8(c.in[0]), LcAuVariant::R8(c.in[1]), LcAuVariant::R8(c.in[2])});
        ASSERT_EQ(r.hr, S_OK) << r.description;
        LcLUnitVec3f expect;
        // The expected value comes from the kernel type's own normalisation, which allows exact
        // comparison. It starts from a fresh object each round while u still holds the previous
        // case's result, so the outcome may depend on the input alone.
        expect.SetAndNormalize(c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(Component(u.Get(), kData1), expect[0]);
        EXPECT_EQ(Component(u.Get(), kData2), expect[1]);
        EXPECT_EQ(Component(u.Get(), kData3), expect[2]);
    }
    // The spec'd example exactly, and the zero vector reported as success.
    InvokeId(u.Get(), kSetValue, DISPATCH_METHOD,
             {LcAuVariant::R8(3), LcAuVariant::R8(0), LcAuVariant::R8(4)});
    // The length of (3, 0, 4) is sqrt(9 + 0 + 16) = 5, giving 3/5 = 0.6 and 4/5 = 0.8. The
    // previous case left a vector along the second axis, so these values can only come from this
    // call.
    EXPECT_EQ(Component(u.Get(), kData1), 0.6);
    EXPECT_EQ(Component(u.Get(), kData2), 0.0);
    EXPECT_EQ(Component(u.Get(), kData3), 0.8);

    // A component put on a writable unit vector: 506, nothing changes.
    for (DISPID id : {kData1, kData2, kData3}) {
        // The wrapper is standalone and SetValue has just worked on it, so 506 is about the member
        // itself and not about the lock.
        CallResult r = InvokeId(u.Get(), id, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(9)});
        EXPECT_EQ(r.hr, kErrorResult);
        EXPECT_EQ(r.code, 506);
    }
    EXPECT_EQ(Component(u.Get(), kData1), 0.6);
    EXPECT_EQ(Component(u.Get(), kData3), 0.8);

    // On a read-only one the lock answers first: 503.
    LcLUnitVec3f held(0, 1, 0);
    // The same put that gave 506 above must give 503 here, which fixes the order of the two
    // checks: write permission first, then whether the member supports writing.
    LcAuPtr<IDispatch> view = s.Make<tkLUnitVec3f>(&held, s.ReadOnly(), false);
    EXPECT_EQ(InvokeId(view.Get(), kData1, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(9)}).code, 503);
}

TEST(VectorValues, EqualsIsExactAndRefusesOtherKinds)
{
    ValueState s;
    // As doubles, 0.1 + 0.2 is one step above 0.3, so a and b differ only in the last bit. An
    // Equals with a tolerance would call them equal; c repeats a's sum and must match.
    LcAuPtr<IDispatch> a = s.Own<tkLPos3f>(LcLPos3f(0.1 + 0.2, 0, 0));
    LcAuPtr<IDispatch> b = s.Own<tkLPos3f>(LcLPos3f(0.3, 0, 0));
    LcAuPtr<IDispatch> c = s.Own<tkLPos3f>(LcLPos3f(0.1 + 0.2, 0, 0));
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(0.1 + 0.2, 0, 0));
    // Inequality is an ordinary answer: the call succeeds and returns VARIANT_FALSE. Only an
    // argument that can't be compared at all produces an error.
    CallResult r = InvokeId(a.Get(), kEquals, DISPATCH_METHOD, {Dispatch(b.Get())});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.value.vt, VT_BOOL);
    EXPECT_EQ(r.value.boolVal, VARIANT_FALSE);
    r = InvokeName(a.Get(), "Equals", DISPATCH_METHOD, {Dispatch(c.Get())});
    EXPECT_EQ(r.value.boolVal, VARIANT_TRUE);
    // A vector never compares with a position; a null or detached argument
    // is refused.
    EXPECT_EQ(InvokeId(a.Get(), kEquals, DISPATCH_METHOD, {Dispatch(vec.Get())}).code, 505);
    EXPECT_EQ(InvokeId(a.Get(), kEquals, DISPATCH_METHOD, {Dispatch(nullptr)}).code, 505);
    // c compared equal to a a few lines earlier, so the 505 that follows comes from its detachment
    // and not from its value.
    ASSERT_EQ(InvokeName(c.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeId(a.Get(), kEquals, DISPATCH_METHOD, {Dispatch(c.Get())}).code, 505);
    // -0.0 equals 0.0 exactly as doubles compare.
    LcAuPtr<IDispatch> z1 = s.Own<tkLVec3f>(LcLVec3f(-0.0, 0, 0));
    LcAuPtr<IDispatch> z2 = s.Own<tkLVec3f>(LcLVec3f(0.0, 0, 0));
    EXPECT_EQ(InvokeId(z1.Get(), kEquals, DISPATCH_METHOD, {Dispatch(z2.Get())}).value.boolVal, VARIANT_TRUE);
}

TEST(VectorValues, CopyOfALiveViewOwnsItsValueAndOutlivesTheStateReset)
{
    ValueState s;
    LcLVec3f held(1, 2, 3);
    // With own set to false the view only borrows held: writes land in the local variable, and
    // releasing the view must leave it alone.
    LcAuPtr<IDispatch> view = s.Make<tkLVec3f>(&held, s.Writable(), false);
    CallResult r = InvokeName(view.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(r.hr, S_OK) << r.description;
    ASSERT_EQ(r.value.vt, VT_UNKNOWN);
    LcAuPtr<IDispatch> copy;
    // Copy hands back a plain IUnknown, so the typed interface has to be queried before members
    // can be called. The reference added by QueryInterface is the one that copy holds; r keeps its
    // own.
    ASSERT_EQ(r.value.punkVal->QueryInterface(IID_ItkLVec3f, reinterpret_cast<void **>(copy.Out())), S_OK);
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(view.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // The id belongs to the value and not to the wrapper: two wrappers over one value share it, as
    // the Lua test checks, so a real copy must show another.
    EXPECT_NE(InvokeName(copy.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal,
              InvokeName(view.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
    // Writes through the view change the held value; writes to the copy don't.
    ASSERT_EQ(InvokeId(copy.Get(), kData1, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(10)}).hr, S_OK);
    EXPECT_EQ(held[0], 1);
    ASSERT_EQ(InvokeId(view.Get(), kData2, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(20)}).hr, S_OK);
    EXPECT_EQ(held[1], 20);
    EXPECT_EQ(Component(copy.Get(), kData2), 2);

    // A new document renews the lock set: the view answers 513, the copy
    // carries on.
    s.state.NewDocument();
    CallResult stale = InvokeId(view.Get(), kData1, DISPATCH_PROPERTYGET);
    EXPECT_EQ(stale.hr, kErrorResult);
    EXPECT_EQ(stale.description, "<<Tarnwick Error - Object status invalidated>>");
    EXPECT_EQ(Component(copy.Get(), kData1), 10);
    // tkInvalidated still answers on a stale wrapper, where reading a component fails. That lets a
    // client ask about the state without provoking an error.
    EXPECT_EQ(InvokeName(view.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(copy.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // An invalidated argument does not unwrap.
    EXPECT_EQ(InvokeId(copy.Get(), kEquals, DISPATCH_METHOD, {Dispatch(view.Get())}).code, 505);
}

TEST(VectorValues, EveryMemberOfAStaleWrapperAnswers513)
{
    ValueState s;
    LcLPos3f held(1, 2, 3);
    // The lock is read-only on purpose. The puts in the table must still answer 513 and not 503,
    // so staleness is checked before write permission.
    LcAuPtr<IDispatch> view = s.Make<tkLPos3f>(&held, s.ReadOnly(), false);
    s.state.NewDocument();
    struct Case
    {
        const char *name;
        std::uint16_t flags;
        std::vector<LcAuVariant> args;
    };
    // Created after the reset, so it is a usable argument and the refusal of Equals is due to the
    // stale view.
    LcAuPtr<IDispatch> other = s.Own<tkLPos3f>(held);
    const Case cases[] = {
        {"data1", DISPATCH_PROPERTYGET, {}},
        {"data3", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}},
        {"SetValue", DISPATCH_METHOD, {LcAuVariant::R8(1), LcAuVariant::R8(1), LcAuVariant::R8(1)}},
        {"Equals", DISPATCH_METHOD, {Dispatch(other.Get())}},
        {"Copy", DISPATCH_METHOD, {}},
        {"ObjectName", DISPATCH_PROPERTYGET, {}},
        {"tkHandle", DISPATCH_PROPERTYGET, {}},
        {"tkID", DISPATCH_PROPERTYGET, {}},
        {"tkReadOnly", DISPATCH_PROPERTYGET, {}},
        {"tkProcess", DISPATCH_PROPERTYGET, {}},
        {"tkThread", DISPATCH_PROPERTYGET, {}},
        {"tkOwn", DISPATCH_PROPERTYGET, {}},
        {"tkLock", DISPATCH_PROPERTYGET, {}},
        {"Xtension", DISPATCH_METHOD, {LcAuVariant::I4(1)}},
        {"tkInvalidate", DISPATCH_METHOD, {}},
    };
    // EXPECT keeps the loop going after a failure, and the streamed name tells which member gave
    // the wrong answer.
    for (const Case &c : cases) {
        CallResult r = InvokeName(view.Get(), c.name, c.flags, c.args);
        EXPECT_EQ(r.hr, kErrorResult) << c.name;
        EXPECT_EQ(r.description, "<<Tarnwick Error - Object status invalidated>>") << c.name;
    }
    EXPECT_EQ(held[0], 1);
}

TEST(VectorValues, WritesUnderAReadOnlyLockAnswer503AndChangeNothing)
{
    ValueState s;
    LcLVec3f held(1, 2, 3);
    LcAuPtr<IDispatch> view = s.Make<tkLVec3f>(&held, s.ReadOnly(), false);
    EXPECT_EQ(InvokeName(view.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeId(view.Get(), kData1, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).code, 503);
    // SetValue must be refused as a whole. Checking the first and the last component afterwards
    // catches a write that stopped partway.
    EXPECT_EQ(InvokeId(view.Get(), kSetValue, DISPATCH_METHOD,
                       {LcAuVariant::R8(5), LcAuVariant::R8(5), LcAuVariant::R8(5)})
                  .code,
              503);
    EXPECT_EQ(held[0], 1);
    EXPECT_EQ(held[2], 3);
    // Reads pass.
    EXPECT_EQ(Component(view.Get(), kData3), 3);
}

TEST(VectorValues, WriteWithoutItsKernelLockAnswers504)
{
    ValueState s;
    LcLPos3f held(1, 2, 3);
    // This reference is built directly on the state and not taken from the lock set's ready-made
    // ones. A write under it depends on the state's consent, which m_refuse_writes withdraws
    // below.
    LcOcomLockRef parts(&s.state, 0x1);
    LcAuPtr<IDispatch> view = s.Make<tkLPos3f>(&held, parts, false);
    s.state.m_refuse_writes = true;
    EXPECT_EQ(InvokeId(view.Get(), kData1, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).code, 504);
    EXPECT_EQ(held[0], 1);
    s.state.m_refuse_writes = false;
    // The same wrapper succeeds once the state consents again, so a 504 leaves no lasting mark on
    // it.
    EXPECT_EQ(InvokeId(view.Get(), kData1, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).hr, S_OK);
    EXPECT_EQ(held[0], 5);
}

TEST(VectorValues, LuaScriptDrivesTheSameMembers)
{
    ValueState s;
    LcLPos3f held(1, 2, 3);
    LcAuPtr<IDispatch> view = s.Make<tkLPos3f>(&held, s.Writable(), false);
    LcAuPtr<IDispatch> ro = s.Make<tkLPos3f>(&held, s.ReadOnly(), false);
    LcAuPtr<IDispatch> unit = s.Own<tkLUnitVec3f>(LcLUnitVec3f(1, 0, 0));
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(1, 2, 3));
    // p and ro wrap the same held value under different locks, hence equal ids and a true Equals,
    // while only ro refuses the put. The script's last accepted write to p is SetValue(4, 5, 6),
    // which is what held must contain after the run.
    RunLua({{"p", view.Get()}, {"ro", ro.Get()}, {"u", unit.Get()}, {"v", vec.Get()}}, R"(
        assert(p.data1 == 1 and p.data2 == 2 and p.data3 == 3)
        p.data1 = -0.5
        p:SetValue(4, 5, 6)
        assert(p.data1 == 4 and p.data3 == 6)
        assert(p.ObjectName == "tkLPos3f" and u.ObjectName == "tkLUnitVec3f" and v.ObjectName == "tkLVec3f")
        assert(p:Equals(ro) == true)
        assert(code_of(function() return p:Equals(v) end) == "<<Tarnwick Error - Invalid object>>")
        assert(code_of(function() ro.data1 = 9 end) == "<<Tarnwick Error - Read only>>")
        u:SetValue(3, 0, 4)
        assert(u.data1 == 0.6 and u.data2 == 0 and u.data3 == 0.8)
        assert(code_of(function() u.data2 = 1 end) == "<<Tarnwick Error - Not implemented>>")
        assert(u.data2 == 0)
        assert(code_of(function() return u:Xtension(1) end) == "<<Tarnwick Error - Not implemented>>")
        assert(p.tkID == ro.tkID and p.tkID ~= 0 and p.tkID ~= v.tkID)
    )");
    EXPECT_EQ(held[0], 4);
    EXPECT_EQ(held[1], 5);
    EXPECT_EQ(held[2], 6);
}
