// LcOaPathSet: many paths of one partition held as a tree of shared
// prefixes. A path is in the set when its route ends at a leaf step, and a
// leaf covers everything below it, so a whole group is one short path.
// Selections and selection sets keep their paths this way; the implicit tree
// form stores a set once so that it is found again in a changed model.
#pragma once

#include "box/LcLBox3f.h"
#include "path/LcOaBasePath.h"
#include "pathset/LcOaPathSetIt.h"
#include "pathset/LcOaPathSetNode.h"

class LcOaPathLink;
class LcUReadStream;
class LcUWriteStream;

class LcOaPathSet
{
public:
    using ImplicitMatch = LcOaBasePath::ImplicitMatch;

    enum MatchType
    {
        PathSubPath = 0,  // ends at an inner step: a prefix of paths of the set
        PathInSet = 1,    // ends at a leaf
        PathCovered = 2,  // a leaf is reached before the path ends
        PathUnrelated = 3 // empty, another head, or a step not in the tree
    };

    LcOaPathSet() = default;
    LcOaPathSet(const LcOaPathSet &other) { Init(other); }
    LcOaPathSet &operator=(const LcOaPathSet &other)
    {
        if (this != &other)
            Init(other);
        return *this;
    }
    ~LcOaPathSet() { Clear(); }

    LcOaPathSetIt Begin() const;
    LcOaPathSetIt End() const { return LcOaPathSetIt(); }
    LcOaPathSetIt BeginRoot() const { return LcOaPathSetIt(m_root); }

    // Adds the route; the step it ends at (null for an empty path or another
    // head). A leaf the route passes becomes inner: the longer path takes
    // the shorter one's place.
    const LcOaPathSetNode *Add(const LcOaBasePath &path, int minimize);
    const LcOaPathSetNode *Add(const LcOaPathLink *link, int minimize);
    // Every instance of the node; 0 when it has none.
    int AddPathsBetween(LcOaNode *node);

    const LcOaPathSetNode *GetRoot() const { return m_root; }
    int IsEmpty() const { return m_root == nullptr; }
    LcOaNode *GetPartition() const;
    MatchType Match(const LcOaBasePath &path, const LcOaPathSetNode **step) const;
    int IsInSet(const LcOaBasePath &path) const { return Match(path, nullptr) == PathInSet; }
    int IsSubPath(const LcOaBasePath &path) const { return Match(path, nullptr) == PathSubPath; }
    // Some step at any depth refers to the node.
    int IsTailOfPathInSet(const LcOaNode *node) const;
    // The same, or the node lies below the node of some leaf.
    int IsContainedByPathInSet(const LcOaNode *node) const;

    // Removes the step (first climbing while the parent has this one child
    // when collapse is set) and everything below it.
    void Remove(const LcOaPathSetNode *step, int collapse);
    void Remove(const LcOaBasePath &path, int collapse);
    void Remove(const LcOaPathSetIt &it, int collapse) { Remove(it.CurrentNode(), collapse); }
    // Every step that refers to the node.
    void Remove(const LcOaNode *node, int collapse);

    LcLBox3f BoundingBox(int skipHidden) const;
    void Minimize();
    void Clear();
    void Init(const LcOaPathSet &other);
    void Swap(LcOaPathSet &other) { std::swap(m_root, other.m_root); }

    // Explicit form: the scene nodes as object references.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    // Implicit tree form.
    void WriteContentsImplicit(LcUWriteStream *stream, unsigned flags) const;
    ImplicitMatch ReadContentsImplicit(LcOaNode *root, LcUReadStream *stream, unsigned readFlags)
    {
        return ReadContentsImplicitImpl(root, stream, readFlags, nullptr, nullptr);
    }
    // As ReadContentsImplicit; with id vectors, the step and verdict of every
    // stored step's number (the writer's pre-order, the root 0).
    ImplicitMatch ReadContentsImplicitImpl(LcOaNode *root, LcUReadStream *stream, unsigned readFlags,
                                           std::vector<const LcOaPathSetNode *> *idNodes,
                                           std::vector<ImplicitMatch> *idMatches);

    // At most this many children are reserved for a count read from a
    // document.
    static constexpr int kMaxReserveChildren = 500;

private:
    LcOaPathSetNode *m_root = nullptr;
};
