// Selecting directories in the entity explorer beside a QTreeWidget and a
// QListWidget in the same run, the ratios printed at the end: 1,000
// selections, each of the next of 20 directories in the explorer's tree,
// which refills its list with the directory's children, beside a
// QTreeWidget whose current item moves and a QListWidget refilled with the
// same names and sorted. At three doubling sizes (50, 100, 200 children a
// directory): a selection grows with the listed directory, n log n at
// most for its sort.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcEntityExplorer.h"
#include "CWidgets/LcListCtrl.h"
#include "Widgets/LcWidgetEntityExplorer.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "sn_api.h"
#include "FwBenchRatio.h"

#include <QApplication>
#include <QListWidget>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The top window of the measured control: the upward messages end here
// instead of climbing past the top (which the framework reports).
class TopWindow : public LcCWnd
{
public:
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *, void *) override { return 0; }
    unsigned LFM_UpdateSetEntity(_LtEntityRef *, void *) override { return 0; }
    unsigned LFM_UpdateSelectParent(_LtEntity *) override { return 0; }
    unsigned LFM_GenUserMsg(unsigned, void *, void *, void *) override { return 0; }
};

constexpr int kDirectories = 20, kSelections = 1000;

struct Shelf
{
    explicit Shelf(int children)
    {
        root = LiEntityCreateDirectory("shelf", nullptr);
        for (int d = 0; d < kDirectories; ++d) {
            _LtEntity *dir = LiEntityCreateDirectory(("directory " + std::to_string(d)).c_str(), nullptr);
            LiEntitySetEntity(root, dir, nullptr, 0x20000);
            QStringList list;
            for (int c = 0; c < children; ++c) {
                const std::string name = "entry " + std::to_string((c * 7919) % children);
                LiEntitySetEntity(dir, LiEntityCreateDirectory(name.c_str(), nullptr), nullptr, 0x20000);
                list << QString::fromStdString(name);
            }
            directories.push_back(dir);
            names.push_back(list);
        }
    }
    ~Shelf() { LiEntityDestroy(root); }
    _LtEntity *root = nullptr;
    std::vector<_LtEntity *> directories;
    std::vector<QStringList> names;
};

void BM_ExplorerSelect(benchmark::State &state)
{
    Shelf shelf(static_cast<int>(state.range(0)));
    TopWindow host;
    host.resize(600, 400);
    LcWidgetEntityExplorer widget;
    widget.Create(&host, "", 1);
    widget.SetActive(1, 0);
    widget.MoveWindow(0, 0, 600, 400, 1);
    widget.SetEntity(shelf.root, 1);
    QWidget *tree = widget.GetTreeCtrl()->GetWindow();
    auto *list = dynamic_cast<LcListCtrl *>(widget.GetListCtrl()->GetWindow());
    int next = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSelections; ++i) {
            LfSendEntityMsgToParent(tree, LcFwId::LFM_UpdateSelectEntity, nullptr,
                                    shelf.directories[static_cast<size_t>(next)], nullptr, nullptr, 0);
            next = (next + 1) % kDirectories;
        }
        benchmark::DoNotOptimize(list->count());
    }
    state.SetItemsProcessed(state.iterations() * kSelections);
}
BENCHMARK(BM_ExplorerSelect)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_TreeAndListWidgets(benchmark::State &state)
{
    Shelf shelf(static_cast<int>(state.range(0)));
    QWidget host;
    host.resize(600, 400);
    QTreeWidget tree(&host);
    QListWidget list(&host);
    tree.setGeometry(0, 0, 210, 400);
    list.setGeometry(214, 0, 386, 400);
    std::vector<QTreeWidgetItem *> items;
    auto *top = new QTreeWidgetItem(&tree, QStringList{"shelf"});
    for (int d = 0; d < kDirectories; ++d)
        items.push_back(new QTreeWidgetItem(top, QStringList{QString("directory %1").arg(d)}));
    host.show();
    int next = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSelections; ++i) {
            tree.setCurrentItem(items[static_cast<size_t>(next)]);
            list.clear();
            list.addItems(shelf.names[static_cast<size_t>(next)]);
            list.sortItems();
            next = (next + 1) % kDirectories;
        }
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * kSelections);
}
BENCHMARK(BM_TreeAndListWidgets)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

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
    FwBenchRatio(t, "1,000 selections, 100 children, explorer / QTreeWidget + QListWidget",
                 "BM_ExplorerSelect/100", "BM_TreeAndListWidgets/100");
    FwBenchRatio(t, "explorer selections, 200 / 100 children", "BM_ExplorerSelect/200",
                 "BM_ExplorerSelect/100");
    FwBenchRatio(t, "explorer selections, 100 / 50 children", "BM_ExplorerSelect/100",
                 "BM_ExplorerSelect/50");
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
