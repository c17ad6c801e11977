/*
 * Walks a saved-view tree with an explicit stack and makes wrappers and collections let go of each
 * view in it, freeing nothing, so callers must run it while the views still exist.
 */
#include "view/tkOpSavedView.h"

#include <vector>

#include "view/tkOpAnonView.h"
#include "views/LcOpGroupView.h"
#include "views/LcOpView.h"

void DetachTree(LcOpSavedView *view, const tkWrapperCore *keep)
{
    // Without recursion: a tree read from a document may be deep.
    std::vector<LcOpSavedView *> pending;
    if (view)
        pending.push_back(view);
    while (!pending.empty()) {
        LcOpSavedView *v = pending.back();
        pending.pop_back();
        if (auto *group = dynamic_cast<LcOpGroupView *>(v)) {
            tkContainerWatch::Gone(group);
            for (int i = 0; i < group->GetNumChildren(); ++i) {
                if (group->GetChild(i))
                    pending.push_back(group->GetChild(i));
            }
        }
        if (auto *named = dynamic_cast<LcOpView *>(v)) {
            // The anonymous base has wrappers of its own and may lie at another address than v, so
            // it is detached separately.
            LcOpAnonView *anon = named;
            tkOpAnonView::DetachParts(anon);
            tkWrapperCore::DetachAll(anon, nullptr);
        }
        tkCommentsColl::DetachList(v->EditComments());
        // keep spares a wrapper of the starting view only; for the views below it, null is passed.
        tkWrapperCore::DetachAll(v, v == view ? keep : nullptr);
    }
}

void DetachChildren(LcOpGroupView *group)
{
    if (!group)
        return;
    for (int i = 0; i < group->GetNumChildren(); ++i)
        DetachTree(group->GetChild(i));
}
