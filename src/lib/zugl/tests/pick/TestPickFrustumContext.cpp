// Frustum picking of float primitives: which hit is kept, when a walk
// stops, all-contained mode, and whole geometries picked through the generic
// pick of a vertex array.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ZuglTestStreams.h"
#include "geometry/ZuglTestGeometry.h"
#include "pick/ZuglPickFrustumContext.h"
#include "value/ZuglVec3f.h"

namespace
{

// A box volume x, y in [-1, 1], looking down -z from the near plane z = 10
// to the far plane z = -10: depth = 10 - z.
LcLPickFrustum3f BoxFrustum()
{
    // Each plane is a unit normal pointing into the volume and an offset d, with inside being n.p
    // >= d. Left gives x >= -1, and near gives -z >= -10, so z <= 10. For the near plane n.p - d
    // is 10 - z, the depth the tests below expect: a hit at z = 7 has distance 3.
    const LcLPlane3f planes[6] = {
        LcLPlane3f(LcLUnitVec3f(1, 0, 0), -1.0),   // left
        LcLPlane3f(LcLUnitVec3f(-1, 0, 0), -1.0),  // right
        LcLPlane3f(LcLUnitVec3f(0, -1, 0), -1.0),  // top
        LcLPlane3f(LcLUnitVec3f(0, 1, 0), -1.0),   // bottom
        LcLPlane3f(LcLUnitVec3f(0, 0, -1), -10.0), // near
        LcLPlane3f(LcLUnitVec3f(0, 0, 1), -10.0),  // far
    };
    return LcLPickFrustum3f(planes, 6);
}

// A triangle facing +z through the middle of the volume at height z.
struct Tri
{
    ZuglVec3f a, b, c;
};
// Covers the whole cross-section though its three corners lie outside the box: at y = 1 the
// sloping edges are at x = -1 and x = 1. It is therefore picked without a vertex inside, and it is
// never contained.
Tri Across(float z)
{
    return {ZuglVec3f(-3, -3, z), ZuglVec3f(3, -3, z), ZuglVec3f(0, 3, z)};
}
// With dx = 0 the corners stay within 0.5 of the axis, so the triangle is contained for z strictly
// between -10 and 10. With dx = 5 it spans x from 4.5 to 5.5 and misses the box altogether.
Tri Small(float z, float dx = 0)
{
    return {ZuglVec3f(-0.5f + dx, -0.5f, z), ZuglVec3f(0.5f + dx, -0.5f, z), ZuglVec3f(dx, 0.5f, z)};
}

// Turns down each candidate point through the CanPick hook, so a test can tell hits that go
// through the hook from those that do not.
class RefusingContext : public ZuglPickFrustumContext
{
public:
    using ZuglPickFrustumContext::ZuglPickFrustumContext;

protected:
    int CanPick(const LcLPos3f &) override { return 0; }
};

} // namespace

TEST(ZuglPickFrustumContext, InitialStateAndBackCullByMode)
{
    LcLPickFrustum3f frustum = BoxFrustum();
    ZuglPickFrustumContext pick(&frustum);
    EXPECT_EQ(pick.GetFrustum(), &frustum);
    EXPECT_EQ(pick.IsBackCull(), 0);
    // Six low bits set, as many as the frustum has planes: 2^6 - 1 = 63.
    EXPECT_EQ(pick.GetCullBits(), 63);
    EXPECT_EQ(pick.GetPickBits(), 0x300);
    EXPECT_TRUE(pick.IsPickPointRequired());
    EXPECT_EQ(pick.IsAllContainedRequired(), 0);
    EXPECT_EQ(pick.GetPickType(), ZuglPickFrustumContext::ePICK_NONE);
    struct Case
    {
        // The solid flag decides only under eBACKFACE_SOLID. The last two rows set it against the
        // mode to show that ON and OFF ignore it.
        ZuglContext::BackfaceCull mode;
        int solid;
        int cull;
    } cases[] = {
        {ZuglContext::eBACKFACE_SOLID, 0, 0},
        {ZuglContext::eBACKFACE_SOLID, 1, 1},
        {ZuglContext::eBACKFACE_ON, 0, 1},
        {ZuglContext::eBACKFACE_OFF, 1, 0},
    };
    // One context serves all rows, so each call must replace the previous setting; the last row
    // has to switch culling off again.
    for (const Case &c : cases) {
        pick.SetBackCull(c.mode, c.solid);
        EXPECT_EQ(pick.IsBackCull(), c.cull) << c.mode << " " << c.solid;
    }
}

