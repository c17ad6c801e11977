// Intersection records and rays cast over the primitive list: items of the
// records, hits sorted by distance, the one-sided, parallel and edge rules
// of the polygon test, one hit a mesh, transformed and grouped primitives,
// re-visiting hits with an interpolated vertex, and the module's entry.
#include "SelectionFixture.h"
#include "se_vars.h"

#include <cmath>
#include <cstring>

namespace
{

using Intersection = SelectionTest;

// A stored point reads back through items 1 and 4 and a stored normal through items 3 and 6, under
// different type numbers. The test writes items 4 and 6 and reads all four, so each pair must
// share one field of the record.
TEST_F(Intersection, ItemsRoundTripAndBadItemsAnswerTheirStatus)
{
    LtIntersection x = LiIntersectionCreate();
    ASSERT_NE(x, nullptr);
    // A new record is cleared.
    EXPECT_EQ(Prim(x), nullptr);
    EXPECT_EQ(T(x), 0.0);
    EXPECT_EQ(Triple(x, 1), (Point{0, 0, 0}));
    // Item 2 of a record that never had application data set still answers status 0, with type 0
    // standing for nothing stored.
    LtData app{};
    EXPECT_EQ(LiIntersectionGetData(x, 2, &app), 0u);
    EXPECT_EQ(app.type, 0u);

    LtPrimitive p = Square(0);
    LtData v = RlDataPointer(p);
    EXPECT_EQ(LiIntersectionSetData(x, 0, &v), 0u);
    v = LtData{};
    v.type = 9;
    v.value.v[0] = 1, v.value.v[1] = 2, v.value.v[2] = 3;
    EXPECT_EQ(LiIntersectionSetData(x, 4, &v), 0u);
    v.value.v[0] = 0, v.value.v[1] = 0.6, v.value.v[2] = 0.8;
    EXPECT_EQ(LiIntersectionSetData(x, 6, &v), 0u);
    v = RlDataReal(2.5);
    EXPECT_EQ(LiIntersectionSetData(x, 5, &v), 0u);
    // The type 77 and all 48 bytes of the value have to survive unchanged. The bytes run 1, 6, 11
    // up to 47 * 5 + 1 = 236, so none is zero and no two are equal: a short copy or a shifted one
    // shows up in the memcmp.
    LtData mine{};
    mine.type = 77;
    for (size_t i = 0; i < 48; ++i)
        reinterpret_cast<unsigned char *>(&mine.value)[i] = static_cast<unsigned char>(i * 5 + 1);
    EXPECT_EQ(LiIntersectionSetData(x, 2, &mine), 0u);

    struct Row
    {
        LtNat32 item, type;
    };
    // The type each item has to answer with. Item 2 is left out because its type is whatever was
    // stored with it, checked separately below.
    const Row rows[] = {{0, 58}, {1, 42}, {3, 8}, {4, 9}, {5, 3}, {6, 43}};
    for (const Row &row : rows) {
        LtData out{};
        EXPECT_EQ(LiIntersectionGetData(x, row.item, &out), 0u) << row.item;
        EXPECT_EQ(out.type, row.type) << row.item;
    }
    EXPECT_EQ(Prim(x), p);
    EXPECT_EQ(Triple(x, 1), (Point{1, 2, 3}));
    EXPECT_EQ(Triple(x, 4), (Point{1, 2, 3}));
    EXPECT_EQ(Triple(x, 3), (Point{0, 0.6, 0.8}));
    EXPECT_EQ(T(x), 2.5);
    LtData back{};
    EXPECT_EQ(LiIntersectionGetData(x, 2, &back), 0u);
    EXPECT_EQ(back.type, 77u);
    EXPECT_EQ(std::memcmp(&back.value, &mine.value, 48), 0);

    // Set to a non-zero type first, so that the 0 expected after the refused item 7 can only come
    // from the call writing it.
    LtData out{};
    out.type = 5;
    EXPECT_EQ(LiIntersectionGetData(x, 7, &out), 0x20000102u);
    EXPECT_EQ(out.type, 0u) << "item 7 writes type 0";
    EXPECT_EQ(LiIntersectionSetData(x, 7, &v), 0x20000102u);
    // A null record or a null data pointer answers 0x20000012, distinct from the 0x20000102 given
    // for an unknown item.
    EXPECT_EQ(LiIntersectionGetData(nullptr, 0, &out), 0x20000012u);
    EXPECT_EQ(LiIntersectionGetData(x, 0, nullptr), 0x20000012u);
    EXPECT_EQ(LiIntersectionSetData(nullptr, 0, &v), 0x20000012u);
    EXPECT_EQ(LiIntersectionSetData(x, 0, nullptr), 0x20000012u);
    EXPECT_EQ(LiIntersectionDestroy(x), 0u);
    EXPECT_EQ(LiIntersectionDestroy(nullptr), 0x20000012u);
}

// Shared by the tests that count releases. It keeps its value from one test to the next, so each
// sets it to 0 just before the calls it counts.
int g_released = 0;
LtStatus CountRelease(LtIntersection)
{
    ++g_released;
    return 0;
}

// A ring is held by its last node, whose next is the first. Append therefore returns the node just
// added, and the caller has to carry on with the returned pointer.
TEST_F(Intersection, ReferenceRingsJoinDetachAndDestroyTheirIntersections)
{
    LtIntersection a = LiIntersectionCreate(), b = LiIntersectionCreate(), c = LiIntersectionCreate();
    ASSERT_TRUE(a && b && c);
    LtReference *ring = LiIntersectionReferenceCreate(a);
    ring = LiIntersectionReferenceAppend(ring, LiIntersectionReferenceCreate(b));
    ring = LiIntersectionReferenceAppend(ring, LiIntersectionReferenceCreate(c));
    // Known by the last node: a, b, c follow it.
    auto *last = reinterpret_cast<RlGenericReference *>(ring);
    EXPECT_EQ(last->data, c);
    EXPECT_EQ(last->next->data, a);
    EXPECT_EQ(last->next->next->data, b);
    LtReference *node = nullptr;
    // Remove takes the first node, the one after the node the ring is known by. Here that is a, so
    // the ring of b and c is still known by c and the pointer returned equals the one passed in.
    // The node taken out is closed into a ring of its own.
    LtReference *rest = LiIntersectionReferenceRemove(ring, &node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(reinterpret_cast<RlGenericReference *>(node)->data, a);
    EXPECT_EQ(reinterpret_cast<RlGenericReference *>(node)->next,
              reinterpret_cast<RlGenericReference *>(node));
    EXPECT_EQ(rest, ring);
    LtReference *alone = LiIntersectionReferenceCreate(LiIntersectionCreate());
    // A non-null value that differs from alone, so the comparison below proves that Remove wrote
    // its second argument even when no ring is left to return.
    LtReference *none = reinterpret_cast<LtReference *>(&alone);
    EXPECT_EQ(LiIntersectionReferenceRemove(alone, &none), nullptr) << "a one-node ring has nothing left";
    EXPECT_EQ(none, alone);

    // Destroying with the flag calls the release callback of each.
    g_released = 0;
    LtData v{};
    // The callback is put straight into the record's release field. Only b and c get it, and they
    // are the two left in rest, hence the count of 2.
    for (LtIntersection x : {b, c})
        x->release = CountRelease;
    (void)v;
    EXPECT_EQ(LiIntersectionReferenceDestroy(rest, 1), 0u);
    EXPECT_EQ(g_released, 2);
    // With flag 0 only the node goes and its intersection stays, so a has to be destroyed on its
    // own in the next statement. The ring of alone is destroyed with flag 1 and takes its
    // intersection with it.
    EXPECT_EQ(LiIntersectionReferenceDestroy(node, 0), 0u);
    EXPECT_EQ(LiIntersectionDestroy(a), 0u);
    EXPECT_EQ(LiIntersectionReferenceDestroy(alone, 1), 0u);
}

// With the ray starting at z = 5 and a direction of length 1, t is 5 - z: 4 for the square at 1, 5
// for the one at 0 and 8 for the one at -3. The coordinates are exact in binary, which is why t
// and the point can be compared without a tolerance.
TEST_F(Intersection, OverlappingPrimitivesComeNearestFirst)
{
    // Listed far first, so the ring's order is the sort's.
    LtPrimitive low = Square(0), high = Square(1), far = Square(-3);
    // The list holds z = 0, -3, 1, while the ring has to come out as 1, 0, -3. Neither the list's
    // order nor its reverse would pass.
    SetList({low, far, high});
    const double o[3] = {0.25, 0.5, 5}, d[3] = {0, 0, -1};
    LtReference *ring = nullptr;
    ASSERT_EQ(LiIntersectionPickRay(o, d, 0, &ring), 0u);
    std::vector<LtIntersection> hits = Hits(ring);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(Prim(hits[0]), high);
    EXPECT_EQ(Prim(hits[1]), low);
    EXPECT_EQ(Prim(hits[2]), far);
    EXPECT_EQ(T(hits[0]), 4.0);
    EXPECT_EQ(T(hits[1]), 5.0);
    EXPECT_EQ(T(hits[2]), 8.0);
    EXPECT_EQ(Triple(hits[1], 1), (Point{0.25, 0.5, 0}));
    EXPECT_EQ(Triple(hits[1], 3), (Point{0, 0, 1}));
    EXPECT_EQ(LiIntersectionReferenceDestroy(ring, 1), 0u);

    // t is in direction lengths: a direction twice as long halves it.
    const double d2[3] = {0, 0, -2};
    ASSERT_EQ(LiIntersectionPickRay(o, d2, 0, &ring), 0u);
    hits = Hits(ring);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(T(hits[0]), 2.0);
    EXPECT_EQ(LiIntersectionReferenceDestroy(ring, 1), 0u);
}

TEST_F(Intersection, PickRayRefusesBadArgumentsAndMissesGiveNoRing)
{
    SetList({Square(0)});
    const double o[3] = {0.5, 0.5, 1}, d[3] = {0, 0, -1}, away[3] = {0, 0, 1};
    // A non-null start that is never followed: the null checks below then need one of the calls to
    // have written the pointer.
    LtReference *ring = reinterpret_cast<LtReference *>(&ring);
    // The third argument has to be 0. Any null pointer among the others is refused with the same
    // status.
    EXPECT_EQ(LiIntersectionPickRay(o, d, 1, &ring), 0x20000012u);
    EXPECT_EQ(LiIntersectionPickRay(nullptr, d, 0, &ring), 0x20000012u);
    EXPECT_EQ(LiIntersectionPickRay(o, nullptr, 0, &ring), 0x20000012u);
    EXPECT_EQ(LiIntersectionPickRay(o, d, 0, nullptr), 0x20000012u);
    // Pointing away: the plane lies at t = -1, outside [0, 1e20].
    EXPECT_EQ(LiIntersectionPickRay(o, away, 0, &ring), 0u);
    EXPECT_EQ(ring, nullptr);
    // Without a primitive list nothing is cast.
    EXPECT_EQ(LiPrimitiveListSet(nullptr), 0u);
    // An absent list counts as a miss, not an error: the status is 0 and the ring is null.
    EXPECT_EQ(LiIntersectionPickRay(o, d, 0, &ring), 0u);
    EXPECT_EQ(ring, nullptr);
}

// Rays at the unit square in z = 0 facing +z, one-sided and two-sided, and
// at a triangle: which hit and where.
TEST_F(Intersection, PolygonRulesOfSidesParallelRaysAndEdges)
{
    // The two flags give the expected result for the same square with sidedness left alone and
    // with sidedness set to 1. t is compared only where a hit is expected, so the rows that miss
    // carry 0.
    struct Row
    {
        const char *what;
        Point origin, direction;
        bool oneSidedHits, twoSidedHits;
        double t;
    };
    // The two nearly parallel rows both cross the plane inside the square, so only the limit on
    // |n.d| separates them. With z falling 0.0002 per unit of t from 1e-5, t is 0.05 and x is
    // 0.55. With 0.00009, t would be about 0.111 and x about 0.611, yet the ray misses. The
    // slanted ray reaches (0.5, 0.5, 0) at t = 2.
    const Row rows[] = {
        {"straight down", {0.5, 0.5, 1}, {0, 0, -1}, true, true, 1},
        {"from behind", {0.5, 0.5, -1}, {0, 0, 1}, false, true, 1},
        {"|n.d| below 1e-4 misses", {0.5, 0.5, 1e-5}, {1, 0, -0.00009}, false, false, 0},
        {"|n.d| above 1e-4 hits", {0.5, 0.5, 1e-5}, {1, 0, -0.0002}, true, true, 0.05},
        {"on the left edge", {0, 0.5, 1}, {0, 0, -1}, true, true, 1},
        {"on the bottom edge", {0.5, 0, 1}, {0, 0, -1}, true, true, 1},
        {"on the right edge", {1, 0.25, 1}, {0, 0, -1}, true, true, 1},
        {"just outside the left edge", {-0.001, 0.5, 1}, {0, 0, -1}, false, false, 0},
        {"just outside the right edge", {1.001, 0.5, 1}, {0, 0, -1}, false, false, 0},
        {"slanted", {0, 0, 2}, {0.25, 0.25, -1}, true, true, 2},
    };
    LtPrimitive one = Square(0), two = Square(0);
    ASSERT_EQ(LiPrimitiveSetSidedness(two, 1), 0u);
    // Checks the premise of the table before using it. If the square faced -z, the one-sided
    // answers for the rays from above and from behind would change places.
    double plane[4] = {};
    ASSERT_TRUE(RlPolygonPlaneRead(one, RlModelFirst(one, LI_PROP_PRIM_POLYS), plane));
    ASSERT_EQ(plane[2], 1.0) << "the square faces +z";
    for (const Row &row : rows) {
        for (LtPrimitive p : {one, two}) {
            SetList({p});
            LtReference *ring = nullptr;
            ASSERT_EQ(LiIntersectionPickRay(row.origin.data(), row.direction.data(), 0, &ring), 0u);
            const bool expected = p == one ? row.oneSidedHits : row.twoSidedHits;
            std::vector<LtIntersection> hits = Hits(ring);
            ASSERT_EQ(hits.size(), expected ? 1u : 0u)
                << row.what << (p == one ? " one-sided" : " two-sided");
            if (expected) {
                EXPECT_NEAR(T(hits[0]), row.t, 1e-12) << row.what;
                EXPECT_NEAR(Triple(hits[0], 1)[2], 0, 1e-12) << row.what;
            }
            // Runs for the rows that miss as well, where ring is null; the status is not looked
            // at.
            LiIntersectionReferenceDestroy(ring, 1);
        }
    }
}

TEST_F(Intersection, APointOnADiagonalEdgeCountsInside)
{
    // The triangle's hypotenuse runs from (1, 0) to (0, 1).
    SetList({Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 1)});
    struct Row
    {
        double x, y;
        bool hit;
    };
    // A point is inside while x + y is at most 1. 0.5 + 0.5 and 0.25 + 0.75 are exactly 1 in
    // binary, so these rows lie on the edge itself and not merely near it; 0.501 + 0.501 = 1.002
    // is just past it.
    const Row rows[] = {{0.5, 0.5, true}, {0.25, 0.75, true}, {0.501, 0.501, false}, {0.3, 0.3, true}};
    for (const Row &row : rows) {
        const double o[3] = {row.x, row.y, 1}, d[3] = {0, 0, -1};
        LtReference *ring = nullptr;
        ASSERT_EQ(LiIntersectionPickRay(o, d, 0, &ring), 0u);
        EXPECT_EQ(ring != nullptr, row.hit) << row.x << ", " << row.y;
        LiIntersectionReferenceDestroy(ring, 1);
    }
}

TEST_F(Intersection, AMeshGivesOneHitAtItsNearerPolygonWithThatNormal)
{
    // Two front-facing polygons of one mesh: the lower flat, the upper
    // tilted so its normal differs.
    LtPrimitive mesh =
        Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1.2}, {1, 1, 1.2}, {0, 1, 1}},
             {{0, 1, 2, 3}, {4, 5, 6, 7}});
    SetList({mesh});
    // Polygons are taken in the order the faces were given, so index 1 is the tilted one. The ray
    // meets the lower polygon first in that order, and the nearer hit has to replace it.
    std::vector<void *> polygons = PrimitiveModelTest::PolygonsOf(mesh);
    ASSERT_EQ(polygons.size(), 2u);
    double upper[4] = {};
    ASSERT_TRUE(RlPolygonPlaneRead(mesh, polygons[1], upper));
    const double o[3] = {0.5, 0.5, 5}, d[3] = {0, 0, -1};
    LtReference *ring = nullptr;
    ASSERT_EQ(LiIntersectionPickRay(o, d, 0, &ring), 0u);
    std::vector<LtIntersection> hits = Hits(ring);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(Prim(hits[0]), mesh);
    // The upper polygon rises as z = 1 + 0.2x, so at x = 0.5 it lies at 1.1 and t is 3.9. Its
    // normal is (-0.2, 0, 1) divided by sqrt(1.04), which makes n[0] about -0.196, below the -0.1
    // asked for further down.
    EXPECT_NEAR(T(hits[0]), 5 - 1.1, 1e-12);
    const Point n = Triple(hits[0], 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(n[size_t(i)], upper[i], 1e-15);
    EXPECT_LT(n[0], -0.1) << "the tilted polygon's normal, not +z";
    LiIntersectionReferenceDestroy(ring, 1);
}

