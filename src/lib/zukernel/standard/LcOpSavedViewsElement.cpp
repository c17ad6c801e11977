/*
 * Keeps a tree of saved views under one root folder and edits it through deltas. The static edit
 * calls run through EditTree, which checks the target, turns it into an index path, fills a delta
 * and commits it. ApplyDelta changes the tree and rewrites the same delta into its own reverse, so
 * applying it once more takes the step back. ReadValue and Clear replace nodes through
 * ReplaceNodes, which moves pending move deltas over to the new nodes.
 */
#include "standard/LcOpSavedViewsElement.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "standard/LcOpSavedViewsDelta.h"
#include "state/LcOpAutoLock.h"

namespace
{

// Whether group is view or lies below it.
int IsWithin(const LcOpSavedView *group, const LcOpSavedView *view)
{
    // The walk starts at group itself, so a view counts as within itself; a null group gives 0.
    for (const LcOpSavedView *v = group; v; v = v->GetParent())
        if (v == view)
            return 1;
    return 0;
}

} // namespace

// An index equal to the child count passes, since an insert or move may append there; EditTree
// narrows this for removal and replacement. The group must hang under this element's own root, so
// a folder taken from another copy of the tree is refused.
int LcOpSavedViewsElement::CheckPath(const LcOpGroupView *group, int index, LcOpState *) const
{
    if (!group || index < 0 || index > group->GetNumChildren())
        return 0;
    return IsWithin(group, &m_root);
}

int LcOpSavedViewsElement::EditTree(LcOpState *state, int type, const LcOpGroupView *group, int index,
                                    LcOpSavedView *view)
{
    LcOpSavedViewsElement *element = const_cast<LcOpSavedViewsElement *>(Get(state));
    if (!element) {
        // Only an insert into the root folder, named by no group, can make
        // the element; the index is then moot.
        if (type != LcOpSavedViewsDelta::eINSERT || group || !view)
            return 0;
        // The lock must outlive AddChild, because its destructor is what posts the change. Once
        // the element exists this branch is no longer reached, and CheckPath refuses a null group:
        // later inserts must name the root folder itself.
        LcOpAutoLock lock(GetClass(), state, 0);
        LcOpSavedViewsElement *made = Edit(state, lock);
        if (!made)
            return 0;
        made->m_root.AddChild(view);
        return 1;
    }
    if (!element->CheckPath(group, index, state))
        return 0;
    // The replaced or removed position must hold a child.
    if ((type == LcOpSavedViewsDelta::eREMOVE || type == LcOpSavedViewsDelta::eREPLACE) &&
        index >= group->GetNumChildren())
        return 0;
    LcUInt32Vector path;
    // The delta addresses a node by indices from the root, the last one being the position in the
    // group. For index 0 in a folder that is the root's child 2, the path is {2, 0}.
    group->MakePath(&path);
    path.PushBack(index);
    LcOpSavedViewsDelta *delta = static_cast<LcOpSavedViewsDelta *>(element->EditDelta());
    delta->Set((LcOpSavedViewsDelta::Type)type, path, view);
    return CommitDelta(state, GetClassIndex());
}

int LcOpSavedViewsElement::InsertView(LcOpState *state, const LcOpGroupView *group, int index,
                                      LcOpSavedView *view)
{
    return view ? EditTree(state, LcOpSavedViewsDelta::eINSERT, group, index, view) : 0;
}

int LcOpSavedViewsElement::DeleteView(LcOpState *state, const LcOpGroupView *group, int index)
{
    return EditTree(state, LcOpSavedViewsDelta::eREMOVE, group, index, nullptr);
}

int LcOpSavedViewsElement::ReplaceView(LcOpState *state, const LcOpGroupView *group, int index,
                                       LcOpSavedView *view)
{
    return view ? EditTree(state, LcOpSavedViewsDelta::eREPLACE, group, index, view) : 0;
}

