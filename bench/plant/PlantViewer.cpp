/*
 * Times a frame by marking the wall clock and the GL meter just ahead of GLRender and subtracting
 * those marks afterwards, less what a picture readback cost. A swap made during GLRender lands in
 * SwapBuffers, which can take the same figures midway. CurrentFigures thus serves both moments and
 * relies on the marks that DrawFrame sets first.
 */
#include "PlantViewer.h"

#include <chrono>

#include "PlantGLMeter.h"

namespace
{

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

PlantViewer::Figures PlantViewer::CurrentFigures(double now)
{
    Figures f;
    f.m_seconds = now - m_frame_start - m_capture_seconds;
    f.m_gl_seconds = PlantGLMeter::Seconds() - m_frame_gl_start - m_capture_gl_seconds;
    LcOcPrioritizedTraversal *traversal = GetRenderTraversal();
    f.m_tests = traversal->GetNumFrustumCullTests();
    f.m_shapes = GetFragmentsRendered();
    f.m_tris = GetTrisRendered();
    f.m_clipped = traversal->IsFrameClipped();
    return f;
}

PlantViewer::Figures PlantViewer::DrawFrame()
{
    m_shown_valid = 0;
    m_capture_seconds = 0.0;
    m_capture_gl_seconds = 0.0;
    m_in_frame = 1;
    m_frame_gl_start = PlantGLMeter::Seconds();
    m_frame_start = Now();
    GLRender(1);
    const double end = Now();
    m_in_frame = 0;
    return CurrentFigures(end);
}

int PlantViewer::DrawPendingFrames(int max_frames, Figures *last, double *seconds)
{
    int frames = 0;
    *seconds = 0.0;
    // With no redraw pending on entry, *last stays as the caller left it; max_frames ends the loop
    // if frames keep asking for more.
    while (GetRedrawBits() && frames < max_frames) {
        *last = DrawFrame();
        *seconds += last->m_seconds;
        ++frames;
    }
    return frames;
}

void PlantViewer::SwapBuffers()
{
    LcOaOffscreenViewer::SwapBuffers();
    // The viewer swaps in the middle of a frame only to show its developing
    // picture, which is then on the front buffer.
    if (!m_in_frame || !IsFrameShown() || m_shown_valid)
        return;
    const double t0 = Now();
    // Taken before the readback, so the kept figures carry none of its cost; the sums added below
    // reduce the frame's final figures.
    m_shown = CurrentFigures(t0);
    m_shown_valid = 1;
    if (m_capture) {
        const double gl0 = PlantGLMeter::Seconds();
        ReadPicture(&m_shown_image);
        m_capture_gl_seconds += PlantGLMeter::Seconds() - gl0;
        m_capture_seconds += Now() - t0;
    }
}
