// The deep copy of a mesh primitive: new vertices, polygons and edges in
// the source's ring orders, corners naming the new vertices, values copied,
// and the source's links untouched.
#include "PrimitiveModelFixture.h"

#include <algorithm>
#include <map>

namespace
{

using PrimitiveCopy = PrimitiveModelTest;

LtContents MeshContents()
{
    const LtNat32 ids[] = {LI_PROP_PRIM_EDGES, LI_PROP_EDGE_POLYS,  LI_PROP_EDGE_EDGES,
                           LI_PROP_POLY_EDGES, LI_PROP_VERT_COVERT, LI_PROP_VERT_NORMAL};
    return LiContentsUnion(LiPrimTypeGetDefaultContents(3), LtNat32(std::size(ids)), ids);
}

// What a primitive's rings hold: vertex positions in ring order, each
// polygon's corners as vertex positions in the ring, and the edge count.
struct Shape
{
    std::vector<std::array<double, 3>> positions;
    std::vector<std::vector<size_t>> corners;
    size_t edges = 0;
    bool operator==(const Shape &) const = default;
};

Shape ShapeOf(LtPrimitive p)
{
    Shape s;
    const std::vector<void *> vertices = PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    std::map<void *, size_t> at;
    for (void *v : vertices) {
        at[v] = s.positions.size();
        const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
        s.positions.push_back({w[0], w[1], w[2]});
    }
    for (void *polygon : PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT)) {
        std::vector<size_t> corners;
        for (void *v : PolygonCorners(p, polygon))
            corners.push_back(at.count(v) ? at[v] : size_t(-1));
        s.corners.push_back(corners);
    }
    s.edges = PrimitiveChain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT).size();
    return s;
}

TEST_F(PrimitiveCopy, AMeshCopyHasNewEntitiesInTheSameRingOrders)
{
    // A unit cube: eight corners, six quads, twelve edges.
    const std::vector<std::array<double, 3>> at = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const std::vector<std::vector<int>> faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                 {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<void *> vertices;
    LtPrimitive source = MakeMesh(MeshContents(), at, faces, &vertices);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(LiPrimitiveResetProperty(source, LI_PROP_PRIM_EDGES), 0u);
    for (size_t i = 0; i < vertices.size(); ++i)
        if (double *n = RlModelDoubles(source, vertices[i], LI_PROP_VERT_NORMAL))
            n[2] = double(i);
    const Shape before = ShapeOf(source);
    ASSERT_EQ(before.edges, 12u);
    const std::vector<void *> sourceVertices = Ring(source), sourcePolygons = PolygonsOf(source),
                              sourceEdges = EdgesOf(source);

    LtPrimitive copy = LiPrimitiveCopy(source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LiPrimitiveGetFlags(copy) & 0xF, 3u);
    EXPECT_EQ(LiPrimitiveGetContents(copy), LiPrimitiveGetContents(source));
    EXPECT_EQ(ShapeOf(copy), before);
    // Every record is new.
    for (void *v : Ring(copy))
        EXPECT_EQ(std::count(sourceVertices.begin(), sourceVertices.end(), v), 0);
    for (void *polygon : PolygonsOf(copy))
        EXPECT_EQ(std::count(sourcePolygons.begin(), sourcePolygons.end(), polygon), 0);
    for (void *edge : EdgesOf(copy))
        EXPECT_EQ(std::count(sourceEdges.begin(), sourceEdges.end(), edge), 0);
    // Values come along; each vertex of the copy is its own covert.
    const std::vector<void *> copied = Ring(copy);
    for (size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(RlModelDoubles(copy, copied[i], LI_PROP_VERT_NORMAL)[2], double(i));
        EXPECT_EQ(RlModelLink(copy, copied[i], LI_PROP_VERT_COVERT), copied[i]);
    }

    // The source is as it was, and stays so once the copy is gone.
    EXPECT_EQ(ShapeOf(source), before);
    EXPECT_EQ(Ring(source), sourceVertices);
    EXPECT_EQ(PolygonsOf(source), sourcePolygons);
    EXPECT_EQ(EdgesOf(source), sourceEdges);
    EXPECT_EQ(LiPrimitiveDestroy(copy), 0u);
    EXPECT_EQ(ShapeOf(source), before);

    // Into contents without edges the copy has none.
    const LtNat32 drop[] = {LI_PROP_PRIM_EDGES, LI_PROP_POLY_EDGES};
    LtPrimitive bare = LiPrimitiveCopy(source, LiContentsSubtract(MeshContents(), 2, drop));
    ASSERT_NE(bare, nullptr);
    Shape withoutEdges = before;
    withoutEdges.edges = 0;
    EXPECT_EQ(ShapeOf(bare), withoutEdges);
    EXPECT_EQ(LiPrimitiveDestroy(bare), 0u);
    EXPECT_EQ(LiPrimitiveCopy(nullptr, nullptr), nullptr);
}

} // namespace
