// The renderer's progress within a budgeted frame: the estimate of the
// drawing still queued from fences and their times, the frames that count
// that drawing against their budget, and the first budgeted frame after a
// full-quality one, which starts from the full-quality frame's tail.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ZucoreTestSupport.h"
#include "render/FrameTestScene.h"
#include "render/LcOcDrawProgress.h"

namespace
{

// Fences numbered from 1 in the order they are made; the renderer has
// passed every fence up to m_done.
class CountedFences : public LcOcDrawProgress::Fences
{
public:
    void *Insert() override
    {
        if (m_refuse)
            return nullptr;
        return reinterpret_cast<void *>(static_cast<std::uintptr_t>(++m_made));
    }
    int IsSignaled(void *fence) override { return Number(fence) <= m_done; }
    void Delete(void *fence) override
    {
        ++m_deleted;
        m_deleted_numbers.push_back(Number(fence));
    }
    static int Number(void *fence) { return int(reinterpret_cast<std::uintptr_t>(fence)); }

    int m_done = 0;
    int m_made = 0;
    int m_deleted = 0;
    int m_refuse = 0;
    std::vector<int> m_deleted_numbers;
};

TEST(DrawProgressTest, QueuedTimeRunsFromHalfwayBetweenTheRendererBoundsToNow)
{
    CountedFences fences;
    LcOcDrawProgress progress(&fences);
    const struct
    {
        double elapsed;
        int done; // fences the renderer has passed before the mark
        int refuse;
        double queued;
        int pending;
        double reached;
    } steps[] = {
        // Nothing passed: the renderer is at the frame's start.
        {0.00, 0, 0, 0.000, 1, 0.00},
        {0.01, 0, 0, 0.010, 2, 0.00},
        // Past the mark at 0: between it and the pending mark at 0.01.
        {0.02, 1, 0, 0.015, 2, 0.00},
        // Past the marks at 0.01 and 0.02, the new one pending.
        {0.03, 3, 0, 0.005, 1, 0.02},
        // Nothing new passed and no new fence: the pending mark tells.
        {0.05, 3, 1, 0.025, 1, 0.02},
        // Everything passed and no new fence: nothing tells.
        {0.06, 4, 1, -1.0, 0, 0.03},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.elapsed);
        fences.m_done = s.done;
        fences.m_refuse = s.refuse;
        EXPECT_NEAR(progress.Mark(s.elapsed), s.queued, 1e-12);
        EXPECT_EQ(progress.GetPendingMarks(), s.pending);
        EXPECT_DOUBLE_EQ(progress.GetReachedTime(), s.reached);
    }
    // Signalled fences were deleted as they were found, oldest first.
    EXPECT_EQ(fences.m_made, 4);
    EXPECT_EQ(fences.m_deleted_numbers, (std::vector<int>{1, 2, 3, 4}));
    progress.Clear();
    EXPECT_EQ(fences.m_deleted, 4);
}

TEST(DrawProgressTest, ClearDeletesPendingFencesAndStartsANewFrame)
{
    CountedFences fences;
    LcOcDrawProgress progress(&fences);
    // More marks than may be pending: the extra ones make no fence.
    for (int i = 0; i < LcOcDrawProgress::kMaxMarks + 3; ++i)
        EXPECT_NEAR(progress.Mark(0.01 * i), 0.01 * i, 1e-12);
    EXPECT_EQ(fences.m_made, LcOcDrawProgress::kMaxMarks);
    EXPECT_EQ(progress.GetPendingMarks(), LcOcDrawProgress::kMaxMarks);
    fences.m_done = 2;
    // Two passed: the marks at 0 and 0.01; halfway to the one at 0.02.
    EXPECT_NEAR(progress.Mark(0.5), 0.5 - 0.015, 1e-12);
    EXPECT_EQ(fences.m_made, LcOcDrawProgress::kMaxMarks + 1);
    progress.Clear();
    EXPECT_EQ(fences.m_deleted, fences.m_made);
    EXPECT_EQ(progress.GetPendingMarks(), 0);
    EXPECT_DOUBLE_EQ(progress.GetReachedTime(), 0.0);
    // The next frame starts from its own start again.
    EXPECT_NEAR(progress.Mark(0.004), 0.002, 1e-12);
    fences.m_done = fences.m_made;
    EXPECT_NEAR(progress.Mark(0.010), 0.003, 1e-12);
    progress.Clear();
    EXPECT_EQ(fences.m_deleted, fences.m_made);
}

