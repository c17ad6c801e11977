// The cull priority test of one node in the default view (eye at the
// origin looking down −z, near plane 1, 1000 by 1000 pixels).

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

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

// The cull box is the bounding box rounded outwards to floats, as tight as
// floats allow: each minimum the largest float not above it, each maximum
// the smallest float not below it.
TEST(CullBox, HoldsTheExactBoxWithinOneFloatStep)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *m_what;
        LcLBox3f m_box;
    } cases[] = {
        {"floats", TestBox(-1, -2.5, -11, 1, 0.25, -9)},
        {"tenths", TestBox(-0.1, 0.1, -10.3, 0.7, 0.3, -9.9)},
        {"thirds, far away",
         TestBox(1e5 / 3, -1e5 / 3, -7e6 / 3, 1e5 / 3 + 1e-3, -1e5 / 3 + 1e-3, -7e6 / 3 + 1e-3)},
        {"tiny", TestBox(1e-30 / 3, -1e-40 / 3, 0, 2e-30 / 3, 1e-40 / 3, 1e-45)},
        {"beyond the float range", TestBox(-1e300, -1e39, 1e39, 1e300, 1e39, 2e39)},
        {"infinite", TestBox(-inf, -1, -1, inf, 1, 1)},
        {"point", TestBox(0.1, 0.2, 0.3, 0.1, 0.2, 0.3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        LcOcTraversable node(c.m_box, 1.0, 1, 1);
        const LcOcTraversable::CullBox &cb = node.GetCullBox();
        for (int i = 0; i < 3; ++i) {
            const double lo = c.m_box.GetMin()[i], hi = c.m_box.GetMax()[i];
            EXPECT_LE(double(cb.m_min[i]), lo) << i;
            EXPECT_GE(double(cb.m_max[i]), hi) << i;
            // One step inwards no longer holds the box.
            if (std::isfinite(cb.m_min[i]) && lo < double(std::numeric_limits<float>::max())) {
                EXPECT_GT(double(std::nextafter(cb.m_min[i], HUGE_VALF)), lo) << i;
            }
            if (std::isfinite(cb.m_max[i]) && hi > -double(std::numeric_limits<float>::max())) {
                EXPECT_LT(double(std::nextafter(cb.m_max[i], -HUGE_VALF)), hi) << i;
            }
        }
    }

    // Empty stays empty, however close the ends, and every way of setting
    // the box keeps the cull box with it.
    LcOcTraversable node(TestBox(1.0 + 1e-12, 0, 0, 1.0, 1, 1), 1.0, 1, 1);
    EXPECT_GT(node.GetCullBox().m_min[0], node.GetCullBox().m_max[0]);
    node.SetBoundingBox(TestBox(0.1, 0.1, 0.1, 0.2, 0.2, 0.2));
    EXPECT_LE(double(node.GetCullBox().m_min[0]), 0.1);
    EXPECT_GE(double(node.GetCullBox().m_max[2]), 0.2);
    LcOcTraversable copy(node);
    EXPECT_EQ(copy.GetCullBox().m_max[2], node.GetCullBox().m_max[2]);
    LcOcTraversable assigned;
    EXPECT_GT(assigned.GetCullBox().m_min[0], assigned.GetCullBox().m_max[0]);
    assigned = node;
    EXPECT_EQ(assigned.GetCullBox().m_min[1], node.GetCullBox().m_min[1]);
}

// The priority test reads the cull box. Over random boxes with coordinates
// that floats do not hold, at the edges of the view, the near plane and a
// clip plane, of every primitive kind and size: whenever the exact box is
// entered the cull box is too, and its priority is no later (a larger box
// projects larger and nearer) and within float rounding of the exact one.
TEST_F(CullPriorityTest, CullBoxCullsNothingTheExactBoxKeeps)
{
    LcLPlane3f plane(LcLUnitVec3f(0.6, 0.8, 0), 0.1234567); // keeps 0.6x + 0.8y >= 0.1234567
    LcOcTravTransform clipped(Identity(), &plane, 1);
    LcOcRenderTravCull clipped_cull(&m_frustum, &clipped);
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const unsigned prims[3] = {1, 2, 4};
    int entered = 0, culled = 0;
    for (int primary :
         {int(LcOcRenderTraversal::ePRIORITY_AREA), int(LcOcRenderTraversal::ePRIORITY_DISTANCE)}) {
        m_traversal.SetPrimary(primary);
        for (int i = 0; i < 20000; ++i) {
            // Depths from behind the eye to far away; lateral positions
            // around the frustum's edges (tan 0.5 = 0.546 of the depth);
            // sizes from well below a pixel to several units.
            const double z = -std::exp(3.0 * unit(random) + 2.0) + 1.5 * unit(random);
            const double edge = 0.5463 * std::fabs(z);
            const double x =
                edge * (1.0 + 0.05 * unit(random)) * (unit(random) < 0 ? -1 : 1) + 0.1 * unit(random);
            const double y = edge * unit(random) * 1.02;
            const double s = std::exp(4.0 * unit(random) - 3.0);
            const LcLBox3f exact = TestBox(x, y, z, x + s * (1.1 + unit(random)),
                                           y + s * (1.1 + unit(random)), z + s * (1.1 + unit(random)));
            LcOcTraversable node(exact, 1.0, 10, prims[i % 3]);
            const LcOcRenderTravCull &cull = (i & 8) ? clipped_cull : m_cull;
            LcOcRenderTravCullData by_exact{}, by_cull_box{};
            const int kept = cull.CalcPriority(&m_traversal, 0, &node, exact, 7, &by_exact);
            const int kept_cull_box = cull.CalcPriority(&m_traversal, 0, &node, 7, &by_cull_box);
            entered += kept;
            culled += !kept;
            if (!kept)
                continue;
            ASSERT_TRUE(kept_cull_box) << "box " << i << " at z " << z;
            if (by_exact.m_bits == 0 && by_exact.m_distance > 1e-3) {
                // Wholly in view and in front of the eye, where the
                // projection is smooth, the cull box is larger by up to a
                // float step of the coordinates on each side: relative to
                // the box's size for its area, to its distance for its
                // distance.
                double size = DBL_MAX, far = 0.0;
                for (int k = 0; k < 3; ++k) {
                    size = std::fmin(size, exact.GetMax()[k] - exact.GetMin()[k]);
                    far =
                        std::fmax(far, std::fmax(std::fabs(exact.GetMin()[k]), std::fabs(exact.GetMax()[k])));
                }
                const double step = 4.0 * FLT_EPSILON * far;
                const double tolerance = step / size + step / by_exact.m_distance + 1e-9;
                EXPECT_LE(by_cull_box.m_priority, by_exact.m_priority * (1.0 + 1e-12)) << i;
                EXPECT_NEAR(by_cull_box.m_priority, by_exact.m_priority,
                            tolerance * std::fabs(by_exact.m_priority))
                    << i;
            }
        }
    }
    // Both outcomes are common, so the comparison means something.
    EXPECT_GT(entered, 5000);
    EXPECT_GT(culled, 5000);
}

} // namespace
