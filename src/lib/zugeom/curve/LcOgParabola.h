// LcOgParabola: C + (t² / (4f))·X + t·Y with focal distance f; with f = 0 the
// curve degenerates to the line C + t·X and is evaluated as that line.
#pragma once

#include "curve/LcOgConic.h"

class LcOgParabola : public LcOgConic
{
public:
    // f = 1 in the default frame.
    LcOgParabola();
    // Starts from f = 1 and applies SetFocal, so a negative value leaves 1.
    LcOgParabola(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir, double focal);

    LcLPos3f Value(double t) const override;
    int D1(double t, LcLPos3f *p, LcLVec3f *d) const override;
    // (p − C)·Y; with f = 0, (p − C)·X.
    double Parameter(const LcLPos3f &p) const override;
    LtOgCurveType Type() const override { return ePARABOLA; }
    int Bounds(double *t0, double *t1) const override;
    int IsClosed() const override { return 0; }
    int IsValid() const override { return 1; }
    int IsPeriodic() const override { return 0; }
    int IsLinear() const override { return 0; }
    double Period() const override { return 0.0; }
    double Eccentricity() const override { return 1.0; }

    double Focal() const { return m_focal; }
    // Accepts f ≥ 0.
    void SetFocal(double f);
    // C + f·X.
    LcLPos3f FocusPoint() const;

private:
    double m_focal;
};
