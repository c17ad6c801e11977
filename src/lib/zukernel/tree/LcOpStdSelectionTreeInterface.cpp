/*
 * Answers questions about the standard model tree by reading the loaded models through their path
 * links. A handle is such a link passed as void *, and an index path is the file's index followed
 * by one child index per level; PathToRelativePath and RelativePathToPath turn one form into the
 * other, and most item methods need only the handle. The only state that lasts between calls is
 * the child cursor and a scratch string. Notify must drop the cursor before the owner hears of a
 * change, because the owner may ask for children at once. The icon, caption and update-bit rules
 * are statics that need no tree.
 */
#include "tree/LcOpStdSelectionTreeInterface.h"

#include "name/LcOaName.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "scene/LcOpSceneRefList.h"
#include "scene/LcOpSceneSet.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "tree/LcOpSelectionTreeOwner.h"

namespace
{

// Parts whose change may change the items: events, the parts 28 and 29,
// the scene and the model contents.
constexpr unsigned kItemParts = 0xB0030000u;
// Selection is not among the parts listed for kWatchedParts, so this bit matters for a tree whose
// creator asked for the selection part as well.
constexpr unsigned kSelectionParts = LcOpPluginEnum::ePART_SELECTION;
// Node data and the loaded files: names may have changed.
constexpr unsigned kNameParts = 0x100000u | 0x8000u;
constexpr unsigned kIconParts = LcOpPluginEnum::ePART_NODE_OVERRIDES;

// Gives a handle its type back. The methods below test the handle for null before they use the
// link.
const LcOaPathLink *Link(void *handle)
{
    return static_cast<const LcOaPathLink *>(handle);
}

const LcOaGroup *AsGroup(const LcOaNode *node)
{
    return node && node->IsGroup() ? static_cast<const LcOaGroup *>(node) : nullptr;
}

} // namespace

// The caller can add parts to watch but cannot take away those the tree itself depends on.
LcOpStdSelectionTreeInterface::LcOpStdSelectionTreeInterface(LcOpState *state, unsigned parts)
    : LcOpSelectionTreeInterface(state, parts | kWatchedParts)
{}

void LcOpStdSelectionTreeInterface::Notify(unsigned parts, Access)
{
    // The cursor holds bare link pointers that a model change may leave dangling. It is cleared
    // even when there is no owner, and before Update, during which the owner may call back into
    // CreateChildHandle.
    ForgetCursor();
    if (LcOpSelectionTreeOwner *owner = GetOwner())
        owner->Update(GetUpdateBits(parts), this);
}

int LcOpStdSelectionTreeInterface::GetNumRootChildren()
{
    // With no state or no scene set the tree is simply empty.
    const LcOpSceneSet *set = GetState() ? GetState()->GetSceneSet() : nullptr;
    return set ? set->GetSceneRefs().GetSize() : 0;
}

void *LcOpStdSelectionTreeInterface::CreateHandle(const LcUInt32Vector &path)
{
    return const_cast<LcOaPathLink *>(RelativePathToPath(GetState(), path));
}

// Handles are the model's own links and nothing was allocated for them, so there is nothing to
// free. Deleting one here would damage the model.
void LcOpStdSelectionTreeInterface::DestroyHandle(const LcUInt32Vector &, void *) {}

int LcOpStdSelectionTreeInterface::GetNumChildren(const LcUInt32Vector &, void *handle)
{
    // A null handle, a link without a node and a node that is not a group all count as having no
    // children.
    const LcOaGroup *group = handle ? AsGroup(Link(handle)->GetNode()) : nullptr;
    return group ? group->GetNumChildren() : 0;
}

void LcOpStdSelectionTreeInterface::GetSelection(const LcUInt32Vector &, void *handle, LcOpSelection *out)
{
    if (!out)
        return;
    // Emptied before the handle is looked at, so a null handle leaves an empty selection and not
    // the caller's old one.
    out->SelectNone();
    if (handle)
        out->AddPath(Link(handle));
}

