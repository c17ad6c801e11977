// ControlView: the control's view of its kernel: the kernel and viewer of
// the control's window (none while the control has no window), the state
// it watches, the count of documents opened, and the switches of the
// window's input (UserModeSelection, ForceEvents) and of its context menu.
// Its reset empties it as window destruction and construction need.
#pragma once

#include <memory>

#include "string/LcUWideString.h"
#include "viewpoint/LcNvViewPoint.h"
#include "watcher/LcOpStateWatcher.h"

class ControlAnimationHelper;
class ControlKernel;
class ControlViewer;
class LcOmWindow;
class tkControl;

class ControlView : public LcOpStateWatcher
{
public:
    explicit ControlView(tkControl *owner);
    ~ControlView() override;

    // Nothing: the control reads the state when it needs it.
    void Notify(unsigned, Access) override {}

    // Clears what the window's life made: the kernel's contents (not at
    // first), the kernel and the viewer, the counts and the flags;
    // UserModeSelection becomes true again.
    void Reset(int firstTime);

    tkControl *GetOwner() const { return m_owner; }
    ControlKernel *GetKernel() const { return m_kernel.get(); }
    ControlViewer *GetViewer() const { return m_viewer.get(); }
    LcOmWindow *GetWindow() const { return m_window; }
    void SetWindow(LcOmWindow *window) { m_window = window; }
    void SetKernel(std::unique_ptr<ControlKernel> kernel);
    void SetViewer(std::unique_ptr<ControlViewer> viewer);
    ControlAnimationHelper *GetAnimationHelper() const { return m_animation.get(); }
    void SetAnimationHelper(std::unique_ptr<ControlAnimationHelper> helper);

    int m_documents_opened = 0;
    bool m_user_mode_selection = true;
    bool m_force_events = false;
    bool m_menu_showing = false;
    bool m_item_focused = false;
    bool m_click_hit_item = false;
    bool m_middle_button = false;
    bool m_interactive = false;
    bool m_idle_timer = false;
    bool m_plugins_told = false;
    // The state the watcher plug-ins were given, while they follow it.
    LcOpState *m_watched_state = nullptr;
    // The parts of the viewpoint the host or the menu chose (navigation
    // mode, lighting, render style), kept across the window's life.
    LcNvViewPoint m_saved_viewpoint;
    unsigned m_saved_mask = 0;
    // Messages of the localisation set: after hardware acceleration was
    // toggled, and when OpenGL fails in the window.
    LcUWideString m_acceleration_message;
    LcUWideString m_gl_failure_message;
    // The localisation codes (requested, in force) and the set's name.
    LcUWideString m_requested_code;
    LcUWideString m_code_in_force;
    LcUWideString m_set_name;

private:
    tkControl *m_owner;
    LcOmWindow *m_window = nullptr;
    std::unique_ptr<ControlKernel> m_kernel;
    std::unique_ptr<ControlViewer> m_viewer;
    std::unique_ptr<ControlAnimationHelper> m_animation;
};
