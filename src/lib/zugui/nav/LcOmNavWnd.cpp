// LcOmNavWnd: window input and timers to the navigation input.
#include "nav/LcOmNavWnd.h"

#include "driver/LcNvNavDriver.h"
#include "driver/LcNvNavigator.h"
#include "toolviewer/LcOpNavDirectInput.h"
#include "window/LcOmVirtualKey.h"
#include "window/LcOmWindow.h"
#include "window/LcOmWindowHandler.h"

namespace
{

// Feeds one window's mouse, wheel, key and timer messages to a navigation input, and hears back
// from the navigator through callbacks that carry the window as their data. The button and move
// handlers turn the position to a bottom-left origin, call the input and then keep the message's
// flags, which the next press or release needs to see what changed. A navigator's request for time
// arms a timer whose tick calls TimeEvent once. The callbacks hold a bare pointer to the window,
// so the destructor must undo the constructor's registrations.
LcUComponent s_component;

// The buttons that make a move a drag and hold the mouse capture. The extra button is left out
// because it counts as a modifier.
constexpr unsigned kButtons =
    LcOmWindowHandler::eMK_LBUTTON | LcOmWindowHandler::eMK_MBUTTON | LcOmWindowHandler::eMK_RBUTTON;

// Windows with fewer depth bits get a larger near plane, so the depth
// buffer keeps enough resolution.
constexpr int kMinDepthBitsForDefaultZRatio = 24;
constexpr double kShallowDepthMinZRatio = 0.01;

} // namespace

// The direct input to the navigator, sized by this window's client area.
class LcOmNavWnd::DirectInput : public LcOpNavDirectInput
{
public:
    DirectInput(LcNvNavDriver *driver, LcOmNavWnd *window) : LcOpNavDirectInput(driver), m_window(window) {}

    // Read from the window at each call, so a resize needs no notice to the input.
    void GetWindowSize(int *width, int *height) override
    {
        *width = int(m_window->GetWidth());
        *height = int(m_window->GetHeight());
    }

private:
    LcOmNavWnd *m_window;
};

int LcOmNavWnd::Initialise()
{
    if (s_component.Initialise("LcOmNavWnd", nullptr)) {
        LcOmGLWnd::Initialise();
        LcNvNavigator::Initialise();
    }
    return s_component.IsInitialised();
}

int LcOmNavWnd::Terminate()
{
    // Stops the two dependencies in the reverse of their starting order. The result is the state
    // afterwards, so non-zero means the component is still up.
    if (s_component.Terminate()) {
        LcNvNavigator::Terminate();
        LcOmGLWnd::Terminate();
    }
    return s_component.IsInitialised();
}

int LcOmNavWnd::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmNavWnd::GetComponent()
{
    return &s_component;
}

LcOmNavWnd::LcOmNavWnd(LcNvNavDriver *navigator, int viewChangedRedraw, unsigned timerId, int createsContext,
                       int keepsDC, LcOpNavInput *input)
    : LcOmGLWnd(createsContext, keepsDC), m_navigator(navigator), m_input(input), m_owns_input(0),
      m_view_changed_redraw(viewChangedRedraw != 0), m_timer_id(timerId)
{
    if (m_view_changed_redraw)
        m_navigator->AddViewChangedCB(&LcOmNavWnd::ViewChangedCB, this);
    m_navigator->SetNavTimeEventCB(&LcOmNavWnd::NavTimeEventCB, this);
    m_navigator->SetDriverStateCB(&LcOmNavWnd::DriverStateCB, this);
    // Only an input made here is marked as owned; the destructor deletes by that mark and leaves a
    // caller's input alone.
    if (!m_input) {
        m_input = new DirectInput(m_navigator, this);
        m_owns_input = 1;
    }
}

LcOmNavWnd::~LcOmNavWnd()
{
    if (m_view_changed_redraw)
        m_navigator->RemoveViewChangedCB(&LcOmNavWnd::ViewChangedCB, this);
    m_navigator->SetNavTimeEventCB(nullptr, nullptr);
    m_navigator->SetDriverStateCB(nullptr, nullptr);
    // The window may already be gone, and its timers need killing only while it exists. Both ids
    // are killed whether or not they are armed.
    if (LcOmWindow *window = GetWnd()) {
        window->KillTimer(m_timer_id);
        window->KillTimer(m_timer_id + 1);
    }
    if (m_owns_input)
        delete m_input;
    m_input = nullptr;
    OnDestroy();
}

// Shared end of both creation paths. It runs after the base class has created the context, since
// the depth bits are asked of the result: 16 bits set the ratio to 0.01, while 24 leave the
// navigator's own.
void LcOmNavWnd::AfterCreate(int created)
{
    if (created && GetDepthBits() < kMinDepthBitsForDefaultZRatio)
        m_navigator->SetMinZRatio(kShallowDepthMinZRatio);
}

