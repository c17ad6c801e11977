// Pick sweep: first contact of swept spheres and ellipsoids with triangles,
// embedding, back culling and winding, the front plane that rejects what
// lies beyond the earliest contact, and the slide vectors.
#include <gtest/gtest.h>

#include <cmath>

#include "pick/LcLPickSweep.h"

namespace
{

void ExpectPos(const LcLPos3f &p, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
    EXPECT_NEAR(p[2], z, tol);
}

// A large triangle in the plane z = h facing +z.
int PickFloorZ(LcLPickSweep &s, double h, int back_cull = 1)
{
    s.BeginPick(back_cull, 63);
    int hit = s.PickTriangle(LcLPos3f(-100, -100, h), LcLPos3f(100, -100, h), LcLPos3f(0, 100, h));
    EXPECT_EQ(s.EndPick(), hit);
    return hit;
}

} // namespace

TEST(LcLPickSweepTest, SphereMeetsAPlane)
{
    LcLPickSweep s(LcLPos3f(0, 0, 0), 1.0, LcLVec3f(0, 0, -10));
    EXPECT_FALSE(s.IsPick());
    EXPECT_EQ(s.GetPickParameter(), 1.0);
    EXPECT_NEAR(s.GetRadiusEpsilonParameter(), 0.0001, 1e-15);
    ASSERT_EQ(PickFloorZ(s, -5), 1);
    EXPECT_TRUE(s.IsPick());
    EXPECT_NEAR(s.GetPickParameter(), 0.4, 1e-12);
    ExpectPos(s.GetPickPoint(), 0, 0, -5);
    ExpectPos(s.GetPickCenter(), 0, 0, -3.999);
    EXPECT_FALSE(s.IsEmbedded());
    // A later, farther triangle gives no earlier contact.
    EXPECT_EQ(PickFloorZ(s, -7), 0);
    EXPECT_NEAR(s.GetPickParameter(), 0.4, 1e-12);

    // The same in a shape whose transform moves it down by 2.
    LcLPickSweep t(LcLPos3f(0, 0, 0), 1.0, LcLVec3f(0, 0, -10));
    LcLTransform3f down;
    down.MakeTranslation(LcLVec3f(0, 0, -2));
    t.BeginPick(down, 0, 1, 63);
    EXPECT_EQ(t.PickTriangle(LcLPos3f(-100, -100, -3), LcLPos3f(100, -100, -3), LcLPos3f(0, 100, -3)), 1);
    EXPECT_EQ(t.EndPick(), 1);
    EXPECT_NEAR(t.GetPickParameter(), 0.4, 1e-12);
    ExpectPos(t.GetPickPoint(), 0, 0, -5);

    s.ResetPick();
    EXPECT_FALSE(s.IsPick());
    EXPECT_EQ(s.GetPickParameter(), 1.0);
}

