// One-shot creation: polygons and polylines with coincident corners, meshes
// with shared vertices and holes, skipped and degenerate faces, and input
// from documents that must give none rather than a wrong table: the
// largest index 0xFFFFFFFF, positions that are not finite numbers.
#include "PolygonTestFixture.h"

#include <cmath>
#include <limits>
#include <set>

namespace
{

using OneShot = PolygonTest;

// A named constant, because the creation calls take a list of ids by pointer and its address
// serves as a list of one.
const LtNat32 kWorld = LI_PROP_VERT_WORLD;

// Takes x, y, z triples in one flat vector, so 12 numbers give 4 corners. The address of the local
// pointer acts as a list of one value array.
LtPrimitive Polygon(const std::vector<double> &points)
{
    const double *data = points.data();
    return LiPrimitiveCreatePolygon(LtNat32(points.size() / 3), 1, &kWorld, &data);
}

LtPrimitive Line(const std::vector<double> &points)
{
    const double *data = points.data();
    return LiPrimitiveCreatePolyLine(LtNat32(points.size() / 3), 1, &kWorld, &data);
}

// Without `loops` each entry of `counts` is a face of its own. With it, each entry says how many
// successive counts form one face: loops {2} with counts {4, 4} is one face of two loops. An empty
// list is passed as null explicitly, since `data()` of an empty vector need not be null.
LtPrimitive Mesh(const std::vector<double> &points, const std::vector<LtNat32> &counts,
                 const std::vector<LtNat32> &indices, const std::vector<LtNat32> &loops = {})
{
    const double *data = points.data();
    const LtNat32 faces = loops.empty() ? LtNat32(counts.size()) : LtNat32(loops.size());
    return LiPrimitiveCreateMesh(faces, loops.empty() ? nullptr : loops.data(), counts.data(), indices.data(),
                                 1, &kWorld, &data);
}

TEST_F(OneShot, PolygonsAndPolylines)
{
    struct Case
    {
        const char *name;
        bool line;
        std::vector<double> points;
        // Corners in the ring (0: none made), vertices, flag bits set.
        size_t ring;
        size_t vertices;
        LtNat32 flags;
    };
    // Not zero, so the second corner differs from the first as a number and yet is taken to
    // coincide with it. That row expects a ring of 3 while all 4 vertices stay in the model.
    const double e = 1e-17;
    const Case cases[] = {
        {"a square", false, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 4, 4, 0},
        {"second corner on the first", false, {0, 0, 0, e, 0, 0, 1, 0, 0, 0, 1, 0}, 3, 4, 0},
        {"a triangle", false, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, 3, 0x80},
        {"three equal corners", false, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0, 0},
        {"collinear corners", false, {0, 0, 0, 1, 0, 0, 2, 0, 0}, 0, 0, 0},
        {"not finite", false, {0, 0, 0, 1, 0, 0, 0, std::nan(""), 0}, 0, 0, 0},
        {"a line", true, {0, 0, 0, 1, 2, 3}, 2, 2, 0x800},
        {"one corner", true, {0, 0, 0}, 0, 0, 0},
        {"two coincident corners", true, {5, 5, 5, 5, 5, 5}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtPrimitive p = Keep(c.line ? Line(c.points) : Polygon(c.points));
        if (!c.ring) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, c.line ? 5u : 1u);
        // The mask covers both bits, so each row also checks that the other one is clear: 0x80
        // appears for the triangle but not the square, 0x800 for the line only.
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x880, c.flags);
        const std::vector<void *> polygons = Polygons(p);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(Corners(p, polygons[0]).size(), c.ring);
        EXPECT_EQ(Vertices(p).size(), c.vertices);
    }
    // First an empty property list, then a list whose one value array is null; neither may be read
    // from.
    EXPECT_EQ(LiPrimitiveCreatePolygon(4, 0, &kWorld, nullptr), nullptr);
    const double *none = nullptr;
    EXPECT_EQ(LiPrimitiveCreatePolygon(4, 1, &kWorld, &none), nullptr);
    // Positions not given: every corner at the origin.
    const LtNat32 colour = LI_PROP_VERT_COLOUR;
    const double rgb[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double *data = rgb;
    // The colours differ, but corners that all lie at one point fail just as the row of three
    // equal corners does.
    EXPECT_EQ(LiPrimitiveCreatePolygon(3, 1, &colour, &data), nullptr);
    // An id that is no vertex property, or one never declared, names no
    // values to read.
    const double square[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The positions are those of the square accepted above, so the second id alone causes the
    // refusal.
    for (LtNat32 id : {LtNat32(LI_PROP_PRIM_BOUNDS), LtNat32(0x47F)}) {
        const LtNat32 ids[2] = {kWorld, id};
        const double *both[2] = {square, square};
        EXPECT_EQ(LiPrimitiveCreatePolygon(4, 2, ids, both), nullptr) << id;
    }
}

// The two arrays advance by different steps, three numbers a vertex for positions and two for
// texture coordinates. Vertex 2 must therefore hold (1, 1, 0) from points[6] on and (1, 1) from
// st[4] on.
TEST_F(OneShot, PolygonPropertiesAreReadInVertexOrder)
{
    const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_TEXCOORDS};
    const double points[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const double st[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const double *data[2] = {points, st};
    LtPrimitive p = Keep(LiPrimitiveCreatePolygon(4, 2, ids, data));
    ASSERT_NE(p, nullptr);
    const std::vector<void *> v = Vertices(p);
    ASSERT_EQ(v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const double *t = RlModelDoubles(p, v[i], LI_PROP_VERT_TEXCOORDS);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t[0], st[2 * i]) << i;
        EXPECT_EQ(t[1], st[2 * i + 1]) << i;
        EXPECT_EQ(At(p, v[i]), (std::array<double, 3>{points[3 * i], points[3 * i + 1], points[3 * i + 2]}));
    }
    // The corners run counter-clockwise in z = 0 as seen from positive z, which gives 1 here.
    double plane[4] = {};
    ASSERT_TRUE(RlPolygonPlaneRead(p, Polygons(p)[0], plane));
    EXPECT_DOUBLE_EQ(plane[2], 1.0);
}

TEST_F(OneShot, Meshes)
{
    const std::vector<double> square = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    // The outer square runs counter-clockwise and the inner one clockwise, so the hole is given in
    // the opposite direction to its boundary.
    const std::vector<double> holed = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0,
                                       1, 1, 0, 1, 3, 0, 3, 3, 0, 3, 1, 0};
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::vector<double> points;
        std::vector<LtNat32> loops, counts, indices;
        // Corners of each polygon in chain order (empty: none made),
        // vertices, flag bit 0x80, an edge ring.
        std::vector<size_t> polygons;
        size_t vertices;
        bool triangles;
        bool edges;
    };
    // The holed square becomes one ring of 10 corners over 8 vertices, so two corners are repeats.
    // A skipped face still uses up its indices: with counts {2, 3} the second face starts at the
    // third index and reads 0, 1, 3. Vertices follow the largest index plus one, not the faces
    // kept: the dropped hole leaves 5 although 8 points are supplied, and the skipped face leaves
    // 4 although vertex 2 is in no face.
    const Case cases[] = {
        {"two triangles sharing a side", square, {}, {3, 3}, {0, 1, 2, 2, 1, 3}, {3, 3}, 4, true, false},
        {"a square with a square hole", holed, {2}, {4, 4}, {0, 1, 2, 3, 4, 5, 6, 7}, {10}, 8, false, true},
        {"a first loop of two corners skips the face",
         square,
         {},
         {2, 3},
         {0, 1, 0, 1, 3},
         {3},
         4,
         false,
         false},
        {"the only face skipped", square, {}, {2}, {0, 1}, {}, 0, false, false},
        {"a degenerate hole is dropped", holed, {2}, {4, 1}, {0, 1, 2, 3, 4}, {4}, 5, false, true},
        {"a face at a position not finite is dropped",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, kNaN, 1, 0},
         {},
         {3, 3},
         {0, 1, 2, 1, 3, 2},
         {3},
         4,
         true,
         false},
        {"every face degenerate", {0, 0, 0, 1, 1, 1, 2, 2, 2}, {}, {3}, {0, 1, 2}, {}, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtPrimitive p = Keep(Mesh(c.points, c.counts, c.indices, c.loops));
        if (c.polygons.empty()) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0xF, 3u);
        // The bit is not simply a matter of the polygons that remain: after the skipped face only
        // a triangle is left, yet the bit is expected clear, while dropping the face at the
        // non-finite position leaves it set.
        EXPECT_EQ((LiPrimitiveGetFlags(p) & 0x80) != 0, c.triangles);
        // In this table an edge ring is expected in just the rows that pass `loops`, including the
        // one whose hole is dropped.
        EXPECT_EQ(RlModelFirst(p, LI_PROP_PRIM_EDGES) != nullptr, c.edges);
        std::vector<size_t> sizes;
        for (void *polygon : Polygons(p))
            sizes.push_back(Corners(p, polygon).size());
        // Compared as a sequence, so a change in the order of the polygon chain fails as well as a
        // wrong corner count.
        EXPECT_EQ(sizes, c.polygons);
        EXPECT_EQ(Vertices(p).size(), c.vertices);
    }
}

