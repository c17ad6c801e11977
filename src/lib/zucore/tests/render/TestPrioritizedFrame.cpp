// Frames of the prioritized traversal over a static hierarchy with a
// simulated clock: order of drawing, culling, budget, developing pictures,
// continuations and the adaptive frame-time control.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "ZucoreTestSupport.h"
#include "error/LcUError.h"
#include "render/FrameTestScene.h"

namespace
{

class PrioritizedFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_traversal = new LcOcPrioritizedTraversal(&m_context);
        m_context.m_traversal = m_traversal;
        m_traversal->SetPrimary(LcOcRenderTraversal::ePRIORITY_DISTANCE);
        m_traversal->SetSecondary(0);
    }
    void TearDown() override { delete m_traversal; }

    std::vector<int> DrawnIds(size_t from = 0) const
    {
        std::vector<int> ids;
        for (size_t i = from; i < m_context.m_drawn.size(); ++i)
            ids.push_back(m_context.m_drawn[i]->m_id);
        return ids;
    }

    FrameTestEnvironment m_env;
    CostContext m_context;
    LcOcPrioritizedTraversal *m_traversal = nullptr;
    CostScene m_scene;
};

// Counts the precondition warnings of the render traversal while it lives.
struct PreconditionPosts
{
    static int &Count()
    {
        static int s_count = 0;
        return s_count;
    }
    static int Handler(int, const LcUComponent *, int, const void *, const char *)
    {
        ++Count();
        return 1;
    }
    PreconditionPosts()
    {
        Count() = 0;
        LcUError::SetHandler(&Handler, LcUError::ePRECONDITION, LcOcRenderTraversal::GetComponent());
    }
    ~PreconditionPosts()
    {
        LcUError::RemoveHandler(LcUError::ePRECONDITION, LcOcRenderTraversal::GetComponent());
    }
};

// The smallest render traversal: its walk draws nothing. Unlike the
// prioritized traversal it can be copied.
class CopyableTraversal : public LcOcRenderTraversal
{
public:
    using LcOcRenderTraversal::CalcRunningAverageTraversalFactor;
    using LcOcRenderTraversal::LcOcRenderTraversal;

protected:
    void StartRender(LcOcTraversable *) override {}
    int EndRender() override { return 1; }
};

double Distance(const CostShape *s)
{
    // Distance of the box from the near plane z = -1 of the default camera.
    return -s->m_box.GetMax()[2] - 1.0;
}

TEST_F(PrioritizedFrameTest, FullFrameDrawsNearestFirstAndSkipsCulledNodes)
{
    m_scene.Build(&m_context, 300, 10, 1.0, -20.0);
    // One shape far to the left, one behind the eye: never drawn.
    auto *left = new CostShape(TestBox(-500, 0, -30, -499, 1, -29), &m_context, 1000);
    auto *behind = new CostShape(TestBox(0, 0, 5, 1, 1, 6), &m_context, 1001);
    LcOcShape *a[1] = {left};
    LcOcShape *b[1] = {behind};
    m_scene.Add(new LcOcStaticLeaf(a, 1));
    m_scene.Add(new LcOcStaticLeaf(b, 1));

    m_traversal->Apply(m_scene.m_root);

    const std::vector<int> ids = DrawnIds();
    ASSERT_EQ(ids.size(), 300u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1000), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1001), 0);
    EXPECT_EQ(m_traversal->GetTrisFrustumCulled(), 200u);
    // Nearest first: the distances never decrease.
    for (size_t i = 1; i < m_context.m_drawn.size(); ++i)
        EXPECT_LE(Distance(m_context.m_drawn[i - 1]), Distance(m_context.m_drawn[i]) + 1e-9) << i;
    EXPECT_TRUE(m_context.m_redraws.empty());
    EXPECT_FALSE(m_traversal->IsFrameClipped());
    EXPECT_EQ(m_traversal->GetShapesRendered(), 300u);
    EXPECT_EQ(m_traversal->GetLeavesRendered(), 300u);
    // Every node of the frame ends with the frame's number and no traversed bit.
    for (CostShape *s : m_scene.m_shapes)
        EXPECT_EQ(s->GetFrameId(), LcOcRenderTraversal::GetFrameId());
    EXPECT_FALSE(m_scene.m_root->IsTraversed());
}

TEST_F(PrioritizedFrameTest, AreaPrioritizationDrawsLargestFirst)
{
    m_traversal->SetPrimary(LcOcRenderTraversal::ePRIORITY_AREA);
    m_scene.Build(&m_context, 3, 3);
    // Same size, different depths: the nearest projects largest.
    m_scene.m_shapes[0]->m_box = TestBox(-1, -1, -40, 0, 0, -39);
    m_scene.m_shapes[1]->m_box = TestBox(-1, -1, -10, 0, 0, -9);
    m_scene.m_shapes[2]->m_box = TestBox(-1, -1, -20, 0, 0, -19);
    for (CostShape *s : m_scene.m_shapes)
        s->Notify(LcOcBaseTraversable::eMOD_BOX);
    m_traversal->Apply(m_scene.m_root);
    EXPECT_EQ(DrawnIds(), (std::vector<int>{1, 2, 0}));
}

