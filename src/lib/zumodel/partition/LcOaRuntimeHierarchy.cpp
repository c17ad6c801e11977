// The partition's runtime hierarchy nodes and their builder.
#include "hierarchy/LcOcStaticBase.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaPartitionTraversable.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeHierarchyBuilder.h"
#include "partition/LcOaRuntimeLeaf.h"

LcOaPartitionTraversable::~LcOaPartitionTraversable() = default;
LcOaRuntimeGroup::~LcOaRuntimeGroup() = default;
LcOaRuntimeLeaf::~LcOaRuntimeLeaf() = default;

void LcOaRuntimeHierarchyBuilder::Begin()
{
    m_total_tris = 0;
    LcOgStaticHierarchyBuilder::Begin();
}

void LcOaRuntimeHierarchyBuilder::Append(const LcLBox3f &box, unsigned count, void *data)
{
    m_total_tris += count;
    LcOgStaticHierarchyBuilder::Append(box, count, data);
}

void *LcOaRuntimeHierarchyBuilder::End(LcLBox3f *boxOut, unsigned *countOut)
{
    SetTriSplitThreshold(LcOaPartition::EffectiveSplitThreshold(m_setting, m_total_tris));
    void *root = LcOgStaticHierarchyBuilder::End(boxOut, countOut);
    m_total_tris = 0;
    return root;
}

void *LcOaRuntimeHierarchyBuilder::BeginNode(int count, void *first, int isLeaf)
{
    if (!isLeaf && count == 1) {
        m_pass_through.push_back(1);
        return first;
    }
    m_pass_through.push_back(0);
    LcOcStaticBase *node = isLeaf ? static_cast<LcOcStaticBase *>(new LcOaRuntimeLeaf)
                                  : static_cast<LcOcStaticBase *>(new LcOaRuntimeGroup);
    node->BeginSet(count);
    node->PartSet(0, static_cast<LcOcBaseTraversable *>(first));
    return node;
}

void LcOaRuntimeHierarchyBuilder::SetChild(void *node, void *child, int index)
{
    if (!m_pass_through.empty() && m_pass_through.back())
        return;
    static_cast<LcOcStaticBase *>(node)->PartSet(index, static_cast<LcOcBaseTraversable *>(child));
}

void *LcOaRuntimeHierarchyBuilder::EndNode(void *node)
{
    const char passThrough = m_pass_through.empty() ? 0 : m_pass_through.back();
    if (!m_pass_through.empty())
        m_pass_through.pop_back();
    if (!passThrough)
        static_cast<LcOcStaticBase *>(node)->EndSet();
    return node;
}
