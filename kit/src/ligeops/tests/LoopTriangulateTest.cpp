// The loop triangulator against exact sums: on integer coordinates the
// doubled areas of the triangles add up, without rounding, to the doubled
// area of the loop; no triangle is clockwise or flat, each triangle's
// centroid lies in the loop, and every point of the loop is a corner of
// some triangle. Hostile loops end with a status, never a crash or hang.
#include "PrimitiveKitFixture.h"
#include "gp_loop.h"
#include "ligeops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Point
{
    double x, y;
};

thread_local std::vector<std::array<intptr_t, 3>> g_triangles;

void Emit(void *a, void *b, void *c)
{
    g_triangles.push_back(
        {reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b), reinterpret_cast<intptr_t>(c)});
}

// The triangles of a loop; each point's datum is its index plus one.
std::vector<std::array<intptr_t, 3>> Triangulate(const std::vector<Point> &points, LtStatus *status = nullptr)
{
    g_triangles.clear();
    std::vector<_LtSegment> segments(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        segments[i] = {points[i].x, points[i].y, reinterpret_cast<void *>(intptr_t(i + 1)),
                       &segments[(i + 1) % points.size()]};
    _LtSegmentLoop loop{0x800, segments.empty() ? nullptr : &segments.front(),
                        segments.empty() ? nullptr : &segments.back(), nullptr};
    const LtStatus s = LiSegmentLoopTriangulate(&loop, Emit, nullptr);
    if (status)
        *status = s;
    else
        EXPECT_EQ(s, 0u);
    return g_triangles;
}

// Twice the signed area, exact for integer coordinates below 2^25.
int64_t TwiceArea(const std::vector<Point> &p)
{
    int64_t sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point &a = p[i], &b = p[(i + 1) % p.size()];
        sum += int64_t(a.x) * int64_t(b.y) - int64_t(b.x) * int64_t(a.y);
    }
    return sum;
}

// Even-odd test of a point against the loop.
bool Inside(const std::vector<Point> &p, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    return in;
}

// Checks a counter-clockwise simple loop's triangulation; distinct says
// whether all its points are distinct (then n - 2 triangles).
void CheckCover(const std::vector<Point> &p, const char *name, bool distinct = true)
{
    const auto tris = Triangulate(p);
    int64_t sum = 0;
    std::set<intptr_t> used;
    for (const auto &t : tris) {
        const Point &a = p[t[0] - 1], &b = p[t[1] - 1], &c = p[t[2] - 1];
        const int64_t twice = TwiceArea({a, b, c});
        EXPECT_GT(twice, 0) << name;
        sum += twice;
        EXPECT_TRUE(Inside(p, (a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3)) << name;
        used.insert(t.begin(), t.end());
    }
    EXPECT_EQ(sum, TwiceArea(p)) << name;
    if (distinct) {
        EXPECT_EQ(tris.size(), p.size() - 2) << name;
        EXPECT_EQ(used.size(), p.size()) << name;
    }
}

std::vector<Point> Star(std::mt19937 &rng, int n)
{
    std::uniform_real_distribution<double> r(200, 10000);
    std::vector<Point> p;
    std::set<std::pair<double, double>> seen;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, radius = r(rng);
        const Point q{std::round(radius * std::cos(a) * 100), std::round(radius * std::sin(a) * 100)};
        if (seen.insert({q.x, q.y}).second)
            p.push_back(q);
    }
    return p;
}