// Equal priorities are drawn in the order the walk's rules fix: among
// waiting siblings the first of equal ones in the list comes first, and a
// suspended group goes back ahead of the siblings whose priority equals its
// new one.
TEST_F(PrioritizedFrameTest, EqualPrioritiesKeepTheWalkOrder)
{
    m_traversal->SetPrimary(LcOcRenderTraversal::ePRIORITY_AREA);
    auto leaf = [&](const LcLBox3f &box, int id) -> LcOcTraversable * {
        LcOcShape *one[1] = {new CostShape(box, &m_context, id)};
        return new LcOcStaticLeaf(one, 1);
    };
    auto group = [](std::vector<LcOcTraversable *> children) {
        return new LcOcStaticGroup(children.data(), int(children.size()));
    };
    struct Case
    {
        const char *m_name;
        std::vector<int> m_order;
    };
    const Case cases[] = {
        // Five equal cubes: the list after the children's priority tests
        // holds the first one tested (the last appended) and then the
        // others in the order they were passed over.
        {"equal leaves", {4, 0, 1, 2, 3}},
        // G holds X and a tiny W and is larger on the screen than L1, which
        // is larger than X; L2 mirrors X. G is opened first and suspended
        // with X's priority, equal to L2's: X comes before L2.
        {"suspended group", {2, 0, 3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_name);
        m_context.m_drawn.clear();
        LcOcTraversable *root;
        if (c.m_order.size() == 5) {
            std::vector<LcOcTraversable *> leaves;
            for (int i = 0; i < 5; ++i)
                leaves.push_back(leaf(TestBox(-1, -1, -11, 0, 0, -10), i));
            root = group(leaves);
        } else {
            LcOcTraversable *g = group({leaf(TestBox(-2, 0, -11, -1, 1, -10), 0),
                                        leaf(TestBox(-2, 3, -11, -1.95, 3.05, -10.95), 1)});
            root = group(
                {g, leaf(TestBox(3, 0, -11, 4.5, 1.5, -10), 2), leaf(TestBox(1, 0, -11, 2, 1, -10), 3)});
        }
        root->Update();
        m_traversal->Apply(root);
        EXPECT_EQ(DrawnIds(), c.m_order);
        delete root;
    }
}

TEST_F(PrioritizedFrameTest, EmptyRootEndsTheFrameNormally)
{
    LcOcStaticGroup empty;
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    m_traversal->Apply(&empty);
    EXPECT_TRUE(m_context.m_drawn.empty());
    EXPECT_EQ(m_context.m_frames, 1);
    EXPECT_TRUE(m_context.m_redraws.empty());
    EXPECT_GE(m_traversal->GetLoad(), 0.0);
}

TEST_F(PrioritizedFrameTest, InteractiveFrameStopsAtBudgetAndContinuationsFinishThePicture)
{
    m_scene.Build(&m_context, 400, 10, 1.0, -20.0);
    m_context.m_shape_cost = 0.001; // 400 shapes: 0.4 s, four times the target
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_COUNT);
    m_traversal->SetLowBand(0.8);
    m_traversal->SetHighBand(0.95);
    m_traversal->StartInteractive();

    m_traversal->Apply(m_scene.m_root);
    const size_t first = m_context.m_drawn.size();
    EXPECT_TRUE(m_traversal->IsFrameClipped());
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 400u);
    // The walk stops once the high band time of the budget is spent.
    EXPECT_LE(m_traversal->GetLastFrameTime(), 0.1 * 0.95 + 0.0015);
    ASSERT_EQ(m_context.m_redraws.size(), 1u);
    EXPECT_EQ(m_context.m_redraws[0], LcOcContext::eCONTINUE_FRAME);
    EXPECT_DOUBLE_EQ(m_traversal->GetLoad(), 2.0);
    // What was drawn is the nearest part of the scene.
    double worst_drawn = 0.0;
    for (size_t i = 0; i < first; ++i)
        worst_drawn = std::max(worst_drawn, Distance(m_context.m_drawn[i]));
    for (CostShape *s : m_scene.m_shapes)
        if (!std::count(m_context.m_drawn.begin(), m_context.m_drawn.end(), s)) {
            EXPECT_GE(Distance(s), worst_drawn - 1e-9);
        }

    // Continuations keep the frame number: what was finished is not drawn again.
    m_traversal->EndInteractive();
    m_traversal->SetFrameType(LcOcRenderTraversal::eFRAME_SAME_ID);
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    int frames = 1;
    while (m_context.m_drawn.size() < 400 && frames < 20) {
        const size_t before = m_context.m_drawn.size();
        m_traversal->Apply(m_scene.m_root);
        EXPECT_GT(m_context.m_drawn.size(), before);
        ++frames;
    }
    EXPECT_GT(frames, 2);
    std::vector<int> ids = DrawnIds();
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(ids.size(), 400u);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(ids[i], i);
    // The picture is complete: one more continuation draws nothing.
    m_traversal->Apply(m_scene.m_root);
    EXPECT_EQ(m_context.m_drawn.size(), 400u);
}

