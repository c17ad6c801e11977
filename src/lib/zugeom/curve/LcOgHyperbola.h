// LcOgHyperbola: the branch C + a cosh t·X + b sinh t·Y.
#pragma once

#include "curve/LcOgConic.h"

class LcOgHyperbola : public LcOgConic
{
public:
    // a = 1, b = 0.5 in the default frame.
    LcOgHyperbola();
    // The radii are stored unchanged.
    LcOgHyperbola(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir, double major,
                  double minor);

    LcLPos3f Value(double t) const override;
    int D1(double t, LcLPos3f *p, LcLVec3f *d) const override;
    // asinh(((p − C)·Y) / b).
    double Parameter(const LcLPos3f &p) const override;
    LtOgCurveType Type() const override { return eHYPERBOLA; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 0; }
    int IsValid() const override { return 1; }
    int IsPeriodic() const override { return 0; }
    int IsLinear() const override { return 0; }
    double Period() const override { return 0.0; }
    // Focal / a.
    double Eccentricity() const override;

    double MajorRadius() const { return m_major; }
    double MinorRadius() const { return m_minor; }
    // Accepts a ≥ 0.
    void SetMajorRadius(double a);
    // Accepts b ≥ 0.
    void SetMinorRadius(double b);
    // √(a² + b²).
    double Focal() const;

private:
    double m_major;
    double m_minor;
};
