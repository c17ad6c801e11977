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
    m_open.clear();
    m_children.clear();
    LcOgStaticHierarchyBuilder::Begin();
}

void LcOaRuntimeHierarchyBuilder::Append(const LcLBox3f &box, unsigned count, void *data)
{
    m_total_tris += count;
    LcOgStaticHierarchyBuilder::Append(box, count, data);
}

void *LcOaRuntimeHierarchyBuilder::End(LcLBox3f *boxOut, unsigned *countOut)
{
    // The base class splits inside its End, so the threshold has to be set before that call and
    // after the last Append, when the total is complete.
    SetTriSplitThreshold(LcOaPartition::EffectiveSplitThreshold(m_setting, m_total_tris));
    void *root = LcOgStaticHierarchyBuilder::End(boxOut, countOut);
    // GetTotalTris gives 0 from here on; a caller that needs the total has to ask before End.
    m_total_tris = 0;
    return root;
}

void *LcOaRuntimeHierarchyBuilder::BeginNode(int count, void *first, int isLeaf)
{
    // Only an inner node of one item passes through; a leaf of one item still becomes a runtime
    // leaf.
    if (!isLeaf && count == 1) {
        m_open.push_back({1, 0, m_children.size()});
        return first;
    }
    // The start is noted before the first child is pushed, so that the child falls inside this
    // node's range.
    m_open.push_back({0, char(isLeaf ? 1 : 0), m_children.size()});
    if (first)
        m_children.push_back(static_cast<LcOcBaseTraversable *>(first));
    // The node itself is made at EndNode; this stands for it meanwhile.
    return this;
}

void LcOaRuntimeHierarchyBuilder::SetChild(void *, void *child, int)
{
    // Children come in order, each once every node below it has ended.
    if (!m_open.empty() && !m_open.back().m_pass_through && child)
        m_children.push_back(static_cast<LcOcBaseTraversable *>(child));
}

void *LcOaRuntimeHierarchyBuilder::EndNode(void *node)
{
    if (m_open.empty())
        return nullptr;
    // Copied, since pop_back ends the life of the element.
    const Open open = m_open.back();
    m_open.pop_back();
    if (open.m_pass_through)
        return node;
    // Nodes nested in this one have cut the stack back to their own start, so what lies above
    // m_first_child is this node's alone. With two children of an outer node on the stack, an
    // inner one starts at 2; three children bring the size to 5, count is 3, and the cut back to 2
    // leaves the outer node's pair.
    const std::size_t first = open.m_first_child;
    const int count = int(m_children.size() - first);
    LcOcStaticBase *made = nullptr;
    if (count > 0) {
        made = open.m_is_leaf ? static_cast<LcOcStaticBase *>(new LcOaRuntimeLeaf)
                              : static_cast<LcOcStaticBase *>(new LcOaRuntimeGroup);
        if (made) {
            made->BeginSet(count);
            if (made->GetNumChildren() != count) {
                // No memory for the child array: nothing was taken.
                delete made;
                made = nullptr;
            }
        }
    }
    if (made) {
        for (int i = 0; i < count; ++i)
            made->PartSet(i, m_children[first + std::size_t(i)]);
        made->EndSet();
    } else {
        // Memory ran out: the children go as the node's own would have.
        for (int i = 0; i < count; ++i)
            LcOcStaticBase::DeleteIfUnheld(m_children[first + std::size_t(i)]);
    }
    m_children.resize(first);
    return made;
}
