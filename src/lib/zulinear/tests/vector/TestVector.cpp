// Vectors, positions, unit and homogeneous vectors: normalisation, the
// well-conditioned angle, the three kinds of equality and the views.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vector/LcLHVec2f.h"
#include "vector/LcLHVec3f.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec2f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec.h"
#include "vector/LcLVec2f.h"
#include "vector/LcLVec3f.h"

namespace
{

const double kPi = 3.141592653589793;

TEST(LcLVecTest, TolerancesStartAtTheirDefaultsAndCanBeSet)
{
    EXPECT_EQ(LcLVec::GetResabs(), 1e-6);
    EXPECT_EQ(LcLVec::GetResnor(), 1e-12);
    EXPECT_EQ(LcLVec::GetResop(), 1e-10);
    // The tolerance is shared static state, so the test puts 1e-10 back at the end. Otherwise
    // tests that run later in the process would see 1e-8.
    LcLVec::SetResop(1e-8);
    EXPECT_EQ(LcLVec::m_resop, 1e-8);
    LcLVec::SetResop(1e-10);
}

TEST(LcLVec3fTest, NormalizeReturnsTheOldLengthAndLeavesZeroAlone)
{
    // The zero row has length 0 and must come back unchanged, where a plain division would give
    // NaN. In the 1e-100 row the square is 1e-200, still within double range, so the exact length
    // is expected.
    struct Case
    {
        LcLVec3f in;
        double length;
        LcLVec3f out;
    } cases[] = {
        {{3, 4, 0}, 5.0, {0.6, 0.8, 0}},
        {{0, 0, 0}, 0.0, {0, 0, 0}},
        {{0, 0, -2}, 2.0, {0, 0, -1}},
        {{1e-100, 0, 0}, 1e-100, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        LcLVec3f v = c.in;
        EXPECT_EQ(v.Normalize(), c.length);
        // The small tolerance allows for rounding in the division, since 3/5 need not give the
        // same bits as the literal 0.6.
        EXPECT_TRUE(v.Equals(c.out, 1e-15)) << v[0] << " " << v[1] << " " << v[2];
    }
}

TEST(LcLUnitVec3fTest, ZeroVectorGivesTheZeroUnitVector)
{
    LcLUnitVec3f u(0, 0, 0);
    EXPECT_TRUE(u.IsZero());
    LcLUnitVec3f w;
    // The return value is the length before scaling: sqrt(9 + 16) = 5, which leaves 3/5 and 4/5 in
    // the components.
    EXPECT_EQ(w.SetAndNormalize(0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(w[1], 0.6);
    EXPECT_DOUBLE_EQ(w[2], 0.8);
    // -0.0 counts as zero.
    EXPECT_TRUE(LcLVec3f(-0.0, 0.0, -0.0).IsZero());
    EXPECT_TRUE(LcLPos3f(-0.0, 0.0, 0.0).IsOrigin());
}

TEST(LcLVec3fTest, AnglesKeepTheirPrecisionNearZeroAndPi)
{
    // A zero vector has no direction, and π/2 is the value expected for it. For the pair near π
    // the cosine rounds to -1, so an angle taken from acos would miss the 1e-9 that the tolerance
    // of about 3e-12 can see.
    struct Case
    {
        LcLVec3f a, b;
        double angle;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 0}, kPi / 2}, {{1, 0, 0}, {-1, 1e-9, 0}, kPi - 1e-9},
        {{1, 0, 0}, {1, 1e-9, 0}, 1e-9}, {{1, 0, 0}, {0, 5, 0}, kPi / 2},
        {{1, 1, 0}, {1, 0, 0}, kPi / 4}, {{2, 0, 0}, {-3, 0, 0}, kPi},
    };
    for (const Case &c : cases) {
        double got = c.a.Angle(c.b);
        EXPECT_NEAR(got, c.angle, 1e-15 + 1e-12 * c.angle) << c.angle;
    }
    // Relative precision near 0, where acos would lose every digit.
    EXPECT_NEAR(LcLVec3f(1, 0, 0).Angle(LcLVec3f(1, 1e-9, 0)) / 1e-9, 1.0, 1e-12);
}

TEST(LcLVec3fTest, SignedAngleFollowsTheReference)
{
    // The sign agrees with (1,0,0) × v taken along ref. For v = (0,-1,0) the cross product is
    // (0,0,-1), which opposes (0,0,1), so the angle is negative. The length 5 of the last
    // reference must not change the result.
    struct Case
    {
        LcLVec3f v, ref;
        double angle;
    } cases[] = {
        {{0, 1, 0}, {0, 0, -1}, -kPi / 2},
        {{0, 1, 0}, {0, 0, 1}, kPi / 2},
        {{0, -1, 0}, {0, 0, 1}, -kPi / 2},
        {{1, 1, 0}, {0, 0, 5}, kPi / 4},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(LcLVec3f(1, 0, 0).AngleWithRef(c.v, c.ref), c.angle, 1e-15);
}

TEST(LcLVec2fTest, AnglesAndSignedAngleAgainstTheSecondVector)
{
    EXPECT_NEAR(LcLVec2f(1, 0).Angle(LcLVec2f(0, 2)), kPi / 2, 1e-15);
    EXPECT_NEAR(LcLVec2f(1, 0).Angle(LcLVec2f(-1, 1e-9)), kPi - 1e-9, 1e-15);
    // 2D: negative when v · ref < 0, not by the cross product.
    EXPECT_NEAR(LcLVec2f(1, 0).AngleWithRef(LcLVec2f(0, 1), LcLVec2f(0, -1)), -kPi / 2, 1e-15);
    // Here v · ref = 0·1 + 1·1 = 1, so the angle stays positive.
    EXPECT_NEAR(LcLVec2f(1, 0).AngleWithRef(LcLVec2f(0, 1), LcLVec2f(1, 1)), kPi / 2, 1e-15);
    // The 2D cross product is a scalar: 1·4 - 2·3 = -2.
    EXPECT_EQ(LcLVec2f(1, 2).Cross(LcLVec2f(3, 4)), -2.0);
}

TEST(LcLVec3fTest, EqualityKindsDependOnTheType)
{
    // Maximum norm for vectors, Euclidean distance for positions.
    EXPECT_TRUE(LcLVec3f(0, 0, 0).Equals(LcLVec3f(1e-6, 1e-6, 0), 1e-6));
    // The same offset that passes for vectors fails here, because its Euclidean length is about
    // 1.41e-6. The next check has a distance equal to the tolerance and passes, so the bound is
    // inclusive.
    EXPECT_FALSE(LcLPos3f(0, 0, 0).Equals(LcLPos3f(1e-6, 1e-6, 0), 1e-6));
    EXPECT_TRUE(LcLPos3f(0, 0, 0).Equals(LcLPos3f(1e-6, 0, 0), 1e-6));
    EXPECT_FALSE(LcLPos2f(0, 0).Equals(LcLPos2f(1e-6, 1e-6), 1e-6));
    // The cosine for unit vectors: u and −u are equal only for a tolerance of 2.
    LcLUnitVec3f u(1, 2, 3);
    // The cosine of u and -u is -1, which is 2 away from 1. The extra 1e-15 in the next check
    // absorbs the rounding left by normalisation.
    EXPECT_FALSE(u.Equals(-u, 1.999));
    EXPECT_TRUE(u.Equals(-u, 2.0 + 1e-15));
    // DirEquals ignores length, so (1,2,3) matches (2,4,6), but opposite directions are refused
    // even with a tolerance of 1.
    EXPECT_TRUE(LcLVec3f(1, 2, 3).DirEquals(LcLVec3f(2, 4, 6), 1e-15));
    EXPECT_TRUE(LcLVec3f(1, 2, 3).DirEquals(u, 1e-15));
    EXPECT_FALSE(LcLVec3f(1, 2, 3).DirEquals(LcLVec3f(-1, -2, -3), 1.0));
    EXPECT_TRUE(u.DirEquals(LcLVec3f(10, 20, 30), 1e-15));
    // The fourth component takes part in the comparison without any division by it. The difference
    // of 0.5 is exact in binary, so it meets 0.5 and exceeds 0.4.
    EXPECT_TRUE(LcLHVec3f(1, 2, 3, 4).Equals(LcLHVec3f(1, 2, 3, 4.5), 0.5));
    EXPECT_FALSE(LcLHVec3f(1, 2, 3, 4).Equals(LcLHVec3f(1, 2, 3, 4.5), 0.4));
}

TEST(LcLVec3fTest, ArithmeticAndInverse)
{
    // The steps give (2,3,4), (4,9,16), (3,8,15) and then (1.5,4,7.5). These values are exact in
    // binary, which is why the tolerance can be 0.
    LcLVec3f v(1, 2, 3);
    v += LcLVec3f(1, 1, 1);
    v *= LcLVec3f(2, 3, 4);
    v -= 1.0;
    v /= 2.0;
    EXPECT_TRUE(v.Equals(LcLVec3f(1.5, 4, 7.5), 0));
    EXPECT_TRUE(LcLVec3f(1, 0, 0).Cross(LcLVec3f(0, 1, 0)).Equals(LcLVec3f(0, 0, 1), 0));
    EXPECT_EQ(LcLVec3f(1, 2, 3).Dot(LcLVec3f(4, 5, 6)), 32.0);
    // Inverse takes the reciprocal of the components one by one, and a zero component becomes
    // infinity instead of being caught.
    LcLVec2f inv = LcLVec2f(2, 0).Inverse();
    EXPECT_EQ(inv[0], 0.5);
    EXPECT_EQ(inv[1], std::numeric_limits<double>::infinity());
    LcLVec3f w(1, -2, 4);
    w.Invert();
    EXPECT_TRUE(w.Equals(LcLVec3f(1, -0.5, 0.25), 0));
    EXPECT_TRUE((2.0 * LcLVec3f(1, 2, 3)).Equals(LcLVec3f(1, 2, 3) * 2.0, 0));
    EXPECT_TRUE((-LcLVec3f(1, 2, 3)).Equals(LcLVec3f(-1, -2, -3), 0));
}

TEST(LcLPos3fTest, PositionsAndVectorsShareStorage)
{
    LcLPos3f p(1, 2, 3);
    // Vec() refers to the position's own storage, so scaling through it must change p itself.
    // Pos() does the same in the other direction, and the address check below confirms that no
    // copy is made.
    p.Vec() *= 2.0;
    EXPECT_TRUE(p.Equals(LcLPos3f(2, 4, 6), 0));
    LcLVec3f v(1, 1, 1);
    v.Pos() += LcLVec3f(1, 2, 3);
    EXPECT_TRUE(v.Equals(LcLVec3f(2, 3, 4), 0));
    EXPECT_EQ(static_cast<const void *>(&v.Pos()), static_cast<const void *>(&v));

    // The difference of two positions is a vector, while a position plus a vector is again a
    // position.
    LcLVec3f d = LcLPos3f(5, 5, 5) - LcLPos3f(1, 2, 3);
    EXPECT_TRUE(d.Equals(LcLVec3f(4, 3, 2), 0));
    LcLPos3f q = LcLPos3f(1, 2, 3) + LcLVec3f(1, 1, 1);
    EXPECT_TRUE(q.Equals(LcLPos3f(2, 3, 4), 0));
    EXPECT_EQ(LcLPos3f(3, 4, 0).Distance(), 5.0);
    EXPECT_EQ(LcLPos3f(3, 4, 0).Distance2(), 25.0);
    LcLPos3f o(7, 7, 7);
    o.MakeOrigin();
    EXPECT_TRUE(o.IsOrigin());
}

TEST(LcLUnitVec3fTest, ConvertsToAVectorAndRotatesThroughCross)
{
    LcLUnitVec3f x(5, 0, 0), y(0, 3, 0);
    const LcLVec3f &xv = x;
    EXPECT_EQ(xv[0], 1.0);
    // The cross product is received as a plain vector, since for axes that are not perpendicular
    // its length would not be 1.
    LcLVec3f c = x.Cross(y);
    EXPECT_TRUE(c.Equals(LcLVec3f(0, 0, 1), 0));
    EXPECT_NEAR(x.Angle(y), kPi / 2, 1e-15);
    EXPECT_NEAR(x.AngleWithRef(y, LcLUnitVec3f(0, 0, -1)), -kPi / 2, 1e-15);
    LcLUnitVec3f n;
    n.SetUnitValue(2, 0, 0); // stored as given
    EXPECT_EQ(n[0], 2.0);
    // Normalize must work from the stored components and not assume length 1, so it reports 2 and
    // brings the vector back to unit length.
    EXPECT_EQ(n.Normalize(), 2.0);
    EXPECT_EQ(n[0], 1.0);
    n.Negate();
    EXPECT_EQ(n[0], -1.0);
}

TEST(LcLHVec3fTest, PositionDividesByW)
{
    LcLPos3f p = LcLHVec3f(2, 4, 6, 2).Pos();
    EXPECT_TRUE(p.Equals(LcLPos3f(1, 2, 3), 0));
    // With w = 0 the division follows floating-point rules: 2/0 and -1/0 are infinite and 0/0 is
    // NaN. Callers that may hold a point at infinity have to test for this themselves.
    LcLPos3f inf = LcLHVec3f(2, 0, -1, 0).Pos();
    EXPECT_TRUE(std::isinf(inf[0]));
    EXPECT_TRUE(std::isnan(inf[1]));
    EXPECT_TRUE(std::isinf(inf[2]));
    LcLHVec3f h;
    // SetFromPoint is the reverse of Pos(): it multiplies the point by w, so (1,2,3) with w = 2 is
    // stored as (2,4,6,2).
    h.SetFromPoint(LcLPos3f(1, 2, 3), 2);
    EXPECT_TRUE(h.Equals(LcLHVec3f(2, 4, 6, 2), 0));
    // Addition and scaling include w: (2,4,6,2) becomes (3,5,7,3) and then (6,10,14,6).
    h += LcLHVec3f(1, 1, 1, 1);
    h *= 2.0;
    EXPECT_TRUE(h.Equals(LcLHVec3f(6, 10, 14, 6), 0));
    EXPECT_TRUE((-h).Equals(LcLHVec3f(-6, -10, -14, -6), 0));
    LcLHVec2f h2(3, 6, 3);
    EXPECT_TRUE(h2.Pos().Equals(LcLPos2f(1, 2), 0));
    EXPECT_FALSE(h2.IsZero());
}

} // namespace