TEST_F(PrioritizedFrameTest, LongFullQualityFrameShowsItsPictureOnceAndAsksForContinuation)
{
    m_scene.Build(&m_context, 300);
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_ADAPTIVE);
    m_traversal->SetDevelopFrame(1);
    m_traversal->SetLowBand(0.8);
    m_traversal->SetHighBand(0.95);

    // No interaction: the frame is drawn whole, its picture shown once.
    m_traversal->Apply(m_scene.m_root);
    EXPECT_FALSE(m_traversal->IsInteractive());
    EXPECT_EQ(m_context.m_drawn.size(), 300u);
    EXPECT_EQ(m_context.m_shows, 1);
    EXPECT_TRUE(m_traversal->IsFrameShown());
    EXPECT_TRUE(m_context.m_redraws.empty());

    // Interaction waiting: the frame is cut after its budget and continued.
    m_context.m_pending = 1;
    m_context.m_drawn.clear();
    m_traversal->Apply(m_scene.m_root);
    EXPECT_EQ(m_context.m_shows, 2);
    EXPECT_TRUE(m_traversal->IsFrameClipped());
    EXPECT_LT(m_context.m_drawn.size(), 300u);
    ASSERT_EQ(m_context.m_redraws.size(), 1u);
    EXPECT_EQ(m_context.m_redraws[0], LcOcContext::eCONTINUE_FRAME);
}

TEST_F(PrioritizedFrameTest, PolicyNeverIsNotClippedAndPolicyInterruptOnlyByInteraction)
{
    m_scene.Build(&m_context, 200);
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_NEVER);
    m_traversal->Apply(m_scene.m_root);
    EXPECT_EQ(m_context.m_drawn.size(), 200u);
    EXPECT_EQ(m_traversal->GetTriangleLimit(), 4294967295u);
    EXPECT_DOUBLE_EQ(m_traversal->GetStress(), 1.0);

    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_INTERRUPT);
    m_context.m_drawn.clear();
    m_traversal->Apply(m_scene.m_root); // 0.2 s, no interaction: elapsed time alone clips nothing
    EXPECT_EQ(m_context.m_drawn.size(), 200u);
    m_context.m_pending = 1;
    m_context.m_drawn.clear();
    m_traversal->Apply(m_scene.m_root);
    EXPECT_TRUE(m_traversal->IsFrameClipped());
    EXPECT_LT(m_context.m_drawn.size(), 200u);
}

// With a fixed cost per shape and a scene four times too heavy, interactive
// frames settle inside the bands of the budget.
TEST_F(PrioritizedFrameTest, AdaptiveBudgetSettlesWithinTheBands)
{
    m_scene.Build(&m_context, 400, 10, 1.0, -20.0);
    m_context.m_shape_cost = 0.001;
    m_context.m_end_cost = 0.0005;
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    m_traversal->SetLowBand(0.8);
    m_traversal->SetHighBand(0.95);
    std::vector<double> times;
    for (int frame = 0; frame < 40; ++frame) {
        m_traversal->Apply(m_scene.m_root);
        times.push_back(m_traversal->GetLastFrameTime());
        EXPECT_GE(m_traversal->GetStress(), m_traversal->GetMinStress());
        EXPECT_LE(m_traversal->GetStress(), m_traversal->GetMaxStress());
        EXPECT_GT(m_traversal->GetTraversalFactor(), 0.0);
        EXPECT_LE(m_traversal->GetTraversalFactor(), 1.0);
    }
    std::vector<double> last(times.end() - 15, times.end());
    std::sort(last.begin(), last.end());
    const double median = last[last.size() / 2];
    const double target = m_traversal->GetTargetFrameTime();
    EXPECT_GE(median, 0.8 * target * m_traversal->GetTraversalFactor() - 0.002) << median;
    EXPECT_LE(median, target) << median;
    // Every frame of the too heavy scene is cut short: load 2. The walk time
    // stays within the budget, so the traversal factor stays whole, and the
    // triangle target learnt from the samples is in force.
    EXPECT_DOUBLE_EQ(m_traversal->GetLoad(), 2.0);
    EXPECT_DOUBLE_EQ(m_traversal->GetTraversalFactor(), 1.0);
    EXPECT_NE(m_traversal->GetTriangleTarget(), 4294967295u);
    EXPECT_GE(m_traversal->GetTriangleLimit(), m_traversal->GetTriangleTarget());
}

