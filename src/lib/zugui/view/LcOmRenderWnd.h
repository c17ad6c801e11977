#pragma once
// LcOmRenderWnd: the child window of a review view that its viewer draws
// into with OpenGL.
//
// It is an LcOmWindow (a QWindow of its own, for the viewer's OpenGL
// context) held in a container widget that is a child of the view, so the
// view places it where its render-window mode says. It is the window's
// message handler: paint, key, timer, mouse, wheel and size messages are
// first offered to the view's RenderMsg and then handed on, paint to the
// view's render paint (the paint callback, the paint check and the draw),
// input to the viewer, the left button through the view's zoom-box
// tracking, timers to the command target and then to the viewer. While
// the document loads, only navigation reaches the viewer (the left and
// middle buttons, moves and the wheel), and nothing while a tool or the
// focus pick is armed or the load has emptied the review. In select mode a
// right click selects the item under the pointer, unless it is selected
// already, before the view's context menu opens.

#include "window/LcOmWindowHandler.h"

class LcOmView;
class LcOmWindow;
class QWidget;

class LcOmRenderWnd : public LcOmWindowHandler
{
public:
    // The render window's control id.
    static constexpr int kControlId = 65535;

    // Makes the window and its container as a visible child of view, at
    // the rectangle 0, 0, 1, 1.
    explicit LcOmRenderWnd(LcOmView *view);
    // Deletes the container and with it the window.
    ~LcOmRenderWnd() override;
    LcOmRenderWnd(const LcOmRenderWnd &) = delete;
    LcOmRenderWnd &operator=(const LcOmRenderWnd &) = delete;

    LcOmView *GetView() const { return m_view; }
    LcOmWindow *GetWindow() const { return m_window; }
    // The widget that places the window inside the view.
    QWidget *GetContainer() const { return m_container; }
    // Stops handing messages on (the view is going).
    void Detach();

    void OnPaint(const LcOmUpdateRegion &region) override;
    void OnSetFocus() override;
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) override;
    void OnKeyUp(unsigned vk, unsigned repeat, unsigned flags) override;
    void OnTimer(unsigned id) override;
    void OnMouseMove(unsigned flags, int x, int y) override;
    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMButtonUp(unsigned flags, int x, int y) override;
    void OnRButtonDown(unsigned flags, int x, int y) override;
    void OnRButtonUp(unsigned flags, int x, int y) override;
    void OnMouseWheel(unsigned flags, short delta, int x, int y) override;
    void OnContextMenu(int x, int y) override;

private:
    // In select mode, selects the item at the global point for the view's
    // context menu.
    void SelectForContextMenu(int x, int y);

    LcOmView *m_view;
    LcOmWindow *m_window;
    QWidget *m_container;
    int m_attached = 1;
};
