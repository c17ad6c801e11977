// Find specifications and finds for scripts: the defaults, conditions built
// through the conditions collection, FindAll against a brute-force walk of
// the same model, the search selection and its kept wrapper, the find's own
// specification, the first-match loop, the lock cases and Lua.
#include <functional>
#include <set>

#include "convert/LcOcomValueConvert.h"

#include "SelectTestKit.h"
#include "find/tkOpFindCondition.h"
#include "find/tkOpFindSpec.h"
#include "scene/tkOaPath.h"
#include "variant/LcAuSafeArray.h"

using namespace findtest;
using namespace selecttest;

namespace
{
// Identifiers count per interface, not across them: 1610809344 is Conditions on a specification
// and FindSpec on a find, and 1610809347 is ResultDisjoint on the one and Find on the other.
// Passing one to the wrong kind of object would name a different member.
constexpr DISPID kConditions = 1610809344, kSelection = 1610809345, kResultDisjoint = 1610809347,
                 kSearchMode = 1610809349;
constexpr DISPID kFindSpec = 1610809344, kFindAll = 1610809346, kFind = 1610809347;

// The kernel's test model plus factories for wrappers bound to its lock set. Declare it first in a
// test, so that the wrappers made from it are destroyed before the model and its locks.
struct Model
{
    FindTestModel m;
    // Must run before Set(), which dereferences the lock set found for this state.
    Model() { InstallLockSet(&m.state); }
    LcOcomLockSet &Set() { return *LcOcomLockSet::Of(&m.state); }
    LcAuPtr<IDispatch> NewSpec()
    {
        tkOpFindSpec *w = nullptr;
        EXPECT_EQ(tkOpFindSpec::CreateInstance(&w), S_OK);
        // The last argument tells whether the wrapper owns the kernel object: true for a fresh
        // heap object as here, false where a test attaches a local one.
        w->Attach(new LcOpFindSpec, Set().GetPermanent(), true);
        return LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpFindSpec *>(w));
    }
    LcAuPtr<IDispatch> NewFind()
    {
        tkOpFind *w = nullptr;
        EXPECT_EQ(tkOpFind::CreateInstance(&w), S_OK);
        // The kernel find gets the state but no specification, so a FindSpec read fails with
        // E_FAIL until one has been put.
        w->Attach(new LcOpFind(&m.state), Set().GetPermanent(), true);
        return LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpFind *>(w));
    }
    // An empty list gives an empty selection to collect into. A null name gives a start above the
    // named paths: searches from {nullptr} reach Pump 1, Impeller, Beam and Wall A.
    LcAuPtr<IDispatch> NewSelection(std::vector<const char *> names)
    {
        return Wrap(new LcOpSelection(m.Select(names)), Set().GetPermanent(), true);
    }
};

// An in-out Boolean argument.
LcAuVariant ByRef(VARIANT_BOOL *flag)
{
    // The variant holds only the address, so the flag must outlive the call. Find writes its
    // answer through it, which lets a loop pass the same flag again.
    LcAuVariant v;
    v.vt = VT_BYREF | VT_BOOL;
    v.pboolVal = flag;
    return v;
}

// Takes the object out of a call's result. A failed call is recorded without ending the test, and
// both a non-object value and a null object come back as an empty pointer, so callers that go on
// to use the result assert it first.
LcAuPtr<IDispatch> Object(const CallResult &r)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    if (r.value.vt == VT_DISPATCH || r.value.vt == VT_UNKNOWN)
        return LcAuPtr<IDispatch>(static_cast<IDispatch *>(r.value.pdispVal));
    return LcAuPtr<IDispatch>();
}

// One condition as a script writes it and as the kernel holds it.
struct Cond
{
    const char *attrib;
    // Null means the condition tests the attribute alone: AddConditions then sets no property
    // names, and BruteForce leaves out the 0x04 bit.
    const char *property;
    unsigned kind;
    // VT_EMPTY means the condition has no value: the script side puts none and the kernel side
    // gets an empty LcOaData.
    LcAuVariant value;
    // Conditions of one group must all hold, and a path matches when one group holds. Name "Beam",
    // then Count >= 5 in a new group, finds Impeller and Beam; name "*" and Count < 5 in one group
    // finds only Pump 1.
    bool newGroup = false;
    bool negate = false;
    bool ignoreCase = false;
};

LcOaData DataOf(const LcAuVariant &v)
{
    // A value that cannot be converted records a failure but still returns, so the walk goes on
    // with whatever d holds then.
    LcOaData d;
    EXPECT_TRUE(VariantToData(v, &d));
    return d;
}

