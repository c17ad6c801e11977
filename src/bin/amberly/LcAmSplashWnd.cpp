/*
 * Keeps at most one start-up picture alive, tracked by a file-wide pointer that ShowSplash sets
 * and HideSplash clears. The enabled flag starts out false, so SetSplashEnabled(true) has to come
 * before ShowSplash. The timer and SplashFilterMessage both end in HideSplash, and a call that
 * finds the pointer null does nothing.
 */
#include "LcAmSplashWnd.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace
{
bool g_enabled = false;
LcAmSplashWnd *g_splash = nullptr;
} // namespace

void LcAmSplashWnd::SetSplashEnabled(bool enabled)
{
    g_enabled = enabled;
}

bool LcAmSplashWnd::IsSplashEnabled()
{
    return g_enabled;
}

LcAmSplashWnd *LcAmSplashWnd::Current()
{
    return g_splash;
}

LcAmSplashWnd::LcAmSplashWnd(QWidget *frame)
    : QWidget(frame, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("LcAmSplashWnd");
    setWindowTitle(QStringLiteral("Amberly splash"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::ArrowCursor);
    // close() also disposes of the widget, so HideSplash has no delete of its own.
    setAttribute(Qt::WA_DeleteOnClose);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        // Centred on the primary screen, not on frame.
        move(r.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LcAmSplashWnd::OnTimer);
    m_timer->start(kShowMs);
}

void LcAmSplashWnd::ShowSplash(QWidget *frame)
{
    if (!g_enabled || g_splash)
        return;
    g_splash = new LcAmSplashWnd(frame);
    g_splash->show();
    // Paints at once, without waiting for the event loop to deliver a paint event.
    g_splash->repaint();
}

void LcAmSplashWnd::OnTimer()
{
    HideSplash();
}

void LcAmSplashWnd::HideSplash()
{
    LcAmSplashWnd *splash = g_splash;
    if (!splash)
        return;
    // Cleared before close(), so that Current() and a nested HideSplash already find no splash.
    g_splash = nullptr;
    // Fetched before close(), which hands the splash over for deletion.
    QWidget *frame = splash->parentWidget();
    splash->close();
    if (frame)
        frame->update();
}

bool LcAmSplashWnd::SplashFilterMessage(const QEvent *event)
{
    if (!g_splash)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        HideSplash();
        return true;
    default:
        return false;
    }
}

void LcAmSplashWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(24, 44, 72));
    g.setColorAt(1, QColor(70, 110, 150));
    p.fillRect(rect(), g);
    p.setPen(QColor(230, 236, 245));
    QFont big = font();
    big.setPointSize(30);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 60, width(), 70), Qt::AlignCenter, QStringLiteral("Tarnwick Amberly"));
    QFont small = font();
    small.setPointSize(12);
    p.setFont(small);
    p.drawText(QRect(0, 140, width(), 40), Qt::AlignCenter, QStringLiteral("Design review viewer"));
}
