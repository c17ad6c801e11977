// Find conditions and their collection for scripts: defaults, names and the
// flags they set, the flag members, values, the collection's adoption rules,
// Remove and Clear against wrappers still held, and the lock cases.
#include <string>

#include "../values/ValueTestKit.h"
#include "find/tkOpFindCondition.h"
#include "name/LcOaName.h"
#include "values/tkLVec3f.h"

namespace
{
// Drives find conditions and their collection through IDispatch, by id, by name and from Lua, then
// compares the answers with the kernel object underneath. The wrapper's last Make argument decides
// who deletes that object: a standalone condition owns its kernel condition under a permanent
// lock, while a borrowed one points at a local or at an element of a vector and follows the lock
// it was given. The collection tests start from a numbered vector and read it directly after each
// change, so a wrong answer by a wrapper cannot hide a wrong vector. Refusals are told apart by
// the numeric code of the call result. Wrappers needed after a removal must be fetched before it.
constexpr DISPID kValue = 1610809344, kCondition = 1610809346, kSetAttributeNames = 1610809348,
                 kSetPropertyNames = 1610809349, kAttributeInternalName = 1610809350,
                 kAttributeUserName = 1610809351, kPropertyInternalName = 1610809352,
                 kPropertyUserName = 1610809353, kValueCaseSensitive = 1610809354,
                 kNegateCondition = 1610809356, kStartGroup = 1610809358;

// The wrapper owns the new kernel condition, so callers only keep the returned pointer. The
// permanent lock keeps it usable without a scene.
LcAuPtr<IDispatch> NewCondition(ValueState &s)
{
    return s.Make<tkOpFindCondition>(new LcOpFindCondition, s.Permanent(), true);
}

// The pointer is borrowed: it stays good only while the condition's owner, the wrapper or a
// vector, still holds it.
LcOpFindCondition *KernelOf(IDispatch *w)
{
    return tkOpFindCondition::Unwrap(w, false);
}

// A result of another type yields a marker text, so the caller's comparison fails too and the
// wrong union member is not read as a string.
std::string Text(const CallResult &r)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.vt, VT_BSTR);
    EXPECT_NE(r.value.bstrVal, nullptr); // an empty text is an empty BSTR
    return r.value.vt == VT_BSTR ? LcAuNarrowBstr(r.value.bstrVal) : std::string("<not text>");
}

// This is how Automation passes an optional argument that was left out; it differs from an empty
// string or an empty VARIANT.
LcAuVariant Missing()
{
    LcAuVariant v;
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// Calls by id or by name alike.
CallResult Call(IDispatch *w, bool byName, DISPID id, const char *name, std::uint16_t flags,
                std::vector<LcAuVariant> args = {})
{
    // Only one side of the conditional runs, so args is moved from once.
    return byName ? InvokeName(w, name, flags, std::move(args)) : InvokeId(w, id, flags, std::move(args));
}
} // namespace

