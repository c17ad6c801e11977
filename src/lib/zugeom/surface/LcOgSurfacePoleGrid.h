// LcOgSurfacePoleGrid: the pole grid of the free-form surfaces, with what the
// Bezier and the B-spline surface do to it alike.
//
// Internal to LcOgBezierSurface and LcOgBSplineSurface. Pole (i, j), U index
// i and V index j, is element i + j nu of the pole, weight and weighted-pole
// arrays: the grid is stored row after row, each row holding the nu poles of
// one V index. The weighted pole is (w x, w y, w z, w) and is kept in step by
// every setter. Copies own copies of the arrays.
#pragma once

#include "vector/LcLHVec3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcOgSurfacePoleGrid
{
public:
    // 26: the most poles in one direction (degree 25).
    static int MaxPoles() { return 26; }

    LcOgSurfacePoleGrid() = default;
    LcOgSurfacePoleGrid(const LcOgSurfacePoleGrid &other);
    LcOgSurfacePoleGrid &operator=(const LcOgSurfacePoleGrid &other);
    ~LcOgSurfacePoleGrid();

    // Frees the grid; for 2 <= nu, nv <= 26 allocates a new one with poles
    // at the origin and unit weights and returns nu * nv, otherwise (or out
    // of memory) returns 0 with both counts 0.
    int SetNumPoles(int nu, int nv);
    void Free();

    // 1 when all three arrays are held.
    int IsPresent() const { return m_poles && m_weights && m_wpoles; }
    // 1 when every weight is > 0 (a NaN weight is not).
    int WeightsPositive() const;

    // No index checks.
    const LcLPos3f &Pole(int i, int j) const { return m_poles[i + j * m_nu]; }
    double Weight(int i, int j) const { return m_weights[i + j * m_nu]; }
    void SetPole(int i, int j, const LcLPos3f &p);
    void SetWeight(int i, int j, double w);
    // Brings weighted pole k in step with pole and weight k.
    void UpdateWeighted(int k) { m_wpoles[k].SetFromPoint(m_poles[k], m_weights[k]); }

    // 1 when two neighbouring weights differ.
    int IsRational() const;
    void MakeNonRational();

    // The columns (U) or the rows (V) of the grid in reverse order.
    void UReverse();
    void VReverse();

    // Closed in V when the first and last rows coincide, in U when the first
    // and last columns do; writes both flags and returns 1, or returns 0 and
    // writes nothing without a grid.
    int ComputeIsClosed(int *uClosed, int *vClosed) const;

    // The Cartesian point of a weighted one; the first three coordinates as
    // they stand when the weight is 0.
    static LcLPos3f PointOf(const LcLHVec3f &h);
    // The Cartesian derivative of a rational point from the homogeneous point
    // and its homogeneous derivative; zero when the weight is 0.
    static LcLVec3f RationalDerivative(const LcLHVec3f &h, const LcLHVec3f &hd);

    int m_nu = 0;
    int m_nv = 0;
    LcLPos3f *m_poles = nullptr;
    double *m_weights = nullptr;
    LcLHVec3f *m_wpoles = nullptr;
};
