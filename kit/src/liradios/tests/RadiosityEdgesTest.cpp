// Radiosity edges: shared and separate edge records of neighbouring
// triangles, the vertex-pair index against a walk of the ring, freeing a
// ring, the longest-edge tie rule, inverse face counts and the crease test.
#include "RadiosityFixture.h"
#include "rp_edge.h"

#include <cmath>
#include <random>

namespace
{

// The edge code is handed vertices as bare addresses, so a vertex is identified by where its Point
// lives. The coordinates matter only where PositionOf is passed in.
struct Point
{
    double p[3];
};

// Callback for RlRadiosityLongestEdge. The cast holds only for edges whose vertices point at Point
// objects, as all edges in these tests do.
const double *PositionOf(const void *vertex)
{
    return static_cast<const Point *>(vertex)->p;
}

class RadiosityEdges : public RadiosityModule
{
protected:
    // Every test must leave its heap edges in the ring: the live count has to reach zero once the
    // ring is freed, and this happens before the base fixture shuts down.
    void TearDown() override
    {
        EXPECT_EQ(RlRadiosityEdgeRingFree(&ring, false), 0u);
        EXPECT_EQ(RlRadiosityEdgesLive(), 0u);
        RadiosityModule::TearDown();
    }
    // Builds a triangle's edges as an element does: a found edge whose
    // side for this triangle is taken gives way to a new one.
    void Triangle(void *polygon, void *a, void *b, void *c, RlRadiosityEdge *out[3])
    {
        void *ring3[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            // 7 is not an answer the tests expect from the lookup, so a call that failed to write
            // match would not pass for a valid one.
            LtNat32 match = 7;
            RlRadiosityEdge *e = RlRadiosityEdgeFind(&ring, ring3[i], ring3[(i + 1) % 3], &match, true);
            ASSERT_NE(e, nullptr);
            // A match of 1 means the record runs in the asked direction, 3 means it runs in
            // reverse, and 0 means it was just made. Only a reversed record puts this triangle on
            // side 1.
            LtNat32 side = match == 3 ? 1 : 0;
            if (match != 0 && e->polygon[side]) {
                // The false argument turns the search off, which forces a new record even though
                // the pair is already in the ring.
                e = RlRadiosityEdgeFind(&ring, ring3[i], ring3[(i + 1) % 3], &match, false);
                ASSERT_EQ(match, 0u);
                side = 0;
            }
            e->polygon[side] = polygon;
            out[i] = e;
        }
    }
    RlRadiosityEdgeRing ring;
};

TEST_F(RadiosityEdges, NeighboursShareOneEdgeRecord)
{
    Point p[4] = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}};
    int t1, t2, t3;
    RlRadiosityEdge *e1[3], *e2[3], *e3[3];
    // t1 runs 0 -> 1 -> 2; t2 runs 1 -> 3 -> 2, using the edge 2 -> 1.
    ASSERT_NO_FATAL_FAILURE(Triangle(&t1, &p[0], &p[1], &p[2], e1));
    // The corners are passed as 2, 1, 3, so the first edge asked for is 2 -> 1. It finds t1's 1 ->
    // 2 with match 3 and fills side 1.
    ASSERT_NO_FATAL_FAILURE(Triangle(&t2, &p[2], &p[1], &p[3], e2));
    EXPECT_EQ(e1[1], e2[0]) << "the shared edge 1-2";
    EXPECT_EQ(e1[1]->polygon[0], &t1);
    EXPECT_EQ(e1[1]->polygon[1], &t2);
    // Two triangles ask for six edges and share one, which leaves five records.
    EXPECT_EQ(ring.count, 5u);
    // A third triangle on the same edge in t1's direction gets its own.
    ASSERT_NO_FATAL_FAILURE(Triangle(&t3, &p[1], &p[2], &p[3], e3));
    EXPECT_NE(e3[0], e1[1]);
    EXPECT_EQ(e3[0]->polygon[0], &t3);
    EXPECT_EQ(e3[0]->polygon[1], nullptr);
    EXPECT_EQ(RlRadiosityEdgesLive(), ring.count);
}

