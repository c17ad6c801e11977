// Selections for scripts: the set operations and tests against the kernel
// selection's own and against the standard set algorithms, the edits, Copy,
// arguments refused, the lock cases, a scene replaced under a standalone
// selection, and Lua.
#include <algorithm>
#include <set>

#include "SelectTestKit.h"

using namespace selecttest;

namespace
{
// With the ids a member can be called through InvokeId as well as by name through InvokeName; the
// tests use both ways in.
constexpr DISPID kPaths = 1610809344, kSelectAll = 1610809345, kSelectNone = 1610809346, kInvert = 1610809347;
constexpr DISPID kIsDisjoint = 1610874880, kIsSelectionContained = 1610874882, kIsAnyContained = 1610874883,
                 kIsContentsIntersected = 1610874884, kIsSelectionSelected = 1610874886,
                 kIsNoneSelected = 1610874889, kIsAllSelected = 1610874890, kUniteSelection = 1610874891,
                 kIntersectSelection = 1610874892, kSubtractSelection = 1610874893,
                 kUniteContents = 1610874894, kIntersectContents = 1610874895, kSubtractContents = 1610874896;

// Keeps the order and any repeated path, so comparing two of these vectors is stricter than
// comparing sets.
std::vector<const LcOaPathLink *> Paths(const LcOpSelection &s)
{
    return std::vector<const LcOaPathLink *>(s.GetPaths().Begin(), s.GetPaths().End());
}

// Loses order and repeats, which the standard set algorithms need; a check for repeated paths
// therefore has to compare GetNumPaths as well.
std::set<const LcOaPathLink *> AsSet(const LcOpSelection &s)
{
    return std::set<const LcOaPathLink *>(s.GetPaths().Begin(), s.GetPaths().End());
}

// Every leaf link at or below a path of the selection.
std::set<const LcOaPathLink *> Leaves(const LcOpSelection &s)
{
    std::set<const LcOaPathLink *> out;
    // An explicit stack starts with the selection's own paths and goes down from there. If one
    // path lies below another, its leaves are reached twice, and the set keeps them once.
    std::vector<const LcOaPathLink *> todo = Paths(s);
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

// Writes a selection for failure messages, each path as the child positions from the root down,
// counted from 0. A path to the third child of the root's first child gives " {0.2 }"; the root's
// own path has an empty name and leaves just a space.
std::string Show(TreeModel &m, const LcOpSelection &s)
{
    std::string out = " {";
    for (int i = 0; i < s.GetNumPaths(); ++i) {
        std::string name;
        // Climbs from the link to the root, whose missing parent ends the loop. The position at
        // each level is found by counting siblings from the first child up to the link.
        for (const LcOaPathLink *l = s.GetPath(i); l->GetParent(); l = l->GetParent()) {
            int k = 0;
            for (const LcOaPathLink *c = l->GetParent()->GetFirstChild(); c != l; c = c->GetNextSibling())
                ++k;
            // The deeper level is known first, so each new number goes in front: "2" becomes
            // "0.2".
            name = std::to_string(k) + (name.empty() ? "" : ".") + name;
        }
        out += name + " ";
    }
    (void)m;
    return out + "}";
}

// Ties a script member, by name and by id, to the kernel method that must give the same result.
struct Op
{
    const char *name;
    DISPID id;
    void (LcOpSelection::*kernel)(const LcOpSelection &);
};
// Shared by the tests of results, of refused arguments and of the read-only lock. The first of
// them picks its reference algorithm by comparing these names, so a new row needs a branch there
// too: a name it does not know falls through to the set difference or to an empty expected set.
const Op kOps[] = {
    {"UniteSelection", kUniteSelection, &LcOpSelection::UniteSelection},
    {"IntersectSelection", kIntersectSelection, &LcOpSelection::IntersectSelection},
    {"SubtractSelection", kSubtractSelection, &LcOpSelection::SubtractSelection},
    {"UniteContents", kUniteContents, &LcOpSelection::UniteContents},
    {"IntersectContents", kIntersectContents, &LcOpSelection::IntersectContents},
    {"SubtractContents", kSubtractContents, &LcOpSelection::SubtractContents},
};
} // namespace

TEST(Selection, SetOperationsEqualTheKernelsAndTheSetAlgorithms)
{
    // 120 is 3 + 9 + 27 + 81: three children at each of four levels, the root's link not counted.
    TreeModel m(3, 4); // 120 links
    // The constant seed gives the same engine sequence on each run, so the round number in a
    // failure message can be reached again.
    std::mt19937 rng(20261218);
    for (int round = 0; round < 300; ++round) {
        // Each third round passes 3 for the selection and each fifth passes 1 for the argument,
        // otherwise 25. Small against large, large against small and, in rounds 0, 15, 30 and so
        // on, small against small are all met.
        LcOpSelection s0 = m.Random(rng, round % 3 == 0 ? 3 : 25);
        LcOpSelection a0 = m.Random(rng, round % 5 == 0 ? 1 : 25);
        // One wrapped argument serves all six operations and the tests after them, while the
        // expected results come from the untouched a0. An operation that changed its argument
        // would so show up as a difference later in the round.
        LcOpSelection *a = new LcOpSelection(a0);
        LcAuPtr<IDispatch> wa = Wrap(a, m.Set().GetPermanent(), true);
        for (const Op &op : kOps) {
            // Each operation starts from a fresh copy of s0, since it changes the selection in
            // place; results would otherwise pile up from one operation to the next.
            LcOpSelection *s = new LcOpSelection(s0);
            LcAuPtr<IDispatch> ws = Wrap(s, m.Set().GetPermanent(), true);
            // Odd rounds call by name, even rounds by id, so both ways in meet many random
            // selections.
            CallResult r = round % 2 ? InvokeName(ws.Get(), op.name, DISPATCH_METHOD, {Dispatch(wa.Get())})
                                     : InvokeId(ws.Get(), op.id, DISPATCH_METHOD, {Dispatch(wa.Get())});
            ASSERT_EQ(r.hr, S_OK) << op.name << r.description;
            LcOpSelection expect(s0);
            (expect.*op.kernel)(a0);
            // The kernel's SubtractContents keeps branches of a split that
            // lie inside another subtracted path; the leaves decide below.
            if (std::string(op.name) != "SubtractContents") {
                // Compares the lists of paths, so the order has to match the kernel's too, not
                // just the members.
                ASSERT_EQ(Paths(*s), Paths(expect)) << op.name << " round " << round;
            }

            // The standard algorithms need sorted ranges. All these sets sort by the same pointer
            // order, which meets that whatever the addresses are.
            std::set<const LcOaPathLink *> x = AsSet(s0), y = AsSet(a0), want;
            std::string name = op.name;
            if (name == "UniteSelection")
                std::set_union(x.begin(), x.end(), y.begin(), y.end(), std::inserter(want, want.end()));
            else if (name == "IntersectSelection")
                std::set_intersection(x.begin(), x.end(), y.begin(), y.end(),
                                      std::inserter(want, want.end()));
            else if (name == "SubtractSelection")
                std::set_difference(x.begin(), x.end(), y.begin(), y.end(), std::inserter(want, want.end()));
            // The name test matters when the expected set is empty. IntersectSelection of two
            // selections without a common path leaves want empty; without the name test it would
            // go to the leaf branch and be compared with a set difference. The contents forms
            // leave want empty and have no "Selection" in their name, so they do go there.
            if (!want.empty() || name.find("Selection") != std::string::npos) {
                EXPECT_EQ(AsSet(*s), want) << op.name;
                // AsSet would hide a repeated path: a result that holds one link twice makes a set
                // of size 1, but GetNumPaths gives 2.
                EXPECT_EQ(static_cast<std::size_t>(s->GetNumPaths()), want.size()) << "no path twice";
            } else {
                // The contents forms, on the leaves covered.
                std::set<const LcOaPathLink *> lx = Leaves(s0), ly = Leaves(a0), leaves;
                // The contents forms are judged by the leaves they cover, because different paths
                // can stand for the same contents: one link covers what all its children together
                // cover.
                if (name == "UniteContents")
                    std::set_union(lx.begin(), lx.end(), ly.begin(), ly.end(),
                                   std::inserter(leaves, leaves.end()));
                else if (name == "IntersectContents")
                    std::set_intersection(lx.begin(), lx.end(), ly.begin(), ly.end(),
                                          std::inserter(leaves, leaves.end()));
                else
                    std::set_difference(lx.begin(), lx.end(), ly.begin(), ly.end(),
                                        std::inserter(leaves, leaves.end()));
                EXPECT_EQ(Leaves(*s), leaves) << op.name << " round " << round << Show(m, s0) << " minus "
                                              << Show(m, a0) << " gives " << Show(m, *s);
                // A union of two selections with paths must come out disjoint. With an empty
                // operand that is not demanded, as the other operand may hold a path below another
                // of its own.
                if (name == "UniteContents") {
                    EXPECT_TRUE(s->IsDisjoint() || s0.IsNoneSelected() || a0.IsNoneSelected()) << op.name;
                }
            }
        }
        // The tests.
        LcOpSelection *s = new LcOpSelection(s0);
        LcAuPtr<IDispatch> ws = Wrap(s, m.Set().GetPermanent(), true);
        // One yes-or-no member and the kernel's answer as an int. The answers are taken from s0
        // and a0 directly, not through the wrappers.
        struct Test
        {
            DISPID id;
            int expect;
        };
        const Test tests[] = {{kIsSelectionContained, s0.IsContained(a0)},
                              {kIsAnyContained, s0.IsAnyContained(a0)},
                              {kIsContentsIntersected, s0.IsContentsIntersected(a0)},
                              {kIsSelectionSelected, s0.IsSelectionSelected(a0)}};
        for (const Test &t : tests) {
            CallResult r = InvokeId(ws.Get(), t.id, DISPATCH_METHOD, {Dispatch(wa.Get())});
            ASSERT_EQ(r.hr, S_OK);
            // VARIANT_TRUE is -1, so a kernel answer of 1 has to be translated before the two can
            // be compared.
            EXPECT_EQ(r.value.boolVal, t.expect ? VARIANT_TRUE : VARIANT_FALSE) << t.id;
        }
        // Takes no argument, so it stands outside the table above.
        EXPECT_EQ(InvokeId(ws.Get(), kIsDisjoint, DISPATCH_METHOD).value.boolVal,
                  s0.IsDisjoint() ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

TEST(Selection, SelectAllNoneAndTheCasesOfTheTests)
{
    TreeModel m(2, 3);
    LcOpSelection *s = new LcOpSelection;
    LcAuPtr<IDispatch> w = Wrap(s, m.Set().GetPermanent(), true);
    // The first pass calls by id, the second by name, with IsAllSelected and IsNoneSelected the
    // other way round. Each pass ends with SelectNone, so the second starts from an empty
    // selection like the first.
    for (bool byName : {false, true}) {
        CallResult r = byName ? InvokeName(w.Get(), "SelectAll", DISPATCH_METHOD)
                              : InvokeId(w.Get(), kSelectAll, DISPATCH_METHOD);
        ASSERT_EQ(r.hr, S_OK) << r.description;
        // Selecting everything gives one path, the root's link, and not a list of all links.
        EXPECT_EQ(Paths(*s), std::vector<const LcOaPathLink *>{m.root->GetRootLink()});
        EXPECT_EQ(InvokeName(w.Get(), "IsAllSelected", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(InvokeId(w.Get(), kIsNoneSelected, DISPATCH_METHOD).value.boolVal, VARIANT_FALSE);
        r = byName ? InvokeName(w.Get(), "SelectNone", DISPATCH_METHOD)
                   : InvokeId(w.Get(), kSelectNone, DISPATCH_METHOD);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(s->GetNumPaths(), 0);
        EXPECT_EQ(InvokeName(w.Get(), "IsNoneSelected", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);
        // A selection without paths counts as disjoint.
        EXPECT_EQ(InvokeName(w.Get(), "IsDisjoint", DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(InvokeId(w.Get(), kIsAllSelected, DISPATCH_METHOD).value.boolVal, VARIANT_FALSE);
    }
    // One path below a path of S: contained but not selected.
    s->AddPath(m.links[0]);
    LcOpSelection *below = new LcOpSelection;
    below->AddPath(m.links[1]);
    // The two answers below mean something just if this holds: links[1] is covered by links[0] in
    // S, but is not itself one of the paths of S.
    ASSERT_EQ(m.links[1]->GetParent(), m.links[0]);
    LcAuPtr<IDispatch> wb = Wrap(below, m.Set().GetPermanent(), true);
    EXPECT_EQ(InvokeId(w.Get(), kIsSelectionSelected, DISPATCH_METHOD, {Dispatch(wb.Get())}).value.boolVal,
              VARIANT_FALSE);
    EXPECT_EQ(InvokeId(w.Get(), kIsSelectionContained, DISPATCH_METHOD, {Dispatch(wb.Get())}).value.boolVal,
              VARIANT_TRUE);
    // Intersecting with an empty selection empties; an empty one stays so.
    LcAuPtr<IDispatch> empty = Wrap(new LcOpSelection, m.Set().GetPermanent(), true);
    ASSERT_EQ(InvokeId(empty.Get(), kIntersectSelection, DISPATCH_METHOD, {Dispatch(w.Get())}).hr, S_OK);
    EXPECT_EQ(SelectionOf(empty.Get())->GetNumPaths(), 0);
    // The selection still holds links[0] here, as it was merely the argument of the call before.
    // The empty result is therefore the work of this call.
    ASSERT_EQ(InvokeId(w.Get(), kIntersectSelection, DISPATCH_METHOD, {Dispatch(empty.Get())}).hr, S_OK);
    EXPECT_EQ(s->GetNumPaths(), 0);
    // A state without a root partition: SelectAll 500; Invert needs the
    // review kernel (500 on a plain state).
    m.state.m_root = nullptr;
    EXPECT_EQ(InvokeId(w.Get(), kSelectAll, DISPATCH_METHOD).code, 500);
    // The root goes back before Invert is tried, so that its 500 cannot come from the missing
    // root.
    m.state.m_root = m.root;
    EXPECT_EQ(InvokeId(w.Get(), kInvert, DISPATCH_METHOD).code, 500);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(w.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOpSelection");
}

TEST(Selection, ArgumentsOfTheWrongKindOrNoneAreRefusedAndNothingChanges)
{
    TreeModel m(2, 2);
    LcOpSelection *s = new LcOpSelection;
    s->AddPath(m.links[0]);
    LcAuPtr<IDispatch> w = Wrap(s, m.Set().GetPermanent(), true);
    LcOpFindCondition held;
    // A selection wrapper around a null pointer: the right kind of object, but with nothing bound
    // to it.
    LcAuPtr<IDispatch> notASelection = Wrap(nullptr, m.Set().GetPermanent(), false);
    // Two failures are kept apart: no object at all answers 500, an object that yields no
    // selection answers 505.
    for (const Op &op : kOps) {
        EXPECT_EQ(InvokeId(w.Get(), op.id, DISPATCH_METHOD, {Dispatch(nullptr)}).code, 500) << op.name;
        // An unbound selection wrapper has no selection to give.
        EXPECT_EQ(InvokeId(w.Get(), op.id, DISPATCH_METHOD, {Dispatch(notASelection.Get())}).code, 505)
            << op.name;
    }
    EXPECT_EQ(InvokeId(w.Get(), kIsAnyContained, DISPATCH_METHOD, {Dispatch(nullptr)}).code, 500);
    // Thirteen calls were refused and the one path is still there. An intersection that took a
    // null argument for an empty selection would have left 0.
    EXPECT_EQ(s->GetNumPaths(), 1);
}

TEST(Selection, LockCasesAndACopyThatChangesAlone)
{
    TreeModel m(2, 2);
    // On the stack and wrapped twice below without ownership, so that the test can read and change
    // it behind the wrappers.
    LcOpSelection held;
    held.AddPath(m.links[0]);
    LcOpSelection *arg = new LcOpSelection;
    arg->AddPath(m.links[1]);
    LcAuPtr<IDispatch> wa = Wrap(arg, m.Set().GetPermanent(), true);

    // Read-only: every write 503 before anything changes; the tests pass.
    LcAuPtr<IDispatch> ro = Wrap(&held, m.Set().GetReadOnly(), false);
    // The argument is a good one and permanently locked, so the 503 can be put down to the
    // target's read-only lock.
    for (const Op &op : kOps)
        EXPECT_EQ(InvokeId(ro.Get(), op.id, DISPATCH_METHOD, {Dispatch(wa.Get())}).code, 503) << op.name;
    for (DISPID id : {kSelectAll, kSelectNone, kInvert})
        EXPECT_EQ(InvokeId(ro.Get(), id, DISPATCH_METHOD).code, 503) << id;
    EXPECT_EQ(InvokeId(ro.Get(), kIsAnyContained, DISPATCH_METHOD, {Dispatch(wa.Get())}).hr, S_OK);
    // None of the nine refused writes got through, not even SelectNone or the intersection, which
    // would have left the list empty.
    EXPECT_EQ(Paths(held), std::vector<const LcOaPathLink *>{m.links[0]});

    // Copy: owned, permanent, independent both ways.
    CallResult r = InvokeName(ro.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(r.hr, S_OK);
    LcAuPtr<IDispatch> copy;
    // The query gives the copy a reference of its own, so it does not depend on the one held in r.
    // It also shows that the copy offers the selection interface.
    ASSERT_EQ(r.value.punkVal->QueryInterface(IID_ItkOpSelection2, reinterpret_cast<void **>(copy.Out())),
              S_OK);
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // A write on the copy succeeds although its source was read through a read-only wrapper: the
    // copy does not inherit that lock.
    ASSERT_EQ(InvokeId(copy.Get(), kUniteSelection, DISPATCH_METHOD, {Dispatch(wa.Get())}).hr, S_OK);
    EXPECT_EQ(held.GetNumPaths(), 1);
    // The other direction: held becomes links 0 and 2, while the copy must stay at 0 and 1, its
    // own path and the one united into it.
    held.AddPath(m.links[2]);
    // The parentheses around the expected vector are needed, since the macro would otherwise split
    // its arguments at the comma inside the braces.
    EXPECT_EQ(Paths(*SelectionOf(copy.Get())), (std::vector<const LcOaPathLink *>{m.links[0], m.links[1]}));

    // A writable one after a new scene: 513 from every member.
    LcAuPtr<IDispatch> writable = Wrap(&held, m.Set().GetWritable(), false);
    // The writable wrapper must be made before this. The argument wa is under the permanent lock,
    // so the 513 below belongs to the target.
    m.NewDocument();
    for (const Op &op : kOps)
        EXPECT_EQ(InvokeId(writable.Get(), op.id, DISPATCH_METHOD, {Dispatch(wa.Get())}).code, 513);
    EXPECT_EQ(InvokeId(writable.Get(), kIsNoneSelected, DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeId(writable.Get(), kPaths, DISPATCH_METHOD).code, 513);
}

TEST(Selection, AStandaloneSelectionDropsTheLinksOfAReplacedScene)
{
    TreeModel m(2, 2);
    LcOpSelection *s = new LcOpSelection;
    LcAuPtr<IDispatch> w = Wrap(s, m.Set().GetPermanent(), true);
    s->AddPath(m.links[0]);
    LcOpSelection *other = new LcOpSelection;
    other->AddPath(m.links[1]);
    LcAuPtr<IDispatch> wo = Wrap(other, m.Set().GetPermanent(), true);
    // Both wrappers are under the permanent lock, so they go on answering after the scene is
    // replaced, where the writable one in the test above gives 513.
    m.NewDocument();
    // Both the selection and the argument forget the old scene's links
    // before any is read.
    ASSERT_EQ(InvokeId(w.Get(), kUniteSelection, DISPATCH_METHOD, {Dispatch(wo.Get())}).hr, S_OK);
    // Two old paths, 0 and 1, would make a union of 2 if either side kept its links.
    EXPECT_EQ(s->GetNumPaths(), 0);
    // The argument is merely read by the call, yet its stale links are dropped as well.
    EXPECT_EQ(other->GetNumPaths(), 0);
    EXPECT_EQ(InvokeId(w.Get(), kIsNoneSelected, DISPATCH_METHOD).value.boolVal, VARIANT_TRUE);
}

TEST(Selection, LuaDrivesTheSetOperations)
{
    TreeModel m(2, 3);
    LcOpSelection *a = new LcOpSelection, *b = new LcOpSelection;
    a->AddPath(m.links[0]);
    a->AddPath(m.links[1]);
    b->AddPath(m.links[1]);
    b->AddPath(m.links[2]);
    // Both wrappers own their selections, so a and b may be used directly just while wa and wb
    // live.
    LcAuPtr<IDispatch> wa = Wrap(a, m.Set().GetPermanent(), true), wb = Wrap(b, m.Set().GetPermanent(), true);
    // With a = {0, 1} and b = {1, 2}, c becomes {1}: b holds all of c, but c lacks 2. Subtracting
    // b leaves a = {0}, a single path and so disjoint; b still has a path inside it, as link 1 is
    // a child of link 0.
    RunLua({{"a", wa.Get()}, {"b", wb.Get()}}, "local c = a:Copy()\n"
                                               "c:IntersectSelection(b)\n"
                                               "assert(c:IsSelectionSelected(b) == false)\n"
                                               "assert(b:IsSelectionSelected(c) == true)\n"
                                               "a:SubtractSelection(b)\n"
                                               "assert(a:IsDisjoint() == true)\n"
                                               "assert(a:IsAnyContained(b) == true)\n"
                                               "a:UniteContents(b)\n"
                                               "assert(a:IsContentsIntersected(b))\n"
                                               "a:SelectNone()\n"
                                               "assert(a:IsNoneSelected())\n"
                                               "assert(code_of(function() a:UniteSelection(nil) end) ~= '')\n"
                                               "a:SelectAll()\n"
                                               "assert(a:IsAllSelected())\n");
    // Read from the kernel object after the script has run, which shows that the script worked on
    // this selection itself and not on a copy.
    EXPECT_EQ(Paths(*a), std::vector<const LcOaPathLink *>{m.root->GetRootLink()});
}
