/*
 * Intersects a curve with an isocurve by calling the curve's own Intersect and then refining the
 * raw list in place. The steps depend on their order: sorting brings coincident points side by
 * side for merging, and the limit flags have to be set before the final filter, because a flag is
 * what saves an intersection lying slightly outside a limit. A curve that runs along the isocurve
 * leaves this path early, with its limits standing in for crossings. The results stay in m_list
 * until the next call clears it.
 */
#include "brep/LcOgCurveIsoIntersector.h"

#include <algorithm>
#include <cmath>

#include "curve/LcOgCurve2d.h"
#include "curve/LcOgIsocurve2d.h"
#include "refine/LcOgRefinement.h"
#include "vector/LcLVec.h"

namespace
{
// The model-space point of a curve parameter; the (u, v) point lifted into the
// plane z = 0 when the curve has no surface.
LcLPos3f CurvePoint(const LcOgCurve2d *curve, double t)
{
    if (curve->Surface())
        return curve->SurfaceValue(t);
    LcLPos2f uv = curve->Value(t);
    return LcLPos3f(uv[0], uv[1], 0.0);
}
} // namespace

LcOgCurveIsoIntersector::LcOgCurveIsoIntersector(const LcOgRefinement *refinement, int keepLimits)
    : m_refinement(refinement), m_keep_limits(keepLimits)
{}

// Without a refinement the comparison falls back on the absolute resolution LcLVec::m_resabs.
int LcOgCurveIsoIntersector::PointsEqual(const LcLPos3f &a, const LcLPos3f &b) const
{
    if (m_refinement)
        return m_refinement->PointsEqual(a, b);
    return a.Equals(b, LcLVec::m_resabs) ? 1 : 0;
}

