// The saved viewpoints bar following 1,000 edits of a review's saved views
// (inserts, deletes, renames and moves in turn, at positions spread over
// the root folder): each edit goes through the kernel's saved-views element
// and reaches the tree as one delta. Beside it the same edits with the tree
// rebuilt from the element after each one, as a bar without deltas would
// do, and the same item changes made on a bare QTreeWidget, the least any
// tree in Qt can cost. The bar runs at three doubling sizes: the cost of an
// edit should hardly grow with the tree.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchOffscreenApp.h"
#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "standard/LcOpSavedViewsDelta.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "viewpoints/LcOmVPDialogBar.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

constexpr int kEdits = 1000;

struct Started
{
    Started()
    {
        BenchOffscreenApp();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
    }
};

void Start()
{
    static Started started;
}

LcOpView *NamedView(int number)
{
    auto *view = new LcOpView;
    LcUWideStringBuffer name;
    name.SetFromUTF8String(("view " + std::to_string(number)).c_str());
    view->SetName(name.GetString());
    return view;
}

// The position edit i works at in a folder of count children: spread over
// the folder, the same for every contender.
int Position(int i, int count)
{
    return int((unsigned(i) * 7919u + 13u) % unsigned(count));
}

// A bar that rebuilds its tree after every change instead of following
// the change.
class ResettingBar : public LcOmVPDialogBar
{
public:
    void NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *, unsigned,
                     Access access) override
    {
        if (access == eACCESS_NOTIFY && elementClass == LcOpSavedViewsElement::GetClass())
            ResetDialog();
    }
};

// A document with views saved views at the root, and a bar over it in a
// frame.
template <class Bar>
struct Review
{
    explicit Review(int views)
    {
        {
            LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), &document, 0);
            LcOpSavedViewsElement *element = LcOpSavedViewsElement::Edit(&document, lock);
            for (int i = 0; i < views; ++i)
                element->Add(NamedView(i));
        }
        frame.resize(400, 600);
        bar.Create("Viewpoints", &frame, QSize(177, 500), 1, 0, 59408, 0);
        frame.addDockWidget(Qt::RightDockWidgetArea, &bar);
        bar.Init(&document);
        document.ClearUndo();
    }
    const LcOpFolderView *Root() { return &LcOpSavedViewsElement::Get(&document)->Get(); }
    // One edit of four kinds in turn; the folder keeps its size over four.
    void Edit(int i)
    {
        const LcOpFolderView *root = Root();
        const int count = root->GetNumChildren();
        const int at = Position(i, count);
        switch (i % 4) {
        case 0:
            LcOpSavedViewsElement::InsertView(&document, root, at, NamedView(count + i));
            break;
        case 1:
            LcOpSavedViewsElement::ReplaceView(&document, root, at, NamedView(i));
            break;
        case 2:
            LcOpSavedViewsElement::MoveView(&document, root, Position(i + 1, count),
                                            const_cast<LcOpSavedView *>(root->GetChild(at)));
            break;
        default:
            LcOpSavedViewsElement::DeleteView(&document, root, at);
            break;
        }
    }

    // Started before the document is made.
    struct StartFirst
    {
        StartFirst() { Start(); }
    } start;
    LcOmDoc document;
    QMainWindow frame;
    Bar bar;
};

template <class Bar>
void RunEdits(benchmark::State &state)
{
    Review<Bar> review(int(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < kEdits; ++i)
            review.Edit(i);
        state.PauseTiming();
        // The undo steps would pile up over the iterations.
        review.document.ClearUndo();
        state.ResumeTiming();
    }
    if (review.bar.GetTree()->topLevelItemCount() != review.Root()->GetNumChildren())
        state.SkipWithError("the tree lost step with the element");
}

void BM_VPBarDeltas(benchmark::State &state)
{
    RunEdits<LcOmVPDialogBar>(state);
}
BENCHMARK(BM_VPBarDeltas)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_VPBarResetPerDelta(benchmark::State &state)
{
    RunEdits<ResettingBar>(state);
}
BENCHMARK(BM_VPBarResetPerDelta)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The item changes alone: insert, rename, move and delete on the widget.
void BM_QtTreeWidgetEdits(benchmark::State &state)
{
    BenchOffscreenApp();
    const int views = int(state.range(0));
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(177, 500);
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < views; ++i)
        items.append(new QTreeWidgetItem(QStringList(QString("view %1").arg(i))));
    tree.addTopLevelItems(items);
    for (auto _ : state) {
        for (int i = 0; i < kEdits; ++i) {
            const int count = tree.topLevelItemCount();
            const int at = Position(i, count);
            switch (i % 4) {
            case 0:
                tree.insertTopLevelItem(at,
                                        new QTreeWidgetItem(QStringList(QString("view %1").arg(count + i))));
                break;
            case 1:
                tree.topLevelItem(at)->setText(0, QString("view %1").arg(i));
                break;
            case 2: {
                const int to = Position(i + 1, count);
                QTreeWidgetItem *moved = tree.takeTopLevelItem(at);
                tree.insertTopLevelItem(to > at ? to - 1 : to, moved);
                break;
            }
            default:
                delete tree.topLevelItem(at);
                break;
            }
        }
    }
}
BENCHMARK(BM_QtTreeWidgetEdits)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter(BenchRatioReporter::Layout{28, 40, 12, 3, "ms"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_VPBarDeltas/5000", "BM_QtTreeWidgetEdits/5000");
    // A rebuild per edit over following the deltas (how many times dearer).
    reporter.PrintRatio("BM_VPBarResetPerDelta/5000/iterations:1", "BM_VPBarDeltas/5000");
    // Doubling the tree: how much more one batch of edits costs.
    reporter.PrintRatio("BM_VPBarDeltas/10000", "BM_VPBarDeltas/5000");
    reporter.PrintRatio("BM_VPBarDeltas/20000", "BM_VPBarDeltas/10000");
    benchmark::Shutdown();
    return 0;
}
