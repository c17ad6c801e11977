// Fragment splitting, transforms, equality and the builder, on line meshes.

#include <map>
#include <vector>

#include "../linemesh/LineMeshTestSupport.h"
#include "GeomTestSupport.h"
#include "mesh/LcOgEntityMeshAlg.h"

using geomtest::LineMeshTest;
using geomtest::P;

namespace
{

struct Fragment
{
    int number;
    int lines;
    int vertices;
    int points;
    std::vector<LcLPos3f> positions;
    std::vector<unsigned> colours;
};

void Collect(LcOgEntityMesh *mesh, int fragment, void *user)
{
    ZugLineMesh *lines = static_cast<ZugLineMesh *>(mesh);
    Fragment f{fragment, lines->GetNumLines(), lines->GetVertexCapacity(), lines->GetPointCapacity(), {}, {}};
    for (int p = 0; p < f.points; ++p)
        f.positions.push_back(*lines->GetPoint3f(p));
    const unsigned *c = lines->GetColor4b();
    for (int v = 0; c && v < f.vertices; ++v)
        f.colours.push_back(c[v]);
    static_cast<std::vector<Fragment> *>(user)->push_back(f);
}

class EntityMeshTest : public LineMeshTest
{
protected:
    // Five lines; fragment ids given per line.
    void MakeFragments(ZugLineMesh *mesh, const std::vector<int> &ids, int numFrag)
    {
        ZugLineMeshBuilder b;
        b.Begin(mesh, 0);
        b.AddLine(P(0, 0), P(1, 0)); // points 0, 1
        b.SetColors(10, 11);
        b.AddLine(P(1, 0), P(2, 0)); // points 1, 2
        b.SetColors(12, 13);
        b.AddLine(P(2, 0), P(3, 0)); // points 2, 3
        b.SetColors(14, 15);
        b.AddLine(P(5, 5), P(6, 5)); // points 4, 5
        b.SetColors(16, 17);
        b.AddLine(P(1, 0), P(1, 1)); // points 1, 6
        b.SetColors(18, 19);
        b.End(1);
        LcOgEntityMeshArray *a = mesh->GetArray(LcOgEntityMesh::eEFRAGID);
        a->SetData(static_cast<int>(ids.size()), const_cast<int *>(ids.data()), 0, 0);
        mesh->SetNumEFragId(numFrag);
    }
};

TEST_F(EntityMeshTest, SplitReportsFragmentsInOrderWithTheirOwnPointsAndVertices)
{
    ZugLineMesh mesh;
    // Fragment 1 is empty and skipped; point 1 is used by fragments 0 and 2.
    MakeFragments(&mesh, {2, 0, 0, 3, 2}, 4);
    std::vector<Fragment> got;
    ASSERT_EQ(mesh.SplitMesh(Collect, &got), 1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].number, 0);
    EXPECT_EQ(got[1].number, 2);
    EXPECT_EQ(got[2].number, 3);

    // Fragment 0: lines 1 and 2 share point 2 but not a vertex: 4 vertices, 3 points.
    EXPECT_EQ(got[0].lines, 2);
    EXPECT_EQ(got[0].vertices, 4);
    EXPECT_EQ(got[0].points, 3);
    // Fragment 2: lines 0 and 4 meet at point 1, which fragment 0 also copied.
    EXPECT_EQ(got[1].lines, 2);
    EXPECT_EQ(got[1].points, 3);
    int copiesOfPoint1 = 0;
    for (const Fragment &f : got)
        for (const LcLPos3f &p : f.positions)
            copiesOfPoint1 += p[0] == 1.0 && p[1] == 0.0;
    EXPECT_EQ(copiesOfPoint1, 2);
    // Per-vertex attributes travel with their vertices.
    EXPECT_EQ(got[2].colours, std::vector<unsigned>({16, 17}));

