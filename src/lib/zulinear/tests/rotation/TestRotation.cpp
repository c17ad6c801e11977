// Rotations: construction from angles and directions, composition order,
// slerp, and agreement of the quaternion and matrix forms both ways.
#include <gtest/gtest.h>

#include <cmath>

#include "LinearTestSupport.h"
#include "matrix/LcLMatrix2f.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "rotation/LcLRotation2f.h"
#include "rotation/LcLRotation3f.h"

namespace
{

const double kPi = 3.141592653589793;

// Compares component by component with the sign included, so q and −q count as different here. It
// suits tests where the expected sign of the quaternion is known.
bool QuatNear(const LcLRotation3f &a, const LcLRotation3f &b, double tol)
{
    return a.EqualsAbs(b, tol);
}

// Same rotation: q and −q both represent it.
bool SameRotation(const LcLRotation3f &a, const LcLRotation3f &b, double tol)
{
    LcLRotation3f nb(-b[0], -b[1], -b[2], -b[3]);
    return a.EqualsAbs(b, tol) || a.EqualsAbs(nb, tol);
}

TEST(LcLRotation2fTest, AnglesAndTheirRecovery)
{
    LcLRotation2f q(kPi / 2);
    // kPi is the double nearest to π, so the cosine of its half is about 6e-17 rather than zero.
    // The sine rounds to exactly 1, which is why only the cosine gets a tolerance.
    EXPECT_NEAR(q.GetCosAngle(), 0.0, 1e-16);
    EXPECT_EQ(q.GetSinAngle(), 1.0);
    struct Case
    {
        // The pair (c, s) goes straight to the two-argument constructor. For (1, −1e-12) the angle
        // has to come back as 0 within 1e-15, although the arctangent would be −1e-12. For (−1, 0)
        // the half turn has to come back as +π, not −π.
        double c, s, angle;
    } cases[] = {
        {1, -1e-12, 0.0},
        {0, -1, -kPi / 2},
        {-1, 0, kPi},
        {std::sqrt(0.5), std::sqrt(0.5), kPi / 4},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(LcLRotation2f(c.c, c.s).GetValue(), c.angle, 1e-15) << c.c << " " << c.s;
    EXPECT_NEAR(LcLRotation2f(-2.0).GetValue(), -2.0, 1e-15);
}

TEST(LcLRotation2fTest, FromDirections)
{
    LcLUnitVec2f u(1, 1), v(-1, 1);
    LcLRotation2f same(u, u);
    EXPECT_TRUE(same.IsIdentity());
    LcLRotation2f opposite(u, LcLUnitVec2f(-1, -1));
    // The comparison is exact. Products of the rounded components of u can miss −1 in the last
    // digit, so opposite directions have to yield precisely (−1, 0).
    EXPECT_EQ(opposite, LcLRotation2f(-1.0, 0.0));
    LcLRotation2f quarter(u, v);
    EXPECT_NEAR(quarter.GetValue(), kPi / 2, 1e-15);
    LcLVec2f turned = LcLVec2f(u[0], u[1]) * quarter;
    EXPECT_TRUE(turned.Equals(LcLVec2f(v[0], v[1]), 1e-15));
    EXPECT_NEAR(LcLRotation2f(v, u).GetValue(), -kPi / 2, 1e-15);
}

TEST(LcLRotation2fTest, CompositionInverseAndMatrix)
{
    LcLRotation2f a(0.3), b(-1.1);
    LcLRotation2f ab = a * b;
    EXPECT_NEAR(ab.GetValue(), -0.8, 1e-15);
    EXPECT_TRUE((a * a.Inverse()).Equals(LcLRotation2f(1.0, 0.0), 1e-15));
    // v * r rotates by the angle, r * v by the opposite angle.
    LcLVec2f x(1, 0);
    EXPECT_TRUE((x * LcLRotation2f(kPi / 2)).Equals(LcLVec2f(0, 1), 1e-15));
    EXPECT_TRUE((LcLRotation2f(kPi / 2) * x).Equals(LcLVec2f(0, -1), 1e-15));
    // The matrix form agrees with the vector product and converts back.
    LcLMatrix2f m(a);
    EXPECT_TRUE((x * m).Equals(x * a, 1e-15));
    EXPECT_TRUE(m.ConvertRotation().Equals(a, 1e-15));
    // Conversion to a matrix keeps the order of the factors: a * b becomes matrix(a) * matrix(b),
    // as row vectors multiplied from the left require.
    EXPECT_TRUE(LcLMatrix2f(ab).Equals(LcLMatrix2f(a) * LcLMatrix2f(b), 1e-15));
}

TEST(LcLRotation3fTest, FromDirectionsIncludingOpposites)
{
    struct Case
    {
        LcLUnitVec3f from, to;
        // Components are x, y, z, w, with w the cosine of half the angle. A quarter turn about z
        // has half angle 45°, hence z = w = √0.5. Opposite directions do not determine an axis, so
        // the first two cases pin the choice: +z for x to −x, and −z for y to −y. QuatNear would
        // reject the other sign.
        LcLRotation3f expected;
    } cases[] = {
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1, 0}},
        {{0, 1, 0}, {0, -1, 0}, {0, 0, -1, 0}},
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, std::sqrt(0.5), std::sqrt(0.5)}},
    };
    for (const Case &c : cases) {
        LcLRotation3f r(c.from, c.to);
        EXPECT_TRUE(QuatNear(r, c.expected, 1e-15)) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
        LcLVec3f moved = LcLRotation3f::MultVecRot(c.from, r);
        EXPECT_TRUE(moved.Equals(c.to, 1e-15));
    }
}

