// Edges: building from a primitive's polygons (two triangles sharing a side,
// with and without the sides' polygons in the layout), a vertex with more
// edges than its bucket's slots, polylines open and closed, split copies
// sharing edges through their key vertices (and the split crease flag), and
// numpy's icosphere: its edge set, all shared, Euler's V - E + F = 2.
#include "PrimitiveModelFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace
{

using Edges = PrimitiveModelTest;

// The layout ids that let edges name their polygons and loops.
const std::vector<LtNat32> kFullEdges = {LI_PROP_EDGE_POLYS, LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES};

LtContents MeshWith(const std::vector<LtNat32> &ids)
{
    return LiContentsUnion(LiPrimTypeGetDefaultContents(3), LtNat32(ids.size()), ids.data());
}

LtNat32 Flags(LtPrimitive p, void *edge)
{
    return *reinterpret_cast<LtNat32 *>(RlModelPlace(p, edge, LI_PROP_EDGE_FLAGS));
}

// The key vertices an edge runs between.
std::pair<void *, void *> Ends(LtPrimitive p, void *edge)
{
    auto *node = static_cast<RlGenericReference *>(RlModelLink(p, edge, LI_PROP_EDGE_VREFS));
    auto key = [&](void *v) {
        void *covert = RlModelLink(p, v, LI_PROP_VERT_COVERT);
        return covert ? covert : v;
    };
    return {key(node->data), key(node->next->data)};
}

// Counts of edges by flag word.
std::map<LtNat32, int> ByFlags(LtPrimitive p)
{
    std::map<LtNat32, int> out;
    for (void *e : PrimitiveModelTest::EdgesOf(p))
        ++out[Flags(p, e)];
    return out;
}

// The loop of a polygon's edges through each edge's slot for the polygon.
std::vector<void *> Loop(LtPrimitive p, void *polygon)
{
    std::vector<void *> loop;
    void *first = RlModelLink(p, polygon, LI_PROP_POLY_EDGES);
    for (void *e = first; e && loop.size() < 100;) {
        loop.push_back(e);
        const LtNat32 side = RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0) == polygon ? 0 : 1;
        e = RlModelLink(p, e, LI_PROP_EDGE_EDGES, side);
        if (e == first)
            break;
    }
    return loop;
}

TEST_F(Edges, TwoTrianglesSharingASideGiveFiveEdges)
{
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "edges name their polygons" : "the default edge layout");
        std::vector<void *> v;
        LtPrimitive p = MakeMesh(MeshWith(full ? kFullEdges : std::vector<LtNat32>{}),
                                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}, &v);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x100, 0x100u);
        const std::vector<void *> edges = EdgesOf(p);
        ASSERT_EQ(edges.size(), 5u);
        EXPECT_EQ(ByFlags(p), (std::map<LtNat32, int>{{2, 4}, {0x10, 1}}));
        const std::vector<void *> ring = Ring(p), faces = PolygonsOf(p);
        for (void *e : edges) {
            if (Flags(p, e) != 0x10)
                continue;
            const auto ends = Ends(p, e);
            EXPECT_EQ(std::set<void *>({ends.first, ends.second}), std::set<void *>({ring[1], ring[2]}));
            if (full) {
                EXPECT_EQ(RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0), faces[0]) << "side 0 runs 1 to 2";
                EXPECT_EQ(RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1), faces[1]);
            }
        }
        if (full) {
            for (void *face : faces)
                EXPECT_EQ(Loop(p, face).size(), 3u) << "each triangle's loop runs through its three edges";
        }
        // The count read through the primitive.
        LtData value{};
        ASSERT_EQ(LiPrimitiveGetProperty(p, LI_PROP_PRIM_NEDGES, &value), 0u);
        EXPECT_EQ(*static_cast<LtNat32 *>(value.value.ptr), 5u);
        // Resetting again keeps the edges it has.
        ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
        EXPECT_EQ(EdgesOf(p), edges);
    }
}

