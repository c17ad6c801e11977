// The cull priority test of one node in the default view (eye at the
// origin looking down −z, near plane 1, 1000 by 1000 pixels).

#include <gtest/gtest.h>

#include "ZucoreTestSupport.h"
#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcRenderTravCullData.h"
#include "cull/LcOcTravFrustum.h"
#include "cull/LcOcTravTransform.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "render/FrameTestScene.h"

namespace
{

class CullPriorityTest : public ::testing::Test
{
protected:
    CullPriorityTest()
        : m_traversal(&m_context), m_frustum(m_traversal.GetViewFrustum(), &m_context, 1.0),
          m_transform(Identity(), m_traversal.GetClipPlanes(), 0), m_cull(&m_frustum, &m_transform)
    {
        m_traversal.SetSecondary(0);
    }
    static LcLAffine3f Identity()
    {
        LcLAffine3f a;
        a.MakeIdentity();
        return a;
    }
    // A leaf with the given box, triangle count and primitive kinds.
    LcOcStaticLeaf *Node(const LcLBox3f &box, unsigned prims = 1, unsigned tris = 10)
    {
        auto *shape = new CostShape(box, &m_ctx, 0, tris, prims);
        LcOcShape *one[1] = {shape};
        auto *leaf = new LcOcStaticLeaf(one, 1);
        leaf->Update();
        m_nodes.emplace_back(leaf);
        return leaf;
    }
    int Test(LcOcTraversable *node, int bits = 7, int mark = 1)
    {
        m_data = LcOcRenderTravCullData{};
        return m_cull.CalcPriority(&m_traversal, mark, node, bits, &m_data);
    }

