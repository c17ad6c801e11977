// Steps along the active list.
#include "trimesh/LcOgTriIt.h"

#include "trimesh/LcOgTriMesh.h"

void LcOgTriIt::Next()
{
    // Active and free triangles are chained through the same links, so step on before deleting the
    // current one.
    const LcOgEntityMesh::EAList *l = m_mesh ? m_mesh->GetEAList(m_tri) : nullptr;
    m_tri = l ? l->next : -1;
}

void LcOgTriIt::Prev()
{
    const LcOgEntityMesh::EAList *l = m_mesh ? m_mesh->GetEAList(m_tri) : nullptr;
    m_tri = l ? l->prev : -1;
}
