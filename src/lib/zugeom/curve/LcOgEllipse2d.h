// LcOgEllipse2d: C + a cos t·X + b sin t·Y in the parameter plane, periodic
// over [0, 2π].
#pragma once

#include "curve/LcOgConic2d.h"

class LcOgEllipse2d : public LcOgConic2d
{
public:
    // a = 1, b = 0.5 in the default frame.
    LcOgEllipse2d();
    LcOgEllipse2d(const LcLPos2f &location, const LcLVec2f &xdir, double major, double minor, int clockwise);
    LcOgEllipse2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir, double major,
                  double minor);

    LcOgCurve2d *Clone() const override;
    LcLPos2f Value(double t) const override;
    int D1(double t, LcLPos2f *p, LcLVec2f *d) const override;
    double Parameter(const LcLPos2f &q) const override;
    using LcOgCurve2d::Parameter;
    LcLBox2f SegmentBounds(double t0, double t1) const override;
    CurveType Type() const override { return eELLIPSE; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 1; }
    int IsPeriodic() const override { return 1; }
    int IsLinear() const override { return 0; }
    double Period() const override;
    // Focal / a.
    double Eccentricity() const override;

    double MajorRadius() const { return m_major; }
    double MinorRadius() const { return m_minor; }
    // Accepts a ≥ b.
    void SetMajorRadius(double a);
    // Accepts 0 ≤ b ≤ a.
    void SetMinorRadius(double b);
    // √(a² − b²).
    double Focal() const;

protected:
    // (1/a², 1/b²), (0, 0), −1; none when a radius is 0.
    int Coefficients(LcLMatrix2f *M, LcLVec2f *b, double *c) const override;

private:
    double m_major;
    double m_minor;
};