TEST(FindConditions, ANewConditionReadsItsDefaultsByIdAndByName)
{
    ValueState s;
    for (bool byName : {false, true}) {
        // A fresh condition for each pass keeps the reads by name independent of the earlier reads
        // by id.
        LcAuPtr<IDispatch> c = NewCondition(s);
        EXPECT_EQ(Call(c.Get(), byName, kCondition, "Condition", DISPATCH_PROPERTYGET).value.lVal, 0);
        EXPECT_EQ(Call(c.Get(), byName, kValueCaseSensitive, "ValueCaseSensitive", DISPATCH_PROPERTYGET)
                      .value.boolVal,
                  VARIANT_TRUE);
        EXPECT_EQ(
            Call(c.Get(), byName, kNegateCondition, "NegateCondition", DISPATCH_PROPERTYGET).value.boolVal,
            VARIANT_FALSE);
        EXPECT_EQ(Call(c.Get(), byName, kStartGroup, "StartGroup", DISPATCH_PROPERTYGET).value.boolVal,
                  VARIANT_TRUE);
        EXPECT_EQ(Text(Call(c.Get(), byName, kAttributeInternalName, "AttributeInternalName",
                            DISPATCH_PROPERTYGET)),
                  "");
        EXPECT_EQ(Text(Call(c.Get(), byName, kAttributeUserName, "AttributeUserName", DISPATCH_PROPERTYGET)),
                  "");
        EXPECT_EQ(
            Text(Call(c.Get(), byName, kPropertyInternalName, "PropertyInternalName", DISPATCH_PROPERTYGET)),
            "");
        EXPECT_EQ(Text(Call(c.Get(), byName, kPropertyUserName, "PropertyUserName", DISPATCH_PROPERTYGET)),
                  "");
        CallResult v = Call(c.Get(), byName, kValue, "value", DISPATCH_PROPERTYGET);
        EXPECT_EQ(v.hr, S_OK);
        // An unset value reads as VT_EMPTY with success, although writing VT_EMPTY is refused with
        // 508.
        EXPECT_EQ(v.value.vt, VT_EMPTY);
        EXPECT_EQ(Text(Call(c.Get(), byName, 1610743819, "ObjectName", DISPATCH_PROPERTYGET)),
                  "tkOpFindCondition");
        // A flag word of zero covers all the defaults above. ValueCaseSensitive and StartGroup
        // read true because their bits, 0x10 and 0x40, are stored inverted; NegateCondition reads
        // false because its bit 0x20 is stored directly.
        EXPECT_EQ(KernelOf(c.Get())->GetFlags(), 0u);
    }
}

// Each name has a pair of bits: 0x01 and 0x02 for the attribute, 0x04 and 0x08 for the property.
// The lower bit is set when no user name is given, the higher one when the internal name is empty.
// A property with only the user name "Name" therefore gets 0x08, and one with neither gets 0x0C.
TEST(FindConditions, NamesSetTheFlagsThatSayHowTheyMatch)
{
    ValueState s;
    struct Case
    {
        bool property;
        const char *internal; // null: a null BSTR
        LcAuVariant user;     // VT_ERROR: left out
        unsigned flags;       // the two bits of the name afterwards
        const char *readInternal;
        const char *readUser; // null: the dictionary's user name for internal
        bool hasName;
    };
    // The rows cover one name given, both, and neither. A number is accepted as a user name by
    // converting it to text: I4(5) reads back as "5" and leaves the lower bit clear.
    const Case cases[] = {
        {false, "LcOaNode", Missing(), 0x01, "LcOaNode", "", true},
        {true, "", LcAuVariant::Str("Name"), 0x08, "", "Name", true},
        {false, "", Missing(), 0x03, "", "", false},
        {false, nullptr, Missing(), 0x03, "", "", false},
        {true, "", Missing(), 0x0C, "", "", false},
        {false, "Cat", LcAuVariant::I4(5), 0x00, "Cat", "5", true},
        {true, "Weight", LcAuVariant::Str("Gewicht"), 0x00, "Weight", "Gewicht", true},
        // A user name that does not read as text is no user name.
        {false, "Cat", Dispatch(nullptr), 0x01, "Cat", "", true},
    };
    for (const Case &c : cases) {
        // A new condition for each row keeps a name set by one row from being read in the next.
        LcAuPtr<IDispatch> w = NewCondition(s);
        // Flags of the other name and the other bits stay.
        KernelOf(w.Get())->SetFlags(0x70 | (c.property ? 0x03u : 0x0Cu));
        // A null internal name arrives as an empty VARIANT converted to text.
        CallResult r = InvokeId(w.Get(), c.property ? kSetPropertyNames : kSetAttributeNames, DISPATCH_METHOD,
                                {c.internal ? LcAuVariant::Str(c.internal) : LcAuVariant(), c.user});
        ASSERT_EQ(r.hr, S_OK) << r.description;
        LcOpFindCondition *k = KernelOf(w.Get());
        // Splits the flag word into the bits this call may change and those it must keep. In the
        // property row with only "Name", the word starts as 0x73 and ends as 0x7B: 0x08 under the
        // mask 0x0C, and still 0x73 outside it.
        unsigned mine = c.property ? 0x0C : 0x03;
        EXPECT_EQ(k->GetFlags() & mine, c.flags) << c.internal;
        EXPECT_EQ(k->GetFlags() & ~mine, 0x70u | (c.property ? 0x03u : 0x0Cu));
        LcOaName *name = c.property ? k->GetPropA() : k->GetAttrib();
        // With neither name given no name object is kept at all, and both texts then read as
        // empty.
        EXPECT_EQ(name != nullptr, c.hasName);
        DISPID internalId = c.property ? kPropertyInternalName : kAttributeInternalName;
        DISPID userId = c.property ? kPropertyUserName : kAttributeUserName;
        EXPECT_EQ(Text(InvokeId(w.Get(), internalId, DISPATCH_PROPERTYGET)), c.readInternal);
        EXPECT_EQ(Text(InvokeId(w.Get(), userId, DISPATCH_PROPERTYGET)), c.readUser);
        // The dictionary lookup takes the user name first, the reverse of the order used when
        // setting names. Comparing pointers rather than texts is what shows that the name is
        // shared.
        if (name) {
            // The name is the state's interned one.
            EXPECT_EQ(name, s.state.EditNameDict()->Find(name->GetUserNameA(), name->GetInternalName()));
        }
    }
}

