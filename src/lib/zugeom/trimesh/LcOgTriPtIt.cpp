// Steps along one point's triangle list.
#include "trimesh/LcOgTriPtIt.h"

#include "trimesh/LcOgTriMesh.h"

void LcOgTriPtIt::Next()
{
    m_tri = m_mesh ? m_mesh->NextTriForPt(m_tri, m_point) : -1;
}
