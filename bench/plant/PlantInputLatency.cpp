// How long the plant's picture takes to answer a drag: the time from the
// input's arrival to the first swapped picture that shows the view the input
// moved to, judged on the pictures read back after every swap.
//
// The plant (an OBJ of the plant generator) is drawn off screen at
// 1280 × 800 through the viewer with a window's frame budget (1/6 s), as a
// window's event loop drives it: a frame is drawn while the input arrives;
// when the frame has ended the loop takes the input, which turns the view
// a little about the model (a drag's first move), and draws what is asked
// for, every frame of the drag a budgeted one. The input arrives at chosen
// moments of a frame of the view on show, of two kinds:
// - press: a budgeted frame, as a drive draws before its first move;
// - settling: a full-quality frame developing the picture after a drag.
// A swapped picture shows the new view when more of its covered pixels
// match the finished picture of the new view than that of the old one.
//
// --yield 0 makes the viewer report no input waiting to the frames (the
// input still reaches the full-quality frames' own check, as a window's
// pending event does), which is how frames behaved before they gave way to
// input; both ways run in one process, paired trial by trial.
//
// Usage: tk_plant_input_latency OBJ [--trials N] [--yield 0|1|both] [--out DIR]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PlantBenchClock.h"
#include "PlantModel.h"
#include "driver/LcNvNavigator.h"
#include "partition/LcOaPartition.h"
#include "viewer/LcOaGLContext.h"
#include "viewer/LcOaOffscreenViewer.h"

namespace
{

const int kWidth = 1280;
const int kHeight = 800;
const double kTargetFrameTime = 1.0 / 6.0;
const double kFieldOfView = 45.0 * M_PI / 180.0;
// The drag's move: the eye turns this far about the model's centre.
const double kDragRadians = 0.15;
// A trial gives up when no picture shows the new view this long after the
// input.
const double kGiveUpSeconds = 10.0;
const int kMaxFrames = 400;

// The off-screen viewer as a window's: input arrives at a set moment and
// stays waiting until the loop takes it; every swap's picture is read back.
class LatencyViewer : public LcOaOffscreenViewer
{
public:
    struct Swap
    {
        double m_time;
        ZuglImage m_picture;
    };

    void SetYield(int on) { m_yield = on; }
    void SetArrival(double t) { m_arrival = t; }
    int HasArrived() const { return m_arrival > 0.0 && PlantNow() >= m_arrival; }
    void TakeInput() { m_arrival = 0.0; }
    void SetWatching(int on)
    {
        m_watching = on;
        m_swaps.clear();
    }
    std::vector<Swap> &EditSwaps() { return m_swaps; }

    int IsInputWaiting() override { return m_yield && HasArrived(); }
    int IsUserEventPending() override { return HasArrived(); }
    void SwapBuffers() override
    {
        LcOaOffscreenViewer::SwapBuffers();
        if (!m_watching)
            return;
        Swap swap;
        swap.m_time = PlantNow();
        ReadPicture(&swap.m_picture);
        m_swaps.push_back(std::move(swap));
    }

private:
    int m_yield = 1;
    int m_watching = 0;
    double m_arrival = 0.0;
    std::vector<Swap> m_swaps;
};

void LookAt(LcOaViewer *viewer, const LcLBox3f &box, double angle)
{
    const LcLPos3f &a = box.GetMin();
    const LcLPos3f &b = box.GetMax();
    const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    const double radius = (b - a).Length() / 2;
    LcNvNavigator *nav = viewer->GetNavigator();
    LcNvViewPoint vp = nav->GetViewPoint();
    LcNvCamera camera;
    camera.SetPosition(centre + LcLVec3f(std::cos(angle), std::sin(angle), 0.5) * (1.2 * radius));
    camera.PointAt(centre);
    camera.AlignUp(LcLVec3f(0, 0, 1));
    camera.SetHeightField(kFieldOfView);
    camera.SetAspectRatio(double(kWidth) / kHeight);
    camera.SetNear(0.5);
    camera.SetFar(4.0 * radius);
    vp.SetCamera(camera);
    vp.SetLighting(LcNvViewPoint::eLIGHTING_HEADLIGHT);
    vp.SetRenderStyle(LcNvViewPoint::eSHADED);
    nav->SetViewPoint(vp);
    viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
}

void DrawAll(LatencyViewer *viewer)
{
    for (int i = 0; i < kMaxFrames && viewer->GetRedrawBits(); ++i)
        viewer->GLRender(1);
}

bool Covered(const unsigned char *p)
{
    return p[0] || p[1] || p[2];
}

bool Near(const unsigned char *p, const unsigned char *q)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(q[i])) > 2)
            return false;
    return true;
}

