// The graph reader on a model of 100,000 geometry instances (1,000 moved
// groups, each holding the same 100 procedural box nodes): a full update of
// the partition, a full building pass of the reader into a hierarchy
// builder, and an incremental pass after one group's transform changed,
// which places that group's 100 shapes again and leaves the other 99,900
// alone.
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_PartitionFullUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderFullBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTransformIncremental)->Unit(benchmark::kMicrosecond);
