// The saved-view tree, its stream form, and the saved views element with
// its deltas; the current animation element.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelTestState.h"
#include "StandardTestSupport.h"
#include "action/LcOpModelAction.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpSavedViewsDelta.h"
#include "standard/LcOpSavedViewsElement.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

// Ends the text with a zero unit, so data() can be passed as a wide string. The pointer from a
// temporary lasts until the end of the full expression.
std::vector<unsigned short> W(const char *text)
{
    std::vector<unsigned short> units(text, text + strlen(text));
    units.push_back(0);
    return units;
}

// A null view or a null name gives an empty string, so a test can print a missing child without a
// check of its own.
std::string Name(const LcOpSavedView *view)
{
    std::string out;
    for (const unsigned short *c = view ? view->GetName() : nullptr; c && *c; ++c)
        out.push_back((char)*c);
    return out;
}

// Returns the same object as its base type so that it can be created and named inside one
// argument. Callers needing the derived type cast it back with static_cast, which is sound because
// they have just created it.
LcOpSavedView *Named(LcOpSavedView *view, const char *name)
{
    view->SetName(W(name).data());
    return view;
}

// Lists the direct children only. What lies inside a folder or an animation has to be listed by a
// call on that group.
std::string Names(const LcOpGroupView &group)
{
    std::string out;
    for (int i = 0; i < group.GetNumChildren(); ++i)
        out += (i ? "," : "") + Name(group.GetChild(i));
    return out;
}

// A path holds child indexes from the root downwards: {2, 0} is the first child of the root's
// third child, and an empty path is the root itself.
LcUInt32Vector Path(std::vector<int> entries)
{
    LcUInt32Vector path;
    for (int e : entries)
        path.PushBack(e);
    return path;
}

// A root holding views a..e.
void Fill(LcOpGroupView *group, const char *names)
{
    for (const char *c = names; *c; ++c) {
        // Two chars, the letter and its terminator, so Fill(&root, "ab") adds two plain views
        // named "a" and "b". The views pass to the group.
        char name[2] = {*c, 0};
        group->AddChild(Named(new LcOpView(), name));
    }
}

// Applies a fresh delta to the element; the inverse is left in *inverse.
void Apply(LcOpSavedViewsElement *element, LcOpSavedViewsDelta::Type type, std::vector<int> path,
           LcOpSavedView *view, LcOpDelta **inverse)
{
    LcOpSavedViewsDelta *delta = static_cast<LcOpSavedViewsDelta *>(element->CreateDelta());
    // The path is the place the delta acts on. The view is the one to move, insert or put in place
    // of another; a removal passes null.
    delta->Set(type, Path(path), view);
    *inverse = element->ApplyDelta(delta);
    // ApplyDelta may hand back the very delta it was given, turned into its inverse. Then *inverse
    // is the sole pointer to it and it must live on; in the other case, a null result included, it
    // is deleted here. The caller deletes *inverse.
    if (*inverse != delta)
        delete delta;
}

} // namespace

