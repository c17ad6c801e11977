#pragma once
// LcOmWindowHandler: the messages of one viewer window, as virtual handlers.
//
// An LcOmWindow turns the Qt events it receives into calls on its handler:
// the host of a viewer (the control's window, a desktop view) implements the
// handlers it needs and forwards them to its viewer, navigation window and
// tools. The arguments are those the viewer code expects of a desktop
// window's messages:
//  - positions are client pixels with the origin at the TOP left, as the
//    window system gives them; code that wants the bottom-left origin of
//    viewer coordinates converts with LcOmWindow::FlipY, the one place that
//    does so;
//  - mouse flags are the buttons held and the modifiers at the time of the
//    event (eMK_*), after the event (a press includes its button, a release
//    no longer does);
//  - keys are virtual-key numbers (LcOmVirtualKey), with a repeat count of 1
//    and key flags eKF_* (previous state for auto-repeat, transition on up);
//  - a wheel distance is signed, 120 per notch (one step of a mouse wheel).
// Every handler has an empty default. Handlers run on the GUI thread, inside
// the window's event handling; a handler may destroy nothing of the window.

class LcOmUpdateRegion;

class LcOmWindowHandler
{
public:
    // Buttons and modifiers of mouse events.
    enum MouseFlags : unsigned
    {
        eMK_LBUTTON = 0x0001,
        eMK_RBUTTON = 0x0002,
        eMK_SHIFT = 0x0004,
        eMK_CONTROL = 0x0008,
        eMK_MBUTTON = 0x0010,
        eMK_XBUTTON1 = 0x0020,
        eMK_XBUTTON2 = 0x0040
    };
    // Flags of key events (the high word of a key message's parameter).
    enum KeyFlags : unsigned
    {
        eKF_EXTENDED = 0x0100,
        eKF_ALTDOWN = 0x2000,
        eKF_REPEAT = 0x4000, // the key was already down (auto-repeat)
        eKF_UP = 0x8000      // the key is being released
    };
    // Kinds of size change.
    enum SizeType : unsigned
    {
        eSIZE_RESTORED = 0,
        eSIZE_MINIMIZED = 1,
        eSIZE_MAXIMIZED = 2
    };

    virtual ~LcOmWindowHandler() = default;

    // A paint is due: region holds the invalidated rectangles and the system
    // damage gathered since the last paint. The window's own record is
    // cleared before the call, so an invalidation made by the handler asks
    // for another paint.
    virtual void OnPaint(const LcOmUpdateRegion &) {}
    // The client area changed size (cx, cy in pixels) or the window was
    // minimised or restored.
    virtual void OnSize(unsigned /*type*/, int /*cx*/, int /*cy*/) {}
    // The window was shown (1) or hidden (0).
    virtual void OnShowWindow(int /*show*/) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    // The window is being destroyed; the handler is not called afterwards.
    virtual void OnDestroy() {}

    virtual void OnLButtonDown(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonUp(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonDblClk(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnMButtonDown(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnMButtonUp(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnMButtonDblClk(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnRButtonDown(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnRButtonUp(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnRButtonDblClk(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnMouseMove(unsigned /*flags*/, int /*x*/, int /*y*/) {}
    // The pointer left the client area.
    virtual void OnMouseLeave() {}
    // delta: signed wheel distance, 120 per notch; x, y: client position.
    virtual void OnMouseWheel(unsigned /*flags*/, short /*delta*/, int /*x*/, int /*y*/) {}
    // A context menu is asked for (by the right button, as the desktop
    // does it, or by the menu key): x, y in screen pixels.
    virtual void OnContextMenu(int /*x*/, int /*y*/) {}

    // vk: virtual key; repeat: repeat count; flags: eKF_*.
    virtual void OnKeyDown(unsigned /*vk*/, unsigned /*repeat*/, unsigned /*flags*/) {}
    virtual void OnKeyUp(unsigned /*vk*/, unsigned /*repeat*/, unsigned /*flags*/) {}
    // A key pressed with Alt held, or a wake-up posted by LcOmWindow::
    // PostUserEvent (then vk, repeat and flags are 0).
    virtual void OnSysKeyDown(unsigned /*vk*/, unsigned /*repeat*/, unsigned /*flags*/) {}
    // The text a key press typed, one UTF-16 unit per call.
    virtual void OnChar(unsigned /*ch*/, unsigned /*repeat*/, unsigned /*flags*/) {}

    // A timer set with LcOmWindow::SetTimer elapsed (it is disarmed first).
    virtual void OnTimer(unsigned /*id*/) {}
};
