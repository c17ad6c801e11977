// Intersection tests: point against half-space, line against plane, two
// lines within tolerances, and the predicates over the classification codes.
#include <gtest/gtest.h>

#include <cmath>

#include "intersect/LcLIntersect.h"

// The normal is +z and the offset 2, so x and y of the points do not matter and z alone decides.
// With tol 0.5 the on band is the closed range 1.5 to 2.5; a point above it is inside, one below
// it apart.
TEST(Intersect, PointAgainstPlane)
{
    LcLPlane3f plane(LcLUnitVec3f(0, 0, 1), 2.0);
    const double tol = 0.5;
    struct Case
    {
        double z;
        unsigned code;
        int contains, containsTol;
    };
    // At z = 1.5 the columns part: ClassifyTol says on and ContainsTol accepts the point, while
    // Contains takes no tolerance and needs z of at least 2. The steps of 1e-9 fall just outside
    // the band and pin both of its ends as inclusive.
    const Case cases[] = {
        {5.0, LcLIntersect::eINSIDE, 1, 1},       {2.5 + 1e-9, LcLIntersect::eINSIDE, 1, 1},
        {2.5, LcLIntersect::eON, 1, 1},                                           // exactly tol: on
        {2.0, LcLIntersect::eON, 1, 1},           {1.5, LcLIntersect::eON, 0, 1}, // exactly −tol: on
        {1.5 - 1e-9, LcLIntersect::eAPART, 0, 0}, {-3.0, LcLIntersect::eAPART, 0, 0},
    };
    for (const Case &c : cases) {
        LcLPos3f p(1, -1, c.z);
        SCOPED_TRACE(c.z);
        EXPECT_EQ(LcLIntersect::ClassifyTol(p, plane, tol), c.code);
        EXPECT_EQ(LcLIntersect::Contains(plane, p), c.contains);
        EXPECT_EQ(LcLIntersect::ContainsTol(plane, p, tol), c.containsTol);
    }
}

TEST(Intersect, LineAgainstPlane)
{
    // The plane is x + y = 0. The first line runs from (2, 0, 0) along −x and meets it at the
    // origin; the second keeps x + y = 2 and so stays clear of it.
    LcLPlane3f plane(LcLUnitVec3f(1, 1, 0), 0.0);
    LcLLine3f crossing(LcLPos3f(2, 0, 0), LcLUnitVec3f(-1, 0, 0));
    LcLLine3f parallel(LcLPos3f(2, 0, 0), LcLUnitVec3f(1, -1, 0));
    EXPECT_EQ(LcLIntersect::Intersects(crossing, plane), 1);
    EXPECT_EQ(LcLIntersect::Intersects(plane, crossing), 1);
    EXPECT_EQ(LcLIntersect::Intersects(parallel, plane), 0);
    // The nines mark an output that must stay unwritten when Intersect returns 0.
    LcLPos3f p(9, 9, 9);
    EXPECT_EQ(LcLIntersect::Intersect(parallel, plane, &p), 0);
    EXPECT_EQ(LcLIntersect::Intersect(plane, parallel, &p), 0);
    EXPECT_EQ(p[0], 9.0);
    ASSERT_EQ(LcLIntersect::Intersect(plane, crossing, &p), 1);
    EXPECT_NEAR(p[0], 0.0, 1e-15);
    EXPECT_NEAR(p[1], 0.0, 1e-15);
}

