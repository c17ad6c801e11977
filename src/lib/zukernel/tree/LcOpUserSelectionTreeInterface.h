// LcOpUserSelectionTreeInterface: the tree that a user selection tree
// specification describes, on one review state. Above the first level
// stand, as the specification says, nothing, the loaded models, or the
// models and their top items (from a standard tree on the same state); the
// items of each level are the matches of the level's searches, run on the
// paths of the parent item and grouped, named and sorted by the level's
// rules; below the last level the items open into the files, layers, top
// items, found items or geometry of the model they hold.
//
// Items are built when the host first asks for them (a count of children,
// a child's handle) and dropped when it collapses them, so a large model
// costs searches only for the open branches. A handle is the item itself,
// valid until its parent is collapsed, the specification is replaced or the
// loaded scene changes. An item of a level can be turned back into a find
// specification that reproduces it, when its rules allow.
#pragma once

#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpUserSelectionTreeSpec.h"

class LcOaData;
class LcOpStdSelectionTreeInterface;
class LcOpUserSelectionTreeItem;

class LcOpUserSelectionTreeInterface : public LcOpSelectionTreeInterface
{
public:
    // Parts watched besides the caller's: those of the standard tree, the
    // node data part 0x10000000 and the part 0x20000000.
    static constexpr unsigned kWatchedParts = 0x30338000u;

    // Copies spec; the state should be a review kernel, whose user-property
    // event the tree watches too.
    LcOpUserSelectionTreeInterface(const LcOpUserSelectionTreeSpec &spec, LcOpState *state, unsigned parts);
    // Leaves its creator's list of trees, then drops every item.
    ~LcOpUserSelectionTreeInterface() override;
    LcOpUserSelectionTreeInterface(const LcOpUserSelectionTreeInterface &) = delete;
    LcOpUserSelectionTreeInterface &operator=(const LcOpUserSelectionTreeInterface &) = delete;

    const LcOpUserSelectionTreeSpec &GetSpec() const { return m_spec; }
    // Takes a copy, drops every item below the root and asks the owner to
    // rebuild everything.
    void SetSpec(const LcOpUserSelectionTreeSpec &spec);
    LcOpStdSelectionTreeInterface *GetStdInterface() const { return m_std; }

    void Notify(unsigned parts, Access access) override;

    int GetNumRootChildren() override;
    void *CreateHandle(const LcUInt32Vector &path) override;
    void DestroyHandle(const LcUInt32Vector &path, void *handle) override;
    int GetNumChildren(const LcUInt32Vector &path, void *handle) override;
    int HasChildren(const LcUInt32Vector &path, void *handle) override;
    void GetSelection(const LcUInt32Vector &path, void *handle, LcOpSelection *out) override;
    int GetFindSpec(const LcUInt32Vector &path, void *handle, LcOpFindSpec *out) override;
    void GetName(const LcUInt32Vector &path, void *handle, LcUWideStringBuffer *out) override;
    TextFormat GetTextFormat(const LcUInt32Vector &path, void *handle) override;
    LcLVec3f GetTextColor(const LcUInt32Vector &path, void *handle) override;
    Icon GetIcon(const LcUInt32Vector &path, void *handle) override;
    void OnCollapsed(const LcUInt32Vector &path, void *handle) override;

    // The order of item names: equal texts are equal, an empty name comes
    // first, others follow the collation of the thread's locale.
    static int CompareNames(const unsigned short *a, const unsigned short *b);

private:
    friend class LcOpUserSelectionTreeItem;

    // Builds the children of item when they are not built.
    void Build(LcOpUserSelectionTreeItem *item);
    // The children of the root and of the items above the first level.
    void BuildModelItems(LcOpUserSelectionTreeItem *parent, const LcUInt32Vector &stdPath, void *stdHandle);
    void BuildLevelRun(LcOpUserSelectionTreeItem *parent, int start);
    void BuildBottom(LcOpUserSelectionTreeItem *parent);
    void BuildNodeChildren(LcOpUserSelectionTreeItem *node);
    // A node item for link below parent narrowing scope's paths, or nothing
    // when scope holds no path below link.
    void AddNodeItem(LcOpUserSelectionTreeItem *parent, const LcOaPathLink *link,
                     LcOpUserSelectionTreeItem *scope);
    int KindHasChildren(LcOpUserSelectionTreeItem *item);
    int ItemFindSpec(const LcOpUserSelectionTreeItem *item, LcOpFindSpec *out) const;
    void ItemName(LcOpUserSelectionTreeItem *item, LcUWideStringBuffer *out);
    // The name rule of a group item of r whose first path (or the match's
    // path while it is made) and value are given.
    void NameFor(const LcOpUserFindSpec &r, const LcOaPathLink *firstPath, const LcOaData &value,
                 LcUWideStringBuffer *out) const;
    int BaseIconOf(LcOpUserSelectionTreeItem *item);
    // 1 when some specification of the first level can match anything.
    int FirstLevelCanMatch();
    // Every loaded model's path.
    void SelectAllModels(LcOpSelection *out) const;
    void DropItems();

    LcOpUserSelectionTreeSpec m_spec;
    LcOpStdSelectionTreeInterface *m_std = nullptr;
    LcOpUserSelectionTreeItem *m_root = nullptr;
    int m_root_has_children = 0;
    int m_root_evaluated = 0;
};
