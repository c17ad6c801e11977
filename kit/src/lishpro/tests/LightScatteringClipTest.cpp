// An eye ray clipped to a light's beam, against hand-worked cones: a
// spot at (0, 0, 10) aimed at the origin with a 45-degree half angle
// (k = 1, radius 10 on the floor), crossed from outside, entered from the
// eye inside, passed on the apex side, and clipped by depth, reach and
// surface.
#include "../pr_lsclip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

const RlScatteringBeam kBeam{{0, 0, 10}, {0, 0, 0}, 1, 1e20};

struct Case
{
    const char *what;
    double E[3], D[3];
    double modI, maxDepth, reach;
    bool lit;
    double tNear, tFar;
};

} // namespace

TEST(LightScatteringClip, RaysKeepThePartInsideTheBeam)
{
    const Case cases[] = {
        // Along x at height 5 the cone's radius is 5: inside from -5 to 5.
        {"across from outside", {-20, 0, 5}, {1, 0, 0}, 100, 1000, 1e20, true, 15, 25},
        {"the eye inside, leaving", {0, 0, 5}, {1, 0, 0}, 100, 1000, 1e20, true, 0, 5},
        {"a surface before the beam", {-20, 0, 5}, {1, 0, 0}, 10, 1000, 1e20, false, 0, 0},
        {"the surface inside the beam", {-20, 0, 5}, {1, 0, 0}, 20, 1000, 1e20, true, 15, 25},
        {"the depth cuts the far end", {-20, 0, 5}, {1, 0, 0}, 100, 18, 1e20, true, 15, 18},
        {"the depth before the beam", {-20, 0, 5}, {1, 0, 0}, 100, 12, 1e20, false, 0, 0},
        // Above the light, height 15: the crossings lie on the nappe
        // behind the light.
        {"the apex side", {-20, 0, 15}, {1, 0, 0}, 100, 1000, 1e20, false, 0, 0},
        {"pointing away", {-20, 0, 5}, {-1, 0, 0}, 100, 1000, 1e20, false, 0, 0},
        // Along the axis from an eye inside the beam: both crossings at
        // the apex.
        {"down the axis from the eye inside", {0, 0, 8}, {0, 0, -1}, 100, 1000, 1e20, true, 0, 1000},
        {"up the axis to the apex", {0, 0, 8}, {0, 0, 1}, 100, 1000, 1e20, true, 0, 2},
        // The reach sphere of radius 6 about the light cuts the segment at
        // height 5 to |x| <= sqrt(11).
        {"the reach", {-20, 0, 5}, {1, 0, 0}, 100, 1000, 6, true, 20 - std::sqrt(11.0), 20 + std::sqrt(11.0)},
        {"out of reach", {-20, 0, -20}, {1, 0, 0}, 100, 1000, 6, false, 0, 0},
        // From (-12, 0, 0) at 30 degrees up: |x| = 10 - z where 12 -
        // 0.866 t = 10 - t / 2 (t = 2 / (cos 30 - 1/2)) and -12 + 0.866 t =
        // 10 - t / 2 (t = 22 / (cos 30 + 1/2)).
        {"diagonal",
         {-12, 0, 0},
         {std::sqrt(0.75), 0, 0.5},
         100,
         1000,
         1e20,
         true,
         2 / (std::sqrt(0.75) - 0.5),
         22 / (std::sqrt(0.75) + 0.5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RlScatteringBeam beam = kBeam;
        beam.reach = c.reach;
        double near = -1, far = -1;
        const bool lit = RlLightScatteringSegmentOf(beam, c.E, c.D, c.modI, c.maxDepth, &near, &far);
        ASSERT_EQ(lit, c.lit);
        if (!lit)
            continue;
        const double nearExpected = c.tNear + 1e-6, farExpected = c.tFar - 1e-6;
        EXPECT_NEAR(near, nearExpected, 1e-9);
        EXPECT_NEAR(far, farExpected, 1e-9);
    }
}

TEST(LightScatteringClip, DegenerateBeamsAndRaysGiveNoSegment)
{
    double near = 0, far = 0;
    const double E[3] = {-20, 0, 5}, D[3] = {1, 0, 0};
    RlScatteringBeam point = kBeam;
    point.T[2] = 10; // the target on the light
    EXPECT_FALSE(RlLightScatteringSegmentOf(point, E, D, 100, 1000, &near, &far));
    RlScatteringBeam nan = kBeam;
    nan.L[0] = std::nan("");
    EXPECT_FALSE(RlLightScatteringSegmentOf(nan, E, D, 100, 1000, &near, &far));
    // Parallel to the cone's surface line: A = 0.
    const double s = std::sqrt(0.5), along[3] = {s, 0, -s}, start[3] = {-20, 0, 5};
    EXPECT_FALSE(RlLightScatteringSegmentOf(kBeam, start, along, 100, 1000, &near, &far));
}
