// The render interface's rules over a recording renderer: a busy renderer
// is cancelled before a render, settings wait for it to be idle, and
// metric 6 chooses the thread.
#include "FakeRenderer.h"
#include "FwTestSupport.h"

using Calls = std::vector<std::string>;

TEST_F(FwTest, WithoutARendererRendersFail)
{
    EXPECT_EQ(LfApp()->RenderExecute(1), 0x40000002u);
    EXPECT_EQ(LfApp()->RenderCancel(), 0u);
    EXPECT_EQ(LfApp()->IsRendererBusy(), 0);
    EXPECT_EQ(LfApp()->GetRenderProgressStyle(), LtProgressPopup);
}

TEST_F(FwTest, ARenderOnABusyRendererCancelsTheRunningOneFirst)
{
    FakeRenderer renderer;
    LcApplication *app = LfApp();
    app->SetRenderer(&renderer);
    renderer.busyAnswers = 1;
    EXPECT_EQ(app->RenderExecute(0x30), 0u);
    EXPECT_EQ(renderer.calls, (Calls{"cancel", "wait", "execute"}));
    EXPECT_EQ(renderer.flags, 0x30u);
    EXPECT_TRUE(renderer.ownThread);
    EXPECT_EQ(renderer.style, LtProgressPopup);
    EXPECT_EQ(renderer.target, nullptr);
    // One that stays busy is not started.
    renderer.calls.clear();
    renderer.stuck = true;
    EXPECT_EQ(app->RenderExecute(1), 0x40000002u);
    EXPECT_EQ(renderer.calls, (Calls{"cancel", "wait"}));
    EXPECT_EQ(app->RenderCancel(), 0x40000002u);
    app->SetRenderer(nullptr);
}

TEST_F(FwTest, SettingsWaitForAnIdleRenderer)
{
    FakeRenderer renderer;
    LcApplication *app = LfApp();
    app->SetRenderer(&renderer);
    QWidget bar;
    auto *view = reinterpret_cast<_LtEntity *>(0x40);
    renderer.stuck = true;
    EXPECT_EQ(app->SetRenderSessionView(view), 0x40000002u);
    EXPECT_EQ(app->SetRenderProgressStyle(LtProgressStatusBar), 0x40000002u);
    EXPECT_EQ(app->SetRenderProgressWindow(&bar), 0x40000002u);
    EXPECT_EQ(renderer.sessionView, nullptr);
    renderer.stuck = false;
    EXPECT_EQ(app->SetRenderSessionView(view), 0u);
    EXPECT_EQ(renderer.sessionView, view);
    EXPECT_EQ(app->SetRenderProgressStyle(LtProgressStatusBar), 0u);
    EXPECT_EQ(app->SetRenderProgressWindow(&bar), 0u);
    EXPECT_EQ(app->RenderExecute(2), 0u);
    EXPECT_EQ(renderer.style, LtProgressStatusBar);
    EXPECT_EQ(renderer.target, &bar);
    EXPECT_EQ(app->ProgressBarSet(40), 0u);
    EXPECT_EQ(renderer.percent, 40);
    app->SetRenderer(nullptr);
}

TEST_F(FwTest, MetricSixRendersOnTheCallingThreadAndOnlyCancels)
{
    FakeRenderer renderer;
    LcApplication *app = LfApp();
    app->SetRenderer(&renderer);
    ASSERT_EQ(app->SetMetrics(6, 1), 0u);
    EXPECT_EQ(app->RenderExecute(1), 0u);
    EXPECT_FALSE(renderer.ownThread);
    renderer.calls.clear();
    renderer.stuck = true;
    // On the calling thread a cancel only cancels.
    EXPECT_EQ(app->RenderCancel(), 0u);
    EXPECT_EQ(renderer.calls, Calls{"cancel"});
    // Waiting waits only while busy.
    renderer.calls.clear();
    app->WaitForRenderer();
    renderer.stuck = false;
    app->WaitForRenderer();
    EXPECT_EQ(renderer.calls, Calls{"wait"});
    app->SetRenderer(nullptr);
}

#include "Utils/LfNotifyCallback.h"

TEST_F(FwTest, TheKitsInterruptQueryFollowsTheRenderer)
{
    FakeRenderer renderer;
    LcApplication *app = LfApp();
    app->SetRenderer(&renderer);
    m_callBack.answer = 7;
    LtData out{};
    const auto query = [&](LtNat32 id) {
        return LfNotifyCallback(nullptr, 10, id, nullptr, &out, nullptr, 0);
    };
    EXPECT_EQ(query(501), 0);
    renderer.stuck = true;
    EXPECT_EQ(query(501), 0);
    renderer.interrupted = 1;
    EXPECT_EQ(query(501), 6);
    EXPECT_EQ(query(500), 0);
    app->SetRenderer(nullptr);
}
