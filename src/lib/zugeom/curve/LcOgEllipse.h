// LcOgEllipse: C + a cos t·X + b sin t·Y (a major, b minor radius),
// periodic over [0, 2π].
#pragma once

#include "curve/LcOgConic.h"

class LcOgEllipse : public LcOgConic
{
public:
    // a = 1, b = 0.5 in the default frame.
    LcOgEllipse();
    // The radii are stored unchanged.
    LcOgEllipse(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir, double major,
                double minor);

    LcLPos3f Value(double t) const override;
    int D1(double t, LcLPos3f *p, LcLVec3f *d) const override;
    // The eccentric angle of p, in [0, 2π); 0 at the centre.
    double Parameter(const LcLPos3f &p) const override;
    LtOgCurveType Type() const override { return eELLIPSE; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 1; }
    int IsValid() const override { return 1; }
    int IsPeriodic() const override { return 1; }
    int IsLinear() const override { return 0; }
    double Period() const override;
    // Focal / a.
    double Eccentricity() const override;

    double MajorRadius() const { return m_major; }
    double MinorRadius() const { return m_minor; }
    // Accepts a ≥ the current minor radius.
    void SetMajorRadius(double a);
    // Accepts 0 ≤ b ≤ the current major radius.
    void SetMinorRadius(double b);
    // √(a² − b²).
    double Focal() const;

private:
    double m_major;
    double m_minor;
};
