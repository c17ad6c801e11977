// Frustum picking of float primitives: the frustum test and the choice of
// the best hit.
#include "pick/ZuglPickFrustumContext.h"

#include "value/ZuglVec3f.h"

// Each pick call converts its float corners, has the frustum test them into the scratch m_state,
// and passes the outcome to Record. m_state describes just the latest test, while the best hit
// lives in the separate result members, so a later miss or worse hit cannot disturb it.
ZuglPickFrustumContext::ZuglPickFrustumContext(const LcLPickFrustum3f *frustum)
    : m_frustum(frustum), m_state(0, 63, 0x300), m_point(0.0, 0.0, 0.0)
{
    for (LcLPos3f &v : m_vertices)
        v = LcLPos3f(0.0, 0.0, 0.0);
}

ZuglPickFrustumContext::~ZuglPickFrustumContext() = default;

int ZuglPickFrustumContext::CanPick(const LcLPos3f &)
{
    return 1;
}

int ZuglPickFrustumContext::PickTriangle(const ZuglVec3f &a, const ZuglVec3f &b, const ZuglVec3f &c)
{
    const LcLPos3f points[3] = {LcLPos3f(a), LcLPos3f(b), LcLPos3f(c)};
    int hit = m_frustum->FindNearest(&m_state, points[0], points[1], points[2]);
    return Record(hit, ePICK_TRIANGLE, points, 3);
}

int ZuglPickFrustumContext::PickLine(const ZuglVec3f &a, const ZuglVec3f &b)
{
    const LcLPos3f points[2] = {LcLPos3f(a), LcLPos3f(b)};
    int hit = m_frustum->FindNearest(&m_state, points[0], points[1]);
    return Record(hit, ePICK_LINE, points, 2);
}

int ZuglPickFrustumContext::PickPoint(const ZuglVec3f &a)
{
    const LcLPos3f points[1] = {LcLPos3f(a)};
    int hit = m_frustum->FindNearest(&m_state, points[0]);
    return Record(hit, ePICK_POINT, points, 1);
}

int ZuglPickFrustumContext::Record(int hit, PickType kind, const LcLPos3f *points, int count)
{
    if (!hit) {
        if (m_all_contained) {
            // One primitive outside: the geometry is not wholly inside.
            m_pick_type = ePICK_NONE;
            return 1;
        }
        return 0;
    }
    // A hit may merely cross a plane, so lines and triangles also need the inside bit. A point has
    // no extent, so for it a hit is enough.
    if (m_all_contained && kind != ePICK_POINT &&
        !(m_state.m_result_bits & LcLPickFrustumContext3f::PICK_RESULT_INSIDE)) {
        m_pick_type = ePICK_NONE;
        return 1;
    }
    if (IsPickPointRequired()) {
        // Comparing distance first spares CanPick from judging hits that would lose anyway. Equal
        // distances keep the earlier primitive, and a point refused by CanPick leaves the stored
        // hit untouched.
        if (m_pick_type != ePICK_NONE && !(m_state.m_distance < m_distance))
            return 0;
        if (!CanPick(m_state.m_point))
            return 0;
    } else if (m_pick_type != ePICK_NONE) {
        // All-contained mode must keep walking here, since a later primitive may still lie
        // outside.
        return m_all_contained ? 0 : 1;
    }
    m_pick_type = kind;
    m_result_bits = m_state.m_result_bits;
    m_point = m_state.m_point;
    m_distance = m_state.m_distance;
    for (int i = 0; i < count; ++i)
        m_vertices[i] = points[i];
    return 0;
}
