// Degenerate inputs and the fixed rules of the surface kinds: poles, apexes,
// zero radii, rejected setters, split rules, rational free-form surfaces and
// B-spline parameters outside the knot range.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "bspline/LcOgBSplineLib.h"
#include "surface/LcOgSplitPoint.h"
#include "tests/surface/SurfaceTestSupport.h"

using namespace surftest;

namespace
{

// False if a coordinate is NaN or infinite.
bool Finite(const LcLPos3f &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

TEST(SurfaceDegenerate, PolesApexesAndZeroRadiiGiveDefinedResults)
{
    const LcLPos3f loc(1.0, 2.0, 3.0);
    const LcLVec3f x(0.0, 1.0, 0.0), y(0.0, 0.0, 1.0); // main axis (1, 0, 0)

    LcOgSphericalSurface sphere(loc, x, y, 2.0);
    struct
    {
        LcLPos3f p;
        double u, v;
    } sphereCases[] = {
        {LcLPos3f(3.0, 2.0, 3.0), 0.0, kPi / 2},   // L + R Z
        {LcLPos3f(-1.0, 2.0, 3.0), 0.0, -kPi / 2}, // L - R Z
        {loc, 0.0, -kPi / 2},                      // the centre
    };
    // Longitude has no meaning at a pole or at the centre, so u must fall back to 0. The centre
    // has no latitude either and is reported as the south pole, v = -pi/2.
    for (const auto &c : sphereCases) {
        LcLPos2f uv = sphere.Parameters(c.p);
        EXPECT_DOUBLE_EQ(uv[0], c.u);
        EXPECT_DOUBLE_EQ(uv[1], c.v);
    }
    // Du vanishes at the pole, so the normal cannot be taken from Du x Dv there. It must still be
    // the main axis (1, 0, 0).
    LcLUnitVec3f north = sphere.Normal(1.0, kPi / 2);
    EXPECT_NEAR(north[0], 1.0, 1e-12);

    // Zero radii: every point is the centre or axis, the normals stay unit.
    LcOgSphericalSurface dot(loc, x, y, 0.0);
    // The tolerance is 0: a zero radius has to give back the location exactly.
    EXPECT_TRUE(dot.Value(1.0, 0.5).Equals(loc, 0.0));
    EXPECT_NEAR(dot.Normal(1.0, 0.5).Vec().Length(), 1.0, 1e-12);
    LcOgCylindricalSurface line(loc, x, y, 0.0);
    // A derivative round the axis shrinks to nothing with the radius, so a unit normal here has to
    // come from the angle alone.
    EXPECT_NEAR(line.Normal(2.0, 1.0).Vec().Length(), 1.0, 1e-12);
    // The point lies on the axis, 2.5 - 1.0 = 1.5 from the location, which is its v; u falls back
    // to 0.
    LcLPos2f onAxis = line.Parameters(LcLPos3f(2.5, 2.0, 3.0));
    EXPECT_DOUBLE_EQ(onAxis[0], 0.0);
    EXPECT_DOUBLE_EQ(onAxis[1], 1.5);

    // A cone with its apex at the location: the apex inverts to (0, 0) and
    // gets its generator's normal.
    LcOgConicalSurface cone(loc, x, y, 0.4, 0.0);
    LcLPos2f apex = cone.Parameters(loc);
    EXPECT_DOUBLE_EQ(apex[0], 0.0);
    EXPECT_DOUBLE_EQ(apex[1], 0.0);
    // Both normals belong to the generator u = 1, one at the apex and one at v = 5. A cone's
    // normal is constant along a generator, so they must agree.
    LcLUnitVec3f na = cone.Normal(1.0, 0.0), nb = cone.Normal(1.0, 5.0);
    EXPECT_NEAR(na.Vec().Length(), 1.0, 1e-12);
    EXPECT_GT(na.Dot(nb), 1.0 - 1e-15);

    // A torus point on the tube's centre circle inverts to finite values.
    LcOgToroidalSurface torus(loc, x, y, 3.0, 1.0);
    // With X along (0, 1, 0), the point (1, 5, 3) is 3 from the location and thus in the middle of
    // the tube, where v is undefined. Only finite results are asked for.
    LcLPos2f centre = torus.Parameters(LcLPos3f(1.0, 5.0, 3.0));
    EXPECT_TRUE(std::isfinite(centre[0]) && std::isfinite(centre[1]));
}

TEST(SurfaceDegenerate, SettersIgnoreValuesOutsideTheirRange)
{
    LcOgConicalSurface cone;
    // Neither 0 nor 2.0, which exceeds pi/2, is accepted, so the angle stays at pi/4. The upper
    // limit pi/2 itself is accepted below.
    cone.SetHalfAngle(0.0);
    cone.SetHalfAngle(2.0);
    EXPECT_DOUBLE_EQ(cone.HalfAngle(), kPi / 4);
    cone.SetHalfAngle(kPi / 2);
    EXPECT_DOUBLE_EQ(cone.HalfAngle(), kPi / 2);
    cone.SetRadius(-1.0);
    EXPECT_DOUBLE_EQ(cone.RefRadius(), 1.0);

    // The major radius 0.05 is not accepted and 1.0 is used instead, while the minor radius 0.01
    // is taken as given.
    LcOgToroidalSurface torus(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 0.05, 0.01);
    EXPECT_DOUBLE_EQ(torus.MajorRadius(), 1.0);
    EXPECT_DOUBLE_EQ(torus.MinorRadius(), 0.01);

    LcOgPlane plane;
    // Y leans towards X by 1e-9. The comparison with 0.0 has practically no tolerance, so the test
    // fails if any of that lean is stored.
    plane.SetDirection(LcLVec3f(1.0, 0.0, 0.0), LcLVec3f(1e-9, 1.0, 0.0));
    EXPECT_DOUBLE_EQ(plane.YAxis()[0], 0.0);
    // A zero vector has no direction to normalise, so the X axis (1, 0, 0) has to survive the
    // call.
    plane.SetDirection(LcLVec3f(0.0, 0.0, 0.0), LcLVec3f(0.0, 1.0, 0.0));
    EXPECT_DOUBLE_EQ(plane.XAxis()[0], 1.0);
}

TEST(SurfaceRules, SplitPointsAndInitialCuts)
{
    double at = 0.0;
    LcOgPlane plane;
    // The result 2 means a cut across u and 3 a cut across v. A plane is cut across its longer
    // side, and u is chosen when both are equal: for u 0 to 1 and v 0 to 2 the cut is at v = 1.
    EXPECT_EQ(plane.SplitPoint(0, 2, 0, 2, &at), 2);
    EXPECT_EQ(plane.SplitPoint(0, 1, 0, 2, &at), 3);
    EXPECT_DOUBLE_EQ(at, 1.0);
    LcOgSphericalSurface sphere;
    EXPECT_EQ(sphere.SplitPoint(0, 1, 0, 1, &at), 2);
    EXPECT_EQ(sphere.SplitPoint(0, 1, 0, 1.2, &at), 3);
    LcOgToroidalSurface torus;
    EXPECT_EQ(torus.SplitPoint(0, 1, 0, 1, &at), 2);
    LcOgBezierSurface bezier;
    // On equal ranges the Bezier surface picks v, where the plane, sphere and torus pick u.
    EXPECT_EQ(bezier.SplitPoint(0, 1, 0, 1, &at), 3);
    LcOgCylindricalSurface cyl;
    // A cylinder is straight along v, so u is cut at its middle (1 + 3) / 2 = 2 even though v is
    // far longer.
    EXPECT_EQ(cyl.SplitPoint(1, 3, 0, 100, &at), 2);
    EXPECT_DOUBLE_EQ(at, 2.0);

    LcUOwnPtrVector<LcOgSplitPoint> cuts;
    // Three cuts at the quarter turns divide the full circle into four pieces of pi/2 each; a
    // plane needs none.
    EXPECT_EQ(cyl.InitialSplitPoints(&cuts), 3);
    ASSERT_EQ(cuts.Size(), 3);
    EXPECT_DOUBLE_EQ(cuts[0]->Value(), kPi / 2);
    EXPECT_DOUBLE_EQ(cuts[1]->Value(), kPi);
    EXPECT_DOUBLE_EQ(cuts[2]->Value(), 3 * kPi / 2);
    EXPECT_EQ(plane.InitialSplitPoints(&cuts), 0);

    double u0, u1, v0, v1;
    // The result is a set of flags for unbounded directions, 1 for u and 2 for v: 3 for the plane,
    // 2 for the cylinder, 0 for the sphere.
    EXPECT_EQ(plane.Bounds(&u0, &u1, &v0, &v1), 3);
    EXPECT_EQ(cyl.Bounds(&u0, &u1, &v0, &v1), 2);
    EXPECT_EQ(sphere.Bounds(&u0, &u1, &v0, &v1), 0);
    EXPECT_DOUBLE_EQ(v0, -kPi / 2);
}

TEST(SurfaceRules, CylinderSeamAndConeOppositeNappe)
{
    LcOgCylindricalSurface cyl;
    // A point just below the seam on the positive X side gives u = 0.
    LcLPos2f seam = cyl.Parameters(LcLPos3f(1.0, -1e-17, 0.0));
    // The angle here is -1e-17. Adding 2 pi to it would round to 2 pi itself, the far end of the
    // range, instead of its start.
    EXPECT_DOUBLE_EQ(seam[0], 0.0);

    LcOgConicalSurface cone; // R = 1, a = pi/4: apex at v = -sqrt(2)
    // At v = -3 the signed radius is 1 - 3 sin(pi/4) = -1.12, so the point lies across the axis
    // from the generator u = 1. Taking its angle directly would give 1 + pi, and the inverse has
    // to allow for that.
    LcLPos3f below = cone.Value(1.0, -3.0);
    LcLPos2f uv = cone.Parameters(below);
    EXPECT_NEAR(uv[0], 1.0, 1e-12);
    EXPECT_NEAR(uv[1], -3.0, 1e-12);
}

TEST(FreeFormSurface, RationalBezierMovesTowardsHeavyPole)
{
    LcLPos3f poles[] = {LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0), LcLPos3f(1, 1, 1)};
    LcOgBezierSurface s;
    ASSERT_EQ(s.ConstructFromArrays(2, 2, poles, nullptr), 1);
    LcLPos3f mean(0.5, 0.5, 0.25);
    // Without weights the middle of a 2 x 2 patch is the plain mean of its poles, with z = 1/4.
    EXPECT_TRUE(s.Value(0.5, 0.5).Equals(mean, 1e-15));
    // The middle now has z = 3 / (1 + 1 + 1 + 3) = 0.5, pulled towards the heavy pole (1, 1, 1).
    s.SetWeight(1, 1, 3.0);
    EXPECT_TRUE(s.IsRational());
    EXPECT_GT(s.Value(0.5, 0.5)[2], 0.25);
    s.MakeNonRational();
    EXPECT_TRUE(s.Value(0.5, 0.5).Equals(mean, 1e-15));

    // Fewer than 2 or more than 26 poles in a direction are turned down with 0. An accepted size
    // returns the number of poles, 26 * 2 = 52, but the resized surface is not yet valid.
    EXPECT_EQ(s.SetNumPoles(1, 3), 0);
    EXPECT_EQ(s.SetNumPoles(27, 2), 0);
    EXPECT_EQ(s.SetNumPoles(26, 2), 52);
    EXPECT_FALSE(s.IsValid());

    // Equal weights cancel between numerator and denominator, so the surface counts as
    // non-rational whatever their common value.
    double w2[] = {2, 2, 2, 2};
    ASSERT_EQ(s.ConstructFromArrays(2, 2, poles, w2), 1);
    EXPECT_FALSE(s.IsRational());
}

TEST(FreeFormSurface, BSplineMatchesIndependentBasisAndClampsOutsideItsRange)
{
    LcOgBSplineSurface *s = MakeBSpline();
    ASSERT_TRUE(s->IsValid());
    // Against the recursive basis functions of the basis library.
    std::vector<double> uk, vk;
    for (int i = 0; i < s->NumUKnots(); ++i)
        uk.push_back(s->UKnot(i));
    for (int i = 0; i < s->NumVKnots(); ++i)
        vk.push_back(s->VKnot(i));
    // The values 0.4 in u and 0.5 in v are interior knots, where a point belongs to two spans and
    // the choice of span matters.
    for (double u : {0.05, 0.4, 0.55, 0.93}) {
        for (double v : {0.1, 0.5, 1.2, 1.9}) {
            // The expected point is the sum of basis * weight * pole divided by the sum of basis *
            // weight, taken over all the poles instead of just those active in the span.
            double num[3] = {0, 0, 0}, den = 0.0;
            for (int j = 0; j < s->NumVPoles(); ++j) {
                double nv = LcOgBSplineLib::Nip(j, s->VDegree(), v, vk.data());
                for (int i = 0; i < s->NumUPoles(); ++i) {
                    double b = LcOgBSplineLib::Nip(i, s->UDegree(), u, uk.data()) * nv * s->Weight(i, j);
                    for (int c = 0; c < 3; ++c)
                        num[c] += b * s->Pole(i, j)[c];
                    den += b;
                }
            }
            LcLPos3f expect(num[0] / den, num[1] / den, num[2] / den);
            EXPECT_TRUE(s->Value(u, v).Equals(expect, 1e-12)) << u << " " << v;
        }
    }

    // Outside the knot range the parameters are clamped onto it: no endless
    // span search, and the edge points come back.
    EXPECT_TRUE(s->Value(-5.0, 0.5).Equals(s->Value(0.0, 0.5), 1e-15));
    // Both parameters are beyond the end, so (7, 9) becomes the corner (1, 2).
    EXPECT_TRUE(s->Value(7.0, 9.0).Equals(s->Value(1.0, 2.0), 1e-15));
    // Comparisons with NaN are false, so it can slip through a clamp written as two comparisons;
    // the result must be finite all the same.
    EXPECT_TRUE(Finite(s->Value(NAN, 0.5)));
    LcLPos3f p;
    LcLVec3f du, dv;
    s->D1(1e9, -1e9, &p, &du, &dv);
    EXPECT_TRUE(Finite(p));

    double u0, u1, v0, v1;
    EXPECT_EQ(s->Bounds(&u0, &u1, &v0, &v1), 0);
    EXPECT_DOUBLE_EQ(u1, 1.0);
    EXPECT_DOUBLE_EQ(v1, 2.0);
    s->Ref();
    s->Unref();
}

TEST(FreeFormSurface, BSplineValidationAndBilinearCase)
{
    LcLPos3f poles[] = {LcLPos3f(0, 0, 0), LcLPos3f(2, 0, 1), LcLPos3f(0, 3, 0), LcLPos3f(2, 3, 4)};
    double k[] = {0, 0, 1, 1};
    LcOgBSplineSurface s;
    // Two poles of degree 1 need 2 + 1 + 1 = 4 knots in each direction.
    ASSERT_EQ(s.ConstructFromArrays(2, 2, poles, nullptr, 4, 4, k, k, 1, 1), 1);
    // The value 1.0 is the end of the last knot span. Spans closed only at their start would leave
    // it without a basis function, yet the last pole must come back.
    for (double u : {0.0, 0.25, 1.0})
        for (double v : {0.0, 0.6, 1.0}) {
            // The heights at the corners are 0, 1, 0 and 4. For u = 0.25, v = 0.6 this gives x =
            // 0.5, y = 1.8 and z = 0.1 + 0.6 = 0.7.
            LcLPos3f bilinear(2 * u, 3 * v, (1 - u) * v * 0 + u * (1 - v) * 1 + u * v * 4);
            EXPECT_TRUE(s.Value(u, v).Equals(bilinear, 1e-14)) << u << " " << v;
        }
    double bad[] = {0, 0, 0.5, 1, 1};
    LcOgBSplineSurface t;
    // Five knots are one too many for two poles of degree 1.
    EXPECT_EQ(t.ConstructFromArrays(2, 2, poles, nullptr, 5, 4, bad, k, 1, 1), 0);
    // The count is right here, but the knots fall from 1 to 0.5.
    double decreasing[] = {0, 1, 0.5, 1};
    EXPECT_EQ(t.ConstructFromArrays(2, 2, poles, nullptr, 4, 4, decreasing, k, 1, 1), 0);

    // An inconsistent surface built step by step evaluates to the origin
    // instead of reading outside its arrays.
    LcOgBSplineSurface partial;
    partial.SetNumPoles(3, 3);
    // Three poles of degree 2 call for 3 + 2 + 1 = 6 knots in u, and none are set here.
    partial.SetUDegree(2);
    EXPECT_TRUE(partial.Value(0.5, 0.5).Equals(LcLPos3f(0, 0, 0), 0.0));
}

TEST(DerivedSurface, OffsetOverPlaneAndWithoutBasis)
{
    LcOgPlane plane(LcLPos3f(0, 0, 1), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0));
    LcOgOffsetSurface off(&plane, 1.0);
    // The plane's normal is X x Y = +Z, so an offset of 1 lifts the point from z = 1 to z = 2.
    EXPECT_TRUE(off.Value(2.0, 3.0).Equals(LcLPos3f(2, 3, 2), 1e-15));
    EXPECT_TRUE(off.IsValid());
    LcOgOffsetSurface none;
    EXPECT_FALSE(none.IsValid());
    // Evaluation without a basis still has to return a finite point, even though the surface is
    // not valid.
    EXPECT_TRUE(Finite(none.Value(1.0, 1.0)));
}