// The index answers what walking the ring from its current edge answers,
// over random insertions with repeated pairs in both directions.
TEST_F(RadiosityEdges, TheIndexAnswersAsTheRingWalk)
{
    // Sized once and never grown, so the addresses used as vertex identities stay valid.
    std::vector<Point> points(12);
    std::mt19937 random(6);
    std::uniform_int_distribution<int> pick(0, 11);
    for (int step = 0; step < 400; ++step) {
        void *a = &points[pick(random)], *b = &points[pick(random)];
        // Steps 0, 3, 6 and so on insert without searching, so the ring gathers duplicate records
        // of one pair. The index must then pick the same duplicate the walk meets first from the
        // current edge. The two draws may also be the same point, where the forward test comes
        // first and gives 1.
        const bool search = step % 3 != 0;
        // The walk, before the call changes the ring.
        RlRadiosityEdge *walked = nullptr;
        LtNat32 walkedMatch = 0;
        if (search && ring.current) {
            RlRadiosityEdge *e = ring.current;
            do {
                if (e->vertex1 == a && e->vertex2 == b) {
                    walked = e;
                    walkedMatch = 1;
                } else if (e->vertex1 == b && e->vertex2 == a) {
                    walked = e;
                    walkedMatch = 3;
                }
                e = e->next;
            } while (!walked && e != ring.current);
        }
        LtNat32 match = 9;
        RlRadiosityEdge *found = RlRadiosityEdgeFind(&ring, a, b, &match, search);
        ASSERT_NE(found, nullptr);
        if (walked) {
            ASSERT_EQ(found, walked) << step;
            ASSERT_EQ(match, walkedMatch) << step;
        } else {
            ASSERT_EQ(match, 0u) << step;
            // A newly made edge becomes the current one, which is where the next walk starts.
            ASSERT_EQ(ring.current, found);
        }
    }
    // The ring holds every edge made once.
    size_t n = 0;
    RlRadiosityEdge *e = ring.current;
    do {
        ++n;
        e = e->next;
    } while (e != ring.current);
    EXPECT_EQ(n, ring.count);
    // With the flag set, the call answers 256 and releases nothing, as the unchanged live count
    // shows. TearDown later frees the ring with the flag off.
    EXPECT_EQ(RlRadiosityEdgeRingFree(&ring, true), 256u);
    EXPECT_EQ(RlRadiosityEdgesLive(), ring.count);
    EXPECT_EQ(RlRadiosityEdgeRingFree(nullptr, false), 0x40000012u);
}

TEST_F(RadiosityEdges, SplittingAnEdgeKeepsItsSidesOnBothHalves)
{
    Point p[4] = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}};
    Point m{{0.5, 0.5, 0}};
    int t1, t2;
    RlRadiosityEdge *e1[3], *e2[3];
    ASSERT_NO_FATAL_FAILURE(Triangle(&t1, &p[0], &p[1], &p[2], e1));
    ASSERT_NO_FATAL_FAILURE(Triangle(&t2, &p[2], &p[1], &p[3], e2));
    RlRadiosityEdge *shared = e1[1];
    // The existing record is shortened to 1 -> m and the returned one covers m -> 2, so pointers
    // to the shared edge stay valid but now mean its first half.
    RlRadiosityEdge *half = RlRadiosityEdgeSplitAt(&ring, shared, &m);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(shared->vertex1, &p[1]);
    EXPECT_EQ(shared->vertex2, &m);
    EXPECT_EQ(half->vertex1, &m);
    EXPECT_EQ(half->vertex2, &p[2]);
    for (RlRadiosityEdge *e : {shared, half}) {
        EXPECT_EQ(e->polygon[0], &t1);
        EXPECT_EQ(e->polygon[1], &t2);
    }
    EXPECT_EQ(ring.count, 6u);
    // The index follows: the old pair is gone, both halves are found.
    LtNat32 match = 0;
    // Both halves are asked for against their stored direction, hence match 3.
    EXPECT_EQ(RlRadiosityEdgeFind(&ring, &m, &p[1], &match, true), shared);
    EXPECT_EQ(match, 3u);
    EXPECT_EQ(RlRadiosityEdgeFind(&ring, &p[2], &m, &match, true), half);
    EXPECT_EQ(match, 3u);
    EXPECT_EQ(RlRadiosityEdgeFind(&ring, &p[1], &p[2], &match, true)->vertex1, &p[1]);
    EXPECT_EQ(match, 0u) << "no edge 1-2 is left: a new one is made";
    EXPECT_EQ(RlRadiosityEdgeSplitAt(&ring, nullptr, &m), nullptr);
}