TEST_F(Edges, AVertexWithMoreEdgesThanSlotsUsesTheOverflowList)
{
    // Attaching every other triangle first leaves a spoke of each waiting in
    // the centre's bucket for its neighbour: sixteen spokes leave eight
    // there, one more than the slots.
    struct Case
    {
        int spokes;
        bool closed, everyOtherFirst;
        std::map<LtNat32, int> flags;
    };
    const Case cases[] = {
        {16, true, true, {{0x10, 16}, {2, 16}}},  {20, true, true, {{0x10, 20}, {2, 20}}},
        {8, true, false, {{0x10, 8}, {2, 8}}},    {9, false, false, {{0x10, 7}, {2, 10}}},
        {17, false, true, {{0x10, 15}, {2, 18}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.spokes) + (c.closed ? " spokes round" : " spokes, open") +
                     (c.everyOtherFirst ? ", every other first" : ""));
        std::vector<std::array<double, 3>> at = {{0, 0, 0}};
        for (int i = 0; i < c.spokes; ++i)
            at.push_back({std::cos(2 * M_PI * i / c.spokes), std::sin(2 * M_PI * i / c.spokes), 0});
        std::vector<std::vector<int>> faces;
        const int count = c.spokes - (c.closed ? 0 : 1);
        auto triangle = [&](int i) { faces.push_back({0, 1 + i, 1 + (i + 1) % c.spokes}); };
        if (!c.everyOtherFirst) {
            for (int i = 0; i < count; ++i)
                triangle(i);
        } else {
            // The others then come from the far end, so the first spoke
            // looked for is the newest in the bucket, on the overflow list.
            for (int i = 0; i < count; i += 2)
                triangle(i);
            for (int i = (count - 1) | 1; i > 0; i -= 2)
                if (i < count)
                    triangle(i);
        }
        LtPrimitive p = MakeMesh(MeshWith(kFullEdges), at, faces);
        ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
        EXPECT_EQ(ByFlags(p), c.flags);
        // Every spoke is shared by the two triangles on either side of it.
        const void *centre = Ring(p)[0];
        int spokes = 0;
        for (void *e : EdgesOf(p)) {
            const auto ends = Ends(p, e);
            if (ends.first == centre || ends.second == centre) {
                ++spokes;
                if (Flags(p, e) == 0x10) {
                    EXPECT_NE(RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1), nullptr);
                }
            }
        }
        EXPECT_EQ(spokes, c.spokes);
    }
}

TEST_F(Edges, PolylinesOpenAndClosed)
{
    struct Case
    {
        LtNat32 type, flags;
        std::vector<int> lines; // corner counts, one line each
        size_t edges;
    };
    const Case cases[] = {
        {5, 0x800, {5}, 4}, {5, 0, {5}, 5}, {5, 0x800, {2}, 1}, {6, 0x800, {4, 3}, 5}, {6, 0, {4, 3}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " flags " + std::to_string(c.flags));
        LtPrimitive p = Make(LiPrimTypeGetDefaultContents(c.type), c.type | c.flags);
        ASSERT_NE(p, nullptr);
        int total = 0;
        for (int n : c.lines)
            total += n;
        std::vector<std::array<double, 3>> at;
        for (int i = 0; i < total; ++i)
            at.push_back({double(i), double(i * i), 0});
        std::vector<void *> v = AddVertices(p, at);
        int first = 0;
        for (int n : c.lines) {
            AddPolygon(p, std::vector<void *>(v.begin() + first, v.begin() + first + n), false);
            first += n;
        }
        ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
        EXPECT_EQ(EdgesOf(p).size(), c.edges);
        EXPECT_EQ(ByFlags(p), (std::map<LtNat32, int>{{2, int(c.edges)}}))
            << "polyline edges are never shared";
    }
}

