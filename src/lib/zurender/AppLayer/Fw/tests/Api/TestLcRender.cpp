// The render interface's rules over the application's own renderer: a
// busy renderer is cancelled before a render, settings wait for it to be
// idle, metric 6 chooses the thread, and the kit's interrupt poll follows
// the cancel. A gate holds a real kit render at its first poll, so "busy"
// is a render that runs.
#include "RenderGate.h"

#include "Api/LcRenderer.h"
#include "FwTestSupport.h"

#include <QCoreApplication>

namespace
{
LcRenderer *Renderer()
{
    return dynamic_cast<LcRenderer *>(LfApp()->GetRenderer());
}

// The host's handler leaves the kit's notifications to the framework once
// the gate's session is made (making it asks the host about its file).
using RenderTest = FwTest;
} // namespace

TEST_F(FwTest, WithoutARendererRendersFail)
{
    LcApplication *app = LfApp();
    LcRendererInterface *own = app->SetRenderer(nullptr);
    ASSERT_NE(own, nullptr) << "the application makes its renderer at start-up";
    EXPECT_EQ(app->RenderExecute(1), 0x40000002u);
    EXPECT_EQ(app->RenderCancel(), 0u);
    EXPECT_EQ(app->IsRendererBusy(), 0);
    EXPECT_EQ(app->GetRenderProgressStyle(), LtProgressPopup);
    app->SetRenderer(own);
}

TEST_F(RenderTest, ARenderOnABusyRendererCancelsTheRunningOneFirst)
{
    LcApplication *app = LfApp();
    LcRenderer *renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    RenderGate gate;
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    gate.AwaitPoll();
    EXPECT_EQ(app->IsRendererBusy(), 1);
    // A second start while it runs answers 2 and queues nothing.
    EXPECT_EQ(renderer->Execute(nullptr, 1, 0x30), 2u);
    // The user cancels; the held poll then answers "stop".
    EXPECT_EQ(renderer->Cancel(0), 0u);
    EXPECT_EQ(app->IsRendererInterrupted(), 1);
    gate.Open();
    EXPECT_EQ(app->RenderExecute(0x30), 0u);
    app->WaitForRenderer();
    EXPECT_EQ(app->IsRendererBusy(), 0);
    EXPECT_EQ(gate.Polls(), 2) << "the refused start must not have rendered";
    EXPECT_EQ(gate.LastAnswer(), 0) << "the second render was not cancelled";
    // The render ends with the interrupt flag clear.
    EXPECT_EQ(app->IsRendererInterrupted(), 0);
    EXPECT_EQ(app->SetRenderSessionView(nullptr), 0u);
}

TEST_F(RenderTest, TheKitsPollAnswersStopAfterACancelAndTheRendererEndsIdle)
{
    LcApplication *app = LfApp();
    RenderGate gate;
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    gate.AwaitPoll();
    EXPECT_EQ(gate.PollThread() == std::this_thread::get_id(), false) << "a threaded render";
    Renderer()->Cancel(0);
    gate.Open();
    EXPECT_EQ(app->RenderCancel(), 0u);
    EXPECT_EQ(gate.LastAnswer(), 6);
    EXPECT_EQ(app->IsRendererBusy(), 0);
    EXPECT_EQ(app->IsRendererInterrupted(), 0);
    app->SetRenderSessionView(nullptr);
}

TEST_F(RenderTest, SettingsWaitForAnIdleRenderer)
{
    LcApplication *app = LfApp();
    QWidget window;
    RenderGate gate;
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    gate.AwaitPoll();
    auto *view = reinterpret_cast<_LtEntity *>(0x40);
    EXPECT_EQ(app->SetRenderSessionView(view), 0x40000002u);
    EXPECT_EQ(app->SetRenderProgressStyle(LtProgressStatusBar), 0x40000002u);
    EXPECT_EQ(app->SetRenderProgressWindow(&window), 0x40000002u);
    EXPECT_EQ(Renderer()->SessionView(), gate.View());
    gate.Open();
    app->WaitForRenderer();
    EXPECT_EQ(app->SetRenderProgressStyle(LtProgressInWindow), 0u);
    EXPECT_EQ(app->SetRenderProgressWindow(&window), 0u);
    EXPECT_EQ(app->SetRenderSessionView(nullptr), 0u);
    EXPECT_EQ(Renderer()->SessionView(), nullptr);
    EXPECT_EQ(app->SetRenderProgressStyle(LtProgressPopup), 0u);
}

TEST_F(RenderTest, MetricSixRendersOnTheCallingThreadAndOnlyCancels)
{
    LcApplication *app = LfApp();
    LcRenderer *renderer = Renderer();
    RenderGate gate;
    m_callBack.answer = 7;
    gate.Open();
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    EXPECT_EQ(renderer->RenderingInSeparateThread(), 1);
    ASSERT_EQ(app->SetMetrics(6, 1), 0u);
    EXPECT_EQ(renderer->RenderingInSeparateThread(), 0);
    // Asked for its thread, the renderer still renders here and is done.
    EXPECT_EQ(renderer->Execute(nullptr, 1, 0x30), 0u);
    EXPECT_EQ(gate.Polls(), 1);
    EXPECT_EQ(gate.PollThread(), std::this_thread::get_id());
    EXPECT_EQ(app->IsRendererBusy(), 0);
    // On the calling thread a cancel sets the flag even while idle.
    EXPECT_EQ(app->RenderCancel(), 0u);
    EXPECT_EQ(app->IsRendererInterrupted(), 1);
    EXPECT_EQ(app->ResetInterrupt(), 0);
    EXPECT_EQ(app->IsRendererInterrupted(), 0);
    ASSERT_EQ(app->SetMetrics(6, 0), 0u);
    // A threaded renderer that is idle ignores a cancel.
    EXPECT_EQ(app->RenderCancel(), 0u);
    EXPECT_EQ(app->IsRendererInterrupted(), 0);
    app->SetRenderSessionView(nullptr);
}

#include "Utils/LfNotifyCallback.h"

TEST_F(RenderTest, TheKitsInterruptQueryFollowsTheRenderer)
{
    LcApplication *app = LfApp();
    LtData out{};
    const auto query = [&](LtNat32 id) {
        return LfNotifyCallback(nullptr, 10, id, nullptr, &out, nullptr, 0);
    };
    EXPECT_EQ(query(501), 0);
    RenderGate gate;
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    gate.AwaitPoll();
    EXPECT_EQ(query(501), 0);
    Renderer()->Cancel(0);
    EXPECT_EQ(query(501), 6);
    EXPECT_EQ(query(500), 0);
    gate.Open();
    app->WaitForRenderer();
    // Idle again: the flag is clear and the poll answers "go on".
    EXPECT_EQ(query(501), 0);
    app->SetRenderSessionView(nullptr);
}
