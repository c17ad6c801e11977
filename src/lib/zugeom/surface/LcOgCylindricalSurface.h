// LcOgCylindricalSurface: L + R e_r(u) + v Z; u is the angle about the main
// axis (periodic, [0, 2 pi)), v the height along it (unbounded).
#pragma once

#include "surface/LcOgElementarySurface.h"

class LcOgCylindricalSurface : public LcOgElementarySurface
{
public:
    LcOgCylindricalSurface() = default;
    LcOgCylindricalSurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y, double radius,
                           LtOgSense sense = 1);

    // Accepts radius >= 0.
    void SetRadius(double radius);
    double Radius() const { return m_radius; }

    LcOgSurface *Clone() const override { return new LcOgCylindricalSurface(*this); }
    LcLPos3f Value(double u, double v) const override;
    // e_r(u): away from the axis, whatever reversal was applied.
    LcLUnitVec3f Normal(double u, double v) const override;
    void ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    LtOgSurfaceType Type() const override { return eCylindricalSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    int IsUClosed() const override { return 1; }
    int IsVClosed() const override { return 0; }
    double UPeriod() const override;
    double VPeriod() const override { return 0.0; }
    int IsUPeriodic() const override { return 1; }
    int IsVPeriodic() const override { return 0; }

private:
    double m_radius = 1.0;
};
