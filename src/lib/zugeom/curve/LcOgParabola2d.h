// LcOgParabola2d: C + (t²/(4f))·X + t·Y in the parameter plane; with f = 0 the
// line C + t·X.
#pragma once

#include "curve/LcOgConic2d.h"

class LcOgParabola2d : public LcOgConic2d
{
public:
    // f = 1 in the default frame.
    LcOgParabola2d();
    // The focal distance starts at 1 and is applied through SetFocal.
    LcOgParabola2d(const LcLPos2f &location, const LcLVec2f &xdir, double focal, int clockwise);
    LcOgParabola2d(const LcLPos2f &location, const LcLVec2f &xdir, const LcLVec2f &ydir, double focal);

    LcOgCurve2d *Clone() const override;
    LcLPos2f Value(double t) const override;
    int D1(double t, LcLPos2f *p, LcLVec2f *d) const override;
    double Parameter(const LcLPos2f &q) const override;
    using LcOgCurve2d::Parameter;
    LcLBox2f SegmentBounds(double t0, double t1) const override;
    CurveType Type() const override { return ePARABOLA; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 0; }
    int IsPeriodic() const override { return 0; }
    int IsLinear() const override { return 0; }
    double Period() const override { return 0.0; }
    double Eccentricity() const override { return 1.0; }

    double Focal() const { return m_focal; }
    // Accepts f ≥ 0.
    void SetFocal(double f);
    // C + f·X.
    LcLPos2f FocusPoint() const;

protected:
    // (0, 1), (−4f, 0), 0.
    int Coefficients(LcLMatrix2f *M, LcLVec2f *b, double *c) const override;

private:
    double m_focal;
};
