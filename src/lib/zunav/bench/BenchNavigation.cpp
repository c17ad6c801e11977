// Navigation steps per second in each navigation mode, with a null viewer: no
// distance, clip-plane or view-correct callbacks are installed, so the figures
// are those of the dispatcher, its drivers, the operations and the edit
// bracket alone. The clock is injected and moves 10 ms per step, as the
// window layer's timer would; every step is one mouse drag event (or a tick
// for a button held still), one key tick, or one wheel step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "driver/LcNvNavigator.h"
#include "error/LcUError.h"

namespace
{

struct Clock
{
    LcUTime base;
    double now = 0.0;
    int tickDue = 0;
};

LcUTime Now(void *data)
{
    Clock *c = static_cast<Clock *>(data);
    return c->base + c->now;
}

void Arm(void *data)
{
    static_cast<Clock *>(data)->tickDue = 1;
}

void Start()
{
    static int started = [] {
        LcUError::Initialise();
        LcNvNavigator::Initialise();
        return 1;
    }();
    (void)started;
}

// A navigator in the paradigm looking at a model box from outside.
void Prepare(LcNvNavigator *nav, Clock *clock, LcNvViewPoint::Paradigm paradigm)
{
    clock->base = LcUTime::GetTimeOfDay();
    nav->SetClock(Now, clock);
    nav->SetNavTimeEventCB(Arm, clock);
    nav->RegisterDrivers(38, 40, 37, 39);
    nav->SetAndCalcDefault(LcLBox3f(LcLPos3f(-10, -5, -3), LcLPos3f(10, 5, 3)));
    LcNvViewPoint vp;
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(4, 6, 40));
    camera.PointAt(LcLPos3f(0, 0, 0));
    camera.AlignUp(LcLVec3f(0, 1, 0));
    vp.SetCamera(camera);
    vp.SetWorldUpVector(LcLUnitVec3f(0, 1, 0));
    vp.SetParadigm(paradigm);
    nav->SetViewPoint(vp);
    nav->ViewAll();
}

// Left-button drags that circle about the centre, so that every mode keeps
// moving without running away.
void BM_MouseDrag(benchmark::State &state)
{
    Start();
    auto paradigm = static_cast<LcNvViewPoint::Paradigm>(state.range(0));
    LcNvNavigator nav;
    Clock clock;
    Prepare(&nav, &clock, paradigm);
    nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    long step = 0;
    for (auto _ : state) {
        clock.now += 0.01;
        double a = 0.05 * double(step++ % 126);
        nav.MouseDrag(0, LcLPos2f(0.5 + 0.1 * std::cos(a), 0.5 + 0.1 * std::sin(a)), 0.0);
        if (step % 200 == 0) {
            // Start a fresh gesture now and then, from the view reached.
            nav.MouseUp(0, 1, LcLPos2f(0.5, 0.5), 0.0);
            nav.KillAnimation();
            nav.ViewAll();
            nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
        }
    }
    nav.MouseUp(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    state.SetItemsProcessed(state.iterations());
    static const char *const names[] = {"fixed",        "swivel",      "examine", "walk", "fly",
                                        "turntable",    "app",         "zoom",    "pan",  "pan_world",
                                        "swivel_world", "orbit_world", "zoombox"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_MouseDrag)->DenseRange(0, 12);

// A held navigation key: one tick per step.
void BM_KeyHeld(benchmark::State &state)
{
    Start();
    auto paradigm = static_cast<LcNvViewPoint::Paradigm>(state.range(0));
    LcNvNavigator nav;
    Clock clock;
    Prepare(&nav, &clock, paradigm);
    nav.KeyDown(0, 37, 0.0); // turning keys keep the camera near the model
    for (auto _ : state) {
        clock.now += 0.01;
        if (clock.tickDue) {
            clock.tickDue = 0;
            nav.TimeEvent(0.0);
        }
    }
    nav.KeyUp(0, 37, 0.0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyHeld)->Arg(2)->Arg(3)->Arg(5)->Arg(11);

// Wheel steps in and out by turns.
void BM_WheelStep(benchmark::State &state)
{
    Start();
    auto paradigm = static_cast<LcNvViewPoint::Paradigm>(state.range(0));
    LcNvNavigator nav;
    Clock clock;
    Prepare(&nav, &clock, paradigm);
    long step = 0;
    for (auto _ : state) {
        clock.now += 0.01;
        nav.WheelDrag(0, 0, (step++ & 1) ? 1.0 / 18.0 : -1.0 / 18.0, 0.0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WheelStep)->Arg(2)->Arg(3)->Arg(5);

} // namespace