TEST(SavedViewTree, PathsWalkOnlyThroughGroups)
{
    LcOpFolderView root;
    Fill(&root, "ab");
    LcOpFolderView *folder = static_cast<LcOpFolderView *>(Named(new LcOpFolderView(), "f"));
    root.AddChild(folder);
    LcOpAnimView *anim = static_cast<LcOpAnimView *>(Named(new LcOpAnimView(), "anim"));
    folder->AddChild(anim);
    anim->AddChild(Named(new LcOpCutView(), "cut"));

    LcUInt32Vector path;
    // "f" is the root's child 2, "anim" the first child of "f" and "cut" the first child of
    // "anim", hence {2, 0, 0}. MakePath and GetChild have to be each other's reverse.
    anim->GetChild(0)->MakePath(&path);
    EXPECT_TRUE(path == Path({2, 0, 0}));
    EXPECT_EQ(root.GetChild(Path({2, 0, 0})), anim->GetChild(0));
    EXPECT_EQ(root.GetChild(Path({})), &root);
    EXPECT_EQ(root.GetChild(Path({0, 0})), nullptr); // through a plain view
    // An index past the last child gives null, like a path through a view that is no group.
    EXPECT_EQ(root.GetChild(Path({7})), nullptr);

    // An index equal to the number of children is allowed and appends. The insertion at 0 then
    // shifts everything up by one, so "f" goes from index 2 to 3.
    EXPECT_EQ(root.InsertChild(root.GetNumChildren(), Named(new LcOpView(), "z")), 1);
    EXPECT_EQ(root.InsertChild(0, Named(new LcOpView(), "y")), 1);
    EXPECT_EQ(Names(root), "y,a,b,f,z");
    // The view is on the stack, which works because the insertion is refused: index 9 is beyond
    // the five children, and a refused view stays with the caller.
    LcOpView stray;
    EXPECT_EQ(root.InsertChild(9, &stray), 0);

    // A deep copy belongs to no group and owns copies of the children.
    LcOpFolderView copy(root);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_EQ(Names(copy), Names(root));
    // Index 3 is the folder "f", so this checks that a nested group is duplicated too; the next
    // check that the duplicate's parent is the copy and not the old root.
    EXPECT_NE(copy.GetChild(3), root.GetChild(3));
    EXPECT_EQ(copy.GetChild(3)->GetParent(), &copy);
}

TEST(SavedViewTree, StreamFormByVersionAndKind)
{
    LcOpFolderView root;
    LcOpView *view = static_cast<LcOpView *>(Named(new LcOpView(), "view"));
    view->AddComment(W("note").data(), 42);
    root.AddChild(view);
    LcOpAnimView *anim = static_cast<LcOpAnimView *>(Named(new LcOpAnimView(), "anim"));
    anim->SetLoop(1);
    anim->SetSmoothing(LcOpAnimView::eSMOOTHING_NONE);
    LcOpCutView *cut = static_cast<LcOpCutView *>(Named(new LcOpCutView(), "cut"));
    cut->SetDelay(2.5);
    anim->AddChild(cut);
    root.AddChild(anim);
    // An absent entry writes kind 3 and reads as nothing; the tree's walks
    // pass it by.
    root.EditChildren()->PushBackOwn(nullptr);
    // The path leads through the absent entry at index 2, which must end the walk with null rather
    // than be followed.
    EXPECT_EQ(root.GetChild(Path({2, 0})), nullptr);
    // A name that no child has makes the search pass over all the entries, the absent one among
    // them, before it gives -1.
    EXPECT_EQ(root.FindChildByName(W("none").data()), -1);
    LcLTransform3f moved;
    moved.MakeTranslation(LcLVec3f(1.0, 0.0, 0.0));
    LcOpModelAction action(moved, 0);
    // The update walks the children as well, so it has to step over the absent entry. It runs
    // before the writing because the entry is still in the list then.
    root.UpdateModel(&action);

    std::vector<unsigned char> bytes =
        TkWriteElementBytes(72, [&](LcUWriteStream *stream) { root.WriteGroupContents(stream); });
    LcOpFolderView back;
    ASSERT_TRUE(TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
        back.ReadGroupContents(stream, nullptr);
        EXPECT_FALSE(stream->IsError());
    }));
    // The absent entry was needed up to the writing and is taken out again here. Three entries
    // were written and two come back.
    root.EditChildren()->PopBack();
    ASSERT_EQ(Names(back), "view,anim");
    const LcOpView *v = static_cast<const LcOpView *>(back.GetChild(0));
    ASSERT_EQ(v->GetComments().Size(), 1);
    EXPECT_EQ(v->GetComments()[0]->GetId(), 42u);
    const LcOpAnimView *a = static_cast<const LcOpAnimView *>(back.GetChild(1));
    EXPECT_EQ(a->GetLoop(), 1u);
    EXPECT_EQ(a->GetSmoothing(), (unsigned)LcOpAnimView::eSMOOTHING_NONE);
    // Parents are not just a matter of the top level: the animation must point to the new root,
    // and the cut inside it to the new animation.
    EXPECT_EQ(a->GetParent(), &back);
    ASSERT_EQ(a->GetNumChildren(), 1);
    EXPECT_EQ(static_cast<const LcOpCutView *>(a->GetChild(0))->GetDelay(), 2.5);
    EXPECT_EQ(a->GetChild(0)->GetParent(), a);

    // eGROUP is a type but not one that can be created by itself, so it gives null just as an
    // unknown number does.
    EXPECT_EQ(LcOpSavedView::CreateFromType(LcOpSavedView::eGROUP), nullptr);
    EXPECT_EQ(LcOpSavedView::CreateFromType(7), nullptr);
}

