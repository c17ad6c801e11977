// Level specifications of user trees for scripts: defaults, numbers stored
// as given, the sub-paths flag as bit 0 of the search mode, booleans that
// take only -1 as true, the lock cases, Copy, and the collection of a tree
// specification: adoption, Remove and Clear against wrappers still held
// (of specifications and of their conditions).
#include <string>

#include "../values/ValueTestKit.h"
#include "find/tkOpFindCondition.h"
#include "find/tkOpUserFindSpec.h"
#include "tree/LcOpUserSelectionTreeSpec.h"
#include "values/tkLVec3f.h"

namespace
{
// The tests pass these ids directly to reach a member, so they must match the wrapper's dispatch
// table. If one drifts, the by-id half of a test fails while the by-name half still passes.
// kConditions is invoked as a method, the others as properties.
constexpr DISPID kNameMode = 1610809344, kExplicitName = 1610809346, kGroupMode = 1610809348,
                 kTextFormatMode = 1610809350, kExplicitTextFormat = 1610809352, kIconMode = 1610809354,
                 kExplicitIcon = 1610809356, kSelectionSubPaths = 1610809358, kSelectionDisjoint = 1610809360,
                 kContinued = 1610809362, kConditions = 1610809364, kSearchMode = 1610809365;

// Wraps a freshly allocated kernel specification under the permanent lock. The final true makes
// the wrapper the owner, so tkOwn reads true and the object needs no delete here. A collection
// accepts such a specification for adoption.
LcAuPtr<IDispatch> NewSpec(ValueState &s)
{
    return s.Make<tkOpUserFindSpec>(new LcOpUserFindSpec, s.Permanent(), true);
}

// Gives the kernel object behind a wrapper, so a test can compare what scripts read with what is
// really stored. The pointer is borrowed: it must not be deleted or used after the specification
// is freed.
LcOpUserFindSpec *KernelOf(IDispatch *w)
{
    return tkOpUserFindSpec::Unwrap(w, false);
}

// Sends one request by id or by name, so a loop over both values of byName covers both routes with
// the same expectations. The unused one of id and name is ignored. The arguments are moved into
// the call.
CallResult Call(IDispatch *w, bool byName, DISPID id, const char *name, std::uint16_t flags,
                std::vector<LcAuVariant> args = {})
{
    return byName ? InvokeName(w, name, flags, std::move(args)) : InvokeId(w, id, flags, std::move(args));
}

// Results arrive in two forms: Item gives VT_DISPATCH, Copy gives VT_UNKNOWN. The first branch
// uses the plain constructor and not Adopt, because the variant still holds its own reference and
// releases it when it dies. A null or other kind of value ends as an empty pointer.
LcAuPtr<IDispatch> AsDispatch(const LcAuVariant &v)
{
    if (v.vt == VT_DISPATCH)
        return LcAuPtr<IDispatch>(v.pdispVal);
    IDispatch *d = nullptr;
    if (v.vt == VT_UNKNOWN && v.punkVal)
        v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
    // QueryInterface has already added a reference for the caller, so it is adopted here; taking
    // another would leak the object.
    return LcAuPtr<IDispatch>::Adopt(d);
}

// Sets the raw 16-bit value, so a test can send booleans such as 1 or 2 that are neither
// VARIANT_TRUE (-1) nor VARIANT_FALSE (0).
LcAuVariant RawBool(short value)
{
    LcAuVariant v;
    v.vt = VT_BOOL;
    v.boolVal = value;
    return v;
}

struct Member
{
    DISPID id;
    const char *name;
};
// The members that travel as VT_I4. The order matters: the defaults test pairs this table by
// position with its list of expected numbers, so a new entry here needs one at the same place
// there.
const Member kNumbers[] = {{kNameMode, "NameMode"},
                           {kGroupMode, "GroupMode"},
                           {kTextFormatMode, "TextFormatMode"},
                           {kExplicitTextFormat, "ExplicitTextFormat"},
                           {kIconMode, "IconMode"},
                           {kExplicitIcon, "ExplicitIcon"},
                           {kSearchMode, "SearchMode"}};
// The VT_BOOL members, also paired by position with the expected defaults.
const Member kFlags[] = {{kSelectionSubPaths, "SelectionSubPaths"},
                         {kSelectionDisjoint, "SelectionDisjoint"},
                         {kContinued, "Continued"}};
} // namespace