// VARIANT_TRUE is -1, so a client that passes 1 for true gets false. One wrapper serves all rows,
// and the row order matters: StartGroup goes false, true, then 1, so its bit 0x40 is set, cleared
// and set again, and each put has a visible effect.
TEST(FindConditions, FlagMembersTakeOnlyMinusOneAsTrue)
{
    ValueState s;
    LcAuPtr<IDispatch> w = NewCondition(s);
    struct Case
    {
        DISPID id;
        const char *name;
        short put;
        // The kernel bit behind the member. For StartGroup and ValueCaseSensitive it is set
        // exactly when the member reads false; for NegateCondition it is set when the member reads
        // true.
        unsigned bit;
        bool bitSet;
        VARIANT_BOOL reads;
    };
    const Case cases[] = {
        {kStartGroup, "StartGroup", VARIANT_FALSE, 0x40, true, VARIANT_FALSE},
        {kStartGroup, "StartGroup", VARIANT_TRUE, 0x40, false, VARIANT_TRUE},
        {kStartGroup, "StartGroup", 1, 0x40, true, VARIANT_FALSE},
        {kNegateCondition, "NegateCondition", VARIANT_TRUE, 0x20, true, VARIANT_TRUE},
        {kNegateCondition, "NegateCondition", 1, 0x20, false, VARIANT_FALSE},
        {kValueCaseSensitive, "ValueCaseSensitive", VARIANT_FALSE, 0x10, true, VARIANT_FALSE},
        {kValueCaseSensitive, "ValueCaseSensitive", 1, 0x10, true, VARIANT_FALSE},
        {kValueCaseSensitive, "ValueCaseSensitive", VARIANT_TRUE, 0x10, false, VARIANT_TRUE},
    };
    // The pass by name starts from the state the first pass left, with 0x40 set and 0x10 and 0x20
    // clear, not from the defaults.
    for (bool byName : {false, true})
        for (const Case &c : cases) {
            LcAuVariant v;
            v.vt = VT_BOOL; // the raw short, as a client may pass it
            v.boolVal = c.put;
            ASSERT_EQ(Call(w.Get(), byName, c.id, c.name, DISPATCH_PROPERTYPUT, {v}).hr, S_OK);
            EXPECT_EQ((KernelOf(w.Get())->GetFlags() & c.bit) != 0, c.bitSet) << c.name << " " << c.put;
            EXPECT_EQ(Call(w.Get(), byName, c.id, c.name, DISPATCH_PROPERTYGET).value.boolVal, c.reads);
        }
    // Any kind is stored as given.
    for (std::int32_t kind : {99, -1, 13}) {
        ASSERT_EQ(InvokeName(w.Get(), "Condition", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(kind)}).hr, S_OK);
        // The kernel's kind is unsigned, so -1 also shows that the round trip back into a signed
        // long keeps the number.
        EXPECT_EQ(InvokeId(w.Get(), kCondition, DISPATCH_PROPERTYGET).value.lVal, kind);
    }
}

