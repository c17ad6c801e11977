// Plane construction, distances, transforms and the point-in-triangle test.
#include "plane/LcLPlane3f.h"

#include <cmath>

#include "string/LcUWideLiteral.h"
#include "vector/LcLVec.h"
#include "xml/LcUXMLStream.h"

// Builds planes of the form n·P = d with a unit normal, measures boxes against them, carries them
// through transforms and tests points against triangles. The transform functions take the inverse
// of the map applied to the points, and the LcLTransform3f overload picks the cheapest form its
// traits allow. The triangle test needs just the normal's direction to choose two coordinates,
// then works with barycentric weights in those.
int LcLPlane3f::SetValue(const LcLPos3f &p0, const LcLPos3f &p1, const LcLPos3f &p2)
{
    LcLVec3f n = (p1 - p0).Cross(p2 - p0);
    double len = n.Length();
    // Only an exactly zero area is refused, and the plane then keeps its old value.
    if (len == 0.0)
        return 0;
    n /= len;
    m_normal.SetUnitValue(n);
    // Any corner would do; (0, 0, 5), (1, 0, 5), (0, 1, 5) give the normal (0, 0, 1) and distance
    // 5.
    m_distance = m_normal.Dot(p0.Vec());
    return 1;
}

// Takes on each axis the box side towards which the normal points, so one corner replaces eight.
// For the plane x = 2 and a box from 0 to 5 in x this gives 3, and the minimum below gives −2.
double LcLPlane3f::MaxDistanceFromPlane(const LcLBox3f &box) const
{
    LcLPos3f corner;
    for (int i = 0; i < 3; ++i)
        corner[i] = m_normal[i] > 0.0 ? box.GetMax()[i] : box.GetMin()[i];
    return DistanceFromPlane(corner);
}

double LcLPlane3f::MinDistanceFromPlane(const LcLBox3f &box) const
{
    LcLPos3f corner;
    for (int i = 0; i < 3; ++i)
        corner[i] = m_normal[i] > 0.0 ? box.GetMin()[i] : box.GetMax()[i];
    return DistanceFromPlane(corner);
}

LcLPlane3f LcLPlane3f::RotatedBy(const LcLMatrix3f &m) const
{
    // Rotates the plane's point nearest the origin and measures it along the new normal. This
    // holds for rotations and uniform scales; other matrices bend normals differently and need
    // TransformedByInverse.
    LcLVec3f q = (m_normal.Vec() * m_distance) * m;
    LcLUnitVec3f n(m_normal.Vec() * m);
    return LcLPlane3f(n, n.Dot(q));
}

// The plane (n, d) as the coefficient four-vector (n, −d) maps under the
// inverse M of the point transform as M · (n, −d) taken as a column: that is
// the transpose action that keeps n·P − d = 0 for the moved points.
LcLPlane3f LcLPlane3f::TransformedByInverse(const LcLMatrix3f &m) const
{
    LcLVec3f n = m * m_normal.Vec();
    double s = 1.0 / n.Length();
    LcLUnitVec3f un;
    un.SetUnitValue(n * s);
    // Normal and distance must be rescaled together. Doubling all points means m is half the
    // identity: x = 3 gives the normal (0.5, 0, 0), s = 2 and distance 6.
    return LcLPlane3f(un, m_distance * s);
}

LcLPlane3f LcLPlane3f::TransformedByInverse(const LcLAffine3f &a) const
{
    LcLVec3f n = a.GetLinear() * m_normal.Vec();
    double s = 1.0 / n.Length();
    LcLUnitVec3f un;
    un.SetUnitValue(n * s);
    // Moving points by +10 in x means an inverse translation of −10, so the plane x = 3 gets the
    // distance 3 + 10 = 13.
    return LcLPlane3f(un, (m_distance - m_normal.Dot(a.GetTranslation())) * s);
}

LcLPlane3f LcLPlane3f::TransformedByInverse(const LcLMatrix4f &m) const
{
    const double *e = &m.GetValue()[0][0];
    double nx = m_normal[0], ny = m_normal[1], nz = m_normal[2], d = m_distance;
    LcLVec3f n(e[0] * nx + e[1] * ny + e[2] * nz - e[3] * d, e[4] * nx + e[5] * ny + e[6] * nz - e[7] * d,
               e[8] * nx + e[9] * ny + e[10] * nz - e[11] * d);
    double w = e[12] * nx + e[13] * ny + e[14] * nz - e[15] * d;
    double s = 1.0 / n.Length();
    LcLUnitVec3f un;
    un.SetUnitValue(n * s);
    // w is the fourth coefficient, which stands for minus the distance, hence the sign.
    return LcLPlane3f(un, -w * s);
}

