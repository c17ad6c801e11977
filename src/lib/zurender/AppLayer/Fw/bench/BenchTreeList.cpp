// Shifting the tree list's columns beside a QColumnView in the same run,
// the ratios printed at the end: 1,000 steps down a 20-deep chain in a
// tree list of depth 5 (six columns), each step selecting the chain's next
// entity in the last column and opening it, beside a QColumnView over a
// QStandardItemModel of the same tree whose current index steps down the
// same chain. Each level holds the chain's entity and its siblings, at
// three doubling sizes (25, 50, 100 a level): a step fills the list that
// comes in on the right and the new first column again, so it grows with
// the level, never faster.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"

#include "Api/LcApplication.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcCWnd.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeList.h"
#include "Widgets/LcWidgetTreeList.h"
#include "sn_api.h"
#include "FwBenchRatio.h"

#include <QApplication>
#include <QColumnView>
#include <QStandardItemModel>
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

constexpr int kChain = 20, kSteps = 1000;

// A chain of kChain directories, each beside width - 1 siblings.
struct Chain
{
    explicit Chain(int width)
    {
        root = LiEntityCreateDirectory("root", nullptr);
        _LtEntity *parent = root;
        for (int level = 0; level < kChain; ++level) {
            for (int s = 1; s < width; ++s) {
                const std::string name = "sibling " + std::to_string(level) + "." + std::to_string(s);
                LiEntitySetEntity(parent, LiEntityCreateDirectory(name.c_str(), nullptr), nullptr, 0x20000);
            }
            _LtEntity *next = LiEntityCreateDirectory(("link " + std::to_string(level)).c_str(), nullptr);
            LiEntitySetEntity(parent, next, nullptr, 0x20000);
            links.push_back(next);
            parent = next;
        }
    }
    ~Chain() { LiEntityDestroy(root); }
    _LtEntity *root = nullptr;
    std::vector<_LtEntity *> links;
};

void Send(QWidget *column, unsigned id, _LtEntity *entity)
{
    LfSendEntityMsgToParent(column, id, nullptr, entity, column, nullptr, 0);
}

void BM_TreeListShift(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0));
    Chain chain(width);
    TopWindow host;
    host.resize(900, 300);
    LcWidgetTreeList widget;
    widget.Create(&host, "", 1);
    widget.SetActive(1, 0);
    widget.MoveWindow(0, 0, 900, 300, 1);
    widget.SetTreeDepth(5);
    auto *control = dynamic_cast<LcTreeList *>(widget.GetWindow());
    const unsigned last = control->GetTreeDepth();
    int level = 0;
    auto restart = [&] {
        widget.SetEntity(chain.root, 1);
        // The first columns fill by selection, column by column.
        for (level = 0; level < static_cast<int>(last); ++level)
            Send(control->ColumnList(static_cast<unsigned>(level)), LcFwId::LFM_UpdateSelectEntity,
                 chain.links[static_cast<size_t>(level)]);
    };
    restart();
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            if (level == kChain)
                restart();
            QWidget *column = control->ColumnList(last);
            Send(column, LcFwId::LFM_UpdateSelectEntity, chain.links[static_cast<size_t>(level)]);
            Send(column, LcFwId::LFM_UpdateSetEntity, chain.links[static_cast<size_t>(level)]);
            ++level;
        }
        benchmark::DoNotOptimize(control->GetParentCount());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_TreeListShift)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ColumnViewStep(benchmark::State &state)
{
    const int width = static_cast<int>(state.range(0));
    QStandardItemModel model;
    std::vector<QStandardItem *> links;
    QStandardItem *parent = model.invisibleRootItem();
    for (int level = 0; level < kChain; ++level) {
        for (int s = 1; s < width; ++s)
            parent->appendRow(new QStandardItem(QString("sibling %1.%2").arg(level).arg(s)));
        auto *next = new QStandardItem(QString("link %1").arg(level));
        parent->appendRow(next);
        parent->sortChildren(0);
        links.push_back(next);
        parent = next;
    }
    QColumnView view;
    view.resize(900, 300);
    view.setModel(&model);
    view.show();
    int level = 0;
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            if (level == kChain) {
                view.setCurrentIndex(QModelIndex());
                level = 0;
            }
            view.setCurrentIndex(links[static_cast<size_t>(level)]->index());
            ++level;
        }
        benchmark::DoNotOptimize(view.currentIndex());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_ColumnViewStep)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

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
    FwBenchRatio(t, "1,000 steps, 50 a level, tree list / QColumnView", "BM_TreeListShift/50",
                 "BM_ColumnViewStep/50");
    FwBenchRatio(t, "tree list steps, 100 / 50 a level", "BM_TreeListShift/100", "BM_TreeListShift/50");
    FwBenchRatio(t, "tree list steps, 50 / 25 a level", "BM_TreeListShift/50", "BM_TreeListShift/25");
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
