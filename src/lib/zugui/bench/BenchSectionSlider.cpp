// The section bar's slider moving the current plane of a plant's view (run
// it under scripts/with-display.sh): each move is one undo step of the
// review, written through the current view and handed to the viewer, and
// the run reports the bytes each move adds to the undo list. Beside it the
// same moves set straight into the viewer's clip planes, which keeps no
// undo and tells no one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchFrameStart.h"
#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "doc/LcOmDoc.h"
#include "frame/LcOmFrame.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "kernel/LcOpKernel.h"
#include "profile/LcOmAppProfile.h"
#include "section/LcOmSectionBar.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmDesktopResourceModule.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "viewer/ViewerTestHost.h"
#include "window/LcOmWindow.h"

namespace
{

constexpr std::uint64_t kTriangles = 20000;
// Moves between two measurements of the undo list, well inside its buffer.
constexpr int kUndoSample = 50;

struct Scene : BenchFramePlant
{
    Scene()
    {
        if (!WritePlant(kTriangles) || !OpenFrame("BenchSectionSlider", 900, 650))
            return;
        QCoreApplication::processEvents();
        // A top plane to move.
        m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
        if (!Viewer()->GetClipPlaneSet().GetCurrentPlane()->m_enabled)
            m_error = "the section plane could not be enabled";
    }

    LcOmSectionBar *Bar() const
    {
        return dynamic_cast<LcOmSectionBar *>(m_frame->GetBar(LcOmFrame::eBAR_SECTION));
    }
    LcOmViewViewer *Viewer() const { return m_frame->GetActiveOmView()->GetViewer(); }
    LcOpKernel *Kernel() const { return dynamic_cast<LcOpKernel *>(m_document->GetState()); }
};

Scene *TheScene(benchmark::State &state)
{
    static char name[] = "zugui_bench_BenchSectionSlider";
    return BenchFrameScene<Scene>(state, name);
}

// The slider's next position: every move changes the plane.
int NextPosition(int i)
{
    return 1 + i % LcOmSectionBar::kSliderMax;
}

void BM_SectionSliderMove(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    QSlider *slider = scene->Bar()->GetSlider();
    LcOpKernel *kernel = scene->Kernel();
    // The undo bytes of one move, from a sample of moves on an empty list.
    kernel->ClearUndo();
    const unsigned before = kernel->GetUndoList().GetSize();
    for (int i = 0; i < kUndoSample; ++i)
        slider->setValue(NextPosition(i));
    const double bytesPerMove = double(kernel->GetUndoList().GetSize() - before) / kUndoSample;
    const int records = kernel->GetUndoList().GetNumRecords();
    int i = 0;
    for (auto _ : state)
        slider->setValue(NextPosition(i++));
    kernel->ClearUndo();
    QCoreApplication::processEvents();
    state.counters["moves"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["undo_bytes_per_move"] = bytesPerMove;
    state.counters["undo_steps_per_move"] = double(records) / kUndoSample;
}
BENCHMARK(BM_SectionSliderMove)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same plane positions set into the viewer's clip planes.
void BM_ViewerClipPlaneSet(benchmark::State &state)
{
    Scene *scene = TheScene(state);
    if (!scene)
        return;
    LcOmViewViewer *viewer = scene->Viewer();
    LcOmSectionBar *bar = scene->Bar();
    LcOaClipPlaneSet set = viewer->GetClipPlaneSet();
    LcOaClipPlane *plane = set.EditCurrentPlane();
    double low = 0, high = 0;
    bar->GetLimits(plane->m_plane.GetNormal(), &low, &high);
    int i = 0;
    for (auto _ : state) {
        const double t = double(NextPosition(i++)) / LcOmSectionBar::kSliderMax;
        plane->m_plane.SetDistance(low + (high - low) * t);
        viewer->SetClipPlaneSet(set);
        viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
    }
    QCoreApplication::processEvents();
    state.counters["moves"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewerClipPlaneSet)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return BenchFrameMain(argc, argv, {{"BM_SectionSliderMove/real_time", "BM_ViewerClipPlaneSet/real_time"}},
                          {34, 34, 10, 3, "us"});
}