// Adds the conditions through the find specification's collection, as a
// script does.
void AddConditions(IDispatch *spec, const std::vector<Cond> &conds, const LcOcomLockRef &lock)
{
    // An ASSERT in this helper leaves only the helper. The calling test carries on, with the
    // conditions added up to that point.
    LcAuPtr<IDispatch> coll = Object(InvokeId(spec, kConditions, DISPATCH_METHOD));
    ASSERT_TRUE(coll);
    for (const Cond &c : conds) {
        tkOpFindCondition *w = nullptr;
        ASSERT_EQ(tkOpFindCondition::CreateInstance(&w), S_OK);
        // Each condition gets a wrapper and a kernel object of its own. The local pointer goes at
        // the end of the pass, so the collection has to keep the condition without it.
        w->Attach(new LcOpFindCondition, lock, true);
        LcAuPtr<IDispatch> cond = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpFindCondition *>(w));
        ASSERT_EQ(
            InvokeName(cond.Get(), "SetAttributeNames", DISPATCH_METHOD, {LcAuVariant::Str(c.attrib)}).hr,
            S_OK);
        if (c.property) {
            ASSERT_EQ(
                InvokeName(cond.Get(), "SetPropertyNames", DISPATCH_METHOD, {LcAuVariant::Str(c.property)})
                    .hr,
                S_OK);
        }
        InvokeName(cond.Get(), "Condition", DISPATCH_PROPERTYPUT,
                   {LcAuVariant::I4(static_cast<int>(c.kind))});
        if (c.value.vt != VT_EMPTY) {
            ASSERT_EQ(InvokeName(cond.Get(), "value", DISPATCH_PROPERTYPUT, {c.value}).hr, S_OK);
        }
        // The property has the opposite sense to the field: a condition that opens a new group
        // puts False here, while BruteForce sets bit 0x40 for it. Dropping the negation would
        // merge or split the groups and change which paths match.
        InvokeName(cond.Get(), "StartGroup", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(!c.newGroup)});
        InvokeName(cond.Get(), "NegateCondition", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(c.negate)});
        // Also negated: ignoreCase puts False here and sets 0x10 in the kernel flags.
        InvokeName(cond.Get(), "ValueCaseSensitive", DISPATCH_PROPERTYPUT,
                   {LcAuVariant::Bool(!c.ignoreCase)});
        ASSERT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(cond.Get())}).hr, S_OK);
    }
}

// The matches of a depth-first walk below (and at) every path of `where`,
// each tested with the kernel's own condition vector.
std::string BruteForce(FindTestModel &m, const std::vector<Cond> &conds, bool disjoint,
                       std::vector<const char *> where)
{
    LcOpFindConditionVector v;
    for (const Cond &c : conds) {
        // The flags must say the same as the properties put in AddConditions, or the two searches
        // compare different conditions. A property condition that opens a group gives 0x05 | 0x40
        // = 0x45, one that ignores case 0x05 | 0x10 = 0x15, and a negated attribute-only one 0x01
        // | 0x20 = 0x21.
        unsigned flags = (c.property ? 0x05u : 0x01u) | (c.newGroup ? 0x40u : 0) | (c.negate ? 0x20u : 0) |
                         (c.ignoreCase ? 0x10u : 0);
        v.PushBackCopy(m.Condition(c.attrib, c.property, c.kind,
                                   c.value.vt == VT_EMPTY ? LcOaData() : DataOf(c.value), flags));
    }
    LcOpFindContext context(&m.state);
    LcOpSelection out;
    std::set<const LcOaPathLink *> seen;
    // A std::function rather than a plain lambda, because the walk calls itself through its own
    // captured name.
    std::function<void(const LcOaPathLink *)> walk = [&](const LcOaPathLink *l) {
        // Start paths may lie below one another. Starting at both Pump 1 and Impeller, which is
        // below it, would otherwise visit Impeller twice.
        if (!seen.insert(l).second)
            return;
        // A path is tested before its children, so matches are added parent first, in depth-first
        // order.
        if (v.IsMatch(l, &context, nullptr)) {
            out.AddPath(l);
            // Disjoint results hold no path below another, so the walk stops at a match. For names
            // containing "p" in either case this gives Pump 1 alone, where the full walk gives
            // Pump 1 and Impeller.
            if (disjoint)
                return;
        }
        for (const LcOaPathLink *c = l->GetFirstChild(); c; c = c->GetNextSibling())
            walk(c);
    };
    LcOpSelection start = m.Select(where);
    for (int i = 0; i < start.GetNumPaths(); ++i)
        walk(start.GetPath(i));
    return m.Show(out);
}
} // namespace

