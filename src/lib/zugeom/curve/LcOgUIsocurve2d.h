// LcOgUIsocurve2d: the line u = s, Value(t) = (s, t), or (s, −t) reversed.
#pragma once

#include "curve/LcOgIsocurve2d.h"

class LcOgUIsocurve2d : public LcOgIsocurve2d
{
public:
    LcOgUIsocurve2d() = default;
    explicit LcOgUIsocurve2d(double position) : LcOgIsocurve2d(position) {}

    LcOgCurve2d *Clone() const override;
    LcLPos2f Value(double t) const override;
    int D1(double t, LcLPos2f *p, LcLVec2f *d) const override;
    // (1, 0), reversed (−1, 0).
    LcLUnitVec2f Normal(double t) const override;
    double Parameter(const LcLPos2f &q) const override;
    using LcOgCurve2d::Parameter;
    int Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const override;
    CurveType Type() const override { return eUISOCURVE; }
    // +1 for q.u > s, 0 on the line, −1 for q.u < s; opposite when reversed.
    CurveSide ComputeSide(LcLPos2f q) const override;
    // (s, 0).
    LcLPos2f Location() const override;
    // (0, 1), reversed (0, −1).
    LcLUnitVec2f Direction() const override;
};
