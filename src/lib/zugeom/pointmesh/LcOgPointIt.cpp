// Steps along the active list of a point mesh.
#include "pointmesh/LcOgPointIt.h"

#include "pointmesh/LcOgPointMesh.h"

void LcOgPointIt::Next()
{
    const LcOgEntityMesh::EAList *l = m_mesh ? m_mesh->GetEAList(m_entity) : nullptr;
    m_entity = l ? l->next : -1;
}

void LcOgPointIt::Prev()
{
    const LcOgEntityMesh::EAList *l = m_mesh ? m_mesh->GetEAList(m_entity) : nullptr;
    m_entity = l ? l->prev : -1;
}
