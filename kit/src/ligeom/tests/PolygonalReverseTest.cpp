// Turning polygons round: every ring of three or more corners reversed in
// place, the edges re-attached to the turned rings (each edge's side-0
// polygon holding its ends in the new order, the shared side still naming
// both polygons), the planes facing the other way. A primitive with no
// transform gets no transformed copy, but is brought up to the contents
// expansion asks for when it says so.
#include "PrimitiveModelFixture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{

using PolygonalReverse = PrimitiveModelTest;

std::vector<void *> Rotated(std::vector<void *> v)
{
    std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
    return v;
}

TEST_F(PolygonalReverse, RingsTurnAndEdgesFollow)
{
    const std::vector<LtNat32> ids = {LI_PROP_EDGE_POLYS, LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES};
    for (bool edges : {false, true}) {
        SCOPED_TRACE(edges ? "with edges" : "without edges");
        std::vector<void *> v;
        LtPrimitive p =
            MakeMesh(LiContentsUnion(LiPrimTypeGetDefaultContents(3), LtNat32(ids.size()), ids.data()),
                     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}, &v);
        ASSERT_NE(p, nullptr);
        if (edges) {
            ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
            ASSERT_EQ(EdgesOf(p).size(), 5u);
            // Widening the layout for the edges moved the vertex records.
            v = Ring(p);
        }
        const std::vector<void *> faces = PolygonsOf(p);
        ASSERT_EQ(faces.size(), 2u);
        std::vector<std::vector<void *>> before;
        std::vector<double> facing;
        for (void *f : faces) {
            before.push_back(PolygonCorners(p, f));
            double plane[4];
            ASSERT_TRUE(RlPolygonPlaneRead(p, f, plane));
            ASSERT_NEAR(std::fabs(plane[2]), 1.0, 1e-12);
            facing.push_back(plane[2]);
        }
        const std::vector<void *> edgesBefore = EdgesOf(p);

        ASSERT_EQ(RlPolygonalReverse(p), 0u);

        for (size_t i = 0; i < faces.size(); ++i) {
            std::vector<void *> reversed(before[i].rbegin(), before[i].rend());
            EXPECT_EQ(Rotated(PolygonCorners(p, faces[i])), Rotated(reversed)) << "face " << i;
            LiPolygonResetProperty(p, faces[i], LI_PROP_POLY_PLANE);
            double plane[4];
            ASSERT_TRUE(RlPolygonPlaneRead(p, faces[i], plane));
            EXPECT_EQ(plane[2], -facing[i]) << "the plane faces the other way";
        }
        std::vector<void *> edgesAfter = EdgesOf(p), edgesSorted = edgesBefore;
        std::sort(edgesAfter.begin(), edgesAfter.end());
        std::sort(edgesSorted.begin(), edgesSorted.end());
        EXPECT_EQ(edgesAfter, edgesSorted) << "the same edge records";
        std::set<std::set<void *>> pairs;
        for (void *e : EdgesOf(p)) {
            auto *node = static_cast<RlGenericReference *>(RlModelLink(p, e, LI_PROP_EDGE_VREFS));
            ASSERT_NE(node, nullptr);
            void *side0 = RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0);
            ASSERT_NE(side0, nullptr);
            // The node is one of the side-0 polygon's ring, its successor
            // the edge's other end.
            const std::vector<void *> corners = PolygonCorners(p, side0);
            const auto at = std::find(corners.begin(), corners.end(), node->data);
            ASSERT_NE(at, corners.end());
            EXPECT_EQ(node->next->data, at + 1 == corners.end() ? corners.front() : *(at + 1));
            pairs.insert({node->data, node->next->data});
            void *side1 = RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1);
            const bool shared =
                std::set<void *>{node->data, node->next->data} == std::set<void *>{v[1], v[2]};
            EXPECT_EQ(side1 != nullptr, shared);
        }
        EXPECT_EQ(pairs.size(), edges ? 5u : 0u);
    }
}

using TransformedCopies = PrimitiveModelTest;

TEST_F(TransformedCopies, WithoutATransformThePrimitiveStandsForItself)
{
    const LtNat32 colour = LI_PROP_VERT_COLOUR;
    const LtContents mesh = LiPrimTypeGetDefaultContents(3), wider = LiContentsUnion(mesh, 1, &colour);
    struct Case
    {
        const char *name;
        LtContents asked;
        LtNat32 flags;
        bool widened, edges;
    };
    const Case cases[] = {
        {"nothing asked", wider, 0, false, false},
        {"flag 0x10000, wider contents: the union", wider, 0x10000, true, false},
        {"flag 0x10000, its own contents: edges rebuilt", mesh, 0x10000, false, true},
        {"flag 0x10000, no contents", nullptr, 0x10000, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtPrimitive p = MakeMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(RlPolygonalCopyTransformed(p, c.asked, c.flags, LiPrimitiveGetFlags(p), nullptr), nullptr);
        EXPECT_EQ(RlModelStores(p, colour), c.widened);
        EXPECT_EQ(EdgesOf(p).size(), c.edges ? 3u : 0u);
        EXPECT_EQ(Ring(p).size(), 3u);
    }
    EXPECT_EQ(RlPolygonalCopyTransformed(nullptr, nullptr, 0x10000, 0x200, nullptr), nullptr);
}

} // namespace