    // Afterwards every line is active again.
    EXPECT_EQ(ActiveLines(mesh).size(), 5u);
    EXPECT_EQ(mesh.GetNumLines(), 5);
}

// Line meshes make no fragments of their own ahead: releasing splits are
// plain splits, which report the same fragments and keep the mesh.
TEST_F(EntityMeshTest, SplitReleasingALineMeshSplitsItAsSplitMesh)
{
    ZugLineMesh plain, released;
    MakeFragments(&plain, {2, 0, 0, 3, 2}, 4);
    MakeFragments(&released, {2, 0, 0, 3, 2}, 4);
    std::vector<Fragment> a, b;
    ASSERT_EQ(plain.SplitMesh(Collect, &a), 1);
    ASSERT_EQ(released.SplitMeshReleasing(Collect, &b), 1);
    ASSERT_EQ(b.size(), 3u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].number, a[i].number);
        EXPECT_EQ(b[i].lines, a[i].lines);
        EXPECT_EQ(b[i].points, a[i].points);
        for (size_t p = 0; p < a[i].positions.size() && p < b[i].positions.size(); ++p)
            EXPECT_EQ((b[i].positions[p] - a[i].positions[p]).Length2(), 0.0);
        EXPECT_EQ(b[i].colours, a[i].colours);
    }
    EXPECT_EQ(ActiveLines(released).size(), 5u);
}

TEST_F(EntityMeshTest, AVertexSharedByTwoFragmentsIsCopiedIntoEach)
{
    ZugLineMesh mesh;
    MakeFragments(&mesh, {2, 0, 0, 3, 2}, 4);
    // Line 1 (fragment 0) starts on the vertex that ends line 0 (fragment 2).
    ZugLineMesh::LEnds *ends = mesh.BeginWriteLEnds();
    ends[1].v[0] = ends[0].v[1];
    mesh.Init();
    std::vector<Fragment> got;
    ASSERT_EQ(mesh.SplitMesh(Collect, &got), 1);
    ASSERT_EQ(got.size(), 3u);
    // Each fragment has the vertex (colour 11) once, in its order of first use.
    EXPECT_EQ(got[0].colours, std::vector<unsigned>({11, 13, 14, 15}));
    EXPECT_EQ(got[1].colours, std::vector<unsigned>({10, 11, 18, 19}));
    EXPECT_EQ(got[2].colours, std::vector<unsigned>({16, 17}));
    EXPECT_EQ(got[0].points, 3);
    EXPECT_EQ(got[1].points, 3);
    EXPECT_EQ(ActiveLines(mesh).size(), 5u);
}

TEST_F(EntityMeshTest, SplitWithBadFragmentIdsCallsNothingAndKeepsTheMesh)
{
    const std::vector<std::vector<int>> bad = {{0, 0, 4, 0, 0}, {0, -1, 0, 0, 0}, {0, 0, 0, 0, 1000000}};
    for (const std::vector<int> &ids : bad) {
        ZugLineMesh mesh;
        MakeFragments(&mesh, ids, 4);
        std::vector<Fragment> got;
        geomtest::PostRecorder posts("LcOgEntityMesh");
        EXPECT_EQ(mesh.SplitMesh(Collect, &got), 0);
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(posts.Get().size(), 1u);
        EXPECT_EQ(ActiveLines(mesh).size(), 5u);
    }
    // A fragment id array shorter than the lines is refused as well.
    ZugLineMesh mesh;
    MakeFragments(&mesh, {0, 0}, 1);
    std::vector<Fragment> got;
    EXPECT_EQ(mesh.SplitMesh(Collect, &got), 0);
    // No fragments at all: nothing to call, not a failure.
    ZugLineMesh none;
    MakeFragments(&none, {0, 0, 0, 0, 0}, 0);
    EXPECT_EQ(none.SplitMesh(Collect, &got), 1);
    EXPECT_TRUE(got.empty());
}

