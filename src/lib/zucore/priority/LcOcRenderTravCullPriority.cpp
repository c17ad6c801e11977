// The cull priority test of the render traversals: LcOcRenderTravCull's
// clip-plane tests and CalcPriority.
#include <cstdint>

#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcRenderTravCullData.h"
#include "node/LcOcTraversable.h"
#include "render/LcOcRenderTraversal.h"

namespace
{

// The extremes over an axis-aligned box of the linear function
// x·m[0][col] + y·m[1][col] + z·m[2][col] + m[3][col], the clip coordinate
// col of a row-vector point.
inline void ColumnRange(const LcLMatrix4f &m, const LcLBox3f &box, int col, double *lo, double *hi)
{
    const LcLPos3f &bmin = box.GetMin();
    const LcLPos3f &bmax = box.GetMax();
    double a = m[3][col];
    double b = a;
    for (int i = 0; i < 3; ++i) {
        const double k = m[i][col];
        if (k > 0.0) {
            a += k * bmin[i];
            b += k * bmax[i];
        } else {
            a += k * bmax[i];
            b += k * bmin[i];
        }
    }
    *lo = a;
    *hi = b;
}

// 2 when c lies beyond +w, 1 when below −w.
inline int OutCode(double c, double w)
{
    return (c > w ? 2 : 0) | (c < -w ? 1 : 0);
}

enum AxisResult
{
    eAXIS_OUTSIDE,
    eAXIS_INSIDE,
    eAXIS_STRADDLE
};

// The slab test of one axis and the projected extent of the box on it.
// corners_c and corners_w hold the clip coordinate of the axis and w of the
// eight corners.
AxisResult TestAxis(int bit_set, double cmin, double cmax, double wmin, double wmax, const double *corners_c,
                    const double *corners_w, double *lo_out, double *hi_out)
{
    if (bit_set) {
        const int q0 = OutCode(cmin, wmin), q1 = OutCode(cmin, wmax);
        const int q2 = OutCode(cmax, wmin), q3 = OutCode(cmax, wmax);
        if (q0 & q1 & q2 & q3)
            return eAXIS_OUTSIDE;
        if ((q0 | q1 | q2 | q3) != 0) {
            double lo = 1.0, hi = -1.0;
            int code_and = 3, code_or = 0;
            int remembered[8];
            int num_remembered = 0;
            for (int i = 0; i < 8; ++i) {
                const double c = corners_c[i], w = corners_w[i];
                const int code = OutCode(c, w);
                code_and &= code;
                code_or |= code;
                if (code == 0) {
                    if (c < lo * w)
                        lo = c / w;
                    if (hi * w < c)
                        hi = c / w;
                } else if (code == 1)
                    lo = -1.0;
                else if (code == 2)
                    hi = 1.0;
                else
                    remembered[num_remembered++] = i;
            }
            if (code_and)
                return eAXIS_OUTSIDE;
            if (code_or != 0) {
                if (num_remembered && !(lo == -1.0 && hi == 1.0)) {
                    for (int r = 0; r < num_remembered; ++r) {
                        const double c = corners_c[remembered[r]], w = corners_w[remembered[r]];
                        if (c < lo * w)
                            lo = -1.0;
                        if (hi * w < c)
                            hi = 1.0;
                    }
                }
                *lo_out = lo;
                *hi_out = hi;
                return eAXIS_STRADDLE;
            }
        }
    }
    // Wholly inside the slab (or known to be): the extent of the corners.
    double lo = 0.0, hi = 0.0;
    int first = 1;
    for (int i = 0; i < 8; ++i) {
        const double w = corners_w[i];
        if (!(w > 0.0)) {
            // A corner at or behind the eye plane projects anywhere.
            lo = -1.0;
            hi = 1.0;
            break;
        }
        const double v = corners_c[i] / w;
        if (first || v < lo)
            lo = v;
        if (first || v > hi)
            hi = v;
        first = 0;
    }
    *lo_out = lo;
    *hi_out = hi;
    return eAXIS_INSIDE;
}

} // namespace

int LcOcRenderTravCull::ClipPlaneCull(const LcLBox3f &box) const
{
    const int n = GetNumClipPlanes();
    const LcLPlane3f *planes = GetClipPlanes();
    for (int i = 0; i < n; ++i)
        if (planes[i].MaxDistanceFromPlane(box) < 0.0)
            return 1;
    return 0;
}

int LcOcRenderTravCull::ClipPlaneIntersect(const LcLBox3f &box) const
{
    const int n = GetNumClipPlanes();
    const LcLPlane3f *planes = GetClipPlanes();
    for (int i = 0; i < n; ++i)
        if (planes[i].MinDistanceFromPlane(box) < 0.0)
            return 1;
    return 0;
}

int LcOcRenderTravCull::CalcPriority(LcOcRenderTraversal *traversal, int mark, LcOcTraversable *node,
                                     int bits, LcOcRenderTravCullData *data) const
{
    // The node's cull box: on the line the test reads anyway, and never
    // smaller than the exact box, so it culls nothing the exact box keeps.
    const LcOcTraversable::CullBox &cb = node->GetCullBox();
    const LcLBox3f box(LcLPos3f(cb.m_min[0], cb.m_min[1], cb.m_min[2]),
                       LcLPos3f(cb.m_max[0], cb.m_max[1], cb.m_max[2]));
    return CalcPriority(traversal, mark, node, box, bits, data);
}

