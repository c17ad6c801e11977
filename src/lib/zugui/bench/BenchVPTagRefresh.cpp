// The redline tag refresh that the saved viewpoints bar runs after every
// notification, on 5,000 saved views with 10 tags each, with a tag in the
// middle current, beside a bare walk of the saved-views element over the
// same redlines that only counts the tags, the least a refresh can cost.

#include <benchmark/benchmark.h>

#include <QMainWindow>

#include <memory>
#include <string>

#include "BenchOffscreenApp.h"
#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "redline/LcOpRedlineTag.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "viewpoints/LcOmVPDialog.h"
#include "viewpoints/LcOmVPDialogBar.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

constexpr int kViews = 5000;
constexpr int kTagsPerView = 10;

struct Review
{
    Review()
    {
        BenchOffscreenApp();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        document = std::make_unique<LcOmDoc>();
        {
            LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), document.get(), 0);
            LcOpSavedViewsElement *element = LcOpSavedViewsElement::Edit(document.get(), lock);
            // Ids run on across the views from 1 to 50,000: view i holds 10 * i + 1 to 10 * i +
            // 10. The neighbour checks in BM_TagRefresh rely on this unbroken order.
            std::uint64_t id = 1;
            for (int i = 0; i < kViews; ++i) {
                auto *view = new LcOpView;
                LcUWideStringBuffer name;
                name.SetFromUTF8String(("view " + std::to_string(i)).c_str());
                view->SetName(name.GetString());
                for (int t = 0; t < kTagsPerView; ++t)
                    view->EditRedlines()->PushBackOwn(new LcOpRedlineTag(
                        id++, LcLPos2f(0, 0), LcLPos2f(0.1f, 0.1f), 0, LcLPos3f(), 0, LcLBox3f()));
                // Added only once its tags are in place, so the element receives complete views.
                element->Add(view);
            }
        }
        frame = std::make_unique<QMainWindow>();
        frame->resize(400, 600);
        bar = std::make_unique<LcOmVPDialogBar>();
        bar->Create("Viewpoints", frame.get(), QSize(177, 500), 1, 0, 59408, 0);
        frame->addDockWidget(Qt::RightDockWidgetArea, bar.get());
        // Comes after the element is filled, so the bar starts on all 5,000 views and their tags.
        bar->Init(document.get());
    }

    // Members are destroyed in reverse order, so the bar goes before the frame that is its Qt
    // parent, and the document goes last. Reordering them would let the frame delete a bar that
    // its unique_ptr still owns.
    std::unique_ptr<LcOmDoc> document;
    std::unique_ptr<QMainWindow> frame;
    std::unique_ptr<LcOmVPDialogBar> bar;
};

// Made by the first benchmark and ended in main, before Qt's own ends.
std::unique_ptr<Review> s_review;

// Builds the review on first use, so either benchmark can run alone under a filter, and both
// measure the same views when run together.
Review &TheReview()
{
    if (!s_review)
        s_review = std::make_unique<Review>();
    return *s_review;
}

// 5,000 * 10 / 2 = 25,000, the last tag of view 2499. Its next tag, 25,001, is the first of view
// 2500, so the neighbours lie in two different views. The cast comes first so that the product is
// formed in 64 bits.
constexpr std::uint64_t kMiddle = std::uint64_t(kViews) * kTagsPerView / 2;

void BM_TagRefresh(benchmark::State &state)
{
    // The LcOmVPDialog calls below take neither bar nor document, so the review has to exist
    // before the first of them, even though the reference itself is not used.
    Review &review = TheReview();
    // More than a test: it leaves the middle tag current, and the refresh and the neighbour checks
    // after the loop start from that.
    if (!LcOmVPDialog::Find(kMiddle)) {
        state.SkipWithError("the middle tag is not found");
        return;
    }
    for (auto _ : state) {
        LcOmVPDialog::RefreshCurrent();
        benchmark::DoNotOptimize(LcOmVPDialog::GetNextTag().m_index);
    }
    // With tag 25,000 still current, the neighbours have to be 25,001 and 24,999 after the last
    // refresh.
    if (LcOmVPDialog::GetNextTag().m_id != kMiddle + 1 || LcOmVPDialog::GetPrevTag().m_id != kMiddle - 1)
        state.SkipWithError("the refresh lost its neighbours");
    (void)review;
}
BENCHMARK(BM_TagRefresh)->Unit(benchmark::kMillisecond);

// Walks depth first and returns the count for the whole subtree; an empty group gives 0. Saved
// views that are neither groups nor of type eVIEW add nothing, and the type tests are what make
// the static casts valid.
int CountTags(const LcOpGroupView *group)
{
    int tags = 0;
    for (int i = 0; i < group->GetNumChildren(); ++i) {
        const LcOpSavedView *view = group->GetChild(i);
        if (view->IsGroupView()) {
            tags += CountTags(static_cast<const LcOpGroupView *>(view));
        } else if (view->GetType() == LcOpSavedView::eVIEW) {
            const LcOpRedlineList &redlines = static_cast<const LcOpView *>(view)->GetRedlines();
            // The comparison adds 1 for a tag and 0 for any other redline.
            for (int r = 0; r < redlines.Size(); ++r)
                tags += redlines[r]->GetType() == LcOpRedline::eRL_TAG;
        }
    }
    return tags;
}

void BM_BareElementWalk(benchmark::State &state)
{
    Review &review = TheReview();
    // Fetched once outside the loop, as nothing edits the saved views while it runs.
    const LcOpFolderView &root = LcOpSavedViewsElement::Get(review.document.get())->Get();
    int tags = 0;
    for (auto _ : state) {
        tags = CountTags(&root);
        benchmark::DoNotOptimize(tags);
    }
    // Expects 50,000, which shows that the walk covered the same tags the refresh has to deal
    // with.
    if (tags != kViews * kTagsPerView)
        state.SkipWithError("the walk missed tags");
}
BENCHMARK(BM_BareElementWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter(BenchRatioReporter::Layout{36, 40, 12, 3, "ms"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The refresh over the bare walk of the same tags.
    reporter.PrintRatio("BM_TagRefresh", "BM_BareElementWalk");
    // Does nothing if a filter left no benchmark to build the review.
    s_review.reset();
    benchmark::Shutdown();
    return 0;
}
