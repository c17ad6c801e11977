// Partition updates on a model of 100,000 geometry instances: 1,000 moved
// groups, each holding the same 100 procedural box nodes, so that 100 nodes
// run and 100,000 core shapes are placed. Measured: a full rebuild
// (Update(0)), a clean Update(1) that finds nothing to do, a compaction
// followed by Update(1) that re-adds the kept fragments, and a partition
// transform change reaching every fragment; each at the default runtime
// hierarchy split threshold and at 1,000 triangles. The last one times a
// compaction with its re-adding update beside the rebuild a user would get
// otherwise, on the same model in the same iteration, and gives the ratio.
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