int LcOmNavWnd::OnCreate(LcOmWindow *window, Acceleration acceleration, Color color, Depth depth,
                         Buffer buffer)
{
    int created = LcOmGLWnd::OnCreate(window, acceleration, color, depth, buffer);
    AfterCreate(created);
    return created;
}

int LcOmNavWnd::OnCreateFromFormat(LcOmWindow *window, int format, int depthWanted)
{
    int created = LcOmGLWnd::OnCreateFromFormat(window, format, depthWanted);
    AfterCreate(created);
    return created;
}

void LcOmNavWnd::NavTimeEventCB(void *data)
{
    LcOmNavWnd *self = static_cast<LcOmNavWnd *>(data);
    LcOmWindow *window = self->GetWnd();
    if (!window)
        return;
    // Re-arming the one timer of this id keeps one tick in flight.
    window->SetTimer(self->m_timer_id, kTimeEventMs);
    // Set only once a window has taken the timer. Without a window the request is dropped and the
    // flag stays as it was.
    self->m_time_event_armed = 1;
    window->PostUserEvent();
}

void LcOmNavWnd::ViewChangedCB(LcNvNavBase *, const LcNvViewPoint &, void *data)
{
    static_cast<LcOmNavWnd *>(data)->RequestRedraw();
}

void LcOmNavWnd::DriverStateCB(LcNvDriver *, LcNvNavDriver *navigator, void *data)
{
    // The redraw asked for while a drive ran is delivered when it ends.
    LcOmNavWnd *self = static_cast<LcOmNavWnd *>(data);
    if (navigator->GetDriverState() == LcNvNavDriver::eIDLE && self->IsDirty())
        self->RequestRedraw();
}

void LcOmNavWnd::RequestDelayedRedraw()
{
    // The dirty mark comes before the early return, so a request made while the timer runs, or
    // without a window, is still remembered.
    SetDirty(1);
    LcOmWindow *window = GetWnd();
    if (m_delayed_redraw_armed || !window)
        return;
    window->SetTimer(m_timer_id + 1, kDelayedRedrawMs);
    m_delayed_redraw_armed = 1;
}

void LcOmNavWnd::OnTimer(unsigned id)
{
    LcOmWindow *window = GetWnd();
    if (id == m_timer_id) {
        // A tick that arrives with nothing armed is dropped, so TimeEvent runs once per arming.
        if (!m_time_event_armed)
            return;
        if (window)
            window->KillTimer(id);
        // The timer is killed and the flag cleared before TimeEvent, so that a request for the
        // next tick made from inside it stays armed. Clearing afterwards would make OnTimer ignore
        // that next tick.
        m_time_event_armed = 0;
        m_navigator->TimeEvent(0);
    } else if (id == m_timer_id + 1) {
        // The window may have been redrawn since the request; then it is no longer dirty and no
        // second redraw is asked for.
        if (IsDirty())
            RequestRedraw();
        if (window)
            window->KillTimer(id);
        m_delayed_redraw_armed = 0;
    }
}

unsigned LcOmNavWnd::MouseModifiers(unsigned flags)
{
    unsigned modifiers = 0;
    if (flags & LcOmWindowHandler::eMK_SHIFT)
        modifiers |= 1;
    if (flags & LcOmWindowHandler::eMK_XBUTTON1)
        modifiers |= 2;
    if (flags & LcOmWindowHandler::eMK_CONTROL)
        modifiers |= 4;
    return modifiers;
}

unsigned LcOmNavWnd::KeyModifiers()
{
    unsigned modifiers = 0;
    if (LcOmVirtualKey::IsKeyDown(LcOmVirtualKey::eVK_SHIFT))
        modifiers |= 1;
    if (LcOmVirtualKey::IsKeyDown(LcOmVirtualKey::eVK_CONTROL))
        modifiers |= 2;
    return modifiers;
}

unsigned short LcOmNavWnd::MouseButton(unsigned flags)
{
    if (flags & LcOmWindowHandler::eMK_LBUTTON)
        return 1;
    if (flags & LcOmWindowHandler::eMK_MBUTTON)
        return 2;
    if (flags & LcOmWindowHandler::eMK_RBUTTON)
        return 3;
    return 0;
}

void LcOmNavWnd::StorePosition(int x, int y)
{
    m_mouse_x = x;
    m_mouse_y = LcOmWindow::FlipY(y, int(GetHeight()));
}

