// LcOgBezierCurve: a (possibly rational) Bezier curve of 2 to 26 poles over
// the parameter range [0, 1].
//
// The curve owns its poles, weights (1.0 unless set) and the knot vector of
// its degree (degree + 1 zeros, then degree + 1 ones), through which it is
// evaluated by the B-spline basis. Copies own copies of the arrays.
#pragma once

#include "curve/LcOgBoundedCurve.h"
#include "curve/LcOgFreeFormCurveCore.h"

class LcOgBezierCurve : public LcOgBoundedCurve
{
public:
    LcOgBezierCurve() = default;
    LcOgBezierCurve(const LcOgBezierCurve &other);
    LcOgBezierCurve &operator=(const LcOgBezierCurve &other);
    ~LcOgBezierCurve() override;

    // 25: the largest degree of the free-form curves and surfaces.
    static int MaxDegree() { return 25; }

    // Frees all arrays; for 2 ≤ n ≤ 26 allocates n poles (unset), n weights
    // of 1.0 and the knots, and returns n; otherwise 0 poles and result 0.
    int SetNumPoles(int n);
    // SetNumPoles(n), then copies the poles and (when not null) the weights.
    int ConstructFromArrays(int n, const LcLPos3f *poles, const double *weights);

    int NumPoles() const { return m_core.m_num_poles; }
    int Degree() const { return m_core.m_num_poles - 1; }
    const LcLPos3f &Pole(int i) const { return m_core.m_poles[i]; }
    void SetPole(int i, const LcLPos3f &p) { m_core.m_poles[i] = p; }
    double Weight(int i) const { return m_core.m_weights[i]; }
    void SetWeight(int i, double w) { m_core.m_weights[i] = w; }
    // 1 when two neighbouring weights differ.
    int IsRational() const;
    void MakeNonRational();

    LcLPos3f Value(double t) const override;
    int D1(double t, LcLPos3f *p, LcLVec3f *d) const override;
    // The parameter of the nearest point of the curve.
    double Parameter(const LcLPos3f &p) const override;
    // Every pole moved as a point.
    void Transform(const LcLAffine3f &a) override;
    // Poles and weights in reverse order: Value(t) becomes Value(1 − t).
    void Reverse() override;
    LtOgCurveType Type() const override { return eBEZIER; }
    int Bounds(double *t0, double *t1) const override;
    // 2 ≤ poles ≤ 25, arrays present, every weight > 0.
    int IsValid() const override;

private:
    LcOgBezierCurveCore<LcLPos3f> m_core;
};