TEST(FindSpec, ANewSpecificationSearchesNothingUntilItsSelectionIsSet)
{
    Model s;
    LcAuPtr<IDispatch> spec = s.NewSpec();
    // Runs the same reads by identifier and by name, so that both ways of reaching a member are
    // held to the same defaults.
    for (bool byName : {false, true}) {
        CallResult r = byName ? InvokeName(spec.Get(), "ResultDisjoint", DISPATCH_PROPERTYGET)
                              : InvokeId(spec.Get(), kResultDisjoint, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.value.boolVal, VARIANT_TRUE);
        r = byName ? InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYGET)
                   : InvokeId(spec.Get(), kSearchMode, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.value.lVal, 3);
        LcAuPtr<IDispatch> conds = Object(byName ? InvokeName(spec.Get(), "Conditions", DISPATCH_METHOD)
                                                 : InvokeId(spec.Get(), kConditions, DISPATCH_METHOD));
        EXPECT_EQ(InvokeName(conds.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
    }
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(spec.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOpFindSpec");

    LcAuPtr<IDispatch> find = s.NewFind();
    // Bound to nothing before its first search.
    EXPECT_EQ(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYGET).hr, E_FAIL);
    ASSERT_EQ(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())}).hr, S_OK);
    LcAuPtr<IDispatch> none = Object(InvokeId(find.Get(), kFindAll, DISPATCH_METHOD));
    ASSERT_TRUE(none);
    // A search without matches still returns a selection object, with no paths in it, rather than
    // a null one.
    EXPECT_EQ(SelectionOf(none.Get())->GetNumPaths(), 0);
    EXPECT_EQ(InvokeName(none.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Find with an empty search selection: first turns false, no path, and
    // so does the next call.
    VARIANT_BOOL first = VARIANT_TRUE;
    // The first pass enters with the flag true and starts a search. It leaves the flag false, so
    // the second pass takes the continuing path with the same expectations.
    for (int call = 0; call < 2; ++call) {
        CallResult r = InvokeId(find.Get(), kFind, DISPATCH_METHOD, {ByRef(&first)});
        ASSERT_EQ(r.hr, S_OK) << r.description;
        EXPECT_EQ(first, VARIANT_FALSE);
        // Finding nothing is a successful call whose value is an object variant holding null,
        // neither an error nor VT_EMPTY.
        EXPECT_TRUE(r.value.vt == VT_DISPATCH && !r.value.pdispVal) << r.value.vt;
    }

    // Nothing as the selection: the whole model; without conditions and
    // with disjoint results, only the topmost paths, as the kernel finds.
    ASSERT_EQ(InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).hr, S_OK);
    // Put again after the selection changed, because the find searches with a specification of its
    // own and not with the caller's object.
    ASSERT_EQ(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())}).hr, S_OK);
    LcAuPtr<IDispatch> all = Object(InvokeName(find.Get(), "FindAll", DISPATCH_METHOD));
    LcOpFindSpec kernelSpec;
    // The kernel's counterpart of putting Nothing as the selection.
    kernelSpec.SelectAll();
    LcOpFind kernelFind(&s.m.state, &kernelSpec);
    LcOpSelection expect;
    kernelFind.FindAll(&expect);
    // Without this, the comparison that follows would also pass if both searches found nothing.
    EXPECT_GT(expect.GetNumPaths(), 0);
    EXPECT_EQ(s.m.Show(*SelectionOf(all.Get())), s.m.Show(expect));
    EXPECT_TRUE(SelectionOf(all.Get())->IsDisjoint());
    // After a search the find shows the specification it holds.
    LcAuPtr<IDispatch> held = Object(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(held);
    EXPECT_EQ(InvokeName(held.Get(), "SearchMode", DISPATCH_PROPERTYGET).value.lVal, 3);
    LcAuPtr<IDispatch> again = Object(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYGET));
    // Repeated reads hand out the same wrapper while one is held, so a script can compare the
    // objects by identity.
    EXPECT_EQ(again.Get(), held.Get());
}