std::vector<Point> Comb(int teeth)
{
    std::vector<Point> p = {{0, 0}, {double(4 * teeth), 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        p.push_back({double(4 * i + 3), 10});
        p.push_back({double(4 * i + 2), 1});
        p.push_back({double(4 * i + 1), 10});
        p.push_back({double(4 * i), 10});
    }
    p.pop_back();
    p.push_back({0, 10});
    return p;
}

std::vector<Point> Spiral(int turns, int perTurn)
{
    std::vector<Point> outer, inner;
    for (int i = 0; i < turns * perTurn; ++i) {
        const double a = 2 * M_PI * i / perTurn, r = 1000 + 400.0 * i / perTurn;
        outer.push_back({std::round((r + 150) * std::cos(a)), std::round((r + 150) * std::sin(a))});
        inner.push_back({std::round(r * std::cos(a)), std::round(r * std::sin(a))});
    }
    std::vector<Point> p(outer.rbegin(), outer.rend());
    p.insert(p.end(), inner.begin(), inner.end());
    // Counter-clockwise: the outer side runs inward, the inner outward.
    if (TwiceArea(p) < 0)
        return std::vector<Point>(p.rbegin(), p.rend());
    return p;
}

class LoopTriangulate : public PrimitiveKitTest
{
protected:
    LoopTriangulate() : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryGeometryOperators}) {}
    static void FastSize(LtNat32 n)
    {
        LtData v = Nat(n);
        ASSERT_EQ(LiControlSet(0x16000B, &v), 0u);
    }
};

TEST_F(LoopTriangulate, SmallCases)
{
    EXPECT_EQ(Triangulate({{0, 0}, {1, 0}, {0, 1}}), (std::vector<std::array<intptr_t, 3>>{{1, 2, 3}}));
    EXPECT_TRUE(Triangulate({{0, 0}, {0, 1}, {1, 0}}).empty());
    EXPECT_EQ(Triangulate({{0, 0}, {1, 0}, {1, 1}, {0, 1}}).size(), 2u);
    std::vector<Point> hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.push_back(
            {std::round(1000 * std::cos(M_PI * i / 3)), std::round(1000 * std::sin(M_PI * i / 3))});
    CheckCover(hexagon, "hexagon");
    // A repeated point goes without a triangle.
    const auto repeated = Triangulate({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}});
    EXPECT_EQ(repeated.size(), 3u);
    // A straight corner goes without a triangle.
    CheckCover({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, "flat corner", false);
    EXPECT_EQ(Triangulate({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}).size(), 3u);
}

