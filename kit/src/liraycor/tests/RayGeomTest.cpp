// The geometric tests of one ray against polygons and of polygons against
// cells: containment near edges, the distance window, ties between
// coplanar polygons, self-hits of secondary rays, the overlap cases and
// the face filters.
#include "RayScene.h"

#include <gtest/gtest.h>

using namespace raytest;

namespace
{

// One worker's octree over a scene, freed at the end.
struct Tree
{
    RlRayTraceState state;
    ~Tree() { RlRayTraceOctreeTerminate(&state); }
};

RlRayHandle Cast(RlRayTraceState &state, const double o[3], const double d[3], double nearDistance = 0.0,
                 double farDistance = 1e38)
{
    RlRayQuery query;
    RlRayQueryInit(&query, &state, o, d, nearDistance, farDistance);
    return RlOctreeIntersect(&query);
}

RlRayPolygon PolygonOf(const std::vector<double> &positions)
{
    RlRayPolygon polygon{};
    PlaneOf(positions.data(), positions.data() + 3, positions.data() + 6, polygon.plane);
    polygon.count = static_cast<LtNat32>(positions.size() / 3);
    polygon.positions = positions.data();
    return polygon;
}

} // namespace

// Points near the hypotenuse of the right triangle (0,0)-(1,0)-(0,1), in
// each of the three projections: within the edge tolerance (a squared
// distance of 1e-20) a point counts as on the edge; farther out the
// crossing rule decides.
TEST(RayGeom, PointNearAnEdgeFollowsTheEdgeTolerance)
{
    struct Case
    {
        double offset; // along the hypotenuse's outward normal
        int inside;
    };
    const Case cases[] = {{-0.1, 1}, {-1e-9, 1}, {1e-11, 1}, {-1e-11, 1}, {1e-9, 0}, {0.1, 0}};
    const double n = 1.0 / std::sqrt(2.0);
    // The triangle's (u, v) put into x-y, z-x and y-z.
    struct Plane
    {
        int u, v;
        LtNat32 kind;
    };
    const Plane planes[] = {{0, 1, 1}, {2, 0, 2}, {1, 2, 3}};
    for (const Plane &plane : planes) {
        std::vector<double> positions(9, 0.0);
        positions[3 + plane.u] = 1.0;
        positions[6 + plane.v] = 1.0;
        const RlRayPolygon polygon = PolygonOf(positions);
        EXPECT_EQ(RlRayPolygonKind(&polygon), plane.kind);
        for (const Case &c : cases) {
            double point[3] = {0.0, 0.0, 0.0};
            point[plane.u] = 0.5 + c.offset * n;
            point[plane.v] = 0.5 + c.offset * n;
            EXPECT_EQ(RlPolygonContainsPointByKind(plane.kind, point, &polygon, 1e-20), c.inside)
                << "kind " << plane.kind << " offset " << c.offset;
        }
    }
}

// A quadrilateral takes the polygon variant (kind bit 2); a concave
// L-shaped hexagon answers by its crossings, its notch outside.
TEST(RayGeom, PolygonsOfMoreCornersCountCrossings)
{
    const std::vector<double> hexagon = {0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0};
    const RlRayPolygon polygon = PolygonOf(hexagon);
    EXPECT_EQ(RlRayPolygonKind(&polygon), 5u);
    struct Case
    {
        double u, v;
        int inside;
    };
    const Case cases[] = {{0.5, 0.5, 1}, {1.5, 0.5, 1}, {0.5, 1.5, 1},
                          {1.5, 1.5, 0}, {2.5, 0.5, 0}, {1.0, 1.5, 1}};
    for (const Case &c : cases) {
        const double point[3] = {c.u, c.v, 0.0};
        EXPECT_EQ(RlPolygonContainsPointByKind(5, point, &polygon, 1e-20), c.inside) << c.u << ", " << c.v;
    }
    // Codes 0 and 4 name no projection.
    const double point[3] = {0.5, 0.5, 0.0};
    EXPECT_EQ(RlPolygonContainsPointByKind(0, point, &polygon, 1e-20), 0);
    EXPECT_EQ(RlPolygonContainsPointByKind(4, point, &polygon, 1e-20), 0);
}

