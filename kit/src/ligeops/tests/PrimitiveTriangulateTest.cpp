// The triangulation of polygonal primitives in place: polygons of more than
// three corners become triangles at their place in the polygon ring, the
// triangles cover the polygon exactly and keep its winding, repeated
// corners go first, and what cannot be cut stays whole with its status.
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "gp_loop.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace
{

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;

class PrimitiveTriangulate : public PrimitiveKitTest
{
protected:
    PrimitiveTriangulate()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}

    // A mesh of faces over points (x, y, z triples); counts and indices as
    // the one-shot creation takes them.
    LtPrimitive Mesh(const std::vector<double> &points, const std::vector<LtNat32> &counts,
                     const std::vector<LtNat32> &indices)
    {
        const double *data = points.data();
        return Keep(LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(), 1,
                                          &kWorld, &data));
    }
    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }
    static std::array<double, 3> At(LtPrimitive p, void *vertex)
    {
        const double *w = RlModelDoubles(p, vertex, kWorld);
        return {w[0], w[1], w[2]};
    }
    // The doubled area vector of a polygon (Newell's sum).
    static std::array<double, 3> AreaVector(LtPrimitive p, void *polygon)
    {
        const std::vector<void *> c = PolygonCorners(p, polygon);
        std::array<double, 3> n{};
        for (size_t i = 0; i < c.size(); ++i) {
            const auto a = At(p, c[i]), b = At(p, c[(i + 1) % c.size()]);
            n[0] += (a[1] - b[1]) * (a[2] + b[2]);
            n[1] += (a[2] - b[2]) * (a[0] + b[0]);
            n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        }
        return n;
    }
};

TEST_F(PrimitiveTriangulate, SquareAndHexagonAtTheirPlace)
{
    // A triangle, a square, a regular hexagon and a triangle, in a tilted
    // plane for the hexagon.
    std::vector<double> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 3, 1, 0, 2, 1, 0};
    std::vector<LtNat32> idx = {0, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI * i / 3;
        pts.insert(pts.end(), {5 + std::cos(a), std::sin(a) * 0.6, std::sin(a) * 0.8});
        idx.push_back(LtNat32(7 + i));
    }
    pts.insert(pts.end(), {0, 0, 5, 1, 0, 5, 0, 1, 5});
    idx.insert(idx.end(), {13, 14, 15});
    LtPrimitive p = Mesh(pts, {3, 4, 6, 3}, idx);
    ASSERT_NE(p, nullptr);
    const std::vector<void *> before = Polygons(p);
    ASSERT_EQ(before.size(), 4u);
    std::vector<std::array<double, 3>> areas;
    for (void *polygon : before)
        areas.push_back(AreaVector(p, polygon));

    ASSERT_EQ(LiPrimitiveTriangulate(p, 0), 0u);
    const std::vector<void *> after = Polygons(p);
    ASSERT_EQ(after.size(), 1u + 2u + 4u + 1u);
    EXPECT_EQ(after.front(), before.front());
    EXPECT_EQ(after.back(), before.back());
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x8F, 0x83u);
    // Each group of triangles sums to its polygon's area vector: the same
    // area and the same facing, no triangle turned over.
    const size_t groups[4][2] = {{0, 1}, {1, 3}, {3, 7}, {7, 8}};
    for (int g = 0; g < 4; ++g) {
        std::array<double, 3> sum{};
        std::set<void *> corners;
        for (size_t t = groups[g][0]; t < groups[g][1]; ++t) {
            ASSERT_EQ(PolygonCorners(p, after[t]).size(), 3u);
            const auto a = AreaVector(p, after[t]);
            EXPECT_GT(a[0] * areas[g][0] + a[1] * areas[g][1] + a[2] * areas[g][2], 0) << g;
            for (int k = 0; k < 3; ++k)
                sum[k] += a[k];
            for (void *c : PolygonCorners(p, after[t]))
                corners.insert(c);
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sum[k], areas[g][k], 1e-12) << g;
        EXPECT_EQ(corners.size(), groups[g][1] - groups[g][0] + 2) << g;
    }
    // Already triangulated: nothing changes.
    EXPECT_EQ(LiPrimitiveTriangulate(p, 0), 0u);
    EXPECT_EQ(Polygons(p), after);
}

TEST_F(PrimitiveTriangulate, RepeatedCornerGoesFirst)
{
    LtPrimitive p = Mesh({0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {5}, {0, 1, 2, 3, 4});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveTriangulate(p, 0), 0u);
    EXPECT_EQ(Polygons(p).size(), 2u);
}

