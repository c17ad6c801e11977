// The paths of a selection and the path and node tests: the collection's
// items stand for the selection's paths and are read-only, Add appends only
// what is new, the unsupported changes are 506; the first-match find loop
// visits the kernel's matches in order and hands out their values.
#include "SelectTestKit.h"
#include "find/tkOpFindSpec.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPath.h"

using namespace selecttest;

namespace
{
constexpr DISPID kPaths = 1610809344;
constexpr DISPID kIsPathContained = 1610874881, kIsTailContained = 1610874885, kIsPathSelected = 1610874887,
                 kIsTailSelected = 1610874888;

// Builds a path object from a kernel link: the new wrapper brings an empty path, which MakePath
// fills with the nodes down to the link. Adopt takes over the reference that came with the new
// object.
LcAuPtr<IDispatch> PathOf(const LcOaPathLink *link, const LcOcomLockRef &lock)
{
    tkOaPath *w = tkOaPath::MakeOwned(lock);
    EXPECT_NE(w, nullptr);
    link->MakePath(w->GetKernel());
    return LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaPath3 *>(w));
}

// The way back from a path object to its link, so that paths can be compared by identity with the
// kernel's. Null for an object that is no path.
const LcOaPathLink *LinkOfPath(IDispatch *path)
{
    const LcOaBasePath *p = tkOaPath::Unwrap(path, false);
    return p ? p->FindLink() : nullptr;
}

// The index counts from 1, as scripts count. Unlike PathOf it does not adopt the pointer: the call
// result still holds its own reference and gives it up on return.
LcAuPtr<IDispatch> ItemOf(IDispatch *coll, int i)
{
    CallResult r = InvokeName(coll, "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)});
    EXPECT_EQ(r.value.vt, VT_DISPATCH);
    return LcAuPtr<IDispatch>(r.value.vt == VT_DISPATCH ? r.value.pdispVal : nullptr);
}

LcAuPtr<IDispatch> PathsOf(IDispatch *selection, bool byName)
{
    CallResult r = byName ? InvokeName(selection, "Paths", DISPATCH_METHOD)
                          : InvokeId(selection, kPaths, DISPATCH_METHOD);
    EXPECT_EQ(r.hr, S_OK) << r.description;
    return LcAuPtr<IDispatch>(r.value.vt == VT_DISPATCH ? r.value.pdispVal : nullptr);
}
} // namespace

TEST(SelectionPaths, ItemsStandForTheSelectionsPathsAndAreReadOnly)
{
    TreeModel m(3, 3);
    LcOpSelection *s = new LcOpSelection;
    // The order is neither rising nor falling, so a collection that sorted its items would fail
    // the comparison below.
    for (int i : {5, 0, 17, 3})
        s->AddPath(m.links[static_cast<std::size_t>(i)]);
    LcAuPtr<IDispatch> w = Wrap(s, m.Set().GetPermanent(), true);
    for (bool byName : {false, true}) {
        LcAuPtr<IDispatch> paths = PathsOf(w.Get(), byName);
        ASSERT_TRUE(paths);
        ASSERT_EQ(InvokeName(paths.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 4);
        for (int i = 1; i <= 4; ++i) {
            LcAuPtr<IDispatch> p = ItemOf(paths.Get(), i);
            // Item i of the collection is path i - 1 of the kernel's selection: items 1 to 4 are
            // links 5, 0, 17 and 3.
            EXPECT_EQ(LinkOfPath(p.Get()), s->GetPath(i - 1));
            EXPECT_EQ(InvokeName(p.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
        }
        // Asks for more than the flag read above: a write through the item is really refused.
        EXPECT_EQ(
            InvokeName(ItemOf(paths.Get(), 1).Get(), "ArrayData", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)})
                .code,
            503);
        // The changes the collection does not make.
        LcAuPtr<IDispatch> p = PathOf(m.links[1], m.Set().GetPermanent());
        EXPECT_EQ(InvokeName(paths.Get(), "RemoveLast", DISPATCH_METHOD).code, 506);
        EXPECT_EQ(
            InvokeName(paths.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(p.Get())}).code,
            506);
        EXPECT_EQ(
            InvokeName(paths.Get(), "Replace", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(p.Get())}).code,
            506);
        EXPECT_EQ(
            InvokeName(paths.Get(), "Item", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1), Dispatch(p.Get())})
                .code,
            506);
        // An index of the wrong type is an unsupported request, 506; a number past the end, here 5
        // of 4, is out of range, 507.
        EXPECT_EQ(InvokeName(paths.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("x")}).code, 506);
        EXPECT_EQ(InvokeName(paths.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(5)}).code, 507);
        // Four unsupported changes and two bad reads later, the selection still has its four
        // paths.
        EXPECT_EQ(s->GetNumPaths(), 4);
    }
}

