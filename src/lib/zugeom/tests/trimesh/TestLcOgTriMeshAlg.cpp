// Duplicate removal, normals, manifold fragments and plane splits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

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
// Here the refused one is the page through D, with AB as each of its three
// edges in turn, as its neighbours are searched edge by edge.
TEST_F(TriMeshAlgTest, ATriangleReachedOnAnEdgeWithTwoMembersStartsItsOwnFragment)
{
    const LcLPos3f a(0, 0, 0), b(1, 0, 0), c(0.5, 1, 0), d(0.5, -1, 0), e(0.5, 0, 1);
    const Tri throughD[3] = {Tri{b, a, d}, Tri{d, b, a}, Tri{a, d, b}};
    for (int edge = 0; edge < 3; ++edge) {
        SCOPED_TRACE(edge);
        LcOgTriMesh mesh;
        BuildMesh(&mesh, {Tri{a, b, c}, throughD[edge], Tri{a, b, e}, Tri{c, b, d}, Tri{e, a, c}});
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
}

// An nx × ny sheet of squares at the given offset, two triangles each, as
// point indices after those already in points; triangles whose number in the
// sheet is a multiple of reverseEvery (when it is not zero) are wound the
// other way.
void AddSheet(std::vector<LcLPos3f> *points, std::vector<int> *corners, int nx, int ny, double x0,
              int reverseEvery)
{
    const int base = static_cast<int>(points->size());
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            points->push_back(LcLPos3f(x0 + i, j, 0.1 * ((i * 3 + j) % 4)));
    auto id = [&](int i, int j) { return base + j * (nx + 1) + i; };
    int n = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            for (std::vector<int> t : {std::vector<int>{id(i, j), id(i + 1, j), id(i, j + 1)},
                                       std::vector<int>{id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}}) {
                if (reverseEvery && n % reverseEvery == 0)
                    std::swap(t[0], t[2]);
                corners->insert(corners->end(), t.begin(), t.end());
                ++n;
            }
}

// A band of n squares round the z axis given a half twist: its last square
// joins the first with top and bottom exchanged, so no winding of it agrees
// along every edge.
void AddTwistedBand(std::vector<LcLPos3f> *points, std::vector<int> *corners, int n, bool mixed = false)
{
    const int base = static_cast<int>(points->size());
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n, h = 0.5 * a;
        const LcLPos3f centre(3.0 * std::cos(a), 3.0 * std::sin(a), 0.0);
        const LcLVec3f across(std::cos(h) * std::cos(a), std::cos(h) * std::sin(a), std::sin(h));
        points->push_back(centre + across);
        points->push_back(centre - across);
    }
    for (int i = 0; i < n; ++i) {
        const int t0 = base + 2 * i, b0 = t0 + 1;
        const bool last = i == n - 1;
        const int t1 = last ? base + 1 : t0 + 2, b1 = last ? base : t0 + 3;
        if (mixed && i % 2)
            corners->insert(corners->end(), {t1, b0, t0, b0, b1, t1});
        else
            corners->insert(corners->end(), {t0, b0, t1, b0, b1, t1});
    }
}

// The mesh's triangles in list order, each as "index:fragment:corners", after
// the number of closed fragments and of all fragments.
std::string ManifoldLayout(const LcOgTriMesh &mesh, int closed)
{
    std::string out = std::to_string(closed) + "/" + std::to_string(mesh.GetNumEFragId());
    const int *frag = mesh.GetEFragId();
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next()) {
        const int t = it.GetTriIndex();
        const LcOgTriMesh::TCorners &c = mesh.GetTCorners(t);
        out += " " + std::to_string(t) + ":" + std::to_string(frag ? frag[t] : -9) + ":" +
               std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    }
    return out;
}