TEST(FindSpec, FindAllEqualsABruteForceWalkInATableOfCases)
{
    Model s;
    struct Case
    {
        std::vector<Cond> conds;
        bool disjoint;
        std::vector<const char *> where;
        // The brute-force walk uses the kernel's own matching, so a change in that matching would
        // alter both results alike. The fixed names catch that.
        const char *literal; // the expected names, where the case pins them
    };
    // The conditions test the Name property, while the results list the paths' labels: a Name
    // equal to "Pump" finds the path shown as Pump 1. The trailing Booleans of a condition are
    // newGroup, negate and ignoreCase, in that order.
    const Case cases[] = {
        {{{"Equipment", "Name", LcOpFindCondition::eEQUALS, LcAuVariant::Str("Pump")}},
         true,
         {nullptr},
         "Pump 1"},
        {{{"Equipment", "Name", LcOpFindCondition::eEQUALS, LcAuVariant::Str("pump")}}, true, {nullptr}, ""},
        {{{"Equipment", "Name", LcOpFindCondition::eEQUALS, LcAuVariant::Str("pump"), false, false, true}},
         true,
         {nullptr},
         "Pump 1"},
        {{{"Equipment", "Name", LcOpFindCondition::eCONTAINS, LcAuVariant::Str("p"), false, false, true}},
         false,
         {nullptr},
         "Pump 1,Impeller"},
        {{{"Equipment", "Name", LcOpFindCondition::eCONTAINS, LcAuVariant::Str("p"), false, false, true}},
         true,
         {nullptr},
         "Pump 1"},
        {{{"Equipment", "Name", LcOpFindCondition::eWILDCARD, LcAuVariant::Str("*e*")}},
         false,
         {nullptr},
         "Impeller,Beam"},
        {{{"Equipment", "Name", LcOpFindCondition::eWILDCARD, LcAuVariant::Str("B??m")}},
         true,
         {nullptr},
         "Beam"},
        // Two groups: the beam, or anything counted at least 5 times.
        {{{"Equipment", "Name", LcOpFindCondition::eEQUALS, LcAuVariant::Str("Beam")},
          {"Equipment", "Count", LcOpFindCondition::eGREATER_EQUAL, LcAuVariant::I4(5), true}},
         false,
         {nullptr},
         "Impeller,Beam"},
        // One group of two: named anything and counted fewer than 5 times.
        {{{"Equipment", "Name", LcOpFindCondition::eWILDCARD, LcAuVariant::Str("*")},
          {"Equipment", "Count", LcOpFindCondition::eLESS_THAN, LcAuVariant::I4(5)}},
         false,
         {nullptr},
         "Pump 1"},
        // Negated: what has no equipment, within a selection.
        {{{"Equipment", nullptr, LcOpFindCondition::eATTRIB, LcAuVariant(), false, true}},
         false,
         {"Wall A", "Beam", "?"},
         "Wall A,?"},
        {{{"Material", "Finish", LcOpFindCondition::eCONTAINS, LcAuVariant::Str("wall")}},
         true,
         {nullptr},
         "Wall A"},
        {{{"Equipment", "Name", LcOpFindCondition::eEQUALS, LcAuVariant::Str("Beam")}}, true, {"Pump 1"}, ""},
    };
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> spec = s.NewSpec();
        AddConditions(spec.Get(), c.conds, s.Set().GetPermanent());
        LcAuPtr<IDispatch> where = s.NewSelection(c.where);
        // Needed in each case, since a new specification has an empty search selection and would
        // find nothing.
        ASSERT_EQ(InvokeName(spec.Get(), "selection", DISPATCH_PROPERTYPUT, {Dispatch(where.Get())}).hr,
                  S_OK);
        ASSERT_EQ(
            InvokeId(spec.Get(), kResultDisjoint, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(c.disjoint)}).hr,
            S_OK);
        LcAuPtr<IDispatch> find = s.NewFind();
        // The specification is complete before it is put, because the find takes over its contents
        // at this point.
        ASSERT_EQ(InvokeName(find.Get(), "FindSpec", DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())}).hr, S_OK);
        LcAuPtr<IDispatch> found = Object(InvokeId(find.Get(), kFindAll, DISPATCH_METHOD));
        ASSERT_TRUE(found);
        std::string got = s.m.Show(*SelectionOf(found.Get()));
        EXPECT_EQ(got, BruteForce(s.m, c.conds, c.disjoint, c.where)) << c.literal;
        EXPECT_EQ(got, c.literal);
        if (c.disjoint) {
            EXPECT_TRUE(SelectionOf(found.Get())->IsDisjoint());
        }
    }
}

