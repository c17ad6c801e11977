// LcOpPropertyTreeInterface: the property tree: the categories in use in
// the model, under each category its properties, under each property the
// distinct values it takes. Items are grouped by user name, read from the
// find caches one level at a time as the user expands them, and select by a
// search over the whole model (cached per item). The tree goes stale when
// the root find cache is replaced and comes back with the next reset.
#pragma once

#include "tree/LcOpSelectionTreeInterface.h"

class LcOpPropertyTreeHandle;

class LcOpPropertyTreeInterface : public LcOpSelectionTreeInterface
{
public:
    // Parts the tree watches besides the caller's: files, model contents,
    // scene, nodes, node overrides and the find caches' part.
    static constexpr unsigned kWatchedParts = 0x20338000u;

    LcOpPropertyTreeInterface(LcOpState *state, unsigned parts);
    ~LcOpPropertyTreeInterface() override;
    LcOpPropertyTreeInterface(const LcOpPropertyTreeInterface &) = delete;
    LcOpPropertyTreeInterface &operator=(const LcOpPropertyTreeInterface &) = delete;

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;

    int GetNumRootChildren() override;
    void *CreateHandle(const LcUInt32Vector &path) override;
    // Handles belong to the tree.
    void DestroyHandle(const LcUInt32Vector &path, void *handle) override;
    int GetNumChildren(const LcUInt32Vector &path, void *handle) override;
    void GetSelection(const LcUInt32Vector &path, void *handle, LcOpSelection *out) override;
    int GetFindSpec(const LcUInt32Vector &path, void *handle, LcOpFindSpec *spec) override;
    void GetName(const LcUInt32Vector &path, void *handle, LcUWideStringBuffer *out) override;
    TextFormat GetTextFormat(const LcUInt32Vector &path, void *handle) override;
    Icon GetIcon(const LcUInt32Vector &path, void *handle) override;
    int HasRootChildren() override;
    // From the path's length alone: categories and properties have children.
    int HasChildren(const LcUInt32Vector &path, void *handle) override;
    // 0 for every item, so that no item searches merely to be marked.
    int IsItemContainsSelection(const LcUInt32Vector &path, void *handle,
                                const LcOpSelection &selection) override;
    // Drops the item's children; its own cached selection stays.
    void OnCollapsed(const LcUInt32Vector &path, void *handle) override;

private:
    // The handle while the tree is current, else null.
    LcOpPropertyTreeHandle *GetHandle(void *handle) const;
    int IsCurrent() const;
    // Builds the children of handle at depth (0 root, 1 category, 2
    // property); 1 on success.
    int BuildLevel(LcOpPropertyTreeHandle *handle, int depth);
    // The item's one condition on spec; 0 for a path of another length.
    int FillFindSpec(const LcUInt32Vector &path, LcOpPropertyTreeHandle *handle, LcOpFindSpec *spec);
    void Reset();

    LcOpPropertyTreeHandle *m_root = nullptr;
    // The serial of the root cache the tree was built from (0 for none).
    unsigned long long m_root_serial = 0;
};
