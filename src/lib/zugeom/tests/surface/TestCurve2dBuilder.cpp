// Exact parameter curves of lines and circles on the elementary surfaces.
#include <cmath>

#include <gtest/gtest.h>

#include "curve/LcOgCircle.h"
#include "curve/LcOgCircle2d.h"
#include "curve/ZugLine.h"
#include "curve/ZugLine2d.h"
#include "surface/LcOgCurve2dBuilder.h"
#include "tests/surface/SurfaceTestSupport.h"

using namespace surftest;

namespace
{

// Every point of the 2D curve maps onto the 3D curve.
void ExpectOnCurve(const LcOgCurve2d *c2, const LcOgCurve *c3, const LcOgSurface *s)
{
    for (double t : {0.0, 0.3, 1.1, 2.5}) {
        // The value of the 2D curve is a (u, v) pair, which the surface turns into a 3D point.
        LcLPos3f p = s->Value(c2->Value(t));
        // The point is projected onto the 3D curve and compared with its projection. Only the
        // distance counts, so the two curves need not reach the point at the same parameter.
        EXPECT_LT((c3->Value(c3->Parameter(p)) - p).Length(), 1e-9) << t;
    }
}

// Takes a reference and drops it again, which frees an object that nobody else holds.
void Release(LcOgBase *b)
{
    b->Ref();
    b->Unref();
}

} // namespace

TEST(Curve2dBuilder, PlaneCircleAndNullArguments)
{
    LcOgPlane plane(LcLPos3f(1, 1, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0));
    LcOgCircle circle(LcLPos3f(3, 2, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 0.5);
    LcOgCurve2d *c2 = LcOgCurve2dBuilder::Make(&circle, &plane);
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->Type(), LcOgCurve2d::eCIRCLE);
    EXPECT_EQ(c2->Surface(), &plane);
    // The circle's centre (3, 2) less the plane's location (1, 1) is (2, 1), and parameter 0 adds
    // the radius 0.5 along X, giving (2.5, 1.0).
    EXPECT_TRUE(c2->Value(0.0).Equals(LcLPos2f(2.5, 1.0), 1e-15));
    ExpectOnCurve(c2, &circle, &plane);
    Release(c2);
    // A missing curve, a missing surface and a Bezier surface are all answered with a null result.
    EXPECT_EQ(LcOgCurve2dBuilder::Make(nullptr, &plane), nullptr);
    EXPECT_EQ(LcOgCurve2dBuilder::Make(&circle, nullptr), nullptr);
    LcOgBezierSurface bezier;
    EXPECT_EQ(LcOgCurve2dBuilder::Make(&circle, &bezier), nullptr);
}

