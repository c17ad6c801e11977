// Duplicate removal, normals, manifold fragments and plane splits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "trimesh/TriMeshTestSupport.h"

using geomtest::BuildMesh;
using geomtest::Tri;

namespace
{

class TriMeshAlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOgTriMeshBuilder::Initialise();
        LcOgTriMeshAlg::Initialise();
    }
    void TearDown() override
    {
        LcOgTriMeshAlg::Terminate();
        LcOgTriMeshBuilder::Terminate();
    }
};

Tri Reversed(const Tri &t)
{
    return Tri{t.c, t.b, t.a};
}

TEST_F(TriMeshAlgTest, EliminateDuplicatesByOrientationSwitch)
{
    const Tri t{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Tri rotated{t.b, t.c, t.a};
    struct Case
    {
        const char *name;
        std::vector<Tri> tris;
        int same;
        int left;
    };
    const Case cases[] = {
        {"copies, any orientation", {t, t}, 0, 1},
        {"copies, same orientation", {t, t}, 1, 1},
        {"rotated copy, same orientation", {t, rotated}, 1, 1},
        {"reverse, any orientation", {t, Reversed(t)}, 0, 1},
        {"reverse, same orientation", {t, Reversed(t)}, 1, 2},
        {"three copies", {t, t, t}, 0, 1},
    };
    for (const Case &c : cases) {
        LcOgTriMesh mesh;
        BuildMesh(&mesh, c.tris);
        LcOgTriMeshAlg(&mesh).EliminateDuplicates(c.same);
        EXPECT_EQ(mesh.GetNumTris(), c.left) << c.name;
    }
    // The earliest in list order survives (after Init: the highest index).
    LcOgTriMesh mesh;
    BuildMesh(&mesh, {t, t});
    LcOgTriMeshAlg(&mesh).EliminateDuplicates(0);
    EXPECT_EQ(mesh.GetFirstTriIndex(), 1);
}

TEST_F(TriMeshAlgTest, EliminateDuplicatesKeepsCopiesWithDifferentValues)
{
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder;
    builder.Begin(&mesh, 0);
    const LcLPos3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    builder.AddTriangle(a, b, c);
    builder.SetColors(1, 2, 3);
    builder.AddTriangle(a, b, c);
    builder.SetColors(1, 2, 4);
    builder.AddTriangle(a, b, c);
    builder.SetColors(1, 2, 3);
    builder.End(0);
    LcOgTriMeshAlg(&mesh).EliminateDuplicates(1);
    EXPECT_EQ(mesh.GetNumTris(), 2);
}

TEST_F(TriMeshAlgTest, ClosedCubeIsOneFragmentAndTurnsOutward)
{
    for (int reverse = 0; reverse < 2; ++reverse) {
        std::vector<Tri> tris = geomtest::BoxTris(2.0, 1);
        if (reverse)
            for (Tri &t : tris)
                t = Reversed(t);
        LcOgTriMesh mesh;
        BuildMesh(&mesh, tris);
        std::vector<int> before;
        for (int t = 0; t < 12; ++t)
            before.push_back(mesh.GetTCorners(t)[0]);
        LcOgTriMeshAlg alg(&mesh);
        EXPECT_EQ(alg.GenerateManifoldEFragId(1), 1);
        EXPECT_EQ(mesh.GetNumEFragId(), 1);
        EXPECT_EQ(mesh.GetNumTris(), 12);
        std::vector<Tri> after = geomtest::MeshTris(mesh);
        ASSERT_EQ(after.size(), 12u);
        LcLPos3f centre(1, 1, 1);
        for (const Tri &t : after) {
            LcLVec3f n = (t.b - t.a).Cross(t.c - t.a);
            EXPECT_GT(n.Dot(t.a - centre), 0.0);
        }
        // Outward already: nothing reversed; inward: all twelve reversed.
        for (int t = 0; t < 12; ++t)
            EXPECT_EQ(mesh.GetTCorners(t)[reverse ? 2 : 0], before[t]);
    }
}

TEST_F(TriMeshAlgTest, TwoCubesOnOneEdgeStaySeparate)
{
    std::vector<Tri> tris = geomtest::BoxTris(1.0, 1);
    // The second cube touches the first along the edge x = 1, y = 1.
    for (Tri t : geomtest::BoxTris(1.0, 1)) {
        for (LcLPos3f *p : {&t.a, &t.b, &t.c})
            (*p)[0] += 1, (*p)[1] += 1;
        tris.push_back(t);
    }
    LcOgTriMesh mesh;
    BuildMesh(&mesh, tris);
    EXPECT_EQ(LcOgTriMeshAlg(&mesh).GenerateManifoldEFragId(1), 2);
    const int *frag = mesh.GetEFragId();
    ASSERT_NE(frag, nullptr);
    int numberOf[2] = {-1, -1};
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next()) {
        double cx = (it.GetPoint(0)[0] + it.GetPoint(1)[0] + it.GetPoint(2)[0]) / 3;
        double cy = (it.GetPoint(0)[1] + it.GetPoint(1)[1] + it.GetPoint(2)[1]) / 3;
        int cube = (cx > 1.0 || cy > 1.0) && !(cx < 1.0 && cy < 1.0) ? 1 : 0;
        int other = frag[it.GetTriIndex()];
        // Triangles of one cube share one number.
        if (numberOf[cube] < 0)
            numberOf[cube] = other;
        EXPECT_EQ(other, numberOf[cube]);
    }
    // The active list holds every triangle, each fragment together.
    int changes = 0, count = 0, last = -1;
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next(), ++count) {
        changes += frag[it.GetTriIndex()] != last;
        last = frag[it.GetTriIndex()];
    }
    EXPECT_EQ(count, 24);
    EXPECT_EQ(changes, 2);
}