// The stress state machine, driven by frames of an empty scene whose
// drawing takes a scripted time, so that each load is exact.
TEST_F(PrioritizedFrameTest, StressRaisesBisectsAndHolds)
{
    LcOcStaticGroup root;
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    m_traversal->SetMaxStress(100.0);
    // Each frame draws nothing and ends after load × target seconds; the
    // stress of a frame is stepped on the load of the frame before.
    auto frame = [&](double load) {
        m_context.m_end_cost = load * 0.1;
        m_traversal->Apply(&root);
        EXPECT_NEAR(m_traversal->GetLoad(), load, 1e-5);
    };
    const double tol = 1e-4;
    frame(0.9); // no load measured yet: the machine stays at its start
    EXPECT_EQ(m_traversal->GetStressState(), 0);
    EXPECT_DOUBLE_EQ(m_traversal->GetStress(), 1.0);
    frame(0.9); // 0.9 lies in [0.8, 1.0]: steady
    EXPECT_EQ(m_traversal->GetStressState(), 4);
    frame(3.0);
    EXPECT_EQ(m_traversal->GetStressState(), 4);
    frame(0.5); // 3 from steady: 1 × 3 / 0.9
    EXPECT_EQ(m_traversal->GetStressState(), 1);
    EXPECT_NEAR(m_traversal->GetStress(), 3.0 / 0.9, tol);
    frame(2.5); // 0.5 just after a raise: halfway back to the high mark's stress 1
    EXPECT_EQ(m_traversal->GetStressState(), 3);
    EXPECT_NEAR(m_traversal->GetStress(), (3.0 / 0.9 + 1.0) / 2, tol);
    frame(3.5); // bisecting, 2.5 below the high mark 3: towards the low mark's stress 3 / 0.9
    EXPECT_EQ(m_traversal->GetStressState(), 3);
    const double s3 = ((3.0 / 0.9 + 1.0) / 2 + 3.0 / 0.9) / 2;
    EXPECT_NEAR(m_traversal->GetStress(), s3, tol);
    frame(0.9); // 3.5 above the high mark 2.5: raised by 3.5
    EXPECT_EQ(m_traversal->GetStressState(), 1);
    EXPECT_NEAR(m_traversal->GetStress(), s3 * 3.5, tol);

    // The stress never leaves [min, max].
    m_traversal->SetMaxStress(16.0);
    frame(9.0);
    frame(9.0);
    EXPECT_DOUBLE_EQ(m_traversal->GetStress(), 16.0);

    // Held stress: load -2, stress unchanged.
    m_traversal->SetHoldStress(1);
    m_traversal->InitTraversal();
    EXPECT_DOUBLE_EQ(m_traversal->GetLoad(), -2.0);
    EXPECT_DOUBLE_EQ(m_traversal->GetStress(), 16.0);

    // Full-quality frames: load -1, stress 1.
    m_traversal->SetHoldStress(0);
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_NEVER);
    m_traversal->InitTraversal();
    EXPECT_DOUBLE_EQ(m_traversal->GetLoad(), -1.0);
    EXPECT_DOUBLE_EQ(m_traversal->GetStress(), 1.0);
    EXPECT_EQ(m_traversal->GetTriangleLimit(), 4294967295u);
}

// A scene too heavy for every frame: each frame is cut short (load 2), and
// from the first measured load on every frame raises the stress as the
// state machine's table says, until the maximum.
TEST_F(PrioritizedFrameTest, SceneTooHeavyForEveryFrameRaisesTheStress)
{
    m_scene.Build(&m_context, 400, 10, 1.0, -20.0);
    m_context.m_shape_cost = 0.001; // 400 shapes: 0.4 s, four times the target
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    m_traversal->Apply(m_scene.m_root);
    // Nothing measured before the first frame: its stress stays.
    EXPECT_EQ(m_traversal->GetStressState(), 0);
    EXPECT_DOUBLE_EQ(m_traversal->GetStress(), 1.0);
    int raised = 0;
    for (int frame = 1; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        const double load = m_traversal->GetLoad();
        const double stress = m_traversal->GetStress();
        ASSERT_GT(load, m_traversal->GetHighLoad());
        m_traversal->Apply(m_scene.m_root);
        EXPECT_EQ(m_traversal->GetStressState(), 1);
        EXPECT_DOUBLE_EQ(m_traversal->GetStress(),
                         std::min(m_traversal->GetMaxStress(), stress * std::max(load, 2.0)));
        raised += m_traversal->GetStress() > stress;
    }
    EXPECT_GE(raised, 4);
    EXPECT_DOUBLE_EQ(m_traversal->GetStress(), m_traversal->GetMaxStress());
}