int LcOpSavedViewsElement::MoveView(LcOpState *state, const LcOpGroupView *group, int index,
                                    LcOpSavedView *view)
{
    return view ? EditTree(state, LcOpSavedViewsDelta::eMOVE, group, index, view) : 0;
}

void LcOpSavedViewsElement::CopyFrom(const LcOpElement *other)
{
    if (other && other != this && other->GetTypeData() == GetTypeData())
        m_root = static_cast<const LcOpSavedViewsElement *>(other)->m_root;
    // Pending deltas hold paths into the former tree and, for a move, a pointer to one of its
    // nodes, so they must not outlive the copy. They are dropped even when nothing was copied.
    ClearDeltas();
}

void LcOpSavedViewsElement::AppendContents(LcOpElement *other, const unsigned short *)
{
    if (other && other != this && other->GetTypeData() == GetTypeData())
        m_root.Append(&static_cast<LcOpSavedViewsElement *>(other)->m_root);
}

void LcOpSavedViewsElement::MergeContents(LcOpElement *other, const unsigned short *name)
{
    if (other && other != this && other->GetTypeData() == GetTypeData())
        m_root.Merge(&static_cast<LcOpSavedViewsElement *>(other)->m_root, name);
}

void LcOpSavedViewsElement::UpdateModel(LcOpModelAction *action)
{
    if (action && action->GetType() == LcOpModelAction::ePREWRITE && action->PrewritePathLinkContext()) {
        LcOpDeltaElement::UpdateModel(action);
        return;
    }
    m_root.UpdateModel(action);
}

void LcOpSavedViewsElement::UpdateValue(LcOpModelAction *action)
{
    m_root.UpdateModel(action);
}

LcOpDelta *LcOpSavedViewsElement::CreateDelta()
{
    return new LcOpSavedViewsDelta();
}

void LcOpSavedViewsElement::WriteValue(LcOpElementWriteContext *context, void *) const
{
    m_root.WriteGroupContents(context->GetStream());
}

void LcOpSavedViewsElement::ReadValue(LcOpElementReadContext *context, void *)
{
    // The callback is a plain function pointer, so the lambda can capture nothing and the context
    // travels through the data argument.
    ReplaceNodes(
        [](LcOpSavedViewsElement *e, void *data) {
            LcOpElementReadContext *c = static_cast<LcOpElementReadContext *>(data);
            e->m_root.ReadGroupContents(c->GetStream(), c->GetPartition());
        },
        context);
}

void LcOpSavedViewsElement::Clear()
{
    ReplaceNodes([](LcOpSavedViewsElement *e, void *) { e->m_root.RemoveAllChildren(); }, nullptr);
}

void LcOpSavedViewsElement::ReplaceNodes(void (*change)(LcOpSavedViewsElement *, void *), void *data)
{
    LcOpSavedViewsDelta *moves[3] = {};
    LcUInt32Vector paths[3];
    const LcOpDelta *pending[3] = {GetDoDelta(), GetUndoDelta(), GetNotifyDelta()};
    for (int i = 0; i < 3; ++i) {
        LcOpSavedViewsDelta *d =
            const_cast<LcOpSavedViewsDelta *>(static_cast<const LcOpSavedViewsDelta *>(pending[i]));
        // Only a move names a view that sits in the tree. An insert or replace delta holds a view
        // still outside it, which a change of nodes does not touch.
        if (d && d->GetType() == LcOpSavedViewsDelta::eMOVE && d->GetView()) {
            moves[i] = d;
            // The path has to be taken before the change, while the view still exists and has its
            // parents.
            d->GetView()->MakePath(&paths[i]);
        }
    }
    change(this, data);
    // An empty path is turned into no view here, because GetChild would answer it with the root
    // folder, which a move must not carry.
    for (int i = 0; i < 3; ++i)
        if (moves[i])
            moves[i]->RetargetMove(paths[i].Size() ? m_root.GetChild(paths[i]) : nullptr);
}

