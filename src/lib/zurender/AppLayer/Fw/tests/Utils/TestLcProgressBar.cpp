// The progress bar: the pop-up opens at the first percent and only once,
// Cancel sticks until the next start, the pop-up keeps its place across
// openings, a bar released with its pop-up open lives until the pop-up is
// gone, and a threaded render's pop-up cancels the render.
#include "../Api/RenderGate.h"

#include "Api/LcRenderer.h"
#include "FwTestSupport.h"
#include "Utils/LcProgressBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace
{
int OpenPopups()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->objectName() == "LcProgressPopup" && widget->isVisible();
    return count;
}

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QPushButton *CancelOf(LcProgressBar *bar)
{
    return bar->Popup() ? bar->Popup()->findChild<QPushButton *>("2") : nullptr;
}
} // namespace

TEST_F(FwTest, ThePopupOpensOnceAndCancelSticksUntilTheNextStart)
{
    LcProgressBar *bar = LfProgressBarCreate(0, 1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetKind(), 1);
    EXPECT_EQ(bar->Start(nullptr, 5), 0x20000012u);
    ASSERT_EQ(bar->Start(nullptr, 2), 0u);
    EXPECT_EQ(bar->SetTitle("Work"), 0x20000012u) << "no pop-up yet";
    EXPECT_EQ(bar->SetText("Shading", 0), 0u);
    EXPECT_EQ(bar->SetPercent(10), 0u);
    EXPECT_EQ(bar->SetPercent(35), 0u);
    Settle();
    EXPECT_EQ(OpenPopups(), 1);
    ASSERT_NE(bar->Popup(), nullptr);
    auto *control = bar->Popup()->findChild<QProgressBar *>("50010");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->value(), 35);
    EXPECT_EQ(bar->Popup()->findChild<QGroupBox *>("50011")->title(), "Shading");
    EXPECT_EQ(bar->SetTitle("Work"), 0u);
    Settle();
    EXPECT_EQ(bar->Popup()->windowTitle(), "Work");

    QPushButton *cancel = CancelOf(bar);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isEnabled());
    cancel->click();
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(bar->SetPercent(40), 64u);
    EXPECT_EQ(bar->SetText("more", 1), 64u);
    EXPECT_EQ(bar->SetText("more", 0), 64u);
    EXPECT_EQ(bar->End(), 0u);
    Settle();
    EXPECT_EQ(OpenPopups(), 0);
    EXPECT_EQ(bar->GetPopupState(), LcProgressBar::kPopupGone);
    // The next start forgets the cancel.
    ASSERT_EQ(bar->Start(nullptr, 2), 0u);
    EXPECT_EQ(bar->SetPercent(5), 0u);
    Settle();
    EXPECT_EQ(OpenPopups(), 1);
    EXPECT_TRUE(CancelOf(bar)->isEnabled());
    // Cancel can be refused by the caller.
    EXPECT_EQ(bar->DisableCancel(1), 0u);
    Settle();
    EXPECT_FALSE(CancelOf(bar)->isEnabled());
    bar->End();
    Settle();
    EXPECT_EQ(LfProgressBarRelease(bar), 0u);
    EXPECT_EQ(LfProgressBarRelease(nullptr), 2u);
}

TEST_F(FwTest, AProgressStartedBeforeTheLastPopupWentOpensItsOwn)
{
    // Two renders one after the other on the GUI thread: the first one's
    // pop-up is still waiting for its deletion when the second reports.
    LcProgressBar *bar = LfProgressBarCreate(0, 1);
    ASSERT_EQ(bar->Start(nullptr, 2), 0u);
    bar->SetPercent(10);
    QPointer<QDialog> first = bar->Popup();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    bar->End();
    EXPECT_FALSE(first->isVisible());
    ASSERT_EQ(bar->Start(nullptr, 2), 0u);
    EXPECT_EQ(bar->SetPercent(20), 0u);
    QPointer<QDialog> second = bar->Popup();
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(second.data(), first.data());
    EXPECT_TRUE(second->isVisible());
    // The first pop-up's end leaves the second progress running.
    Settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(OpenPopups(), 1);
    EXPECT_EQ(bar->GetPopupState(), LcProgressBar::kPopupRequested);
    QPushButton *cancel = CancelOf(bar);
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(bar->SetPercent(30), 64u);
    bar->End();
    Settle();
    EXPECT_EQ(OpenPopups(), 0);
    EXPECT_EQ(LfProgressBarRelease(bar), 0u);
}

