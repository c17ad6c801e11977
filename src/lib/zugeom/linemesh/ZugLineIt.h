// ZugLineIt: a line position that walks along the active lines.
#pragma once

#include "linemesh/LcOgBaseLineIt.h"

// Steps a line index along the next and prev links of the mesh's entity list; the index becomes -1
// when there is no mesh or no list entry.
class ZugLineIt : public LcOgBaseLineIt
{
public:
    ZugLineIt() = default;
    ZugLineIt(ZugLineMesh *mesh, int line) : LcOgBaseLineIt(mesh, line) {}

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
