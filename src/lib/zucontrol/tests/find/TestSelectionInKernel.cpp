// The selection and find objects over a real plant loaded into the desktop
// kernel: the factory's objects, the current selection and find
// specification of the review, Invert against the kernel's own, a search of
// the whole plant against the kernel's, and a new document under them.
#include <random>
#include <set>

#include "../state/StateTestKit.h"
#include "find/tkOpFindSpec.h"
#include "find/tkOpSelection.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"

using namespace statetest;

namespace
{
constexpr DISPID kObjectFactory = 1610809359, kCurrentSelection = 1610809362, kCurrentFindSpec = 1610940416;

// Factory and Current go the way a script does, through the state object; KernelSelection and
// Links read the kernel directly. The tests compare the two sides.
class SelectionInKernel : public StateFixture
{
protected:
    // A failed call is reported but does not stop the test.
    LcAuPtr<IDispatch> Factory(int type)
    {
        CallResult r = InvokeId(State(), kObjectFactory, DISPATCH_METHOD, {LcAuVariant::I4(type)});
        EXPECT_EQ(r.hr, S_OK) << type << r.description;
        return AsDispatch(r.value);
    }
    LcAuPtr<IDispatch> Current()
    {
        CallResult r = InvokeId(State(), kCurrentSelection, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return AsDispatch(r.value);
    }
    // A reference to the live selection, not a snapshot: each use shows the paths as they are at
    // that moment, which the checks after a put rely on.
    const LcOpSelection &KernelSelection() { return *m_kernel->GetSelection(); }
    // Every link of the loaded model but the root's, depth first.
    std::vector<const LcOaPathLink *> Links()
    {
        std::vector<const LcOaPathLink *> out;
        // The walk has to start at the root's link to reach the rest, but leaves it out of the
        // result, since picking it would mean picking the whole plant.
        std::vector<const LcOaPathLink *> todo{m_kernel->GetPartition()->GetRootLink()};
        while (!todo.empty()) {
            const LcOaPathLink *l = todo.back();
            todo.pop_back();
            if (l != m_kernel->GetPartition()->GetRootLink())
                out.push_back(l);
            // Children are pushed first to last and taken from the end, so siblings come out last
            // first. For one loaded tree the order stays the same, and an index such as links[3]
            // keeps its meaning within a test.
            for (const LcOaPathLink *c = l->GetFirstChild(); c; c = c->GetNextSibling())
                todo.push_back(c);
        }
        return out;
    }
};

// Collects the childless links at or below the selection's paths. The result is a set, so a leaf
// under two overlapping paths counts once, which the sums of sizes in the Invert test need.
std::set<const LcOaPathLink *> Leaves(const LcOpSelection &s)
{
    std::set<const LcOaPathLink *> out;
    std::vector<const LcOaPathLink *> todo(s.GetPaths().Begin(), s.GetPaths().End());
    while (!todo.empty()) {
        const LcOaPathLink *l = todo.back();
        todo.pop_back();
        if (!l->GetFirstChild())
            out.insert(l);
        for (const LcOaPathLink *c = l->GetFirstChild(); c; c = c->GetNextSibling())
            todo.push_back(c);
    }
    return out;
}
} // namespace

TEST_F(SelectionInKernel, TheFactoryMakesNewStandaloneObjects)
{
    // The number a script passes to the factory and the class name the new object must report.
    struct Case
    {
        int type;
        const char *name;
    };
    const Case cases[] = {
        {18, "tkOpSelection"}, {31, "tkOpFind"}, {32, "tkOpFindCondition"}, {33, "tkOpFindSpec"}};
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> o = Factory(c.type);
        ASSERT_TRUE(o) << c.type;
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(o.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  c.name);
        // An object from the factory belongs to its wrapper and may be written to, unlike the
        // items of a selection's path collection, which are read-only.
        EXPECT_EQ(InvokeName(o.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(InvokeName(o.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    }
    LcAuPtr<IDispatch> spec = Factory(33);
    // The starting values of a new find specification, seen through the wrapper. The round trip
    // test below depends on them being true and 3.
    EXPECT_EQ(InvokeName(spec.Get(), "ResultDisjoint", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYGET).value.lVal, 3);
}

TEST_F(SelectionInKernel, TheCurrentSelectionIsTheReviewsAndPutCopiesIntoIt)
{
    LcAuPtr<IDispatch> current = Current();
    ASSERT_TRUE(current);
    CallResult all = InvokeName(current.Get(), "SelectAll", DISPATCH_METHOD);
    ASSERT_EQ(all.hr, S_OK) << all.code << all.description;
    ASSERT_EQ(KernelSelection().GetNumPaths(), 1);
    // Checked on the kernel's selection, not on the wrapper: the current selection has to be the
    // review's own object and not a copy.
    EXPECT_EQ(KernelSelection().GetPath(0), m_kernel->GetPartition()->GetRootLink());
    EXPECT_EQ(InvokeName(current.Get(), "IsAllSelected", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);

    // Put: a copy of the argument's paths; an empty one clears.
    std::vector<const LcOaPathLink *> links = Links();
    ASSERT_GT(links.size(), 10u);
    LcAuPtr<IDispatch> mine = Factory(18);
    // Gives the selection inside the wrapper, so that paths can be added without going through
    // script calls. The wrapper keeps owning it.
    LcOpSelection *s = tkOpSelection::Unwrap(mine.Get(), false);
    s->AddPath(links[3]);
    s->AddPath(links[7]);
    ASSERT_EQ(InvokeName(State(), "CurrentSelection", DISPATCH_PROPERTYPUT, {Dispatch(mine.Get())}).hr, S_OK);
    EXPECT_EQ(KernelSelection(), *s);
    // Emptying the source after the put must not reach the kernel, which keeps its 2 paths. If the
    // put had stored the object instead of copying, this would read 0.
    s->SelectNone();
    EXPECT_EQ(KernelSelection().GetNumPaths(), 2);
    // The wrapper taken before sees the same selection.
    EXPECT_EQ(InvokeName(current.Get(), "IsNoneSelected", DISPATCH_METHOD).value.boolVal, VARIANT_FALSE);
    // The source is empty by now, and putting it clears the kernel's selection. This put goes by
    // id, the one before by name.
    ASSERT_EQ(InvokeId(State(), kCurrentSelection, DISPATCH_PROPERTYPUT, {Dispatch(mine.Get())}).hr, S_OK);
    EXPECT_EQ(KernelSelection().GetNumPaths(), 0);
    // Something that is no selection: 505.
    LcAuPtr<IDispatch> spec = Factory(33);
    // A find specification is a proper object of the same library but of another kind, and so it
    // is refused.
    EXPECT_EQ(InvokeId(State(), kCurrentSelection, DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())}).code, 505);
}

TEST_F(SelectionInKernel, InvertEqualsTheKernelsAndCoversTheRestOfThePlant)
{
    std::vector<const LcOaPathLink *> links = Links();
    std::mt19937 rng(7);
    LcOpSelection all;
    all.AddPath(m_kernel->GetPartition()->GetRootLink());
    // The leaves of the whole plant, the total that each picked selection and its inverse must add
    // up to.
    std::set<const LcOaPathLink *> every = Leaves(all);
    for (int round = 0; round < 8; ++round) {
        LcOpSelection picked;
        // Picks 1, 4, 7 and so on up to 22 links over the eight rounds. The draws may repeat a
        // link or hit one below another.
        for (int i = 0; i < 1 + round * 3; ++i)
            picked.AddPath(links[std::uniform_int_distribution<std::size_t>(0, links.size() - 1)(rng)]);
        // Clears such overlaps away before the selection is put and inverted, so that the wrapper
        // and the kernel start from the same disjoint paths.
        picked.MakeDisjoint();
        LcAuPtr<IDispatch> sel = Factory(18);
        *tkOpSelection::Unwrap(sel.Get(), false) = picked;
        ASSERT_EQ(InvokeName(State(), "CurrentSelection", DISPATCH_PROPERTYPUT, {Dispatch(sel.Get())}).hr,
                  S_OK);
        LcAuPtr<IDispatch> current = Current();
        ASSERT_EQ(InvokeName(current.Get(), "Invert", DISPATCH_METHOD).hr, S_OK);
        // The reference starts from picked again, because the kernel's current selection has just
        // been inverted in place.
        LcOpSelection expect(picked);
        m_kernel->InvertSelection(&expect);
        EXPECT_EQ(KernelSelection(), expect);
        // Together they cover every leaf, each once.
        std::set<const LcOaPathLink *> a = Leaves(picked), b = Leaves(KernelSelection()), both;
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.end()));
        EXPECT_TRUE(both.empty());
        // Both sets are part of all leaves and share none, so equal sums mean that nothing is left
        // out. With 100 leaves and 30 picked, the inverse has to hold the other 70.
        EXPECT_EQ(a.size() + b.size(), every.size());
        // And on a standalone selection.
        ASSERT_EQ(InvokeName(sel.Get(), "Invert", DISPATCH_METHOD).hr, S_OK);
        // sel still held the picked paths before its own Invert, since the put had copied them and
        // the change to the current selection did not reach it.
        EXPECT_EQ(*tkOpSelection::Unwrap(sel.Get(), false), expect);
    }
}

TEST_F(SelectionInKernel, TheCurrentFindSpecRoundTripsAndSearchesThePlant)
{
    LcAuPtr<IDispatch> spec = Factory(33);
    // Mode 2 and a false ResultDisjoint both differ from the starting values, so a specification
    // that came back fresh instead of copied would be noticed.
    ASSERT_EQ(InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2)}).hr, S_OK);
    ASSERT_EQ(InvokeName(spec.Get(), "ResultDisjoint", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)}).hr,
              S_OK);
    LcAuPtr<IDispatch> cond = Factory(32);
    // Items whose class name holds "group", in any case.
    InvokeName(cond.Get(), "Condition", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(12)});
    InvokeName(cond.Get(), "SetAttributeNames", DISPATCH_METHOD, {LcAuVariant::Str("LcOaNode")});
    InvokeName(cond.Get(), "SetPropertyNames", DISPATCH_METHOD, {LcAuVariant::Str("LcOaSceneBaseClassName")});
    InvokeName(cond.Get(), "value", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("GROUP")});
    InvokeName(cond.Get(), "ValueCaseSensitive", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)});
    // The collection stands for the specification's own conditions, so adding to it changes spec.
    // The pointer used next is borrowed from conds, which has to live through the call.
    CallResult conds = InvokeName(spec.Get(), "Conditions", DISPATCH_METHOD);
    ASSERT_EQ(InvokeName(conds.value.pdispVal, "Add", DISPATCH_METHOD, {Dispatch(cond.Get())}).hr, S_OK);
    ASSERT_EQ(InvokeId(State(), kCurrentFindSpec, DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())}).hr, S_OK);
    CallResult r = InvokeName(State(), "CurrentFindSpec", DISPATCH_PROPERTYGET);
    ASSERT_EQ(r.hr, S_OK) << r.description;
    LcAuPtr<IDispatch> back = AsDispatch(r.value);
    EXPECT_EQ(InvokeName(back.Get(), "SearchMode", DISPATCH_PROPERTYGET).value.lVal, 2);
    EXPECT_EQ(InvokeName(back.Get(), "ResultDisjoint", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // Equal in value, conditions included, but at another address: the put and the get go through
    // a copy held by the kernel.
    EXPECT_EQ(*tkOpFindSpec::Unwrap(back.Get(), false), *tkOpFindSpec::Unwrap(spec.Get(), false));
    EXPECT_NE(tkOpFindSpec::Unwrap(back.Get(), false), tkOpFindSpec::Unwrap(spec.Get(), false));

    // The whole plant, searched by a find object and by the kernel alike.
    ASSERT_EQ(InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(3)}).hr, S_OK);
    // Putting a null object is accepted and leaves the specification without a selection to limit
    // the search.
    ASSERT_EQ(InvokeName(spec.Get(), "selection", DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).hr, S_OK);
    LcAuPtr<IDispatch> find = Factory(31);
    ASSERT_EQ(InvokeName(find.Get(), "FindSpec", DISPATCH_PROPERTYPUT, {Dispatch(spec.Get())}).hr, S_OK);
    LcAuPtr<IDispatch> found = AsDispatch(InvokeName(find.Get(), "FindAll", DISPATCH_METHOD).value);
    ASSERT_TRUE(found);
    // The find object is given a pointer to this copy, so the copy is declared first and outlives
    // it.
    LcOpFindSpec kernelSpec(*tkOpFindSpec::Unwrap(spec.Get(), false));
    LcOpFind kernelFind(m_kernel.get(), &kernelSpec);
    kernelFind.SetDisplayProgress(0);
    LcOpSelection expect;
    EXPECT_EQ(kernelFind.FindAll(&expect), LcOpFind::eFOUND);
    // Some items, not all: the geometry is no group.
    EXPECT_GT(expect.GetNumPaths(), 1);
    EXPECT_LT(static_cast<std::size_t>(expect.GetNumPaths()), Links().size());
    EXPECT_EQ(*tkOpSelection::Unwrap(found.Get(), false), expect);
}

