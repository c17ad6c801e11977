// Selection sets by automation over a real plant in a real review: the
// factory's set, explicit sets and saved searches (whose selection is the
// kernel's own find of the search), the review's collection of sets with
// adoption, removal and clearing, comments, dates, the state events, the
// lock cases, and sets kept in a saved document.
#include <set>

#include "ViewTestKit.h"
#include "find/tkOpFindSpec.h"
#include "find/tkOpSelection.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "search/LcOpFind.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/StateTestKit.h"
#include "view/tkOpSelectionSet.h"

using namespace statetest;
using namespace viewtest;

namespace
{
// Members of the state object. In hexadecimal they are 0x6003000F and 0x6003000C, so they follow
// the same numbering as the set's ids below.
constexpr DISPID kObjectFactory = 1610809359, kSelectionSets = 1610809356;
// The set's members by id.
constexpr DISPID kSelection = 0x60030000, kName = 0x60030002, kAuthor = 0x60030004, kDate = 0x60030006,
                 kComments = 0x60030008, kIsImplicit = 0x60040000, kImplicitFindSpec = 0x60040001;

std::string ErrorText(int code)
{
    return LcOcomModuleErrorString(code);
}

// A script with E500 … E513 standing for the quoted error texts.
std::string WithErrors(std::string script)
{
    // Each code becomes a Lua long string, so E513 turns into [[...]] around its text. Such a
    // string needs no escapes, even where the text holds quotes. A token is replaced wherever it
    // stands, so a script must not use E500 to E513 for anything else.
    for (int code = 513; code >= 500; --code) {
        const std::string token = "E" + std::to_string(code);
        const std::string text = "[[" + ErrorText(code) + "]]";
        // The search resumes at the place just replaced, so the loop ends only if an error text
        // does not contain its own token.
        for (std::size_t at = script.find(token); at != std::string::npos; at = script.find(token, at))
            script.replace(at, token.size(), text);
    }
    return script;
}

// The positions from the root down to a link, comparable across documents.
std::vector<int> PositionOf(const LcOaPathLink *link)
{
    std::vector<int> out;
    // Climbs to the root, which adds nothing itself, so the root and a null link both give an
    // empty vector. For the third child of the root's first child, the first round finds 2 and the
    // second puts 0 in front: {0, 2}.
    for (; link && link->GetParent(); link = link->GetParent()) {
        int i = 0;
        // Counts the siblings before the link. The loop has no other end than reaching the link,
        // so it relies on the link being in its parent's list of children.
        for (const LcOaPathLink *c = link->GetParent()->GetFirstChild(); c != link; c = c->GetNextSibling())
            ++i;
        out.insert(out.begin(), i);
    }
    return out;
}

// A set of positions, so the order of the paths in the selection does not matter. Links are
// objects of one document, so comparing their pointers would say nothing after a reopening.
std::set<std::vector<int>> Positions(const LcOpSelection &s)
{
    std::set<std::vector<int>> out;
    for (int i = 0; i < s.GetNumPaths(); ++i)
        out.insert(PositionOf(s.GetPath(i)));
    return out;
}

// Gets its objects through the state object's automation members, as a script would, and looks
// into the kernel's own objects only to check the results or to prepare arguments.
class SelectionSets : public StateFixture
{
protected:
    // The type number picks the object. The tests use 8 for a comment, 16 for a selection set, 18
    // for a selection, 32 for a search condition and 33 for a find specification.
    LcAuPtr<IDispatch> Factory(int type)
    {
        CallResult r = InvokeId(State(), kObjectFactory, DISPATCH_METHOD, {LcAuVariant::I4(type)});
        EXPECT_EQ(r.hr, S_OK) << type << r.description;
        return AsDispatch(r.value);
    }
    // Asks the state object at each call. After a new document has been opened this has to be
    // called again, since the earlier collection then answers 513.
    LcAuPtr<IDispatch> Sets()
    {
        CallResult r = InvokeId(State(), kSelectionSets, DISPATCH_METHOD);
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return AsDispatch(r.value);
    }
    // Counts from 1, while the kernel's element counts from 0: Item(sets, before + 1) shows what
    // Element()->Get(before) returns.
    LcAuPtr<IDispatch> Item(IDispatch *coll, int i)
    {
        CallResult r = InvokeName(coll, "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)});
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return AsDispatch(r.value);
    }
    std::int32_t Count(IDispatch *coll) { return InvokeName(coll, "Count", DISPATCH_PROPERTYGET).value.lVal; }
    // Puts a failure into the text as well, for example "<513>", so one comparison checks either
    // the name or the refusal. An empty name and an error stay distinct.
    std::string Name(IDispatch *set)
    {
        CallResult r = InvokeId(set, kName, DISPATCH_PROPERTYGET);
        return r.hr == S_OK ? LcAuNarrowBstr(r.value.bstrVal) : "<" + std::to_string(r.code) + ">";
    }
    LcAuPtr<IDispatch> NamedSet(const char *name)
    {
        LcAuPtr<IDispatch> set = Factory(16);
        EXPECT_EQ(InvokeId(set.Get(), kName, DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr, S_OK);
        return set;
    }
    // A search of the whole plant for items whose class name holds
    // "group", in any case.
    LcAuPtr<IDispatch> GroupSearch()
    {
        LcAuPtr<IDispatch> spec = Factory(33);
        LcAuPtr<IDispatch> cond = Factory(32);
        InvokeName(cond.Get(), "Condition", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(12)});
        InvokeName(cond.Get(), "SetAttributeNames", DISPATCH_METHOD, {LcAuVariant::Str("LcOaNode")});
        InvokeName(cond.Get(), "SetPropertyNames", DISPATCH_METHOD,
                   {LcAuVariant::Str("LcOaSceneBaseClassName")});
        // The capitals go together with the switch below: they match names written in another case
        // only because ValueCaseSensitive is turned off.
        InvokeName(cond.Get(), "value", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("GROUP")});
        InvokeName(cond.Get(), "ValueCaseSensitive", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)});
        LcAuPtr<IDispatch> conds = AsDispatch(InvokeName(spec.Get(), "Conditions", DISPATCH_METHOD).value);
        EXPECT_EQ(InvokeName(conds.Get(), "Add", DISPATCH_METHOD, {Dispatch(cond.Get())}).hr, S_OK);
        // A null selection is accepted here and leaves the search unlimited. The selection of a
        // set differs: it refuses null with 500.
        EXPECT_EQ(InvokeName(spec.Get(), "selection", DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).hr, S_OK);
        return spec;
    }
    // What the kernel's own find gives for a specification.
    LcOpSelection KernelFindAll(const LcOpFindSpec &spec)
    {
        // The find takes a pointer it could write through, so it gets a copy and the caller's
        // specification stays as it was. The copy is declared before the find and therefore
        // outlives it.
        LcOpFindSpec copy(spec);
        LcOpFind find(m_kernel.get(), &copy);
        find.SetDisplayProgress(0);
        LcOpSelection found;
        find.FindAll(&found);
        return found;
    }
    // The first `n` children of the plant's root link.
    LcOpSelection FirstItems(int n)
    {
        LcOpSelection s;
        const LcOaPathLink *c = m_kernel->GetPartition()->GetRootLink()->GetFirstChild();
        // Siblings are distinct links, which meets the condition in the name of
        // AddPathKnownUnique. A root with fewer than n children gives a shorter selection, so a
        // test that needs the exact number checks it.
        for (; c && n > 0; c = c->GetNextSibling(), --n)
            s.AddPathKnownUnique(c);
        return s;
    }
    LcAuPtr<IDispatch> SelectionOf(const LcOpSelection &paths)
    {
        // Unwrap gives the kernel selection inside the wrapper, and the paths are assigned
        // straight into it. The result is a standalone selection that can be passed as an
        // automation argument.
        LcAuPtr<IDispatch> sel = Factory(18);
        *tkOpSelection::Unwrap(sel.Get(), true) = paths;
        return sel;
    }
    // Looked up anew at each call, so after a reopening it yields the element of the current
    // document. It is const: the tests change the sets only through automation.
    const LcOpSelectionSetsElement *Element() { return LcOpSelectionSetsElement::Get(m_kernel.get()); }

    // Outlives the state object, which holds it while connected.
    RecordingSink m_sink;
};

