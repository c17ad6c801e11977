// Pick frustum: box culling, point, segment and triangle picks by clipping
// against the planes, and moving the volume into a shape's space.
#include "pick/LcLPickFrustum3f.h"

#include <cmath>

#include "vector/LcLPos2f.h"
#include "vector/LcLVec.h"

namespace
{

// Tests boxes, points, segments and triangles against up to six planes; a point is inside a plane
// when its signed distance is zero or more. Bit i stands for plane i in the plane masks, so
// CanCull can clear the planes a box lies wholly inside. FindLine and FindPolygon do the clipping,
// and the FindNearest overloads for segments and triangles choose one point from what remains, by
// depth or by distance from the centre line. Requests and results pass through the context. The
// moving methods carry planes, viewpoint and centre line together, since picks combine them.
typedef LcLPickFrustumContext3f Ctx;

// These masks select from the ring records' flags and are also ORed unshifted into the result
// bits, so both layouts must keep corners in 0x70 and edges in 0x07.
const int kVertexBits = 0x70;
const int kEdgeBits = 0x07;

// A depth that is not a number counts as outside.
inline bool Outside(double depth)
{
    // The comparison is negated on purpose: depth < 0.0 is false for NaN and would let it count as
    // inside. A depth of exactly 0 is inside.
    return !(depth >= 0.0);
}

inline bool IsFinite(const LcLPos3f &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

inline double Distance2FromLine(const LcLLine3f &line, const LcLPos3f &p)
{
    return (p - line.ClosestPoint(p)).Length2();
}

// The point of segment p1–p2 nearest the centre line, and the squared
// distance between it and the nearest point of the centre line.
double NearestOnSegment(const LcLLine3f &center, const LcLPos3f &p1, const LcLPos3f &p2, LcLPos3f *on_segment)
{
    LcLLine3f l2(p1, p2);
    const LcLUnitVec3f &d = l2.GetDirection();
    // The dot product of the direction with a point serves as that point's parameter on the line.
    // The direction runs from p1 to p2, so t1 <= t2 and clamping keeps t on the segment: with p1 =
    // (2, 0, 0) and p2 = (5, 0, 0) the range is 2 to 5, and t = 7 becomes 5.
    double t1 = d.Dot(p1.Vec());
    double t2 = d.Dot(p2.Vec());
    double s, t;
    if (center.ClosestPointsParameters(l2, &s, &t)) {
        if (t < t1)
            t = t1;
        if (t > t2)
            t = t2;
    } else {
        // With no usable pair of nearest parameters, p1 stands for the segment and is projected
        // onto the centre line.
        t = t1;
        s = center.ClosestPointParameter(p1);
    }
    *on_segment = l2.PointAt(t);
    return (*on_segment - center.PointAt(s)).Length2();
}

// Over the ring's edges whose two records each lie on some edge of the
// triangle: the edge nearest the centre line. Returns 0 when there is none.
int NearestEdge(const LcLLine3f &center, const LcLPickPolygon &poly, LcLPos3f *h, int *edge_bits)
{
    const LcLPickPolygonNode *first = poly.GetFirst();
    const LcLPickPolygonNode *node = first;
    int found = 0;
    double best = 0.0;
    // The ring walks here carry this counter so that they end even if the links never lead back to
    // the starting record.
    int guard = 0;
    do {
        const LcLPickPolygonNode *next = node->m_next;
        // Both records need an edge bit, but not the same one. Records with 0x01 and 0x02 pass,
        // and the AND below then reports 0, while 0x05 and 0x01 report 0x01.
        if ((node->m_flags & kEdgeBits) && (next->m_flags & kEdgeBits)) {
            LcLPos3f x;
            double d2 = NearestOnSegment(center, node->m_point, next->m_point, &x);
            if (!found || d2 < best) {
                found = 1;
                best = d2;
                *h = x;
                *edge_bits = node->m_flags & next->m_flags & kEdgeBits;
            }
        }
        node = next;
    } while (node != first && ++guard < LcLPickPolygon::MAX_NODES);
    return found;
}

} // namespace

LcLPickFrustum3f::LcLPickFrustum3f()
    : m_num_planes(0), m_has_origin(0), m_origin(0.0, 0.0, 0.0), m_from_frustum(0)
{
    // MinDistance and MaxDistance read plane 4 whatever the plane count, so unused planes need
    // defined values. A zero normal with distance 0 puts every finite point at depth 0.
    for (LcLPlane3f &p : m_planes)
        p.SetValue(LcLUnitVec3f(0.0, 0.0, 0.0), 0.0);
    m_center_line.SetNormalizedValue(LcLPos3f(0.0, 0.0, 0.0), LcLVec3f(0.0, 0.0, 0.0));
}

LcLPickFrustum3f::LcLPickFrustum3f(const LcLFrustum3f &frustum) : LcLPickFrustum3f()
{
    frustum.GetPlanes(m_planes);
    m_num_planes = 6;
    // Only a perspective volume has a viewpoint. Back-face culling uses it when present and
    // otherwise falls back on the near plane's normal.
    m_has_origin = frustum.GetFrustumType() == LcLFrustum3f::FRUSTUM_PERSPECTIVE;
    if (m_has_origin)
        m_origin = frustum.GetViewpoint();
    m_center_line = frustum.ProjectClipPointToLine(LcLPos2f(0.0, 0.0));
    // Lets Scale and the Transform overloads run CheckOrientation again; volumes built from a
    // plane array leave it 0.
    m_from_frustum = 1;
    CheckOrientation();
}

// The caller supplies planes whose normals point inwards, with the near plane at index 4 and the
// far plane at index 5. No viewpoint or centre line is derived from them: both keep the zero
// values of the default constructor.
LcLPickFrustum3f::LcLPickFrustum3f(const LcLPlane3f planes[], int count) : LcLPickFrustum3f()
{
    // More than six planes cannot be held; a negative count holds none.
    if (count < 0)
        count = 0;
    if (count > 6)
        count = 6;
    for (int i = 0; i < count; ++i)
        m_planes[i] = planes[i];
    m_num_planes = count;
    if (count == 6)
        CheckOrientation();
}

LcLPickFrustum3f::LcLPickFrustum3f(const LcLPickFrustum3f &f) = default;
LcLPickFrustum3f &LcLPickFrustum3f::operator=(const LcLPickFrustum3f &f) = default;

// Makes the normals point into the volume, judged by the near and far planes alone. All six are
// flipped together, so the planes must already agree with each other; one reversed side plane is
// not noticed.
void LcLPickFrustum3f::CheckOrientation()
{
    if (m_num_planes < 6)
        return;
    const LcLPlane3f &nearPlane = m_planes[4];
    // Normal times distance is a point on the near plane, and it must be inside the far plane. For
    // z from 1 to 10, near is (0, 0, 1) with 1 and far is (0, 0, -1) with -10: q = (0, 0, 1) has
    // far depth -1 + 10 = 9 and nothing changes. With both reversed the depth is 1 - 10 = -9, and
    // all are negated.
    LcLPos3f q = (nearPlane.GetNormal().Vec() * nearPlane.GetDistance()).Pos();
    if (Outside(m_planes[5].DistanceFromPlane(q)))
        for (LcLPlane3f &p : m_planes)
            p.Negate();
}

double LcLPickFrustum3f::MinDistance(const LcLBox3f &box) const
{
    return m_planes[4].MinDistanceFromPlane(box);
}

double LcLPickFrustum3f::MaxDistance(const LcLBox3f &box) const
{
    return m_planes[4].MaxDistanceFromPlane(box);
}

// Returns 1 when the box lies wholly outside one plane named in the mask, leaving *mask as it was.
// Otherwise it returns 0 and clears the bits of planes the box is wholly inside, so that tests on
// the box's contents can skip them.
int LcLPickFrustum3f::CanCull(const LcLBox3f &box, int *mask) const
{
    const double *lo = box.GetMin().GetValue();
    const double *hi = box.GetMax().GetValue();
    int m = *mask;
    for (int i = 0; i < m_num_planes; ++i) {
        int bit = 1 << i;
        if (!(m & bit))
            continue;
        const double *n = m_planes[i].GetNormal().GetValue();
        double d = m_planes[i].GetDistance();
        double farDepth = 0.0, nearDepth = 0.0;
        for (int k = 0; k < 3; ++k) {
            // The sign of each normal component picks the box corner deepest inside the plane and
            // the one least deep, without visiting all eight. For normal (1, 0, 0), distance 2 and
            // a box from x = 1 to 3, the depths are 1 and -1, so the box straddles the plane and
            // its bit stays.
            if (n[k] > 0.0) {
                farDepth += n[k] * hi[k];
                nearDepth += n[k] * lo[k];
            } else {
                farDepth += n[k] * lo[k];
                nearDepth += n[k] * hi[k];
            }
        }
        if (Outside(farDepth - d))
            return 1;
        // The test is strict, so a box that just touches the plane keeps its bit and its contents
        // are still tested.
        if (nearDepth - d > 0.0)
            m &= ~bit;
    }
    *mask = m;
    return 0;
}

// Returns one bit for each plane p is outside of. Planes in ignore_mask count as inside, which the
// clippers need: rounding can leave a fresh cut point slightly outside the very plane that
// produced it.
int LcLPickFrustum3f::Classify(const LcLPos3f &p, int ignore_mask) const
{
    int bits = 0;
    for (int i = 0; i < m_num_planes; ++i) {
        int bit = 1 << i;
        if (!(ignore_mask & bit) && Outside(m_planes[i].DistanceFromPlane(p)))
            bits |= bit;
    }
    return bits;
}

// The context's results are written only on a hit; a miss leaves those of an earlier call in
// place, so callers must go by the return value.
int LcLPickFrustum3f::FindNearest(LcLPickFrustumContext3f *context, const LcLPos3f &p) const
{
    for (int i = 0; i < m_num_planes; ++i)
        if ((context->m_plane_mask & (1 << i)) && Outside(m_planes[i].DistanceFromPlane(p)))
            return 0;
    double depth = Depth(p);
    if ((context->m_flags & Ctx::PICK_DEPTH_LIMIT) && depth < context->m_depth_limit)
        return 0;
    context->m_result_bits = Ctx::PICK_RESULT_INSIDE;
    if (context->m_flags & Ctx::PICK_WANT_POINT)
        context->m_point = p;
    if (context->m_flags & Ctx::PICK_WANT_DISTANCE)
        context->m_distance = depth;
    return 1;
}

// Two ends outside the same plane reject the segment at once. Otherwise each outside end is moved
// to its plane, one plane at a time, until no bits remain or the ends share one. The clipped ends
// describe a visible part only when the status is not POLY_OUTSIDE.
LcLPickFrustum3f::PolyStatus LcLPickFrustum3f::FindLine(LcLPickFrustumContext3f *context, const LcLPos3f &a,
                                                        const LcLPos3f &b, LcLPos3f *a_clipped,
                                                        LcLPos3f *b_clipped, int *a_outside,
                                                        int *b_outside) const
{
    LcLPos3f ca = a, cb = b;
    int aBits = 0, bBits = 0;
    const int planeMask = context->m_plane_mask;
    PolyStatus status = POLY_CLIPPED;
    for (int i = 0; i < m_num_planes; ++i) {
        int bit = 1 << i;
        if (!(planeMask & bit))
            continue;
        if (Outside(m_planes[i].DistanceFromPlane(a)))
            aBits |= bit;
        if (Outside(m_planes[i].DistanceFromPlane(b))) {
            bBits |= bit;
            if (aBits & bit) {
                status = POLY_OUTSIDE;
                break;
            }
        }
    }
    // Reported before clipping, because the loop below overwrites both sets with those of the cut
    // points. FindNearest reads nonzero as "this original end was cut off".
    if (a_outside)
        *a_outside = aBits;
    if (b_outside)
        *b_outside = bBits;
    if (status != POLY_OUTSIDE) {
        int work = planeMask & (aBits | bBits);
        if (!work) {
            context->m_result_bits = Ctx::PICK_RESULT_INSIDE;
            status = POLY_INSIDE;
        } else {
            context->m_result_bits = 0;
            // The line runs through the original ends and is not rebuilt after a cut, so rounding
            // does not build up from plane to plane.
            LcLLine3f line(a, b);
            for (int j = 0; j < m_num_planes && work; ++j) {
                int bit = 1 << j;
                if (!(work & bit))
                    continue;
                double t;
                if (!line.IntersectParameter(m_planes[j], &t))
                    continue;
                // Ignores this plane, those before it, and those no longer in work. For plane 1,
                // bit is 2 and (4 - 1) = 3 covers planes 0 and 1.
                int ignore = ((bit << 1) - 1) | ~work;
                LcLPos3f x = line.PointAt(t);
                if (aBits & bit) {
                    ca = x;
                    aBits = Classify(x, ignore);
                } else if (bBits & bit) {
                    cb = x;
                    bBits = Classify(x, ignore);
                }
                // Catches a segment that passes a corner of the volume. With planes x >= 0 and y
                // >= 0, a = (-3, 1) and b = (1, -3) are outside different planes. Cutting a at x =
                // 0 gives (0, -2), now outside y >= 0 like b, so nothing is left.
                if (aBits & bBits) {
                    status = POLY_OUTSIDE;
                    break;
                }
                work = planeMask & (aBits | bBits);
            }
        }
    }
    if (a_clipped)
        *a_clipped = ca;
    if (b_clipped)
        *b_clipped = cb;
    return status;
}

// Clips first, then picks a point. The start and end bits are set only when the chosen point is an
// original end that survived clipping, never for a cut point.
int LcLPickFrustum3f::FindNearest(LcLPickFrustumContext3f *context, const LcLPos3f &a,
                                  const LcLPos3f &b) const
{
    LcLPos3f ca, cb;
    int aOut = 0, bOut = 0;
    if (FindLine(context, a, b, &ca, &cb, &aOut, &bOut) == POLY_OUTSIDE)
        return 0;
    context->m_result_bits |= Ctx::PICK_RESULT_SEGMENT;
    const int flags = context->m_flags;
    if (!(flags & (Ctx::PICK_WANT_POINT | Ctx::PICK_WANT_DISTANCE)))
        return 1;
    const bool aClipped = aOut != 0, bClipped = bOut != 0;
    const bool snapEnds = (flags & Ctx::PICK_SNAP_ENDS) != 0;
    LcLPos3f h;
    int endBit = 0;
    if (flags & Ctx::PICK_NEAREST_TO_CENTER) {
        // When snapping, a surviving end beats a cut one whatever their distances. If both ends
        // were cut there is nothing to snap to, and the nearest point of the clipped piece is
        // used.
        if (snapEnds && bClipped && !aClipped) {
            h = a;
            endBit = Ctx::PICK_RESULT_START;
        } else if (snapEnds && aClipped && !bClipped) {
            h = b;
            endBit = Ctx::PICK_RESULT_END;
        } else if (snapEnds && !aClipped && !bClipped) {
            // A tie goes to the end.
            if (Distance2FromLine(m_center_line, b) > Distance2FromLine(m_center_line, a)) {
                h = a;
                endBit = Ctx::PICK_RESULT_START;
            } else {
                h = b;
                endBit = Ctx::PICK_RESULT_END;
            }
        } else {
            NearestOnSegment(m_center_line, ca, cb, &h);
        }
    } else {
        // Only the two clipped ends are compared, which finds the least depth because depth
        // changes linearly along a segment.
        double da = Depth(ca), db = Depth(cb);
        if (snapEnds && aClipped && !bClipped) {
            h = cb;
            endBit = Ctx::PICK_RESULT_END;
        } else if (snapEnds && bClipped && !aClipped) {
            h = ca;
            endBit = Ctx::PICK_RESULT_START;
        } else if (da > db) {
            h = cb;
            endBit = bClipped ? 0 : Ctx::PICK_RESULT_END;
        } else {
            // A tie goes to the start.
            h = ca;
            endBit = aClipped ? 0 : Ctx::PICK_RESULT_START;
        }
    }
    context->m_result_bits |= endBit;
    if (flags & Ctx::PICK_WANT_POINT)
        context->m_point = h;
    if (flags & Ctx::PICK_WANT_DISTANCE)
        context->m_distance = Depth(h);
    return 1;
}

// Rejects cheaply first, then culls back faces, then clips a ring of records. A null polygon asks
// only for the status and allows earlier exits. An early POLY_OUTSIDE leaves a supplied polygon
// unfilled, so its ring may be read only after another status.
LcLPickFrustum3f::PolyStatus LcLPickFrustum3f::FindPolygon(LcLPickFrustumContext3f *context,
                                                           const LcLPos3f &a, const LcLPos3f &b,
                                                           const LcLPos3f &c, LcLPickPolygon *polygon) const
{
    const int planeMask = context->m_plane_mask;
    int aBits = 0, bBits = 0, cBits = 0;
    for (int i = 0; i < m_num_planes; ++i) {
        int bit = 1 << i;
        if (!(planeMask & bit))
            continue;
        const LcLPlane3f &plane = m_planes[i];
        if (Outside(plane.DistanceFromPlane(a)))
            aBits |= bit;
        if (Outside(plane.DistanceFromPlane(b)))
            bBits |= bit;
        if (Outside(plane.DistanceFromPlane(c)))
            cBits |= bit;
        if (aBits & bBits & cBits & bit)
            return POLY_OUTSIDE;
    }

    if (context->m_back_cull) {
        // Front-facing when (b − a) × (c − a) points back towards the viewer;
        // a degenerate triangle is never culled.
        LcLVec3f n = (b - a).Cross(c - a);
        double len = n.Length();
        if (len > LcLVec::m_resop) {
            n /= len;
            double facing;
            // Any point of the triangle gives the same sign here, so corner a is enough. Without a
            // viewpoint, the inward near normal stands for the viewing direction: if it is (0, 0,
            // 1), a triangle normal of (0, 0, -1) gives -1 and is kept, and (0, 0, 1) gives 1 and
            // is culled.
            if (m_has_origin)
                facing = n.Dot(LcLUnitVec3f(a - m_origin).Vec());
            else
                facing = n.Dot(m_planes[4].GetNormal().Vec());
            // The small negative bound culls triangles seen edge-on too, not just those turned
            // away.
            if (facing > -LcLVec::m_resnor)
                return POLY_OUTSIDE;
        }
    }

    // A corner with a coordinate that is not finite has no place to clip
    // against or to report: the triangle is only its finite corners (an edge
    // or a point), and it is never wholly inside. Such a corner is outside
    // every plane, so the test above already asked whether the finite part
    // lies outside one plane.
    const bool finite[3] = {IsFinite(a), IsFinite(b), IsFinite(c)};
    const bool partial = !(finite[0] && finite[1] && finite[2]);
    if (partial && !(finite[0] || finite[1] || finite[2]))
        return POLY_OUTSIDE;
    // A dropped corner must not ask for clipping, so its bits are cleared here. Its record still
    // gets the original bits from Init, but leaves the ring below.
    const int bits[3] = {finite[0] ? aBits : 0, finite[1] ? bBits : 0, finite[2] ? cBits : 0};
    int work = planeMask & (bits[0] | bits[1] | bits[2]);
    const PolyStatus allInside = partial ? POLY_CLIPPED : POLY_INSIDE;
    LcLPickPolygon local;
    if (!polygon) {
        if (!work)
            return allInside;
        // One finite corner inside all tested planes proves an overlap. If each corner is outside
        // something, the triangle may still cross the volume or pass beside it, and only clipping
        // can tell.
        for (int k = 0; k < 3; ++k)
            if (finite[k] && !bits[k])
                return POLY_CLIPPED;
        polygon = &local;
    }
    polygon->Init(a, b, c, aBits, bBits, cBits);
    if (partial) {
        // The ring of the finite corners only.
        LcLPickPolygonNode *first = polygon->GetFirst();
        LcLPickPolygonNode *nodes[3] = {first, first->m_next, first->m_next->m_next};
        LcLPickPolygonNode *kept[3];
        int n = 0;
        for (int k = 0; k < 3; ++k)
            if (finite[k])
                kept[n++] = nodes[k];
        // Two kept corners link to each other and a single one links to itself, so the ring walks
        // below work unchanged.
        for (int k = 0; k < n; ++k)
            kept[k]->m_next = kept[(k + 1) % n];
        polygon->SetFirst(kept[0]);
    }
    if (!work)
        return allInside;

    // Sutherland–Hodgman, one plane at a time: the run of outside records is
    // replaced by the two cut points.
    for (int i = 0; i < m_num_planes && work; ++i) {
        int bit = 1 << i;
        if (!(work & bit))
            continue;
        work &= ~bit;
        // Only planes still to come are classified. Cut points lie between ring records, so they
        // cannot fall outside a plane that all records are inside. For plane 2 with work left at
        // 0x20, the mask is 7 | ~0x24, which leaves just plane 5.
        const int ignore = ((bit << 1) - 1) | ~(work | bit);
        const LcLPlane3f &plane = m_planes[i];

        LcLPickPolygonNode *first = polygon->GetFirst();
        LcLPickPolygonNode *o = first;
        bool found = false;
        int guard = 0;
        do {
            // Looks for the last inside record before the outside run. A convex ring crosses a
            // plane at most twice, so there is one such run.
            if (!(o->m_outside & bit) && (o->m_next->m_outside & bit)) {
                found = true;
                break;
            }
            o = o->m_next;
        } while (o != first && ++guard < LcLPickPolygon::MAX_NODES);
        // With no crossing, the whole ring is on one side. It can be inside although a corner was
        // outside at the start, when an earlier plane has already cut that corner away.
        if (!found) {
            if (first->m_outside & bit)
                return POLY_OUTSIDE;
            continue;
        }

        LcLPickPolygonNode *f = o->m_next;
        LcLPos3f x1;
        if (!LcLLine3f(o->m_point, f->m_point).Intersect(plane, &x1))
            continue;
        LcLPickPolygonNode *s = f;
        guard = 0;
        // Leaves s on the last outside record and n on the first inside one after it. With a and c
        // inside and b outside, f and s are both b and n is c, and the ring grows from three
        // records to four.
        while ((s->m_next->m_outside & bit) && s->m_next != o && ++guard < LcLPickPolygon::MAX_NODES)
            s = s->m_next;
        LcLPickPolygonNode *n = s->m_next;
        if (n->m_outside & bit)
            continue;
        LcLPos3f x2;
        if (!LcLLine3f(s->m_point, n->m_point).Intersect(plane, &x2))
            continue;
        // The first outside record is reused for one cut point, so each plane takes at most one
        // new record: three corners and six planes need no more than nine.
        LcLPickPolygonNode *w = polygon->NewNode();
        if (!w)
            continue;
        // The new record must be filled before f is changed: when just one record is outside, s
        // and f are the same, and its old point and flags are needed for both cuts.
        w->m_point = x2;
        w->m_next = n;
        // A cut point lies on a triangle edge only if both neighbours do, so the flags are ANDed:
        // 0x05 and 0x03 leave 0x01. The corner bits go because a cut point is no corner.
        w->m_flags = s->m_flags & n->m_flags & ~kVertexBits;
        w->m_outside = Classify(x2, ignore);
        f->m_point = x1;
        f->m_next = w;
        f->m_flags = f->m_flags & o->m_flags & ~kVertexBits;
        f->m_outside = Classify(x1, ignore);
        // The old first record may have been in the run just removed; w is certain to be in the
        // ring.
        polygon->SetFirst(w);
    }

    if (context->m_flags & Ctx::PICK_DEPTH_LIMIT) {
        // One record nearer than the limit keeps the triangle.
        const LcLPickPolygonNode *first = polygon->GetFirst();
        const LcLPickPolygonNode *node = first;
        bool nearer = false;
        int guard = 0;
        do {
            if (!(Depth(node->m_point) >= context->m_depth_limit)) {
                nearer = true;
                break;
            }
            node = node->m_next;
        } while (node != first && ++guard < LcLPickPolygon::MAX_NODES);
        if (!nearer)
            return POLY_OUTSIDE;
    }
    return POLY_CLIPPED;
}

// Clips the triangle and picks one point of the remaining ring. In centre mode the order is
// corner, edge, the centre line's hit on the face, nearest edge, then nearest record, with the
// first two only if asked for. In depth mode it is corner, edge, then any record.
int LcLPickFrustum3f::FindNearest(LcLPickFrustumContext3f *context, const LcLPos3f &a, const LcLPos3f &b,
                                  const LcLPos3f &c) const
{
    LcLPickPolygon poly;
    PolyStatus status = FindPolygon(context, a, b, c, &poly);
    if (status == POLY_OUTSIDE)
        return 0;
    int bits = status == POLY_INSIDE ? Ctx::PICK_RESULT_INSIDE : 0;
    context->m_result_bits = bits;
    const int flags = context->m_flags;
    if (!(flags & (Ctx::PICK_WANT_POINT | Ctx::PICK_WANT_DISTANCE)))
        return 1;

    const LcLPickPolygonNode *first = poly.GetFirst();
    LcLPos3f h;
    bool found = false;
    if (flags & Ctx::PICK_NEAREST_TO_CENTER) {
        if (flags & Ctx::PICK_SNAP_VERTICES) {
            const LcLPickPolygonNode *node = first;
            const LcLPickPolygonNode *best = nullptr;
            double bestD2 = 0.0;
            int guard = 0;
            do {
                // Clipping strips the corner bits from cut points, so this finds only original
                // corners still in the ring.
                if (node->m_flags & kVertexBits) {
                    double d2 = Distance2FromLine(m_center_line, node->m_point);
                    if (!best || d2 < bestD2) {
                        best = node;
                        bestD2 = d2;
                    }
                }
                node = node->m_next;
            } while (node != first && ++guard < LcLPickPolygon::MAX_NODES);
            if (best) {
                found = true;
                h = best->m_point;
                bits |= best->m_flags & kVertexBits;
            }
        }
        if (!found && (flags & Ctx::PICK_SNAP_EDGES)) {
            int edgeBits = 0;
            if (NearestEdge(m_center_line, poly, &h, &edgeBits)) {
                found = true;
                bits |= edgeBits;
            }
        }
        if (!found) {
            // A triangle with a corner that is not finite has no plane for
            // the centre line to pass through.
            LcLPos3f x;
            // Reached only when snapping gave no point, so a snapped corner or edge counts as a
            // hit even under PICK_CENTER_MUST_HIT.
            if (IsFinite(a) && IsFinite(b) && IsFinite(c) && m_center_line.Intersect(a, b, c, &x, nullptr)) {
                found = true;
                h = x;
            } else if (flags & Ctx::PICK_CENTER_MUST_HIT) {
                return 0;
            } else {
                int edgeBits = 0;
                if (NearestEdge(m_center_line, poly, &h, &edgeBits)) {
                    found = true;
                    bits |= edgeBits;
                }
            }
        }
        if (!found) {
            // The centre line misses the triangle and no ring edge lies on the
            // triangle's own edges (a triangle seen edge-on, or one clipped to
            // the window on every side): the ring record nearest the centre
            // line, so that the hit always reports a point.
            const LcLPickPolygonNode *node = first;
            const LcLPickPolygonNode *best = nullptr;
            double bestD2 = 0.0;
            int guard = 0;
            do {
                double d2 = Distance2FromLine(m_center_line, node->m_point);
                if (!best || d2 < bestD2) {
                    best = node;
                    bestD2 = d2;
                }
                node = node->m_next;
            } while (node != first && ++guard < LcLPickPolygon::MAX_NODES);
            // The loop body runs at least once and takes the first record unconditionally, so best
            // is not null.
            h = best->m_point;
            bits |= best->m_flags & (kVertexBits | kEdgeBits);
        }
    } else {
        // Depth mode: the record of least depth, among the vertices or the
        // edge records first when snapping asks for them.
        auto leastDepth = [&](int requiredFlags) -> const LcLPickPolygonNode * {
            const LcLPickPolygonNode *node = first;
            const LcLPickPolygonNode *best = nullptr;
            double bestDepth = 0.0;
            int guard = 0;
            do {
                // Zero accepts every record; otherwise null is returned when no record carries a
                // requested bit. On equal depths the earlier record stays.
                if (!requiredFlags || (node->m_flags & requiredFlags)) {
                    double d = Depth(node->m_point);
                    if (!best || d < bestDepth) {
                        best = node;
                        bestDepth = d;
                    }
                }
                node = node->m_next;
            } while (node != first && ++guard < LcLPickPolygon::MAX_NODES);
            return best;
        };
        const LcLPickPolygonNode *best = nullptr;
        if (flags & Ctx::PICK_SNAP_VERTICES) {
            best = leastDepth(kVertexBits);
            if (best)
                bits |= best->m_flags & kVertexBits;
        }
        if (!best && (flags & Ctx::PICK_SNAP_EDGES)) {
            best = leastDepth(kEdgeBits);
            if (best)
                bits |= best->m_flags & kEdgeBits;
        }
        // Depth varies linearly over the flat polygon, so its least value is at a record. With no
        // flags required, this call returns one even for a ring of a single record.
        if (!best)
            best = leastDepth(0);
        h = best->m_point;
    }
    context->m_result_bits = bits;
    if (flags & Ctx::PICK_WANT_POINT)
        context->m_point = h;
    if (flags & Ctx::PICK_WANT_DISTANCE)
        context->m_distance = Depth(h);
    return 1;
}

// Derives the request flags from which output pointers are given. The centre flag is not set, so
// the point returned is the one of least depth. On a miss the outputs are left untouched.
int LcLPickFrustum3f::FindNearest(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int back_cull,
                                  int plane_mask, LcLPos3f *point, double *distance) const
{
    int flags = (point ? Ctx::PICK_WANT_POINT : 0) | (distance ? Ctx::PICK_WANT_DISTANCE : 0);
    Ctx context(back_cull, plane_mask, flags);
    if (!FindNearest(&context, a, b, c))
        return 0;
    if (point)
        *point = context.m_point;
    if (distance)
        *distance = context.m_distance;
    return 1;
}

int LcLPickFrustum3f::Intersects(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, int back_cull,
                                 int plane_mask) const
{
    // No flags and no polygon: FindPolygon can stop as soon as the overlap is decided.
    Ctx context(back_cull, plane_mask, 0);
    return FindPolygon(&context, a, b, c, nullptr) != POLY_OUTSIDE;
}

// ---------------------------------------------------------------------------
// Moving the volume
// ---------------------------------------------------------------------------

void LcLPickFrustum3f::Translate(const LcLVec3f &v)
{
    // Moving keeps each plane's inner side, so no orientation check is needed. Planes beyond the
    // count are unused and stay as they are.
    for (int i = 0; i < m_num_planes; ++i)
        m_planes[i].Translate(v);
    if (m_has_origin)
        m_origin += v;
    m_center_line.Translate(v);
}

// m must be a pure rotation, since the normals are turned by m itself. A matrix that stretches or
// shears belongs in Transform, which moves the planes through the inverse.
void LcLPickFrustum3f::Rotate(const LcLMatrix3f &m)
{
    for (int i = 0; i < m_num_planes; ++i)
        m_planes[i] = m_planes[i].RotatedBy(m);
    if (m_has_origin)
        m_origin = (m_origin.Vec() * m).Pos();
    m_center_line.Rotate(m);
}

void LcLPickFrustum3f::Scale(double s)
{
    // Scaling about the origin leaves the normals alone and multiplies the distances: distance 2
    // with s = 3 becomes 6.
    for (int i = 0; i < m_num_planes; ++i)
        m_planes[i].SetDistance(m_planes[i].GetDistance() * s);
    if (m_has_origin)
        m_origin = (m_origin.Vec() * s).Pos();
    // A negative s swaps the inner and outer sides. For z from 1 to 10 and s = -1, the near
    // plane's q is (0, 0, -1) with far depth 1 - 10 = -9, so the planes are negated and enclose z
    // from -10 to -1.
    if (m_from_frustum)
        CheckOrientation();
    m_center_line.SetValue((m_center_line.GetPoint().Vec() * s).Pos(), m_center_line.GetDirection());
}

void LcLPickFrustum3f::Transform(const LcLMatrix3f &m)
{
    // A plane's normal does not follow the matrix that moves points; it needs the inverse.
    // Computing that once here serves all the planes.
    LcLMatrix3f inverse = m.Inverse();
    for (int i = 0; i < m_num_planes; ++i)
        m_planes[i] = m_planes[i].TransformedByInverse(inverse);
    if (m_has_origin)
        m_origin = (m_origin.Vec() * m).Pos();
    if (m_from_frustum)
        CheckOrientation();
    m_center_line.Transform(m);
}

void LcLPickFrustum3f::Transform(const LcLAffine3f &a)
{
    LcLAffine3f inverse = a.Inverse();
    for (int i = 0; i < m_num_planes; ++i)
        m_planes[i] = m_planes[i].TransformedByInverse(inverse);
    if (m_has_origin)
        m_origin = m_origin * a;
    if (m_from_frustum)
        CheckOrientation();
    m_center_line.Transform(a);
}

void LcLPickFrustum3f::Transform(const LcLMatrix4f &m)
{
    // For a singular m, Inverse posts a warning and returns the identity; the viewpoint and centre
    // line are still moved by m itself.
    LcLMatrix4f inverse = m.Inverse();
    for (int i = 0; i < m_num_planes; ++i)
        m_planes[i] = m_planes[i].TransformedByInverse(inverse);
    // This product divides by w, so m must not send the viewpoint to w = 0.
    if (m_has_origin)
        m_origin = m_origin * m;
    // A projective matrix can give points a negative w, which exchanges the two sides of a plane,
    // so the normals are checked again.
    if (m_from_frustum)
        CheckOrientation();
    m_center_line.Transform(m);
}

void LcLPickFrustum3f::Transform(const LcLTransform3f &t)
{
    Transform(t, t.Inverse());
}

// For callers that already hold the inverse. t_inverse must really be the inverse of t, which is
// not checked: the planes move by t_inverse, the viewpoint and centre line by t, and a mismatch
// would pull them apart.
void LcLPickFrustum3f::Transform(const LcLTransform3f &t, const LcLTransform3f &t_inverse)
{
    for (int i = 0; i < m_num_planes; ++i)
        m_planes[i] = m_planes[i].TransformedByInverse(t_inverse);
    if (m_has_origin)
        m_origin = m_origin * t;
    if (m_from_frustum)
        CheckOrientation();
    m_center_line.Transform(t);
}

// Like the other methods returning a moved volume, works on a copy, so one volume can be taken
// into many shapes' spaces without rounding building up in the original.
LcLPickFrustum3f LcLPickFrustum3f::TranslatedBy(const LcLVec3f &v) const
{
    LcLPickFrustum3f f(*this);
    f.Translate(v);
    return f;
}

LcLPickFrustum3f LcLPickFrustum3f::RotatedBy(const LcLMatrix3f &m) const
{
    LcLPickFrustum3f f(*this);
    f.Rotate(m);
    return f;
}

LcLPickFrustum3f LcLPickFrustum3f::ScaledBy(double s) const
{
    LcLPickFrustum3f f(*this);
    f.Scale(s);
    return f;
}

LcLPickFrustum3f LcLPickFrustum3f::TransformedBy(const LcLMatrix3f &m) const
{
    LcLPickFrustum3f f(*this);
    f.Transform(m);
    return f;
}

LcLPickFrustum3f LcLPickFrustum3f::TransformedBy(const LcLAffine3f &a) const
{
    LcLPickFrustum3f f(*this);
    f.Transform(a);
    return f;
}

LcLPickFrustum3f LcLPickFrustum3f::TransformedBy(const LcLMatrix4f &m) const
{
    LcLPickFrustum3f f(*this);
    f.Transform(m);
    return f;
}

LcLPickFrustum3f LcLPickFrustum3f::TransformedBy(const LcLTransform3f &t) const
{
    LcLPickFrustum3f f(*this);
    // Computes the inverse of t on each call; the two-argument Transform on a copy avoids that
    // when the inverse is at hand.
    f.Transform(t);
    return f;
}
