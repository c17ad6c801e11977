// A program that starts only the partition's component still gets its
// groups' transforms applied: run paths and the graph reader find transforms
// by their class, so the partition starts that class itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "attribute/LcOaExTransform.h"
#include "geomnode/LcOaGeometry.h"
#include "fragment/LcOaFragment.h"
#include "partition/LcOaPartition.h"
#include "PartitionTestSupport.h"
#include "scene/LcOaExGroup.h"

namespace
{

// A unit cube from the origin to (1, 1, 1), so a group's translation can be read straight off the
// bounds of its shapes.
class UnitBox : public LcOaGeometry
{
public:
    void Generate() override
    {
        // Bits 0, 1 and 2 of the index pick x, y and z: corner 5 (binary 101) is (1, 0, 1).
        auto corner = [](int i) {
            return LcLPos3f((i & 1) ? 1.0 : 0.0, (i & 2) ? 1.0 : 0.0, (i & 4) ? 1.0 : 0.0);
        };
        // Corners run counter-clockwise seen from outside, so each face normal points outwards.
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        Begin(0, 8);
        // Each quad is split along its 0-2 diagonal into two triangles, giving 12 triangles for
        // the cube.
        for (const auto &q : quads)
            for (int k : {0, 1, 2, 0, 2, 3})
                TriangleVertex(corner(q[k]));
        End();
    }
};

} // namespace

TEST(PartitionStartTest, GroupsArePlacedByTheirTransformsWhenOnlyThePartitionIsStarted)
{
    LcOaPartition::Initialise();
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    UnitBox *box = new UnitBox;
    auto place = [](double x) {
        return LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(x, 5.0, 0.0));
    };
    LcOaExGroup *moved = nullptr;
    // Both groups share one box node, which gives instances at x 0 to 1 and 10 to 11; moved ends
    // up as the second group.
    for (double x : {0.0, 10.0}) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(new LcOaExTransform(place(x), 0));
        moved = group;
        group->AddChild(box);
        partition->AddChild(group);
    }
    ASSERT_TRUE(partition->Update(LcOaPartition::eUPDATE_ALL));
    const LcLBox3f bounds = partition->GetBoundingBox();
    // Without the transforms the bounds would be 0 to 1 on both axes.
    EXPECT_FLOAT_EQ(bounds.GetMin()[0], 0.0f);
    EXPECT_FLOAT_EQ(bounds.GetMax()[0], 11.0f);
    EXPECT_FLOAT_EQ(bounds.GetMin()[1], 5.0f);
    EXPECT_FLOAT_EQ(bounds.GetMax()[1], 6.0f);

    // Moving one group reaches its shapes through their run paths.
    moved->ReplaceAttributeIndex(0, new LcOaExTransform(place(20.0), 0));
    moved->Notify(LcOaSceneBase::eMODIFY_TRANSFORM);
    ASSERT_TRUE(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
    // The moved box now ends at 20 + 1 = 21; a stale placement would leave 11.
    float right = 0.0f;
    for (LcOaFragment *fragment : parttest::Fragments(partition))
        right = std::max(right, (float)fragment->CalcShapeBox().GetMax()[0]);
    EXPECT_FLOAT_EQ(right, 21.0f);
    // The reference taken above is released before the component is terminated.
    partition->Unref();
    LcOaPartition::Terminate();
}
