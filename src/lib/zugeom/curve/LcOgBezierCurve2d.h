// LcOgBezierCurve2d: a (possibly rational) Bezier curve of 2 to 26 poles in
// the parameter plane over [0, 1]; the twin of LcOgBezierCurve with LcLPos2f
// poles. Copies own copies of the arrays.
#pragma once

#include "curve/LcOgBoundedCurve2d.h"
#include "curve/LcOgFreeFormCurveCore.h"

class LcOgBezierCurve2d : public LcOgBoundedCurve2d
{
public:
    LcOgBezierCurve2d() = default;
    LcOgBezierCurve2d(const LcOgBezierCurve2d &other);
    LcOgBezierCurve2d &operator=(const LcOgBezierCurve2d &other);
    ~LcOgBezierCurve2d() override;

    // 25, shared with LcOgBezierCurve.
    static int MaxDegree() { return 25; }

    int SetNumPoles(int n);
    int ConstructFromArrays(int n, const LcLPos2f *poles, const double *weights);

    int NumPoles() const { return m_core.m_num_poles; }
    int Degree() const { return m_core.m_num_poles - 1; }
    const LcLPos2f &Pole(int i) const { return m_core.m_poles[i]; }
    void SetPole(int i, const LcLPos2f &p) { m_core.m_poles[i] = p; }
    double Weight(int i) const { return m_core.m_weights[i]; }
    void SetWeight(int i, double w) { m_core.m_weights[i] = w; }
    int IsRational() const;
    void MakeNonRational();

    LcOgCurve2d *Clone() const override;
    LcLPos2f Value(double t) const override;
    int D1(double t, LcLPos2f *p, LcLVec2f *d) const override;
    // The box of the poles, which holds the whole curve (weights > 0), with
    // the two end values.
    LcLBox2f SegmentBounds(double t0, double t1) const override;
    void Transform(const LcLAffine2f &a) override;
    // Poles and weights in reverse order: Value(t) becomes Value(1 − t).
    void Reverse() override;
    CurveType Type() const override { return eBEZIER; }
    int Bounds(double *t0, double *t1) const override;
    int IsValid() const override;
    // 1 when the degree is 1.
    int IsLinear() const override { return Degree() == 1; }

protected:
    int SpanBreaks(double *breaks, int maxBreaks) const override;

private:
    LcOgBezierCurveCore<LcLPos2f> m_core;
};
