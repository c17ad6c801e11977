// LcOaRuntimeHierarchyBuilder: builds a partition's runtime hierarchy over
// its fragments: a builder leaf becomes a runtime leaf holding fragments,
// an inner node a runtime group, and a group of one item is that item.
//
// The split threshold it is made with is a floor: at End, when every item is
// known, the hierarchy is split with the partition's effective threshold for
// the total triangle count, so that a very large model gets leaves the frame
// budget can walk.
#pragma once

#include <cstdint>
#include <vector>

#include "hierarchy/LcOgStaticHierarchyBuilder.h"

class LcOaRuntimeHierarchyBuilder : public LcOgStaticHierarchyBuilder
{
public:
    explicit LcOaRuntimeHierarchyBuilder(int threshold)
        : LcOgStaticHierarchyBuilder(threshold), m_setting(threshold)
    {}
    void Begin() override;
    void Append(const LcLBox3f &box, unsigned count, void *data) override;
    void *End(LcLBox3f *boxOut, unsigned *countOut) override;
    // Triangles appended since Begin.
    std::uint64_t GetTotalTris() const { return m_total_tris; }
    void *BeginNode(int count, void *first, int isLeaf) override;
    void SetChild(void *node, void *child, int index) override;
    void *EndNode(void *node) override;

private:
    int m_setting;
    std::uint64_t m_total_tris = 0;
    // One entry per node begun and not yet ended (nodes nest): 1 when the
    // node stands for its only item and has nothing to end.
    std::vector<char> m_pass_through;
};
