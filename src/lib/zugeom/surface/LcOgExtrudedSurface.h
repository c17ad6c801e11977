// LcOgExtrudedSurface: C(u) + v D, the curve C moved along the direction D
// (v = 1 moves by D itself). u follows the curve's parameter, v is
// unbounded.
#pragma once

#include "surface/LcOgSweptSurface.h"

class LcOgExtrudedSurface : public LcOgSweptSurface
{
public:
    LcOgExtrudedSurface() = default;
    LcOgExtrudedSurface(LcOgCurve *curve, const LcLVec3f &direction, LtOgSense sense = 1)
        : LcOgSweptSurface(curve, direction, sense)
    {}

    const LcLVec3f &Direction() const { return m_vector; }

    LcOgSurface *Clone() const override { return new LcOgExtrudedSurface(*this); }
    LcLPos3f Value(double u, double v) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    // Cuts U in the middle (the surface is straight along V).
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    // A periodic curve gets the cylinder's cuts at a quarter, half and three
    // quarters of its period; other curves none.
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    // Runs the curve backwards: u becomes -u (the curve itself is untouched).
    void UReverse() override;
    // Negates the direction.
    void VReverse() override;
    LtOgSurfaceType Type() const override { return eExtrudedSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    int IsUClosed() const override;
    int IsVClosed() const override { return 0; }
    double UPeriod() const override;
    double VPeriod() const override { return 0.0; }
    int IsUPeriodic() const override;
    int IsVPeriodic() const override { return 0; }
};