void LcOpStdSelectionTreeInterface::GetName(const LcUInt32Vector &, void *handle, LcUWideStringBuffer *out)
{
    if (!out)
        return;
    if (!handle) {
        out->SetString(nullptr);
        return;
    }
    GetCaptionForNode(Link(handle)->GetNode(), out);
}

LcOpSelectionTreeInterface::TextFormat LcOpStdSelectionTreeInterface::GetTextFormat(const LcUInt32Vector &,
                                                                                    void *handle)
{
    const LcOaNode *node = handle ? Link(handle)->GetNode() : nullptr;
    if (!node)
        return eTEXT_PLAIN;
    // Marked text means that the node has a user name of its own. A caption that GetCaptionForNode
    // takes from the children or from the class therefore shows as plain. The scratch string is
    // overwritten by each call.
    node->GetUserNameA(&m_scratch);
    return m_scratch.IsEmpty() ? eTEXT_PLAIN : eTEXT_MARKED;
}

LcLVec3f LcOpStdSelectionTreeInterface::GetTextColor(const LcUInt32Vector &, void *handle)
{
    if (!handle)
        return LcLVec3f(0.0, 0.0, 0.0);
    // BaseIcon also looks at the nodes above, so an item below a hidden group is grey although it
    // has no override itself.
    return ColorForBaseIcon(BaseIcon(GetState(), Link(handle)));
}

LcOpSelectionTreeInterface::Icon LcOpStdSelectionTreeInterface::GetIcon(const LcUInt32Vector &, void *handle)
{
    return handle ? GetIconForPath(GetState(), Link(handle)) : eICON_NONE;
}

// Finds the child from parentHandle and the last number of path alone; the numbers before it are
// not compared with the parent, so the caller must pass a handle that belongs to the same path.
// Gives null when the parent is no group or the index is out of range.
void *LcOpStdSelectionTreeInterface::CreateChildHandle(const LcUInt32Vector &path, void *parentHandle)
{
    // A root item has no parent item: the generic walks ask for it with a
    // null parent.
    if (path.Size() == 1)
        return CreateHandle(path);
    const LcOaPathLink *parent = Link(parentHandle);
    const LcOaGroup *group = parent ? AsGroup(parent->GetNode()) : nullptr;
    if (!group || path.Empty())
        return nullptr;
    int k = path.Back();
    if (k < 0 || k >= group->GetNumChildren())
        return nullptr;
    // A host fills a level child after child: the next child is one step
    // from the last one handed out, not k steps from the first.
    const LcOaPathLink *child = nullptr;
    int i = 0;
    // The cursor helps only for the same parent and an index at or after the last one, since the
    // walk goes forward through siblings. After child 4, child 5 costs one step, while child 2
    // starts again at the first child and takes two.
    if (m_cursor_parent == parent && m_cursor_index <= k && m_cursor_link) {
        child = m_cursor_link;
        i = m_cursor_index;
    } else {
        child = parent->GetFirstChild();
    }
    for (; i < k && child; ++i)
        child = child->GetNextSibling();
    // If the links ran out before k, the parent is stored as null. The test above then fails for
    // the next call, which starts from the first child.
    m_cursor_parent = child ? parent : nullptr;
    m_cursor_index = k;
    m_cursor_link = child;
    return const_cast<LcOaPathLink *>(child);
}

// Calls back once for each selected path that lies in a loaded model and passes over the others. A
// callback that returns zero ends the walk. The path given to it is reused for the next item, so a
// callback that wants to keep it must copy it.
void LcOpStdSelectionTreeInterface::SelectionToItems(const LcOpSelection &selection, ItemCallback callback,
                                                     void *data)
{
    if (!callback)
        return;
    LcUInt32Vector path;
    for (int i = 0; i < selection.GetNumPaths(); ++i) {
        const LcOaPathLink *link = selection.GetPath(i);
        if (!PathToRelativePath(GetState(), link, &path))
            continue;
        if (!callback(eITEM_SELECTED, path, const_cast<LcOaPathLink *>(link), data))
            return;
    }
}

