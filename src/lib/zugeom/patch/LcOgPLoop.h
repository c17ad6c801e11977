// LcOgPLoop: a closed ring of patch edges. The loops of one patch form a
// chain: the outer boundary first, then the holes.
#pragma once

#include "box/LcLBox2f.h"
#include "patch/LcOgPEdgeIterator.h"
#include "vector/LcLPos2f.h"

class LcOgPatch;

// 1 outer boundary, 2 hole, 0 a loop that a split left out of every piece.
typedef int LtOgPLoopType;

class LcOgPLoop
{
public:
    enum : int
    {
        eUNUSED = 0,
        eBOUNDARY = 1,
        eHOLE = 2
    };

    LcOgPLoop() = default;
    // Closes a lone edge into a ring (its unset next and previous become the
    // edge itself).
    LcOgPLoop(LcOgPEdge *first, LtOgPLoopType type);
    LcOgPLoop(const LcOgPLoop &other) = default;
    LcOgPLoop &operator=(const LcOgPLoop &other) = default;

    // Appends e at the end of the ring (before the first edge). 1 when it
    // became the first edge, 0 otherwise or for null.
    int Add(LcOgPEdge *e);

    LcOgPEdge *FirstEdge() const { return m_first; }
    void SetFirstEdge(LcOgPEdge *e) { m_first = e; }
    LcOgPLoop *Next() const { return m_next; }
    void SetNext(LcOgPLoop *loop) { m_next = loop; }
    LtOgPLoopType Type() const { return m_type; }
    void SetType(LtOgPLoopType type) { m_type = type; }
    LcOgPEdgeIterator Iterator() const { return LcOgPEdgeIterator(m_first); }
    // Binds every edge to p.
    void SetPatch(LcOgPatch *p);
    // Reverses every edge's links.
    void Reverse();
    // No edge, no next loop, type 0.
    void Clear();

    // The union of the edges' bounds.
    LcLBox2f Bounds() const;
    // The (u, v) point of the first edge's start; (0, 0) without edges.
    LcLPos2f InsidePoint() const;
    // 1 when every edge's end index equals the next edge's start index.
    int IsClosed() const;
    // Has a first edge and is closed.
    int IsValid() const { return m_first != nullptr && IsClosed(); }
    // Walks the ring; writes nothing.
    void Print() const;

private:
    LcOgPEdge *m_first = nullptr;
    LcOgPLoop *m_next = nullptr;
    LtOgPLoopType m_type = eBOUNDARY;
};
