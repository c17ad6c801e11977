// LcOgBSplineCurve2d: a (possibly rational) B-spline curve of degree 1 to 25
// in the parameter plane; the twin of LcOgBSplineCurve with LcLPos2f poles.
// Evaluation outside [knot(degree), knot(number of knots − degree − 1)]
// fails. Copies own copies of the arrays.
#pragma once

#include "curve/LcOgBoundedCurve2d.h"
#include "curve/LcOgFreeFormCurveCore.h"

class LcOgBSplineCurve2d : public LcOgBoundedCurve2d
{
public:
    LcOgBSplineCurve2d() = default;
    LcOgBSplineCurve2d(const LcOgBSplineCurve2d &other);
    LcOgBSplineCurve2d &operator=(const LcOgBSplineCurve2d &other);
    ~LcOgBSplineCurve2d() override;

    int SetNumPoles(int n);
    int SetNumKnots(int n);
    int SetDegree(int d);
    int ConstructFromArrays(int numPoles, const LcLPos2f *poles, const double *weights, int numKnots,
                            const double *knots, int degree);

    int NumPoles() const { return m_core.m_num_poles; }
    int NumKnots() const { return m_core.m_num_knots; }
    int Degree() const { return m_core.m_degree; }
    double Knot(int i) const { return m_core.m_knots[i]; }
    void SetKnot(int i, double u) { m_core.m_knots[i] = u; }
    const LcLPos2f &Pole(int i) const { return m_core.m_poles[i]; }
    void SetPole(int i, const LcLPos2f &p) { m_core.m_poles[i] = p; }
    double Weight(int i) const { return m_core.m_weights[i]; }
    void SetWeight(int i, double w) { m_core.m_weights[i] = w; }
    int IsRational() const;
    void MakeNonRational();

    LcOgCurve2d *Clone() const override;
    LcLPos2f Value(double t) const override;
    int D1(double t, LcLPos2f *p, LcLVec2f *d) const override;
    // The box of the poles that act on [t0, t1] (local convex hull), with
    // the two end values; empty for an invalid curve.
    LcLBox2f SegmentBounds(double t0, double t1) const override;
    void Transform(const LcLAffine2f &a) override;
    // Poles, weights and knots reversed: Value(t) becomes Value(lo + hi − t).
    void Reverse() override;
    CurveType Type() const override { return eBSPLINE; }
    int Bounds(double *t0, double *t1) const override;
    int IsValid() const override;
    int IsLinear() const override { return 0; }

protected:
    int SpanBreaks(double *breaks, int maxBreaks) const override;

private:
    LcOgBSplineCurveCore<LcLPos2f> m_core;
};