LcOpDelta *LcOpSavedViewsElement::ApplyDelta(LcOpDelta *base)
{
    LcOpSavedViewsDelta *delta = static_cast<LcOpSavedViewsDelta *>(base);
    int type = delta->GetType();
    if (type < LcOpSavedViewsDelta::eINSERT || type > LcOpSavedViewsDelta::eMOVE)
        return nullptr;
    // A delta read from a damaged record may name no group or no position:
    // it is applied as no change.
    const LcUInt32Vector path = delta->GetPath();
    if (path.Size() == 0)
        return delta;
    // All but the last index lead to the parent. {2, 0} gives the parent at {2} and position 0;
    // {3} leaves an empty parent path, which is the root folder.
    LcUInt32Vector parentPath(path.Begin(), path.End() - 1);
    LcOpSavedView *parentView = m_root.GetChild(parentPath);
    if (!parentView || !parentView->IsGroupView())
        return delta;
    LcOpGroupView *parent = static_cast<LcOpGroupView *>(parentView);
    // The path holds unsigned values, so a huge one can turn negative here; the tests for position
    // < 0 below catch it.
    int position = path[path.Size() - 1];
    int count = parent->GetNumChildren();
    LcOpSavedView *view = delta->GetView();

    switch (type) {
    case LcOpSavedViewsDelta::eINSERT:
        if (!view || position < 0 || position > count)
            return delta;
        parent->InsertChild(position, view);
        // The tree owns the view now.
        delta->ReleaseView();
        // The reverse of an insert is a removal at the same path, and it needs no view because the
        // tree now holds it.
        delta->Set(LcOpSavedViewsDelta::eREMOVE, path, nullptr);
        return delta;
    case LcOpSavedViewsDelta::eREMOVE: {
        if (position < 0 || position >= count)
            return delta;
        // The removed view is not deleted: the delta keeps it, so that the reverse insert can put
        // the same object back.
        LcOpSavedView *taken = parent->RemoveChild(position);
        delta->Set(LcOpSavedViewsDelta::eINSERT, path, taken);
        return delta;
    }
    case LcOpSavedViewsDelta::eREPLACE: {
        if (!view || position < 0 || position >= count)
            return delta;
        // Removing first and inserting at the same position leaves the siblings' indices as they
        // were, so the path also serves the reverse.
        LcOpSavedView *taken = parent->RemoveChild(position);
        parent->InsertChild(position, view);
        // The delta gives up the view it put in and keeps the one it took.
        delta->ReleaseView();
        delta->Set(LcOpSavedViewsDelta::eREPLACE, path, taken);
        return delta;
    }
    default: {
        // A move: of a view in this tree, never into itself or below itself.
        if (!view || position < 0 || position > count || IsWithin(parent, view) || !IsWithin(view, &m_root))
            return delta;
        LcOpGroupView *from = const_cast<LcOpGroupView *>(view->GetParent());
        int b = from ? from->FindChild(view) : -1;
        if (b < 0)
            return delta;
        // With the view at 1, positions 1 and 2 both leave it where it is, since the second counts
        // the view itself.
        if (from == parent && (position == b || position == b + 1))
            return delta;
        from->RemoveChild(b);
        // The position was counted with the view still in place. In A B C D, moving A to 3 becomes
        // 2 once A is out, giving B C A D.
        if (from == parent && b < position)
            --position;
        parent->InsertChild(position, view);
        LcUInt32Vector back;
        // The path back is built after the insert, because the move may have shifted the old
        // folder. The index gets one more when the view went forward in the same folder: moving C
        // from 2 to 0 in A B C D gives C A B D, and the reverse position 3 drops to 2 again when C
        // is taken out.
        from->MakePath(&back);
        back.PushBack(from == parent && position < b ? b + 1 : b);
        delta->Set(LcOpSavedViewsDelta::eMOVE, back, view);
        return delta;
    }
    }
}
