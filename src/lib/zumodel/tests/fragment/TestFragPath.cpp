// Fragment paths found from node paths, their boxes, and the coordinate
// precision a fragment sets up before its geometry is written.

#include "compress/ZuglStreamContext.h"
#include "node/ZuglDB.h"
#include "partition/PartitionTestSupport.h"
#include "path/LcOaTempPath.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "unit/LcOaUnit.h"

using namespace parttest;

namespace
{

// Pushes the nodes in the order given, so the first becomes the head and the last the end of the
// path. An empty list gives an empty path, which one of the refused cases below relies on.
LcOaTempPath PathOf(std::initializer_list<LcOaNode *> nodes)
{
    LcOaTempPath path;
    for (LcOaNode *node : nodes)
        path.Push(node);
    return path;
}

// Compares the corners axis by axis with a tolerance, since the boxes may have gone through a
// transform; a failure prints the axis index.
void ExpectBox(const LcLBox3f &got, const LcLBox3f &want)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got.GetMin()[i], want.GetMin()[i], 1e-6) << i;
        EXPECT_NEAR(got.GetMax()[i], want.GetMax()[i], 1e-6) << i;
    }
}

// partition -> moved (x + 10) -> box, partition -> box, partition -> group
struct Scene
{
    // Plain pointers that hold no reference: they are good only while the partition given to
    // BuildScene keeps its children.
    LcOaExGroup *m_moved;
    LcOaExGroup *m_empty;
    BoxGeometry *m_box;
};

// Hangs one box node under two parents, so a single geometry yields two instances. It does not
// call Update; callers do that before they look up fragment paths.
Scene BuildScene(LcOaPartition *partition)
{
    Scene scene;
    scene.m_box = new BoxGeometry(Box(0, 0, 0, 1, 2, 3));
    scene.m_moved = new LcOaExGroup;
    // The translation affects only the instance reached through this group: its x range 0..1
    // becomes 10..11, while the box added directly to the partition stays at 0..1.
    scene.m_moved->AddAttribute(Translation(10, 0, 0));
    scene.m_moved->AddChild(scene.m_box);
    scene.m_empty = new LcOaExGroup;
    partition->AddChild(scene.m_moved);
    partition->AddChild(scene.m_box);
    partition->AddChild(scene.m_empty);
    return scene;
}

} // namespace

TEST_F(PartitionTest, FragPathFindNamesOneInstanceOfAGeometryNode)
{
    Scene scene = BuildScene(m_partition);
    // Without run paths nothing is found.
    EXPECT_EQ(LcOaFragPath::Find(PathOf({m_partition, scene.m_box})), nullptr);
    ASSERT_EQ(m_partition->Update(), 1);

    LcOaFragPath *moved = LcOaFragPath::Find(PathOf({m_partition, scene.m_moved, scene.m_box}));
    LcOaFragPath *direct = LcOaFragPath::Find(PathOf({m_partition, scene.m_box}));
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(direct, nullptr);
    EXPECT_NE(moved, direct);
    // Both paths end at the same box node, so only the parent chain tells the two instances apart.
    EXPECT_EQ(moved->GetNode(), scene.m_box);
    EXPECT_EQ(moved->GetParent()->GetNode(), scene.m_moved);
    EXPECT_EQ(direct->GetParent()->GetNode(), m_partition);

    struct Case
    {
        const char *m_name;
        LcOaTempPath m_path;
    };
    // These lookups run after Update, so a null result comes from the shape of the path and not
    // from run paths that are still to be built. In the fifth case each node is in the scene, but
    // the box is no child of the empty group.
    const Case refused[] = {
        {"empty", PathOf({})},
        {"ends at a group", PathOf({m_partition, scene.m_moved})},
        {"ends at an empty group", PathOf({m_partition, scene.m_empty})},
        {"head is no partition", PathOf({scene.m_moved, scene.m_box})},
        {"skips a level", PathOf({m_partition, scene.m_empty, scene.m_box})},
        {"partition alone", PathOf({m_partition})},
    };
    for (const Case &c : refused)
        EXPECT_EQ(LcOaFragPath::Find(c.m_path), nullptr) << c.m_name;
}

