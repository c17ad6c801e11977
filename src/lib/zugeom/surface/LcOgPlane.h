// LcOgPlane: the plane L + u X + v Y with the constant normal Z. Unbounded in
// both directions.
#pragma once

#include "surface/LcOgElementarySurface.h"
#include "vector/LcLVec2f.h"

class LcOgPlane : public LcOgElementarySurface
{
public:
    LcOgPlane() = default;
    LcOgPlane(const LcLPos3f &loc, const LcLVec3f &x, const LcLVec3f &y, LtOgSense sense = 1)
        : LcOgElementarySurface(loc, x, y, sense)
    {}

    // Plane coordinates of a vector and of a point.
    LcLVec2f ProjectVector(const LcLVec3f &w) const;
    LcLPos2f ProjectPoint(const LcLPos3f &p) const;

    LcOgSurface *Clone() const override { return new LcOgPlane(*this); }
    LcLPos3f Value(double u, double v) const override;
    LcLUnitVec3f Normal(double u, double v) const override;
    void ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    LcLPos2f Parameters(const LcLPos3f &p) const override { return ProjectPoint(p); }
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    // Negates X (the normal stays).
    void UReverse() override;
    // Negates Y (the normal stays).
    void VReverse() override;
    LtOgSurfaceType Type() const override { return ePlane; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    int IsUClosed() const override { return 0; }
    int IsVClosed() const override { return 0; }
    double UPeriod() const override { return 0.0; }
    double VPeriod() const override { return 0.0; }
    int IsUPeriodic() const override { return 0; }
    int IsVPeriodic() const override { return 0; }
};
