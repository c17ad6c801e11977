// LcOgToroidalSurface: L + (R + r cos v) e_r(u) + r sin v Z; u runs around the
// main axis, v around the tube, both periodic in [0, 2 pi).
#pragma once

#include "surface/LcOgElementarySurface.h"

class LcOgToroidalSurface : public LcOgElementarySurface
{
public:
    LcOgToroidalSurface() = default;
    // The major radius is applied before the minor one, so a major radius
    // below the default minor radius 0.1 is not accepted here.
    LcOgToroidalSurface(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y, double majorRadius,
                        double minorRadius, LtOgSense sense = 1);

    // Accepts R >= the current minor radius.
    void SetMajorRadius(double radius);
    // Accepts 0 <= r < the current major radius.
    void SetMinorRadius(double radius);
    double MajorRadius() const { return m_major_radius; }
    double MinorRadius() const { return m_minor_radius; }

    LcOgSurface *Clone() const override { return new LcOgToroidalSurface(*this); }
    LcLPos3f Value(double u, double v) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    LtOgSurfaceType Type() const override { return eToroidalSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    int IsUClosed() const override { return 1; }
    int IsVClosed() const override { return 1; }
    double UPeriod() const override;
    double VPeriod() const override;
    int IsUPeriodic() const override { return 1; }
    int IsVPeriodic() const override { return 1; }

private:
    double m_major_radius = 1.0;
    double m_minor_radius = 0.1;
};
