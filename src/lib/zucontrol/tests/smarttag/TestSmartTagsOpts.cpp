// Smart-tag options for scripts: a list of find conditions edited in place
// through every Conditions collection, Copy deep and independent, an
// invalidated object without a list, the lock cases, and the list as the
// review's smart-tag settings take it, from the object factory to the
// global properties of a real review.
#include <string>

#include "../values/ValueTestKit.h"
#include "find/tkOpFindCondition.h"
#include "name/LcOaName.h"
#include "options/LcOpSmartTagsProps.h"
#include "smarttag/tkSmartTagsOpts.h"
#include "state/StateTestKit.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
// Dispatch id of Conditions, for calling the member by number. The tests expect the same results
// as from a call by name.
constexpr DISPID kConditions = 1610809344;

LcAuPtr<IDispatch> NewOptions(ValueState &s)
{
    // The last argument hands the new list over to the options object, since nothing else here
    // would delete it. LockCases passes false for a list that it keeps itself.
    return s.Make<tkSmartTagsOpts>(new LcOpFindConditionVector, s.Permanent(), true);
}

LcAuPtr<IDispatch> AsDispatch(const LcAuVariant &v)
{
    if (v.vt == VT_DISPATCH)
        return LcAuPtr<IDispatch>(v.pdispVal);
    IDispatch *d = nullptr;
    if (v.vt == VT_UNKNOWN && v.punkVal)
        v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
    // QueryInterface has already added a reference, so the pointer adopts it instead of adding
    // another. For any other variant d is still null and the result is empty.
    return LcAuPtr<IDispatch>::Adopt(d);
}

LcAuPtr<IDispatch> Conditions(IDispatch *options, bool byName)
{
    // Both routes must lead to the same member, by its name or by its number.
    CallResult r = byName ? InvokeName(options, "Conditions", DISPATCH_METHOD)
                          : InvokeId(options, kConditions, DISPATCH_METHOD);
    EXPECT_EQ(r.hr, S_OK) << r.description;
    return AsDispatch(r.value);
}

LcAuPtr<IDispatch> NewCondition(ValueState &s, unsigned kind)
{
    auto *c = new LcOpFindCondition;
    c->SetCondition(kind);
    // The wrapper takes over the new condition, as in NewOptions. The tests use the kind as a
    // label, to tell conditions apart after adding, copying and removing.
    return s.Make<tkOpFindCondition>(c, s.Permanent(), true);
}

// Reads the kinds from the list itself, past the automation objects, so a test can tell what was
// really stored from what a collection reports.
std::vector<unsigned> Kinds(const LcOpFindConditionVector &v)
{
    std::vector<unsigned> out;
    for (int i = 0; i < v.Size(); ++i)
        out.push_back(v[i]->GetCondition());
    return out;
}
} // namespace