TEST_F(TriMeshAlgTest, OpenPiecesAreNumberedAfterClosedOnes)
{
    LcOgTriMesh mesh;
    std::vector<Tri> tris = geomtest::BoxTris(1.0, 2);
    tris.push_back(Tri{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    BuildMesh(&mesh, tris);
    LcOgTriMeshAlg alg(&mesh);
    EXPECT_EQ(alg.GenerateManifoldEFragId(1), 1);
    EXPECT_EQ(mesh.GetNumEFragId(), 2);

    // A single triangle: one open fragment; orientation kept (zero volume).
    LcOgTriMesh single;
    BuildMesh(&single, {Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    LcOgTriMeshAlg(&single).GenerateManifoldEFragId(1);
    EXPECT_EQ(single.GetNumEFragId(), 1);
    EXPECT_EQ(single.GetTri(0).GetPoint(1)[0], 1.0);

    LcOgTriMesh empty;
    EXPECT_EQ(LcOgTriMeshAlg(&empty).GenerateManifoldEFragId(1), 0);
    EXPECT_EQ(empty.GetNumEFragId(), 0);
}

// Three triangles on the edge AB, joined around it through C, D and E: the
// growth reaches the third one only after the other two are in the fragment,
// so it is refused there (its edge would have three sides) and stays alone.
// Here the refused one is the page through D.
TEST_F(TriMeshAlgTest, ATriangleReachedOnAnEdgeWithTwoMembersStartsItsOwnFragment)
{
    const LcLPos3f a(0, 0, 0), b(1, 0, 0), c(0.5, 1, 0), d(0.5, -1, 0), e(0.5, 0, 1);
    LcOgTriMesh mesh;
    BuildMesh(&mesh, {Tri{a, b, c}, Tri{b, a, d}, Tri{a, b, e}, Tri{c, b, d}, Tri{e, a, c}});
    EXPECT_EQ(LcOgTriMeshAlg(&mesh).GenerateManifoldEFragId(0), 0);
    ASSERT_EQ(mesh.GetNumEFragId(), 2);
    const int *frag = mesh.GetEFragId();
    ASSERT_NE(frag, nullptr);
    std::vector<int> order, ids;
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next()) {
        order.push_back(it.GetTriIndex());
        ids.push_back(frag[it.GetTriIndex()]);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 4, 2}));
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 0, 0, 0}));
}