TEST_F(SelectionInKernel, ANewDocumentInvalidatesTheCurrentOnesAndEmptiesStandaloneSelections)
{
    LcAuPtr<IDispatch> current = Current();
    ASSERT_EQ(InvokeName(current.Get(), "SelectAll", DISPATCH_METHOD).hr, S_OK);
    LcAuPtr<IDispatch> mine = Factory(18);
    tkOpSelection::Unwrap(mine.Get(), false)->AddPath(Links()[2]);
    // Taken before the new document on purpose, to see that the collection of a standalone
    // selection stays usable afterwards.
    LcAuPtr<IDispatch> paths = AsDispatch(InvokeName(mine.Get(), "Paths", DISPATCH_METHOD).value);
    ASSERT_TRUE(paths);
    LcAuPtr<IDispatch> spec = AsDispatch(InvokeName(State(), "CurrentFindSpec", DISPATCH_PROPERTYGET).value);
    // Loads a plant again and so replaces the scene under all the objects taken above.
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(InvokeName(current.Get(), "IsNoneSelected", DISPATCH_METHOD).code, 513);
    // This property still answers on an invalidated object, so a script can ask before it runs
    // into 513.
    EXPECT_EQ(InvokeName(current.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The review may have no current find specification, in which case there is nothing to check.
    if (spec) {
        EXPECT_EQ(InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYGET).code, 513);
    }
    // The standalone one lives on without the old scene's links.
    EXPECT_EQ(InvokeName(mine.Get(), "IsNoneSelected", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(paths.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    ASSERT_EQ(InvokeName(mine.Get(), "SelectAll", DISPATCH_METHOD).hr, S_OK);
    // The root's link is read from the kernel after the reload: the standalone selection picks up
    // the new scene and not the one it was made under.
    EXPECT_EQ(tkOpSelection::Unwrap(mine.Get(), false)->GetPath(0), m_kernel->GetPartition()->GetRootLink());
}
