// Mesh simplification: a cube of triangle grids comes back as six
// quadrilaterals that admesh reads as the unit cube, coplanar triangles
// merge only across removable edges and from a hard edge, straight runs of
// an outline lose their inner vertices while corners stay, a copy leaves
// its source alone, and bad kinds and rings are refused with their
// diagnostics.
#include "AdmeshReport.h"
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;
constexpr LtNat32 kKept = 0x02, kRemovable = 0x10;

struct Mesh
{
    std::vector<double> points;
    std::vector<LtNat32> indices; // three per triangle
};

// The unit cube as six faces of n x n squares, each cut into two triangles
// along a diagonal, wound counter-clockwise seen from outside; corners
// shared between faces.
Mesh GridCube(int n)
{
    Mesh m;
    std::map<std::array<int, 3>, LtNat32> index;
    auto at = [&](int x, int y, int z) {
        auto found = index.find({x, y, z});
        if (found != index.end())
            return found->second;
        const LtNat32 k = LtNat32(m.points.size() / 3);
        m.points.insert(m.points.end(), {double(x) / n, double(y) / n, double(z) / n});
        index[{x, y, z}] = k;
        return k;
    };
    // Each face: a fixed axis and value, and the two running axes ordered
    // so that (u, v, outward) is right-handed.
    const struct
    {
        int axis, value, u, v;
    } faces[] = {{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 0, 0, 2}, {1, 1, 2, 0}, {2, 0, 1, 0}, {2, 1, 0, 1}};
    for (const auto &f : faces)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                auto corner = [&](int a, int b) {
                    int c[3];
                    c[f.axis] = f.value * n;
                    c[f.u] = a;
                    c[f.v] = b;
                    return at(c[0], c[1], c[2]);
                };
                const LtNat32 a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1),
                              d = corner(i, j + 1);
                m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
            }
    return m;
}

class MeshSimplification : public PrimitiveKitTest
{
protected:
    MeshSimplification()
        : PrimitiveKitTest({LiEntryMemory, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}

    LtPrimitive Make(const Mesh &m)
    {
        const double *data = m.points.data();
        std::vector<LtNat32> counts(m.indices.size() / 3, 3);
        return Keep(LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), m.indices.data(), 1,
                                          &kWorld, &data));
    }

    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }
    static size_t Vertices(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT).size();
    }
    static std::vector<void *> Edges(LtPrimitive p)
    {
        return PrimitiveChain(p, LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT);
    }
    static LtNat32 *Flags(LtPrimitive p, void *edge)
    {
        return reinterpret_cast<LtNat32 *>(RlModelPlace(p, edge, LI_PROP_EDGE_FLAGS));
    }
    static void *Side(LtPrimitive p, void *edge, LtNat32 s)
    {
        return RlModelLink(p, edge, LI_PROP_EDGE_POLYS, s);
    }
    static void BuildEdges(LtPrimitive p)
    {
        const LtNat32 ids[] = {LI_PROP_POLY_FLAGS, LI_PROP_POLY_EDGES, LI_PROP_EDGE_EDGES,
                               LI_PROP_EDGE_POLYS, LI_PROP_EDGE_VREFS, LI_PROP_EDGE_FLAGS,
                               LI_PROP_EDGE_NEXT,  LI_PROP_PRIM_EDGES, LI_PROP_VERT_SCREEN,
                               LI_PROP_VERT_NEXT};
        ASSERT_EQ(LiPrimitiveSetContents(p, LiContentsUnion(LiPrimitiveGetContents(p), 10, ids)) & 2, 0u);
        ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_EDGES) & 2, 0u);
        ASSERT_FALSE(Edges(p).empty());
    }
    static std::array<double, 3> At(LtPrimitive p, void *v)
    {
        const double *w = RlModelDoubles(p, v, kWorld);
        return {w[0], w[1], w[2]};
    }
};

