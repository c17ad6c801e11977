// LcOgOffsetSurface: a basis surface displaced by a distance d along its
// unit normal, P + d N. The basis is referred to, not owned: it must outlive
// the offset surface.
#pragma once

#include "surface/LcOgSurface.h"

class LcOgOffsetSurface : public LcOgSurface
{
public:
    LcOgOffsetSurface() = default;
    LcOgOffsetSurface(LcOgSurface *basis, double distance, LtOgSense sense = 1)
        : LcOgSurface(sense), m_basis(basis), m_offset(distance)
    {}

    double Offset() const { return m_offset; }
    void SetOffset(double distance) { m_offset = distance; }
    LcOgSurface *BasisSurface() const { return m_basis; }
    void SetBasisSurface(LcOgSurface *basis) { m_basis = basis; }

    // A copy on the same basis.
    LcOgSurface *Clone() const override { return new LcOgOffsetSurface(*this); }
    LcLPos3f Value(double u, double v) const override;
    // The basis surface's normal.
    LcLUnitVec3f Normal(double u, double v) const override;
    void ValueNormal(double u, double v, LcLPos3f *p, LcLUnitVec3f *n) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    // Derivatives by central differences of Value.
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    // The basis surface's parameters of the point, refined on this surface.
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    // Reverse the basis surface's parameterisation.
    void UReverse() override;
    void VReverse() override;
    LtOgSurfaceType Type() const override { return eOffsetSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    int IsUClosed() const override;
    int IsVClosed() const override;
    double UPeriod() const override;
    double VPeriod() const override;
    int IsUPeriodic() const override;
    int IsVPeriodic() const override;
    // A basis is set and valid.
    int IsValid() const override;

private:
    LcOgSurface *m_basis = nullptr;
    double m_offset = 0.0;
};
