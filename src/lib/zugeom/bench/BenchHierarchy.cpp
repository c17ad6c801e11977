// Building the static hierarchy over many geometry fragments' boxes, as the
// scene model does when a large model is loaded.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "error/LcUError.h"
#include "hierarchy/LcOgStaticHierarchyBuilder.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// Nodes are counted, not kept: the benchmark measures the builder.
class CountingBuilder : public LcOgStaticHierarchyBuilder
{
public:
    void *BeginNode(int childCount, void *, int isLeaf) override
    {
        m_nodes += 1;
        m_leaf_items += isLeaf ? childCount : 0;
        return &m_nodes;
    }
    void SetChild(void *, void *, int) override {}
    void *EndNode(void *node) override { return node; }

    long m_nodes = 0;
    long m_leaf_items = 0;
};

struct Item
{
    LcLBox3f box;
    unsigned count;
};

// Fragments of a model: small boxes scattered over a city-block sized
// volume, a few large ones (floors, facades) spanning much of it.
std::vector<Item> MakeItems(size_t n)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> pos(0.0, 10000.0);
    std::uniform_real_distribution<double> size(0.1, 20.0);
    std::uniform_int_distribution<unsigned> tris(12, 2000);
    std::vector<Item> items(n);
    for (size_t i = 0; i < n; ++i) {
        LcLPos3f lo(pos(rng), pos(rng), pos(rng) * 0.05);
        double s = (i % 1000 == 0) ? 2000.0 : size(rng);
        items[i].box = LcLBox3f(lo, lo + LcLVec3f(s, s, s * 0.5));
        items[i].count = tris(rng);
    }
    return items;
}

void BM_StaticHierarchyBuild(benchmark::State &state)
{
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcOgHierarchyBuilder::Initialise();
    std::vector<Item> items = MakeItems(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        CountingBuilder b;
        b.Begin();
        for (size_t i = 0; i < items.size(); ++i)
            b.Append(items[i].box, items[i].count, reinterpret_cast<void *>(static_cast<uintptr_t>(i + 1)));
        LcLBox3f box;
        unsigned count = 0;
        benchmark::DoNotOptimize(b.End(&box, &count));
        state.counters["nodes"] = static_cast<double>(b.m_nodes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    LcOgHierarchyBuilder::Terminate();
    LcUError::Terminate();
}

BENCHMARK(BM_StaticHierarchyBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
