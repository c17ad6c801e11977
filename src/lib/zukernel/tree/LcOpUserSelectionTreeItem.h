// LcOpUserSelectionTreeItem: one item of a user-defined tree (the root
// included): the paths it stands for, its cached base icon and, once built,
// its children, each holding one reference from its parent. The kind says
// where the item came from and so how it answers for its name, icon,
// children and find specification: the root, a model item of the standard
// tree above the first level, a group item of a level, or a node item of
// the model below the last level.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "container/LcUInt32Vector.h"
#include "selection/LcOpSelection.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

class LcOaPathLink;

class LcOpUserSelectionTreeItem
{
public:
    enum Kind
    {
        eROOT,
        eMODEL,
        eGROUP,
        eNODE
    };
    // The base icon cache before it is computed (base icons are 0, 10, 20).
    static constexpr int kIconNotComputed = 1;

    explicit LcOpUserSelectionTreeItem(Kind kind) : m_kind(kind) {}
    LcOpUserSelectionTreeItem(const LcOpUserSelectionTreeItem &) = delete;
    LcOpUserSelectionTreeItem &operator=(const LcOpUserSelectionTreeItem &) = delete;
    // Releases the children.
    ~LcOpUserSelectionTreeItem();

    void Ref() { ++m_ref_count; }
    // The last release deletes the item and releases its children.
    void Release();
    // Releases the children and marks the item not built.
    void DropChildren();
    // Appends child, taking one reference on it.
    void AddChild(LcOpUserSelectionTreeItem *child)
    {
        child->Ref();
        m_children.push_back(child);
    }
    // Adds a path of a group item: with the duplicate test (kept fast by a
    // set of the paths held, made on first need) or without it.
    void AddPathChecked(const LcOaPathLink *path);
    void AddPathUnchecked(const LcOaPathLink *path);
    int HoldsPath(const LcOaPathLink *path);
    // Resets the base icon caches of this item and every built item below.
    void ResetIcons();

    Kind m_kind;
    LcOpSelection m_selection;
    int m_ref_count = 0;
    int m_base_icon = kIconNotComputed;
    int m_built = 0;
    std::vector<LcOpUserSelectionTreeItem *> m_children;

    // Model items: the index path and handle in the standard tree.
    LcUInt32Vector m_std_path;
    void *m_std_handle = nullptr;

    // Group items: the level specification that made the item, its parent,
    // the value found by the match that made it, its name once computed,
    // the next level run and whether another specification of the run
    // added paths to it.
    int m_spec_index = -1;
    LcOpUserSelectionTreeItem *m_parent = nullptr;
    LcOaData m_value;
    LcUWideStringBuffer m_name;
    int m_name_computed = 0;
    int m_next_start = 0;
    int m_next_end = 0;
    int m_merged = 0;

    // Node items: the link and the item whose paths the node narrows.
    const LcOaPathLink *m_link = nullptr;
    LcOpUserSelectionTreeItem *m_scope = nullptr;

private:
    std::unordered_set<const LcOaPathLink *> m_held;
    int m_held_valid = 0;
};
