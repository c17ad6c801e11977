// Line construction in normal form, closest points and intersections.
#include "plane/LcLLine3f.h"

#include <cmath>

#include "vector/LcLVec.h"

// Builds infinite lines, finds where they meet planes and triangles or come closest to each other,
// and moves them by matrices. Most paths end in this function, which removes from p its component
// along d; that gives the foot of the perpendicular only if d has unit length. The queries compute
// a parameter first and turn it into a point with PointAt, so a parallel case can be refused
// before a point is written.
void LcLLine3f::SetValue(const LcLPos3f &p, const LcLUnitVec3f &d)
{
    m_direction = d;
    m_point = p - d.Vec() * d.Dot(p.Vec());
}

void LcLLine3f::SetValue(const LcLPos3f &p, const LcLPos3f &q)
{
    SetValue(p, LcLUnitVec3f(q - p));
}

// The point is anchored where the line crosses the coordinate plane most
// nearly perpendicular to it (coordinate g = 0), and the two other
// coordinates solve the plane equations by Cramer's rule; the determinant of
// that 2×2 system is the g component of normal₁ × normal₂.
int LcLLine3f::SetValue(const LcLPlane3f &p1, const LcLPlane3f &p2)
{
    const LcLUnitVec3f &n1 = p1.GetNormal();
    const LcLUnitVec3f &n2 = p2.GetNormal();
    LcLVec3f c = n1.Cross(n2);
    double len = c.Length();
    // For unit normals this length is the sine of the angle between the planes. The negated test
    // refuses a NaN too, and nothing has been stored yet.
    if (!(len > LcLVec::m_resnor))
        return 0;
    double ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);
    int g;
    if (az >= ax && az >= ay)
        g = 2;
    else if (ay >= ax)
        g = 1;
    else
        g = 0;
    int l = (g + 1) % 3, h = (g + 2) % 3;
    double d1 = p1.GetDistance(), d2 = p2.GetDistance();
    LcLPos3f point;
    point[g] = 0.0;
    // For the planes x = 2 and y = 3 the cross product is (0, 0, 1), so g = 2, l = 0, h = 1 and
    // the point is (2, 3, 0).
    point[l] = (d1 * n2[h] - d2 * n1[h]) / c[g];
    point[h] = (d2 * n1[l] - d1 * n2[l]) / c[g];
    m_point = point;
    // Normalised only now, because the divisions above need c[g] as the unscaled determinant.
    c /= len;
    m_direction.SetUnitValue(c);
    return 1;
}

int LcLLine3f::ClosestPointsParameters(const LcLLine3f &other, double *s, double *t) const
{
    const LcLVec3f &d1 = m_direction.Vec();
    const LcLVec3f &d2 = other.m_direction.Vec();
    LcLVec3f w = m_point - other.m_point;
    double a = d1.Dot(d1), b = d1.Dot(d2), c = d2.Dot(d2), d = d1.Dot(w), e = d2.Dot(w);
    // For unit directions this is the squared sine of the angle between the lines.
    double den = a * c - b * b;
    if (den == 0.0 || std::isnan(den))
        return 0;
    *s = (b * e - c * d) / den;
    *t = (a * e - b * d) / den;
    return 1;
}

int LcLLine3f::ClosestPoints(const LcLLine3f &other, LcLPos3f *p, LcLPos3f *q) const
{
    double s, t;
    if (!ClosestPointsParameters(other, &s, &t))
        return 0;
    *p = PointAt(s);
    *q = other.PointAt(t);
    return 1;
}

int LcLLine3f::IntersectParameter(const LcLPlane3f &plane, double *t) const
{
    double e = m_direction.Dot(plane.GetNormal());
    if (e == 0.0 || std::isnan(e))
        return 0;
    *t = (plane.GetDistance() - plane.GetNormal().Dot(m_point.Vec())) / e;
    return 1;
}

int LcLLine3f::Intersect(const LcLPlane3f &plane, LcLPos3f *x) const
{
    double t;
    if (!IntersectParameter(plane, &t))
        return 0;
    *x = PointAt(t);
    return 1;
}

int LcLLine3f::Intersect(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c, LcLPos3f *x,
                         LcLVec3f *weights) const
{
    LcLVec3f n = (b - a).Cross(c - a);
    double len = n.Length();
    // The length is twice the triangle's area, so slivers are refused before the division.
    if (len < LcLVec::m_resop)
        return 0;
    n /= len;
    LcLUnitVec3f un;
    un.SetUnitValue(n);
    double e = m_direction.Dot(n);
    // Stricter than the plane version, which refuses only an exact zero.
    if (-LcLVec::m_resnor < e && e < LcLVec::m_resnor)
        return 0;
    double t = un.Dot(a - m_point) / e;
    return IntersectParameter(a, b, c, un, t, x, weights);
}

int LcLLine3f::IntersectParameter(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c,
                                  const LcLUnitVec3f &normal, double t, LcLPos3f *x, LcLVec3f *weights) const
{
    *x = PointAt(t);
    return LcLPlane3f::IsPointInTriangle(*x, normal, a, b, c, weights);
}

// The matrix must preserve lengths, since the mapped direction is stored as a unit vector without
// being normalised.
void LcLLine3f::Rotate(const LcLMatrix3f &m)
{
    LcLPos3f p = (m_point.Vec() * m).Pos();
    LcLUnitVec3f d;
    d.SetUnitValue(m_direction.Vec() * m);
    SetValue(p, d);
}

// Mapping two points and normalising their difference lets the matrix scale or shear as well.
void LcLLine3f::Transform(const LcLMatrix3f &m)
{
    LcLPos3f q = ((m_point + m_direction.Vec()).Vec() * m).Pos();
    SetValue((m_point.Vec() * m).Pos(), q);
}

void LcLLine3f::Transform(const LcLAffine3f &a)
{
    LcLPos3f q = (m_point + m_direction.Vec()) * a;
    SetValue(m_point * a, q);
}

void LcLLine3f::Transform(const LcLMatrix4f &m)
{
    LcLPos3f p = m_point * m;
    LcLPos3f q = (m_point + m_direction.Vec()) * m;
    SetValue(p, LcLUnitVec3f(q - p));
}

void LcLLine3f::Transform(const LcLTransform3f &t)
{
    LcLPos3f p = m_point * t;
    LcLPos3f q = (m_point + m_direction.Vec()) * t;
    SetValue(p, LcLUnitVec3f(q - p));
}
