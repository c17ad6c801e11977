// The splash: shown only when allowed, gone at the first key or button
// press (which it swallows) or when its 1100 ms timer fires.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "AmberlyTestKit.h"
#include "LcAmSplashWnd.h"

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

} // namespace
