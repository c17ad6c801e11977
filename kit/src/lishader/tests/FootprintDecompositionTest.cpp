// The decomposition of s-t footprints into boxes: a table of footprints
// with the boxes they must give (axis-aligned rectangles, a long thin
// footprint at 45 degrees, an axis-aligned longer edge, the clamp, the
// sharpness, squares), the request's own rules (a request for no boxes,
// the box array growing, footprints that are not numbers), and 10^3
// random footprints against a Python reimplementation of the rules.
#include "ShadingFixture.h"
#include "PythonOracle.h"
#include "limemman.h"
#include "si_aaobj.h"
#include "si_aautl.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr double kExact = 1e-12;
constexpr LtStatus kBadValue = 0x2000000A;

struct Box
{
    double smin, smax, tmin, tmax;
};

class FootprintDecompositionTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        record = RlAAFootprint{};
        record.sharpness = 1;
        record.owner = &owner;
    }
    void TearDown() override
    {
        LiDeallocate(record.boxes);
        ShadingTest::TearDown();
    }
    void Axes(double as, double at, double bs, double bt)
    {
        record.axisA[0] = as, record.axisA[1] = at, record.axisB[0] = bs, record.axisB[1] = bt;
    }
    void Sharpness(double k)
    {
        record.sharpness = k;
        record.sharpnessScaled = k != 1.0;
    }
    // Asks for up to `count` boxes around (s, t); the status is checked by
    // the caller through `status`.
    std::vector<Box> Ask(LtInt32 mode, double threshold, LtInt32 clamp, LtInt32 count, double s = 0.25,
                         double t = -0.5)
    {
        double *boxes = nullptr;
        status = RlAAFootprintBoxes(&record, s, t, mode, threshold, clamp, &count, &boxes);
        answered = count;
        std::vector<Box> out;
        if (status == 0)
            for (LtInt32 i = 0; i < count; ++i)
                out.push_back({boxes[i * 6], boxes[i * 6 + 1], boxes[i * 6 + 2], boxes[i * 6 + 3]});
        return out;
    }

    RlAAState owner{};
    RlAAFootprint record{};
    LtStatus status = -1;
    LtInt32 answered = 0;
};

void ExpectBox(const Box &got, double cs, double ct, double hs, double ht, const std::string &what)
{
    EXPECT_NEAR(got.smin, cs - hs, kExact) << what;
    EXPECT_NEAR(got.smax, cs + hs, kExact) << what;
    EXPECT_NEAR(got.tmin, ct - ht, kExact) << what;
    EXPECT_NEAR(got.tmax, ct + ht, kExact) << what;
}

// An axis-aligned rectangle is one box of its own extent however many are
// allowed, in both orders of its half-axes, and a one-box request answers
// the larger components whatever the footprint's angle.
TEST_F(FootprintDecompositionTest, AnAxisAlignedRectangleIsOneBox)
{
    struct Case
    {
        double as, at, bs, bt;
        LtInt32 count;
        double threshold, hs, ht;
    } cases[] = {
        {3, 1, 3, -1, 1, 0.45, 3, 1},
        {3, 1, 3, -1, 8, 0.45, 3, 1},
        {3, 1, 3, -1, 20, 0.01, 3, 1},
        {3, -1, 3, 1, 8, 2.0, 3, 1},
        {3.6, 3.4, 3.4, 3.6, 1, 0.45, 3.6, 3.6},
        {-2, 0.5, 1, -4, 1, 0.45, 2, 4},
    };
    for (const Case &c : cases) {
        Axes(c.as, c.at, c.bs, c.bt);
        const std::vector<Box> boxes = Ask(1, c.threshold, 0, c.count, 10, 20);
        const std::string what = "axes (" + std::to_string(c.as) + ", " + std::to_string(c.at) + "), count " +
                                 std::to_string(c.count);
        ASSERT_EQ(status, 0) << what;
        ASSERT_EQ(boxes.size(), 1u) << what;
        ExpectBox(boxes[0], 10, 20, c.hs, c.ht, what);
    }
}

// A long thin footprint at 45 degrees: 8 rectangles of half-sizes 0.425 by
// 0.45 centred from (s - 3.15, t - 3.15) to (s + 3.15, t + 3.15) in steps
// of 0.9, meeting end to end along t and spanning the whole length 7.2;
// fewer allowed gives fewer, longer boxes over the same length.
TEST_F(FootprintDecompositionTest, ALongThinFootprintIsARowAlongItsDiagonal)
{
    Axes(3.6, 3.4, 3.4, 3.6);
    const double s = 1, t = 2;
    std::vector<Box> boxes = Ask(1, 0.45, 0, 8, s, t);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(boxes.size(), 8u);
    for (int k = 0; k < 8; ++k)
        ExpectBox(boxes[k], s - 3.15 + 0.9 * k, t - 3.15 + 0.9 * k, 0.425, 0.45, "box " + std::to_string(k));
    for (int k = 1; k < 8; ++k)
        EXPECT_NEAR(boxes[k].tmin, boxes[k - 1].tmax, kExact) << "box " << k << " meets the one before";
    EXPECT_NEAR(boxes[7].tmax - boxes[0].tmin, 7.2, kExact);

    boxes = Ask(1, 0.45, 0, 3, s, t);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[0].tmin, t - 3.6, kExact);
    EXPECT_NEAR(boxes[2].tmax, t + 3.6, kExact);
    EXPECT_NEAR(boxes[0].tmax - boxes[0].tmin, 2.4, kExact);
}

