// Planes, rays, segments and lines: construction, distances, transforms,
// closest points and intersections, with the degenerate cases that must
// report 0 and leave their outputs alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "matrix/LcLAffine3f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "plane/LcLLine3f.h"
#include "plane/LcLPlane3f.h"
#include "plane/LcLRay3f.h"
#include "plane/LcLSegment3f.h"
#include "rotation/LcLRotation3f.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLVec.h"

namespace
{

void ExpectVec(const LcLBaseVec3f &v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}

// A general affine map and the same map in the other three forms.
struct Motion
{
    LcLAffine3f affine;
    LcLMatrix4f matrix;
    LcLTransform3f transform;
    Motion()
        : affine(LcLMatrix3f(LcLRotation3f(LcLUnitVec3f(1, -2, 0.5), 0.9)) *
                     LcLMatrix3f(2, 0, 0, 0.3, 1.5, 0, 0, 0, 0.7),
                 LcLVec3f(3, -1, 4)),
          matrix(affine), transform(affine)
    {}
};

} // namespace

TEST(Plane, ConstructionAndDistances)
{
    LcLPlane3f p(LcLUnitVec3f(0, 0, 1), LcLPos3f(4, 5, 2));
    EXPECT_DOUBLE_EQ(p.GetDistance(), 2.0);
    EXPECT_DOUBLE_EQ(p.DistanceFromPlane(LcLPos3f(9, 9, 5)), 3.0);
    EXPECT_EQ(p.IsInHalfspace(LcLPos3f(0, 0, 2)), 1);
    EXPECT_EQ(p.IsInHalfspace(LcLPos3f(0, 0, 1.999)), 0);
    p.Offset(1.0);
    EXPECT_DOUBLE_EQ(p.GetDistance(), 3.0);

    // Counter-clockwise points seen from +z give the normal +z.
    LcLPlane3f q;
    ASSERT_EQ(q.SetValue(LcLPos3f(0, 0, 1), LcLPos3f(2, 0, 1), LcLPos3f(0, 3, 1)), 1);
    ExpectVec(q.GetNormal(), 0, 0, 1);
    EXPECT_DOUBLE_EQ(q.GetDistance(), 1.0);
    LcLPlane3f opposite = q.Opposite();
    EXPECT_DOUBLE_EQ(opposite.DistanceFromPlane(LcLPos3f(0, 0, 5)), -4.0);
    q.Negate();
    EXPECT_TRUE(q == opposite);
}

TEST(Plane, ThreeDegeneratePointsLeaveThePlane)
{
    const LcLPos3f cases[][3] = {
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, // coincident
        {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}}, // collinear
        {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}}, // two coincident
    };
    for (const auto &c : cases) {
        LcLPlane3f p(LcLUnitVec3f(0, 1, 0), 7.0);
        EXPECT_EQ(p.SetValue(c[0], c[1], c[2]), 0);
        EXPECT_TRUE(p == LcLPlane3f(LcLUnitVec3f(0, 1, 0), 7.0));
    }
}

TEST(Plane, BoxDistancesPickTheExtremeCorners)
{
    LcLBox3f box(LcLPos3f(-1, -2, -3), LcLPos3f(1, 2, 3));
    LcLPlane3f p(LcLUnitVec3f(1, -1, 0), 0.0);
    double s = std::sqrt(0.5);
    EXPECT_NEAR(p.MaxDistanceFromPlane(box), (1 + 2) * s, 1e-12);
    EXPECT_NEAR(p.MinDistanceFromPlane(box), -(1 + 2) * s, 1e-12);
    // A normal along an axis: the zero components take either corner.
    LcLPlane3f z(LcLUnitVec3f(0, 0, 1), 1.0);
    EXPECT_DOUBLE_EQ(z.MaxDistanceFromPlane(box), 2.0);
    EXPECT_DOUBLE_EQ(z.MinDistanceFromPlane(box), -4.0);
}