TEST(LcLPickSweepTest, ContactCases)
{
    struct Case
    {
        const char *name;
        LcLPos3f center;
        LcLVec3f sweep;
        LcLPos3f a, b, c;
        int back_cull;
        int hit;
        double t;
        LcLPos3f point;
    } cases[] = {
        {"embedded: centre 0.5 above the plane", LcLPos3f(0, 0, -4.5), LcLVec3f(0, 0, -10),
         LcLPos3f(-100, -100, -5), LcLPos3f(100, -100, -5), LcLPos3f(0, 100, -5), 1, 1, 0.0,
         LcLPos3f(0, 0, -5)},
        {"moving away from a plane it touches", LcLPos3f(0, 0, -4), LcLVec3f(0, 0, 10),
         LcLPos3f(-100, -100, -5), LcLPos3f(100, -100, -5), LcLPos3f(0, 100, -5), 0, 0, 1.0,
         LcLPos3f(0, 0, 0)},
        {"parallel, closer than the radius, foot inside", LcLPos3f(0, 0, -4.5), LcLVec3f(10, 0, 0),
         LcLPos3f(-100, -100, -5), LcLPos3f(100, -100, -5), LcLPos3f(0, 100, -5), 0, 1, 0.0,
         LcLPos3f(0, 0, -5)},
        {"parallel at exactly the radius", LcLPos3f(0, 0, -4), LcLVec3f(10, 0, 0), LcLPos3f(-100, -100, -5),
         LcLPos3f(100, -100, -5), LcLPos3f(0, 100, -5), 0, 0, 1.0, LcLPos3f(0, 0, 0)},
        {"aimed at a vertex outside the plane's projection", LcLPos3f(5, 0, 0), LcLVec3f(0, 0, -10),
         LcLPos3f(5, 0, -5), LcLPos3f(10, 0, -5), LcLPos3f(10, 5, -5), 1, 1, 0.4, LcLPos3f(5, 0, -5)},
        {"touching an edge", LcLPos3f(0, 0, 0), LcLVec3f(0, 0, -10), LcLPos3f(-5, 0.6, -5),
         LcLPos3f(5, 0.6, -5), LcLPos3f(0, 5, -5), 1, 1, (5.0 - 0.8) / 10.0, LcLPos3f(0, 0.6, -5)},
        {"back culled: facing along the motion", LcLPos3f(0, 0, 0), LcLVec3f(0, 0, -10),
         LcLPos3f(-100, -100, -5), LcLPos3f(0, 100, -5), LcLPos3f(100, -100, -5), 1, 0, 1.0,
         LcLPos3f(0, 0, 0)},
        {"the same without back culling", LcLPos3f(0, 0, 0), LcLVec3f(0, 0, -10), LcLPos3f(-100, -100, -5),
         LcLPos3f(0, 100, -5), LcLPos3f(100, -100, -5), 0, 1, 0.4, LcLPos3f(0, 0, -5)},
        {"degenerate triangle", LcLPos3f(0, 0, 0), LcLVec3f(0, 0, -10), LcLPos3f(0, 0, -5),
         LcLPos3f(1, 0, -5), LcLPos3f(2, 0, -5), 0, 0, 1.0, LcLPos3f(0, 0, 0)},
        {"beyond the end of the motion", LcLPos3f(0, 0, 0), LcLVec3f(0, 0, -10), LcLPos3f(-100, -100, -12),
         LcLPos3f(100, -100, -12), LcLPos3f(0, 100, -12), 1, 0, 1.0, LcLPos3f(0, 0, 0)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LcLPickSweep s(k.center, 1.0, k.sweep);
        s.BeginPick(k.back_cull, 63);
        EXPECT_EQ(s.PickTriangle(k.a, k.b, k.c), k.hit);
        EXPECT_EQ(s.EndPick(), k.hit);
        EXPECT_EQ(s.IsPick(), k.hit);
        EXPECT_NEAR(s.GetPickParameter(), k.t, 1e-9);
        if (k.hit)
            ExpectPos(s.GetPickPoint(), k.point[0], k.point[1], k.point[2]);
        else
            ExpectPos(s.GetPickPoint(), k.center[0], k.center[1], k.center[2]);
    }

    // Embedded: the centre does not move.
    LcLPickSweep e(LcLPos3f(0, 0, -4.5), 1.0, LcLVec3f(0, 0, -10));
    ASSERT_EQ(PickFloorZ(e, -5), 1);
    EXPECT_TRUE(e.IsEmbedded());
    ExpectPos(e.GetPickCenter(), 0, 0, -4.5);
}

TEST(LcLPickSweepTest, ReverseWinding)
{
    // Facing along the motion, culled; in a shape with reversed winding it
    // faces against it and counts.
    const LcLPos3f a(-100, -100, -5), b(0, 100, -5), c(100, -100, -5);
    LcLPickSweep s(LcLPos3f(0, 0, 0), 1.0, LcLVec3f(0, 0, -10));
    s.BeginPick(LcLTransform3f(), 0, 1, 63);
    EXPECT_EQ(s.PickTriangle(a, b, c), 0);
    s.BeginPick(LcLTransform3f(), 1, 1, 63);
    EXPECT_EQ(s.PickTriangle(a, b, c), 1);
    EXPECT_NEAR(s.GetPickParameter(), 0.4, 1e-12);
}

TEST(LcLPickSweepTest, Ellipsoids)
{
    // Semi-axes (1, 2, 1), centre 5 above the floor y = 0, swept down by 5:
    // the lowest point reaches the floor at 0.6.
    LcLPickSweep s(LcLPos3f(0, 5, 0), LcLVec3f(1, 2, 1), LcLVec3f(0, -5, 0));
    EXPECT_EQ(s.GetRadius(), 1.0);
    s.BeginPick(1, 63);
    ASSERT_EQ(s.PickTriangle(LcLPos3f(-100, 0, 100), LcLPos3f(100, 0, 100), LcLPos3f(0, 0, -100)), 1);
    EXPECT_NEAR(s.GetPickParameter(), 0.6, 1e-12);
    ExpectPos(s.GetPickPoint(), 0, 0, 0);

    // The same ellipsoid given lying along x and turned a quarter about z.
    LcLRotation3f quarter(LcLUnitVec3f(0, 0, 1), M_PI / 2.0);
    LcLPickSweep r(LcLPos3f(0, 5, 0), LcLVec3f(2, 1, 1), quarter, LcLVec3f(0, -5, 0));
    r.BeginPick(1, 63);
    ASSERT_EQ(r.PickTriangle(LcLPos3f(-100, 0, 100), LcLPos3f(100, 0, 100), LcLPos3f(0, 0, -100)), 1);
    EXPECT_NEAR(r.GetPickParameter(), 0.6, 1e-9);
    ExpectPos(r.GetPickPoint(), 0, 0, 0, 1e-9);
}

TEST(LcLPickSweepTest, BoundsRejectWhatLiesBeyondTheContact)
{
    LcLPickSweep s(LcLPos3f(0, 0, 0), 1.0, LcLVec3f(0, 0, -10));
    const LcLBox3f beyond(LcLPos3f(-1, -1, -9), LcLPos3f(1, 1, -8));
    const LcLBox3f aside(LcLPos3f(5, 5, -6), LcLPos3f(6, 6, -5));
    const LcLBox3f onPath(LcLPos3f(-1, -1, -6), LcLPos3f(1, 1, -4));
    int mask = 63;
    EXPECT_EQ(s.CanCull(beyond, &mask), 0);
    EXPECT_TRUE(mask & 0x20);
    mask = 63;
    EXPECT_EQ(s.CanCull(aside, &mask), 1);
    EXPECT_EQ(s.CanCullRepeat(beyond), 0);

    ASSERT_EQ(PickFloorZ(s, -5), 1);
    // The front now stops at the sphere's front at the contact, z = −5.
    EXPECT_EQ(s.CanCullRepeat(beyond), 1);
    mask = 63;
    EXPECT_EQ(s.CanCull(beyond, &mask), 1);
    mask = 63;
    EXPECT_EQ(s.CanCull(onPath, &mask), 0);
    EXPECT_TRUE(mask & 0x20) << "the front plane is always tested again";
    EXPECT_EQ(s.CanCullRepeat(onPath), 0);
    // A triangle beyond the front is rejected before any contact test.
    s.BeginPick(1, 63);
    EXPECT_EQ(s.PickTriangle(LcLPos3f(-1, -1, -8), LcLPos3f(1, -1, -8), LcLPos3f(0, 1, -8)), 0);
    EXPECT_EQ(s.EndPick(), 0);
}

TEST(LcLPickSweepTest, SlideVectors)
{
    // Diagonally onto the floor y = 0 from 2 above: contact at 0.25; the
    // slide is the rest of the motion's horizontal part from the backed-off
    // contact point.
    LcLPickSweep s(LcLPos3f(0, 2, 0), 1.0, LcLVec3f(4, -4, 0));
    s.BeginPick(1, 63);
    ASSERT_EQ(s.PickTriangle(LcLPos3f(-100, 0, 100), LcLPos3f(100, 0, 100), LcLPos3f(0, 0, -100)), 1);
    EXPECT_NEAR(s.GetPickParameter(), 0.25, 1e-12);
    ExpectPos(s.GetPickPoint(), 1, 0, 0);
    const double eps = s.GetRadiusEpsilonParameter();
    LcLPlane3f plane;
    LcLVec3f v = s.GetFirstSlideVector(&plane);
    EXPECT_NEAR(v[0], 3.0 + 4.0 * eps, 1e-9);
    EXPECT_NEAR(v[1], 0.0, 1e-9);
    EXPECT_NEAR(v[2], 0.0, 1e-9);
    EXPECT_NEAR(plane.GetNormal()[1], 1.0, 1e-12);
    // Not stopped again at once: the same as the first slide vector.
    LcLVec3f next = s.GetNextSlideVector(&plane);
    EXPECT_NEAR(next[0], v[0], 1e-12);

    // Into a crease: stopped at once by a wall x = 1 after sliding on the
    // floor; the slide runs along the crease (z), keeping the motion's part
    // along it.
    LcLPickSweep c(LcLPos3f(0.5, 0.5, 0), 1.0, LcLVec3f(3, -1, 2));
    c.BeginPick(0, 63);
    ASSERT_EQ(c.PickTriangle(LcLPos3f(1, -100, 100), LcLPos3f(1, 100, 0), LcLPos3f(1, -100, -100)), 1);
    EXPECT_TRUE(c.IsEmbedded());
    LcLPlane3f floor(LcLUnitVec3f(0, 1, 0), 0.0);
    LcLVec3f crease = c.GetNextSlideVector(&floor);
    EXPECT_NEAR(crease[0], 0.0, 1e-9);
    EXPECT_NEAR(crease[1], 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(crease[2]), 2.0, 1e-9);
    EXPECT_NEAR(floor.GetNormal()[0], -1.0, 1e-12);
    // No previous plane: the first slide vector.
    LcLVec3f first = c.GetNextSlideVector(nullptr);
    EXPECT_TRUE(std::isfinite(first[0]));
}

TEST(LcLPickSweepTest, ZeroMotionFindsContactsAtTheStart)
{
    LcLPickSweep s(LcLPos3f(0, 0, -4.5), 1.0, LcLVec3f(0, 0, 0));
    EXPECT_EQ(s.GetRadiusEpsilonParameter(), 0.0);
    int mask = 63;
    EXPECT_EQ(s.CanCull(LcLBox3f(LcLPos3f(-1, -1, -5), LcLPos3f(1, 1, -5)), &mask), 0);
    ASSERT_EQ(PickFloorZ(s, -5, 0), 1);
    EXPECT_TRUE(s.IsEmbedded());
    ExpectPos(s.GetPickPoint(), 0, 0, -5);
    // The bounds stay usable after the contact.
    mask = 63;
    EXPECT_EQ(s.CanCull(LcLBox3f(LcLPos3f(-1, -1, -5), LcLPos3f(1, 1, -5)), &mask), 0);
    EXPECT_EQ(s.CanCull(LcLBox3f(LcLPos3f(5, 5, 5), LcLPos3f(6, 6, 6)), &mask), 1);
}

TEST(LcLPickSweepTest, Component)
{
    LcLPickSweep::Initialise();
    EXPECT_TRUE(LcLPickSweep::IsInitialised());
    LcLPickSweep::Terminate();
    EXPECT_FALSE(LcLPickSweep::IsInitialised());
}