    FrameTestEnvironment m_env;
    LcOcContext m_context;
    CostContext m_ctx;
    LcOcPrioritizedTraversal m_traversal;
    LcOcTravFrustum m_frustum;
    LcOcTravTransform m_transform;
    LcOcRenderTravCull m_cull;
    LcOcRenderTravCullData m_data{};
    std::vector<std::unique_ptr<LcOcStaticLeaf>> m_nodes;
};

TEST_F(CullPriorityTest, NodeWhollyInsideGetsItsExtentDistanceAndPriority)
{
    LcOcStaticLeaf *n = Node(TestBox(-1, -1, -11, 1, 1, -9));
    ASSERT_EQ(Test(n), 1);
    EXPECT_EQ(m_data.m_bits, 0);               // inside both slabs and in front of the eye
    EXPECT_NEAR(m_data.m_distance, 8.0, 1e-9); // nearest point z = -9, near plane z = -1
    EXPECT_NEAR(m_data.m_priority, 8.0, 1e-9);
    // Symmetric about the axis.
    EXPECT_NEAR(m_data.m_extent[0], -m_data.m_extent[2], 1e-12);
    EXPECT_GT(m_data.m_extent[2], 0.0);
    EXPECT_LT(m_data.m_extent[2], 1.0);
    EXPECT_EQ(m_traversal.GetNumFrustumCullTests(), 1u);
    EXPECT_EQ(m_traversal.GetNumAreaCullTests(), 1u);
}

TEST_F(CullPriorityTest, CulledNodesAreCountedByReason)
{
    // Wholly left of the view, in front of the eye: frustum culled, frame id kept.
    LcOcStaticLeaf *left = Node(TestBox(-100, -1, -11, -90, 1, -9));
    left->SetFrameId(77);
    EXPECT_EQ(Test(left), 0);
    EXPECT_EQ(left->GetFrameId(), 77u);
    EXPECT_EQ(m_traversal.GetTrisFrustumCulled(), 10u);
    EXPECT_EQ(m_data.m_bits, 3); // bit 2 cleared before the x axis failed

    // Behind the eye: culled, and marked with the frame number.
    LcOcStaticLeaf *behind = Node(TestBox(-1, -1, 5, 1, 1, 6));
    EXPECT_EQ(Test(behind), 0);
    EXPECT_EQ(behind->GetFrameId(), LcOcRenderTraversal::GetFrameId());
    EXPECT_EQ(m_traversal.GetTrisFrustumCulled(), 20u);

    // A tiny triangle node far away is too small; with points it never is.
    LcOcStaticLeaf *tiny = Node(TestBox(0, 0, -500, 0.01, 0.01, -500));
    EXPECT_EQ(Test(tiny), 0);
    EXPECT_EQ(m_traversal.GetTrisAreaCulled(), 10u);
    LcOcStaticLeaf *tiny_points = Node(TestBox(0, 0, -500, 0.01, 0.01, -500), 4);
    EXPECT_EQ(Test(tiny_points), 1);
    // Lines are culled by width and height.
    LcOcStaticLeaf *tiny_lines = Node(TestBox(0, 0, -500, 0.01, 0.01, -500), 2);
    EXPECT_EQ(Test(tiny_lines), 0);
    EXPECT_EQ(m_traversal.GetTrisAreaCulled(), 20u);

    // Beyond the cull distance: culled without a statistic.
    m_traversal.SetCullDistance(5.0);
    EXPECT_EQ(Test(Node(TestBox(-1, -1, -11, 1, 1, -9))), 0);
    EXPECT_EQ(m_traversal.GetTrisFrustumCulled() + m_traversal.GetTrisAreaCulled(), 40u);
}

TEST_F(CullPriorityTest, ClipPlanesCullBoxesOnTheirInvisibleSide)
{
    LcLPlane3f plane(LcLUnitVec3f(1, 0, 0), 0.0); // keeps x >= 0
    LcOcTravTransform clipped(Identity(), &plane, 1);
    LcOcRenderTravCull cull(&m_frustum, &clipped);
    EXPECT_EQ(cull.ClipPlaneCull(TestBox(-2, 0, -10, -1, 1, -9)), 1);
    EXPECT_EQ(cull.ClipPlaneCull(TestBox(-2, 0, -10, 1, 1, -9)), 0);
    EXPECT_EQ(cull.ClipPlaneIntersect(TestBox(-2, 0, -10, 1, 1, -9)), 1);
    EXPECT_EQ(cull.ClipPlaneIntersect(TestBox(1, 0, -10, 2, 1, -9)), 0);
    EXPECT_EQ(m_cull.ClipPlaneCull(TestBox(-2, 0, -10, -1, 1, -9)), 0); // no planes

    LcOcStaticLeaf *n = Node(TestBox(-2, 0, -10, -1, 1, -9));
    EXPECT_EQ(cull.CalcPriority(&m_traversal, 1, n, 7, &m_data), 0);
    EXPECT_EQ(n->GetFrameId(), LcOcRenderTraversal::GetFrameId());
}

TEST_F(CullPriorityTest, NearPlaneForcedNodesAndCallbacks)
{
    // Straddling the near plane under distance priority: 1e-10 × d.
    LcOcStaticLeaf *straddle = Node(TestBox(-1, -1, -5, 1, 1, 0.5));
    ASSERT_EQ(Test(straddle), 1);
    EXPECT_NEAR(m_data.m_priority, 1e-10 * -1.5, 1e-20);
    EXPECT_LT(m_data.m_priority, 0.0);
    EXPECT_EQ(m_data.m_bits & 4, 4); // may still reach behind the eye

    // Forced: -2 whatever its distance.
    LcOcStaticLeaf *forced = Node(TestBox(-1, -1, -50, 1, 1, -40));
    forced->GetChild(0)->SetForceRender(1);
    forced->Update();
    ASSERT_EQ(Test(forced), 1);
    EXPECT_DOUBLE_EQ(m_data.m_priority, -2.0);

    // A callback sees the filled data and decides.
    struct Seen
    {
        double priority = 0;
        int calls = 0;
    } seen;
    m_traversal.SetDynamicPriorityCallback(
        [](const LcOcTraversable *, LcOcRenderTravCullData *d, void *p) {
            auto *s = static_cast<Seen *>(p);
            s->priority = d->m_priority;
            ++s->calls;
            return 0;
        },
        &seen);
    EXPECT_EQ(Test(Node(TestBox(-1, -1, -11, 1, 1, -9))), 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_NEAR(seen.priority, 8.0, 1e-9);
}

TEST_F(CullPriorityTest, SecondaryScalesMultiplyThePriority)
{
    const double dt[3] = {10, 100, 1000};
    const double ds[3] = {0.1, 0.25, 0.5};
    m_traversal.SetDistanceScales(dt, ds, 3);
    const double hs[2] = {0.001, 1000};
    m_traversal.SetHysteresisScales(hs, 2);
    m_traversal.SetSecondary(LcOcRenderTraversal::eSECONDARY_DISTANCE_SCALES |
                             LcOcRenderTraversal::eSECONDARY_HYSTERESIS_SCALES);
    LcOcStaticLeaf *n = Node(TestBox(-1, -1, -51, 1, 1, -49)); // d = 48
    n->SetHysteresisId(LcOcRenderTraversal::GetFrameId() - 1); // reached in the previous frame: k = 0
    ASSERT_EQ(Test(n), 1);
    EXPECT_NEAR(m_data.m_priority, 48.0 * 0.25 * 0.001, 1e-12);
    n->SetHysteresisId(LcOcRenderTraversal::GetFrameId() - 2); // k = 1
    ASSERT_EQ(Test(n), 1);
    EXPECT_NEAR(m_data.m_priority, 48.0 * 0.25 * 1000, 1e-6);
    n->SetHysteresisId(LcOcRenderTraversal::GetFrameId() - 3); // k = 2: beyond the table
    ASSERT_EQ(Test(n), 1);
    EXPECT_NEAR(m_data.m_priority, 48.0 * 0.25, 1e-9);
}

} // namespace
