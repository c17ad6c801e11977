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

struct Scene
{
    viewertest::ScratchFolder m_folder;
    std::unique_ptr<LcOmDesktopResourceModule> m_module;
    std::unique_ptr<LcOmDoc> m_document;
    std::unique_ptr<LcOmFrame> m_frame;
    std::string m_error;

    Scene()
    {
        const std::string path = m_folder.Path() + "/plant.tkd";
        m_error = viewertest::WritePlant(path, kTriangles);
        if (!m_error.empty())
            return;
        // The frame's bars are the desktop program's.
        m_module = BenchFrameResources();
        LcOmAppProfile::SetRegistryKey("BenchSectionSlider");
        m_document = std::make_unique<LcOmDoc>();
        const std::u16string name(path.begin(), path.end());
        if (m_document->LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr) != 0) {
            m_error = "the plant did not open in the document";
            return;
        }
        m_frame = std::make_unique<LcOmFrame>(m_document.get(), m_module.get());
        m_frame->resize(900, 650);
        if (m_frame->Create() != 0) {
            m_error = "the frame could not be made";
            return;
        }
        m_frame->GetActiveOmView()->OnInitialUpdate();
        m_frame->show();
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
    static Scene *scene = [] {
        static char name[] = "zugui_bench_BenchSectionSlider";
        BenchFrameStart(name);
        return new Scene;
    }();
    if (!scene->m_error.empty()) {
        state.SkipWithError(scene->m_error.c_str());
        return nullptr;
    }
    return scene;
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
    // Settings of the run's own: the frame writes its layout, which is not
    // the user's.
    const char *tmp = std::getenv("TMPDIR");
    std::string settings = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-bench-settings-XXXXXX";
    if (!mkdtemp(settings.data()))
        return 1;
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    const int result = BenchRatioReporter::RunAndPrint(
        argc, argv, {{"BM_SectionSliderMove/real_time", "BM_ViewerClipPlaneSet/real_time"}},
        {34, 34, 10, 3, "us"});
    std::error_code ignored;
    std::filesystem::remove_all(settings, ignored);
    return result;
}
