// ZugLine2d: the straight line C + t·D in the parameter plane (D of unit
// length).
#pragma once

#include "curve/LcOgCurve2d.h"

class LcOgIsocurve2d;

class ZugLine2d : public LcOgCurve2d
{
public:
    // Origin, direction (1, 0).
    ZugLine2d();
    // The direction is normalised.
    ZugLine2d(const LcLPos2f &location, const LcLVec2f &direction);
    // The isocurve's Location() and Direction(): the line's parameter equals
    // the isocurve's.
    explicit ZugLine2d(const LcOgIsocurve2d &iso);

    LcOgCurve2d *Clone() const override;
    LcLPos2f Value(double t) const override;
    int D1(double t, LcLPos2f *p, LcLVec2f *d) const override;
    // (q − C)·D.
    double Parameter(const LcLPos2f &q) const override;
    using LcOgCurve2d::Parameter;
    int Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const override;
    LcLBox2f SegmentBounds(double t0, double t1) const override;
    void Transform(const LcLAffine2f &a) override;
    void Reverse() override { m_direction.Negate(); }
    CurveType Type() const override { return eLINE; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 0; }
    int IsValid() const override { return 1; }
    int IsPeriodic() const override { return 0; }
    int IsLinear() const override { return 1; }
    double Period() const override { return 0.0; }

    const LcLPos2f &Location() const { return m_location; }
    void SetLocation(const LcLPos2f &location) { m_location = location; }
    const LcLUnitVec2f &Direction() const { return m_direction; }
    // Stored unchanged.
    void SetDirection(const LcLUnitVec2f &direction) { m_direction = direction; }
    // Normalised.
    void SetDirection(const LcLVec2f &direction) { m_direction = LcLUnitVec2f(direction); }

private:
    LcLPos2f m_location;
    LcLUnitVec2f m_direction;
};
