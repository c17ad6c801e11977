// Coverage masks: the edge-mask table, areas, sample points and runs, and
// polygon masks in a pixel from random triangles, against the Python
// reimplementation (coverage_masks.py) and against the exact samples
// inside each triangle.
#include "ra_mask.h"

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char kOracle[] = "../../lirenadv/tests/coverage_masks.py";

class CoverageMask : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(RlCoverageMaskTableBuild(&table), 0u); }
    void TearDown() override { RlCoverageMaskTableFree(&table); }
    LtNat32 Entry(int k1, int j1, int k2, int j2) const
    {
        return RlCoverageTableEntry(&table, 9 * j1 + k1, 9 * j2 + k2);
    }
    RlCoverageTable table{};
};

TEST_F(CoverageMask, TableEntriesOfKnownSegments)
{
    EXPECT_EQ(table.points, 45);
    EXPECT_EQ(table.pointsPerRow, 9);
    struct Case
    {
        int k1, j1, k2, j2;
        LtNat32 mask;
    } cases[] = {
        {0, 2, 8, 2, 0u},          // along a lattice row: nothing
        {3, 4, 5, 4, 0u},          // along the bottom side
        {0, 0, 0, 4, 0xFFFFFFFFu}, // the left side, top to bottom
        {0, 4, 0, 0, 0xFFFFFFFFu}, // either order
        {8, 0, 8, 4, 0u},          // the right side: no sample right of it
        {4, 0, 4, 4, 0x0F0F0F0Fu}, // the middle: the right half
        {0, 0, 0, 1, 0xFF000000u}, // one row of the left side
        {4, 1, 4, 3, 0x000F0F00u}, // rows 1 and 2 of the middle
        {0, 0, 8, 4, 0x7F1F0701u}, // the diagonal, samples strictly right
    };
    for (const Case &c : cases)
        EXPECT_EQ(Entry(c.k1, c.j1, c.k2, c.j2), c.mask)
            << c.k1 << "," << c.j1 << " - " << c.k2 << "," << c.j2;
    // Out of the lattice: nothing.
    EXPECT_EQ(RlCoverageTableEntry(&table, 45, 0), 0u);
    EXPECT_EQ(RlCoverageTableEntry(&table, -1, 3), 0u);
}

TEST_F(CoverageMask, SegmentThroughASampleCentreLeavesIt)
{
    // (0, 0) to (1/8, 1/4) passes through the centre (1/16, 1/8) of the
    // top-left sample: that sample stays clear, the rest of row 0 is set.
    const LtNat32 through = Entry(0, 0, 1, 1);
    EXPECT_EQ(through, 0x7F000000u);
    EXPECT_EQ(through & 0x80000000u, 0u);
    // A vertical segment at x = 1/8 leaves that sample to its left too; the
    // left side itself has it to the right.
    EXPECT_EQ(Entry(1, 0, 1, 1) & 0x80000000u, 0u);
    EXPECT_EQ(Entry(0, 0, 0, 1) & 0x80000000u, 0x80000000u);
}

TEST_F(CoverageMask, LatticeSnap)
{
    struct Case
    {
        LtInt32 x, y, point;
    } cases[] = {{0, 0, 0}, {15, 31, 0}, {16, 32, 10}, {256, 256, 44}, {128, 128, 22}, {-50, 400, 36}};
    for (const Case &c : cases)
        EXPECT_EQ(RlCoverageLatticePoint(c.x, c.y), c.point) << c.x << "," << c.y;
}

TEST_F(CoverageMask, TableMatchesTheReimplementation)
{
    const std::vector<std::string> lines = RunPythonOracle(kOracle, "T\n");
    ASSERT_EQ(lines.size(), 1u) << "python3 with numpy is needed";
    std::istringstream words(lines[0]);
    for (int i = 0; i < 45 * 45; ++i) {
        std::string word;
        ASSERT_TRUE(words >> word);
        ASSERT_EQ(table.entries[i], std::stoul(word, nullptr, 16)) << "entry " << i;
    }
}

TEST(CoverageArea, CountsSetSamples)
{
    struct Case
    {
        LtNat32 mask;
        double area;
    } cases[] = {{0xFFFFFFFFu, 1.0}, {0x1u, 1.0 / 32},   {0x80000000u, 1.0 / 32},
                 {0u, 0.0},          {0x0F0F0F0Fu, 0.5}, {0x00FF0001u, 9.0 / 32}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RlCoverageArea(c.mask), c.area) << std::hex << c.mask;
}

