/*
 * Holds a copy of the view's clip planes and cuts boxes, triangles and segments against them. The
 * planes start in world coordinates, and PrepareForFragment must move them into the fragment's
 * frame before anything is classified or clipped. Classification lets the caller skip a fragment
 * or leave clipping off; only straddling fragments need the per-primitive calls. Those calls add
 * the offset to stored positions, test them and subtract it again, so callers get stored
 * coordinates back.
 */
#include "geometry/ZurenderClippingPlanes.h"

#include "fragment/LcOaFragment.h"
#include "pick/LcLPickFrustumContext3f.h"
#include "pick/LcLPickPolygon.h"
#include "transform/LcLTransform3f.h"

namespace
{

// Below this squared cross-product length a triangle has no area to clip.
constexpr double kDegenerate = 1e-34;
// Pick-polygon vertex bits of the triangle's own corners.
constexpr int kCornerA = 0x10, kCornerB = 0x20, kCornerC = 0x40;

LcLPos3f Shifted(const double p[3], const LcLVec3f &offset)
{
    return LcLPos3f(p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]);
}

// Every plane is tested, and facing never culls: the planes cut geometry,
// they are no view to face.
LcLPickFrustumContext3f ClipContext()
{
    return LcLPickFrustumContext3f(
        0, 63, LcLPickFrustumContext3f::PICK_WANT_POINT | LcLPickFrustumContext3f::PICK_WANT_DISTANCE);
}

} // namespace

// The count is clamped before any plane is read: -1 becomes 0 and 8 becomes 6, which keeps the
// local array within bounds.
ZurenderClippingPlanes::ZurenderClippingPlanes(const LcLPickFrustum3f &frustum, int count,
                                               const LcLVec3f &offset)
    : m_num_planes(count < 0 ? 0 : (count > kMaxPlanes ? kMaxPlanes : count)), m_offset(offset)
{
    LcLPlane3f planes[kMaxPlanes];
    for (int i = 0; i < m_num_planes; ++i)
        planes[i] = frustum.GetPlane(i);
    m_frustum = LcLPickFrustum3f(planes, m_num_planes);
}

// Changes the stored planes in place, so it must run once per constructed object; a second call
// would transform planes that have already left world coordinates.
void ZurenderClippingPlanes::PrepareForFragment(const LcOaFragment &fragment)
{
    if (m_num_planes == 0)
        return;
    LcLTransform3f toWorld;
    fragment.GetLocalToWorldMatrix(&toWorld);
    // The translation acts before the local-to-world matrix, so toWorld takes positions that
    // include the offset to world coordinates. Its inverse therefore brings the planes into the
    // frame Shifted() produces.
    toWorld.TranslateLeft(-m_offset);
    m_frustum.Transform(toWorld.Inverse());
}

ZurenderClippingPlanes::Classification
ZurenderClippingPlanes::ClassifyFragment(const LcOaFragment &fragment) const
{
    if (m_num_planes == 0)
        return eINSIDE;
    return ClassifyBox(fragment.GetLocalBox().TranslatedBy(m_offset));
}

// Planes are tried in order and the first decisive one wins: a box crossing plane 0 and wholly
// behind plane 1 is eSTRADDLING, and its triangles are then dropped one by one in ClipTriangle.
// The comparisons are strict, so a box with distances 0 to 2 only touches the plane and does not
// straddle it.
ZurenderClippingPlanes::Classification ZurenderClippingPlanes::ClassifyBox(const LcLBox3f &box) const
{
    for (int i = 0; i < m_num_planes; ++i) {
        const LcLPlane3f &plane = m_frustum.GetPlane(i);
        const double low = plane.MinDistanceFromPlane(box);
        const double high = plane.MaxDistanceFromPlane(box);
        if (low < 0.0 && high < 0.0)
            return eOUTSIDE;
        if ((low < 0.0 && high > 0.0) || (low > 0.0 && high < 0.0))
            return eSTRADDLING;
    }
    return eINSIDE;
}

// Cross-product lengths are twice the triangle areas, and the factor cancels in the ratios. For a
// (0,0,0), b (1,0,0), c (0,1,0) and p (0.5,0.5,0) the weights are 0, 0.5 and 0.5. Lengths carry no
// sign, so p must lie within the triangle.
void ZurenderClippingPlanes::BarycentricWeights(const LcLPos3f &p, const LcLPos3f &a, const LcLPos3f &b,
                                                const LcLPos3f &c, double weights[3])
{
    const double whole = (a - b).Cross(a - c).Length();
    if (whole == 0.0) {
        weights[0] = 1.0;
        weights[1] = 0.0;
        weights[2] = 0.0;
        return;
    }
    weights[0] = (p - b).Cross(p - c).Length() / whole;
    weights[2] = (p - a).Cross(p - b).Length() / whole;
    weights[1] = 1.0 - weights[0] - weights[2];
}