// Fixes what a script may expect of a set it has just made: it owns itself, holds no paths, has no
// name or author, and carries a date.
TEST_F(SelectionSets, AFactorySetIsEmptyAndExplicit)
{
    LcAuPtr<IDispatch> set = Factory(16);
    ASSERT_TRUE(set);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(set.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOpSelectionSet");
    EXPECT_EQ(InvokeName(set.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeId(set.Get(), kIsImplicit, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Name(set.Get()), "");
    EXPECT_EQ(LcAuNarrowBstr(InvokeId(set.Get(), kAuthor, DISPATCH_PROPERTYGET).value.bstrVal), "");
    CallResult sel = InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYGET);
    ASSERT_EQ(sel.hr, S_OK);
    EXPECT_EQ(InvokeName(sel.value.pdispVal, "IsNoneSelected", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);
    // Asking an explicit set for its search is an error and not an empty answer.
    EXPECT_EQ(InvokeId(set.Get(), kImplicitFindSpec, DISPATCH_PROPERTYGET).code, 500);
    // Dated when made, so its date reads.
    CallResult date = InvokeId(set.Get(), kDate, DISPATCH_PROPERTYGET);
    EXPECT_EQ(date.hr, S_OK);
    EXPECT_EQ(date.value.vt, VT_DATE);
    // The set answers its first interface too.
    IDispatch *first = nullptr;
    ASSERT_EQ(set->QueryInterface(IID_ItkOpSelectionSet, reinterpret_cast<void **>(&first)), S_OK);
    // A successful QueryInterface adds a reference, which has to be given back here.
    first->Release();
}

// Writes and reads the same properties by id, by name and from Lua, so the three routes are shown
// to reach one set.
TEST_F(SelectionSets, NameAuthorAndDateByIdByNameAndFromLua)
{
    LcAuPtr<IDispatch> set = Factory(16);
    ASSERT_EQ(InvokeId(set.Get(), kName, DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Pumpen")}).hr, S_OK);
    ASSERT_EQ(InvokeName(set.Get(), "Author", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Grete")}).hr, S_OK);
    EXPECT_EQ(Name(set.Get()), "Pumpen");
    EXPECT_EQ(LcAuNarrowBstr(InvokeId(set.Get(), kAuthor, DISPATCH_PROPERTYGET).value.bstrVal), "Grete");
    // 2021-03-04 05:06:07 UTC as an OLE date (python3: (datetime(2021,3,4,5,6,7)
    // - datetime(1899,12,30)).total_seconds() / 86400): the odd second reads
    // back one earlier.
    LcAuVariant date;
    date.vt = VT_DATE;
    date.date = 44259.21258101852;
    ASSERT_EQ(InvokeId(set.Get(), kDate, DISPATCH_PROPERTYPUT, {date}).hr, S_OK);
    // Day 44259 is 18690 days after 1970-01-01, which makes 1614816000 seconds. 05:06:06 adds
    // 18366 and gives 1614834366; the 05:06:07 passed in would have ended in 67.
    EXPECT_EQ(tkOpSelectionSet::Unwrap(set.Get(), true)->m_time, 1614834366);
    CallResult back = InvokeName(set.Get(), "Date", DISPATCH_PROPERTYGET);
    ASSERT_EQ(back.value.vt, VT_DATE);
    // One second is about 1.16e-5 of a day, so this tolerance allows for rounding and still tells
    // 05:06:06 from 05:06:07.
    EXPECT_NEAR(back.value.date, 44259.21256944445, 1e-9);
    // Refused dates leave the stored one.
    struct Bad
    {
        const char *why;
        LcAuVariant value;
    };
    // The two years lie just outside 1980 to 2107, the range of a DOS date. That format also
    // counts seconds in steps of two, which fits the odd second lost above.
    LcAuVariant y1979, y2108;
    y1979.vt = y2108.vt = VT_DATE;
    y1979.date = 29036.5; // 1979-06-30 noon
    y2108.date = 75972.5; // 2108-01-01 noon
    // The string and the number name acceptable days but have the wrong variant type: they are
    // refused and not converted. All four cases share code 508.
    for (const Bad &b : {Bad{"a string holding a date", LcAuVariant::Str("2021-03-04")}, Bad{"1979", y1979},
                         Bad{"2108", y2108}, Bad{"a number", LcAuVariant::I4(44259)}}) {
        EXPECT_EQ(InvokeId(set.Get(), kDate, DISPATCH_PROPERTYPUT, {b.value}).code, 508) << b.why;
    }
    EXPECT_EQ(tkOpSelectionSet::Unwrap(set.Get(), true)->m_time, 1614834366);

    // The script works on the wrapper used above, so it first finds the values set from C++. The
    // copy takes the name along but is a standalone set with tkOwn true.
    RunLua({{"set", set.Get()}}, WithErrors(R"(
        assert(set.name == 'Pumpen' and set.Author == 'Grete')
        set.name = 'Ventile'
        set.Author = ''
        assert(set.name == 'Ventile' and set.Author == '')
        assert(set.IsImplicit == false)
        assert(code_of(function() return set.ImplicitFindSpec end) == E500)
        assert(code_of(function() set.Date = 'heute' end) == E508)
        local copy = set:Copy()
        assert(copy.name == 'Ventile' and copy.tkOwn == true)
    )"));
}

// Follows one set through its changes: explicit, then a saved search, then explicit again. Later
// steps build on earlier ones, so their order matters.
TEST_F(SelectionSets, ASavedSearchSelectsWhatTheKernelFindsAndIsReadOnly)
{
    LcAuPtr<IDispatch> set = Factory(16);
    LcAuPtr<IDispatch> spec = GroupSearch();
    ASSERT_EQ(InvokeId(set.Get(), kImplicitFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeId(set.Get(), kIsImplicit, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    const LcOpSelection expect = KernelFindAll(*tkOpFindSpec::Unwrap(spec.Get(), true));
    // Without this, a search that finds nothing would let the comparisons below pass with two
    // empty selections.
    ASSERT_GT(expect.GetNumPaths(), 1);

    CallResult sel = InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYGET);
    ASSERT_EQ(sel.hr, S_OK) << sel.description;
    IDispatch *found = sel.value.pdispVal;
    EXPECT_EQ(*tkOpSelection::Unwrap(found, true), expect);
    EXPECT_EQ(InvokeName(found, "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // A search's result cannot be edited: the call is refused with 503, and the next check shows
    // that the paths are still there.
    EXPECT_EQ(InvokeName(found, "SelectNone", DISPATCH_METHOD).code, 503);
    EXPECT_EQ(*tkOpSelection::Unwrap(found, true), expect);
    // The search is a copy: changing the specification given leaves the set.
    ASSERT_EQ(InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}).hr, S_OK);
    CallResult again = InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYGET);
    EXPECT_EQ(*tkOpSelection::Unwrap(again.value.pdispVal, true), expect);

    // A view of the set's own search: a change through it is searched anew.
    CallResult own = InvokeId(set.Get(), kImplicitFindSpec, DISPATCH_PROPERTYGET);
    ASSERT_EQ(own.hr, S_OK);
    EXPECT_EQ(InvokeName(own.value.pdispVal, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    ASSERT_EQ(
        InvokeName(own.value.pdispVal, "ResultDisjoint", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr,
        S_OK);
    // Rebuilds the search the set should now hold. The specification given had its mode changed to
    // 1 above, which the set's copy never saw, so the mode goes back to eALL before the disjoint
    // flag is added.
    LcOpFindSpec disjoint(*tkOpFindSpec::Unwrap(spec.Get(), true));
    disjoint.SetSearchMode(LcOpFindSpec::eALL);
    disjoint.SetResultDisjoint(1);
    CallResult third = InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYGET);
    EXPECT_EQ(*tkOpSelection::Unwrap(third.value.pdispVal, true), KernelFindAll(disjoint));

    // Setting the selection makes the set explicit; the search's view and
    // its conditions' wrappers let go.
    LcAuPtr<IDispatch> conds =
        AsDispatch(InvokeName(own.value.pdispVal, "Conditions", DISPATCH_METHOD).value);
    // Three steps away from the set, by way of its search and the list of conditions. Held across
    // the next write, it shows that letting go reaches down to this depth.
    LcAuPtr<IDispatch> cond = Item(conds.Get(), 1);
    ASSERT_TRUE(cond);
    const LcOpSelection two = FirstItems(2);
    ASSERT_EQ(InvokeName(set.Get(), "selection", DISPATCH_PROPERTYPUT, {Dispatch(SelectionOf(two).Get())}).hr,
              S_OK);
    EXPECT_EQ(InvokeId(set.Get(), kIsImplicit, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(InvokeId(set.Get(), kImplicitFindSpec, DISPATCH_PROPERTYGET).code, 500);
    EXPECT_EQ(InvokeName(cond.Get(), "Condition", DISPATCH_PROPERTYGET).code, 513);
    // An explicit set's selection is live: a change through it changes the set.
    CallResult paths = InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYGET);
    EXPECT_EQ(*tkOpSelection::Unwrap(paths.value.pdispVal, true), two);
    ASSERT_EQ(InvokeName(paths.value.pdispVal, "SelectNone", DISPATCH_METHOD).hr, S_OK);
    // Looks into the kernel set itself, which proves that SelectNone worked on the set's own paths
    // and not on a copy.
    EXPECT_EQ(tkOpSelectionSet::Unwrap(set.Get(), true)->m_content.GetExplicitSelection().GetNumPaths(), 0);

    // A search without conditions leaves the set explicit.
    ASSERT_EQ(InvokeId(set.Get(), kImplicitFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(Factory(33).Get())}).hr,
              S_OK);
    // The write above succeeded, yet the set is not implicit: an accepted specification makes a
    // saved search only if it has conditions.
    EXPECT_EQ(InvokeId(set.Get(), kIsImplicit, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);

    // Arguments: none is 500, another kind 505; nothing changes.
    EXPECT_EQ(InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 500);
    EXPECT_EQ(InvokeId(set.Get(), kImplicitFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 500);
    // The two wrong kinds are real objects used crosswise, a specification as selection and a set
    // as specification, so 505 comes from the kind and not from a null pointer.
    EXPECT_EQ(InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())}).code, 505);
    EXPECT_EQ(InvokeId(set.Get(), kImplicitFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(set.Get())}).code, 505);
}

// The result is carried out of the script in a selection made beforehand: the script unites what
// it found into it, and the comparison with the kernel's find follows in C++.
TEST_F(SelectionSets, ASavedSearchFromLua)
{
    LcAuPtr<IDispatch> spec = GroupSearch();
    const LcOpSelection expect = KernelFindAll(*tkOpFindSpec::Unwrap(spec.Get(), true));
    LcAuPtr<IDispatch> count = Factory(18);
    RunLua({{"state", State()}, {"spec", spec.Get()}, {"out", count.Get()}}, WithErrors(R"(
        local set = state:ObjectFactory(16)
        set.ImplicitFindSpec = spec
        assert(set.IsImplicit == true)
        local found = set.selection
        assert(found.tkReadOnly == true)
        assert(code_of(function() found:SelectAll() end) == E503)
        out:UniteSelection(found)
        set.selection = state:ObjectFactory(18)
        assert(set.IsImplicit == false)
        assert(code_of(function() return set.ImplicitFindSpec end) == E500)
    )"));
    EXPECT_EQ(*tkOpSelection::Unwrap(count.Get(), true), expect);
}

// Moves sets in and out of the review and checks each time who owns them: tkOwn is false while the
// collection has a set and true once it has been taken out.
TEST_F(SelectionSets, TheReviewsCollectionAdoptsRemovesAndClears)
{
    LcAuPtr<IDispatch> sets = Sets();
    ASSERT_TRUE(sets);
    ASSERT_NE(Element(), nullptr);
    // The document may bring sets of its own, so all positions are counted from this number.
    const int before = Element()->GetNum();
    EXPECT_EQ(Count(sets.Get()), before);
    EXPECT_EQ(InvokeName(sets.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);

    LcAuPtr<IDispatch> a = NamedSet("A"), b = NamedSet("B");
    ASSERT_EQ(InvokeName(sets.Get(), "Add", DISPATCH_METHOD, {Dispatch(a.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeName(a.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // The two refusals differ: 510 for a set that already belongs to a collection, 505 for an
    // object that is not a set. Neither changes the count, as the total of before + 2 shows.
    EXPECT_EQ(InvokeName(sets.Get(), "Add", DISPATCH_METHOD, {Dispatch(a.Get())}).code, 510);
    EXPECT_EQ(InvokeName(sets.Get(), "Add", DISPATCH_METHOD, {Dispatch(Factory(18).Get())}).code, 505);
    ASSERT_EQ(
        InvokeName(sets.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(before + 1), Dispatch(b.Get())})
            .hr,
        S_OK);
    ASSERT_EQ(Element()->GetNum(), before + 2);
    // With before = 0, Add gives [A] and Insert at 1 pushes A back, giving [B, A]. In the kernel B
    // is then 0 and A is 1, and through automation A is item 2.
    EXPECT_EQ(Element()->Get(before), tkOpSelectionSet::Unwrap(b.Get(), true));
    EXPECT_EQ(Element()->Get(before + 1), tkOpSelectionSet::Unwrap(a.Get(), true));
    // Items are the adopted wrappers themselves.
    EXPECT_EQ(Item(sets.Get(), before + 2).Get(), a.Get());
    // A string index has no lookup here.
    EXPECT_EQ(InvokeName(sets.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("A")}).code, 506);

    // Remove takes the set out without freeing it: its wrapper owns it now.
    const LcOpSelectionSet *kept = tkOpSelectionSet::Unwrap(b.Get(), true);
    ASSERT_EQ(InvokeName(sets.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(before + 1)}).hr, S_OK);
    EXPECT_EQ(Count(sets.Get()), before + 1);
    EXPECT_EQ(Name(Item(sets.Get(), before + 1).Get()), "A");
    // Same address as before the removal, so the wrapper still has the very object that was in the
    // review and not a copy.
    EXPECT_EQ(tkOpSelectionSet::Unwrap(b.Get(), true), kept);
    EXPECT_EQ(Name(b.Get()), "B");
    EXPECT_EQ(InvokeName(b.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(InvokeId(b.Get(), kName, DISPATCH_PROPERTYPUT, {LcAuVariant::Str("B2")}).hr, S_OK);
    // And may join again.
    ASSERT_EQ(InvokeName(sets.Get(), "Add", DISPATCH_METHOD, {Dispatch(b.Get())}).hr, S_OK);
    EXPECT_EQ(Name(Item(sets.Get(), before + 2).Get()), "B2");

    // Replace puts the new set in place and hands the old one back.
    LcAuPtr<IDispatch> c = NamedSet("C");
    ASSERT_EQ(
        InvokeName(sets.Get(), "Replace", DISPATCH_METHOD, {LcAuVariant::I4(before + 1), Dispatch(c.Get())})
            .hr,
        S_OK);
    // The collection now ends in C, B2. A went out by Replace and, like a removed set, belongs to
    // its wrapper again.
    EXPECT_EQ(Name(Item(sets.Get(), before + 1).Get()), "C");
    EXPECT_EQ(Name(a.Get()), "A");
    EXPECT_EQ(InvokeName(a.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    // Clear frees the sets: wrappers held and what they handed out answer
    // 513 (and nothing reads freed memory).
    LcAuPtr<IDispatch> comments = AsDispatch(InvokeId(c.Get(), kComments, DISPATCH_METHOD).value);
    ASSERT_TRUE(comments);
    ASSERT_EQ(InvokeName(comments.Get(), "Add", DISPATCH_METHOD, {Dispatch(Factory(8).Get())}).hr, S_OK);
    // The comment, the comments and the selection are fetched before Clear, because afterwards the
    // set no longer hands them out. They stand for the different kinds of object that can outlast
    // their set.
    LcAuPtr<IDispatch> comment = Item(comments.Get(), 1);
    LcAuPtr<IDispatch> paths = AsDispatch(InvokeId(c.Get(), kSelection, DISPATCH_PROPERTYGET).value);
    ASSERT_EQ(InvokeName(sets.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Count(sets.Get()), 0);
    EXPECT_EQ(Element()->GetNum(), 0);
    EXPECT_EQ(Name(c.Get()), "<513>");
    EXPECT_EQ(InvokeName(comment.Get(), "Body", DISPATCH_PROPERTYGET).code, 513);
    // The dead set's comments still answer Count without an error, whereas adding to them gives
    // 513.
    EXPECT_EQ(InvokeName(comments.Get(), "Count", DISPATCH_PROPERTYGET).hr, S_OK);
    EXPECT_EQ(InvokeName(comments.Get(), "Add", DISPATCH_METHOD, {Dispatch(Factory(8).Get())}).code, 513);
    EXPECT_EQ(InvokeName(paths.Get(), "SelectAll", DISPATCH_METHOD).code, 513);
    // Comments is a method that returns an object, and the check is on its HRESULT instead of the
    // module's error code.
    EXPECT_EQ(InvokeId(c.Get(), kComments, DISPATCH_METHOD).hr, E_FAIL);
    // An empty collection answers 507, whether the call names an index or means the last item.
    EXPECT_EQ(InvokeName(sets.Get(), "RemoveLast", DISPATCH_METHOD).code, 507);
    EXPECT_EQ(InvokeName(sets.Get(), "Last", DISPATCH_METHOD).code, 507);
    EXPECT_EQ(InvokeName(sets.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 507);
    // The sets taken out earlier live on with their wrappers.
    EXPECT_EQ(Name(a.Get()), "A");
}

TEST_F(SelectionSets, ARemovedSetWhoseWrapperGoesIsFreedAndTellsItsViews)
{
    LcAuPtr<IDispatch> sets = Sets();
    // Declared outside the block below, so these two outlive the wrapper of the set they came
    // from.
    LcAuPtr<IDispatch> comments, paths;
    {
        LcAuPtr<IDispatch> set = NamedSet("kurz");
        ASSERT_EQ(InvokeName(sets.Get(), "Add", DISPATCH_METHOD, {Dispatch(set.Get())}).hr, S_OK);
        comments = AsDispatch(InvokeId(set.Get(), kComments, DISPATCH_METHOD).value);
        paths = AsDispatch(InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYGET).value);
        // The removal makes the wrapper the owner. From here on the set lives exactly as long as
        // the variable set holds that wrapper, which is to the end of the block.
        ASSERT_EQ(InvokeName(sets.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
        // Still usable while its wrapper lives.
        EXPECT_EQ(InvokeName(comments.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
        EXPECT_EQ(InvokeName(paths.Get(), "IsNoneSelected", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);
    }
    // The collection let its item go with the removal, the script its
    // wrapper now: the set is freed and its views answer 513.
    EXPECT_EQ(InvokeName(paths.Get(), "IsNoneSelected", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(comments.Get(), "Add", DISPATCH_METHOD, {Dispatch(Factory(8).Get())}).code, 513);
}

TEST_F(SelectionSets, TheCollectionFromLua)
{
    // Positions are relative to n again. After one is removed, two moves up to n + 1. The second
    // collection object works on the same review, so Clear through it also empties the first, and
    // RemoveLast there answers E507.
    RunLua({{"state", State()}}, WithErrors(R"(
        local sets = state:SelectionSets()
        local n = sets.Count
        local one = state:ObjectFactory(16)
        one.name = 'eins'
        local two = state:ObjectFactory(16)
        two.name = 'zwei'
        sets:Add(one)
        sets:Add(two)
        assert(one.tkOwn == false)
        assert(code_of(function() sets:Add(one) end) == E510)
        assert(code_of(function() sets:Add(state:ObjectFactory(18)) end) == E505)
        sets:Remove(n + 1)
        assert(sets.Count == n + 1 and sets:Item(n + 1).name == 'zwei')
        assert(one.name == 'eins' and one.tkOwn == true)
        -- A new collection shows the same sets.
        local again = state:SelectionSets()
        assert(again.Count == n + 1 and again:Item(n + 1).name == 'zwei')
        local c = two:Comments()
        c:Add(state:ObjectFactory(8))
        assert(again:Item(n + 1):Comments().Count == 1)
        again:Clear()
        assert(code_of(function() return two.name end) == E513)
        assert(code_of(function() sets:RemoveLast() end) == E507)
    )"));
}

TEST_F(SelectionSets, ChangingASetOfTheReviewRaisesTheCustomEvent)
{
    RecordingSink &sink = m_sink;
    Connect(&sink);
    // Events are enabled before the sets are made, and the sink is cleared just before each
    // change, so a comparison sees only what that change raised.
    ASSERT_EQ(InvokeName(State(), "EventsEnabled", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    LcAuPtr<IDispatch> sets = Sets();
    LcAuPtr<IDispatch> set = NamedSet("ereignis");
    sink.m_got.clear();
    ASSERT_EQ(InvokeName(sets.Get(), "Add", DISPATCH_METHOD, {Dispatch(set.Get())}).hr, S_OK);
    const Received custom{eStateEvent_CustomChanged, "SelectionSets_Element"};
    // The whole list is compared, so a second event for one change would fail the test just as a
    // silent change would.
    EXPECT_EQ(sink.m_got, std::vector<Received>{custom});
    // A change through the adopted wrapper takes the element's lock too.
    sink.m_got.clear();
    ASSERT_EQ(InvokeId(set.Get(), kName, DISPATCH_PROPERTYPUT, {LcAuVariant::Str("neu")}).hr, S_OK);
    EXPECT_EQ(sink.m_got, std::vector<Received>{custom});
    sink.m_got.clear();
    ASSERT_EQ(
        InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(SelectionOf(FirstItems(1)).Get())})
            .hr,
        S_OK);
    EXPECT_EQ(sink.m_got, std::vector<Received>{custom});
    // Reads tell nobody; a standalone set's changes neither.
    sink.m_got.clear();
    // The name itself is of no interest here; the call is made to show that reading raises no
    // event.
    Name(set.Get());
    LcAuPtr<IDispatch> alone = NamedSet("allein");
    EXPECT_TRUE(sink.m_got.empty());
    ASSERT_EQ(InvokeName(State(), "EventsEnabled", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)}).hr,
              S_OK);
}

TEST(SelectionSetLocks, EveryMemberAnswers503504And513)
{
    // Works without a document: the values and locks come from ValueState, and the set is a plain
    // local object.
    ValueState s;
    LcOpSelectionSet held;
    // A fixed time within the accepted range gives the Date read a value it can return.
    held.m_time = 1614834366;
    // These two wrappers own the objects made for them, unlike the wrappers of held further down,
    // which are attached with false.
    LcAuPtr<IDispatch> arg = s.Make<tkOpSelection>(new LcOpSelection, s.Permanent(), true);
    LcAuPtr<IDispatch> argSpec = s.Make<tkOpFindSpec>(new LcOpFindSpec, s.Permanent(), true);
    LcAuVariant date;
    date.vt = VT_DATE;
    date.date = 44259.5;
    // The last field of an entry is true for the property writes and false for reads and methods.
    // Reading ImplicitFindSpec is not listed: held has no search, and that read answers 500 for
    // such a set.
    const std::vector<MemberCall> calls = {
        {"selection", DISPATCH_PROPERTYPUT, {Dispatch(arg.Get())}, true},
        {"selection", DISPATCH_PROPERTYGET, {}, false},
        {"name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}, true},
        {"name", DISPATCH_PROPERTYGET, {}, false},
        {"Author", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("y")}, true},
        {"Author", DISPATCH_PROPERTYGET, {}, false},
        {"Date", DISPATCH_PROPERTYPUT, {date}, true},
        {"Date", DISPATCH_PROPERTYGET, {}, false},
        {"Comments", DISPATCH_METHOD, {}, false},
        {"IsImplicit", DISPATCH_PROPERTYGET, {}, false},
        {"ImplicitFindSpec", DISPATCH_PROPERTYPUT, {Dispatch(argSpec.Get())}, true},
        {"Copy", DISPATCH_METHOD, {}, false},
    };
    ExpectLockCases(
        s,
        [&](const LcOcomLockRef &lock) {
            // Called with the lock of a case, it makes a new wrapper over the same set. The false
            // matters: held lives on the stack, so no wrapper may free it.
            tkOpSelectionSet *w = nullptr;
            EXPECT_EQ(tkOpSelectionSet::CreateInstance(&w), S_OK);
            w->AttachSet(&held, lock, false);
            return LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpSelectionSet2 *>(w));
        },
        calls);
    // No refused write changed the set.
    EXPECT_EQ(held.m_name.GetLength(), 0);
    EXPECT_EQ(held.m_author.GetLength(), 0);
}

TEST_F(SelectionSets, SetsKeptInASavedDocumentComeBack)
{
    LcAuPtr<IDispatch> sets = Sets();
    const int before = Count(sets.Get());
    const LcOpSelection two = FirstItems(2);
    ASSERT_EQ(two.GetNumPaths(), 2);
    // Taken before the document is closed, since the links in two belong to it. Only these
    // positions can still be compared after the reopening.
    const std::set<std::vector<int>> twoAt = Positions(two);
    LcAuPtr<IDispatch> spec = GroupSearch();
    // Stores one set of each sort, an explicit one and a saved search with a comment, so that both
    // forms of content and the list of comments go through the file.
    RunLua({{"state", State()}, {"sets", sets.Get()}, {"two", SelectionOf(two).Get()}, {"spec", spec.Get()}},
           R"(
        local a = state:ObjectFactory(16)
        a.name = 'Auswahl'
        a.Author = 'Grete'
        a.selection = two
        sets:Add(a)
        local b = state:ObjectFactory(16)
        b.name = 'Suche'
        b.ImplicitFindSpec = spec
        sets:Add(b)
        b:Comments():Add(state:ObjectFactory(8))
    )");
    const std::string saved = m_folder.Path() + "/sets.tkd";
    std::u16string name(saved.begin(), saved.end());
    ASSERT_EQ(m_kernel->SaveFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr), 1);
    m_document = saved;
    ASSERT_EQ(Open(), 0);
    // The collection belonged to the document that went.
    EXPECT_EQ(InvokeName(sets.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);

    LcAuPtr<IDispatch> again = Sets();
    ASSERT_EQ(Count(again.Get()), before + 2);
    LcAuPtr<IDispatch> a = Item(again.Get(), before + 1), b = Item(again.Get(), before + 2);
    EXPECT_EQ(Name(a.Get()), "Auswahl");
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(a.Get(), "Author", DISPATCH_PROPERTYGET).value.bstrVal), "Grete");
    EXPECT_EQ(InvokeName(a.Get(), "IsImplicit", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    CallResult paths = InvokeName(a.Get(), "selection", DISPATCH_PROPERTYGET);
    ASSERT_EQ(paths.hr, S_OK);
    // The paths are new links in the new document, so what has to agree is their place in the
    // tree.
    EXPECT_EQ(Positions(*tkOpSelection::Unwrap(paths.value.pdispVal, true)), twoAt);

    EXPECT_EQ(Name(b.Get()), "Suche");
    EXPECT_EQ(InvokeName(b.Get(), "IsImplicit", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> search =
        AsDispatch(InvokeName(b.Get(), "ImplicitFindSpec", DISPATCH_PROPERTYGET).value);
    ASSERT_TRUE(search);
    // The expected result comes from the search that was read back, run in the new document. The
    // check below that it finds more than one item would catch a search that came back empty.
    const LcOpSelection expect = KernelFindAll(*tkOpFindSpec::Unwrap(search.Get(), true));
    ASSERT_GT(expect.GetNumPaths(), 1);
    CallResult found = InvokeName(b.Get(), "selection", DISPATCH_PROPERTYGET);
    EXPECT_EQ(*tkOpSelection::Unwrap(found.value.pdispVal, true), expect);
    LcAuPtr<IDispatch> comments = AsDispatch(InvokeName(b.Get(), "Comments", DISPATCH_METHOD).value);
    EXPECT_EQ(Count(comments.Get()), 1);
}

// The counterpart to wrappers of sets in the review, which answer 513 once their document goes: a
// set that belongs to no document stays usable and loses only its paths.
TEST_F(SelectionSets, AStandaloneSetDropsTheOldScenesPathsAfterANewDocument)
{
    LcAuPtr<IDispatch> set = Factory(16);
    ASSERT_EQ(
        InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(SelectionOf(FirstItems(2)).Get())})
            .hr,
        S_OK);
    // m_document has not been changed, so the same plant is opened again. The old paths have to go
    // even though the new scene has items at the same places.
    ASSERT_EQ(Open(), 0);
    CallResult paths = InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYGET);
    ASSERT_EQ(paths.hr, S_OK);
    EXPECT_EQ(InvokeName(paths.value.pdispVal, "IsNoneSelected", DISPATCH_METHOD).value.boolVal,
              VARIANT_TRUE);
    // It still takes the new scene's paths and joins the new review.
    ASSERT_EQ(
        InvokeId(set.Get(), kSelection, DISPATCH_PROPERTYPUT, {Dispatch(SelectionOf(FirstItems(1)).Get())})
            .hr,
        S_OK);
    ASSERT_EQ(InvokeName(Sets().Get(), "Add", DISPATCH_METHOD, {Dispatch(set.Get())}).hr, S_OK);
    // Add appends, so the joined set is the last one. FirstItems(1) is worked out anew here, from
    // the current document, and has to equal what the set took from it.
    EXPECT_EQ(Element()->Get(Element()->GetNum() - 1)->m_content.GetExplicitSelection(), FirstItems(1));
}
} // namespace