// A unit square of two triangles (0, 1, 2) and (0, 2, 3), the second
// turned about their shared diagonal by the angle given.
Mesh Square(double fold)
{
    const double h = std::sqrt(0.5);
    const double axis[3] = {h, h, 0};
    const double d[3] = {0, 1, 0};
    const double along = d[0] * axis[0] + d[1] * axis[1];
    const double perp[3] = {d[0] - along * axis[0], d[1] - along * axis[1], 0};
    const double cross[3] = {axis[1] * perp[2] - axis[2] * perp[1], axis[2] * perp[0] - axis[0] * perp[2],
                             axis[0] * perp[1] - axis[1] * perp[0]};
    const double c = std::cos(fold), s = std::sin(fold);
    Mesh m;
    m.points = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    for (int k = 0; k < 3; ++k)
        m.points.push_back(along * axis[k] + c * perp[k] + s * cross[k]);
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}


// Cubes of 1, 4 and 16 squares a side come back as six quadrilaterals on
// the eight corners, which admesh reads as one closed, outward solid of
// volume 1; their area is 6.
TEST_F(MeshSimplification, GridCubeBecomesSixQuadrilaterals)
{
    for (int n : {1, 4, 16}) {
        LtPrimitive p = Make(GridCube(n));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(Polygons(p).size(), size_t(12 * n * n));
        EXPECT_EQ(LiPrimitiveSimplifyMesh(p, 0), p) << n;
        const std::vector<void *> polygons = Polygons(p);
        ASSERT_EQ(polygons.size(), 6u) << n;
        for (void *polygon : polygons) {
            const std::vector<void *> corners = PolygonCorners(p, polygon);
            ASSERT_EQ(corners.size(), 4u) << n;
            for (void *v : corners)
                for (double x : At(p, v))
                    EXPECT_TRUE(x == 0.0 || x == 1.0) << n;
        }
        EXPECT_EQ(Vertices(p), 8u) << n;
        EXPECT_EQ(Edges(p).size(), 12u) << n;
        EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x80, 0u) << n;
        const std::string text =
            AdmeshReport(PrimitiveFanTriangles(p), "tarnwick_simplify_admesh", "cube" + std::to_string(n));
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(AdmeshFigure(text, "Backwards edges"), 0.0) << n << "\n" << text;
        EXPECT_EQ(AdmeshFigure(text, "Number of parts"), 1.0) << n << "\n" << text;
        // admesh prints the volume to six places.
        EXPECT_NEAR(AdmeshFigure(text, "Volume"), 1.0, 1e-6) << n << "\n" << text;
        // The area: the polygons' Newell vectors, each of the face's area.
        double area = 0;
        for (void *polygon : polygons) {
            const std::vector<void *> c = PolygonCorners(p, polygon);
            double sum[3] = {0, 0, 0};
            for (size_t i = 0; i < c.size(); ++i) {
                const std::array<double, 3> a = At(p, c[i]), b = At(p, c[(i + 1) % c.size()]);
                sum[0] += (a[1] - b[1]) * (a[2] + b[2]);
                sum[1] += (a[2] - b[2]) * (a[0] + b[0]);
                sum[2] += (a[0] - b[0]) * (a[1] + b[1]);
            }
            area += 0.5 * std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        }
        EXPECT_NEAR(area, 6.0, 1e-12) << n;
    }
}

