// Steps along the list of entities at one point.
#include "pointmesh/LcOgPointPtIt.h"

#include "pointmesh/LcOgPointMesh.h"

void LcOgPointPtIt::Next()
{
    const LcOgPointMesh::EPList *eplist = m_mesh ? m_mesh->GetEPList() : nullptr;
    m_entity = (eplist && m_mesh->IsEntityInRange(m_entity)) ? eplist[m_entity] : -1;
}
