// LcOgCircle2d: C + r cos t·X + r sin t·Y in the parameter plane, periodic
// over [0, 2π].
#pragma once

#include "curve/LcOgConic2d.h"

class LcOgCircle2d : public LcOgConic2d
{
public:
    // Radius 1 in the default frame.
    LcOgCircle2d();
    LcOgCircle2d(const LcLPos2f &location, const LcLVec2f &xdir, double radius, int clockwise);
    LcOgCircle2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir, double radius);

    LcOgCurve2d *Clone() const override;
    LcLPos2f Value(double t) const override;
    int D1(double t, LcLPos2f *p, LcLVec2f *d) const override;
    double Parameter(const LcLPos2f &q) const override;
    using LcOgCurve2d::Parameter;
    LcLBox2f SegmentBounds(double t0, double t1) const override;
    CurveType Type() const override { return eCIRCLE; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 1; }
    int IsPeriodic() const override { return 1; }
    int IsLinear() const override { return 0; }
    double Period() const override;
    double Eccentricity() const override { return 0.0; }

    double Radius() const { return m_radius; }
    // Accepts r ≥ 0.
    void SetRadius(double r);

protected:
    // (1/r², 1/r²), (0, 0), −1; none for r = 0.
    int Coefficients(LcLMatrix2f *M, LcLVec2f *b, double *c) const override;

private:
    double m_radius;
};
