// LcOgBSplineCurve: a (possibly rational) B-spline curve of degree 1 to 25.
//
// The curve owns its poles, weights (1.0 unless set) and flat knot vector
// (number of knots = number of poles + degree + 1). It is evaluated through
// the B-spline basis over [knot(degree), knot(number of knots − degree − 1)];
// evaluation outside that range fails. Copies own copies of the arrays.
#pragma once

#include "curve/LcOgBoundedCurve.h"
#include "curve/LcOgFreeFormCurveCore.h"

class LcOgBSplineCurve : public LcOgBoundedCurve
{
public:
    LcOgBSplineCurve() = default;
    LcOgBSplineCurve(const LcOgBSplineCurve &other);
    LcOgBSplineCurve &operator=(const LcOgBSplineCurve &other);
    ~LcOgBSplineCurve() override;

    // Frees poles and weights; for n > 1 allocates n poles (unset) and n
    // weights of 1.0 and returns n; otherwise 0 poles and result 0.
    int SetNumPoles(int n);
    // Frees the knots and allocates n (unset); returns n, or 0.
    int SetNumKnots(int n);
    // 1 ≤ d ≤ 25 is stored and returned; otherwise the degree becomes 0 and
    // the result is 0.
    int SetDegree(int d);
    // SetNumPoles, weights, SetNumKnots, knots, SetDegree, IsValid, then the
    // poles: returns 0 at the first failing step (the poles are copied only
    // into a valid curve), 1 otherwise.
    int ConstructFromArrays(int numPoles, const LcLPos3f *poles, const double *weights, int numKnots,
                            const double *knots, int degree);

    int NumPoles() const { return m_core.m_num_poles; }
    int NumKnots() const { return m_core.m_num_knots; }
    int Degree() const { return m_core.m_degree; }
    double Knot(int i) const { return m_core.m_knots[i]; }
    void SetKnot(int i, double u) { m_core.m_knots[i] = u; }
    const LcLPos3f &Pole(int i) const { return m_core.m_poles[i]; }
    void SetPole(int i, const LcLPos3f &p) { m_core.m_poles[i] = p; }
    double Weight(int i) const { return m_core.m_weights[i]; }
    void SetWeight(int i, double w) { m_core.m_weights[i] = w; }
    int IsRational() const;
    void MakeNonRational();

    LcLPos3f Value(double t) const override;
    int D1(double t, LcLPos3f *p, LcLVec3f *d) const override;
    double Parameter(const LcLPos3f &p) const override;
    void Transform(const LcLAffine3f &a) override;
    // Poles, weights and knots reversed (knots mirrored in the range), so
    // that Value(t) becomes Value(lo + hi − t) over the same range.
    void Reverse() override;
    LtOgCurveType Type() const override { return eBSPLINE; }
    int Bounds(double *t0, double *t1) const override;
    // At least 2 poles, every weight > 0, knots present, 1 ≤ degree ≤ 25,
    // knots − degree = poles + 1, knots non-decreasing.
    int IsValid() const override;

private:
    LcOgBSplineCurveCore<LcLPos3f> m_core;
};
