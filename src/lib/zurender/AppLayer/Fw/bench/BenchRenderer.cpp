// 100 previews of a ball at 128 x 128 rendered through the framework's
// renderer, on its worker thread and then on the calling thread (metric
// 6), beside their peer: the kit rendering the same session views straight
// away on one thread. The ratios are printed at the end; the renderer adds
// one hand-over per render and its progress and information reports.
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"
#include "sn_api.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcRenderer.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kPreviews = 100, kSize = 128;
constexpr LtNat32 kScanLine = 0x170001, kRenderAction = 0xB08001, kSetPrimitives = 0xC08007;
constexpr LtNat32 kOwnedModelList = 36, kFullRender = 0x840000;

// One session holding the ball, and a session view per preview.
struct Balls
{
    Balls()
    {
        session = LiEntityCreateSession("balls", "");
        LiSessionSet(session);
        LtReference *list = nullptr;
        if (_LtPrimitive *primitive = RoadPrimitive(RoadSphere()))
            list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
        LtData arguments[3] = {RlDataNat32(kOwnedModelList), RlDataNat32(0), RlDataPointer(list)};
        LiEntityAction(session, kSetPrimitives, arguments);
        RoadCamera road;
        road.width = kSize;
        road.height = kSize;
        for (int i = 0; i < kPreviews; ++i) {
            _LtView *camera = RoadViewCreate(road);
            _LtEntity *view = LiEntityCreateSessionView(nullptr, session, LiDriverFindFromName("lidrvimg"),
                                                        nullptr, camera);
            LiViewDestroy(camera);
            const LtData method = RlDataNat32(kScanLine, LtTypeEnum), size = RlDataNat32(kSize);
            LiEntitySetVariable(view, 0xB08014, &method);
            LiEntitySetVariable(view, 0xB08015, &size);
            LiEntitySetVariable(view, 0xB08016, &size);
            views.push_back(view);
            LtImage image = LiImageCreate();
            image->width = image->height = kSize;
            LiImageAllocateData(image);
            images.push_back(image);
        }
    }
    // Each preview draws into an image of its own through the image driver.
    void Target(int i) const
    {
        const LtData target = RlDataPointer(images[i]);
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        LiDriverSet(driver);
        LiDriverSetControl(driver, kLiControlDriverImage, &target);
    }
    ~Balls()
    {
        for (_LtEntity *view : views)
            LiEntityDestroy(view);
        for (LtImage image : images)
            LiImageDestroy(image);
        LiEntityDestroy(session);
    }
    _LtEntity *session = nullptr;
    std::vector<_LtEntity *> views;
    std::vector<LtImage> images;
};

Balls *g_balls = nullptr;

void RenderThrough(benchmark::State &state, int callingThread)
{
    LcApplication *app = LfApp();
    app->SetMetrics(6, callingThread);
    // The previews show no progress bar.
    app->SetMetrics(3, 0);
    for (auto _ : state) {
        for (int i = 0; i < kPreviews; ++i) {
            g_balls->Target(i);
            app->SetRenderSessionView(g_balls->views[i]);
            app->RenderExecute(kFullRender);
            app->WaitForRenderer();
        }
        QCoreApplication::sendPostedEvents();
    }
    app->SetRenderSessionView(nullptr);
    app->SetMetrics(6, 0);
    state.SetItemsProcessed(state.iterations() * kPreviews);
}

void BM_RendererThreaded(benchmark::State &state)
{
    RenderThrough(state, 0);
}

void BM_RendererCallingThread(benchmark::State &state)
{
    RenderThrough(state, 1);
}

void BM_KitStraight(benchmark::State &state)
{
    for (auto _ : state)
        for (int i = 0; i < kPreviews; ++i) {
            g_balls->Target(i);
            LtData arguments[1] = {RlDataNat32(kFullRender)};
            benchmark::DoNotOptimize(LiEntityAction(g_balls->views[i], kRenderAction, arguments));
        }
    state.SetItemsProcessed(state.iterations() * kPreviews);
}

BENCHMARK(BM_RendererThreaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererCallingThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitStraight)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Questions the kit asks while the previews render get the default
// answer, as a host that shows none would give.
class QuietHost : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned, void *, LtData *, char *) override
    {
        return kind == 10 ? 7 : 0;
    }
};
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
    QuietHost host;
    LfApp()->SetCallBackHandler(&host);
    {
        Balls balls;
        g_balls = &balls;
        // The figures count only when a render succeeds.
        balls.Target(0);
        LtData arguments[1] = {RlDataNat32(kFullRender)};
        std::printf("a straight render answers %x\n",
                    LiEntityAction(balls.views[0], kRenderAction, arguments));
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto &t = reporter.times;
        for (const char *name : {"BM_RendererThreaded", "BM_RendererCallingThread"})
            if (t.count(name) && t.count("BM_KitStraight"))
                std::printf("%s / kit straight: %.2f\n", name, t.at(name) / t.at("BM_KitStraight"));
        g_balls = nullptr;
    }
    LfApp()->SetCallBackHandler(nullptr);
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