// Reading the selection twice must give one wrapper, and that wrapper is a view into the
// specification, while the put copies its argument.
TEST(FindSpec, TheSearchSelectionIsKeptAndTheModeAndFlagStoreAsGiven)
{
    Model s;
    LcAuPtr<IDispatch> spec = s.NewSpec();
    LcAuPtr<IDispatch> where = s.NewSelection({"Pump 1", "Beam"});
    ASSERT_EQ(InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(where.Get())}).hr, S_OK);
    LcAuPtr<IDispatch> a = Object(InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> b = Object(InvokeName(spec.Get(), "selection", DISPATCH_PROPERTYGET));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(s.m.Show(*SelectionOf(a.Get())), "Pump 1,Beam");
    // The view does not own the selection, unlike the result of FindAll, which reports tkOwn as
    // true.
    EXPECT_EQ(InvokeName(a.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // The argument was copied: changing it later changes nothing here.
    SelectionOf(where.Get())->SelectNone();
    EXPECT_EQ(s.m.Show(*SelectionOf(a.Get())), "Pump 1,Beam");

    // The mode has no range check: 77 and -4 are accepted and read back unchanged, just like 1 to
    // 3.
    for (std::int32_t mode : {1, 2, 3, 77, -4}) {
        ASSERT_EQ(InvokeId(spec.Get(), kSearchMode, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(mode)}).hr, S_OK);
        EXPECT_EQ(InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYGET).value.lVal, mode);
    }
    LcAuVariant one;
    one.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so 1 is neither of the two Boolean constants. The property was true by
    // default and must read back as false after this put.
    one.boolVal = 1;
    ASSERT_EQ(InvokeId(spec.Get(), kResultDisjoint, DISPATCH_PROPERTYPUT, {one}).hr, S_OK);
    EXPECT_EQ(InvokeId(spec.Get(), kResultDisjoint, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);

    // Refused arguments: another kind 505, none for the find 500.
    LcAuPtr<IDispatch> find = s.NewFind();
    EXPECT_EQ(InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(find.Get())}).code, 505);
    EXPECT_EQ(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(where.Get())}).code, 505);
    // Null has a different meaning for each member: as a specification's selection it stands for
    // the whole model, but a find refuses it as its specification.
    EXPECT_EQ(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 500);
}

