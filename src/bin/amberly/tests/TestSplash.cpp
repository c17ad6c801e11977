// The splash: shown only when allowed, gone at the first key or button
// press (which it swallows) or when its 1100 ms timer fires; and hiding it
// over a finished picture draws no frame.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "AmberlyTestKit.h"
#include "LcAmDoc.h"
#include "LcAmSplashWnd.h"
#include "LcAmView.h"
#include "render/LcOcRenderTraversal.h"

namespace
{

TEST(Splash, AKeyOrAButtonHidesItAndIsSwallowed)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    QWidget frame;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QEvent other(QEvent::MouseMove);
    for (QEvent *event : std::initializer_list<QEvent *>{&key, &press}) {
        LcAmSplashWnd::SetSplashEnabled(true);
        LcAmSplashWnd::ShowSplash(&frame);
        ASSERT_NE(LcAmSplashWnd::Current(), nullptr);
        EXPECT_FALSE(LcAmSplashWnd::SplashFilterMessage(&other));
        EXPECT_NE(LcAmSplashWnd::Current(), nullptr);
        EXPECT_TRUE(LcAmSplashWnd::SplashFilterMessage(event));
        EXPECT_EQ(LcAmSplashWnd::Current(), nullptr);
        // With no splash the same event goes on.
        EXPECT_FALSE(LcAmSplashWnd::SplashFilterMessage(event));
    }
    LcAmSplashWnd::SetSplashEnabled(false);
}

TEST(Splash, ItsTimerHidesItAfter1100Milliseconds)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    QWidget frame;
    LcAmSplashWnd::SetSplashEnabled(true);
    LcAmSplashWnd::ShowSplash(&frame);
    LcAmSplashWnd *splash = LcAmSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    // Only one splash at a time.
    LcAmSplashWnd::ShowSplash(&frame);
    EXPECT_EQ(LcAmSplashWnd::Current(), splash);
    EXPECT_EQ(splash->GetTimer()->interval(), 1100);
    EXPECT_TRUE(splash->GetTimer()->isSingleShot());
    EXPECT_TRUE(splash->GetTimer()->isActive());
    EXPECT_EQ(splash->size(), QSize(640, 270));
    // The timer's expiry, run now rather than waited for.
    splash->OnTimer();
    EXPECT_EQ(LcAmSplashWnd::Current(), nullptr);
    LcAmSplashWnd::SetSplashEnabled(false);
}

TEST(Splash, NoneWhenNotAllowed)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    QWidget frame;
    LcAmSplashWnd::SetSplashEnabled(false);
    LcAmSplashWnd::ShowSplash(&frame);
    EXPECT_EQ(LcAmSplashWnd::Current(), nullptr);
}

// Handles events until no frame has been drawn for a while of rounds (a
// picture that is finished); false when frames went on past the guard.
bool Settle()
{
    unsigned frame = LcOcRenderTraversal::GetFrameId();
    int quiet = 0;
    for (const QDeadlineTimer guard(60000); !guard.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (LcOcRenderTraversal::GetFrameId() != frame) {
            frame = LcOcRenderTraversal::GetFrameId();
            quiet = 0;
        } else if (++quiet == 60) {
            return true;
        }
    }
    return false;
}

// The splash over the view of a plant whose picture is finished: when it
// goes, the view shows the picture again without drawing it anew.
TEST(Splash, HidingItOverAFinishedPictureDrawsNoFrame)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    amberlytest::Scratch folder;
    const std::string plant = folder / "plant.tkd";
    ASSERT_EQ(amberlytest::WriteReview(plant, 20000), "");
    LcAmDoc *doc = new LcAmDoc(nullptr);
    {
        LcAmView view(doc, nullptr);
        view.resize(720, 480);
        ASSERT_TRUE(view.Create());
        // Where the splash shows: the middle of the screen.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            view.move(screen->geometry().center() - QPoint(360, 240));
        view.show();
        ASSERT_TRUE(amberlytest::WaitExposed(&view));
        doc->SetPathName(QString::fromStdString(plant), QString());
        view.OnUpdate();
        ASSERT_TRUE(Settle());

        LcAmSplashWnd::SetSplashEnabled(true);
        LcAmSplashWnd::ShowSplash(&view);
        ASSERT_NE(LcAmSplashWnd::Current(), nullptr);
        ASSERT_TRUE(amberlytest::WaitExposed(LcAmSplashWnd::Current()));
        ASSERT_TRUE(Settle());
        const unsigned frame = LcOcRenderTraversal::GetFrameId();
        LcAmSplashWnd::HideSplash();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(LcOcRenderTraversal::GetFrameId(), frame) << "hiding the splash started the picture over";
        LcAmSplashWnd::SetSplashEnabled(false);
    }
    doc->Release();
}

} // namespace
