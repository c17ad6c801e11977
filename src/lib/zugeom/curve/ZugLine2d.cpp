// ZugLine2d: the straight line of the parameter plane.
#include "curve/ZugLine2d.h"

#include <cmath>

#include "curve/LcOgIsocurve2d.h"

// Evaluates a line from a base point and a unit direction, which makes the parameter a distance.
// Intersect solves for the fixed coordinate of an isocurve and records the crossing with the
// parameters of both curves.
ZugLine2d::ZugLine2d() : m_location(0.0, 0.0), m_direction(1.0, 0.0) {}

ZugLine2d::ZugLine2d(const LcLPos2f &location, const LcLVec2f &direction)
    : m_location(location), m_direction(direction)
{}

ZugLine2d::ZugLine2d(const LcOgIsocurve2d &iso) : m_location(iso.Location()), m_direction(iso.Direction()) {}

LcOgCurve2d *ZugLine2d::Clone() const
{
    return new ZugLine2d(*this);
}

LcLPos2f ZugLine2d::Value(double t) const
{
    return m_location + t * m_direction.Vec();
}

int ZugLine2d::D1(double t, LcLPos2f *p, LcLVec2f *d) const
{
    *p = Value(t);
    *d = m_direction.Vec();
    return 1;
}

double ZugLine2d::Parameter(const LcLPos2f &q) const
{
    // For a point off the line this is the parameter of its perpendicular foot.
    return (q - m_location).Dot(m_direction.Vec());
}

int ZugLine2d::Intersect(LcOgIsocurve2d *iso, LcUOwnPtrVector<LcOgIntersection> *list) const
{
    int isU = iso->Type() == eUISOCURVE;
    double own = isU ? m_location[0] : m_location[1];
    // Exactly parallel lines give −1 when they coincide within the tolerance and 0 otherwise;
    // neither adds to the list.
    if (std::fabs(iso->Direction().Dot(m_direction.Vec())) == 1.0) {
        double delta = iso->Position() - own;
        return std::fabs(delta) < 1e-8 ? -1 : 0;
    }
    double along = isU ? m_direction[0] : m_direction[1];
    // Nearly parallel lines that are not exactly parallel meet far away; a
    // zero component would only give an infinite parameter.
    if (along == 0.0)
        return 0;
    // From C = (1, 1) with D = (0.6, 0.8), the unreversed V-isocurve at 5 gives t = 4 / 0.8 = 5,
    // the point (4, 5) and isocurve parameter 4.
    double t = (iso->Position() - own) / along;
    LcLPos2f uv = Value(t);
    AddIntersection(uv, t, iso->Parameter(uv), list);
    return 1;
}

LcLBox2f ZugLine2d::SegmentBounds(double t0, double t1) const
{
    LcLBox2f box;
    box.MakeEmpty();
    box.ExtendBy(Value(t0));
    box.ExtendBy(Value(t1));
    return box;
}

void ZugLine2d::Transform(const LcLAffine2f &a)
{
    m_location = m_location * a;
    // A direction must not pick up the translation, and normalising again keeps the parameter a
    // distance after scaling.
    m_direction = LcLUnitVec2f(m_direction.Vec() * a.GetLinear());
}

int ZugLine2d::Bounds(double *t0, double *t1) const
{
    *t0 = *t1 = 0.0;
    return 1;
}