// Each link of a loaded model is an item itself, so the containing item is the link given. Either
// output may be null, and both stay untouched on failure because the path is built in a local
// first.
int LcOpStdSelectionTreeInterface::PathToContainingItem(const LcOaPathLink *link, LcUInt32Vector *outPath,
                                                        void **outHandle)
{
    LcUInt32Vector path;
    if (!PathToRelativePath(GetState(), link, &path))
        return 0;
    if (outPath)
        *outPath = path;
    if (outHandle)
        *outHandle = const_cast<LcOaPathLink *>(link);
    return 1;
}

void LcOpStdSelectionTreeInterface::UpdateSelectionByItem(const LcUInt32Vector &, void *handle, int remove,
                                                          LcOpSelection *selection)
{
    if (!handle || !selection)
        return;
    if (remove)
        selection->RemovePath(Link(handle));
    else
        selection->AddPath(Link(handle));
}

int LcOpStdSelectionTreeInterface::IsItemSelected(const LcUInt32Vector &, void *handle,
                                                  const LcOpSelection &selection)
{
    return handle && selection.IsPathSelected(Link(handle)) ? 1 : 0;
}

// Looks down from the item: is some selected path inside it? IsItemContained puts the question the
// other way round, to the selection. The cost grows with the number of selected paths, up to the
// first hit.
int LcOpStdSelectionTreeInterface::IsItemContainsSelection(const LcUInt32Vector &, void *handle,
                                                           const LcOpSelection &selection)
{
    if (!handle)
        return 0;
    for (int i = 0; i < selection.GetNumPaths(); ++i)
        if (Link(handle)->Contains(selection.GetPath(i)))
            return 1;
    return 0;
}

int LcOpStdSelectionTreeInterface::IsItemContained(const LcUInt32Vector &, void *handle,
                                                   const LcOpSelection &selection)
{
    return handle && selection.IsContained(Link(handle)) ? 1 : 0;
}

int LcOpStdSelectionTreeInterface::IsPathContainedByItem(const LcUInt32Vector &, void *handle,
                                                         const LcOaPathLink *link)
{
    return handle && link && Link(handle)->Contains(link) ? 1 : 0;
}

int LcOpStdSelectionTreeInterface::WriteItemImplicit(LcOpFindSelectionPath *, const LcUInt32Vector &, void *)
{
    return 0;
}

int LcOpStdSelectionTreeInterface::ReadItemImplicit(const LcOpFindSelectionPath *, LcUInt32Vector *, void **)
{
    return 0;
}

int LcOpStdSelectionTreeInterface::AllowIncrementalSelectionChange()
{
    return 1;
}

// ---------------------------------------------------------------------------
// Icons and update bits

LcOpSelectionTreeInterface::Icon LcOpStdSelectionTreeInterface::NormalIcon(const LcOaNode *node)
{
    if (!node)
        return eICON_NONE;
    // The order of the tests decides the icon for a node that answers to more than one of them:
    // partition, geometry, direct, composite, then insert. A group that is none of these gets the
    // plain group icon.
    if (node->IsPartition())
        return eICON_PARTITION;
    if (node->IsGeometry())
        return eICON_GEOMETRY;
    const LcOaGroup *group = AsGroup(node);
    if (!group)
        return eICON_NONE;
    if (node->IsDirect())
        return eICON_DIRECT;
    if (node->IsComposite())
        return eICON_COMPOSITE;
    if (!node->IsInsert())
        return eICON_GROUP;
    // An insert whose single child is geometry has an icon of its own; with two children, or one
    // child that is a group, it gets the ordinary insert icon.
    if (group->GetNumChildren() == 1 && group->GetChild(0) && group->GetChild(0)->IsGeometry())
        return eICON_INSERT_GEOMETRY;
    return eICON_INSERT;
}