TEST(SavedViewTree, AVersion3ViewKeepsItsOldCommentText)
{
    for (const char *text : {"abc", ""}) {
        // The group is written by hand in the old layout: the number of children, then for the one
        // child its kind, its name, the comment as a narrow string, and the view data.
        std::vector<unsigned char> bytes = TkWriteElementBytes(3, [&](LcUWriteStream *stream) {
            stream->WriteInt32(1);
            stream->WriteEnum(LcOpSavedView::eVIEW);
            stream->WriteWideString(W("old").data());
            stream->WriteString(text);
            LcOpAnonView anon;
            *stream << anon;
        });
        ASSERT_FALSE(bytes.empty());
        LcOpFolderView back;
        ASSERT_TRUE(TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
            // Has to come before ReadGroupContents, which picks the layout by the stream's read
            // version.
            stream->SetCurrentReadVersion(2);
            back.ReadGroupContents(stream, nullptr);
            EXPECT_FALSE(stream->IsError());
        }));
        ASSERT_EQ(back.GetNumChildren(), 1);
        const LcOpCommentList &comments = back.GetChild(0)->GetComments();
        // An empty text must give no comment at all, not a comment with an empty body.
        if (!*text) {
            EXPECT_EQ(comments.Size(), 0);
            continue;
        }
        ASSERT_EQ(comments.Size(), 1);
        // The old form has a text and nothing else, so the comment made from it has identifier 0
        // and no user.
        EXPECT_EQ(comments[0]->GetId(), 0u);
        EXPECT_TRUE(LcUWideString::Equal(comments[0]->GetBody(), W("abc").data()));
        EXPECT_TRUE(LcUWideString::IsEmpty(comments[0]->GetUser()));
    }
}

TEST(SavedViewTree, DamagedTreesAreRefused)
{
    // An unknown kind, and folders nested far deeper than any document.
    std::vector<unsigned char> unknown = TkWriteElementBytes(72, [](LcUWriteStream *stream) {
        // Two children are announced. The first is a complete cut, the second has kind 9, so the
        // error comes when the group already holds a child; that half-read tree must still be
        // destroyed properly when "back" goes.
        stream->WriteInt32(2);
        stream->WriteEnum(LcOpSavedView::eCUT);
        stream->WriteWideString(nullptr);
        stream->WriteInt32(0);
        stream->WriteFloat(1.0);
        stream->WriteEnum(9);
    });
    std::vector<unsigned char> deep = TkWriteElementBytes(72, [](LcUWriteStream *stream) {
        // Each turn writes a group of one folder, and the next turn's count is read as that
        // folder's own content, so the nesting is 100000 deep. A reader that recursed without a
        // limit would run out of stack; this one has to stop with a parse error.
        for (int i = 0; i < 100000; ++i) {
            stream->WriteInt32(1);
            stream->WriteEnum(LcOpSavedView::eFOLDER);
            stream->WriteWideString(nullptr);
            stream->WriteInt32(0);
        }
    });
    for (const std::vector<unsigned char> *bytes : {&unknown, &deep}) {
        LcOpFolderView back;
        ASSERT_TRUE(TkReadElementBytes(*bytes, [&](LcUReadStream *stream) {
            back.ReadGroupContents(stream, nullptr);
            EXPECT_EQ(stream->GetError(), LcUStream::ePARSE_ERROR);
        }));
    }
}