TEST(UserFindSpecs, ANewSpecificationReadsItsDefaultsByIdAndByName)
{
    ValueState s;
    // In the order of kNumbers: NameMode and GroupMode are 1, the two text format members and
    // IconMode 0, ExplicitIcon 9, SearchMode 3.
    const std::int32_t numbers[] = {1, 1, 0, 0, 0, 9, 3};
    // In the order of kFlags. SelectionSubPaths is false because the default SearchMode 3 has bit
    // 0 set.
    const VARIANT_BOOL flags[] = {VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE};
    for (bool byName : {false, true}) {
        LcAuPtr<IDispatch> w = NewSpec(s);
        for (std::size_t i = 0; i < std::size(kNumbers); ++i) {
            CallResult r = Call(w.Get(), byName, kNumbers[i].id, kNumbers[i].name, DISPATCH_PROPERTYGET);
            ASSERT_EQ(r.hr, S_OK) << kNumbers[i].name;
            EXPECT_EQ(r.value.vt, VT_I4);
            EXPECT_EQ(r.value.lVal, numbers[i]) << kNumbers[i].name;
        }
        for (std::size_t i = 0; i < std::size(kFlags); ++i) {
            CallResult r = Call(w.Get(), byName, kFlags[i].id, kFlags[i].name, DISPATCH_PROPERTYGET);
            ASSERT_EQ(r.value.vt, VT_BOOL);
            EXPECT_EQ(r.value.boolVal, flags[i]) << kFlags[i].name;
        }
        CallResult name = Call(w.Get(), byName, kExplicitName, "ExplicitName", DISPATCH_PROPERTYGET);
        ASSERT_EQ(name.value.vt, VT_BSTR);
        // SysStringLen also gives 0 for a null BSTR, so the length alone would not tell an empty
        // string from a missing one. The default name has to be a real, empty string.
        EXPECT_NE(name.value.bstrVal, nullptr);
        EXPECT_EQ(SysStringLen(name.value.bstrVal), 0u);
        LcAuPtr<IDispatch> conds =
            AsDispatch(Call(w.Get(), byName, kConditions, "Conditions", DISPATCH_METHOD).value);
        ASSERT_TRUE(conds.Get());
        EXPECT_EQ(InvokeName(conds.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(w.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  "tkOpUserFindSpec");
    }
}

// Puts and reads back each number on one wrapper, by both routes. No value is refused or clamped:
// -1 and 0x7fffffff are there to show that sign and full width survive, and the closing 0 shows
// that a large value can be overwritten.
TEST(UserFindSpecs, EnumerationsStoreAnyNumberAsGiven)
{
    ValueState s;
    LcAuPtr<IDispatch> w = NewSpec(s);
    for (bool byName : {false, true})
        for (const Member &m : kNumbers)
            for (std::int32_t value : {2, 42, -1, 0x7fffffff, 0}) {
                ASSERT_EQ(
                    Call(w.Get(), byName, m.id, m.name, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(value)}).hr,
                    S_OK);
                EXPECT_EQ(Call(w.Get(), byName, m.id, m.name, DISPATCH_PROPERTYGET).value.lVal, value)
                    << m.name;
            }
    // The kernel sees the numbers as stored: an icon it does not know shows
    // no icon, a format it does not know plain text.
    InvokeId(w.Get(), kExplicitIcon, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(42)});
    InvokeId(w.Get(), kExplicitTextFormat, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(7)});
    // The kernel has two getters for the icon: GetExplicitIconValue returns the stored 42, while
    // GetExplicitIcon maps an unknown number to eICON_NONE. Scripts read the stored number, so the
    // mapping must not leak into the property.
    EXPECT_EQ(KernelOf(w.Get())->GetExplicitIconValue(), 42u);
    EXPECT_EQ(KernelOf(w.Get())->GetExplicitIcon(), LcOpSelectionTreeInterface::eICON_NONE);
    EXPECT_EQ(KernelOf(w.Get())->GetExplicitTextFormat(), LcOpSelectionTreeInterface::eTEXT_PLAIN);
}