// Walks from the link up to the root. Hidden ends the walk at once, while required is only
// remembered, because a hidden node further up still wins: a required part inside a hidden group
// gives eICON_HIDDEN.
LcOpSelectionTreeInterface::Icon LcOpStdSelectionTreeInterface::BaseIcon(LcOpState *,
                                                                         const LcOaPathLink *path)
{
    if (!path)
        return eICON_NONE;
    int required = 0;
    for (const LcOaPathLink *link = path; link; link = link->GetParent()) {
        const LcOaNode *node = link->GetNode();
        if (!node)
            continue;
        if (node->IsOverrideHide())
            return eICON_HIDDEN;
        if (node->IsOverrideShow())
            required = 1;
    }
    return required ? eICON_REQUIRED : eICON_NONE;
}

LcOpSelectionTreeInterface::Icon LcOpStdSelectionTreeInterface::CombineIcons(Icon base, Icon normal)
{
    // The sum packs both icons into one number: normal icon n on the hidden base of 10 becomes 10
    // + n. A normal icon above eICON_SEARCH is returned alone and the base is dropped.
    return normal > eICON_SEARCH ? normal : (Icon)(normal + base);
}

LcOpSelectionTreeInterface::Icon LcOpStdSelectionTreeInterface::GetIconForPath(LcOpState *state,
                                                                               const LcOaPathLink *path)
{
    return CombineIcons(BaseIcon(state, path), NormalIcon(path ? path->GetNode() : nullptr));
}

LcLVec3f LcOpStdSelectionTreeInterface::ColorForBaseIcon(Icon base)
{
    if (base == eICON_HIDDEN)
        return LcLVec3f(0.5, 0.5, 0.5);
    if (base == eICON_REQUIRED)
        return LcLVec3f(1.0, 0.0, 0.0);
    return LcLVec3f(0.0, 0.0, 0.0);
}

// The tests are independent, so one change can set several bits. Parts 0x18000 hold 0x8000, which
// gives the name bits 0x0C, and 0x10000, which gives the item bit 0x01, together 0x0D. Parts that
// match no group give 0, and Notify still calls the owner with it.
unsigned LcOpStdSelectionTreeInterface::GetUpdateBits(unsigned parts)
{
    unsigned bits = 0;
    if (parts & kItemParts)
        bits |= LcOpSelectionTreeOwner::eUPDATE_ITEMS;
    if (parts & kSelectionParts)
        bits |= LcOpSelectionTreeOwner::eUPDATE_SELECTION;
    if (parts & kNameParts)
        bits |= LcOpSelectionTreeOwner::eUPDATE_NAMES;
    if (parts & kIconParts)
        bits |= LcOpSelectionTreeOwner::eUPDATE_ICONS;
    return bits;
}

// ---------------------------------------------------------------------------
// Captions and index paths

void LcOpStdSelectionTreeInterface::GetCaptionForNode(const LcOaNode *node, LcUWideStringBuffer *out)
{
    if (!out)
        return;
    // Cleared first so that a null node yields an empty caption.
    out->SetString(nullptr);
    if (!node)
        return;
    node->GetUserNameA(out);
    if (!out->IsEmpty())
        return;
    const LcOaGroup *group = AsGroup(node);
    if (group && node->IsInsert() && group->GetNumChildren() > 0) {
        // The children's one shared name, the unnamed ones before the first
        // named one passed over.
        LcUWideStringBuffer first, other;
        int i = 0, count = group->GetNumChildren();
        for (; i < count; ++i) {
            const LcOaNode *child = group->GetChild(i);
            if (!child)
                continue;
            child->GetUserNameA(&first);
            if (!first.IsEmpty())
                break;
        }
        // If no child has a name, i has reached count, shared is 0 and the class name is used in
        // the end.
        int shared = i < count;
        for (int j = i + 1; shared && j < count; ++j) {
            const LcOaNode *child = group->GetChild(j);
            // Cleared for each child, so a null child is compared as unnamed and not with the name
            // left from the child before it. Names "", "Bolt", "Bolt" give "Bolt"; "Bolt", "Nut"
            // fall through to the class name.
            other.SetString(nullptr);
            if (child)
                child->GetUserNameA(&other);
            shared = LcUWideString::Equal(first.GetString(), other.GetString());
        }
        if (shared) {
            out->SetString(first.GetString());
            return;
        }
    }
    node->GetClassDisplayName(out);
}

