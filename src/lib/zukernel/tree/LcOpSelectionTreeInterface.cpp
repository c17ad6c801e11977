/*
 * Supplies the shared half of the selection trees: plain defaults for looks and events, and
 * generic operations built on the child counts, GetSelection and GetName. The walks make a handle
 * for a path, query it and give it back with that same path. Questions about selections fetch the
 * item's paths into a temporary selection and compare that. Locators turn an index path into names
 * and back through FindByName, so they work only where the names on the way are unique among their
 * siblings.
 */
#include "tree/LcOpSelectionTreeInterface.h"

#include <vector>

#include "find/LcOpFindSelectionPath.h"
#include "progress/LcOpProgress.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpSelectionTreePlugin.h"

namespace
{

// Names compared while searching siblings: equal names are -2.
constexpr int kNameNotFound = -1;
// Both codes are negative and a real index is 0 or more, so callers catch either failure with
// index < 0.
constexpr int kNameNotUnique = -2;

} // namespace

LcOpSelectionTreeInterface::LcOpSelectionTreeInterface(LcOpState *state, unsigned parts)
    : LcOpStateWatcher(state, parts)
{}

LcOpSelectionTreeInterface::~LcOpSelectionTreeInterface()
{
    // Gives back the Ref taken in SetCreatorInternal.
    if (m_creator)
        m_creator->Unref();
    m_creator = nullptr;
}

void LcOpSelectionTreeInterface::SetCreatorInternal(LcOpSelectionTreePlugin *creator)
{
    // Ref comes before Unref, so that setting the same creator again never drops the tree's hold
    // on it in between.
    if (creator)
        creator->Ref();
    if (m_creator)
        m_creator->Unref();
    m_creator = creator;
}

void *LcOpSelectionTreeInterface::CreateHandle(const LcUInt32Vector &)
{
    return nullptr;
}

void LcOpSelectionTreeInterface::DestroyHandle(const LcUInt32Vector &, void *) {}

int LcOpSelectionTreeInterface::GetFindSpec(const LcUInt32Vector &, void *, LcOpFindSpec *)
{
    return 0;
}

LcOpSelectionTreeInterface::TextFormat LcOpSelectionTreeInterface::GetTextFormat(const LcUInt32Vector &,
                                                                                 void *)
{
    return eTEXT_PLAIN;
}

LcLVec3f LcOpSelectionTreeInterface::GetTextColor(const LcUInt32Vector &, void *)
{
    return LcLVec3f(0.0, 0.0, 0.0);
}

LcOpSelectionTreeInterface::Icon LcOpSelectionTreeInterface::GetIcon(const LcUInt32Vector &, void *)
{
    return eICON_NONE;
}

LcOpSelectionTreeInterface::Icon LcOpSelectionTreeInterface::GetSelectedIcon(const LcUInt32Vector &path,
                                                                             void *handle)
{
    return GetIcon(path, handle);
}

LcOpSelectionTreeInterface::OverlayIcon LcOpSelectionTreeInterface::GetOverlayIcon(const LcUInt32Vector &,
                                                                                   void *)
{
    return eOVERLAY_NONE;
}

LcOpSelectionTreeInterface::StateIcon LcOpSelectionTreeInterface::GetStateIcon(const LcUInt32Vector &, void *)
{
    return eSTATE_NONE;
}

int LcOpSelectionTreeInterface::HasRootChildren()
{
    // Makes a full count just to learn whether it is zero; a tree that finds counting costly can
    // override this and HasChildren.
    return GetNumRootChildren() != 0;
}

int LcOpSelectionTreeInterface::HasChildren(const LcUInt32Vector &path, void *handle)
{
    return GetNumChildren(path, handle) != 0;
}

void *LcOpSelectionTreeInterface::CreateChildHandle(const LcUInt32Vector &path, void *)
{
    // The parent's handle is not used here; a tree that builds children from their parent
    // overrides this.
    return CreateHandle(path);
}

