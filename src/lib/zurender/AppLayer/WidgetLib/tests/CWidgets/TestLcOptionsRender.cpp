// The render options panel: the radio of the view's method, the method a
// radio writes, and the Render button against an idle and a busy renderer.
#include "Api/RenderGate.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcOptionsRender.h"
#include "PrintUtils/LfNotifyText.h"
#include "Widgets/LcWidgetRenderOptions.h"

#include <QPushButton>
#include <QRadioButton>

namespace
{
class RenderOptions : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        session = LiEntityCreateSession("render options", nullptr);
        LtView camera = LiViewCreate();
        view = LiEntityCreateSessionView("options view", session, LiDriverFindFromName("lidrvnul"), nullptr,
                                         camera);
        LiViewDestroy(camera);
        ASSERT_NE(view, nullptr);
        SetMethod(0x170001);
        widget = std::make_unique<LcWidgetRenderOptions>();
        ASSERT_EQ(widget->Create(&parent, "Render Options", 0), 0u);
        panel = dynamic_cast<LcOptionsRender *>(widget->GetWindow());
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        widget.reset();
        if (view)
            LiEntityDestroy(view);
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    void SetMethod(LtNat32 method)
    {
        const LtData d = RlDataNat32(method, LtTypeEnum);
        ASSERT_EQ(LiEntitySetVariable(view, 0xB08014, &d), 0u);
    }
    LtNat32 ViewMethod() const
    {
        LtData d{};
        return LiEntityGetVariable(view, 0xB08014, &d) == 0 ? d.value.n32 : 0;
    }
    int Checked() const
    {
        int checked = -1, count = 0;
        for (unsigned i = 0; i < 10; ++i)
            if (panel->Radio(i)->isChecked()) {
                checked = static_cast<int>(i);
                ++count;
            }
        return count > 1 ? -2 : checked;
    }
    _LtEntity *session = nullptr;
    _LtEntity *view = nullptr;
    RecordingWnd parent;
    std::unique_ptr<LcWidgetRenderOptions> widget;
    LcOptionsRender *panel = nullptr;
};
} // namespace

TEST_F(RenderOptions, TheViewsMethodChecksItsRadioAndAnotherMethodNone)
{
    // Without a view every control is off.
    EXPECT_FALSE(panel->Radio(0)->isEnabled());
    EXPECT_FALSE(LfControl(panel, LcOptionsRender::kRender)->isEnabled());
    EXPECT_EQ(static_cast<QPushButton *>(LfControl(panel, LcOptionsRender::kRender))->text(),
              LfNotifyText(9332));
    for (unsigned i = 0; i < 10; ++i) {
        SetMethod(LcOptionsRender::kMethods[i]);
        panel->LFM_SetSessionView(view, 1);
        EXPECT_EQ(Checked(), static_cast<int>(i)) << i;
        EXPECT_TRUE(panel->Radio(i)->isEnabled());
    }
    // The scan-line methods of the basic options are none of the ten.
    SetMethod(0x170002);
    panel->Refresh();
    EXPECT_EQ(Checked(), -1);
    panel->LFM_DeleteEntity(view, nullptr);
    EXPECT_EQ(panel->SessionView(), nullptr);
    EXPECT_FALSE(panel->Radio(0)->isEnabled());
}

TEST_F(RenderOptions, ARadioWritesItsMethodIntoTheView)
{
    panel->LFM_SetSessionView(view, 1);
    for (unsigned i : {7u, 1u, 0u, 9u, 5u}) {
        panel->Radio(i)->click();
        EXPECT_EQ(ViewMethod(), LcOptionsRender::kMethods[i]) << i;
        EXPECT_EQ(Checked(), static_cast<int>(i)) << i;
    }
    // The ray tracer's radio, as the user chooses it.
    panel->Radio(7)->click();
    EXPECT_EQ(ViewMethod(), 0x890001u);
}

TEST_F(RenderOptions, RenderStartsTheViewOrGivesTheBusyAnswer)
{
    LcApplication *app = LfApp();
    EXPECT_EQ(panel->OnRender(), 0x40000002u) << "no view, no render";
    panel->LFM_SetSessionView(view, 1);
    EXPECT_EQ(panel->OnRender(), 0u);
    app->WaitForRenderer();
    EXPECT_EQ(app->IsRendererBusy(), 0);

    RenderGate gate;
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    gate.AwaitPoll();
    // On the calling thread a cancel only asks: the render still runs, so
    // the busy answer comes back and nothing new starts.
    ASSERT_EQ(app->SetMetrics(6, 1), 0u);
    EXPECT_EQ(panel->OnRender(), 1u);
    ASSERT_EQ(app->SetMetrics(6, 0), 0u);
    gate.Open();
    app->WaitForRenderer();
    EXPECT_EQ(gate.Polls(), 1) << "the refused render must not have run";
    app->SetRenderSessionView(nullptr);
    m_callBack.answer = 0;
}
