// LcOgBaseTriIt: a position on one triangle of a triangle mesh.
//
// A small copyable value holding a pointer to a const mesh and a triangle
// index; -1 means the iterator has run out. It reads the triangle's corners,
// points and positions and starts point and edge iterators from them. It does
// not notice changes made to the mesh while it is held.
#pragma once

#include "vector/LcLPos3f.h"

class LcOgTriMesh;
class LcOgTriPtIt;
class LcOgTriEdgeIt;

class LcOgBaseTriIt
{
public:
    LcOgBaseTriIt() : m_mesh(nullptr), m_tri(-1) {}
    LcOgBaseTriIt(const LcOgTriMesh *mesh, int tri) : m_mesh(mesh), m_tri(tri) {}

    bool IsValid() const { return m_tri >= 0; }
    const LcOgTriMesh *GetMesh() const { return m_mesh; }
    int GetTriIndex() const { return m_tri; }
    void SetTriIndex(int tri) { m_tri = tri; }

    // Corner queries; a corner outside 0..2 gives -1 (or the origin).
    int GetVertex(int corner) const;
    int GetPointIndex(int corner) const;
    LcLPos3f GetPoint(int corner) const;
    // The corner of this triangle holding the point, or -1.
    int FindWhichVertex(int point) const;
    // The edge joining two corners (LcOgTriMesh::FindWhichEdge).
    static int FindWhichEdge(int a, int b);

    // A point iterator on the list of a corner's point.
    LcOgTriPtIt GetFirstForPt(int corner) const;
    // An edge iterator from the start point to the end point of an edge.
    LcOgTriEdgeIt GetFirstForEdge(int edge) const;

    bool operator==(const LcOgBaseTriIt &o) const { return m_mesh == o.m_mesh && m_tri == o.m_tri; }
    bool operator!=(const LcOgBaseTriIt &o) const { return !(*this == o); }

protected:
    // 1 when the iterator stands on a triangle of the mesh's corner array.
    bool IsInMesh() const;

    const LcOgTriMesh *m_mesh;
    int m_tri;
};
