#pragma once
// LcPreviewWindow: the working record behind a preview control. It owns a
// kit session view bound to the control's window through the kit's window
// image driver, works out the size of the rendered image (the window's,
// a fixed size or a percentage of the window, fitted to an aspect ratio),
// asks the framework's renderer for renders, has the driver paint the
// finished image, and turns mouse drags into the session view's mouse
// events.
//
// A press starts a drag in the mode its button and keys choose; nothing
// reaches the kit but the begin event until the pointer has moved more
// than 3 pixels from the press, so a click sends begin and end only. A
// change of Shift or Ctrl during a drag ends it and begins a new one in
// the mode of the new keys. The zoom-box mode (8) is a one-drag mode: the
// release returns to the mode before it.
//
// Everything runs on the GUI thread; renders run through the renderer,
// on its worker thread unless synchronous render is on.
#include "Api/LcRenderTypes.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>

class LcRendererInterface;
class QWidget;
struct LtWinDrvWindow;
struct _LtDriver;
struct _LtEntity;
struct _LtView;

class LcPreviewWindow
{
public:
    // Kit session-view variables and actions the record uses.
    static constexpr unsigned kFlagsVariable = 0xB0800B, kViewVariable = 0xB0800D,
                              kMouseModeVariable = 0xB08019, kWindowWidth = 0xB0801D,
                              kWindowHeight = 0xB0801E, kOutputWidth = 0xB08015, kOutputHeight = 0xB08016,
                              kRenderKindVariable = 0xB08024, kImageReadyVariable = 0xB00025,
                              kRenderAction = 0xB08001, kMouseAction = 0xB08002, kViewKindAction = 0xB08003;
    // Flag bits of kFlagsVariable, and the two write modes.
    static constexpr unsigned kNotInUse = 0x1, kViewSet = 0x4, kOutputDiffers = 0x800, kSetBits = 0x40000000,
                              kClearBits = 0x80000000;
    // Mouse-event phases.
    static constexpr unsigned kBegin = 3, kMove = 1, kEnd = 0;
    // Modes of the mouse.
    static constexpr int kNoMode = 0, kZoomBox = 8, kClick = 9, kMenu = 11;
    // How far the pointer must go from the press before a drag counts as
    // one (pixels, in x or y).
    static constexpr int kMoveThreshold = 3;

    // Record of what the record asks of the kit and the renderer, for
    // whoever watches (the tests): what ("mouse" x y phase, "mode" m,
    // "render" flags), the values.
    using Observer = std::function<void(const char *what, int a, int b, int c)>;

    // The record for window with the renderer and the driver; null when it
    // cannot be made. Without a session view (no driver, a busy renderer)
    // it works without one.
    static LcPreviewWindow *Create(LcRendererInterface *renderer, QWidget *window, _LtDriver *driver);
    ~LcPreviewWindow();
    LcPreviewWindow(const LcPreviewWindow &) = delete;
    LcPreviewWindow &operator=(const LcPreviewWindow &) = delete;

    void SetObserver(Observer observer) { m_observer = std::move(observer); }

    // 1 when painting was put off (the renderer is busy), else 0.
    int Paint(int force);
    void Render(unsigned flags);
    // Cancels a running render, then Render(0).
    void Refresh();

    void ButtonDown(Qt::KeyboardModifiers keys, int x, int y);
    void RightButtonDown(Qt::KeyboardModifiers keys, int x, int y);
    void MouseMove(Qt::KeyboardModifiers keys, int x, int y);
    // 1 for a click (the pointer did not move), else 0.
    int ButtonUp(Qt::KeyboardModifiers keys, int x, int y, int released);
    int RightButtonUp(Qt::KeyboardModifiers keys, int x, int y);
    // Abandons the mouse operation.
    void KeyDown();

    void SetViewKind(int kind, int render);
    int GetViewKind() const { return m_viewKind; }
    // The left button's mode; the mode before is kept unless it is the
    // zoom-box mode.
    void SetMouseMode(int mode);
    int GetMouseMode() const { return m_modes[kLeft]; }
    // The mode of a button and key combination (0 left, 1 left+Shift,
    // 2 left+Ctrl, 3 right, 4 right+Shift, 5 right+Ctrl, 6 Ctrl+Shift left,
    // 7 Ctrl+Shift right), the click modes and the forced mode.
    void SetMode(int which, int mode) { m_modes[which] = mode; }
    int GetMode(int which) const { return m_modes[which]; }
    void SetClickMode(int mode) { m_clickMode = mode; }
    void SetRightClickMode(int mode) { m_rightClickMode = mode; }
    int GetRightClickMode() const { return m_rightClickMode; }
    void SetForcedMode(int mode) { m_forcedMode = mode; }