// Builds the index path from the bottom up, looking each node up in its parent's child list. With
// file 2, a model root of length 1 and a link of length 3, the result has 1 + 3 - 1 = 3 numbers:
// out[0] is 2, then k = 2 fills out[2] and k = 1 fills out[1].
int LcOpStdSelectionTreeInterface::PathToRelativePath(LcOpState *state, const LcOaPathLink *link,
                                                      LcUInt32Vector *out)
{
    if (!state || !link || !out)
        return 0;
    int file = state->PathToFile(link);
    if (file < 0)
        return 0;
    const LcOaPathLink *model = state->FileToPath(file);
    if (!model)
        return 0;
    int start = model->GetLength();
    // From here on out is overwritten, and a later failure leaves it partly filled. Callers may
    // use it only when the result is 1.
    out->Clear();
    out->PushBack(file);
    int length = link->GetLength();
    // A link as long as the model's own is the root item, whose path is the file index alone.
    if (length <= start)
        return length == start ? 1 : 0;
    // The index of each node below the model's root among its parent's
    // children, found from the links upwards.
    out->SetSize(1 + length - start);
    const LcOaPathLink *step = link;
    for (int k = length - 1; k >= start; --k, step = step->GetParent()) {
        const LcOaGroup *group = step->GetParent() ? AsGroup(step->GetParent()->GetNode()) : nullptr;
        if (!group)
            return 0;
        const std::vector<LcOaNode *> &children = group->GetChildren();
        int index = -1;
        for (size_t c = 0; c < children.size(); ++c)
            if (children[c] == step->GetNode()) {
                index = (int)c;
                break;
            }
        if (index < 0)
            return 0;
        (*out)[1 + k - start] = index;
    }
    return 1;
}

// The reverse of PathToRelativePath: the first number picks the model and each further number goes
// down one level. A path of one number skips the loop and gives the model's own link.
const LcOaPathLink *LcOpStdSelectionTreeInterface::RelativePathToPath(LcOpState *state,
                                                                      const LcUInt32Vector &path)
{
    if (!state || path.Empty())
        return nullptr;
    const LcOaPathLink *model = state->FileToPath(path[0]);
    if (!model)
        return nullptr;
    // Down the links from the model's root: the k-th child link of a group
    // is the link of its k-th child.
    const LcOaPathLink *current = model;
    for (int i = 1; i < path.Size(); ++i) {
        int k = path[i];
        const LcOaGroup *group = AsGroup(current->GetNode());
        // Checked at every level, so a path kept from before a model change gives null when a
        // group has shrunk or is no longer a group.
        if (!group || k < 0 || k >= group->GetNumChildren())
            return nullptr;
        const LcOaNode *child = group->GetChild(k);
        // The link of that child below current: the first child link with
        // that node, counted as the group counts it.
        const LcOaPathLink *found = nullptr;
        // Counts child links up to the k-th and accepts that one only if it carries the node the
        // group has at k.
        int seen = 0;
        for (const LcOaPathLink *link = current->GetFirstChild(); link; link = link->GetNextSibling(), ++seen)
            if (seen == k) {
                found = link->GetNode() == child ? link : nullptr;
                break;
            }
        // Taken when the links and the group's children do not line up; the child is then looked
        // up by its node, not by its position.
        if (!found)
            found = current->FindChild(child);
        if (!found)
            return nullptr;
        current = found;
    }
    return current;
}