// Frame-time settings that would break the budget are refused: the old
// value stays, the setter returns 0 and posts a precondition warning. The
// cases run in order, each on the values the ones before it left.
TEST_F(PrioritizedFrameTest, FrameTimeSettersRefuseValuesOutsideTheirRange)
{
    PreconditionPosts posts;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    LcOcRenderTraversal *t = m_traversal;
    struct Setting
    {
        int (LcOcRenderTraversal::*set)(double);
        double (LcOcRenderTraversal::*get)() const;
    };
    const Setting target = {&LcOcRenderTraversal::SetTargetFrameTime,
                            &LcOcRenderTraversal::GetTargetFrameTime};
    const Setting low = {&LcOcRenderTraversal::SetLowBand, &LcOcRenderTraversal::GetLowBand};
    const Setting high = {&LcOcRenderTraversal::SetHighBand, &LcOcRenderTraversal::GetHighBand};
    struct Case
    {
        const char *what;
        const Setting &setting;
        double value;
        int accepted;
    } cases[] = {
        {"target", target, 0.05, 1},
        {"zero target", target, 0.0, 0},
        {"negative target", target, -0.1, 0},
        {"NaN target", target, nan, 0},
        {"infinite target", target, inf, 0},
        {"low band below the high band", low, 0.8, 1},
        {"high band above the low band", high, 0.95, 1},
        {"low band above the high band", low, 0.96, 0},
        {"high band below the low band", high, 0.7, 0},
        {"low band equal to the high band", low, 0.95, 1},
        {"zero low band", low, 0.0, 0},
        {"negative low band", low, -0.5, 0},
        {"NaN low band", low, nan, 0},
        {"NaN high band", high, nan, 0},
        {"infinite high band", high, inf, 0},
        {"high band raised", high, 1.2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double before = (t->*c.setting.get)();
        const int warnings = PreconditionPosts::Count();
        EXPECT_EQ((t->*c.setting.set)(c.value), c.accepted);
        const double now = (t->*c.setting.get)();
        const double expected = c.accepted ? c.value : before;
        EXPECT_EQ(std::memcmp(&now, &expected, sizeof now), 0) << now;
        EXPECT_EQ(PreconditionPosts::Count(), warnings + !c.accepted);
    }
    EXPECT_LE(t->GetLowBand(), t->GetHighBand());

    // The refused NaN target did not take: a heavy interactive frame is still cut.
    m_scene.Build(&m_context, 400, 10, 1.0, -20.0);
    t->SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    EXPECT_EQ(t->SetTargetFrameTime(nan), 0);
    m_traversal->Apply(m_scene.m_root);
    EXPECT_TRUE(m_traversal->IsFrameClipped());
    EXPECT_LT(m_context.m_drawn.size(), 400u);
}

// A copy, made by construction or by assignment, takes every field and holds
// a history of traversal factors of its own.
TEST_F(PrioritizedFrameTest, CopiesTakeEveryFieldAndTheirOwnFactorHistory)
{
    CopyableTraversal original(&m_context);
    original.SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    original.SetTargetFrameTime(0.04);
    original.SetLowBand(0.7);
    original.SetHighBand(0.9);
    original.SetCullArea(3.5);
    original.SetMaxStress(7.0);
    const double thresholds[2] = {10, 20};
    const double scales[2] = {0.5, 0.25};
    original.SetAreaScales(thresholds, scales, 2);
    original.StartInteractive();
    LcOcStaticGroup root;
    // Frames of scripted length give the timing, load, stress and history
    // fields values of their own.
    for (double cost : {0.02, 0.09, 0.01}) {
        m_context.m_end_cost = cost;
        original.Apply(&root);
    }
    original.IncTrisRendered(77);
    ASSERT_NEAR(original.GetLoad(), 0.01 / 0.04, 1e-6);

    CopyableTraversal constructed(original);
    CopyableTraversal assigned(nullptr);
    assigned = original;
    for (CopyableTraversal *copy : {&constructed, &assigned}) {
        EXPECT_EQ(copy->GetContext(), original.GetContext());
        EXPECT_EQ(copy->GetPolicy(), original.GetPolicy());
        EXPECT_EQ(copy->GetTargetFrameTime(), original.GetTargetFrameTime());
        EXPECT_EQ(copy->GetLowBand(), original.GetLowBand());
        EXPECT_EQ(copy->GetHighBand(), original.GetHighBand());
        EXPECT_EQ(copy->GetCullArea(), original.GetCullArea());
        EXPECT_EQ(copy->GetMaxStress(), original.GetMaxStress());
        EXPECT_EQ(copy->GetNumAreaScales(), 2);
        EXPECT_EQ(copy->GetAreaScales()[1], 0.25);
        EXPECT_EQ(copy->GetInteractiveCount(), 1);
        EXPECT_EQ(copy->IsInteractive(), original.IsInteractive());
        EXPECT_EQ(copy->GetLastFrameTime(), original.GetLastFrameTime());
        EXPECT_EQ(copy->GetStartTime() - original.GetStartTime(), 0.0);
        EXPECT_EQ(copy->GetTraversalFactor(), original.GetTraversalFactor());
        EXPECT_EQ(copy->GetLoad(), original.GetLoad());
        EXPECT_EQ(copy->GetStress(), original.GetStress());
        EXPECT_EQ(copy->GetStressState(), original.GetStressState());
        EXPECT_EQ(copy->GetTriangleTarget(), original.GetTriangleTarget());
        EXPECT_EQ(copy->GetLowBandTime(), original.GetLowBandTime());
        EXPECT_EQ(copy->GetTrisRendered(), 77u);
    }
    // The same factor entering each history gives the same mean, so the
    // histories and their positions were copied; a factor entering the
    // original's history alone leaves the copies' as they were.
    const double mean = original.CalcRunningAverageTraversalFactor(0.25);
    EXPECT_EQ(constructed.CalcRunningAverageTraversalFactor(0.25), mean);
    EXPECT_EQ(assigned.CalcRunningAverageTraversalFactor(0.25), mean);
    original.CalcRunningAverageTraversalFactor(0.125);
    const double next = constructed.CalcRunningAverageTraversalFactor(0.5);
    EXPECT_EQ(assigned.CalcRunningAverageTraversalFactor(0.5), next);
    EXPECT_NE(original.CalcRunningAverageTraversalFactor(0.5), next);
}

TEST_F(PrioritizedFrameTest, TraversalFactorFollowsHowTheFrameSpentItsTime)
{
    m_scene.Build(&m_context, 10);
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    m_traversal->SetLowBand(0.8);
    m_traversal->SetHighBand(0.95);
    // A frame over its time with its drawing after the walk: factor set
    // directly from the low sample, 0.01 s walk of a 0.21 s frame.
    m_context.m_shape_cost = 0.001;
    m_context.m_end_cost = 0.2;
    m_traversal->Apply(m_scene.m_root);
    EXPECT_NEAR(m_traversal->GetTraversalFactor(), 0.01 / 0.21, 1e-5);

    // A partly drawn frame in time: running average of t1 / (t1 + tail / e),
    // at least half the factor.
    m_traversal->SetTraversalFactor(1.0);
    m_context.m_end_cost = 0.01;
    m_context.m_end_result = 0.5;
    m_traversal->Apply(m_scene.m_root);
    const double f = std::max(0.01 / (0.01 + 0.01 / 0.5), 0.5);
    // History: the direct frame did not enter it; it holds 1, 1, 1 and f.
    EXPECT_NEAR(m_traversal->GetTraversalFactor(), (3.0 + f) / 4.0, 1e-5);

    // A dropped frame leaves the factor and asks for a continuation.
    const double before = m_traversal->GetTraversalFactor();
    m_context.m_end_result = -1.0;
    const size_t redraws = m_context.m_redraws.size();
    m_traversal->Apply(m_scene.m_root);
    EXPECT_DOUBLE_EQ(m_traversal->GetTraversalFactor(), before);
    EXPECT_DOUBLE_EQ(m_traversal->GetLoad(), 2.0);
    EXPECT_EQ(m_context.m_redraws.size(), redraws); // policy 1 posts nothing
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_COUNT);
    m_traversal->Apply(m_scene.m_root);
    EXPECT_EQ(m_context.m_redraws.size(), redraws + 1);
}

