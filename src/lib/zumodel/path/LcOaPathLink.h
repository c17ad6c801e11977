// LcOaPathLink: one instance of a scene node, that is one path from the
// partition down to the node. The partition unfolds its graph into a tree of
// links (each knowing its node, parent, first child and next sibling), and
// chains all links of one node from the node's first instance, so that a
// node shared by several groups reaches every place where it stands.
//
// Links answer questions about their instance (length, head, nodes, the
// local-to-world transform, the instance box) and offer two iterators: over
// the fragment paths of a subtree and over the whole link tree. Every walk
// here is a loop over the links (no recursion), so a deep tree costs time,
// never stack.
//
// Links are not counted: the partition creates, links and deletes them.
#pragma once

#include <vector>

#include "box/LcLBox3f.h"
#include "container/LcUConstPtrVector.h"

class LcOaNode;
class LcOaFragPath;
class LcOaBasePath;
class LcLTransform3f;

class LcOaPathLink
{
public:
    // A link of node below parent, linked nowhere else yet.
    LcOaPathLink(LcOaNode *node, LcOaPathLink *parent) : m_node(node), m_parent(parent) {}
    virtual ~LcOaPathLink();
    // Copies all five fields.
    LcOaPathLink(const LcOaPathLink &other) = default;
    LcOaPathLink &operator=(const LcOaPathLink &other) = default;

    LcOaNode *GetNode() const { return m_node; }
    void SetNode(LcOaNode *node) { m_node = node; }
    LcOaPathLink *GetParent() const { return m_parent; }
    void SetParent(LcOaPathLink *parent) { m_parent = parent; }
    LcOaPathLink *GetNextInstance() const { return m_next_instance; }
    void SetNextInstance(LcOaPathLink *link) { m_next_instance = link; }
    LcOaPathLink *&EditNextInstance() { return m_next_instance; }
    LcOaPathLink *GetFirstChild() const { return m_first_child; }
    void SetFirstChild(LcOaPathLink *link) { m_first_child = link; }
    LcOaPathLink *&EditFirstChild() { return m_first_child; }
    LcOaPathLink *GetNextSibling() const { return m_next_sibling; }
    void SetNextSibling(LcOaPathLink *link) { m_next_sibling = link; }
    LcOaPathLink *&EditNextSibling() { return m_next_sibling; }

    // Whether this link ends at a geometry node and holds fragments.
    int IsFragPath() const;

    // The number of links from this one to the head, both counted.
    int GetLength() const;
    const LcOaPathLink *GetHeadLink() const;
    LcOaPathLink *GetHeadLink();
    LcOaNode *GetHead() const { return GetHeadLink()->GetNode(); }
    // The n-th ancestor (0 is this link); the caller keeps n below the length.
    LcOaPathLink *GetLinkFromTail(int n) const;
    LcOaNode *GetNodeFromTail(int n) const { return GetLinkFromTail(n)->GetNode(); }
    // This link or the nearest ancestor whose node is node; null if none.
    LcOaPathLink *FindParent(const LcOaNode *node) const;
    // The first child link of node, in sibling order; null if none.
    LcOaPathLink *FindChild(const LcOaNode *node) const;
    // Unlinks the first child link of node and returns it (the caller
    // deletes it); null if none.
    LcOaPathLink *RemoveChild(const LcOaNode *node);
    // True when link is this link or one of its descendants.
    int Contains(const LcOaPathLink *link) const;
    // The links from the head down to this one.
    void MakePath(LcUConstPtrVector<LcOaPathLink> *links) const;
    // The nodes from the head down to this link's node.
    void MakePath(LcOaBasePath *path) const;
    // Whether path lists exactly the nodes of this instance.
    bool operator==(const LcOaBasePath &path) const;
    bool operator!=(const LcOaBasePath &path) const { return !(*this == path); }
    // Whether path passes through this instance: cut after the last
    // occurrence of this link's node, it equals the instance.
    int Contains(const LcOaBasePath &path) const;

