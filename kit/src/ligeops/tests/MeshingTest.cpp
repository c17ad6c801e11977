// Meshing by a refinement: diagonals swap to the short one only across
// coplanar convex quadrilaterals and turn any triangulation of points into
// their Delaunay triangulation (checked against CGAL's); long edges split
// before triangulating into pieces no longer than the length; the longest
// edge is bisected to a face count or an edge length, the heap choosing the
// same edges as a walk of the ring; an interrupt stops the bisection with
// a whole mesh; levels refine the mesh the level before left.
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "gp_meshing.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Simple_cartesian.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace
{

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;
constexpr LtStatus kRefused = 0x40000012, kPolygonFailed = 0x40000002;

using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

class Meshing : public PrimitiveKitTest
{
protected:
    Meshing() : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
    void TearDown() override
    {
        for (_LtMeshingRefinement *r : refinements_)
            LiMeshingRefinementDestroy(r);
        PrimitiveKitTest::TearDown();
    }

    LtPrimitive Mesh(const std::vector<double> &points, const std::vector<LtNat32> &counts,
                     const std::vector<LtNat32> &indices)
    {
        const double *data = points.data();
        return Keep(LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(), 1,
                                          &kWorld, &data));
    }
    // The unit square as the triangles (0, 1, 2) and (0, 2, 3).
    LtPrimitive Square() { return Mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {3, 3}, {0, 1, 2, 0, 2, 3}); }

    struct Criteria
    {
        long count = -1;
        double length = 0;
        int preSplit = -1;
        long swap = -1;
        long mode = -1;
        int renumber = -1;
    };
    _LtMeshingRefinement *Refinement(const Criteria &c)
    {
        _LtMeshingRefinement *r = LiMeshingRefinementCreate();
        EXPECT_NE(r, nullptr);
        refinements_.push_back(r);
        auto set = [&](LtNat32 criterion, LtData v) {
            EXPECT_EQ(LiMeshingRefinementSetCriterion(r, criterion, &v), 0u) << criterion;
        };
        if (c.count >= 0)
            set(0, RlDataNat32(LtNat32(c.count)));
        if (c.length > 0)
            set(1, RlDataReal(c.length));
        if (c.preSplit >= 0)
            set(2, RlDataNat32(LtNat32(c.preSplit), LtTypeBoolean));
        if (c.swap >= 0)
            set(3, RlDataNat32(LtNat32(c.swap), LtTypeEnum));
        if (c.mode >= 0)
            set(5, RlDataNat32(LtNat32(c.mode), LtTypeEnum));
        if (c.renumber >= 0)
            set(6, RlDataNat32(LtNat32(c.renumber), LtTypeBoolean));
        return r;
    }
    LtStatus MeshWith(LtPrimitive p, const Criteria &c)
    {
        EXPECT_EQ(LiPrimitiveSetMeshingRefinement(p, Refinement(c)), 0u);
        return LiPrimitiveTriangulate(p, 3);
    }

    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }
    static Point At(LtPrimitive p, void *vertex)
    {
        const double *w = RlModelDoubles(p, vertex, kWorld);
        return {w[0], w[1], w[2]};
    }
    static std::vector<Triangle> Triangles(LtPrimitive p)
    {
        std::vector<Triangle> out;
        for (void *polygon : Polygons(p)) {
            const std::vector<void *> c = PolygonCorners(p, polygon);
            EXPECT_EQ(c.size(), 3u);
            if (c.size() == 3)
                out.push_back({At(p, c[0]), At(p, c[1]), At(p, c[2])});
        }
        return out;
    }
    // The triangles with their corners turned to start at the least one and
    // sorted: two meshes of the same triangles compare equal.
    static std::vector<Triangle> Canonical(std::vector<Triangle> t)
    {
        for (Triangle &x : t)
            std::rotate(x.begin(), std::min_element(x.begin(), x.end()), x.end());
        std::sort(t.begin(), t.end());
        return t;
    }
    static std::set<std::pair<Point, Point>> Edges(const std::vector<Triangle> &t)
    {
        std::set<std::pair<Point, Point>> edges;
        for (const Triangle &x : t)
            for (int k = 0; k < 3; ++k)
                edges.insert(std::minmax(x[k], x[(k + 1) % 3]));
        return edges;
    }
    // A whole planar mesh facing +z: every triangle counter-clockwise with
    // area, each side used once in each direction or once on the outline,
    // the area and the outline's length those of the region meshed (a
    // corner left on a side of a triangle would lengthen the outline).
    static void ExpectWhole(LtPrimitive p, double area, double outline)
    {
        const std::vector<Triangle> t = Triangles(p);
        std::map<std::pair<Point, Point>, int> directed;
        double sum = 0;
        for (const Triangle &x : t) {
            const double a =
                0.5 * ((x[1][0] - x[0][0]) * (x[2][1] - x[0][1]) - (x[1][1] - x[0][1]) * (x[2][0] - x[0][0]));
            EXPECT_GT(a, 1e-12);
            sum += a;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(++directed[std::make_pair(x[k], x[(k + 1) % 3])], 1);
        }
        double boundary = 0;
        for (const auto &[edge, uses] : directed)
            if (!directed.count({edge.second, edge.first}))
                boundary += std::hypot(edge.first[0] - edge.second[0], edge.first[1] - edge.second[1]);
        EXPECT_NEAR(sum, area, 1e-9 * area);
        EXPECT_NEAR(boundary, outline, 1e-9 * outline);
    }