// Two triangles of a square: merged into one quadrilateral across a
// removable diagonal from kept outer edges; kept apart when the diagonal
// may not go, when no edge is kept (so no edge is hard), or when they meet
// at an angle above the limit; merged still below it.
TEST_F(MeshSimplification, TwoTrianglesMergeOnlyAcrossRemovableFlatDiagonal)
{
    const struct
    {
        const char *name;
        double fold;
        std::function<void(LtNat32 *flags, bool diagonal)> edit;
        size_t polygons;
    } cases[] = {
        {"merged", 0, nullptr, 1},
        {"diagonal kept in place", 0,
         [](LtNat32 *f, bool diagonal) {
             if (diagonal)
                 *f &= ~kRemovable;
         },
         2},
        {"no kept edge", 0, [](LtNat32 *f, bool) { *f &= ~kKept; }, 2},
        {"folded 0.2 rad", 0.2, nullptr, 2},
        {"folded 0.05 rad", 0.05, nullptr, 1},
    };
    for (const auto &c : cases) {
        LtPrimitive p = Make(Square(c.fold));
        ASSERT_NE(p, nullptr);
        ASSERT_NO_FATAL_FAILURE(BuildEdges(p));
        bool sawDiagonal = false;
        for (void *e : Edges(p)) {
            const bool diagonal = Side(p, e, 0) && Side(p, e, 1);
            sawDiagonal = sawDiagonal || diagonal;
            ASSERT_EQ(*Flags(p, e) & (diagonal ? kRemovable : kKept), diagonal ? kRemovable : kKept)
                << c.name;
            if (c.edit)
                c.edit(Flags(p, e), diagonal);
        }
        ASSERT_TRUE(sawDiagonal);
        EXPECT_EQ(LiPrimitiveSimplifyMesh(p, 0), p) << c.name;
        const std::vector<void *> polygons = Polygons(p);
        ASSERT_EQ(polygons.size(), c.polygons) << c.name;
        EXPECT_EQ(Vertices(p), 4u) << c.name;
        if (c.polygons == 1) {
            const std::vector<void *> corners = PolygonCorners(p, polygons[0]);
            ASSERT_EQ(corners.size(), 4u) << c.name;
            // The outline runs round the square in the triangles' winding.
            std::vector<std::array<double, 3>> at;
            for (void *v : corners)
                at.push_back(At(p, v));
            double area = 0;
            for (size_t i = 0; i < 4; ++i)
                area += at[i][0] * at[(i + 1) % 4][1] - at[(i + 1) % 4][0] * at[i][1];
            EXPECT_GT(area, 0) << c.name;
            EXPECT_EQ(Edges(p).size(), 4u) << c.name;
        } else {
            for (void *polygon : polygons)
                EXPECT_EQ(PolygonCorners(p, polygon).size(), 3u) << c.name;
            EXPECT_EQ(Edges(p).size(), 5u) << c.name << ": the edges are built";
        }
    }
}

