// The ring of a clipped triangle.
#include "pick/LcLPickPolygon.h"

void LcLPickPolygon::Init(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int a_outside,
                          int b_outside, int c_outside)
{
    // A is vertex 0x10 on edges A–B and C–A, B is 0x20 on A–B and B–C, C is
    // 0x40 on B–C and C–A.
    m_nodes[0] = {&m_nodes[1], a, a_outside, 0x15};
    m_nodes[1] = {&m_nodes[2], b, b_outside, 0x23};
    m_nodes[2] = {&m_nodes[0], c, c_outside, 0x46};
    m_first = &m_nodes[0];
    m_count = 3;
}

int LcLPickPolygon::GetRingSize() const
{
    if (!m_first)
        return 0;
    int n = 0;
    const LcLPickPolygonNode *node = m_first;
    do {
        ++n;
        node = node->m_next;
    } while (node != m_first && n <= MAX_NODES);
    return n;
}

void LcLPickPolygon::CopyFrom(const LcLPickPolygon &p)
{
    m_count = p.m_count;
    for (int i = 0; i < m_count; ++i) {
        m_nodes[i] = p.m_nodes[i];
        m_nodes[i].m_next = p.m_nodes[i].m_next ? &m_nodes[p.m_nodes[i].m_next - p.m_nodes] : nullptr;
    }
    m_first = p.m_first ? &m_nodes[p.m_first - p.m_nodes] : nullptr;
}