TEST(Curve2dBuilder, CylinderGeneratorsAndSections)
{
    LcOgCylindricalSurface cyl(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 2.0);
    ZugLine gen(LcLPos3f(0, -2, 1), LcLVec3f(0, 0, 1));
    // The unchecked cast relies on generators and sections of a cylinder being straight lines in
    // (u, v).
    auto *l = static_cast<ZugLine2d *>(LcOgCurve2dBuilder::Make(&gen, &cyl));
    ASSERT_NE(l, nullptr);
    // The generator passes through (0, -2), three quarter turns from the X axis, so u is constant
    // at 3 pi / 2. It runs along the main axis, so its 2D direction is (0, 1).
    EXPECT_NEAR(l->Location()[0], 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(l->Direction()[1], 1.0, 1e-15);
    ExpectOnCurve(l, &gen, &cyl);
    Release(l);

    // A section whose X axis is a quarter turn clockwise from the cylinder's.
    LcOgCircle sec(LcLPos3f(0, 0, 0.5), LcLVec3f(0, -1, 0), LcLVec3f(1, 0, 0), 2.0);
    auto *s = static_cast<ZugLine2d *>(LcOgCurve2dBuilder::Make(&sec, &cyl));
    ASSERT_NE(s, nullptr);
    // The offset in u is the signed angle between the two X axes. It comes back as -pi/2 and is
    // not moved into the range 0 to 2 pi, unlike the generator's u above.
    EXPECT_NEAR(s->Location()[0], -kPi / 2, 1e-12);
    EXPECT_NEAR(s->Location()[1], 0.5, 1e-15);
    ExpectOnCurve(s, &sec, &cyl);
    Release(s);
}

TEST(Curve2dBuilder, ConeGeneratorIsCheckedAgainstTheSlope)
{
    LcOgConicalSurface cone(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 0.5, 1.0);
    LcLPos3f p;
    LcLVec3f du, dv;
    // Dv at a point of the cone runs along the generator through it, so the line built from p and
    // dv is a generator up to rounding.
    cone.D1(0.7, 0.4, &p, &du, &dv);
    ZugLine gen(p, dv);
    auto *l = static_cast<ZugLine2d *>(LcOgCurve2dBuilder::Make(&gen, &cone));
    ASSERT_NE(l, nullptr); // an exact generator is found despite rounding
    EXPECT_NEAR(l->Location()[0], 0.7, 1e-12);
    EXPECT_NEAR(l->Location()[1], 0.4, 1e-12);
    ExpectOnCurve(l, &gen, &cone);
    Release(l);

    // Steeper than the slope by 1e-6 radians (tilted towards the normal,
    // within the plane of the axis).
    LcLVec3f turned = dv + 1e-6 * dv.Length() * cone.Normal(0.7, 0.4).Vec();
    // The line still passes through p on the cone, so only a check of its direction can turn it
    // down. Adding a normal of 1e-6 times the length of dv turns it by 1e-6 radians, far more than
    // rounding does.
    ZugLine off(p, turned);
    EXPECT_EQ(LcOgCurve2dBuilder::Make(&off, &cone), nullptr);
}

TEST(Curve2dBuilder, SphereParallelsAndTorusEquators)
{
    LcOgSphericalSurface sphere(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 2.0);
    // This circle starts at the sphere's Y axis and turns the same way as u, so its 2D line starts
    // at u = pi/2 and stays at v = 0.
    LcOgCircle equator(LcLPos3f(0, 0, 0), LcLVec3f(0, 1, 0), LcLVec3f(-1, 0, 0), 2.0);
    auto *e = static_cast<ZugLine2d *>(LcOgCurve2dBuilder::Make(&equator, &sphere));
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->Location()[0], kPi / 2, 1e-12);
    EXPECT_NEAR(e->Location()[1], 0.0, 1e-15);
    ExpectOnCurve(e, &equator, &sphere);
    Release(e);
    // A full circle through both poles jumps by pi in u at each of them, so no single line in (u,
    // v) can describe it and the result is null.
    LcOgCircle meridian(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 0, 1), 2.0);
    EXPECT_EQ(LcOgCurve2dBuilder::Make(&meridian, &sphere), nullptr);

    LcOgToroidalSurface torus(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), 3.0, 1.0);
    struct
    {
        // The outer equator has radius 3 + 1 = 4 and lies at v = 0; the inner one has radius 3 - 1
        // = 2 and lies at v = pi.
        double radius, v;
    } cases[] = {{4.0, 0.0}, {2.0, kPi}};
    for (const auto &c : cases) {
        LcOgCircle ring(LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 1, 0), c.radius);
        auto *r = static_cast<ZugLine2d *>(LcOgCurve2dBuilder::Make(&ring, &torus));
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(r->Location()[1], c.v, 1e-12);
        ExpectOnCurve(r, &ring, &torus);
        Release(r);
    }
    // A tube section at u = pi/2.
    LcOgCircle tube(LcLPos3f(0, 3, 0), LcLVec3f(0, 1, 0), LcLVec3f(0, 0, 1), 1.0);
    // The circle's centre (0, 3, 0) lies on the tube's centre circle a quarter turn from X, so u
    // stays at pi/2 while v runs round the tube.
    auto *m = static_cast<ZugLine2d *>(LcOgCurve2dBuilder::Make(&tube, &torus));
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->Location()[0], kPi / 2, 1e-12);
    ExpectOnCurve(m, &tube, &torus);
    Release(m);
}
