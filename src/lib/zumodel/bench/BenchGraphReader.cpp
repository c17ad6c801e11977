// The graph reader on a model of 100,000 geometry instances (1,000 moved
// groups, each holding the same 100 procedural box nodes): a full update of
// the partition, a full building pass of the reader into a hierarchy
// builder, and an incremental pass after one group's transform changed,
// which places that group's 100 shapes again and leaves the other 99,900
// alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "attribute/LcOaExTransform.h"
#include "attribute/LcOaTransform.h"
#include "geomnode/LcOaGeometry.h"
#include "graph/LcOaGraphReader.h"
#include "graph/LcOaGraphWriter.h"
#include "hierarchy/LcOcStaticBase.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaRuntimeHierarchyBuilder.h"
#include "scene/LcOaExGroup.h"
#include "TkBenchBoxModel.h"

namespace
{

using namespace TkBenchBoxModel;

// The group whose transform changes: one in the middle of the partition.
const int kMovedGroup = kGroups / 2;

void BM_PartitionFullUpdate(benchmark::State &state)
{
    LcOaPartition *partition = MakeModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_ALL));
    state.counters["shapes_per_s"] =
        benchmark::Counter((double)kGroups * kBoxes * state.iterations(), benchmark::Counter::kIsRate);
    Release(partition);
}

void BM_ReaderFullBuild(benchmark::State &state)
{
    LcOaPartition *partition = MakeModel();
    for (auto _ : state) {
        partition->BuildRunPaths();
        LcOaRuntimeHierarchyBuilder builder(LcOaPartition::kDefaultSplitThreshold);
        builder.Begin();
        LcOaGraphWriter writer(&builder);
        LcOaGraphReader reader;
        reader.Run(partition, LcOaGraphReader::eMODE_BUILD, &writer);
        LcLBox3f box;
        unsigned count = 0;
        LcOcBaseTraversable *root = static_cast<LcOcBaseTraversable *>(builder.End(&box, &count));
        partition->DropRunPaths();
        delete root;
    }
    state.counters["shapes_per_s"] =
        benchmark::Counter((double)kGroups * kBoxes * state.iterations(), benchmark::Counter::kIsRate);
    Release(partition);
}

// One group's transform replaced and left pending for the partition's
// update, which runs the reader incrementally over the existing hierarchy.
void BM_OneTransformIncremental(benchmark::State &state)
{
    LcOaPartition *partition = MakeModel();
    partition->Update(LcOaPartition::eUPDATE_ALL);
    LcOaGroup *group = static_cast<LcOaGroup *>(partition->GetChild(kMovedGroup));
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        group->ReplaceAttributeIndex(0, Translation(flip ? 0.5 : 0.0, 0.0, 0.0));
        group->MarkLocalModified(LcOaSceneBase::eMODIFY_TRANSFORM);
        group->SetModifiedInternal(group->GetModified() | LcOaSceneBase::eMODIFY_TRANSFORM);
        partition->SetModifiedInternal(partition->GetModified() | LcOaSceneBase::eMODIFY_TRANSFORM);
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
    }
    state.counters["updates_per_s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    Release(partition);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The incremental update of one moved group beside the full update a user
// would otherwise run, on the same model in the same iteration.
void BM_OneTransformAgainstFull(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    LcOaPartition *partition = MakeModel();
    partition->Update(LcOaPartition::eUPDATE_ALL);
    int flip = 0;
    std::vector<double> incremental, full;
    for (auto _ : state) {
        LcOaGroup *group = static_cast<LcOaGroup *>(partition->GetChild(kMovedGroup));
        flip ^= 1;
        group->ReplaceAttributeIndex(0, Translation(flip ? 0.5 : 0.0, 0.0, 0.0));
        group->MarkLocalModified(LcOaSceneBase::eMODIFY_TRANSFORM);
        group->SetModifiedInternal(group->GetModified() | LcOaSceneBase::eMODIFY_TRANSFORM);
        partition->SetModifiedInternal(partition->GetModified() | LcOaSceneBase::eMODIFY_TRANSFORM);
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_IF_NEEDED));
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(partition->Update(LcOaPartition::eUPDATE_ALL));
        const Clock::time_point t2 = Clock::now();
        incremental.push_back(std::chrono::duration<double>(t1 - t0).count());
        full.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    const double i = Median(incremental);
    const double f = Median(full);
    state.counters["incremental_us"] = i * 1e6;
    state.counters["full_us"] = f * 1e6;
    state.counters["ratio"] = i > 0.0 ? f / i : 0.0;
    Release(partition);
}

} // namespace

BENCHMARK(BM_PartitionFullUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderFullBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTransformIncremental)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneTransformAgainstFull)->Unit(benchmark::kMillisecond)->Iterations(5);
