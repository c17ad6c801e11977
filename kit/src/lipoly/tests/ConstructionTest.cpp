// Incremental construction: the begin and end rules, keys, the vertex
// consumers of the strip and triangle types with the orders their polygons
// are chained in, the normal rules, degenerate input with and without the
// tolerant mode, loops and holes merged into one ring, and the edges phase.
#include "PolygonTestFixture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

using Construction = PolygonTest;

// Drives the incremental construction through its public calls and checks the status of each call,
// then the finished primitive's polygons, corners, vertices and edges. Each test begins a
// construction of a numbered type, adds vertices directly or stores them under keys and refers to
// them, and ends it to get the primitive or none. Corners are compared as positions in the vertex
// chain, which is creation order, so vertices that no polygon uses still take up numbers. Keys are
// plain integers cast to pointers. Some tests first set controls that decide whether a degenerate
// polygon is dropped or ends the whole construction.
LtGenericPtr Key(uintptr_t k)
{
    return reinterpret_cast<LtGenericPtr>(k);
}

// Adds a vertex without a normal; key 0 becomes a null key, for vertices that no later call needs
// to name. Returns the status unchanged so that tests can check refusals too.
LtStatus Vertex(uintptr_t key, double x, double y, double z = 0)
{
    LtPoint at = {x, y, z};
    return LiPolygonalAddNewVertex(key ? Key(key) : nullptr, &at, nullptr);
}

// The area of a ring of points in its own plane (half its Newell normal).
double RingArea(const std::vector<std::array<double, 3>> &ring)
{
    double n[3] = {0, 0, 0};
    // The modulo joins the last point to the first. A bridge to a hole is walked once each way, so
    // its two terms cancel, and a hole wound against the outer loop subtracts its area.
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto &p = ring[i], &q = ring[(i + 1) % ring.size()];
        n[0] += p[1] * q[2] - p[2] * q[1];
        n[1] += p[2] * q[0] - p[0] * q[2];
        n[2] += p[0] * q[1] - p[1] * q[0];
    }
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

TEST_F(Construction, ATypeAboveFourPoisonsTheNextCallUntilABegin)
{
    // The refused begin leaves its mark: the next vertex fails although its arguments are good,
    // and only a new begin that succeeds clears the way.
    EXPECT_EQ(LiPrimitiveBeginPolygonal(5), 0x40000012u);
    EXPECT_EQ(Vertex(1, 0, 0), 0x40000002u);
    EXPECT_EQ(LiPrimitiveEndPolygonal(), nullptr);
    EXPECT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    EXPECT_EQ(Vertex(1, 0, 0), 0u);
    // Without a construction the end answers none and the next call fails.
    EXPECT_EQ(LiPrimitiveEndPolygonal(), nullptr);
    EXPECT_EQ(LiPrimitiveEndPolygonal(), nullptr);
    EXPECT_EQ(LiPolygonalBeginPolygon(), 0x40000002u);
    // Nothing made: a begin followed by the end gives none.
    EXPECT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    EXPECT_EQ(LiPrimitiveEndPolygonal(), nullptr);
}

