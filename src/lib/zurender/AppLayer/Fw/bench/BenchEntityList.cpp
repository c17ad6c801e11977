// Filling the entity list beside its Qt peer in the same run, the ratios
// printed at the end: a root of n directories listed and sorted by the
// list (names read once, sort keys kept per item) beside a QListWidget
// given the same names and sorted with sortItems. Measured at three
// doubling sizes (1,250, 2,500, 5,000): the fill must stay n log n.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcListCtrl.h"
#include "sn_api.h"
#include "FwBenchRatio.h"

#include <QApplication>
#include <QListWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// A root with n children named in a scrambled order.
struct Library
{
    explicit Library(int n)
    {
        root = LiEntityCreateDirectory("library", nullptr);
        for (int i = 0; i < n; ++i) {
            const std::string name = "material " + std::to_string((i * 7919) % n);
            names << QString::fromStdString(name);
            LiEntitySetEntity(root, LiEntityCreateDirectory(name.c_str(), nullptr), nullptr, 0x20000);
        }
    }
    ~Library() { LiEntityDestroy(root); }
    _LtEntity *root = nullptr;
    QStringList names;
};

void BM_EntityListFill(benchmark::State &state)
{
    Library library(static_cast<int>(state.range(0)));
    LcListCtrl list;
    list.LFM_SetActive(1, 0);
    list.LFM_SetEntity(library.root, 0);
    for (auto _ : state) {
        list.UpdateControls();
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EntityListFill)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PlainListWidgetSort(benchmark::State &state)
{
    Library library(static_cast<int>(state.range(0)));
    QListWidget list;
    for (auto _ : state) {
        list.clear();
        list.addItems(library.names);
        list.sortItems();
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainListWidgetSort)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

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
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    FwBenchRatio(t, "5,000 entities, list fill / QListWidget sortItems", "BM_EntityListFill/5000",
                 "BM_PlainListWidgetSort/5000");
    FwBenchRatio(t, "list fill, 5,000 / 2,500", "BM_EntityListFill/5000", "BM_EntityListFill/2500");
    FwBenchRatio(t, "list fill, 2,500 / 1,250", "BM_EntityListFill/2500", "BM_EntityListFill/1250");
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