TEST(FindSpec, WritesThroughAReadOnlySpecificationAre503AndReadsPass)
{
    Model s;
    // Declared before its wrapper and attached without ownership, so it outlives the wrapper and
    // can be inspected directly.
    LcOpFindSpec held;
    tkOpFindSpec *w = nullptr;
    ASSERT_EQ(tkOpFindSpec::CreateInstance(&w), S_OK);
    w->Attach(&held, s.Set().GetReadOnly(), false);
    LcAuPtr<IDispatch> ro = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpFindSpec *>(w));
    LcAuPtr<IDispatch> where = s.NewSelection({"Pump 1"});
    // Each value put here differs from the default (false against 1, mode 1 against 3, one path
    // against none), so a write that got through would show in the checks on held.
    EXPECT_EQ(InvokeId(ro.Get(), kResultDisjoint, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)}).code,
              503);
    EXPECT_EQ(InvokeId(ro.Get(), kSearchMode, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}).code, 503);
    EXPECT_EQ(InvokeId(ro.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(where.Get())}).code, 503);
    EXPECT_EQ(held.IsResultDisjoint(), 1);
    EXPECT_EQ(held.GetSearchMode(), 3u);
    EXPECT_EQ(held.GetExplicitSelection().GetNumPaths(), 0);
    EXPECT_EQ(InvokeId(ro.Get(), kSearchMode, DISPATCH_PROPERTYGET).value.lVal, 3);
    // Its conditions collection is read-only too.
    LcAuPtr<IDispatch> conds = Object(InvokeId(ro.Get(), kConditions, DISPATCH_METHOD));
    EXPECT_EQ(InvokeName(conds.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The collection takes over the read-only lock of the specification it came from, so its
    // changes are refused with the same code.
    EXPECT_EQ(InvokeName(conds.Get(), "Clear", DISPATCH_METHOD).code, 503);
}

TEST(FindSpec, ViewsIntoASpecificationThatGoesAnswer513)
{
    Model s;
    LcAuPtr<IDispatch> spec = s.NewSpec();
    AddConditions(spec.Get(), {{"Equipment", "Name", LcOpFindCondition::eEQUALS, LcAuVariant::Str("Pump")}},
                  s.Set().GetPermanent());
    LcAuPtr<IDispatch> conds = Object(InvokeId(spec.Get(), kConditions, DISPATCH_METHOD));
    LcAuPtr<IDispatch> item =
        Object(InvokeName(conds.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    // All three views are fetched before the specification is invalidated, as afterwards it no
    // longer hands any out.
    LcAuPtr<IDispatch> sel = Object(InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYGET));
    ASSERT_EQ(InvokeName(spec.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(item.Get(), "Condition", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(sel.Get(), "IsNoneSelected", DISPATCH_METHOD).code, 513);
    // The collection outlives its specification's object but changes nothing.
    EXPECT_EQ(InvokeName(conds.Get(), "Clear", DISPATCH_METHOD).code, 513);
    // The invalidated specification itself fails with plain E_FAIL, whereas the views taken from
    // it earlier answer with the coded error 513.
    EXPECT_EQ(InvokeId(spec.Get(), kConditions, DISPATCH_METHOD).hr, E_FAIL);
    EXPECT_EQ(InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYGET).hr, E_FAIL);

    // A find's own specification: its view answers 513 once the find goes,
    // and a FindSpec put detaches the conditions it replaces.
    LcAuPtr<IDispatch> spec2 = s.NewSpec();
    AddConditions(spec2.Get(), {{"Equipment", "Name", LcOpFindCondition::eEQUALS, LcAuVariant::Str("Beam")}},
                  s.Set().GetPermanent());
    LcAuPtr<IDispatch> find = s.NewFind();
    ASSERT_EQ(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(spec2.Get())}).hr, S_OK);
    // Run for its effect only, and the result is dropped: after a search the find shows the
    // specification it holds, which the next read needs.
    Object(InvokeId(find.Get(), kFindAll, DISPATCH_METHOD));
    LcAuPtr<IDispatch> own = Object(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> ownConds = Object(InvokeId(own.Get(), kConditions, DISPATCH_METHOD));
    LcAuPtr<IDispatch> ownItem =
        Object(InvokeName(ownConds.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    // This replaces the contents of the find's specification but not the specification itself: the
    // old condition's view goes stale with 513, while the view of the specification still answers.
    ASSERT_EQ(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(spec2.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeName(ownItem.Get(), "Condition", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(own.Get(), "SearchMode", DISPATCH_PROPERTYGET).hr, S_OK);
    // Drops the test's only pointer to the find. Its specification goes with it, although spec2,
    // from which it was filled, is still alive.
    find = LcAuPtr<IDispatch>();
    EXPECT_EQ(InvokeName(own.Get(), "SearchMode", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(ownConds.Get(), "Clear", DISPATCH_METHOD).code, 513);
}

TEST(FindSpec, LuaBuildsASpecificationAndFindsAll)
{
    Model s;
    LcAuPtr<IDispatch> spec = s.NewSpec(), find = s.NewFind();
    tkOpFindCondition *w = nullptr;
    ASSERT_EQ(tkOpFindCondition::CreateInstance(&w), S_OK);
    w->Attach(new LcOpFindCondition, s.Set().GetPermanent(), true);
    LcAuPtr<IDispatch> cond = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpFindCondition *>(w));
    LcAuPtr<IDispatch> where = s.NewSelection({nullptr});
    // ResultDisjoint is put before find.FindSpec takes the specification, so the find sees it. The
    // result may then hold a path together with one below it, which is why IsDisjoint must be
    // false.
    RunLua({{"spec", spec.Get()}, {"find", find.Get()}, {"cond", cond.Get()}, {"where", where.Get()}},
           "cond:SetAttributeNames('Equipment')\n"
           "cond:SetPropertyNames('Name')\n"
           "cond.Condition = 13\n"
           "cond.value = '*'\n"
           "spec:Conditions():Add(cond)\n"
           "spec.selection = where\n"
           "spec.ResultDisjoint = false\n"
           "assert(spec.SearchMode == 3)\n"
           "find.FindSpec = spec\n"
           "local all = find:FindAll()\n"
           "assert(all:IsDisjoint() == false)\n"
           "assert(find.FindSpec.ResultDisjoint == false)\n"
           "local copy = spec:Copy()\n"
           "assert(copy:Conditions().Count == 1)\n");
}

TEST(FindSpec, AFirstMatchLoopVisitsTheKernelsMatchesInOrderWithTheirValues)
{
    Model s;
    for (bool disjoint : {true, false}) {
        LcAuPtr<IDispatch> spec = s.NewSpec();
        // Two groups: named anything, or counted at least 5 times.
        AddConditions(spec.Get(),
                      {{"Equipment", "Name", LcOpFindCondition::eWILDCARD, LcAuVariant::Str("*")},
                       {"Equipment", "Count", LcOpFindCondition::eGREATER_EQUAL, LcAuVariant::I4(5), true}},
                      s.Set().GetPermanent());
        LcAuPtr<IDispatch> where = s.NewSelection({nullptr});
        InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(where.Get())});
        InvokeId(spec.Get(), kResultDisjoint, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(disjoint)});
        LcAuPtr<IDispatch> find = s.NewFind();
        InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())});

        // The kernel's own stepwise search over the same specification.
        LcOpFindSpec kernelSpec(*tkOpFindSpec::Unwrap(spec.Get(), false));
        LcOpFind kernel(&s.m.state, &kernelSpec);
        std::vector<const LcOaPathLink *> expect;
        for (LcOpFind::Result r = kernel.FindFirst(); r == LcOpFind::eFOUND; r = kernel.FindNext())
            expect.push_back(kernel.GetCurrentPath());
        // An empty expectation would let a Find that never finds anything pass.
        ASSERT_FALSE(expect.empty());

        VARIANT_BOOL first = VARIANT_TRUE;
        std::vector<const LcOaPathLink *> got;
        // The bound stops a Find that never reports the end. Three matches take four calls, the
        // last one returning null; if the bound is reached, the list is too long and the
        // comparison with expect fails.
        for (int guard = 0; guard < 20; ++guard) {
            // Fresh in each pass and therefore VT_EMPTY, which is what lets the last pass show
            // that Find left it untouched.
            LcAuVariant values;
            LcAuVariant valuesRef;
            valuesRef.vt = VT_BYREF | VT_VARIANT;
            valuesRef.pvarVal = &values;
            CallResult r = InvokeId(find.Get(), kFind, DISPATCH_METHOD, {ByRef(&first), valuesRef});
            ASSERT_EQ(r.hr, S_OK) << r.description;
            // Find clears the flag on the starting call too, so the next pass continues the search
            // instead of starting over.
            EXPECT_EQ(first, VARIANT_FALSE);
            ASSERT_EQ(r.value.vt, VT_DISPATCH);
            if (!r.value.pdispVal) {
                EXPECT_EQ(values.vt, VT_EMPTY); // untouched when nothing is found
                break;
            }
            const LcOaBasePath *path = tkOaPath::Unwrap(r.value.pdispVal, false);
            ASSERT_NE(path, nullptr);
            // Reduced to the link in the scene, so that the matches can be compared with the
            // kernel's by pointer.
            got.push_back(path->FindLink());
            EXPECT_EQ(InvokeName(r.value.pdispVal, "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal,
                      VARIANT_TRUE);
            // One value per condition, from the array base.
            ASSERT_EQ(values.vt, VT_ARRAY | VT_VARIANT);
            std::int32_t lower = 0, upper = 0;
            SafeArrayGetLBound(values.parray, 1, &lower);
            SafeArrayGetUBound(values.parray, 1, &upper);
            EXPECT_EQ(lower, GetArrayBase());
            // The upper bound is inclusive, so two conditions give bounds 0 to 1 with base 0 and 1
            // to 2 with base 1.
            EXPECT_EQ(upper - lower + 1, 2);
        }
        // Compares order as well as content, which the list of names below does not pin down to
        // particular links.
        EXPECT_EQ(got, expect) << disjoint;
        EXPECT_EQ(s.m.Show([&] {
            LcOpSelection sel;
            for (auto *l : got)
                sel.AddPath(l);
            return sel;
        }()),
                  disjoint ? "Pump 1,Beam" : "Pump 1,Impeller,Beam");
        // Once done, a further call finds nothing; a new first call starts over.
        CallResult r = InvokeId(find.Get(), kFind, DISPATCH_METHOD, {ByRef(&first)});
        EXPECT_TRUE(r.value.vt == VT_DISPATCH && !r.value.pdispVal);
        // Setting the flag again is all it takes to restart. The find keeps its specification, and
        // the first match comes back.
        first = VARIANT_TRUE;
        r = InvokeName(find.Get(), "Find", DISPATCH_METHOD, {ByRef(&first)});
        ASSERT_EQ(r.value.vt, VT_DISPATCH);
        ASSERT_NE(r.value.pdispVal, nullptr);
        EXPECT_EQ(tkOaPath::Unwrap(r.value.pdispVal, false)->FindLink(), expect[0]);
    }
}

TEST(FindSpec, LuaStepsThroughTheMatchesAndCollectsThemInASelection)
{
    Model s;
    LcAuPtr<IDispatch> spec = s.NewSpec();
    AddConditions(spec.Get(), {{"Equipment", "Name", LcOpFindCondition::eWILDCARD, LcAuVariant::Str("*")}},
                  s.Set().GetPermanent());
    LcAuPtr<IDispatch> where = s.NewSelection({nullptr});
    InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(where.Get())});
    InvokeId(spec.Get(), kResultDisjoint, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)});
    LcAuPtr<IDispatch> find = s.NewFind();
    LcAuPtr<IDispatch> collected = s.NewSelection({});
    // In Lua the in-out arguments come back as extra results after the path, and a null path
    // arrives as nil, which ends the loop. Each path is added twice on purpose: the three matches
    // must still leave a count of 3, so a duplicate is not counted.
    RunLua({{"spec", spec.Get()}, {"find", find.Get()}, {"collected", collected.Get()}},
           "find.FindSpec = spec\n"
           "local path, first, values = find:Find(true)\n"
           "assert(first == false)\n"
           "local n = 0\n"
           "while path do\n"
           "  n = n + 1\n"
           "  assert(values[1] ~= nil, 'the name the condition found')\n"
           "  collected:Paths():Add(path)\n"
           "  collected:Paths():Add(path)\n"
           "  path, first, values = find:Find(first)\n"
           "end\n"
           "assert(n == 3, n)\n"
           "assert(collected:Paths().Count == 3)\n"
           "assert(collected:IsSelectionSelected(find:FindAll()))\n"
           "assert(code_of(function() collected:Paths():RemoveLast() end) ~= '')\n");
    // Read through the wrapper made in C++, which shows that the script's additions reached the
    // selection behind it.
    EXPECT_EQ(s.m.Show(*SelectionOf(collected.Get())), "Pump 1,Impeller,Beam");
}