// A point on the plane stays on the moved plane, a point in its half-space
// stays inside, for every kind of transform; the inverse forms undo it.
TEST(Plane, TransformsKeepIncidenceAndSide)
{
    Motion m;
    LcLPlane3f plane(LcLUnitVec3f(1, 2, -2), 1.5);
    const LcLPos3f on[] = {LcLPos3f(1.5 / 3 * 1, 1.5 / 3 * 2, 1.5 / 3 * -2), LcLPos3f(4.5, 0.0, 0.0)};
    LcLPos3f inside(3, 3, -3);
    ASSERT_GT(plane.DistanceFromPlane(inside), 0.0);

    const LcLPlane3f moved[] = {plane.TransformedBy(m.affine.GetLinear()), plane.TransformedBy(m.affine),
                                plane.TransformedBy(m.matrix), plane.TransformedBy(m.transform)};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(moved[k].GetNormal().Vec().Length(), 1.0, 1e-12);
        for (const LcLPos3f &p : on) {
            LcLPos3f image = k == 0 ? (p.Vec() * m.affine.GetLinear()).Pos() : p * m.affine;
            EXPECT_NEAR(moved[k].DistanceFromPlane(image), 0.0, 1e-12);
        }
        LcLPos3f image = k == 0 ? (inside.Vec() * m.affine.GetLinear()).Pos() : inside * m.affine;
        EXPECT_GT(moved[k].DistanceFromPlane(image), 0.0);
    }
    EXPECT_TRUE(moved[1].Equals(moved[2], 1e-12, 1e-12));
    EXPECT_TRUE(moved[1].Equals(moved[3], 1e-12, 1e-12));

    LcLPlane3f back = moved[1];
    back.InverseTransform(m.affine);
    EXPECT_TRUE(back.Equals(plane, 1e-12, 1e-12));
    back = moved[2];
    back.InverseTransform(m.matrix);
    EXPECT_TRUE(back.Equals(plane, 1e-12, 1e-12));

    // Translation-only and identity transforms take their short paths.
    LcLTransform3f t;
    EXPECT_TRUE(plane.TransformedBy(t) == plane);
    t.MakeTranslation(LcLVec3f(1, 1, 1));
    EXPECT_TRUE(plane.TransformedBy(t).Equals(plane.TranslatedBy(LcLVec3f(1, 1, 1)), 1e-15, 1e-15));
    EXPECT_NEAR(plane.TranslatedBy(LcLVec3f(1, 1, 1)).GetDistance(), 1.5 + (1 + 2 - 2) / 3.0, 1e-15);
}

TEST(Plane, RotateMovesNearestPointAndNormal)
{
    LcLMatrix3f quarter(LcLRotation3f(LcLUnitVec3f(0, 0, 1), std::acos(-1.0) / 2));
    LcLPlane3f p(LcLUnitVec3f(1, 0, 0), 2.0);
    LcLPlane3f r = p.RotatedBy(quarter);
    ExpectVec(r.GetNormal(), 0, 1, 0);
    EXPECT_NEAR(r.GetDistance(), 2.0, 1e-12);
    // A scaling matrix scales the nearest point; the normal is renormalised.
    LcLPlane3f s = p.RotatedBy(LcLMatrix3f(3, 0, 0, 0, 1, 0, 0, 0, 1));
    ExpectVec(s.GetNormal(), 1, 0, 0);
    EXPECT_DOUBLE_EQ(s.GetDistance(), 6.0);
}

TEST(Plane, EqualsTolerances)
{
    LcLPlane3f a(LcLUnitVec3f(0, 0, 1), 1.0);
    LcLPlane3f b(LcLUnitVec3f(0, 0, 1), 1.25);
    EXPECT_EQ(a.Equals(b, 1e-12, 0.25), 0); // the distance test is strict
    EXPECT_EQ(a.Equals(b, 1e-12, 0.2500001), 1);
    EXPECT_EQ(a.Equals(a.Opposite(), 1.0, 10.0), 0);
    EXPECT_TRUE(a != b);
}