// 1 when more of the picture's covered pixels match the new view's finished
// picture than the old one's.
int ShowsNewView(const ZuglImage &picture, const ZuglImage &old_view, const ZuglImage &new_view)
{
    long as_old = 0, as_new = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const unsigned char *p = picture.GetPixel(x, y);
            if (!Covered(p))
                continue;
            as_old += Near(p, old_view.GetPixel(x, y));
            as_new += Near(p, new_view.GetPixel(x, y));
        }
    return as_new > as_old;
}

struct Trial
{
    double m_latency = -1.0; // seconds from the input to the picture; < 0: none
    int m_stale_swaps = 0;   // swaps after the input that still showed the old view
    // Seconds from the input to the end of the frame it arrived in.
    double m_frame_end = -1.0;
};

enum Scenario
{
    ePRESS,
    eSETTLING
};

// One trial: the frame of the old view in progress when the input arrives at
// fraction `at` of the frame budget, then the loop until a swap shows the
// new view.
Trial RunTrial(LatencyViewer *viewer, const LcLBox3f &box, Scenario scenario, double at,
               const ZuglImage &old_picture, const ZuglImage &new_picture)
{
    // The old view, finished.
    LookAt(viewer, box, 0.0);
    DrawAll(viewer);
    if (scenario == eSETTLING) {
        // The last frame of a drag, then the full-quality frame after it.
        viewer->ForceNextFrameInteractive();
        viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        viewer->GLRender(1);
    } else
        viewer->ForceNextFrameInteractive();
    viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);

    viewer->SetWatching(1);
    const double arrival = PlantNow() + at * kTargetFrameTime;
    viewer->SetArrival(arrival);
    int taken = 0;
    Trial trial;
    for (int frames = 0; frames < kMaxFrames && PlantNow() < arrival + kGiveUpSeconds; ++frames) {
        if (!taken && viewer->HasArrived()) {
            if (frames > 0)
                trial.m_frame_end = PlantNow() - arrival;
            // The loop takes the input: the drag's first move.
            viewer->TakeInput();
            taken = 1;
            LookAt(viewer, box, kDragRadians);
            viewer->ForceNextFrameInteractive();
        }
        if (!viewer->GetRedrawBits()) {
            if (taken)
                break;
            // Idle until the input comes.
            while (!viewer->HasArrived())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        const size_t before = viewer->EditSwaps().size();
        if (taken)
            viewer->ForceNextFrameInteractive();
        viewer->GLRender(1);
        bool shown = false;
        for (size_t i = before; i < viewer->EditSwaps().size(); ++i) {
            LatencyViewer::Swap &swap = viewer->EditSwaps()[i];
            if (swap.m_time < arrival)
                continue;
            if (ShowsNewView(swap.m_picture, old_picture, new_picture)) {
                trial.m_latency = swap.m_time - arrival;
                shown = true;
                break;
            }
            ++trial.m_stale_swaps;
        }
        viewer->EditSwaps().clear();
        if (shown)
            break;
    }
    viewer->SetWatching(0);
    viewer->TakeInput();
    // The drag ends; the next trial starts from the old view again.
    DrawAll(viewer);
    return trial;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OBJ [--trials N] [--yield 0|1|both] [--out DIR]\n", argv[0]);
        return 2;
    }
    const std::string obj = argv[1];
    int trials = 5;
    std::string yield = "both";
    std::string out;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--trials"))
            trials = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--yield"))
            yield = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (yield != "0" && yield != "1" && yield != "both") {
        std::fprintf(stderr, "--yield takes 0, 1 or both\n");
        return 2;
    }

    PlantModel::StartLibraries();

    PlantModel model;
    std::string error;
    if (!model.Read(obj, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    LcOaPartition *partition = model.MakePartition();
    if (!partition->Update(LcOaPartition::eUPDATE_ALL) || !partition->GetTravRoot()) {
        std::fprintf(stderr, "the partition could not be updated\n");
        partition->Unref();
        return 1;
    }
    const LcLBox3f box = partition->GetBoundingBox();
    LatencyViewer viewer;
    if (!viewer.Create(kWidth, kHeight)) {
        std::fprintf(stderr, "no off-screen OpenGL context: %s\n", viewer.GetErrorText());
        partition->Unref();
        return 1;
    }
    viewer.SetPartition(partition);
    partition->Unref();
    viewer.SetTargetFrameTime(kTargetFrameTime);
    std::printf("model %s: %llu triangles, %zu items; budget %.3f s; load %s\n", obj.c_str(), model.GetTris(),
                model.GetItems().size(), kTargetFrameTime, PlantLoadAverage().c_str());

    // The finished pictures of both views, and the time of one budgeted
    // frame of the old view.
    ZuglImage old_picture, new_picture;
    LookAt(&viewer, box, kDragRadians);
    DrawAll(&viewer);
    viewer.ReadPicture(&new_picture);
    LookAt(&viewer, box, 0.0);
    DrawAll(&viewer);
    viewer.ReadPicture(&old_picture);
    for (int i = 0; i < 3; ++i) {
        viewer.ForceNextFrameInteractive();
        viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        const double t0 = PlantNow();
        viewer.GLRender(1);
        std::printf("budgeted frame of the old view: %.1f ms, %u triangles\n", (PlantNow() - t0) * 1e3,
                    viewer.GetTrisRendered());
        DrawAll(&viewer);
    }
    if (!out.empty()) {
        for (ZuglImage *image : {&old_picture, &new_picture})
            for (int y = 0; y < image->GetHeight(); ++y)
                for (int x = 0; x < image->GetWidth(); ++x)
                    image->EditPixel(x, y)[3] = 255;
        old_picture.WritePNG((out + "/latency-old-view.png").c_str());
        new_picture.WritePNG((out + "/latency-new-view.png").c_str());
    }

    std::vector<int> ways;
    if (yield != "1")
        ways.push_back(0);
    if (yield != "0")
        ways.push_back(1);
    const struct
    {
        const char *name;
        Scenario scenario;
    } scenarios[] = {{"press", ePRESS}, {"settling", eSETTLING}};
    for (const auto &s : scenarios) {
        std::vector<double> latency[2];
        int stale[2] = {0, 0};
        int failed[2] = {0, 0};
        for (int t = 0; t < trials; ++t) {
            // Arrival moments spread over the frame.
            const double at = (t + 0.5) / trials;
            for (int way : ways) {
                viewer.SetYield(way);
                const Trial trial = RunTrial(&viewer, box, s.scenario, at, old_picture, new_picture);
                std::printf(
                    "%-8s yield %d  input at %.2f of the budget: frame in progress ended %6.1f ms after "
                    "it, %s %7.1f ms, %d stale swap(s)\n",
                    s.name, way, at, trial.m_frame_end * 1e3,
                    trial.m_latency >= 0.0 ? "picture after" : "no picture in",
                    (trial.m_latency >= 0.0 ? trial.m_latency : kGiveUpSeconds) * 1e3, trial.m_stale_swaps);
                if (trial.m_latency >= 0.0)
                    latency[way].push_back(trial.m_latency);
                else
                    ++failed[way];
                stale[way] += trial.m_stale_swaps;
            }
        }
        for (int way : ways) {
            const std::vector<double> &v = latency[way];
            std::printf("summary %s %s: input to the picture median %.1f ms, max %.1f ms over %zu trials "
                        "(%d without), %d stale swaps\n",
                        s.name, way ? "yield" : "before", Median(v) * 1e3,
                        v.empty() ? -1.0 : *std::max_element(v.begin(), v.end()) * 1e3, v.size(), failed[way],
                        stale[way]);
        }
    }
    std::printf("load at the end %s\n", PlantLoadAverage().c_str());
    return 0;
}
