// LcOgBaseTriEdgeIt: a triangle holding two given points.
//
// The edge search walks point 1's list and stops at every triangle that also
// holds point 2, in whichever order its corners hold them.
#pragma once

#include "trimesh/LcOgBaseTriPtIt.h"

class LcOgBaseTriEdgeIt : public LcOgBaseTriPtIt
{
public:
    LcOgBaseTriEdgeIt() : m_point2(-1) {}
    LcOgBaseTriEdgeIt(const LcOgTriMesh *mesh, int tri, int p1, int p2)
        : LcOgBaseTriPtIt(mesh, tri, p1), m_point2(p2)
    {}

    int GetPt2() const { return m_point2; }
    // The first triangle of p1's list that holds p2, or -1 (also for points
    // out of range).
    static int GetFirstTri(const LcOgTriMesh *mesh, int p1, int p2);

protected:
    int m_point2;
};