// A longer edge that is exactly axis-aligned (slope below 1e-6) is one
// box over its whole length, for rectangles and squares.
TEST_F(FootprintDecompositionTest, AnAxisAlignedLongerEdgeIsOneBoxOverItsLength)
{
    // A parallelogram sheared along s: edges (-10, 0) and (1, 1).
    Axes(4.5, -0.5, 5.5, 0.5);
    // A small threshold, so that the single box of the first test does
    // not already cover it.
    std::vector<Box> boxes = Ask(1, 0.01, 0, 8, 0, 0);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(boxes.size(), 1u);
    // length 10 + 1 along s; across 1.
    ExpectBox(boxes[0], 0, 0, 5.5, 0.5, "rectangle");
    // Squares of the width area / |L| = 1 still make a row, spanning the
    // same length.
    boxes = Ask(2, 0.01, 0, 8, 0, 0);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(boxes.size(), 8u);
    for (size_t k = 0; k < boxes.size(); ++k)
        ExpectBox(boxes[k], -5 + 10.0 * k / 7, 0, 0.5, 0.5, "square " + std::to_string(k));
}

// The clamp: no half-size above 0.4999 with the minima at 0, a minimum of
// 0.6 in s wins over the cut, and without the flag nothing is clamped.
// Squares are never clamped.
TEST_F(FootprintDecompositionTest, TheClampBoundsRectanglesButNeverSquares)
{
    struct Case
    {
        double as, at, bs, bt;
        LtInt32 mode, clamp, count;
        double minS, minT;
    } cases[] = {
        {3, 1, 3, -1, 1, 1, 1, 0, 0},
        {3, 1, 3, -1, 1, 1, 8, 0, 0},
        {3.6, 3.4, 3.4, 3.6, 1, 1, 8, 0, 0},
        {0.1, 0.02, 0.1, -0.02, 1, 1, 1, 0.6, 0},
        {0.1, 0.02, 0.1, -0.02, 1, 1, 4, 0.6, 0},
        {3.6, 3.4, 3.4, 3.6, 1, 1, 8, 0.6, 0},
        {3, 1, 3, -1, 1, 0, 1, 0.6, 0.6},
        {3, 1, 3, -1, 2, 1, 8, 0, 0},
        {3.6, 3.4, 3.4, 3.6, 2, 1, 8, 0.6, 0.6},
    };
    for (const Case &c : cases) {
        owner.minHalfS = c.minS, owner.minHalfT = c.minT;
        Axes(c.as, c.at, c.bs, c.bt);
        const std::vector<Box> boxes = Ask(c.mode, 0.45, c.clamp, c.count, 0, 0);
        const std::string what = "axes (" + std::to_string(c.as) + ", " + std::to_string(c.at) + ") mode " +
                                 std::to_string(c.mode) + " clamp " + std::to_string(c.clamp) + " count " +
                                 std::to_string(c.count) + " minS " + std::to_string(c.minS);
        ASSERT_EQ(status, 0) << what;
        ASSERT_FALSE(boxes.empty()) << what;
        if (c.mode != 1) {
            // Squares come as without the clamp, though some exceed 0.4999
            // and some lie below the minima.
            const std::vector<Box> plain = Ask(c.mode, 0.45, 0, c.count, 0, 0);
            ASSERT_EQ(plain.size(), boxes.size()) << what;
            bool beyond = false;
            for (size_t k = 0; k < plain.size(); ++k) {
                ExpectBox(boxes[k], (plain[k].smin + plain[k].smax) / 2, (plain[k].tmin + plain[k].tmax) / 2,
                          (plain[k].smax - plain[k].smin) / 2, (plain[k].tmax - plain[k].tmin) / 2, what);
                const double h = (boxes[k].smax - boxes[k].smin) / 2;
                beyond = beyond || h > 0.4999 || h < c.minS;
            }
            EXPECT_TRUE(beyond) << what << ": the case must be one the clamp would change";
        }
        for (const Box &b : boxes) {
            const double hs = (b.smax - b.smin) / 2, ht = (b.tmax - b.tmin) / 2;
            if (c.mode != 1) {
                EXPECT_NEAR(hs, ht, kExact) << what;
            } else if (!c.clamp) {
                EXPECT_NEAR(hs, 3, kExact) << what;
                EXPECT_NEAR(ht, 1, kExact) << what;
            } else {
                if (c.minS > 0.4999)
                    EXPECT_NEAR(hs, c.minS, kExact) << what;
                else
                    EXPECT_LE(hs, 0.4999 + kExact) << what;
                EXPECT_LE(ht, 0.4999 + kExact) << what;
            }
        }
    }
}