// The flag is the inverse of the bit: sub-paths are on when bit 0 of the mode is clear. Putting
// true clears the bit (3 becomes 2), putting false sets it (6 becomes 7), and the higher bits stay
// as they were. The flag has no storage of its own, so a put to either member shows in the other.
TEST(UserFindSpecs, SubPathsIsBitZeroOfTheSearchMode)
{
    ValueState s;
    struct Step
    {
        DISPID id; // the member put
        LcAuVariant value;
        std::int32_t mode;     // SearchMode afterwards
        VARIANT_BOOL subPaths; // SelectionSubPaths afterwards
    };
    // From a new specification (mode 3), in order.
    const Step steps[] = {
        {kSelectionSubPaths, RawBool(VARIANT_TRUE), 2, VARIANT_TRUE},
        {kSelectionSubPaths, RawBool(VARIANT_FALSE), 3, VARIANT_FALSE},
        {kSelectionSubPaths, RawBool(1), 3, VARIANT_FALSE}, // only -1 is true
        {kSearchMode, LcAuVariant::I4(1), 1, VARIANT_FALSE},
        {kSelectionSubPaths, RawBool(VARIANT_TRUE), 0, VARIANT_TRUE}, // outside the enumeration, kept
        {kSelectionSubPaths, RawBool(VARIANT_FALSE), 1, VARIANT_FALSE},
        {kSearchMode, LcAuVariant::I4(2), 2, VARIANT_TRUE},
        {kSearchMode, LcAuVariant::I4(6), 6, VARIANT_TRUE},
        {kSelectionSubPaths, RawBool(0), 7, VARIANT_FALSE},
    };
    // The steps build on each other and the first one expects mode 3, so each route starts from a
    // new specification.
    for (bool byName : {false, true}) {
        LcAuPtr<IDispatch> w = NewSpec(s);
        for (const Step &step : steps) {
            const char *name = step.id == kSearchMode ? "SearchMode" : "SelectionSubPaths";
            ASSERT_EQ(Call(w.Get(), byName, step.id, name, DISPATCH_PROPERTYPUT, {step.value}).hr, S_OK);
            // Both members are read after each put, by id whichever route did the write, so a
            // route that stored the value elsewhere would show up here.
            EXPECT_EQ(InvokeId(w.Get(), kSearchMode, DISPATCH_PROPERTYGET).value.lVal, step.mode)
                << name << " " << byName;
            EXPECT_EQ(InvokeId(w.Get(), kSelectionSubPaths, DISPATCH_PROPERTYGET).value.boolVal,
                      step.subPaths);
        }
    }
}

// Checks the flags on both sides: the kernel holds 1 or 0, while the script reads back -1 or 0.
TEST(UserFindSpecs, FlagsTakeOnlyMinusOneAsTrue)
{
    ValueState s;
    LcAuPtr<IDispatch> w = NewSpec(s);
    struct Case
    {
        DISPID id;
        const char *name;
        short put;
        int stored;
    };
    // Order matters: the odd values 1 and 2 come right after a put of VARIANT_TRUE. The stored
    // flag must therefore drop from 1 to 0, which tells "taken as false" apart from "ignored".
    const Case cases[] = {{kContinued, "Continued", VARIANT_TRUE, 1},
                          {kContinued, "Continued", 1, 0},
                          {kContinued, "Continued", VARIANT_TRUE, 1},
                          {kContinued, "Continued", VARIANT_FALSE, 0},
                          {kSelectionDisjoint, "SelectionDisjoint", VARIANT_FALSE, 0},
                          {kSelectionDisjoint, "SelectionDisjoint", VARIANT_TRUE, 1},
                          {kSelectionDisjoint, "SelectionDisjoint", 2, 0}};
    for (bool byName : {false, true})
        for (const Case &c : cases) {
            ASSERT_EQ(Call(w.Get(), byName, c.id, c.name, DISPATCH_PROPERTYPUT, {RawBool(c.put)}).hr, S_OK);
            const LcOpUserFindSpec *k = KernelOf(w.Get());
            EXPECT_EQ(c.id == kContinued ? k->IsContinued() : k->IsSelectionDisjoint(), c.stored)
                << c.name << " " << c.put;
            EXPECT_EQ(Call(w.Get(), byName, c.id, c.name, DISPATCH_PROPERTYGET).value.boolVal,
                      c.stored ? VARIANT_TRUE : VARIANT_FALSE);
        }
}