TEST_F(LoopTriangulate, ConcaveAndCollinear)
{
    CheckCover({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, "arrow");
    CheckCover(Comb(20), "comb");
    CheckCover({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, "u");
    CheckCover({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
               "collinear sides", false);
}

TEST_F(LoopTriangulate, RandomStarsInBothModes)
{
    std::mt19937 rng(133);
    for (LtNat32 fast : {150u, 0u, 3u}) {
        FastSize(fast);
        for (int n : {5, 12, 40, 149, 151, 400}) {
            const std::vector<Point> p = Star(rng, n);
            CheckCover(p, ("star " + std::to_string(n) + " fast " + std::to_string(fast)).c_str());
        }
    }
}

// Large loops go through the split into monotone pieces: shapes whose ears
// are long (stars), whose points share heights or columns (stairs, combs,
// zigzags) or lie in straight runs, each covered exactly; and loops the
// split must decline (points met twice, crossing or clockwise loops, a
// spike folding back) are left to the ear clipper.
TEST_F(LoopTriangulate, LargeLoopsAreSplitIntoMonotonePieces)
{
    std::mt19937 rng(1330);
    std::vector<Point> stairs = {{0, 0}};
    for (int i = 0; i < 600; ++i) {
        stairs.push_back({double(2 * i + 2), double(2 * i)});
        stairs.push_back({double(2 * i + 2), double(2 * i + 2)});
    }
    stairs.push_back({0, 1200});
    std::vector<Point> zigzag = {{0, 0}, {1000, 0}};
    for (int i = 500; i > 0; --i) {
        zigzag.push_back({double(2 * i), 50});
        zigzag.push_back({double(2 * i - 1), i % 2 ? 5.0 : 40.0});
    }
    zigzag.push_back({0, 50});
    std::vector<Point> runs;
    for (int i = 0; i < 400; ++i)
        runs.push_back({double(i), 0});
    for (int i = 0; i < 400; ++i)
        runs.push_back({400, double(i)});
    for (int i = 400; i > 0; --i)
        runs.push_back({double(i), 400});
    for (int i = 400; i > 0; --i)
        runs.push_back({0, double(i)});
    std::vector<Point> columns;
    for (int i = 0; i < 300; ++i) {
        columns.push_back({double(3 * i), 0});
        columns.push_back({double(3 * i + 1), 0});
        columns.push_back({double(3 * i + 1), 100});
        columns.push_back({double(3 * i + 2), 100});
        columns.push_back({double(3 * i + 2), 1});
    }
    columns.push_back({900, 0});
    columns.push_back({900, 200});
    columns.push_back({-1, 200});
    struct Case
    {
        const char *name;
        std::vector<Point> points;
        bool distinct;
    };
    const Case cases[] = {
        {"star", Star(rng, 4000), true}, {"comb", Comb(1000), true}, {"spiral", Spiral(10, 200), true},
        {"stairs", stairs, true},        {"zigzag", zigzag, true},   {"straight runs", runs, false},
        {"columns", columns, true},
    };
    FastSize(150);
    for (const Case &c : cases) {
        CheckCover(c.points, c.name, c.distinct);
        std::vector<std::array<double, 2>> xy;
        for (const Point &q : c.points)
            xy.push_back({q.x, q.y});
        std::vector<std::array<size_t, 3>> pieces;
        EXPECT_TRUE(RlSegmentLoopMonotone(xy, &pieces)) << c.name;
    }
    // Declined: the split answers no triangles, the clipper's answer stands.
    // A square with a square hole bridged from its corner: (0,0) and (10,10)
    // are met twice.
    std::vector<Point> keyhole = {{0, 0}, {10, 10}, {10, 210}, {210, 210}};
    for (int i = 0; i <= 200; ++i)
        keyhole.push_back({double(210 - i), 10});
    keyhole.push_back({0, 0});
    keyhole.push_back({300, 0});
    for (int i = 0; i <= 300; ++i)
        keyhole.push_back({double(300 - i), 300});
    std::vector<Point> bowTie;
    for (int i = 0; i < 200; ++i)
        bowTie.push_back({double(i), double(i)});
    for (int i = 0; i < 200; ++i)
        bowTie.push_back({double(200 - i), double(i / 4)});
    std::vector<Point> clockwise = Star(rng, 400);
    std::reverse(clockwise.begin(), clockwise.end());
    std::vector<Point> spike;
    for (int i = 0; i < 200; ++i)
        spike.push_back({double(i), 0});
    spike.push_back({400, 0});
    spike.push_back({300, 0});
    spike.push_back({200, 100});
    for (const auto *points : {&keyhole, &bowTie, &clockwise, &spike}) {
        std::vector<std::array<double, 2>> xy;
        for (const Point &q : *points)
            xy.push_back({q.x, q.y});
        std::vector<std::array<size_t, 3>> pieces;
        EXPECT_FALSE(RlSegmentLoopMonotone(xy, &pieces));
        EXPECT_TRUE(pieces.empty());
        LtStatus status = 1;
        Triangulate(*points, &status);
        EXPECT_EQ(status, 0u);
    }
    // The keyhole, clipped: its square less the hole.
    int64_t sum = 0;
    for (const auto &t : Triangulate(keyhole))
        sum += TwiceArea({keyhole[t[0] - 1], keyhole[t[1] - 1], keyhole[t[2] - 1]});
    EXPECT_EQ(sum, 2 * (300 * 300 - 200 * 200));
}

TEST_F(LoopTriangulate, SpiralsAndKeyholes)
{
    FastSize(150);
    CheckCover(Spiral(2, 40), "spiral");
    CheckCover(Spiral(3, 60), "long spiral");
    // A square with a square hole, bridged from (0,0) to (1,1): the bridge
    // points appear twice, so the triangles are the loop's count less two
    // and cover the outer square less the hole.
    const std::vector<Point> keyhole = {{0, 0}, {1, 1}, {1, 3}, {3, 3}, {3, 1},
                                        {1, 1}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const auto tris = Triangulate(keyhole);
    int64_t sum = 0;
    for (const auto &t : tris) {
        const int64_t twice = TwiceArea({keyhole[t[0] - 1], keyhole[t[1] - 1], keyhole[t[2] - 1]});
        EXPECT_GT(twice, 0);
        sum += twice;
    }
    EXPECT_EQ(sum, 2 * (16 - 4));
}

TEST_F(LoopTriangulate, SelfTouchingLoop)
{
    // Two squares meeting at (2,2) walked as one loop.
    const std::vector<Point> p = {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}};
    const auto tris = Triangulate(p);
    int64_t sum = 0;
    for (const auto &t : tris) {
        const int64_t twice = TwiceArea({p[t[0] - 1], p[t[1] - 1], p[t[2] - 1]});
        EXPECT_GT(twice, 0);
        sum += twice;
    }
    EXPECT_EQ(sum, 16);
}

TEST_F(LoopTriangulate, HostileLoopsEndWithAStatus)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::vector<Point> points;
        size_t warnings; // of the short-loop warning
    };
    const Case cases[] = {
        {"one point", {{1, 1}}, 1},
        {"two points", {{0, 0}, {1, 0}}, 1},
        {"nan", {{0, 0}, {nan, 0}, {1, 1}, {0, 1}}, 0},
        {"huge", {{0, 0}, {1e308, 0}, {1e308, 1e308}, {-1e308, 1e308}}, 0},
        {"zero area", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0},
        {"all coincident", {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, 0},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 0},
        {"clockwise", {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {2, 2}}, 0},
    };
    for (const Case &c : cases) {
        Recorded().clear();
        LtStatus status = 1;
        Triangulate(c.points, &status);
        EXPECT_EQ(status, 0u) << c.name;
        if (c.warnings) {
            EXPECT_EQ(RecordedWith(1285).size(), c.warnings) << c.name;
        }
    }
    // No loop, or a ring that never closes.
    EXPECT_EQ(LiSegmentLoopTriangulate(nullptr, Emit, nullptr), 0x40000012u);
    _LtSegment open[2] = {{0, 0, nullptr, &open[1]}, {1, 0, nullptr, nullptr}};
    _LtSegmentLoop loop{0x800, &open[0], &open[1], nullptr};
    EXPECT_EQ(LiSegmentLoopTriangulate(&loop, Emit, nullptr), 0x40000012u);
}

TEST_F(LoopTriangulate, ThreadsEachTriangulatingTheirOwnLoopsEqualOneThread)
{
    std::mt19937 rng(16);
    std::vector<std::vector<Point>> loops;
    for (int i = 0; i < 16; ++i)
        loops.push_back(Star(rng, 100 + 40 * i));
    std::vector<std::vector<std::array<intptr_t, 3>>> alone, together(loops.size());
    for (const auto &loop : loops)
        alone.push_back(Triangulate(loop));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < loops.size(); ++i)
        threads.emplace_back([&, i] {
            for (int repeat = 0; repeat < 4; ++repeat)
                together[i] = Triangulate(loops[i]);
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(together, alone);
}

TEST_F(LoopTriangulate, SegmentsAndLoopsAreFreed)
{
    int freed = 0;
    static int *counter = nullptr;
    counter = &freed;
    const double xy[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    LtSegment c = LiSegmentCreate(xy[2], &freed, nullptr);
    LtSegment b = LiSegmentCreate(xy[1], &freed, c);
    LtSegment a = LiSegmentCreate(xy[0], nullptr, b);
    ASSERT_TRUE(a && b && c);
    c->next = a;
    LtSegmentLoop loop = LiSegmentLoopCreate(1, a, c, nullptr);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(Triangulate({{0, 0}, {1, 0}, {0, 1}}).size(), 1u);
    EXPECT_EQ(LiSegmentLoopDestroy(loop, [](void *) { ++*counter; }), 0u);
    // The loop's owner frees every datum, the null one too.
    EXPECT_EQ(freed, 3);
    LtSegment alone = LiSegmentCreate(xy[0], nullptr, nullptr);
    LtSegmentLoop borrowed = LiSegmentLoopCreate(0x800, alone, alone, nullptr);
    EXPECT_EQ(LiSegmentLoopDestroy(borrowed, [](void *) { ++*counter; }), 0u);
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(LiSegmentDestroy(alone, nullptr), 0u);
}

} // namespace
