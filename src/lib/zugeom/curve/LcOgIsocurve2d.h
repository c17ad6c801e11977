// LcOgIsocurve2d: a line of constant u (U-isocurve) or constant v
// (V-isocurve) in the parameter plane, along which patches are split. Its
// parameter is the other coordinate, negated when the curve is reversed.
#pragma once

#include "curve/LcOgCurve2d.h"

class LcOgIsocurve2d : public LcOgCurve2d
{
public:
    // The side of the isocurve on which q lies.
    virtual CurveSide ComputeSide(LcLPos2f q) const = 0;
    virtual LcLPos2f Location() const = 0;
    virtual LcLUnitVec2f Direction() const = 0;

    double Position() const { return m_position; }
    void SetPosition(double position) { m_position = position; }
    int IsReversed() const { return m_reversed; }

    LcLBox2f SegmentBounds(double t0, double t1) const override;
    // Does nothing: an isocurve keeps its position.
    void Transform(const LcLAffine2f &a) override;
    // Toggles the reversed flag.
    void Reverse() override { m_reversed = !m_reversed; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 0; }
    int IsValid() const override { return 1; }
    int IsPeriodic() const override { return 0; }
    int IsLinear() const override { return 1; }
    double Period() const override { return 0.0; }

protected:
    LcOgIsocurve2d() = default;
    explicit LcOgIsocurve2d(double position) : m_position(position) {}

    // Shared intersection of two isocurves; kind is this curve's own type.
    int IntersectIso(CurveType kind, LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const;

    double m_position = 0.0;
    int m_reversed = 0;
};