// Writes go by name and reads by id, so the two routes must share one stored text. The comparison
// is on UTF-8 bytes after a round trip through a BSTR, where a split surrogate pair would show.
TEST(UserFindSpecs, ExplicitNamesKeepEveryCharacter)
{
    ValueState s;
    LcAuPtr<IDispatch> w = NewSpec(s);
    // Four-byte characters (two UTF-16 units each) and an accent.
    const char *names[] = {"Pumpe \xC3\xA9", "\xF0\x9F\x94\xA7\xF0\x9F\x94\xA9 valves", ""};
    for (const char *name : names) {
        ASSERT_EQ(InvokeName(w.Get(), "ExplicitName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr,
                  S_OK);
        CallResult r = InvokeId(w.Get(), kExplicitName, DISPATCH_PROPERTYGET);
        ASSERT_EQ(r.value.vt, VT_BSTR);
        EXPECT_EQ(LcAuNarrowBstr(r.value.bstrVal), name);
    }
    // A null text is the empty name.
    InvokeName(w.Get(), "ExplicitName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")});
    // The name is "x" at this point, so a null that was accepted but ignored would leave "x"
    // behind and fail the check below.
    LcAuVariant null;
    null.vt = VT_BSTR;
    null.bstrVal = nullptr;
    ASSERT_EQ(InvokeId(w.Get(), kExplicitName, DISPATCH_PROPERTYPUT, {null}).hr, S_OK);
    EXPECT_TRUE(LcUWideString::IsEmpty(KernelOf(w.Get())->GetExplicitName().GetString()));
}

// Runs the same puts and gets under three locks over one kernel object: a read-only lock gives 503
// on writes, a lock whose state refuses writes gives 504, and a lock outdated by a new document
// gives 513 even on reads.
TEST(UserFindSpecs, WritesTakeTheWriteLockAndReadsNeedOnlyAValidOne)
{
    ValueState s;
    // Lives on the stack, so the wrappers below are made with false and must not own it. It is
    // declared before them and so outlives them.
    LcOpUserFindSpec held;
    struct Write
    {
        DISPID id;
        LcAuVariant value;
    };
    // The number 2 differs from the default of each numeric member, so a refused put that still
    // got through would show when held is compared with a new specification.
    std::vector<Write> writes;
    for (const Member &m : kNumbers)
        writes.push_back({m.id, LcAuVariant::I4(2)});
    for (const Member &m : kFlags)
        writes.push_back({m.id, RawBool(VARIANT_TRUE)});
    writes.push_back({kExplicitName, LcAuVariant::Str("n")});
    std::vector<DISPID> reads = {kExplicitName};
    for (const Member &m : kNumbers)
        reads.push_back(m.id);
    for (const Member &m : kFlags)
        reads.push_back(m.id);

    LcAuPtr<IDispatch> ro = s.Make<tkOpUserFindSpec>(&held, s.ReadOnly(), false);
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(ro.Get(), w.id, DISPATCH_PROPERTYPUT, {w.value}).code, 503) << w.id;
    for (DISPID id : reads)
        EXPECT_EQ(InvokeId(ro.Get(), id, DISPATCH_PROPERTYGET).hr, S_OK) << id;
    // Equality with a default specification proves that the refused writes were rejected before
    // they touched the object, not just reported as errors.
    EXPECT_EQ(held, LcOpUserFindSpec());

    LcOcomLockRef parts(&s.state, 0x1);
    LcAuPtr<IDispatch> locked = s.Make<tkOpUserFindSpec>(&held, parts, false);
    // The flag is switched on and later off under the same wrapper. The puts that gave 504 then
    // succeed, so permission is asked at each write and not fixed when the wrapper is made.
    s.state.m_refuse_writes = true;
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(locked.Get(), w.id, DISPATCH_PROPERTYPUT, {w.value}).code, 504) << w.id;
    EXPECT_EQ(held, LcOpUserFindSpec());
    s.state.m_refuse_writes = false;
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(locked.Get(), w.id, DISPATCH_PROPERTYPUT, {w.value}).hr, S_OK) << w.id;
    EXPECT_EQ(held.GetGroupMode(), 2u);
    EXPECT_EQ(held.IsContinued(), 1);

    LcAuPtr<IDispatch> writable = s.Make<tkOpUserFindSpec>(&held, s.Writable(), false);
    // The writable lock has to be taken before this call: the new document is what makes it
    // outdated. The object held is still alive, so the 513 answers come from the lock and not from
    // a freed specification.
    s.state.NewDocument();
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(writable.Get(), w.id, DISPATCH_PROPERTYPUT, {w.value}).code, 513) << w.id;
    for (DISPID id : reads)
        EXPECT_EQ(InvokeId(writable.Get(), id, DISPATCH_PROPERTYGET).code, 513) << id;
    // With an outdated lock Conditions answers 513, unlike the call on an invalidated wrapper,
    // which fails with code 0.
    EXPECT_EQ(InvokeId(writable.Get(), kConditions, DISPATCH_METHOD).code, 513);
}

