#pragma once
// LcOmWindow: the native window a viewer draws into with OpenGL.
//
// A QWindow of OpenGL surface type; a widget host embeds it with
// QWidget::createWindowContainer. It is the window that LcOmGLWnd binds to
// and that the viewer's host gets its messages from: it turns Qt's events
// into calls on an LcOmWindowHandler and keeps the window state the viewer
// code asks about:
//  - the update record: rectangles the program invalidates plus the damage
//    that exposure and resizing report; when it becomes non-empty a paint is
//    posted (at low priority), and the paint hands the record to the handler
//    and clears it. In a turn of Qt's event loop the posted events are sent
//    before the window system's, so a posted paint can run while input the
//    user gave during the last frame still waits in Qt's queue; drawn then,
//    the frame would show the old view and the input only the frame after.
//    A posted paint that finds input the watch has seen and no window has
//    been handed yet posts itself again instead, so that it runs after this
//    turn's window-system events, at most kMaxPaintDeferrals times in a row
//    (input that never reaches one of these windows, a key for a widget say,
//    holds the paint back only that long). UpdateWindow paints at once;
//  - timers by id: one single-shot QTimer per id; setting a timer whose id
//    is still armed re-arms that same timer, so there is never more than one
//    tick of an id in flight;
//  - mouse capture, cursor, client size, visible and minimised state;
//  - the process-wide "user event pending" state that a frame in progress
//    asks about to end early when the user has done something
//    (IsUserEventPending): a flag set when an input event (a button, a key,
//    the wheel, a move with a button held; not a plain hover) reaches any of
//    these windows, or by PostUserEvent; and the input that has arrived at
//    the X server's connection meanwhile (LcOmInputWatch), which Qt hands to
//    no window while a frame holds the event loop. Both are cleared when a
//    paint starts; the notice that watched input is not yet delivered is
//    cleared when an input event reaches one of these windows or a paint
//    starts.
//
// Programs set the window system's OpenGL binding before they make their
// application object: PrepareApplication.

#include <QCursor>
#include <QOpenGLContext>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <atomic>
#include <map>

#include "window/LcOmUpdateRegion.h"

class QTimer;
class LcOmWindowHandler;

class LcOmWindow : public QWindow
{
    // For qobject_cast: code that meets a QWindow can ask whether it is ours.
    Q_OBJECT

public:
    // Makes Qt bind OpenGL through EGL on X11 (QT_XCB_GL_INTEGRATION), the
    // one binding the process uses with the off-screen contexts. Call before
    // the QApplication (or QGuiApplication) is made.
    static void PrepareApplication();

    explicit LcOmWindow(QWindow *parent = nullptr);
    ~LcOmWindow() override;
    LcOmWindow(const LcOmWindow &) = delete;
    LcOmWindow &operator=(const LcOmWindow &) = delete;

    // The handler that gets this window's messages (not owned; null for none).
    void SetHandler(LcOmWindowHandler *handler) { m_handler = handler; }
    LcOmWindowHandler *GetHandler() const { return m_handler; }

    // Client size in device pixels.
    void GetClientSize(long *width, long *height) const;
    int GetClientWidth() const;
    int GetClientHeight() const;
    QRect GetClientRect() const { return QRect(0, 0, GetClientWidth(), GetClientHeight()); }

    // Converts a y between the window's top-left origin and the bottom-left
    // origin of viewer coordinates (the same in both directions).
    static int FlipY(int y, int height) { return height - y - 1; }
    int FlipY(int y) const { return FlipY(y, GetClientHeight()); }

    // Shown and exposed on screen.
    int IsWindowVisible() const;
    // The window, or the top-level window holding it, is minimised.
    int IsIconic() const;

    // Adds the rectangle (client pixels, top-left origin, clipped to the
    // client area; a null QRect() for the whole client area) to the update
    // record and posts a paint.
    void InvalidateRect(const QRect &rect);
    void InvalidateRect() { InvalidateRect(QRect()); }
    // Adds window-system damage (as InvalidateRect, marked damaged).
    void AddDamage(const QRect &rect);
    // The record as it stands, without taking it.
    const LcOmUpdateRegion &GetUpdateRegion() const { return m_update; }
    // Takes the record and clears it (what a paint does before it calls the
    // handler).
    LcOmUpdateRegion TakeUpdateRegion();
    // Clears the record without painting.
    void ValidateRect() { m_update.Clear(); }
    // Paints now, when the record is not empty (as a posted paint would).
    void UpdateWindow();

    // Arms (or re-arms) the single-shot timer id to fire after ms.
    void SetTimer(unsigned id, int ms);
    // Disarms timer id; 1 when it was armed.
    int KillTimer(unsigned id);
    int IsTimerArmed(unsigned id) const;
    // The timers of this window made so far (one per id ever set).
    int GetTimerCount() const { return int(m_timers.size()); }

    // Mouse capture: while set, the window gets the mouse events wherever
    // the pointer is.
    void SetCapture();
    void ReleaseCapture();
    int HasCapture() const { return m_capture; }

    void SetCursor(const QCursor &cursor);
    const QCursor &GetCursor() const { return m_cursor; }

    // Client pixels to screen pixels and back.
    QPoint ClientToScreen(const QPoint &p) const;
    QPoint ScreenToClient(const QPoint &p) const;

    // The pixel format index set on the window (1-based into the formats
    // that LcOmGLPixelFormat lists for its display), 0 before one is set.
    int GetPixelFormatIndex() const { return m_pixel_format; }
    void SetPixelFormatIndex(int index) { m_pixel_format = index; }

    // The OpenGL context that draws the window's picture (set by the
    // LcOmGLWnd bound to it), for drawing over the picture outside the
    // viewer's frames; null when none is bound.
    QOpenGLContext *GetGLContext() const { return m_gl_context.data(); }
    void SetGLContext(QOpenGLContext *context) { m_gl_context = context; }

    // Marks a user event as pending and posts a wake-up that reaches the
    // handler as OnSysKeyDown(0, 0, 0).
    void PostUserEvent();

    // 1 when the flag is set or input has arrived for the program since the
    // last clearing; reads the input watch's connection without waiting.
    static int IsUserEventPending();
    static void SetUserEventPending() { s_user_event_pending.store(1, std::memory_order_relaxed); }
    // Clears the flag and drops the input that has arrived so far.
    static void ClearUserEventPending();

protected:
    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void PostPaint();
    // The paint of the update record; a posted one (posted = 1) first waits
    // for undelivered input as the class comment says.
    void Paint(int posted);
    void OnTimerElapsed(unsigned id);
    // An input event reached this window: pending, and delivered.
    static void SetInputDelivered();

    LcOmWindowHandler *m_handler = nullptr;
    LcOmUpdateRegion m_update;
    int m_paint_posted = 0;
    // Posted paints in a row that waited for undelivered input.
    int m_paint_deferrals = 0;
    int m_was_minimised = 0;
    std::map<unsigned, QTimer *> m_timers;
    int m_capture = 0;
    QCursor m_cursor;
    int m_pixel_format = 0;
    QPointer<QOpenGLContext> m_gl_context;

    static std::atomic<int> s_user_event_pending;
    // The watch reported input that no window has been handed since.
    static std::atomic<int> s_input_undelivered;
};