// Four vertices are made, numbered 0 to 3 in creation order. Key 7 is stored for 0 and then for 1,
// so the triangle 7, 8, 9 has the corners 1, 2, 3, while vertex 0 stays in the chain unused.
TEST_F(Construction, AKeyStoredTwiceNamesTheSecondVertex)
{
    ASSERT_EQ(LiPrimitiveBeginPolygonal(4), 0u);
    ASSERT_EQ(LiPolygonalBeginAddVertices(), 0u);
    EXPECT_EQ(Vertex(7, 5, 5), 0u);
    EXPECT_EQ(Vertex(7, 0, 0), 0u);
    EXPECT_EQ(Vertex(8, 1, 0), 0u);
    EXPECT_EQ(Vertex(9, 0, 1), 0u);
    // References are refused inside the block.
    EXPECT_EQ(LiPolygonalAddVertexRef(Key(7)), 0x20000000u);
    ASSERT_EQ(LiPolygonalEndAddVertices(), 0u);
    // Unknown and null keys fail without spoiling the construction: the three good references that
    // follow still make the triangle.
    EXPECT_EQ(LiPolygonalAddVertexRef(Key(42)), 0x40000002u);
    EXPECT_EQ(LiPolygonalAddVertexRef(nullptr), 0x40000002u);
    for (uintptr_t k : {7, 8, 9})
        EXPECT_EQ(LiPolygonalAddVertexRef(Key(k)), 0u);
    LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
    ASSERT_NE(p, nullptr);
    // Type 4 yields a mesh even when it holds a single triangle.
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, 3u);
    const std::vector<void *> polygons = Polygons(p);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(CornerIndices(p, polygons[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Vertices(p).size(), 4u);
}

// The first polygon stays the entry and each later one is put in right behind it, so the chain
// reads first, newest, then back to the second. Six strip vertices make {0,1,2}, {2,1,3}, {2,3,4}
// and {4,3,5} in that order of creation, and the chain gives them as first, fourth, third, second.
TEST_F(Construction, StripsAndTrianglesMakeThePolygonsInTheirChainOrder)
{
    const std::vector<std::array<double, 3>> at = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                                   {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 0, 0}};
    struct Case
    {
        LtNat32 type;
        size_t vertices;
        bool byKeys;
        // From the primitive's entry along the chain.
        std::vector<std::vector<int>> polygons;
    };
    // Neighbours walk their shared side in opposite directions, which keeps the facing consistent:
    // {0,1,2} goes from 1 to 2 and {2,1,3} from 2 to 1. The same holds for the four-cornered
    // strip, with 2 to 3 in the first polygon and 3 to 2 in the next.
    const Case cases[] = {
        {2, 6, true, {{0, 1, 2}, {4, 3, 5}, {2, 3, 4}, {2, 1, 3}}},
        {2, 6, false, {{0, 1, 2}, {4, 3, 5}, {2, 3, 4}, {2, 1, 3}}},
        {3, 8, true, {{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 5, 4}}},
        {4, 7, false, {{0, 1, 2}, {3, 4, 5}}},
        {4, 7, true, {{0, 1, 2}, {3, 4, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.byKeys ? " by keys" : ""));
        ASSERT_EQ(LiPrimitiveBeginPolygonal(c.type), 0u);
        if (c.byKeys) {
            ASSERT_EQ(LiPolygonalBeginAddVertices(), 0u);
        }
        // Keys start at 1 because the helper turns 0 into a null key; the expected corners count
        // from 0.
        for (size_t i = 0; i < c.vertices; ++i)
            ASSERT_EQ(Vertex(i + 1, at[i][0], at[i][1]), 0u);
        if (c.byKeys) {
            ASSERT_EQ(LiPolygonalEndAddVertices(), 0u);
            for (size_t i = 0; i < c.vertices; ++i)
                ASSERT_EQ(LiPolygonalAddVertexRef(Key(i + 1)), 0u);
        }
        // Loops belong to type 0 only.
        EXPECT_EQ(LiPolygonalBeginLoop(), 0x20000010u);
        EXPECT_EQ(LiPolygonalBeginPolygon(), 0x20000000u);
        LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
        ASSERT_NE(p, nullptr);
        std::vector<std::vector<int>> got;
        for (void *polygon : Polygons(p))
            got.push_back(CornerIndices(p, polygon));
        // Seven vertices of type 4 make two triangles and leave the last one over. Storing by key
        // and adding directly must give the same result.
        EXPECT_EQ(got, c.polygons);
        // Pending vertices that made no polygon stay in the vertex chain.
        EXPECT_EQ(Vertices(p).size(), c.vertices);
    }
}

// Unlike the strips, where the first polygon stays the entry, here the newest becomes the entry.
// Polygons of 3, 4 and 5 corners are made in turn, so the chain gives 5, 4, 3.
TEST_F(Construction, PolygonsClosedByCallsAreChainedNewestFirst)
{
    ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
        // Regular polygons on a unit circle, moved 3 apart so that they don't touch.
        for (int i = 0; i < 3 + k; ++i)
            ASSERT_EQ(Vertex(0, std::cos(i * 6.283185307179586 / (3 + k)) + 3 * k,
                             std::sin(i * 6.283185307179586 / (3 + k))),
                      0u);
        ASSERT_EQ(LiPolygonalEndPolygon(), 0u);
    }
    LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
    ASSERT_NE(p, nullptr);
    std::vector<size_t> sizes;
    for (void *polygon : Polygons(p))
        sizes.push_back(Corners(p, polygon).size());
    EXPECT_EQ(sizes, (std::vector<size_t>{5, 4, 3}));
}