TEST_F(PrimitiveTriangulate, ConcavePolygonCoversItsArea)
{
    // A comb in the plane x = 1 (normal along x).
    std::vector<double> pts;
    std::vector<LtNat32> idx;
    const double yz[][2] = {{0, 0}, {8, 0}, {8, 5}, {7, 5}, {6, 1}, {5, 5}, {3, 5}, {2, 1}, {1, 5}, {0, 5}};
    for (const auto &q : yz) {
        pts.insert(pts.end(), {1, q[0], q[1]});
        idx.push_back(LtNat32(idx.size()));
    }
    LtPrimitive p = Mesh(pts, {LtNat32(idx.size())}, idx);
    ASSERT_NE(p, nullptr);
    const auto area = AreaVector(p, Polygons(p).front());
    ASSERT_EQ(LiPrimitiveTriangulate(p, 3), 0u);
    const std::vector<void *> tris = Polygons(p);
    ASSERT_EQ(tris.size(), idx.size() - 2);
    double sum = 0;
    for (void *t : tris) {
        const auto a = AreaVector(p, t);
        EXPECT_GT(a[0] * area[0], 0);
        sum += a[0];
    }
    EXPECT_NEAR(sum, area[0], 1e-12);
}

TEST_F(PrimitiveTriangulate, SinglePolygonPrimitive)
{
    const std::vector<double> corners = {0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0};
    const double *data = corners.data();
    LtPrimitive p = Keep(LiPrimitiveCreatePolygon(5, 1, &kWorld, &data));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveTriangulate(p, 0), 0u);
    EXPECT_EQ(Polygons(p).size(), 3u);
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x8F, 0x83u);
}

TEST_F(PrimitiveTriangulate, PlaneAxes)
{
    const double n[3] = {0, 0, 1};
    double u[3], v[3];
    RlPlaneAxes(n, u, v);
    EXPECT_EQ((std::array<double, 3>{u[0], u[1], u[2]}), (std::array<double, 3>{-1, 0, 0}));
    EXPECT_EQ((std::array<double, 3>{v[0], v[1], v[2]}), (std::array<double, 3>{0, -1, 0}));
}

TEST_F(PrimitiveTriangulate, RefusedAndUncutPolygons)
{
    EXPECT_EQ(LiPrimitiveTriangulate(nullptr, 0), 0x40000012u);
    const std::vector<double> ends = {0, 0, 0, 1, 0, 0};
    const double *data = ends.data();
    LtPrimitive line = Keep(LiPrimitiveCreatePolyLine(2, 1, &kWorld, &data));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(LiPrimitiveTriangulate(line, 0), 0x40000012u);
    // A bow tie cannot be cut without overlap: it stays whole, with its
    // status, and the primitive is not marked triangulated.
    LtPrimitive bow = Mesh({0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0, 1, 3, 0}, {5}, {0, 1, 2, 3, 4});
    ASSERT_NE(bow, nullptr);
    void *polygon = Polygons(bow).front();
    EXPECT_EQ(LiPrimitiveTriangulate(bow, 0), 0x40000002u);
    EXPECT_EQ(Polygons(bow), std::vector<void *>{polygon});
    EXPECT_EQ(PolygonCorners(bow, polygon).size(), 5u);
    EXPECT_EQ(LiPrimitiveGetFlags(bow) & 0x80, 0u);
}

TEST_F(PrimitiveTriangulate, TriangulateAllActionWalksTheCurrentList)
{
    LtPrimitive square = Mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {4}, {0, 1, 2, 3});
    LtPrimitive pentagon = Mesh({0, 0, 0, 2, 0, 0, 3, 1, 0, 1, 2, 0, -1, 1, 0}, {5}, {0, 1, 2, 3, 4});
    ASSERT_TRUE(square && pentagon);
    LtPrimitive both[2] = {square, pentagon};
    LtReference *list = LiPrimitiveListCreate(2, both);
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    EXPECT_EQ(LiExecute(0x160001), 0u);
    EXPECT_EQ(Polygons(square).size(), 2u);
    EXPECT_EQ(Polygons(pentagon).size(), 3u);
    EXPECT_EQ(LiPrimitiveGetFlags(pentagon) & 0x80, 0x80u);
    EXPECT_EQ(LiPrimitiveListSet(nullptr), 0u);
    LiPrimitiveReferenceDestroy(list, 0);
    EXPECT_EQ(LiExecute(0x160001), 0x40000012u);
}

} // namespace