int LcOgCurveIsoIntersector::Intersect(const LcOgCurve2d *curve, const ZugLimit1d &start,
                                       const ZugLimit1d &end, LcOgIsocurve2d *iso, const ZugLimit1d *isoStart,
                                       const ZugLimit1d *isoEnd)
{
    // Cleared before the arguments are tested, so a result of -2 leaves an empty list and not the
    // previous call's intersections.
    m_list.Clear();
    if (!curve || !iso)
        return -2;
    int n = curve->Intersect(iso, &m_list);
    if (n == -1) {
        // Along the isocurve: the curve's limits stand for the crossings.
        m_list.Clear();
        // The return value is still -1 here, so a caller learns from Size() whether none, one or
        // two limits were recorded. The isocurve's limits are not applied to them.
        if (m_keep_limits) {
            const ZugLimit1d *limits[2] = {&start, &end};
            for (int k = 0; k < 2; ++k) {
                if (!limits[k]->IsValid())
                    continue;
                double t = limits[k]->GetParam();
                LcOgIntersection *x =
                    new LcOgIntersection(t, iso->Parameter(curve->Value(t)), CurvePoint(curve, t));
                x->SetFlag(k == 0 ? LcOgIntersection::eCURVE_START : LcOgIntersection::eCURVE_END, true);
                m_list.PushBackOwn(x);
            }
        }
        return -1;
    }
    if (n < 0)
        return n;

    // The merge below compares neighbours only, so it relies on this order.
    std::stable_sort(m_list.Begin(), m_list.End(), [](const LcOgIntersection *a, const LcOgIntersection *b) {
        return a->GetCurveParam() < b->GetCurveParam();
    });

    // Coincident neighbours are one intersection.
    for (int i = 1; i < m_list.Size();) {
        // The later of two equal points is erased, so the lowest curve parameter stands for the
        // group. The index stays put after an erase because the next element has moved into place
        // i.
        if (PointsEqual(m_list[i - 1]->GetPoint(), m_list[i]->GetPoint()))
            m_list.Erase(m_list.Begin() + i);
        else
            ++i;
    }

    // Flagging needs both limits, since the tolerance is a share of their distance. With a single
    // valid limit nothing is flagged and the filter below cuts exactly at it.
    if (start.IsValid() && end.IsValid()) {
        double t0 = start.GetParam();
        double t1 = end.GetParam();
        double range = std::fabs(t1 - t0);
        if (range == 0.0) {
            m_list.Clear();
            return 0;
        }
        LcLPos3f p0 = CurvePoint(curve, t0);
        LcLPos3f p1 = CurvePoint(curve, t1);
        for (int i = 0; i < m_list.Size(); ++i) {
            LcOgIntersection *x = m_list[i];
            double t = x->GetCurveParam();
            // Both tests are needed: on a closed curve p0 and p1 coincide, and only the parameter
            // tells the ends apart. With limits 2 and 4 the window is 0.02, so t = 4.015 is
            // flagged as the end if its point equals p1.
            if (std::fabs(t - t0) <= 0.01 * range && PointsEqual(x->GetPoint(), p0))
                x->SetFlag(LcOgIntersection::eCURVE_START, true);
            if (std::fabs(t - t1) <= 0.01 * range && PointsEqual(x->GetPoint(), p1))
                x->SetFlag(LcOgIntersection::eCURVE_END, true);
        }
    }
    if (isoStart && isoEnd && isoStart->IsValid() && isoEnd->IsValid()) {
        double s0 = isoStart->GetParam();
        double s1 = isoEnd->GetParam();
        // An empty isocurve range does not end the call as an empty curve range does; the window
        // is then 0 and only s equal to s0 passes.
        double range = std::fabs(s1 - s0);
        LcLPos3f q0 = CurvePoint(iso, s0);
        LcLPos3f q1 = CurvePoint(iso, s1);
        for (int i = 0; i < m_list.Size(); ++i) {
            LcOgIntersection *x = m_list[i];
            double s = x->GetIsoParam();
            if (std::fabs(s - s0) <= 0.01 * range && PointsEqual(x->GetPoint(), q0))
                x->SetFlag(LcOgIntersection::eISO_START, true);
            if (std::fabs(s - s1) <= 0.01 * range && PointsEqual(x->GetPoint(), q1))
                x->SetFlag(LcOgIntersection::eISO_END, true);
        }
    }

    // Drop intersections outside a limit they are not flagged at.
    struct Bound
    {
        bool valid;
        double value;
        LcOgIntersection::Flags flag;
    };
    // Puts two limits in ascending order, each keeping its own flag: start = 5 and end = 2 give lo
    // = 2 with the end flag and hi = 5 with the start flag. A null or invalid limit leaves its
    // side open.
    auto order = [](const ZugLimit1d *a, const ZugLimit1d *b, LcOgIntersection::Flags fa,
                    LcOgIntersection::Flags fb, Bound *lo, Bound *hi) {
        bool va = a && a->IsValid();
        bool vb = b && b->IsValid();
        *lo = {va, va ? a->GetParam() : 0.0, fa};
        *hi = {vb, vb ? b->GetParam() : 0.0, fb};
        if (va && vb && a->GetParam() > b->GetParam()) {
            *lo = {true, b->GetParam(), fb};
            *hi = {true, a->GetParam(), fa};
        }
    };
    Bound curveLo, curveHi, isoLo, isoHi;
    order(&start, &end, LcOgIntersection::eCURVE_START, LcOgIntersection::eCURVE_END, &curveLo, &curveHi);
    order(isoStart, isoEnd, LcOgIntersection::eISO_START, LcOgIntersection::eISO_END, &isoLo, &isoHi);
    for (int i = 0; i < m_list.Size();) {
        LcOgIntersection *x = m_list[i];
        double t = x->GetCurveParam();
        double s = x->GetIsoParam();
        // A flagged intersection beyond its limit is kept with its parameter unchanged, so t may
        // lie slightly outside the limits given.
        bool drop = (curveLo.valid && t < curveLo.value && !x->IsFlagSet(curveLo.flag)) ||
                    (curveHi.valid && t > curveHi.value && !x->IsFlagSet(curveHi.flag)) ||
                    (isoLo.valid && s < isoLo.value && !x->IsFlagSet(isoLo.flag)) ||
                    (isoHi.valid && s > isoHi.value && !x->IsFlagSet(isoHi.flag));
        if (drop)
            m_list.Erase(m_list.Begin() + i);
        else
            ++i;
    }
    return m_list.Size();
}
