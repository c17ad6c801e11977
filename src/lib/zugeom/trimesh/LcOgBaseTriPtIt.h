// LcOgBaseTriPtIt: a triangle together with one of its points.
//
// The base of the iterators that walk the triangles of one point (the point
// list, or the fan around the point).
#pragma once

#include "trimesh/LcOgBaseTriIt.h"

class LcOgBaseTriPtIt : public LcOgBaseTriIt
{
public:
    LcOgBaseTriPtIt() : m_point(-1) {}
    LcOgBaseTriPtIt(const LcOgTriMesh *mesh, int tri, int point) : LcOgBaseTriIt(mesh, tri), m_point(point) {}

    int GetPt() const { return m_point; }
    // An edge iterator from this point to the point of the given corner of
    // the current triangle.
    LcOgTriEdgeIt GetFirstForEdge(int corner) const;

protected:
    int m_point;
};
