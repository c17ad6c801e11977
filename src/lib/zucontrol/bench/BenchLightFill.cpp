// Items per second of filling the scene-lights collection (one wrapper per
// light, by its kind) and the clipping-plane collection, beside the peer a
// host would use instead: reading the same lights straight from the
// partition. Light lists of 8 (a lit scene), 1000 and 100000 show that the
// fill grows linearly; Ratio prints the fill's rate against the direct walk.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchRate.h"
#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaSpotLight.h"
#include "light/tkClippingPlaneColl.h"
#include "light/tkLightsColl.h"
#include "lock/LcOcomLockSet.h"
#include "partition/LcOaPartition.h"
#include "state/LcOpState.h"
#include "tests/lock/LockTestState.h"

namespace
{
struct Fixture
{
    LockTestState state;
    LcOaPartition *partition = new LcOaPartition;
    LcOaClipPlaneSet planes;
    explicit Fixture(int lights)
    {
        InstallLockSet(&state);
        partition->Ref();
        for (int i = 0; i < lights; ++i) {
            LcOaLight *light = nullptr;
            if (i % 3 == 0)
                light = new LcOaDistantLight;
            else if (i % 3 == 1)
                light = new LcOaSpotLight;
            else
                light = new LcOaPointLight;
            partition->AddLight(light);
        }
        planes.Edit(LcOaClipPlaneSet::kMaxPlanes - 1);
    }
    ~Fixture() { partition->Unref(); }
    const LcOcomLockRef &Lock() { return LcOcomLockSet::Of(&state)->GetWritable(); }
};

// One fill: a new collection attached to the partition.
void FillLights(Fixture &f)
{
    tkLightsColl *c = nullptr;
    tkLightsColl::CreateInstance(&c);
    c->Attach(f.partition, f.Lock());
    benchmark::DoNotOptimize(c->GetCount());
    static_cast<IDispatch *>(c)->Release();
}

// The peer: every light's kind and diffuse colour read from the partition.
void WalkLights(Fixture &f)
{
    double sum = 0;
    for (int i = 0; i < f.partition->GetNumLights(); ++i) {
        const LcOaLight *light = f.partition->GetLight(i);
        if (light->IsOfType(LcOaCommonLight::GetClassType()))
            sum += static_cast<const LcOaCommonLight *>(light)->GetDiffuseColor()[0];
    }
    benchmark::DoNotOptimize(sum);
}

void LightsFill(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        FillLights(f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LightsDirect(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        WalkLights(f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ClipPlanesFill(benchmark::State &state)
{
    Fixture f(0);
    for (auto _ : state) {
        LcAuPtr<IDispatch> c = tkClippingPlaneColl::Make(&f.planes, f.Lock());
        benchmark::DoNotOptimize(c.Get());
    }
    state.SetItemsProcessed(state.iterations() * f.planes.Size());
}

// Lights per second of the fill and of the direct walk over the same 1000
// lights, and their ratio.
void Ratio(benchmark::State &state)
{
    for (auto _ : state) {
        Fixture f(1000);
        const double fill = BenchItemsPerSecond(f, FillLights, 1000);
        const double direct = BenchItemsPerSecond(f, WalkLights, 1000);
        std::printf("lights per second: collection fill %.3g, direct walk %.3g, ratio %.1f\n", fill, direct,
                    direct / fill);
        state.counters["fill_per_s"] = fill;
        state.counters["direct_per_s"] = direct;
    }
}

// The components the lights and the state need, started once.
struct Components
{
    Components()
    {
        LcOpState::Initialise();
        LcOaPartition::Initialise();
        LcOaLight::Initialise();
    }
    ~Components()
    {
        LcOaLight::Terminate();
        LcOaPartition::Terminate();
        LcOpState::Terminate();
    }
} g_components;
} // namespace

BENCHMARK(LightsFill)->Arg(8)->Arg(1000)->Arg(100000);
BENCHMARK(LightsDirect)->Arg(8)->Arg(1000)->Arg(100000);
BENCHMARK(ClipPlanesFill);
BENCHMARK(Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);
