// A drop of 1,000 selected saved views into a folder through the saved
// viewpoints bar (one undo block, each move reaching the tree as a delta),
// beside the saved-views element's own MoveView of the same list into the
// same folder with no bar watching, the least the moves can cost.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "BenchOffscreenApp.h"
#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "viewpoints/LcOmVPDialogBar.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

constexpr int kViews = 2000;
// At most half of kViews, because the constructor picks root children 0, 2, 4 and so on up to
// 1998; a higher count would run on to the folder at index 2000 and beyond the end.
constexpr int kDropped = 1000;

struct Started
{
    Started()
    {
        BenchOffscreenApp();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
    }
};

// kViews views and an empty folder at the end of the root; with a bar, the
// bar over them in a frame.
struct Review
{
    explicit Review(bool withBar)
    {
        // A function-local static, so the start-up runs once, with the first Review, and before
        // any document is made; later reviews skip it.
        static Started started;
        document = std::make_unique<LcOmDoc>();
        {
            LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), document.get(), 0);
            LcOpSavedViewsElement *element = LcOpSavedViewsElement::Edit(document.get(), lock);
            for (int i = 0; i < kViews; ++i) {
                auto *view = new LcOpView;
                LcUWideStringBuffer name;
                name.SetFromUTF8String(("view " + std::to_string(i)).c_str());
                view->SetName(name.GetString());
                element->Add(view);
            }
            // Added last, which is how the constructor finds it again: it is the root's child at
            // GetNumChildren() - 1.
            element->Add(new LcOpFolderView);
        }
        if (withBar) {
            frame = std::make_unique<QMainWindow>();
            frame->resize(400, 600);
            bar = std::make_unique<LcOmVPDialogBar>();
            bar->Create("Viewpoints", frame.get(), QSize(177, 500), 1, 0, 59408, 0);
            frame->addDockWidget(Qt::RightDockWidgetArea, bar.get());
            bar->Init(document.get());
        }
        // Drops the undo steps of the set-up, so the timed edit starts from an empty history with
        // or without a bar.
        document->ClearUndo();
        // The views are collected as pointers before any move, since each move out of the root
        // shifts the indices behind it. The element hands out const views, while the move calls
        // take them non-const, hence the casts.
        const LcOpFolderView &root = LcOpSavedViewsElement::Get(document.get())->Get();
        folder = const_cast<LcOpSavedView *>(root.GetChild(root.GetNumChildren() - 1));
        // Every second view.
        for (int i = 0; i < kDropped; ++i)
            dropped.push_back(const_cast<LcOpSavedView *>(root.GetChild(2 * i)));
    }
    ~Review()
    {
        // The dock widget is a child of the frame once it has been added, and a Qt parent deletes
        // its children. The bar therefore has to go first, or its unique_ptr would delete it a
        // second time. The document outlives both, as it is destroyed with the members after this
        // body.
        bar.reset();
        frame.reset();
    }
    int InFolder() const { return static_cast<const LcOpGroupView *>(folder)->GetNumChildren(); }

    std::unique_ptr<LcOmDoc> document;
    std::unique_ptr<QMainWindow> frame;
    std::unique_ptr<LcOmVPDialogBar> bar;
    LcOpSavedView *folder = nullptr;
    std::vector<LcOpSavedView *> dropped;
};

void BM_VPBarDrop(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a fresh review, because a drop uses up its input: afterwards the 1,000
        // views already sit in the folder. Building it is kept out of the measured time.
        auto review = std::make_unique<Review>(true);
        state.ResumeTiming();
        review->document->BeginEdit("Move Viewpoints");
        review->bar->MoveItem(review->dropped, review->folder, 0, 1);
        review->document->EndEdit();
        state.PauseTiming();
        // The root should be left with the 1,000 views not dropped plus the folder, 1,001 items in
        // the tree; the folder's own count checks the element, the tree's count checks that the
        // bar followed.
        if (review->InFolder() != kDropped ||
            review->bar->GetTree()->topLevelItemCount() != kViews - kDropped + 1)
            state.SkipWithError("the drop did not move every view");
        // Torn down while the timer is stopped; the timer then has to run again before the pass
        // ends, since the next PauseTiming expects it running.
        review.reset();
        state.ResumeTiming();
    }
}
// The count is fixed because the library otherwise chooses it from measured time alone, and the
// unmeasured building of reviews could then stretch the run. It also becomes part of the
// benchmark's name.
BENCHMARK(BM_VPBarDrop)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ElementMoveView(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto review = std::make_unique<Review>(false);
        state.ResumeTiming();
        review->document->BeginEdit("Move Viewpoints");
        const auto *group = static_cast<const LcOpGroupView *>(review->folder);
        // The target position is read anew for every view, so each one is appended: the first goes
        // to 0, the next to 1, the last to 999, and the folder keeps the order of the list.
        for (LcOpSavedView *view : review->dropped)
            LcOpSavedViewsElement::MoveView(review->document.get(), group, group->GetNumChildren(), view);
        review->document->EndEdit();
        state.PauseTiming();
        if (review->InFolder() != kDropped)
            state.SkipWithError("the moves did not move every view");
        review.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ElementMoveView)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Has to be the reporter passed to the run, as the ratio below is taken from it afterwards.
    // The names given to PrintRatio carry the suffix "/iterations:3", which the library adds for a
    // fixed count; changing Iterations(3) above means changing them as well.
    BenchRatioReporter reporter(BenchRatioReporter::Layout{36, 40, 12, 3, "ms"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The bar's drop over the element's moves alone.
    reporter.PrintRatio("BM_VPBarDrop/iterations:3", "BM_ElementMoveView/iterations:3");
    benchmark::Shutdown();
    return 0;
}