TEST(ZuglPickFrustumContext, NearestHitIsKept)
{
    LcLPickFrustum3f frustum = BoxFrustum();
    // z 5 is at depth 5, z 7 at depth 3.
    struct Case
    {
        float first, second;
        double distance;
        float keptZ;
    } cases[] = {
        {5, 7, 3, 7}, // a nearer second replaces the first
        {7, 5, 3, 7}, // a farther second does not
        {7, 7, 3, 7}, // equal distances keep the first
    };
    for (const Case &c : cases) {
        // A new context per row, since a kept hit would otherwise compete with the next row's
        // triangles.
        ZuglPickFrustumContext pick(&frustum);
        Tri t1 = Across(c.first), t2 = Across(c.second);
        // Moves one corner only; the triangle still crosses the middle of the volume, so it
        // remains a hit at the same depth.
        t2.a.x = -2.5f; // tells the two apart when their heights are equal
        // The answer is 0 even on a hit: while the nearest point is wanted, a later primitive may
        // still be closer, so the walk has to go on.
        EXPECT_EQ(pick.PickTriangle(t1.a, t1.b, t1.c), 0);
        EXPECT_EQ(pick.PickTriangle(t2.a, t2.b, t2.c), 0);
        EXPECT_EQ(pick.GetPickType(), ZuglPickFrustumContext::ePICK_TRIANGLE);
        EXPECT_NEAR(pick.GetDistance(), c.distance, 1e-9);
        EXPECT_NEAR(pick.GetPoint()[2], c.keptZ, 1e-9);
        // The || binds before the ?:, so -3 is expected when the heights are equal or the first
        // triangle is the kept one. For 5 then 7 neither holds, and the second triangle's -2.5
        // must be stored.
        EXPECT_EQ(pick.GetVertices()[0][0], c.first == c.second || c.keptZ == c.first ? -3.0 : -2.5);
    }
}

TEST(ZuglPickFrustumContext, WithoutPointOrDistanceTheSecondHitStops)
{
    LcLPickFrustum3f frustum = BoxFrustum();
    ZuglPickFrustumContext pick(&frustum);
    pick.SetPickBits(0);
    // The nearer triangle is passed last on purpose: with depths no longer compared, being at
    // depth 1 against 10 must not let it replace the first hit.
    Tri far = Across(0), near = Across(9), outside = Small(0, 5);
    // A miss neither stops the walk nor counts as the first hit; otherwise the next call would
    // already return 1.
    EXPECT_EQ(pick.PickTriangle(outside.a, outside.b, outside.c), 0);
    EXPECT_EQ(pick.PickTriangle(far.a, far.b, far.c), 0);
    EXPECT_EQ(pick.PickTriangle(near.a, near.b, near.c), 1);
    EXPECT_EQ(pick.GetPickType(), ZuglPickFrustumContext::ePICK_TRIANGLE);
    // Height 0 belongs to the first hit, so the call that returned 1 left the stored vertices
    // alone.
    EXPECT_EQ(pick.GetVertices()[0][2], 0.0);
}