// Both orders are tried with exactly one vertex lacking a normal: the first vertex in one run, the
// second in the other.
TEST_F(Construction, TheFirstVertexDecidesWhetherVerticesCarryNormals)
{
    // Of unit length already (0.36 + 0.64 = 1) and different from the triangle's own normal, so
    // the two can be told apart.
    LtVector tilted = {0, 0.6, 0.8};
    for (bool first : {false, true}) {
        SCOPED_TRACE(first ? "first vertex with a normal" : "first vertex without");
        ASSERT_EQ(LiPrimitiveBeginPolygonal(1), 0u);
        LtPoint a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
        ASSERT_EQ(LiPolygonalAddNewVertex(Key(1), &a, first ? &tilted : nullptr), 0u);
        ASSERT_EQ(LiPolygonalAddNewVertex(Key(2), &b, first ? nullptr : &tilted), 0u);
        ASSERT_EQ(LiPolygonalAddNewVertex(Key(3), &c, &tilted), 0u);
        LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, 1u);
        const std::vector<void *> v = Vertices(p);
        ASSERT_EQ(v.size(), 3u);
        if (!first) {
            // A negative offset means the property isn't in the contents at all: the normals
            // passed with the second and third vertices were ignored.
            EXPECT_LT(LiContentsFindOffset(p->contents, LI_PROP_VERT_NORMAL), 0);
            continue;
        }
        // The nines can't be a unit normal, so a missing property shows up as a failed comparison
        // instead of a read through null.
        auto normal = [&](void *vertex) {
            const double *n = RlModelDoubles(p, vertex, LI_PROP_VERT_NORMAL);
            return n ? std::array<double, 3>{n[0], n[1], n[2]} : std::array<double, 3>{9, 9, 9};
        };
        EXPECT_EQ(normal(v[0]), (std::array<double, 3>{0, 0.6, 0.8}));
        // The vertex added without a normal gets that of the triangle, which lies in z = 0 and
        // runs counterclockwise.
        EXPECT_EQ(normal(v[1]), (std::array<double, 3>{0, 0, 1}));
        EXPECT_EQ(normal(v[2]), (std::array<double, 3>{0, 0.6, 0.8}));
    }
}

// Three triangles, of which the middle one has all its corners at (2, 2). In both modes the
// failure is reported; the mode decides only whether the construction survives it.
TEST_F(Construction, ACoincidentTriangleFailsUnlessTolerant)
{
    ASSERT_EQ(SetControl(0x30002, 4), 0u);
    for (bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "strict");
        ASSERT_EQ(SetControl(0x30003, tolerant ? 1 : 0), 0u);
        ASSERT_EQ(LiPrimitiveBeginPolygonal(4), 0u);
        const double tri[9][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 2}, {2, 2}, {2, 2}, {3, 0}, {4, 0}, {3, 1}};
        // The statuses are merged with OR, so the comparison below proves both that a call failed
        // and that no call answered with any other bits.
        LtStatus statuses = 0;
        for (const auto &xy : tri)
            statuses |= Vertex(0, xy[0], xy[1]);
        EXPECT_EQ(statuses, 0x40000002u);
        LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
        if (!tolerant) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        std::vector<std::vector<int>> got;
        for (void *polygon : Polygons(p))
            got.push_back(CornerIndices(p, polygon));
        // The dropped triangle's vertices 3, 4 and 5 stay in the chain, which is why the last
        // triangle has the corners 6, 7, 8.
        EXPECT_EQ(got, (std::vector<std::vector<int>>{{0, 1, 2}, {6, 7, 8}}));
    }
}

