// Partition updates on a model of 100,000 geometry instances: 1,000 moved
// groups, each holding the same 100 procedural box nodes, so that 100 nodes
// run and 100,000 core shapes are placed. Measured: a full rebuild
// (Update(0)), a clean Update(1) that finds nothing to do, a compaction
// followed by Update(1) that re-adds the kept fragments, and a partition
// transform change reaching every fragment; each at the default runtime
// hierarchy split threshold and at 1,000 triangles. The last one times a
// compaction with its re-adding update beside the rebuild a user would get
// otherwise, on the same model in the same iteration, and gives the ratio.
//
// Edits of a loaded partition at 16k, 32k and 64k instances of one shared
// box, each in a moved group of its own: adding the instances one by one to
// an updated partition and updating, and removing the group that holds them
// all and updating. Each is timed beside the first full update of the same
// model in the same iteration, with the ratio; both should grow linearly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "attribute/LcOaExTransform.h"
#include "attribute/LcOaTransform.h"
#include "geomnode/LcOaGeometry.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "TkBenchBoxModel.h"

namespace
{

using namespace TkBenchBoxModel;

void BM_FullUpdate(benchmark::State &state)
{
    LcOaPartition::SetSplitThreshold((int)state.range(0));
    LcOaPartition *partition = MakeModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_ALL));
    state.counters["fragments_per_s"] =
        benchmark::Counter((double)kGroups * kBoxes * state.iterations(), benchmark::Counter::kIsRate);
    Release(partition);
}

void BM_CleanUpdate(benchmark::State &state)
{
    LcOaPartition *partition = MakeModel();
    partition->Update(LcOaPartition::eUPDATE_ALL);
    for (auto _ : state)
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
    Release(partition);
}

void BM_CompactThenUpdate(benchmark::State &state)
{
    LcOaPartition::SetSplitThreshold((int)state.range(0));
    LcOaPartition *partition = MakeModel();
    partition->Update(LcOaPartition::eUPDATE_ALL);
    for (auto _ : state) {
        partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
    }
    state.counters["fragments_per_s"] =
        benchmark::Counter((double)kGroups * kBoxes * state.iterations(), benchmark::Counter::kIsRate);
    Release(partition);
}

// One group moved: its 100 fragments are placed again by the runtime
// root's Update, nothing is rebuilt.
void BM_MovedGroupUpdate(benchmark::State &state)
{
    LcOaPartition *partition = MakeModel();
    partition->Update(LcOaPartition::eUPDATE_ALL);
    LcOaGroup *group = static_cast<LcOaGroup *>(partition->GetChild(0));
    int step = 0;
    for (auto _ : state) {
        group->ReplaceAttributeIndex(0, Translation(0.0, 0.0, (double)(++step & 7)));
        group->Notify(LcOaSceneBase::eMODIFY_TRANSFORM);
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
    }
    Release(partition);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_CompactUpdateAgainstRebuild(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    LcOaPartition::SetSplitThreshold(LcOaPartition::kDefaultSplitThreshold);
    LcOaPartition *partition = MakeModel();
    partition->Update(LcOaPartition::eUPDATE_ALL);
    std::vector<double> compact, rebuild;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_ALL));
        const Clock::time_point t2 = Clock::now();
        compact.push_back(std::chrono::duration<double>(t1 - t0).count());
        rebuild.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    const double c = Median(compact);
    const double r = Median(rebuild);
    state.counters["compact_update_ms"] = c * 1e3;
    state.counters["rebuild_ms"] = r * 1e3;
    state.counters["ratio"] = c > 0.0 ? r / c : 0.0;
    Release(partition);
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A moved group holding the shared box: one instance of it.
LcOaExGroup *Instance(BoxNode *box, int i)
{
    LcOaExGroup *group = new LcOaExGroup;
    group->AddAttribute(Translation(0.0, 2.0 * (i % 256), 2.0 * (i / 256)));
    group->AddChild(box);
    return group;
}

// A partition whose one group holds count instances of box, updated; the
// time of its first full update goes to seconds.
LcOaPartition *MakeSharedModel(BoxNode *box, int count, double *seconds)
{
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    LcOaExGroup *holder = new LcOaExGroup;
    for (int i = 0; i < count; ++i)
        holder->AddChild(Instance(box, i));
    partition->AddChild(holder);
    const auto t0 = std::chrono::steady_clock::now();
    partition->Update(LcOaPartition::eUPDATE_ALL);
    *seconds = Seconds(t0, std::chrono::steady_clock::now());
    return partition;
}

void Report(benchmark::State &state, const char *edit, const std::vector<double> &edits,
            const std::vector<double> &fulls)
{
    const double e = Median(edits);
    const double f = Median(fulls);
    state.counters[edit] = e * 1e3;
    state.counters["full_update_ms"] = f * 1e3;
    state.counters["ratio"] = f > 0.0 ? e / f : 0.0;
    state.SetComplexityN(state.range(0));
}

void BM_AddSharedInstances(benchmark::State &state)
{
    LcOaPartition::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::SetSplitThreshold(LcOaPartition::kDefaultSplitThreshold);
    const int count = (int)state.range(0);
    BoxNode *box = new BoxNode(0.0);
    box->Ref();
    std::vector<double> edits, fulls;
    for (auto _ : state) {
        state.PauseTiming();
        double full = 0.0;
        LcOaPartition *peer = MakeSharedModel(box, count, &full);
        peer->Unref();
        // One instance to begin with: the partition has its hierarchy, so
        // the update after the adds is an incremental one.
        double unused = 0.0;
        LcOaPartition *partition = MakeSharedModel(box, 1, &unused);
        LcOaGroup *holder = static_cast<LcOaGroup *>(partition->GetChild(0));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i < count; ++i)
            holder->AddChild(Instance(box, i));
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        edits.push_back(Seconds(t0, t1));
        fulls.push_back(full);
        partition->Unref();
        state.ResumeTiming();
    }
    Report(state, "add_update_ms", edits, fulls);
    box->Unref();
    LcOaTransform::Terminate();
    LcOaPartition::Terminate();
}

void BM_RemoveSharedInstances(benchmark::State &state)
{
    LcOaPartition::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::SetSplitThreshold(LcOaPartition::kDefaultSplitThreshold);
    const int count = (int)state.range(0);
    BoxNode *box = new BoxNode(0.0);
    box->Ref();
    std::vector<double> edits, fulls;
    for (auto _ : state) {
        state.PauseTiming();
        double full = 0.0;
        LcOaPartition *partition = MakeSharedModel(box, count, &full);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        partition->RemoveChild(0);
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        edits.push_back(Seconds(t0, t1));
        fulls.push_back(full);
        partition->Unref();
        state.ResumeTiming();
    }
    Report(state, "remove_update_ms", edits, fulls);
    box->Unref();
    LcOaTransform::Terminate();
    LcOaPartition::Terminate();
}

} // namespace

BENCHMARK(BM_FullUpdate)
    ->Arg(LcOaPartition::kDefaultSplitThreshold)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanUpdate)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CompactThenUpdate)
    ->Arg(LcOaPartition::kDefaultSplitThreshold)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovedGroupUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompactUpdateAgainstRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddSharedInstances)
    ->Arg(16384)
    ->Arg(32768)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_RemoveSharedInstances)
    ->Arg(16384)
    ->Arg(32768)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);
