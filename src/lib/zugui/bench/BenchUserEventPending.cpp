// The viewer's user-event test runs inside every render traversal, once per
// budget check: its cost per call beside the plain atomic load of the
// window's flag that a bare frame loop would make instead.

#include <benchmark/benchmark.h>

#include <atomic>

#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "viewer/LcOmViewer.h"
#include "window/LcOmWindow.h"

namespace
{

class BenchViewer : public LcOmViewer
{
public:
    BenchViewer() : LcOmViewer(nullptr, 1) {}
    void SetStatusBarText(const unsigned short *) override {}
};

void BM_ViewerIsUserEventPending(benchmark::State &state)
{
    TkStartViewing();
    LcOmWin32KernelEx::Initialise();
    LcOmViewer::Initialise();
    {
        BenchViewer viewer;
        LcOmWindow::ClearUserEventPending();
        for (auto _ : state)
            benchmark::DoNotOptimize(viewer.IsUserEventPending());
    }
    LcOmViewer::Terminate();
    LcOmWin32KernelEx::Terminate();
    TkEndViewing();
}
BENCHMARK(BM_ViewerIsUserEventPending);

std::atomic<int> g_flag{0};

void BM_AtomicFlagLoad(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_flag.load(std::memory_order_relaxed));
}
BENCHMARK(BM_AtomicFlagLoad);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_ViewerIsUserEventPending", "BM_AtomicFlagLoad"}},
                                           {30, 20, 10, 2, "ns"});
}
