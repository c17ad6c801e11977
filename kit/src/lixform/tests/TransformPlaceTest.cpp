// Placing a primitive of the real model by a transform of the module:
// positions and normals moved, and a mirroring transform turning the
// polygons round only when geometry control 0x20008 is on; a transform that
// does not mirror never turns them. A polyline's ribbon is laid where its
// transform places the line, and holds the transform without placing again.
#include "../../ligeom/tests/ParallelTestView.h"
#include "TransformModelFixture.h"

#include <algorithm>
#include <vector>

namespace
{

// The kit's view is the parallel test view of 1000 x 500 pixels: world x
// and y from -10 to 10 across the image.
class TransformPlaceTest : public TransformModelTest
{
protected:
    // This override names the module the tests need besides those of the base fixture. A failed
    // ASSERT leaves just this function, so the failure is recorded here while set-up goes on.
    void InstallModules() override { ASSERT_EQ(LiInstallModule(LiEntryView), 0u); }
    void SetUp() override
    {
        // The base set-up comes first, so the view is set on a system that is already running. The
        // ribbon's width in world units follows from this view's size in pixels.
        TransformModelTest::SetUp();
        SetParallelTestView(1000, 500);
    }
};

// A mesh of one triangle and one quadrilateral with normals (1, 0, 0).
LtPrimitive Mesh(std::vector<void *> &vertices, std::vector<void *> &polygons)
{
    // These four join the default layout: the normals written below need a place, and the edge
    // links are what the mirroring test follows after placing.
    const LtNat32 ids[] = {LI_PROP_VERT_NORMAL, LI_PROP_EDGE_POLYS, LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES};
    LtPrimitive p = LiPrimitiveCreate(LiContentsUnion(LiPrimTypeGetDefaultContents(3), 4, ids), 3);
    if (!p)
        return nullptr;
    // Both faces run anticlockwise seen from +z. The triangle 0, 1, 2 passes from 1 to 2 and the
    // quadrilateral 1, 4, 3, 2 closes from 2 to 1, so they share that side in opposite directions.
    const double at[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    for (const auto &point : at) {
        void *v = LiVertexCreate(p);
        std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), point, sizeof point);
        const double n[3] = {1, 0, 0};
        std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_NORMAL), n, sizeof n);
        vertices.push_back(v);
    }
    // Inserted after the entry: the entry first, the rest in reverse.
    RlVertexRingInsert(p, vertices[0]);
    // The loop inserts 4, 3, 2, 1, each directly after vertex 0, which leaves the ring as 0, 1, 2,
    // 3, 4. The test counts on this order when it finds the vertices again by walking the ring.
    for (size_t i = vertices.size(); i-- > 1;)
        RlVertexRingInsert(p, vertices[i]);
    for (const std::vector<int> &face : {std::vector<int>{0, 1, 2}, std::vector<int>{1, 4, 3, 2}}) {
        void *polygon = LiPolygonCreate(p);
        LtReference *ring = nullptr;
        for (int i : face)
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(vertices[size_t(i)]));
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
        // The triangle has no neighbour yet and passes null; the quadrilateral goes in beside it,
        // so the primitive's first polygon is the triangle.
        RlPolygonRingInsert(p, polygon, polygons.empty() ? nullptr : polygons.back());
        polygons.push_back(polygon);
    }
    return p;
}

// Lists a polygon's vertices in ring order, turned so that the lowest address stands first. Two
// lists are then equal exactly when the rings run the same way round, wherever each ring's entry
// lies: 2, 0, 1 and 0, 1, 2 give one list, while 0, 2, 1 stays different. The polygon must have a
// ring.
std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> out;
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    // The entry node is the last of the ring, so the walk begins after it and tests for the end
    // once the node's vertex is taken. A ring of one node still gives its vertex.
    for (RlGenericReference *n = ring->next;; n = n->next) {
        out.push_back(n->data);
        if (n == ring)
            break;
    }
    std::rotate(out.begin(), std::min_element(out.begin(), out.end()), out.end());
    return out;
}