TEST_F(Edges, SplitCopiesShareEdgesThroughTheirKeyVertices)
{
    struct Case
    {
        const char *name;
        std::array<double, 3> copyNormal;
        LtNat32 shared;
    };
    const Case cases[] = {
        {"copies facing as their coverts", {0, 0, 1}, 0x10},
        {"copies turned away from their coverts", {1, 0, 0}, 0x1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LtNat32> ids = kFullEdges;
        ids.push_back(LI_PROP_VERT_COVERT);
        ids.push_back(LI_PROP_VERT_NORMAL);
        LtPrimitive p = Make(MeshWith(ids), 3);
        ASSERT_NE(p, nullptr);
        std::vector<void *> v = AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        // The second triangle names copies of the shared vertices.
        void *copy1 = RlVertexCopy(p, v[1]), *copy2 = RlVertexCopy(p, v[2]);
        ASSERT_TRUE(copy1 && copy2);
        ASSERT_EQ(RlVertexRingInsert(p, copy1), 0u);
        ASSERT_EQ(RlVertexRingInsert(p, copy2), 0u);
        EXPECT_EQ(RlModelLink(p, copy1, LI_PROP_VERT_COVERT), v[1]);
        for (void *copy : {copy1, copy2})
            std::memcpy(RlModelDoubles(p, copy, LI_PROP_VERT_NORMAL), c.copyNormal.data(),
                        sizeof c.copyNormal);
        AddPolygon(p, {v[0], v[1], v[2]});
        AddPolygon(p, {copy1, v[3], copy2});
        ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
        EXPECT_EQ(EdgesOf(p).size(), 5u);
        EXPECT_EQ(ByFlags(p), (std::map<LtNat32, int>{{2, 4}, {c.shared, 1}}));
    }
}

// Coverts outside the vertex chain: their buckets are cleared before
// building, whatever their bytes held, and the edges kept in them join the
// edge ring.
TEST_F(Edges, KeyVerticesOutsideTheChainHaveTheirBucketsCleared)
{
    std::vector<LtNat32> ids = kFullEdges;
    for (LtNat32 id : {LI_PROP_VERT_COVERT, LI_PROP_VERT_NORMAL, LI_PROP_VERT_SCREEN})
        ids.push_back(id);
    LtPrimitive p = Make(MeshWith(ids), 3);
    ASSERT_NE(p, nullptr);
    std::vector<void *> v =
        AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(v.size(), 6u);
    // Two coverts made but never linked into the chain, their bucket bytes
    // left as a stale record's.
    void *k1 = LiVertexCreate(p), *k2 = LiVertexCreate(p);
    ASSERT_TRUE(k1 && k2);
    for (void *k : {k1, k2})
        std::memset(RlModelPlace(p, k, LI_PROP_VERT_SCREEN), 0xFF, 32);
    const double up[3] = {0, 0, 1};
    for (void *each : {v[0], v[1], v[2], v[3], v[4], v[5], k1, k2})
        std::memcpy(RlModelDoubles(p, each, LI_PROP_VERT_NORMAL), up, sizeof up);
    ASSERT_TRUE(RlModelSetLink(p, v[1], LI_PROP_VERT_COVERT, k1) &&
                RlModelSetLink(p, v[4], LI_PROP_VERT_COVERT, k1));
    ASSERT_TRUE(RlModelSetLink(p, v[2], LI_PROP_VERT_COVERT, k2) &&
                RlModelSetLink(p, v[5], LI_PROP_VERT_COVERT, k2));
    AddPolygon(p, {v[0], v[1], v[2]});
    AddPolygon(p, {v[4], v[3], v[5]});
    ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
    const std::vector<void *> edges = EdgesOf(p);
    EXPECT_EQ(edges.size(), 5u);
    EXPECT_EQ(ByFlags(p), (std::map<LtNat32, int>{{2, 4}, {0x10, 1}}));
    for (void *e : edges)
        if (Flags(p, e) == 0x10) {
            const auto ends = Ends(p, e);
            EXPECT_EQ(std::set<void *>({ends.first, ends.second}), std::set<void *>({k1, k2}));
        }
}

TEST_F(Edges, TheIcosphereHasNumpysEdgeSet)
{
    const ReferenceMesh sphere = LoadIcosphere();
    ASSERT_EQ(sphere.edges.size(), 1920u);
    std::vector<void *> v;
    LtPrimitive p = MakeMesh(MeshWith(kFullEdges), sphere.positions, sphere.faces, &v);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
    // The edges' records moved with the widened contents: index by the ring.
    const std::vector<void *> ring = Ring(p);
    ASSERT_EQ(ring.size(), 642u);
    std::map<void *, int> index;
    for (size_t i = 0; i < ring.size(); ++i)
        index[ring[i]] = int(i);
    const std::vector<void *> edges = EdgesOf(p);
    std::vector<std::pair<int, int>> pairs;
    for (void *e : edges) {
        EXPECT_EQ(Flags(p, e), 0x10u);
        const auto ends = Ends(p, e);
        const int a = index.at(ends.first), b = index.at(ends.second);
        pairs.push_back({std::min(a, b), std::max(a, b)});
    }
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, sphere.edges);
    const long faces = long(PolygonsOf(p).size());
    EXPECT_EQ(long(ring.size()) - long(edges.size()) + faces, 2);
    for (void *face : PolygonsOf(p))
        ASSERT_EQ(Loop(p, face).size(), 3u);
    // All of them go with a destroy of the ring.
    EXPECT_EQ(LiEdgeDestroy(p, nullptr), 0u);
    EXPECT_EQ(EdgesOf(p).size(), 0u);
}

