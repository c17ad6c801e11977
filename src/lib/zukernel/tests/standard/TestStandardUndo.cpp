// The standard elements on the undo road: random edits of the saved views
// tree (inserts, removals, replacements and moves as deltas), the view
// settings and the comment identifier, undone to the start and redone to
// the end byte for byte.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../undo/UndoKernel.h"
#include "action/LcOpModelAction.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpNextCommentIdElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpView.h"

namespace
{

// Every node of the tree below group, depth first.
void Nodes(const LcOpGroupView *group, std::vector<const LcOpSavedView *> *out)
{
    // A child is listed before its own children, and group itself is left out. The pointers refer
    // to nodes inside the tree, so the list has to be gathered again after an edit.
    for (int i = 0; i < group->GetNumChildren(); ++i) {
        const LcOpSavedView *child = group->GetChild(i);
        out->push_back(child);
        if (child->IsGroupView())
            Nodes(static_cast<const LcOpGroupView *>(child), out);
    }
}

LcOpSavedView *NewNode(std::mt19937 *random)
{
    // Each row has room for four units, so the longest name fills it with its terminator. With
    // just four names, equal names soon occur in the tree, and nodes have to be told apart by
    // position and not by name.
    static const unsigned short kNames[][4] = {{'A', 0}, {'B', 0}, {'C', 'C', 0}, {'d', 'e', 'f', 0}};
    LcOpSavedView *v = LcOpSavedView::CreateFromType((int)((*random)() % 5));
    // A type number for which nothing is created falls back to a plain view, so the caller gets a
    // node in any case.
    if (!v)
        v = new LcOpView();
    v->SetName(kNames[(*random)() % 4]);
    if (v->GetType() == LcOpSavedView::eVIEW) {
        LcOpView *view = static_cast<LcOpView *>(v);
        // The camera is a local value: moving it has no effect on the view until it is set back
        // through EditViewPoint.
        LcNvCamera camera = view->GetViewPoint().GetCamera();
        camera.SetPosition(LcLPos3f((double)((*random)() % 100), 1.0, 2.0));
        view->EditViewPoint()->SetCamera(camera);
    }
    if (v->GetType() == LcOpSavedView::eCUT)
        static_cast<LcOpCutView *>(v)->SetDelay((double)((*random)() % 9));
    return v;
}

// A group of the tree (the root included) and a node, both at random.
const LcOpGroupView *RandomGroup(const LcOpSavedViewsElement *e, std::mt19937 *random)
{
    std::vector<const LcOpSavedView *> nodes;
    Nodes(&e->Get(), &nodes);
    // The root goes in first, so the list is not empty even for a tree without groups, and the
    // remainder below does not divide by zero. The element itself must not be null.
    std::vector<const LcOpGroupView *> groups{&e->Get()};
    for (const LcOpSavedView *n : nodes)
        if (n->IsGroupView())
            groups.push_back(static_cast<const LcOpGroupView *>(n));
    return groups[(*random)() % groups.size()];
}

// Makes one edit that must come to exactly one undo step, as the test counts steps against calls.
// Four of the eight draws change a setting or the identifier and the other four go to the tree, so
// about half of the edits are tree edits.
void RandomEdit(UndoKernel *kernel, std::mt19937 *random, int *treeEdits)
{
    const LcOpSavedViewsElement *e = LcOpSavedViewsElement::Get(kernel);
    switch ((*random)() % 8) {
    case 0: {
        // The lock is passed to Edit and must outlive the change; it is released on the return
        // that ends the case.
        LcOpAutoLock lock(LcOpBackgroundElement::GetClass(), kernel, 0);
        LcOpBackgroundElement::Edit(kernel, lock)
            ->SetColor(LcLVec3f((double)((*random)() % 256) / 255.0, 0.5, 0.25));
        return;
    }
    case 1: {
        LcOpAutoLock lock(LcOpCullingElement::GetClass(), kernel, 0);
        LcOpCullingElement *c = LcOpCullingElement::Edit(kernel, lock);
        c->SetBackfaceCull((ZuglContext::BackfaceCull)((*random)() % 3));
        c->SetMinFarDistance((double)((*random)() % 1000));
        return;
    }
    case 2: {
        LcOpAutoLock lock(LcOpNextCommentIdElement::GetClass(), kernel, 0);
        // Adds between 1 and 5, so the identifier does change with each such edit.
        LcOpNextCommentIdElement::Edit(kernel, lock)->EditId() += 1 + (*random)() % 5;
        return;
    }
    case 3: {
        LcOpAutoLock lock(LcOpCurrentViewElement::GetClass(), kernel, 0);
        LcOpCurrentViewElement *v = LcOpCurrentViewElement::Edit(kernel, lock);
        v->Edit()->EditClipPlanes()->Edit((int)((*random)() % 4));
        return;
    }
    default:
        break;
    }
    // The saved views tree, through its deltas.
    ++*treeEdits;
    std::vector<const LcOpSavedView *> nodes;
    if (e)
        Nodes(&e->Get(), &nodes);
    // Without an element or any node there is nothing to remove, replace or move, so an insert is
    // forced. Otherwise one draw in three inserts.
    if (!e || nodes.empty() || (*random)() % 3 == 0) {
        const LcOpGroupView *group = e ? RandomGroup(e, random) : nullptr;
        // The extra one lets the index name the place after the last child, so a group of three
        // gives 0 to 3, and it keeps the divisor above zero for an empty group. Before the element
        // exists, a null group with index 0 is passed.
        int index = group ? (int)((*random)() % (unsigned)(group->GetNumChildren() + 1)) : 0;
        EXPECT_EQ(LcOpSavedViewsElement::InsertView(kernel, group, index, NewNode(random)), 1);
        return;
    }
    const LcOpSavedView *node = nodes[(*random)() % nodes.size()];
    const LcOpGroupView *parent = node->GetParent();
    int at = parent->FindChild(node);
    switch ((*random)() % 3) {
    case 0:
        EXPECT_EQ(LcOpSavedViewsElement::DeleteView(kernel, parent, at), 1);
        break;
    case 1:
        EXPECT_EQ(LcOpSavedViewsElement::ReplaceView(kernel, parent, at, NewNode(random)), 1);
        break;
    default: {
        // The target is drawn from all groups, so it may be the node itself or a group below it.
        // The index is counted while the node is still in its old place. Such moves are expected
        // to return 1 too.
        const LcOpGroupView *to = RandomGroup(e, random);
        int index = (int)((*random)() % (unsigned)(to->GetNumChildren() + 1));
        EXPECT_EQ(LcOpSavedViewsElement::MoveView(kernel, to, index, const_cast<LcOpSavedView *>(node)), 1);
        break;
    }
    }
}

} // namespace