TEST_F(Intersection, TransformedAndGroupedPrimitivesAreTestedThroughTheirExpansion)
{
    // A square moved up by 3, and a group of squares at 1 and 2.
    LtPrimitive moved = Square(0, 3);
    LtTransform t = LiTransformCreate();
    const double up[3] = {0, 0, 3};
    ASSERT_EQ(LiTransformTranslate(t, up), 0u);
    ASSERT_EQ(LiPrimitiveSetTransform(moved, t), 0u);
    // The handle is destroyed before the cast, and the hit at t = 7 still has to show the
    // translation.
    LiTransformDestroy(t);
    LtPrimitive members[2] = {Square(1), Square(2)};
    LtReference *ring = LiPrimitiveListCreate(2, members);
    LtPrimitive group = Keep(LiPrimitiveCreateGroup(ring));
    LiPrimitiveReferenceDestroy(ring, 0);
    SetList({group, moved});

    const double o[3] = {0.5, 0.5, 10}, d[3] = {0, 0, -1};
    LtReference *hitsRing = nullptr;
    ASSERT_EQ(LiIntersectionPickRay(o, d, 0, &hitsRing), 0u);
    std::vector<LtIntersection> hits = Hits(hitsRing);
    // From z = 10 the moved square at 3 gives t = 7. The group's members at 1 and 2 give 9 and 8,
    // of which only 8 is reported, under the group's own handle and not the member's.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(Prim(hits[0]), moved);
    EXPECT_NEAR(T(hits[0]), 7, 1e-12);
    EXPECT_EQ(Prim(hits[1]), group) << "one hit for the group, at its nearer member";
    EXPECT_NEAR(T(hits[1]), 8, 1e-12);
    LiIntersectionReferenceDestroy(hitsRing, 1);

    // Beside the moved square's box the slab test lets nothing through.
    const double beside[3] = {2.5, 0.5, 10};
    ASSERT_EQ(LiIntersectionPickRay(beside, d, 0, &hitsRing), 0u);
    EXPECT_EQ(hitsRing, nullptr);
}