TEST_F(Construction, NonFinitePositionsMakeADegeneratePolygon)
{
    const double kNaN = std::nan(""), kInf = INFINITY;
    for (double bad : {kNaN, kInf}) {
        ASSERT_EQ(SetControl(0x30003, 1), 0u);
        ASSERT_EQ(LiPrimitiveBeginPolygonal(4), 0u);
        EXPECT_EQ(Vertex(0, 0, 0), 0u);
        EXPECT_EQ(Vertex(0, bad, 0), 0u);
        // The bad point is accepted when it is added; the failure shows only here, where the third
        // vertex completes the triangle.
        EXPECT_EQ(Vertex(0, 0, 1) & 2, 2u);
        // The two comparisons give the points (0,0), (1,0) and (0,1), a good triangle that must
        // survive the bad one. Later tests use the same form.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Vertex(0, i == 1, i == 2), 0u);
        LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(Polygons(p).size(), 1u);
        EXPECT_EQ(CornerIndices(p, Polygons(p)[0]), (std::vector<int>{3, 4, 5}));
        // Strict: the failure ends the construction with none.
        ASSERT_EQ(SetControl(0x30003, 0), 0u);
        ASSERT_EQ(LiPrimitiveBeginPolygonal(1), 0u);
        EXPECT_EQ(Vertex(0, 0, 0), 0u);
        EXPECT_EQ(Vertex(0, 1, bad), 0u);
        // A single polygon of type 1 is closed by the end and not by its third vertex, so all
        // three vertices are accepted and the failure appears only as a missing primitive.
        EXPECT_EQ(Vertex(0, 0, 1), 0u);
        EXPECT_EQ(LiPrimitiveEndPolygonal(), nullptr);
    }
}

TEST_F(Construction, ASquareWithASquareHoleBecomesOneRingOfTen)
{
    ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
    const double outer[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Wound clockwise, against the counterclockwise outer square, so that its area counts as
    // negative in the merged ring.
    const double hole[4][2] = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Vertex(i + 1, outer[i][0], outer[i][1]), 0u);
    ASSERT_EQ(LiPolygonalBeginLoop(), 0u);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Vertex(i + 5, hole[i][0], hole[i][1]), 0u);
    ASSERT_EQ(LiPolygonalEndLoop(), 0u);
    ASSERT_EQ(LiPolygonalEndPolygon(), 0u);
    EXPECT_TRUE(Recorded().empty());
    LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
    ASSERT_NE(p, nullptr);
    const std::vector<void *> polygons = Polygons(p);
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<void *> ring = Corners(p, polygons[0]);
    // Four outer corners, four of the hole, and the two ends of the bridge a second time: ten
    // references to eight vertices.
    ASSERT_EQ(ring.size(), 10u);
    const std::set<void *> distinct(ring.begin(), ring.end());
    EXPECT_EQ(distinct.size(), 8u);
    std::vector<std::array<double, 3>> points;
    for (void *v : ring)
        points.push_back(At(p, v));
    // The outer area of 16 less the hole's 4. A hole walked the wrong way round would give 20.
    EXPECT_DOUBLE_EQ(RingArea(points), 12.0);
    // The holes flag brings the edge ring: four sides each, and the bridge.
    EXPECT_EQ(Edges(p).size(), 9u);
}

// The hole's sides (0, 0.2, 5) and (2, 0, 0) give the normal (0, 10, -0.4), mostly along y, while
// the outer square faces z. The mismatch is recorded but isn't a failure, and the hole is still
// merged.
TEST_F(Construction, AHoleFacingAnotherAxisIsProjectedOnTheOuterLoops)
{
    ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
    const double outer[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    // Steep in z: its normal is mostly along y, its shadow on z = 0 inside.
    const double hole[4][3] = {{1, 1, 0}, {1, 1.2, 5}, {3, 1.2, 5}, {3, 1, 0}};
    for (const auto &xyz : outer)
        ASSERT_EQ(Vertex(0, xyz[0], xyz[1], xyz[2]), 0u);
    ASSERT_EQ(LiPolygonalBeginLoop(), 0u);
    for (const auto &xyz : hole)
        ASSERT_EQ(Vertex(0, xyz[0], xyz[1], xyz[2]), 0u);
    // The hole's loop is still open here; ending the polygon closes it too.
    ASSERT_EQ(LiPolygonalEndPolygon(), 0u);
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].status, 0x20000000u);
    EXPECT_EQ(Recorded()[0].message, 964u);
    EXPECT_EQ(Recorded()[0].module, 3u);
    LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(Polygons(p).size(), 1u);
    EXPECT_EQ(Corners(p, Polygons(p)[0]).size(), 10u);
}