TEST(CoverageSamplePoint, KnownMasks)
{
    struct Case
    {
        LtNat32 mask;
        double x, y;
    } cases[] = {
        {0x00000001u, 0.9375, 0.875}, // bottom-right sample alone
        {0x00181800u, 0.5, 0.5},      // the centre block of rows 1 and 2
        {0x80000000u, 0.0625, 0.125}, // top-left sample alone: rows 0 and 1, block 6
        {0xFFFFFFFFu, 0.5, 0.5},
        {0x00100000u, 0.4375, 0.375}, // row 1 column 3: upper-left of the centre block
        {0x00000800u, 0.5625, 0.625}, // row 2 column 4: lower-right
        {0u, 0.5, 0.5},
    };
    for (const Case &c : cases) {
        double x = -1, y = -1;
        RlCoverageSamplePoint(c.mask, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.x) << std::hex << c.mask;
        EXPECT_DOUBLE_EQ(y, c.y) << std::hex << c.mask;
    }
}

TEST(CoverageSampleRuns, RowsAndCopies)
{
    double runs[8];
    // One non-empty row: both runs alike.
    ASSERT_TRUE(RlCoverageSampleRuns(0x00003C00u, runs));
    const double row2[4] = {0.0625 + 0.125 * 2, 0.625, 0.0625 + 0.125 * 5, 0.625};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(runs[i], row2[i]);
        EXPECT_DOUBLE_EQ(runs[4 + i], row2[i]);
    }
    // Rows 0 and 3: the first stretch of each, read from column 0.
    ASSERT_TRUE(RlCoverageSampleRuns(0xC3000081u, runs));
    const double expected[8] = {0.0625, 0.125, 0.1875, 0.125, 0.0625, 0.875, 0.0625, 0.875};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(runs[i], expected[i]) << i;
    // An empty mask leaves the runs as they were.
    for (double &v : runs)
        v = 7.0;
    EXPECT_FALSE(RlCoverageSampleRuns(0u, runs));
    for (double v : runs)
        EXPECT_EQ(v, 7.0);
}

TEST(CoverageSamplePoint, RandomMasksMatchTheReimplementation)
{
    std::mt19937 random(107);
    std::vector<LtNat32> masks;
    std::ostringstream input;
    for (int i = 0; i < 400; ++i) {
        // Sparse masks reach every block and pair; dense ones the rest.
        LtNat32 mask = random();
        if (i % 2)
            mask &= random() & random();
        if (i % 4 == 1)
            mask &= random();
        masks.push_back(mask);
        input << "S " << std::hex << mask << std::dec << "\n";
    }
    const std::vector<std::string> lines = RunPythonOracle(kOracle, input.str());
    ASSERT_EQ(lines.size(), masks.size()) << "python3 with numpy is needed";
    for (size_t i = 0; i < masks.size(); ++i) {
        double x, y, runs[8];
        RlCoverageSamplePoint(masks[i], &x, &y);
        std::ostringstream mine;
        char text[64];
        std::snprintf(text, sizeof text, "%.6f %.6f ", x, y);
        mine << text;
        if (RlCoverageSampleRuns(masks[i], runs)) {
            for (double v : runs) {
                std::snprintf(text, sizeof text, "%.6f ", v);
                mine << text;
            }
        } else {
            mine << "none ";
        }
        std::snprintf(text, sizeof text, "%.6f", RlCoverageArea(masks[i]));
        mine << text;
        EXPECT_EQ(mine.str(), lines[i]) << std::hex << masks[i];
    }
}

// A random triangle and the segments of its edges inside one pixel.
struct TriangleCase
{
    double vx[3], vy[3];
    double z0, zx, zy;
    LtInt32 stepX, stepY;
    bool cornerInside;
    std::vector<RlCoverageSegment> segments;
};

constexpr LtInt32 kColumn = 5, kRow = 7, kLeft = kColumn * 256, kTop = kRow * 256;

double Side(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

bool InsideTriangle(const TriangleCase &t, double px, double py)
{
    const double d0 = Side(t.vx[0], t.vy[0], t.vx[1], t.vy[1], px, py);
    const double d1 = Side(t.vx[1], t.vy[1], t.vx[2], t.vy[2], px, py);
    const double d2 = Side(t.vx[2], t.vy[2], t.vx[0], t.vy[0], px, py);
    return (d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0);
}

double DistanceToEdges(const TriangleCase &t, double px, double py)
{
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const double ax = t.vx[i], ay = t.vy[i], bx = t.vx[(i + 1) % 3], by = t.vy[(i + 1) % 3];
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        double s = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
        s = std::fmax(0.0, std::fmin(1.0, s));
        best = std::fmin(best, std::hypot(px - (ax + s * dx), py - (ay + s * dy)));
    }
    return best;
}