// The starting corner matters too: {1, 3, 2} would be the same second triangle, but the ring has
// to begin where the index list does.
TEST_F(OneShot, TwoTrianglesShareTheirVerticesInFaceOrder)
{
    LtPrimitive p = Keep(Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {3, 3}, {0, 1, 2, 2, 1, 3}));
    ASSERT_NE(p, nullptr);
    const std::vector<void *> polygons = Polygons(p);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(CornerIndices(p, polygons[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(CornerIndices(p, polygons[1]), (std::vector<int>{2, 1, 3}));
}

TEST_F(OneShot, IndicesBeyondThirtyTwoBitsGiveNone)
{
    const std::vector<double> points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // The largest index plus one does not wrap to an empty table.
    EXPECT_EQ(Keep(Mesh(points, {3}, {0, 1, 0xFFFFFFFF})), nullptr);
    // The same points with a largest index of 2 do make a mesh, which pins the refusal above on
    // the index.
    EXPECT_NE(Keep(Mesh(points, {3}, {0, 1, 2})), nullptr);
    // Missing arrays.
    const double *data = points.data();
    const LtNat32 counts[1] = {3}, indices[3] = {0, 1, 2};
    EXPECT_EQ(LiPrimitiveCreateMesh(1, nullptr, nullptr, indices, 1, &kWorld, &data), nullptr);
    EXPECT_EQ(LiPrimitiveCreateMesh(1, nullptr, counts, nullptr, 1, &kWorld, &data), nullptr);
    // A face count of zero gives none even when every array is present.
    EXPECT_EQ(LiPrimitiveCreateMesh(0, nullptr, counts, indices, 1, &kWorld, &data), nullptr);
}

// The counts split the indices into 0, 1 then 2 then 1, 2, 3. The middle line has a single corner
// and is dropped, but its index is still consumed; otherwise the last line would start at 2. Sizes
// 2 and 3 remain.
TEST_F(OneShot, PolylineSets)
{
    const std::vector<double> points = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 3, 3};
    const double *data = points.data();
    const LtNat32 counts[3] = {2, 1, 3}, indices[6] = {0, 1, 2, 1, 2, 3};
    LtPrimitive p = Keep(LiPrimitiveCreatePolyLineSet(3, counts, indices, 1, &kWorld, &data));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x80F, 0x806u);
    std::vector<size_t> sizes;
    for (void *polygon : Polygons(p))
        sizes.push_back(Corners(p, polygon).size());
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 3}));
}

} // namespace