private:
    std::vector<_LtMeshingRefinement *> refinements_;
};

TEST_F(Meshing, SwapTakesTheShortDiagonalOfCoplanarConvexQuadrilaterals)
{
    // (a, b, c) and (b, a, f) with the long diagonal ab; f turned about ab
    // out of the plane, or moved so that the quadrilateral is not convex.
    struct Case
    {
        double degrees, fx;
        bool swapped;
    } cases[] = {{0, 0, true}, {0.05, 0, true}, {1, 0, false}, {0, 3, false}};
    for (const Case &c : cases) {
        const double t = c.degrees * M_PI / 180;
        LtPrimitive p = Mesh({-2, 0, 0, 2, 0, 0, 0, 0.5, 0, c.fx, -0.5 * std::cos(t), -0.5 * std::sin(t)},
                             {3, 3}, {0, 1, 2, 1, 0, 3});
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(MeshWith(p, {.swap = 1}), 0u);
        const auto edges = Edges(Triangles(p));
        const Point a{-2, 0, 0}, b{2, 0, 0}, top{0, 0.5, 0};
        EXPECT_EQ(edges.count(std::minmax(a, b)), c.swapped ? 0u : 1u) << c.degrees << " " << c.fx;
        EXPECT_EQ(edges.size(), 5u);
        if (c.swapped && c.degrees == 0)
            ExpectWhole(p, 2, 4 * std::hypot(2, 0.5));
        if (c.swapped) {
            for (const Triangle &x : Triangles(p))
                EXPECT_EQ(std::count(x.begin(), x.end(), top), 1);
        }
    }
}

TEST_F(Meshing, SwappingEverywhereGivesTheDelaunayTriangulation)
{
    using Kernel = CGAL::Simple_cartesian<double>;
    using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;
    for (unsigned seed : {1u, 2u, 3u}) {
        // A 10 x 10 grid, its inner points moved at random, every cell cut
        // along the same diagonal.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        const int n = 10;
        std::vector<double> pts;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const bool inner = i > 0 && j > 0 && i < n && j < n;
                pts.insert(pts.end(),
                           {i + (inner ? jitter(random) : 0), j + (inner ? jitter(random) : 0), 0});
            }
        std::vector<LtNat32> idx;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const LtNat32 a = LtNat32(j * (n + 1) + i), b = a + 1, c = b + n + 1, d = a + n + 1;
                idx.insert(idx.end(), {a, b, c, a, c, d});
            }
        LtPrimitive p = Mesh(pts, std::vector<LtNat32>(idx.size() / 3, 3), idx);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(MeshWith(p, {.swap = 1}), 0u);
        ExpectWhole(p, n * n, 4 * n);

        Delaunay dt;
        for (size_t k = 0; k < pts.size(); k += 3)
            dt.insert(Kernel::Point_2(pts[k], pts[k + 1]));
        std::set<std::pair<Point, Point>> expected;
        for (auto e = dt.finite_edges_begin(); e != dt.finite_edges_end(); ++e) {
            const auto s = dt.segment(*e);
            expected.insert(std::minmax(Point{s.source().x(), s.source().y(), 0},
                                        Point{s.target().x(), s.target().y(), 0}));
        }
        EXPECT_EQ(Edges(Triangles(p)), expected) << seed;
    }
}

