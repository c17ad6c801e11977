#pragma once
// LcOmViewFrame: what a review view asks of the main frame that holds it.
//
// The view finds its frame as the top-level window it lies in, when that
// window implements this interface (the desktop's main frame does); a view
// in any other window has no frame, and the calls below are then skipped.
// The view reports its viewer's statistics and render progress to the
// frame's status panes, shows the viewer's messages in the message pane,
// and keeps its dynamic sub-menus (saved viewpoints, hyperlinks, selection
// sets) in the frame's menus, whose items the frame's router routes.

#include <QPoint>
#include <QString>

class LcOmCmdRouter;
class QWidget;

class LcOmViewFrame
{
public:
    // The message pane.
    static constexpr int kMessagePane = 0;

    virtual ~LcOmViewFrame() = default;

    // Sets the text of a status pane (0 the message pane); a pane that is
    // switched off ignores it.
    virtual void SetStatusPaneText(int pane, const QString &text) = 0;
    // The render-progress pane: state 0 idle, 1 drawing, 2 drawing cut
    // short; fraction 0 to 1; immediate repaints at once.
    virtual void SetRenderProgress(int state, double fraction, int immediate) = 0;
    // The timing panes: frames per second, frame time in seconds, triangles
    // per second.
    virtual void DrawPaneFps(double fps) = 0;
    virtual void DrawPaneTime(double seconds) = 0;
    virtual void DrawPaneRate(double rate) = 0;
    // The memory panes; force updates them even within a second of the last.
    virtual void DrawPaneMem(int force) = 0;

    // The menu bar (a QMenuBar or QMenu) searched for the menus that hold
    // the dynamic sub-menus; null when the frame has none.
    virtual QWidget *GetMenuRoot() = 0;
    // The router that binds and routes the items the view adds to those
    // menus, and runs the update pass; null when none.
    virtual LcOmCmdRouter *GetCmdRouter() = 0;
    // Shows the frame's context menu at a global point, for a right click in
    // the view that no tool of the view took; a frame without one ignores it.
    virtual void ShowContextMenu(const QPoint &) {}
    // Set while the view's print preview runs, cleared after; a frame
    // without a preview state ignores it.
    virtual void SetPrintPreview(int) {}
};