TEST_F(FwTest, ThePopupPositionRefusesLargeValuesAndAMovedPopupReopensThere)
{
    struct Case
    {
        unsigned x, y, answer, expectX, expectY;
    } cases[] = {
        {100, 50, 0, 100, 50},
        {3000, 10, 0x20000012, 100, 10},
        {7, 2048, 0x20000012, 7, 10},
        {2047, 0, 0, 2047, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LcProgressBar::SetPopupPosition(c.x, c.y), c.answer) << c.x << "," << c.y;
        unsigned x = 99, y = 99;
        LcProgressBar::PopupPosition(&x, &y);
        EXPECT_EQ(x, c.expectX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.expectY) << c.x << "," << c.y;
    }
    LcProgressBar *bar = LfProgressBarCreate(0, 1);
    EXPECT_EQ(bar->Centre(), 0u);
    unsigned x = 99, y = 99;
    LcProgressBar::PopupPosition(&x, &y);
    EXPECT_EQ(x, 0u) << "the centre mark reads as 0";
    EXPECT_EQ(y, 0u);
    ASSERT_EQ(bar->Start(nullptr, 2), 0u);
    bar->SetPercent(1);
    Settle();
    ASSERT_NE(bar->Popup(), nullptr);
    bar->Popup()->move(140, 90);
    Settle();
    LcProgressBar::PopupPosition(&x, &y);
    EXPECT_EQ(x, 140u);
    EXPECT_EQ(y, 90u);
    bar->End();
    Settle();
    ASSERT_EQ(bar->Start(nullptr, 2), 0u);
    bar->SetPercent(2);
    Settle();
    ASSERT_NE(bar->Popup(), nullptr);
    EXPECT_EQ(bar->Popup()->pos(), QPoint(140, 90));
    // Later pop-ups open centred again.
    bar->Centre();
    LcProgressBar::Release(bar);
    Settle();
}

TEST_F(FwTest, ABarReleasedWithItsPopupOpenIsDeletedWhenThePopupIsGone)
{
    LcProgressBar *bar = LfProgressBarCreate(0, 1);
    QPointer<QObject> alive = bar->Context();
    ASSERT_EQ(bar->Start(nullptr, 2), 0u);
    bar->SetPercent(50);
    Settle();
    QPointer<QDialog> popup = bar->Popup();
    ASSERT_FALSE(popup.isNull());
    EXPECT_EQ(LfProgressBarRelease(bar), 0u);
    EXPECT_FALSE(alive.isNull()) << "deleted while its pop-up was still open";
    EXPECT_EQ(bar->GetPopupState(), LcProgressBar::kDeleteWithPopup);
    Settle();
    Settle();
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(alive.isNull()) << "not deleted after its pop-up went";
    // Without a pop-up the bar goes at once.
    bar = LfProgressBarCreate(0, 1);
    alive = bar->Context();
    LfProgressBarRelease(bar);
    EXPECT_TRUE(alive.isNull());
}

// The display follows Qt's one GUI thread: a render on the worker with the
// pop-up up, whose Cancel stops the render.
TEST_F(FwTest, ThePopupsCancelStopsAThreadedRender)
{
    LcApplication *app = LfApp();
    auto *renderer = dynamic_cast<LcRenderer *>(app->GetRenderer());
    ASSERT_NE(renderer, nullptr);
    RenderGate gate;
    m_callBack.answer = 7;
    ASSERT_EQ(app->SetRenderSessionView(gate.View()), 0u);
    ASSERT_EQ(app->RenderExecute(0x30), 0u);
    gate.AwaitPoll();
    Settle();
    LcProgressBar *bar = renderer->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->IsActive(), 1);
    EXPECT_EQ(app->ProgressBarSet(20), 0u);
    Settle();
    ASSERT_EQ(OpenPopups(), 1);
    CancelOf(bar)->click();
    EXPECT_EQ(app->ProgressBarSet(30), 64u);
    EXPECT_EQ(app->IsRendererInterrupted(), 1) << "the pop-up's Cancel cancels the render";
    gate.Open();
    app->WaitForRenderer();
    Settle();
    EXPECT_EQ(gate.LastAnswer(), 6);
    EXPECT_EQ(OpenPopups(), 0);
    EXPECT_EQ(app->IsRendererBusy(), 0);
    app->SetRenderSessionView(nullptr);
}

