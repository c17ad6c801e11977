// Continues the edge search after the current triangle.
#include "trimesh/LcOgTriEdgeIt.h"

#include "trimesh/LcOgTriMesh.h"

void LcOgTriEdgeIt::Next()
{
    if (!m_mesh) {
        m_tri = -1;
        return;
    }
    for (int t = m_mesh->NextTriForPt(m_tri, m_point); t >= 0; t = m_mesh->NextTriForPt(t, m_point)) {
        if (m_mesh->FindWhichVertex(t, m_point2) >= 0) {
            m_tri = t;
            return;
        }
    }
    m_tri = -1;
}