// Sharpness 2 doubles every half-size of rectangles and squares, and the
// row's spacing with them; 1 leaves them alone.
TEST_F(FootprintDecompositionTest, SharpnessTwoDoublesEveryHalfSize)
{
    struct Case
    {
        double as, at, bs, bt;
        LtInt32 mode, count;
    } cases[] = {
        {3, 1, 3, -1, 1, 1},        {3, 1, 3, -1, 1, 8}, {3.6, 3.4, 3.4, 3.6, 1, 8},
        {3.6, 3.4, 3.4, 3.6, 2, 8}, {3, 1, 3, -1, 2, 8}, {-0.3, 2, 0.4, -1.5, 1, 6},
        {-0.3, 2, 0.4, -1.5, 2, 6},
    };
    for (const Case &c : cases) {
        Axes(c.as, c.at, c.bs, c.bt);
        Sharpness(1);
        const std::vector<Box> plain = Ask(c.mode, 0.45, 0, c.count);
        Sharpness(2);
        const std::vector<Box> sharp = Ask(c.mode, 0.45, 0, c.count);
        const std::string what = "axes (" + std::to_string(c.as) + ", " + std::to_string(c.at) + ") mode " +
                                 std::to_string(c.mode) + " count " + std::to_string(c.count);
        ASSERT_EQ(plain.size(), sharp.size()) << what;
        ASSERT_FALSE(plain.empty()) << what;
        for (size_t k = 0; k < plain.size(); ++k) {
            EXPECT_NEAR(sharp[k].smax - sharp[k].smin, 2 * (plain[k].smax - plain[k].smin), kExact) << what;
            EXPECT_NEAR(sharp[k].tmax - sharp[k].tmin, 2 * (plain[k].tmax - plain[k].tmin), kExact) << what;
        }
    }
}

// A request for no boxes (or fewer) is one for one box; the array grows
// for a larger count and is kept for a smaller one; a count above the
// most boxes is answered with at most that many.
TEST_F(FootprintDecompositionTest, CountsBelowOneAskForOneBoxAndTheArrayGrowsOnlyWhenNeeded)
{
    Axes(3.6, 3.4, 3.4, 3.6);
    for (LtInt32 count : {0, -5, std::numeric_limits<LtInt32>::min()}) {
        const std::vector<Box> boxes = Ask(1, 0.45, 0, count, 0, 0);
        ASSERT_EQ(status, 0) << count;
        ASSERT_EQ(boxes.size(), 1u) << count;
        ExpectBox(boxes[0], 0, 0, 3.6, 3.6, "count " + std::to_string(count));
    }
    EXPECT_EQ(record.boxCapacity, 1);
    Ask(1, 0.45, 0, 8);
    EXPECT_EQ(record.boxCapacity, 8);
    const double *kept = record.boxes;
    EXPECT_EQ(Ask(1, 0.45, 0, 3).size(), 3u);
    EXPECT_EQ(record.boxCapacity, 8);
    EXPECT_EQ(record.boxes, kept);

    // A very thin footprint wants as many boxes as it is allowed.
    Axes(5000, 5000.001, 5000.001, 5000);
    const std::vector<Box> most = Ask(2, 0.45, 0, std::numeric_limits<LtInt32>::max());
    ASSERT_EQ(status, 0);
    EXPECT_EQ(most.size(), static_cast<size_t>(kRlAAMostBoxes));
    EXPECT_EQ(record.boxCapacity, kRlAAMostBoxes);
}

