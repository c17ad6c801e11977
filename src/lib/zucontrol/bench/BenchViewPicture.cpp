// Wall time of a picture of a view at 1920 × 1080 as scripts take it
// (RenderViewPicture: a new off-screen viewer, the render in 1 or 4
// passes, the pixels turned into the picture), beside the peer a host
// would use instead: a viewer kept open that renders the same view and
// reads the pixels back with glReadPixels. Ratio prints how much the
// picture costs over the kept viewer for each pass count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PublishedPlant.h"
#include "offscreen/LcOmDIBViewer.h"
#include "picture/tkPicture.h"
#include "views/LcOpAnonView.h"
#include "variant/LcAuVariant.h"

namespace
{

constexpr int kWidth = 1920, kHeight = 1080;

// A desktop kernel with a published plant of 200k triangles loaded and the
// off-screen viewers started, made once for the process.
struct Review : benchmodel::PublishedPlant
{
    Review() : PublishedPlant(200000)
    {
        LcOmDIBViewer::Initialise();
        *view.EditViewPoint() = *kernel->GetCurrentView();
    }
    ~Review()
    {
        kernel.reset();
        LcOmDIBViewer::Terminate();
    }
    LcOpAnonView view;
};

Review &TheReview()
{
    static Review review;
    return review;
}

// One picture as the state object's CreatePicture takes it.
void TakePicture(int passes)
{
    Review &r = TheReview();
    LcAuVariant picture;
    RenderViewPicture(r.kernel.get(), passes, kWidth, kHeight, r.view, &picture);
    benchmark::DoNotOptimize(tkPicture::ImageOf(picture.punkVal));
}

// The peer: a kept viewer renders the view and reads it back.
struct KeptViewer
{
    explicit KeptViewer(int passes) : viewer(kWidth, kHeight, TheReview().kernel.get(), nullptr)
    {
        viewer.SetNumAAPasses(passes);
        if (!viewer.BeginImage())
            std::abort();
    }
    void Render()
    {
        viewer.SetView(TheReview().kernel.get(), nullptr, &TheReview().view);
        viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
        benchmark::DoNotOptimize(viewer.GetBitmap()->GetPixels()[0]);
    }
    LcOmDIBViewer viewer;
};

void Picture(benchmark::State &state)
{
    for (auto _ : state)
        TakePicture(static_cast<int>(state.range(0)));
}

void KeptViewerReadBack(benchmark::State &state)
{
    KeptViewer kept(static_cast<int>(state.range(0)));
    for (auto _ : state)
        kept.Render();
}

// Seconds per picture and per kept render, and their ratio, for 1 and 4
// passes.
void Ratio(benchmark::State &state)
{
    for (auto _ : state) {
        for (int passes : {1, 4}) {
            constexpr int kRounds = 5;
            KeptViewer kept(passes);
            kept.Render();
            auto time = [&](auto &&run) {
                auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kRounds; ++i)
                    run();
                std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
                return d.count() / kRounds;
            };
            const double picture = time([&] { TakePicture(passes); });
            const double read = time([&] { kept.Render(); });
            std::printf(
                "%d pass(es) at %dx%d: picture %.3f s, kept viewer with glReadPixels %.3f s, ratio %.2f\n",
                passes, kWidth, kHeight, picture, read, picture / read);
            state.counters[passes == 1 ? "ratio_1_pass" : "ratio_4_passes"] = picture / read;
        }
    }
}

} // namespace

BENCHMARK(Picture)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KeptViewerReadBack)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ratio)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