TEST_F(Edges, EdgesFollowTheirRecordsThroughAContentsChange)
{
    std::vector<void *> v;
    LtPrimitive p = MakeMesh(MeshWith(kFullEdges), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                             {{0, 1, 2}, {1, 3, 2}}, &v);
    ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
    const std::vector<void *> before = EdgesOf(p);
    ASSERT_EQ(before.size(), 5u);
    // Every record moves: edges, polygons and vertices of a wider layout.
    const LtNat32 more[] = {LI_PROP_EDGE_LENGTH, LI_PROP_POLY_AREA, LI_PROP_VERT_COLOUR};
    ASSERT_EQ(LiPrimitiveSetContents(p, LiContentsUnion(p->contents, 3, more)), 0u);
    const std::vector<void *> after = EdgesOf(p), faces = PolygonsOf(p), ring = Ring(p);
    ASSERT_EQ(after.size(), 5u);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NE(after[i], before[i]);
    EXPECT_EQ(ByFlags(p), (std::map<LtNat32, int>{{2, 4}, {0x10, 1}}));
    for (void *face : faces) {
        const std::vector<void *> loop = Loop(p, face);
        ASSERT_EQ(loop.size(), 3u);
        for (void *e : loop) {
            EXPECT_NE(std::find(after.begin(), after.end(), e), after.end()) << "the loop names moved edges";
            const auto ends = Ends(p, e);
            EXPECT_NE(std::find(ring.begin(), ring.end(), ends.first), ring.end()) << "and moved vertices";
        }
    }
    for (void *e : after) {
        void *side0 = RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0);
        EXPECT_TRUE(side0 == faces[0] || side0 == faces[1]) << "the sides name moved polygons";
    }
}

TEST_F(Edges, ARingWithAnEmptyNodeGetsNoEdgesAndNoNormals)
{
    const LtNat32 normal = LI_PROP_VERT_NORMAL;
    std::vector<LtNat32> ids = kFullEdges;
    ids.push_back(normal);
    LtPrimitive p =
        MakeMesh(MeshWith(ids), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    ASSERT_NE(p, nullptr);
    // The second triangle's ring loses a vertex, as damaged input could.
    RlPolygonRing(p, PolygonsOf(p)[1])->next->data = nullptr;
    ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
    EXPECT_EQ(ByFlags(p), (std::map<LtNat32, int>{{2, 3}})) << "only the whole triangle's sides";
    ASSERT_EQ(LiVertexResetProperty(p, nullptr, normal), 0u);
    for (void *v : Ring(p))
        EXPECT_EQ(RlModelDoubles(p, v, normal)[2], 1.0);
}

TEST_F(Edges, APolygonOfTwoCornersKeepsItsRingUntilItGoes)
{
    // Its two sides run along the same pair of vertices, both ways.
    LtPrimitive p = Make(MeshWith(kFullEdges), 3);
    ASSERT_NE(p, nullptr);
    std::vector<void *> v = AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    AddPolygon(p, {v[0], v[1], v[2]});
    AddPolygon(p, {v[0], v[1]}, false);
    ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES), 0u);
    EXPECT_EQ(EdgesOf(p).size(), 4u);
    RlGenericReference *ring = RlPolygonRing(p, PolygonsOf(p)[1]);
    ASSERT_EQ(LiEdgeDestroy(p, nullptr), 0u);
    // Reference nodes come from the kit's free list, which hands out the
    // node freed last first: the ring's nodes are not handed out, so the
    // edges did not free them.
    RlGenericReference *a = LiGenericReferenceCreate(nullptr), *b = LiGenericReferenceCreate(nullptr);
    for (RlGenericReference *made : {a, b}) {
        EXPECT_NE(made, ring);
        EXPECT_NE(made, ring->next);
    }
    LiGenericReferenceDestroy(a, nullptr);
    LiGenericReferenceDestroy(b, nullptr);
    EXPECT_EQ(RlRingCount(RlPolygonRing(p, PolygonsOf(p)[1])), 2u) << "the polygon keeps its ring";
}