TEST(LcLRotation3fTest, AboutAnAxisBetweenProjectedDirections)
{
    LcLUnitVec3f z(0, 0, 1);
    // Only the parts perpendicular to the axis count. (1, 0, 5) and (0, 1, −3) project to (1, 0)
    // and (0, 1) in the xy plane, a quarter turn about +z whatever their heights.
    LcLRotation3f r(z, LcLUnitVec3f(1, 0, 5), LcLUnitVec3f(0, 1, -3));
    LcLUnitVec3f axis;
    EXPECT_NEAR(r.GetValue(&axis), kPi / 2, 1e-14);
    EXPECT_TRUE(axis.Equals(z, 1e-15));
    // Clockwise seen from the axis: the rotation about z by −90°.
    LcLRotation3f back(z, LcLUnitVec3f(0, 1, 0), LcLUnitVec3f(1, 0, 0));
    EXPECT_TRUE(LcLRotation3f::MultVecRot(LcLVec3f(0, 1, 0), back).Equals(LcLVec3f(1, 0, 0), 1e-15));
    // A direction along the axis gives the identity.
    EXPECT_TRUE(LcLRotation3f(z, LcLUnitVec3f(0, 0, -1), LcLUnitVec3f(1, 0, 0)).IsIdentity());
    // Opposite projections: the half turn about the axis.
    EXPECT_EQ(LcLRotation3f(z, LcLUnitVec3f(1, 0, 0), LcLUnitVec3f(-1, 0, 1)), LcLRotation3f(0, 0, 1, 0));
}

TEST(LcLRotation3fTest, AxisAngleAndVectorProducts)
{
    LcLRotation3f r(LcLUnitVec3f(0, 0, 1), kPi / 2);
    EXPECT_TRUE(LcLRotation3f::MultVecRot(LcLVec3f(1, 0, 0), r).Equals(LcLVec3f(0, 1, 0), 1e-15));
    EXPECT_TRUE(LcLRotation3f::MultRotVec(r, LcLVec3f(1, 0, 0)).Equals(LcLVec3f(0, -1, 0), 1e-15));
    LcLUnitVec3f axis;
    LcLRotation3f id;
    id.MakeIdentity();
    // A zero angle has no axis of its own; GetValue then has to hand back exactly +z, so callers
    // still get a unit vector.
    EXPECT_EQ(id.GetValue(&axis), 0.0);
    EXPECT_TRUE(axis.Equals(LcLUnitVec3f(0, 0, 1), 0));
    // IsIdentity looks at the components, not at the rotation they stand for, so w = −1 is
    // refused.
    EXPECT_FALSE(LcLRotation3f(0, 0, 0, -1).IsIdentity());
    // The two quaternions differ by 2, in w alone, so a tolerance of 2.0 passes only if the bound
    // is inclusive.
    EXPECT_TRUE(LcLRotation3f(0, 0, 0, -1).EqualsAbs(id, 2.0));
    EXPECT_FALSE(LcLRotation3f(0, 0, 0, -1).EqualsNor(id, 1.0));
}