TEST(SavedViewTree, MergeKeepsEqualViewsOnceAndRenamesOthers)
{
    LcOpFolderView mine, other;
    LcOpView *a = static_cast<LcOpView *>(Named(new LcOpView(), "A"));
    a->AddComment(W("one").data(), 1);
    mine.AddChild(a);
    mine.AddChild(Named(new LcOpCutView(), "C"));

    // Differs from the "A" in "mine" by its comment alone. Comments do not count when views are
    // compared, so the two become one view with both comments.
    LcOpView *sameA = static_cast<LcOpView *>(Named(new LcOpView(), "A"));
    sameA->AddComment(W("two").data(), 2);
    other.AddChild(sameA);
    LcOpView *otherA = static_cast<LcOpView *>(Named(new LcOpView(), "A"));
    // The camera is a copy, so it has to be set back after the change. The new position makes this
    // "A" a different view in spite of its name.
    LcNvCamera camera = otherA->GetViewPoint().GetCamera();
    camera.SetPosition(LcLPos3f(5.0, 5.0, 5.0));
    otherA->EditViewPoint()->SetCamera(camera);
    other.AddChild(otherA);
    // An animation called "C" meets a cut called "C": a view of another kind is never equal, so it
    // is kept under a new name.
    other.AddChild(Named(new LcOpAnimView(), "C"));

    // The text becomes the suffix in brackets for views that clash by name but differ. The order
    // is the old children first, then the added ones as they stood in the source.
    mine.Merge(&other, W("merged").data());
    EXPECT_EQ(Names(mine), "A,C,A (merged),C (merged)");
    EXPECT_EQ(mine.GetChild(0)->GetComments().Size(), 2);
    EXPECT_EQ(other.GetNumChildren(), 0);
    // Views taken over from the other tree must name their new group as parent, or paths made from
    // them would lead into the old one.
    for (int i = 0; i < mine.GetNumChildren(); ++i)
        EXPECT_EQ(mine.GetChild(i)->GetParent(), &mine);

    // An animation merges only an animation.
    LcOpAnimView anim;
    LcOpFolderView folder;
    folder.AddChild(Named(new LcOpView(), "x"));
    // Refused as a whole: nothing is taken and the folder keeps its view.
    anim.Merge(&folder, nullptr);
    EXPECT_EQ(anim.GetNumChildren(), 0);
    EXPECT_EQ(folder.GetNumChildren(), 1);
}

