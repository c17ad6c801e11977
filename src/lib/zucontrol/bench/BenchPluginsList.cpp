// Items per second of filling the state's plug-ins list (one wrapper per
// plug-in of the database, by its kind) beside the peer a host would use
// instead: reading every plug-in's name from the database directly.
// Databases of 10, 1000 and 100000 plug-ins show that the fill grows
// linearly; Ratio prints the fill's rate against the direct read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchRate.h"
#include "global/tkPluginsColl.h"
#include "lock/LcOcomLockSet.h"
#include "plugindb/LcOpDB.h"
#include "state/LcOpState.h"
#include "tests/lock/LockTestState.h"
#include "tree/LcOpUserSelectionTreePlugin.h"

namespace
{

// A state with its lock set and a database of `plugins` plug-ins, inside
// the control's mode as the control runs.
struct Fixture
{
    LockTestState state;
    explicit Fixture(int plugins)
    {
        InstallLockSet(&state);
        LcOpDB::SetActiveXMode();
        LcOpDB::ReleasePlugins();
        for (int i = 0; i < plugins; ++i)
            LcOpDB::LoadPlugin(new LcOpUserSelectionTreePlugin(("tree-" + std::to_string(i)).c_str()),
                               LcOpDB::eLOAD_DEFAULT);
    }
    ~Fixture() { LcOpDB::ReleasePlugins(); }
    const LcOcomLockRef &Lock() { return LcOcomLockSet::Of(&state)->GetWritable(); }
};

void Fill(Fixture &f)
{
    IDispatch *list = nullptr;
    tkPluginsColl::Make(&f.state, f.Lock(), &list);
    benchmark::DoNotOptimize(list);
    if (list)
        list->Release();
}

// The peer: every plug-in's name read from the database.
void ReadNames(Fixture &)
{
    std::size_t sum = 0;
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i)
        sum += LcOpDB::GetPlugin(i)->GetName()[0];
    benchmark::DoNotOptimize(sum);
}

void PluginsFill(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        Fill(f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PluginsDirect(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        ReadNames(f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Plug-ins per second of the fill and of the direct read over the same 1000
// plug-ins, and their ratio.
void Ratio(benchmark::State &state)
{
    for (auto _ : state) {
        Fixture f(1000);
        const double fill = BenchItemsPerSecond(f, Fill, 1000);
        const double direct = BenchItemsPerSecond(f, ReadNames, 1000);
        std::printf("plug-ins per second: list fill %.3g, direct read %.3g, ratio %.1f\n", fill, direct,
                    direct / fill);
        state.counters["fill_per_s"] = fill;
        state.counters["direct_per_s"] = direct;
    }
}

// The components the state and the plug-in database need, started once.
struct Components
{
    Components()
    {
        LcOpState::Initialise();
        LcOpDB::Initialise();
    }
    ~Components()
    {
        LcOpDB::Terminate();
        LcOpState::Terminate();
    }
} g_components;

} // namespace

BENCHMARK(PluginsFill)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PluginsDirect)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);
