// LcOgBoundedCurve2d: a parameter-space curve with a finite range and a
// stored closed flag (the free-form kinds).
//
// The free-form kinds evaluate through the B-spline basis. They have no
// implicit form: their inversion is a nearest-point search, their
// intersections with isocurves are found by bracketing sign changes of the
// distance to the isocurve along every knot span and refining them.
#pragma once

#include "curve/LcOgCurve2d.h"

class LcOgBoundedCurve2d : public LcOgCurve2d
{
public:
    // Value at the lower and upper end of Bounds.
    LcLPos2f StartPoint() const;
    LcLPos2f EndPoint() const;
    // Stores and returns whether the end points lie within LcLVec::m_resabs
    // of each other; the argument does not influence the result.
    int ComputeIsClosed(int unused = 0);
    void SetIsClosed(int closed) { m_closed = closed; }
    int IsClosed() const override { return m_closed; }
    int IsPeriodic() const override { return 0; }
    double Period() const override { return 0.0; }

    double Parameter(const LcLPos2f &q) const override;
    using LcOgCurve2d::Parameter;
    int Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const override;

protected:
    LcOgBoundedCurve2d() = default;
    LcOgBoundedCurve2d(const LcOgBoundedCurve2d &) = default;
    LcOgBoundedCurve2d &operator=(const LcOgBoundedCurve2d &) = default;

    // The parameters that bound the spans on which the curve is one
    // polynomial piece, ascending: writes at most maxBreaks of them to breaks
    // and returns how many there are (0 for an unusable curve).
    virtual int SpanBreaks(double *breaks, int maxBreaks) const = 0;

private:
    int m_closed = 0;
};
