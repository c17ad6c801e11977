// LcOaPathSetNode: one step of a path set's tree of shared prefixes: a scene
// node on one route, its parent step and the next steps (owned, in insertion
// order; a removal moves the last child into the hole). A step without
// children is a leaf: its route is in the set, and covers everything below.
//
// Trees are walked with work lists, never one call per level, so a deep
// stored set costs time, not stack.
#pragma once

#include <cstddef>
#include <vector>

class LcOaNode;
class LcOaBasePath;

class LcOaPathSetNode
{
public:
    explicit LcOaPathSetNode(LcOaNode *node = nullptr, LcOaPathSetNode *parent = nullptr)
        : m_node(node), m_parent(parent)
    {}
    // Copies the node, the parent and the child pointers (no deep copy).
    LcOaPathSetNode(const LcOaPathSetNode &other) = default;
    LcOaPathSetNode &operator=(const LcOaPathSetNode &other) = default;
    // Deletes the children and everything below them.
    ~LcOaPathSetNode();

    LcOaNode *GetNode() const { return m_node; }
    LcOaPathSetNode *GetParent() const { return m_parent; }
    int GetNumChildren() const { return (int)m_children.size(); }
    int IsLeaf() const { return m_children.empty(); }
    LcOaPathSetNode *GetChild(int i) const { return m_children[(size_t)i]; }
    int FindChild(const LcOaPathSetNode *child) const;
    int FindChild(const LcOaNode *node) const;
    // The route from the root step to this one.
    void MakePath(LcOaBasePath *path) const;
    void AddChild(LcOaPathSetNode *child);
    // Detaches child i (the last child takes its place) and returns it.
    LcOaPathSetNode *RemoveChild(int i);
    // A deep copy whose root has no parent.
    LcOaPathSetNode *Copy() const;
    // A group step all of whose group's children are leaf steps becomes a
    // leaf; with recursive set the children are minimized first (the first
    // that stays inner ends the attempt).
    void Minimize(int recursive);
    // Deletes every child step.
    void DeleteChildren();

private:
    LcOaNode *m_node;
    LcOaPathSetNode *m_parent;
    std::vector<LcOaPathSetNode *> m_children;
};