    void SetOutputSize(int width, int height, int fit);
    void SetOutputPercent(int percent, int fit);
    void SetAspectRatio(double ratio, int fromOutputSize);
    double GetAspectRatio() const { return m_aspect; }
    bool HoldsFixedSize() const { return m_useFixed != 0; }
    void ClearFixedSize() { m_useFixed = 0; }
    void MarkFixedSize() { m_useFixed = 1; }
    void SetFit(int fit) { m_fit = fit; }
    // The window's size, and the output size, after UpdateSize.
    QSize OutputSize() const { return m_output; }
    void UpdateSize();

    unsigned GetSessionViewFlags() const;
    void SetSessionViewFlags(unsigned value);
    void SetUseView(int use);
    // The session view shown: the given one, or (null) the record's own.
    void SetSessionView(_LtEntity *view);
    _LtEntity *SessionView() const { return m_sessionView; }
    _LtEntity *OwnSessionView() const { return m_ownView; }
    void ForgetOwnSessionView() { m_ownView = nullptr; }
    void ReadRenderKind();
    int GetRenderKind() const { return m_renderKind; }
    void SetRenderKind(int kind);

    void SetSynchronous(int on) { m_synchronous = on; }
    void SetManualRender(int on) { m_manual = on; }
    void SetProgressStyle(LtProgressStyle style, QWidget *window)
    {
        m_progressStyle = style;
        m_progressWindow = window;
    }
    LtProgressStyle GetProgressStyle() const { return m_progressStyle; }
    bool IsDragging() const { return m_dragging != 0; }

private:
    enum Which
    {
        kLeft,
        kLeftShift,
        kLeftCtrl,
        kRight,
        kRightShift,
        kRightCtrl,
        kCtrlShiftLeft,
        kCtrlShiftRight
    };
    LcPreviewWindow() = default;

    int ModeInEffect(Qt::KeyboardModifiers keys) const;
    void SetKitMouseMode(int mode);
    void MouseEvent(int x, int y, unsigned phase);
    void SetFlagBits(unsigned bits, bool set);
    unsigned KindFlag() const;
    void CancelRender();
    bool RendererIdle() const;
    void Note(const char *what, int a, int b = 0, int c = 0) const;
    void EndDragCursor();
    // The interactive render options and the second render kind are both on.
    bool InteractiveKindTwo() const;

    int m_renderKind = 0;
    _LtEntity *m_sessionView = nullptr;
    _LtEntity *m_ownView = nullptr;
    int m_synchronous = 0, m_manual = 0;
    QTimer m_paintRetry;
    int m_retryTicks = 0;
    int m_notMoved = 0;
    int m_previousMode = 0;
    LtProgressStyle m_progressStyle = LtProgressStatusBar;
    QPointer<QWidget> m_progressWindow;
    QPointer<QWidget> m_window;
    _LtDriver *m_driver = nullptr;
    _LtView *m_firstView = nullptr, *m_secondView = nullptr;
    int m_useView = 1;
    // Renders while the pointer drags (never set by the framework itself).
    int m_liveRender = 0;
    int m_modes[8] = {1, 6, 3, 0, 0, 0, 0, 0};
    int m_clickMode = 0, m_rightClickMode = kMenu, m_forcedMode = 0;
    bool m_downShift = false, m_downCtrl = false;
    int m_viewKind = 13;
    LcRendererInterface *m_renderer = nullptr;
    int m_dragging = 0, m_right = 0;
    QPointer<QWidget> m_focusBefore;
    QPoint m_last, m_down;
    QSize m_fixed;
    int m_fit = 0, m_percent = 100;
    double m_aspect = 0;
    int m_interaction = 0;
    int m_useFixed = 0, m_usePercent = 0;
    bool m_cursorSet = false;
    QSize m_output;
    Observer m_observer;
    // The driver's record of the window, for the session view's lifetime.
    std::unique_ptr<LtWinDrvWindow> m_host;
    // The drag's mode, fixed at the press.
    int m_dragMode = 0;
};