// Work of the application's own on the GUI thread: each report pumps the
// event queue once, so a Cancel pressed meanwhile is seen by the next one.
TEST_F(FwTest, ExplicitProgressOnTheGuiThreadSeesTheUsersCancel)
{
    LcApplication *app = LfApp();
    auto *renderer = dynamic_cast<LcRenderer *>(app->GetRenderer());
    ASSERT_NE(renderer, nullptr);
    LcProgressBar *bar = renderer->GetProgressBar();
    ASSERT_EQ(app->SetMetrics(6, 1), 0u);
    ASSERT_EQ(app->SetMetrics(3, 0), 0u);
    EXPECT_EQ(app->ProgressBarSet(10), 0u) << "no explicit progress, no render progress";
    EXPECT_EQ(bar->IsActive(), 0);
    EXPECT_EQ(app->ProgressBarStart("Importing"), 0u);
    EXPECT_EQ(bar->IsActive(), 1);
    EXPECT_EQ(app->ProgressBarSet(10), 0u);
    ASSERT_EQ(OpenPopups(), 1) << "opened by the report itself";
    EXPECT_EQ(bar->Popup()->windowTitle(), "Importing");
    QTimer::singleShot(0, [bar] { CancelOf(bar)->click(); });
    EXPECT_EQ(app->ProgressBarSet(20), 64u);
    EXPECT_EQ(app->ProgressBarSetText("step", 0), 64u);
    EXPECT_EQ(app->ProgressBarEnd(), 0u);
    Settle();
    EXPECT_EQ(OpenPopups(), 0);
    EXPECT_EQ(app->ProgressBarSet(30), 0u) << "ended: reports go nowhere";
}

// In a window the bar fills it; in a status bar it sits at the pane's
// start and its texts go to the pane of bit 0x8 as "main: sub".
TEST_F(FwTest, TheBarDrawsInAWindowOrAStatusBarAndLeavesNoControlBehind)
{
    LcProgressBar *bar = LfProgressBarCreate(0, 1);
    QWidget window;
    window.resize(200, 30);
    ASSERT_EQ(bar->Start(&window, 3), 0u);
    Settle();
    auto *control = window.findChild<QProgressBar *>("8888");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), window.rect());
    EXPECT_EQ(bar->SetPercent(40.9), 0u);
    Settle();
    EXPECT_EQ(control->value(), 40);
    bar->End();
    Settle();
    EXPECT_EQ(window.findChild<QProgressBar *>("8888"), nullptr);

    LcStatusBar status(120, 0x8);
    status.resize(400, 24);
    const int pane = status.GetPaneIndex(0x8);
    ASSERT_GT(pane, 0);
    ASSERT_EQ(bar->Start(&status, 1), 0u);
    Settle();
    control = status.findChild<QProgressBar *>("17234");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry().topLeft(), QPoint(2, 2));
    EXPECT_EQ(control->width(), 178);
    bar->SetText("Render", 1);
    bar->SetText("pass 2", 0);
    Settle();
    EXPECT_EQ(status.PaneText(pane), "Render: pass 2");
    bar->SetPercent(70);
    Settle();
    EXPECT_EQ(control->value(), 70);
    bar->End();
    Settle();
    EXPECT_EQ(status.PaneText(pane), "");
    EXPECT_EQ(status.findChild<QProgressBar *>("17234"), nullptr);
    LfProgressBarRelease(bar);
}