int LcOcRenderTravCull::CalcPriority(LcOcRenderTraversal *traversal, int mark, LcOcTraversable *node,
                                     const LcLBox3f &box, int bits, LcOcRenderTravCullData *data) const
{
    const unsigned tris = node->GetTris();
    traversal->IncFrustumCullTests(1);

    const LcLMatrix4f &m = GetCullMatrix();
    double wmin, wmax;
    ColumnRange(m, box, 3, &wmin, &wmax);
    // Outside a clip plane or wholly behind the eye.
    if (ClipPlaneCull(box) || wmax < 0.0) {
        traversal->IncTrisFrustumCulled(tris);
        if (mark)
            node->SetFrameId(LcOcRenderTraversal::GetFrameId());
        data->m_bits = bits;
        return 0;
    }

    traversal->IncAreaCullTests(1);
    if (wmin > 0.0)
        bits &= ~LcOcRenderTravCullData::eCULL_BEHIND;

    // Clip coordinates of the eight corners.
    double cx[8], cy[8], cw[8];
    {
        const LcLPos3f &a = box.GetMin();
        const LcLPos3f &b = box.GetMax();
        for (int i = 0; i < 8; ++i) {
            const double x = (i & 1) ? b[0] : a[0];
            const double y = (i & 2) ? b[1] : a[1];
            const double z = (i & 4) ? b[2] : a[2];
            cx[i] = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
            cy[i] = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
            cw[i] = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
        }
    }
    const double *corners[2] = {cx, cy};
    for (int axis = 0; axis < 2; ++axis) {
        const int bit = 1 << axis;
        double cmin = 0.0, cmax = 0.0;
        if (bits & bit)
            ColumnRange(m, box, axis, &cmin, &cmax);
        double lo, hi;
        const AxisResult r = TestAxis(bits & bit, cmin, cmax, wmin, wmax, corners[axis], cw, &lo, &hi);
        if (r == eAXIS_OUTSIDE) {
            traversal->IncTrisFrustumCulled(tris);
            data->m_bits = bits;
            return 0;
        }
        if (r == eAXIS_INSIDE)
            bits &= ~bit;
        data->m_extent[axis] = lo;
        data->m_extent[axis + 2] = hi;
    }

    data->m_bits = bits;
    const double dx = data->m_extent[2] - data->m_extent[0];
    const double dy = data->m_extent[3] - data->m_extent[1];
    const double area = dx * dy;
    const double pixel_area = area * GetAreaToPixelConv();

    // Size: points are never too small; lines by their width and height;
    // everything else by its area.
    const unsigned prims = node->GetPrimitives();
    if (!(prims & (4u | 8u))) {
        if (prims & 2u) {
            if (dx * GetXToPixelConv() < traversal->GetCullExtent() &&
                dy * GetYToPixelConv() < traversal->GetCullExtent()) {
                traversal->IncTrisAreaCulled(tris);
                return 0;
            }
        } else if (pixel_area < traversal->GetCullArea()) {
            traversal->IncTrisAreaCulled(tris);
            return 0;
        }
    }

    const LcLPlane3f &near_plane = GetNearPlane();
    const double d = near_plane.MinDistanceFromPlane(box);
    if (d > traversal->GetCullDistance())
        return 0;
    double scale = 1.0;
    if (d < GetNearCullDistance()) {
        if (near_plane.MaxDistanceFromPlane(box) < GetNearCullDistance())
            return 0;
        scale = traversal->GetPrimary() == LcOcRenderTraversal::ePRIORITY_DISTANCE ? 1e-10 : 1.0;
    }
    // Set for forced nodes too, so that nobody reads a stale distance.
    data->m_distance = d;

    if (node->IsForceRender()) {
        data->m_priority = -2.0;
    } else {
        // The limit is learnt from earlier frames, whose time includes the
        // walk; on a scene whose walk is costly it can fall below a single
        // leaf. A frame that has drawn nothing yet takes its leaves whatever
        // their size, so that every frame, and every continuation of a cut
        // one, makes progress; the frame's time still stops it.
        if (node->IsLeaf() && traversal->GetTrisRendered() > 0 &&
            uint64_t(traversal->GetTrisRendered()) + tris > uint64_t(traversal->GetTriangleLimit())) {
            traversal->SetFrameDropped(1);
            return 0;
        }
        double p;
        if (traversal->GetPrimary() == LcOcRenderTraversal::ePRIORITY_DISTANCE)
            p = scale * d;
        else
            p = area > 0.0 ? scale / area : scale * GetAreaToPixelConv();
        const unsigned secondary = traversal->GetSecondary();
        if (secondary & LcOcRenderTraversal::eSECONDARY_DISTANCE_SCALES) {
            const int n = traversal->GetNumDistanceScales();
            const double *thresholds = traversal->GetDistanceThresholds();
            for (int j = 0; j < n; ++j)
                if (d < thresholds[j]) {
                    p *= traversal->GetDistanceScales()[j];
                    break;
                }
        }
        if (secondary & LcOcRenderTraversal::eSECONDARY_AREA_SCALES) {
            const int n = traversal->GetNumAreaScales();
            const double *thresholds = traversal->GetAreaThresholds();
            for (int j = 0; j < n; ++j)
                if (pixel_area < thresholds[j]) {
                    p *= traversal->GetAreaScales()[j];
                    break;
                }
        }
        if (secondary & LcOcRenderTraversal::eSECONDARY_NODE_SCALE)
            p *= node->GetScale();
        if (secondary & LcOcRenderTraversal::eSECONDARY_HYSTERESIS_SCALES) {
            const int k = int(LcOcRenderTraversal::GetFrameId() - node->GetHysteresisId() - 1u);
            if (k < traversal->GetNumHysteresisScales())
                p *= traversal->GetHysteresisScales()[k > 0 ? k : 0];
        }
        data->m_priority = p;
    }

    if (LcOcRenderTraversal::DynamicPriorityCallback cb = traversal->GetDynamicPriorityCallback())
        return cb(node, data, traversal->GetDynamicPriorityData());
    return 1;
}