TEST_F(Meshing, BisectionToACountSplitsTheLongestEdgesFirst)
{
    // The diagonal first (four right triangles about the centre), then the
    // four sides: eight triangles of the centre, a corner and a midpoint.
    LtPrimitive p = Square();
    ASSERT_EQ(MeshWith(p, {.count = 8, .mode = 1}), 0u);
    const std::vector<Triangle> t = Triangles(p);
    ASSERT_EQ(t.size(), 8u);
    ExpectWhole(p, 1, 4);
    for (const Triangle &x : t) {
        EXPECT_EQ(std::count(x.begin(), x.end(), Point{0.5, 0.5, 0}), 1);
        for (const Point &q : x)
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(q[k] == 0 || q[k] == 0.5 || q[k] == 1);
    }
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x8F, 0x83u);

    // A count already reached bisects nothing.
    LtPrimitive q = Square();
    ASSERT_EQ(MeshWith(q, {.count = 2, .mode = 1}), 0u);
    EXPECT_EQ(Triangles(q).size(), 2u);
}

TEST_F(Meshing, TheHeapChoosesTheEdgesAWalkOfTheRingChooses)
{
    // Grids of equal edges, where every choice is a tie the ring's order
    // decides.
    struct Case
    {
        int nx, ny;
        LtNat32 count;
    } cases[] = {{1, 1, 8}, {1, 1, 37}, {3, 2, 500}, {4, 4, 2000}};
    for (const Case &c : cases) {
        std::vector<Triangle> made[2];
        for (int scan = 0; scan < 2; ++scan) {
            std::vector<double> pts;
            std::vector<LtNat32> idx;
            for (int j = 0; j <= c.ny; ++j)
                for (int i = 0; i <= c.nx; ++i)
                    pts.insert(pts.end(), {double(i), double(j), 0});
            for (int j = 0; j < c.ny; ++j)
                for (int i = 0; i < c.nx; ++i) {
                    const LtNat32 a = LtNat32(j * (c.nx + 1) + i), b = a + 1, d = a + LtNat32(c.nx) + 1,
                                  e = d + 1;
                    idx.insert(idx.end(), {a, b, e, a, e, d});
                }
            LtPrimitive p = Mesh(pts, std::vector<LtNat32>(idx.size() / 3, 3), idx);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(LiPrimitiveTriangulate(p, 0), 0u);
            ASSERT_EQ(RlMeshingSubdivideToCount(p, c.count, scan == 1), 0u);
            made[scan] = Triangles(p);
            EXPECT_GE(made[scan].size(), c.count);
            EXPECT_LE(made[scan].size(), c.count + 1);
            ExpectWhole(p, c.nx * c.ny, 2 * (c.nx + c.ny));
        }
        EXPECT_EQ(made[0], made[1]) << c.nx << "x" << c.ny << " to " << c.count;
    }
}

TEST_F(Meshing, BisectionToALengthLeavesNoLongerEdge)
{
    struct Case
    {
        double length;
        long swap;
    } cases[] = {{0.3, 0}, {0.3, 1}, {0.11, 1}};
    for (const Case &c : cases) {
        LtPrimitive p = Mesh({0, 0, 0, 3, 0, 0, 3, 1, 0, 0, 1, 0}, {4}, {0, 1, 2, 3});
        ASSERT_EQ(MeshWith(p, {.length = c.length, .swap = c.swap, .mode = 2}), 0u);
        ExpectWhole(p, 3, 8);
        double longest = 0;
        for (const auto &[u, v] : Edges(Triangles(p)))
            longest = std::max(longest, std::hypot(u[0] - v[0], u[1] - v[1]));
        EXPECT_LE(longest, c.length) << c.length;
        EXPECT_GT(longest, c.length / 2.5) << c.length;
    }
}

