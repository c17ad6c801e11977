// Stage 2 of the NPR module on edge lists a test hands it through the edge
// control: joining, orientation, resampling and the noises.
#include "NprFixture.h"

#include <cmath>

namespace
{

using Points = std::vector<std::array<double, 3>>;

Points PointsOf(const RlNPREdge *e)
{
    Points out;
    for (LtNat32 i = 0; i < e->count; ++i)
        out.push_back({e->points[i][0], e->points[i][1], e->points[i][2]});
    return out;
}

void ExpectPoints(const RlNPREdge *e, const Points &expected, const char *what)
{
    ASSERT_EQ(e->count, expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(e->points[i][k], expected[i][k], 1e-12) << what << " point " << i << " axis " << k;
}

} // namespace

class NprProcessTest : public NprTest
{
protected:
    // Runs stage 2 on the edges and answers the processed edges.
    std::vector<RlNPREdge *> Process(const std::vector<RlNPREdge *> &edges)
    {
        RlNPREdgeList *list = nullptr;
        for (RlNPREdge *e : edges)
            list = Append(list, e);
        SetEdges(list);
        EXPECT_EQ(LiExecute(0x600002), 0u);
        return Visit(Edges());
    }
    // A primitive whose edges wobble without moving: both noise amplitudes 0.
    LtPrimitive Wobbling(double interval)
    {
        LtPrimitive p = Carrier();
        EXPECT_EQ(LiPrimitiveSetNPRWobbleEnabled(p, 1), 0u);
        EXPECT_EQ(LiPrimitiveSetNPRWobbleInterval(p, interval), 0u);
        EXPECT_EQ(LiPrimitiveSetNPRWobbleNoise1(p, 0, 10), 0u);
        EXPECT_EQ(LiPrimitiveSetNPRWobbleNoise2(p, 0, 10), 0u);
        return p;
    }
};

TEST_F(NprProcessTest, JoinsContinuingEdgesOfOnePrimitiveOnlyWhenJoinAndContinuousAreOn)
{
    struct Row
    {
        const char *what;
        bool join, continuous, samePrimitive;
        size_t edges;
    };
    const Row rows[] = {
        {"join and continuous", true, true, true, 1},
        {"join without continuous", true, false, true, 2},
        {"continuous without join", false, true, true, 2},
        {"different primitives", true, true, false, 2},
    };
    LtPrimitive p = Carrier(), q = Carrier();
    for (const Row &r : rows) {
        SetFlag(0x600017, r.join);
        SetFlag(0x600003, r.continuous);
        const auto out =
            Process({Edge({{0, 0, 0}, {1, 0, 0}}, p), Edge({{1, 0, 0}, {2, 0, 0}}, r.samePrimitive ? p : q)});
        ASSERT_EQ(out.size(), r.edges) << r.what;
        if (r.edges == 1)
            ExpectPoints(out[0], {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, r.what);
        SetEdges(nullptr);
    }
}

TEST_F(NprProcessTest, JoinsAChainGivenOutOfOrderWithoutLosingItsEnds)
{
    SetFlag(0x600017, true);
    LtPrimitive p = Carrier(), q = Carrier();
    // Pieces of one line given middle, other primitive, last, first: the
    // middle piece meets the first at the first's far end, which must
    // continue it there rather than replace its near end.
    const auto out = Process({Edge({{1, 0, 0}, {2, 0, 0}}, p), Edge({{0, 1, 0}, {1, 1, 0}}, q),
                              Edge({{2, 0, 0}, {3, 0, 0}}, p), Edge({{0, 0, 0}, {1, 0, 0}}, p)});
    // Resampling copies the joined list, the last edge first.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->primitive, q);
    EXPECT_EQ(out[1]->primitive, p);
    ExpectPoints(out[1], {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, "the chain");
}

TEST_F(NprProcessTest, OrientsByHintPointsOrTowardsIncreasingScreenCoordinates)
{
    // Without hint points a horizontal edge runs towards +x on the screen,
    // whichever way it was given.
    for (const Points &given : {Points{{1, 0, 0}, {-1, 0, 0}}, Points{{-1, 0, 0}, {1, 0, 0}}}) {
        const auto out = Process({Edge(given)});
        ASSERT_EQ(out.size(), 1u);
        ExpectPoints(out[0], {{-1, 0, 0}, {1, 0, 0}}, "horizontal");
        SetEdges(nullptr);
    }
    // A steep edge runs the way the screen's y grows.
    auto out = Process({Edge({{0, 1, 0}, {0.1, -1, 0}})});
    double a[4], b[4];
    ASSERT_EQ(LiViewProjectWorldToScreen(out[0]->points[0], a), 0u);
    ASSERT_EQ(LiViewProjectWorldToScreen(out[0]->points[1], b), 0u);
    EXPECT_LT(a[1] / a[3], b[1] / b[3]);
    SetEdges(nullptr);
    // A hint point beside the last point reverses the edge.
    const LtPoint hint = {1.1, 0.1, 0};
    ASSERT_EQ(LiNPRAddHintPoint(&hint), 0u);
    out = Process({Edge({{-1, 0, 0}, {1, 0, 0}})});
    ExpectPoints(out[0], {{1, 0, 0}, {-1, 0, 0}}, "hinted");
}

TEST_F(NprProcessTest, ResamplesWobblingEdgesOnTheWorldGrid)
{
    struct Row
    {
        const char *what;
        double interval;
        Points given, expected;
    };
    const Row rows[] = {
        {"samples where x crosses whole units",
         1.0,
         {{0.3, 0, 0}, {2.3, 0, 0}},
         {{0.3, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.3, 0, 0}}},
        {"a first sample beyond the end adds nothing",
         10.0,
         {{0.3, 0, 0}, {0.8, 0, 0}},
         {{0.3, 0, 0}, {0.8, 0, 0}}},
        // After the first sample they follow at the interval along the edge.
        {"every point is kept, samples only added",
         1.0,
         {{0.5, 0, 0}, {1.5, 0, 0}, {2.7, 0.5, 0}},
         {{0.5, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {1.5 + 0.6 / 1.3, 0.25 / 1.3, 0}, {2.7, 0.5, 0}}},
        {"a falling coordinate samples the same grid",
         1.0,
         {{2.3, 0, 0}, {0.3, 0, 0}},
         {{0.3, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.3, 0, 0}}},
    };
    for (const Row &r : rows) {
        const auto out = Process({Edge(r.given, Wobbling(r.interval))});
        ASSERT_EQ(out.size(), 1u) << r.what;
        ExpectPoints(out[0], r.expected, r.what);
        SetEdges(nullptr);
    }
}

TEST_F(NprProcessTest, DropsWobblingEdgesOfOnlyTinySegmentsAndKeepsOthersOfBadIntervals)
{
    LtPrimitive p = Wobbling(1.0);
    auto out = Process({Edge({{0, 0, 0}, {0.000001, 0, 0}, {0.000002, 0, 0}}, p)});
    EXPECT_TRUE(out.empty()) << "segments below 1e-5 are dropped";
    SetEdges(nullptr);
    // The same edge without wobble is kept as it is.
    out = Process({Edge({{0, 0, 0}, {0.000001, 0, 0}}, Carrier())});
    ASSERT_EQ(out.size(), 1u);
    SetEdges(nullptr);
    // An interval that would never advance the samples, or overflow their
    // count, leaves the edge unresampled.
    for (double bad : {0.0, -1.0, double(INFINITY), double(NAN), 1e-300}) {
        out = Process({Edge({{0.3, 0, 0}, {2.3, 0, 0}}, Wobbling(bad))});
        ASSERT_EQ(out.size(), 1u) << bad;
        ExpectPoints(out[0], {{0.3, 0, 0}, {2.3, 0, 0}}, "bad interval");
        SetEdges(nullptr);
    }
}

TEST_F(NprProcessTest, NoiseTwoLeavesAnEdgeAlongTheViewDirectionWhereItIs)
{
    LtPrimitive p = Wobbling(1.0);
    ASSERT_EQ(LiPrimitiveSetNPRWobbleNoise2(p, 1.0, 3.0), 0u);
    const auto out = Process({Edge({{0.2, 0.3, 2.5}, {0.2, 0.3, -1.5}}, p)});
    ASSERT_EQ(out.size(), 1u);
    ASSERT_GE(out[0]->count, 2u);
    for (const auto &q : PointsOf(out[0])) {
        EXPECT_TRUE(std::isfinite(q[2]));
        EXPECT_DOUBLE_EQ(q[0], 0.2);
        EXPECT_DOUBLE_EQ(q[1], 0.3);
    }
}

TEST_F(NprProcessTest, NoisesMoveWobblingEdgesTheSameWayEveryTime)
{
    auto run = [&] {
        LtPrimitive p = Carrier();
        EXPECT_EQ(LiPrimitiveSetNPRWobbleEnabled(p, 1), 0u);
        EXPECT_EQ(LiPrimitiveSetNPRWobbleNoise1(p, 0.05, 0.7), 0u);
        EXPECT_EQ(LiPrimitiveSetNPRWobbleNoise2(p, 0.02, 0.9), 0u);
        EXPECT_EQ(LiPrimitiveSetNPRWobbleInterval(p, 0.25), 0u);
        const auto out = Process({Edge({{-1.3, 0.1, 0}, {1.7, 0.4, 0.2}}, p)});
        EXPECT_EQ(out.size(), 1u);
        Points points = out.empty() ? Points{} : PointsOf(out[0]);
        SetEdges(nullptr);
        return points;
    };
    const Points first = run(), second = run();
    ASSERT_GT(first.size(), 10u);
    EXPECT_EQ(first, second);
    // The noises moved the samples off the straight line.
    double off = 0;
    for (const auto &q : first)
        off = std::max(off, std::fabs(q[1] - (0.1 + (q[0] + 1.3) * 0.1)));
    EXPECT_GT(off, 1e-3);
    for (const auto &q : first)
        for (double v : q)
            EXPECT_TRUE(std::isfinite(v));
}
