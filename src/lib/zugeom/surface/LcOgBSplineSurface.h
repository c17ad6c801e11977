// LcOgBSplineSurface: the rational tensor-product B-spline (NURBS) surface,
// evaluated by knot-span search and the basis-function recurrence on
// weighted poles. Pole layout as LcOgBezierSurface's.
//
// Evaluation writes the member basis and scratch arrays, so one surface is
// evaluated by one thread at a time. Parameters outside the knot range are
// clamped onto it.
#pragma once

#include "surface/LcOgBoundedSurface.h"
#include "surface/LcOgSurfacePoleGrid.h"
#include "vector/LcLHVec3f.h"

class LcOgBSplineSurface : public LcOgBoundedSurface
{
public:
    LcOgBSplineSurface() = default;
    LcOgBSplineSurface(const LcOgBSplineSurface &other);
    LcOgBSplineSurface &operator=(const LcOgBSplineSurface &other);
    ~LcOgBSplineSurface() override;

    static int MaxDegree() { return 25; }

    // As LcOgBezierSurface::SetNumPoles.
    int SetNumPoles(int nu, int nv);
    // Free the knot array; for n >= 0 allocate n knots and return n, else 0.
    int SetNumUKnots(int n);
    int SetNumVKnots(int n);
    void SetUKnot(int i, double k) { m_u_knots[i] = k; }
    void SetVKnot(int i, double k) { m_v_knots[i] = k; }
    double UKnot(int i) const { return m_u_knots[i]; }
    double VKnot(int i) const { return m_v_knots[i]; }
    int NumUKnots() const { return m_nu_knots; }
    int NumVKnots() const { return m_nv_knots; }
    // A degree outside 1..25 becomes 0 (rejected); returns the stored degree.
    int SetUDegree(int p);
    int SetVDegree(int q);
    int UDegree() const { return m_p; }
    int VDegree() const { return m_q; }
    // Fills the whole surface; 0 at the first failing step.
    int ConstructFromArrays(int nu, int nv, const LcLPos3f *poles, const double *weights, int nUKnots,
                            int nVKnots, const double *uKnots, const double *vKnots, int p, int q);

    void SetPole(int i, int j, const LcLPos3f &p);
    void SetWeight(int i, int j, double w);
    const LcLPos3f &Pole(int i, int j) const { return m_grid.Pole(i, j); }
    double Weight(int i, int j) const { return m_grid.Weight(i, j); }
    int NumUPoles() const { return m_grid.m_nu; }
    int NumVPoles() const { return m_grid.m_nv; }
    int IsRational() const;
    void MakeNonRational();

    LcLPos3f Value(double u, double v) const override;
    void D0(double u, double v, LcLPos3f *p) const override { *p = Value(u, v); }
    void D1(double u, double v, LcLPos3f *p, LcLVec3f *du, LcLVec3f *dv) const override;
    // Numerical inversion over the knot range.
    LcLPos2f Parameters(const LcLPos3f &p) const override;
    // Cuts the longer side in the middle; equal extents cut V.
    LtOgSplitAction SplitPoint(double uMin, double uMax, double vMin, double vMax, double *at) const override;
    // Cuts at the interior distinct knots of both directions.
    int InitialSplitPoints(LcUOwnPtrVector<LcOgSplitPoint> *points) const override;
    void UReverse() override;
    void VReverse() override;
    LtOgSurfaceType Type() const override { return eBSplineSurface; }
    int Bounds(double *uMin, double *uMax, double *vMin, double *vMax) const override;
    double UPeriod() const override { return 0.0; }
    double VPeriod() const override { return 0.0; }
    int IsUPeriodic() const override { return 0; }
    int IsVPeriodic() const override { return 0; }
    int IsValid() const override;
    int ComputeIsClosed(int unused) override;

private:
    // The span index i with knots[i] <= u < knots[i + 1], for u inside
    // [knots[p], knots[n + 1]] (callers clamp first).
    static int FindSpan(int n, int p, double u, const double *knots);
    void BasisFuns(int span, double u, int p, const double *knots, double *values) const;
    // Basis values and their first derivatives.
    void BasisFunsD1(int span, double u, int p, const double *knots, double *values, double *ders) const;
    LcLHVec3f WeightedPointOnSurface(int nuMinus1, int p, const double *uKnots, int nvMinus1, int q,
                                     const double *vKnots, double u, double v) const;
    double ClampU(double u) const;
    double ClampV(double v) const;
    // Bits: 1 poles, weights and weighted poles; 2 U knots; 4 V knots; 8 the
    // scratch arrays; 16 U basis values; 32 V basis values.
    void DeallocMemory(int parts);
    int AllocScratch();

    double *m_u_basis = nullptr;
    double *m_v_basis = nullptr;
    double *m_left = nullptr;
    double *m_right = nullptr;
    LcOgSurfacePoleGrid m_grid;
    int m_nu_knots = 0;
    int m_nv_knots = 0;
    double *m_u_knots = nullptr;
    double *m_v_knots = nullptr;
    int m_p = 0;
    int m_q = 0;
};
