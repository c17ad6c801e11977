// LcOgConic: the local frame shared by the model-space conics.
#include "curve/LcOgConic.h"

namespace
{

// Keeps the location and three unit axes through which the conics map local points to model space
// and directions back to angles. The constructor, SetDirection and Reverse derive the third axis
// from the other two, so X and Y must be set before it.
const double kTwoPi = 6.283185307179586;

LcLUnitVec3f CrossAxis(const LcLUnitVec3f &x, const LcLUnitVec3f &y)
{
    return LcLUnitVec3f(x.Cross(y));
}

} // namespace

LcOgConic::LcOgConic()
    : m_location(0.0, 0.0, 0.0), m_x_axis(1.0, 0.0, 0.0), m_y_axis(0.0, 1.0, 0.0), m_axis(0.0, 0.0, 1.0)
{}

LcOgConic::LcOgConic(const LcLPos3f &location, const LcLVec3f &xdir, const LcLVec3f &ydir)
    : m_location(location), m_x_axis(xdir), m_y_axis(ydir), m_axis(CrossAxis(m_x_axis, m_y_axis))
{}

void LcOgConic::SetDirection(const LcLUnitVec3f &x, const LcLUnitVec3f &y)
{
    m_x_axis = x;
    m_y_axis = y;
    m_axis = CrossAxis(m_x_axis, m_y_axis);
}

void LcOgConic::Transform(const LcLAffine3f &a)
{
    m_location = m_location * a;
    m_x_axis = LcLUnitVec3f(m_x_axis.Vec() * a);
    m_y_axis = LcLUnitVec3f(m_y_axis.Vec() * a);
    m_axis = LcLUnitVec3f(m_axis.Vec() * a);
}

void LcOgConic::Reverse()
{
    // Flipping Y negates the sine term, so a point at angle π/2 is found at 3π/2 afterwards.
    m_y_axis.Negate();
    m_axis = CrossAxis(m_x_axis, m_y_axis);
}

LcLAffine3f LcOgConic::MakeTransform() const
{
    // The axes are the matrix rows because points multiply from the left: (x, y, 0) gives x·X +
    // y·Y.
    LcLMatrix3f m(m_x_axis[0], m_x_axis[1], m_x_axis[2], m_y_axis[0], m_y_axis[1], m_y_axis[2], m_axis[0],
                  m_axis[1], m_axis[2]);
    return LcLAffine3f(m, m_location.Vec());
}

LcLAffine3f LcOgConic::MakeInverseTransform() const
{
    LcLMatrix3f m(m_x_axis[0], m_x_axis[1], m_x_axis[2], m_y_axis[0], m_y_axis[1], m_y_axis[2], m_axis[0],
                  m_axis[1], m_axis[2]);
    // X and Y need not be perpendicular, so a transpose would not do as the inverse.
    LcLMatrix3f inverse = m.Inverse();
    return LcLAffine3f(inverse, (-m_location.Vec()) * inverse);
}

LcLPos3f LcOgConic::LocalToModel(double x, double y) const
{
    return m_location + LocalToModelVec(x, y);
}

LcLVec3f LcOgConic::LocalToModelVec(double x, double y) const
{
    return x * m_x_axis.Vec() + y * m_y_axis.Vec();
}

double LcOgConic::AngleOf(const LcLVec3f &v) const
{
    double a = m_x_axis.AngleWithRef(LcLUnitVec3f(v), m_axis);
    // An angle of -π/2 becomes 3π/2. Tinier negatives become 0 below, since adding 2π to them
    // would round to 2π itself, outside the half-open range.
    if (a < -1e-16)
        return a + kTwoPi;
    if (a < 0.0)
        return 0.0;
    return a;
}