TEST(SelectionPaths, AddAppendsOnlyNewPathsAndRemoveAndClearChangeTheSelection)
{
    TreeModel m(3, 3);
    LcOpSelection *s = new LcOpSelection;
    s->AddPath(m.links[2]);
    LcAuPtr<IDispatch> w = Wrap(s, m.Set().GetPermanent(), true);
    LcAuPtr<IDispatch> paths = PathsOf(w.Get(), false);
    // A second path object over the same link. Add has to compare where the paths lead, since the
    // two objects are different.
    LcAuPtr<IDispatch> again = PathOf(m.links[2], m.Set().GetPermanent());
    ASSERT_EQ(InvokeName(paths.Get(), "Add", DISPATCH_METHOD, {Dispatch(again.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeName(paths.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 1);
    EXPECT_EQ(s->GetNumPaths(), 1);
    LcAuPtr<IDispatch> fresh = PathOf(m.links[7], m.Set().GetPermanent());
    ASSERT_EQ(InvokeName(paths.Get(), "Add", DISPATCH_METHOD, {Dispatch(fresh.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeName(paths.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 2);
    ASSERT_EQ(s->GetNumPaths(), 2);
    // The new path goes to the end: position 1 in the kernel, item 2 in the collection.
    EXPECT_EQ(s->GetPath(1), m.links[7]);
    // The item is a path of its own, not the one passed in.
    LcAuPtr<IDispatch> item = ItemOf(paths.Get(), 2);
    EXPECT_NE(item.Get(), fresh.Get());
    EXPECT_EQ(LinkOfPath(item.Get()), m.links[7]);
    // Something that is no path: 505, nothing added.
    LcAuPtr<IDispatch> notAPath = Wrap(new LcOpSelection, m.Set().GetPermanent(), true);
    EXPECT_EQ(InvokeName(paths.Get(), "Add", DISPATCH_METHOD, {Dispatch(notAPath.Get())}).code, 505);
    EXPECT_EQ(s->GetNumPaths(), 2);

    // Item 1 is link 2, so link 7 moves up to take its place. The item read afterwards must follow
    // the changed selection and not an older list.
    ASSERT_EQ(InvokeName(paths.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(s->GetNumPaths(), 1);
    EXPECT_EQ(s->GetPath(0), m.links[7]);
    EXPECT_EQ(LinkOfPath(ItemOf(paths.Get(), 1).Get()), m.links[7]);
    // One path is left, so 2 is already out of range.
    EXPECT_EQ(InvokeName(paths.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(2)}).code, 507);
    ASSERT_EQ(InvokeName(paths.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(s->GetNumPaths(), 0);
    // An empty collection has no last item and answers as for an index out of range.
    EXPECT_EQ(InvokeName(paths.Get(), "Last", DISPATCH_METHOD).code, 507);

    // The collection holds its selection's wrapper: after that goes away
    // through tkInvalidate, a change answers 513.
    ASSERT_EQ(InvokeName(w.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(paths.Get(), "Add", DISPATCH_METHOD, {Dispatch(fresh.Get())}).code, 513);
    // Asking the invalidated selection itself for its paths fails with E_FAIL, without the code
    // that its collection gives.
    EXPECT_EQ(InvokeId(w.Get(), kPaths, DISPATCH_METHOD).hr, E_FAIL);
}

TEST(SelectionPaths, PathAndNodeTests)
{
    TreeModel m(2, 3);
    const LcOaPathLink *top = m.links[0], *child = m.links[1], *other = m.links.back();
    // The table of cases rests on these two facts: child hangs directly below top, and other lies
    // outside it.
    ASSERT_EQ(child->GetParent(), top);
    ASSERT_FALSE(top->Contains(other));
    LcOpSelection *s = new LcOpSelection;
    s->AddPath(top);
    LcAuPtr<IDispatch> w = Wrap(s, m.Set().GetPermanent(), true);
    // One link and the four answers expected for it, two asked with its path and two with its last
    // node alone.
    struct Case
    {
        const LcOaPathLink *link;
        VARIANT_BOOL contained, selected, tailContained, tailSelected;
    };
    // Selected needs the very path that was added; contained is also true for what lies below it.
    // The child shows the difference, with both contained answers true and both selected answers
    // false.
    const Case cases[] = {{top, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE},
                          {child, VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE},
                          {other, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE}};
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> p = PathOf(c.link, m.Set().GetPermanent());
        EXPECT_EQ(InvokeId(w.Get(), kIsPathContained, DISPATCH_METHOD, {Dispatch(p.Get())}).value.boolVal,
                  c.contained);
        EXPECT_EQ(InvokeName(w.Get(), "IsPathSelected", DISPATCH_METHOD, {Dispatch(p.Get())}).value.boolVal,
                  c.selected);
        tkOaNode *nw = nullptr;
        ASSERT_EQ(tkOaNode::CreateInstance(&nw), S_OK);
        // The node belongs to the scene, so the wrapper is attached with false and does not own
        // it.
        nw->Attach(c.link->GetNode(), m.Set().GetWritable(), false);
        LcAuPtr<IDispatch> n = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaNode *>(nw));
        EXPECT_EQ(InvokeId(w.Get(), kIsTailContained, DISPATCH_METHOD, {Dispatch(n.Get())}).value.boolVal,
                  c.tailContained);
        EXPECT_EQ(InvokeId(w.Get(), kIsTailSelected, DISPATCH_METHOD, {Dispatch(n.Get())}).value.boolVal,
                  c.tailSelected);
    }
    // No path: 500; no node: False; the wrong kind: 505.
    EXPECT_EQ(InvokeId(w.Get(), kIsPathContained, DISPATCH_METHOD, {Dispatch(nullptr)}).code, 500);
    EXPECT_EQ(InvokeId(w.Get(), kIsPathSelected, DISPATCH_METHOD, {Dispatch(nullptr)}).code, 500);
    // A missing node is an ordinary question with the answer False, while a missing path is an
    // error. Hence hr is checked first, as a failed call could leave a false value too.
    CallResult r = InvokeId(w.Get(), kIsTailSelected, DISPATCH_METHOD, {Dispatch(nullptr)});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.value.boolVal, VARIANT_FALSE);
    // The selection is passed to itself as the argument: a live object, but neither a path nor a
    // node.
    EXPECT_EQ(InvokeId(w.Get(), kIsPathContained, DISPATCH_METHOD, {Dispatch(w.Get())}).code, 505);
    EXPECT_EQ(InvokeId(w.Get(), kIsTailContained, DISPATCH_METHOD, {Dispatch(w.Get())}).code, 505);
}

TEST(SelectionPaths, APathKeptAcrossANewSceneStandsForNothing)
{
    TreeModel m(2, 2);
    LcAuPtr<IDispatch> path = PathOf(m.links[0], m.Set().GetPermanent());
    // Tells the path which scene its nodes come from. It has to happen before the new document, or
    // the path could not later tell that its nodes are out of date.
    tkOaPath::NoteScene(tkOaPath::Unwrap(path.Get(), false), m.Set().GetPermanent());
    LcOpSelection *s = new LcOpSelection;
    s->AddPath(m.links[0]);
    LcAuPtr<IDispatch> w = Wrap(s, m.Set().GetPermanent(), true);
    // The control: in its own scene the path is found, so the False after the new scene is due to
    // the change.
    EXPECT_EQ(InvokeId(w.Get(), kIsPathSelected, DISPATCH_METHOD, {Dispatch(path.Get())}).value.boolVal,
              VARIANT_TRUE);
    m.NewDocument();
    // The path forgets the nodes of the scene that went before they are
    // followed; so does the selection.
    s->AddPath(m.links[0]);
    // The selection gets paths again, so the False below cannot come from an empty selection.
    s->AddPath(m.links[1]);
    CallResult r = InvokeId(w.Get(), kIsPathSelected, DISPATCH_METHOD, {Dispatch(path.Get())});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.value.boolVal, VARIANT_FALSE);
    // The path object lives on, but with no nodes left in it.
    EXPECT_EQ(tkOaPath::Unwrap(path.Get(), false)->GetLength(), 0);
    LcAuPtr<IDispatch> paths = PathsOf(w.Get(), true);
    int before = InvokeName(paths.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
    ASSERT_EQ(InvokeName(paths.Get(), "Add", DISPATCH_METHOD, {Dispatch(path.Get())}).hr, S_OK);
    // Adding the emptied path succeeds and changes nothing, so a script gets no error here. The
    // count is compared with the one read just before.
    EXPECT_EQ(InvokeName(paths.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, before);
}
