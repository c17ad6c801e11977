// The records of one graph pass: a node's record starts from its parent's
// attribute state, and knows its node path and the fragment path of its
// instance.
#include <gtest/gtest.h>

#include <vector>

#include "instance/LcOaGraphAccumData.h"
#include "partition/PartitionTestSupport.h"
#include "scene/LcOaGroup.h"

namespace
{

using parttest::Box;
using parttest::BoxGeometry;

class GraphRecordTest : public parttest::PartitionTest
{};

TEST_F(GraphRecordTest, RecordsKnowTheirPathAndInstance)
{
    LcOaGroup *group = new LcOaGroup;
    BoxGeometry *box = new BoxGeometry(Box(0, 0, 0, 1, 1, 1));
    group->AddChild(box);
    m_partition->AddChild(group);
    ASSERT_EQ(m_partition->Update(), 1);

    LcOaGraphAccumData root;
    root.m_weight = 0.5;
    root.m_override_flags = LcOaGraphAccumAttribData::eOVERRIDE_MATERIAL;
    LcOaGraphAccumData atPartition(&root, m_partition, 0, 0, 0);
    LcOaGraphAccumData atGroup(&atPartition, group, 1, 239, 1);
    LcOaGraphAccumData atBox(&atGroup, box, 0, 0, 0);
    // Children start from their parent's attribute state.
    EXPECT_EQ(atBox.m_weight, 0.5);
    EXPECT_EQ(atBox.m_override_flags, LcOaGraphAccumAttribData::eOVERRIDE_MATERIAL);
    EXPECT_EQ(atGroup.m_mask, 239);
    EXPECT_EQ(atGroup.m_mode, 1);

    std::vector<LcOaNode *> nodes;
    EXPECT_EQ(atBox.GetNodePath(&nodes), m_partition);
    EXPECT_EQ(nodes, (std::vector<LcOaNode *>{m_partition, group, box}));
    ASSERT_NE(atBox.GetFragPath(), nullptr);
    EXPECT_EQ(atBox.GetFragPath(), box->GetFirstInstance());
    // A group has no fragment; a path not rooted at a partition has none.
    EXPECT_EQ(atGroup.GetFragPath(), nullptr);
    LcOaGraphAccumData detached(&root, group, 0, 0, 0);
    EXPECT_EQ(detached.GetNodePath(&nodes), nullptr);
    EXPECT_EQ(detached.GetFragPath(), nullptr);
}

} // namespace
