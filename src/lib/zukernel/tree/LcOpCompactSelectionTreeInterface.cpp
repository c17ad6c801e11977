/*
 * Shows the model's path tree with fewer levels by overriding some steps of the standard tree and
 * leaving the rest to it. An item's handle is a path link passed as a void pointer. In modes 0 and
 * 1 the handles come from the standard tree, and only the child counts and the mapping of the
 * selection differ. In mode 2 a handle steps over an insert of one child, so the methods that make
 * handles and those that name items must agree on that step. They all read m_mode, which is set in
 * the constructor and refreshed in Notify.
 */
#include "tree/LcOpCompactSelectionTreeInterface.h"

#include "container/LcUConstPtrVector.h"
#include "kernel/LcOpKernel.h"
#include "options/LcOpGlobalProps.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "tree/LcOpSelectionTreeOwner.h"

namespace
{

constexpr int kModeFiles = 0;
constexpr int kModeLayers = 1;
constexpr int kModeCollapse = 2;

const LcOaPathLink *Link(void *handle)
{
    return static_cast<const LcOaPathLink *>(handle);
}

const LcOaGroup *AsGroup(const LcOaNode *node)
{
    return node && node->IsGroup() ? static_cast<const LcOaGroup *>(node) : nullptr;
}

// An insert group of exactly one child, which the collapsing mode shows as
// that child.
int IsSingleInsert(const LcOaNode *node)
{
    // AsGroup gives null for a null node too, so node->IsInsert() is reached only with a real
    // node.
    const LcOaGroup *group = AsGroup(node);
    return group && node->IsInsert() && group->GetNumChildren() == 1;
}

// The first instance of node below parent in sibling order.
const LcOaPathLink *ChildLink(const LcOaPathLink *parent, int k, const LcOaNode *node)
{
    // Link k is taken when it carries node, so a node that occurs twice under parent keeps a
    // separate link for each place. If another node sits at k, or there are fewer than k + 1
    // links, FindChild looks it up by node instead.
    int seen = 0;
    for (const LcOaPathLink *link = parent->GetFirstChild(); link; link = link->GetNextSibling(), ++seen)
        if (seen == k)
            return link->GetNode() == node ? link : parent->FindChild(node);
    return parent->FindChild(node);
}

} // namespace

LcOpCompactSelectionTreeInterface::LcOpCompactSelectionTreeInterface(LcOpState *state, unsigned parts)
    : LcOpStdSelectionTreeInterface(state, parts | LcOpPluginEnum::ePART_GLOBAL_PROPS)
{
    // The option is stored without a range check. A value such as 5 stays in m_mode, and
    // GetNumChildren then answers 0 for each item below the root level.
    if (const LcOpGlobalProps *props = state ? state->GetGlobalProps() : nullptr)
        m_mode = props->m_select.m_compact;
}

int LcOpCompactSelectionTreeInterface::IsCollapsedInsert(const LcOaPathLink *link)
{
    return link && link->GetParent() && IsSingleInsert(link->GetParent()->GetNode());
}

// The answer is all or nothing, so a child's index in an item path stays its index in the group:
// five children with one partition among them count as 5, not 1. Null children are skipped in the
// test but still belong to the total.
int LcOpCompactSelectionTreeInterface::CompactChildCount(const LcOaNode *node, int mode)
{
    const LcOaGroup *group = AsGroup(node);
    if (!group)
        return 0;
    for (const LcOaNode *child : group->GetChildren())
        if (child && (child->IsPartition() || (mode == kModeLayers && child->IsDirect())))
            return group->GetNumChildren();
    return 0;
}

void LcOpCompactSelectionTreeInterface::Notify(unsigned parts, Access)
{
    // Comes before the owner test, so it also happens for a tree that has no owner.
    ForgetCursor();
    LcOpSelectionTreeOwner *owner = GetOwner();
    if (!owner)
        return;
    unsigned bits = GetUpdateBits(parts);
    const LcOpGlobalProps *props = GetState() ? GetState()->GetGlobalProps() : nullptr;
    if ((parts & LcOpPluginEnum::ePART_GLOBAL_PROPS) && props) {
        int mode = props->m_select.m_compact;
        // The kernel's copy holds the options as they were before this
        // change; without a kernel the tree's own mode stands for it.
        const LcOpKernel *kernel = dynamic_cast<const LcOpKernel *>(GetState());
        int before = kernel ? kernel->GetLastGlobalProps().m_select.m_compact : m_mode;
        // Either difference asks for a rebuild. With before = 1 and mode = 2 the option has just
        // changed; with before = 2 and mode = 2 the tree must still catch up if m_mode is 1.
        if (mode != before || mode != m_mode) {
            m_mode = mode;
            bits |= LcOpSelectionTreeOwner::eUPDATE_ITEMS;
        }
    }
    // Called after m_mode is set, so an owner that asks for items during the update gets answers
    // in the new mode.
    owner->Update(bits, this);
}

void *LcOpCompactSelectionTreeInterface::CreateHandle(const LcUInt32Vector &path)
{
    if (m_mode != kModeCollapse)
        return LcOpStdSelectionTreeInterface::CreateHandle(path);
    LcOpState *state = GetState();
    if (!state || path.Empty())
        return nullptr;
    const LcOaPathLink *current = state->FileToPath(path[0]);
    for (int i = 1; current && i < path.Size(); ++i) {
        int k = path[i];
        const LcOaGroup *group = AsGroup(current->GetNode());
        if (!group || k < 0 || k >= group->GetNumChildren())
            return nullptr;
        // Each index counts the children of the node reached after the step over an insert. If
        // child 2 of the file is an insert holding only C, path {0, 2} gives C's link and {0, 2,
        // 1} gives C's second child. One insert is stepped over per index, so an insert that holds
        // only another insert shows the inner one as an item with its own child below it.
        current = ChildLink(current, k, group->GetChild(k));
        // An insert of one child stands for that child.
        if (current && IsSingleInsert(current->GetNode()))
            current = ChildLink(current, 0, static_cast<const LcOaGroup *>(current->GetNode())->GetChild(0));
    }
    return const_cast<LcOaPathLink *>(current);
}