TEST(UserFindSpecs, CopyIsIndependentDownToTheConditions)
{
    ValueState s;
    LcAuPtr<IDispatch> a = NewSpec(s);
    LcOpFindCondition c1, c2;
    c1.SetCondition(3);
    c2.SetCondition(4);
    KernelOf(a.Get())->AddCondition(c1);
    KernelOf(a.Get())->AddCondition(c2);
    InvokeName(a.Get(), "ExplicitName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Pumps")});
    CallResult r = InvokeName(a.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.value.vt, VT_UNKNOWN);
    LcAuPtr<IDispatch> b = AsDispatch(r.value);
    ASSERT_NE(KernelOf(b.Get()), nullptr);
    // Compares the two specifications by value; the steps below then show that they do not share a
    // condition list.
    EXPECT_EQ(*KernelOf(a.Get()), *KernelOf(b.Get()));
    // The copy belongs to no tree, so its wrapper owns it and frees it.
    EXPECT_EQ(InvokeName(b.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> conds = AsDispatch(InvokeName(b.Get(), "Conditions", DISPATCH_METHOD).value);
    EXPECT_EQ(InvokeName(conds.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 2);
    // Removes from the copy, leaving it one condition while the source keeps two. With a shared
    // list both counts would read 1.
    ASSERT_EQ(InvokeName(conds.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(KernelOf(b.Get())->GetNumConditions(), 1);
    EXPECT_EQ(KernelOf(a.Get())->GetNumConditions(), 2);
}

// tkInvalidate on an owning wrapper frees the specification at once, while wrappers of its parts
// may still be held. The test keeps the collection and one adopted condition across that call to
// check that they are cut off too.
TEST(UserFindSpecs, AnInvalidatedSpecificationHasNoConditions)
{
    ValueState s;
    LcAuPtr<IDispatch> w = NewSpec(s);
    LcAuPtr<IDispatch> conds = AsDispatch(InvokeName(w.Get(), "Conditions", DISPATCH_METHOD).value);
    LcAuPtr<IDispatch> fresh = s.Make<tkOpFindCondition>(new LcOpFindCondition, s.Permanent(), true);
    ASSERT_EQ(InvokeName(conds.Get(), "Add", DISPATCH_METHOD, {Dispatch(fresh.Get())}).hr, S_OK);
    ASSERT_EQ(InvokeName(w.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    // Conditions is the exception among the members tried here: it fails with a plain E_FAIL and
    // code 0, where NameMode and Copy answer 513.
    CallResult r = InvokeId(w.Get(), kConditions, DISPATCH_METHOD);
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(InvokeId(w.Get(), kNameMode, DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(w.Get(), "Copy", DISPATCH_METHOD).code, 513);
    // The freed specification took its conditions along: their wrappers and
    // the old collection answer 513 instead of reaching freed memory.
    EXPECT_EQ(InvokeName(fresh.Get(), "Condition", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(conds.Get(), "Clear", DISPATCH_METHOD).code, 513);
}

// ---------------------------------------------------------------------------
// The collection

namespace
{
// A tree specification's level list shown through a collection.
struct Specs
{
    // The collection works directly on this tree's list, so the tree has to outlive it. Members
    // are destroyed in reverse order, so keep tree declared before coll.
    LcOpUserSelectionTreeSpec tree;
    LcAuPtr<IDispatch> coll;
    Specs(const LcOcomLockRef &lock, int count)
    {
        // The entries get groups 10, 11, 12 and so on as marks, so a list of groups shows both
        // which specifications are present and their order. The tree keeps its own copies, as the
        // local spec dies at the end of each round.
        for (int i = 0; i < count; ++i) {
            LcOpUserFindSpec spec;
            spec.SetGroupMode(static_cast<LcOpUserFindSpec::GroupMode>(i + 10));
            tree.AddSpec(spec);
        }
        IDispatch *made = nullptr;
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from the function,
        // which a constructor does not allow.
        EXPECT_EQ(
            tkOpUserFindSpecsColl::Make<tkOpUserFindSpec>(nullptr, nullptr, tree.EditSpecs(), lock, &made),
            S_OK);
        coll = LcAuPtr<IDispatch>::Adopt(made);
    }
    // Reads the marks straight from the kernel tree and not through the collection, so a test sees
    // what was really changed.
    std::vector<unsigned> Groups() const
    {
        std::vector<unsigned> out;
        for (int i = 0; i < tree.GetNumSpecs(); ++i)
            out.push_back(tree.GetSpec(i)->GetGroupMode());
        return out;
    }
    // Script indices start at 1 and kernel indices at 0: Item(2) is tree.GetSpec(1).
    LcAuPtr<IDispatch> Item(int i)
    {
        CallResult r = InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)});
        EXPECT_EQ(r.value.vt, VT_DISPATCH);
        return AsDispatch(r.value);
    }
    int Count() { return InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal; }
};

// A standalone specification carrying a recognisable group number, owned by its wrapper and
// therefore fit to be added, inserted or used as a replacement.
LcAuPtr<IDispatch> NewGroup(ValueState &s, unsigned group)
{
    auto *spec = new LcOpUserFindSpec;
    spec->SetGroupMode(static_cast<LcOpUserFindSpec::GroupMode>(group));
    return s.Make<tkOpUserFindSpec>(spec, s.Permanent(), true);
}
} // namespace

TEST(UserFindSpecsColl, AddInsertAndReplaceAdoptOnlyNewSpecifications)
{
    ValueState s;
    Specs c(s.Writable(), 2);
    EXPECT_EQ(c.Count(), 2);
    // The wrapper points at the very object in the tree, not at a copy, so edits through an item
    // change the tree.
    EXPECT_EQ(KernelOf(c.Item(2).Get()), c.tree.GetSpec(1));
    LcAuPtr<IDispatch> added = NewGroup(s, 20);
    ASSERT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(added.Get())}).hr, S_OK);
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{10, 11, 20}));
    // Adoption moves ownership to the list. If the wrapper still owned the specification, it would
    // be deleted twice.
    EXPECT_EQ(InvokeName(added.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // The collection hands out the wrapper that was added and not a second one for the same
    // object, so both names in a script agree on its state.
    EXPECT_EQ(c.Item(3).Get(), added.Get());
    LcAuPtr<IDispatch> inserted = NewGroup(s, 21);
    ASSERT_EQ(
        InvokeName(c.coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(inserted.Get())})
            .hr,
        S_OK);
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{21, 10, 11, 20}));
    // Takes the wrapper of group 10, now second after the insertion at 1, before it is replaced,
    // to see what becomes of a displaced specification.
    LcAuPtr<IDispatch> old = c.Item(2);
    LcAuPtr<IDispatch> replacement = NewGroup(s, 22);
    ASSERT_EQ(InvokeName(c.coll.Get(), "Replace", DISPATCH_METHOD,
                         {LcAuVariant::I4(2), Dispatch(replacement.Get())})
                  .hr,
              S_OK);
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{21, 22, 11, 20}));
    // The displaced specification is not deleted: it leaves the list and its wrapper becomes the
    // owner, so it still reads 10.
    EXPECT_EQ(InvokeName(old.Get(), "GroupMode", DISPATCH_PROPERTYGET).value.lVal, 10);
    EXPECT_EQ(InvokeName(old.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    // Refused, nothing changes: not new (510), another class or a condition
    // (505), out of range (507).
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(0, 0, 0));
    LcAuPtr<IDispatch> condition = s.Make<tkOpFindCondition>(new LcOpFindCondition, s.Permanent(), true);
    LcAuPtr<IDispatch> spare = NewGroup(s, 23);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(c.Item(1).Get())}).code, 510);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(vec.Get())}).code, 505);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(condition.Get())}).code, 505);
    // With four entries, index 6 lies beyond even the place just after the last one.
    EXPECT_EQ(
        InvokeName(c.coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(6), Dispatch(spare.Get())}).code,
        507);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("x")}).code, 506);
    // A refused call must not take ownership. Otherwise the spare and the condition would belong
    // to nobody and leak.
    EXPECT_EQ(InvokeName(spare.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(condition.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{21, 22, 11, 20}));
}

