// The renderer's own rules over real kit renders held at their first
// poll: previews that paint while it runs wait in four slots and render on
// the GUI thread afterwards, the rendering information answers by state,
// and a render with no flags shows its progress without rendering.
#include "RenderGate.h"

#include "Api/LcPreviewSource.h"
#include "Api/LcRenderer.h"
#include "Utils/LcProgressBar.h"
#include "FwTestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace
{
LcRenderer *Renderer()
{
    return dynamic_cast<LcRenderer *>(LfApp()->GetRenderer());
}

// A preview window with a session view of its own; it notes the thread
// that asks for its view to render it.
class Preview : public QWidget, public LcPreviewSource
{
public:
    Preview()
    {
        LtView camera = LiViewCreate();
        m_view =
            LiEntityCreateSessionView(nullptr, nullptr, LiDriverFindFromName("lidrvnul"), nullptr, camera);
        LiViewDestroy(camera);
    }
    ~Preview() override
    {
        if (m_view)
            LiEntityDestroy(m_view);
    }
    _LtEntity *PreviewSessionView() override
    {
        ++renders;
        thread = std::this_thread::get_id();
        return m_view;
    }
    int renders = 0;
    std::thread::id thread;

private:
    _LtEntity *m_view = nullptr;
};

// A host that shows render progress itself, noting each stage.
class ProgressHost : public RecordingCallBack
{
public:
    unsigned ProgressHandler(unsigned stage, double value) override
    {
        stages.push_back(stage);
        last = value;
        return 0;
    }
    std::vector<unsigned> stages;
    double last = -1;
};

// Runs what the worker queued to the GUI thread.
void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
} // namespace

TEST_F(FwTest, PreviewsThatPaintWhileBusyRenderAfterwardsOnTheGuiThread)
{
    LcApplication *app = LfApp();
    LcRenderer *renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    std::vector<std::unique_ptr<Preview>> previews;
    for (int i = 0; i < 5; ++i)
        previews.push_back(std::make_unique<Preview>());
    QWidget plain;
    RenderGate gate;
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    gate.AwaitPoll();
    const unsigned entered[5] = {
        renderer->EnterPendingPreview(previews[0].get()), renderer->EnterPendingPreview(previews[1].get()),
        renderer->EnterPendingPreview(previews[2].get()), renderer->EnterPendingPreview(previews[3].get()),
        renderer->EnterPendingPreview(previews[4].get())};
    EXPECT_EQ(std::vector<unsigned>(entered, entered + 5), (std::vector<unsigned>{1, 1, 1, 1, 0}));
    EXPECT_EQ(renderer->EnterPendingPreview(previews[0].get()), 0u) << "entered twice";
    EXPECT_EQ(renderer->EnterPendingPreview(&plain), 0x40000002u) << "no preview";
    // One preview goes while it waits: its slot is free again.
    previews[1].reset();
    EXPECT_EQ(renderer->PendingPreviewCount(), 3);
    EXPECT_EQ(renderer->EnterPendingPreview(previews[4].get()), 1u);
    gate.Open();
    app->WaitForRenderer();
    Settle();
    EXPECT_EQ(renderer->PendingPreviewCount(), 0);
    EXPECT_EQ(app->IsRendererBusy(), 0);
    for (int i : {0, 2, 3, 4}) {
        EXPECT_EQ(previews[i]->renders, 1) << i;
        EXPECT_EQ(previews[i]->thread, std::this_thread::get_id()) << i;
    }
    app->SetRenderSessionView(nullptr);
}

TEST_F(FwTest, RenderingInformationAnswersByTheRenderersState)
{
    LcApplication *app = LfApp();
    LcRenderInfoHandler *info = app->GetRenderInfoHandler();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetRenderingInfoTypes(), 15u);
    double out = 99;
    EXPECT_EQ(info->GetRenderingInfo(2, &out), 2u);
    EXPECT_EQ(out, 0);
    out = 99;
    EXPECT_EQ(info->GetRenderingInfo(4, &out), 2u);
    EXPECT_EQ(out, 0);
    out = 99;
    EXPECT_EQ(info->GetRenderingInfo(16, &out), 2u);
    EXPECT_EQ(out, 0);
    const double before = LiClock();
    EXPECT_EQ(info->GetRenderingInfo(1, &out), 0u);
    EXPECT_GE(out, before);
    EXPECT_LE(out, LiClock());
    EXPECT_EQ(info->SetRenderingInfo(16, 3), 2u) << "the base keeps only the start and duration";
    EXPECT_EQ(info->IsRenderingInfoEnabled(), 0);
    info->EnableRenderingInfo(0);
    EXPECT_EQ(info->IsRenderingInfoEnabled(), 1) << "any argument switches it on";

    RenderGate gate;
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    const double start = LiClock();
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    gate.AwaitPoll();
    Settle();
    double started = 0, elapsed = -1;
    EXPECT_EQ(info->GetRenderingInfo(2, &started), 0u);
    EXPECT_GE(started, start);
    EXPECT_EQ(info->GetRenderingInfo(4, &elapsed), 0u);
    EXPECT_GE(elapsed, 0);
    gate.Open();
    app->WaitForRenderer();
    Settle();
    double duration = -1;
    EXPECT_EQ(info->GetRenderingInfo(8, &duration), 0u);
    EXPECT_GE(duration, 0);
    EXPECT_LE(duration, LiClock() - started);
    EXPECT_EQ(info->GetRenderingInfo(2, &started), 2u) << "idle again";
    app->SetRenderSessionView(nullptr);
}

