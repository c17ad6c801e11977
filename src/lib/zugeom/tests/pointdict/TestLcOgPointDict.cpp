// Point dictionary merging and plane fitting.
#include <gtest/gtest.h>

#include "mesh/LcOgEntityMeshArray.h"
#include "pointdict/LcOgPlaneBuilder.h"
#include "pointdict/LcOgPointDict.h"

namespace
{

// Checks how the point dictionary numbers positions and how the plane builder fits a plane to
// triangles. A dictionary writes into a point array supplied from outside, which the fixture first
// describes as one LcLPos3f per point. Add answers with the number of a matching stored point or a
// new one, and Point turns a number back into a position. The plane builder needs its phases in
// order, since phase 2 measures distances along the normal from phase 1.
class PointDictTest : public ::testing::Test
{
protected:
    PointDictTest() { m_points.Init(LcOgEntityMeshArray::ePER_POINT, sizeof(LcLPos3f), nullptr); }
    LcOgEntityMeshArray m_points;
};

TEST_F(PointDictTest, SnapsToTheToleranceGridAndMergesTransitively)
{
    struct Case
    {
        double tolerance;
        LcLPos3f a, b;
        bool merged;
        LcLPos3f stored;
    };
    // Matching goes by grid point, not by distance: at 0.001, 0.0004 and -0.0004 both round to 0
    // and merge, while 0.0004 and 0.0005 are closer together but round to 0 and 0.001. In the last
    // row -3.3 / 0.5 = -6.6 and -3.4 / 0.5 = -6.8 both round to -7, stored as -3.5.
    const Case cases[] = {
        {0.0, {0, 0, 0}, {0, 0, 1e-300}, false, {0, 0, 0}},
        {0.001, {0.0004, 0, 0}, {-0.0004, 0, 0}, true, {0, 0, 0}},
        {0.001, {0.0004, 0, 0}, {0.0005, 0, 0}, false, {0, 0, 0}},
        {0.5, {1.1, 2.2, -3.3}, {0.9, 2.1, -3.4}, true, {1.0, 2.0, -3.5}},
    };
    for (const Case &c : cases) {
        LcOgEntityMeshArray points;
        points.Init(LcOgEntityMeshArray::ePER_POINT, sizeof(LcLPos3f), nullptr);
        LcOgPointDict dict(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), &points, c.tolerance);
        int ia = dict.Add(c.a);
        int ib = dict.Add(c.b);
        EXPECT_EQ(ia, 0);
        EXPECT_EQ(ib, c.merged ? 0 : 1) << "tolerance " << c.tolerance;
        EXPECT_EQ(dict.Size(), c.merged ? 1 : 2);
        EXPECT_DOUBLE_EQ(dict.Point(0)[0], c.stored[0]);
        EXPECT_DOUBLE_EQ(dict.Point(0)[1], c.stored[1]);
        EXPECT_DOUBLE_EQ(dict.Point(0)[2], c.stored[2]);
    }
    // 0.0005 snaps up to the next grid point.
    LcOgPointDict dict(LcLBox3f(), &m_points, 0.001);
    dict.Add(LcLPos3f(0.0005, 0, 0));
    EXPECT_DOUBLE_EQ(dict.Point(0)[0], 0.001);
}

TEST_F(PointDictTest, RebuildsOnTheEnlargedBoxAndKeepsEveryNumber)
{
    LcLBox3f empty;
    empty.MakeEmpty();
    LcOgPointDict dict(empty, &m_points, 0.0);
    EXPECT_EQ(dict.GetBox(), LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)));
    EXPECT_EQ(dict.Add(LcLPos3f(0, 0, 0)), 0);
    EXPECT_EQ(dict.Add(LcLPos3f(1, 0, 0)), 1);
    EXPECT_EQ(dict.GetBox(), LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)));
    EXPECT_EQ(dict.Add(LcLPos3f(3, 0, 0)), 2);
    // The new box follows the points, not the old box: x spans 0 to 3 and gains 16 times that
    // extent, 48, at each end, while y and z shrink from [0, 1] to [0, 0].
    EXPECT_EQ(dict.GetBox(), LcLBox3f(LcLPos3f(-48, 0, 0), LcLPos3f(51, 0, 0)));

    // Many points far apart force more rebuilds and array growth; each keeps
    // its number.
    for (int i = 0; i < 5000; ++i)
        EXPECT_EQ(dict.Add(LcLPos3f(i * 7.5, -i * 0.25, i * i * 1e-3)), i == 0 ? 0 : i + 2);
    EXPECT_EQ(dict.Add(LcLPos3f(0, 0, 0)), 0);
    EXPECT_EQ(dict.Add(LcLPos3f(1, 0, 0)), 1);
    EXPECT_EQ(dict.Add(LcLPos3f(3, 0, 0)), 2);
    // With tolerance 0 this must give the same doubles as step 4999 of the loop, which got number
    // 4999 + 2.
    EXPECT_EQ(dict.Add(LcLPos3f(4999 * 7.5, -4999 * 0.25, 4999.0 * 4999 * 1e-3)), 5001);
    EXPECT_GE(m_points.GetSize(), dict.Size());
}