TEST_F(Intersection, AScaledPolygonIsHitWhereItsTransformPlacesIt)
{
    // The unit square scaled by (2, 3, 1) covers [0, 2] x [0, 3].
    LtPrimitive scaled = Square(0, 1);
    // The matrix is diagonal, so the test does not depend on whether rows or columns come first.
    const double matrix[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    LtTransform t = LiTransformDefine(matrix);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(LiPrimitiveSetTransform(scaled, t), 0u);
    LiTransformDestroy(t);
    SetList({scaled});
    struct Row
    {
        Point origin;
        bool hit;
    };
    // (1.8, 2.5) lies outside the unscaled unit square and would also miss if the factors 2 and 3
    // were swapped. The two misses sit just beyond x = 2 and y = 3.
    const Row rows[] = {
        {{1.8, 2.5, 5}, true}, {{0.5, 0.5, 5}, true}, {{2.2, 0.5, 5}, false}, {{0.5, 3.2, 5}, false}};
    for (const Row &row : rows) {
        const double d[3] = {0, 0, -2};
        LtReference *ring = nullptr;
        ASSERT_EQ(LiIntersectionPickRay(row.origin.data(), d, 0, &ring), 0u);
        std::vector<LtIntersection> hits = Hits(ring);
        ASSERT_EQ(hits.size(), row.hit ? 1u : 0u) << row.origin[0] << ", " << row.origin[1];
        if (row.hit) {
            // The distance is 5 and the direction is 2 long, so t is 2.5: it stays in lengths of
            // the caller's direction even for a transformed primitive.
            EXPECT_NEAR(T(hits[0]), 2.5, 1e-12);
            const Point at = Triple(hits[0], 1), n = Triple(hits[0], 3);
            EXPECT_NEAR(at[0], row.origin[0], 1e-12);
            EXPECT_NEAR(at[1], row.origin[1], 1e-12);
            EXPECT_NEAR(at[2], 0, 1e-12);
            EXPECT_NEAR(n[2], 1, 1e-12);
        }
        LiIntersectionReferenceDestroy(ring, 1);
    }
}

// What one call of the process callback was given, copied out. Position and normal stay zero when
// the vertex has no such property.
struct Visit
{
    LtIntersection intersection;
    LtPrimitive primitive;
    Point origin, direction, position, normal;
};
std::vector<Visit> g_visits;

// The callback disposes of the vertex it is handed. It reads the position and normal through
// pointers obtained from that vertex, so both are copied before LiVertexDestroy.
LtStatus KeepVisit(LtIntersection x, const LtFloat *o, const LtFloat *d, LtPrimitive p, void *vertex)
{
    Visit v{x, p, {o[0], o[1], o[2]}, {d[0], d[1], d[2]}, {}, {}};
    LtData value{};
    if (LiVertexGetProperty(p, vertex, LI_PROP_VERT_WORLD, &value) == 0 && value.value.ptr)
        std::memcpy(v.position.data(), value.value.ptr, 3 * sizeof(double));
    if (LiVertexGetProperty(p, vertex, LI_PROP_VERT_NORMAL, &value) == 0 && value.value.ptr)
        std::memcpy(v.normal.data(), value.value.ptr, 3 * sizeof(double));
    g_visits.push_back(v);
    LiVertexDestroy(p, vertex);
    return 0;
}

TEST_F(Intersection, ProcessHandsEachHitAVertexInterpolatedAtThePoint)
{
    // A square whose corners carry normals tilted four ways: the vertex at
    // the hit blends them bilinearly.
    const LtNat32 ids[] = {LI_PROP_VERT_NORMAL};
    // Vertex normals are added to the default contents so that each corner has a place to hold
    // one; the loop below writes directly into it.
    LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(1), 1, ids);
    LtPrimitive p = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, 1, contents);
    // Each corner (x, y) carries the normal (x, y, 1), so the blend at any point of the square is
    // again (x, y, 1) before it is normalised. This gives the expected values without repeating
    // the interpolation.
    const Point normals[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::vector<void *> ring = PrimitiveModelTest::Ring(p);
    ASSERT_EQ(ring.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        std::memcpy(RlModelDoubles(p, ring[i], LI_PROP_VERT_NORMAL), normals[i].data(), sizeof(Point));
    SetList({p});
    const double o[3] = {0.25, 0.75, 2}, d[3] = {0, 0, -1};
    LtReference *hits = nullptr;
    ASSERT_EQ(LiIntersectionPickRay(o, d, 0, &hits), 0u);
    ASSERT_EQ(Hits(hits).size(), 1u);
    // The cast's normal is the vertex's, interpolated to (0.25, 0.75, 1)
    // and normalised (its length is sqrt(1.625)).
    const Point n = Triple(Hits(hits)[0], 3);
    const double length = std::sqrt(1.625);
    EXPECT_NEAR(n[0], 0.25 / length, 1e-12);
    EXPECT_NEAR(n[1], 0.75 / length, 1e-12);
    EXPECT_NEAR(n[2], 1 / length, 1e-12);

    g_visits.clear();
    g_released = 0;
    // A different ray from the one that made the hit. The vertex has to lie at (0.5, 0.125), where
    // this ray meets the polygon, and not at the stored point (0.25, 0.75).
    const double o2[3] = {0.5, 0.125, 4}, d2[3] = {0, 0, -2};
    EXPECT_EQ(LiIntersectionProcess(o2, d2, hits, KeepVisit, CountRelease), 0u);
    ASSERT_EQ(g_visits.size(), 1u);
    EXPECT_EQ(g_visits[0].intersection, Hits(hits)[0]);
    EXPECT_EQ(g_visits[0].primitive, p);
    EXPECT_EQ(g_visits[0].origin, (Point{0.5, 0.125, 4}));
    // The callback sees the direction as passed in, with its length of 2 kept.
    EXPECT_EQ(g_visits[0].direction, (Point{0, 0, -2}));
    EXPECT_NEAR(g_visits[0].position[0], 0.5, 1e-12);
    EXPECT_NEAR(g_visits[0].position[1], 0.125, 1e-12);
    EXPECT_NEAR(g_visits[0].position[2], 0, 1e-12);
    // (0.5, 0.125, 1) is 1.125 long.
    EXPECT_NEAR(g_visits[0].normal[0], 0.5 / 1.125, 1e-12);
    EXPECT_NEAR(g_visits[0].normal[1], 0.125 / 1.125, 1e-12);
    EXPECT_NEAR(g_visits[0].normal[2], 1 / 1.125, 1e-12);
    // A missing argument does nothing.
    EXPECT_EQ(LiIntersectionProcess(o2, d2, hits, nullptr, CountRelease), 0u);
    EXPECT_EQ(g_visits.size(), 1u);
    // The release callback stored goes with the intersection.
    EXPECT_EQ(LiIntersectionReferenceDestroy(hits, 1), 0u);
    // Process stored CountRelease in the one intersection, so destroying the ring with flag 1
    // calls it once.
    EXPECT_EQ(g_released, 1);
}

TEST_F(Intersection, EntryAnswersAndCallBackLookUp)
{
    LtData a{};
    ASSERT_EQ(LiEntryGeometrySelection(3, &a), 0u);
    EXPECT_EQ(a.type, LtTypeInt32);
    EXPECT_EQ(a.value.i32, 8);
    ASSERT_EQ(LiEntryGeometrySelection(4, &a), 0u);
    // 16 is 0x10, the upper half of the callback codes 0x1004xx looked up below.
    EXPECT_EQ(a.value.n32, 16u);
    ASSERT_EQ(LiEntryGeometrySelection(6, &a), 0u);
    EXPECT_STREQ(a.value.str, "liselect");
    ASSERT_EQ(LiEntryGeometrySelection(15, &a), 0u);
    EXPECT_EQ(a.value.n32, 0x4017D7B5u);
    ASSERT_EQ(LiEntryGeometrySelection(16, &a), 0u);
    EXPECT_EQ(a.type, LtTypeBoolean);
    // The query itself succeeds; type 0 in the answer says there is nothing to offer.
    EXPECT_EQ(LiEntryGeometrySelection(7, &a), 0u);
    EXPECT_EQ(a.type, 0u) << "no purge";
    ASSERT_EQ(LiEntryGeometrySelection(12, &a), 0u);
    auto lookUp = reinterpret_cast<LtCallBackFunc>(a.value.func);
    ASSERT_NE(lookUp, nullptr);
    struct Row
    {
        LtNat32 code;
        LtFunc f;
    };
    // Code 0x10040A is not in the table; the pixel pick tests look it up.
    const Row rows[] = {
        {0x100400, reinterpret_cast<LtFunc>(LiIntersectionProcess)},
        {0x100401, reinterpret_cast<LtFunc>(LiIntersectionPickRay)},
        {0x100402, reinterpret_cast<LtFunc>(LiIntersectionSetData)},
        {0x100403, reinterpret_cast<LtFunc>(LiIntersectionGetData)},
        {0x100404, reinterpret_cast<LtFunc>(LiIntersectionDestroy)},
        {0x100405, reinterpret_cast<LtFunc>(LiIntersectionCreate)},
        {0x100406, reinterpret_cast<LtFunc>(LiIntersectionReferenceRemove)},
        {0x100407, reinterpret_cast<LtFunc>(LiIntersectionReferenceDestroy)},
        {0x100408, reinterpret_cast<LtFunc>(LiIntersectionReferenceCreate)},
        {0x100409, reinterpret_cast<LtFunc>(LiIntersectionReferenceAppend)},
    };
    for (const Row &row : rows) {
        LtFunc f = nullptr;
        EXPECT_EQ(lookUp(0, row.code, &f), 0u) << std::hex << row.code;
        EXPECT_EQ(f, row.f) << std::hex << row.code;
    }
    // Starts as a valid function so that the null after the unknown code shows the look-up cleared
    // it. 0x10040B is the first code past the pixel pick's.
    LtFunc f = reinterpret_cast<LtFunc>(CountRelease);
    EXPECT_EQ(lookUp(0, 0x10040B, &f), 0x20000012u);
    EXPECT_EQ(f, nullptr);
    // Non-zero flags are refused even with a code that was found above.
    EXPECT_EQ(lookUp(1, 0x100400, &f), 0x20000012u);
}

} // namespace