TEST(SavedViewsElement, DeltasTurnIntoTheirOwnInverse)
{
    LcOpSavedViewsElement element;
    Fill(element.Edit(), "abcde");
    LcOpDelta *inverse = nullptr;

    // Moving position 2 to 2 or 3 of the same folder changes nothing.
    for (int to : {2, 3}) {
        // The target counts positions as they are before the view is taken out. Position 3 is the
        // gap just after the view at 2, so both targets mean where it already is.
        Apply(&element, LcOpSavedViewsDelta::eMOVE, {to}, element.Edit()->GetChild(2), &inverse);
        EXPECT_EQ(Names(element.Get()), "a,b,c,d,e");
        delete inverse;
    }
    // From 1 to 4 puts it at 3; applying the inverse puts it back, and the
    // inverse of that moves it again.
    Apply(&element, LcOpSavedViewsDelta::eMOVE, {4}, element.Edit()->GetChild(1), &inverse);
    // Taking b out of a,b,c,d,e closes the gap, so target 4 becomes 3 in a,c,d,e and b lands
    // between d and e.
    EXPECT_EQ(Names(element.Get()), "a,c,d,b,e");
    // A move delta is reused as its own inverse, so "inverse" and "again" are one object. That is
    // why the results of the next two calls can be dropped and a single delete is enough.
    LcOpDelta *again = element.ApplyDelta(inverse);
    EXPECT_EQ(Names(element.Get()), "a,b,c,d,e");
    element.ApplyDelta(again);
    EXPECT_EQ(Names(element.Get()), "a,c,d,b,e");
    element.ApplyDelta(again);
    delete again;
    ASSERT_EQ(Names(element.Get()), "a,b,c,d,e");

    // A replace and its inverse put the very same object back.
    LcOpSavedView *before = element.Edit()->GetChild(2);
    Apply(&element, LcOpSavedViewsDelta::eREPLACE, {2}, Named(new LcOpView(), "r"), &inverse);
    EXPECT_EQ(Names(element.Get()), "a,b,r,d,e");
    element.ApplyDelta(inverse);
    EXPECT_EQ(element.Get().GetChild(2), before);
    delete inverse;

    // Insert and remove undo each other; into a folder by its path.
    LcOpFolderView *folder = static_cast<LcOpFolderView *>(Named(new LcOpFolderView(), "f"));
    // Position 5 is the end of the five views, so this appends the folder.
    Apply(&element, LcOpSavedViewsDelta::eINSERT, {5}, folder, &inverse);
    // The path {5, 0} names the folder by its index while "a" is still in the root. Once "a" has
    // left, the folder is at 4.
    Apply(&element, LcOpSavedViewsDelta::eMOVE, {5, 0}, element.Edit()->GetChild(0), &again);
    EXPECT_EQ(Names(element.Get()), "b,c,d,e,f");
    EXPECT_EQ(Names(*folder), "a");
    // Undone in reverse order. The insertion's inverse removes what is at {5}, and the folder is
    // back at 5 only after "a" has returned to the root.
    element.ApplyDelta(again);
    delete again;
    EXPECT_EQ(Names(element.Get()), "a,b,c,d,e,f");
    element.ApplyDelta(inverse);
    delete inverse;
    EXPECT_EQ(Names(element.Get()), "a,b,c,d,e");

    // A folder never moves into itself; paths that lead nowhere change
    // nothing; kinds outside 1 to 4 give no inverse.
    folder = static_cast<LcOpFolderView *>(Named(new LcOpFolderView(), "g"));
    // Add puts "g" at index 5, so the target {5, 0} below lies inside the moved folder itself;
    // carrying that out would cut it off from the root.
    element.Add(folder);
    Apply(&element, LcOpSavedViewsDelta::eMOVE, {5, 0}, folder, &inverse);
    delete inverse;
    // Two ways to lead nowhere: index 9 does not exist, and {0, 0} goes through the plain view
    // "a". Both still return an inverse, which has to be deleted.
    Apply(&element, LcOpSavedViewsDelta::eREMOVE, {9, 0}, nullptr, &inverse);
    delete inverse;
    Apply(&element, LcOpSavedViewsDelta::eREMOVE, {0, 0}, nullptr, &inverse);
    delete inverse;
    EXPECT_EQ(Names(element.Get()), "a,b,c,d,e,g");
    // The inverse is null here, so Apply has already deleted the delta and nothing is left to
    // free.
    Apply(&element, LcOpSavedViewsDelta::eNONE, {0}, nullptr, &inverse);
    EXPECT_EQ(inverse, nullptr);
}

TEST(SavedViewsElement, EditsCheckTheirGroupAndIndex)
{
    KernelTestState state;
    // No element yet: only an insert into the root, named by no group.
    EXPECT_EQ(LcOpSavedViewsElement::DeleteView(&state, nullptr, 0), 0);
    // The null group stands for the root and the element is created by this call. Index 5 does no
    // harm in the empty tree: the view simply becomes the first.
    EXPECT_EQ(LcOpSavedViewsElement::InsertView(&state, nullptr, 5, Named(new LcOpView(), "a")), 1);
    const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(&state);
    ASSERT_NE(element, nullptr);
    // Groups are given to the edits by address, so the root pointer taken here has to stay good
    // across the insertions, the move and the deletion that follow.
    const LcOpGroupView *root = &element->Get();
    EXPECT_EQ(Names(*root), "a");

    EXPECT_EQ(LcOpSavedViewsElement::InsertView(&state, root, 1, Named(new LcOpView(), "b")), 1);
    // One view serves for three refused insertions: an index beyond the two children, a group
    // outside the tree and a negative index. A refusal leaves the view with the caller, who can
    // offer it again and finally has to delete it.
    LcOpView *refused = static_cast<LcOpView *>(Named(new LcOpView(), "x"));
    EXPECT_EQ(LcOpSavedViewsElement::InsertView(&state, root, 3, refused), 0);
    LcOpFolderView outside;
    EXPECT_EQ(LcOpSavedViewsElement::InsertView(&state, &outside, 0, refused), 0);
    EXPECT_EQ(LcOpSavedViewsElement::InsertView(&state, root, -1, refused), 0);
    delete refused;
    // For a deletion the last valid index is one less than for an insertion: with two children,
    // index 2 is refused.
    EXPECT_EQ(LcOpSavedViewsElement::DeleteView(&state, root, 2), 0);
    EXPECT_EQ(Names(*root), "a,b");
    // The view to move is given by pointer and the index is its target, so "b" goes from 1 to 0.
    EXPECT_EQ(LcOpSavedViewsElement::MoveView(&state, root, 0, root->GetChildren()[1]), 1);
    EXPECT_EQ(Names(*root), "b,a");
    EXPECT_EQ(LcOpSavedViewsElement::DeleteView(&state, root, 0), 1);
    EXPECT_EQ(Names(*root), "a");
}

