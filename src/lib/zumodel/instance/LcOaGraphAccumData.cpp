// The accumulated record of a visited node.
#include "instance/LcOaGraphAccumData.h"

#include <algorithm>

#include "object/LcOaSceneBase.h"
#include "partition/LcOaPartition.h"

namespace
{

// Every kind of change the graph reader collects.
constexpr int kAllKinds = 239;

} // namespace

void LcOaGraphAccumData::MarkAllModified()
{
    // The kinds are added to the mask, so bits already set stay set.
    m_mask |= kAllKinds;
    // A null record means no such attribute is in force on the path, so its flag is left alone.
    if (m_transform_data)
        m_modified_flags |= LcOaSceneBase::eMODIFY_TRANSFORM;
    if (m_semantic_priority_data)
        m_modified_flags |= LcOaSceneBase::eMODIFY_SEMANTIC_PRIORITY;
    if (m_material_data)
        m_modified_flags |= LcOaSceneBase::eMODIFY_MATERIAL;
}

LcOaPartition *LcOaGraphAccumData::GetNodePath(std::vector<LcOaNode *> *nodes) const
{
    nodes->clear();
    // Climbs from this record to the root, skipping records without a node such as the root's own,
    // which gives child-first order; the reversal below puts the root first.
    for (const LcOaGraphAccumData *at = this; at; at = at->m_parent)
        if (at->m_node)
            nodes->push_back(at->m_node);
    std::reverse(nodes->begin(), nodes->end());
    // Guards the cast below: the first node must exist and be a partition. The node list stays
    // filled even when null is returned.
    if (nodes->empty() || !nodes->front()->IsPartition())
        return nullptr;
    return static_cast<LcOaPartition *>(nodes->front());
}

LcOaFragPath *LcOaGraphAccumData::GetFragPath() const
{
    std::vector<LcOaNode *> nodes;
    LcOaPartition *root = GetNodePath(&nodes);
    return root ? root->GetFragPath(nodes) : nullptr;
}