// Fragment numbers, list order and windings for meshes that end in one open
// fragment (grown once or again), in several, or in one that cannot be given
// one winding.
TEST_F(TriMeshAlgTest, ManifoldFragmentsKeepTheirNumbersOrderAndWindings)
{
    struct Case
    {
        const char *name;
        int orient;
        void (*make)(std::vector<LcLPos3f> *, std::vector<int> *);
        const char *expected;
    };
    auto sheet = [](std::vector<LcLPos3f> *p, std::vector<int> *c) { AddSheet(p, c, 3, 2, 0.0, 0); };
    auto mixed = [](std::vector<LcLPos3f> *p, std::vector<int> *c) { AddSheet(p, c, 3, 2, 0.0, 3); };
    auto band = [](std::vector<LcLPos3f> *p, std::vector<int> *c) { AddTwistedBand(p, c, 5); };
    auto mixedBand = [](std::vector<LcLPos3f> *p, std::vector<int> *c) { AddTwistedBand(p, c, 7, true); };
    auto cubeThenSheet = [](std::vector<LcLPos3f> *p, std::vector<int> *c) {
        AddSheet(p, c, 2, 1, 5.0, 2);
        for (const Tri &t : geomtest::BoxTris(1.0, 1)) {
            for (const LcLPos3f &q : {t.a, t.b, t.c}) {
                // Corners at one place share one point, so the cube is closed.
                int k = 0;
                while (k < static_cast<int>(p->size()) && ((*p)[k] - q).Length() != 0.0)
                    ++k;
                if (k == static_cast<int>(p->size()))
                    p->push_back(q);
                c->push_back(k);
            }
        }
    };
    auto twoSheets = [](std::vector<LcLPos3f> *p, std::vector<int> *c) {
        AddSheet(p, c, 2, 1, 0.0, 0);
        AddSheet(p, c, 2, 2, 10.0, 3);
    };
    const Case cases[] = {
        {"one winding, turned", 1, sheet,
         "0/1 5:0:15,16,17 4:0:12,13,14 3:0:9,10,11 2:0:6,7,8 0:0:0,1,2 1:0:3,4,5 6:0:18,19,20 7:0:21,22,23 "
         "8:0:24,25,26 9:0:27,28,29 10:0:30,31,32 11:0:33,34,35"},
        {"one winding, as given", 0, sheet,
         "0/1 5:0:15,16,17 4:0:12,13,14 3:0:9,10,11 2:0:6,7,8 0:0:0,1,2 1:0:3,4,5 6:0:18,19,20 7:0:21,22,23 "
         "8:0:24,25,26 9:0:27,28,29 10:0:30,31,32 11:0:33,34,35"},
        {"mixed windings, turned", 1, mixed,
         "0/1 5:0:15,16,17 4:0:12,13,14 3:0:11,10,9 2:0:6,7,8 0:0:2,1,0 1:0:3,4,5 6:0:20,19,18 7:0:21,22,23 "
         "8:0:24,25,26 9:0:29,28,27 10:0:30,31,32 11:0:33,34,35"},
        {"mixed windings, as given", 0, mixed,
         "0/1 5:0:15,16,17 4:0:12,13,14 3:0:9,10,11 2:0:6,7,8 0:0:0,1,2 1:0:3,4,5 6:0:18,19,20 7:0:21,22,23 "
         "8:0:24,25,26 9:0:27,28,29 10:0:30,31,32 11:0:33,34,35"},
        {"twisted band, turned", 1, band,
         "0/1 0:0:0,1,2 1:0:3,4,5 2:0:6,7,8 3:0:9,10,11 4:0:12,13,14 5:0:15,16,17 6:0:18,19,20 7:0:21,22,23 "
         "8:0:24,25,26 9:0:27,28,29"},
        {"twisted band, as given", 0, band,
         "0/1 0:0:0,1,2 1:0:3,4,5 2:0:6,7,8 3:0:9,10,11 4:0:12,13,14 5:0:15,16,17 6:0:18,19,20 7:0:21,22,23 "
         "8:0:24,25,26 9:0:27,28,29"},
        {"twisted band of mixed windings, turned", 1, mixedBand,
         "0/1 0:0:0,1,2 1:0:3,4,5 2:0:8,7,6 3:0:9,10,11 4:0:12,13,14 5:0:15,16,17 6:0:20,19,18 7:0:21,22,23 "
         "8:0:24,25,26 9:0:27,28,29 10:0:32,31,30 11:0:33,34,35 12:0:36,37,38 13:0:39,40,41"},
        {"open sheet and closed cube", 1, cubeThenSheet,
         "1/2 0:1:2,1,0 1:1:3,4,5 2:1:8,7,6 3:1:9,10,11 10:0:30,31,32 11:0:33,34,35 6:0:18,19,20 "
         "7:0:21,22,23 14:0:42,43,44 8:0:24,25,26 9:0:27,28,29 12:0:36,37,38 13:0:39,40,41 4:0:12,13,14 "
         "5:0:15,16,17 15:0:45,46,47"},
        {"two sheets apart", 1, twoSheets,
         "0/2 7:1:21,22,23 6:1:20,19,18 4:1:12,13,14 5:1:17,16,15 8:1:26,25,24 9:1:29,28,27 10:1:30,31,32 "
         "11:1:35,34,33 0:0:0,1,2 1:0:3,4,5 2:0:6,7,8 3:0:9,10,11"},
        {"two sheets apart, as given", 0, twoSheets,
         "0/2 7:1:21,22,23 6:1:18,19,20 4:1:12,13,14 5:1:15,16,17 8:1:24,25,26 9:1:27,28,29 10:1:30,31,32 "
         "11:1:33,34,35 0:0:0,1,2 1:0:3,4,5 2:0:6,7,8 3:0:9,10,11"},
    };
    for (const Case &c : cases) {
        std::vector<LcLPos3f> points;
        std::vector<int> corners;
        c.make(&points, &corners);
        LcOgTriMesh mesh;
        geomtest::BuildIndexed(&mesh, points, corners);
        const int closed = LcOgTriMeshAlg(&mesh).GenerateManifoldEFragId(c.orient);
        EXPECT_EQ(ManifoldLayout(mesh, closed), c.expected) << c.name;
    }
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
