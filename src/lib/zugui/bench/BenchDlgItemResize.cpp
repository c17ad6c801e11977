// Laying out a dialog of 200 controls (a grid of 20 by 10 anchored or
// half-moving cells) at each step of a window being sized, as a user drags a
// corner: the resizer's rules beside QGridLayout placing the same widgets,
// which a user would pick instead.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchOffscreenApp.h"
#include "BenchRatioReporter.h"
#include "dialog/LcOmDlgItemResizer.h"

namespace
{
constexpr int kColumns = 20, kRows = 10; // 200 controls
constexpr int kCell = 40, kGap = 4;
constexpr int kWidth = kColumns * (kCell + kGap), kHeight = kRows * (kCell + kGap);

// Sizes that the steps run through: growing and shrinking by 3 pixels.
QSize Step(int64_t i)
{
    int d = int(i % 64);
    d = d < 32 ? d : 64 - d;
    return QSize(kWidth + 3 * d, kHeight + 3 * d);
}

void BM_ResizerStep(benchmark::State &state)
{
    BenchOffscreenApp();
    QWidget parent;
    parent.resize(kWidth, kHeight);
    LcOmDlgItemResizer resizer;
    using namespace LcOmDlgItemEnum;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            QWidget *w = new QWidget(&parent);
            w->setGeometry(c * (kCell + kGap), r * (kCell + kGap), kCell, kCell);
            resizer.Add(w, eRT_SCALE, eRT_SCALE, eRT_SCALE, eRT_SCALE, 0);
        }
    int64_t i = 0;
    for (auto _ : state) {
        parent.resize(Step(i++));
        resizer.Resize(&parent);
    }
}
BENCHMARK(BM_ResizerStep)->Unit(benchmark::kMicrosecond);

void BM_QGridLayoutStep(benchmark::State &state)
{
    BenchOffscreenApp();
    QWidget parent;
    parent.resize(kWidth, kHeight);
    auto *grid = new QGridLayout(&parent);
    grid->setSpacing(kGap);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            grid->addWidget(new QWidget(&parent), r, c);
    int64_t i = 0;
    for (auto _ : state) {
        parent.resize(Step(i++));
        grid->setGeometry(parent.rect());
    }
}
BENCHMARK(BM_QGridLayoutStep)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_ResizerStep", "BM_QGridLayoutStep"}},
                                           {24, 26, 12, 3, "us"});
}
