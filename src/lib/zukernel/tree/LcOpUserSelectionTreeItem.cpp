/*
 * Manages the lifetime of tree items by reference count and keeps a hash set of an item's paths
 * beside its selection. Release, DropChildren and the destructor share m_children: whichever gives
 * up the references also empties the list, so none is dropped twice.
 */
#include "tree/LcOpUserSelectionTreeItem.h"

LcOpUserSelectionTreeItem::~LcOpUserSelectionTreeItem()
{
    DropChildren();
}

void LcOpUserSelectionTreeItem::Release()
{
    if (--m_ref_count > 0)
        return;
    // Children are released level by level from a list instead of by
    // recursion, so a deep opened model costs memory, not the call stack.
    std::vector<LcOpUserSelectionTreeItem *> dying{this};
    while (!dying.empty()) {
        LcOpUserSelectionTreeItem *item = dying.back();
        dying.pop_back();
        for (LcOpUserSelectionTreeItem *child : item->m_children)
            if (--child->m_ref_count <= 0)
                dying.push_back(child);
        // The references are already given up by now; if they stayed in the list, the destructor's
        // DropChildren would release them a second time.
        item->m_children.clear();
        delete item;
    }
}

void LcOpUserSelectionTreeItem::DropChildren()
{
    std::vector<LcOpUserSelectionTreeItem *> children;
    children.swap(m_children);
    for (LcOpUserSelectionTreeItem *child : children)
        child->Release();
    m_built = 0;
}

int LcOpUserSelectionTreeItem::HoldsPath(const LcOaPathLink *path)
{
    // The set is filled from m_selection once; after that a path must enter through the two add
    // methods, or this answer misses it.
    if (!m_held_valid) {
        m_held.clear();
        for (int i = 0; i < m_selection.GetNumPaths(); ++i)
            m_held.insert(m_selection.GetPath(i));
        m_held_valid = 1;
    }
    return m_held.count(path) ? 1 : 0;
}

void LcOpUserSelectionTreeItem::AddPathChecked(const LcOaPathLink *path)
{
    if (!path || HoldsPath(path))
        return;
    m_selection.AddPathKnownUnique(path);
    m_held.insert(path);
}

void LcOpUserSelectionTreeItem::AddPathUnchecked(const LcOaPathLink *path)
{
    m_selection.AddPathKnownUnique(path);
    if (m_held_valid && path)
        m_held.insert(path);
}

void LcOpUserSelectionTreeItem::ResetIcons()
{
    std::vector<LcOpUserSelectionTreeItem *> stack{this};
    while (!stack.empty()) {
        LcOpUserSelectionTreeItem *item = stack.back();
        stack.pop_back();
        item->m_base_icon = kIconNotComputed;
        for (LcOpUserSelectionTreeItem *child : item->m_children)
            stack.push_back(child);
    }
}
