// LcOaRuntimeHierarchyBuilder: builds a partition's runtime hierarchy over
// its fragments: a builder leaf becomes a runtime leaf holding fragments,
// an inner node a runtime group, and a group of one item is that item.
#pragma once

#include <vector>

#include "hierarchy/LcOgStaticHierarchyBuilder.h"

class LcOaRuntimeHierarchyBuilder : public LcOgStaticHierarchyBuilder
{
public:
    explicit LcOaRuntimeHierarchyBuilder(int threshold) : LcOgStaticHierarchyBuilder(threshold) {}
    void *BeginNode(int count, void *first, int isLeaf) override;
    void SetChild(void *node, void *child, int index) override;
    void *EndNode(void *node) override;

private:
    // One entry per node begun and not yet ended (nodes nest): 1 when the
    // node stands for its only item and has nothing to end.
    std::vector<char> m_pass_through;
};