    // The first fragment path of the subtree in depth-first order, or null.
    LcOaFragPath *FindFirstFragPath() const;
    // The box of the instance in partition coordinates: the union of the
    // boxes of every fragment below. With skipHidden, empty when this link's
    // node or an ancestor's is hidden by override, and fragments hidden from
    // rendering are left out.
    LcLBox3f BoundingBox(int skipHidden) const;
    // The transform from this node's coordinates to the partition's, and
    // whether it reverses orientation (an odd number of mirrors on the way).
    void LocalToWorldMatrix(LcLTransform3f *out, int *reverses) const;

    // Every fragment path in the subtree of a start link, depth first.
    class ImplicitFragPathIt
    {
    public:
        // The end value.
        ImplicitFragPathIt() = default;
        ImplicitFragPathIt(LcOaFragPath *current, const LcOaPathLink *start)
            : m_current(current), m_start(start)
        {}
        void Next();
        ImplicitFragPathIt &operator++()
        {
            Next();
            return *this;
        }
        ImplicitFragPathIt operator++(int)
        {
            ImplicitFragPathIt old(*this);
            Next();
            return old;
        }
        void Init(const ImplicitFragPathIt &other) { *this = other; }
        int Equal(const ImplicitFragPathIt &other) const { return m_current == other.m_current; }
        bool operator==(const ImplicitFragPathIt &other) const { return Equal(other) != 0; }
        bool operator!=(const ImplicitFragPathIt &other) const { return !Equal(other); }
        void Invalidate() { m_current = nullptr; }
        int IsValid() const { return m_current != nullptr; }
        LcOaFragPath *Current() const { return m_current; }
        LcOaFragPath &operator*() const { return *m_current; }
        LcOaFragPath *operator->() const { return m_current; }
        operator LcOaFragPath *() const { return m_current; }

    private:
        LcOaFragPath *m_current = nullptr;
        const LcOaPathLink *m_start = nullptr;
    };

    // The links of a tree in depth-first pre-order. The stack holds the
    // ancestors of the current link from the start link down to its parent;
    // the start link's own siblings are never visited.
    class PathLinkIt
    {
    public:
        PathLinkIt() = default;
        explicit PathLinkIt(LcOaPathLink *start) : m_current(start) {}
        void Next();
        void NextSibling();
        // Moves to link as iteration would reach it: 1 when link is the start
        // link or below it, else 0 with the iterator at its end value.
        int SetCurrent(LcOaPathLink *link);
        PathLinkIt &operator++()
        {
            Next();
            return *this;
        }
        PathLinkIt operator++(int)
        {
            PathLinkIt old(*this);
            Next();
            return old;
        }
        void Init(const PathLinkIt &other) { *this = other; }
        int Equal(const PathLinkIt &other) const { return m_current == other.m_current; }
        bool operator==(const PathLinkIt &other) const { return Equal(other) != 0; }
        bool operator!=(const PathLinkIt &other) const { return !Equal(other); }
        void Invalidate()
        {
            m_current = nullptr;
            m_stack.clear();
        }
        int IsValid() const { return m_current != nullptr; }
        LcOaPathLink *Current() const { return m_current; }
        LcOaPathLink &operator*() const { return *m_current; }
        LcOaPathLink *operator->() const { return m_current; }
        int GetDepth() const { return (int)m_stack.size(); }

    private:
        LcOaPathLink *m_current = nullptr;
        std::vector<LcOaPathLink *> m_stack;
    };

    ImplicitFragPathIt GetImplicitFragPathBegin() const
    {
        return ImplicitFragPathIt(FindFirstFragPath(), this);
    }
    ImplicitFragPathIt GetImplicitFragPathEnd() const { return ImplicitFragPathIt(); }
    PathLinkIt GetPathLinkBegin() { return PathLinkIt(this); }
    PathLinkIt GetPathLinkEnd() { return PathLinkIt(); }

private:
    LcOaNode *m_node;
    LcOaPathLink *m_parent;
    LcOaPathLink *m_next_instance = nullptr;
    LcOaPathLink *m_first_child = nullptr;
    LcOaPathLink *m_next_sibling = nullptr;
};
