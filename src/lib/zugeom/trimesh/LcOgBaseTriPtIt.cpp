// The edge iterator started from a point iterator.
#include "trimesh/LcOgBaseTriPtIt.h"

#include "trimesh/LcOgTriMesh.h"

LcOgTriEdgeIt LcOgBaseTriPtIt::GetFirstForEdge(int corner) const
{
    int p2 = GetPointIndex(corner);
    return LcOgTriEdgeIt(m_mesh, LcOgBaseTriEdgeIt::GetFirstTri(m_mesh, m_point, p2), m_point, p2);
}