// Each case builds a fresh mesh, because placing writes into the vertices themselves. The corner
// order before and after shows whether the polygons were turned, and the edges must agree with the
// result.
TEST_F(TransformPlaceTest, MirroringTurnsPolygonsRoundOnlyWhenAskedFor)
{
    struct Case
    {
        const char *name;
        Matrix m;
        LtNat32 reverse;
        bool turned;
        double x0, nx; // the first vertex's x and every normal's x after placing
    };
    // Points are row vectors, so the last row is the move. The mirror gives x' = 2 - x and the
    // shift x' = x + 2; both take vertex 0 from 0 to 2, and vertex 4, at x = 2, tells them apart:
    // 0 against 4.
    const Matrix mirror{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    const Matrix shift{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    const Case cases[] = {
        {"mirror, control off", mirror, 0, false, 2, -1},
        {"mirror, control on", mirror, 1, true, 2, -1},
        {"translation, control on", shift, 1, false, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<void *> v, faces;
        LtPrimitive p = Mesh(v, faces);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
        // Building the edges may widen the layout and move the records.
        v.clear();
        // The pointers Mesh handed out may be stale by now, so polygons and vertices are fetched
        // anew. The limit of five ends the vertex walk even where the links lead round to the
        // start.
        faces = {RlModelFirst(p, LI_PROP_PRIM_POLYS)};
        faces.push_back(RlModelNext(p, faces[0], LI_PROP_POLY_NEXT));
        for (void *at = RlModelFirst(p, LI_PROP_PRIM_VERTS); at && v.size() < 5;
             at = RlModelNext(p, at, LI_PROP_VERT_NEXT))
            v.push_back(at);
        ASSERT_EQ(v.size(), 5u);
        // Taken after the edges are built and before placing, since the comparison is by vertex
        // address.
        std::vector<std::vector<void *>> before;
        for (void *f : faces)
            before.push_back(Corners(p, f));
        LtTransform t = LiTransformDefine(c.m.data());
        ASSERT_NE(t, nullptr);
        // The setting is global. It is on just for this call and goes back to 0 at once; the
        // EXPECT between does not leave the test, so a failed placing still reaches the reset.
        RlGeomSettingsGet()->reverseMirrored = c.reverse;
        EXPECT_EQ(RlPolygonalPlace(p, t), 0u);
        RlGeomSettingsGet()->reverseMirrored = 0;
        EXPECT_EQ(RlModelDoubles(p, v[0], LI_PROP_VERT_WORLD)[0], c.x0);
        EXPECT_EQ(RlModelDoubles(p, v[4], LI_PROP_VERT_WORLD)[0], c.m[0] * 2 + c.m[12]);
        for (void *vertex : v)
            EXPECT_EQ(RlModelDoubles(p, vertex, LI_PROP_VERT_NORMAL)[0], c.nx);
        for (size_t i = 0; i < faces.size(); ++i) {
            std::vector<void *> expected = before[i];
            // A turned ring is the old one backwards, brought into the form Corners gives: 0, 1, 2
            // becomes 2, 1, 0 and then 0, 2, 1.
            if (c.turned) {
                std::reverse(expected.begin(), expected.end());
                std::rotate(expected.begin(), std::min_element(expected.begin(), expected.end()),
                            expected.end());
            }
            EXPECT_EQ(Corners(p, faces[i]), expected) << "face " << i;
        }
        // Every edge still runs along its side-0 polygon's ring.
        LtData n{};
        ASSERT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_NEDGES, &n), 0u);
        // Three sides and four sides make seven, less the one both faces share.
        EXPECT_EQ(*static_cast<const LtNat32 *>(n.value.ptr), 6u);
        void *first = RlModelFirst(p, LI_PROP_PRIM_EDGES);
        int shared = 0;
        for (void *e = first; e;) {
            // The edge's node and the node after it hold its two ends. They must follow each other
            // in the side-0 polygon, the last corner being followed by the first, so an edge left
            // running the old way after a turn would fail here.
            auto *node = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
            void *side0 = RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0);
            ASSERT_NE(side0, nullptr);
            const std::vector<void *> ring = Corners(p, side0);
            const auto at = std::find(ring.begin(), ring.end(), node->data);
            ASSERT_NE(at, ring.end());
            EXPECT_EQ(node->next->data, at + 1 == ring.end() ? ring.front() : *(at + 1));
            shared += RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1) != nullptr;
            e = RlModelLink(p, e, LI_PROP_EDGE_NEXT);
            if (e == first)
                break;
        }
        EXPECT_EQ(shared, 1) << "the side the faces share names both";
        EXPECT_EQ(LiTransformDestroy(t), 0u);
        EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    }
}

