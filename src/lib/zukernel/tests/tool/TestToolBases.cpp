// The kernel parts of the hyperlink and tooltip tools: where they sit in
// the kernel's handler lists, and when the hyperlink tool marks the host's
// link data invalid (once per edit block, at its end; at every change
// outside one; on every change of the enabled flag).
#include <gtest/gtest.h>

#include "../model/ModelTestSupport.h"
#include "ToolTestKernel.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpTooltipTool.h"

namespace
{

class CountingHyperlinkTool : public LcOpHyperlinkTool
{
public:
    using LcOpHyperlinkTool::LcOpHyperlinkTool;
    void InvalidateData() override
    {
        ++m_invalidations;
        LcOpHyperlinkTool::InvalidateData();
    }
    int m_invalidations = 0;
};

class ToolBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernelTool::Initialise();
        LcOpHyperlinkTool::Initialise();
        LcOpTooltipTool::Initialise();
        m_kernel = std::make_unique<tooltest::ToolKernel>();
    }
    void TearDown() override
    {
        m_kernel.reset();
        LcOpTooltipTool::Terminate();
        LcOpHyperlinkTool::Terminate();
        LcOpKernelTool::Terminate();
    }
    std::unique_ptr<tooltest::ToolKernel> m_kernel;
};

} // namespace

TEST_F(ToolBaseTest, ToolsJoinAndLeaveTheOverrideAndRenderLists)
{
    const int input = m_kernel->EditOverrideInputHandlers().Size();
    const int render = m_kernel->EditRenderHandlers().Size();
    {
        CountingHyperlinkTool links(m_kernel.get());
        LcOpTooltipTool tips(m_kernel.get());
        EXPECT_EQ(m_kernel->EditOverrideInputHandlers().Size(), input + 2);
        EXPECT_EQ(m_kernel->EditRenderHandlers().Size(), render + 2);
        EXPECT_EQ(links.GetHyperlinksEnabled(), 0);
        EXPECT_EQ(tips.GetTooltipsEnabled(), 0);
        tips.SetTooltipsEnabled(1);
        EXPECT_EQ(tips.GetTooltipsEnabled(), 1);
    }
    EXPECT_EQ(m_kernel->EditOverrideInputHandlers().Size(), input);
    EXPECT_EQ(m_kernel->EditRenderHandlers().Size(), render);
}

TEST_F(ToolBaseTest, LinkDataIsInvalidatedOncePerEditBlock)
{
    CountingHyperlinkTool links(m_kernel.get());
    const LcOpElementClass *someClass = nullptr;
    // Ten changes outside an edit block: ten invalidations.
    for (int i = 0; i < 10; ++i)
        links.NotifyElement(someClass, 1, LcOpNotify::eACCESS_WRITE);
    EXPECT_EQ(links.m_invalidations, 10);

    // The same inside one: one, when the block ends.
    links.m_invalidations = 0;
    links.NotifyEvent(m_kernel->GetBeginEditEvent(), LcOpNotify::eACCESS_WRITE);
    for (int i = 0; i < 10; ++i) {
        links.NotifyElement(someClass, 1, LcOpNotify::eACCESS_WRITE);
        links.Notify(1, LcOpNotify::eACCESS_WRITE);
    }
    EXPECT_EQ(links.m_invalidations, 0);
    EXPECT_EQ(links.GetEditDepth(), 1);
    links.NotifyEvent(m_kernel->GetEndEditEvent(), LcOpNotify::eACCESS_WRITE);
    EXPECT_EQ(links.m_invalidations, 1);
    EXPECT_EQ(links.GetEditDepth(), 0);
    EXPECT_EQ(links.IsDataInvalid(), 1);

    // Setting the flag invalidates even when the value is unchanged.
    links.SetDataValid();
    links.SetHyperlinksEnabled(0);
    EXPECT_EQ(links.m_invalidations, 2);
    EXPECT_EQ(links.IsDataInvalid(), 1);
}