TEST(ZuglPickFrustumContext, AllContainedStopsAtTheFirstPrimitiveOutside)
{
    LcLPickFrustum3f frustum = BoxFrustum();
    struct Case
    {
        const char *what;
        std::vector<Tri> tris;
        // Result of the last triangle alone; the ones before it must all return 0.
        int lastResult;
        ZuglPickFrustumContext::PickType type;
    } cases[] = {
        {"all inside", {Small(0), Small(2), Small(-3)}, 0, ZuglPickFrustumContext::ePICK_TRIANGLE},
        {"last sticks out", {Small(0), Small(2), Across(1)}, 1, ZuglPickFrustumContext::ePICK_NONE},
        {"last misses", {Small(0), Small(0, 5)}, 1, ZuglPickFrustumContext::ePICK_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Containment must not depend on whether a point is wanted. With bits 0 the second hit
        // would normally end the walk, yet here three contained triangles must each return 0.
        for (int bits : {0x300, 0}) {
            ZuglPickFrustumContext pick(&frustum);
            pick.SetAllContainedRequired(1);
            pick.SetPickBits(bits);
            int result = 0;
            for (size_t i = 0; i < c.tris.size(); ++i) {
                result = pick.PickTriangle(c.tris[i].a, c.tris[i].b, c.tris[i].c);
                if (i + 1 < c.tris.size()) {
                    EXPECT_EQ(result, 0) << i;
                }
            }
            EXPECT_EQ(result, c.lastResult);
            // One primitive outside also discards the hits recorded before it, so the type falls
            // back to ePICK_NONE although Small(0) had been accepted.
            EXPECT_EQ(pick.GetPickType(), c.type);
        }
    }
    // A line half inside is not contained either.
    ZuglPickFrustumContext pick(&frustum);
    pick.SetAllContainedRequired(1);
    EXPECT_EQ(pick.PickLine(ZuglVec3f(0, 0, 0), ZuglVec3f(0, 0, 0.5f)), 0);
    EXPECT_EQ(pick.GetPickType(), ZuglPickFrustumContext::ePICK_LINE);
    // Starts inside but leaves through the right plane at x = 1, which must both stop the walk and
    // clear the line picked just before.
    EXPECT_EQ(pick.PickLine(ZuglVec3f(0, 0, 0), ZuglVec3f(5, 0, 0)), 1);
    EXPECT_EQ(pick.GetPickType(), ZuglPickFrustumContext::ePICK_NONE);
}

TEST(ZuglPickFrustumContext, CanPickRefusesEveryPoint)
{
    LcLPickFrustum3f frustum = BoxFrustum();
    RefusingContext pick(&frustum);
    Tri t = Across(0);
    // A refused point counts as a miss and not as a reason to stop, hence 0 together with
    // ePICK_NONE.
    EXPECT_EQ(pick.PickTriangle(t.a, t.b, t.c), 0);
    EXPECT_EQ(pick.PickPoint(ZuglVec3f(0, 0, 0)), 0);
    EXPECT_EQ(pick.GetPickType(), ZuglPickFrustumContext::ePICK_NONE);
    // Without a point or distance wanted the point is not asked about.
    pick.SetPickBits(0);
    EXPECT_EQ(pick.PickPoint(ZuglVec3f(0, 0, 0)), 0);
    EXPECT_EQ(pick.GetPickType(), ZuglPickFrustumContext::ePICK_POINT);
}

TEST(ZuglPickFrustumContext, GeometriesUnderTheFrustum)
{
    ZuglLayer layer;
    LcLPickFrustum3f frustum = BoxFrustum();
    using P = ZuglPickFrustumContext;
    // Each row adds its primitives by index into the shared coordinates set in the loop. Distances
    // follow 10 - z: the triangle at z = 0 gives 10, point 6 at z = 2 gives 8, the line at z = 1
    // gives 9. The 0 in the ePICK_NONE rows is not compared.
    struct Case
    {
        const char *what;
        std::function<void(ZuglTestIndexedArray *)> build;
        P::PickType type;
        double distance;
    } cases[] = {
        {"triangle across the middle", [](ZuglTestIndexedArray *g) { g->AddTriangle(0, 1, 2); },
         P::ePICK_TRIANGLE, 10},
        {"triangle off to the side", [](ZuglTestIndexedArray *g) { g->AddTriangle(3, 4, 5); }, P::ePICK_NONE,
         0},
        {"point inside", [](ZuglTestIndexedArray *g) { g->AddPoint(6); }, P::ePICK_POINT, 8},
        {"snap point inside", [](ZuglTestIndexedArray *g) { g->AddSnapPoint(6); }, P::ePICK_POINT, 8},
        {"point beyond the far plane", [](ZuglTestIndexedArray *g) { g->AddPoint(7); }, P::ePICK_NONE, 0},
        {"line through the volume", [](ZuglTestIndexedArray *g) { g->AddLine(8, 9); }, P::ePICK_LINE, 9},
        {"line beside it", [](ZuglTestIndexedArray *g) { g->AddLine(4, 5); }, P::ePICK_NONE, 0},
        {"point in front of a triangle",
         [](ZuglTestIndexedArray *g) {
             // The triangle goes in first at depth 10; the point at depth 8 must win by distance.
             g->AddTriangle(0, 1, 2);
             g->AddPoint(6);
         },
         P::ePICK_POINT, 8},
        {"line in front of a point",
         [](ZuglTestIndexedArray *g) {
             // Point 7 lies at z = -20, past the far plane, so the choice is between the triangle
             // at depth 10 and the line at depth 9.
             g->AddPoint(7);
             g->AddTriangle(0, 1, 2);
             g->AddLine(8, 9);
         },
         P::ePICK_LINE, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZuglTestIndexedArray *g = new ZuglTestIndexedArray;
        // Paired with the Unref at the end of the body. The checks in between are EXPECT, which do
        // not return on failure, so the release is still reached.
        g->Ref();
        g->SetCoordSet(MakeCoords({
            ZuglVec3f(-3, -3, 0), ZuglVec3f(3, -3, 0), ZuglVec3f(0, 3, 0), // 0-2 across
            ZuglVec3f(3, 3, 0), ZuglVec3f(4, 3, 0), ZuglVec3f(3, 4, 0),    // 3-5 beside
            ZuglVec3f(0.5f, 0.5f, 2),                                      // 6
            ZuglVec3f(0, 0, -20),                                          // 7
            ZuglVec3f(-5, 0, 1), ZuglVec3f(5, 0, 1),                       // 8-9
        }));
        c.build(g);
        ZuglPickFrustumContext pick(&frustum);
        // The geometry walks its own primitives and reports them to the context, which holds the
        // result afterwards.
        g->PickFrustum(&pick);
        EXPECT_EQ(pick.GetPickType(), c.type);
        if (c.type != P::ePICK_NONE) {
            EXPECT_NEAR(pick.GetDistance(), c.distance, 1e-6);
        }
        g->Unref();
    }
}
