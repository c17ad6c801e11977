// A hierarchy builder whose nodes are plain test records.
#pragma once

#include <deque>
#include <vector>

#include "hierarchy/LcOgFlatHierarchyBuilder.h"
#include "hierarchy/LcOgStaticHierarchyBuilder.h"

namespace geomtest
{

// Supplies a builder that records the callbacks of a hierarchy build as nodes a test can walk.
// BeginNode creates a node with its first child, SetChild fills the other slots and EndNode marks
// it finished. The nodes belong to the builder, so pointers to them, the root included, are valid
// only while it lives.
struct Node
{
    bool leaf = false;
    bool ended = false;
    std::vector<void *> children; // item data for a leaf, nodes otherwise
};

template <class Base>
class RecordingBuilder : public Base
{
public:
    using Base::Base;

    void *BeginNode(int childCount, void *firstChild, int isLeaf) override
    {
        m_nodes.emplace_back();
        Node *n = &m_nodes.back();
        n->leaf = isLeaf != 0;
        n->children.assign(static_cast<size_t>(childCount), nullptr);
        // Needs a childCount of at least 1.
        n->children[0] = firstChild;
        ++m_calls;
        return n;
    }
    void SetChild(void *node, void *child, int index) override
    {
        static_cast<Node *>(node)->children.at(static_cast<size_t>(index)) = child;
        ++m_calls;
    }
    void *EndNode(void *node) override
    {
        static_cast<Node *>(node)->ended = true;
        ++m_calls;
        return node;
    }

    // A deque keeps its elements in place while it grows at the back, and their addresses serve as
    // node handles.
    std::deque<Node> m_nodes;
    int m_calls = 0;
};

} // namespace geomtest
