// Partition-wide passes: override hide and show reach the fragments in
// place (a fragment's own state is left alone), a fragment's hide state is
// recomputed from its path, the north vector is made orthogonal to up, and
// a group that would contain the partition is refused.

#include "PartitionTestSupport.h"

using namespace parttest;

TEST_F(PartitionTest, OverridesReachTheFragmentsInPlace)
{
    BoxGeometry *box = new BoxGeometry(Box(0, 0, -5, 1, 1, -4));
    LcOaExGroup *hidden = new LcOaExGroup;
    hidden->AddChild(box);
    m_partition->AddChild(hidden);
    m_partition->AddChild(box);
    ASSERT_EQ(m_partition->Update(), 1);
    std::vector<LcOaFragment *> fragments = Fragments(m_partition);
    ASSERT_EQ(fragments.size(), 2u);
    LcOcTraversable *root = m_partition->GetTravRoot();

    // Overrides changed in bulk: the fragments were not told, the pass
    // brings them in line.
    auto bulkOverrides = [&](unsigned value) {
        hidden->SetOverrides(value);
        m_partition->SetModifiedInternal(0);
        for (LcOaFragment *fragment : fragments)
            fragment->SetModified(0);
    };
    bulkOverrides(LcOaNode::eOVERRIDE_HIDE | LcOaNode::eOVERRIDE_SHOW);
    m_partition->SyncOverrides(1);
    EXPECT_TRUE(fragments[0]->IsHideRender());
    EXPECT_FALSE(fragments[1]->IsHideRender());
    // Show was not asked for.
    EXPECT_FALSE(fragments[0]->IsForceRender());
    m_partition->SyncOverrides(2);
    EXPECT_TRUE(fragments[0]->IsForceRender());
    EXPECT_EQ(m_partition->GetTravRoot(), root);

    // A fragment whose hide state is its own keeps it.
    bulkOverrides(0);
    fragments[0]->SetShapeFlags(fragments[0]->GetShapeFlags() | LcOaFragment::eOWN_HIDE);
    m_partition->SyncOverrides(3);
    EXPECT_TRUE(fragments[0]->IsHideRender());
    EXPECT_FALSE(fragments[0]->IsForceRender());

    // Recomputed from the path, the hide state follows the nodes again.
    fragments[0]->ResetHideState();
    EXPECT_FALSE(fragments[0]->IsHideRender());
    bulkOverrides(LcOaNode::eOVERRIDE_HIDE);
    fragments[0]->ResetHideState();
    EXPECT_TRUE(fragments[0]->IsHideRender());
    bulkOverrides(LcOaNode::eOVERRIDE_SHOW);
    fragments[0]->ResetHideState();
    EXPECT_FALSE(fragments[0]->IsHideRender());
}

TEST_F(PartitionTest, NorthIsMadeOrthogonalToUp)
{
    struct Case
    {
        LcLVec3f north, up, want;
    };
    const Case cases[] = {
        {LcLVec3f(0, 0, 1), LcLVec3f(0, 0, 1), LcLVec3f(0, 1, 0)},
        {LcLVec3f(2, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 0, 1)},
        {LcLVec3f(0, 0, 0), LcLVec3f(0, 0, 1), LcLVec3f(0, 1, 0)},
        {LcLVec3f(1, 0, 1), LcLVec3f(0, 0, 1), LcLVec3f(1, 0, 0)},
        {LcLVec3f(0, 3, 4), LcLVec3f(0, 1, 0), LcLVec3f(0, 0, 1)},
    };
    for (const Case &c : cases) {
        m_partition->SetNorthVector(c.north);
        m_partition->SetUpVector(c.up);
        m_partition->MakeNorthVectorOrthogonalToUp();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(m_partition->GetNorthVector()[k], c.want[k], 1e-12)
                << c.north[0] << " " << c.north[1] << " " << c.north[2] << " axis " << k;
    }
}

TEST_F(PartitionTest, AGroupThatWouldHoldThePartitionIsRefused)
{
    LcOaExGroup *group = new LcOaExGroup;
    ASSERT_EQ(m_partition->AddChild(group), 1);
    EXPECT_EQ(group->AddChild(m_partition), 0);
    group->AddChild(new BoxGeometry(Box(0, 0, 0, 1, 1, 1)));
    ASSERT_EQ(m_partition->Update(), 1);
    EXPECT_EQ(Fragments(m_partition).size(), 1u);
}