TEST(FindConditions, ValuesConvertBothWaysAndOtherTypesAre508)
{
    ValueState s;
    LcAuPtr<IDispatch> w = NewCondition(s);
    struct Case
    {
        LcAuVariant in;
        VARTYPE out;
    };
    LcAuVariant i2;
    i2.vt = VT_I2;
    i2.iVal = -7;
    LcAuVariant date;
    date.vt = VT_DATE;
    date.date = 45000.5;
    // Only the short changes type: it is widened and comes back as VT_I4. The date stands last on
    // purpose of the checks below, which expect it to be the value still held.
    const Case cases[] = {{LcAuVariant::I4(42), VT_I4},       {i2, VT_I4},
                          {LcAuVariant::R8(2.5), VT_R8},      {LcAuVariant::Str("Pump"), VT_BSTR},
                          {LcAuVariant::Bool(true), VT_BOOL}, {date, VT_DATE}};
    for (const Case &c : cases) {
        ASSERT_EQ(InvokeId(w.Get(), kValue, DISPATCH_PROPERTYPUT, {c.in}).hr, S_OK);
        CallResult r = InvokeName(w.Get(), "value", DISPATCH_PROPERTYGET);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.vt, c.out);
    }
    EXPECT_EQ(InvokeId(w.Get(), kValue, DISPATCH_PROPERTYGET).value.date, 45000.5);
    // Refused types leave the value as it was.
    LcAuVariant null;
    null.vt = VT_NULL;
    // Even a condition's own wrapper is refused, since an object is not a value a condition can
    // hold.
    for (const LcAuVariant &bad : {LcAuVariant(), null, Dispatch(w.Get())}) {
        CallResult r = InvokeId(w.Get(), kValue, DISPATCH_PROPERTYPUT, {bad});
        // The HRESULT is a general one; the reason for the refusal is in the code.
        EXPECT_EQ(r.hr, static_cast<HRESULT>(0x80040000u));
        EXPECT_EQ(r.code, 508);
    }
    EXPECT_EQ(InvokeId(w.Get(), kValue, DISPATCH_PROPERTYGET).value.date, 45000.5);
}