// A polygon whose plane misses the cell by more than 1e-12 is disjoint
// from it whatever its bounding box; one lying on a face or cutting
// through the cell overlaps it.
TEST(RayGeom, PolygonCellOverlap)
{
    const double box[6] = {0, 1, 0, 1, 0, 1};
    struct Case
    {
        const char *name;
        std::vector<double> positions;
        bool disjoint;
    };
    const Case cases[] = {
        {"big triangle on the top face", {-10, -10, 1, 10, -10, 1, 0, 10, 1}, false},
        {"big triangle 2e-12 above", {-10, -10, 1 + 2e-12, 10, -10, 1 + 2e-12, 0, 10, 1 + 2e-12}, true},
        {"tilted plane whose box covers the cell", {-1, -1, 5.5, 5, -1, -0.5, -1, 5, -0.5}, true},
        {"tilted plane through the cell", {-1, -1, 2.5, 3, -1, -1.5, -1, 3, -1.5}, false},
        {"vertex inside", {0.5, 0.5, 0.5, 3, 3, 3, 3, 0, 3}, false},
        {"edge through the cell, corners outside", {-1, 0.5, 0.5, 2, 0.5, 0.5, 0.5, 5, 0.5}, false},
        {"beside the cell in its plane", {2, 2, 0.5, 3, 2, 0.5, 2, 3, 0.5}, true},
    };
    for (const Case &c : cases) {
        const RlRayPolygon polygon = PolygonOf(c.positions);
        const int result = RlPolygonBoxOverlapByKind(RlRayPolygonKind(&polygon), box, &polygon);
        if (c.disjoint)
            EXPECT_EQ(result, 2) << c.name;
        else
            EXPECT_TRUE(result == 1 || result == 3) << c.name << ": " << result;
    }
}

TEST(RayGeom, FaceFilters)
{
    struct Case
    {
        LtNat32 flags;
        double nd;
        int ray, shadow;
    };
    const Case cases[] = {
        {0, -0.5, 0, 1},
        {0, 0.5, 1, 0},
        {kRlRayTwoSided, 0.5, 0, 0},
        {kRlRayTwoSided, -0.5, 0, 0},
        {kRlRayNoShadowCast, 0.5, 1, 1},
        {kRlRayNoShadowCast | kRlRayTwoSided, -0.5, 0, 1},
    };
    for (const Case &c : cases) {
        RlRayPrimitive primitive{};
        primitive.flags = c.flags;
        EXPECT_EQ(RlRayFaceFilter(nullptr, &primitive, nullptr, c.nd) != 0, c.ray != 0)
            << c.flags << " " << c.nd;
        EXPECT_EQ(RlShadowFaceFilter(nullptr, &primitive, nullptr, c.nd) != 0, c.shadow != 0)
            << c.flags << " " << c.nd;
    }
}

// A ray grazing the plane (|n·d| ≤ 1e-12) never hits it, however well it
// would cross inside the triangle; a slightly steeper one does.
TEST(RayGeom, GrazingRayNeverHits)
{
    struct Case
    {
        double slope;
        bool hit;
    };
    const Case cases[] = {{-1e-12, false}, {-1e-13, false}, {-2e-12, true}, {-1e-11, true}};
    for (const Case &c : cases) {
        Scene scene;
        scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        // Starts above the plane by 0.1 × slope, so it crosses at x = 0.1.
        const double o[3] = {0.0, 0.25, -0.1 * c.slope};
        const double d[3] = {1.0, 0.0, c.slope};
        const RlRayHandle hit = Cast(tree.state, o, d);
        EXPECT_EQ(hit != 0, c.hit) << c.slope;
        if (c.hit) {
            EXPECT_NEAR(tree.state.hitDistance, 0.1, 1e-12);
        }
    }
}

