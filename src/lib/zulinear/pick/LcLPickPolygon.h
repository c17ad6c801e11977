// LcLPickPolygon: the part of a triangle that lies inside a pick frustum, as
// a ring of at most nine records held in place (a triangle clipped by six
// planes gains at most one record per plane).
//
// Each record knows which of the triangle's vertices it is (flags 0x10, 0x20,
// 0x40 for A, B, C) and which of the triangle's edges it lies on (0x01, 0x02,
// 0x04 for A–B, B–C, C–A), so that a pick can report whether its chosen point
// is a vertex or lies on an edge of the original triangle.
#pragma once

#include "vector/LcLPos3f.h"

struct LcLPickPolygonNode
{
    LcLPickPolygonNode *m_next; // next record of the ring
    LcLPos3f m_point;
    int m_outside; // bit i: outside plane i (only planes still to be clipped)
    int m_flags;   // vertex bits 0x70, edge bits 0x07
};

class LcLPickPolygon
{
public:
    enum
    {
        MAX_NODES = 9
    };

    LcLPickPolygon() : m_first(nullptr), m_count(0) {}
    // The ring points into the polygon itself: a copy rebuilds it on its own
    // records.
    LcLPickPolygon(const LcLPickPolygon &p) { CopyFrom(p); }
    LcLPickPolygon &operator=(const LcLPickPolygon &p)
    {
        if (this != &p)
            CopyFrom(p);
        return *this;
    }

    // The ring a, b, c with flags 0x15, 0x23, 0x46 and the given outside bits.
    void Init(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int a_outside, int b_outside,
              int c_outside);

    LcLPickPolygonNode *GetFirst() const { return m_first; }
    void SetFirst(LcLPickPolygonNode *node) { m_first = node; }
    // Records used so far (dropped records still count: storage is not reused).
    int GetCount() const { return m_count; }
    // The next free record, or null when all nine are used.
    LcLPickPolygonNode *NewNode() { return m_count < MAX_NODES ? &m_nodes[m_count++] : nullptr; }
    // The number of records in the ring now.
    int GetRingSize() const;

private:
    void CopyFrom(const LcLPickPolygon &p);

    LcLPickPolygonNode m_nodes[MAX_NODES];
    LcLPickPolygonNode *m_first;
    int m_count;
};
