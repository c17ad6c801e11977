// Steps around a centre point across manifold edges.
#include "trimesh/LcOgTriFanIt.h"

#include "trimesh/LcOgTriMesh.h"

// Crosses the edge between the centre and the corner at the given offset
// from the centre's corner: the neighbour becomes current when it is the only
// other triangle on that edge.
void LcOgTriFanIt::Step(int cornerOffset)
{
    if (!m_mesh || !m_mesh->IsTriInRange(m_tri)) {
        m_tri = -1;
        return;
    }
    int c = m_mesh->FindWhichVertex(m_tri, m_point);
    if (c < 0) {
        m_tri = -1;
        return;
    }
    int other = m_mesh->GetCornerPoint(m_tri, (c + cornerOffset) % 3);
    int found = -1;
    int count = 0;
    m_mesh->ForEachTriOnEdge(m_point, other, [&](int u) {
        if (u != m_tri) {
            found = u;
            ++count;
        }
    });
    m_tri = count == 1 ? found : -1;
}

void LcOgTriFanIt::Next()
{
    Step(2);
}

void LcOgTriFanIt::Prev()
{
    Step(1);
}