TEST(StandardUndoRoad, AThousandEditsOfTheStandardElementsUndoAndRedo)
{
    UndoKernel kernel(1u << 30);
    const std::vector<unsigned char> start = kernel.Dump();
    // The fixed seed makes the sequence of edits repeat from run to run, so a failing step number
    // can be reached again.
    std::mt19937 random(1105);
    // Entry i is the state after i edits, with the start as entry 0, so there are 1001 in the end.
    // The first undo must match entry 999 and the first redo entry 1.
    std::vector<std::vector<unsigned char>> history{start};
    int treeEdits = 0;
    for (int i = 0; i < 1000; ++i) {
        RandomEdit(&kernel, &random, &treeEdits);
        history.push_back(kernel.Dump());
    }
    ASSERT_EQ(kernel.m_failures, 0);
    // About 500 tree edits are to be expected of 1000, so this guards against a run that hardly
    // touches the deltas.
    EXPECT_GT(treeEdits, 400);
    const std::vector<unsigned char> end = kernel.Dump();
    int undone = 0;
    while (kernel.Undo()) {
        ++undone;
        ASSERT_TRUE(kernel.Dump() == history[1000 - (size_t)undone]) << "undo " << undone;
    }
    EXPECT_EQ(undone, 1000);
    EXPECT_TRUE(kernel.Dump() == start);
    int redone = 0;
    while (kernel.Redo()) {
        ++redone;
        ASSERT_TRUE(kernel.Dump() == history[(size_t)redone]) << "redo " << redone;
    }
    EXPECT_EQ(redone, 1000);
    EXPECT_TRUE(kernel.Dump() == end);
    EXPECT_EQ(kernel.m_failures, 0);
}

namespace
{

// A plain view that counts how often an undo record's preparation visits
// it.
class CountedView : public LcOpView
{
public:
    // Must create the same class: a copy made as a plain LcOpView would no longer be counted, and
    // the test could pass for the wrong reason.
    LcOpSavedView *Copy() const override { return new CountedView(*this); }
    void UpdateModel(LcOpModelAction *action) override
    {
        if (action && action->GetType() == LcOpModelAction::ePREWRITE)
            ++s_prepared;
        LcOpView::UpdateModel(action);
    }
    // Shared by all counted views, copies included, so it has to be set back to zero before the
    // part being measured.
    static inline int s_prepared = 0;
};

} // namespace

TEST(StandardUndoRoad, AnEditOfTheSavedViewsRecordsOnlyTheViewsItChanges)
{
    UndoKernel kernel(1u << 30);
    // A tree of 40 counted views, written whole (not as a delta).
    {
        // The block ends the lock before the first dump, so filling the tree is a finished edit of
        // its own. The four undos below stop short of it.
        LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), &kernel, 0);
        LcOpSavedViewsElement *e = LcOpSavedViewsElement::Edit(&kernel, lock);
        ASSERT_NE(e, nullptr);
        for (int i = 0; i < 40; ++i)
            e->Add(new CountedView);
    }
    const std::vector<unsigned char> start = kernel.Dump();
    // The pointer is used through all four edits, so the test relies on them changing the tree in
    // place and keeping this root.
    const LcOpGroupView *root = &LcOpSavedViewsElement::Get(&kernel)->Get();
    std::mt19937 random(7);
    // Each edit's record holds the change, so no view of the tree is
    // prepared for it; a view put in or taken out is the record's own.
    CountedView::s_prepared = 0;
    ASSERT_EQ(LcOpSavedViewsElement::InsertView(&kernel, root, 3, NewNode(&random)), 1);
    ASSERT_EQ(LcOpSavedViewsElement::ReplaceView(&kernel, root, 10, NewNode(&random)), 1);
    ASSERT_EQ(
        LcOpSavedViewsElement::MoveView(&kernel, root, 0, const_cast<LcOpSavedView *>(root->GetChild(20))),
        1);
    ASSERT_EQ(LcOpSavedViewsElement::DeleteView(&kernel, root, 30), 1);
    const std::vector<unsigned char> end = kernel.Dump();
    // The replace at 10 and the delete at 30 each take out a counted view, which gives the limit
    // of two. Recording the whole tree would visit about 40 views for each edit.
    EXPECT_LE(CountedView::s_prepared, 2) << "the replaced and the deleted view at most";
    // The records still take the tree back and forth.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(kernel.Undo()) << i;
    EXPECT_TRUE(kernel.Dump() == start);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(kernel.Redo()) << i;
    EXPECT_TRUE(kernel.Dump() == end);
    EXPECT_EQ(kernel.m_failures, 0);
}
