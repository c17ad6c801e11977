// LcOgCurveIsoIntersector: the intersections of a parameter-space curve,
// between optional limits, with an isocurve, sorted along the curve.
// Intersections that coincide (within the refinement's tolerance) are kept
// once; one close to a limit of the curve (within 1% of its range) and at
// the same point is flagged as lying at that limit (flags 1 and 2, and 4 and
// 8 for the isocurve's limits), and intersections outside the limits are
// dropped.
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "curve/LcOgIntersection.h"
#include "curve/ZugLimit1d.h"

class LcOgCurve2d;
class LcOgIsocurve2d;
class LcOgRefinement;

class LcOgCurveIsoIntersector
{
public:
    // keepLimits: a curve lying along the isocurve gives one intersection at
    // each valid curve limit.
    LcOgCurveIsoIntersector(const LcOgRefinement *refinement, int keepLimits = 1);

    // The number of intersections kept, or -1 when the curve lies along the
    // isocurve (then, with keepLimits, the limits are the intersections).
    // isoStart and isoEnd may be null.
    int Intersect(const LcOgCurve2d *curve, const ZugLimit1d &start, const ZugLimit1d &end,
                  LcOgIsocurve2d *iso, const ZugLimit1d *isoStart = nullptr,
                  const ZugLimit1d *isoEnd = nullptr);

    int Size() const { return m_list.Size(); }
    LcOgIntersection *Get(int i) const { return m_list[i]; }
    const LcUOwnPtrVector<LcOgIntersection> &Intersections() const { return m_list; }
    void Clear() { m_list.Clear(); }

private:
    int PointsEqual(const LcLPos3f &a, const LcLPos3f &b) const;

    const LcOgRefinement *m_refinement;
    int m_keep_limits;
    LcUOwnPtrVector<LcOgIntersection> m_list;
};