TEST_F(PartitionTest, FragPathBoxIsTheUnionOfItsFragmentsInPartitionSpace)
{
    Scene scene = BuildScene(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    LcOaFragPath *moved = LcOaFragPath::Find(PathOf({m_partition, scene.m_moved, scene.m_box}));
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->GetNumFragments(), 1);
    ExpectBox(moved->GetBoundingBox(), Box(10, 0, 0, 11, 2, 3));

    // Hidden fragments count.
    moved->GetFragment(0)->SetHideRender(1);
    ExpectBox(moved->GetBoundingBox(), Box(10, 0, 0, 11, 2, 3));

    // Built by hand with no parent and given no fragments, so there is nothing to unite and the
    // box stays empty.
    LcOaFragPath lonely(scene.m_box, nullptr);
    EXPECT_TRUE(lonely.GetBoundingBox().IsEmpty());
}

TEST_F(PartitionTest, GeometryPrecisionForWriteIsTakenToTheModelsUnits)
{
    Scene scene = BuildScene(m_partition);
    ASSERT_EQ(m_partition->Update(), 1);
    LcOaFragPath *path = LcOaFragPath::Find(PathOf({m_partition, scene.m_moved, scene.m_box}));
    ASSERT_NE(path, nullptr);
    LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(path->GetFragment(0));
    ASSERT_NE(fragment, nullptr);

    LcUStreamBuffer buffer;
    LcUWriteStream stream(&buffer);
    ZuglStreamContext context;
    // The stream is handed a pointer to a local context, which is destroyed before the stream
    // because it is declared later. The test therefore detaches it at its end.
    ZuglDB::SetStreamContext(&stream, &context);
    ASSERT_EQ(ZuglDB::GetStreamContext(&stream), &context);

    // No precision: the context is left alone.
    context.EditCompress().SetCoordinateLocalPrecision(0.25f);
    // The 0.25 set just before serves as a marker: reading it back shows that the call wrote
    // nothing.
    fragment->SetupGeomPrecisionForWrite(&stream);
    EXPECT_FLOAT_EQ(context.GetCompress().GetCoordinateLocalPrecision(), 0.25f);

    // A millimetre in a model kept in millimetres is one unit.
    context.EditCompress().SetCoordinatePrecision(0.001f);
    m_partition->SetLinearUnits(LcOaUnit::eMILLIMETRES);
    fragment->SetupGeomPrecisionForWrite(&stream);
    EXPECT_NEAR(context.GetCompress().GetCoordinateLocalPrecision(), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(context.GetCompress().GetCoordinatePrecision(), 0.001f);

    // A fragment outside any partition leaves the local precision as it is.
    context.EditCompress().SetCoordinateLocalPrecision(0.5f);
    // The context still carries the 0.001 precision from the previous step, so the lack of a
    // partition is what keeps 0.5 in place.
    LcOaCoreShape loose;
    loose.SetupGeomPrecisionForWrite(&stream);
    EXPECT_FLOAT_EQ(context.GetCompress().GetCoordinateLocalPrecision(), 0.5f);
    ZuglDB::SetStreamContext(&stream, nullptr);
}

// A fragment destroyed with its model gives back the custom render data it
// holds, once, through the renderer's release; one without data calls none.
TEST_F(PartitionTest, FragmentsDestroyedWithTheModelReleaseTheirCustomRenderData)
{
    // Static, so that the lambda can reach it without a capture; a capturing lambda would not
    // convert to a plain function pointer. Being static, it also outlives one run of the test,
    // hence the clear.
    static std::vector<void *> released;
    released.clear();
    LcOaFragment::SetCustomRenderDataRelease([](void *data) { released.push_back(data); });
    // A model of its own rather than the fixture's partition, so that the Unref below drops the
    // test's reference and destroys it while the release function is still set.
    LcOaPartition *model = new LcOaPartition;
    model->Ref();
    BuildScene(model);
    ASSERT_EQ(model->Update(), 1);
    const std::vector<LcOaFragment *> fragments = Fragments(model);
    // One fragment for each of the box's two instances; the empty group adds none.
    ASSERT_EQ(fragments.size(), 2u);
    int held = 0;
    // Only the first fragment gets data, so a release call for the second would show up as an
    // extra entry in the list.
    fragments[0]->SetCustomRenderData(&held);
    model->Unref();
    LcOaFragment::SetCustomRenderDataRelease(nullptr);
    EXPECT_EQ(released, std::vector<void *>{&held});
}