void LcOmNavWnd::MouseDown(unsigned flags, int x, int y)
{
    LcOmWindow *window = GetWnd();
    // Capture starts with the first button only, judged by the flags of the previous message, so
    // m_last_flags must not be updated before this test.
    if (!(m_last_flags & kButtons) && window)
        window->SetCapture();
    StorePosition(x, y);
    m_input->MouseDown(MouseModifiers(flags), MouseButton(flags), m_mouse_x, m_mouse_y, 0);
    m_last_flags = flags;
}

void LcOmNavWnd::OnMouseMove(unsigned flags, int x, int y)
{
    StorePosition(x, y);
    if (flags & kButtons)
        m_input->MouseDrag(MouseModifiers(flags), m_mouse_x, m_mouse_y, 0);
    else
        m_input->MouseMove(MouseModifiers(flags), m_mouse_x, m_mouse_y, 0);
    m_last_flags = flags;
}

void LcOmNavWnd::MouseUp(unsigned flags, int x, int y)
{
    StorePosition(x, y);
    // The flags of a release no longer contain the button that went up, so it is found as the one
    // set before and clear now. With left and middle held, a message with middle alone leaves
    // left, which MouseButton turns into 1.
    unsigned released = m_last_flags & ~flags;
    m_input->MouseUp(MouseModifiers(flags), MouseButton(released), m_mouse_x, m_mouse_y, 0);
    m_last_flags = flags;
    LcOmWindow *window = GetWnd();
    // Capture lasts until the last of the three buttons is up, so a drag with two buttons survives
    // the release of one.
    if (!(flags & kButtons) && window)
        window->ReleaseCapture();
}

void LcOmNavWnd::MouseWheel(unsigned flags, short delta, int, int)
{
    // The divisor is a double, so small steps are not rounded away: a delta of -120 gives about
    // -0.056. The stored mouse position is left as it was.
    m_input->WheelDrag(MouseModifiers(flags), 0, delta / kWheelUnits, 0);
    m_last_flags = flags;
}

void LcOmNavWnd::OnKeyDown(unsigned vk, unsigned, unsigned)
{
    if (vk == LcOmVirtualKey::eVK_SHIFT || vk == LcOmVirtualKey::eVK_CONTROL) {
        ModifiersChanged();
        return;
    }
    m_input->KeyDown(KeyModifiers(), (unsigned short)vk, 0);
    // A release without a counted press can take the count below zero, so it restarts at 1 instead
    // of adding to a negative number.
    m_keys_down = m_keys_down <= 0 ? 1 : m_keys_down + 1;
}

void LcOmNavWnd::OnKeyUp(unsigned vk, unsigned, unsigned)
{
    if (vk == LcOmVirtualKey::eVK_SHIFT || vk == LcOmVirtualKey::eVK_CONTROL) {
        ModifiersChanged();
        return;
    }
    m_input->KeyUp(KeyModifiers(), (unsigned short)vk, 0);
    // Each key-down message raised the count, repeats included, so it can exceed the keys really
    // held. Three messages for Up and one release leave 2; the keyboard state then shows no arrow
    // down and the count returns to 0.
    --m_keys_down;
    if (m_keys_down < 1)
        return;
    // A key still held goes on driving: the first held arrow is sent again.
    static const unsigned kArrows[] = {LcOmVirtualKey::eVK_UP, LcOmVirtualKey::eVK_DOWN,
                                       LcOmVirtualKey::eVK_LEFT, LcOmVirtualKey::eVK_RIGHT};
    for (unsigned arrow : kArrows) {
        if (LcOmVirtualKey::IsKeyDown(arrow)) {
            m_input->KeyDown(KeyModifiers(), (unsigned short)arrow, 0);
            return;
        }
    }
    m_keys_down = 0;
}

void LcOmNavWnd::ModifiersChanged()
{
    unsigned modifiers = KeyModifiers();
    if (m_keys_down > 0)
        m_input->KeyDrag(modifiers, 0);
    // No mouse message comes with a modifier key, so the drag is repeated at the position stored
    // by the last one.
    if (m_last_flags & kButtons)
        m_input->MouseDrag(modifiers, m_mouse_x, m_mouse_y, 0);
}

void LcOmNavWnd::OnSize(unsigned, int cx, int cy, int updateAspect)
{
    // A zero height would divide by zero and a zero width would give a useless aspect, so the
    // camera keeps its last one.
    if (!updateAspect || cx == 0 || cy == 0)
        return;
    LcNvViewPoint *vp = m_navigator->BeginEditing();
    // Dividing as doubles keeps the fraction: 800 by 600 gives 1.333, where integers would give 1.
    vp->EditCamera()->SetAspectRatio(double(cx) / double(cy));
    m_navigator->EndEditing(0);
}
