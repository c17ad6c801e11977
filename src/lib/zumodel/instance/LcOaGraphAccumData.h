// LcOaGraphAccumData: the record of one visited node: the attribute state
// along its path, with where it sits on that path and what the pass
// collects below it. A node's record starts as a copy of its parent's
// attribute state.
#pragma once

#include <vector>

#include "instance/LcOaGraphAccumAttribData.h"

class LcOaNode;
class LcOaGraphNodeData;
class LcOaPartition;
class LcOaFragPath;

class LcOaGraphAccumData : public LcOaGraphAccumAttribData
{
public:
    // The root's record: the initial state, no parent, no node.
    LcOaGraphAccumData() = default;
    // A child's record: the parent's attribute state, and the visit's own
    // node, flags, mask and mode.
    LcOaGraphAccumData(LcOaGraphAccumData *parent, LcOaNode *node, int modified, int mask, int mode)
        : LcOaGraphAccumAttribData(*parent), m_parent(parent), m_node(node), m_modified_flags(modified),
          m_mask(mask), m_mode(mode)
    {}

    // The nodes from the root to this record's node, in order; answers the
    // first when it is a partition, else null.
    LcOaPartition *GetNodePath(std::vector<LcOaNode *> *nodes) const;
    // The fragment path of this record's instance, or null (no partition at
    // the root, or no fragment for that path).
    LcOaFragPath *GetFragPath() const;

    // Before a sub-partition is added: every kind is collected again and the
    // attributes in force count as modified.
    void MarkAllModified();

    LcOaGraphAccumData *m_parent = nullptr;
    LcOaNode *m_node = nullptr;
    LcOaGraphNodeData *m_node_data = nullptr;
    int m_modified_flags = 0;
    int m_mask = 0;
    // 0 makes new shapes, 1 updates the shapes that exist.
    int m_mode = 0;
};
