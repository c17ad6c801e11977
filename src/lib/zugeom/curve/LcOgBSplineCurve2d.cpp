// LcOgBSplineCurve2d: the B-spline curve of the parameter plane, evaluated
// through the B-spline basis; a parameter outside the knot range fails.
// The arrays and their work live in LcOgBSplineCurveCore, shared with the
// model-space twin.
#include "curve/LcOgBSplineCurve2d.h"

#include "bspline/LcOgBSplineLib.h"

LcOgBSplineCurve2d::LcOgBSplineCurve2d(const LcOgBSplineCurve2d &other) = default;
LcOgBSplineCurve2d &LcOgBSplineCurve2d::operator=(const LcOgBSplineCurve2d &other) = default;
LcOgBSplineCurve2d::~LcOgBSplineCurve2d() = default;

int LcOgBSplineCurve2d::SetNumPoles(int n)
{
    return m_core.SetNumPoles(n);
}

int LcOgBSplineCurve2d::SetNumKnots(int n)
{
    return m_core.SetNumKnots(n);
}

int LcOgBSplineCurve2d::SetDegree(int d)
{
    return m_core.SetDegree(d);
}

int LcOgBSplineCurve2d::ConstructFromArrays(int numPoles, const LcLPos2f *poles, const double *weights,
                                            int numKnots, const double *knots, int degree)
{
    return m_core.ConstructFromArrays(numPoles, poles, weights, numKnots, knots, degree);
}

int LcOgBSplineCurve2d::IsRational() const
{
    return m_core.IsRational();
}

void LcOgBSplineCurve2d::MakeNonRational()
{
    m_core.MakeNonRational();
}

// The copy is allocated with new and handed to the caller, who becomes its owner.
LcOgCurve2d *LcOgBSplineCurve2d::Clone() const
{
    return new LcOgBSplineCurve2d(*this);
}

// Returns the origin when t cannot be evaluated; use D1 where failure has to be noticed.
LcLPos2f LcOgBSplineCurve2d::Value(double t) const
{
    LcLPos2f p(0.0, 0.0);
    LcLVec2f d;
    if (!D1(t, &p, &d))
        p.MakeOrigin();
    return p;
}

// As in the model-space curve, d must point to a vector even if only the point is wanted.
int LcOgBSplineCurve2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    return m_core.D1(t, p, d->EditValue());
}

// The box encloses the poles that act on the segment, so it contains the curve piece but may be
// larger. t0 should not exceed t1, since the poles are walked upwards from the span of t0.
LcLBox2f LcOgBSplineCurve2d::SegmentBounds(double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    if (!IsValid())
        return box;
    const double *knots = m_core.m_knots;
    int degree = m_core.m_degree;
    int m = m_core.m_num_knots - 1;
    double lo = knots[degree], hi = knots[m - degree];
    // Both ends are clamped because FindSpan refuses parameters outside the range. A NaN passes
    // through the clamp, fails in FindSpan and yields the empty box.
    double a = t0 < lo ? lo : (t0 > hi ? hi : t0);
    double b = t1 > hi ? hi : (t1 < lo ? lo : t1);
    // Span s depends on poles s − degree to s: for degree 3, spans 4 and 5 take in poles 1 to 5.
    int s0 = LcOgBSplineLib::FindSpan(degree, m, knots, a);
    int s1 = LcOgBSplineLib::FindSpan(degree, m, knots, b);
    if (s0 < 0 || s1 < 0)
        return box;
    // Only the poles of the spans between t0 and t1 act there, and the
    // curve lies in their convex hull (positive weights).
    for (int i = s0 - degree; i <= s1; ++i)
        box.ExtendBy(m_core.m_poles[i]);
    return box;
}

void LcOgBSplineCurve2d::Transform(const LcLAffine2f &a)
{
    m_core.Transform(a);
}

void LcOgBSplineCurve2d::Reverse()
{
    m_core.Reverse();
}

int LcOgBSplineCurve2d::Bounds(double *t0, double *t1) const
{
    return m_core.Bounds(t0, t1);
}

int LcOgBSplineCurve2d::IsValid() const
{
    return m_core.IsValid();
}

// The result can exceed maxBreaks: surplus breaks are counted but not written, so a caller can
// detect an array that was too short.
int LcOgBSplineCurve2d::SpanBreaks(double *breaks, int maxBreaks) const
{
    if (!IsValid())
        return 0;
    int count = 0;
    double last = 0.0;
    for (int i = Degree(); i <= NumKnots() - Degree() - 1; ++i) {
        double u = Knot(i);
        // The count test lets the first knot through even when it equals the initial 0.0 of last.
        // For degree 2, knots 0, 0, 0, 1, 1, 2, 2, 2 give breaks 0, 1, 2.
        if (count > 0 && u == last)
            continue;
        if (count < maxBreaks)
            breaks[count] = u;
        last = u;
        ++count;
    }
    // A single distinct value bounds no span, so it is reported as none.
    return count >= 2 ? count : 0;
}