// A strip of three unit squares in the plane: its two long sides, cut
// into three edges each, become one edge each, their inner vertices gone;
// the four right-angled corners stay.
TEST_F(MeshSimplification, StraightOutlineLosesInnerVertices)
{
    Mesh m;
    for (int i = 0; i <= 3; ++i)
        m.points.insert(m.points.end(), {double(i), 0, 0, double(i), 1, 0});
    for (LtNat32 i = 0; i < 3; ++i) {
        const LtNat32 a = 2 * i, b = 2 * i + 2, c = 2 * i + 3, d = 2 * i + 1;
        m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
    LtPrimitive p = Make(m);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LiPrimitiveSimplifyMesh(p, 0), p);
    const std::vector<void *> polygons = Polygons(p);
    ASSERT_EQ(polygons.size(), 1u);
    std::set<std::array<double, 3>> corners;
    for (void *v : PolygonCorners(p, polygons[0]))
        corners.insert(At(p, v));
    const std::set<std::array<double, 3>> expected = {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(corners, expected);
    EXPECT_EQ(PolygonCorners(p, polygons[0]).size(), 4u);
    EXPECT_EQ(Vertices(p), 4u);
    const std::vector<void *> edges = Edges(p);
    ASSERT_EQ(edges.size(), 4u);
    for (void *e : edges)
        EXPECT_EQ(*Flags(p, e) & kKept, kKept);
}

// With copy set the source keeps its twelve triangles and a different,
// simplified primitive comes back.
TEST_F(MeshSimplification, CopyLeavesTheSource)
{
    LtPrimitive p = Make(GridCube(1));
    ASSERT_NE(p, nullptr);
    LtPrimitive q = Keep(LiPrimitiveSimplifyMesh(p, 1));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(Polygons(p).size(), 12u);
    for (void *polygon : Polygons(p))
        EXPECT_EQ(PolygonCorners(p, polygon).size(), 3u);
    EXPECT_EQ(Polygons(q).size(), 6u);
    EXPECT_EQ(Vertices(p), 8u);
}

// A kind other than a mesh, or none, gives none with the diagnostics; the
// ring form keeps the mesh's result and counts the failure.
TEST_F(MeshSimplification, RefusalsAndRingForm)
{
    EXPECT_EQ(LiPrimitiveSimplifyMesh(nullptr, 0), nullptr);
    EXPECT_EQ(RecordedWith(1139).size(), 1u);

    LtPrimitive flat = Make(Square(0));
    ASSERT_NE(flat, nullptr);
    ASSERT_EQ(LiPrimitiveSetFlags(flat, (LiPrimitiveGetFlags(flat) & ~0xFu) | 1), 0u);
    Recorded().clear();
    EXPECT_EQ(LiPrimitiveSimplifyMesh(flat, 0), nullptr);
    ASSERT_EQ(RecordedWith(1138).size(), 1u);
    EXPECT_EQ(RecordedWith(1138)[0].status, 0x40000000u);
    ASSERT_EQ(RecordedWith(1138)[0].arguments.size(), 1u);
    EXPECT_EQ(RecordedWith(1138)[0].arguments[0].value.ptr, flat);
    ASSERT_EQ(RecordedWith(1140).size(), 1u);
    EXPECT_EQ(RecordedWith(1140)[0].status, 0x20000000u);
    EXPECT_EQ(Polygons(flat).size(), 2u);

    LtPrimitive cube = Make(GridCube(2));
    ASSERT_NE(cube, nullptr);
    LtPrimitive both[] = {cube, flat};
    LtReference *ring = LiPrimitiveListCreate(2, both);
    ASSERT_NE(ring, nullptr);
    Recorded().clear();
    LtReference *out = LiPrimitiveReferenceSimplifyMesh(ring, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RingPrimitives(out), std::vector<LtPrimitive>{cube});
    EXPECT_EQ(Polygons(cube).size(), 6u);
    EXPECT_TRUE(RecordedWith(1138).empty()) << "the ring form posts no diagnostics per primitive";
    ASSERT_EQ(RecordedWith(1142).size(), 1u);
    ASSERT_EQ(RecordedWith(1142)[0].arguments.size(), 1u);
    EXPECT_EQ(RecordedWith(1142)[0].arguments[0].value.n32, 1u);
    LiPrimitiveReferenceDestroy(out, 0);

    LtPrimitive onlyFlat[] = {flat};
    LtReference *flatRing = LiPrimitiveListCreate(1, onlyFlat);
    Recorded().clear();
    EXPECT_EQ(LiPrimitiveReferenceSimplifyMesh(flatRing, 0), nullptr);
    EXPECT_EQ(RecordedWith(1143).size(), 1u);
    EXPECT_EQ(LiPrimitiveReferenceSimplifyMesh(nullptr, 0), nullptr);
    EXPECT_EQ(RecordedWith(1144).size(), 1u);
    LiPrimitiveReferenceDestroy(flatRing, 0);
    LiPrimitiveReferenceDestroy(ring, 0);
}

// A second run over a simplified mesh changes nothing.
TEST_F(MeshSimplification, SecondRunChangesNothing)
{
    LtPrimitive p = Make(GridCube(4));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveSimplifyMesh(p, 0), p);
    std::vector<std::vector<void *>> before;
    for (void *polygon : Polygons(p))
        before.push_back(PolygonCorners(p, polygon));
    ASSERT_EQ(LiPrimitiveSimplifyMesh(p, 0), p);
    std::vector<std::vector<void *>> after;
    for (void *polygon : Polygons(p))
        after.push_back(PolygonCorners(p, polygon));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Vertices(p), 8u);
}

// A mesh that carries triangle strips lets them go when its vertices go
// (the strips would name freed vertices); drawing builds new ones.
TEST_F(MeshSimplification, TriangleStripsOfTheOldMeshGo)
{
    LtPrimitive p = Make(GridCube(2));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    ASSERT_NE(LiPrimitiveGetTriMesh(p), nullptr);
    ASSERT_EQ(LiPrimitiveSimplifyMesh(p, 0), p);
    EXPECT_EQ(LiPrimitiveGetTriMesh(p), nullptr);
    EXPECT_EQ(Polygons(p).size(), 6u);
    // Triangulated again, the simplified cube strips as any mesh does.
    ASSERT_EQ(LiPrimitiveTriangulate(p, 0), 0u);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    EXPECT_NE(LiPrimitiveGetTriMesh(p), nullptr);
}

} // namespace
