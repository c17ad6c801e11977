// Polygons: corner count, area and its square root stored or computed on
// reading (the unit square both ways round, a triangle), the spread of the
// vertex normals, the owning primitive from the record's first word, rings
// without next links, and the clip ring's destroy (its own ring freed once,
// its own vertices with it).
#include "PrimitiveModelFixture.h"

#include <cmath>
#include <set>
#include <vector>

namespace
{

using Polygons = PrimitiveModelTest;

double ReadDouble(LtPrimitive p, void *polygon, LtNat32 id)
{
    LtData value{};
    EXPECT_EQ(LiPolygonGetProperty(p, polygon, id, &value), 0u) << id;
    return value.value.ptr ? *static_cast<double *>(value.value.ptr) : NAN;
}

LtNat32 ReadWord(LtPrimitive p, void *polygon, LtNat32 id)
{
    LtData value{};
    EXPECT_EQ(LiPolygonGetProperty(p, polygon, id, &value), 0u) << id;
    return value.value.ptr ? *static_cast<LtNat32 *>(value.value.ptr) : ~0u;
}

TEST_F(Polygons, CornerCountAreaAndItsRootStoredOrComputed)
{
    using Points = std::vector<std::array<double, 3>>;
    struct Case
    {
        const char *name;
        Points corners;
        bool flipPlane; // store the plane facing +z whatever the winding
        LtNat32 nverts;
        double area;
    };
    const Case cases[] = {
        {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false, 4, 1},
        {"clockwise square, plane +z", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, true, 4, -1},
        {"triangle", {{0, 0, 2}, {3, 0, 2}, {0, 4, 2}}, false, 3, 6},
        {"tilted square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 2}, {0, 2, 2}}, false, 4, 4 * std::sqrt(2.0)},
    };
    const LtNat32 cached[] = {LI_PROP_POLY_NVERTS, LI_PROP_POLY_AREA, LI_PROP_POLY_SQRTAREA};
    for (bool stored : {false, true}) {
        LtContents mesh = LiPrimTypeGetDefaultContents(3);
        LtContents contents = stored ? LiContentsUnion(mesh, 3, cached) : mesh;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stored ? ", stored" : ", computed"));
            LtPrimitive p = Make(contents, 3);
            ASSERT_NE(p, nullptr);
            void *polygon = AddPolygon(p, AddVertices(p, c.corners));
            if (c.flipPlane) {
                double *plane = RlModelDoubles(p, polygon, LI_PROP_POLY_PLANE);
                ASSERT_NE(plane, nullptr);
                EXPECT_EQ(plane[2], -1.0) << "the clockwise ring faces -z";
                plane[2] = 1;
            }
            if (stored) {
                for (LtNat32 id : cached)
                    ASSERT_EQ(LiPolygonResetProperty(p, polygon, id), 0u);
                EXPECT_EQ(*reinterpret_cast<LtNat32 *>(RlModelPlace(p, polygon, LI_PROP_POLY_NVERTS)),
                          c.nverts);
                EXPECT_NEAR(*RlModelDoubles(p, polygon, LI_PROP_POLY_AREA), c.area, 1e-12);
            }
            EXPECT_EQ(ReadWord(p, polygon, LI_PROP_POLY_NVERTS), c.nverts);
            EXPECT_NEAR(ReadDouble(p, polygon, LI_PROP_POLY_AREA), c.area, 1e-12);
            if (c.area > 0) {
                EXPECT_NEAR(ReadDouble(p, polygon, LI_PROP_POLY_SQRTAREA), std::sqrt(c.area), 1e-12);
            }
        }
    }
}

