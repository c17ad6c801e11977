/*
 * Ties a viewer to its review view's render window and passes on what each frame yields to the
 * view's frame. The base class draws and measures; these overrides then push render progress,
 * timings and messages to the status panes. A view that lies in no such frame gets no pane
 * updates.
 */
#include "view/LcOmViewViewer.h"

#include <QMainWindow>

#include "app/LcOmApp.h"
#include "text/LcOmBasicString.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewFrame.h"
#include "viewer/LcOaViewer.h"

// The render window is made in the argument list because the base constructor already needs its
// window; delegating keeps the pointer for m_render_wnd.
LcOmViewViewer::LcOmViewViewer(LcOmView *view) : LcOmViewViewer(view, new LcOmRenderWnd(view)) {}

LcOmViewViewer::LcOmViewViewer(LcOmView *view, LcOmRenderWnd *renderWnd)
    : LcOmViewer(renderWnd->GetWindow(), kTimerId), m_view(view), m_render_wnd(renderWnd)
{}

LcOmViewViewer::~LcOmViewViewer()
{
    delete m_render_wnd;
    m_render_wnd = nullptr;
}

LcOmViewFrame *LcOmViewViewer::GetFrame() const
{
    return m_view ? m_view->GetFrame() : nullptr;
}

int LcOmViewViewer::IsUserEventPending()
{
    if (LcOmViewer::IsUserEventPending())
        return 1;
    // A picture still developing: the progress pane follows it frame by
    // frame, although no paint of the status bar gets through meanwhile.
    if (LcOmViewFrame *frame = GetFrame())
        if (GetRedrawBits() & LcOaViewer::eREDRAW_CONTINUE)
            frame->SetRenderProgress(1, GetRenderProgress(), 1);
    return 0;
}

void LcOmViewViewer::UpdateStats(int clipped, unsigned which)
{
    LcOmViewer::UpdateStats(clipped, which);
    LcOmViewFrame *frame = GetFrame();
    if (!frame)
        return;
    // Bits still pending mean an unfinished picture: with clipped 1 and a progress of 0.4 the pane
    // gets state 2 and 0.4.
    if (!GetPartition())
        frame->SetRenderProgress(0, 0.0, 0);
    else if (!GetRedrawBits())
        frame->SetRenderProgress(0, 1.0, 0);
    else
        frame->SetRenderProgress(clipped ? 2 : 1, GetRenderProgress(), 0);
    if (which & LcOmView::eCALC_FRAME_RATE)
        frame->DrawPaneFps(GetFrameRate());
    if (which & LcOmView::eCALC_FRAME_TIME)
        frame->DrawPaneTime(GetFrameTime());
    if (which & LcOmView::eCALC_TRI_RATE)
        frame->DrawPaneRate(GetTriRate());
    frame->DrawPaneMem(0);
}

void LcOmViewViewer::SetStatusBarText(const unsigned short *text)
{
    LcOmViewFrame *frame = dynamic_cast<LcOmViewFrame *>(LcOmApp::GetMainWnd());
    if (!frame)
        frame = GetFrame();
    if (frame)
        frame->SetStatusPaneText(LcOmViewFrame::kMessagePane, LcOmBasicString::CStringFromWideString(text));
}