// One kernel condition passes through four stages whose order matters: a read-only lock, a refused
// kernel lock, the same writes granted, and a new scene. The first two can compare it with a
// default condition only because nothing has been written yet.
TEST(FindConditions, EveryWriteTakesTheWriteLockAndReadsNeedOnlyAValidOne)
{
    ValueState s;
    // The wrappers below borrow this object. It is declared before them, so it is destroyed after
    // them.
    LcOpFindCondition held;
    struct Write
    {
        DISPID id;
        std::uint16_t flags;
        std::vector<LcAuVariant> args;
    };
    // Each entry moves the condition away from its default, so a single write that slipped through
    // would break the comparison with a default condition.
    const std::vector<Write> writes = {
        {kValue, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}},
        {kCondition, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(6)}},
        {kSetAttributeNames, DISPATCH_METHOD, {LcAuVariant::Str("A"), Missing()}},
        {kSetPropertyNames, DISPATCH_METHOD, {LcAuVariant::Str("P"), Missing()}},
        {kValueCaseSensitive, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)}},
        {kNegateCondition, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}},
        {kStartGroup, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)}},
    };
    const DISPID reads[] = {kValue,
                            kCondition,
                            kAttributeInternalName,
                            kAttributeUserName,
                            kPropertyInternalName,
                            kPropertyUserName,
                            kValueCaseSensitive,
                            kNegateCondition,
                            kStartGroup};

    // Read-only: every write 503 and nothing changes; reads pass.
    LcAuPtr<IDispatch> ro = s.Make<tkOpFindCondition>(&held, s.ReadOnly(), false);
    // The lock is judged before the write takes effect, so valid arguments still get 503.
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(ro.Get(), w.id, w.flags, w.args).code, 503) << w.id;
    for (DISPID id : reads)
        EXPECT_EQ(InvokeId(ro.Get(), id, DISPATCH_PROPERTYGET).hr, S_OK) << id;
    EXPECT_EQ(held, LcOpFindCondition());

    // A kernel lock refused: 504.
    LcOcomLockRef parts(&s.state, 0x1);
    LcAuPtr<IDispatch> locked = s.Make<tkOpFindCondition>(&held, parts, false);
    // The wrapper's lock allows writing here, but the state turns the request down. That is why
    // the code is 504 and not the 503 of a read-only lock.
    s.state.m_refuse_writes = true;
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(locked.Get(), w.id, w.flags, w.args).code, 504) << w.id;
    EXPECT_EQ(held, LcOpFindCondition());
    s.state.m_refuse_writes = false;
    // The same wrapper is used again, which shows that an earlier refusal leaves no trace in it.
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(locked.Get(), w.id, w.flags, w.args).hr, S_OK) << w.id;
    EXPECT_EQ(held.GetCondition(), 6u);
    // 0x10 from case sensitivity off, 0x20 from negation on and 0x40 from StartGroup off add up to
    // 0x70. The mask leaves out the name bits, which the two name calls also changed.
    EXPECT_EQ(held.GetFlags() & 0x70u, 0x70u);

    // After a new scene every member of a writable one answers 513.
    LcAuPtr<IDispatch> writable = s.Make<tkOpFindCondition>(&held, s.Writable(), false);
    // The wrapper must exist before this call, since it is its older lock that the new document
    // makes invalid.
    s.state.NewDocument();
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(writable.Get(), w.id, w.flags, w.args).code, 513) << w.id;
    for (DISPID id : reads)
        EXPECT_EQ(InvokeId(writable.Get(), id, DISPATCH_PROPERTYGET).code, 513) << id;
    // This member still answers on an invalid wrapper, so a script can test for the condition
    // without running into 513.
    EXPECT_EQ(InvokeName(writable.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
}

TEST(FindConditions, CopyOwnsAnEqualConditionThatChangesAlone)
{
    ValueState s;
    LcAuPtr<IDispatch> a = NewCondition(s);
    InvokeName(a.Get(), "SetAttributeNames", DISPATCH_METHOD,
               {LcAuVariant::Str("Cat"), LcAuVariant::Str("Kat")});
    InvokeName(a.Get(), "value", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(3)});
    CallResult r = InvokeName(a.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(r.hr, S_OK);
    // Copy returns a plain IUnknown, so the condition's interface has to be asked for before it
    // can be called.
    ASSERT_EQ(r.value.vt, VT_UNKNOWN);
    LcAuPtr<IDispatch> b;
    ASSERT_EQ(r.value.punkVal->QueryInterface(IID_ItkOpFindCondition, reinterpret_cast<void **>(b.Out())),
              S_OK);
    // Equal contents at different addresses: the copy is a second kernel condition, not a second
    // wrapper of the first.
    EXPECT_EQ(*KernelOf(a.Get()), *KernelOf(b.Get()));
    EXPECT_NE(KernelOf(a.Get()), KernelOf(b.Get()));
    EXPECT_EQ(InvokeName(b.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    InvokeName(b.Get(), "Condition", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(12)});
    // The source still has its default kind 0, so the 12 written to the copy did not reach it.
    EXPECT_EQ(KernelOf(a.Get())->GetCondition(), 0u);
}

// ---------------------------------------------------------------------------
// The collection

namespace
{
// A condition vector shown through a collection under `lock`.
struct Conditions
{
    // The collection works on this vector's address, so the vector is declared first to outlive
    // it, and a Conditions object must stay where it was built.
    LcOpFindConditionVector vector;
    LcAuPtr<IDispatch> coll;
    Conditions(const LcOcomLockRef &lock, int count)
    {
        // Kinds run from 1 to count, so a condition's kind is also its starting position. With
        // count 3 the vector holds 1, 2, 3, and later orders can be read off the kinds.
        for (int i = 0; i < count; ++i) {
            LcOpFindCondition c;
            c.SetCondition(static_cast<unsigned>(i + 1));
            vector.PushBackCopy(c);
        }
        IDispatch *made = nullptr;
        EXPECT_EQ(tkOpFindConditionsColl::Make<tkOpFindCondition>(nullptr, nullptr, &vector, lock, &made),
                  S_OK);
        // Make hands over a reference of its own; adopting it avoids counting it twice.
        coll = LcAuPtr<IDispatch>::Adopt(made);
    }
    // Reads the kernel vector itself, not the collection, whose cache may be stale.
    std::vector<unsigned> Kinds() const
    {
        std::vector<unsigned> out;
        for (int i = 0; i < vector.Size(); ++i)
            out.push_back(vector[i]->GetCondition());
        return out;
    }
    // The index is one-based. A failed lookup is reported as a test failure and gives a null
    // pointer.
    LcAuPtr<IDispatch> Item(int i)
    {
        CallResult r = InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)});
        EXPECT_EQ(r.value.vt, VT_DISPATCH);
        return LcAuPtr<IDispatch>(r.value.vt == VT_DISPATCH ? r.value.pdispVal : nullptr);
    }
    int Count() { return InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal; }
};

