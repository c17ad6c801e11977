#pragma once
// LcOmNavWnd: an OpenGL window that drives navigation.
//
// It turns the mouse, wheel and key messages of its window into calls on a
// navigation input (LcOpNavInput), runs the navigation dispatcher's timed
// motion on a 10 ms single-shot timer (id: the timer id) and offers a
// delayed redraw on a 20 ms timer (id: timer id + 1). The host forwards the
// window's messages (LcOmWindowHandler) to the On… members here.
//
// Arguments handed to the input:
//  - button: 1 left, else 2 middle, else 3 right held, else 0;
//  - mouse modifiers from the message flags: Shift 1, first extra button 2,
//    Control 4;
//  - key modifiers from the keyboard state: Shift 1, Control 2;
//  - positions with the origin at the bottom left; time always 0.
// A change of Shift or Control re-sends the held keys' drag and, during a
// mouse drag, the drag at the last position, so the drive follows the new
// modifiers at once.
//
// Component "LcOmNavWnd": starts LcOmGLWnd and LcNvNavigator.

#include "error/LcUComponent.h"
#include "window/LcOmGLWnd.h"

class LcNvNavDriver;
class LcNvNavBase;
class LcOpNavInput;
class LcNvDriver;
class LcNvViewPoint;

class LcOmNavWnd : public LcOmGLWnd
{
public:
    // Period of the navigation tick and delay of the delayed redraw (ms).
    static constexpr int kTimeEventMs = 10;
    static constexpr int kDelayedRedrawMs = 20;
    // The wheel input gets the signed wheel distance divided by this (one
    // notch, 120, drives 1/18).
    static constexpr double kWheelUnits = 2160.0;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // navigator: driven, not owned, outlives the window. viewChangedRedraw:
    // a change of the navigator's view requests a redraw. timerId: the base
    // timer id. input: receives the events (not owned); null makes a direct
    // input to the navigator that this window owns.
    LcOmNavWnd(LcNvNavDriver *navigator, int viewChangedRedraw, unsigned timerId, int createsContext,
               int keepsDC, LcOpNavInput *input);
    ~LcOmNavWnd() override;

    // As LcOmGLWnd's; with fewer than 24 depth bits the navigator's minimum
    // z ratio becomes 0.01.
    int OnCreate(LcOmWindow *window, Acceleration acceleration, Color color, Depth depth,
                 Buffer buffer) override;
    int OnCreateFromFormat(LcOmWindow *window, int format, int depthWanted) override;

    unsigned GetTimerId() const { return m_timer_id; }
    const LcNvNavDriver *GetNavigator() const { return m_navigator; }
    LcNvNavDriver *EditNavigator() { return m_navigator; }
    LcOpNavInput *GetInput() const { return m_input; }
    // Non-modifier keys counted as held.
    int GetKeysDown() const { return m_keys_down; }
    // Last position, origin bottom left.
    int GetMouseX() const { return m_mouse_x; }
    int GetMouseY() const { return m_mouse_y; }
    int IsTimeEventArmed() const { return m_time_event_armed; }
    int IsDelayedRedrawArmed() const { return m_delayed_redraw_armed; }

    // The navigator's time-event callback (data: the window): arms the
    // 10 ms timer and marks a user event pending, so that a frame being
    // drawn ends early and the tick runs promptly.
    static void NavTimeEventCB(void *data);
    // Marks the window dirty and arms the 20 ms timer unless it is armed.
    void RequestDelayedRedraw();

    // Messages, with the window's flags and client positions (top left).
    void OnLButtonDown(unsigned flags, int x, int y) { MouseDown(flags, x, y); }
    void OnMButtonDown(unsigned flags, int x, int y) { MouseDown(flags, x, y); }
    void OnLButtonUp(unsigned flags, int x, int y) { MouseUp(flags, x, y); }
    void OnMButtonUp(unsigned flags, int x, int y) { MouseUp(flags, x, y); }
    void OnMouseMove(unsigned flags, int x, int y);
    void OnMouseWheel(unsigned flags, short delta, int x, int y) { MouseWheel(flags, delta, x, y); }
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags);
    void OnKeyUp(unsigned vk, unsigned repeat, unsigned flags);
    // Timer ids other than this window's two are ignored.
    void OnTimer(unsigned id);
    // With updateAspect and a non-zero size: the camera's aspect becomes
    // cx / cy.
    void OnSize(unsigned type, int cx, int cy, int updateAspect);

    // Modifier words of mouse flags and of the keyboard state.
    static unsigned MouseModifiers(unsigned flags);
    static unsigned KeyModifiers();
    // The button of mouse flags: 1 left, 2 middle, 3 right, 0 none.
    static unsigned short MouseButton(unsigned flags);

protected:
    void MouseDown(unsigned flags, int x, int y);
    void MouseUp(unsigned flags, int x, int y);
    void MouseWheel(unsigned flags, short delta, int x, int y);

private:
    class DirectInput;

    static void ViewChangedCB(LcNvNavBase *navigator, const LcNvViewPoint &last, void *data);
    static void DriverStateCB(LcNvDriver *current, LcNvNavDriver *navigator, void *data);
    void StorePosition(int x, int y);
    // Shift or Control went down or up: re-drive the held keys and the drag.
    void ModifiersChanged();
    void AfterCreate(int created);

    LcNvNavDriver *m_navigator;
    LcOpNavInput *m_input;
    int m_owns_input;
    int m_view_changed_redraw;
    unsigned m_timer_id;
    int m_time_event_armed = 0;
    int m_delayed_redraw_armed = 0;
    int m_keys_down = 0;
    unsigned m_last_flags = 0;
    int m_mouse_x = 0;
    int m_mouse_y = 0;
};
