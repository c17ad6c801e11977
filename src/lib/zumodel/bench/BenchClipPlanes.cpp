// Cost of fitting the near and far planes to the geometry in view, which
// the viewer's navigator asks for after every change of the viewpoint: the
// partition benchmarks' model of 100,000 boxes (1.2 million triangles) in
// 1,000 groups, seen by a camera that walks through its middle and turns.
//
// Peer: the plain fit of near and far to the model's bounding box, which a
// viewer without the search would use. Both run in every iteration on the
// same viewpoint; the counters give each one's median time and the ratio
// (search over box fit), and the median near and far distances each
// leaves: the far plane of the search stops at the last geometry in view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "TkBenchBoxModel.h"
#include "attribute/LcOaTransform.h"
#include "driver/LcNvNavigator.h"
#include "viewer/LcOaOffscreenViewer.h"

namespace
{

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void BM_ClipPlanesFitViewVsBox(benchmark::State &state)
{
    LcOaViewer::Initialise();
    LcOaTransform::Initialise();
    {
        LcOaPartition *partition = TkBenchBoxModel::MakeModel();
        // No window: the viewer is used for its navigator callbacks only.
        LcOaOffscreenViewer viewer;
        viewer.SetPartition(partition);
        partition->Update(1);
        const LcLBox3f box = partition->GetBoundingBox();
        LcNvNavigator *nav = viewer.GetNavigator();
        nav->SetBoundingBox(box);

        LcNvViewPoint vp = nav->GetViewPoint();
        LcNvCamera *camera = vp.EditCamera();
        camera->SetHeightField(0.8);
        std::vector<double> fitSeconds, boxSeconds, fitNear, boxNear, fitFar, boxFar;
        long step = 0;
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            // Along the model's length at mid height, looking about.
            const double t = 0.01 * double(step++ % 20000);
            const double x = 100.0 + 90.0 * std::sin(0.05 * t);
            const double heading = 0.7 * t;
            camera->SetPosition(LcLPos3f(x, 33.0, 31.0));
            camera->PointAt(
                LcLPos3f(x + std::cos(heading), 33.0 + 0.2 * std::sin(0.3 * t), 31.0 + std::sin(heading)));
            camera->AlignUp(LcLVec3f(0, 1, 0));

            LcNvViewPoint fitted = vp;
            LcNvViewPoint boxed = vp;
            const Clock::time_point t0 = Clock::now();
            LcOaViewer::AdjustClipPlanesCallback(nav, &fitted, &viewer);
            const Clock::time_point t1 = Clock::now();
            boxed.EditCamera()->AdjustClipPlanes(box, 0.0, 0.0, 0.001);
            boxed.AdjustClipPlanes(nav->GetMaxNearDistance(), nav->GetMinFarDistance(), nav->GetMinZRatio());
            const Clock::time_point t2 = Clock::now();
            benchmark::DoNotOptimize(fitted.GetCamera().GetNear());
            benchmark::DoNotOptimize(boxed.GetCamera().GetNear());
            fitSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
            boxSeconds.push_back(std::chrono::duration<double>(t2 - t1).count());
            fitNear.push_back(fitted.GetCamera().GetNear());
            boxNear.push_back(boxed.GetCamera().GetNear());
            fitFar.push_back(fitted.GetCamera().GetFar());
            boxFar.push_back(boxed.GetCamera().GetFar());
        }
        const double f = Median(fitSeconds);
        const double b = Median(boxSeconds);
        state.counters["fit_us"] = f * 1e6;
        state.counters["box_us"] = b * 1e6;
        state.counters["ratio"] = b > 0.0 ? f / b : 0.0;
        state.counters["fit_near"] = Median(fitNear);
        state.counters["box_near"] = Median(boxNear);
        state.counters["fit_far"] = Median(fitFar);
        state.counters["box_far"] = Median(boxFar);
        state.counters["triangles"] = double(partition->GetNumTris());
        viewer.SetPartition(nullptr);
        TkBenchBoxModel::Release(partition);
    }
    LcOaTransform::Terminate();
    LcOaViewer::Terminate();
}

} // namespace

BENCHMARK(BM_ClipPlanesFitViewVsBox)->Unit(benchmark::kMicrosecond);