// Like NewCondition, but with a kind that lets the condition be recognised among the numbered
// ones.
LcAuPtr<IDispatch> NewKind(ValueState &s, unsigned kind)
{
    auto *c = new LcOpFindCondition;
    c->SetCondition(kind);
    return s.Make<tkOpFindCondition>(c, s.Permanent(), true);
}
} // namespace

TEST(FindConditionsColl, ItemsWrapTheVectorsConditionsInOrder)
{
    ValueState s;
    Conditions c(s.Writable(), 3);
    EXPECT_EQ(c.Count(), 3);
    for (int i = 1; i <= 3; ++i) {
        LcAuPtr<IDispatch> item = c.Item(i);
        // The item is the vector's element itself, not a copy, and item 1 is element 0. The vector
        // keeps ownership, so tkOwn is false.
        EXPECT_EQ(KernelOf(item.Get()), c.vector[i - 1]);
        EXPECT_EQ(InvokeName(item.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    }
    // With three items the valid indexes are 1 to 3, so 0 and 4 are out of range. A text that is
    // no number is a different error, 506.
    EXPECT_EQ(InvokeName(c.coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(0)}).code, 507);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(4)}).code, 507);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("x")}).code, 506);
    // Items share the collection's lock.
    EXPECT_EQ(InvokeName(c.Item(1).Get(), "tkLock", DISPATCH_PROPERTYGET).hr, S_OK);
}