TEST(FindSpec, ACopiedFindOwnsItsSpecificationAndOutlivesTheOriginal)
{
    Model s;
    LcAuPtr<IDispatch> spec = s.NewSpec();
    AddConditions(spec.Get(), {{"Equipment", "Name", LcOpFindCondition::eEQUALS, LcAuVariant::Str("Beam")}},
                  s.Set().GetPermanent());
    LcAuPtr<IDispatch> where = s.NewSelection({nullptr});
    InvokeId(spec.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(where.Get())});
    LcAuPtr<IDispatch> find = s.NewFind();
    InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())});
    Object(InvokeId(find.Get(), kFindAll, DISPATCH_METHOD));
    CallResult r = InvokeName(find.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(r.hr, S_OK) << r.description;
    LcAuPtr<IDispatch> copy;
    // Copy returns its object as IUnknown, so the dispatch interface is asked for instead of
    // casting the pointer.
    ASSERT_EQ(r.value.punkVal->QueryInterface(IID_ItkOpFind, reinterpret_cast<void **>(copy.Out())), S_OK);
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> ownSpec = Object(InvokeId(find.Get(), kFindSpec, DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> copySpec = Object(InvokeId(copy.Get(), kFindSpec, DISPATCH_PROPERTYGET));
    ASSERT_TRUE(copySpec);
    // Compares the kernel specifications and not the wrappers, since two different wrappers could
    // still refer to one shared specification.
    EXPECT_NE(tkOpFindSpec::Unwrap(ownSpec.Get(), false), tkOpFindSpec::Unwrap(copySpec.Get(), false));
    // The original goes; the copy keeps searching with its own specification.
    find = LcAuPtr<IDispatch>();
    // Shows that the original find is really gone, so the search that follows cannot be leaning on
    // its specification.
    EXPECT_EQ(InvokeName(ownSpec.Get(), "SearchMode", DISPATCH_PROPERTYGET).code, 513);
    LcAuPtr<IDispatch> found = Object(InvokeId(copy.Get(), kFindAll, DISPATCH_METHOD));
    ASSERT_TRUE(found);
    EXPECT_EQ(s.m.Show(*SelectionOf(found.Get())), "Beam");
    // A find never bound to a specification copies as unbound.
    LcAuPtr<IDispatch> fresh = s.NewFind();
    CallResult c = InvokeName(fresh.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(c.hr, S_OK);
    LcAuPtr<IDispatch> freshCopy;
    ASSERT_EQ(c.value.punkVal->QueryInterface(IID_ItkOpFind, reinterpret_cast<void **>(freshCopy.Out())),
              S_OK);
    // The same answer an unbound find gives, so copying neither fails for lack of a specification
    // nor makes one up.
    EXPECT_EQ(InvokeId(freshCopy.Get(), kFindSpec, DISPATCH_PROPERTYGET).hr, E_FAIL);
}