TEST(LcLRotation3fTest, CompositionAppliesTheLeftOperandFirst)
{
    // The operands are chosen so that order shows. Applying a first takes x to y, and b then takes
    // y to z. In the other order b leaves x alone and a ends at y, which would not match (0, 0,
    // 1).
    LcLRotation3f a(LcLUnitVec3f(0, 0, 1), kPi / 2), b(LcLUnitVec3f(1, 0, 0), kPi / 2);
    LcLVec3f x(1, 0, 0);
    LcLVec3f viaProduct = LcLRotation3f::MultVecRot(x, a * b);
    LcLVec3f stepwise = LcLRotation3f::MultVecRot(LcLRotation3f::MultVecRot(x, a), b);
    EXPECT_TRUE(viaProduct.Equals(LcLVec3f(0, 0, 1), 1e-15));
    EXPECT_TRUE(stepwise.Equals(LcLVec3f(0, 0, 1), 1e-15));
    EXPECT_TRUE(LcLMatrix3f(a * b).Equals(LcLMatrix3f(a) * LcLMatrix3f(b), 1e-15));
    EXPECT_TRUE(QuatNear(a * a.Inverse(), LcLRotation3f(0, 0, 0, 1), 1e-15));
}

TEST(LcLRotation3fTest, SlerpTakesTheShortArc)
{
    // q and −q are the same rotation, so the short arc between them has length zero. Every t, even
    // t = 1, has to give q itself with q's sign, not nq.
    LcLRotation3f q(LcLUnitVec3f(1, 2, 3), 0.7);
    LcLRotation3f nq(-q[0], -q[1], -q[2], -q[3]);
    for (double t : {0.0, 0.25, 0.5, 1.0})
        EXPECT_TRUE(QuatNear(q.Slerp(nq, t), q, 1e-15)) << t;
    LcLRotation3f a(LcLUnitVec3f(0, 0, 1), 0.0), b(LcLUnitVec3f(0, 0, 1), 1.0);
    LcLRotation3f half = a.Slerp(b, 0.5);
    LcLUnitVec3f axis;
    EXPECT_NEAR(half.GetValue(&axis), 0.5, 1e-15);
    // Nearly equal rotations interpolate linearly and stay unit.
    LcLRotation3f c(LcLUnitVec3f(0, 0, 1), 2e-3);
    LcLRotation3f l = a.Slerp(c, 0.5);
    EXPECT_NEAR(l.Length2(), 1.0, 1e-15);
    EXPECT_NEAR(l.GetValue(&axis), 1e-3, 1e-9);
}

TEST(LcLRotation3fTest, MatrixAndQuaternionFormsAgreeBothWays)
{
    LinearTest::Random rnd(101);
    for (int i = 0; i < 500; ++i) {
        LcLUnitVec3f axis(rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1));
        double angle = rnd.Uniform(-kPi, kPi);
        // With an angle of π − 1e-6, w is about 5e-7. A matrix-to-quaternion conversion that
        // divides by w loses its digits there, so every fifth round goes to that region.
        if (i % 5 == 0)
            angle = kPi - rnd.Uniform(0, 1e-6); // near the half turn
        LcLRotation3f q(axis, angle);
        LcLMatrix3f m(q);
        // The matrix rotates vectors as the quaternion does.
        LcLVec3f v(rnd.Uniform(-5, 5), rnd.Uniform(-5, 5), rnd.Uniform(-5, 5));
        // Both product orders are checked because a transposed matrix would still be a valid
        // rotation, but would swap the results of v * m and m * v.
        EXPECT_TRUE((v * m).Equals(LcLRotation3f::MultVecRot(v, q), 1e-13));
        EXPECT_TRUE((m * v).Equals(LcLRotation3f::MultRotVec(q, v), 1e-13));
        // Back to the quaternion (up to sign), and again to the same matrix.
        LcLRotation3f back = m.ConvertRotation();
        // The matrix is built from products of two components, so the sign of q is lost and back
        // may be −q. The matrix comparison that follows needs no such allowance.
        EXPECT_TRUE(SameRotation(back, q, 1e-14)) << i;
        EXPECT_TRUE(LcLMatrix3f(back).Equals(m, 1e-14)) << i;
        // The 4×4 form carries the same rotation.
        LcLMatrix4f m4(q);
        EXPECT_TRUE(SameRotation(m4.ConvertRotation(), q, 1e-14)) << i;
        // The reference orthogonal matrix of a random rotation converts too.
        LcLMatrix3f r = LinearTest::FromRef<3, LcLMatrix3f>(rnd.Rotation<3>());
        EXPECT_TRUE(LcLMatrix3f(r.ConvertRotation()).Equals(r, 1e-14)) << i;
    }
}

} // namespace