// Fences on the simulated clock: the renderer finishes each piece of drawing
// m_lag seconds after it was submitted.
class LaggingFences : public LcOcDrawProgress::Fences
{
public:
    void *Insert() override
    {
        m_signal_at.push_back(FakeClock::Now() + m_lag);
        ++m_alive;
        return reinterpret_cast<void *>(static_cast<std::uintptr_t>(m_signal_at.size()));
    }
    int IsSignaled(void *fence) override
    {
        return FakeClock::Now() >= m_signal_at[reinterpret_cast<std::uintptr_t>(fence) - 1];
    }
    void Delete(void *) override { --m_alive; }

    double m_lag = 0.0;
    int m_alive = 0;
    std::vector<double> m_signal_at;
};

// A context whose renderer lags behind the drawing calls; its EndRender
// waits for the renderer, so every frame ends m_lag after its walk.
class LaggingContext : public CostContext
{
public:
    LaggingContext() { m_end_cost = m_fences.m_lag; }
    double MarkDrawProgress(double elapsed) override
    {
        if (!m_with_fences)
            return -1.0;
        ++m_marks;
        return m_progress.Mark(elapsed);
    }
    double EndRender() override
    {
        const double e = CostContext::EndRender();
        m_progress.Clear();
        return e;
    }
    void SetLag(double lag)
    {
        m_fences.m_lag = lag;
        m_end_cost = lag;
    }

    int m_with_fences = 1;
    int m_marks = 0;
    LaggingFences m_fences;
    LcOcDrawProgress m_progress{&m_fences};
};

class DrawProgressFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 400 shapes of 1 ms: four times the budget.
        m_scene.Build(&m_context, 400, 10, 1.0, -20.0);
        m_context.m_shape_cost = 0.001;
        m_context.m_traversal = &m_traversal;
        m_traversal.SetPrimary(LcOcRenderTraversal::ePRIORITY_DISTANCE);
        m_traversal.SetSecondary(0);
        m_traversal.SetLowBand(0.8);
        // A high band time of 95.7 ms, so that no check falls on it.
        m_traversal.SetHighBand(0.957);
    }

    FrameTestEnvironment m_env;
    LaggingContext m_context;
    LcOcPrioritizedTraversal m_traversal{&m_context};
    CostScene m_scene;
};

// A renderer 30.7 ms behind: without fences the walk spends the whole high
// band (95.7 ms) and the frame ends a lag later; with them the frame counts the
// queued drawing and ends inside the high band, its fences all deleted.
TEST_F(DrawProgressFrameTest, QueuedDrawingCountsAgainstTheBudget)
{
    m_context.SetLag(0.0307);
    m_traversal.SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    const struct
    {
        int fences;
        unsigned shapes;
        double frame_time;
        double queued; // estimated when the walk ended
    } cases[] = {
        // Stops at the first check past 0.0957, then waits for the renderer.
        {0, 96, 0.096 + 0.0307, 0.0},
        // From 0.035 on the renderer is found past the mark 0.035 ago and
        // short of the one 0.030 ago: 0.0325 queued, so the walk stops at
        // 0.064 (0.0965 projected). Then it has passed the mark at 0.030
        // but not the one at 0.035: 0.064 - 0.0325.
        {1, 64, 0.064 + 0.0307, 0.0315},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fences);
        m_context.m_with_fences = c.fences;
        m_context.m_marks = 0;
        LcOcPrioritizedTraversal t(&m_context);
        t.CopyConfig(&m_traversal);
        m_context.m_traversal = &t;
        t.Apply(m_scene.m_root);
        EXPECT_EQ(t.IsMarkingProgress(), c.fences);
        EXPECT_TRUE(t.IsFrameClipped());
        EXPECT_EQ(t.GetShapesRendered(), c.shapes);
        EXPECT_NEAR(t.GetLastFrameTime(), c.frame_time, 1e-6);
        EXPECT_NEAR(t.GetQueuedTime(), c.queued, 1e-6);
        EXPECT_EQ(m_context.m_fences.m_alive, 0);
        // Marks at the start, at the first check each 4.785 ms of the walk
        // (every 5 ms), one at its end.
        EXPECT_EQ(m_context.m_marks, c.fences ? 14 : 0);
        m_context.m_traversal = &m_traversal;
    }
}