// Point-in-triangle on every dominant axis, with the vertices, edges and
// weights the inclusive test reports.
TEST(Plane, PointInTriangle)
{
    struct Tri
    {
        LcLPos3f a, b, c;
    };
    const Tri tris[] = {
        {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}},    // normal +z
        {{0, 0, 0}, {0, 4, 0}, {0, 0, 4}},    // normal +x
        {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}},    // normal +y
        {{1, 2, 3}, {0, 4, 3.5}, {-1, 2, 7}}, // general
    };
    for (const Tri &t : tris) {
        LcLVec3f w;
        EXPECT_EQ(LcLPlane3f::IsPointInTriangle(t.a, t.a, t.b, t.c, &w), 1);
        ExpectVec(w, 1, 0, 0);
        EXPECT_EQ(LcLPlane3f::IsPointInTriangle(t.b, t.a, t.b, t.c, &w), 1);
        ExpectVec(w, 0, 1, 0);
        EXPECT_EQ(LcLPlane3f::IsPointInTriangle(t.c, t.a, t.b, t.c, &w), 1);
        ExpectVec(w, 0, 0, 1);
        LcLPos3f mid = t.a + (t.b - t.a) * 0.5;
        EXPECT_EQ(LcLPlane3f::IsPointInTriangle(mid, t.a, t.b, t.c, &w), 1);
        ExpectVec(w, 0.5, 0.5, 0);
        LcLPos3f inner = t.a + (t.b - t.a) * 0.2 + (t.c - t.a) * 0.3;
        EXPECT_EQ(LcLPlane3f::IsPointInTriangle(inner, t.a, t.b, t.c, nullptr), 1);
        // Off the plane the point is projected along the normal's dominant axis.
        LcLVec3f n = (t.b - t.a).Cross(t.c - t.a);
        int k = std::fabs(n[0]) > std::fabs(n[1]) && std::fabs(n[0]) > std::fabs(n[2]) ? 0
                : std::fabs(n[1]) > std::fabs(n[2])                                    ? 1
                                                                                       : 2;
        LcLVec3f off(0, 0, 0);
        off[k] = 0.5;
        EXPECT_EQ(LcLPlane3f::IsPointInTriangle(inner + off, t.a, t.b, t.c, &w), 1);
        ExpectVec(w, 0.5, 0.2, 0.3, 1e-12);
        LcLPos3f outside = t.a + (t.b - t.a) * 0.6 + (t.c - t.a) * 0.6;
        EXPECT_EQ(LcLPlane3f::IsPointInTriangle(outside, t.a, t.b, t.c, &w), 0);
        EXPECT_EQ(LcLPlane3f::IsPointInTriangle(t.a - (t.b - t.a) * 0.01, t.a, t.b, t.c, nullptr), 0);
    }
    // Degenerate triangles are never hit.
    LcLPos3f a(0, 0, 0), b(1, 1, 1), c(2, 2, 2);
    EXPECT_EQ(LcLPlane3f::IsPointInTriangle(b, a, b, c, nullptr), 0);
    EXPECT_EQ(LcLPlane3f::IsPointInTriangle(a, a, a, a, nullptr), 0);
    // A not-a-number point is outside, not inside.
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(LcLPlane3f::IsPointInTriangle(LcLPos3f(nan, 0, 0), tris[0].a, tris[0].b, tris[0].c, nullptr),
              0);
}

TEST(Ray, ConstructionNegateAndTransforms)
{
    LcLRay3f r(LcLPos3f(1, 1, 1), LcLPos3f(1, 1, 4));
    ExpectVec(r.GetDirection(), 0, 0, 1);
    LcLRay3f zero(LcLPos3f(1, 1, 1), LcLPos3f(1, 1, 1));
    ExpectVec(zero.GetDirection(), 0, 0, 0, 0);
    LcLRay3f o = r.Opposite();
    ExpectVec(o.GetStart(), 1, 1, 1, 0);
    ExpectVec(o.GetDirection(), 0, 0, -1, 0);

    // Mapped by a scaling transform the direction stays a unit vector; only
    // rotated by the scaling matrix it keeps the scale.
    LcLMatrix3f scale(1, 0, 0, 0, 1, 0, 0, 0, 3);
    ExpectVec(r.TransformedBy(scale).GetDirection(), 0, 0, 1);
    ExpectVec(r.TransformedBy(scale).GetStart(), 1, 1, 3);
    ExpectVec(r.RotatedBy(scale).GetDirection(), 0, 0, 3);
    Motion m;
    LcLRay3f moved[] = {r.TransformedBy(m.affine), r.TransformedBy(m.matrix), r.TransformedBy(m.transform)};
    for (const LcLRay3f &x : moved) {
        EXPECT_TRUE(x.Equals(moved[0], 1e-14, 1e-12));
        EXPECT_NEAR(x.GetDirection().Vec().Length(), 1.0, 1e-14);
    }
    ExpectVec(moved[0].GetStart(), (r.GetStart() * m.affine)[0], (r.GetStart() * m.affine)[1],
              (r.GetStart() * m.affine)[2]);
    EXPECT_TRUE(r.TranslatedBy(LcLVec3f(1, 0, 0)) == LcLRay3f(LcLPos3f(2, 1, 1), LcLUnitVec3f(0, 0, 1)));
}

