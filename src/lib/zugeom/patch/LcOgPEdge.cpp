/*
 * Evaluates a stretch of a parameter-space curve between two vertices and maintains the links that
 * join such stretches into rings and coedge pairs. Geometry questions are passed to the curve;
 * without one, the answers are neutral, such as (0, 0) or an empty box. The range given by
 * MinParameter and MaxParameter decides what ParameterInRange accepts, and through it what
 * CorrectParameter shifts and Split refuses. The link setters write both ends of a link, which is
 * how Split inserts an edge with two calls.
 */
#include "patch/LcOgPEdge.h"

#include <utility>

#include "curve/LcOgIsocurve2d.h"
#include "curve/ZugLimit1d.h"
#include "patch/LcOgPatch.h"
#include "patch/LcOgPatchBuilder.h"

LcOgPEdge::LcOgPEdge(LcOgCurve2d *curve, double start, double end)
    : m_start(start, -1), m_end(end, -1), m_curve(curve)
{}

LcOgPEdge::LcOgPEdge(LcOgCurve2d *curve, const LcOgPEdgeVertex &start, const LcOgPEdgeVertex &end)
    : m_start(start), m_end(end), m_curve(curve)
{}

LcLPos2f LcOgPEdge::Value(double t) const
{
    return m_curve ? m_curve->Value(t) : LcLPos2f(0.0, 0.0);
}

LcLUnitVec2f LcOgPEdge::Normal(double t) const
{
    return m_curve ? m_curve->Normal(t) : LcLUnitVec2f();
}

LcLBox2f LcOgPEdge::Bounds() const
{
    LcLBox2f box;
    if (!m_curve) {
        box.MakeEmpty();
        return box;
    }
    // The pair is sorted here instead of taken from MinParameter, because the constructors accept
    // a start above the end without setting the iso-reverse flag.
    double t0 = m_start.Parameter();
    double t1 = m_end.Parameter();
    if (t0 > t1)
        std::swap(t0, t1);
    return m_curve->SegmentBounds(t0, t1);
}

double LcOgPEdge::InvertPoint(const LcLPos3f &point) const
{
    // Without a surface there is no model space to invert from.
    if (!m_curve || !m_curve->Surface())
        return m_start.Parameter();
    return m_curve->Parameter(point);
}

double LcOgPEdge::MinParameter() const
{
    // An iso-reverse edge running from 5 to 2 has minimum 2 and maximum 5.
    return IsIsoReverse() ? m_end.Parameter() : m_start.Parameter();
}

double LcOgPEdge::MaxParameter() const
{
    return IsIsoReverse() ? m_start.Parameter() : m_end.Parameter();
}

int LcOgPEdge::ParameterInRange(double t) const
{
    return MinParameter() <= t && t <= MaxParameter();
}

double LcOgPEdge::CorrectParameter(double t) const
{
    if (ParameterInRange(t))
        return t;
    // With range 1 to 2 and period 6, 7.5 becomes 1.5 and so does -4.5. The shift is made once and
    // its result is not tested, so a caller that needs a value in range must test again, as Split
    // does.
    if (m_curve && m_curve->IsPeriodic()) {
        double period = m_curve->Period();
        if (period > 0.0)
            return t >= MinParameter() ? t - period : t + period;
    }
    return t;
}

int LcOgPEdge::Orientation() const
{
    return m_start.Parameter() > m_end.Parameter() ? -1 : 1;
}

int LcOgPEdge::GetMidpoint(LcLPos2f *p) const
{
    double t = m_start.Parameter() + 0.5 * (m_end.Parameter() - m_start.Parameter());
    *p = Value(t);
    return 1;
}

LcOgCurve2d::CurveSide LcOgPEdge::ComputeSide(LcOgIsocurve2d *iso) const
{
    LcLPos2f mid;
    GetMidpoint(&mid);
    return iso->ComputeSide(mid);
}

int LcOgPEdge::ExtractLimits(ZugLimit1d *start, ZugLimit1d *end) const
{
    if (start)
        start->SetParam(m_start.Parameter());
    if (end)
        end->SetParam(m_end.Parameter());
    return 1;
}

LcOgPEdge *LcOgPEdge::Split(double t, int index, LcOgPatchBuilder *builder)
{
    if (index < 0 || !builder)
        return nullptr;
    double at = CorrectParameter(t);
    if (!ParameterInRange(at))
        return nullptr;
    // The copy is made before this edge changes, so a failed allocation leaves the ring as it was.
    // It brings along the curve, patch, flags and old end vertex; the start, coedge and links are
    // then replaced.
    LcOgPEdge *second = builder->CopyEdge(*this);
    if (!second)
        return nullptr;
    LcOgPEdgeVertex middle(at, index);
    second->m_start = middle;
    second->m_coedge = nullptr;
    m_end = middle;
    // The old successor must be read before SetNext overwrites it. Splitting A in A, B gives A,
    // second, B.
    LcOgPEdge *after = m_next;
    SetNext(second);
    // A lone edge's ring is this edge itself: the second half closes it.
    second->SetNext(after == this ? this : after);
    return second;
}

void LcOgPEdge::SetNext(LcOgPEdge *e)
{
    m_next = e;
    if (e)
        e->m_previous = this;
}

void LcOgPEdge::SetPrevious(LcOgPEdge *e)
{
    m_previous = e;
    if (e)
        e->m_next = this;
}

void LcOgPEdge::SetCoedge(LcOgPEdge *e)
{
    m_coedge = e;
    if (e)
        e->m_coedge = this;
}

void LcOgPEdge::SetPatch(LcOgPatch *p)
{
    m_patch = p;
    // The curve itself is changed, so other edges on the same curve see the new surface too. A
    // null patch leaves the curve's surface as it is.
    if (p && p->Surface() && m_curve)
        m_curve->SetSurface(p->Surface());
}

void LcOgPEdge::Reverse()
{
    std::swap(m_next, m_previous);
}