// Half-axes, centres or thresholds that are not numbers, infinite or
// beyond the largest footprint are refused with 0x2000000A: no boxes, the
// count left as passed, the box array untouched.
TEST_F(FootprintDecompositionTest, FootprintsThatAreNotNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double as, at, bs, bt, s, t, threshold;
    } cases[] = {
        {nan, 1, 3, -1, 0, 0, 0.45},   {3, 1, 3, inf, 0, 0, 0.45},  {3, 1, -inf, -1, 0, 0, 0.45},
        {1e101, 1, 3, -1, 0, 0, 0.45}, {3, 1, 3, -1, nan, 0, 0.45}, {3, 1, 3, -1, 0, inf, 0.45},
        {3, 1, 3, -1, 0, 0, nan},      {3, 1, 3, -1, 0, 0, inf},    {3, 1, 3, -1, 1e300, 0, 0.45},
    };
    for (const Case &c : cases)
        for (LtInt32 count : {1, 8}) {
            Axes(c.as, c.at, c.bs, c.bt);
            double *boxes = nullptr;
            LtInt32 asked = count;
            EXPECT_EQ(RlAAFootprintBoxes(&record, c.s, c.t, 1, c.threshold, 0, &asked, &boxes), kBadValue);
            EXPECT_EQ(asked, count);
            EXPECT_EQ(boxes, nullptr);
        }
    EXPECT_EQ(record.boxes, nullptr);
    // The largest footprint accepted still answers finite boxes.
    Axes(1e100, -1e100, 1e100, 1e100);
    for (LtInt32 mode : {1, 2})
        for (const Box &b : Ask(mode, 0.45, 0, 8)) {
            EXPECT_TRUE(std::isfinite(b.smin) && std::isfinite(b.smax)) << mode;
            EXPECT_TRUE(std::isfinite(b.tmin) && std::isfinite(b.tmax)) << mode;
        }
}

std::vector<std::string> Reference(const std::string &input)
{
    return RunPythonOracle("decomposition_reference.py", input);
}

// 10^3 random footprints of every shape and size, both modes, with and
// without the clamp, sharpness and minima, give the same boxes as the
// Python reimplementation within 1e-12.
TEST_F(FootprintDecompositionTest, RandomFootprintsMatchAPythonReimplementation)
{
    struct Draw
    {
        double as, at, bs, bt, s, t, threshold, sharpness, minS, minT;
        LtInt32 mode, clamp, count;
    };
    std::mt19937_64 random(20270101);
    std::uniform_real_distribution<double> unit(-1, 1), positive(0, 1);
    std::vector<Draw> draws;
    std::ostringstream input;
    input.precision(17);
    for (int i = 0; i < 1000; ++i) {
        Draw d{};
        // Sizes from a thousandth to ten texture periods, some thin.
        const double scale = std::pow(10.0, 4 * positive(random) - 3);
        d.as = scale * unit(random), d.at = scale * unit(random);
        d.bs = scale * unit(random), d.bt = scale * unit(random);
        if (i % 5 == 0) {
            // Nearly parallel half-axes: a long thin footprint.
            d.bs = d.as * (1 + 0.01 * unit(random)), d.bt = d.at * (1 + 0.01 * unit(random));
        }
        d.s = 4 * unit(random), d.t = 4 * unit(random);
        d.threshold = 0.05 + 2 * positive(random);
        d.mode = i % 3 == 0 ? 2 : 1;
        d.clamp = i % 4 == 1;
        d.count = 1 + static_cast<LtInt32>(random() % 12);
        d.sharpness = i % 7 == 3 ? 0.5 + 2 * positive(random) : 1.0;
        d.minS = i % 8 == 1 ? positive(random) : 0;
        d.minT = i % 8 == 5 ? positive(random) : 0;
        draws.push_back(d);
        input << d.as << ' ' << d.at << ' ' << d.bs << ' ' << d.bt << ' ' << d.s << ' ' << d.t << ' '
              << d.mode << ' ' << d.threshold << ' ' << d.clamp << ' ' << d.count << ' ' << d.sharpness << ' '
              << d.minS << ' ' << d.minT << '\n';
    }
    const std::vector<std::string> lines = Reference(input.str());
    ASSERT_EQ(lines.size(), draws.size()) << "the Python reference did not answer";
    int several = 0;
    for (size_t i = 0; i < draws.size(); ++i) {
        const Draw &d = draws[i];
        Axes(d.as, d.at, d.bs, d.bt);
        Sharpness(d.sharpness);
        owner.minHalfS = d.minS, owner.minHalfT = d.minT;
        const std::vector<Box> boxes = Ask(d.mode, d.threshold, d.clamp, d.count, d.s, d.t);
        ASSERT_EQ(status, 0) << "footprint " << i;
        std::istringstream want(lines[i]);
        size_t n = 0;
        want >> n;
        ASSERT_EQ(boxes.size(), n) << "footprint " << i << ": " << lines[i];
        several += n > 1;
        for (size_t k = 0; k < n; ++k) {
            double w[4];
            want >> w[0] >> w[1] >> w[2] >> w[3];
            const double got[4] = {boxes[k].smin, boxes[k].smax, boxes[k].tmin, boxes[k].tmax};
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(got[j], w[j], kExact * std::max(1.0, std::fabs(w[j])))
                    << "footprint " << i << " box " << k << " value " << j;
        }
    }
    // The draws reach the rows, not only the single boxes.
    EXPECT_GT(several, 100);
}

} // namespace
