// LcOgIsocurve2d and its two kinds: lines of constant u or v.
#include "curve/LcOgIsocurve2d.h"

#include <cmath>

#include "curve/LcOgUIsocurve2d.h"
#include "curve/LcOgVIsocurve2d.h"

// Implements axis-parallel lines that hold one coordinate at m_position and run along the other.
// The base class carries the box and the intersection of two isocurves, while the two kinds supply
// evaluation, side tests and direction. The reversed flag negates the parameter, so Value,
// Parameter, Direction, Normal and ComputeSide must all respect it together.
LcLBox2f LcOgIsocurve2d::SegmentBounds(double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    box.ExtendBy(Value(t0));
    box.ExtendBy(Value(t1));
    return box;
}

void LcOgIsocurve2d::Transform(const LcLAffine2f &) {}

int LcOgIsocurve2d::Bounds(double *t0, double *t1) const
{
    *t0 = *t1 = 0.0;
    return 1;
}

// Returns −1 when the lines coincide, 0 when they are parallel but apart, and 1 after adding one
// crossing. The list is touched only in the last case.
int LcOgIsocurve2d::IntersectIso(CurveType kind, LcOgIsocurve2d *iso,
                                 LcUOwnPtrVector<LcOgIntersection> *list) const
{
    // Two lines of one kind never cross; positions 2.0 and 2.000000005 count as the same line.
    if (iso->Type() == kind)
        return std::fabs(iso->Position() - m_position) < 1e-8 ? -1 : 0;
    // Each line fixes one coordinate of the crossing. A U-isocurve at 2 and a V-isocurve at 5 meet
    // at (2, 5), with parameters 5 and 2 when neither is reversed.
    LcLPos2f uv =
        kind == eUISOCURVE ? LcLPos2f(m_position, iso->Position()) : LcLPos2f(iso->Position(), m_position);
    AddIntersection(uv, Parameter(uv), iso->Parameter(uv), list);
    return 1;
}

// --- U-isocurve ------------------------------------------------------------

LcOgCurve2d *LcOgUIsocurve2d::Clone() const
{
    return new LcOgUIsocurve2d(*this);
}

LcLPos2f LcOgUIsocurve2d::Value(double t) const
{
    return LcLPos2f(m_position, m_reversed ? -t : t);
}

int LcOgUIsocurve2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    *p = Value(t);
    *d = Direction().Vec();
    return 1;
}

LcLUnitVec2f LcOgUIsocurve2d::Normal(double) const
{
    // Points to the right of the travel direction, which is the side that ComputeSide calls
    // eRIGHT_SIDE.
    return LcLUnitVec2f(m_reversed ? -1.0 : 1.0, 0.0);
}

double LcOgUIsocurve2d::Parameter(const LcLPos2f &q) const
{
    // Undoes the sign of Value, so Parameter(Value(t)) is t in both directions.
    return m_reversed ? -q[1] : q[1];
}

int LcOgUIsocurve2d::Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const
{
    return IntersectIso(eUISOCURVE, iso, list);
}

LcOgCurve2d::CurveSide LcOgUIsocurve2d::ComputeSide(LcLPos2f q) const
{
    // Travelling towards +v, larger u lies to the right. The comparison is exact, without the
    // tolerance of IntersectIso.
    CurveSide side = q[0] > m_position ? eRIGHT_SIDE : (q[0] < m_position ? eLEFT_SIDE : eON_CURVE);
    return m_reversed ? Opposite(side) : side;
}

LcLPos2f LcOgUIsocurve2d::Location() const
{
    return LcLPos2f(m_position, 0.0);
}

LcLUnitVec2f LcOgUIsocurve2d::Direction() const
{
    return LcLUnitVec2f(0.0, m_reversed ? -1.0 : 1.0);
}

// --- V-isocurve ------------------------------------------------------------

LcOgCurve2d *LcOgVIsocurve2d::Clone() const
{
    return new LcOgVIsocurve2d(*this);
}

LcLPos2f LcOgVIsocurve2d::Value(double t) const
{
    return LcLPos2f(m_reversed ? -t : t, m_position);
}

int LcOgVIsocurve2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    *p = Value(t);
    *d = Direction().Vec();
    return 1;
}

LcLUnitVec2f LcOgVIsocurve2d::Normal(double) const
{
    // Travelling towards +u, the right-hand side is −v, hence the sign opposite to that of the
    // U-isocurve.
    return LcLUnitVec2f(0.0, m_reversed ? 1.0 : -1.0);
}

double LcOgVIsocurve2d::Parameter(const LcLPos2f &q) const
{
    return m_reversed ? -q[0] : q[0];
}

int LcOgVIsocurve2d::Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const
{
    return IntersectIso(eVISOCURVE, iso, list);
}

LcOgCurve2d::CurveSide LcOgVIsocurve2d::ComputeSide(LcLPos2f q) const
{
    // The comparisons are swapped against the U-isocurve because smaller v lies to the right of
    // +u.
    CurveSide side = q[1] < m_position ? eRIGHT_SIDE : (q[1] > m_position ? eLEFT_SIDE : eON_CURVE);
    return m_reversed ? Opposite(side) : side;
}

LcLPos2f LcOgVIsocurve2d::Location() const
{
    return LcLPos2f(0.0, m_position);
}

LcLUnitVec2f LcOgVIsocurve2d::Direction() const
{
    return LcLUnitVec2f(m_reversed ? -1.0 : 1.0, 0.0);
}
