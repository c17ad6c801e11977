// The state object over a real kernel with a plant loaded: binding and its
// ItkBase members, the interfaces it answers, the object factory, the
// enumeration and standard-name look-ups, by dispatch id, by name and from
// Lua.
#include <cstring>

#include "ItkOaProperty.h"
#include "ItkOaPropertyVec.h"
#include "ItkOaPublishAttribute.h"
#include "ItkURL2.h"
#include "ItkURLOverride.h"
#include "StateTestKit.h"
#include "name/LcOaName.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideStringBuffer.h"
#include "constants/ScriptConstantTable.h"
#include "light/tkOaClipPlane.h"
#include "light/tkOaLights.h"
#include "values/tkLBox3f.h"
#include "values/tkLRotation3f.h"
#include "values/tkLTransform3f.h"
#include "values/tkLVec3f.h"
#include "view/tkOpAnonView.h"
#include "view/tkOpComment.h"
#include "view/tkOpGroupView.h"
#include "view/tkOpView.h"

using namespace statetest;

namespace
{

// The slot numbers are decimal while the ids are usually read in hexadecimal: slot 15 gives
// 0x6003000F and slot 21 gives 0x60030015.
constexpr DISPID kObjectFactory = 0x60030000 + 15;
constexpr DISPID kGetEnum = 0x60030000 + 21;
constexpr DISPID kStdName = 0x60050000 + 3;

class StateObject : public StateFixture
{};

// Checks COM identity first, then which interface reports errors, then which events are served,
// and last the plain properties of a bound state.
TEST_F(StateObject, AnswersItsInterfaceChainAndNamesItself)
{
    // The first nine must share one pointer; the last two may be separate tables of the same
    // object.
    const IID chain[] = {IID_ItkOpState6,      IID_ItkOpState5,
                         IID_ItkOpState4,      IID_ItkOpState3,
                         IID_ItkOpState2,      IID_ItkOpState,
                         IID_ItkBase,          IID_IDispatch,
                         IID_IUnknown,         IID_IConnectionPointContainer,
                         IID_ISupportErrorInfo};
    // COM identifies an object by its IUnknown pointer, so this one is the reference for the
    // comparisons below. It is released at once because only its address is needed; the fixture
    // keeps the object alive.
    void *main = nullptr;
    ASSERT_EQ(State()->QueryInterface(IID_IUnknown, &main), S_OK);
    static_cast<IUnknown *>(main)->Release();
    for (const IID &iid : chain) {
        void *p = nullptr;
        ASSERT_EQ(State()->QueryInterface(iid, &p), S_OK);
        // Every interface but the container and the error-information one
        // is the one object's main table.
        if (iid != IID_IConnectionPointContainer && iid != IID_ISupportErrorInfo) {
            EXPECT_EQ(p, main);
        }
        // A successful QueryInterface adds a reference that has to be given back. The cast holds
        // for each entry in the list because every COM interface begins with the IUnknown methods.
        static_cast<IUnknown *>(p)->Release();
    }
    void *p = nullptr;
    // COM requires a refused query to hand back a null pointer along with the error code.
    EXPECT_EQ(State()->QueryInterface(IID_ItkLPos3f, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);

    // Failures of the default interface only leave error information.
    LcAuPtr<ISupportErrorInfo> info;
    ASSERT_EQ(State()->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(info.Out())), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_ItkOpState6), S_OK);
    // S_FALSE counts as success for the SUCCEEDED macro, so the exact value has to be compared to
    // tell a "no" from a "yes".
    for (const IID &other : {IID_ItkOpState5, IID_ItkOpState, IID_ItkBase, IID_IDispatch, IID_ItkLPos3f}) {
        EXPECT_EQ(info->InterfaceSupportsErrorInfo(other), S_FALSE);
    }
    // Going back from the error-information interface must lead to the same IUnknown, even if its
    // own pointer differs from the main table.
    void *back = nullptr;
    ASSERT_EQ(info->QueryInterface(IID_IUnknown, &back), S_OK);
    EXPECT_EQ(back, main);
    static_cast<IUnknown *>(back)->Release();

