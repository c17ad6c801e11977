// Axis-aligned boxes: the empty box, inclusive tests, extension and
// intersection, and the tightest bounds under every transform kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

#include "LinearTestSupport.h"
#include "box/LcLBox2f.h"
#include "box/LcLBox3f.h"

namespace
{

LcLBox3f Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return LcLBox3f(LcLPos3f(x0, y0, z0), LcLPos3f(x1, y1, z1));
}

// Calls MakeEmpty explicitly, so the tests using this helper do not depend on the default
// constructor, which has a test of its own.
LcLBox3f Empty()
{
    LcLBox3f b;
    b.MakeEmpty();
    return b;
}

// Bounds of the eight corners transformed one by one.
template <class X>
LcLBox3f CornerBounds(const LcLBox3f &b, const X &x)
{
    LcLBox3f r = Empty();
    // The low three bits of c choose the maximum or minimum for x, y and z. For example c = 5
    // (binary 101) takes the largest x, the smallest y and the largest z.
    for (int c = 0; c < 8; ++c) {
        LcLPos3f p((c & 1) ? b.GetMax()[0] : b.GetMin()[0], (c & 2) ? b.GetMax()[1] : b.GetMin()[1],
                   (c & 4) ? b.GetMax()[2] : b.GetMin()[2]);
        // Points are row vectors, so the transform stands on the right. With a 4×4 matrix the
        // product includes the perspective division, which lets this helper check projected boxes
        // too.
        r.ExtendBy(p * x);
    }
    return r;
}

TEST(LcLBox3fTest, EmptyAndPointBoxes)
{
    LcLBox3f e = Empty();
    EXPECT_TRUE(e.IsEmpty());
    // Empty is stored as inverted corners, minimum (1, 1, 1) and maximum (0, 0, 0). Centre and
    // size follow plainly from them (0.5 and -1 per axis), but volume and area must be 0, where
    // the raw size would give -1 and 6.
    EXPECT_EQ(e, Box(1, 1, 1, 0, 0, 0));
    EXPECT_EQ(e.Volume(), 0.0);
    EXPECT_EQ(e.SurfaceArea(), 0.0);
    EXPECT_TRUE(e.GetCenter().Equals(LcLPos3f(0.5, 0.5, 0.5), 0));
    EXPECT_TRUE(e.GetSize().Equals(LcLVec3f(-1, -1, -1), 0));
    EXPECT_FALSE(e.Contains(LcLPos3f(0.5, 0.5, 0.5)));
    // The first point has to replace the stored corners. Merging it by minimum and maximum would
    // leave a box from (1, 1, 1) to (5, 5, 5).
    e.ExtendBy(LcLPos3f(5, 5, 5));
    EXPECT_EQ(e, Box(5, 5, 5, 5, 5, 5));
    EXPECT_FALSE(e.IsEmpty());
    EXPECT_FALSE(e.HasVolume());
    EXPECT_EQ(e.Volume(), 0.0);
    EXPECT_TRUE(e.Contains(LcLPos3f(5, 5, 5)));
    // Only x decides emptiness.
    EXPECT_FALSE(Box(0, 5, 0, 1, 0, 1).IsEmpty());
}

// A box made without corners is the empty box whatever the memory held
// before, so code that grows a box from nothing needs no MakeEmpty first.
TEST(LcLBox3fTest, DefaultConstructionGivesTheEmptyBox)
{
    // Two fill patterns, so that leftover bytes cannot pass for a constructed box by luck.
    for (unsigned char fill : {0x00, 0x7F}) {
        SCOPED_TRACE(int(fill));
        alignas(LcLBox3f) unsigned char raw3[sizeof(LcLBox3f)];
        std::memset(raw3, fill, sizeof raw3);
        // There are no parentheses after the type on purpose: an empty pair could zero the memory
        // first for some kinds of constructor and so hide the fill pattern.
        const LcLBox3f *b3 = new (raw3) LcLBox3f;
        EXPECT_EQ(*b3, Box(1, 1, 1, 0, 0, 0));
        alignas(LcLBox2f) unsigned char raw2[sizeof(LcLBox2f)];
        std::memset(raw2, fill, sizeof raw2);
        const LcLBox2f *b2 = new (raw2) LcLBox2f;
        EXPECT_EQ(*b2, LcLBox2f(LcLPos2f(1, 1), LcLPos2f(0, 0)));
    }
    LcLBox3f grown;
    grown.ExtendBy(LcLPos3f(-2, 3, 4));
    EXPECT_EQ(grown, Box(-2, 3, 4, -2, 3, 4));
}

