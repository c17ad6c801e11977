// Point meshes: lists, duplicate removal, vertex classes and plane splits.
#include <gtest/gtest.h>

#include "pointmesh/LcOgPointMeshAlg.h"
#include "pointmesh/LcOgPointMeshBuilder.h"
#include "trimesh/TriMeshTestSupport.h"

using geomtest::PostRecorder;

namespace
{

// Builds small point meshes and checks their entity lists, duplicate removal, vertex classes,
// plane splits and copies. A mesh keeps points (positions) apart from entities, each of which
// refers to a point, so several entities can share one position. The builder fills a mesh between
// Begin and End, and the algorithm class then works on the finished mesh. The fixture starts the
// builder and algorithm classes before each test and ends them in reverse order.
class PointMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOgPointMeshBuilder::Initialise();
        LcOgPointMeshAlg::Initialise();
    }
    void TearDown() override
    {
        LcOgPointMeshAlg::Terminate();
        LcOgPointMeshBuilder::Terminate();
    }
};

// Keeps the order of the mesh's own list, which runs from the newest entity to the oldest; the
// expected vectors depend on that.
std::vector<int> Active(const LcOgPointMesh &mesh)
{
    std::vector<int> out;
    for (LcOgPointIt it = mesh.GetFirstEntity(); it.IsValid(); it.Next())
        out.push_back(it.GetEntityIndex());
    return out;
}

std::vector<int> AtPoint(const LcOgPointMesh &mesh, int point)
{
    std::vector<int> out;
    for (LcOgPointPtIt it = mesh.GetFirstEntityForPt(point); it.IsValid(); it.Next())
        out.push_back(it.GetEntityIndex());
    return out;
}

TEST_F(PointMeshTest, SamePositionSharesAPointAndDuplicatesGo)
{
    LcOgPointMesh mesh;
    LcOgPointMeshBuilder builder;
    builder.Begin(&mesh, 0);
    builder.AddPoint(LcLPos3f(1, 2, 3));
    builder.AddPoint(LcLPos3f(1, 2, 3));
    builder.End(0);
    EXPECT_EQ(mesh.GetPointCapacity(), 1);
    EXPECT_EQ(Active(mesh), (std::vector<int>{1, 0}));
    EXPECT_EQ(AtPoint(mesh, 0), (std::vector<int>{1, 0}));
    EXPECT_EQ(mesh.GetEntity(0).GetPoint()[2], 3.0);
    LcOgPointMeshAlg(&mesh).EliminateDuplicates();
    // The entity met first in the list, the newest, survives, and the per-point list must lose
    // entity 0 as well.
    EXPECT_EQ(Active(mesh), (std::vector<int>{1}));
    EXPECT_EQ(AtPoint(mesh, 0), (std::vector<int>{1}));
    EXPECT_EQ(mesh.GetNumEntities(), 1);
}

TEST_F(PointMeshTest, DifferentNormalsSurviveAndGetTheirOwnClasses)
{
    LcOgPointMesh mesh;
    LcOgPointMeshBuilder builder;
    builder.Begin(&mesh, 0);
    builder.SetNormal(LcLUnitVec3f(1, 0, 0)); // before any point: ignored
    builder.AddPoint(LcLPos3f(0, 0, 0));
    builder.SetNormal(LcLUnitVec3f(0, 0, 1));
    builder.AddPoint(LcLPos3f(0, 0, 0));
    builder.SetNormal(LcLUnitVec3f(0, 1, 0));
    builder.AddPoint(LcLPos3f(0, 0, 0));
    // SetNormal applies to the point added last, so entities 0 and 2 carry (0, 0, 1) and entity 1
    // carries (0, 1, 0). Duplicate removal then drops 0 and keeps 2 and 1.
    builder.SetNormal(LcLUnitVec3f(0, 0, 1));
    builder.End(1);
    LcOgPointMeshAlg alg(&mesh);
    alg.EliminateDuplicates();
    EXPECT_EQ(mesh.GetNumEntities(), 2);
    alg.GenerateVEqualId();
    ASSERT_NE(mesh.GetVEqualId(), nullptr);
    EXPECT_EQ(mesh.GetNumVEqualId(), 2);
    EXPECT_NE(mesh.GetVEqualId()[1], mesh.GetVEqualId()[2]);

    LcOgPointMesh empty;
    LcOgPointMeshAlg(&empty).GenerateVEqualId();
    EXPECT_EQ(empty.GetNumVEqualId(), 0);
}

