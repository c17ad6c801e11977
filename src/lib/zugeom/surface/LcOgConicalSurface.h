// LcOgConicalSurface: L + r(v) e_r(u) + v cos a Z with r(v) = R + v sin a; R is
// the radius of the reference circle (v = 0), a the half angle, v the
// distance along a generator. u is periodic in [0, 2 pi), v unbounded.
#pragma once

#include "surface/LcOgElementarySurface.h"

class LcOgConicalSurface : public LcOgElementarySurface
{
public:
    LcOgConicalSurface() = default;
    // The reference radius is applied before the half angle.
    LcOgConicalSurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y, double halfAngle,
                       double refRadius, LtOgSense sense = 1);

    // Accepts radius >= 0.
    void SetRadius(double radius);
    double RefRadius() const { return m_ref_radius; }
    // Accepts 0 < a <= pi/2.
    void SetHalfAngle(double a);
    // Negative after VReverse.
    double HalfAngle() const { return m_half_angle; }

    LcOgSurface *Clone() const override { return new LcOgConicalSurface(*this); }
    // Negates the main axis and the half angle together: v runs the other way
    // over the same cone (negating the axis alone would mirror the cone
    // through its reference plane).
    void VReverse() override;
    LcLPos3f Value(double u, double v) const override;
    // The normal of the generator at angle u, taken on the reference circle's
    // side away from the apex; the same for every v, so the apex gets the
    // normal of its generator too.
    LcLUnitVec3f Normal(double u, double v) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    LtOgSurfaceType Type() const override { return eConicalSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    int IsUClosed() const override { return 1; }
    int IsVClosed() const override { return 0; }
    double UPeriod() const override;
    double VPeriod() const override { return 0.0; }
    int IsUPeriodic() const override { return 1; }
    int IsVPeriodic() const override { return 0; }

private:
    double m_ref_radius = 1.0;
    double m_half_angle = 0.7853981633974483;
};
