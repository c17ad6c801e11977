// LcOaRuntimeHierarchyBuilder: builds a partition's runtime hierarchy over
// its fragments: a builder leaf becomes a runtime leaf holding fragments,
// an inner node a runtime group, and a group of one item is that item.
//
// The split threshold it is made with is a floor: at End, when every item is
// known, the hierarchy is split with the partition's effective threshold for
// the total triangle count, so that a very large model gets leaves the frame
// budget can walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hierarchy/LcOgStaticHierarchyBuilder.h"

class LcOcBaseTraversable;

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
    // A node begun and not yet ended (nodes nest): whether it stands for its
    // only item (nothing to make), is a leaf, and where its children start
    // on the shared child stack.
    struct Open
    {
        char m_pass_through;
        char m_is_leaf;
        std::size_t m_first_child;
    };

    int m_setting;
    std::uint64_t m_total_tris = 0;
    std::vector<Open> m_open;
    // The children of the open nodes, innermost last. A node is made when
    // it ends, with the children that were made: a child that found no
    // memory (null) is left out, and a node that finds none is null itself
    // while its children go as its own would have. Running out of memory
    // leaves a smaller hierarchy, never a node with a hole; the allocator's
    // failure count tells the pager.
    std::vector<LcOcBaseTraversable *> m_children;
};