int ZurenderClippingPlanes::ClipTriangle(const ZurenderClipVertex &a, const ZurenderClipVertex &b,
                                         const ZurenderClipVertex &c, int colours, int texCoords,
                                         ZurenderClipVertex *out) const
{
    const LcLPos3f pa = Shifted(a.m_position, m_offset);
    const LcLPos3f pb = Shifted(b.m_position, m_offset);
    const LcLPos3f pc = Shifted(c.m_position, m_offset);
    const ZurenderClipVertex *corners[3] = {&a, &b, &c};
    // The area is tested on squared lengths, which avoids a root. Stopping here also keeps
    // triangles without area away from the weights, which divide by the area.
    if ((pa - pc).Cross(pa - pb).Length2() < kDegenerate || m_num_planes == 0) {
        for (int i = 0; i < 3; ++i)
            out[i] = *corners[i];
        return 3;
    }
    LcLPickFrustumContext3f context = ClipContext();
    LcLPickPolygon polygon;
    const LcLPickFrustum3f::PolyStatus status = m_frustum.FindPolygon(&context, pa, pb, pc, &polygon);
    if (status == LcLPickFrustum3f::POLY_OUTSIDE)
        return 0;
    if (status == LcLPickFrustum3f::POLY_INSIDE) {
        for (int i = 0; i < 3; ++i)
            out[i] = *corners[i];
        return 3;
    }
    int count = 0;
    const LcLPickPolygonNode *first = polygon.GetFirst();
    const LcLPickPolygonNode *node = first;
    // The node list may close on its first node or end in null, and both stop the walk. Each plane
    // can add at most one vertex to a convex polygon, so six planes turn 3 corners into at most 9,
    // the room out has.
    do {
        ZurenderClipVertex &v = out[count];
        const int corner = node->m_flags & (kCornerA | kCornerB | kCornerC);
        // A node carrying exactly one corner bit is an original vertex and is copied whole, so its
        // attributes keep their exact values. Other nodes are mixed from all three corners.
        if (corner == kCornerA || corner == kCornerB || corner == kCornerC) {
            v = *corners[corner == kCornerA ? 0 : (corner == kCornerB ? 1 : 2)];
        } else {
            double w[3];
            BarycentricWeights(node->m_point, pa, pb, pc, w);
            for (int i = 0; i < 3; ++i) {
                // Goes back to stored coordinates, because the sink adds the offset again when it
                // sends the vertex.
                v.m_position[i] = node->m_point[i] - m_offset[i];
                v.m_normal[i] = w[0] * a.m_normal[i] + w[1] * b.m_normal[i] + w[2] * c.m_normal[i];
            }
            for (int i = 0; i < 4; ++i)
                v.m_colour[i] =
                    colours ? w[0] * a.m_colour[i] + w[1] * b.m_colour[i] + w[2] * c.m_colour[i] : 0.0;
            for (int i = 0; i < 2; ++i)
                v.m_tex_coord[i] =
                    texCoords ? w[0] * a.m_tex_coord[i] + w[1] * b.m_tex_coord[i] + w[2] * c.m_tex_coord[i]
                              : 0.0;
        }
        ++count;
        node = node->m_next;
    } while (node && node != first && count < kMaxVertices);
    return count;
}

int ZurenderClippingPlanes::ClipLine(const double p[3], const double q[3], double out[2][3]) const
{
    const LcLPos3f pp = Shifted(p, m_offset);
    const LcLPos3f pq = Shifted(q, m_offset);
    // The ends start as the input, so without planes the segment comes back uncut with a result of
    // 2.
    LcLPos3f cp = pp, cq = pq;
    if (m_num_planes > 0) {
        LcLPickFrustumContext3f context = ClipContext();
        if (m_frustum.FindLine(&context, pp, pq, &cp, &cq, nullptr, nullptr) ==
            LcLPickFrustum3f::POLY_OUTSIDE)
            return 0;
    }
    for (int i = 0; i < 3; ++i) {
        out[0][i] = cp[i] - m_offset[i];
        out[1][i] = cq[i] - m_offset[i];
    }
    return 2;
}