LcLPlane3f LcLPlane3f::TransformedByInverse(const LcLTransform3f &t) const
{
    uint32_t traits = t.GetTraits();
    if (traits == 0)
        return *this;
    // Tested before the affine cases, which would ignore the projective part.
    if (traits & LcLTransform3f::ePROJECTIVE)
        return TransformedByInverse(t.Mat4());
    if (traits < 8)
        return TransformedByInverse(t.AffineLinearDirect());
    // t is the inverse of the points' motion, so its translation is negated to move the plane
    // along with them.
    if (traits == LcLTransform3f::eTRANSLATION)
        return TranslatedBy(-t.AffineTransDirect());
    return TransformedByInverse(t.AffineComplete());
}

// The distance comparison is strict, so a tolerance of 0 never matches, even for identical planes.
int LcLPlane3f::Equals(const LcLPlane3f &p, double normal_tolerance, double distance_tolerance) const
{
    return m_normal.Equals(p.m_normal, normal_tolerance) &&
           std::fabs(m_distance - p.m_distance) < distance_tolerance;
}

int LcLPlane3f::IsPointInTriangle(const LcLPos3f &p, const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c,
                                  LcLVec3f *weights)
{
    LcLVec3f n = (b - a).Cross(c - a);
    double len = n.Length();
    if (len < LcLVec::m_resop)
        return 0;
    n /= len;
    LcLUnitVec3f un;
    un.SetUnitValue(n);
    return IsPointInTriangle(p, un, a, b, c, weights);
}

// Barycentric test in the coordinate plane that drops the normal's dominant
// axis; the two kept axes stay in cyclic order so the triangle's winding is
// preserved. Bounds are inclusive: edges and vertices are inside.
int LcLPlane3f::IsPointInTriangle(const LcLPos3f &p, const LcLUnitVec3f &normal, const LcLPos3f &a,
                                  const LcLPos3f &b, const LcLPos3f &c, LcLVec3f *weights)
{
    double ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    int u, v;
    if (ax > ay && ax > az) {
        u = 1;
        v = 2;
    } else if (ay > az) {
        u = 2;
        v = 0;
    } else {
        u = 0;
        v = 1;
    }
    // The dropped coordinate is never read, so a point off the plane is judged by its projection
    // along that axis.
    double bu = b[u] - a[u], bv = b[v] - a[v];
    double cu = c[u] - a[u], cv = c[v] - a[v];
    double pu = p[u] - a[u], pv = p[v] - a[v];

    double den = cv * bu - bv * cu;
    if (!(den != 0.0) || std::isnan(den))
        return 0;
    // Solves p = wb·b + wc·c relative to a. With a = (0, 0), b = (4, 0), c = (0, 4) and p = (1,
    // 2), den is 16, wc is 8 / 16 = 0.5 and wb is 1 / 4 = 0.25, so the weights are (0.25, 0.25,
    // 0.5).
    double wc = (pv * bu - bv * pu) / den;
    if (!(wc >= 0.0 && wc <= 1.0))
        return 0;
    double wb;
    // wb can come from either coordinate; the second is used unless b's extent there is too small
    // to divide by.
    if (std::fabs(bv) > LcLVec::m_resop) {
        wb = (pv - cv * wc) / bv;
    } else {
        if (bu == 0.0)
            return 0;
        wb = (pu - cu * wc) / bu;
    }
    if (!(wb >= 0.0) || !(wb + wc <= 1.0))
        return 0;
    if (weights)
        weights->SetValue(1.0 - wb - wc, wb, wc);
    return 1;
}

// ---------------------------------------------------------------------------
// XML form
// ---------------------------------------------------------------------------

namespace
{
constexpr LcUWideLiteral kPlane(u"plane");
constexpr LcUWideLiteral kDistance(u"distance");
constexpr LcUWideLiteral kVec3f(u"vec3f");
} // namespace

void LcLPlane3f::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kPlane);
    stream->ValueDouble(kDistance, &m_distance);
    // Must stay between BeginElement and EndElement, so that the normal nests inside the plane
    // element.
    stream->ChildElement(kVec3f, LcLUnitVec3f::elementCallback, &m_normal);
    stream->EndElement();
}

// data must point to an LcLPlane3f, since the cast checks nothing.
void LcLPlane3f::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcLPlane3f *>(data)->SerialiseXML(stream);
}
