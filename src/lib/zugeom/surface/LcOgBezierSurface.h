// LcOgBezierSurface: the rational tensor-product Bezier surface over
// [0, 1] x [0, 1], evaluated by de Casteljau on weighted poles.
//
// Pole (i, j), U index i and V index j, is element i + j nu of the pole,
// weight and weighted-pole arrays: the grid is stored row after row, each
// row holding the nu poles of one V index. The weighted pole is (w x, w y,
// w z, w) and is kept in step by every setter.
#pragma once

#include "surface/LcOgBoundedSurface.h"
#include "surface/LcOgSurfacePoleGrid.h"
#include "vector/LcLHVec3f.h"

class LcOgBezierSurface : public LcOgBoundedSurface
{
public:
    LcOgBezierSurface() = default;
    LcOgBezierSurface(const LcOgBezierSurface &other);
    LcOgBezierSurface &operator=(const LcOgBezierSurface &other);
    ~LcOgBezierSurface() override;

    static int MaxDegree() { return 25; }

    // Frees the grid; for 2 <= nu, nv <= 26 allocates a new one with unit
    // weights and returns nu * nv, otherwise (or out of memory) returns 0
    // with both counts 0.
    int SetNumPoles(int nu, int nv);
    // SetNumPoles, then copies the poles and (when given) the weights.
    int ConstructFromArrays(int nu, int nv, const LcLPos3f *poles, const double *weights);

    // No index checks.
    void SetPole(int i, int j, const LcLPos3f &p);
    void SetWeight(int i, int j, double w);
    const LcLPos3f &Pole(int i, int j) const { return m_grid.Pole(i, j); }
    double Weight(int i, int j) const { return m_grid.Weight(i, j); }
    int NumUPoles() const { return m_grid.m_nu; }
    int NumVPoles() const { return m_grid.m_nv; }
    int UDegree() const { return m_grid.m_nu - 1; }
    int VDegree() const { return m_grid.m_nv - 1; }
    int IsRational() const;
    void MakeNonRational();

    LcLPos3f Value(double u, double v) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    // Numerical inversion over [0, 1] x [0, 1].
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    // Cuts the longer side in the middle; equal extents cut V.
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    void UReverse() override;
    void VReverse() override;
    LtOgSurfaceType Type() const override { return eBezierSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    double UPeriod() const override { return 0.0; }
    double VPeriod() const override { return 0.0; }
    int IsUPeriodic() const override { return 0; }
    int IsVPeriodic() const override { return 0; }
    int IsValid() const override;
    int ComputeIsClosed(int unused) override;

private:
    // De Casteljau of n + 1 weighted poles from first with the stride, at t.
    static LcLHVec3f deCasteljauW(const LcLHVec3f *first, int stride, int n, double t);
    LcLHVec3f WeightedPointOnSurface(int uDegree, int vDegree, double u, double v) const;

    LcOgSurfacePoleGrid m_grid;
};
