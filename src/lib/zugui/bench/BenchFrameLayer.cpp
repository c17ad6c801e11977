// What the desktop frame adds to a frame of a published plant of a million
// triangles (run it under scripts/with-display.sh): an orbiting, budgeted
// frame drawn by the review view inside the main frame, whose viewer hands
// its statistics, render progress and memory to the frame's status panes
// and refreshes the progress pane while it looks for user events, beside
// the same frame of the bare viewer window; and the status work of one
// frame alone (statistics, panes, the user-event test) beside that frame.
// Wall times, each frame finished (glFinish): llvmpipe draws on other
// threads.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchFrameStart.h"
#include "BenchRatioReporter.h"
#include "doc/LcOmDoc.h"
#include "driver/LcNvNavigator.h"
#include "frame/LcOmFrame.h"
#include "frame/LcOmFrameStatusBar.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmDesktopResourceModule.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "viewer/ViewerTestHost.h"

namespace
{

constexpr std::uint64_t kTriangles = 1000000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The orbit's step per frame, in radians.
constexpr double kOrbitStep = 0.02;

// Handles events until nothing is pending for the viewer; 0 when that did
// not come within a bound of rounds.
int PumpUntilIdle(LcOmViewer *viewer, LcOmWindow *window)
{
    for (int round = 0; round < 1000000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const LcOmNavWnd &nav = viewer->GetNavWnd();
        if (viewer->GetRedrawBits() == 0 && window->GetUpdateRegion().IsEmpty() &&
            !nav.IsDelayedRedrawArmed() && !nav.IsTimeEventArmed())
            return 1;
    }
    return 0;
}

// Turns the viewer's camera about the model's vertical axis.
void Orbit(LcOmViewer *viewer, const LcLBox3f &box)
{
    LcNvNavigator *navigator = viewer->GetNavigator();
    LcNvViewPoint *vp = navigator->BeginEditing();
    LcNvCamera camera = vp->GetCamera();
    const LcLPos3f centre = box.GetCenter();
    const LcLPos3f p = camera.GetPosition();
    const double c = std::cos(kOrbitStep), s = std::sin(kOrbitStep);
    const double dx = p[0] - centre[0], dy = p[1] - centre[1];
    camera.SetPosition(LcLPos3f(centre[0] + c * dx - s * dy, centre[1] + s * dx + c * dy, p[2]));
    camera.PointAt(centre);
    vp->SetCamera(camera);
    navigator->EndEditing(0);
}

// One budgeted frame, finished.
void DrawFrame(LcOmViewer *viewer)
{
    viewer->ForceNextFrameInteractive();
    viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
    if (viewer->PrePaint())
        viewer->OnPaint(1);
    if (viewer->StartFrame()) {
        glFinish();
        viewer->EndFrame();
    }
}

// The plant, in the bare viewer window and in the desktop frame.
struct Scene : BenchFramePlant
{
    std::unique_ptr<viewertest::ViewerTestHost> m_host;
    LcLBox3f m_box;

    Scene()
    {
        if (!WritePlant(kTriangles))
            return;
        m_host = std::make_unique<viewertest::ViewerTestHost>(kWidth, kHeight);
        if (!m_host->Create()) {
            m_error = "the viewer's window has no OpenGL";
            return;
        }
        if (m_host->Open(m_path) & 0xffc0) {
            m_error = "the plant did not open";
            return;
        }
        m_box = m_host->m_kernel->GetPartition()->GetBoundingBox();

        // The timing panes on, as a user who watches the frame rate has them.
        LcUSysRegistry::SetBoolean(LcOmFrame::kSessionSection, "Timing Status Panes", 1,
                                   LcUSysRegistry::eUser);
        if (!OpenFrame("BenchFrameLayer", kWidth + 60, kHeight + 120, kWidth + 20, 0))
            return;
        // The view's viewer sums its statistics as the timing panes show them.
        LcOmViewViewer *viewer = Viewer();
        viewer->SetCalcStats(viewer->GetCalcStats() | LcOmView::eCALC_FRAME_RATE |
                             LcOmView::eCALC_FRAME_TIME | LcOmView::eCALC_TRI_RATE);
    }

    LcOmViewViewer *Viewer() const { return m_frame->GetActiveOmView()->GetViewer(); }
    LcOmWindow *ViewWindow() const;
};

LcOmWindow *Scene::ViewWindow() const
{
    return m_frame->GetActiveOmView()->GetRenderWnd()->GetWindow();
}

Scene *TheScene(benchmark::State &state)
{
    static char name[] = "zugui_bench_BenchFrameLayer";
    return BenchFrameScene<Scene>(state, name);
}

// The bare viewer window's frame of the orbit.
void BM_BareViewerFrame(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    LcOmViewer *viewer = scene->m_host->m_viewer.get();
    PumpUntilIdle(viewer, scene->m_host->m_window.get());
    for (auto _ : state) {
        Orbit(viewer, scene->m_box);
        DrawFrame(viewer);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareViewerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same frame drawn by the view in the frame: statistics, progress,
// timing and memory panes follow each frame.
void BM_FrameViewFrame(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    LcOmViewViewer *viewer = scene->Viewer();
    PumpUntilIdle(viewer, scene->ViewWindow());
    for (auto _ : state) {
        Orbit(viewer, scene->m_box);
        DrawFrame(viewer);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["repaints"] = double(scene->m_frame->GetStatusBar()->GetInvalidations(1));
}
BENCHMARK(BM_FrameViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The status work of one frame alone: the viewer's statistics handed to
// the panes, the progress refreshed as the user-event test does it, and
// the memory panes' check.
void BM_FrameStatusWorkPerFrame(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    LcOmViewViewer *viewer = scene->Viewer();
    PumpUntilIdle(viewer, scene->ViewWindow());
    LcOmWindow::ClearUserEventPending();
    int frame = 0;
    for (auto _ : state) {
        viewer->UpdateStats(0, LcOmView::eCALC_FRAME_RATE | LcOmView::eCALC_FRAME_TIME |
                                   LcOmView::eCALC_TRI_RATE);
        benchmark::DoNotOptimize(viewer->IsUserEventPending());
        // A picture developing: a new level every few frames.
        scene->m_frame->SetRenderProgress(1, (frame++ % 30) / 30.0, 0);
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_FrameStatusWorkPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return BenchFrameMain(
        argc, argv,
        {{"BM_FrameViewFrame/min_time:2.000/real_time", "BM_BareViewerFrame/min_time:2.000/real_time"},
         {"BM_FrameStatusWorkPerFrame/real_time", "BM_BareViewerFrame/min_time:2.000/real_time"}},
        {50, 42, 10, 2, "ms"});
}
