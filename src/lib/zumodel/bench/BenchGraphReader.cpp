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

namespace
{

const int kGroups = 1000;
const int kBoxes = 100;
// The group whose transform changes: one in the middle of the partition.
const int kMovedGroup = kGroups / 2;

class BoxNode : public LcOaGeometry
{
public:
    explicit BoxNode(double x) : m_x(x) {}
    void Generate() override
    {
        auto corner = [this](int i) {
            return LcLPos3f(m_x + ((i & 1) ? 1.0 : 0.0), (i & 2) ? 1.0 : 0.0, (i & 4) ? 1.0 : 0.0);
        };
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        Begin(0, 8);
        for (const auto &q : quads)
            for (int k : {0, 1, 2, 0, 2, 3})
                TriangleVertex(corner(q[k]));
        End();
    }
    double m_x;
};

LcOaExTransform *Translation(double x, double y, double z)
{
    return new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(x, y, z)), 0);
}

LcOaPartition *MakeModel()
{
    LcOaPartition::Initialise();
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    std::vector<BoxNode *> boxes;
    for (int b = 0; b < kBoxes; ++b)
        boxes.push_back(new BoxNode(2.0 * b));
    for (int g = 0; g < kGroups; ++g) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(Translation(0.0, 2.0 * (g % 32), 2.0 * (g / 32)));
        for (BoxNode *box : boxes)
            group->AddChild(box);
        partition->AddChild(group);
    }
    return partition;
}

void Release(LcOaPartition *partition)
{
    partition->Unref();
    LcOaPartition::Terminate();
}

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
