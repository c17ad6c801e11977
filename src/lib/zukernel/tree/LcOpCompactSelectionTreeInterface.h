// LcOpCompactSelectionTreeInterface: the model tree with fewer levels, as
// the selection option "compact" asks:
//   0  the file structure: an item shows its children only when one of them
//      is a partition (a file inside the model);
//   1  files and layers: as 0, a direct group (a layer) counting too;
//   2  every item of the standard tree, except that an insert group with
//      exactly one child is shown as that child;
//   other values: the root items only.
// In modes 0 and 1 an item that shows children shows all of them. The mode
// follows the option: when it changes, the owner is told to rebuild.
#pragma once

#include "tree/LcOpStdSelectionTreeInterface.h"

class LcOpCompactSelectionTreeInterface : public LcOpStdSelectionTreeInterface
{
public:
    static constexpr int kDefaultMode = 1;

    // The standard tree on state, watching the options too; the mode is the
    // options' "compact" value (1 without options).
    LcOpCompactSelectionTreeInterface(LcOpState *state, unsigned parts);

    int GetMode() const { return m_mode; }

    void Notify(unsigned parts, Access access) override;
    void *CreateHandle(const LcUInt32Vector &path) override;
    int GetNumChildren(const LcUInt32Vector &path, void *handle) override;
    void *CreateChildHandle(const LcUInt32Vector &path, void *parentHandle) override;
    void GetName(const LcUInt32Vector &path, void *handle, LcUWideStringBuffer *out) override;
    TextFormat GetTextFormat(const LcUInt32Vector &path, void *handle) override;
    void SelectionToItems(const LcOpSelection &selection, ItemCallback callback, void *data) override;
    int PathToContainingItem(const LcOaPathLink *link, LcUInt32Vector *outPath, void **outHandle) override;

    // The number of children a node shows in modes 0 and 1: all of them
    // when one is a partition (or, in mode 1, a layer), else none.
    static int CompactChildCount(const LcOaNode *node, int mode);

private:
    // The node an insert of one child stands for, in mode 2: the insert's
    // child when link's parent is such an insert.
    static int IsCollapsedInsert(const LcOaPathLink *link);

    int m_mode = kDefaultMode;
};