TEST(SavedViewsElement, AMoveDeltaFindsItsViewInTheCurrentTree)
{
    KernelTestState state;
    LcOpSavedViewsElement *element = LcOpSavedViewsElement::Require(state.Elements());
    Fill(element->Edit(), "abc");
    LcOpSavedViewsDelta delta;
    // The move refers to a view that is already in the tree, while the insertion below brings a
    // new one. Their stream forms differ accordingly: the first must be found again on reading,
    // the second is read whole.
    delta.Set(LcOpSavedViewsDelta::eMOVE, Path({0}), element->Edit()->GetChild(2));
    LcOpSavedViewsDelta insert;
    insert.Set(LcOpSavedViewsDelta::eINSERT, Path({1}), Named(new LcOpCutView(), "cut"));

    std::vector<unsigned char> bytes = TkWriteElementBytes(72, [&](LcUWriteStream *stream) {
        LcOpElementWriteContext context(stream, LcOpElementRWContext::eACTION_DO, &state, nullptr, nullptr);
        delta.WriteContents(&context);
        // Both deltas share one stream. Reading the insertion correctly afterwards also shows that
        // the move consumed exactly its own bytes.
        insert.WriteContents(&context);
    });
    // The same bytes are read twice. In the first pass [2] is still "c"; in the second that view
    // has been deleted, so the place leads nowhere and the move comes back with no view, but
    // without a stream error.
    for (int shrink : {0, 1}) {
        if (shrink)
            element->Edit()->DeleteChild(2);
        LcOpSavedViewsDelta back, backInsert;
        ASSERT_TRUE(TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
            LcOpElementReadContext context(stream, LcOpElementRWContext::eACTION_UNDO, &state, nullptr,
                                           nullptr);
            back.ReadContents(&context);
            backInsert.ReadContents(&context);
            EXPECT_FALSE(stream->IsError());
        }));
        EXPECT_EQ(back.GetType(), LcOpSavedViewsDelta::eMOVE);
        EXPECT_TRUE(back.GetPath() == Path({0}));
        EXPECT_EQ(back.GetView(), shrink ? nullptr : element->Get(2));
        // The inserted view does not depend on the current tree, so it comes back in both passes,
        // with its kind.
        EXPECT_EQ(Name(backInsert.GetView()), "cut");
        EXPECT_EQ(backInsert.GetView()->GetType(), LcOpSavedView::eCUT);
    }
    // A move without a view is no change.
    LcOpDelta *inverse = nullptr;
    Apply(element, LcOpSavedViewsDelta::eMOVE, {0}, nullptr, &inverse);
    delete inverse;
    // Two views are left because the second pass above deleted "c"; the move without a view has
    // changed nothing.
    EXPECT_EQ(Names(element->Get()), "a,b");
}