void LcOpSelectionTreeInterface::SelectionToItems(const LcOpSelection &selection, ItemCallback callback,
                                                  void *data)
{
    if (!callback || selection.IsNoneSelected())
        return;
    // Depth first with a stack of levels rather than recursion, so that a
    // deep model costs memory, never the call stack. Each level holds its
    // number of items and the next one to visit; the path holds the index of
    // the item whose children a level lists.
    struct Level
    {
        int count;
        int next;
    };
    std::vector<Level> levels;
    levels.push_back({GetNumRootChildren(), 0});
    LcUInt32Vector path;
    LcOpSelection items;
    while (!levels.empty()) {
        Level &level = levels.back();
        // At the top of the loop the path is one shorter than the stack of levels. A finished
        // level therefore takes its parent's index with it, except the root level, which has no
        // parent item and leaves the path empty.
        if (level.next >= level.count) {
            levels.pop_back();
            if (!levels.empty())
                path.PopBack();
            continue;
        }
        // next moves on now because the push_back below may move the vector's storage, after which
        // the reference level must not be used.
        path.PushBack(level.next++);
        void *handle = CreateHandle(path);
        GetSelection(path, handle, &items);
        int go = 1, children = 0;
        // An item that holds none of the selection is skipped with its whole branch, and one that
        // is wholly selected is reported without being opened. If item 0 has two children and only
        // the second is selected, item 0 is opened, {0, 0} is skipped and {0, 1} is reported.
        if (items.IsAnyContained(selection)) {
            if (selection.IsSelectionSelected(items)) {
                go = callback(eITEM_SELECTED, path, handle, data);
            } else {
                children = GetNumChildren(path, handle);
                if (!children)
                    go = callback(eITEM_PARTIAL, path, handle, data);
            }
        }
        // Comes before the test of go, so that a callback that stops the walk leaves no handle
        // behind.
        DestroyHandle(path, handle);
        if (!go)
            return;
        if (children)
            levels.push_back({children, 0});
        else
            path.PopBack();
    }
}

int LcOpSelectionTreeInterface::PathToContainingItem(const LcOaPathLink *link, LcUInt32Vector *outPath,
                                                     void **outHandle)
{
    if (!link)
        return 0;
    LcUInt32Vector path;
    LcOpSelection items;
    void *found = nullptr;
    int count = GetNumRootChildren();
    // Goes down one level per round, taking the first sibling that contains link: if siblings 0
    // and 2 both hold it, 0 is taken and 2 is never tried, even if the branch under 0 ends sooner.
    while (count > 0) {
        void *taken = nullptr;
        for (int i = 0; i < count; ++i) {
            path.PushBack(i);
            void *handle = found ? CreateHandle(path) : CreateChildHandle(path, nullptr);
            GetSelection(path, handle, &items);
            if (items.IsContained(link)) {
                taken = handle;
                break;
            }
            // The index is dropped along with the handle, so path names the parent again before
            // the next sibling is tried.
            DestroyHandle(path, handle);
            path.PopBack();
        }
        if (!taken)
            break;
        if (found) {
            // The parent's handle: its path is the taken item's without the
            // last index.
            LcUInt32Vector parent(path.Begin(), path.End() - 1);
            DestroyHandle(parent, found);
        }
        found = taken;
        count = GetNumChildren(path, found);
    }
    // No root item contains link; outPath and outHandle are left unchanged.
    if (path.Empty())
        return 0;
    if (outPath)
        *outPath = path;
    if (outHandle)
        *outHandle = found;
    else
        DestroyHandle(path, found);
    return 1;
}

void LcOpSelectionTreeInterface::UpdateSelectionByItem(const LcUInt32Vector &path, void *handle, int remove,
                                                       LcOpSelection *selection)
{
    if (!selection)
        return;
    LcOpSelection items;
    GetSelection(path, handle, &items);
    LcOpState *state = GetState();
    LcOpProgress *progress = state ? state->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr) : nullptr;
    int total = items.GetNumPaths();
    for (int i = 0; i < total; ++i) {
        if (remove)
            selection->RemovePath(items.GetPath(i));
        else
            selection->AddPath(items.GetPath(i));
        // An answer of 0 stops early, and the selection keeps the changes made so far. With 4
        // paths the fractions passed are 0, 0.25, 0.5 and 0.75; with none the loop never runs, so
        // nothing is divided by zero.
        if (progress && !progress->Progress((double)i / total))
            break;
    }
    // Depends on state rather than on progress, so it matches BeginProgress after an early stop
    // and also when that call returned null.
    if (state)
        state->EndProgress();
}

int LcOpSelectionTreeInterface::IsItemSelected(const LcUInt32Vector &path, void *handle,
                                               const LcOpSelection &selection)
{
    LcOpSelection items;
    GetSelection(path, handle, &items);
    return selection.IsSelectionSelected(items);
}

int LcOpSelectionTreeInterface::IsItemContainsSelection(const LcUInt32Vector &path, void *handle,
                                                        const LcOpSelection &selection)
{
    // Each such question costs one GetSelection, which counts when many items are marked and their
    // selections come from searches.
    LcOpSelection items;
    GetSelection(path, handle, &items);
    return items.IsAnyContained(selection);
}

int LcOpSelectionTreeInterface::IsItemContained(const LcUInt32Vector &path, void *handle,
                                                const LcOpSelection &selection)
{
    LcOpSelection items;
    GetSelection(path, handle, &items);
    // Here selection is asked about the item's paths; in IsItemContainsSelection the item's paths
    // are asked about selection.
    return selection.IsContained(items);
}

int LcOpSelectionTreeInterface::IsPathContainedByItem(const LcUInt32Vector &path, void *handle,
                                                      const LcOaPathLink *link)
{
    LcOpSelection items;
    GetSelection(path, handle, &items);
    return items.IsContained(link);
}

