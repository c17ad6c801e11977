#pragma once
// LcOmViewViewer: the interactive viewer of a review view. It makes the
// view's render window itself and draws into it; its statistics go to the
// frame's status panes, its messages to the main window's message pane,
// and while a picture develops over several frames the frame's
// render-progress pane follows it even when no event gets through.

#include "viewer/LcOmViewer.h"

class LcOmRenderWnd;
class LcOmView;
class LcOmViewFrame;

class LcOmViewViewer : public LcOmViewer
{
public:
    // Base timer id of the viewer's navigation window (it uses this id and
    // the next); clear of the animation helper's id.
    static constexpr unsigned kTimerId = 100;

    // Makes the render window as a child of view.
    explicit LcOmViewViewer(LcOmView *view);
    ~LcOmViewViewer() override;

    LcOmView *GetView() const { return m_view; }
    LcOmRenderWnd *GetRenderWnd() const { return m_render_wnd; }

    // The viewer's focus flag: the view's focus commands switch it, view
    // all clears it.
    int IsFocus() const { return m_focus; }
    void SetFocus(int on) { m_focus = on ? 1 : 0; }

    // True when the window layer reports a pending user event. Otherwise,
    // while a picture is being continued over several frames, the frame's
    // render-progress pane is refreshed at once, and the answer is false.
    int IsUserEventPending() override;
    // The statistics, then the frame's panes: render progress (state 0
    // without a partition or with nothing pending, else 1, or 2 when the
    // frame was cut short), the frames-per-second (which bit 1), frame-time
    // (bit 2) and rate (bit 4) panes, and always the memory panes.
    void UpdateStats(int clipped, unsigned which) override;
    // The text in the message pane of the main window, or of the view's
    // frame when the main window is not a frame.
    void SetStatusBarText(const unsigned short *text) override;

private:
    LcOmViewViewer(LcOmView *view, LcOmRenderWnd *renderWnd);
    LcOmViewFrame *GetFrame() const;

    LcOmView *m_view;
    LcOmRenderWnd *m_render_wnd;
    int m_focus = 0;
};
