// ZuglPickFrustumContext: frustum picking of the drawing layer's float
// geometry. A pick traversal makes one per pick and hands it to each
// candidate geometry, which feeds it its triangles, segments and points one
// by one. The context tests each against the pick frustum, keeps the best hit
// and tells the geometry after each primitive whether its walk may stop.
//
// Two questions can be asked: where the nearest acceptable hit is (the
// default: every primitive is visited and the nearest kept), and whether the
// geometry lies wholly inside the frustum (all-contained mode, for window
// selection: the walk stops at the first primitive not wholly inside and the
// context then reports no hit). With neither a point nor a distance wanted
// the walk stops at the second hit primitive, keeping the first.
//
// Not a node; copyable (the frustum stays shared, it is not owned).
#pragma once

#include "pick/LcLPickFrustum3f.h"
#include "pick/LcLPickFrustumContext3f.h"
#include "state/ZuglContext.h"
#include "vector/LcLPos3f.h"

class ZuglVec3f;

class ZuglPickFrustumContext
{
public:
    // What the best hit is.
    enum PickType
    {
        ePICK_NONE = 0,
        ePICK_TRIANGLE = 1,
        ePICK_LINE = 2,
        ePICK_POINT = 3
    };

    // No back-face culling, all six planes tested, hit point and distance
    // wanted, not all-contained, no hit.
    explicit ZuglPickFrustumContext(const LcLPickFrustum3f *frustum);
    ZuglPickFrustumContext(const ZuglPickFrustumContext &) = default;
    ZuglPickFrustumContext &operator=(const ZuglPickFrustumContext &) = default;
    virtual ~ZuglPickFrustumContext();

    const LcLPickFrustum3f *GetFrustum() const { return m_frustum; }
    void SetFrustum(const LcLPickFrustum3f *frustum) { m_frustum = frustum; }

    int IsBackCull() const { return m_state.m_back_cull; }
    void SetBackCull(int on) { m_state.m_back_cull = on; }
    // Culls back faces exactly as drawing does for an item of that solidity.
    void SetBackCull(ZuglContext::BackfaceCull mode, int solid)
    {
        m_state.m_back_cull = ZuglContext::ShouldBackfaceCull(mode, solid);
    }
    // One bit per frustum plane tested; 63 tests all six.
    int GetCullBits() const { return m_state.m_plane_mask; }
    void SetCullBits(int bits) { m_state.m_plane_mask = bits; }
    // 0x100 compute the hit point, 0x200 the hit distance; further bits as
    // LcLPickFrustumContext3f defines them.
    int GetPickBits() const { return m_state.m_flags; }
    void SetPickBits(int bits) { m_state.m_flags = bits; }
    // Non-zero when a hit point or a distance is wanted.
    int IsPickPointRequired() const { return m_state.m_flags & 0x300; }
    int IsAllContainedRequired() const { return m_all_contained; }
    void SetAllContainedRequired(int on) { m_all_contained = on; }

    // The best hit so far.
    PickType GetPickType() const { return m_pick_type; }
    int GetResultBits() const { return m_result_bits; }
    double GetDistance() const { return m_distance; }
    const LcLPos3f &GetPoint() const { return m_point; }
    // The best hit's primitive: three corners of a triangle, two ends of a
    // line or one point; the remaining entries keep older values.
    const LcLPos3f *GetVertices() const { return m_vertices; }

    // Each returns 1 when the caller must stop feeding this geometry's
    // primitives, 0 when it should go on.
    int PickTriangle(const ZuglVec3f &a, const ZuglVec3f &b, const ZuglVec3f &c);
    int PickLine(const ZuglVec3f &a, const ZuglVec3f &b);
    int PickPoint(const ZuglVec3f &a);

protected:
    // Whether a hit at point may count (1 here); a derived context that
    // honours section planes refuses points they cut away.
    virtual int CanPick(const LcLPos3f &point);

private:
    // Steps 2 to 6 after the frustum test of a primitive of the given kind.
    int Record(int hit, PickType kind, const LcLPos3f *points, int count);

    const LcLPickFrustum3f *m_frustum;
    LcLPickFrustumContext3f m_state;
    int m_all_contained = 0;
    PickType m_pick_type = ePICK_NONE;
    int m_result_bits = 0;
    double m_distance = 0.0;
    LcLPos3f m_point;
    LcLPos3f m_vertices[3];
};