int LcOpSelectionTreeInterface::FindByName(const LcUInt32Vector &parent, void *parentHandle, int count,
                                           const unsigned short *name)
{
    int found = kNameNotFound;
    LcUInt32Vector path(parent);
    LcUWideStringBuffer text;
    for (int i = 0; i < count; ++i) {
        path.PushBack(i);
        void *handle = parent.Empty() ? CreateHandle(path) : CreateChildHandle(path, parentHandle);
        // A tree may leave the buffer alone when it has no name to give; without this the previous
        // sibling's name would be compared again.
        text.SetString(nullptr);
        GetName(path, handle, &text);
        DestroyHandle(path, handle);
        path.PopBack();
        if (!LcUWideString::Equal(text.GetString(), name))
            continue;
        // The scan goes on after a match to make sure that it is the only one. Among the names A,
        // B, A, a search for B gives 1, for A gives -2 and for C gives -1.
        if (found >= 0)
            return kNameNotUnique;
        found = i;
    }
    return found;
}

int LcOpSelectionTreeInterface::FindRootByName(const unsigned short *name)
{
    return FindByName(LcUInt32Vector(), nullptr, GetNumRootChildren(), name);
}

int LcOpSelectionTreeInterface::FindChildByName(const LcUInt32Vector &path, void *handle,
                                                const unsigned short *name)
{
    // The empty path is the tree's own root, so its children are the root items.
    if (path.Empty())
        return FindRootByName(name);
    return FindByName(path, handle, GetNumChildren(path, handle), name);
}

int LcOpSelectionTreeInterface::WriteItemImplicit(LcOpFindSelectionPath *out, const LcUInt32Vector &path,
                                                  void *)
{
    if (!out)
        return 0;
    // Clears what an earlier use left. A later failure can leave the names of the upper levels in
    // out, so only a result of 1 makes it usable.
    out->EditParts()->Clear();
    if (path.Empty())
        return 1;
    LcUInt32Vector level;
    LcUWideStringBuffer name;
    void *parent = nullptr;
    for (int i = 0; i < path.Size(); ++i) {
        LcUInt32Vector parentPath(level);
        level.PushBack(path[i]);
        void *handle = i == 0 ? CreateChildHandle(level, nullptr) : CreateHandle(level);
        name.SetString(nullptr);
        GetName(level, handle, &name);
        // The name is searched for among its siblings only to prove that it leads to one item; the
        // index found is used for nothing but its sign.
        int index =
            i == 0 ? FindRootByName(name.GetString()) : FindChildByName(parentPath, parent, name.GetString());
        // The parent's handle was still needed for the search among its children, so it is given
        // back only now, with its own path.
        if (i > 0)
            DestroyHandle(parentPath, parent);
        parent = handle;
        if (index < 0 || !name.GetString()) {
            DestroyHandle(level, parent);
            return 0;
        }
        out->PushPart(name.GetString());
    }
    DestroyHandle(level, parent);
    return 1;
}

int LcOpSelectionTreeInterface::ReadItemImplicit(const LcOpFindSelectionPath *in, LcUInt32Vector *outPath,
                                                 void **outHandle)
{
    LcUInt32Vector path;
    void *handle = nullptr;
    if (outHandle)
        *outHandle = nullptr;
    // Without any parts, or with a null locator, the loop is skipped and the result is 1 with an
    // empty path and a null handle.
    int parts = in ? in->GetNumParts() : 0;
    for (int i = 0; i < parts; ++i) {
        int index = i == 0 ? FindRootByName(in->GetPart(i)) : FindChildByName(path, handle, in->GetPart(i));
        // Covers a name that is missing as well as one that two siblings share. The handle still
        // belongs to the last level found, and path has not grown yet, so the two match.
        if (index < 0) {
            if (handle)
                DestroyHandle(path, handle);
            if (outPath)
                outPath->Clear();
            return 0;
        }
        LcUInt32Vector parentPath(path);
        path.PushBack(index);
        void *child = i == 0 ? CreateHandle(path) : CreateChildHandle(path, handle);
        // The parent's handle must outlive the making of the child's, and it goes back with the
        // path from before the new index was added.
        if (i > 0)
            DestroyHandle(parentPath, handle);
        handle = child;
    }
    if (outPath)
        *outPath = path;
    if (outHandle)
        *outHandle = handle;
    else if (handle)
        DestroyHandle(path, handle);
    return 1;
}

void LcOpSelectionTreeInterface::OnCollapsed(const LcUInt32Vector &, void *) {}

void LcOpSelectionTreeInterface::OnLButtonDown(const LcUInt32Vector &, void *, int, int, int) {}

void LcOpSelectionTreeInterface::OnBeginContextMenu(const LcUInt32Vector &, void *) {}

void LcOpSelectionTreeInterface::OnEndContextMenu(const LcUInt32Vector &, void *) {}

int LcOpSelectionTreeInterface::AllowIncrementalSelectionChange()
{
    return 0;
}