TEST(SavedViewsElement, ValueAndCopiesCarryTheWholeTree)
{
    LcOpSavedViewsElement element;
    Fill(element.Edit(), "ab");
    LcOpAnimView *anim = static_cast<LcOpAnimView *>(Named(new LcOpAnimView(), "anim"));
    Fill(anim, "xy");
    element.Add(anim);

    LcOpSavedViewsElement back;
    ASSERT_EQ(ReadElement(WriteElement(element, 72, nullptr), &back, nullptr), 0);
    EXPECT_EQ(Names(back.Get()), "a,b,anim");
    // The names of the root alone would not show whether a nested group came through, so the
    // animation's own children are checked too.
    EXPECT_EQ(Names(*static_cast<const LcOpGroupView *>(back.Get(2))), "x,y");

    LcOpSavedViewsElement copy;
    copy.CopyFrom(&element);
    EXPECT_EQ(Names(copy.Get()), "a,b,anim");
    EXPECT_NE(copy.Get(0), element.Get(0));

    LcOpSavedViewsElement appended;
    Fill(appended.Edit(), "z");
    // The children move over rather than being copied: they follow "z" in their old order and the
    // source ends up empty.
    appended.AppendContents(&copy, nullptr);
    EXPECT_EQ(Names(appended.Get()), "z,a,b,anim");
    EXPECT_EQ(copy.GetNum(), 0);
}

TEST(CurrentAnimationElement, ReadsBackAndFollowsTheModel)
{
    LcOpCurrentAnimationElement element;
    LcOpAnimView anim;
    anim.SetLoop(1);
    Fill(&anim, "pq");
    // The animation is a local passed by reference, so the element cannot take over the object
    // itself.
    element.Set(anim);
    LcOpCurrentAnimationElement back;
    ASSERT_EQ(ReadElement(WriteElement(element, 72, nullptr), &back, nullptr), 0);
    EXPECT_EQ(Names(back.Get()), "p,q");
    EXPECT_EQ(back.Get().GetLoop(), 1u);

    LcLTransform3f moved;
    moved.MakeTranslation(LcLVec3f(0.0, 3.0, 0.0));
    LcOpModelAction action(moved, 0);
    // Has to reach the views inside the animation, not just the animation: the check below looks
    // at child 1.
    element.UpdateModel(&action);
    LcOpAnonView expected;
    // The views made by Fill have default data, so a default view moved by the same transform is
    // what each of them should have become.
    expected.Transform(moved);
    EXPECT_TRUE(static_cast<const LcOpAnonView &>(
                    *static_cast<const LcOpView *>(element.Get().GetChild(1))) == expected);
}

TEST(SavedViewsElement, APendingMoveFollowsItsPathWhenTheTreeIsReplaced)
{
    KernelTestState state;
    LcOpSavedViewsElement *element = LcOpSavedViewsElement::Require(state.Elements());
    Fill(element->Edit(), "abc");
    // An undo record holding a move of the view at [2] and a whole new tree.
    LcOpSavedViewsDelta move;
    // Meant to bring the view at [2] to the front. In the old tree that is "c", in the tree
    // written below it is "z".
    move.Set(LcOpSavedViewsDelta::eMOVE, Path({0}), element->Edit()->GetChild(2));
    LcOpSavedViewsElement value;
    Fill(value.Edit(), "xyz");
    std::vector<unsigned char> bytes = TkWriteElementBytes(72, [&](LcUWriteStream *stream) {
        LcOpElementWriteContext context(stream, LcOpElementRWContext::eACTION_UNDO, &state, nullptr, nullptr);
        // The flag word says which parts follow, and they are written in this order, the delta
        // before the value. The reader thus meets the move while the old tree is still in place.
        stream->WriteNat32(LcOpDeltaElement::eRECORD_DELTA | LcOpDeltaElement::eRECORD_VALUE);
        move.WriteContents(&context);
        value.WriteValue(&context, nullptr);
    });
    ASSERT_TRUE(TkReadElementBytes(bytes, [&](LcUReadStream *stream) {
        LcOpElementReadContext context(stream, LcOpElementRWContext::eACTION_UNDO, &state, nullptr, nullptr);
        // When the value replaces the tree, the views the delta was resolved against are deleted,
        // so its view has to be looked up again by path in the new tree. Otherwise it would point
        // at freed memory.
        element->ReadContents(&context, nullptr);
        EXPECT_FALSE(stream->IsError());
    }));
    // The delta names the new tree's view at [2], not the deleted one.
    const LcOpSavedViewsDelta *undo = static_cast<const LcOpSavedViewsDelta *>(element->GetUndoDelta());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->GetView(), element->Get(2));
    // Moves "z" from 2 to 0, which gives z,x,y.
    EXPECT_EQ(element->ApplyForwardDelta(LcOpElementRWContext::eACTION_UNDO), 1);
    EXPECT_EQ(Names(element->Get()), "z,x,y");

    // Clearing the tree leaves a pending move with no view.
    LcOpSavedViewsDelta *pending = static_cast<LcOpSavedViewsDelta *>(element->EditDelta());
    pending->Set(LcOpSavedViewsDelta::eMOVE, Path({0}), element->Edit()->GetChild(1));
    // Deletes the views while the pending delta still refers to one of them; the delta's pointer
    // has to be set to null along with it.
    element->Clear();
    EXPECT_EQ(static_cast<const LcOpSavedViewsDelta *>(element->GetDoDelta())->GetView(), nullptr);
}