// A point of an edge clipped to the pixel: exactly on the side it was
// clipped against, else rounded down with a remainder.
RlCoveragePoint ClipPoint(const TriangleCase &t, double x, double y, int side)
{
    RlCoveragePoint p{};
    double xi = std::floor(x);
    p.x = static_cast<LtInt32>(xi);
    p.xRemainder = x - xi > 1e-9 ? 1 : 0;
    p.y = static_cast<LtInt32>(std::lround(y));
    if (side == 0 || side == 1) {
        p.x = side == 0 ? kLeft : kLeft + 256;
        p.xRemainder = 0;
    }
    if (side == 2 || side == 3)
        p.y = side == 2 ? kTop : kTop + 256;
    p.depth = std::llround(t.z0 + t.zx * (p.x - kLeft) + t.zy * (p.y - kTop));
    return p;
}

bool MakeTriangle(std::mt19937 &random, TriangleCase *t)
{
    std::uniform_real_distribution<double> coordinate(-200.0, 456.0), slope(-40.0, 40.0);
    for (int i = 0; i < 3; ++i) {
        t->vx[i] = kLeft + std::round(coordinate(random));
        t->vy[i] = kTop + std::round(coordinate(random));
    }
    t->z0 = 100000.0;
    t->zx = slope(random);
    t->zy = slope(random);
    t->stepX = static_cast<LtInt32>(t->zx * 256);
    t->stepY = static_cast<LtInt32>(t->zy * 256);
    if (std::fabs(Side(t->vx[0], t->vy[0], t->vx[1], t->vy[1], t->vx[2], t->vy[2])) < 2000)
        return false;
    // The bottom-left corner must not lie on an edge.
    if (DistanceToEdges(*t, kLeft, kTop + 256) < 2)
        return false;
    t->cornerInside = InsideTriangle(*t, kLeft, kTop + 256);
    t->segments.clear();
    for (int i = 0; i < 3; ++i) {
        const double ax = t->vx[i], ay = t->vy[i], bx = t->vx[(i + 1) % 3], by = t->vy[(i + 1) % 3];
        // Liang-Barsky against the closed pixel, remembering which side
        // clipped each end.
        double s0 = 0, s1 = 1;
        int side0 = -1, side1 = -1;
        const double p[4] = {-(bx - ax), bx - ax, -(by - ay), by - ay};
        const double q[4] = {ax - kLeft, kLeft + 256 - ax, ay - kTop, kTop + 256 - ay};
        bool outside = false;
        for (int k = 0; k < 4 && !outside; ++k) {
            if (p[k] == 0) {
                outside = q[k] < 0;
                continue;
            }
            const double r = q[k] / p[k];
            if (p[k] < 0) {
                if (r > s1)
                    outside = true;
                else if (r > s0) {
                    s0 = r;
                    side0 = k;
                }
            } else {
                if (r < s0)
                    outside = true;
                else if (r < s1) {
                    s1 = r;
                    side1 = k;
                }
            }
        }
        if (outside || s1 - s0 < 1e-9)
            continue;
        RlCoverageSegment segment{};
        segment.entry = ClipPoint(*t, ax + s0 * (bx - ax), ay + s0 * (by - ay), side0);
        segment.exit = ClipPoint(*t, ax + s1 * (bx - ax), ay + s1 * (by - ay), side1);
        // A piece that rounds to (almost) nothing would change the side
        // counts by rounding alone: leave such triangles out.
        if (std::abs(segment.entry.x - segment.exit.x) + std::abs(segment.entry.y - segment.exit.y) < 2)
            return false;
        // A clipped end that rounds onto a corner region would be on two
        // sides at once: leave such triangles out.
        for (const RlCoveragePoint *e : {&segment.entry, &segment.exit}) {
            const bool onSideX = e->xRemainder == 0 && (e->x == kLeft || e->x == kLeft + 256);
            const bool onSideY = e->y == kTop || e->y == kTop + 256;
            if (onSideX && onSideY)
                return false;
        }
        t->segments.push_back(segment);
    }
    return !t->segments.empty();
}