TEST_F(RadiosityEdges, LongestEdgeAndItsTies)
{
    Point p[] = {{{0, 0, 0}}, {{2, 0, 0}}, {{0, 2, 0}}, {{1, 1, 0}}, {{3, 1, 0}}, {{0, 0, 1}}, {{0, 0, 3}}};
    // These edges live on the stack and are never linked into the ring, so they do not enter the
    // live count that TearDown checks.
    RlRadiosityEdge a{{}, &p[0], &p[1], nullptr, nullptr};  // length 2, sum (2, 0, 0)
    RlRadiosityEdge b{{}, &p[0], &p[2], nullptr, nullptr};  // length 2, sum (0, 2, 0)
    RlRadiosityEdge c{{}, &p[3], &p[4], nullptr, nullptr};  // length 2, sum (4, 2, 0)
    RlRadiosityEdge d{{}, &p[5], &p[6], nullptr, nullptr};  // length 2, sum (0, 0, 4)
    RlRadiosityEdge a2{{}, &p[1], &p[0], nullptr, nullptr}; // a reversed: the same sum
    // Length is about 1.41, so this edge never wins and only fills the third slot.
    RlRadiosityEdge shortE{{}, &p[0], &p[3], nullptr, nullptr};
    struct Case
    {
        const char *what;
        RlRadiosityEdge *edges[3];
        RlRadiosityEdge *expected;
    } cases[] = {
        {"greater x sum wins", {&b, &a, &shortE}, &a},
        {"x first", {&a, &c, &b}, &c},
        {"then y", {&d, &b, &shortE}, &b},
        {"equal sums keep the earlier", {&a2, &a, &shortE}, &a2},
        {"equal sums keep the earlier, reversed", {&a, &a2, &shortE}, &a},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        double length = 0;
        EXPECT_EQ(RlRadiosityLongestEdge(k.edges, PositionOf, &length), k.expected);
        EXPECT_DOUBLE_EQ(length, 2.0);
    }
    // The two long edges tie at 2 and both have x sum 0, so y decides, 2 against 0. The winner
    // stands last here, which shows that position counts only when the sums are equal.
    RlRadiosityEdge *mixed[3] = {&shortE, &d, &b};
    double length = 0;
    EXPECT_EQ(RlRadiosityLongestEdge(mixed, PositionOf, &length), &b);
}

TEST_F(RadiosityEdges, InverseFaceCounts)
{
    // Zero stands for a vertex in no face. The value is carried from call to call, giving 1, 1/2,
    // 1/3 down to 1/40, so rounding error may build up but must stay within 1e-15.
    double v = 0;
    for (int n = 1; n <= 40; ++n) {
        v = RlRadiosityFaceCountGain(v);
        ASSERT_NEAR(v, 1.0 / n, 1e-15) << n;
    }
    for (int n = 39; n >= 1; --n) {
        v = RlRadiosityFaceCountLose(v);
        ASSERT_NEAR(v, 1.0 / n, 1e-15) << n;
    }
    EXPECT_EQ(RlRadiosityFaceCountLose(0.5), 1.0);
    // Losing the last face would mean dividing by zero, so the result stays at 1. NaN gives 1 as
    // well, and a gain from a negative value counts as the first face.
    EXPECT_EQ(RlRadiosityFaceCountLose(1.0), 1.0);
    EXPECT_EQ(RlRadiosityFaceCountLose(std::nan("")), 1.0);
    EXPECT_EQ(RlRadiosityFaceCountGain(-1.0), 1.0);
}

TEST_F(RadiosityEdges, Creases)
{
    const double up[3] = {0, 0, 1};
    // The two angles bracket the crease threshold, which must lie between 0.05 and 0.2 degrees.
    // The cosines differ from 1 by only about 4e-7 and 6e-6, so the test needs double precision.
    const double tilt = 0.2 * M_PI / 180, slight = 0.05 * M_PI / 180;
    const double tilted[3] = {std::sin(tilt), 0, std::cos(tilt)};
    const double slightly[3] = {std::sin(slight), 0, std::cos(slight)};
    EXPECT_EQ(RlRadiosityNormalsCrease(up, up), 0);
    EXPECT_EQ(RlRadiosityNormalsCrease(up, slightly), 0);
    EXPECT_EQ(RlRadiosityNormalsCrease(up, tilted), 1);
}

} // namespace