TEST(SavedViewTree, FindsAndCorrectedPaths)
{
    // A folder whose first child is a folder holding a view, then a view.
    LcOpFolderView root;
    LcOpFolderView *inner = static_cast<LcOpFolderView *>(Named(new LcOpFolderView(), "in"));
    LcOpAnimView *anim = static_cast<LcOpAnimView *>(Named(new LcOpAnimView(), "walk"));
    anim->AddChild(Named(new LcOpAnimView(), "nested"));
    inner->AddChild(anim);
    inner->AddChild(Named(new LcOpView(), "deep"));
    root.AddChild(inner);
    root.AddChild(Named(new LcOpView(), "top"));
    // The search goes into the first folder before it looks at the root's next child, so "deep"
    // comes before "top". The animations on the way are not taken for views.
    EXPECT_EQ(Name(root.RecursiveFindFirstView()), "deep");
    // The search by name goes into animations as well, since an animation can hold another. A
    // plain view of the wanted name, such as "deep", does not count.
    EXPECT_EQ(root.RecursiveFindAnimationByName(W("nested").data()), anim->GetChild(0));
    EXPECT_EQ(root.RecursiveFindAnimationByName(W("walk").data()), anim);
    EXPECT_EQ(root.RecursiveFindAnimationByName(W("deep").data()), nullptr);
    // Names are compared with regard to case, so "Top" does not find "top".
    EXPECT_EQ(root.FindChildByName(W("Top").data()), -1);

    struct Case
    {
        // "changed" is the place where a view was inserted or removed, and "path" a path from
        // before the change that has to lead to the same view after it.
        std::vector<int> changed, path;
        int inserted;
        std::vector<int> expected;
    } cases[] = {
        {{1}, {2}, 1, {3}},          {{1}, {2}, 0, {1}},
        {{0, 4}, {1, 5}, 1, {1, 5}}, {{1}, {1, 0}, 1, {2, 0}},
        {{3}, {2}, 1, {2}},          {{}, {2}, 1, {2}},
        {{1, 0}, {1}, 1, {1}},       {{1, 2}, {1, 2, 7}, 0, {1, 1, 7}},
    };
    for (const Case &c : cases) {
        LcUInt32Vector path = Path(c.path);
        // Just the index at the depth of the change can shift, by one, and only if the entries
        // above agree and the index is not before the changed one. Removing {1, 2} turns {1, 2, 7}
        // into {1, 1, 7}; inserting at {0, 4} leaves {1, 5} alone because the parents differ. A
        // change deeper than the path, or an empty one, has no effect.
        LcOpSavedView::CorrectPath(Path(c.changed), &path, c.inserted);
        EXPECT_TRUE(path == Path(c.expected));
    }
}