    // The container serves the state events only.
    LcAuPtr<IConnectionPointContainer> container;
    ASSERT_EQ(
        State()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(container.Out())),
        S_OK);
    LcAuPtr<IConnectionPoint> point;
    // The refusal must leave the smart pointer empty; the same variable then receives the real
    // connection point.
    EXPECT_EQ(container->FindConnectionPoint(IID_ItkOpState6, point.Out()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(point);
    ASSERT_EQ(container->FindConnectionPoint(DIID__ItkOpStateEvents, point.Out()), S_OK);
    IID served = {};
    EXPECT_EQ(point->GetConnectionInterface(&served), S_OK);
    // The point has to name the same event interface it was found by.
    EXPECT_EQ(served, DIID__ItkOpStateEvents);

    CallResult name = InvokeName(State(), "ObjectName", DISPATCH_PROPERTYGET);
    ASSERT_EQ(name.hr, S_OK);
    EXPECT_EQ(LcAuNarrowBstr(name.value.bstrVal), "tkOpState");
    CallResult ro = InvokeName(State(), "tkReadOnly", DISPATCH_PROPERTYGET);
    ASSERT_EQ(ro.hr, S_OK);
    EXPECT_EQ(ro.value.boolVal, VARIANT_FALSE);
    // The state object only refers to the kernel held by the fixture, so it does not own it.
    // Objects made by the factory answer true here.
    CallResult own = InvokeName(State(), "tkOwn", DISPATCH_PROPERTYGET);
    ASSERT_EQ(own.hr, S_OK);
    EXPECT_EQ(own.value.boolVal, VARIANT_FALSE);
}

// The refusal looks different by route: 506 through Invoke, and the bare HRESULT 0x80040000 from
// the direct call.
TEST_F(StateObject, CopyIsNotImplementedAndLeavesAnEmptyResult)
{
    CallResult copy = InvokeName(State(), "Copy", DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
    EXPECT_EQ(copy.value.vt, VT_EMPTY);
    // Straight through the interface: the result is initialised first.
    LcAuVariant out = LcAuVariant::I4(7);
    // The variant held the integer 7 before the call, so finding it empty shows that Copy cleared
    // it even though it failed.
    EXPECT_EQ(m_state->Copy(&out), static_cast<HRESULT>(0x80040000u));
    EXPECT_EQ(out.vt, VT_EMPTY);
}

// Reads the handle before and after, then checks that a member needing the state is refused while
// the kernel itself still works.
TEST_F(StateObject, InvalidateDetachesWithoutTouchingTheKernel)
{
    CallResult handle = InvokeName(State(), "tkHandle", DISPATCH_PROPERTYGET);
    ASSERT_EQ(handle.hr, S_OK);
    // A handle that is not zero at the start gives the zero after invalidation its meaning.
    EXPECT_NE(handle.value.lVal, 0);
    EXPECT_EQ(InvokeName(State(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    CallResult gone = InvokeName(State(), "tkInvalidated", DISPATCH_PROPERTYGET);
    EXPECT_EQ(gone.value.boolVal, VARIANT_TRUE);
    // The handle can still be read on a detached object: the call succeeds and answers 0, rather
    // than failing with 513.
    CallResult after = InvokeName(State(), "tkHandle", DISPATCH_PROPERTYGET);
    ASSERT_EQ(after.hr, S_OK);
    EXPECT_EQ(after.value.lVal, 0);
    // Members that need the state answer 513; the kernel is untouched.
    EXPECT_EQ(InvokeId(State(), kObjectFactory, DISPATCH_METHOD, {LcAuVariant::I4(2)}).code, 513);
    EXPECT_NE(m_kernel->GetPartition(), nullptr);
}

// Takes a second wrapper from unbound, through four keys that must fail, to bound by the handle of
// the fixture's state.
TEST_F(StateObject, InitBindsAStateObjectMadeByTheClassByTheHandleOfAState)
{
    CallResult handle = InvokeName(State(), "tkHandle", DISPATCH_PROPERTYGET);
    ASSERT_EQ(handle.hr, S_OK);
    // For a bound state the id and the handle are the same number.
    EXPECT_EQ(InvokeName(State(), "tkID", DISPATCH_PROPERTYGET).value.lVal, handle.value.lVal);

    tkOpState *made = nullptr;
    // The smart pointer on the next line holds the object; the raw pointer is a second way to
    // reach the same object and is good only while that smart pointer lives.
    ASSERT_EQ(tkOpState::CreateInstance(&made), S_OK);
    LcAuPtr<IDispatch> other = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(made));
    // Unbound: own true, every member that needs the state answers 513.
    EXPECT_EQ(made->GetOwn(), true);
    EXPECT_EQ(InvokeName(other.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(
        InvokeId(other.Get(), kGetEnum, DISPATCH_METHOD, {LcAuVariant::Str("eObjectType_tkLPos3f")}).code,
        513);
    EXPECT_EQ(InvokeName(other.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    // Keys that find no state: none at all, a stale one, a box's.
    LcAuVariant box;
    // A box is a live object with a handle of its own, but not a state. Its key shows that the
    // look-up must match the kind of object and not just find something.
    ASSERT_EQ(m_state->ObjectFactory(1, LcAuVariant(), LcAuVariant(), &box), S_OK);
    CallResult boxKey = InvokeName(AsDispatch(box).Get(), "tkHandle", DISPATCH_PROPERTYGET);
    for (std::int32_t key : {0, -1, 0x7fffffff, boxKey.value.lVal}) {
        CallResult r =
            InvokeName(other.Get(), "tkInit", DISPATCH_METHOD, {LcAuVariant::I4(key), LcAuVariant::I4(0)});
        // A bad key gives a plain E_FAIL with an empty description, unlike the numbered errors
        // that other members report.
        EXPECT_EQ(r.hr, E_FAIL) << key;
        EXPECT_EQ(r.description, "") << key;
    }
    // Four failed attempts must leave the wrapper as unbound as before, with no partial binding.
    EXPECT_EQ(InvokeName(other.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).code, 513);

    CallResult init = InvokeName(other.Get(), "tkInit", DISPATCH_METHOD,
                                 {LcAuVariant::I4(handle.value.lVal), LcAuVariant::I4(0)});
    ASSERT_EQ(init.hr, S_OK);
    CallResult ro = InvokeName(other.Get(), "tkReadOnly", DISPATCH_PROPERTYGET);
    ASSERT_EQ(ro.hr, S_OK);
    EXPECT_EQ(ro.value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(InvokeName(other.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // Both wrappers now answer one handle, since the handle belongs to the state they share and
    // not to the wrapper.
    EXPECT_EQ(InvokeName(other.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal, handle.value.lVal);
    // The cast turns the kernel pointer into a pointer to its state base, which is the type the
    // wrapper works with.
    EXPECT_EQ(made->GetState(), static_cast<LcOpState *>(m_kernel.get()));
}

// The wrapper is made outside the inner block and the kernel inside it, so the kernel is destroyed
// first while the wrapper is still held.
TEST_F(StateObject, AStateThatWentAwayIsNeverFollowed)
{
    tkOpState *made = nullptr;
    ASSERT_EQ(tkOpState::CreateInstance(&made), S_OK);
    LcAuPtr<IDispatch> other = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(made));
    {
        LcOmWin32KernelEx second;
        // Binds by pointer rather than by handle, and takes no ownership: the kernel is a local
        // and ends with the block.
        made->Init(&second);
        // Proves that the binding worked while the kernel was alive; otherwise the checks after
        // the block would pass on an object that was never bound.
        EXPECT_EQ(InvokeName(other.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal,
                  VARIANT_FALSE);
        EXPECT_EQ(
            InvokeName(other.Get(), "EventsEnabled", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr,
            S_OK);
    }
    // The kernel is gone by now, so the wrapper has to know this without reading through its old
    // pointer.
    EXPECT_EQ(InvokeName(other.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeId(other.Get(), kObjectFactory, DISPATCH_METHOD, {LcAuVariant::I4(2)}).code, 513);
    // StdName still succeeds because the standard names come from static functions and need no
    // state.
    EXPECT_EQ(
        InvokeId(other.Get(), kStdName, DISPATCH_METHOD, {LcAuVariant::I4(0), LcAuVariant::Bool(false)}).hr,
        S_OK);
}

// The types the factory makes: their class's name and interface.
struct Made
{
    // The number passed to ObjectFactory, the same one that GetEnum answers for the matching
    // eObjectType name: 2 for eObjectType_tkLPos3f.
    std::int32_t type;
    const char *objectName;
    IID iid;
};

// The order of the first two rows matters. The test below picks made[0] as the box and made[1] as
// the position it reads and sets, so new rows belong after them.
const Made kMade[] = {
    {1, "tkLBox3f", IID_ItkLBox3f},
    {2, "tkLPos3f", IID_ItkLPos3f},
    {3, "tkLVec3f", IID_ItkLVec3f},
    {12, "tkLRotation3f", IID_ItkLRotation3f},
    {14, "tkLUnitVec3f", IID_ItkLUnitVec3f},
    {15, "tkLPlane3f", IID_ItkLPlane3f},
    {13, "tkOaClipPlane", IID_ItkOaClipPlane},
    {21, "tkOaSpotLight", IID_ItkOaSpotLight},
    {22, "tkOaPointLight", IID_ItkOaPointLight},
    {23, "tkOaDistantLight", IID_ItkOaDistantLight},
    {24, "tkLTransform3f", IID_ItkLTransform3f},
    {4, "tkNvViewPoint", IID_ItkNvViewPoint2},
    {5, "tkNvCamera", IID_ItkNvCamera},
    {7, "tkOpAnonView", IID_ItkOpAnonView},
    {8, "tkOpComment", IID_ItkOpComment},
    {6, "tkOpAnimView", IID_ItkOpAnimView},
    {9, "tkOpCutView", IID_ItkOpCutView},
    {10, "tkOpFolderView", IID_ItkOpFolderView},
    {11, "tkOpView", IID_ItkOpView},
    {20, "tkOaProperty", IID_ItkOaProperty},
    {39, "tkOaPropertyVec", IID_ItkOaPropertyVec},
    {36, "tkURL", IID_ItkURL2},
    {37, "tkURLOverride", IID_ItkURLOverride},
    {40, "tkOaPublishAttribute", IID_ItkOaPublishAttribute},
};

// Runs the whole table twice, by id and then by name, and opens a new document in each round while
// the objects are still held.
TEST_F(StateObject, TheFactoryMakesOwnedObjectsThatOutliveANewDocument)
{
    for (bool byName : {false, true}) {
        // Holds a reference to each object, so that they are still alive after the document is
        // opened again.
        std::vector<LcAuPtr<IDispatch>> made;
        for (const Made &m : kMade) {
            CallResult r =
                byName ? InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(m.type)})
                       : InvokeId(State(), kObjectFactory, DISPATCH_METHOD, {LcAuVariant::I4(m.type)});
            ASSERT_EQ(r.hr, S_OK) << m.type;
            // The result is a plain IUnknown and not an IDispatch, so it has to be queried before
            // members can be called on it.
            ASSERT_EQ(r.value.vt, VT_UNKNOWN) << m.type;
            void *itf = nullptr;
            ASSERT_EQ(r.value.punkVal->QueryInterface(m.iid, &itf), S_OK) << m.objectName;
            static_cast<IUnknown *>(itf)->Release();
            LcAuPtr<IDispatch> obj = AsDispatch(r.value);
            EXPECT_EQ(LcAuNarrowBstr(InvokeName(obj.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                      m.objectName);
            // These objects stand on their own and hold their own data, which is why a new
            // document does not invalidate them.
            EXPECT_EQ(InvokeName(obj.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
            made.push_back(obj);
        }
        // The values start at zero.
        CallResult x = InvokeName(made[1].Get(), "data1", DISPATCH_PROPERTYGET);
        // Checked before any value is set, on the position in row 1.
        ASSERT_EQ(x.hr, S_OK);
        EXPECT_EQ(x.value.dblVal, 0.0);
        // A new document leaves them usable.
        ASSERT_EQ(Open(), 0);
        EXPECT_EQ(InvokeName(made[1].Get(), "SetValue", DISPATCH_METHOD,
                             {LcAuVariant::R8(1), LcAuVariant::R8(-0.0), LcAuVariant::R8(1e308)})
                      .hr,
                  S_OK);
        // The value 1e308 lies far above the largest float, about 3.4e38, so reading it back
        // unchanged shows that the components are kept as doubles.
        EXPECT_EQ(InvokeName(made[1].Get(), "data3", DISPATCH_PROPERTYGET).value.dblVal, 1e308);
        EXPECT_EQ(InvokeName(made[0].Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal,
                  VARIANT_FALSE);
    }
}

// A refused type has to give both the code 505 and an empty result, so a caller cannot pick up an
// object by ignoring the error.
TEST_F(StateObject, TheFactoryRefusesTypesItDoesNotMake)
{
    // Reserved, the attribute and material types, and values outside the
    // enumeration.
    for (std::int32_t type : {0, 25, 26, 27, 28, 29, 30, 41, -1, 99, 0x7fffffff}) {
        CallResult r = InvokeId(State(), kObjectFactory, DISPATCH_METHOD, {LcAuVariant::I4(type)});
        EXPECT_EQ(r.code, 505) << type;
        EXPECT_EQ(r.value.vt, VT_EMPTY) << type;
    }
    // Inside the control (the plug-in database in control mode, as the
    // control's start sets it for the process) the interference test and
    // the user specifications are not made.
    LcOpDB::SetActiveXMode();
    // Types 19, 34 and 35 are left out of the first loop because their refusal is tied to this
    // mode, which has to be on before they are asked for.
    ASSERT_TRUE(LcOpDB::GetActiveXMode());
    for (std::int32_t type : {19, 34, 35}) {
        EXPECT_EQ(InvokeId(State(), kObjectFactory, DISPATCH_METHOD, {LcAuVariant::I4(type)}).code, 505)
            << type;
    }
    // The reserved arguments are not read.
    CallResult r = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD,
                              {LcAuVariant::I4(2), LcAuVariant::Str("x"), LcAuVariant::R8(1)});
    // The string and the double in the two reserved places would not fit if they were converted,
    // yet the position is made as usual.
    EXPECT_EQ(r.hr, S_OK);
}

// Compares the member with the constant table it draws on, then with one fixed number, then with
// names that must fail.
TEST_F(StateObject, GetEnumLooksNamesUpInTheConstantTable)
{
    std::size_t count = 0;
    const ScriptConstant *all = ScriptConstantTable::Constants(&count);
    // An empty table would let the loop below pass without checking anything.
    ASSERT_GT(count, 0u);
    // Samples the table at entries 0, 37, 74 and so on, instead of sending each name through
    // Invoke.
    for (std::size_t i = 0; i < count; i += 37) {
        CallResult r = InvokeId(State(), kGetEnum, DISPATCH_METHOD, {LcAuVariant::Str(all[i].name)});
        ASSERT_EQ(r.hr, S_OK) << all[i].name;
        // The first entry of that name answers.
        std::int32_t expected = 0;
        // The expected value comes from Lookup and not from the entry itself, because a name that
        // occurs twice may have a different value at a later entry.
        ASSERT_TRUE(ScriptConstantTable::Lookup(all[i].name, &expected));
        EXPECT_EQ(r.value.lVal, expected) << all[i].name;
    }
    // A fixed value that does not depend on the table's own look-up: 2 is also the type number
    // that makes a tkLPos3f.
    EXPECT_EQ(InvokeName(State(), "GetEnum", DISPATCH_METHOD, {LcAuVariant::Str("eObjectType_tkLPos3f")})
                  .value.lVal,
              2);
    // An empty name, one letter missing, upper case and a trailing space. Constant names must
    // match exactly, whereas member names are matched without case.
    for (const char *unknown : {"", "eObjectType_tkLPos3", "EOBJECTTYPE_TKLPOS3F", "eObjectType_tkLPos3f "}) {
        EXPECT_EQ(InvokeName(State(), "GetEnum", DISPATCH_METHOD, {LcAuVariant::Str(unknown)}).code, 508)
            << unknown;
    }
}

// Each kind from 0 to 8 is asked for its internal name by id and for its user name by name. A kind
// without the name asked for is refused with 500.
TEST_F(StateObject, StdNameAnswersTheStandardNames)
{
    for (std::int32_t kind = 0; kind <= 8; ++kind) {
        auto which = static_cast<LcOaName::StandardNameEnum>(kind);
        CallResult internal =
            InvokeId(State(), kStdName, DISPATCH_METHOD, {LcAuVariant::I4(kind), LcAuVariant::Bool(false)});
        const char *expected = LcOaName::StandardInternalName(which);
        // The table may hold a null or an empty string for a kind; both count as having no name.
        // The null test must come first, since the second one reads the character.
        if (expected && *expected) {
            ASSERT_EQ(internal.hr, S_OK) << kind;
            EXPECT_EQ(LcAuNarrowBstr(internal.value.bstrVal), expected) << kind;
        } else {
            EXPECT_EQ(internal.code, 500) << kind;
        }
        LcUWideStringBuffer user;
        LcOaName::StandardUserName(which, &user);
        CallResult named =
            InvokeName(State(), "StdName", DISPATCH_METHOD, {LcAuVariant::I4(kind), LcAuVariant::Bool(true)});
        // Having a user name is judged apart from having an internal one, so a kind can answer one
        // flag and refuse the other.
        if (user.GetLength() > 0) {
            ASSERT_EQ(named.hr, S_OK) << kind;
            // Compared as UTF-16 and not narrowed, so characters outside ASCII count too.
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(named.value.bstrVal)),
                      std::u16string(reinterpret_cast<const char16_t *>(user.GetString())))
                << kind;
        } else {
            EXPECT_EQ(named.code, 500) << kind;
        }
    }
    // The node class has both names.
    EXPECT_EQ(InvokeId(State(), kStdName, DISPATCH_METHOD, {LcAuVariant::I4(3), LcAuVariant::Bool(false)}).hr,
              S_OK);
    // Kinds outside the enumeration would index the name tables.
    for (std::int32_t kind : {-1, 9, 12, 1000}) {
        // A kind out of range is refused with 508 whichever name is asked for, which keeps it
        // apart from the 500 of a valid kind that has no name. Here 9 is the first value past the
        // end.
        for (bool user : {false, true}) {
            EXPECT_EQ(
                InvokeId(State(), kStdName, DISPATCH_METHOD, {LcAuVariant::I4(kind), LcAuVariant::Bool(user)})
                    .code,
                508)
                << kind;
        }
    }
}

// Repeats the main checks from a script, where property access, method calls and errors all pass
// through the Lua binding.
TEST_F(StateObject, LuaReachesTheSameMembers)
{
    // The texts stand for the codes seen above: "Invalid object" for 505, "Not implemented" for
    // 506, "Invalid argument" for 508 and "Object status invalidated" for 513. The call to
    // tkInvalidate has to stay near the end, because after it the members that need the state are
    // refused.
    RunLua({{"state", State()}}, R"(
        assert(state.ObjectName == "tkOpState")
        assert(state:GetEnum("eObjectType_tkLVec3f") == 3)
        assert(code_of(function() return state:GetEnum("nothing") end) == "<<Tarnwick Error - Invalid argument>>")
        local v = state:ObjectFactory(3)
        v:SetValue(1, 2, 3)
        assert(v.ObjectName == "tkLVec3f" and v.data2 == 2 and v.tkOwn == true)
        local box = state:ObjectFactory(state:GetEnum("eObjectType_tkLBox3f"))
        assert(box.ObjectName == "tkLBox3f")
        assert(code_of(function() return state:ObjectFactory(26) end) == "<<Tarnwick Error - Invalid object>>")
        assert(code_of(function() return state:Copy() end) == "<<Tarnwick Error - Not implemented>>")
        assert(state:StdName(3, false) ~= "")
        assert(code_of(function() return state:StdName(9, false) end) == "<<Tarnwick Error - Invalid argument>>")
        assert(state.EventsEnabled == false)
        state.EventsEnabled = true
        assert(state.EventsEnabled == true)
        state:tkInvalidate()
        assert(state.tkInvalidated == true)
        assert(code_of(function() return state:ObjectFactory(2) end) == "<<Tarnwick Error - Object status invalidated>>")
    )");
}

} // namespace
