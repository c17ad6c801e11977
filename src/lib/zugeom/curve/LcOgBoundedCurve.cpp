// LcOgBoundedCurve: end points, closure and nearest-point inversion of the
// model-space free-form curves.
#include "curve/LcOgBoundedCurve.h"

#include "curve/LcOgCurveSearch.h"
#include "vector/LcLVec.h"

// Derives the end points from Bounds and Value, closure from the end points, and inversion from a
// sampled search over D0. The closed flag is stored and does not follow later changes to the
// curve.
LcLPos3f LcOgBoundedCurve::StartPoint() const
{
    double t0, t1;
    Bounds(&t0, &t1);
    return Value(t0);
}

LcLPos3f LcOgBoundedCurve::EndPoint() const
{
    double t0, t1;
    Bounds(&t0, &t1);
    return Value(t1);
}

int LcOgBoundedCurve::ComputeIsClosed(int)
{
    m_closed = StartPoint().Equals(EndPoint(), LcLVec::m_resabs) ? 1 : 0;
    return m_closed;
}

double LcOgBoundedCurve::NearestParameter(const LcLPos3f &p, int samples) const
{
    double t0, t1;
    if (Bounds(&t0, &t1) != 0 || !(t1 > t0))
        return t0;
    // Squared distance is smallest at the same parameter as distance; -1.0 marks a failed
    // evaluation.
    auto dist2 = [this, &p](double t) {
        LcLPos3f q;
        if (!D0(t, &q))
            return -1.0;
        return (q - p).Length2();
    };
    return LcOgCurveSearch::Nearest(dist2, t0, t1, samples);
}
