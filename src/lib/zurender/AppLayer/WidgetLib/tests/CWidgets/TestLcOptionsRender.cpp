// The render options panel: the radio of the view's method, the method a
// radio writes, and the Render button against an idle and a busy renderer.
#include "Api/RenderGate.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcOptionsRender.h"
#include "PrintUtils/LfNotifyText.h"
#include "Widgets/LcWidgetRenderOptions.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcWidget.h"
#include "lirenhid.h"

#include <QPushButton>
#include <QRadioButton>

namespace
{
constexpr LtNat32 kHiddenLineModule = 25;

class RenderOptions : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        // The hidden-line module, whose continuous switch the panel sets,
        // as the application's start-up installs it.
        if (LiModuleIsInitialised(kHiddenLineModule, 0) != 0) {
            ASSERT_EQ(LiInstallModule(LiEntryHiddenLine), 0u);
            ASSERT_EQ(LiSystemStart(), 0u);
        }
        ASSERT_EQ(LiModuleIsInitialised(kHiddenLineModule, 0), 0u);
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
    // The kit's continuous hidden-line switch.
    static void SetContinuous(bool on)
    {
        const LtData d = RlDataNat32(on ? 1 : 0, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(LcOptionsRender::kContinuousControl, &d), 0u);
    }
    static bool Continuous()
    {
        LtData d{};
        return LiControlGet(LcOptionsRender::kContinuousControl, &d) == 0 && d.value.n32 != 0;
    }
    LtNat32 ViewMethod() const
    {
        LtData d{};
        return LiEntityGetVariable(view, 0xB08014, &d) == 0 ? d.value.n32 : 0;
    }
    int Checked() const
    {
        int checked = -1, count = 0;
        for (unsigned i = 0; i < LcOptionsRender::kRadioCount; ++i)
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
    for (unsigned i = 0; i < LcOptionsRender::kRadioCount; ++i) {
        SetMethod(LcOptionsRender::kMethods[i]);
        SetContinuous(LcOptionsRender::kContinuous[i] == 1);
        panel->LFM_SetSessionView(view, 1);
        EXPECT_EQ(Checked(), static_cast<int>(i)) << i;
        EXPECT_TRUE(panel->Radio(i)->isEnabled());
    }
    SetContinuous(false);
    // The scan-line methods of the basic options are none of the eleven.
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
    // The continuous hidden line, under the hidden line in the line
    // methods' frame: the hidden-line method with the kit's continuous
    // switch on; the hidden line's radio turns it off again.
    EXPECT_EQ(panel->Radio(10)->text(), "Continuous Hidden Line");
    EXPECT_EQ(LcOptionsRender::kRadios[10], 50017u);
    panel->Radio(10)->click();
    EXPECT_EQ(ViewMethod(), 0x190001u);
    EXPECT_TRUE(Continuous());
    EXPECT_EQ(Checked(), 10);
    // Another method leaves the switch as it is.
    panel->Radio(0)->click();
    EXPECT_TRUE(Continuous());
    panel->Radio(1)->click();
    EXPECT_EQ(ViewMethod(), 0x190001u);
    EXPECT_FALSE(Continuous());
    EXPECT_EQ(Checked(), 1);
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

namespace
{
// The frames of the panel with the radios each holds, top to bottom.
struct Family
{
    unsigned frame;
    std::vector<unsigned> radios;
};
const std::vector<Family> kFamilies = {{50010, {50007, 50008, 50017}},
                                       {50012, {50001, 50002, 50006}},
                                       {50013, {50003, 50004}},
                                       {50011, {50005}},
                                       {50016, {50009, 50015}}};
} // namespace

TEST_F(RenderOptions, TheWindowOpensAtThePanelsSizeWithEachFamilyFramedAboveTheRenderButton)
{
    // As the Editors menu opens it: a modeless framework dialog holding
    // the panel, on a view.
    LcDialogWindow dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Render Options", LcDialogWindow::kModeless | LcBaseWindow::kVisible),
              0u);
    std::unique_ptr<LcWidget> shown = LfNewWidgetLibHandle(56);
    ASSERT_EQ(shown->Create(dialog.GetWindow(), "Render Options", LcBaseWindow::kVisible), 0u);
    ASSERT_EQ(dialog.AddWidget(shown.get(), nullptr, 0, 1, 0.0), 0u);
    shown->SetSessionView(view, 1);
    ASSERT_EQ(dialog.SetActive(1, 1), 0u);
    auto *opened = dynamic_cast<LcOptionsRender *>(shown->GetWindow());
    ASSERT_NE(opened, nullptr);
    QWidget *window = dialog.GetWindow();
    // The panel at the size it asks for, the button row under it; the
    // window no taller than the panel, the row and a status bar.
    const QSize wanted = opened->sizeHint();
    EXPECT_LT(wanted.height(), 500);
    EXPECT_EQ(opened->height(), wanted.height());
    EXPECT_LE(window->height(), wanted.height() + 29 + 20);
    EXPECT_EQ(opened->geometry().topLeft(), QPoint(0, 0));

    const QRect heading = LfControl(opened, 50014)->geometry();
    int below = heading.bottom();
    for (const Family &family : kFamilies) {
        QWidget *frame = LfControl(opened, family.frame);
        ASSERT_NE(frame, nullptr) << family.frame;
        const QRect box = frame->geometry();
        EXPECT_GT(box.top(), below) << family.frame << " overlaps what is above it";
        EXPECT_EQ(box.left(), 0) << family.frame;
        EXPECT_EQ(box.width(), opened->width()) << family.frame;
        for (unsigned id : family.radios) {
            const QRect radio = LfControl(opened, id)->geometry();
            EXPECT_TRUE(box.contains(radio)) << id << " lies outside its frame " << family.frame;
            EXPECT_EQ(radio.width(), opened->width() - 2 * radio.left()) << id;
            // Below the frame's title, clear of the one above.
            EXPECT_GE(radio.top(), box.top() + 16) << id;
        }
        below = box.bottom();
    }
    const QRect render = LfControl(opened, LcOptionsRender::kRender)->geometry();
    EXPECT_GT(render.top(), below);
    EXPECT_LE(std::abs(render.center().x() - opened->width() / 2), 1);
    EXPECT_LT(render.width(), opened->width() / 2);
    EXPECT_TRUE(opened->Radio(0)->isEnabled());
    shown.reset();
}

TEST_F(RenderOptions, ARelayoutFitsTheParentLessTheMarginsAndSpreadsTheControls)
{
    const int m0 = LfApp()->GetMetrics(0), m1 = LfApp()->GetMetrics(1);
    ASSERT_EQ(LfApp()->SetMetrics(0, 7), 0u);
    ASSERT_EQ(LfApp()->SetMetrics(1, 5), 0u);
    parent.resize(500, 600);
    const int left = panel->Radio(0)->x(), renderWidth = LfControl(panel, LcOptionsRender::kRender)->width();
    std::vector<std::pair<int, int>> tops;
    for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        tops.emplace_back(child->y(), child->height());
    ASSERT_EQ(panel->LFM_ParentNotify(0), 0u);
    EXPECT_EQ(panel->geometry(), QRect(7, 5, 486, 590));
    for (unsigned frame : {50014u, 50010u, 50011u, 50012u, 50013u, 50016u})
        EXPECT_EQ(LfControl(panel, frame)->geometry().left(), 0) << frame;
    for (unsigned frame : {50014u, 50010u, 50011u, 50012u, 50013u, 50016u})
        EXPECT_EQ(LfControl(panel, frame)->width(), 486) << frame;
    for (unsigned i = 0; i < LcOptionsRender::kRadioCount; ++i)
        EXPECT_EQ(panel->Radio(i)->geometry(),
                  QRect(left, panel->Radio(i)->y(), 486 - 2 * left, panel->Radio(i)->height()))
            << i;
    const QRect render = LfControl(panel, LcOptionsRender::kRender)->geometry();
    EXPECT_EQ(render.left(), 243 - renderWidth / 2);
    EXPECT_EQ(render.width(), renderWidth);
    // Tops and heights stay (the default font fits the radios).
    std::vector<std::pair<int, int>> after;
    for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        after.emplace_back(child->y(), child->height());
    EXPECT_EQ(after, tops);
    // Without its heading there is nothing to lay out against.
    delete LfControl(panel, 50014);
    EXPECT_EQ(panel->Layout(), 0x40000000u);
    LfApp()->SetMetrics(0, m0);
    LfApp()->SetMetrics(1, m1);
}
