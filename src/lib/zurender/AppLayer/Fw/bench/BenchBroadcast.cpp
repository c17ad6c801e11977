// Broadcasts and validity look-ups over 2,000 live widgets beside their
// peer, a plain loop of Qt's sendEvent to 2,000 QWidgets, in the same run;
// the ratios are printed at the end. The validity test goes through the
// hash that sits beside the widget list, so it must not grow with the
// number of widgets: it is measured at three doubling sizes.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCWnd.h"

#include <QApplication>
#include <QEvent>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidgets = 2000;
constexpr unsigned kUserMessage = 0x40100;

struct Population
{
    explicit Population(int count)
    {
        for (int i = 0; i < count; ++i) {
            windows.push_back(std::make_unique<LcCWnd>());
            widgets.push_back(std::make_unique<LcWidget>(11));
            widgets.back()->SetWindow(windows.back().get());
            LfApp()->AddWidget(widgets.back().get());
        }
    }
    ~Population()
    {
        for (auto &w : windows)
            w.reset();
        // The records of windows that went are dropped by the next test.
        for (auto &w : widgets)
            LfApp()->IsWidgetValid(w.get());
    }
    std::vector<std::unique_ptr<LcCWnd>> windows;
    std::vector<std::unique_ptr<LcWidget>> widgets;
};

class PlainWidget : public QWidget
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++received;
            return true;
        }
        return QWidget::event(e);
    }

public:
    int received = 0;
};

void BM_FrameworkBroadcast(benchmark::State &state)
{
    Population population(kWidgets);
    for (auto _ : state)
        benchmark::DoNotOptimize(LfApp()->SendGenMsgToAllOfType(2, kUserMessage, nullptr, nullptr, nullptr));
    state.SetItemsProcessed(state.iterations() * kWidgets);
}

void BM_PlainSendEvent(benchmark::State &state)
{
    std::vector<std::unique_ptr<PlainWidget>> widgets;
    for (int i = 0; i < kWidgets; ++i)
        widgets.push_back(std::make_unique<PlainWidget>());
    for (auto _ : state) {
        for (auto &w : widgets) {
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(w.get(), &event);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}

void BM_IsWidgetValid(benchmark::State &state)
{
    Population population(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LfApp()->IsWidgetValid(population.widgets[i].get()));
        i = (i + 1) % population.widgets.size();
    }
}

BENCHMARK(BM_FrameworkBroadcast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSendEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsWidgetValid)->Arg(kWidgets)->Arg(2 * kWidgets)->Arg(4 * kWidgets);

// Keeps each run's time per iteration to print the ratios.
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
    if (t.count("BM_FrameworkBroadcast") && t.count("BM_PlainSendEvent"))
        std::printf("broadcast / plain sendEvent: %.2f\n",
                    t.at("BM_FrameworkBroadcast") / t.at("BM_PlainSendEvent"));
    const std::string small = "BM_IsWidgetValid/" + std::to_string(kWidgets);
    const std::string large = "BM_IsWidgetValid/" + std::to_string(4 * kWidgets);
    if (t.count(small) && t.count(large))
        std::printf("validity look-up, %d / %d widgets: %.2f\n", 4 * kWidgets, kWidgets,
                    t.at(large) / t.at(small));
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
