// Frustum and sweep picks over a static hierarchy of boxes.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ZucoreTestSupport.h"
#include "render/FrameTestScene.h"

namespace
{

class PickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three boxes on the −z axis at increasing depth, one off to the side.
        const LcLBox3f boxes[4] = {TestBox(-1, -1, -22, 1, 1, -20), TestBox(-1, -1, -12, 1, 1, -10),
                                   TestBox(-1, -1, -32, 1, 1, -30), TestBox(20, -1, -12, 22, 1, -10)};
        std::vector<LcOcTraversable *> leaves;
        for (int i = 0; i < 4; ++i) {
            auto *s = new CostShape(boxes[i], &m_context, i, 12, 1);
            m_shapes.push_back(s);
            LcOcShape *one[1] = {s};
            leaves.push_back(new LcOcStaticLeaf(one, 1));
        }
        m_root = new LcOcStaticGroup(leaves.data(), int(leaves.size()));
        m_root->Update();
    }
    void TearDown() override { delete m_root; }

    // A narrow pick frustum around the view axis.
    static LcLPickFrustum3f AxisPick()
    {
        LcLFrustum3f view(1.0, 1.0, 1.0, 1000.0);
        return LcLPickFrustum3f(view.NarrowedBy(0.499, 0.501, 0.499, 0.501));
    }

    FrameTestEnvironment m_env;
    CostContext m_context;
    std::vector<CostShape *> m_shapes;
    LcOcStaticGroup *m_root = nullptr;
};

TEST_F(PickTest, FrustumPickFindsTheNearestObject)
{
    LcOcPickFrustumTraversal pick(&m_context);
    pick.SetFrustum(AxisPick());
    pick.Apply(m_root);
    ASSERT_EQ(pick.GetPickedShape(), m_shapes[1]);
    EXPECT_NEAR(pick.GetPickedPoint()[2], -10.0, 1e-6);
    EXPECT_NEAR(pick.GetDistance(), 9.0, 1e-6); // from the near plane z = -1
    EXPECT_EQ(pick.GetPickType(), LcOcPickTraversal::ePICK_SURFACE);

    // Collecting every hit shape: the three on the axis, not the side one.
    pick.SetRequiredPropertyBits(LcOcPickTraversal::ePROP_POINT | LcOcPickTraversal::ePROP_ALL_SHAPES);
    pick.Apply(m_root);
    EXPECT_EQ(pick.GetPickedShape(), m_shapes[1]);
    std::set<LcOcShape *> all;
    for (int i = 0; i < pick.GetAllPickedShapes().Size(); ++i)
        all.insert(pick.GetAllPickedShapes()[i]);
    EXPECT_EQ(all, (std::set<LcOcShape *>{m_shapes[0], m_shapes[1], m_shapes[2]}));
}

TEST_F(PickTest, FrustumPickHonoursClipPlanesAndTheRenderView)
{
    // A clip plane that keeps z <= -15 hides the nearest box's surface.
    LcOcPickFrustumTraversal pick(&m_context);
    pick.SetFrustum(AxisPick());
    LcLPlane3f keep_far(LcLUnitVec3f(0, 0, -1), 15.0);
    pick.SetClipPlanes(&keep_far, 1);
    pick.Apply(m_root);
    ASSERT_EQ(pick.GetPickedShape(), m_shapes[0]);
    EXPECT_NEAR(pick.GetPickedPoint()[2], -20.0, 1e-6);

    // With pick last rendered, only what the last frame reached can be picked.
    LcOcPrioritizedTraversal render(&m_context);
    m_context.m_traversal = &render;
    render.SetPrimitiveBits(15);
    m_shapes[1]->SetHideRender(1);
    m_root->Update();
    render.Apply(m_root);
    m_shapes[1]->SetHideRender(0);
    m_root->Update();
    LcOcPickFrustumTraversal last(&m_context);
    last.SetFrustum(AxisPick());
    last.SetRenderTraversal(&render);
    last.Apply(m_root);
    EXPECT_EQ(last.GetPickedShape(), m_shapes[0]);
}

TEST_F(PickTest, SweptSpherePicksAtTheAnalyticDistance)
{
    for (int ordered = 0; ordered < 2; ++ordered) {
        SCOPED_TRACE(ordered);
        LcOcPickSweepTraversal pick(&m_context, ordered);
        // A sphere of radius 0.5 from the origin 40 units down −z: it touches
        // the face z = -10 after 9.5 units, parameter 9.5 / 40.
        pick.SetSweep(LcLPickSweep(LcLPos3f(0, 0, 0), 0.5, LcLVec3f(0, 0, -40)));
        pick.Apply(m_root);
        ASSERT_EQ(pick.GetPickedShape(), m_shapes[1]);
        EXPECT_TRUE(pick.GetSweep().IsPick());
        EXPECT_NEAR(pick.GetSweep().GetPickParameter(), 9.5 / 40.0, 1e-6);
        EXPECT_NEAR(pick.GetPickedPoint()[2], -10.0, 1e-6);
    }
}

TEST_F(PickTest, SweepIgnoresNodesWithoutTriangles)
{
    m_shapes[1]->SetPrimitives(2); // lines only
    m_root->Update();
    LcOcPickSweepTraversal pick(&m_context, 0);
    pick.SetSweep(LcLPickSweep(LcLPos3f(0, 0, 0), 0.5, LcLVec3f(0, 0, -40)));
    pick.Apply(m_root);
    ASSERT_EQ(pick.GetPickedShape(), m_shapes[0]);
    EXPECT_NEAR(pick.GetSweep().GetPickParameter(), 19.5 / 40.0, 1e-6);
}

} // namespace
