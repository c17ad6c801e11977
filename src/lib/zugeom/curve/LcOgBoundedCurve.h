// LcOgBoundedCurve: a model-space curve with a finite parameter range and a
// stored closed flag (the free-form curves).
#pragma once

#include "curve/LcOgCurve.h"

class LcOgBoundedCurve : public LcOgCurve
{
public:
    // Value at the lower and upper end of Bounds.
    LcLPos3f StartPoint() const;
    LcLPos3f EndPoint() const;
    // Stores and returns whether the end points lie within LcLVec::m_resabs
    // of each other; the argument does not influence the result.
    int ComputeIsClosed(int unused = 0);
    void SetIsClosed(int closed) { m_closed = closed; }
    int IsClosed() const override { return m_closed; }
    int IsPeriodic() const override { return 0; }
    int IsLinear() const override { return 0; }
    double Period() const override { return 0.0; }

protected:
    LcOgBoundedCurve() = default;
    LcOgBoundedCurve(const LcOgBoundedCurve &) = default;
    LcOgBoundedCurve &operator=(const LcOgBoundedCurve &) = default;

    // The parameter of the point of the curve nearest to p: the nearest of
    // samples + 1 even samples of the range, refined by a bracketed search.
    // Used by the free-form kinds, which have no closed-form inversion.
    double NearestParameter(const LcLPos3f &p, int samples) const;

private:
    int m_closed = 0;
};
