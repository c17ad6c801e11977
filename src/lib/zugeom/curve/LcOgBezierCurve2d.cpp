// LcOgBezierCurve2d: the Bezier curve of the parameter plane, evaluated
// through the B-spline basis over its knot vector. The arrays and their work
// live in LcOgBezierCurveCore, shared with the model-space twin.
#include "curve/LcOgBezierCurve2d.h"

// Forwards pole storage, evaluation and reversal to m_core and adds what the parameter plane
// needs: cloning, bounding boxes and span breaks. Value runs through D1, while the searches
// inherited from LcOgBoundedCurve2d read SpanBreaks and see the curve as one span, [0, 1].
LcOgBezierCurve2d::LcOgBezierCurve2d(const LcOgBezierCurve2d &other) = default;
LcOgBezierCurve2d &LcOgBezierCurve2d::operator=(const LcOgBezierCurve2d &other) = default;
LcOgBezierCurve2d::~LcOgBezierCurve2d() = default;

int LcOgBezierCurve2d::SetNumPoles(int n)
{
    return m_core.SetNumPoles(n);
}

int LcOgBezierCurve2d::ConstructFromArrays(int n, const LcLPos2f *poles, const double *weights)
{
    return m_core.ConstructFromArrays(n, poles, weights);
}

int LcOgBezierCurve2d::IsRational() const
{
    return m_core.IsRational();
}

void LcOgBezierCurve2d::MakeNonRational()
{
    m_core.MakeNonRational();
}

LcOgCurve2d *LcOgBezierCurve2d::Clone() const
{
    return new LcOgBezierCurve2d(*this);
}

LcLPos2f LcOgBezierCurve2d::Value(double t) const
{
    LcLPos2f p(0.0, 0.0);
    LcLVec2f d;
    // A failed evaluation yields the origin; only D1's result tells that apart from a curve point
    // at the origin.
    if (!D1(t, &p, &d))
        p.MakeOrigin();
    return p;
}

int LcOgBezierCurve2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    return m_core.D1(t, p, d->EditValue());
}

LcLBox2f LcOgBezierCurve2d::SegmentBounds(double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    if (NumPoles() < 2 || !m_core.m_poles)
        return box;
    // All poles count whatever t0 and t1 are, so the box can be larger than a short segment needs.
    for (int i = 0; i < NumPoles(); ++i)
        box.ExtendBy(Pole(i));
    LcLPos2f p;
    if (D0(t0, &p))
        box.ExtendBy(p);
    if (D0(t1, &p))
        box.ExtendBy(p);
    return box;
}

void LcOgBezierCurve2d::Transform(const LcLAffine2f &a)
{
    m_core.Transform(a);
}

void LcOgBezierCurve2d::Reverse()
{
    m_core.Reverse();
}

int LcOgBezierCurve2d::Bounds(double *t0, double *t1) const
{
    *t0 = 0.0;
    *t1 = 1.0;
    return 0;
}

int LcOgBezierCurve2d::IsValid() const
{
    return m_core.IsValid();
}

int LcOgBezierCurve2d::SpanBreaks(double *breaks, int maxBreaks) const
{
    if (NumPoles() < 2 || !m_core.m_poles)
        return 0;
    // The count is returned even when nothing is written, so a caller can ask with (nullptr, 0),
    // size its array to 2 and call again.
    if (maxBreaks >= 2) {
        breaks[0] = 0.0;
        breaks[1] = 1.0;
    }
    return 2;
}
