// LcOgEntIt: an entity position that walks along the mesh's active list.
#pragma once

#include "mesh/LcOgBaseEntIt.h"

class LcOgEntIt : public LcOgBaseEntIt
{
public:
    LcOgEntIt() = default;
    LcOgEntIt(LcOgEntityMesh *mesh, int index) : LcOgBaseEntIt(mesh, index) {}

    // Follow EAList; past either end the index becomes -1.
    void Next()
    {
        const LcOgEntityMesh::EAList *l = m_mesh ? m_mesh->GetEAList(m_index) : nullptr;
        m_index = l ? l->next : -1;
    }
    void Prev()
    {
        const LcOgEntityMesh::EAList *l = m_mesh ? m_mesh->GetEAList(m_index) : nullptr;
        m_index = l ? l->prev : -1;
    }
};
