// A plan overview of 256 × 256 pixels captured by the overview window
// (LcOmThumbnail: it sizes the off-screen viewer to the picture, begins the
// image, draws, keeps the projection, converts the bitmap into its picture
// and ends the image) beside the off-screen viewer's own render of the same
// view into an image begun once, over a generated review of about a million
// triangles (289 × 289 lit cubes). Times are wall-clock milliseconds per
// picture (llvmpipe draws on threads of its own); the ratio is printed at
// the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BenchOffscreenApp.h"
#include "TkViewingStart.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "offscreen/LcOmDIBViewer.h"
#include "state/LcOpAutoLock.h"
#include "thumbnail/LcOmThumbnail.h"
#include "views/LcOpAnonView.h"
#include "zukernel/tests/model/ModelTestSupport.h"

namespace
{

constexpr int kSize = 256;
// 289 × 289 cubes of 12 triangles: 1,002,252 triangles.
constexpr int kGrid = 289;
constexpr double kSide = 1.0;
constexpr double kStep = 1.6;

std::map<std::string, double> s_ms;

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class GridKernel : public LcOmWin32KernelEx
{
public:
    void Show()
    {
        const int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        auto *partition = new LcOaPartition;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const double x = (i - kGrid / 2) * kStep, y = (j - kGrid / 2) * kStep;
                partition->AddChild(new viewertest::CubeGeometry(
                    LcLPos3f(x, y, 0), LcLPos3f(x + kSide, y + kSide, kSide + 0.01 * ((i * 7 + j) % 50)),
                    LcLVec3f(0.3 + 0.002 * i, 0.5, 0.9 - 0.002 * j)));
            }
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        model->SetName(reinterpret_cast<const unsigned short *>(u"grid"));
        model->SetFilename(reinterpret_cast<const unsigned short *>(u"grid"));
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        partition->Update();
        AppendModel(model);
        AddSceneInitialView(model);
        SetRootPartition(partition);
        model->ApplyToPartition(partition);
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        AddDefaultSceneLights();
    }
};

// Both runs share one review and one plan view, made once.
struct Review
{
    GridKernel kernel;
    LcOpAnonView plan;
};

Review *TheReview()
{
    static Review *review = [] {
        BenchOffscreenApp();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmDIBViewer::Initialise();
        auto *r = new Review;
        r->kernel.Show();
        // The plan the overview bar makes: a look from the top of the
        // current view at the whole model.
        LcOmThumbnail look;
        look.resize(kSize, kSize);
        look.SetState(&r->kernel);
        LcOpAnonView current;
        *current.EditViewPoint() = *r->kernel.GetCurrentView();
        look.SetView(&current);
        look.LookFrom(LcLVec3f(0, -1, 0), LcLVec3f(0, 0, -1));
        r->plan = look.GetView();
        return r;
    }();
    return review;
}

void BM_ThumbnailCapture(benchmark::State &state)
{
    Review *review = TheReview();
    LcOmThumbnail thumbnail;
    thumbnail.resize(kSize, kSize);
    thumbnail.SetState(&review->kernel);
    thumbnail.SetView(&review->plan);
    thumbnail.CaptureImage();
    if (thumbnail.GetCaptureCount() != 1) {
        state.SkipWithError("the overview drew nothing");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double t0 = Now();
        thumbnail.SetView(&review->plan);
        thumbnail.CaptureImage();
        benchmark::DoNotOptimize(thumbnail.GetImage().constBits());
        total += Now() - t0;
    }
    s_ms["thumbnail"] = total / double(state.iterations());
    state.counters["pixels"] = double(thumbnail.GetImage().width() * thumbnail.GetImage().height());
}
BENCHMARK(BM_ThumbnailCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OffscreenViewerRender(benchmark::State &state)
{
    Review *review = TheReview();
    LcOmDIBViewer viewer(kSize, kSize, &review->kernel, nullptr);
    if (!viewer.BeginImage()) {
        state.SkipWithError(viewer.GetErrorText());
        return;
    }
    viewer.SetView(&review->kernel, nullptr, &review->plan);
    viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
    double total = 0;
    for (auto _ : state) {
        const double t0 = Now();
        viewer.SetView(&review->kernel, nullptr, &review->plan);
        viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
        benchmark::DoNotOptimize(viewer.GetBits()[0]);
        total += Now() - t0;
    }
    s_ms["viewer"] = total / double(state.iterations());
    state.counters["tris"] = double(viewer.GetFrameTriCount());
    viewer.EndImage();
    viewer.Detach();
}
BENCHMARK(BM_OffscreenViewerRender)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto thumbnail = s_ms.find("thumbnail");
    auto viewer = s_ms.find("viewer");
    if (thumbnail != s_ms.end() && viewer != s_ms.end() && viewer->second > 0)
        std::printf(
            "plan overview at %dx%d of %d cubes: thumbnail capture %.1f ms, off-screen viewer render %.1f "
            "ms, ratio %.2f\n",
            kSize, kSize, kGrid * kGrid, thumbnail->second, viewer->second,
            thumbnail->second / viewer->second);
    return 0;
}
