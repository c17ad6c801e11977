// Corner queries of a triangle iterator, each checked against the mesh.
#include "trimesh/LcOgBaseTriIt.h"

#include "trimesh/LcOgTriMesh.h"

bool LcOgBaseTriIt::IsInMesh() const
{
    // Capacity counts free-list triangles too, so a deleted triangle still passes this test.
    return m_mesh && m_tri >= 0 && m_tri < m_mesh->GetTriCapacity();
}

int LcOgBaseTriIt::GetVertex(int corner) const
{
    if (!IsInMesh() || corner < 0 || corner > 2)
        return -1;
    return m_mesh->GetTCorners(m_tri)[corner];
}

int LcOgBaseTriIt::GetPointIndex(int corner) const
{
    const int *p = m_mesh ? m_mesh->GetVIndex(GetVertex(corner)) : nullptr;
    return p ? *p : -1;
}

LcLPos3f LcOgBaseTriIt::GetPoint(int corner) const
{
    // A failed lookup gives the origin, which a real point may also occupy; a GetPointIndex of -1
    // tells the two apart.
    const LcLPos3f *p = m_mesh ? m_mesh->GetPoint3f(GetPointIndex(corner)) : nullptr;
    return p ? *p : LcLPos3f(0.0, 0.0, 0.0);
}

int LcOgBaseTriIt::FindWhichVertex(int point) const
{
    return m_mesh ? m_mesh->FindWhichVertex(m_tri, point) : -1;
}

int LcOgBaseTriIt::FindWhichEdge(int a, int b)
{
    return LcOgTriMesh::FindWhichEdge(static_cast<LcOgTriMesh::WhichVertex>(a),
                                      static_cast<LcOgTriMesh::WhichVertex>(b));
}

LcOgTriPtIt LcOgBaseTriIt::GetFirstForPt(int corner) const
{
    int p = GetPointIndex(corner);
    // A bad corner makes p -1, which FirstTriForPt range-checks and answers with -1, so the
    // iterator starts already run out.
    return LcOgTriPtIt(m_mesh, m_mesh ? m_mesh->FirstTriForPt(p) : -1, p);
}

LcOgTriEdgeIt LcOgBaseTriIt::GetFirstForEdge(int edge) const
{
    int p1 = GetPointIndex(edge);
    // Edge 2 wraps round from corner 2 to corner 0. The range test must come first, as
    // NextVertex(-1) would give 0, a real corner.
    int p2 = (edge >= 0 && edge <= 2) ? GetPointIndex(LcOgTriMesh::NextVertex(edge)) : -1;
    return LcOgTriEdgeIt(m_mesh, LcOgBaseTriEdgeIt::GetFirstTri(m_mesh, p1, p2), p1, p2);
}
