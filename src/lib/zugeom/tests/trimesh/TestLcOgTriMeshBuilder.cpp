// Building triangle meshes from positions, indices and aliases.
#include <gtest/gtest.h>

#include "trimesh/LcOgTriMeshDecimate.h"
#include "trimesh/LcOgTriMeshParam.h"
#include "trimesh/TriMeshTestSupport.h"

using geomtest::PostRecorder;

namespace
{

// gtest builds a fresh fixture for each test, so Initialise and Terminate run as a pair around
// every body.
class TriMeshBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOgTriMeshBuilder::Initialise(); }
    void TearDown() override { LcOgTriMeshBuilder::Terminate(); }
};

TEST_F(TriMeshBuilderTest, SharedPositionsMapToOnePoint)
{
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder;
    builder.Begin(&mesh, 0);
    builder.AddTriangle(LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0));
    builder.AddTriangle(LcLPos3f(1, 0, 0), LcLPos3f(1, 1, 0), LcLPos3f(0, 1, 0));
    builder.End(1);
    // The two triangles split a unit square, so six corners name four distinct positions. Points
    // are shared but vertices are not: 2 x 3 corners give 6 vertices.
    EXPECT_EQ(mesh.GetPointCapacity(), 4);
    EXPECT_EQ(mesh.GetVertexCapacity(), 6);
    EXPECT_EQ(mesh.GetTriCapacity(), 2);
    // Corner 1 of triangle 0 and corner 0 of triangle 1 are both (1, 0, 0); corner 2 of each is
    // (0, 1, 0).
    EXPECT_EQ(mesh.GetCornerPoint(0, 1), mesh.GetCornerPoint(1, 0));
    EXPECT_EQ(mesh.GetCornerPoint(0, 2), mesh.GetCornerPoint(1, 2));
    EXPECT_EQ(mesh.GetNumTris(), 2);
}

TEST_F(TriMeshBuilderTest, ToleranceDecidesMerging)
{
    struct Case
    {
        double tolerance;
        int points;
    };
    // The second triangle repeats the first with each corner moved by 1e-5. Tolerance 0 keeps all
    // 3 + 3 positions apart, while 1e-3 exceeds the shift and leaves 3.
    for (Case c : {Case{0.0, 6}, Case{1e-3, 3}}) {
        LcOgTriMesh mesh;
        LcOgTriMeshBuilder builder(c.tolerance);
        builder.Begin(&mesh, 0);
        builder.AddTriangle(LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0));
        builder.AddTriangle(LcLPos3f(1e-5, 0, 0), LcLPos3f(1, 1e-5, 0), LcLPos3f(0, 1, 1e-5));
        builder.End(0);
        EXPECT_EQ(mesh.GetPointCapacity(), c.points);
    }
}

TEST_F(TriMeshBuilderTest, AliasOutOfRangeIsDroppedAtEnd)
{
    PostRecorder posts(LcOgTriMesh::GetComponent());
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder;
    builder.SetIndexAliases(1);
    builder.Begin(&mesh, 0);
    EXPECT_EQ(builder.AddVertex(LcLPos3f(0, 0, 0)), 0);
    EXPECT_EQ(builder.AddVertex(LcLPos3f(1, 0, 0)), 1);
    EXPECT_EQ(builder.AddVertex(LcLPos3f(0, 1, 0)), 2);
    // Only vertices 0 to 2 were added, so 5 names none of them. The triangle still takes slot 0
    // and is removed at End.
    builder.AddTriangle(0, 1, 5);
    builder.AddTriangle(0, 1, 2);
    builder.End(0);
    EXPECT_EQ(mesh.GetVIndex()[2], -1);
    EXPECT_EQ(mesh.GetNumTris(), 1);
    // The dropped triangle keeps its slot, so the first active one is number 1, not 0.
    EXPECT_EQ(mesh.GetFirstTriIndex(), 1);
    ASSERT_EQ(posts.Posts().size(), 1u);
    EXPECT_EQ(posts.Posts()[0], "Removed 1 illegal triangles");
}

// Either argument to End must leave the same sizes: one triangle, three vertices and one texture
// coordinate per vertex.
TEST_F(TriMeshBuilderTest, EndShrinksOrOnlyTruncates)
{
    for (int shrink = 0; shrink < 2; ++shrink) {
        LcOgTriMesh mesh;
        LcOgTriMeshBuilder builder;
        builder.Begin(&mesh, 0);
        builder.AddTriangle(LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0));
        builder.SetTexCoords(LcLVec2f(0, 0), LcLVec2f(1, 0), LcLVec2f(0, 1));
        builder.End(shrink);
        EXPECT_EQ(mesh.GetTriCapacity(), 1);
        EXPECT_EQ(mesh.GetVertexCapacity(), 3);
        EXPECT_EQ(mesh.GetArray(LcOgEntityMesh::eTEXCOORD2F)->GetSize(), 3);
        EXPECT_EQ(mesh.GetTexCoord2f()[1][0], 1.0);
    }
}

TEST_F(TriMeshBuilderTest, ValuesGoToTheLastTriangleAndNeverBeforeTheFirst)
{
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder;
    builder.Begin(&mesh, 0);
    // No triangle yet: nothing is written and no array is made.
    builder.SetNormals(LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 1), LcLUnitVec3f(0, 0, 1));
    builder.SetColors(1, 2, 3);
    EXPECT_EQ(mesh.GetNormal3f(), nullptr);
    EXPECT_EQ(mesh.GetColor4b(), nullptr);
    // Many triangles: the value arrays grow with the vertex array.
    for (int i = 0; i < 1500; ++i) {
        builder.AddTriangle(LcLPos3f(i, 0, 0), LcLPos3f(i + 1, 0, 0), LcLPos3f(i, 1, 0));
        // Triangle i owns vertices 3i to 3i + 2, so each colour equals its vertex number; triangle
        // 2 writes 6, 7 and 8. A value lost or shifted during growth then fails the loop after
        // End.
        builder.SetColors(3 * i, 3 * i + 1, 3 * i + 2);
    }
    builder.End(0);
    ASSERT_NE(mesh.GetColor4b(), nullptr);
    for (int v = 0; v < 4500; ++v)
        ASSERT_EQ(mesh.GetColor4b()[v], static_cast<unsigned>(v));
    EXPECT_EQ(mesh.GetNumTris(), 1500);

    // Calls on an idle builder do nothing.
    LcOgTriMeshBuilder idle;
    // This builder never had a Begin, so it was given no mesh; the test passes if the calls simply
    // return.
    idle.AddTriangle(LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0));
    idle.AddTriangle(0, 1, 2);
    idle.SetColors(1, 2, 3);
    idle.End(1);
}

TEST_F(TriMeshBuilderTest, FamilyComponentsRegister)
{
    EXPECT_EQ(LcOgTriMeshParam::Initialise(), 1);
    EXPECT_EQ(LcOgTriMeshDecimate::Initialise(), 1);
    EXPECT_EQ(LcOgTriMeshParam::IsInitialised(), 1);
    EXPECT_EQ(LcOgTriMeshParam::Terminate(), 1);
    EXPECT_EQ(LcOgTriMeshDecimate::Terminate(), 1);
    LcOgTriMeshParam a, b;
    a.SetWord(0xdeadbeef);
    b = a;
    EXPECT_EQ(b.GetWord(), 0xdeadbeefu);
    EXPECT_GE(LcOgTriMesh::IsInitialised(), 1);
}

} // namespace
