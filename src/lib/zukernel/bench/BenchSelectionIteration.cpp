// Walking a large selection, as the highlight, the search and the hide and
// require commands do: a model of 1,000 groups of 1,000 instances each
// (1,000,000 leaf links), the leaves being instances of 1,000 distinct
// parts, so that most tails repeat.
//
// Each walk of the selection iterators runs beside the loop a developer
// would write without them, with the ratio:
// - the stored paths (1,000,000 leaves) beside a plain std::vector;
// - the distinct tails of those paths beside a std::unordered_set of the
//   nodes met;
// - everything the 1,000 groups contain beside a hand loop over each
//   group's child links;
// - the same walk of a selection that holds the groups and every leaf
//   (whose roots must first be found) beside the same hand loop;
// - the distinct nodes below the groups beside the hand loop with a
//   std::unordered_set.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "bench/BenchRatioReporter.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelection.h"

namespace
{

constexpr int kGroups = 1000;
constexpr int kPerGroup = 1000;
constexpr int kParts = 1000;

// The link tree, made once: a root, its groups, their leaves.
struct Model
{
    Model()
    {
        for (int i = 0; i < kParts; ++i) {
            auto *part = new LcOaGroup;
            part->Ref();
            parts.push_back(part);
        }
        group = new LcOaGroup;
        group->Ref();
        links.reserve(1 + kGroups + (size_t)kGroups * kPerGroup);
        links.emplace_back(group, nullptr);
        LcOaPathLink *root = &links.back();
        LcOaPathLink *lastGroup = nullptr;
        for (int g = 0; g < kGroups; ++g) {
            links.emplace_back(group, root);
            LcOaPathLink *groupLink = &links.back();
            if (lastGroup)
                lastGroup->SetNextSibling(groupLink);
            else
                root->SetFirstChild(groupLink);
            lastGroup = groupLink;
            groups.push_back(groupLink);
            LcOaPathLink *lastLeaf = nullptr;
            for (int l = 0; l < kPerGroup; ++l) {
                links.emplace_back(parts[(size_t)((g * 7 + l) % kParts)], groupLink);
                LcOaPathLink *leaf = &links.back();
                if (lastLeaf)
                    lastLeaf->SetNextSibling(leaf);
                else
                    groupLink->SetFirstChild(leaf);
                lastLeaf = leaf;
                leaves.push_back(leaf);
            }
        }
        for (const LcOaPathLink *leaf : leaves)
            leafSelection.AddPathKnownUnique(leaf);
        for (const LcOaPathLink *g : groups)
            groupSelection.AddPathKnownUnique(g);
        nestedSelection = groupSelection;
        for (const LcOaPathLink *leaf : leaves)
            nestedSelection.AddPathKnownUnique(leaf);
    }
    ~Model()
    {
        for (LcOaGroup *part : parts)
            part->Unref();
        group->Unref();
    }

    std::vector<LcOaGroup *> parts;
    LcOaGroup *group = nullptr;
    std::vector<LcOaPathLink> links;
    std::vector<const LcOaPathLink *> groups, leaves;
    LcOpSelection leafSelection, groupSelection, nestedSelection;
};

Model &TheModel()
{
    static Model model;
    return model;
}

// A value that depends on every link visited.
inline std::uintptr_t Mix(std::uintptr_t sum, const void *p)
{
    return sum * 31 + reinterpret_cast<std::uintptr_t>(p);
}

void BM_SelectionPathSelected(benchmark::State &state)
{
    const LcOpSelection &s = TheModel().leafSelection;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        for (LcOpSelectPathIt it = s.BeginPathSelected(); it.IsValid(); ++it)
            sum = Mix(sum, it.Current());
        benchmark::DoNotOptimize(sum);
    }
}

void BM_VectorPaths(benchmark::State &state)
{
    const std::vector<const LcOaPathLink *> &v = TheModel().leaves;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        for (const LcOaPathLink *p : v)
            sum = Mix(sum, p);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_SelectionTailSelected(benchmark::State &state)
{
    const LcOpSelection &s = TheModel().leafSelection;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        for (LcOpSelectPathIt it = s.BeginTailSelected(); it.IsValid(); ++it)
            sum = Mix(sum, it.Current());
        benchmark::DoNotOptimize(sum);
    }
}

void BM_UnorderedSetTails(benchmark::State &state)
{
    const std::vector<const LcOaPathLink *> &v = TheModel().leaves;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        std::unordered_set<const LcOaNode *> seen;
        for (const LcOaPathLink *p : v)
            if (seen.insert(p->GetNode()).second)
                sum = Mix(sum, p);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_SelectionPathContained(benchmark::State &state)
{
    const LcOpSelection &s = TheModel().groupSelection;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        for (LcOpSelectPathIt it = s.BeginPathContained(); it.IsValid(); ++it)
            sum = Mix(sum, it.Current());
        benchmark::DoNotOptimize(sum);
    }
}

void BM_SelectionPathContainedNested(benchmark::State &state)
{
    const LcOpSelection &s = TheModel().nestedSelection;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        for (LcOpSelectPathIt it = s.BeginPathContained(); it.IsValid(); ++it)
            sum = Mix(sum, it.Current());
        benchmark::DoNotOptimize(sum);
    }
}

void BM_HandLoopContained(benchmark::State &state)
{
    const std::vector<const LcOaPathLink *> &groups = TheModel().groups;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        for (const LcOaPathLink *g : groups) {
            sum = Mix(sum, g);
            for (const LcOaPathLink *c = g->GetFirstChild(); c; c = c->GetNextSibling())
                sum = Mix(sum, c);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_SelectionTailContained(benchmark::State &state)
{
    const LcOpSelection &s = TheModel().groupSelection;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        for (LcOpSelectPathIt it = s.BeginTailContained(); it.IsValid(); ++it)
            sum = Mix(sum, it.Current());
        benchmark::DoNotOptimize(sum);
    }
}

void BM_HandLoopUnorderedSetTails(benchmark::State &state)
{
    const std::vector<const LcOaPathLink *> &groups = TheModel().groups;
    for (auto _ : state) {
        std::uintptr_t sum = 0;
        std::unordered_set<const LcOaNode *> seen;
        for (const LcOaPathLink *g : groups) {
            if (seen.insert(g->GetNode()).second)
                sum = Mix(sum, g);
            for (const LcOaPathLink *c = g->GetFirstChild(); c; c = c->GetNextSibling())
                if (seen.insert(c->GetNode()).second)
                    sum = Mix(sum, c);
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_SelectionPathSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionTailSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedSetTails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionPathContained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionPathContainedNested)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandLoopContained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionTailContained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandLoopUnorderedSetTails)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_ours_width = 32;
    layout.m_peer_width = 28;
    layout.m_unit = "ms";
    return BenchRatioReporter::RunAndPrint(argc, argv,
                                           {{"BM_SelectionPathSelected", "BM_VectorPaths"},
                                            {"BM_SelectionTailSelected", "BM_UnorderedSetTails"},
                                            {"BM_SelectionPathContained", "BM_HandLoopContained"},
                                            {"BM_SelectionPathContainedNested", "BM_HandLoopContained"},
                                            {"BM_SelectionTailContained", "BM_HandLoopUnorderedSetTails"}},
                                           layout);
}