// Traces one vector through the changes: 1, 2 becomes 1, 2, 10 by Add, then 11, 1, 2, 10 by Insert
// at 1, then 11, 12, 2, 10 by Replace at 2, and finally 11, 12, 2, 1 when the replaced condition
// is put at 4. Refused calls in between must leave the order alone.
TEST(FindConditionsColl, AddInsertAndReplaceAdoptOnlyNewConditions)
{
    ValueState s;
    Conditions c(s.Writable(), 2);
    LcAuPtr<IDispatch> added = NewKind(s, 10);
    ASSERT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(added.Get())}).hr, S_OK);
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{1, 2, 10}));
    // Ownership has passed to the vector. Were the wrapper still the owner, the condition would
    // have two owners that delete it.
    EXPECT_EQ(InvokeName(added.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    auto *adopted = dynamic_cast<tkOpFindCondition *>(static_cast<ItkOpFindCondition *>(added.Get()));
    ASSERT_NE(adopted, nullptr);
    // Adoption also swaps the permanent lock for the collection's, so the condition now follows
    // the scene like the other items.
    EXPECT_EQ(adopted->GetLockRef().GetLock(), s.Writable().GetLock());
    EXPECT_EQ(c.Item(3).Get(), added.Get()); // the object passed in is the item

    LcAuPtr<IDispatch> inserted = NewKind(s, 11);
    ASSERT_EQ(
        InvokeName(c.coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(inserted.Get())})
            .hr,
        S_OK);
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{11, 1, 2, 10}));

    // Replace: the new one in place, the old one leaves alive and standalone.
    LcAuPtr<IDispatch> old = c.Item(2);
    // The old item is fetched before the exchange, because afterwards index 2 gives the new
    // condition.
    LcAuPtr<IDispatch> replacement = NewKind(s, 12);
    ASSERT_EQ(InvokeName(c.coll.Get(), "Replace", DISPATCH_METHOD,
                         {LcAuVariant::I4(2), Dispatch(replacement.Get())})
                  .hr,
              S_OK);
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{11, 12, 2, 10}));
    EXPECT_EQ(InvokeName(old.Get(), "Condition", DISPATCH_PROPERTYGET).value.lVal, 1);
    // The removed kernel condition now belongs to its wrapper, which is what keeps the read above
    // valid.
    EXPECT_EQ(InvokeName(old.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    // Refused: an item already in a collection (510), another class (505),
    // an index out of range (507); nothing changes.
    LcAuPtr<IDispatch> box = s.Own<tkOpFindCondition>(LcOpFindCondition());
    // An item of the collection no longer owns its condition, so it does not count as new and
    // cannot be added twice.
    EXPECT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(c.Item(1).Get())}).code, 510);
    LcAuPtr<IDispatch> notACondition = s.Own<tkLPos3f>(LcLPos3f(0, 0, 0));
    EXPECT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(notACondition.Get())}).code, 505);
    // With four items, 5 is already out of range: Insert does not append, which is left to Add.
    EXPECT_EQ(
        InvokeName(c.coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(5), Dispatch(box.Get())}).code,
        507);
    // A refused call must not take ownership, or the condition would belong to nobody.
    EXPECT_EQ(InvokeName(box.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{11, 12, 2, 10}));
    // The old one, standalone again, may join again.
    ASSERT_EQ(
        InvokeName(c.coll.Get(), "Item", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(4), Dispatch(old.Get())}).hr,
        S_OK);
    // Assigning to Item works as a replacement at that index: the kind 10 at position 4 gives way
    // to 1.
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{11, 12, 2, 1}));
}

