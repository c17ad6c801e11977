// Entity queries of a point-mesh iterator, each checked against the mesh.
#include "pointmesh/LcOgBasePointIt.h"

#include "pointmesh/LcOgPointMesh.h"

// Each query chains lookups, entity to vertex, vertex to point, point to coordinates. A step that
// fails hands -1 to the next one, and a null lookup result ends as -1 or as the origin.
bool LcOgBasePointIt::IsInMesh() const
{
    return m_mesh && m_mesh->IsEntityInRange(m_entity);
}

int LcOgBasePointIt::GetVertex() const
{
    return IsInMesh() ? m_mesh->GetPEnds(m_entity) : -1;
}

int LcOgBasePointIt::GetPointIndex() const
{
    const int *p = m_mesh ? m_mesh->GetVIndex(GetVertex()) : nullptr;
    return p ? *p : -1;
}

LcLPos3f LcOgBasePointIt::GetPoint() const
{
    const LcLPos3f *p = m_mesh ? m_mesh->GetPoint3f(GetPointIndex()) : nullptr;
    return p ? *p : LcLPos3f(0.0, 0.0, 0.0);
}

LcOgPointPtIt LcOgBasePointIt::GetFirstForPt() const
{
    if (!m_mesh)
        return LcOgPointPtIt();
    return m_mesh->GetFirstEntityForPt(GetPointIndex());
}