TEST(LcLBox3fTest, MeasuresOfABox)
{
    LcLBox3f b = Box(0, 0, 0, 1, 2, 3);
    EXPECT_EQ(b.Volume(), 6.0);
    // Twice the sum of the three face areas: 2 · (1·2 + 2·3 + 1·3) = 22.
    EXPECT_EQ(b.SurfaceArea(), 22.0);
    EXPECT_TRUE(b.HasVolume());
    // One flat axis still leaves a face with an area; two flat axes leave only a segment.
    EXPECT_TRUE(Box(0, 0, 0, 1, 2, 0).HasSurfaceArea());
    EXPECT_FALSE(Box(0, 0, 0, 1, 0, 0).HasSurfaceArea());
}

TEST(LcLBox3fTest, ContainsAndIntersectsAreInclusive)
{
    LcLBox3f b = Box(0, 0, 0, 1, 1, 1);
    // The box at x = 1 to 2 shares just a face with b, so it intersects without being contained.
    // The enclosing box shows that Contains asks whether the argument lies inside, not the
    // reverse.
    struct Case
    {
        LcLBox3f other;
        bool contains, intersects;
    } cases[] = {
        {Box(0, 0, 0, 1, 1, 1), true, true},     {Box(0.2, 0.2, 0.2, 0.8, 0.8, 0.8), true, true},
        {Box(1, 0, 0, 2, 1, 1), false, true},    {Box(1.5, 0, 0, 2, 1, 1), false, false},
        {Box(-1, -1, -1, 2, 2, 2), false, true}, {Empty(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(b.Contains(c.other), c.contains);
        EXPECT_EQ(b.Intersects(c.other), c.intersects);
        // Intersects must give the same answer with the operands exchanged, also when one is
        // empty.
        EXPECT_EQ(c.other.Intersects(b), c.intersects);
    }
    EXPECT_TRUE(b.Contains(LcLPos3f(1, 1, 1)));
    EXPECT_TRUE(b.Intersects(LcLPos3f(0, 0.5, 1)));
    EXPECT_FALSE(b.Contains(LcLPos3f(1, 1, 1.0000001)));
}

TEST(LcLBox3fTest, IntersectionUnionAndEquality)
{
    LcLBox3f a = Box(0, 0, 0, 1, 1, 1);
    // Touching boxes meet in a flat box, which is not empty. A real gap, as in the next check,
    // must give the standard empty corners and not the raw x range 1.5 to 1.
    EXPECT_EQ(a.Intersection(Box(1, 0, 0, 2, 1, 1)), Box(1, 0, 0, 1, 1, 1));
    EXPECT_EQ(a.Intersection(Box(1.5, 0, 0, 2, 1, 1)), Box(1, 1, 1, 0, 0, 0));
    EXPECT_EQ(a.Intersection(Box(0.5, -1, 0.25, 3, 0.5, 0.75)), Box(0.5, 0, 0.25, 1, 0.5, 0.75));
    EXPECT_EQ(Empty().Union(a), a);
    EXPECT_EQ(a.Union(Empty()), a);
    EXPECT_EQ(a.Union(Box(-1, 2, 0, 0, 3, 0.5)), Box(-1, 0, 0, 1, 3, 1));
    double tol = 1e-3;
    // The tolerance applies to a corner as a whole, not to each coordinate: tol off in both x and
    // y is a distance of about 1.41 · tol and fails, while exactly tol along x alone passes.
    EXPECT_FALSE(a.Equals(Box(tol, tol, 0, 1, 1, 1), tol));
    EXPECT_TRUE(a.Equals(Box(tol, 0, 0, 1, 1, 1), tol));
    EXPECT_TRUE(a.TranslatedBy(LcLVec3f(1, 2, 3)) == Box(1, 2, 3, 2, 3, 4));
    LcLBox3f e = Empty();
    e.Translate(LcLVec3f(5, 5, 5));
    // Only emptiness is checked, not equality with Empty(), because the stored corners may move:
    // (6, 6, 6) and (5, 5, 5) still describe an empty box.
    EXPECT_TRUE(e.IsEmpty());
}

TEST(LcLBox3fTest, TransformsGiveTheTightBoundsOfTheCorners)
{
    const double r2 = std::sqrt(2.0);
    // An eighth of a turn about z carries the corners of the square onto the axes at distance √2,
    // so the bounds grow from ±1 to ±√2 while z stays flat.
    LcLMatrix3f rz(LcLRotation3f(LcLUnitVec3f(0, 0, 1), 3.141592653589793 / 4));
    LcLBox3f rotated = Box(-1, -1, 0, 1, 1, 0).RotatedBy(rz);
    EXPECT_TRUE(rotated.Equals(Box(-r2, -r2, 0, r2, r2, 0), 1e-15));

    LinearTest::Random rnd(5);
    for (int i = 0; i < 100; ++i) {
        // Minima are drawn from -5 to 0 and maxima from 0 to 5, so the corners are in order and
        // the box is never empty.
        LcLBox3f b = Box(rnd.Uniform(-5, 0), rnd.Uniform(-5, 0), rnd.Uniform(-5, 0), rnd.Uniform(0, 5),
                         rnd.Uniform(0, 5), rnd.Uniform(0, 5));
        LcLMatrix3f l = LinearTest::FromRef<3, LcLMatrix3f>(rnd.Matrix<3>(-2, 2));
        LcLVec3f t(rnd.Uniform(-3, 3), rnd.Uniform(-3, 3), rnd.Uniform(-3, 3));
        LcLAffine3f a(l, t);
        EXPECT_TRUE(b.TransformedBy(l).Equals(CornerBounds(b, LcLAffine3f(l, LcLVec3f(0, 0, 0))), 1e-12));
        EXPECT_TRUE(b.TransformedBy(a).Equals(CornerBounds(b, a), 1e-12));
        LcLMatrix4f m4(a);
        // A 4×4 matrix holding an affine map is compared with the affine result without a
        // tolerance, unlike the checks against CornerBounds.
        EXPECT_EQ(b.TransformedBy(m4), b.TransformedBy(a));
        // A perspective matrix: the projected corners.
        LcLMatrix4f persp = m4;
        // The last column gives w = 0.05 · z + 1. With z between -5 and 5, w stays between 0.75
        // and 1.25; if it could reach 0, the projected corners would no longer bound the box.
        persp[2][3] = 0.05;
        persp[3][3] = 1.0;
        EXPECT_TRUE(b.TransformedBy(persp).Equals(CornerBounds(b, persp), 1e-12));
        // Composite transforms, by kind.
        LcLTransform3f kinds[] = {LcLTransform3f(), LcLTransform3f(l), LcLTransform3f(a),
                                  LcLTransform3f(persp), LcLTransform3f(LcLRotation3f(0, 0, 0, 1), t)};
        // Turns the last entry into a pure translation, replacing the rotation and offset it was
        // constructed with.
        kinds[4].MakeTranslation(t);
        for (const LcLTransform3f &k : kinds)
            EXPECT_TRUE(b.TransformedBy(k).Equals(CornerBounds(b, k.GetMatrix()), 1e-12));
    }
}

TEST(LcLBox3fTest, TransformsLeaveTheEmptyBoxAlone)
{
    // Treating the stored corners as real ones would give a non-empty box from the origin to (12,
    // 15, 19), so emptiness has to be handled apart.
    LcLMatrix3f l(1, 2, 3, 4, 5, 6, 7, 8, 10);
    LcLMatrix4f m(l, LcLVec3f(1, 2, 3));
    // Makes w depend on x, so the matrix is a perspective one and no longer affine.
    m[0][3] = 1.0;
    EXPECT_EQ(Empty().TransformedBy(l), Empty());
    EXPECT_EQ(Empty().TransformedBy(m), Empty());
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(1, 2, 3));
    EXPECT_EQ(Empty().TransformedBy(t), Empty());
}

TEST(LcLBox2fTest, TwoDimensionalBoxes)
{
    LcLBox2f b;
    b.MakeEmpty();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Area(), 0.0);
    b.ExtendBy(LcLPos2f(1, 2));
    b.ExtendBy(LcLPos2f(-1, 4));
    EXPECT_EQ(b, LcLBox2f(LcLPos2f(-1, 2), LcLPos2f(1, 4)));
    EXPECT_EQ(b.Area(), 4.0);
    EXPECT_TRUE(b.HasArea());
    EXPECT_TRUE(b.Contains(LcLPos2f(1, 4)));
    EXPECT_EQ(b.Intersection(LcLBox2f(LcLPos2f(0, 0), LcLPos2f(5, 3))),
              LcLBox2f(LcLPos2f(0, 2), LcLPos2f(1, 3)));
    LcLBox2f far(LcLPos2f(5, 5), LcLPos2f(6, 6));
    EXPECT_TRUE(b.Intersection(far).IsEmpty());
    // A quarter turn maps (x, y) to (-y, x): y from 2 to 4 becomes x from -4 to -2, and x from -1
    // to 1 becomes y.
    LcLBox2f r = b.RotatedBy(LcLMatrix2f(LcLRotation2f(3.141592653589793 / 2)));
    EXPECT_TRUE(r.Equals(LcLBox2f(LcLPos2f(-4, -1), LcLPos2f(-2, 1)), 1e-15));
    // x becomes 2x + 10, giving 8 to 12. y changes sign, so its old maximum 4 supplies the new
    // minimum -4.
    LcLBox2f a = b.TransformedBy(LcLAffine2f(LcLMatrix2f(2, 0, 0, -1), LcLVec2f(10, 0)));
    EXPECT_EQ(a, LcLBox2f(LcLPos2f(8, -4), LcLPos2f(12, -2)));
    EXPECT_EQ(b.Union(far), LcLBox2f(LcLPos2f(-1, 2), LcLPos2f(6, 6)));
}

} // namespace