TEST_F(CoverageMask, RandomTrianglesMatchTheReimplementationAndTheSamplesInside)
{
    std::mt19937 random(3107);
    std::vector<TriangleCase> cases;
    std::ostringstream input;
    while (cases.size() < 500) {
        TriangleCase t;
        if (!MakeTriangle(random, &t))
            continue;
        input << "M " << kColumn << " " << kRow << " " << (t.cornerInside ? 1 : 0) << " " << t.stepX << " "
              << t.stepY << " " << t.segments.size();
        for (const RlCoverageSegment &s : t.segments)
            input << " " << s.entry.x << " " << s.entry.xRemainder << " " << s.entry.y << " " << s.entry.depth
                  << " " << s.exit.x << " " << s.exit.xRemainder << " " << s.exit.y << " " << s.exit.depth
                  << " 0";
        input << "\n";
        cases.push_back(t);
    }
    const std::vector<std::string> lines = RunPythonOracle(kOracle, input.str());
    ASSERT_EQ(lines.size(), cases.size()) << "python3 with numpy is needed";
    int differing = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        TriangleCase &t = cases[i];
        RlCoverageState state{};
        int closed = 0;
        for (size_t s = 0; s < t.segments.size(); ++s)
            closed = RlCoverageMaskCompute(&table, &state, kColumn, kRow, &t.segments[s], s == 0,
                                           s + 1 == t.segments.size(), t.cornerInside, t.stepX, t.stepY);
        EXPECT_EQ(closed, state.mask ? 1 : 0);
        char mine[96];
        std::snprintf(mine, sizeof mine, "%x %lld %lld", state.mask, static_cast<long long>(state.least),
                      static_cast<long long>(state.greatest));
        ASSERT_EQ(lines[i], mine) << "triangle " << i;
        // Against the exact samples: a sample may differ only where the
        // lattice snap (1/16 pixel across, 1/8 down) can move an edge past it.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 8; ++c) {
                const double px = kLeft + 16 + 32 * c, py = kTop + 32 + 64 * r;
                const bool set = (state.mask >> (31 - (8 * r + c))) & 1u;
                if (set != InsideTriangle(t, px, py)) {
                    ++differing;
                    EXPECT_LT(DistanceToEdges(t, px, py), 40.0)
                        << "triangle " << i << " sample " << r << "," << c;
                }
            }
    }
    // The snap does move some samples across edges.
    EXPECT_GT(differing, 0);
}

TEST_F(CoverageMask, PolygonCoveringThePixelAndCornerParity)
{
    // No segment in the pixel but the closing one along the left side
    // adds nothing: a zero-length segment away from the bottom side leaves
    // the mask to the corner parity.
    RlCoverageSegment point{};
    point.entry = point.exit = {kLeft + 100, 1, kTop + 100, 50};
    point.zeroLength = true;
    RlCoverageState state{};
    EXPECT_EQ(RlCoverageMaskCompute(&table, &state, kColumn, kRow, &point, true, true, true, 0, 0), 1);
    EXPECT_EQ(state.mask, kRlFullMask);
    point.zeroLength = true;
    EXPECT_EQ(RlCoverageMaskCompute(&table, &state, kColumn, kRow, &point, true, true, false, 0, 0), 0);
    EXPECT_EQ(state.mask, 0u);

    // A zero-length segment on the bottom side counts there and on the left
    // side, and loses its mark.
    RlCoverageSegment bottom{};
    bottom.entry = bottom.exit = {kLeft + 100, 1, kTop + 256, 50};
    bottom.zeroLength = true;
    RlCoverageMaskCompute(&table, &state, kColumn, kRow, &bottom, true, false, false, 0, 0);
    EXPECT_EQ(state.bottomCount, 1);
    EXPECT_EQ(state.leftCount, 1);
    EXPECT_FALSE(bottom.zeroLength);
}

TEST_F(CoverageMask, VerticalEdgeThroughThePixelMiddle)
{
    // The left half of a pixel inside a polygon whose right edge runs down
    // the middle: the edge's mask (the right half) XOR the left side
    // (everything) leaves the left half, and the corner depths widen the
    // range by the steps.
    RlCoverageSegment edge{};
    edge.entry = {kLeft + 128, 0, kTop, 1000};
    edge.exit = {kLeft + 128, 0, kTop + 256, 1000};
    RlCoverageState state{};
    // Bottom-left inside; the edge crosses top and bottom once each.
    EXPECT_EQ(RlCoverageMaskCompute(&table, &state, kColumn, kRow, &edge, true, true, true, 256, 512), 1);
    EXPECT_EQ(state.mask, 0xF0F0F0F0u);
    EXPECT_EQ(state.topCount, 1);
    EXPECT_EQ(state.bottomCount, 1);
    // Corners: bottom-left 1000 + 512 - 128 = 1384; top-left 872; the
    // right-hand ones are outside.
    EXPECT_EQ(state.least, 872);
    EXPECT_EQ(state.greatest, 1384);
}

} // namespace