TEST_F(Construction, LoopsOutOfOrder)
{
    // A loop ended right after the polygon began is refused, nothing counted.
    ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
    EXPECT_EQ(LiPolygonalEndLoop(), 0x20000000u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Vertex(0, i == 1, i == 2), 0u);
    EXPECT_EQ(LiPolygonalEndPolygon(), 0u);
    EXPECT_NE(Keep(LiPrimitiveEndPolygonal()), nullptr);
    // A hole before any outer boundary counts a failure.
    ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    // The failure sticks: the vertex after it is refused with the same status and the end gives
    // none.
    EXPECT_EQ(LiPolygonalBeginLoop(), 0x40000002u);
    EXPECT_EQ(Vertex(0, 0, 0), 0x40000002u);
    EXPECT_EQ(LiPrimitiveEndPolygonal(), nullptr);
    // A single polygon has no loops.
    ASSERT_EQ(LiPrimitiveBeginPolygonal(1), 0u);
    EXPECT_EQ(LiPolygonalBeginLoop(), 0x40000002u);
    EXPECT_EQ(LiPrimitiveEndPolygonal(), nullptr);
}

// The square's corners are vertices 0 to 3 and the bad hole's 4 and 5, so the triangle that
// follows has 6, 7 and 8. Any smaller number in the result would mean that loops of the dropped
// polygon had leaked into the next one.
TEST_F(Construction, ADroppedLastRingTakesItsClosedLoopsWithIt)
{
    ASSERT_EQ(SetControl(0x30003, 1), 0u);
    ASSERT_EQ(LiPrimitiveBeginPolygonal(0), 0u);
    ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
    const double outer[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (const auto &xy : outer)
        ASSERT_EQ(Vertex(0, xy[0], xy[1]), 0u);
    ASSERT_EQ(LiPolygonalBeginLoop(), 0u);
    // A hole of two corners: degenerate, and the last ring of its polygon.
    ASSERT_EQ(Vertex(0, 1, 1), 0u);
    ASSERT_EQ(Vertex(0, 2, 2), 0u);
    // Tolerant mode still reports the failure to the caller; it only lets the construction go on
    // with the next polygon.
    EXPECT_EQ(LiPolygonalEndPolygon(), 0x40000002u);
    ASSERT_EQ(LiPolygonalBeginPolygon(), 0u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Vertex(0, 10 + (i == 1), i == 2), 0u);
    ASSERT_EQ(LiPolygonalEndPolygon(), 0u);
    LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
    ASSERT_NE(p, nullptr);
    const std::vector<void *> polygons = Polygons(p);
    ASSERT_EQ(polygons.size(), 1u);
    // Only the triangle's own corners (its ring starts after its extreme
    // corner): the square's loop did not join it.
    std::vector<int> corners = CornerIndices(p, polygons[0]);
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<int>{6, 7, 8}));
}

