// LcOpKernelToolViewer: the kernel viewer that decides who handles each
// mouse, wheel and key event of its window: the kernel's override input
// handlers first; then, while a tool other than eNORMAL is current, the
// tool input handlers and nobody else; with no tool, navigation. The cursor
// is chosen in the same order (the arrow while a tool shows none).
//
// Focus mode, set by the host, turns the next click into a focus pick: the
// camera turns towards the clicked point of the model, which becomes the
// focal point. Mouse moves, presses and drags go nowhere meanwhile; keys
// and the wheel are routed as usual. The picked fragment is forced to be
// drawn until the first complete frame of the new view; then its drawing
// state follows the model's overrides again.
//
// The viewer keeps the tool in step with navigation: as the active viewer,
// a change into the application paradigm (6) selects eSELECT and a change
// out of it ends any tool. It hands the kernel's render handlers to every
// frame. Input needs the viewer attached to a tool kernel; a detached
// viewer drops every event (consumed, nothing done).
#pragma once

#include <memory>

#include "toolviewer/LcOpNavDirectInput.h"
#include "viewer/LcOpKernelViewer.h"

class LcLPos3f;
class LcOaFragment;
class LcOpKernelTool;

class LcOpKernelToolViewer : public LcOpKernelViewer, public LcOpNavInput
{
public:
    // Detached, like every kernel viewer: a host viewer attaches to its
    // kernel once its window services exist.
    LcOpKernelToolViewer();
    ~LcOpKernelToolViewer() override;

    // The tool kernel the viewer is attached to; none when detached or
    // attached to a kernel without tools.
    LcOpKernelTool *GetKernel() const;
    int IsFocusMode() const { return m_focus_mode; }
    void SetFocusMode(int on) { m_focus_mode = on ? 1 : 0; }
    // Turns the camera towards point (keeping world up where the paradigm
    // wants it) and makes its distance the focal distance. A point at the
    // camera's own position changes nothing.
    void FocusOnPoint(const LcLPos3f &point);
    // The navigation input the viewer routes to.
    LcOpNavDirectInput *GetNavInput() const { return m_nav_input.get(); }
    // The fragment a focus pick forces to be drawn, until it is released.
    const LcOaFragment *GetFocusFragment() const { return m_focus_fragment; }

    // LcOpNavInput.
    int MouseMove(unsigned int modifiers, int x, int y, double time) override;
    int MouseDown(unsigned int modifiers, unsigned short button, int x, int y, double time) override;
    int MouseDrag(unsigned int modifiers, int x, int y, double time) override;
    int MouseUp(unsigned int modifiers, unsigned short button, int x, int y, double time) override;
    int KeyDown(unsigned int modifiers, unsigned short key, double time) override;
    int KeyDrag(unsigned int modifiers, double time) override;
    int KeyUp(unsigned int modifiers, unsigned short key, double time) override;
    int WheelDrag(unsigned int modifiers, unsigned short button, double delta, double time) override;
    Cursor GetCursor(unsigned int modifiers) override;

    // LcOaViewer: the kernel's render handlers; a frame that completes
    // releases the focus pick's fragment.
    void GLRender(int measure) override;
    void UserRender() override;
    int HasUserOverlay() override;
    void UserOverlayRender() override;

    // LcOpKernelViewer.
    void ViewChanged(const LcNvViewPoint &previous) override;
    void Notify(unsigned parts, Access access) override;

private:
    class ViewerNavInput;

    // Offers an event to the override handlers, then to the tool's or to
    // navigation. 1 when consumed.
    template <class H, class N>
    int Route(H handlers, N navigation);
    void FocusPick(int x, int y);
    // The fragment's drawing state follows the overrides again.
    void ReleaseFocusFragment();

    int m_focus_mode = 0;
    std::unique_ptr<LcOpNavDirectInput> m_nav_input;
    // The focus pick's fragment, whether the pick changed a drawing state
    // of the fragment's own, and whether a frame was drawn since.
    LcOaFragment *m_focus_fragment = nullptr;
    int m_focus_own_force = 0;
    int m_focus_drawn = 0;
};