TEST_F(TriMeshAlgTest, CreaseAngleDecidesWhetherNormalsAreShared)
{
    // Two triangles on the edge (0,0,0)-(1,0,0), at 90 degrees.
    std::vector<Tri> tris = {Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Tri{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
    struct Case
    {
        double angle;
        bool shared;
    };
    for (Case c : {Case{3.141592653589793 / 3, false}, Case{5 * 3.141592653589793 / 9, true}}) {
        LcOgTriMesh mesh;
        BuildMesh(&mesh, tris);
        LcOgTriMeshAlg(&mesh).GenerateNormal3f(c.angle);
        const LcLUnitVec3f *n = mesh.GetNormal3f();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(mesh.GetTNormal(), nullptr);
        // Vertex 0 is corner 0 of triangle 0 at the shared point (0,0,0).
        double len = n[0].Vec().Length();
        if (c.shared) {
            EXPECT_NEAR(len, std::sqrt(0.5), 1e-12);
            EXPECT_NEAR(n[0][2], 0.5, 1e-12);
            EXPECT_NEAR(n[0][2], n[4][2], 1e-12);
        } else {
            EXPECT_NEAR(len, 1.0, 1e-12);
            EXPECT_NEAR(n[0][2], 1.0, 1e-12);
            EXPECT_NEAR(n[4][1], 1.0, 1e-12);
        }
        // The unshared corners keep their triangle's normal.
        EXPECT_NEAR(n[2][2], 1.0, 1e-12);
    }
}

TEST_F(TriMeshAlgTest, ShortTriangleNormalsAreComputedAgain)
{
    LcOgTriMesh mesh;
    BuildMesh(&mesh, geomtest::BoxTris(1.0, 1));
    LcOgTriMeshAlg alg(&mesh);
    alg.GenerateTNormal();
    mesh.GetArray(LcOgEntityMesh::eTNORMAL)->Resize(2);
    alg.GenerateNormal3f(0.1);
    EXPECT_EQ(mesh.GetArray(LcOgEntityMesh::eTNORMAL)->GetSize(), 12);
    // A cube's corners keep their faces' normals below a small crease angle.
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next())
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(mesh.GetNormal3f()[it.GetVertex(c)].Dot(mesh.GetTNormal()[it.GetTriIndex()].Vec()),
                        1.0, 1e-12);
}

// Shared normals against per-corner normals on the same input: every corner
// of every triangle keeps its point, the bits of its normal and colour and
// its vertex class (the classes drawing uses to share vertices), while the
// vertex count falls to the pinned figure.
TEST_F(TriMeshAlgTest, SharedNormalsKeepEveryCornersValuesAndClasses)
{
    const double nan = std::nan("");
    const double pi = 3.141592653589793;
    struct Case
    {
        const char *name;
        std::vector<Tri> tris;
        // Colours per corner, when given (three per triangle).
        std::vector<unsigned> colors;
        double crease;
        int vertices;
    };
    std::vector<Tri> sheet;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            LcLPos3f a(i, j, 0.1 * i * j), b(i + 1, j, 0.1 * (i + 1) * j),
                c(i + 1, j + 1, 0.1 * (i + 1) * (j + 1)), d(i, j + 1, 0.1 * i * (j + 1));
            sheet.push_back(Tri{a, b, c});
            sheet.push_back(Tri{a, c, d});
        }
    const std::vector<Tri> fold = {Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                   Tri{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
    // Three triangles on one edge: the fan stops there, so the third
    // triangle's corners on the edge are groups of their own.
    const std::vector<Tri> fin = {Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                  Tri{{1, 0, 0}, {0, 0, 0}, {0, -1, 0.1}},
                                  Tri{{1, 0, 0}, {0, 0, 0}, {0, 0.5, 1}}};
    // Two triangles meeting at a corner whose position is not a number:
    // their normals are not numbers either, and such a vertex equals none.
    const std::vector<Tri> undefined = {Tri{{0, 0, nan}, {1, 0, 0}, {0, 1, 0}},
                                        Tri{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    std::vector<unsigned> colors(3 * 2, 7u);
    colors[4] = 9u; // corner 1 of triangle 1 at (1, 1, 0) alone; corner 2 at (0, 1, 0) differs below
    colors[5] = 8u;
    const Case cases[] = {
        {"smooth sheet", sheet, {}, pi / 3, 16},
        {"cube, sharp", geomtest::BoxTris(1.0, 1), {}, 0.1, 24},
        {"cube, smooth", geomtest::BoxTris(1.0, 1), {}, pi, 8},
        {"fold below the crease angle", fold, {}, pi / 3, 6},
        {"fold above the crease angle", fold, {}, 5 * pi / 9, 4},
        {"three triangles on an edge", fin, {}, pi, 9},
        {"corner not a number", undefined, {}, pi, 6},
        {"colours differ at a shared corner",
         {Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Tri{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
         colors,
         pi,
         5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOgTriMesh each, shared;
        for (LcOgTriMesh *mesh : {&each, &shared}) {
            LcOgTriMeshBuilder builder;
            builder.Begin(mesh, 0);
            for (size_t t = 0; t < c.tris.size(); ++t) {
                builder.AddTriangle(c.tris[t].a, c.tris[t].b, c.tris[t].c);
                if (!c.colors.empty())
                    builder.SetColors(c.colors[3 * t], c.colors[3 * t + 1], c.colors[3 * t + 2]);
            }
            builder.End(0);
        }
        ASSERT_EQ(each.GetVertexCapacity(), 3 * (int)c.tris.size());
        LcOgTriMeshAlg(&each).GenerateNormal3f(c.crease);
        LcOgTriMeshAlg(&shared).GenerateSharedNormal3f(c.crease);
        EXPECT_EQ(shared.GetVertexCapacity(), c.vertices);
        ASSERT_EQ(shared.GetArray(LcOgEntityMesh::eNORMAL3F)->GetSize(), c.vertices);
        EXPECT_EQ(shared.GetTNormal(), nullptr);
        LcOgTriMeshAlg(&each).GenerateVEqualId();
        LcOgTriMeshAlg(&shared).GenerateVEqualId();
        EXPECT_EQ(shared.GetNumVEqualId(), each.GetNumVEqualId());
        int t = each.GetFirstTriIndex();
        ASSERT_EQ(shared.GetFirstTriIndex(), t);
        int corners = 0;
        for (; t >= 0; t = each.GetEAList()[t].next)
            for (int k = 0; k < 3; ++k, ++corners) {
                const int v = each.GetTCorners(t)[k], w = shared.GetTCorners(t)[k];
                ASSERT_TRUE(w >= 0 && w < c.vertices);
                EXPECT_EQ(shared.GetVIndex()[w], each.GetVIndex()[v]);
                EXPECT_EQ(std::memcmp(&shared.GetNormal3f()[w], &each.GetNormal3f()[v], sizeof(LcLUnitVec3f)),
                          0)
                    << "triangle " << t << " corner " << k;
                EXPECT_EQ(shared.GetVEqualId()[w], each.GetVEqualId()[v])
                    << "triangle " << t << " corner " << k;
                if (!c.colors.empty()) {
                    EXPECT_EQ(shared.GetColor4b()[w], each.GetColor4b()[v]);
                }
            }
        EXPECT_EQ(corners, 3 * each.GetNumTris());
    }
}

TEST_F(TriMeshAlgTest, VertexClassesFollowValues)
{
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder;
    builder.Begin(&mesh, 0);
    builder.AddTriangle(LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0));
    builder.SetNormals(LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 1));
    builder.AddTriangle(LcLPos3f(1, 0, 0), LcLPos3f(1, 1, 0), LcLPos3f(0, 1, 0));
    builder.SetNormals(LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(1, 0, 0));
    builder.End(0);
    LcOgTriMeshAlg(&mesh).GenerateVEqualId();
    const int *cls = mesh.GetVEqualId();
    ASSERT_NE(cls, nullptr);
    // Point (1,0,0): vertices 1 and 3 agree. Point (0,1,0): 2 and 5 differ.
    EXPECT_EQ(cls[1], cls[3]);
    EXPECT_NE(cls[2], cls[5]);
    EXPECT_EQ(mesh.GetNumVEqualId(), 5);

    LcOgTriMesh empty;
    LcOgTriMeshAlg(&empty).GenerateVEqualId();
    EXPECT_EQ(empty.GetNumVEqualId(), 0);
}

// Without per-vertex values every vertex at a point shares one class; the
// classes are numbered as the points are met along the active list, which
// starts at the last triangle made.
TEST_F(TriMeshAlgTest, VertexClassesWithoutValuesNumberPointsInListOrder)
{
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder;
    builder.Begin(&mesh, 0);
    builder.AddTriangle(LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0)); // vertices 0..2
    builder.AddTriangle(LcLPos3f(1, 0, 0), LcLPos3f(1, 1, 0), LcLPos3f(0, 1, 0)); // vertices 3..5
    builder.AddVertex(LcLPos3f(5, 5, 5));                                         // a point of no triangle
    builder.End(0);
    LcOgTriMeshAlg(&mesh).GenerateVEqualId();
    const int *cls = mesh.GetVEqualId();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(std::vector<int>(cls, cls + mesh.GetVertexCapacity()), (std::vector<int>{3, 0, 2, 0, 1, 2}));
    EXPECT_EQ(mesh.GetNumVEqualId(), 4);
}

TEST_F(TriMeshAlgTest, PlaneSplitGoesByTheLargerPart)
{
    const LcLPlane3f plane(LcLUnitVec3f(0, 0, 1), 0.0);
    struct Case
    {
        const char *name;
        Tri tri;
        int side;
    };
    // The plane z = 0 cuts at z = 0: corners at z = 2, 2 and -1 put 8/9 of
    // the area above (lone corner below); 2/3 above needs a lone corner at
    // depth d with (d/(d+h))² = 1/3.
    const double h = 1.0, d = h / (std::sqrt(3.0) - 1.0);
    const Case cases[] = {
        {"all above", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 0},
        {"on the plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
        {"all below", {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, 1},
        {"lone below, two thirds above", {{0, 0, -d}, {1, 0, h}, {0, 1, h}}, 0},
        {"lone below, rotated", {{1, 0, h}, {0, 1, h}, {0, 0, -d}}, 0},
        {"lone above, small part", {{0, 0, 0.5}, {1, 0, -2}, {0, 1, -2}}, 1},
        {"lone above, large part", {{0, 0, 5}, {1, 0, -0.1}, {0, 1, -0.1}}, 0},
    };
    LcOgTriMesh mesh;
    std::vector<Tri> tris;
    for (const Case &c : cases)
        tris.push_back(c.tri);
    BuildMesh(&mesh, tris);
    EXPECT_EQ(LcOgTriMeshAlg(&mesh).GenerateSpatialEFragId(plane), 5);
    EXPECT_EQ(mesh.GetNumEFragId(), 2);
    for (size_t i = 0; i < tris.size(); ++i)
        EXPECT_EQ(mesh.GetEFragId()[i], cases[i].side) << cases[i].name;

    LcOgTriMesh empty;
    EXPECT_EQ(LcOgTriMeshAlg(&empty).GenerateSpatialEFragId(plane), 0);
}

} // namespace
