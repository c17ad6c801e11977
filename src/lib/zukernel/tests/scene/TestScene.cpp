// Scenes: the references a scene holds on its partition, creator and
// scratch page file are taken and given back in pairs (a second partition
// frees the first); a scene without a creator answers without asking one;
// sub-scenes arrive without creator or partition; a description for caching
// takes the creator's name and the scene's cross-references; the first
// update of a loaded scene runs the partition's update and reports it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/LcOpSceneValidData.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpSimpleProgress.h"
#include "registry/LcUSysRegistry.h"

namespace
{

// Records the sub-operations and the last fraction reported.
class RecordingProgress : public LcOpSimpleProgress
{
public:
    // Keeps the latest fraction and counts the reports. The 1 it returns lets the operation go on,
    // which is why InitialUpdate's caller can expect WasCanceled to be false. Unlike the two
    // sub-operation overrides, it does not pass the call to the base class.
    int UpdateProgress(double overall, double) override
    {
        m_last = overall;
        ++m_reports;
        return 1;
    }
    int BeginSubOp(double fraction, const unsigned short *message) override
    {
        // std::to_string prints six decimals, so a fraction of 0.5 is recorded as "begin
        // 0.500000". The space is added only when there is a message, so an entry without one has
        // no trailing blank.
        std::string entry = "begin " + std::to_string(fraction);
        if (message)
            entry += " ";
        // Each 16-bit unit is cut down to a char, which keeps ASCII messages readable; other
        // characters would be mangled in the record.
        for (const unsigned short *c = message; c && *c; ++c)
            entry.push_back((char)*c);
        m_ops.push_back(entry);
        return LcOpSimpleProgress::BeginSubOp(fraction, message);
    }
    int EndSubOp(int completed) override
    {
        m_ops.push_back("end");
        return LcOpSimpleProgress::EndSubOp(completed);
    }
    double m_last = -1.0;
    int m_reports = 0;
    std::vector<std::string> m_ops;
};

} // namespace
#include "scene/LcOpTarnwickScene.h"
#include "scene/TestSceneCreator.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

class TestScene : public LcOpTarnwickScene
{
public:
    TestScene() : LcOpTarnwickScene("zuptestscene") {}
    void ISetSceneStats(const LcUWideString &stats) override { m_stats = stats; }
    int m_initial_updates = 0;
    LcUWideString m_stats;

protected:
    void IInitialUpdate() override { ++m_initial_updates; }
    // Reports one reference with a found path and one with a null path. Describe calls this to
    // fill its cross-reference list, so the tests expect two entries, the first resolved and the
    // second not.
    void IDescribeXRefs(XRefCallback callback, void *context) override
    {
        static const char16_t kName[] = u"steel.png", kFound[] = u"/models/steel.png",
                              kMissing[] = u"bolt.obj";
        callback(reinterpret_cast<const unsigned short *>(kName),
                 reinterpret_cast<const unsigned short *>(kFound), context);
        callback(reinterpret_cast<const unsigned short *>(kMissing), nullptr, context);
    }
};

TEST(Scene, SceneWithoutCreatorIsNotAsked)
{
    TestScene scene;
    EXPECT_EQ(scene.GetCreator(), nullptr);
    EXPECT_EQ(scene.IsTarnwickScene(), 0);
    EXPECT_EQ(scene.GetLoadStatus(), 1024);
    EXPECT_STREQ(scene.GetName(), "zuptestscene");

    LcOpSceneValidData valid;
    // The old name is put in first so that the check shows Describe replacing it with null when
    // there is no creator, rather than leaving it as it was.
    valid.SetPluginName("stale");
    scene.Describe(&valid);
    EXPECT_EQ(valid.GetPluginName(), nullptr);
    ASSERT_EQ(valid.GetNumXrefs(), 2);
    EXPECT_TRUE(valid.GetXref(0)->IsResolved());
    EXPECT_FALSE(valid.GetXref(1)->IsResolved());

    // The test takes no reference of its own here, so the partition is read only while the scene
    // that holds it is alive.
    LcOaPartition *partition = new LcOaPartition;
    scene.SetPartition(partition);
    EXPECT_EQ(partition->GetCreator(), "LcOpScene");
}