TEST(Segment, NegateEqualsAndTransforms)
{
    LcLSegment3f s(LcLPos3f(0, 0, 0), LcLPos3f(1, 2, 3));
    LcLSegment3f n = s;
    n.Negate();
    ExpectVec(n.GetStart(), 1, 2, 3, 0);
    ExpectVec(n.GetEnd(), 0, 0, 0, 0);
    EXPECT_TRUE(n == s.Opposite());
    // Differing only at the start: the second tolerance decides.
    LcLSegment3f t(LcLPos3f(0.5, 0, 0), LcLPos3f(1, 2, 3));
    EXPECT_EQ(s.Equals(t, 0.0, 0.5), 1);
    EXPECT_EQ(s.Equals(t, 1.0, 0.4), 0);
    Motion m;
    LcLSegment3f a = s.TransformedBy(m.affine), b = s.TransformedBy(m.matrix),
                 c = s.TransformedBy(m.transform);
    EXPECT_TRUE(a.Equals(b, 1e-12, 1e-12));
    EXPECT_TRUE(a.Equals(c, 1e-12, 1e-12));
    EXPECT_TRUE(s.RotatedBy(m.affine.GetLinear()) == s.TransformedBy(m.affine.GetLinear()));
}

TEST(Line, NormalFormAndClosestPoint)
{
    LcLLine3f l(LcLPos3f(5, 5, 5), LcLUnitVec3f(1, 0, 0));
    ExpectVec(l.GetPoint(), 0, 5, 5, 0);
    EXPECT_DOUBLE_EQ(l.DistanceFromOrigin(), std::sqrt(50.0));
    EXPECT_DOUBLE_EQ(l.ClosestPointParameter(LcLPos3f(7, 0, 0)), 7.0);
    ExpectVec(l.ClosestPoint(LcLPos3f(7, 0, 0)), 7, 5, 5);
    EXPECT_DOUBLE_EQ(l.DistanceFromLine(LcLPos3f(7, 5, 8)), 3.0);

    // From two points, a ray and a segment: the same line.
    LcLLine3f p(LcLPos3f(1, 5, 5), LcLPos3f(3, 5, 5));
    LcLLine3f r(LcLRay3f(LcLPos3f(-2, 5, 5), LcLUnitVec3f(1, 0, 0)));
    LcLLine3f s(LcLSegment3f(LcLPos3f(9, 5, 5), LcLPos3f(10, 5, 5)));
    EXPECT_TRUE(p == l);
    EXPECT_TRUE(r == l);
    EXPECT_TRUE(s == l);
    // Negate keeps the foot.
    LcLLine3f n = l.Opposite();
    ExpectVec(n.GetPoint(), 0, 5, 5, 0);
    ExpectVec(n.GetDirection(), -1, 0, 0, 0);
    EXPECT_EQ(n.Equals(l, 1.0, 1e-9), 0);
    // Translate and transforms keep the normal form.
    LcLLine3f t = l.TranslatedBy(LcLVec3f(3, 1, 0));
    ExpectVec(t.GetPoint(), 0, 6, 5, 0);
    Motion m;
    LcLLine3f moved[] = {l.TransformedBy(m.affine), l.TransformedBy(m.matrix), l.TransformedBy(m.transform)};
    for (const LcLLine3f &x : moved) {
        EXPECT_TRUE(x.Equals(moved[0], 1e-14, 1e-12));
        EXPECT_NEAR(x.GetPoint().Vec().Dot(x.GetDirection()), 0.0, 1e-12);
        // The images of two points of the line lie on the moved line.
        EXPECT_NEAR(x.DistanceFromLine(LcLPos3f(1, 5, 5) * m.affine), 0.0, 1e-12);
        EXPECT_NEAR(x.DistanceFromLine(LcLPos3f(-4, 5, 5) * m.affine), 0.0, 1e-12);
    }
    LcLLine3f rotated = l.RotatedBy(LcLMatrix3f(LcLRotation3f(LcLUnitVec3f(0, 0, 1), std::acos(-1.0) / 2)));
    ExpectVec(rotated.GetDirection(), 0, 1, 0);
    ExpectVec(rotated.GetPoint(), -5, 0, 5);
}

