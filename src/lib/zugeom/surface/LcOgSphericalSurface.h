// LcOgSphericalSurface: L + R (cos v e_r(u) + sin v Z); u is the longitude
// in [0, 2 pi), v the latitude in [-pi/2, pi/2].
#pragma once

#include "surface/LcOgElementarySurface.h"

class LcOgSphericalSurface : public LcOgElementarySurface
{
public:
    LcOgSphericalSurface() = default;
    LcOgSphericalSurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y, double radius,
                         LtOgSense sense = 1);

    // Accepts radius >= 0.
    void SetRadius(double radius);
    double Radius() const { return m_radius; }

    LcOgSurface *Clone() const override { return new LcOgSphericalSurface(*this); }
    LcLPos3f Value(double u, double v) const override;
    // The outward direction from the centre, also at the poles.
    LcLUnitVec3f Normal(double u, double v) const override;
    void ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    // On the axis (the poles and the centre): u = 0, v = pi/2 above the
    // centre, -pi/2 otherwise.
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    LtOgSurfaceType Type() const override { return eSphericalSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    int IsUClosed() const override { return 1; }
    int IsVClosed() const override { return 0; }
    double UPeriod() const override;
    double VPeriod() const override { return 0.0; }
    int IsUPeriodic() const override { return 1; }
    int IsVPeriodic() const override { return 0; }

    // The split rule shared with the torus: cut V when its extent exceeds
    // 1.1 times U's, else cut U, in the middle.
    static LtOgSplitAction SplitLonger(double uMin, double uMax, double vMin, double vMax, double *at);

private:
    double m_radius = 1.0;
};