// A full-quality frame has no budget: however long it takes (here 2 s, the
// whole of a large model), the first budgeted frame after it gets the whole
// budget and the stress it would have had without it, and draws a full
// budget's worth of shapes instead of one or two in a sliver of the target.
TEST_F(PrioritizedFrameTest, LongFullQualityFrameLeavesTheNextBudgetedFrameItsBudget)
{
    m_scene.Build(&m_context, 2000, 10, 1.0, -20.0);
    m_context.m_shape_cost = 0.001;
    const LcOcRenderTraversal::Policy policies[] = {LcOcRenderTraversal::ePOLICY_ADAPTIVE,
                                                    LcOcRenderTraversal::ePOLICY_COUNT};
    for (LcOcRenderTraversal::Policy policy : policies) {
        SCOPED_TRACE(policy);
        LcOcPrioritizedTraversal t(&m_context);
        m_context.m_traversal = &t;
        t.SetPolicy(policy);
        t.SetPrimary(LcOcRenderTraversal::ePRIORITY_DISTANCE);
        t.SetSecondary(0);
        t.SetLowBand(0.8);
        t.SetHighBand(0.95);
        t.SetDevelopFrame(1);

        t.Apply(m_scene.m_root);
        ASSERT_FALSE(t.IsInteractive());
        ASSERT_FALSE(t.IsFrameClipped());
        ASSERT_EQ(t.GetShapesRendered(), 2000u);
        ASSERT_NEAR(t.GetLastFrameTime(), 2.0, 1e-6);
        EXPECT_DOUBLE_EQ(t.GetTraversalFactor(), 1.0);

        t.StartInteractive();
        t.Apply(m_scene.m_root);
        EXPECT_TRUE(t.IsInteractive());
        EXPECT_DOUBLE_EQ(t.GetTraversalBudget(), 0.1);
        EXPECT_DOUBLE_EQ(t.GetStress(), 1.0);
        EXPECT_TRUE(t.IsFrameClipped());
        // The walk stops in the high band: about 95 shapes of 1 ms each.
        EXPECT_GE(t.GetShapesRendered(), 80u);
        EXPECT_GE(t.GetLastFrameTime(), 0.08);
        EXPECT_LE(t.GetLastFrameTime(), 0.095 + 0.001 + 1e-9);
        t.EndInteractive();
        m_context.m_traversal = m_traversal;
    }
}