TEST_F(TransformPlaceTest, ARibbonFollowsTheLineTransform)
{
    struct Case
    {
        const char *name;
        bool flagged; // flag 0x200 left on the line
        double y;     // where the segment lies after placing
    };
    // In both cases the line holds the transform; the flag alone decides whether the segment at y
    // = 0 is laid at y = 2 or stays.
    const Case cases[] = {{"placed by the transform", true, 2}, {"flag 0x200 cleared", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LtNat32 width = LI_PROP_PRIM_LINE_WIDTH;
        LtPrimitive line = LiPrimitiveCreate(LiContentsUnion(LiPrimTypeGetDefaultContents(5), 1, &width),
                                             5 | kRlPrimOpenLine);
        ASSERT_NE(line, nullptr);
        const LtNat32 pixels = 2;
        // The width is written straight into the primitive's record, which works because the
        // layout above was widened to store it.
        std::memcpy(RlModelPlace(line, line->record, width), &pixels, sizeof pixels);
        void *a = LiVertexCreate(line), *b = LiVertexCreate(line);
        const double pa[3] = {-5, 0, 0}, pb[3] = {5, 0, 0};
        std::memcpy(RlModelDoubles(line, a, LI_PROP_VERT_WORLD), pa, sizeof pa);
        std::memcpy(RlModelDoubles(line, b, LI_PROP_VERT_WORLD), pb, sizeof pb);
        ASSERT_EQ(RlVertexRingInsert(line, a), 0u);
        ASSERT_EQ(RlVertexRingInsert(line, b), 0u);
        void *polyline = LiPolygonCreate(line);
        LtReference *ring = LiVertexReferenceAppend(LiVertexReferenceCreate(a), LiVertexReferenceCreate(b));
        ASSERT_TRUE(RlModelSetLink(line, polyline, LI_PROP_POLY_VREFS, ring));
        ASSERT_TRUE(RlModelSetLink(line, line->record, LI_PROP_PRIM_POLYS, polyline));

        const Matrix up{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
        LtTransform t = LiTransformDefine(up.data());
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(LiPrimitiveSetTransform(line, t), 0u);
        ASSERT_NE(LiPrimitiveGetFlags(line) & 0x200, 0u);
        // Setting the transform raised the flag, as asserted above, so this case has to lower it
        // afterwards.
        if (!c.flagged) {
            ASSERT_EQ(RlPrimitiveFlagsApply(line, 0x200, 0), 0u);
        }

        auto *r = reinterpret_cast<RlGenericReference *>(RlPolylineRibbonCreate(line, nullptr, 2));
        ASSERT_NE(r, nullptr);
        auto *ribbon = static_cast<LtPrimitive>(r->data);
        ASSERT_NE(ribbon, nullptr);
        EXPECT_EQ(LiPrimitiveGetTransform(ribbon), t) << "the ribbon holds the line's transform";
        // If the flag were on, placing the ribbon would add the move a second time and take it
        // from y = 2 to 4.
        EXPECT_EQ(LiPrimitiveGetFlags(ribbon) & 0x200, 0u) << "its corners are placed already";
        void *quad = RlModelFirst(ribbon, LI_PROP_PRIM_POLYS);
        ASSERT_NE(quad, nullptr);
        // Q + n, P + n, P - n, Q - n: 0.040004 world units above and below.
        const double expected[4][2] = {
            {-5, c.y + 0.040004}, {5, c.y + 0.040004}, {5, c.y - 0.040004}, {-5, c.y - 0.040004}};
        RlGenericReference *corners = RlPolygonRing(ribbon, quad);
        ASSERT_EQ(RlRingCount(corners), 4u);
        RlGenericReference *n = corners->next;
        for (int k = 0; k < 4; ++k, n = n->next) {
            const double *w = RlModelDoubles(ribbon, n->data, LI_PROP_VERT_WORLD);
            EXPECT_NEAR(w[0], expected[k][0], 1e-12) << k;
            EXPECT_NEAR(w[1], expected[k][1], 1e-12) << k;
        }
        // The ribbon and the reference that carried it are given back separately. The line, the
        // ribbon and the test each hold the transform, and all three must let go before the count
        // can be 0.
        EXPECT_EQ(LiPrimitiveDestroy(ribbon), 0u);
        LiGenericReferenceDestroy(r, nullptr);
        EXPECT_EQ(LiPrimitiveDestroy(line), 0u);
        EXPECT_EQ(LiTransformDestroy(t), 0u);
        EXPECT_EQ(TransformRecordsInUse(0xF0001), 0) << "every reference given back";
    }
}

} // namespace