TEST_F(Polygons, NormalSpreadRunsFromZeroToPi)
{
    struct Case
    {
        const char *name;
        bool normals;
        std::array<double, 3> odd; // the normal of the third corner
        double spread;
    };
    const Case cases[] = {
        {"all along the plane normal", true, {0, 0, 1}, 0},
        {"one in the plane", true, {1, 0, 0}, M_PI},
        {"one against the plane normal", true, {0, 0, -1}, 0},
        {"one at 60 degrees", true, {std::sqrt(0.75), 0, 0.5}, 2 * std::acos(0.5)},
        {"no normals in the layout", false, {1, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LtNat32 normal = LI_PROP_VERT_NORMAL;
        LtContents mesh = LiPrimTypeGetDefaultContents(3);
        LtPrimitive p = Make(c.normals ? LiContentsUnion(mesh, 1, &normal) : mesh, 3);
        ASSERT_NE(p, nullptr);
        std::vector<void *> v = AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        void *polygon = AddPolygon(p, v);
        if (c.normals)
            std::memcpy(RlModelDoubles(p, v[2], normal), c.odd.data(), sizeof c.odd);
        EXPECT_NEAR(ReadDouble(p, polygon, LI_PROP_POLY_ANGLE), c.spread, 1e-12);
    }
}

TEST_F(Polygons, ANullPrimitiveIsTakenFromTheRecord)
{
    const LtNat32 prim = LI_PROP_POLY_PRIM;
    LtPrimitive p = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &prim), 3);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiContentsFindOffset(p->contents, prim), 0) << "the lowest 8-byte property comes first";
    void *polygon = AddPolygon(p, AddVertices(p, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}));
    EXPECT_EQ(RlGeomKeyObjectAt(polygon, kRlKeyPrimitive), p);
    EXPECT_NEAR(ReadDouble(nullptr, polygon, LI_PROP_POLY_AREA), 2, 1e-12);
    EXPECT_EQ(ReadWord(nullptr, polygon, LI_PROP_POLY_NVERTS), 3u);
    LtData untouched{};
    untouched.value.ptr = &untouched;
    EXPECT_EQ(LiPolygonGetProperty(p, nullptr, LI_PROP_POLY_AREA, &untouched), 0u);
    EXPECT_EQ(untouched.value.ptr, &untouched);
}

TEST_F(Polygons, WithoutNextLinksOnlyTheEntryIsVisited)
{
    // A polygon primitive stores no next link: its ring is its entry.
    const LtNat32 nverts = LI_PROP_POLY_NVERTS;
    LtPrimitive p = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(1), 1, &nverts), 1);
    ASSERT_NE(p, nullptr);
    std::vector<void *> v = AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    void *entry = AddPolygon(p, v);
    // A second polygon the primitive cannot reach without next links.
    void *other = LiPolygonCreate(p);
    ASSERT_NE(other, nullptr);
    LtData next{};
    ASSERT_EQ(LiPolygonGetProperty(p, entry, LI_PROP_POLY_NEXT, &next), 0u);
    EXPECT_EQ(RlGeomKeyObjectAt(next.value.ptr, kRlKeyPolygon), entry) << "the polygon itself";
    ASSERT_EQ(LiPolygonResetProperty(p, nullptr, nverts), 0u);
    EXPECT_EQ(*reinterpret_cast<LtNat32 *>(RlModelPlace(p, entry, nverts)), 3u);
    EXPECT_EQ(*reinterpret_cast<LtNat32 *>(RlModelPlace(p, other, nverts)), 0u) << "not visited";
    EXPECT_EQ(LiPolygonDestroy(p, other), 0u);
    // The mesh ring visits every polygon.
    LtPrimitive m = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &nverts), 3);
    std::vector<void *> w = AddVertices(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    AddPolygon(m, {w[0], w[1], w[2]});
    AddPolygon(m, {w[1], w[3], w[2], w[0]});
    ASSERT_EQ(LiPolygonResetProperty(m, nullptr, nverts), 0u);
    std::vector<LtNat32> counts;
    for (void *f : PolygonsOf(m))
        counts.push_back(*reinterpret_cast<LtNat32 *>(RlModelPlace(m, f, nverts)));
    EXPECT_EQ(counts, (std::vector<LtNat32>{3, 4}));
    // Nothing to visit.
    LtPrimitive empty = Make(LiPrimTypeGetDefaultContents(3), 3);
    EXPECT_EQ(LiPolygonDestroy(empty, nullptr), 0u);
    EXPECT_EQ(LiPolygonResetProperty(empty, nullptr, nverts), 0u);
    EXPECT_EQ(LiPolygonDestroy(nullptr, nullptr), 0u);
}