TEST(UserFindSpecsColl, RemovedSpecificationsLiveOnAndClearedOnesAnswer513)
{
    ValueState s;
    Specs c(s.Writable(), 3);
    LcOpFindCondition kind;
    kind.SetCondition(5);
    // Conditions are added on the kernel side before any wrapper for these specifications exists;
    // the wrappers for them are made on demand below.
    c.tree.EditSpecs()->operator[](0)->AddCondition(kind);
    c.tree.EditSpecs()->operator[](1)->AddCondition(kind);
    LcAuPtr<IDispatch> first = c.Item(1);
    LcAuPtr<IDispatch> second = c.Item(2);
    LcAuPtr<IDispatch> firstConds = AsDispatch(InvokeName(first.Get(), "Conditions", DISPATCH_METHOD).value);
    LcAuPtr<IDispatch> firstCondition =
        AsDispatch(InvokeName(firstConds.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    LcAuPtr<IDispatch> secondConds =
        AsDispatch(InvokeName(second.Get(), "Conditions", DISPATCH_METHOD).value);
    LcAuPtr<IDispatch> secondCondition =
        AsDispatch(InvokeName(secondConds.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);

    // Remove: the specification leaves the tree alive, owned by its wrapper,
    // its conditions reachable through the wrappers taken before.
    ASSERT_EQ(InvokeName(c.coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{10, 12}));
    EXPECT_EQ(InvokeName(second.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The detached specification stays writable. The 0 put here is the mark by which it is
    // recognised when it joins the list again.
    EXPECT_EQ(InvokeName(second.Get(), "GroupMode", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(0)}).hr, S_OK);
    EXPECT_EQ(InvokeName(secondCondition.Get(), "Condition", DISPATCH_PROPERTYGET).value.lVal, 5);

    // Clear through a second collection over the same list: the wrappers of
    // the deleted specifications and of their conditions answer 513.
    IDispatch *made = nullptr;
    // This second collection did not hand out the wrappers held above, yet its Clear has to reach
    // them. Invalidation therefore cannot depend on one collection's own cache.
    ASSERT_EQ(tkOpUserFindSpecsColl::Make<tkOpUserFindSpec>(nullptr, nullptr, c.tree.EditSpecs(),
                                                            s.Writable(), &made),
              S_OK);
    LcAuPtr<IDispatch> other = LcAuPtr<IDispatch>::Adopt(made);
    ASSERT_EQ(InvokeName(other.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(c.tree.GetNumSpecs(), 0);
    EXPECT_EQ(InvokeName(first.Get(), "GroupMode", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(firstCondition.Get(), "Condition", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(firstConds.Get(), "Clear", DISPATCH_METHOD).code, 513);
    // The first collection follows the list as it is now.
    EXPECT_EQ(InvokeName(c.coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 507);
    // On an empty list RemoveLast answers 507, the same code as an index out of range.
    EXPECT_EQ(InvokeName(c.coll.Get(), "RemoveLast", DISPATCH_METHOD).code, 507);
    // The removed one, standalone, may join again.
    ASSERT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(second.Get())}).hr, S_OK);
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{0}));
    EXPECT_EQ(InvokeName(secondCondition.Get(), "Condition", DISPATCH_PROPERTYGET).value.lVal, 5);
    CallResult last = InvokeName(c.coll.Get(), "Last", DISPATCH_METHOD);
    ASSERT_EQ(last.hr, S_OK);
    // After rejoining, the specification is again represented by the wrapper the test has held
    // since before the removal.
    EXPECT_EQ(AsDispatch(last.value).Get(), second.Get());
}

// A specification whose only wrapper is the collection's cached one: Remove
// hands it to that wrapper, which the cache then releases, deleting both
// (the wrapper must own the specification before the cache lets it go).
TEST(UserFindSpecsColl, RemovingAnUnheldSpecificationFreesItWithItsWrapper)
{
    ValueState s;
    Specs c(s.Writable(), 1);
    {
        // The inner scope drops the test's own reference, leaving the collection's cached one.
        // Without it the wrapper would survive Remove and the deletion would not be exercised.
        LcAuPtr<IDispatch> fresh = NewGroup(s, 5);
        ASSERT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(fresh.Get())}).hr, S_OK);
    }
    // The specification is still in the tree after the test let go of its wrapper, because the
    // list has owned it since Add.
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{10, 5}));
    ASSERT_EQ(InvokeName(c.coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{10}));
    // The collection must remain usable after the wrapper it released is gone.
    EXPECT_EQ(InvokeName(c.coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 1);
}