TEST_F(EntityMeshTest, SplitCopesWithAnAttributeArrayShorterThanTheVertices)
{
    ZugLineMesh mesh;
    MakeFragments(&mesh, {0, 0, 0, 0, 0}, 1);
    // The caller leaves only three colours for ten vertices, and the last
    // line uses the first vertices, so a low vertex is copied late.
    ZugLineMesh::LEnds *ends = mesh.BeginWriteLEnds();
    std::swap(ends[0], ends[4]);
    mesh.Init();
    ASSERT_EQ(mesh.GetArray(LcOgEntityMesh::eCOLOR4B)->Resize(3), 1);
    std::vector<Fragment> got;
    ASSERT_EQ(mesh.SplitMesh(Collect, &got), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].vertices, 10);
    EXPECT_EQ(got[0].colours.size(), 10u);

    // Strips refuse an equality id array that does not cover every vertex.
    ZugLineMesh lines;
    Build(&lines, {{P(0, 0), P(1, 0)}, {P(1, 0), P(2, 0)}});
    int ids[1] = {0};
    lines.GetArray(LcOgEntityMesh::eVEQUALID)->SetData(1, ids, 0, 0);
    int emitted = 0;
    ZugLineMeshOut::GenerateLineStrips(
        &lines, [](int, void *user) { ++*static_cast<int *>(user); }, [](void *) {}, &emitted);
    EXPECT_EQ(emitted, 0);
}

TEST_F(EntityMeshTest, FragmentKeptByTheCallbackDoesNotSeeLaterFragments)
{
    ZugLineMesh mesh;
    MakeFragments(&mesh, {0, 1, 1, 0, 1}, 2);
    std::vector<ZugLineMesh> kept;
    auto keep = [](LcOgEntityMesh *m, int, void *user) {
        static_cast<std::vector<ZugLineMesh> *>(user)->push_back(*static_cast<ZugLineMesh *>(m));
    };
    kept.reserve(2);
    ASSERT_EQ(mesh.SplitMesh(keep, &kept), 1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].GetNumLines(), 2);
    EXPECT_EQ(kept[1].GetNumLines(), 3);
    // Fragment 0 holds (0,0)-(1,0) and (5,5)-(6,5) whatever fragment 1 wrote.
    EXPECT_EQ(kept[0].CalcBox(), LcLBox3f(P(0, 0), P(6, 5)));
    EXPECT_EQ(kept[1].CalcBox(), LcLBox3f(P(1, 0), P(3, 1)));
}

TEST_F(EntityMeshTest, CopySharesArraysUntilWritten)
{
    ZugLineMesh mesh;
    Build(&mesh, {{P(0, 0), P(1, 0)}});
    ZugLineMesh copy(mesh);
    EXPECT_EQ(copy.GetPoint3f(), mesh.GetPoint3f());
    ZugLineMeshAlg alg(&copy);
    alg.Translate(LcLVec3f(0, 0, 5));
    EXPECT_NE(copy.GetPoint3f(), mesh.GetPoint3f());
    EXPECT_EQ((*mesh.GetPoint3f(0))[2], 0.0);
    EXPECT_EQ((*copy.GetPoint3f(0))[2], 5.0);
}

