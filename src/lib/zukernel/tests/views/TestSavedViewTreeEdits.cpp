// Editing a saved-view group: inserting at either end, replacing by index
// or by the child itself, adding a list, swapping the children, and the
// merges of nodes of different kinds under one name.
#include <gtest/gtest.h>

#include <string>

#include "../ReviewXMLTest.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

using ReviewXMLTest::Narrow;
using ReviewXMLTest::W;

template <class T>
T *Named(T *view, const char *name)
{
    view->SetName(W(name).data());
    return view;
}

std::string Names(const LcOpGroupView &group)
{
    std::string out;
    for (int i = 0; i < group.GetNumChildren(); ++i) {
        out += (i ? "," : "") + Narrow(group.GetChild(i)->GetName());
        EXPECT_EQ(group.GetChild(i)->GetParent(), &group) << i;
    }
    return out;
}

TEST(SavedViewTreeEdits, InsertReplaceAddAndSwapKeepParentsRight)
{
    LcOpFolderView root;
    root.AddChild(Named(new LcOpView(), "b"));
    EXPECT_EQ(root.InsertChild(1, Named(new LcOpView(), "c")), 1);
    EXPECT_EQ(root.InsertChild(0, Named(new LcOpView(), "a")), 1);
    LcOpView *stray = Named(new LcOpView(), "stray");
    EXPECT_EQ(root.InsertChild(5, stray), 0);
    EXPECT_EQ(stray->GetParent(), nullptr);
    EXPECT_EQ(Names(root), "a,b,c");

    // By the child itself; a view that is not a child changes nothing.
    root.ReplaceChild(root.GetChild(1), Named(new LcOpCutView(), "B"));
    LcOpView never;
    root.ReplaceChild(stray, &never);
    EXPECT_EQ(never.GetParent(), nullptr);
    // A child put in its own place stays, alive.
    root.ReplaceChild(0, root.GetChild(0));
    root.ReplaceChild(root.GetChild(2), root.GetChild(2));
    EXPECT_EQ(Names(root), "a,B,c");
    EXPECT_EQ(root.GetChild(1)->GetType(), LcOpSavedView::eCUT);
    delete stray;

    LcOpViewList more;
    more.PushBackOwn(Named(new LcOpView(), "d"));
    more.PushBackOwn(Named(new LcOpFolderView(), "e"));
    root.AddChildren(&more);
    more.ClearAndTakeOwn();
    EXPECT_EQ(Names(root), "a,B,c,d,e");

    LcOpSavedView *taken = root.RemoveChild(0);
    EXPECT_EQ(taken->GetParent(), nullptr);
    delete taken;

    // A group never takes in the branch that holds it.
    LcOpFolderView *inner = static_cast<LcOpFolderView *>(root.GetChild(3));
    inner->AddChild(Named(new LcOpView(), "f"));
    inner->Append(&root);
    inner->Merge(&root, W("again").data());
    EXPECT_EQ(Names(root), "B,c,d,e");
    EXPECT_EQ(Names(*inner), "f");
    LcOpFolderView outside;
    outside.AddChild(Named(new LcOpView(), "g"));
    inner->Append(&outside);
    EXPECT_EQ(Names(*inner), "f,g");
    EXPECT_EQ(outside.GetNumChildren(), 0);

    // Swapping hands the children over with their parents as they were.
    LcOpViewList swapped;
    root.Swap(swapped);
    EXPECT_EQ(root.GetNumChildren(), 0);
    ASSERT_EQ(swapped.Size(), 4);
    EXPECT_EQ(swapped[0]->GetParent(), &root);
}

TEST(SavedViewTreeEdits, MergingKindsThatDifferAddsUnderAUniqueName)
{
    LcOpFolderView mine, other;
    mine.AddChild(Named(new LcOpCutView(), "walk"));
    LcOpAnimView *anim = Named(new LcOpAnimView(), "spin");
    anim->AddChild(Named(new LcOpView(), "one"));
    mine.AddChild(anim);
    LcOpCutView *cut = Named(new LcOpCutView(), "hold");
    cut->SetDelay(1.0);
    mine.AddChild(cut);

    other.AddChild(Named(new LcOpAnimView(), "walk"));
    LcOpCutView *spin = Named(new LcOpCutView(), "spin");
    spin->AddComment(W("pause").data(), 3);
    other.AddChild(spin);
    LcOpCutView *longer = Named(new LcOpCutView(), "hold");
    longer->SetDelay(4.0);
    other.AddChild(longer);
    LcOpAnimView *spin2 = Named(new LcOpAnimView(), "spin");
    spin2->SetLoop(1);
    spin2->AddChild(Named(new LcOpView(), "two"));
    other.AddChild(spin2);

    mine.Merge(&other, W("B").data());
    EXPECT_EQ(other.GetNumChildren(), 0);
    EXPECT_EQ(Names(mine), "walk,spin,hold,walk (B),spin (B)");
    // The cut kept the larger delay; the animation merged its children and
    // took the incoming loop.
    EXPECT_EQ(static_cast<const LcOpCutView *>(mine.GetChild(2))->GetDelay(), 4.0);
    EXPECT_EQ(Names(*anim), "one,two");
    EXPECT_EQ(anim->GetLoop(), 1u);
    EXPECT_EQ(mine.GetChild(4)->GetComments().Size(), 1);

    // A cut merges only a cut's delay; a folder into an animation does nothing.
    LcOpCutView lone;
    LcOpFolderView folder;
    folder.AddChild(Named(new LcOpView(), "x"));
    lone.Merge(&folder, nullptr);
    EXPECT_EQ(lone.GetDelay(), 1.0);
    EXPECT_EQ(folder.GetNumChildren(), 1);
}

} // namespace
