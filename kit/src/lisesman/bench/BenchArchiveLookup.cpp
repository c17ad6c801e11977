// Finding archives by name, as reading a document that names n distinct
// archives does once for each, beside finding as many names in a
// std::unordered_map, at three doubling n: the ratio stays flat while a
// lookup costs the same however many archives the process holds.
#include "BenchRatio.h"
#include "BenchSessionKit.h"
#include "sn_api.h"
#include "sn_arciv.h"
#include "sn_entty.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int kSizes[] = {1000, 2000, 4000};

std::string Name(int i)
{
    return "shelf-" + std::to_string(i) + ".rla";
}

void BM_KitFindArchivesByName(benchmark::State &state)
{
    benchkit::StartSessionKit();
    const int n = static_cast<int>(state.range(0));
    std::vector<LtEntity> archives;
    for (int i = 0; i < n; ++i)
        archives.push_back(
            LiEntityCreateArchive(nullptr, nullptr, LiEntityCreateDirectory(Name(i).c_str(), nullptr)));
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(Name((i * 7919) % n));
    for (auto _ : state)
        for (const std::string &name : names)
            benchmark::DoNotOptimize(RlArchiveLookup(name.c_str()));
    state.SetItemsProcessed(state.iterations() * n);
    for (LtEntity a : archives)
        RlEntityDestroy(a, 0x40000001);
}

void BM_KitFindNamesInAMap(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < n; ++i)
        map.emplace(Name(i), i);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(Name((i * 7919) % n));
    for (auto _ : state)
        for (const std::string &name : names)
            benchmark::DoNotOptimize(map.find(name));
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_KitFindArchivesByName)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_KitFindNamesInAMap)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n : kSizes)
        pairs.push_back(
            {"BM_KitFindArchivesByName/" + std::to_string(n), "BM_KitFindNamesInAMap/" + std::to_string(n)});
    return pairs;
}
