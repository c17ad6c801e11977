// LcOgRevolvedSurface: the curve C revolved about the axis through A with
// direction D: the point at (u, v) is C(v) turned by the angle u about the
// axis (right-handed about D). u is periodic in [0, 2 pi), v follows the
// curve's parameter. Points of the curve on the axis are poles.
#pragma once

#include "surface/LcOgSweptSurface.h"

class LcOgRevolvedSurface : public LcOgSweptSurface
{
public:
    LcOgRevolvedSurface() = default;
    LcOgRevolvedSurface(LcOgCurve *curve, const LcLPos3f &axisLocation, const LcLVec3f &axisDirection,
                        LtOgSense sense = 1)
        : LcOgSweptSurface(curve, axisDirection, sense), m_axis_location(axisLocation)
    {}

    const LcLPos3f &AxisLocation() const { return m_axis_location; }
    void SetAxisLocation(const LcLPos3f &location) { m_axis_location = location; }
    const LcLVec3f &AxisDirection() const { return m_vector; }

    LcOgSurface *Clone() const override { return new LcOgRevolvedSurface(*this); }
    LcLPos3f Value(double u, double v) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    // A point on the axis gets u = 0.
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    // The sphere's rule: V when its extent exceeds 1.1 times U's, else U.
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    // U cuts at pi/2, pi and 3 pi/2.
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    // Negates the axis direction (turns the other way).
    void UReverse() override;
    // Runs the curve backwards: v becomes -v (the curve itself is untouched).
    void VReverse() override;
    LtOgSurfaceType Type() const override { return eRevolvedSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    int IsUClosed() const override { return 1; }
    int IsVClosed() const override;
    double UPeriod() const override;
    double VPeriod() const override;
    int IsUPeriodic() const override { return 1; }
    int IsVPeriodic() const override;

private:
    LcLPos3f m_axis_location{0.0, 0.0, 0.0};
};
