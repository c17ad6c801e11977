// The widget layout relaying a split tree of widgets at 50 window sizes,
// beside its peer, nested QSplitters holding as many widgets in a tree as
// deep, resized through the same 50 sizes, in the same run; the ratio is
// printed at the end. The layout grows with the widgets of a window, so it
// is measured at three doubling sizes.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Managers/LcWndMgr.h"

#include <QApplication>
#include <QSplitter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidgets = 200;
constexpr int kSizes = 50;

QRect SizeAt(int i)
{
    return QRect(0, 0, 600 + 13 * i, 400 + 7 * i);
}

void BM_LayoutRelay(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    QWidget container;
    container.resize(SizeAt(0).size());
    container.show();
    std::vector<std::unique_ptr<LcWidget>> widgets;
    LcWndMgr layout;
    layout.Initialise(&container, LcWndMgr::kFractions);
    for (int i = 0; i < count; ++i) {
        widgets.push_back(std::make_unique<LcWidget>(11));
        widgets.back()->SetWindow(new QWidget(&container));
        widgets.back()->SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
        // A tree as a heap: widget i splits the place of widget (i - 1) / 2,
        // sideways and downwards by turns of depth.
        LcWidget *relative = i ? widgets[(i - 1) / 2].get() : nullptr;
        int depth = 0;
        for (int k = i; k > 0; k = (k - 1) / 2)
            ++depth;
        layout.AddWidget(widgets.back().get(), relative, depth % 2 ? 0x2 : 0x8, 0.0);
    }
    for (auto _ : state) {
        for (int i = 0; i < kSizes; ++i) {
            const QRect size = SizeAt(i);
            layout.ReDraw(&size, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSizes * count);
}

QWidget *Nested(int leaves, Qt::Orientation orientation)
{
    if (leaves == 1)
        return new QWidget;
    auto *splitter = new QSplitter(orientation);
    splitter->setHandleWidth(2);
    const Qt::Orientation other = orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    splitter->addWidget(Nested(leaves / 2, other));
    splitter->addWidget(Nested(leaves - leaves / 2, other));
    return splitter;
}

void BM_NestedQSplitters(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<QWidget> top(Nested(count, Qt::Horizontal));
    top->resize(SizeAt(0).size());
    top->show();
    for (auto _ : state) {
        for (int i = 0; i < kSizes; ++i)
            top->resize(SizeAt(i).size());
    }
    state.SetItemsProcessed(state.iterations() * kSizes * count);
}

BENCHMARK(BM_LayoutRelay)->Arg(kWidgets / 2)->Arg(kWidgets)->Arg(2 * kWidgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedQSplitters)->Arg(kWidgets)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    if (StartKit(Modules::NoOpenGL) != 0 || LiControlSet(kSessionDataFolder, &folder) != 0 ||
        LfInitialise(6) != 0) {
        std::fprintf(stderr, "the framework did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    const std::string ours = "BM_LayoutRelay/" + std::to_string(kWidgets);
    const std::string peer = "BM_NestedQSplitters/" + std::to_string(kWidgets);
    if (t.count(ours) && t.count(peer))
        std::printf("layout / nested QSplitters, %d widgets: %.2f\n", kWidgets, t.at(ours) / t.at(peer));
    const std::string small = "BM_LayoutRelay/" + std::to_string(kWidgets / 2);
    const std::string large = "BM_LayoutRelay/" + std::to_string(2 * kWidgets);
    if (t.count(small) && t.count(large))
        std::printf("layout, %d / %d widgets: %.2f\n", 2 * kWidgets, kWidgets / 2, t.at(large) / t.at(small));
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
