// LcOaGroup: a node with an ordered list of counted children. One node may
// be the child of several groups, and a group may hold the same child more
// than once, so the scene graph is a directed acyclic graph in which a node
// stands at several places (instancing). Adding a child that would make a
// group contain itself, directly or through others, is refused.
//
// Walks over the graph (cycle test, boxes, destruction) use explicit work
// lists, so a deep graph costs time, never stack.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "scene/LcOaNode.h"

class LcOaGroup : public LcOaNode
{
public:
    LcOaGroup();
    ~LcOaGroup() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The node's part, one pointer per child, and every node below, each
    // counted once.
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const override;
    // The node contents, then the children as a vector of objects.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // The recorded explicit copy, or a new explicit group holding this
    // group's contents made explicit.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // The node's part, then every child made explicit (shared children stay
    // shared). Groups nested deeper than kMaxExplicitDepth below the group
    // converted first keep their children as they are: no document can hold
    // such a graph anyway.
    void MakeContentsExplicit(LcOaExplicitDict *dict, LcOaNode *target) override;
    static constexpr int kMaxExplicitDepth = LcOaBase::eMAX_READ_DEPTH;
    // The union of the children's boxes, each in this group's coordinates.
    LcLBox3f CalcBoundingBox(int skipHidden) const override;
    // The node's part, then asks the reader to visit every child: a child
    // just added, or any child of a building pass, with every kind and
    // building; the others with the pass's mask and mode.
    void ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data,
                           LcOaGraphAccumData *accum) override;

    int GetNumChildren() const { return (int)m_children.size(); }
    LcOaNode *GetChild(int index) const { return m_children[(size_t)index]; }
    const std::vector<LcOaNode *> &GetChildren() const { return m_children; }
    // The index of the first occurrence of node, or -1.
    int FindChild(const LcOaNode *node) const;
    // A number that changes whenever the list of children does, never the
    // same for two groups or two states of one group: an index of the
    // children made at one stamp holds while the stamp stays.
    std::uint64_t GetChildrenStamp() const { return m_children_stamp; }
    // The stamp the next change of any group's children takes (a group made
    // takes one too): while it stays, no group anywhere changed its children.
    static std::uint64_t GetNextChildrenStamp()
    {
        return s_next_children_stamp.load(std::memory_order_relaxed);
    }
    // Whether no child stands twice among the children: then the place
    // where a child stands is the first place it stands. Found in one pass
    // over the children the first time it is asked after a change, and kept
    // under the children stamp.
    int HoldsEachChildOnce() const
    {
        std::uint64_t answer = m_once_answer.load(std::memory_order_relaxed);
        return answer >> 1 == m_children_stamp ? (int)(answer & 1) : FindWhetherEachChildOnce();
    }

    // Each of these answers 1 when done, 0 when refused and nothing changed:
    // a null node, an index out of range, or a node that is this group or
    // holds it somewhere below (the graph would hold a cycle).
    int AddChild(LcOaNode *node);
    int InsertChild(int index, LcOaNode *node);
    int ReplaceChild(int index, LcOaNode *node);
    int RemoveChild(int index);
    void RemoveAllChildren();

    // Whether node is this group or has it among its descendants.
    int IsSelfOrAncestorOfThis(const LcOaNode *node) const;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    // Checks a node offered as a child; logs why it is refused.
    int CanHoldChild(const LcOaNode *node, const char *operation) const;

    // A fresh stamp after every change of the children.
    void TouchChildren();
    // Walks the children for HoldsEachChildOnce and keeps the answer.
    int FindWhetherEachChildOnce() const;

    // The next children stamp; shared by every group on every thread.
    static inline std::atomic<std::uint64_t> s_next_children_stamp{1};

    std::vector<LcOaNode *> m_children;
    std::uint64_t m_children_stamp = 0;
    // The children stamp at which HoldsEachChildOnce was last answered,
    // shifted up by one, with the answer in the low bit; 0 before any. One
    // word, so that readers on several threads each see a whole answer.
    mutable std::atomic<std::uint64_t> m_once_answer{0};
};