// Over frames the tail that the estimate missed adapts the factor as
// before, and the frames stay inside the high band.
TEST_F(DrawProgressFrameTest, FramesWithFencesStayInsideTheHighBand)
{
    m_context.SetLag(0.0307);
    m_traversal.SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        m_traversal.Apply(m_scene.m_root);
        EXPECT_TRUE(m_traversal.IsMarkingProgress());
        EXPECT_LE(m_traversal.GetLastFrameTime(), 0.0957);
        EXPECT_GE(m_traversal.GetShapesRendered(), 40u);
        EXPECT_EQ(m_context.m_fences.m_alive, 0);
    }
}

// A context without fences marks nothing: a full-quality frame never
// marks, and neither does any frame of a context that cannot tell.
TEST_F(DrawProgressFrameTest, FullQualityFramesPlaceNoMarks)
{
    m_context.SetLag(0.0307);
    m_traversal.SetPolicy(LcOcRenderTraversal::ePOLICY_NEVER);
    m_traversal.Apply(m_scene.m_root);
    EXPECT_FALSE(m_traversal.IsMarkingProgress());
    EXPECT_EQ(m_context.m_marks, 0);
    EXPECT_EQ(m_traversal.GetShapesRendered(), 400u);
    EXPECT_NEAR(m_traversal.GetLastFrameTime(), 0.4 + 0.0307, 1e-6);
    EXPECT_DOUBLE_EQ(m_traversal.GetQueuedTime(), 0.0);
}

// The first budgeted frame after a full-quality one takes its traversal
// factor from the full-quality frame's tail: the walk leaves the high band
// room for that tail, and the running average starts from that factor.
TEST_F(DrawProgressFrameTest, FirstBudgetedFrameAfterAFullQualityFrameStartsFromItsTail)
{
    const struct
    {
        double tail;
        double factor;
        unsigned shapes;
    } cases[] = {
        {0.00957, 0.9, 87}, // 1 - 0.00957 / 0.0957
        {0.02871, 0.7, 67},
        {0.04785, 0.5, 48}, // half the high band
        {0.2, 0.25, 24},    // longer than the band: the smallest factor
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tail);
        m_context.m_with_fences = 0;
        m_context.SetLag(c.tail);
        LcOcPrioritizedTraversal t(&m_context);
        t.CopyConfig(&m_traversal);
        t.SetPolicy(LcOcRenderTraversal::ePOLICY_COUNT);
        m_context.m_traversal = &t;
        EXPECT_LT(t.GetSeedTail(), 0.0);

        t.Apply(m_scene.m_root);
        ASSERT_FALSE(t.IsInteractive());
        EXPECT_EQ(t.GetShapesRendered(), 400u);
        EXPECT_NEAR(t.GetSeedTail(), c.tail, 1e-9);
        EXPECT_DOUBLE_EQ(t.GetTraversalFactor(), 1.0);

        t.StartInteractive();
        t.Apply(m_scene.m_root);
        ASSERT_TRUE(t.IsInteractive());
        EXPECT_NEAR(t.GetTraversalBudget(), 0.1 * c.factor, 1e-9);
        EXPECT_EQ(t.GetShapesRendered(), c.shapes);
        // The walk stops at the first check past its high band, one shape
        // at most after it, and the tail follows.
        EXPECT_NEAR(t.GetLastFrameTime(), c.shapes * 0.001 + c.tail, 1e-6);
        if (c.factor > 0.25) {
            EXPECT_LE(t.GetLastFrameTime(), 0.0957 + 0.001);
        }
        t.EndInteractive();
        m_context.m_traversal = &m_traversal;
    }
}

// Only a full-quality frame that finished its drawing seeds the tail: a
// budgeted frame's tail does not, nor does a full-quality frame the context
// dropped.
TEST_F(DrawProgressFrameTest, OnlyFinishedFullQualityFramesSeedTheTail)
{
    m_context.m_with_fences = 0;
    m_context.SetLag(0.019);
    m_traversal.SetPolicy(LcOcRenderTraversal::ePOLICY_COUNT);
    m_traversal.Apply(m_scene.m_root);
    EXPECT_NEAR(m_traversal.GetSeedTail(), 0.019, 1e-9);

    m_traversal.StartInteractive();
    m_context.SetLag(0.04);
    m_traversal.Apply(m_scene.m_root);
    ASSERT_TRUE(m_traversal.IsInteractive());
    EXPECT_NEAR(m_traversal.GetSeedTail(), 0.019, 1e-9);
    m_traversal.EndInteractive();

    m_context.m_end_result = -1.0;
    m_traversal.Apply(m_scene.m_root);
    ASSERT_FALSE(m_traversal.IsInteractive());
    EXPECT_NEAR(m_traversal.GetSeedTail(), 0.019, 1e-9);
}

} // namespace
