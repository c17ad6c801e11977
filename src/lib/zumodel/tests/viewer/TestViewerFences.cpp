// The viewer's context marks the renderer's progress with OpenGL fences in
// budgeted frames: every fence it makes is deleted by the frame's end, a
// full-quality frame makes none, and without the extension a budgeted frame
// draws as before, counting its own time alone. The frames run on the real
// clock (fences tell real time), and nothing here depends on how long they
// take: a budgeted frame marks at its start and at the end of its walk
// whatever its speed.

#include "ViewerTestSupport.h"
#include "registry/LcUSysRegistry.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "state/ZuglContext.h"

namespace
{

using namespace viewertest;

// Stores an "OpenGL" switch in the settings for one test.
class ScopedSwitch
{
public:
    ScopedSwitch(const char *name, int value) : m_name(name)
    {
        LcUSysRegistry::SetInt32(ZuglContext::kRegistrySection, name, value, LcUSysRegistry::eUser);
    }
    ~ScopedSwitch()
    {
        LcUSysRegistry::SetInt32(ZuglContext::kRegistrySection, m_name, 0, LcUSysRegistry::eUser);
    }

private:
    const char *m_name;
};

class ViewerFencesTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        for (int i = 0; i < 16; ++i)
            m_partition->AddChild(new TileGeometry((i % 4 - 1.5) * 0.6, (i / 4 - 1.5) * 0.6, 0.0, 0.5, 8,
                                                   LcLVec3f(0.8f, 0.6f, 0.2f)));
    }

    // A viewer on the real clock; false without OpenGL.
    bool StartRealClockViewer()
    {
        if (!StartViewer(120, 90, 4.0))
            return false;
        SimulatedClock::Remove();
        return true;
    }

    // One budgeted frame.
    void DrawBudgetedFrame()
    {
        m_viewer->ForceNextFrameInteractive();
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        m_viewer->GLRender(1);
    }
};

TEST_F(ViewerFencesTest, BudgetedFramesDeleteEveryFenceTheyMakeAndFullQualityFramesMakeNone)
{
    if (!StartRealClockViewer())
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    LcOaGLContext *gl = m_viewer->GetRenderingContext();
    LcOcPrioritizedTraversal *traversal = m_viewer->GetRenderTraversal();
    ZuglImage full;
    DrawAll(&full);
    if (!m_viewer->GetGLContext()->HasFencesARB())
        GTEST_SKIP() << "the driver has no fences";
    EXPECT_FALSE(traversal->IsInteractive());
    EXPECT_FALSE(traversal->IsMarkingProgress());
    EXPECT_EQ(gl->GetFencesMade(), 0);
    EXPECT_EQ(m_viewer->GetFragmentsRendered(), 16u);

    int made = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        DrawBudgetedFrame();
        ASSERT_TRUE(traversal->IsInteractive());
        EXPECT_TRUE(traversal->IsMarkingProgress());
        EXPECT_GE(gl->GetFencesMade(), made + 2);
        EXPECT_EQ(gl->GetFencesAlive(), 0);
        EXPECT_GE(traversal->GetQueuedTime(), 0.0);
        EXPECT_GT(m_viewer->GetFragmentsRendered(), 0u);
        made = gl->GetFencesMade();
    }

    // The full-quality frame after them makes none, and shows the same
    // picture as the first.
    ZuglImage again;
    DrawAll(&again);
    EXPECT_FALSE(traversal->IsMarkingProgress());
    EXPECT_EQ(gl->GetFencesMade(), made);
    ASSERT_EQ(again.GetWidth(), full.GetWidth());
    ASSERT_EQ(again.GetHeight(), full.GetHeight());
    int differing = 0;
    for (int y = 0; y < full.GetHeight(); ++y)
        for (int x = 0; x < full.GetWidth(); ++x)
            differing += std::memcmp(again.GetPixel(x, y), full.GetPixel(x, y), 3) != 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(ViewerFencesTest, WithoutTheExtensionBudgetedFramesCountTheirOwnTime)
{
    ScopedSwitch off("Disable Extensions", 1);
    if (!StartRealClockViewer())
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    LcOaGLContext *gl = m_viewer->GetRenderingContext();
    LcOcPrioritizedTraversal *traversal = m_viewer->GetRenderTraversal();
    ZuglImage full;
    DrawAll(&full);
    EXPECT_FALSE(m_viewer->GetGLContext()->HasFencesARB());
    DrawBudgetedFrame();
    ASSERT_TRUE(traversal->IsInteractive());
    EXPECT_FALSE(traversal->IsMarkingProgress());
    EXPECT_DOUBLE_EQ(traversal->GetQueuedTime(), 0.0);
    EXPECT_EQ(gl->GetFencesMade(), 0);
    EXPECT_GT(m_viewer->GetFragmentsRendered(), 0u);
}

// Under a clock a test installed, fences would measure real time against
// simulated time: the frame counts its own time alone.
TEST_F(ViewerFencesTest, UnderAnInstalledClockBudgetedFramesPlaceNoFences)
{
    if (!StartViewer(120, 90, 4.0))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ZuglImage full;
    DrawAll(&full);
    DrawBudgetedFrame();
    ASSERT_TRUE(m_viewer->GetRenderTraversal()->IsInteractive());
    EXPECT_FALSE(m_viewer->GetRenderTraversal()->IsMarkingProgress());
    EXPECT_EQ(m_viewer->GetRenderingContext()->GetFencesMade(), 0);
}

} // namespace