TEST(Intersect, TwoLines)
{
    const double tol = 0.1, pointTol = 1e-6;
    LcLLine3f x(LcLPos3f(0, 0, 0), LcLUnitVec3f(1, 0, 0));
    struct Case
    {
        const char *what;
        LcLLine3f other;
        unsigned code;
    };
    // The skew cases differ only in z. A gap of 0.05 meets, but one equal to tol is already apart,
    // so this limit is exclusive, unlike the band around the plane. A parallel offset of 0.01 is
    // apart although it is below tol; it is far above pointTol. Equality also needs the same
    // direction, not just the same points.
    const Case cases[] = {
        {"crossing", LcLLine3f(LcLPos3f(3, 0, 0), LcLUnitVec3f(0, 1, 0)), LcLIntersect::eMEET},
        {"skew within tol", LcLLine3f(LcLPos3f(3, 0, 0.05), LcLUnitVec3f(0, 1, 0)), LcLIntersect::eMEET},
        {"skew exactly tol apart", LcLLine3f(LcLPos3f(3, 0, 0.1), LcLUnitVec3f(0, 1, 0)),
         LcLIntersect::eAPART},
        {"skew beyond tol", LcLLine3f(LcLPos3f(3, 0, 0.2), LcLUnitVec3f(0, 1, 0)), LcLIntersect::eAPART},
        {"equal", LcLLine3f(LcLPos3f(7, 0, 0), LcLUnitVec3f(1, 0, 0)), LcLIntersect::eEQUAL},
        {"opposite through the same points", LcLLine3f(LcLPos3f(7, 0, 0), LcLUnitVec3f(-1, 0, 0)),
         LcLIntersect::eAPART},
        {"parallel distinct", LcLLine3f(LcLPos3f(0, 1, 0), LcLUnitVec3f(1, 0, 0)), LcLIntersect::eAPART},
        {"parallel within tol", LcLLine3f(LcLPos3f(0, 0.01, 0), LcLUnitVec3f(1, 0, 0)), LcLIntersect::eAPART},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LcLPos3f p(5, 5, 5);
        unsigned code = LcLIntersect::ClassifyTol(x, c.other, &p, tol, pointTol);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(LcLIntersect::ClassifyTol(x, c.other, tol, pointTol), c.code);
        if (code == LcLIntersect::eMEET) {
            EXPECT_NEAR(p[0], 3.0, 1e-12);
            EXPECT_NEAR(p[1], 0.0, 1e-12);
            // The reported point lies midway between the two lines: the other line at z = 0.05
            // gives z = 0.025.
            EXPECT_NEAR(p[2], c.other.GetPoint()[2] * 0.5, 1e-12);
            EXPECT_EQ(LcLIntersect::IntersectsTol(x, c.other, tol), 1);
        } else {
            EXPECT_EQ(p[0], 5.0); // untouched
            // Equal lines land here too: they share no single point, so they count as not
            // intersecting and leave the output alone.
            EXPECT_EQ(LcLIntersect::IntersectsTol(x, c.other, tol), 0);
            LcLPos3f q(5, 5, 5);
            EXPECT_EQ(LcLIntersect::IntersectTol(x, c.other, &q, tol), 0);
            EXPECT_EQ(q[2], 5.0);
        }
    }
}

// The seven predicates over the five codes the tests produce.
TEST(Intersect, CodePredicates)
{
    const unsigned codes[] = {10, 13, 15, 28, 53};
    const int intersects[] = {0, 0, 1, 0, 0};
    const int equals[] = {0, 0, 0, 0, 1};
    const int contains[] = {0, 0, 0, 0, 1};
    // Inside is 1 here just for the codes with bit 0x4 set and bit 0x2 clear: 13 is binary 1101
    // and passes, 15 is 1111 and does not.
    const int inside[] = {0, 1, 0, 1, 1};
    // Touches returns the masked bits rather than 0 or 1, hence the unsigned table: 28 & 0x30 is
    // 0x10.
    const unsigned touches[] = {0, 0, 0, 0x10, 0x30};
    const int outsidesTouch[] = {0, 0, 0, 0, 0};
    const int separate[] = {1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(codes[i]);
        EXPECT_EQ(LcLIntersect::Intersects(codes[i]), intersects[i]);
        EXPECT_EQ(LcLIntersect::Equals(codes[i]), equals[i]);
        EXPECT_EQ(LcLIntersect::Contains(codes[i]), contains[i]);
        EXPECT_EQ(LcLIntersect::Inside(codes[i]), inside[i]);
        EXPECT_EQ(LcLIntersect::Touches(codes[i]), touches[i]);
        EXPECT_EQ(LcLIntersect::OutsidesTouch(codes[i]), outsidesTouch[i]);
        EXPECT_EQ(LcLIntersect::Separate(codes[i]), separate[i]);
    }
    // A touching code with no inside or meeting bits.
    EXPECT_EQ(LcLIntersect::OutsidesTouch(0x10u | 0x8u | 0x2u), 1);
}