TEST(Line, FromTwoPlanes)
{
    LcLLine3f l;
    ASSERT_EQ(l.SetValue(LcLPlane3f(LcLUnitVec3f(1, 0, 0), 1.0), LcLPlane3f(LcLUnitVec3f(0, 1, 0), 2.0)), 1);
    ExpectVec(l.GetDirection(), 0, 0, 1, 0);
    ExpectVec(l.GetPoint(), 1, 2, 0, 0);

    // A general pair: the line lies in both planes, whichever axis anchors it.
    const LcLPlane3f pairs[][2] = {
        {LcLPlane3f(LcLUnitVec3f(1, 2, 3), 4.0), LcLPlane3f(LcLUnitVec3f(-2, 0.5, 1), -1.0)},
        {LcLPlane3f(LcLUnitVec3f(0, 1, 1), 2.0), LcLPlane3f(LcLUnitVec3f(0, 1, -1), 0.5)}, // along x
        {LcLPlane3f(LcLUnitVec3f(1, 0, 1), 2.0), LcLPlane3f(LcLUnitVec3f(1, 0, -1), 0.5)}, // along y
    };
    for (const auto &pr : pairs) {
        ASSERT_EQ(l.SetValue(pr[0], pr[1]), 1);
        for (double t : {-10.0, 0.0, 3.0}) {
            LcLPos3f x = l.PointAt(t);
            EXPECT_NEAR(pr[0].DistanceFromPlane(x), 0.0, 1e-12);
            EXPECT_NEAR(pr[1].DistanceFromPlane(x), 0.0, 1e-12);
        }
        LcLVec3f d = pr[0].GetNormal().Cross(pr[1].GetNormal());
        EXPECT_GT(l.GetDirection().Dot(d), 0.0);
    }

    // Parallel planes, facing the same or the opposite way, or equal: 0, line kept.
    const LcLLine3f before(LcLPos3f(1, 2, 3), LcLUnitVec3f(0, 1, 0));
    const LcLPlane3f parallel[][2] = {
        {LcLPlane3f(LcLUnitVec3f(0, 0, 1), 1.0), LcLPlane3f(LcLUnitVec3f(0, 0, 1), 2.0)},
        {LcLPlane3f(LcLUnitVec3f(0, 0, 1), 1.0), LcLPlane3f(LcLUnitVec3f(0, 0, -1), 2.0)},
        {LcLPlane3f(LcLUnitVec3f(1, 1, 0), 1.0), LcLPlane3f(LcLUnitVec3f(1, 1, 0), 1.0)},
        {LcLPlane3f(LcLUnitVec3f(0, 0, 0), 0.0), LcLPlane3f(LcLUnitVec3f(1, 0, 0), 1.0)}, // zero normal
    };
    for (const auto &pr : parallel) {
        l = before;
        EXPECT_EQ(l.SetValue(pr[0], pr[1]), 0);
        EXPECT_TRUE(l == before);
    }
}

TEST(Line, ClosestPointsOfTwoLines)
{
    LcLLine3f a(LcLPos3f(0, 0, 0), LcLUnitVec3f(1, 0, 0));
    LcLLine3f b(LcLPos3f(0, 0, 2), LcLUnitVec3f(0, 1, 0));
    b = b.TranslatedBy(LcLVec3f(3, 0, 0));
    LcLPos3f p, q;
    ASSERT_EQ(a.ClosestPoints(b, &p, &q), 1);
    ExpectVec(p, 3, 0, 0);
    ExpectVec(q, 3, 0, 2);
    double s, t;
    ASSERT_EQ(a.ClosestPointsParameters(b, &s, &t), 1);
    EXPECT_NEAR(s, 3.0, 1e-12);
    EXPECT_NEAR(t, 0.0, 1e-12);

    // Parallel (same or opposite direction, coincident) and zero directions:
    // 0, outputs untouched.
    const LcLLine3f others[] = {
        LcLLine3f(LcLPos3f(0, 1, 0), LcLUnitVec3f(1, 0, 0)),
        LcLLine3f(LcLPos3f(0, 1, 0), LcLUnitVec3f(-1, 0, 0)),
        a,
        LcLLine3f(LcLPos3f(0, 1, 0), LcLPos3f(0, 1, 0)),
    };
    for (const LcLLine3f &o : others) {
        s = t = 42.0;
        p.SetValue(7, 7, 7);
        q = p;
        EXPECT_EQ(a.ClosestPointsParameters(o, &s, &t), 0);
        EXPECT_EQ(a.ClosestPoints(o, &p, &q), 0);
        EXPECT_EQ(s, 42.0);
        EXPECT_EQ(t, 42.0);
        ExpectVec(p, 7, 7, 7, 0);
        ExpectVec(q, 7, 7, 7, 0);
    }
}