TEST_F(PrioritizedFrameTest, SettingsGuardTheirRanges)
{
    m_traversal->SetTraversalFactor(0.5);
    m_traversal->SetTraversalFactor(0.0);
    m_traversal->SetTraversalFactor(1.5);
    EXPECT_DOUBLE_EQ(m_traversal->GetTraversalFactor(), 0.5);

    // Scale tables never take more than five entries, whatever the count.
    const double thresholds[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const double scales[8] = {.1, .2, .3, .4, .5, .6, .7, .8};
    m_traversal->SetAreaScales(thresholds, scales, 8);
    EXPECT_EQ(m_traversal->GetNumAreaScales(), 5);
    m_traversal->SetDistanceScales(thresholds, scales, -3);
    EXPECT_EQ(m_traversal->GetNumDistanceScales(), 0);
    m_traversal->SetDistanceScales(nullptr, scales, 3);
    EXPECT_EQ(m_traversal->GetNumDistanceScales(), 0);
    m_traversal->SetHysteresisScales(scales, 1000);
    EXPECT_EQ(m_traversal->GetNumHysteresisScales(), 5);
    EXPECT_DOUBLE_EQ(m_traversal->GetHysteresisScales()[4], 0.5);

    m_traversal->EndInteractive();
    EXPECT_EQ(m_traversal->GetInteractiveCount(), 0);

    LcOcPrioritizedTraversal copy(&m_context);
    copy.CopyConfig(m_traversal);
    EXPECT_EQ(copy.GetNumAreaScales(), 5);
    EXPECT_DOUBLE_EQ(copy.GetTraversalFactor(), 0.5);
}

} // namespace

namespace
{

// A group whose opening costs simulated time, as opening a large group
// costs the walk real time (a priority test per child).
class CostGroup : public LcOcStaticGroup
{
public:
    CostGroup(LcOcTraversable **children, int count, double cost)
        : LcOcStaticGroup(children, count), m_cost(cost)
    {}
    TraversalStatus Prioritized(LcOcPrioritizedTraversal *traversal, LcOcTravState *state) override
    {
        FakeClock::Advance(m_cost);
        ++m_opened;
        return LcOcStaticGroup::Prioritized(traversal, state);
    }
    static int m_opened;

private:
    double m_cost;
};
int CostGroup::m_opened = 0;

// Groups of four, three levels deep, over 64 leaves of one widely spaced
// cube each: every group is larger on the screen than any of these leaves,
// so once the large cube beside the tree is drawn the walk opens all 21
// groups before it reaches another leaf.
LcOcTraversable *BuildCostTree(CostContext *context, std::vector<CostShape *> *shapes, double group_cost)
{
    std::vector<LcOcTraversable *> level;
    for (int i = 0; i < 64; ++i) {
        const double x = (i % 8 - 4) * 3.0, y = (i / 8 - 4) * 3.0;
        auto *shape =
            new CostShape(LcLBox3f(LcLPos3f(x, y, -41.0), LcLPos3f(x + 0.5, y + 0.5, -40.0)), context, i);
        shapes->push_back(shape);
        LcOcShape *one[1] = {shape};
        level.push_back(new LcOcStaticLeaf(one, 1));
    }
    while (level.size() > 1) {
        std::vector<LcOcTraversable *> up;
        for (size_t i = 0; i < level.size(); i += 4)
            up.push_back(new CostGroup(&level[i], 4, group_cost));
        level.swap(up);
    }
    // Beside the tree, one large near cube that is drawn first.
    auto *big = new CostShape(LcLBox3f(LcLPos3f(-8, -8, -31), LcLPos3f(8, 8, -30)), context, 64);
    shapes->push_back(big);
    LcOcShape *one[1] = {big};
    LcOcTraversable *top[2] = {new LcOcStaticLeaf(one, 1), level[0]};
    LcOcTraversable *root = new LcOcStaticGroup(top, 2);
    root->Update();
    return root;
}

} // namespace