// A host's handler replaces the application's and sees each report.
TEST_F(FwTest, AHostsInformationHandlerSeesTheReportsOfARender)
{
    struct Collecting : LcRenderInfoHandler
    {
        unsigned SetRenderingInfo(unsigned type, double value) override
        {
            types.push_back(type);
            if (type == 16)
                flags = value;
            return LcRenderInfoHandler::SetRenderingInfo(type, value);
        }
        void OnRenderView(_view_config *) override { ++views; }
        std::vector<unsigned> types;
        double flags = 0;
        int views = 0;
    } host;
    LcApplication *app = LfApp();
    EXPECT_EQ(app->SetRenderInfoHandler(&host), nullptr);
    EXPECT_EQ(app->GetRenderInfoHandler(), &host);
    RenderGate gate;
    gate.Open();
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    app->WaitForRenderer();
    Settle();
    EXPECT_EQ(host.types, (std::vector<unsigned>{2, 16, 32, 64, 128, 8}));
    EXPECT_EQ(host.flags, 0x30);
    EXPECT_EQ(host.views, 1);
    // Flags 4 (a quick update) reports nothing; a mask without bit 8 no
    // duration.
    host.types.clear();
    ASSERT_EQ(app->RenderExecute(4), 0u);
    app->WaitForRenderer();
    host.SetRenderingInfoTypes(2);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    app->WaitForRenderer();
    Settle();
    EXPECT_EQ(host.types, (std::vector<unsigned>{2, 16, 32, 64, 128}));
    EXPECT_EQ(app->SetRenderInfoHandler(nullptr), &host);
    app->SetRenderSessionView(nullptr);
}

TEST_F(FwTest, NoFlagsOnAPlainViewStartsAndEndsTheProgressButRendersNothing)
{
    ProgressHost host;
    LcApplication *app = LfApp();
    app->SetCallBackHandler(&host);
    RenderGate gate;
    gate.Open();
    host.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0), 0u);
    app->WaitForRenderer();
    Settle();
    EXPECT_EQ(gate.Polls(), 0);
    EXPECT_EQ(host.stages, (std::vector<unsigned>{0, 1, 3}));
    EXPECT_EQ(host.last, 100.0);
    // Without metric 3's bit 0 no progress is shown at all.
    host.stages.clear();
    ASSERT_EQ(app->SetMetrics(3, 0), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    app->WaitForRenderer();
    Settle();
    EXPECT_EQ(gate.Polls(), 1);
    EXPECT_TRUE(host.stages.empty());
    app->SetRenderSessionView(nullptr);
    app->SetCallBackHandler(&m_callBack);
}

TEST_F(FwTest, AHostThatShowsProgressItselfKeepsTheFrameworksPopupClosed)
{
    LcRenderer *renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    LcProgressBar *bar = renderer->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    // The host answers 0 at the opening: every report is the host's and
    // no pop-up opens.
    ProgressHost host;
    LfApp()->SetCallBackHandler(&host);
    ASSERT_EQ(renderer->ProgressBarStart("Work"), 0u);
    EXPECT_EQ(renderer->ProgressBarSet(40.0), 0u);
    Settle();
    EXPECT_EQ(bar->Popup(), nullptr);
    EXPECT_EQ(bar->GetPopupState(), LcProgressBar::kNoPopup);
    ASSERT_EQ(renderer->ProgressBarEnd(), 0u);
    Settle();
    EXPECT_EQ(host.stages, (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(host.last, 100.0);
    // The default answer lets the framework open its own pop-up, and the
    // host hears only the opening question.
    LfApp()->SetCallBackHandler(&m_callBack);
    ASSERT_EQ(renderer->ProgressBarStart("Work"), 0u);
    EXPECT_EQ(renderer->ProgressBarSet(40.0), 0u);
    Settle();
    QPointer<QDialog> popup = bar->Popup();
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isVisible());
    ASSERT_EQ(renderer->ProgressBarEnd(), 0u);
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull() || !popup->isVisible());
    EXPECT_EQ(host.stages.size(), 4u);
}