TEST(UserFindSpecsColl, ChangesThroughAReadOnlyCollectionAre503)
{
    ValueState s;
    Specs c(s.ReadOnly(), 2);
    EXPECT_EQ(InvokeName(c.coll.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> fresh = NewGroup(s, 5);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(fresh.Get())}).code, 503);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Clear", DISPATCH_METHOD).code, 503);
    EXPECT_EQ(InvokeName(c.coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 503);
    // An item inherits the lock of the collection it was read from, so a read-only collection
    // cannot be got round by editing its items.
    EXPECT_EQ(InvokeName(c.Item(1).Get(), "NameMode", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(0)}).code, 503);
    EXPECT_EQ(c.Groups(), (std::vector<unsigned>{10, 11}));
    // The refused Add left the specification with its wrapper, which still has to free it.
    EXPECT_EQ(InvokeName(fresh.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
}

TEST(UserFindSpecs, LuaDrivesTheSpecificationAndItsCollection)
{
    ValueState s;
    Specs c(s.Writable(), 1);
    LcAuPtr<IDispatch> fresh = NewSpec(s);
    LcAuPtr<IDispatch> cond = s.Make<tkOpFindCondition>(new LcOpFindCondition, s.Permanent(), true);
    // The script completes the specification, including its condition, before adding it to the
    // collection. The wrappers are shared with the C++ side, so the changes made in Lua can be
    // checked below on the kernel tree.
    RunLua({{"specs", c.coll.Get()}, {"fresh", fresh.Get()}, {"cond", cond.Get()}},
           "assert(fresh.NameMode == 1 and fresh.SearchMode == 3 and fresh.ExplicitIcon == 9)\n"
           "assert(fresh.SelectionSubPaths == false and fresh.SelectionDisjoint == true)\n"
           "fresh.NameMode = 0\n"
           "fresh.ExplicitName = 'All pumps'\n"
           "fresh.GroupMode = 0\n"
           "fresh.ExplicitIcon = 42\n"
           "fresh.Continued = true\n"
           "fresh.SelectionSubPaths = true\n"
           "assert(fresh.SearchMode == 2)\n"
           "assert(fresh.ExplicitIcon == 42)\n"
           "cond.Condition = 1\n"
           "cond:SetAttributeNames('Pump')\n"
           "fresh:Conditions():Add(cond)\n"
           "assert(fresh:Conditions().Count == 1)\n"
           "specs:Add(fresh)\n"
           "assert(specs.Count == 2)\n"
           "assert(fresh.tkOwn == false)\n"
           "assert(code_of(function() specs:Add(fresh) end) ~= '', 'an adopted specification is not new')\n"
           "assert(specs:Item(2).ExplicitName == 'All pumps')\n"
           "local copy = specs:Item(2):Copy()\n"
           "assert(copy.tkOwn == true and copy.ExplicitName == 'All pumps')\n");
    // One specification from the start plus the added one. The copy made at the end of the script
    // is standalone and does not count.
    ASSERT_EQ(c.tree.GetNumSpecs(), 2);
    const LcOpUserFindSpec *added = c.tree.GetSpec(1);
    EXPECT_EQ(added->GetNameMode(), LcOpUserFindSpec::eNAME_EXPLICIT);
    EXPECT_EQ(added->GetGroupMode(), LcOpUserFindSpec::eGROUP_ALL);
    EXPECT_EQ(added->IsContinued(), 1);
    // The script never put SearchMode: the 2 comes from setting SelectionSubPaths to true on the
    // default 3.
    EXPECT_EQ(added->GetSearchMode(), 2u);
    ASSERT_EQ(added->GetNumConditions(), 1);
    EXPECT_EQ(added->GetCondition(0)->GetCondition(), 1u);
}