TEST_F(Meshing, PreSplitCutsLongEdgesIntoEqualPiecesInBothPolygons)
{
    // Two rectangles 2 wide sharing the side x = 2 of height 2.5; with
    // length 1 the sides of 2 get one new point, those of 2.5 two.
    LtPrimitive p =
        Mesh({0, 0, 0, 2, 0, 0, 2, 2.5, 0, 0, 2.5, 0, 4, 0, 0, 4, 2.5, 0}, {4, 4}, {0, 1, 2, 3, 1, 4, 5, 2});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(MeshWith(p, {.length = 1, .preSplit = 1}), 0u);
    ExpectWhole(p, 10, 13);
    std::set<Point> corners;
    for (const Triangle &t : Triangles(p))
        corners.insert(t.begin(), t.end());
    // 6 corners, 4 sides of 2 with a point each, 3 of 2.5 with two each.
    EXPECT_EQ(corners.size(), 6u + 4u + 6u);
    for (double y : {2.5 / 3, 5.0 / 3})
        for (double x : {0.0, 2.0, 4.0})
            EXPECT_EQ(std::count_if(corners.begin(), corners.end(),
                                    [&](const Point &q) { return q[0] == x && std::fabs(q[1] - y) < 1e-12; }),
                      1)
                << x << " " << y;
    EXPECT_EQ(corners.count(Point{1, 0, 0}), 1u);
    EXPECT_EQ(corners.count(Point{3, 2.5, 0}), 1u);

    // A side that would need over 9999 new points is refused by the split.
    LtPrimitive far = Mesh({0, 0, 0, 20000, 0, 0, 20000, 0.5, 0}, {3}, {0, 1, 2});
    EXPECT_EQ(MeshWith(far, {.length = 1, .preSplit = 1}), kPolygonFailed);
    // 9999 new points on each long side are accepted.
    LtPrimitive near = Mesh({0, 0, 0, 9999.5, 0, 0, 9999.5, 0.5, 0}, {3}, {0, 1, 2});
    EXPECT_EQ(MeshWith(near, {.length = 1, .preSplit = 1}), 0u);
    std::set<void *> made;
    for (void *polygon : Polygons(near))
        for (void *c : PolygonCorners(near, polygon))
            made.insert(c);
    EXPECT_EQ(made.size(), 3u + 2 * 9999u);
}

TEST_F(Meshing, AnInterruptStopsAnEndlessCountWithAWholeMesh)
{
    // The kit's interrupt flags word marked interrupted: the first poll,
    // before the 64th bisection, stops the count of 2^32 - 1.
    LtData word{};
    ASSERT_EQ(LiControlGet(0x10007, &word), 0u);
    auto *flags = static_cast<LtNat32 *>(word.value.ptr);
    ASSERT_NE(flags, nullptr);
    *flags |= 0x40u;
    LtPrimitive p = Square();
    const LtStatus status = MeshWith(p, {.count = 0xFFFFFFFF, .mode = 1});
    *flags &= ~0x40u;
    EXPECT_EQ(status, 0x40u);
    // 63 bisections of one or two faces each.
    const size_t faces = Triangles(p).size();
    EXPECT_GE(faces, 2u + 63u);
    EXPECT_LE(faces, 2u + 2 * 63u);
    ExpectWhole(p, 1, 4);
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x80, 0x80u);
    // Without the mark the same count of 300 runs to its end.
    LtPrimitive q = Square();
    EXPECT_EQ(MeshWith(q, {.count = 300, .mode = 1}), 0u);
    EXPECT_GE(Triangles(q).size(), 300u);
    ExpectWhole(q, 1, 4);
}

TEST_F(Meshing, LevelsRefineTheMeshTheLevelBeforeLeft)
{
    // A ring of generic references given by its last element.
    auto ring = [](std::vector<_LtMeshingRefinement *> levels) {
        std::vector<RlGenericReference> nodes(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            nodes[i] = {&nodes[(i + 1) % levels.size()], levels[i]};
        return nodes;
    };
    LtPrimitive p = Square();
    _LtMeshingRefinement *own = Refinement({.count = 3});
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(p, own), 0u);
    auto levels = ring(
        {Refinement({.mode = 0}), Refinement({.count = 4, .mode = 1}), Refinement({.count = 8, .mode = 1})});
    ASSERT_EQ(LiPrimitiveHierarchicalTriangulate(p, &levels.back()), 0u);
    EXPECT_EQ(Triangles(p).size(), 8u);
    ExpectWhole(p, 1, 4);
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x80, 0x80u);
    EXPECT_EQ(LiPrimitiveGetMeshingRefinement(p), own);

    // Without one of its own the primitive keeps the last level's; a level
    // after the first does not cut the polygons again, so a length level
    // refines what the count level made.
    LtPrimitive q = Mesh({0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, {4}, {0, 1, 2, 3});
    auto two = ring({Refinement({.count = 6, .mode = 1}), Refinement({.length = 0.5, .swap = 2, .mode = 2})});
    ASSERT_EQ(LiPrimitiveHierarchicalTriangulate(q, &two.back()), 0u);
    EXPECT_EQ(LiPrimitiveGetMeshingRefinement(q), two.back().data);
    ExpectWhole(q, 2, 6);
    for (const auto &[u, v] : Edges(Triangles(q)))
        EXPECT_LE(std::hypot(u[0] - v[0], u[1] - v[1]), 0.5);

    // Fewer than two levels.
    auto one = ring({Refinement({})});
    EXPECT_EQ(LiPrimitiveHierarchicalTriangulate(q, &one.back()), kRefused);
    EXPECT_EQ(LiPrimitiveHierarchicalTriangulate(q, nullptr), kRefused);
    EXPECT_EQ(LiPrimitiveHierarchicalTriangulate(nullptr, &two.back()), kRefused);
}

