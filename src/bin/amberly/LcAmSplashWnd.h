// LcAmSplashWnd: a picture shown over the main window at start. It hides
// itself after kShowMs, or at the first key or mouse-button press, which
// it swallows; an automation start shows none.
#pragma once

#include <QEvent>
#include <QWidget>

class QTimer;

class LcAmSplashWnd : public QWidget
{
public:
    static constexpr int kShowMs = 1100;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 270;

    static void SetSplashEnabled(bool enabled);
    static bool IsSplashEnabled();
    // Shows the splash over frame when one may be shown and none exists.
    static void ShowSplash(QWidget *frame);
    static void HideSplash();
    // The splash of this process, or null.
    static LcAmSplashWnd *Current();
    // True when event hid the splash and must go no further.
    static bool SplashFilterMessage(const QEvent *event);

    QTimer *GetTimer() const { return m_timer; }
    // What the timer does when it fires: hides the splash.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit LcAmSplashWnd(QWidget *frame);
    QTimer *m_timer;
};