TEST(FindConditionsColl, RemovedConditionsLiveOnInTheirWrappersAndClearedOnesAnswer513)
{
    ValueState s;
    Conditions c(s.Writable(), 4);
    LcAuPtr<IDispatch> second = c.Item(2);
    LcAuPtr<IDispatch> last = c.Item(4);
    LcAuPtr<IDispatch> first = c.Item(1);
    // All three wrappers are held before this call since removal shifts the indexes: without item
    // 2 the vector is 1, 3, 4, and RemoveLast then takes the 4.
    ASSERT_EQ(InvokeName(c.coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    ASSERT_EQ(InvokeName(c.coll.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{1, 3}));
    EXPECT_EQ(c.Count(), 2);
    // The removed ones are standalone now: readable, writable, owned.
    for (IDispatch *w : {second.Get(), last.Get()}) {
        EXPECT_EQ(InvokeName(w, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(InvokeName(w, "Condition", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(9)}).hr, S_OK);
    }
    // The 9 written to both removed conditions does not show up here, so they no longer share
    // anything with the vector.
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{1, 3}));
    // A second collection over the same vector follows it, and Clear
    // leaves every wrapper of the deleted conditions answering 513.
    IDispatch *made = nullptr;
    ASSERT_EQ(
        tkOpFindConditionsColl::Make<tkOpFindCondition>(nullptr, nullptr, &c.vector, s.Writable(), &made),
        S_OK);
    LcAuPtr<IDispatch> other = LcAuPtr<IDispatch>::Adopt(made);
    // The held wrapper of the first condition came from the other collection, so Clear has to
    // reach wrappers that this collection did not make.
    ASSERT_EQ(InvokeName(other.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(c.vector.Size(), 0);
    EXPECT_EQ(InvokeName(first.Get(), "Condition", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(first.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The first collection's cache is stale; a change through it works on
    // the vector as it is.
    EXPECT_EQ(InvokeName(c.coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 507);
    LcAuPtr<IDispatch> fresh = NewKind(s, 5);
    // The vector was emptied through the other collection, so the new condition must become its
    // only item instead of following remembered ones.
    ASSERT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(fresh.Get())}).hr, S_OK);
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{5}));
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(InvokeName(c.coll.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
    // The call before removed the only condition. On an empty vector RemoveLast and Last answer
    // 507, the same code as an index out of range.
    EXPECT_EQ(InvokeName(c.coll.Get(), "RemoveLast", DISPATCH_METHOD).code, 507);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Last", DISPATCH_METHOD).code, 507);
}

TEST(FindConditionsColl, ChangesThroughAReadOnlyCollectionAre503)
{
    ValueState s;
    Conditions c(s.ReadOnly(), 2);
    EXPECT_EQ(InvokeName(c.coll.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> fresh = NewKind(s, 5);
    // The condition offered is new and would be accepted otherwise, so 503 comes from the
    // collection's lock alone.
    EXPECT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(fresh.Get())}).code, 503);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Clear", DISPATCH_METHOD).code, 503);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 503);
    // Its items are read-only too, flag writes included.
    EXPECT_EQ(
        InvokeName(c.Item(1).Get(), "StartGroup", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)}).code,
        503);
    EXPECT_EQ(c.Kinds(), (std::vector<unsigned>{1, 2}));
    // The refused Add left the condition with its wrapper, which still has to delete it.
    EXPECT_EQ(InvokeName(fresh.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
}

TEST(FindConditions, LuaDrivesTheConditionAndItsCollection)
{
    ValueState s;
    Conditions c(s.Writable(), 1);
    LcAuPtr<IDispatch> fresh = NewCondition(s);
    // The first call leaves the user name out altogether, and the second passes an empty internal
    // name with a user name. Adding the same condition twice only has to raise some error here;
    // the exact code is not compared.
    RunLua({{"conds", c.coll.Get()}, {"fresh", fresh.Get()}},
           "fresh:SetAttributeNames('Equipment')\n"
           "fresh:SetPropertyNames('', 'Name')\n"
           "fresh.Condition = 13\n"
           "fresh.value = 'P*'\n"
           "fresh.StartGroup = false\n"
           "fresh.NegateCondition = true\n"
           "assert(fresh.AttributeInternalName == 'Equipment')\n"
           "assert(fresh.AttributeUserName == '')\n"
           "assert(fresh.PropertyUserName == 'Name')\n"
           "assert(fresh.value == 'P*')\n"
           "assert(fresh.StartGroup == false)\n"
           "assert(fresh.NegateCondition == true)\n"
           "conds:Add(fresh)\n"
           "assert(conds.Count == 2)\n"
           "assert(fresh.tkOwn == false)\n"
           "assert(code_of(function() conds:Add(fresh) end) ~= '', 'an adopted condition is not new')\n"
           "assert(conds:Item(2).Condition == 13)\n");
    EXPECT_EQ(c.vector.Size(), 2);
    // Lua's item 2 is element 1 of the vector, so the settings made before Add arrived with the
    // adopted condition.
    EXPECT_EQ(c.vector[1]->GetCondition(), 13u);
    // 0x40 from StartGroup set to false and 0x20 from NegateCondition set to true, checked in the
    // kernel after the script has ended.
    EXPECT_EQ(c.vector[1]->GetFlags() & 0x60u, 0x60u);
}