TEST_F(Meshing, ModesAndTheirRefusals)
{
    LtPrimitive p = Square();
    EXPECT_EQ(LiPrimitiveTriangulate(p, 4), kRefused);
    EXPECT_EQ(LiPrimitiveTriangulate(nullptr, 1), kRefused);
    // Mode 1 by the call itself, the count from the module's refinement
    // overlaid by the primitive's.
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(p, Refinement({.count = 5})), 0u);
    ASSERT_EQ(LiPrimitiveTriangulate(p, 1), 0u);
    EXPECT_GE(Triangles(p).size(), 5u);
    ExpectWhole(p, 1, 4);
}

TEST_F(Meshing, SixteenThreadsMeshAsOneThreadDoes)
{
    // Sixteen stars of 40 to 55 corners, each meshed to 150 faces with
    // swaps by its own refinement, on kit threads (which carry the kit's
    // per-thread contexts).
    auto star = [&](int k) {
        std::mt19937 random(unsigned(k) + 11);
        std::uniform_real_distribution<double> radius(0.4, 1.0);
        std::vector<double> pts;
        std::vector<LtNat32> idx;
        const int n = 40 + k;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, r = i % 2 ? radius(random) : 1.2;
            pts.insert(pts.end(), {r * std::cos(a), r * std::sin(a), 0});
            idx.push_back(LtNat32(i));
        }
        LtPrimitive p = Mesh(pts, {LtNat32(n)}, idx);
        EXPECT_EQ(LiPrimitiveSetMeshingRefinement(p, Refinement({.count = 150, .swap = 1, .mode = 1})), 0u);
        return p;
    };
    constexpr int kThreads = 16;
    std::vector<std::vector<Triangle>> alone;
    for (int k = 0; k < kThreads; ++k) {
        LtPrimitive p = star(k);
        ASSERT_EQ(LiPrimitiveTriangulate(p, 3), 0u) << k;
        alone.push_back(Canonical(Triangles(p)));
        EXPECT_GE(alone.back().size(), 150u);
    }
    std::vector<LtPrimitive> prims;
    for (int k = 0; k < kThreads; ++k)
        prims.push_back(star(k));
    std::vector<LtStatus> statuses(kThreads, 1);
    ASSERT_EQ(LiThreadBegin(), 0u);
    {
        struct Work
        {
            LtPrimitive p;
            LtStatus status;
        };
        std::vector<Work> work;
        for (LtPrimitive p : prims)
            work.push_back({p, 1});
        std::vector<LtNat32> threads;
        for (Work &w : work)
            threads.push_back(LiThreadCreate(nullptr, &w, [](void *argument) -> void * {
                auto *w = static_cast<Work *>(argument);
                w->status = LiPrimitiveTriangulate(w->p, 3);
                return nullptr;
            }));
        for (LtNat32 t : threads) {
            EXPECT_NE(t, 0u);
            EXPECT_EQ(LiThreadJoin(t, nullptr), 0u);
        }
        for (int k = 0; k < kThreads; ++k)
            statuses[size_t(k)] = work[size_t(k)].status;
    }
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int k = 0; k < kThreads; ++k) {
        EXPECT_EQ(statuses[size_t(k)], 0u) << k;
        EXPECT_EQ(Canonical(Triangles(prims[size_t(k)])), alone[size_t(k)]) << k;
    }
}

} // namespace