// The distance window: a hit ε behind the start is kept, 2ε behind is not;
// ε beyond the far distance is kept, 2ε beyond is not.
TEST(RayGeom, HitsWithinTheStartToleranceOfTheWindow)
{
    const double eps = RlRayTraceControls{}.startTolerance;
    struct Case
    {
        double nearDistance, farDistance;
        bool hit;
    };
    // The plane is met at t = 0: the origin lies on it.
    const Case cases[] = {{0.0, 1.0, true},   {eps, 1.0, true},        {2 * eps, 1.0, false},
                          {-1.0, -eps, true}, {-1.0, -2 * eps, false}, {-1.0, 1.0, true}};
    for (const Case &c : cases) {
        Scene scene;
        scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        const double o[3] = {0.25, 0.25, 0.0};
        const double d[3] = {0.0, 0.0, -1.0};
        EXPECT_EQ(Cast(tree.state, o, d, c.nearDistance, c.farDistance) != 0, c.hit)
            << c.nearDistance << " .. " << c.farDistance;
    }
}

// A ray through the edge two coplanar triangles of one mesh share reports
// the one tested later; the winner follows the mesh's order.
TEST(RayGeom, SharedEdgeGoesToTheLaterPolygon)
{
    const Triangle lower{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
    const Triangle upper{{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    for (int order = 0; order < 2; ++order) {
        Scene scene;
        Mesh &mesh =
            scene.Add(order == 0 ? std::vector<Triangle>{lower, upper} : std::vector<Triangle>{upper, lower});
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        const double o[3] = {0.5, 0.5, 1.0};
        const double d[3] = {0.0, 0.0, -1.0};
        const RlRayHandle hit = Cast(tree.state, o, d);
        ASSERT_NE(hit, 0u);
        EXPECT_EQ(RlRayItemGet(&tree.state, hit)->polygon, &mesh.polygons[1]) << "order " << order;
    }
}

// A secondary ray leaving a surface does not hit the same primitive within
// the self-hit window (diagonal × minimum-distance factor) while the
// shaded normal faces like the polygon; eye rays, other primitives, tilted
// normals and hits beyond the window are kept.
TEST(RayGeom, SelfHitWindowOfSecondaryRays)
{
    struct Case
    {
        const char *name;
        LtNat32 kind;
        double height;     // of the origin above the plane
        double normal[3];  // the shaded normal
        LtNat32 leavesTag; // tag of the primitive the ray leaves
        bool hit;
    };
    const Case cases[] = {
        {"reflected ray, same surface", 1, 0.001, {0, 0, 1}, 7, false},
        {"eye ray", kRlRayKindEye, 0.001, {0, 0, 1}, 7, true},
        {"normal tilted past the threshold", 1, 0.001, {0, 0.5, 0.8660254}, 7, true},
        {"another primitive", 1, 0.001, {0, 0, 1}, 8, true},
        {"beyond the window", 1, 0.1, {0, 0, 1}, 7, true},
    };
    for (const Case &c : cases) {
        Scene scene;
        Mesh &mesh = scene.Add({Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, 0, 7);
        Tree tree;
        ASSERT_EQ(RlRayTraceOctreeInitialise(&tree.state, scene.List()), 0u);
        tree.state.currentKind = c.kind;
        for (int k = 0; k < 3; ++k)
            tree.state.shadingNormal[k] = c.normal[k];
        RlRayPrimitive leaves = mesh.primitive;
        leaves.tag = c.leavesTag;
        RlRayQuery query;
        const double o[3] = {0.25, 0.25, c.height};
        const double d[3] = {0.0, 0.0, -1.0};
        RlRayQueryInit(&query, &tree.state, o, d, 0.0, 1e38);
        query.leavesPrimitive = &leaves;
        EXPECT_EQ(RlOctreeIntersect(&query) != 0, c.hit) << c.name;
    }
}