TEST_F(PrioritizedFrameTest, FrameOpeningGroupsStopsWithinTheBudget)
{
    std::vector<CostShape *> shapes;
    LcOcTraversable *root = BuildCostTree(&m_context, &shapes, 0.01); // 21 groups: 0.21 s to open
    m_traversal->SetPrimary(LcOcRenderTraversal::ePRIORITY_AREA);
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_COUNT);
    m_traversal->SetLowBand(0.8);
    m_traversal->SetHighBand(0.95);
    m_traversal->StartInteractive();
    CostGroup::m_opened = 0;

    m_traversal->Apply(root);
    EXPECT_TRUE(m_traversal->IsFrameClipped());
    ASSERT_EQ(m_context.m_drawn.size(), 1u);
    EXPECT_EQ(m_context.m_drawn[0]->m_id, 64);
    // The walk stops at the first group opened after the high band time,
    // not once the groups are all open and the first leaf is done.
    EXPECT_LE(m_traversal->GetLastFrameTime(), 0.1 * 0.95 + 0.01 + 1e-9);
    EXPECT_LT(CostGroup::m_opened, 21);
    ASSERT_EQ(m_context.m_redraws.size(), 1u);
    EXPECT_EQ(m_context.m_redraws[0], LcOcContext::eCONTINUE_FRAME);

    // Interactive continuations each draw something new until the picture
    // is complete, however much opening the groups costs them: the walk
    // time they charge to their triangles neither shrinks the triangle
    // limit below a leaf nor raises the stress until the small cubes are
    // culled for size. A continuation whose time runs out before it drew a
    // shape descends straight to a leaf (at most three more groups) instead
    // of opening all that outrank it.
    m_traversal->SetFrameType(LcOcRenderTraversal::eFRAME_SAME_ID);
    int frames = 1;
    while (m_traversal->IsFrameClipped() && frames < 300) {
        const size_t before = m_context.m_drawn.size();
        m_traversal->Apply(root);
        // Only the continuation that finds the picture complete may draw nothing.
        EXPECT_TRUE(m_context.m_drawn.size() > before || !m_traversal->IsFrameClipped())
            << "frame " << frames;
        EXPECT_LE(m_traversal->GetLastFrameTime(), 0.1 * 0.95 + 4 * 0.01 + 0.001 + 1e-9)
            << "frame " << frames;
        ++frames;
    }
    EXPECT_FALSE(m_traversal->IsFrameClipped());
    std::vector<int> ids = DrawnIds();
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(ids.size(), 65u);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(ids[i], i);

    delete root;
}

TEST_F(PrioritizedFrameTest, FrameThatDroppedLeavesForTheTriangleLimitIsClipped)
{
    m_scene.Build(&m_context, 400, 10, 1.0, -20.0);
    m_traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_COUNT);
    m_traversal->SetLowBand(0.8);
    m_traversal->SetHighBand(0.95);
    m_traversal->StartInteractive();
    // The first frame learns how many triangles fit: about 95 shapes of 100.
    m_traversal->Apply(m_scene.m_root);
    ASSERT_TRUE(m_traversal->IsFrameClipped());

    // Then only ten shapes are visible, the nearest far above the limit:
    // the frame has time to spare but cannot draw it.
    for (size_t i = 10; i < m_scene.m_shapes.size(); ++i)
        m_scene.m_shapes[i]->SetHideRender(1);
    m_scene.m_shapes[0]->SetTris(200000);
    m_scene.m_root->Update();
    m_context.m_drawn.clear();
    m_context.m_redraws.clear();
    m_traversal->Apply(m_scene.m_root);
    const unsigned limit = m_traversal->GetTriangleLimit();
    ASSERT_LT(limit, 200000u);
    EXPECT_EQ(m_context.m_drawn.size(), 9u);
    EXPECT_TRUE(m_traversal->IsFrameDropped());
    EXPECT_TRUE(m_traversal->IsFrameClipped());
    ASSERT_EQ(m_context.m_redraws.size(), 1u);
    EXPECT_EQ(m_context.m_redraws[0], LcOcContext::eCONTINUE_FRAME);

    // The frame had time to spare: the limit grows until the shape fits,
    // instead of shrinking with frames that draw ever less.
    m_traversal->Apply(m_scene.m_root);
    EXPECT_GE(m_traversal->GetTriangleLimit(), 2 * limit);
    for (int frames = 0; frames < 10 && m_traversal->IsFrameDropped(); ++frames)
        m_traversal->Apply(m_scene.m_root);
    EXPECT_FALSE(m_traversal->IsFrameDropped());
    EXPECT_NE(std::find(m_context.m_drawn.begin(), m_context.m_drawn.end(), m_scene.m_shapes[0]),
              m_context.m_drawn.end());
}