TEST(Scene, CreatorAndPartitionReferencesComeInPairs)
{
    TestSceneCreator creator("zuptest", 1);
    creator.m_tarnwick = 1;
    LcOaPartition *first = new LcOaPartition;
    LcOaPartition *second = new LcOaPartition;
    // The test's own references bring each count to 1 and keep both partitions alive after the
    // scene lets go. Without them the counts read after the second SetPartition and after the
    // block would come from freed objects.
    first->Ref();
    second->Ref();
    {
        TestScene scene;
        creator.Ref(); // the plug-in's creation of the scene takes this one
        // SetCreator adds no reference itself: the scene takes over the one counted just above and
        // gives it back when destroyed, so m_refs goes from 1 to 0 by the end of the block.
        scene.SetCreator(&creator);
        EXPECT_EQ(scene.IsTarnwickScene(), 1);
        scene.SetPartition(first);
        EXPECT_EQ(first->GetCount(), 2);
        EXPECT_EQ(first->GetCreator(), "zuptest");
        // A second partition releases the first instead of losing it.
        scene.SetPartition(second);
        EXPECT_EQ(first->GetCount(), 1);
        EXPECT_EQ(second->GetCount(), 2);
        // Setting the partition already held must leave its count at 2; a release without a
        // matching take, or the reverse, would show here.
        scene.SetPartition(second);
        EXPECT_EQ(second->GetCount(), 2);

        LcOpSceneValidData valid;
        scene.Describe(&valid);
        EXPECT_STREQ(valid.GetPluginName(), "zuptest");
    }
    EXPECT_EQ(creator.m_refs, 0);
    EXPECT_EQ(first->GetCount(), 1);
    EXPECT_EQ(second->GetCount(), 1);
    first->Unref();
    second->Unref();
}

TEST(Scene, SubScenesArriveBareAndAreOwned)
{
    TestSceneCreator creator("zuptest", 1);
    TestScene scene;
    TestScene *sub = new TestScene;
    // This reference stands for the one sub holds on its creator. AddSubScene has to give it back,
    // which brings m_refs to 0 while sub itself lives on in the parent.
    creator.Ref();
    sub->SetCreator(&creator);
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    sub->SetPartition(partition);
    scene.AddSubScene(sub);
    EXPECT_EQ(sub->GetCreator(), nullptr);
    EXPECT_EQ(sub->GetPartition(), nullptr);
    EXPECT_EQ(creator.m_refs, 0);
    // The one reference left is the test's own, so sub has released its share; the Unref that
    // follows then drops the last one.
    EXPECT_EQ(partition->GetCount(), 1);
    partition->Unref();

    TestScene other;
    // The swap moves the list, not copies of its scenes: other ends up with the very same sub
    // pointer, and scene with the empty list other had.
    other.SwapSubScenes(&scene);
    EXPECT_EQ(scene.GetNumSubScenes(), 0);
    ASSERT_EQ(other.GetNumSubScenes(), 1);
    EXPECT_EQ(other.GetSubScene(0), sub);
    other.DeleteSubScenes();
    EXPECT_EQ(other.GetNumSubScenes(), 0);
}

TEST(Scene, InitialUpdateUpdatesAnEmptyPartition)
{
    TestScene scene;
    // Without a partition the update returns 0 before it reaches the IInitialUpdate hook, so the
    // counter stays at 0.
    EXPECT_EQ(scene.InitialUpdate(nullptr), 0); // no partition to update
    EXPECT_EQ(scene.m_initial_updates, 0);
    scene.SetPartition(new LcOaPartition);
    RecordingProgress progress;
    EXPECT_EQ(scene.InitialUpdate(&progress), 1);
    EXPECT_FALSE(progress.WasCanceled());
    // The update takes half the progress before the merge of duplicates.
    ASSERT_EQ(progress.m_ops.size(), 4u);
    EXPECT_EQ(progress.m_ops[0], "begin 0.500000");
    EXPECT_EQ(progress.m_ops[1], "end");
    EXPECT_EQ(progress.m_ops[2], "begin 1.000000 zupqel_merge_duplicates");
    EXPECT_EQ(progress.m_ops[3], "end");
    EXPECT_EQ(scene.m_initial_updates, 1);
    // A null progress is accepted with a partition too, and a second call runs the hook again
    // instead of being skipped.
    EXPECT_EQ(scene.InitialUpdate(nullptr), 1);
    EXPECT_EQ(scene.m_initial_updates, 2);
}

TEST(Scene, NoMergeOnLoadMeansNoMergeStep)
{
    // The setting outlives this test, so it is put back to 1 at the end. The checks in between are
    // EXPECTs, which carry on after a failure; an ASSERT there could return early and leave
    // merging off for later tests.
    LcUSysRegistry::SetBoolean("Merge Duplicate Geometry", "On Load", 0, 11);
    TestScene scene;
    scene.SetPartition(new LcOaPartition);
    RecordingProgress progress;
    EXPECT_EQ(scene.InitialUpdate(&progress), 1);
    // With merging off no sub-operation is opened at all: the half share for the update disappears
    // along with the merge step.
    EXPECT_TRUE(progress.m_ops.empty());
    LcUSysRegistry::SetBoolean("Merge Duplicate Geometry", "On Load", 1, 11);
}

TEST(Scene, CollapseSettingIsStored)
{
    LcOpScene::SetCollapseCompositeObjects(0);
    EXPECT_EQ(LcOpScene::IsCollapseCompositeObjects(), 0);
    // Any non-zero value is stored as a plain 1, so 7 reads back as 1. The setting is static and
    // stays at 1 after the test.
    LcOpScene::SetCollapseCompositeObjects(7);
    EXPECT_EQ(LcOpScene::IsCollapseCompositeObjects(), 1);
}

} // namespace