TEST_F(Edges, AnEdgesOwnRingGoesWithIt)
{
    LtPrimitive p = MakeMesh(MeshWith(kFullEdges), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    void *edge = LiEdgeCreate(p);
    ASSERT_NE(edge, nullptr);
    LtReference *own = LiVertexReferenceCreate(Ring(p)[0]);
    ASSERT_TRUE(RlModelSetLink(p, edge, LI_PROP_EDGE_VREFS, own));
    EXPECT_EQ(LiEdgeDestroy(p, edge), 0u);
    RlGenericReference *next = LiGenericReferenceCreate(nullptr);
    EXPECT_EQ(next, RlRing(own)) << "the edge's node was given back";
    LiGenericReferenceDestroy(next, nullptr);
}

TEST_F(Edges, ReferenceRingsOfEdges)
{
    LtPrimitive p = MakeMesh(MeshWith(kFullEdges), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    void *a = LiEdgeCreate(p), *b = LiEdgeCreate(p);
    ASSERT_TRUE(a && b);
    // A new edge's loop links name the edge itself.
    EXPECT_EQ(RlModelLink(p, a, LI_PROP_EDGE_EDGES, 0), a);
    EXPECT_EQ(RlModelLink(p, a, LI_PROP_EDGE_EDGES, 1), a);
    // The keys of an edge's links go with the edge.
    const LtNat32 keys[] = {RlGeomKeyAt(RlModelPlace(p, a, LI_PROP_EDGE_EDGES)),
                            RlGeomKeyAt(RlModelPlace(p, b, LI_PROP_EDGE_EDGES))};
    LtReference *ring = reinterpret_cast<LtReference *>(
        LiGenericReferenceAppend(RlRing(LiEdgeReferenceCreate(a)), RlRing(LiEdgeReferenceCreate(b))));
    EXPECT_EQ(LiEdgeReferenceDestroy(p, ring, 1), 0u);
    for (LtNat32 key : keys)
        EXPECT_EQ(RlGeomKeyFind(key, kRlKeyEdge), nullptr) << "both edges were destroyed";
    EXPECT_EQ(LiEdgeDestroy(p, nullptr), 0u) << "no edge ring yet";
    EXPECT_EQ(LiEdgeGetProperty(nullptr, a, LI_PROP_EDGE_FLAGS, nullptr), 0u);
}

} // namespace

namespace
{

// Frees a copy that was never linked into a ring without touching what it
// shares with its source.
void ReleaseCopy(LtPrimitive p, LtNat32 kind, void *copy)
{
    RlModelDropLinks(p, kind, copy);
    EXPECT_EQ(RlModelRecordRelease(p, kind, copy), 0u);
}

} // namespace

// A copy of a vertex, edge or polygon is a new record of the same
// primitive in no ring, holding the source's values; its links name the
// same records as the source's under keys of its own, and a polygon's copy
// shares the corner ring but has no clip ring. The geometry module hands
// the three out at its interface slots 128, 135 and 142.
TEST_F(Edges, CopiesOfVerticesEdgesAndPolygons)
{
    LtData answer{};
    ASSERT_EQ(LiEntryGeometry(12, &answer), 0u);
    auto callbacks = reinterpret_cast<LtCallBackFunc>(answer.value.func);
    ASSERT_NE(callbacks, nullptr);
    const std::pair<LtNat32, LtFunc> slots[] = {{128, reinterpret_cast<LtFunc>(LiVertexCopy)},
                                                {135, reinterpret_cast<LtFunc>(LiEdgeCopy)},
                                                {142, reinterpret_cast<LtFunc>(LiPolygonCopy)}};
    for (const auto &[position, function] : slots) {
        LtFunc handed = nullptr;
        EXPECT_EQ(callbacks(0, 0x20400 + position, &handed), 0u) << position;
        EXPECT_EQ(handed, function) << position;
    }
    const LtNat32 covert = LI_PROP_VERT_COVERT;
    std::vector<LtNat32> ids = kFullEdges;
    ids.push_back(covert);
    LtPrimitive p = MakeMesh(MeshWith(ids), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ASSERT_NE(p, nullptr);
    const std::vector<void *> ring = Ring(p);
    ASSERT_EQ(ring.size(), 3u);

    void *v = LiVertexCopy(p, ring[1]);
    ASSERT_NE(v, nullptr);
    EXPECT_NE(v, ring[1]);
    EXPECT_EQ(Ring(p), ring) << "the copy is in no ring";
    const double *at = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ((std::array<double, 3>{at[0], at[1], at[2]}), (std::array<double, 3>{1, 0, 0}));
    // The same successor, and the source as its covert.
    EXPECT_EQ(RlModelLink(p, v, LI_PROP_VERT_NEXT), ring[2]);
    EXPECT_EQ(RlModelLink(p, v, covert), ring[1]);
    EXPECT_NE(RlGeomKeyAt(RlModelPlace(p, v, LI_PROP_VERT_NEXT)),
              RlGeomKeyAt(RlModelPlace(p, ring[1], LI_PROP_VERT_NEXT)));

    void *polygon = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    ASSERT_NE(polygon, nullptr);
    ASSERT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, RlPolygonRing(p, polygon)));
    void *copy = LiPolygonCopy(p, polygon);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RlPolygonRing(p, copy), RlPolygonRing(p, polygon));
    EXPECT_EQ(RlModelLink(p, copy, LI_PROP_POLY_VREFSCLIP), nullptr);
    const double *plane = RlModelDoubles(p, copy, LI_PROP_POLY_PLANE);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane[2], RlModelDoubles(p, polygon, LI_PROP_POLY_PLANE)[2]);
    EXPECT_EQ(RlModelFirst(p, LI_PROP_PRIM_POLYS), polygon);
    ASSERT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFSCLIP, nullptr));

    void *edge = LiEdgeCreate(p);
    ASSERT_NE(edge, nullptr);
    const LtNat32 flags = 0x5;
    std::memcpy(RlModelPlace(p, edge, LI_PROP_EDGE_FLAGS), &flags, sizeof flags);
    void *edgeCopy = LiEdgeCopy(p, edge);
    ASSERT_NE(edgeCopy, nullptr);
    LtNat32 copied = 0;
    std::memcpy(&copied, RlModelPlace(p, edgeCopy, LI_PROP_EDGE_FLAGS), sizeof copied);
    EXPECT_EQ(copied, flags);
    // Both loop links name the source edge, as its own name itself.
    EXPECT_EQ(RlModelLink(p, edgeCopy, LI_PROP_EDGE_EDGES, 0), edge);
    EXPECT_EQ(RlModelLink(p, edgeCopy, LI_PROP_EDGE_EDGES, 1), edge);

    // Nothing to copy.
    EXPECT_EQ(LiVertexCopy(nullptr, ring[0]), nullptr);
    EXPECT_EQ(LiVertexCopy(p, nullptr), nullptr);
    EXPECT_EQ(LiEdgeCopy(p, nullptr), nullptr);
    EXPECT_EQ(LiPolygonCopy(p, nullptr), nullptr);

    ReleaseCopy(p, kRlEdge, edgeCopy);
    EXPECT_EQ(LiEdgeDestroy(p, edge), 0u);
    ReleaseCopy(p, kRlPoly, copy);
    ReleaseCopy(p, kRlVert, v);
    EXPECT_EQ(RlRingCount(RlPolygonRing(p, polygon)), 3u) << "the shared ring stays with its polygon";
}
