// LcOgCircle: C + r cos t·X + r sin t·Y, periodic over [0, 2π].
#pragma once

#include "curve/LcOgConic.h"

class LcOgCircle : public LcOgConic
{
public:
    // Radius 1 in the default frame.
    LcOgCircle();
    // The radius is stored unchanged.
    LcOgCircle(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir, double radius);

    LcLPos3f Value(double t) const override;
    int D1(double t, LcLPos3f *p, LcLVec3f *d) const override;
    // The angle of p − C from X about Axis, in [0, 2π).
    double Parameter(const LcLPos3f &p) const override;
    LtOgCurveType Type() const override { return eCIRCLE; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 1; }
    int IsValid() const override { return 1; }
    int IsPeriodic() const override { return 1; }
    int IsLinear() const override { return 0; }
    double Period() const override;
    double Eccentricity() const override { return 0.0; }

    double Radius() const { return m_radius; }
    // Accepts r ≥ 0; other values are ignored.
    void SetRadius(double r);

private:
    double m_radius;
};