TEST_F(PointMeshTest, IllegalIndicesAreDroppedWithAWarning)
{
    PostRecorder posts(LcOgPointMesh::GetComponent());
    LcOgPointMesh mesh;
    LcOgPointMeshBuilder builder;
    builder.Begin(&mesh, 0);
    for (int i = 0; i < 5; ++i)
        builder.AddVertex(LcLPos3f(i, 0, 0));
    // AddVertex made points 0 to 4 without entities. These calls refer to points by index and make
    // entities 0, 1 and 2, of which only the last has a valid index.
    builder.AddPoint(7);
    builder.AddPoint(-3);
    builder.AddPoint(4);
    builder.End(0);
    // Entity 2 keeps its number after the other two are removed; entities are not renumbered.
    EXPECT_EQ(Active(mesh), (std::vector<int>{2}));
    ASSERT_EQ(posts.Posts().size(), 1u);
    EXPECT_EQ(posts.Posts()[0], "Removed 2 illegal lines");

    // Deleting a freed entity, or one out of range, changes nothing.
    mesh.DeletePoint(0);
    mesh.DeletePoint(99);
    mesh.DeletePoint(-1);
    EXPECT_EQ(Active(mesh), (std::vector<int>{2}));
    EXPECT_FALSE(mesh.GetFirstEntityForPt(5).IsValid());
    EXPECT_FALSE(mesh.GetFirstEntityForPt(-1).IsValid());
    EXPECT_EQ(mesh.GetEntity(99).GetPointIndex(), -1);
    // The argument is an entity number, not a point index: entity 2 lies at point 4.
    mesh.DeletePoint(2);
    EXPECT_TRUE(Active(mesh).empty());
}

TEST_F(PointMeshTest, PlaneSplitCountsPointsOnThePlaneAsPositive)
{
    LcOgPointMesh mesh;
    LcOgPointMeshBuilder builder;
    builder.Begin(&mesh, 0);
    builder.AddPoint(LcLPos3f(0, 0, 0));
    builder.AddPoint(LcLPos3f(0, 0, -1e-9));
    builder.AddPoint(LcLPos3f(0, 0, 4));
    builder.End(0);
    LcOgPointMeshAlg alg(&mesh);
    EXPECT_EQ(alg.GenerateSpatialEFragId(LcLPlane3f(LcLUnitVec3f(0, 0, 1), 0.0)), 2);
    // The side test has no tolerance: -1e-9 is already negative and goes to fragment 1, while
    // exactly 0 stays in fragment 0 with z = 4.
    EXPECT_EQ(mesh.GetEFragId()[0], 0);
    EXPECT_EQ(mesh.GetEFragId()[1], 1);
    EXPECT_EQ(mesh.GetEFragId()[2], 0);
    EXPECT_EQ(mesh.GetNumEFragId(), 2);

    struct Seen
    {
        std::vector<int> sizes;
    } seen;
    // Splitting uses the fragment numbers generated above, so they must exist first. The lambda
    // captures nothing and gets its result vector through the user pointer.
    mesh.SplitMesh(
        [](LcOgEntityMesh *m, int, void *user) {
            static_cast<Seen *>(user)->sizes.push_back(static_cast<LcOgPointMesh *>(m)->GetNumEntities());
        },
        &seen);
    EXPECT_EQ(seen.sizes, (std::vector<int>{2, 1}));
}

TEST_F(PointMeshTest, CopiesShareUntilWritten)
{
    LcOgPointMesh mesh;
    LcOgPointMeshBuilder builder;
    builder.Begin(&mesh, 0);
    builder.AddPoint(LcLPos3f(0, 0, 0));
    builder.AddPoint(LcLPos3f(1, 0, 0));
    builder.End(0);
    LcOgPointMesh copy(mesh);
    copy.DeletePoint(1);
    EXPECT_EQ(Active(copy), (std::vector<int>{0}));
    // The copy's deletion must leave both structures of the source alone, the entity list and the
    // list kept for each point.
    EXPECT_EQ(Active(mesh), (std::vector<int>{1, 0}));
    EXPECT_EQ(AtPoint(mesh, 1), (std::vector<int>{1}));
}

} // namespace
