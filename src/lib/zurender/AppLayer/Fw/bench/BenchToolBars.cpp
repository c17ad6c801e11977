// Tool-bar refreshes and widget creation beside their Qt peers in the same
// run, the ratios printed at the end: the states of 50 buttons set through
// the tool-bar manager's bar beside QAction::setEnabled on a plain
// QToolBar's actions, and widgets made through the widget register beside
// plain QWidgets with the same parent. The refresh is measured at three
// doubling bar sizes: it must stay linear in the buttons.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Managers/LcDialogTBM.h"
#include "Misc/LcBar.h"
#include "Misc/LfToolBarResource.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRefreshes = 10000;
constexpr int kWidgets = 1000;
constexpr int kFirstCommand = 20000;

// A dialog's manager whose one bar holds the buttons of every standard
// bar, with extra buttons up to count.
struct ManagedBar
{
    explicit ManagedBar(int count)
    {
        manager.Init(&owner, LcBar::kDialog);
        bar = manager.GetToolBar(511);
        for (int i = 0; i < bar->ButtonCount(); ++i)
            if (!bar->Button(i)->isSeparator())
                commands.push_back(bar->Button(i)->data().toUInt());
        for (int i = 0; static_cast<int>(commands.size()) < count; ++i) {
            bar->AddButton(kFirstCommand + i, LfToolBarIcon(kFirstCommand + i));
            commands.push_back(kFirstCommand + i);
        }
    }
    QWidget owner;
    LcDialogTBM manager;
    LcBar *bar = nullptr;
    std::vector<unsigned> commands;
};

void BM_ManagerRefresh(benchmark::State &state)
{
    ManagedBar managed(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int pass = 0; pass < kRefreshes; ++pass) {
            LcBar *bar = managed.manager.FindToolBar(511);
            for (std::size_t i = 0; i < managed.commands.size(); ++i)
                bar->EnableButton(managed.commands[i], (pass + static_cast<int>(i)) & 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRefreshes * static_cast<long>(managed.commands.size()));
}

void BM_PlainSetEnabled(benchmark::State &state)
{
    QToolBar bar;
    std::vector<QAction *> actions;
    for (int i = 0; i < state.range(0); ++i)
        actions.push_back(bar.addAction(LfToolBarIcon(kFirstCommand + i), QString::number(i)));
    for (auto _ : state) {
        for (int pass = 0; pass < kRefreshes; ++pass)
            for (std::size_t i = 0; i < actions.size(); ++i)
                actions[i]->setEnabled(((pass + static_cast<int>(i)) & 1) != 0);
    }
    state.SetItemsProcessed(state.iterations() * kRefreshes * static_cast<long>(actions.size()));
}

using Creator = long (*)(LcWidget *, void *, const char *, unsigned, unsigned, unsigned);

void BM_RegisterCreate(benchmark::State &state)
{
    auto create = reinterpret_cast<Creator>(LfApp()->GetCreateObjectFunc(LcFw::kWidgetRegister, 11));
    for (auto _ : state) {
        QWidget parent;
        std::vector<std::unique_ptr<LcWidget>> widgets;
        widgets.reserve(kWidgets);
        for (int i = 0; i < kWidgets; ++i) {
            widgets.push_back(std::make_unique<LcWidget>(11));
            create(widgets.back().get(), &parent, "widget", 0, 0, 1000 + i);
            LfApp()->AddWidget(widgets.back().get());
        }
        // The windows go with their parent, each taking itself off the
        // books, before their handles.
        state.PauseTiming();
        qDeleteAll(parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}

void BM_PlainNewWidget(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget parent;
        for (int i = 0; i < kWidgets; ++i)
            benchmark::DoNotOptimize(new QWidget(&parent));
        state.PauseTiming();
        qDeleteAll(parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}

BENCHMARK(BM_ManagerRefresh)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSetEnabled)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainNewWidget)->Unit(benchmark::kMillisecond);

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

void Ratio(const std::map<std::string, double> &t, const char *what, const std::string &a,
           const std::string &b)
{
    if (t.count(a) && t.count(b))
        std::printf("%s: %.2f\n", what, t.at(a) / t.at(b));
}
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
    Ratio(t, "50 buttons refreshed, manager / plain setEnabled", "BM_ManagerRefresh/50",
          "BM_PlainSetEnabled/50");
    Ratio(t, "refresh, 200 / 50 buttons", "BM_ManagerRefresh/200", "BM_ManagerRefresh/50");
    Ratio(t, "1,000 widgets, register / plain new QWidget", "BM_RegisterCreate", "BM_PlainNewWidget");
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