TEST_F(PointDictTest, AddToListNeverMerges)
{
    LcOgPointDict dict(LcLBox3f(), &m_points, 0.1);
    EXPECT_EQ(dict.AddToList(LcLPos3f(0.5, 0.5, 0.5)), 0);
    EXPECT_EQ(dict.AddToList(LcLPos3f(0.5, 0.5, 0.5)), 1);
    EXPECT_EQ(dict.NextIndex(), 2);
    // The array size is room, not a count: two points already make it 1024.
    EXPECT_EQ(m_points.GetSize(), 1024);
}

TEST_F(PointDictTest, BadInputIsContained)
{
    LcOgPointDict dict(LcLBox3f(), &m_points, 0.0);
    // Numbers that were never given read as the origin.
    dict.Add(LcLPos3f(2, 2, 2));
    EXPECT_TRUE(dict.Point(-1).IsOrigin());
    EXPECT_TRUE(dict.Point(1).IsOrigin());
    EXPECT_TRUE(dict.Point(5000).IsOrigin());
    // Non-finite positions get numbers without disturbing the others.
    const double nan = std::nan("");
    int a = dict.Add(LcLPos3f(nan, 0, 0));
    int b = dict.Add(LcLPos3f(INFINITY, 0, 0));
    // The exact numbers are left open; neither may take number 0, which (2, 2, 2) must still find.
    EXPECT_GE(a, 1);
    EXPECT_GE(b, 1);
    EXPECT_EQ(dict.Add(LcLPos3f(2, 2, 2)), 0);
    // A read-only or undescribed point array makes Add fail with -1.
    LcOgEntityMeshArray undescribed;
    LcOgPointDict broken(LcLBox3f(), &undescribed, 0.0);
    // Construction over such an array succeeds, so a caller learns of the failure only from this
    // -1.
    EXPECT_EQ(broken.Add(LcLPos3f(0, 0, 0)), -1);
    LcOgPointDict none(LcLBox3f(), nullptr, 0.0);
    EXPECT_EQ(none.AddToList(LcLPos3f(0, 0, 0)), -1);
}

TEST_F(PointDictTest, CopiesAreIndependent)
{
    LcOgPointDict dict(LcLBox3f(), &m_points, 0.0);
    dict.Add(LcLPos3f(0.25, 0.25, 0.25));
    LcOgPointDict copy(dict);
    EXPECT_EQ(copy.Add(LcLPos3f(0.25, 0.25, 0.25)), 0);
    copy = dict;
    EXPECT_EQ(copy.Size(), 1);
}

TEST(PlaneBuilderTest, FitsNormalAndMidPlane)
{
    LcOgPlaneBuilder pb;
    pb.BeginPhase1();
    LcLPos3f a(0, 0, 2), b(1, 0, 2), c(0, 1, 2);
    pb.AddPhase1(a, b, c);
    // (b - a) x (c - a) = (0, 0, 1): the winding decides the sign of the normal.
    EXPECT_EQ(pb.EndPhase1(), 1);
    EXPECT_DOUBLE_EQ(pb.GetNormal()[2], 1.0);
    pb.BeginPhase2();
    // The bounds start inverted, minimum above maximum, so that the first vertex sets both.
    EXPECT_GT(pb.GetBounds()[0], pb.GetBounds()[1]);
    pb.AddPhase2(a, b, c);
    pb.EndPhase2();
    EXPECT_DOUBLE_EQ(pb.GetBounds()[0], 2.0);
    EXPECT_DOUBLE_EQ(pb.GetBounds()[1], 2.0);
    EXPECT_DOUBLE_EQ(pb.GetPlane().GetDistance(), 2.0);

    // A second triangle higher up: the plane lies midway.
    pb.AddPhase2(LcLPos3f(0, 0, 4), LcLPos3f(1, 0, 4), LcLPos3f(0, 1, 4));
    // (2 + 4) / 2 = 3, taken from the widened bounds without another EndPhase2.
    EXPECT_DOUBLE_EQ(pb.GetDistance(), 3.0);

    // A triangle and its reverse cancel: no plane, normal (0, 1, 0).
    pb.BeginPhase1();
    // BeginPhase1 must have dropped the earlier sum; a leftover (0, 0, 1) would keep this pair
    // from cancelling.
    pb.AddPhase1(a, b, c);
    pb.AddPhase1(a, c, b);
    EXPECT_EQ(pb.EndPhase1(), 0);
    EXPECT_EQ(pb.GetNormal()[0], 0.0);
    EXPECT_EQ(pb.GetNormal()[1], 1.0);
    EXPECT_EQ(pb.GetNormal()[2], 0.0);

    EXPECT_EQ(LcOgPlaneBuilder::Initialise(), 1);
    EXPECT_EQ(LcOgPlaneBuilder::IsInitialised(), 1);
    EXPECT_EQ(LcOgPlaneBuilder::Terminate(), 1);
}

} // namespace