// A polygon joins its primitive's ring after the one named (after the
// entry when none is), the first as the entry linked to itself; a layout
// without next links takes its entry alone.
TEST_F(Polygons, RingInsertLinksAfterTheOneNamed)
{
    LtPrimitive m = Make(LiPrimTypeGetDefaultContents(3), 3);
    ASSERT_NE(m, nullptr);
    void *a = LiPolygonCreate(m), *b = LiPolygonCreate(m), *c = LiPolygonCreate(m), *d = LiPolygonCreate(m);
    ASSERT_TRUE(a && b && c && d);
    ASSERT_EQ(RlPolygonRingInsert(m, a, b), 0u) << "an empty ring takes the polygon as its entry";
    EXPECT_EQ(RlModelFirst(m, LI_PROP_PRIM_POLYS), a);
    EXPECT_EQ(RlModelLink(m, a, LI_PROP_POLY_NEXT), a);
    EXPECT_EQ(RlPolygonRingInsert(m, b, a), 0u);
    EXPECT_EQ(RlPolygonRingInsert(m, c, b), 0u);
    EXPECT_EQ(PolygonsOf(m), (std::vector<void *>{a, b, c})) << "each after the one made before";
    EXPECT_EQ(RlPolygonRingInsert(m, d, nullptr), 0u);
    EXPECT_EQ(PolygonsOf(m), (std::vector<void *>{a, d, b, c})) << "after the entry";
    EXPECT_EQ(RlModelLink(m, c, LI_PROP_POLY_NEXT), a) << "the ring closes on its entry";
    LtPrimitive one = Make(LiPrimTypeGetDefaultContents(1), 1);
    ASSERT_NE(one, nullptr);
    void *e = LiPolygonCreate(one), *f = LiPolygonCreate(one);
    ASSERT_TRUE(e && f);
    EXPECT_EQ(RlPolygonRingInsert(one, e, nullptr), 0u);
    EXPECT_EQ(RlModelFirst(one, LI_PROP_PRIM_POLYS), e);
    EXPECT_EQ(RlPolygonRingInsert(one, f, e), 2u);
    EXPECT_EQ(RlModelFirst(one, LI_PROP_PRIM_POLYS), e);
    EXPECT_EQ(LiPolygonDestroy(one, f), 0u);
}

TEST_F(Polygons, AClipRingIsFreedOnceWithItsOwnVertices)
{
    // Each vertex's covert holds a key of its own, which goes with it.
    const LtNat32 covert = LI_PROP_VERT_COVERT;
    LtPrimitive p = Make(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &covert), 3);
    ASSERT_NE(p, nullptr);
    std::vector<void *> v = AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The clip ring is the polygon's own ring.
    void *same = AddPolygon(p, {v[0], v[1], v[2]});
    ASSERT_TRUE(RlModelSetLink(p, same, LI_PROP_POLY_VREFSCLIP, RlPolygonRing(p, same)));
    // A clip ring of its own: one ring vertex and a vertex outside the ring.
    void *clipped = AddPolygon(p, {v[0], v[2], v[3]});
    void *outside = LiVertexCreate(p);
    ASSERT_NE(outside, nullptr);
    const LtNat32 outsideKey = RlGeomKeyAt(RlModelPlace(p, outside, covert));
    ASSERT_EQ(RlGeomKeyFind(outsideKey, kRlKeyVertex), outside);
    LtReference *clip =
        LiVertexReferenceAppend(LiVertexReferenceCreate(v[3]), LiVertexReferenceCreate(outside));
    ASSERT_TRUE(RlModelSetLink(p, clipped, LI_PROP_POLY_VREFSCLIP, clip));
    ASSERT_EQ(LiPolygonDestroy(p, nullptr), 0u);
    // Reference nodes come from the kit's free list: a node freed twice
    // would be handed out twice.
    std::set<RlGenericReference *> handedOut;
    for (int i = 0; i < 12; ++i)
        handedOut.insert(LiGenericReferenceCreate(nullptr));
    EXPECT_EQ(handedOut.size(), 12u) << "no ring node was freed twice";
    for (RlGenericReference *node : handedOut)
        LiGenericReferenceDestroy(node, nullptr);
    EXPECT_EQ(RlGeomKeyFind(outsideKey, kRlKeyVertex), nullptr) << "the clip ring's own vertex went with it";
    const std::vector<void *> ring = Ring(p);
    ASSERT_EQ(ring.size(), 4u) << "the ring's vertices stay";
    for (void *vertex : ring)
        EXPECT_EQ(RlModelLink(p, vertex, covert), vertex);
    // The ring entry names no polygon now; the primitive drops its key.
    EXPECT_EQ(RlModelFirst(p, LI_PROP_PRIM_POLYS), nullptr);
}

} // namespace
