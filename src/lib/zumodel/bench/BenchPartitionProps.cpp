// Paged properties read node by node in order, as a property listing of a
// whole model does: a paged document of groups with two text properties
// each is opened (not timed), then every node's first property is asked
// for. Run at 10,000 and 100,000 nodes: the time per node ("ns_per_node")
// stays flat when the lookups are linear in the number of nodes, and grows
// with the model when each lookup walks from the first node.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "attribute/LcOaExTextAttribute.h"
#include "chunk/LcUChunkStream.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "partition/LcOaPartitionDocument.h"
#include "platform/LcUSysFilePosix.h"
#include "scene/LcOaExGroup.h"

namespace
{

std::u16string Wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

const unsigned short *Chars(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// Writes a paged document of count groups into folder; its path.
std::string MakeDocument(const std::string &folder, int count)
{
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    for (int i = 0; i < count; ++i) {
        LcOaExGroup *group = new LcOaExGroup;
        const std::string text = "part " + std::to_string(i) + std::string(40, 'x');
        group->AddAttribute(new LcOaExTextAttribute(Chars(Wide("name")), Chars(Wide(text))));
        group->AddAttribute(new LcOaExTextAttribute(Chars(Wide("material")), Chars(Wide("steel"))));
        partition->AddChild(group);
    }
    partition->BuildRunPaths();
    const std::string path = folder + "/props-" + std::to_string(count) + ".tkd";
    LcOaPartitionDocument document;
    if (!document.Save(path.c_str(), partition))
        std::abort();
    partition->Unref();
    return path;
}

void BM_ReadAllPropsInOrder(benchmark::State &state)
{
    LcOaPartition::Initialise();
    LcUChunkStream::Initialise();
    LcUPage::Initialise();
    std::string folder = LcUSysFilePosix::SystemTempDir() + "/zumodel-bench-props-XXXXXX";
    if (!mkdtemp(folder.data()))
        std::abort();
    const int count = (int)state.range(0);
    const std::string path = MakeDocument(folder, count);
    std::uint64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LcOaPartitionDocument document;
        LcOaPartition *partition = document.Open(path.c_str());
        if (!partition)
            std::abort();
        state.ResumeTiming();
        for (LcOaNode *node : partition->GetChildren())
            benchmark::DoNotOptimize(node->GetAttribute(0));
        state.PauseTiming();
        steps = partition->GetPropsWalkSteps();
        document.Close();
        state.ResumeTiming();
    }
    state.counters["ns_per_node"] =
        benchmark::Counter((double)count * (double)state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["walk_steps_per_node"] = (double)steps / count;
    LcUSysFilePosix::RemoveTree(folder);
    LcUPage::Terminate();
    LcUChunkStream::Terminate();
    LcOaPartition::Terminate();
}

} // namespace

BENCHMARK(BM_ReadAllPropsInOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