TEST(Line, PlaneIntersection)
{
    LcLLine3f l(LcLPos3f(1, 2, 0), LcLUnitVec3f(0, 0, 1));
    LcLPlane3f p(LcLUnitVec3f(0, 0, -1), -5.0); // z = 5
    LcLPos3f x;
    double t;
    EXPECT_EQ(l.Intersects(p), 1);
    ASSERT_EQ(l.IntersectParameter(p, &t), 1);
    EXPECT_DOUBLE_EQ(t, 5.0);
    ASSERT_EQ(l.Intersect(p, &x), 1);
    ExpectVec(x, 1, 2, 5, 0);

    // Parallel to the plane, or a zero normal or direction: 0, x untouched.
    const LcLPlane3f parallel[] = {LcLPlane3f(LcLUnitVec3f(1, 0, 0), 3.0),
                                   LcLPlane3f(LcLUnitVec3f(0, 0, 0), 3.0)};
    for (const LcLPlane3f &q : parallel) {
        x.SetValue(9, 9, 9);
        t = 9.0;
        EXPECT_EQ(l.Intersects(q), 0);
        EXPECT_EQ(l.IntersectParameter(q, &t), 0);
        EXPECT_EQ(l.Intersect(q, &x), 0);
        ExpectVec(x, 9, 9, 9, 0);
        EXPECT_EQ(t, 9.0);
    }
    LcLLine3f degenerate(LcLPos3f(1, 1, 1), LcLPos3f(1, 1, 1));
    EXPECT_EQ(degenerate.Intersect(p, &x), 0);
    // A not-a-number direction never reports a meeting point.
    LcLLine3f nanLine;
    double nan = std::numeric_limits<double>::quiet_NaN();
    nanLine.SetNormalizedValue(LcLPos3f(0, 0, 0), LcLVec3f(nan, 0, 0));
    EXPECT_EQ(nanLine.IntersectParameter(p, &t), 0);
}

TEST(Line, TriangleIntersection)
{
    LcLPos3f a(0, 0, 1), b(4, 0, 1), c(0, 4, 1);
    struct Case
    {
        LcLPos3f p;
        LcLUnitVec3f d;
        int hit;
        double x, y, z;
    };
    const Case cases[] = {
        {{1, 1, 5}, {0, 0, -1}, 1, 1, 1, 1}, // through the inside
        {{1, 1, 5}, {0, 0, 1}, 1, 1, 1, 1},  // a line, not a ray: the direction does not matter
        {{0, 0, 5}, {0, 0, -1}, 1, 0, 0, 1}, // through a vertex
        {{2, 2, 5}, {0, 0, -1}, 1, 2, 2, 1}, // through the hypotenuse
        {{3, 3, 5}, {0, 0, -1}, 0, 3, 3, 1}, // misses, the point is still written
        {{-1, 1, 0}, {1, 0, 1}, 1, 0, 1, 1}, // oblique
    };
    for (const Case &k : cases) {
        LcLLine3f l(k.p, k.d);
        LcLPos3f x;
        LcLVec3f w;
        EXPECT_EQ(l.Intersect(a, b, c, &x, &w), k.hit);
        ExpectVec(x, k.x, k.y, k.z);
        if (k.hit) {
            LcLVec3f back = a.Vec() * w[0] + b.Vec() * w[1] + c.Vec() * w[2];
            ExpectVec(back, k.x, k.y, k.z);
        }
    }
    // Parallel to the triangle and degenerate triangles: 0, x untouched.
    LcLPos3f x(8, 8, 8);
    EXPECT_EQ(LcLLine3f(LcLPos3f(1, 1, 1), LcLUnitVec3f(1, 0, 0)).Intersect(a, b, c, &x, nullptr), 0);
    EXPECT_EQ(LcLLine3f(LcLPos3f(1, 1, 5), LcLUnitVec3f(0, 0, 1)).Intersect(a, a, c, &x, nullptr), 0);
    EXPECT_EQ(
        LcLLine3f(LcLPos3f(1, 1, 5), LcLUnitVec3f(0, 0, 1)).Intersect(a, b, a + (b - a) * 2.0, &x, nullptr),
        0);
    ExpectVec(x, 8, 8, 8, 0);
}