TEST_F(EntityMeshTest, TransformsMovePointsAndTurnNormals)
{
    ZugLineMesh mesh;
    ZugLineMeshBuilder b;
    b.Begin(&mesh, 0);
    b.AddLine(P(1, 0), P(0, 1));
    b.SetNormals(LcLUnitVec3f(1, 0, 0), LcLUnitVec3f(0, 1, 0));
    b.End(1);
    ZugLineMeshAlg alg(&mesh);

    LcLMatrix3f scale(2, 0, 0, 0, 3, 0, 0, 0, 1);
    alg.Transform(scale);
    EXPECT_TRUE(geomtest::Same(*mesh.GetPoint3f(0), P(2, 0)));
    EXPECT_TRUE(geomtest::Same(*mesh.GetPoint3f(1), P(0, 3)));
    EXPECT_DOUBLE_EQ(mesh.GetNormal3f()[1][1], 1.0); // normalised again

    LcLTransform3f move;
    move.MakeTranslation(LcLVec3f(1, 1, 1));
    alg.Transform(move);
    EXPECT_TRUE(geomtest::Same(*mesh.GetPoint3f(0), P(3, 1, 1)));

    alg.ReverseNormals();
    EXPECT_DOUBLE_EQ(mesh.GetNormal3f()[0][0], -1.0);

    // The 4×4 form leaves a mesh without active lines alone; the 3×3 does not.
    ZugLineMesh empty;
    Build(&empty, {{P(1, 1), P(1, 1)}});
    ZugLineMeshAlg ealg(&empty);
    LcLMatrix4f m4;
    m4.MakeIdentity();
    m4[3][0] = 10.0;
    ealg.Transform(m4);
    EXPECT_TRUE(geomtest::Same(*empty.GetPoint3f(0), P(1, 1)));
    ealg.Transform(scale);
    EXPECT_TRUE(geomtest::Same(*empty.GetPoint3f(0), P(2, 3)));
    alg.Transform(m4);
    EXPECT_TRUE(geomtest::Same(*mesh.GetPoint3f(0), P(13, 1, 1)));
}

TEST_F(EntityMeshTest, BuilderAliasesAndMerging)
{
    ZugLineMesh mesh;
    ZugLineMeshBuilder b(0.01);
    b.SetIndexAliases(1);
    b.Begin(&mesh, 0);
    int a0 = b.AddVertex(P(0, 0));
    int a1 = b.AddVertex(P(0.001, 0)); // within the tolerance
    int a2 = b.AddVertex(P(1, 0));
    EXPECT_NE(a0, a1);
    EXPECT_EQ(b.GetPointIndex(a0), b.GetPointIndex(a1));
    EXPECT_NE(b.GetPointIndex(a0), b.GetPointIndex(a2));
    EXPECT_EQ(b.GetNextIndex(), 3);
    EXPECT_EQ(b.GetPointIndex(3), -1);
    b.AddLine(a1, a2);
    b.AddLine(a0, 42); // alias out of range: point -1, dropped as illegal
    b.End(1);
    EXPECT_EQ(mesh.GetNumLines(), 1);
    EXPECT_EQ(mesh.GetPointCapacity(), 2);

    ZugLineMesh plain;
    ZugLineMeshBuilder nb(0.01);
    nb.Begin(&plain, 0);
    EXPECT_EQ(nb.AddVertex(P(0, 0)), 0);
    EXPECT_EQ(nb.AddVertex(P(0, 0)), 1); // never merged
    nb.AddLine(P(5, 0), P(6, 0));
    nb.AddLine(P(5.001, 0), P(7, 0)); // corners by position always merge
    EXPECT_EQ(nb.GetNextIndex(), 5);
    nb.End(1);
    EXPECT_EQ(*plain.GetVIndex(0), *plain.GetVIndex(2));
    EXPECT_EQ(plain.GetNumLines(), 2);
}

TEST_F(EntityMeshTest, BuilderGrowsPastItsFirstArrays)
{
    ZugLineMesh mesh;
    ZugLineMeshBuilder b;
    b.Begin(&mesh, 0);
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        b.AddLine(P(i, 0), P(i, 1));
        b.SetColors(static_cast<unsigned>(i), static_cast<unsigned>(i + 1));
    }
    b.End(0);
    EXPECT_EQ(mesh.GetNumLines(), n);
    EXPECT_EQ(mesh.GetVertexCapacity(), 2 * n);
    EXPECT_EQ(mesh.GetColor4b()[2 * (n - 1)], static_cast<unsigned>(n - 1));
    EXPECT_DOUBLE_EQ(mesh.CalcLength(), n);
}

} // namespace