TEST(SmartTagsOpts, ConditionsAddedThroughOneCollectionShowInTheNextInOrder)
{
    ValueState s;
    for (bool byName : {false, true}) {
        // Each pass needs options of its own: with the list of the first pass, the Count of 0
        // below would be 2.
        LcAuPtr<IDispatch> options = NewOptions(s);
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(options.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  "tkSmartTagsOpts");
        LcAuPtr<IDispatch> first = Conditions(options.Get(), byName);
        ASSERT_TRUE(first.Get());
        EXPECT_EQ(InvokeName(first.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
        LcAuPtr<IDispatch> a = NewCondition(s, 7), b = NewCondition(s, 3);
        ASSERT_EQ(InvokeName(first.Get(), "Add", DISPATCH_METHOD, {Dispatch(a.Get())}).hr, S_OK);
        ASSERT_EQ(InvokeName(first.Get(), "Add", DISPATCH_METHOD, {Dispatch(b.Get())}).hr, S_OK);
        // The first collection is still held here, so a different pointer really means a second
        // object and not a reused address. Both work on one list, which is why the second sees the
        // two additions.
        LcAuPtr<IDispatch> second = Conditions(options.Get(), byName);
        ASSERT_NE(second.Get(), first.Get());
        EXPECT_EQ(InvokeName(second.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 2);
        for (int i : {1, 2}) {
            LcAuPtr<IDispatch> item = AsDispatch(
                InvokeName(second.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}).value);
            EXPECT_EQ(InvokeName(item.Get(), "Condition", DISPATCH_PROPERTYGET).value.lVal, i == 1 ? 7 : 3);
        }
        // The stored order is the order of the Add calls: 7 at index 0 and 3 at index 1, which
        // Item gave as 1 and 2.
        EXPECT_EQ(Kinds(*tkSmartTagsOpts::Unwrap(options.Get(), true)), (std::vector<unsigned>{7, 3}));
    }
}

TEST(SmartTagsOpts, CopyIsIndependent)
{
    ValueState s;
    LcAuPtr<IDispatch> options = NewOptions(s);
    LcAuPtr<IDispatch> conds = Conditions(options.Get(), true);
    LcAuPtr<IDispatch> a = NewCondition(s, 7), b = NewCondition(s, 3);
    InvokeName(conds.Get(), "Add", DISPATCH_METHOD, {Dispatch(a.Get())});
    InvokeName(conds.Get(), "Add", DISPATCH_METHOD, {Dispatch(b.Get())});
    CallResult r = InvokeName(options.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.value.vt, VT_UNKNOWN);
    LcAuPtr<IDispatch> copy = AsDispatch(r.value);
    LcOpFindConditionVector *copied = tkSmartTagsOpts::Unwrap(copy.Get(), true);
    LcOpFindConditionVector *original = tkSmartTagsOpts::Unwrap(options.Get(), true);
    ASSERT_NE(copied, original);
    // The lists are equal although their elements are different pointers, so the comparison goes
    // by content, and Copy has made new conditions rather than sharing the old ones.
    EXPECT_EQ(*copied, *original);
    EXPECT_NE((*copied)[0], (*original)[0]);
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(
        InvokeName(Conditions(copy.Get(), false).Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr,
        S_OK);
    // The pointer was taken before the Remove and still shows its effect, because the collection
    // edits the copy's list in place. Item 1 was kind 7, so 3 is left; the original keeps both.
    EXPECT_EQ(Kinds(*copied), (std::vector<unsigned>{3}));
    EXPECT_EQ(Kinds(*original), (std::vector<unsigned>{7, 3}));
}

TEST(SmartTagsOpts, AnInvalidatedObjectHasNoListAndItsConditionsAnswer513)
{
    ValueState s;
    LcAuPtr<IDispatch> options = NewOptions(s);
    LcAuPtr<IDispatch> conds = Conditions(options.Get(), true);
    LcAuPtr<IDispatch> a = NewCondition(s, 7);
    InvokeName(conds.Get(), "Add", DISPATCH_METHOD, {Dispatch(a.Get())});
    ASSERT_EQ(InvokeName(options.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    CallResult r = InvokeId(options.Get(), kConditions, DISPATCH_METHOD);
    // The options object itself fails plainly, with code 0, while the condition and the collection
    // taken from it answer 513 below.
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(InvokeName(options.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The conditions went with the list; their wrappers and the collection
    // no longer reach them.
    EXPECT_EQ(InvokeName(a.Get(), "Condition", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(conds.Get(), "Clear", DISPATCH_METHOD).code, 513);
}

TEST(SmartTagsOpts, LockCases)
{
    ValueState s;
    // Wrapped with false as the last argument, since a local must not be deleted by its wrappers.
    // It is declared before them and so is destroyed after them.
    LcOpFindConditionVector held;
    // Read-only: the collection is read-only too.
    LcAuPtr<IDispatch> ro = s.Make<tkSmartTagsOpts>(&held, s.ReadOnly(), false);
    LcAuPtr<IDispatch> conds = Conditions(ro.Get(), false);
    LcAuPtr<IDispatch> a = NewCondition(s, 7);
    EXPECT_EQ(InvokeName(conds.Get(), "Add", DISPATCH_METHOD, {Dispatch(a.Get())}).code, 503);
    // A refused kernel lock: 504.
    LcOcomLockRef parts(&s.state, 0x1);
    LcAuPtr<IDispatch> locked = s.Make<tkSmartTagsOpts>(&held, parts, false);
    LcAuPtr<IDispatch> lockedConds = Conditions(locked.Get(), false);
    // Switched on only once the collection exists, so that it is the Add that meets the refusal.
    s.state.m_refuse_writes = true;
    EXPECT_EQ(InvokeName(lockedConds.Get(), "Add", DISPATCH_METHOD, {Dispatch(a.Get())}).code, 504);
    s.state.m_refuse_writes = false;
    // Neither the 503 nor the 504 may leave anything behind in the list.
    EXPECT_EQ(held.Size(), 0);
    // A new scene: options under the writable lock answer 513, standalone
    // ones (permanent) go on.
    LcAuPtr<IDispatch> writable = s.Make<tkSmartTagsOpts>(&held, s.Writable(), false);
    LcAuPtr<IDispatch> standalone = NewOptions(s);
    s.state.NewDocument();
    EXPECT_EQ(InvokeId(writable.Get(), kConditions, DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeId(standalone.Get(), kConditions, DISPATCH_METHOD).hr, S_OK);
}

TEST(SmartTagsOpts, TheSettingsTakeWhatALuaScriptBuilt)
{
    ValueState s;
    LcAuPtr<IDispatch> options = NewOptions(s);
    LcAuPtr<IDispatch> c1 = NewCondition(s, 0), c2 = NewCondition(s, 0);
    // Every opts:Conditions() makes a new collection, so the asserts hold only if the edits land
    // in the list behind it. Removing from the copy leaves it one condition and the original two,
    // and those two go to the settings below.
    RunLua({{"opts", options.Get()}, {"c1", c1.Get()}, {"c2", c2.Get()}},
           "c1:SetAttributeNames('LcOaNode')\n"
           "c1:SetPropertyNames('LcOaSceneBaseUserName')\n"
           "c2:SetAttributeNames('Equipment')\n"
           "c2:SetPropertyNames('Tag')\n"
           "local conds = opts:Conditions()\n"
           "conds:Add(c1)\n"
           "conds:Add(c2)\n"
           "assert(opts:Conditions().Count == 2)\n"
           "assert(opts:Conditions():Item(2).PropertyInternalName == 'Tag')\n"
           "local copy = opts:Copy()\n"
           "copy:Conditions():RemoveLast()\n"
           "assert(copy:Conditions().Count == 1 and opts:Conditions().Count == 2)\n");
    LcOpSmartTagsProps props;
    LcUWideStringBuffer error;
    ASSERT_EQ(props.SetFromFindConditions(*tkSmartTagsOpts::Unwrap(options.Get(), true), &error), 1);
    // One line for each condition, in list order. Lines count from 0 and items from 1, so Item(2)
    // with 'Tag' in the script is GetProperty(1) here.
    ASSERT_EQ(props.GetNumLines(), 2);
    EXPECT_STREQ(props.GetCategory(0)->GetInternalName(), "LcOaNode");
    EXPECT_STREQ(props.GetProperty(0)->GetInternalName(), "LcOaSceneBaseUserName");
    EXPECT_STREQ(props.GetCategory(1)->GetInternalName(), "Equipment");
    EXPECT_STREQ(props.GetProperty(1)->GetInternalName(), "Tag");
}

namespace
{
// Adds nothing to the fixture; it gives the test a suite name of its own over a real kernel with a
// loaded plant.
class SmartTagsInAReview : public statetest::StateFixture
{};
} // namespace

TEST_F(SmartTagsInAReview, OptionsFromTheFactoryBecomeTheReviewsSettings)
{
    CallResult made = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(38)});
    ASSERT_EQ(made.hr, S_OK) << made.description;
    LcAuPtr<IDispatch> options = AsDispatch(made.value);
    ASSERT_TRUE(options.Get());
    // A result that is not null shows that this factory number makes a tkSmartTagsOpts, and not
    // just some object with a dispatch interface.
    ASSERT_NE(tkSmartTagsOpts::Unwrap(options.Get(), false), nullptr);
    EXPECT_EQ(InvokeName(options.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> global = AsDispatch(InvokeName(State(), "GlobalProperties", DISPATCH_METHOD).value);
    ASSERT_TRUE(global.Get());
    // Standalone: it outlives a new document.
    std::u16string name(m_document.begin(), m_document.end());
    // Only the error bits of the result are checked; the rest is masked off.
    ASSERT_EQ(m_kernel->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr) & 0xffc0,
              0);
    // The global properties are fetched anew after the load, while the options object is kept from
    // before it.
    global = AsDispatch(InvokeName(State(), "GlobalProperties", DISPATCH_METHOD).value);
    // The first SetSmartTagsOpts hands over one complete condition. Then a second one with an
    // attribute but no property joins the same list, and the next call has to raise an error.
    RunLua({{"opts", options.Get()}, {"state", State()}, {"global", global.Get()}},
           "assert(opts:Conditions().Count == 0)\n"
           "local c = state:ObjectFactory(32)\n"
           "c:SetAttributeNames('LcOaNode')\n"
           "c:SetPropertyNames('LcOaSceneBaseClassUserName')\n"
           "opts:Conditions():Add(c)\n"
           "global:SetSmartTagsOpts(opts)\n"
           "local missing = state:ObjectFactory(32)\n"
           "missing:SetAttributeNames('LcOaNode')\n"
           "opts:Conditions():Add(missing)\n"
           "assert(code_of(function() global:SetSmartTagsOpts(opts) end) ~= '')\n");
    const LcOpSmartTagsProps &props = m_kernel->GetOmGlobalProps().m_smart_tags;
    // The list holds two conditions by now, but the refused call must leave the settings as the
    // first call made them: one line, with the first condition's names.
    ASSERT_EQ(props.GetNumLines(), 1);
    EXPECT_STREQ(props.GetCategory(0)->GetInternalName(), "LcOaNode");
    EXPECT_STREQ(props.GetProperty(0)->GetInternalName(), "LcOaSceneBaseClassUserName");
}
