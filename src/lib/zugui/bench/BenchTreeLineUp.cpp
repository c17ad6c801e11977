// Lining up rows in a tree of 100,000 items (1,000 groups of 100, all
// expanded): 1,000 steps upwards from the last row, each asking for the
// row above and for its row number, as a selection tree does when it
// follows the keyboard. Beside it the same walk over Qt's own tree view
// and item model, which a user would pick instead.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdlib>
#include <memory>

#include "BenchOffscreenApp.h"
#include "BenchRatioReporter.h"
#include "tree/LcOmWin32TreeCtrl.h"

namespace
{
constexpr int kGroups = 1000;
constexpr int kChildren = 99; // each group and its children: 100 rows
constexpr int kSteps = 1000;

void BM_TreeCtrlLineUp(benchmark::State &state)
{
    BenchOffscreenApp();
    LcOmWin32TreeCtrl tree;
    tree.Attach(0);
    tree.resize(300, 400);
    LcOmWin32TreeCtrlItem *last = nullptr;
    for (int g = 0; g < kGroups; ++g) {
        LcOmWin32TreeCtrlItem *group = tree.AddChildItem(nullptr);
        for (int c = 0; c < kChildren; ++c)
            last = tree.AddChildItem(group);
        tree.Expand(group, LcOmWin32TreeCtrl::eEXPAND);
    }
    for (auto _ : state) {
        LcOmWin32TreeCtrlItem *item = last;
        std::int64_t sum = 0;
        for (int i = 0; i < kSteps; ++i) {
            item = tree.GetPrevVisibleItem(item);
            sum += tree.GetVisiblePosition(item);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TreeCtrlLineUp)->Unit(benchmark::kMillisecond);

void BM_QtTreeViewLineUp(benchmark::State &state)
{
    BenchOffscreenApp();
    QStandardItemModel model;
    for (int g = 0; g < kGroups; ++g) {
        auto *group = new QStandardItem(QString::number(g));
        for (int c = 0; c < kChildren; ++c)
            group->appendRow(new QStandardItem(QString::number(c)));
        model.appendRow(group);
    }
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.resize(300, 400);
    view.expandAll();
    const QModelIndex last = model.index(kChildren - 1, 0, model.index(kGroups - 1, 0));
    const int rowHeight = view.sizeHintForRow(0) > 0 ? view.sizeHintForRow(0) : 1;
    for (auto _ : state) {
        QModelIndex index = last;
        std::int64_t sum = 0;
        for (int i = 0; i < kSteps; ++i) {
            index = view.indexAbove(index);
            sum += view.visualRect(index).y() / rowHeight;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_QtTreeViewLineUp)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_TreeCtrlLineUp", "BM_QtTreeViewLineUp"}},
                                           {24, 26, 12, 3, "ms"});
}