int LcOpCompactSelectionTreeInterface::GetNumChildren(const LcUInt32Vector &path, void *handle)
{
    if (m_mode == kModeCollapse || path.Empty())
        return LcOpStdSelectionTreeInterface::GetNumChildren(path, handle);
    // Mode 2 has already returned, so only 0 and 1 pass this test.
    if (m_mode < kModeFiles || m_mode > kModeCollapse || !handle)
        return 0;
    return CompactChildCount(Link(handle)->GetNode(), m_mode);
}

void *LcOpCompactSelectionTreeInterface::CreateChildHandle(const LcUInt32Vector &path, void *parentHandle)
{
    if (m_mode != kModeCollapse)
        return LcOpStdSelectionTreeInterface::CreateChildHandle(path, parentHandle);
    // The parent's handle is the link CreateHandle finds for the parent's
    // path, so the child is found from it rather than from the model's root.
    if (!parentHandle || path.Size() < 2)
        return CreateHandle(path);
    // The standard child gets the same single step over an insert as in CreateHandle. Both ways of
    // reaching an item must end at the same link, or its name and children would depend on how it
    // was opened.
    const LcOaPathLink *child = static_cast<const LcOaPathLink *>(
        LcOpStdSelectionTreeInterface::CreateChildHandle(path, parentHandle));
    if (child && IsSingleInsert(child->GetNode()))
        child = ChildLink(child, 0, static_cast<const LcOaGroup *>(child->GetNode())->GetChild(0));
    return const_cast<LcOaPathLink *>(child);
}

void LcOpCompactSelectionTreeInterface::GetName(const LcUInt32Vector &path, void *handle,
                                                LcUWideStringBuffer *out)
{
    if (m_mode != kModeCollapse) {
        LcOpStdSelectionTreeInterface::GetName(path, handle, out);
        return;
    }
    if (!handle || !out)
        return;
    const LcOaPathLink *link = Link(handle);
    // The handle is the link of the insert's child, so the insert's own name has to be read from
    // the parent link. A named insert lends its name to the item; an unnamed one leaves the
    // child's caption.
    if (IsCollapsedInsert(link)) {
        link->GetParent()->GetNode()->GetUserNameA(out);
        if (!out->IsEmpty())
            return;
    }
    GetCaptionForNode(link->GetNode(), out);
}

LcOpSelectionTreeInterface::TextFormat
LcOpCompactSelectionTreeInterface::GetTextFormat(const LcUInt32Vector &path, void *handle)
{
    if (m_mode != kModeCollapse)
        return LcOpStdSelectionTreeInterface::GetTextFormat(path, handle);
    if (!handle)
        return eTEXT_PLAIN;
    const LcOaPathLink *link = Link(handle);
    if (IsCollapsedInsert(link)) {
        // The name is read only to see whether it is empty. This mirrors the choice in GetName, so
        // the marked format goes with items that carry the insert's name.
        link->GetParent()->GetNode()->GetUserNameA(&m_scratch);
        if (!m_scratch.IsEmpty())
            return eTEXT_MARKED;
    }
    return LcOpStdSelectionTreeInterface::GetTextFormat(path, handle);
}

void LcOpCompactSelectionTreeInterface::SelectionToItems(const LcOpSelection &selection,
                                                         ItemCallback callback, void *data)
{
    if (m_mode == kModeCollapse) {
        LcOpSelectionTreeInterface::SelectionToItems(selection, callback, data);
        return;
    }
    if (!callback)
        return;
    int mode = m_mode == kModeLayers ? kModeLayers : kModeFiles;
    LcUConstPtrVector<LcOaPathLink> links;
    LcUInt32Vector path;
    for (int i = 0; i < selection.GetNumPaths(); ++i) {
        const LcOaPathLink *stored = selection.GetPath(i);
        if (!stored)
            continue;
        links.Clear();
        stored->MakePath(&links);
        // The first link on the way down whose children are not shown
        // holds the path.
        const LcOaPathLink *item = stored;
        EItemCBType kind = eITEM_SELECTED;
        // The last link, the selected one itself, is not tested, because hiding its children does
        // not hide it. For links file, A, B where A shows no children, A is reported as partial in
        // place of B. Two selected nodes below A report A twice.
        for (int k = 0; k + 1 < links.Size(); ++k)
            if (!CompactChildCount(links[k]->GetNode(), mode)) {
                item = links[k];
                kind = eITEM_PARTIAL;
                break;
            }
        if (!PathToRelativePath(GetState(), item, &path))
            continue;
        // A callback that returns 0 ends the whole walk, while a link without a relative path is
        // merely passed over.
        if (!callback(kind, path, const_cast<LcOaPathLink *>(item), data))
            return;
    }
}

int LcOpCompactSelectionTreeInterface::PathToContainingItem(const LcOaPathLink *link, LcUInt32Vector *outPath,
                                                            void **outHandle)
{
    // In mode 2 item paths differ from node positions: the C of the example in CreateHandle is
    // item {0, 2} but sits at {0, 2, 0}. The call therefore goes past the standard tree to the
    // base class.
    if (m_mode == kModeCollapse)
        return LcOpSelectionTreeInterface::PathToContainingItem(link, outPath, outHandle);
    return LcOpStdSelectionTreeInterface::PathToContainingItem(link, outPath, outHandle);
}