// The triangles 1, 2, 3 and 2, 4, 3 have six sides, and the one between 2 and 3 is shared, which
// leaves five edges. Key k names the vertex at position k - 1, so the flagged edge must join v[1]
// and v[2].
TEST_F(Construction, EdgeFlagsGoToTheEdgeJoiningTheTwoVertices)
{
    ASSERT_EQ(LiPrimitiveBeginPolygonal(4), 0u);
    ASSERT_EQ(LiPolygonalBeginAddVertices(), 0u);
    const double at[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Vertex(i + 1, at[i][0], at[i][1]), 0u);
    ASSERT_EQ(LiPolygonalEndAddVertices(), 0u);
    for (uintptr_t k : {1, 2, 3, 2, 4, 3})
        ASSERT_EQ(LiPolygonalAddVertexRef(Key(k)), 0u);
    // Edge flags are taken only between the begin and the end of the edges phase; the same call is
    // refused here and again after the phase.
    EXPECT_EQ(LiPolygonalSetEdgeFlag(Key(1), Key(2), 0x100), 0x20000000u);
    ASSERT_EQ(LiPolygonalBeginEdges(), 0u);
    EXPECT_EQ(LiPolygonalAddVertexRef(Key(1)), 0x20000000u);
    // 1 and 4 share no edge; 3 -> 2 is the shared side, named either way.
    EXPECT_EQ(LiPolygonalSetEdgeFlag(Key(1), Key(4), 0x100), 0u);
    EXPECT_EQ(LiPolygonalSetEdgeFlag(Key(3), Key(2), 0x100), 0u);
    // A pair that shares no edge and a key that names no vertex are both accepted without effect,
    // so just one edge is flagged at the end.
    EXPECT_EQ(LiPolygonalSetEdgeFlag(Key(1), Key(99), 0x100), 0u);
    ASSERT_EQ(LiPolygonalEndEdges(), 0u);
    EXPECT_EQ(LiPolygonalSetEdgeFlag(Key(1), Key(2), 0x100), 0x20000000u);
    LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
    ASSERT_NE(p, nullptr);
    const std::vector<void *> v = Vertices(p), edges = Edges(p);
    ASSERT_EQ(edges.size(), 5u);
    int flagged = 0;
    for (void *e : edges) {
        LtNat32 flags = 0;
        // Copied bytewise, so the read makes no assumption about the type or alignment of the
        // place in the record.
        std::memcpy(&flags, RlModelPlace(p, e, LI_PROP_EDGE_FLAGS), sizeof flags);
        auto *node = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
        // An edge refers to its two ends through a ring of two nodes. Taking them as a set makes
        // the comparison independent of the edge's direction.
        const std::set<void *> ends = {node->data, node->next->data};
        if (flags & 0x100) {
            ++flagged;
            EXPECT_EQ(ends, (std::set<void *>{v[1], v[2]}));
            // Setting one flag must not wipe out the others: this bit has to be present beside the
            // one set above.
            EXPECT_EQ(flags & 0x10, 0x10u);
        }
    }
    EXPECT_EQ(flagged, 1);
}

TEST_F(Construction, ExtraVertexPropertiesAndCoverts)
{
    ASSERT_EQ(LiPrimitiveBeginPolygonal(1), 0u);
    LtNat32 bad[] = {LI_PROP_PRIM_BOUNDS};
    // A property that isn't a vertex's and an empty list are both refused, yet neither spoils the
    // construction or uses up the one successful call it allows.
    EXPECT_EQ(LiPolygonalSetProperties(1, bad), 0x40000002u);
    EXPECT_EQ(LiPolygonalSetProperties(0, bad), 0x40000002u);
    LtNat32 ids[] = {LI_PROP_VERT_TEXCOORDS, LI_PROP_VERT_COVERT};
    ASSERT_EQ(LiPolygonalSetProperties(2, ids), 0u);
    EXPECT_EQ(LiPolygonalSetProperties(2, ids), 0x20000000u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Vertex(i + 1, i == 1, i == 2), 0u);
    double st[2] = {0.25, 0.75};
    LtData value{};
    value.type = 14;
    value.value.ptr = st;
    EXPECT_EQ(LiPolygonalAddVertexData(Key(2), LI_PROP_VERT_TEXCOORDS, &value), 0u);
    // The colour wasn't among the properties declared above, so the vertices have no place for it.
    EXPECT_EQ(LiPolygonalAddVertexData(Key(2), LI_PROP_VERT_COLOUR, &value), 0x40000002u);
    EXPECT_EQ(LiPolygonalAddVertexData(Key(2), LI_PROP_VERT_TEXCOORDS, nullptr), 0x40000002u);
    // A null key stands for the vertex added last, so this gives vertex 2 the covert vertex 0, as
    // the final check confirms.
    EXPECT_EQ(LiPolygonalSetCovert(nullptr, Key(1)), 0u);
    EXPECT_EQ(LiPolygonalSetCovert(Key(1), Key(50)), 0x40000002u);
    LtPrimitive p = Keep(LiPrimitiveEndPolygonal());
    ASSERT_NE(p, nullptr);
    const std::vector<void *> v = Vertices(p);
    ASSERT_EQ(v.size(), 3u);
    const double *t = RlModelDoubles(p, v[1], LI_PROP_VERT_TEXCOORDS);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0], 0.25);
    EXPECT_EQ(t[1], 0.75);
    EXPECT_EQ(RlModelLink(p, v[2], LI_PROP_VERT_COVERT), v[0]);
}

} // namespace
